#include "RWDASQLite.h"

#include "RWSQLDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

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

// A LIKE pattern read once per statement: SQLite keeps it with the constant argument.
struct TLikePattern
{
    QByteArray Source; // as stored, UTF-8
    QChar Escape;
    std::vector<TLikeToken> Tokens;
    // "%text%", as every search builds it, is a plain search for the text.
    std::optional<QString> Contained;
    std::optional<std::string> ContainedAscii; // when the text is ASCII
};

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

// Text case-folded into a buffer that keeps its memory from row to row.
void FoldInto(QString &buffer, QByteArrayView utf8)
{
    buffer.resize(utf8.size()); // UTF-8 never yields more UTF-16 units than bytes
    QChar *const begin = buffer.data();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QChar *const end = decoder.appendToBuffer(begin, utf8);
    for (QChar *c = begin; c < end; ++c) {
        if (c->isHighSurrogate() && c + 1 < end && c[1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c[0], c[1]));
            c[0] = QChar::highSurrogate(folded);
            c[1] = QChar::lowSurrogate(folded);
            ++c;
        } else if (c->unicode() >= 0x80) {
            *c = c->toCaseFolded();
        } else if (c->unicode() >= 'A' && c->unicode() <= 'Z') {
            *c = QChar(c->unicode() + ('a' - 'A'));
        }
    }
    buffer.truncate(end - begin);
}

// Sets Contained when the pattern is "%" literals "%".
void FindContainedText(TLikePattern &pattern)
{
    const std::vector<TLikeToken> &tokens = pattern.Tokens;
    pattern.Contained.reset();
    pattern.ContainedAscii.reset();
    if (tokens.size() < 2 || tokens.front().Kind != TLikeToken::Any || tokens.back().Kind != TLikeToken::Any)
        return;
    QString text;
    for (size_t k = 1; k + 1 < tokens.size(); ++k) {
        if (tokens[k].Kind != TLikeToken::Literal)
            return;
        text += tokens[k].Char;
    }
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        pattern.ContainedAscii = text.toLatin1().toStdString();
    pattern.Contained = std::move(text);
}

void ReadLikeTokens(TLikePattern &pattern, const QString &folded)
{
    pattern.Tokens.clear();
    for (qsizetype p = 0; p < folded.size(); ++p) {
        const QChar c = folded.at(p);
        if (!pattern.Escape.isNull() && c == pattern.Escape && p + 1 < folded.size())
            pattern.Tokens.push_back({TLikeToken::Literal, folded.at(++p)});
        else if (c == '%')
            pattern.Tokens.push_back({TLikeToken::Any, c});
        else if (c == '_')
            pattern.Tokens.push_back({TLikeToken::One, c});
        else
            pattern.Tokens.push_back({TLikeToken::Literal, c});
    }
    FindContainedText(pattern);
}

