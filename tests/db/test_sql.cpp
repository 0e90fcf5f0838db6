// The SQL dialect: texts per database kind, and the SQLite texts run on SQLite.
#include "DBTestSupport.h"
#include "RWDAQuery.h"
#include "RWSQL.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {

TRWSQL Dialect(TDBMS kind)
{
    TRWSQL sql;
    sql.SetDBMS(kind);
    return sql;
}

struct TKindTexts
{
    const char *Name;
    std::function<QString(const TRWSQL &)> Make;
    QString Jet, MSSQL, MySQL, SQLite;
};

TEST(SQLDialectTest, TextsPerKind)
{
    const QDate date(2020, 3, 24);
    const TKindTexts cases[] = {
        {"SQLField", [](const TRWSQL &s) { return s.SQLField(" Spiele ", " Datum "); }, "Spiele.Datum", "Spiele.Datum",
         "Spiele.Datum", "Spiele.Datum"},
        {"SQLField without table", [](const TRWSQL &s) { return s.SQLField("  ", " Datum "); }, "Datum", "Datum",
         "Datum", "Datum"},
        {"SQLStaticText", [](const TRWSQL &s) { return s.SQLStaticText("Ber"); }, "\"Ber\"", "'Ber'", "\"Ber\"",
         "'Ber'"},
        {"SQLStaticText doubles double quotes", [](const TRWSQL &s) { return s.SQLStaticText("Der \"Klassiker\""); },
         "\"Der \"\"Klassiker\"\"\"", "'Der \"Klassiker\"'", "\"Der \"\"Klassiker\"\"\"", "'Der \"Klassiker\"'"},
        {"SQLStaticText doubles single quotes", [](const TRWSQL &s) { return s.SQLStaticText("O'Neil"); }, "\"O'Neil\"",
         "'O''Neil'", "\"O'Neil\"", "'O''Neil'"},
        {"SQLStaticText keeps a trailing backslash inside the text",
         [](const TRWSQL &s) { return s.SQLStaticText("C:\\Videos\\"); }, "\"C:\\Videos\\\"", "'C:\\Videos\\'",
         "\"C:\\\\Videos\\\\\"", "'C:\\Videos\\'"},
        {"SQLEmpty", [](const TRWSQL &s) { return s.SQLEmpty("x"); }, "ISEMPTY(x)", "(x)=''", "(x)=''", "(x)=''"},
        {"SQLNotEmpty", [](const TRWSQL &s) { return s.SQLNotEmpty("T", "f"); }, "NOT ISEMPTY(T.f)", "NOT (T.f)=''",
         "NOT (T.f)=''", "NOT (T.f)=''"},
        {"SQLIsNull", [](const TRWSQL &s) { return s.SQLIsNull("T", "f"); }, "ISNULL(T.f)", "T.f IS NULL",
         "ISNULL(T.f)", "T.f IS NULL"},
        {"SQLNotNull", [](const TRWSQL &s) { return s.SQLNotNull("T", "f"); }, "NOT ISNULL(T.f)", "T.f IS NOT NULL",
         "NOT ISNULL(T.f)", "T.f IS NOT NULL"},
        {"SQLNotEmptyOrNull", [](const TRWSQL &s) { return s.SQLNotEmptyOrNull("T", "f"); },
         "NOT ISEMPTY(T.f) AND NOT ISNULL(T.f)", "NOT (T.f)='' AND T.f IS NOT NULL", "NOT (T.f)='' AND NOT ISNULL(T.f)",
         "NOT (T.f)='' AND T.f IS NOT NULL"},
        {"SQLTrim", [](const TRWSQL &s) { return s.SQLTrim("x"); }, "Trim$(x)", "LTrim(RTrim(x))", "TRIM(x)",
         "LTrim(RTrim(x))"},
        {"SQLRound", [](const TRWSQL &s) { return s.SQLRound("x", 2); }, "ROUND(x,2)", "ROUND(x,2)", "ROUND(x,2)",
         "ROUND(x,2)"},
        {"SQLDay", [](const TRWSQL &s) { return s.SQLDay("d"); }, "DAY(d)", "DAY(d)", "DAY(d)",
         "CAST(strftime('%d',d) AS INTEGER)"},
        {"SQLMonth", [](const TRWSQL &s) { return s.SQLMonth("d"); }, "MONTH(d)", "MONTH(d)", "MONTH(d)",
         "CAST(strftime('%m',d) AS INTEGER)"},
        {"SQLYear", [](const TRWSQL &s) { return s.SQLYear("d"); }, "YEAR(d)", "YEAR(d)", "YEAR(d)",
         "CAST(strftime('%Y',d) AS INTEGER)"},
        {"SQLDate", [date](const TRWSQL &s) { return s.SQLDate(date); }, "#03/24/2020#",
         "CONVERT(DATE,'2020.03.24',102)", "'2020-03-24'", "'2020-03-24'"},
        {"SQLDate from numbers", [](const TRWSQL &s) { return s.SQLDate(5, 1, 2021); }, "#01/05/2021#",
         "CONVERT(DATE,'2021.01.05',102)", "'2021-01-05'", "'2021-01-05'"},
        {"SQLConcat",
         [](const TRWSQL &s) {
             return s.SQLConcat({"Bezeichnung", "Datum"}, " - ");
         },
         "CStr(Bezeichnung & \" - \" & Datum)", "ISNULL(Bezeichnung,'')+' - '+ISNULL(Datum,'')", "",
         "IFNULL(Bezeichnung,'')||' - '||IFNULL(Datum,'')"},
        {"SQLConcat with constant, default separator, trimmed",
         [](const TRWSQL &s) {
             return s.SQLConcat({"\"Spiel\"", "Bezeichnung"}, QString(), true);
         },
         "Trim$(CStr(\"Spiel\" & \", \" & Bezeichnung))", "LTrim(RTrim('Spiel'+', '+ISNULL(Bezeichnung,'')))", "",
         "LTrim(RTrim('Spiel'||', '||IFNULL(Bezeichnung,'')))"},
        {"SQLConcat without separator",
         [](const TRWSQL &s) {
             return s.SQLConcat({"a", "", "b"}, QString(SQLNoSeparator));
         },
         "CStr(a & b)", "ISNULL(a,'')+ISNULL(b,'')", "", "IFNULL(a,'')||IFNULL(b,'')"},
        {"SQLAggregat sum with NVL", [](const TRWSQL &s) { return s.SQLAggregat(sqlSummeNVL, "Wert"); },
         "COALESCE(SUM(Wert),0)", "COALESCE(SUM(Wert),0)", "COALESCE(SUM(Wert),0)", "COALESCE(SUM(Wert),0)"},
        {"SQLLike", [](const TRWSQL &s) { return s.SQLLike("Spiele", "Bezeichnung", "O'Ne*", false); },
         "Spiele.Bezeichnung LIKE 'O''Ne%'", "Spiele.Bezeichnung LIKE 'O''Ne%'", "Spiele.Bezeichnung LIKE 'O''Ne%'",
         "Spiele.Bezeichnung LIKE 'O''Ne%'"},
        {"SQLLike finds a backslash literally",
         [](const TRWSQL &s) { return s.SQLLike("Spiele", "Videodatei", "C:\\V", false); },
         "Spiele.Videodatei LIKE 'C:\\V%'", "Spiele.Videodatei LIKE 'C:\\V%'", "Spiele.Videodatei LIKE 'C:\\\\\\\\V%'",
         "Spiele.Videodatei LIKE 'C:\\V%'"},
        {"SQLHasDate", [](const TRWSQL &s) { return SQLHasDate(s.DBMS(), "Spiele", "Datum"); },
         "Spiele.Datum>#01/01/1900#", "Spiele.Datum>CONVERT(DATE,'1900.01.01',102)", "Spiele.Datum>'1900-01-01'",
         "Spiele.Datum>'1900-01-01'"},
        {"QuoteAlias", [](const TRWSQL &s) { return QuoteAlias(s.DBMS(), " X`\"COUNT "); }, "X`\"COUNT", "X`\"COUNT",
         "`X``\"COUNT`", "\"X`\"\"COUNT\""},
        {"ValueToStr text", [](const TRWSQL &s) { return s.ValueToStr(QString("\"Ber\"")); }, "\"Ber\"", "'Ber'",
         "\"Ber\"", "'Ber'"},
        {"ValueToStr date", [date](const TRWSQL &s) { return s.ValueToStr(date); }, "#03/24/2020#",
         "CONVERT(DATE,'2020.03.24',102)", "'2020-03-24'", "'2020-03-24'"},
    };
    for (const TKindTexts &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Make(Dialect(dbMSJet)), c.Jet);
        EXPECT_EQ(c.Make(Dialect(dbMSAccess)), c.Jet);
        EXPECT_EQ(c.Make(Dialect(dbMSSQL)), c.MSSQL);
        EXPECT_EQ(c.Make(Dialect(dbMySQL)), c.MySQL);
        EXPECT_EQ(c.Make(Dialect(dbSQLite)), c.SQLite);
    }
}

