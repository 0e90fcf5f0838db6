/*
 * Implements an IDAProvider over unixODBC through Qt's QODBC driver and translates connection
 * strings into ODBC entries. ODBCEntries merges a .DSN file's [ODBC] section with the string's own
 * entries, renamed from ADO names. QODBCDatabaseName turns them into what QODBC accepts. Open then
 * takes the native connection handle from the driver so that catalog, type and server information
 * can be queried directly. TODBCStatement wraps one statement handle for those direct calls and
 * turns failures into EDatabaseError carrying the diagnostic records. The provider keeps user and
 * password so that Reopen can restore a dropped session. It caches the type list until Close, and
 * a prepared last-id query until Reopen or Close.
 */
#include "RWDAODBC.h"

#include "RWSQLDialect.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <vector>

// WideText reinterprets SQLWCHAR buffers as char16_t, which relies on both having the same size;
// the build stops otherwise.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's wide characters are UTF-16");

namespace {

bool SameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Keys match without regard to case, so a later "uid" overwrites an earlier "UID" in place,
// keeping the first spelling and position.
void SetEntry(TODBCEntries &entries, const QString &name, const QString &value)
{
    for (auto &entry : entries) {
        if (SameKey(entry.first, name)) {
            entry.second = value;
            return;
        }
    }
    entries.append({name, value});
}

QString EntryValue(const TODBCEntries &entries, const QString &name)
{
    for (const auto &entry : entries) {
        if (SameKey(entry.first, name))
            return entry.second;
    }
    return QString();
}

bool IsODBCString(const TDAConnectionString &connectionString)
{
    // An explicit Provider decides alone: anything starting with MSDASQL is ODBC, and any other
    // provider is not, even when a DSN is present.
    const QString provider = connectionString.Value(QStringLiteral("Provider"));
    if (!provider.isEmpty())
        return provider.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive);
    return !connectionString.Value(QStringLiteral("FileDSN")).isEmpty()
           || !connectionString.Value(QStringLiteral("DSN")).isEmpty()
           || !connectionString.Value(QStringLiteral("Driver")).isEmpty();
}

// The ADO names of ODBC entries.
QString ODBCName(const QString &adoName)
{
    static const std::pair<const char *, const char *> names[] = {
        {"Data Source", "DSN"}, {"User ID", "UID"}, {"Password", "PWD"}, {"Initial Catalog", "DATABASE"}};
    for (const auto &[ado, odbc] : names) {
        if (SameKey(adoName, QLatin1String(ado)))
            return QLatin1String(odbc);
    }
    // Names not in the table pass unchanged, e.g. "Driver" or "Server".
    return adoName;
}

// What Qt's QODBC driver takes as database name: a string with a driver or server
// goes to the driver manager as it is; anything else gets "DSN=" put before it.
QString QODBCDatabaseName(const TODBCEntries &entries)
{
    const QString text = ODBCConnectionText(entries);
    // With DRIVER= or SERVER= the driver manager gets the full string. Otherwise the DSN value
    // leads: entries DSN=sales and UID=u give "sales;UID=u".
    if (text.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
        || text.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return text;
    TODBCEntries others;
    for (const auto &entry : entries) {
        if (!SameKey(entry.first, QLatin1String("DSN")))
            others.append(entry);
    }
    const QString dsn = EntryValue(entries, QStringLiteral("DSN"));
    return others.isEmpty() ? dsn : dsn + ';' + ODBCConnectionText(others);
}

QString WideText(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

QString DiagnosticText(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList messages;
    // Records are numbered from 1 and read until SQLGetDiagRecW stops succeeding, which includes
    // the SQL_NO_DATA after the last record.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1];
        SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH];
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, record, state, &nativeError, message,
                                          SQL_MAX_MESSAGE_LENGTH, &length)))
            break;
        // length counts characters and can exceed the buffer when a message was cut, so it is
        // capped at the buffer size minus the terminator.
        messages.append(WideText(message, std::min<qsizetype>(length, SQL_MAX_MESSAGE_LENGTH - 1)));
    }
    return messages.join('\n');
}

// One ODBC statement on the connection, freed when it goes.
class TODBCStatement
{
public:
    explicit TODBCStatement(SQLHDBC connection)
    {
        // The failure is read from the connection's diagnostics because no statement handle exists
        // yet.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &FHandle)))
            throw EDatabaseError(DiagnosticText(SQL_HANDLE_DBC, connection));
    }
    ~TODBCStatement() { SQLFreeHandle(SQL_HANDLE_STMT, FHandle); }
    TODBCStatement(const TODBCStatement &) = delete;
    TODBCStatement &operator=(const TODBCStatement &) = delete;

    SQLHSTMT Handle() const { return FHandle; }

