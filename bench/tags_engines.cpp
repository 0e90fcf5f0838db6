// Storing and loading 10,000 tags of one match through the tag list on a MariaDB
// server (ODBC over the local socket) beside the same run on the SQLite file.
// Target: MariaDB within 5x SQLite. The server is a private one started for the
// run by tools/mariadb-test-server.sh and stopped afterwards.
#include "BenchSupport.h"
#include "KCClasses.h"
#include "KCDB.h"
#include "KCSettings.h"
#include "RWProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

namespace {

// Each save run stores this many tags, and a load run fails unless it reads back exactly this
// many.
constexpr int StoredTagCount = 10000;
constexpr int Runs = 3;
// MariaDB time divided by SQLite time may reach this value; 50 ms on MariaDB against 10 ms on
// SQLite gives 5.0 and still passes.
constexpr double Limit = 5.0;
const QString ServerScript = QStringLiteral(KC_SOURCE_DIR "/tools/mariadb-test-server.sh");

// The best save and load times of one engine, in milliseconds.
struct TTimes
{
    double SaveMs = 0;
    double LoadMs = 0;
};

// The private server for the run; stopped when the object goes.
class TServer
{
public:
    // FTemp is declared before FFolder, so it already exists when FFolder takes its path; the
    // server's files go into the subfolder "server" of that temporary directory.
    TServer() : FFolder(FTemp.filePath(QStringLiteral("server"))) {}
    // The stop script runs before the members are destroyed, so the folder still exists for it;
    // this also happens when Start failed and main returns early.
    ~TServer() { QProcess::execute(ServerScript, {QStringLiteral("stop"), FFolder}); }

