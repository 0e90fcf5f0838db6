#include "RWDASQLite.h"

#include "RWSQLDialect.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>

namespace {

QString Utf8Text(const void *data, int length)
{
    return QString::fromUtf8(static_cast<const char *>(data), length);
}

// Text columns compare like Jet: without regard to case, umlauts included. The
// order is that of the case-folded code points, so indexes never depend on a locale.
int CompareNoCase(void *, int length1, const void *data1, int length2, const void *data2)
{
    return Utf8Text(data1, length1).compare(Utf8Text(data2, length2), Qt::CaseInsensitive);
}

struct TLikeToken
{
    enum TKind { Any, One, Literal } Kind;
    QChar Char;
};

QList<TLikeToken> LikeTokens(const QString &pattern, QChar escape)
{
    QList<TLikeToken> tokens;
    for (qsizetype p = 0; p < pattern.size(); ++p) {
        const QChar c = pattern.at(p);
        if (!escape.isNull() && c == escape && p + 1 < pattern.size())
            tokens.append({TLikeToken::Literal, pattern.at(++p)});
        else if (c == '%')
            tokens.append({TLikeToken::Any, c});
        else if (c == '_')
            tokens.append({TLikeToken::One, c});
        else
            tokens.append({TLikeToken::Literal, c});
    }
    return tokens;
}

// Greedy wildcard match that backtracks only to the last "%": linear in practice,
// never exponential.
bool LikeMatches(const QList<TLikeToken> &tokens, const QString &text)
{
    qsizetype t = 0, k = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (k < tokens.size() && tokens[k].Kind != TLikeToken::Any
            && (tokens[k].Kind == TLikeToken::One || tokens[k].Char == text.at(t))) {
            ++t;
            ++k;
        } else if (k < tokens.size() && tokens[k].Kind == TLikeToken::Any) {
            star = k++;
            resume = t;
        } else if (star >= 0) {
            k = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (k < tokens.size() && tokens[k].Kind == TLikeToken::Any)
        ++k;
    return k == tokens.size();
}

QString ArgText(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

// like(pattern, text[, escape]): "text LIKE pattern" without regard to case for
// every letter, not only for ASCII ones.
void LikeNoCase(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    QChar escape;
    if (argc == 3) {
        const QString escapeText = ArgText(argv[2]);
        if (escapeText.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = escapeText.at(0).toCaseFolded();
    }
    const QString pattern = ArgText(argv[0]).toCaseFolded();
    const QString text = ArgText(argv[1]).toCaseFolded();
    sqlite3_result_int(context, LikeMatches(LikeTokens(pattern, escape), text) ? 1 : 0);
}

bool RegisterTextFunctions(sqlite3 *handle)
{
    const int textFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_collation(handle, "NOCASE", SQLITE_UTF8, nullptr, &CompareNoCase) == SQLITE_OK
           && sqlite3_create_function(handle, "like", 2, textFlags, nullptr, &LikeNoCase, nullptr, nullptr) == SQLITE_OK
           && sqlite3_create_function(handle, "like", 3, textFlags, nullptr, &LikeNoCase, nullptr, nullptr)
                  == SQLITE_OK;
}

sqlite3 *NativeHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

class TDASQLiteProvider : public IDAProvider
{
public:
    TDASQLiteProvider() : FConnectionName(QStringLiteral("kc_sqlite_%1").arg(++GConnectionCounter)) {}

    ~TDASQLiteProvider() override { Close(); }

    bool Open(const TDAConnectionString &connectionString, const QString &, const QString &) override
    {
        FFileName = connectionString.Value(QStringLiteral("Data Source"));
        // Opening must not create a database: a missing file is a failed connection.
        if (FFileName.isEmpty() || (FFileName != QLatin1String(":memory:") && !QFileInfo(FFileName).isFile()))
            return false;
        FDatabase = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
        FDatabase.setDatabaseName(FFileName);
        FDatabase.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        sqlite3 *handle = nullptr;
        if (!FDatabase.open() || !(handle = NativeHandle(FDatabase)) || !RegisterTextFunctions(handle)) {
            Close();
            return false;
        }
        return true;
    }

    void Close() override
    {
        if (!FDatabase.isValid())
            return;
        FDatabase.close();
        FDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
    }

    bool IsOpen() const override { return FDatabase.isValid() && FDatabase.isOpen(); }
    QSqlDatabase Database() const override { return FDatabase; }

    std::optional<QString> Property(const QString &name) const override
    {
        if (name.compare(QLatin1String("DBMS Name"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("Provider Name"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("SQLite");
        if (name.compare(QLatin1String("DBMS Version"), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(sqlite3_libversion());
        if (name.compare(QLatin1String("Data Source Name"), Qt::CaseInsensitive) == 0)
            return FFileName;
        return std::nullopt;
    }

    QList<TDATableRow> Tables() const override
    {
        QList<TDATableRow> rows;
        QSqlQuery query(FDatabase);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT name, type FROM sqlite_master "
                                       "WHERE type IN ('table', 'view') ORDER BY name")))
            throw EDatabaseError(EngineErrorText(query.lastError()));
        while (query.next()) {
            const QString name = query.value(0).toString();
            const QString type = name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
                                     ? QStringLiteral("SYSTEM TABLE")
                                     : query.value(1).toString().toUpper();
            rows.append({name, type});
        }
        return rows;
    }

    QList<TDAProviderTypeRow> ProviderTypes() const override
    {
        return {
            {QStringLiteral("VARCHAR"), QStringLiteral("max length"), false},
            {QStringLiteral("INTEGER"), QString(), false},
            {QStringLiteral("SMALLINT"), QString(), false},
            {QStringLiteral("BOOLEAN"), QString(), false},
            {QStringLiteral("DOUBLE"), QString(), false},
            {QStringLiteral("NUMERIC"), QStringLiteral("precision,scale"), false},
            {QStringLiteral("DATE"), QString(), false},
            {QStringLiteral("DATETIME"), QString(), false},
            {QStringLiteral("TIME"), QString(), false},
            {QStringLiteral("TEXT"), QString(), false},
        };
    }

    QVariant StoredValue(TDAFieldType type, const QVariant &value) const override
    {
        return Dialect().StoredValue(type, value);
    }

    const TSQLDialect &Dialect() const override { return SQLDialect(dbSQLite); }

    // A transaction that only reads first would have to wait for another program's
    // writes while that one waits for it: SQLite refuses at once. Taking the write
    // lock at the start waits the busy time instead.
    void BeginTransaction() override
    {
        QSqlQuery begin(FDatabase);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw EDatabaseError(EngineErrorText(begin.lastError()));
    }

private:
    static inline std::atomic<int> GConnectionCounter{0};
    QString FConnectionName;
    QString FFileName;
    QSqlDatabase FDatabase;
};

} // namespace

std::unique_ptr<IDAProvider> CreateSQLiteProvider(const TDAConnectionString &connectionString)
{
    if (connectionString.Value(QStringLiteral("Provider")).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return std::make_unique<TDASQLiteProvider>();
}