    void Check(SQLRETURN result) const
    {
        if (!SQL_SUCCEEDED(result))
            throw EDatabaseError(DiagnosticText(SQL_HANDLE_STMT, FHandle));
    }

    bool Fetch() const
    {
        // SQL_NO_DATA ends the result set normally; any other failing result throws.
        const SQLRETURN result = SQLFetch(FHandle);
        if (result == SQL_NO_DATA)
            return false;
        Check(result);
        return true;
    }

    // Null reads as an empty text.
    QString Text(SQLUSMALLINT column) const
    {
        QString text;
        SQLWCHAR buffer[256];
        for (;;) {
            SQLLEN indicator = 0;
            // The buffer size is given in bytes. Each call returns the next piece of a long value.
            const SQLRETURN result = SQLGetData(FHandle, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
            if (result == SQL_NO_DATA || indicator == SQL_NULL_DATA)
                return text;
            Check(result);
            const qsizetype capacity = qsizetype(sizeof(buffer) / sizeof(SQLWCHAR)) - 1;
            // indicator holds the remaining bytes, halved to characters; SQL_NO_TOTAL or a longer
            // remainder means a full buffer minus the terminator. Example, a 300-character value:
            // the first call reports 600 bytes, so 255 characters are taken with
            // SQL_SUCCESS_WITH_INFO. The second call reports 90 bytes, so 45 characters are taken
            // with SQL_SUCCESS.
            const qsizetype length =
                indicator == SQL_NO_TOTAL ? capacity : std::min<qsizetype>(indicator / 2, capacity);
            text += WideText(buffer, length);
            if (result == SQL_SUCCESS)
                return text;
        }
    }

    // Null reads as 0.
    int Number(SQLUSMALLINT column) const
    {
        SQLINTEGER value = 0;
        SQLLEN indicator = 0;
        Check(SQLGetData(FHandle, column, SQL_C_SLONG, &value, sizeof(value), &indicator));
        return indicator == SQL_NULL_DATA ? 0 : int(value);
    }

private:
    SQLHSTMT FHandle = SQL_NULL_HSTMT;
};

class TDAODBCProvider : public IDAProvider
{
public:
    // Each provider gets its own Qt connection name from a counter shared by all providers, so
    // several connections can exist side by side.
    TDAODBCProvider() : FConnectionName(QStringLiteral("kc_odbc_%1").arg(++GConnectionCounter)) {}

    ~TDAODBCProvider() override { Close(); }