// ASCII text folds byte by byte, as most labels are: no decoding needed.
struct TAsciiFolded
{
    QByteArrayView Bytes;
    qsizetype size() const { return Bytes.size(); }
    char16_t operator[](qsizetype i) const
    {
        const char c = Bytes[i];
        return char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
};

// Greedy wildcard match that backtracks only to the last "%": linear in practice,
// never exponential.
template <typename TText>
bool LikeMatches(const std::vector<TLikeToken> &tokens, const TText &text)
{
    const size_t count = tokens.size();
    qsizetype t = 0, resume = 0;
    size_t k = 0, star = count;
    while (t < text.size()) {
        if (k < count && tokens[k].Kind != TLikeToken::Any
            && (tokens[k].Kind == TLikeToken::One || tokens[k].Char.unicode() == text[t])) {
            ++t;
            ++k;
        } else if (k < count && tokens[k].Kind == TLikeToken::Any) {
            star = k++;
            resume = t;
        } else if (star < count) {
            k = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (k < count && tokens[k].Kind == TLikeToken::Any)
        ++k;
    return k == count;
}

// Of all characters only the Kelvin sign and the long s fold into ASCII letters.
bool HasFoldingIntoAscii(std::string_view utf8)
{
    return utf8.find("\xE2\x84\xAA") != std::string_view::npos || utf8.find("\xC5\xBF") != std::string_view::npos;
}

bool LikeMatches(const TLikePattern &pattern, QByteArrayView utf8)
{
    if (pattern.ContainedAscii) {
        // ASCII is found among the bytes themselves: other characters never match it.
        thread_local std::string folded;
        folded.resize(size_t(utf8.size()));
        std::transform(utf8.begin(), utf8.end(), folded.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; });
        if (folded.find(*pattern.ContainedAscii) != std::string::npos)
            return true;
        if (!HasFoldingIntoAscii(std::string_view(utf8.data(), size_t(utf8.size()))))
            return false;
    } else if (!pattern.Contained && IsAscii(utf8)) {
        return LikeMatches(pattern.Tokens, TAsciiFolded{utf8});
    }
    thread_local QString folded;
    FoldInto(folded, utf8);
    return pattern.Contained ? folded.contains(*pattern.Contained) : LikeMatches(pattern.Tokens, QStringView(folded));
}

QByteArrayView TextOf(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QByteArrayView(text, sqlite3_value_bytes(value));
}

// The pattern of this call, read again only when it differs from the kept one.
// SQLite keeps a copy with a constant pattern argument and may drop it any time.
const TLikePattern &LikePatternOf(sqlite3_context *context, sqlite3_value *patternArg, QChar escape)
{
    const QByteArrayView source = TextOf(patternArg);
    const auto *kept = static_cast<const TLikePattern *>(sqlite3_get_auxdata(context, 0));
    if (kept && kept->Escape == escape && kept->Source == source)
        return *kept;
    thread_local TLikePattern read;
    thread_local QString folded;
    read.Source = source.toByteArray();
    read.Escape = escape;
    FoldInto(folded, source);
    ReadLikeTokens(read, folded);
    sqlite3_set_auxdata(context, 0, new TLikePattern(read), [](void *p) { delete static_cast<TLikePattern *>(p); });
    return read;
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
    thread_local QString text;
    QChar escape;
    if (argc == 3) {
        FoldInto(text, TextOf(argv[2]));
        if (text.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = text.at(0);
    }
    const TLikePattern &pattern = LikePatternOf(context, argv[0], escape);
    sqlite3_result_int(context, LikeMatches(pattern, TextOf(argv[1])) ? 1 : 0);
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

// Binds a value in its stored form as Qt's driver would: numbers as numbers,
// everything else as text.
int BindNative(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// A column of ten thousand keys read through Qt SQL costs a variant per value.
QList<qint64> NativeIntegerColumn(sqlite3 *handle, const QString &sql, const QVariantList &bound)
{
    const auto fail = [handle, &sql] {
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)) + QStringLiteral("\n\n") + sql);
    };
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &prepared, nullptr) != SQLITE_OK)
        fail();
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(prepared, &sqlite3_finalize);
    for (int i = 0; i < bound.size(); ++i)
        if (BindNative(prepared, i + 1, bound[i]) != SQLITE_OK)
            fail();
    QList<qint64> values;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(prepared)) == SQLITE_ROW)
        values.append(sqlite3_column_int64(prepared, 0));
    if (result != SQLITE_DONE)
        fail();
    return values;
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

    bool ReadsRowsOnDemand() const override { return true; }

    QList<qint64> IntegerColumn(const QString &sql, const QVariant &value) override
    {
        return NativeIntegerColumn(NativeHandle(FDatabase), sql, {value});
    }

    // data_version counts the commits of other connections, other programs included.
    std::optional<TDAChangeMark> ChangeMark() const override
    {
        sqlite3 *handle = NativeHandle(FDatabase);
        if (!handle)
            return std::nullopt;
        try {
            const QList<qint64> others = NativeIntegerColumn(handle, QStringLiteral("PRAGMA data_version"), {});
            const QList<qint64> schema = NativeIntegerColumn(handle, QStringLiteral("PRAGMA schema_version"), {});
            if (others.size() != 1 || schema.size() != 1)
                return std::nullopt;
            return TDAChangeMark{others.first(), schema.first(), sqlite3_total_changes64(handle)};
        } catch (const EDatabaseError &) {
            return std::nullopt; // busy or closed: nothing can be told
        }
    }

    // A transaction that only reads first would have to wait for another program's
    // writes while that one waits for it: SQLite refuses at once. Taking the write
    // lock at the start waits the busy time instead.
    void BeginTransaction() override
    {
        QSqlQuery begin(FDatabase);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw EDatabaseError(FailureText(EngineErrorText(begin.lastError())));
    }

    // A full disk or a failed write rolls the transaction back in the engine; a busy
    // one stays open for another try, which nobody makes: it is rolled back here.
    void CommitTransaction() override
    {
        sqlite3 *handle = NativeHandle(FDatabase);
        if (!handle)
            throw EDatabaseError(QStringLiteral("Keine Verbindung zur Datenbank"));
        if (sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
        const QString text = FailureText(QString::fromUtf8(sqlite3_errmsg(handle)));
        if (!sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        throw EDatabaseError(text);
    }

    void RollbackTransaction() override
    {
        if (sqlite3 *handle = NativeHandle(FDatabase); handle && !sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    QString FailureText(const QString &engineText) const override
    {
        const QString message = engineText.section(QStringLiteral("\n\n"), 0, 0).trimmed(); // without the statement
        const std::optional<QString> cause = FailureCause(message);
        return cause ? ExplainedFailure(*cause, message) : engineText;
    }

private:
    // The engine names only the kind of failure; the file tells whether it may be written.
    std::optional<QString> FailureCause(const QString &engineMessage) const
    {
        const auto is = [&engineMessage](int code) { return engineMessage == QLatin1String(sqlite3_errstr(code)); };
        if (is(SQLITE_BUSY) || is(SQLITE_LOCKED))
            return QStringLiteral("Die Datenbank ist gesperrt: ein anderes Programm oder eine andere Verbindung "
                                  "greift gerade auf sie zu. Bitte später erneut versuchen.");
        const QFileInfo file(FFileName);
        if (is(SQLITE_FULL))
            return QStringLiteral("Der Datenträger der Datenbankdatei „%1“ ist voll.")
                .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
        if ((!is(SQLITE_READONLY) && !is(SQLITE_IOERR) && !is(SQLITE_CANTOPEN) && !is(SQLITE_PERM))
            || FFileName == QLatin1String(":memory:"))
            return std::nullopt;
        if (::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0)
            return QStringLiteral("Die Datenbankdatei „%1“ ist schreibgeschützt: Änderungen können nicht "
                                  "gespeichert werden.")
                .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
        // The engine writes its journal beside the file.
        if (::access(QFile::encodeName(file.absolutePath()).constData(), W_OK) != 0)
            return QStringLiteral("Der Ordner „%1“ der Datenbankdatei ist schreibgeschützt: Änderungen können "
                                  "nicht gespeichert werden.")
                .arg(QDir::toNativeSeparators(file.absolutePath()));
        if (is(SQLITE_READONLY))
            return QStringLiteral("Die Datenbank nimmt keine Änderungen an (schreibgeschützt).");
        return std::nullopt;
    }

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