TEST(SQLDialectTest, UnknownKindWritesLikeJetExceptWhereItHasNoText)
{
    const TRWSQL sql = Dialect(dbUnknown);
    EXPECT_EQ(sql.SQLStaticText("Ber"), "\"Ber\"");
    EXPECT_EQ(sql.SQLIsNull("T", "f"), "ISNULL(T.f)");
    EXPECT_EQ(sql.SQLDate(QDate(2020, 3, 24)), "#03/24/2020#");
    EXPECT_EQ(sql.SQLConcat({"a", "b"}, " - "), "");
    EXPECT_EQ(QuoteAlias(dbUnknown, "XCOUNT"), "\"XCOUNT\"");
    EXPECT_EQ(QuoteAlias(dbMSJet, "   "), "");
}

TEST(SQLDialectTest, ValueToStrWritesNumbersWithPointWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TRWSQL sql = Dialect(dbMSJet);
    const struct
    {
        QVariant Value;
        QString Text;
    } cases[] = {
        {5, "5"},         {qlonglong(1234567890123), "1234567890123"},
        {5.0, "5.0"},     {12.0, "12.0"},
        {2.25, "2.25"},   {-0.5, "-0.5"},
        {true, "TRUE"},   {false, "FALSE"},
        {QVariant(), ""}, {QString("Köln"), "\"Köln\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sql.ValueToStr(c.Value), c.Text) << c.Value.toString().toStdString();
    QLocale::setDefault(previous);
}

TEST(SQLDialectTest, LikePatternWildcards)
{
    const struct
    {
        QString Value;
        bool Partial;
        QString Pattern;
    } cases[] = {
        {"Ber", true, "%Ber%"},  {"Ber", false, "Ber%"},   {"%Ber", false, "%Ber"},
        {"B*r?", false, "B%r_"}, {"B%e%r", true, "%Ber%"}, {"", false, "%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SQLLikePattern(c.Value, c.Partial), c.Pattern) << c.Value.toStdString();
    EXPECT_EQ(Dialect(dbMSJet).SQLLike("Spiele", "Bezeichnung", "Ber", true), "Spiele.Bezeichnung LIKE '%Ber%'");
    EXPECT_EQ(Dialect(dbMSJet).SQLLike("Spiele", "Bezeichnung", "Ber", false), "Spiele.Bezeichnung LIKE 'Ber%'");
}

TEST(SQLDialectTest, FieldNamesWithBlanksAreQuotedOnRequest)
{
    EXPECT_EQ(SQLFieldName("Spiele", "Datum der Partie", true), "'Spiele.Datum der Partie'");
    EXPECT_EQ(SQLFieldName("", "O'Neil Feld", true), "'O''Neil Feld'");
    EXPECT_EQ(SQLFieldName("Spiele", "Datum der Partie", false), "Spiele.Datum der Partie");
    EXPECT_EQ(SQLFieldName(" ", " Datum ", true), "Datum");
}

TEST(SQLDialectTest, GetSQLTextAnswersOnlyForQueries)
{
    TDAQuery query;
    query.SetSQL("SELECT * FROM Spiele");
    QObject other;
    EXPECT_EQ(GetSQLText(&query), "SELECT * FROM Spiele");
    EXPECT_EQ(GetSQLText(&other), "");
    EXPECT_EQ(GetSQLText(nullptr), "");
}

// Every SQLite text is valid SQLite and means what it says.
TEST(SQLDialectTest, SQLiteTextsRunOnSQLite)
{
    TTempDatabase db;
    db.Exec({"CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, f VARCHAR(50) COLLATE NOCASE, d DATE, n INTEGER)",
             "INSERT INTO T (f, d, n) VALUES ('Köln', '2020-03-24', 1)",
             "INSERT INTO T (f, d, n) VALUES ('', '1899-12-30', 0)",
             "INSERT INTO T (f, d, n) VALUES (NULL, NULL, NULL)",
             "INSERT INTO T (f, d, n) VALUES ('O''Neil \"Ire\"', '2021-01-05', 1)"});
    const TRWSQL sql = Dialect(dbSQLite);
    const struct
    {
        QString Where;
        int Count;
    } cases[] = {
        {sql.SQLIsNull("T", "f"), 1},
        {sql.SQLNotNull("T", "f"), 3},
        {sql.SQLEmpty(sql.SQLField("T", "f")), 1},
        {sql.SQLNotEmpty("T", "f"), 2},
        {sql.SQLNotEmptyOrNull("T", "f"), 2},
        {SQLHasDate(dbSQLite, "T", "d"), 2},
        {sql.SQLDay("d") + "=24", 1},
        {sql.SQLMonth("d") + "=3 AND " + sql.SQLYear("d") + "=2020", 1},
        {"d=" + sql.SQLDate(QDate(2020, 3, 24)), 1},
        {"d>=" + sql.ValueToStr(QDate(2020, 1, 1)), 2},
        {"f=" + sql.ValueToStr(QString("O'Neil \"Ire\"")), 1},
        {"f=" + sql.SQLStaticText("KÖLN"), 1},
        {sql.SQLLike("T", "f", "o'n", false), 1},
        {sql.SQLTrim("'  x '") + "='x'", 4},
        {sql.SQLRound("2.345", 2) + "=2.35", 4},
        {sql.SQLConcat({"f", "\"/\"", "n"}, QString(SQLNoSeparator)) + "='/'", 1},
        {"n=" + sql.ValueToStr(true), 2},
        {"n=" + sql.ValueToStr(1.0), 2},
    };
    for (const auto &c : cases) {
        QSqlQuery query(db.Connection().Database());
        const QString statement = "SELECT COUNT(*) FROM T WHERE " + c.Where;
        ASSERT_TRUE(query.exec(statement) && query.next())
            << statement.toStdString() << ": " << query.lastError().text().toStdString();
        EXPECT_EQ(query.value(0).toInt(), c.Count) << statement.toStdString();
    }
}

} // namespace