    bool Open(const TDAConnectionString &connectionString, const QString &userName, const QString &password) override
    {
        const std::optional<TODBCEntries> entries = ODBCEntries(connectionString);
        // Connection strings that are not ODBC are refused before Qt is involved.
        if (!entries)
            return false;
        FDatabase = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), FConnectionName);
        FDatabase.setDatabaseName(QODBCDatabaseName(*entries));
        FUserName = userName;
        FPassword = password;
        // Opening also fails when the driver yields no native handle, since the direct ODBC calls
        // need one. Close then removes the partly set-up connection.
        if (!FDatabase.isValid() || !FDatabase.open(userName, password) || !(FHandle = NativeHandle())) {
            Close();
            return false;
        }
        // Server information is read once here. Dialect depends on its "DBMS Name" entry.
        ReadInfo();
        return true;
    }

    // The driver asks the server; a server that stopped or restarted meanwhile has
    // dropped this session, and its transaction with it.
    bool ConnectionLost() const override
    {
        if (!FDatabase.isValid())
            return false;
        if (FHandle == SQL_NULL_HDBC) // opening it again failed
            return true;
        SQLUINTEGER dead = SQL_CD_FALSE;
        // A driver that cannot answer the attribute counts as still connected.
        return SQL_SUCCEEDED(SQLGetConnectAttr(FHandle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
               && dead == SQL_CD_TRUE;
    }

    bool Reopen() override
    {
        // The prepared key query belongs to the old session and is dropped before that session
        // closes.
        FKeyQuery.reset();
        FDatabase.close();
        FHandle = SQL_NULL_HDBC;
        // The cached information and types are kept. Success requires a native handle again.
        return FDatabase.open(FUserName, FPassword) && (FHandle = NativeHandle()) != SQL_NULL_HDBC;
    }

    QString FailureText(const QString &engineText) const override
    {
        // Only a lost connection gets the explanation, and the engine detail kept is the text
        // before the first blank line.
        if (!ConnectionLost())
            return engineText;
        return ExplainedFailure(QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen. Sobald der "
                                               "Server wieder erreichbar ist, kann erneut gespeichert werden."),
                                engineText.section(QStringLiteral("\n\n"), 0, 0).trimmed());
    }

    void Close() override
    {
        FKeyQuery.reset();
        // The handle and the caches are cleared even if the database was never valid.
        FHandle = SQL_NULL_HDBC;
        FInfo.clear();
        FProviderTypes.reset();
        if (!FDatabase.isValid())
            return;
        FDatabase.close();
        // The member copy is released before removeDatabase, because Qt's removal expects no
        // QSqlDatabase object still to refer to the connection.
        FDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
    }

    bool IsOpen() const override { return FHandle != SQL_NULL_HDBC && FDatabase.isOpen(); }
    QSqlDatabase Database() const override { return FDatabase; }

    std::optional<QString> Property(const QString &name) const override
    {
        // The provider name is answered as MSDASQL whatever the driver. Other names are looked up
        // case-insensitively among the ReadInfo entries.
        if (SameKey(name, QLatin1String("Provider Name")))
            return QStringLiteral("MSDASQL");
        for (auto it = FInfo.cbegin(); it != FInfo.cend(); ++it) {
            if (SameKey(name, it.key()))
                return it.value();
        }
        return std::nullopt;
    }

    // The tables of the connection's database only, not of every database on the server.
    QList<TDATableRow> Tables() const override
    {
        std::vector<SQLWCHAR> catalog = CurrentCatalog();
        // Without a current catalog, no tables are listed.
        if (catalog.empty())
            return {};
        TODBCStatement statement(FHandle);
        statement.Check(SQLTablesW(statement.Handle(), catalog.data(), SQLSMALLINT(catalog.size()), nullptr, 0, nullptr,
                                   0, nullptr, 0));
        QList<TDATableRow> rows;
        while (statement.Fetch())
            rows.append({statement.Text(3), statement.Text(4)});
        return rows;
    }

    // Read once: the engine's types do not change while connected.
    QList<TDAProviderTypeRow> ProviderTypes() const override
    {
        if (!FProviderTypes) {
            TODBCStatement statement(FHandle);
            statement.Check(SQLGetTypeInfoW(statement.Handle(), SQL_ALL_TYPES));
            QList<TDAProviderTypeRow> rows;
            while (statement.Fetch())
                rows.append({statement.Text(1), statement.Text(6), statement.Number(12) != 0});
            FProviderTypes = rows;
        }
        return *FProviderTypes;
    }

    // Qt 6.4's QODBC sends a text with its terminating zero, which the server keeps
    // ("Köln\0", "2024-05-01\0" is no date); its UTF-8 bytes arrive unchanged and
    // still compare by the column's collation.
    QVariant StoredValue(TDAFieldType type, const QVariant &value) const override
    {
        const QVariant stored = Dialect().StoredValue(type, value);
        // Texts are handed on as UTF-8 bytes instead of QString; other values keep the dialect's
        // form.
        return stored.typeId() == QMetaType::QString ? QVariant(stored.toString().toUtf8()) : stored;
    }

    const TSQLDialect &Dialect() const override
    {
        // If no DBMS name was read, the lookup receives an empty text.
        return SQLDialectOfDBMSName(FInfo.value(QStringLiteral("DBMS Name")));
    }

    // Drivers do not report it themselves; the engine is asked on this session.
    QVariant NewKey(QSqlQuery &insert) override
    {
        const QString sql = Dialect().LastInsertIdStatement();
        // Dialects without such a statement fall back to Qt's lastInsertId.
        if (sql.isEmpty())
            return insert.lastInsertId();
        if (!FKeyQuery) {
            // The query is prepared once per session and then reused for every insert.
            FKeyQuery.emplace(FDatabase);
            FKeyQuery->setForwardOnly(true);
            if (!FKeyQuery->prepare(sql))
                throw EDatabaseError(StatementErrorText(FKeyQuery->lastError(), sql));
        }
        // A result without a row is also an error, reported with Qt's last error text.
        if (!FKeyQuery->exec() || !FKeyQuery->next())
            throw EDatabaseError(StatementErrorText(FKeyQuery->lastError(), sql));
        const QVariant key = FKeyQuery->value(0);
        // finish releases the result so the next insert can run the query again.
        FKeyQuery->finish();
        return key;
    }

private:
    SQLHDBC NativeHandle() const
    {
        const QVariant handle = FDatabase.driver()->handle();
        // QODBC's handle must hold an SQLHANDLE. Anything else yields a null handle, which Open
        // treats as a failure.
        if (handle.metaType() != QMetaType::fromType<SQLHANDLE>())
            return SQL_NULL_HDBC;
        return *static_cast<const SQLHANDLE *>(handle.constData());
    }

    // Without the terminating zero; empty when no database is selected.
    std::vector<SQLWCHAR> CurrentCatalog() const
    {
        SQLWCHAR buffer[256];
        SQLINTEGER length = 0;
        // Both the buffer size and the returned length are in bytes.
        if (!SQL_SUCCEEDED(SQLGetConnectAttrW(FHandle, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof(buffer), &length)))
            return {};
        // The byte length is turned into characters and capped one below the buffer: 20 bytes give
        // 10 characters.
        const auto count = std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), std::size(buffer) - 1);
        return std::vector<SQLWCHAR>(buffer, buffer + count);
    }

    void ReadInfo()
    {
        static const std::pair<const char *, SQLUSMALLINT> items[] = {
            {"DBMS Name", SQL_DBMS_NAME},
            {"DBMS Version", SQL_DBMS_VER},
            {"Driver Name", SQL_DRIVER_NAME},
            {"Driver Version", SQL_DRIVER_VER},
            {"Data Source Name", SQL_DATA_SOURCE_NAME},
        };
        for (const auto &[name, item] : items) {
            SQLWCHAR buffer[512];
            SQLSMALLINT length = 0;
            // Items a driver does not report are left out of FInfo, so Property answers nullopt
            // for them.
            if (SQL_SUCCEEDED(SQLGetInfoW(FHandle, item, buffer, sizeof(buffer), &length)))
                FInfo.insert(QLatin1String(name),
                             WideText(buffer, std::min<qsizetype>(length / 2, std::size(buffer) - 1)));
        }
    }

    static inline std::atomic<int> GConnectionCounter{0};
    QString FConnectionName;
    QString FUserName;
    QString FPassword; // Qt keeps none, and a lost link is opened again with it
    QSqlDatabase FDatabase;
    SQLHDBC FHandle = SQL_NULL_HDBC;
    QHash<QString, QString> FInfo;
    // mutable so that the const ProviderTypes can fill it on first use.
    mutable std::optional<QList<TDAProviderTypeRow>> FProviderTypes;
    std::optional<QSqlQuery> FKeyQuery;
};

} // namespace

