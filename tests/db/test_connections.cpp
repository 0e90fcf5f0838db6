// Connection strings from the files beside the program, and opening them.
#include "DBTestSupport.h"
#include "RWDBConnections.h"
#include "RWDBTool.h"

#include <QFile>
#include <QStringEncoder>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Writes the text with a byte-order mark, so every UDL the tests read starts with one. ASSERT_TRUE
// only returns from this helper when the file cannot be opened, so the calling test goes on and
// fails on the content it expected.
void WriteFile(const QString &fileName, const QString &text, QStringConverter::Encoding encoding)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    file.write(encoder.encode(text));
}

// A UDL as such files are laid out: a header line, a comment line, then the connection string. The
// password value in it is expected back replaced by a fixed text.
const QString JetUDL = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Kickclock.mdb;"
                       "Jet OLEDB:Database Password=geheim\r\n";

class ConnectionStringTest : public ::testing::Test
{
protected:
    // A new connection per call, so every lookup of the files beside the program is made again
    // after the test has added one.
    QString Build(const QString &databaseName = "Kickclock")
    {
        TDBConnectionAdo connection;
        connection.SetDatabaseName(databaseName);
        return connection.BuildConnectionString();
    }

    TTempProgramDir Dir;
};

TEST_F(ConnectionStringTest, UDLComesFirstThenDSNThenDatabaseFileThenDataSource)
{
    EXPECT_EQ(Build(), "Provider=MSDASQL.1;Data Source=Kickclock");

    // Each file stays in the folder once written, so every later step shows that the newly added
    // kind outranks all earlier ones.
    QFile(Dir.FilePath("Kickclock.db")).open(QIODevice::WriteOnly);
    EXPECT_EQ(Build(), "Provider=SQLite;Data Source=" + Dir.FilePath("Kickclock.db"));
    // A name given with another extension still finds the .db file under the base name.
    EXPECT_EQ(Build("Kickclock.mdb"), "Provider=SQLite;Data Source=" + Dir.FilePath("Kickclock.db"));

    QFile(Dir.FilePath("Kickclock.DSN")).open(QIODevice::WriteOnly);
    EXPECT_EQ(Build(), "FileDSN=" + Dir.FilePath("Kickclock.DSN") + ";");

    // The file name is in lower case and the database name is not, yet the UDL is read; its string
    // comes back with the password value replaced.
    WriteFile(Dir.FilePath("kickclock.udl"), JetUDL, QStringConverter::Utf16LE);
    EXPECT_EQ(Build(), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Kickclock.mdb;"
                       "Jet OLEDB:Database Password=36p4!rdKV");
}

TEST_F(ConnectionStringTest, GivenStringWinsAndBlankNameGivesNothing)
{
    TDBConnectionAdo connection;
    // With neither a name nor a string, nothing is built.
    EXPECT_EQ(connection.BuildConnectionString(), "");
    connection.SetDatabaseName("Kickclock");
    connection.SetConnectionString("Provider=SQLite;Data Source=/x.db");
    EXPECT_EQ(connection.DatabaseName(), "") << "a non-blank string clears the name";
    EXPECT_EQ(connection.BuildConnectionString(), "Provider=SQLite;Data Source=/x.db");
    // Setting a name and setting a string clear each other, except that a blank name clears
    // nothing.
    connection.SetDatabaseName(" ");
    EXPECT_EQ(connection.ConnectionString(), "Provider=SQLite;Data Source=/x.db") << "a blank name clears nothing";
    connection.SetDatabaseName("Kickclock");
    EXPECT_EQ(connection.ConnectionString(), "");
}

