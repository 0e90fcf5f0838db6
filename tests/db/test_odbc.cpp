// The routes to a database server through ODBC: .DSN and .UDL files beside the
// program, ADO connection strings with "Provider=MSDASQL", and what the connection
// tells about the server and its driver.
#include "EngineTestSupport.h"
#include "KCDB.h"
#include "RWDAODBC.h"
#include "RWProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

namespace {

// One case: a raw connection string and the key/value pairs expected from it, in order.
struct TEntriesCase
{
    const char *Text;
    QList<QPair<QString, QString>> Entries;
};

TEST(ConnectionStringTest, QuotedAndBracedValuesKeepTheirSemicolons)
{
    // Double and single quotes keep semicolons inside values, and a doubled double quote becomes
    // one quote. Braces keep their semicolons and stay part of the value. An entry without '=' is
    // dropped, and blanks around keys and values are trimmed. Empty entries are skipped, and only
    // the first '=' splits key from value.
    const TEntriesCase cases[] = {
        {"Provider=MSDASQL.1;Extended Properties=\"DRIVER={MariaDB Unicode};SERVER=h;\";User ID=u",
         {{"Provider", "MSDASQL.1"}, {"Extended Properties", "DRIVER={MariaDB Unicode};SERVER=h;"}, {"User ID", "u"}}},
        {"A='x;y';B=2", {{"A", "x;y"}, {"B", "2"}}},
        {"A=\"say \"\"hi\"\"\";B=1", {{"A", "say \"hi\""}, {"B", "1"}}},
        {"DRIVER={My;Driver};X=1", {{"DRIVER", "{My;Driver}"}, {"X", "1"}}},
        {"no value;A=1", {{"A", "1"}}},
        {" A = 1 ; ;B=", {{"A", "1"}, {"B", ""}}},
        {"Jet OLEDB:Database Password=a=b", {{"Jet OLEDB:Database Password", "a=b"}}},
    };
    for (const TEntriesCase &c : cases) {
        SCOPED_TRACE(c.Text);
        // The pairs are compared as an ordered list, so the order of the entries matters too.
        EXPECT_EQ(TDAConnectionString(QString::fromUtf8(c.Text)).Entries(), c.Entries);
    }
}

struct TRouteCase
{
    const char *ConnectionString;
    // The expected ODBC connection text; std::nullopt when the string is no ODBC route.
    std::optional<QString> ODBCText; // none: not an ODBC route
};

TEST(ODBCRouteTest, ConnectionStringsLeadToTheirODBCEntries)
{
    TTempProgramDir dir;
    const QString dsnFile = dir.FilePath("club.DSN");
    QFile file(dsnFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has a comment line, CRLF line ends, blanks around '=', a password holding ';' and a
    // second section. For the FileDSN case only the [ODBC] entries are taken, trimmed, with PWD
    // braced as {a;b}, and UID=u from the connection string is added after them.
    file.write("; written by hand\r\n[ODBC]\r\nDRIVER=MariaDB Unicode\r\nSERVER = db.example.org\r\nPWD=a;b\r\n"
               "[Other]\r\nSERVER=wrong\r\n");
    file.close();
    // Kept here: the cases point into its bytes.
    const QByteArray fileDSN = ("FileDSN=" + dsnFile + ";UID=u").toUtf8();
    // Under MSDASQL, User ID becomes UID, Password becomes PWD, Data Source becomes DSN and
    // Initial Catalog becomes DATABASE. Persist Security Info is dropped, and Extended Properties
    // is passed through as is. A quoted password holding '}' and ';' is braced, with the '}'
    // doubled. Jet, SQLite and a bare Data Source give no ODBC route.
    const TRouteCase cases[] = {
        {"Provider=MSDASQL.1;Data Source=kickclock", "DSN=kickclock"},
        {"Provider=MSDASQL.1;Persist Security Info=False;User ID=u;Password=p;Data Source=club;Initial Catalog=kc",
         "UID=u;PWD=p;DSN=club;DATABASE=kc"},
        {"Provider=MSDASQL;Extended Properties=\"DRIVER={MariaDB Unicode};SERVER=h\";User ID=u",
         "DRIVER={MariaDB Unicode};SERVER=h;UID=u"},
        {"DSN=club;UID=u", "DSN=club;UID=u"},
        {"DSN=club;UID=u;PWD=\"ab}c;d\"", "DSN=club;UID=u;PWD={ab}}c;d}"},
        {"Driver={MariaDB Unicode};Server=h", "Driver={MariaDB Unicode};Server=h"},
        {fileDSN.constData(), "DRIVER=MariaDB Unicode;SERVER=db.example.org;PWD={a;b};UID=u"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\kc\\kickclock.mdb", std::nullopt},
        {"Provider=SQLite;Data Source=/tmp/x.db", std::nullopt},
        {"Data Source=club", std::nullopt},
    };
    for (const TRouteCase &c : cases) {
        SCOPED_TRACE(c.ConnectionString);
        const auto entries = ODBCEntries(TDAConnectionString(QString::fromUtf8(c.ConnectionString)));
        // A route where none is expected, or none where one is, ends the test before the text is
        // compared.
        ASSERT_EQ(entries.has_value(), c.ODBCText.has_value());
        if (entries) {
            EXPECT_EQ(ODBCConnectionText(*entries), *c.ODBCText);
        }
    }
}

// Writes a .UDL file as Windows does: UTF-16LE with a byte-order mark.
void WriteUDLFile(const QString &fileName, const QString &connectionString)
{
    // The encoder writes the UTF-16LE byte-order mark before the first encoded text.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header line and the comment line come before the connection string, each ended with
    // CRLF.
    file.write(encoder.encode(QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
                              + connectionString + QStringLiteral("\r\n")));
}

class ODBCStartTest : public KCDBTest
{
protected:
    // The path beside the program that carries the database's name with the given extension, where
    // these tests put redirect files.
    QString ProgramFile(const QString &extension) const
    {
        return FProgramDir.FilePath(FSettings.DatabaseName() + extension);
    }

    // A refused start leaves MatchDB null and creates no .db file in the redirect's place. It
    // shows exactly one error naming the redirect file.
    void ExpectStartRefused(const QString &redirectFile)
    {
        EXPECT_FALSE(OpenDatabase(nullptr));
        EXPECT_FALSE(MatchDB);
        EXPECT_FALSE(QFileInfo::exists(ProgramFile(".db"))) << "no database file beside a redirect";
        EXPECT_THAT(ErrorTexts(), ElementsAre("Die Datenbank \"" + redirectFile + "\" kann nicht geöffnet werden!"));
    }
};

// A Jet provider is no ODBC route, so this .UDL cannot be opened here and the start is refused.
TEST_F(ODBCStartTest, AJetUDLCannotConnectOnLinuxAndTheStartSaysSo)
{
    WriteUDLFile(ProgramFile(".UDL"),
                 "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\kc\\kickclock.mdb;Persist Security Info=False");
    ExpectStartRefused(ProgramFile(".UDL"));
}

TEST_F(ODBCStartTest, ADSNFileOfAnUnreachableServerCannotConnectAndTheStartSaysSo)
{
    QFile dsn(ProgramFile(".DSN"));
    ASSERT_TRUE(dsn.open(QIODevice::WriteOnly));
    // The socket path does not exist, so the driver cannot reach a server and the start is
    // refused.
    dsn.write("[ODBC]\nDRIVER=MariaDB Unicode\nSOCKET=/nonexistent/mysqld.sock\nUID=root\n");
    dsn.close();
    ExpectStartRefused(ProgramFile(".DSN"));
}

// The program's start on the test server, by each route a team may use.
class ODBCServerTest : public ODBCStartTest
{
protected:
    void SetUp() override
    {
        // The tests that follow expect a .DSN file for this server database beside the program;
        // AUDLFileWrittenByWindowsOpensTheServersDatabase asserts that it can be removed.
        FDatabase =
            std::make_unique<TEngineDatabase>(TTestEngine::MariaDB, FProgramDir.Path(), FSettings.DatabaseName());
    }

    void TearDown() override
    {
        // The program's connection is freed before the server database it uses is dropped.
        FreeMatchDB();
        FDatabase.reset();
        KCDBTest::TearDown();
    }

    TDAConnection *Connection() const { return MatchDB->DBConnection()->Connection(); }

    void ExpectServerConnection()
    {
        ASSERT_TRUE(OpenDatabase(nullptr));
        ASSERT_TRUE(MatchDB);
        EXPECT_THAT(FMessages.Requests, IsEmpty());
        EXPECT_FALSE(QFileInfo::exists(FileName())) << "no database file beside a redirect";
        EXPECT_EQ(MatchDB->DBMS(), dbMySQL);
        EXPECT_EQ(GetDBMSName(Connection()), "MariaDB");
        EXPECT_TRUE(IsODBCProvider(Connection()));
        // The driver is reported by its library file name, and its version as three dotted
        // numbers.
        EXPECT_EQ(GetDriverName(Connection()), "libmaodbc.so");
        EXPECT_THAT(GetDriverVersion(Connection()).toStdString(), MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
        // On an ODBC connection the data source name is empty.
        EXPECT_EQ(GetDataSourceName(Connection()), "") << "an ODBC connection shows its driver instead";
    }

    std::unique_ptr<TEngineDatabase> FDatabase;
};

TEST_F(ODBCServerTest, TheDSNFileBesideTheProgramOpensTheServersDatabase)
{
    ExpectServerConnection();
}

TEST_F(ODBCServerTest, AUDLFileWrittenByWindowsOpensTheServersDatabase)
{
    const QString dsnFile = ProgramFile(".DSN");
    const QString entries = TTestServer::Get().ServerEntries() + ";DATABASE=" + FDatabase->ServerDatabase();
    // With the .DSN gone, only the .UDL route is left for the start to find.
    ASSERT_TRUE(QFile::remove(dsnFile));
    WriteUDLFile(ProgramFile(".UDL"),
                 "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"" + entries + "\"");

    ExpectServerConnection();
}

TEST_F(ODBCServerTest, APasswordHoldingBracesAndSemicolonsLogsIn)
{
    const TTestServer &server = TTestServer::Get();
    // The user is dropped first in case an earlier run left it behind. Its password holds '}' and
    // ';', which must be braced on the way to the driver.
    FDatabase->Exec(
        {"DROP USER IF EXISTS 'kc_brace'@'localhost'", "CREATE USER 'kc_brace'@'localhost' IDENTIFIED BY 'ab}c;d'"});
    TDAConnection connection;
    connection.SetConnectionString(
        QString("Provider=MSDASQL;Extended Properties=\"DRIVER={%1};SOCKET=%2\";User ID=kc_brace;Password=\"ab}c;d\"")
            .arg(server.DriverName(), server.Socket()));
    EXPECT_TRUE(connection.Open());
    connection.Close();
    FDatabase->Exec({"DROP USER 'kc_brace'@'localhost'"});
}

TEST_F(ODBCServerTest, TypesAndTablesComeFromTheDriverForTheConnectionsDatabaseOnly)
{
    ASSERT_TRUE(OpenDatabase(nullptr));
    ASSERT_TRUE(MatchDB);

    QStringList tables;
    for (const TDATableRow &row : Connection()->SchemaTables())
        tables.append(row.TABLE_NAME + ' ' + row.TABLE_TYPE);
    // Sorted because the driver's row order is not fixed. Exactly these five tables must appear,
    // so tables of other databases on the server are not listed.
    tables.sort();
    EXPECT_THAT(tables,
                ElementsAre("Situationen TABLE", "Spiele TABLE", "Tags TABLE", "Teams TABLE", "TreeNodes TABLE"));
    QStringList types;
    for (const TDAProviderTypeRow &row : Connection()->SchemaProviderTypes())
        types.append(row.TYPE_NAME + '/' + row.CREATE_PARAMS + '/' + (row.AUTO_UNIQUE_VALUE ? "auto" : "-"));
    // Each type is given as name/create params/auto, so VARCHAR must take a length and INT must
    // allow auto values.
    EXPECT_THAT(types, Contains("VARCHAR/length/-"));
    EXPECT_THAT(types, Contains("INT//auto"));
    EXPECT_THAT(types, Contains("DATE//-"));
}

TEST_F(ODBCServerTest, ADataSourceNameTellsItsNameAndTransactionsRollBack)
{
    TDAConnection connection;
    connection.SetConnectionString(FDatabase->ConnectionString());
    ASSERT_TRUE(connection.Open());
    EXPECT_EQ(connection.Property("Data Source Name"), "kickclock-test");
    connection.Execute("CREATE TABLE T (ID INT AUTO_INCREMENT PRIMARY KEY, N VARCHAR(10))");

    {
        TDATransaction transaction(connection);
        connection.Execute("INSERT INTO T (N) VALUES ('weg')");
    }
    TDATransaction transaction(connection);
    connection.Execute("INSERT INTO T (N) VALUES ('da')");
    transaction.Commit();

    EXPECT_THAT(FDatabase->Column("SELECT N FROM T"), ElementsAre("da"));
}

} // namespace
