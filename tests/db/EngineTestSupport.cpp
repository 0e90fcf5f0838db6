/*
 * Gives engine-parameterised tests an empty database on SQLite or on MariaDB. TTestServer::Get
 * looks up the MariaDB server once per process: either the folder in KC_MARIADB_DIR, or a server
 * started here with the project script and stopped at exit. It reads the server's socket and ODBC
 * driver from server.env. TEngineDatabase then makes the per-test database: an empty .db file on
 * SQLite, or on MariaDB a uniquely named server database plus a .DSN file, dropped again by its
 * destructor. TBareConnection and FirstColumn run check queries outside the program's data-access
 * layer, and EngineTest wires the database into the program's start-up and teardown.
 */
#include "EngineTestSupport.h"

#include "KCDB.h"
#include "RWDataAccess.h"
#include "RWProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

const QString ServerScript = QStringLiteral(KC_SOURCE_DIR "/tools/mariadb-test-server.sh");
const QString TestDataSource = QStringLiteral("kickclock-test");

// A function-local static, set by StartOwnServer and read by the atexit handler. Empty means this
// process started no server.
QString &OwnServerFolder()
{
    static QString folder;
    return folder;
}

// Runs at process exit. It stops the server and deletes its folder through the shell; the result
// is ignored because nothing can act on it by then. A folder taken from KC_MARIADB_DIR is never
// stored here, so that server is left running.
void StopOwnServer()
{
    const QString folder = OwnServerFolder();
    if (folder.isEmpty())
        return;
    const QByteArray command =
        QStringLiteral("'%1' stop '%2' >/dev/null 2>&1; rm -rf '%2'").arg(ServerScript, folder).toLocal8Bit();
    [[maybe_unused]] const int result = std::system(command.constData());
}

// Starts a server for this process; the folder, or an error text.
QString StartOwnServer(QString &vError)
{
    // The pid makes the folder unique per process, e.g. /tmp/kc-mariadb-4711. The script gets up
    // to two minutes. On a timeout or a non-zero exit this answers an empty folder, with the
    // script's stderr, or a fallback text, in vError. Only on success is the folder remembered and
    // the stop handler registered.
    const QString folder = QDir::tempPath() + QStringLiteral("/kc-mariadb-%1").arg(getpid());
    QProcess script;
    script.start(ServerScript, {QStringLiteral("start"), folder});
    if (!script.waitForFinished(120000) || script.exitCode() != 0) {
        vError = QString::fromLocal8Bit(script.readAllStandardError()).trimmed();
        if (vError.isEmpty())
            vError = QStringLiteral("%1 did not finish").arg(ServerScript);
        return QString();
    }
    OwnServerFolder() = folder;
    std::atexit(&StopOwnServer);
    return folder;
}

// Lines without '=', or starting with '=', are skipped. The value keeps everything after the first
// '=', so "A=b=c" gives A -> "b=c". A later duplicate key replaces an earlier one, and a missing
// file gives an empty hash.
QHash<QString, QString> ReadEnvFile(const QString &fileName)
{
    QHash<QString, QString> values;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// Numbers both the bare connection names and the server database names, so each name is unique
// within the process.
std::atomic<int> GDatabaseCounter{0};

// The first column of every row; fails the test on an error.
QStringList FirstColumn(const QSqlDatabase &database, const QString &sql)
{
    // Forward-only because each row is read once. After a failed exec the loop finds no rows, and
    // the list stays empty.
    QSqlQuery query(database);
    query.setForwardOnly(true);
    QStringList values;
    if (!query.exec(sql))
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

// A bare Qt SQL connection, removed with the object.
class TBareConnection
{
public:
    // Each object registers a fresh Qt connection name, e.g. kc_bare_3, so several can exist at
    // once. An open failure is recorded, but the object is still built.
    TBareConnection(const QString &driver, const QString &databaseName)
        : FName(QStringLiteral("kc_bare_%1").arg(++GDatabaseCounter))
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(driver, FName);
        database.setDatabaseName(databaseName);
        if (!database.open())
            ADD_FAILURE() << "cannot open " << databaseName.toStdString() << ": "
                          << database.lastError().text().toStdString();
    }
    // Exec and Column keep their QSqlDatabase copies only inside the call, so none is alive when
    // the name is removed.
    ~TBareConnection() { QSqlDatabase::removeDatabase(FName); }

    bool Exec(const QString &sql) const
    {
        // false: use the connection opened in the constructor without opening it again.
        QSqlQuery query(QSqlDatabase::database(FName, false));
        if (query.exec(sql))
            return true;
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return false;
    }

    QStringList Column(const QString &sql) const { return FirstColumn(QSqlDatabase::database(FName, false), sql); }

private:
    QString FName;
};

} // namespace

