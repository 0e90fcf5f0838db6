/*
 * Runs connections that pick an engine provider from the connection string, cache prepared
 * statements, count nested transactions and finish open cursors before writing. Open parses the
 * string into entries and asks each registered factory in turn; the first provider that is
 * returned and opens becomes the connection's. Writing calls first check that no inner level has
 * rolled back, then make any open cursor read its remaining rows; schema changes also drop the
 * cached statements. Nested BeginTrans, CommitTrans and RollbackTrans share one engine
 * transaction, with the change mark taken at the outermost begin. Helpers parse connection values,
 * parameter names and ORDER BY clauses, and format engine errors.
 */
#include "RWDataAccess.h"

#include "RWDAODBC.h"
#include "RWDARowWriter.h"
#include "RWDASQLite.h"
#include "RWSQLDialect.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Kept per connection, of each kind: more than a program uses at once.
constexpr int MaxKeptStatements = 64;

// A function-local static exists before any registration call reaches it; the two built-in
// factories come first and registered ones follow.
QList<TDAProviderFactory> &ProviderFactories()
{
    static QList<TDAProviderFactory> factories{&CreateSQLiteProvider, &CreateODBCProvider};
    return factories;
}

std::unique_ptr<IDAProvider> CreateProvider(const TDAConnectionString &connectionString)
{
    for (const TDAProviderFactory &factory : ProviderFactories()) {
        // The first factory that returns a provider wins, and the later ones are not asked.
        if (auto provider = factory(connectionString))
            return provider;
    }
    return nullptr;
}

} // namespace

namespace {

// The value starting at pos up to the next ";" outside quotes and braces; pos is
// left behind that ";".
QString ReadConnectionValue(const QString &text, qsizetype &pos)
{
    // Leading blanks are skipped so that a quote after "= " is still recognised.
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    const QChar first = pos < text.size() ? text.at(pos) : QChar();
    if (first == '"' || first == '\'') {
        QString value;
        // A doubled quote inside stands for one quote, and the first single one ends the value.
        // Example: 'it''s' yields it's.
        for (++pos; pos < text.size(); ++pos) {
            if (text.at(pos) != first)
                value += text.at(pos);
            else if (pos + 1 < text.size() && text.at(pos + 1) == first)
                value += text.at(++pos);
            else
                break;
        }
        // Anything after the closing quote up to the next ';' is discarded, and pos moves past
        // that ';' or to the end.
        pos = text.indexOf(';', pos);
        pos = pos < 0 ? text.size() : pos + 1;
        return value;
    }
    const qsizetype start = pos;
    // A value starting with '{' looks for ';' only after the '}', so {a;b} stays whole; the braces
    // remain part of the value.
    const qsizetype braceEnd = first == '{' ? text.indexOf('}', pos) : -1;
    qsizetype end = text.indexOf(';', braceEnd < 0 ? pos : braceEnd);
    if (end < 0)
        end = text.size();
    // pos may end one past the text size, and the caller's loop condition stops there.
    pos = end + 1;
    return text.mid(start, end - start).trimmed();
}

} // namespace

TDAConnectionString::TDAConnectionString(const QString &text)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype eq = text.indexOf('=', pos);
        const qsizetype semicolon = text.indexOf(';', pos);
        // Trailing text without any '=' ends the parse.
        if (eq < 0)
            break;
        // Example: "Foo;Name=x" drops Foo and keeps Name.
        if (semicolon >= 0 && semicolon < eq) { // an entry without "="
            pos = semicolon + 1;
            continue;
        }
        const QString name = text.mid(pos, eq - pos).trimmed();
        pos = eq + 1;
        const QString value = ReadConnectionValue(text, pos);
        // Entries with a blank name are dropped; duplicate names are all kept, and Value returns
        // the first.
        if (!name.isEmpty())
            FEntries.append({name, value});
    }
}

