#pragma once

// The data-access layer: connections opened through providers, schema rowsets,
// statements and transactions. Qt SQL carries the statements; the provider adds
// what differs between database engines.

#include "RWDAChangeMark.h"
#include "RWExceptions.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TSQLDialect;

// Field kinds of the dataset layer; the numbers are the field type codes the
// table definitions use.
enum class TDAFieldType : int {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftWideString = 24,
    ftLargeint = 25,
    ftWideMemo = 39,
};

// A failure reported by the database engine or by the dataset layer.
class EDatabaseError : public ERWError
{
public:
    using ERWError::ERWError;
};

// "Name=Value;" entries; names compare without regard to case. A value in double
// or single quotes (the quote doubled inside) or in braces may hold ";".
class TDAConnectionString
{
public:
    explicit TDAConnectionString(const QString &text = QString());

    QString Value(const QString &name) const;
    const QList<QPair<QString, QString>> &Entries() const { return FEntries; }

private:
    QList<QPair<QString, QString>> FEntries;
};

// One row of the tables schema rowset.
struct TDATableRow
{
    QString TABLE_NAME;
    QString TABLE_TYPE; // "TABLE", "VIEW", "SYSTEM TABLE", "LINK", "SYNONYM"
};

// One row of the provider-types schema rowset.
struct TDAProviderTypeRow
{
    QString TYPE_NAME;
    QString CREATE_PARAMS; // e.g. "max length" or "precision,scale"
    bool AUTO_UNIQUE_VALUE = false;
};

// What an engine brings to a connection. The connection owns one provider.
class IDAProvider
{
public:
    virtual ~IDAProvider() = default;

    // False when the engine cannot be reached; shows nothing.
    virtual bool Open(const TDAConnectionString &connectionString, const QString &userName,
                      const QString &password) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual QSqlDatabase Database() const = 0;

    // "DBMS Name", "Provider Name", "Data Source Name", "Driver Name", "Driver Version";
    // empty optional when the provider does not have the property.
    virtual std::optional<QString> Property(const QString &name) const = 0;
    virtual QList<TDATableRow> Tables() const = 0;
    virtual QList<TDAProviderTypeRow> ProviderTypes() const = 0;

    // The form in which a value is written or bound (dates as text, Booleans as
    // numbers on engines without such types).
    virtual QVariant StoredValue(TDAFieldType type, const QVariant &value) const = 0;

    // The SQL dialect of the engine; by default the one of the "DBMS Name".
    virtual const TSQLDialect &Dialect() const;
    // The key of the row the insert has just written.
    virtual QVariant NewKey(QSqlQuery &insert) { return insert.lastInsertId(); }
    // Starts a transaction; throws EDatabaseError when the engine refuses.
    virtual void BeginTransaction();
    // Commits the transaction. When the engine refuses, the transaction is rolled back
    // (or found rolled back) before EDatabaseError is thrown: none stays open.
    virtual void CommitTransaction();
    // Never throws: the transaction is over, whatever the engine answers.
    virtual void RollbackTransaction();
    // Whether the link to the engine is gone (a server that stopped or restarted).
    virtual bool ConnectionLost() const { return false; }
    // Opens the lost link again as it was opened; false when the engine cannot be reached.
    virtual bool Reopen() { return false; }
    // What a failed write means to the user, in German, with the engine's message as
    // detail; the engine's text unchanged when the provider cannot tell more.
    virtual QString FailureText(const QString &engineText) const { return engineText; }
    // Whether a statement may stay open between reads of its rows while other
    // statements read on the same connection.
    virtual bool ReadsRowsOnDemand() const { return false; }
    // The integers of the first column of a statement with one bound value (in its
    // stored form), read forward without keeping the rows. Throws EDatabaseError
    // with the engine's message and the statement.
    virtual QList<qint64> IntegerColumn(const QString &sql, const QVariant &value);
    // Empty when the engine cannot tell, or cannot answer now.
    virtual std::optional<TDAChangeMark> ChangeMark() const { return std::nullopt; }
};

// A dataset whose statement is still open because its rows are read on demand.
// The connection makes it read the rest before anything is written, so that no
// statement stays open across a write (SQLite would hold back the commit).
class IDAOpenCursor
{
public:
    virtual ~IDAOpenCursor() = default;
    virtual void FinishCursor() = 0;
};

// Answers a provider for a connection string, or nullptr when the string is not
// the factory's kind.
using TDAProviderFactory = std::function<std::unique_ptr<IDAProvider>(const TDAConnectionString &)>;