    // Starts the server, points the ODBC driver manager at the folder's ini files through
    // ODBCSYSINI and ODBCINI, and reads the socket path from server.env. Returns false when the
    // script exits nonzero, when server.env cannot be read, or when no KC_MARIADB_SOCKET line
    // gives a path.
    bool Start()
    {
        if (QProcess::execute(ServerScript, {QStringLiteral("start"), FFolder}) != 0)
            return false;
        qputenv("ODBCSYSINI", FFolder.toLocal8Bit());
        qputenv("ODBCINI", (FFolder + QStringLiteral("/odbc.ini")).toLocal8Bit());
        QFile env(FFolder + QStringLiteral("/server.env"));
        if (!env.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        QTextStream stream(&env);
        QString line;
        // Every matching line overwrites FSocket, so the last one counts; the value is everything
        // after the first '='.
        while (stream.readLineInto(&line)) {
            if (line.startsWith(QLatin1String("KC_MARIADB_SOCKET=")))
                FSocket = line.mid(line.indexOf('=') + 1);
        }
        return !FSocket.isEmpty();
    }

    // A new database for the program and the .DSN file that points it there.
    bool Route(const QString &programDir, const QString &databaseName) const
    {
        const QString entries =
            QStringLiteral("DRIVER={MariaDB Unicode};SOCKET=%1;UID=root;CHARSET=utf8mb4").arg(FSocket);
        // The admin connection lives only in this block, so no QSqlDatabase object still refers to
        // it when removeDatabase runs.
        bool created = false;
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench_admin"));
            admin.setDatabaseName(entries);
            // created stays false when the connection does not open or CREATE DATABASE fails, as
            // it does when kc_bench already exists; in that case no .DSN file is written.
            created = admin.open()
                      && QSqlQuery(admin).exec(
                          QStringLiteral("CREATE DATABASE kc_bench CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_admin"));
        // The file is named <programDir>/<database name>.DSN, which OpenDatabase then follows to
        // the server.
        QFile dsn(programDir + '/' + databaseName + QStringLiteral(".DSN"));
        if (!created || !dsn.open(QIODevice::WriteOnly | QIODevice::Text))
            return false;
        QTextStream(&dsn) << "[ODBC]\nDRIVER=MariaDB Unicode\nSOCKET=" << FSocket
                          << "\nDATABASE=kc_bench\nUID=root\nCHARSET=utf8mb4\n";
        return true;
    }

private:
    QTemporaryDir FTemp;
    QString FFolder;
    QString FSocket;
};

// Best of several runs, in milliseconds; nullopt when a run failed.
std::optional<double> BestTime(const std::function<bool()> &run)
{
    // Starting at the largest qint64 makes the first run the best so far; the nanoseconds become
    // milliseconds at the end, so 12,345,678 ns gives 12.345678 ms.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // One failed run discards the times of all earlier runs.
        if (!run())
            return std::nullopt;
        best = std::min(best, timer.nsecsElapsed());
    }
    return best / 1e6;
}

// Every tag stored anew, as when a match's tags are saved the first time: one transaction.
bool SaveTags(const QVariant &pIDMatch)
{
    TVideoTagList empty;
    // The empty save is inside the timed call, so every run starts from a match without stored
    // tags and pays for that step too.
    if (!empty.Save(pIDMatch))
        return false;
    TVideoTagList tags;
    // Positions rise by 500 from 1000, so the last is 1000 + 9999 × 500 = 5,000,500; the captions
    // repeat every 40 tags.
    for (int i = 0; i < StoredTagCount; ++i)
        tags.AddPosition(1000 + i * 500, QStringLiteral("Angriff %1").arg(i % 40), QStringLiteral("über links"),
                         QVariant(), QVariant());
    return tags.Save(pIDMatch);
}

bool LoadTags(TMatch &pMatch)
{
    TVideoTagList tags;
    // A load that returns a different number of tags counts as failed.
    return tags.Load(&pMatch) && tags.Count() == StoredTagCount;
}

// The times on the engine the program folder leads to.
std::optional<TTimes> Measure(const std::function<bool(const QString &)> &pRoute)
{
    // Each engine gets a fresh program folder, so each run has its own settings and, for SQLite,
    // its own new database file.
    QTemporaryDir programDir;
    SetProgramDir(programDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, programDir.filePath("config"));
    std::optional<TTimes> times;
    {
        TKCSettings settings;
        // For SQLite the route does nothing and OpenDatabase makes the file; for MariaDB the .DSN
        // file written by Route leads OpenDatabase to the server.
        if (pRoute(programDir.path()) && OpenDatabase(nullptr)) {
            TMatch match;
            try {
                // A failed insert is only printed; the timing still runs for match 1.
                MatchDB->DBConnection()->Connection()->Execute(
                    QStringLiteral("INSERT INTO Spiele (ID, Bezeichnung) VALUES (1, 'Benchmark')"));
            } catch (const EDatabaseError &e) {
                std::printf("%s\n", qPrintable(e.Message()));
            }
            match.SetID(1);
            const auto save = BestTime([&] { return SaveTags(match.ID()); });
            const auto load = BestTime([&] { return LoadTags(match); });
            if (save && load)
                times = TTimes{*save, *load};
        }
        FreeMatchDB();
    }
    // The program folder is cleared before programDir deletes the folder at return.
    SetProgramDir(QString());
    return times;
}

void Report(const char *pWhat, double pMariaDBMs, double pSQLiteMs)
{
    // For example, 40 ms on MariaDB and 10 ms on SQLite give 4.0, which is within Limit.
    const double ratio = pMariaDBMs / pSQLiteMs;
    std::printf("%s: MariaDB %8.2f ms, SQLite %8.2f ms\n", pWhat, pMariaDBMs, pSQLiteMs);
    PrintTarget(qPrintable(QStringLiteral("%1 of %2 tags on MariaDB against SQLite").arg(pWhat).arg(StoredTagCount)),
                ratio, Limit);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TServer server;
    if (!server.Start()) {
        std::printf("target: storing tags on MariaDB: the MariaDB server cannot start (limit %.0f) missed\n", Limit);
        return 1;
    }
    // SQLite is measured first, then MariaDB; the SQLite route adds nothing.
    const auto sqlite = Measure([](const QString &) { return true; });
    const auto mariadb = Measure([&](const QString &dir) { return server.Route(dir, TKCSettings().DatabaseName()); });
    if (!sqlite || !mariadb) {
        // Names the engine whose run failed; when both failed it names SQLite.
        std::printf("target: storing tags on MariaDB: a run failed (%s) (limit %.0f) missed\n",
                    sqlite ? "MariaDB" : "SQLite", Limit);
        return 1;
    }
    Report("storing", mariadb->SaveMs, sqlite->SaveMs);
    Report("loading", mariadb->LoadMs, sqlite->LoadMs);
    return 0;
}