QString TDAConnectionString::Value(const QString &name) const
{
    for (const auto &entry : FEntries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return QString();
}

const TSQLDialect &IDAProvider::Dialect() const
{
    // A missing "DBMS Name" yields the dialect of an empty name.
    return SQLDialectOfDBMSName(Property(QStringLiteral("DBMS Name")).value_or(QString()));
}

void IDAProvider::BeginTransaction()
{
    QSqlDatabase database = Database();
    if (!database.transaction())
        throw EDatabaseError(FailureText(EngineErrorText(database.lastError())));
}

void IDAProvider::CommitTransaction()
{
    QSqlDatabase database = Database();
    if (database.commit())
        return;
    // The error text is captured before rollback, which could replace lastError.
    const QString text = FailureText(EngineErrorText(database.lastError()));
    // Harmless where the engine has rolled back already; a lost link ends it anyway.
    database.rollback();
    throw EDatabaseError(text);
}

void IDAProvider::RollbackTransaction()
{
    Database().rollback();
}

QList<qint64> IDAProvider::IntegerColumn(const QString &sql, const QVariant &value)
{
    QSqlQuery query(Database());
    // Forward-only lets the engine deliver rows without the query caching them.
    query.setForwardOnly(true);
    PrepareOrThrow(query, sql);
    query.addBindValue(value);
    ExecOrThrow(query);
    QList<qint64> values;
    while (query.next())
        values.append(query.value(0).toLongLong());
    return values;
}

void RegisterDAProvider(const TDAProviderFactory &factory)
{
    ProviderFactories().append(factory);
}

TDAConnection::TDAConnection() = default;

TDAConnection::~TDAConnection()
{
    Close();
}

void TDAConnection::SetConnectionString(const QString &connectionString)
{
    // Setting the same string keeps the connection open; a different one closes it first.
    if (connectionString == FConnectionString)
        return;
    Close();
    FConnectionString = connectionString;
}

bool TDAConnection::Open(const QString &userName, const QString &password)
{
    // Closing first means a failed open leaves the connection closed; the new provider is kept
    // only when its Open succeeds.
    Close();
    const TDAConnectionString entries(FConnectionString);
    std::unique_ptr<IDAProvider> provider = CreateProvider(entries);
    if (!provider || !provider->Open(entries, userName, password))
        return false;
    FProvider = std::move(provider);
    return true;
}

void TDAConnection::Close()
{
    // Cursors finish first because they still read through the provider.
    FinishOpenCursors();
    FStatements.clear(); // before the engine's connection goes
    FInsertStatements.clear();
    if (FProvider)
        FProvider->Close();
    FProvider.reset();
    // The count resets here, so a TDATransaction still alive sees a lower level and skips its
    // rollback.
    FTransactionLevel = 0;
    FTransactionRolledBack = false;
    FMarkAtTransactionStart.reset();
}

bool TDAConnection::Connected() const
{
    return FProvider && FProvider->IsOpen();
}

QSqlDatabase TDAConnection::Database() const
{
    CheckConnected();
    return FProvider->Database();
}

void TDAConnection::CheckConnected() const
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Keine Verbindung zur Datenbank"));
}

namespace {

[[noreturn]] void ThrowRolledBack()
{
    throw EDatabaseError(
        QStringLiteral("Die Änderungen wurden zurückgenommen, weil ein Teil davon nicht gespeichert werden konnte"));
}

} // namespace

// A level of a transaction rolled back elsewhere would write outside any transaction.
void TDAConnection::CheckWritable() const
{
    if (FTransactionRolledBack)
        ThrowRolledBack();
}

void TDAConnection::Execute(const QString &statement)
{
    // Execute fails as soon as any level has rolled back, even outside the level that did it.
    CheckWritable();
    FinishOpenCursors();
    FStatements.clear(); // a schema change must not meet statements prepared before it
    FInsertStatements.clear();
    QSqlQuery query(Database());
    if (!query.exec(statement))
        throw EDatabaseError(EngineErrorText(query.lastError()));
}

