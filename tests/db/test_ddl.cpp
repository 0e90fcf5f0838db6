// Column definitions and DDL statements per database kind.
#include "DBTestSupport.h"
#include "RWDBConnections.h"
#include "RWDBTableDef.h"
#include "RWDBTool.h"

#include <QSqlQuery>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Records the statements instead of sending them.
class TRecordingConnection : public TDBConnectionAdo
{
public:
    QStringList Statements;

protected:
    // Every statement the connection would run ends up here, as the Statements expectations show.
    // Returning true makes each statement look successful, so TableCreate and the other calls
    // report success without a database behind them.
    bool DoExecSQL(const QString &pStatement) override
    {
        Statements.append(pStatement);
        return true;
    }
};

// One row of the table-driven DDL test. An empty Expected means two things: BuildFieldList yields
// no list, and TableCreate sends no statement and answers false.
struct TDDLCase
{
    const char *Name;
    QString DBMS; // empty: a real SQLite file
    std::function<void(TRWTableDef &)> Declare;
    // The "ident on Jet without auto-increment" case passes "id" for a field declared as "ID" and
    // still gets the primary key, so this name is matched without regard to case.
    QString IdentFieldName;
    // When false, the ident column becomes a plain INTEGER PRIMARY KEY instead of INT
    // IDENTITY(1,1).
    bool AutoIncSupported;
    QString Expected;
};

// An empty DBMS connects to the real temporary SQLite file; any other name goes into a fake
// connection string, so the connection takes on that kind's dialect. The ASSERT returns only from
// this helper, so the calling loop goes on to the next expectations after a failed connect.
void ConnectTo(TDBConnectionAdo &connection, const TDDLCase &c, TTempDatabase &sqlite)
{
    connection.SetConnectionString(c.DBMS.isEmpty() ? sqlite.ConnectionString() : FakeConnectionString(c.DBMS));
    ASSERT_TRUE(connection.Connect(QString(), QString()));
}