// Gives parameterised test names the suffixes SQLite and MariaDB instead of parameter indices.
std::string TestEngineName(const ::testing::TestParamInfo<TTestEngine> &info)
{
    return info.param == TTestEngine::SQLite ? "SQLite" : "MariaDB";
}

const TTestServer &TTestServer::Get()
{
    // Initialised once, on the first call, which only the MariaDB paths make. A KC_MARIADB_DIR
    // folder counts only if it holds server.env; otherwise a server is started here. ODBCSYSINI
    // and ODBCINI point the ODBC driver manager at the folder's configuration and odbc.ini. A
    // server.env without a socket leaves the server unavailable through FError.
    static const TTestServer server = [] {
        TTestServer found;
        QString folder = qEnvironmentVariable("KC_MARIADB_DIR");
        if (folder.isEmpty() || !QFile::exists(folder + QStringLiteral("/server.env")))
            folder = StartOwnServer(found.FError);
        if (folder.isEmpty()) {
            found.FError = QStringLiteral("The MariaDB test server cannot start: ") + found.FError;
            return found;
        }
        qputenv("ODBCSYSINI", folder.toLocal8Bit());
        qputenv("ODBCINI", (folder + QStringLiteral("/odbc.ini")).toLocal8Bit());
        const QHash<QString, QString> values = ReadEnvFile(folder + QStringLiteral("/server.env"));
        found.FSocket = values.value(QStringLiteral("KC_MARIADB_SOCKET"));
        found.FDriverName = values.value(QStringLiteral("KC_MARIADB_DRIVER"));
        if (found.FSocket.isEmpty())
            found.FError = QStringLiteral("The MariaDB test server in %1 has no socket").arg(folder);
        return found;
    }();
    return server;
}

// With driver D and socket S this gives "DRIVER={D};SOCKET=S;UID=root;CHARSET=utf8mb4". It has no
// DATABASE entry, so it serves for creating and dropping databases.
QString TTestServer::ServerEntries() const
{
    return QStringLiteral("DRIVER={%1};SOCKET=%2;UID=root;CHARSET=utf8mb4").arg(FDriverName, FSocket);
}

// On SQLite only the empty file is made in DataDir, and no server is contacted. On MariaDB the
// database name comes from the pid and the counter, e.g. kc_4711_2. It is created through a
// throw-away bare connection, and a .DSN file in the program folder then names its driver, socket
// and database. When the server is unavailable the failure is recorded and FServerDatabase stays
// empty.
TEngineDatabase::TEngineDatabase(TTestEngine engine, const QString &programDir, const QString &databaseName)
    : FEngine(engine), FProgramDir(programDir), FDatabaseName(databaseName)
{
    if (engine == TTestEngine::SQLite) {
        QFile file(DataDir() + '/' + databaseName + QStringLiteral(".db"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)); // an empty file is an empty database
        return;
    }
    const TTestServer &server = TTestServer::Get();
    if (!server.Available()) {
        ADD_FAILURE() << server.Error().toStdString();
        return;
    }
    FServerDatabase = QStringLiteral("kc_%1_%2").arg(getpid()).arg(++GDatabaseCounter);
    TBareConnection(QStringLiteral("QODBC"), server.ServerEntries())
        .Exec(
            QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(FServerDatabase));
    QFile dsn(programDir + '/' + databaseName + QStringLiteral(".DSN"));
    EXPECT_TRUE(dsn.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream(&dsn) << "[ODBC]\nDRIVER=" << server.DriverName() << "\nSOCKET=" << server.Socket()
                      << "\nDATABASE=" << FServerDatabase << "\nUID=root\nCHARSET=utf8mb4\n";
}

// FServerDatabase is set before CREATE runs, so IF EXISTS keeps the drop quiet when creation
// failed.
TEngineDatabase::~TEngineDatabase()
{
    if (!FServerDatabase.isEmpty())
        TBareConnection(QStringLiteral("QODBC"), TTestServer::Get().ServerEntries())
            .Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(FServerDatabase));
}