// Factories are asked in the order of registration; SQLite is registered first.
void RegisterDAProvider(const TDAProviderFactory &factory);

// One connection to a database.
class TDAConnection
{
public:
    TDAConnection();
    ~TDAConnection();
    TDAConnection(const TDAConnection &) = delete;
    TDAConnection &operator=(const TDAConnection &) = delete;

    QString ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString &connectionString);

    // False without a message when no provider takes the string or the engine
    // cannot be reached (Jet files, for instance).
    bool Open(const QString &userName = QString(), const QString &password = QString());
    void Close();
    bool Connected() const;

    IDAProvider *Provider() const { return FProvider.get(); }
    QSqlDatabase Database() const;

    // Runs one statement; throws EDatabaseError with the engine's message.
    void Execute(const QString &statement);
    // The statement prepared once and kept while the connection is open, so that
    // rows written one by one are not parsed again each time. Throws
    // EDatabaseError with the engine's message and the statement.
    QSqlQuery &PreparedStatement(const QString &sql);
    // The INSERT of the columns into the table, built once and kept with the
    // prepared statements: rows written one by one need the same text each time.
    QString InsertStatement(const QString &tableName, const QStringList &columnNames);

    std::optional<QString> Property(const QString &name) const;
    QList<TDATableRow> SchemaTables() const;
    QList<TDAProviderTypeRow> SchemaProviderTypes() const;
    QVariant StoredValue(TDAFieldType type, const QVariant &value) const;
    QString QuoteIdentifier(const QString &name) const;
    // The key of the row the insert has just written.
    QVariant NewKey(QSqlQuery &insert);
    QList<qint64> IntegerColumn(const QString &sql, const QVariant &value);

    // Nested calls count; only the outermost level begins and commits in the engine.
    // Every level ends with one CommitTrans or RollbackTrans, also when it fails. A
    // rollback on any level, or a failed commit, ends the engine's transaction at
    // once: the levels still open cannot write, begin or commit until they end.
    // Outside a transaction a lost link to the engine is opened again.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionLevel() const { return FTransactionLevel; }
    // What a failed write means to the user (see IDAProvider::FailureText).
    QString FailureText(const QString &engineText) const;
    std::optional<TDAChangeMark> ChangeMark() const;
    // The mark taken when the outermost transaction began, before anything was
    // written in it; empty outside a transaction.
    const std::optional<TDAChangeMark> &ChangeMarkAtTransactionStart() const { return FMarkAtTransactionStart; }

    // True when a dataset opened now may read its rows on demand: the engine allows
    // it and no transaction is open (a transaction's reads end with it).
    bool ReadsRowsOnDemand() const;
    void AddOpenCursor(IDAOpenCursor *cursor);
    void RemoveOpenCursor(const IDAOpenCursor *cursor);

private:
    void CheckConnected() const;
    void CheckWritable() const;
    void FinishOpenCursors();
    void Reconnect();
    void EndTransactionLevel();

    QString FConnectionString;
    std::unique_ptr<IDAProvider> FProvider;
    QHash<QString, QSqlQuery> FStatements;
    struct TInsertStatement
    {
        QString TableName;
        QStringList ColumnNames;
        QString SQL;
    };
    QList<TInsertStatement> FInsertStatements;
    int FTransactionLevel = 0;
    bool FTransactionRolledBack = false; // while outer levels are still open
    std::optional<TDAChangeMark> FMarkAtTransactionStart;
    std::vector<IDAOpenCursor *> FOpenCursors; // not owned
};

// Commits on Commit(), rolls back when left without it (an exception on the way).
// Its level ends either way, also when the commit fails.
class TDATransaction
{
public:
    explicit TDATransaction(TDAConnection &connection);
    ~TDATransaction();
    TDATransaction(const TDATransaction &) = delete;
    TDATransaction &operator=(const TDATransaction &) = delete;

    void Commit();

private:
    TDAConnection &FConnection;
    int FLevel = 0;
    bool FOpen = true;
};

// The German cause of a failed write and the engine's message as detail.
QString ExplainedFailure(const QString &cause, const QString &engineText);

// Parameter names (":ID") of a statement in order of first use; quoted texts,
// bracketed names and "::" are skipped.
QStringList ParseParamNames(const QString &sql);
// The statement counting the rows of a SELECT, without its closing ORDER BY
// where the rows do not depend on it.
QString CountStatement(const QString &sql);

// The engine's message of a failed query or database call.
QString EngineErrorText(const QSqlError &error);
// The engine's message, an empty line and the statement.
QString StatementErrorText(const QSqlError &error, const QString &sql);