TEST(DDLTest, ColumnListPerDatabaseKind)
{
    // These names must match GetDBMS's whole, trimmed, case-insensitive comparison, or the
    // connection falls back to an unknown kind.
    const QString jet = "MS Jet", msSql = "Microsoft SQL Server", mySql = "MySQL";
    const TDDLCase cases[] = {
        {"string of size 100 on Jet", jet, [](TRWTableDef &d) { d.AddStrField("Name", 100); }, "", true,
         "[Name] VarChar(100)"},
        {"ident on Jet", jet, [](TRWTableDef &d) { d.AddField("ID", fcAutoInc, 10, 0); }, "ID", true,
         "[ID] INT IDENTITY(1,1) PRIMARY KEY"},
        {"ident on Jet without auto-increment", jet, [](TRWTableDef &d) { d.AddField("ID", fcAutoInc, 10, 0); }, "id",
         false, "[ID] INTEGER PRIMARY KEY"},
        {"link column on Jet", jet, [](TRWTableDef &d) { d.AddLinkField("IDMatch"); }, "", true, "[IDMatch] DOUBLE"},
        {"Jet types from the provider", jet,
         [](TRWTableDef &d) {
             // Integer size decides the Jet type here: size 3 gives Short, size 10 gives INTEGER.
             d.AddIntField("Level", 3);
             d.AddIntField("Position", 10);
             d.AddBooleanField("Collapsed");
             d.AddDateField("Datum");
             d.AddMemoField("Notiz");
             d.AddPercentField("Anteil");
         },
         "", true,
         "[Level] Short, [Position] INTEGER, [Collapsed] Bit, [Datum] DateTime, [Notiz] LongText, [Anteil] DOUBLE"},
        {"link column on MS SQL", msSql, [](TRWTableDef &d) { d.AddLinkField("IDMatch"); }, "", true,
         "\"IDMatch\" INT"},
        {"MS SQL types", msSql,
         [](TRWTableDef &d) {
             // With auto-increment supported, the ident column becomes INT IDENTITY(1,1) PRIMARY
             // KEY, the same text as on Jet.
             d.AddField("ID", fcAutoInc, 10, 0);
             d.AddBooleanField("Aktiv");
             // A float with precision 2 gives FLOAT(53); Menge, with size 10 and precision 0,
             // gives a bare FLOAT.
             d.AddFloatField("Wert", 0, 2);
             d.AddFloatField("Menge", 10, 0);
             // MS SQL has no separate time type in this list: time fields become DATETIME.
             d.AddTimeField("Zeit");
             d.AddStrField("Name", 50);
         },
         "ID", true,
         "\"ID\" INT IDENTITY(1,1) PRIMARY KEY, \"Aktiv\" BIT, \"Wert\" FLOAT(53), \"Menge\" FLOAT, "
         "\"Zeit\" DATETIME, \"Name\" varchar(50)"},
        {"ident on MySQL", mySql, [](TRWTableDef &d) { d.AddField("ID", fcAutoInc, 10, 0); }, "ID", true,
         "`ID` INT AUTO_INCREMENT NOT NULL PRIMARY KEY"},
        {"Boolean on MySQL", mySql, [](TRWTableDef &d) { d.AddBooleanField("Aktiv"); }, "", true, "`Aktiv` tinyint"},
        {"MySQL sizes", mySql,
         [](TRWTableDef &d) {
             // The backtick inside the name is doubled when quoted, giving `Na``me`, and MySQL
             // text columns carry an explicit utf8mb4 character set and collation.
             d.AddStrField("Na`me", 50);
             // The decimal's total digits are size plus precision: 10 + 2 gives decimal(12,2).
             d.AddField("Betrag", fcBCD, 10, 2);
             // Link columns differ per kind: DOUBLE on Jet, INT on MS SQL, int on MySQL and
             // INTEGER on SQLite.
             d.AddLinkField("IDTeam");
         },
         "", true,
         "`Na``me` varchar(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci, `Betrag` decimal(12,2), `IDTeam` int"},
        {"SQLite columns", "",
         [](TRWTableDef &d) {
             // On SQLite the ident becomes INTEGER PRIMARY KEY AUTOINCREMENT and text columns get
             // COLLATE NOCASE. The float of size 10 and precision 2 becomes NUMERIC(12,2), by the
             // same size-plus-precision rule as MySQL.
             d.AddField("ID", fcAutoInc, 10, 0);
             d.AddStrField("Name", 50);
             d.AddLinkField("IDMatch");
             d.AddFloatField("Wert", 10, 2);
             d.AddBooleanField("Aktiv");
             d.AddDateField("Datum");
             d.AddMemoField("Notiz");
         },
         "ID", true,
         "\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(50) COLLATE NOCASE, \"IDMatch\" INTEGER, "
         "\"Wert\" NUMERIC(12,2), \"Aktiv\" BOOLEAN, \"Datum\" DATE, \"Notiz\" TEXT COLLATE NOCASE"},
        {"calculated fields skipped", jet,
         [](TRWTableDef &d) {
             // Calculated fields get no column. If every field is calculated, the list is empty
             // and nothing is created.
             d.AddStrField("Summe", 10, {_fldOptCalc});
             d.AddStrField("Name", 10);
         },
         "", true, "[Name] VarChar(10)"},
        {"all calculated", jet, [](TRWTableDef &d) { d.AddStrField("Summe", 10, {_fldOptCalc}); }, "", true, ""},
        {"a type without SQL type abandons the list", jet,
         [](TRWTableDef &d) {
             // A field type with no SQL type does not just drop its own column: the whole list
             // comes back empty, so no partial table is created.
             d.AddStrField("Name", 10);
             d.AddField("Daten", fcVarBytes, 10, 0);
         },
         "", true, ""},
    };
    // The cases share one temporary SQLite file; only the SQLite case connects to it, and the
    // recording connection runs none of its statements.
    TTempDatabase sqlite;
    for (const TDDLCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh definition and connection for each case keep Statements down to that case's own
        // CREATE TABLE.
        TRWTableDef definition;
        c.Declare(definition);
        TRecordingConnection connection;
        ConnectTo(connection, c, sqlite);
        // BuildFieldList yields only the column list; TableCreate wraps that same list in CREATE
        // TABLE T (...).
        EXPECT_EQ(connection.BuildFieldList(definition.FieldInfoList(), c.IdentFieldName, c.AutoIncSupported),
                  c.Expected);
        EXPECT_EQ(connection.TableCreate("T", definition.FieldInfoList(), c.IdentFieldName, c.AutoIncSupported),
                  !c.Expected.isEmpty());
        if (c.Expected.isEmpty())
            EXPECT_THAT(connection.Statements, ElementsAre()) << "nothing is sent";
        else
            EXPECT_THAT(connection.Statements, ElementsAre("CREATE TABLE T (" + c.Expected + ")"));
    }
}