QSqlQuery &TDAConnection::PreparedStatement(const QString &sql)
{
    CheckWritable();
    FinishOpenCursors(); // the statement may write
    // The cache key is the exact SQL text.
    auto found = FStatements.find(sql);
    if (found != FStatements.end())
        return *found;
    QSqlQuery query(Database());
    if (!query.prepare(sql))
        throw EDatabaseError(StatementErrorText(query.lastError(), sql));
    // At the limit the whole cache is emptied rather than one entry evicted.
    if (FStatements.size() >= MaxKeptStatements)
        FStatements.clear();
    return *FStatements.insert(sql, query);
}

QString TDAConnection::InsertStatement(const QString &tableName, const QStringList &columnNames)
{
    // A linear search that compares the table name and the column list exactly, in order.
    for (const TInsertStatement &kept : std::as_const(FInsertStatements)) {
        if (kept.TableName == tableName && kept.ColumnNames == columnNames)
            return kept.SQL;
    }
    QStringList quoted;
    for (const QString &name : columnNames)
        quoted.append(QuoteIdentifier(name));
    // Example: table T with columns A and B gives INSERT INTO T (A, B) VALUES (?, ?), with A and B
    // escaped by the driver and T inserted as given; an empty list gives DEFAULT VALUES.
    const QString sql = columnNames.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tableName)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(tableName, quoted.join(QStringLiteral(", ")),
                                       QStringList(quoted.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    if (FInsertStatements.size() >= MaxKeptStatements)
        FInsertStatements.clear();
    FInsertStatements.append({tableName, columnNames, sql});
    return sql;
}

std::optional<QString> TDAConnection::Property(const QString &name) const
{
    // Unlike the schema calls, this needs only a provider, not an open connection.
    if (!FProvider)
        return std::nullopt;
    return FProvider->Property(name);
}

QList<TDATableRow> TDAConnection::SchemaTables() const
{
    CheckConnected();
    return FProvider->Tables();
}

QList<TDAProviderTypeRow> TDAConnection::SchemaProviderTypes() const
{
    CheckConnected();
    return FProvider->ProviderTypes();
}

QVariant TDAConnection::StoredValue(TDAFieldType type, const QVariant &value) const
{
    CheckConnected();
    return FProvider->StoredValue(type, value);
}

QVariant TDAConnection::NewKey(QSqlQuery &insert)
{
    CheckConnected();
    return FProvider->NewKey(insert);
}

QList<qint64> TDAConnection::IntegerColumn(const QString &sql, const QVariant &value)
{
    CheckConnected();
    return FProvider->IntegerColumn(sql, value);
}

std::optional<TDAChangeMark> TDAConnection::ChangeMark() const
{
    CheckConnected();
    return FProvider->ChangeMark();
}

QString TDAConnection::QuoteIdentifier(const QString &name) const
{
    // Uses the Qt driver's identifier escaping; throws when not connected.
    return Database().driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

void TDAConnection::BeginTrans()
{
    CheckWritable();
    // Also after a reconnect that failed: the server may be back by now.
    if (FTransactionLevel == 0 && FProvider && FProvider->ConnectionLost())
        Reconnect();
    CheckConnected();
    FinishOpenCursors();
    // Only the outermost level starts an engine transaction and takes the mark.
    if (FTransactionLevel == 0) {
        FProvider->BeginTransaction();
        // Inside the transaction: no other connection can write between the mark
        // and this transaction's first write.
        FMarkAtTransactionStart = FProvider->ChangeMark();
    }
    ++FTransactionLevel;
}

void TDAConnection::CommitTrans()
{
    if (FTransactionLevel == 0)
        throw EProgrammingError(QStringLiteral("CommitTrans ohne BeginTrans"));
    // A level doomed by an inner rollback still ends its count before throwing, so no further
    // RollbackTrans is owed for it.
    if (FTransactionRolledBack) {
        EndTransactionLevel();
        ThrowRolledBack();
    }
    // Inner levels only count down; the engine commits at the outermost level.
    if (FTransactionLevel == 1) {
        try {
            FProvider->CommitTransaction();
        } catch (...) {
            // The provider has ended the engine's transaction: so ends the count.
            EndTransactionLevel();
            throw;
        }
    }
    EndTransactionLevel();
}

void TDAConnection::RollbackTrans()
{
    if (FTransactionLevel == 0)
        throw EProgrammingError(QStringLiteral("RollbackTrans ohne BeginTrans"));
    // An inner rollback dooms the whole transaction: the engine rolls back at once.
    if (!FTransactionRolledBack && Connected())
        FProvider->RollbackTransaction();
    // The flag stays set until the outermost level ends, blocking writes, begins and commits in
    // between.
    FTransactionRolledBack = true;
    EndTransactionLevel();
}

void TDAConnection::EndTransactionLevel()
{
    // Example: level 2 drops to 1 and returns; level 1 drops to 0 and clears the flag and mark.
    // Setting 0 also repairs a count that went below zero.
    if (--FTransactionLevel > 0)
        return;
    FTransactionLevel = 0;
    FTransactionRolledBack = false;
    FMarkAtTransactionStart.reset();
}

// Statements prepared on the lost link are of no use on the new one.
void TDAConnection::Reconnect()
{
    FinishOpenCursors();
    FStatements.clear();
    FInsertStatements.clear();
    // The provider is kept when Reopen fails, so a later BeginTrans at level 0 tries again.
    if (!FProvider->Reopen())
        throw EDatabaseError(ExplainedFailure(
            QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen und kann nicht wiederhergestellt werden"),
            EngineErrorText(FProvider->Database().lastError())));
}

namespace {

const QString FailureDetail = QStringLiteral("\n\nMeldung der Datenbank: ");

} // namespace

QString TDAConnection::FailureText(const QString &engineText) const
{
    if (!FProvider || engineText.contains(FailureDetail)) // explained where it arose
        return engineText;
    return FProvider->FailureText(engineText);
}

TDATransaction::TDATransaction(TDAConnection &connection) : FConnection(connection)
{
    FConnection.BeginTrans();
    // The level recorded right after the begin tells the destructor whether its level still
    // exists.
    FLevel = FConnection.TransactionLevel();
}

TDATransaction::~TDATransaction()
{
    // A level the connection has ended meanwhile (closed) is not ended twice.
    if (FOpen && FConnection.TransactionLevel() >= FLevel)
        FConnection.RollbackTrans();
}

void TDATransaction::Commit()
{
    FOpen = false; // CommitTrans ends the level also when it fails
    FConnection.CommitTrans();
}

bool TDAConnection::ReadsRowsOnDemand() const
{
    return Connected() && FTransactionLevel == 0 && FProvider->ReadsRowsOnDemand();
}

void TDAConnection::AddOpenCursor(IDAOpenCursor *cursor)
{
    // Adding the same cursor twice registers it once.
    if (std::find(FOpenCursors.begin(), FOpenCursors.end(), cursor) == FOpenCursors.end())
        FOpenCursors.push_back(cursor);
}

void TDAConnection::RemoveOpenCursor(const IDAOpenCursor *cursor)
{
    std::erase(FOpenCursors, cursor);
}

void TDAConnection::FinishOpenCursors()
{
    // Cursors are taken from the back and removed after finishing; erasing a pointer that
    // FinishCursor already removed does nothing.
    while (!FOpenCursors.empty()) {
        IDAOpenCursor *cursor = FOpenCursors.back();
        cursor->FinishCursor();
        RemoveOpenCursor(cursor);
    }
}

namespace {

// The position behind a quoted text or bracketed name starting at i; i itself
// when none starts there.
qsizetype SkipQuoted(const QString &sql, qsizetype i)
{
    const QChar c = sql.at(i);
    // There is no escape handling; a doubled quote ends one quoted run and starts the next, which
    // skips the same text. An unclosed quote runs to the end.
    if (c != '\'' && c != '"' && c != '[' && c != '`')
        return i;
    const qsizetype end = sql.indexOf(c == '[' ? QChar(']') : c, i + 1);
    return end < 0 ? sql.size() : end + 1;
}

bool IsWordAt(const QString &sql, qsizetype i, QLatin1StringView word)
{
    const qsizetype end = i + word.size();
    // Matches only whole words: the characters before and after must not be letters or digits.
    return (i == 0 || !sql.at(i - 1).isLetterOrNumber()) && end <= sql.size()
           && QStringView(sql).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0
           && (end == sql.size() || !sql.at(end).isLetterOrNumber());
}

// Where the ORDER BY outside all brackets and texts starts; -1 without one.
qsizetype TopLevelOrderBy(const QString &sql)
{
    // found is overwritten by each later match, so the last top-level ORDER BY is returned.
    qsizetype found = -1;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        if (const qsizetype next = SkipQuoted(sql, i); next != i) {
            i = next;
            continue;
        }
        const QChar c = sql.at(i);
        // Depth counts parentheses outside quotes, so an ORDER BY inside a subquery has depth
        // above 0 and is ignored.
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0 && IsWordAt(sql, i, QLatin1StringView("ORDER"))) {
            qsizetype by = i + 5;
            while (by < sql.size() && sql.at(by).isSpace())
                ++by;
            // At least one blank must separate ORDER and BY.
            if (by > i + 5 && IsWordAt(sql, by, QLatin1StringView("BY")))
                found = i;
        }
        ++i;
    }
    return found;
}

} // namespace