TEST_F(ConnectionStringTest, UDLPasswordRule)
{
    struct TCase
    {
        QString Line;
        QString Expected;
    };
    // The cases are an empty password, a password of blanks only (both kept), a key in other case
    // whose value is replaced, and a line without the key (unchanged). The file reader and
    // SetJetPassword must agree on each.
    const TCase cases[] = {
        {"Provider=X;Jet OLEDB:Database Password=;Mode=Share", "Provider=X;Jet OLEDB:Database Password=;Mode=Share"},
        {"Provider=X;Jet OLEDB:Database Password=  ", "Provider=X;Jet OLEDB:Database Password=  "},
        {"Provider=X;jet oledb:database password=x", "Provider=X;jet oledb:database password=36p4!rdKV"},
        {"Provider=X;Data Source=a b", "Provider=X;Data Source=a b"},
    };
    for (const TCase &c : cases) {
        WriteFile(Dir.FilePath("Test.UDL"), "[OLEDB]\n;comment\n" + c.Line + "\n", QStringConverter::Utf8);
        EXPECT_EQ(ReadUDLConnectionString(Dir.FilePath("Test.UDL")), c.Expected);
        EXPECT_EQ(SetJetPassword(c.Line), c.Expected);
    }
    // The header is looked for on the first line only; a header further down gives nothing.
    WriteFile(Dir.FilePath("Test.UDL"), "Provider=X\n[oledb]\n", QStringConverter::Utf8);
    EXPECT_EQ(ReadUDLConnectionString(Dir.FilePath("Test.UDL")), "") << "no [oledb] header";
    WriteFile(Dir.FilePath("Test.UDL"), "[oledb]", QStringConverter::Utf8);
    EXPECT_EQ(ReadUDLConnectionString(Dir.FilePath("Test.UDL")), "") << "a single line";
    // A missing file gives an empty string rather than an error.
    EXPECT_EQ(ReadUDLConnectionString(Dir.FilePath("Fehlt.UDL")), "");
}

TEST_F(ConnectionStringTest, ConnectOpensTheDatabaseFileAndFailsSilentlyOtherwise)
{
    TMessageRecorder messages;
    TDBConnectionAdo connection;
    EXPECT_FALSE(connection.Connect(QString(), QString())) << "neither name nor string";
    connection.SetDatabaseName("Kickclock");
    EXPECT_FALSE(connection.Connect(QString(), QString())) << "no ODBC data source";

    WriteFile(Dir.FilePath("Kickclock.UDL"), JetUDL, QStringConverter::Utf16LE);
    // The UDL outranks a database file, so it is removed again before the .db file is created;
    // otherwise the refused connection would be chosen.
    EXPECT_FALSE(connection.Connect(QString(), QString())) << "Jet cannot connect here";
    QFile::remove(Dir.FilePath("Kickclock.UDL"));

    ASSERT_TRUE(CreateDatabaseFile(Dir.FilePath("Kickclock.db")));
    EXPECT_TRUE(connection.Connect(QString(), QString()));
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(GetDBMS(connection.Connection()), dbSQLite);
    EXPECT_EQ(GetDBMSName(connection.Connection()), "SQLite");
    EXPECT_FALSE(IsODBCProvider(connection.Connection()));
    EXPECT_EQ(GetDataSourceName(connection.Connection()), Dir.FilePath("Kickclock.db"));
    EXPECT_EQ(GetDriverName(connection.Connection()), "");
    EXPECT_EQ(GetJetVersion(connection.Connection()), 0.0);
    // None of the failed attempts above asked the user anything.
    EXPECT_TRUE(messages.Requests.isEmpty());

    connection.SetDatabaseName("Anders");
    EXPECT_FALSE(connection.Connected()) << "a new name disconnects";
}

// CreateDataset gives the dataset the given parent. PrepareDataset closes a dataset and clears its
// SQL, and it returns false for null.
TEST_F(ConnectionStringTest, DatasetsAreBoundToTheConnection)
{
    ASSERT_TRUE(CreateDatabaseFile(Dir.FilePath("Kickclock.db")));
    TDBConnectionAdo connection;
    connection.SetDatabaseName("Kickclock");
    ASSERT_TRUE(connection.Connect(QString(), QString()));
    ASSERT_TRUE(connection.ExecSQL("CREATE TABLE Teams (ID INTEGER PRIMARY KEY, Name TEXT)"));
    QObject owner;
    TDAQuery *query = connection.CreateDataset(&owner);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->parent(), &owner);
    query->SetSQL("SELECT * FROM Teams");
    query->Open();
    EXPECT_TRUE(query->Active());
    EXPECT_TRUE(connection.PrepareDataset(query));
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(query->SQL(), "");
    EXPECT_FALSE(connection.PrepareDataset(nullptr));
    EXPECT_THAT(connection.GetTableNames(), ::testing::ElementsAre("Teams"));
}

} // namespace