TEST(DDLTest, IndicesAddsAndDropsAsStatements)
{
    TRWTableDef definition;
    // Link fields are indexed without an option: IDMatch gets an index as well as Kurz, which is
    // marked _fldOptIndex, while Name gets none.
    definition.AddLinkField("IDMatch");
    definition.AddStrField("Name", 10);
    definition.AddStrField("Kurz", 10, {_fldOptIndex});

    TRecordingConnection jet;
    jet.SetConnectionString(FakeConnectionString("MS Jet"));
    ASSERT_TRUE(jet.Connect(QString(), QString()));
    // On Jet each index is named after its field, and the indexes are created in declaration
    // order.
    EXPECT_TRUE(jet.TableCreateIndices("Tags", definition.FieldInfoList()));
    // Jet adds all new columns in one ALTER TABLE statement, using the same column texts as CREATE
    // TABLE.
    EXPECT_TRUE(jet.TableAddFields("Tags", definition.FieldInfoList(), "", true));
    EXPECT_TRUE(jet.TableDelete("Tags"));
    // A blank table name fails before anything is sent, so only one DROP TABLE is recorded.
    EXPECT_FALSE(jet.TableDelete("  "));
    EXPECT_THAT(jet.Statements,
                ElementsAre("CREATE INDEX IDMatch ON Tags (IDMatch)", "CREATE INDEX Kurz ON Tags (Kurz)",
                            "ALTER TABLE Tags ADD [IDMatch] DOUBLE, [Name] VarChar(10), [Kurz] VarChar(10)",
                            "DROP TABLE Tags"));

    TRWTableDef unindexed;
    unindexed.AddStrField("Name", 10);
    // Cleared so that the second check sees only what TableCreateIndices sends for a definition
    // with no indexed field.
    jet.Statements.clear();
    EXPECT_TRUE(jet.TableCreateIndices("Tags", unindexed.FieldInfoList()));
    EXPECT_THAT(jet.Statements, ElementsAre());
}

TEST(DDLTest, QuoteFieldNamePerKind)
{
    // Names are trimmed first. MS Access names stay unquoted, Jet uses brackets, and MySQL, MS SQL
    // and SQLite wrap the name in their quote character and double any embedded one. A blank name
    // yields an empty string.
    EXPECT_EQ(QuoteFieldName(dbMSAccess, " Name "), "Name");
    EXPECT_EQ(QuoteFieldName(dbMySQL, " Na`me "), "`Na``me`");
    EXPECT_EQ(QuoteFieldName(dbMSJet, "Name"), "[Name]");
    EXPECT_EQ(QuoteFieldName(dbMSSQL, "Na\"me"), "\"Na\"\"me\"");
    EXPECT_EQ(QuoteFieldName(dbSQLite, "Name"), "\"Name\"");
    EXPECT_EQ(QuoteFieldName(dbMSJet, "  "), "");
}

TEST(DDLTest, GetDBMSComparesWholeTrimmedNames)
{
    // Kind names are compared whole after trimming and without case: "MS Jet 4.0" is unknown,
    // "MariaDB" counts as MySQL, and an empty name is unknown.
    const std::pair<const char *, TDBMS> cases[] = {
        {"MS Jet ", dbMSJet},
        {"MS Jet 4.0", dbUnknown},
        {"ms jet", dbMSJet},
        {"SQLite", dbSQLite},
        {"MySQL", dbMySQL},
        {"MariaDB", dbMySQL},
        {" Microsoft SQL Server", dbMSSQL},
        {"ACCESS", dbMSAccess},
        {"", dbUnknown},
    };
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(GetDBMS(QString(name)), kind) << name;
}

TEST(DDLTest, ProviderTypeParameters)
{
    TDAConnection connection;
    connection.SetConnectionString(FakeConnectionString("MS Jet"));
    ASSERT_TRUE(connection.Open());
    // The type name comes back in the provider's own spelling. The size is widened by the
    // precision: size 8 and precision 3 give Decimal(11,3).
    EXPECT_EQ(FindProviderType(&connection, {"NUMERIC", "DECIMAL"}, 8, 3), "Decimal(11,3)");
    EXPECT_EQ(FindProviderType(&connection, {"DECIMAL"}, 0, 3), "Decimal(3)") << "precision only with a size";
    // Without size or precision the bare provider name is returned.
    EXPECT_EQ(FindProviderType(&connection, {"VARCHAR"}, 0, 0), "VarChar");
    // An empty answer means no usable provider type was found. With the last argument true, a type
    // that is not auto-unique is refused.
    EXPECT_EQ(FindProviderType(&connection, {"COUNTER"}, 0, 0), "");
    EXPECT_EQ(FindProviderType(&connection, {"Long"}, 0, 0, true), "") << "not auto-unique";
    EXPECT_EQ(GetProviderTypeName(&connection, fcDateTime, 8, 0, true), "DATETIME");
    // A field class code with no mapping yields an empty name.
    EXPECT_EQ(GetProviderTypeName(&connection, 99, 8, 0, true), "");
}