std::unique_ptr<IDAProvider> CreateODBCProvider(const TDAConnectionString &connectionString)
{
    // Returns null for any string that IsODBCString rejects.
    return IsODBCString(connectionString) ? std::make_unique<TDAODBCProvider>() : nullptr;
}

std::optional<TODBCEntries> ODBCEntries(const TDAConnectionString &connectionString)
{
    if (!IsODBCString(connectionString))
        return std::nullopt;
    const QString fileDSN = connectionString.Value(QStringLiteral("FileDSN"));
    // A file DSN supplies the base entries, and the string's own entries then override them by
    // name.
    TODBCEntries entries = fileDSN.isEmpty() ? TODBCEntries() : ReadDSNFile(fileDSN);
    for (const auto &[name, value] : connectionString.Entries()) {
        // These entries choose the data source and are not passed to the driver.
        if (SameKey(name, QLatin1String("Provider")) || SameKey(name, QLatin1String("FileDSN"))
            || SameKey(name, QLatin1String("Persist Security Info")))
            continue;
        if (SameKey(name, QLatin1String("Extended Properties"))) {
            // Extended Properties is itself a connection string; its entries are merged with their
            // names unchanged.
            const TDAConnectionString properties(value);
            for (const auto &[innerName, innerValue] : properties.Entries())
                SetEntry(entries, innerName, innerValue);
        } else {
            // ADO names become ODBC names, so "User ID" and "UID" set the same entry.
            SetEntry(entries, ODBCName(name), value);
        }
    }
    return entries;
}

QString ODBCConnectionText(const TODBCEntries &entries)
{
    QStringList parts;
    for (const auto &[name, value] : entries) {
        // A value already in braces passes unchanged. A value with ';' gets wrapped: a;b}c becomes
        // {a;b}}c}.
        const bool braced = value.startsWith('{') && value.endsWith('}');
        // Inside braces the driver reads "}}" as one "}".
        parts.append(name + '='
                     + (!braced && value.contains(';') ? '{' + QString(value).replace('}', "}}") + '}' : value));
    }
    return parts.join(';');
}

TODBCEntries ReadDSNFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextStream stream(&file);
    // Unicode detection lets UTF-16 files with a byte order mark be read as well.
    stream.setAutoDetectUnicode(true);
    TODBCEntries entries;
    bool inSection = false;
    // Any line-ending style is accepted.
    const QStringList lines = stream.readAll().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Each section header switches the state, so only lines under [ODBC], in any letter
            // case, are collected.
            inSection = SameKey(line, QLatin1String("[ODBC]"));
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Lines starting with ';' are comments. A line with '=' at index 0 has no name and is
        // skipped.
        if (inSection && eq > 0 && !line.startsWith(';'))
            SetEntry(entries, line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entries;
}