QString CountStatement(const QString &sql)
{
    QString body = sql.trimmed();
    // Trailing semicolons are removed because the text is placed inside parentheses.
    while (body.endsWith(';'))
        body = body.chopped(1).trimmed();
    if (const qsizetype orderBy = TopLevelOrderBy(body); orderBy >= 0) {
        static const QRegularExpression limits(QStringLiteral("\\b(LIMIT|OFFSET|FETCH|TOP|ROWS)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        // An ORDER BY followed by LIMIT, OFFSET, FETCH, TOP or ROWS is kept, since it then decides
        // which rows are counted. Example: SELECT * FROM T ORDER BY A becomes SELECT COUNT(*) FROM
        // (SELECT * FROM T) AS counted_rows.
        if (!body.mid(orderBy).contains(limits))
            body = body.left(orderBy).trimmed();
    }
    return QStringLiteral("SELECT COUNT(*) FROM (%1) AS counted_rows").arg(body);
}

QStringList ParseParamNames(const QString &sql)
{
    QStringList names;
    const qsizetype length = sql.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = sql.at(i);
        if (const qsizetype next = SkipQuoted(sql, i); next != i) {
            i = next;
            continue;
        }
        // "::", as used for casts, is skipped whole so that the type name after it is not read as
        // a parameter.
        if (c == ':' && i + 1 < length && sql.at(i + 1) == ':') {
            i += 2;
            continue;
        }
        // A name starts with a letter or underscore and runs over letters, digits and underscores.
        // Example: ":ID = :id OR :Name" yields ID and Name, since repeats compare without case and
        // the first spelling is kept.
        if (c == ':' && i + 1 < length && (sql.at(i + 1).isLetter() || sql.at(i + 1) == '_')) {
            qsizetype end = i + 1;
            while (end < length && (sql.at(end).isLetterOrNumber() || sql.at(end) == '_'))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
            i = end;
            continue;
        }
        ++i;
    }
    return names;
}

QString EngineErrorText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    // The engine's own text is preferred, and Qt's combined text is the fallback when it is empty.
    return text.isEmpty() ? error.text().trimmed() : text;
}

QString ExplainedFailure(const QString &cause, const QString &engineText)
{
    return cause + FailureDetail + engineText;
}

QString StatementErrorText(const QSqlError &error, const QString &sql)
{
    return EngineErrorText(error) + QStringLiteral("\n\n") + sql;
}