TEST(DDLTest, TableFromDefinitionOnSQLite)
{
    TTempDatabase db;
    TDBConnectionAdo connection;
    connection.SetConnectionString(db.ConnectionString());
    ASSERT_TRUE(connection.Connect(QString(), QString()));
    TRWTableDef definition;
    // DefineFields puts ID and the four audit columns ahead of the fields added afterwards, as the
    // column order checked below shows.
    ASSERT_TRUE(definition.DefineFields());
    definition.AddStrField("Name", 50, {_fldOptRequired});
    definition.AddLinkField("IDMatch");
    const TDBFieldInfoList &fields = definition.FieldInfoList();

    ASSERT_TRUE(connection.TableCreate("Tags", fields, definition.IdentFieldName, true));
    ASSERT_TRUE(connection.TableCreateIndices("Tags", fields));
    // TableExists ignores case: the table created as Tags is found as TAGS.
    EXPECT_TRUE(connection.TableExists("TAGS"));
    EXPECT_FALSE(connection.TableExists("Spiele"));

    QStringList columns;
    QSqlQuery info(db.Connection().Database());
    info.exec("PRAGMA table_info(Tags)");
    while (info.next())
        columns.append(info.value(1).toString());
    EXPECT_THAT(columns, ElementsAre("ID", "ENTRYDATE", "ENTRYUSER", "UPDATEDATE", "UPDATEUSER", "Name", "IDMatch"));
    // Only the link column is indexed; the required Name field is not. SQLite index names combine
    // table and field, here Tags_IDMatch, unlike the bare field names on Jet.
    EXPECT_EQ(db.Scalar("SELECT group_concat(name) FROM sqlite_master WHERE type='index'").toString(), "Tags_IDMatch");

    // Rows a and b get IDs 1 and 2; after 2 is deleted, c gets 3 instead of 2, because
    // AUTOINCREMENT never hands out a key that was used before.
    db.Exec({"INSERT INTO Tags (Name) VALUES ('a')", "INSERT INTO Tags (Name) VALUES ('b')",
             "DELETE FROM Tags WHERE ID=2", "INSERT INTO Tags (Name) VALUES ('c')"});
    EXPECT_EQ(db.Scalar("SELECT group_concat(ID) FROM Tags").toString(), "1,3") << "keys are never reused";
}

TEST(DDLTest, SQLiteAddsOneColumnPerStatement)
{
    TTempDatabase db;
    db.Exec({"CREATE TABLE Spiele (ID INTEGER PRIMARY KEY AUTOINCREMENT)"});
    TDBConnectionAdo connection;
    connection.SetConnectionString(db.ConnectionString());
    ASSERT_TRUE(connection.Connect(QString(), QString()));
    TRWTableDef added;
    added.AddIntField("PeriodStart5", 10);
    added.AddIntField("PeriodEnd5", 10);
    EXPECT_TRUE(connection.TableAddFields("Spiele", added.FieldInfoList(), "ID", true));
    // One original column plus the two added ones make 3.
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM pragma_table_info('Spiele')").toInt(), 3);
}

TEST(DDLTest, FailingStatementShowsErrorBoxAndAnswersFalse)
{
    TTempDatabase db;
    // Records the message requests raised while it exists, so the error box can be checked here.
    TMessageRecorder messages;
    TDBConnectionAdo connection;
    connection.SetConnectionString(db.ConnectionString());
    ASSERT_TRUE(connection.Connect(QString(), QString()));
    EXPECT_FALSE(connection.ExecSQL("DROP TABLE Nirgendwo"));
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests[0].Kind, TMessageKind::Error);
    // The error text is the engine's message, a blank line, the statement, and an exclamation
    // mark.
    EXPECT_EQ(messages.Requests[0].Text, "no such table: Nirgendwo\n\nDROP TABLE Nirgendwo!");

    connection.Disconnect();
    // After Disconnect the call fails without raising a second message, so the count stays 1.
    EXPECT_FALSE(connection.ExecSQL("SELECT 1")) << "nothing runs without a connection";
    EXPECT_EQ(messages.Requests.size(), 1);
}

TEST(DDLTest, CreateDatabaseFileOnlyWhenAbsent)
{
    TTempProgramDir dir;
    const QString file = dir.FilePath("neu.db");
    // The first call creates the file; a second call on an existing file, or a call with a missing
    // directory, answers false. The created file then opens as an SQLite database.
    EXPECT_TRUE(CreateDatabaseFile(file));
    EXPECT_FALSE(CreateDatabaseFile(file));
    EXPECT_FALSE(CreateDatabaseFile(dir.FilePath("fehlt/neu.db")));
    TDAConnection connection;
    connection.SetConnectionString("Provider=SQLite;Data Source=" + file);
    EXPECT_TRUE(connection.Open());
}

} // namespace