// SQLite uses the file path. MariaDB goes through the ODBC data source kickclock-test, with the
// server database as its catalog.
QString TEngineDatabase::ConnectionString() const
{
    if (FEngine == TTestEngine::SQLite)
        return QStringLiteral("Provider=SQLite;Data Source=") + DataDir() + '/' + FDatabaseName + QStringLiteral(".db");
    return QStringLiteral("Provider=MSDASQL.1;Data Source=%1;Initial Catalog=%2").arg(TestDataSource, FServerDatabase);
}

// Opens a new connection per call, apart from the program's. A failed open returns from this
// function as a fatal failure. A failing statement is recorded, and the following statements still
// run.
void TEngineDatabase::Exec(const QStringList &statements) const
{
    TDAConnection connection;
    connection.SetConnectionString(ConnectionString());
    ASSERT_TRUE(connection.Open()) << ConnectionString().toStdString();
    for (const QString &statement : statements) {
        try {
            connection.Execute(statement);
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << statement.toStdString() << ": " << e.what();
        }
    }
}

// An open failure answers an empty list after recording the failure.
QStringList TEngineDatabase::Column(const QString &sql) const
{
    TDAConnection connection;
    connection.SetConnectionString(ConnectionString());
    if (!connection.Open()) {
        ADD_FAILURE() << "cannot open " << ConnectionString().toStdString();
        return {};
    }
    return FirstColumn(connection.Database(), sql);
}

QStringList TEngineDatabase::IndexedColumns(const QString &tableName) const
{
    if (FEngine == TTestEngine::SQLite)
        return Column(QStringLiteral("SELECT i.name FROM sqlite_master m, pragma_index_info(m.name) i "
                                     "WHERE m.type = 'index' AND m.tbl_name = '%1' ORDER BY i.name")
                          .arg(tableName));
    return Column(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                                 "DATABASE() AND TABLE_NAME = '%1' AND INDEX_NAME <> 'PRIMARY' ORDER BY COLUMN_NAME")
                      .arg(tableName));
}

// Made before the test body from the parameter, the program folder and the configured database
// name. FProgramDir and FSettings are declared before FDatabase, so both are ready here.
EngineTest::EngineTest()
    : FDatabase(std::make_unique<TEngineDatabase>(GetParam(), FProgramDir.Path(), FSettings.DatabaseName()))
{
}

EngineTest::~EngineTest() = default;

// The program's match database is freed before the engine database is removed, so no program
// connection is still open when the file or server database goes.
void EngineTest::TearDown()
{
    FreeMatchDB();
    FDatabase.reset();
}

// MariaDB counts as dbMySQL.
TDBMS EngineTest::Kind() const
{
    return GetParam() == TTestEngine::SQLite ? dbSQLite : dbMySQL;
}

// Each ASSERT ends Start at the first broken step with a fatal failure.
void EngineTest::Start()
{
    ASSERT_TRUE(OpenDatabase(nullptr));
    ASSERT_TRUE(MatchDB);
    ASSERT_EQ(MatchDB->DBMS(), Kind());
}

// MatchDB must be set, as it is after a successful Start.
TDAConnection *EngineTest::Connection() const
{
    return MatchDB->DBConnection()->Connection();
}
