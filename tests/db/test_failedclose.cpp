// A close whose store fails tells the user once and keeps the match open with every
// change; once the cause is gone the next close stores everything at once. Run on
// real files and a real database server with real faults.
#include "../match/MatchDialogAnswers.h"
#include "EngineTestSupport.h"
#include "FailedCloseSupport.h"
#include "KCDB.h"
#include "KCMatch.h"
#include "RWDataAccess.h"
#include "RWProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

#include <functional>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

namespace {

const QString NotStored = QStringLiteral(
    "Das Spiel \"Heim - Gast\" konnte nicht gespeichert werden und bleibt mit allen Änderungen geöffnet!");
const QString Locked = QStringLiteral("Die Datenbank ist gesperrt: ein anderes Programm oder eine andere Verbindung "
                                      "greift gerade auf sie zu. Bitte später erneut versuchen.\n\n"
                                      "Meldung der Datenbank: database is locked");

// Runs a step of the test while the match is being stored, inside its transaction.
class TStoreHook : public IMatchTagView
{
public:
    bool SaveMatchNodes() override
    {
        if (auto step = std::exchange(DuringStore, nullptr))
            step();
        return false;
    }
    void UpdateTags(TVideoTagList &) override {}
    void StoreRolledBack() override {}

    std::function<void()> DuringStore;
};

// What a match is, in memory or stored: its first period's start, then each tag as
// "position comment" in the order of positions.
using TMatchState = QStringList;

class FailedCloseTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Handler.DiscardMatch();
        FreeMatchDB();
    }

    void Start(const QString &pConnectionString)
    {
        FConnectionString = pConnectionString;
        ASSERT_TRUE(OpenDatabase(nullptr));
        Handler.SetTreeView(&Hook);
    }

    // The match: pCount tags stored, opened again, every comment changed, five
    // tags added and the first period's start moved.
    void StoreAndChangeMatch(int pCount, int pCommentLength = 0)
    {
        ASSERT_TRUE(Handler.NewMatch());
        for (int i = 0; i < pCount; ++i)
            Handler.Tags().AddPosition(1000 * (i + 1), "Angriff", QStringLiteral("alt %1").arg(i), QVariant(),
                                       QVariant());
        Dialogs.Chosen = Handler.Match().ID();
        ASSERT_TRUE(Handler.CloseMatch());
        ASSERT_TRUE(Handler.LoadMatch());
        ASSERT_EQ(Handler.Tags().Count(), pCount);
        FBefore = Stored();
        for (int i = 0; i < pCount; ++i) {
            const QString comment = QStringLiteral("neu %1 ").arg(i);
            Handler.Tags().Items(i)->SetComment(comment.leftJustified(pCommentLength, 'x'));
        }
        for (int i = 0; i < 5; ++i)
            Handler.Tags().AddPosition(500 * (2 * i + 1), "Konter", QStringLiteral("dazu %1").arg(i), QVariant(),
                                       QVariant());
        Handler.Match().Periods[1].StartPosition = 700;
        ASSERT_EQ(Stored(), FBefore);
    }

    // Closes with the fault planted and again once it is removed; the one message
    // shown must start with pCause (be exactly it and the close's own words when
    // pExact).
    void CloseFailsThenStores(const std::function<void()> &pPlant, const std::function<void()> &pRemove,
                              const QString &pCause, bool pExact = true)
    {
        const TMatchState changed = InMemory();
        Messages.Requests.clear();
        pPlant();
        EXPECT_FALSE(Handler.CloseMatch());
        ASSERT_EQ(Messages.Requests.size(), 1);
        const TMessageRequest &told = Messages.Requests.first();
        EXPECT_EQ(told.Kind, TMessageKind::Error);
        if (pExact) {
            EXPECT_EQ(told.Text, pCause + "\n\n" + NotStored);
        }
        EXPECT_TRUE(told.Text.startsWith(pCause)) << told.Text.toStdString();
        EXPECT_TRUE(told.Text.endsWith("\n\n" + NotStored)) << told.Text.toStdString();
        EXPECT_TRUE(Handler.Active());
        EXPECT_EQ(InMemory(), changed) << "the match stays open with every change";
        for (int i = Handler.Tags().Count() - 5; i < Handler.Tags().Count(); ++i)
            EXPECT_TRUE(Handler.Tags().Items(i)->ID().isNull()) << "no key of a row rolled back";
        EXPECT_EQ(Connection().TransactionLevel(), 0);

        pRemove();
        EXPECT_EQ(Stored(), FBefore) << "nothing of the failed close was stored";
        EXPECT_TRUE(Handler.CloseMatch());
        EXPECT_EQ(Messages.Requests.size(), 1) << "the second close tells nothing";
        EXPECT_FALSE(Handler.Active());
        EXPECT_EQ(Stored(), changed) << "a fresh connection reads every change";
    }

    TDAConnection &Connection() const { return *MatchDB->DBConnection()->Connection(); }

    TMatchState InMemory()
    {
        TMatchState state{QString::number(Handler.Match().Periods[1].StartPosition)};
        QMap<int, QString> tags;
        for (int i = 0; i < Handler.Tags().Count(); ++i)
            tags.insert(Handler.Tags().Items(i)->Position(), Handler.Tags().Items(i)->Comment());
        for (auto it = tags.cbegin(); it != tags.cend(); ++it)
            state << QString::number(it.key()) + ' ' + it.value();
        return state;
    }

    // Read through a connection of its own, opened for this reading only.
    TMatchState Stored() const
    {
        TDAConnection fresh;
        fresh.SetConnectionString(FConnectionString);
        if (!fresh.Open())
            return {QStringLiteral("cannot open ") + FConnectionString};
        TMatchState state;
        QSqlQuery query(fresh.Database());
        query.exec(QStringLiteral("SELECT PeriodStart1 FROM Spiele"));
        while (query.next())
            state << query.value(0).toString();
        query.exec(QStringLiteral("SELECT Position, Kommentar FROM Tags ORDER BY Position"));
        while (query.next())
            state << query.value(0).toString() + ' ' + query.value(1).toString();
        return state;
    }

    QString DatabaseFile() const { return QFileInfo(MatchDatabaseFileName()).absoluteFilePath(); }
    void StartOnFile() { Start(QStringLiteral("Provider=SQLite;Data Source=") + MatchDatabaseFileName()); }

    TTempProgramDir Dir;
    TKCSettings Settings;
    std::optional<TTmpfsMount> Disk; // unmounted after TearDown closed the database
    TMessageRecorder Messages;
    TMatchDialogAnswers Dialogs;
    TStoreHook Hook;
    TMatchHandler Handler{&Dialogs};
    QString FConnectionString;
    TMatchState FBefore;
};

// The report: another program reads the file for longer than the program
// waits, so the commit is refused; the transaction stays open in the engine.
TEST_F(FailedCloseTest, AReadLockDuringTheCommit)
{
    StartOnFile();
    StoreAndChangeMatch(500);
    TLockHolder other(MatchDatabaseFileName());
    CloseFailsThenStores([&] { ASSERT_TRUE(other.HoldReadLock()); }, [&] { other.Release(); }, Locked);
}

TEST_F(FailedCloseTest, AWriteLockAtTheBegin)
{
    StartOnFile();
    StoreAndChangeMatch(500);
    TLockHolder other(MatchDatabaseFileName());
    CloseFailsThenStores([&] { ASSERT_TRUE(other.HoldWriteLock()); }, [&] { other.Release(); }, Locked);
}

// The engine only finds "disk I/O error" writing the file; the user reads why.
TEST_F(FailedCloseTest, AFileMadeImmutable)
{
    StartOnFile();
    StoreAndChangeMatch(500);
    TImmutableFile file(MatchDatabaseFileName());
    const QString refused = file.Set();
    if (!refused.isEmpty())
        GTEST_SKIP() << "the machine does not let this user make a file immutable: " << refused.toStdString();
    file.Clear();
    CloseFailsThenStores([&] { ASSERT_EQ(file.Set(), QString()); }, [&] { file.Clear(); },
                         QStringLiteral("Die Datenbankdatei „%1“ ist schreibgeschützt: Änderungen können nicht "
                                        "gespeichert werden.\n\nMeldung der Datenbank: disk I/O error")
                             .arg(DatabaseFile()));
}

// Longer comments make the file grow when the commit writes it; the journal of the
// rows before fits, the grown file does not. The engine rolls back by itself.
TEST_F(FailedCloseTest, AFullDiskAtTheCommit)
{
    Disk.emplace(Dir.FilePath("disk"));
    const QString refused = Disk->Mount(8 * 1024 * 1024);
    if (!refused.isEmpty())
        GTEST_SKIP() << "the machine does not let this user mount a small tmpfs: " << refused.toStdString();
    SetProgramDir(Dir.FilePath("disk"));
    StartOnFile();
    StoreAndChangeMatch(500, 1000);
    const qint64 fileSize = QFileInfo(MatchDatabaseFileName()).size();
    CloseFailsThenStores([&] { ASSERT_TRUE(Disk->FillUpTo(fileSize + 128 * 1024)); }, [&] { Disk->RemoveFiller(); },
                         QStringLiteral("Der Datenträger der Datenbankdatei „%1“ ist voll.\n\n"
                                        "Meldung der Datenbank: database or disk is full")
                             .arg(DatabaseFile()));
}

// The server stops, or restarts, while the close writes: the session and its
// transaction are gone. Once the server answers again the program connects anew.
TEST_F(FailedCloseTest, TheDatabaseServerStopsOrRestartsDuringTheClose)
{
    const TTestServer &run = TTestServer::Get(); // the ODBC set-up of the run
    ASSERT_TRUE(run.Available()) << run.Error().toStdString();
    TPrivateServer server;
    const QString notStarted = server.Start();
    ASSERT_EQ(notStarted, QString());
    {
        QSqlDatabase bare = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("failover"));
        bare.setDatabaseName(QStringLiteral("DRIVER={%1};SOCKET=%2;UID=root").arg(run.DriverName(), server.Socket()));
        ASSERT_TRUE(bare.open());
        ASSERT_TRUE(QSqlQuery(bare).exec("CREATE DATABASE kc_failover CHARACTER SET utf8mb4 "
                                         "COLLATE utf8mb4_unicode_ci"));
        bare.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("failover"));
    const QString dsnFile = Dir.FilePath(Settings.DatabaseName() + ".DSN");
    QFile dsn(dsnFile);
    ASSERT_TRUE(dsn.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream(&dsn) << "[ODBC]\nDRIVER=" << run.DriverName() << "\nSOCKET=" << server.Socket()
                      << "\nDATABASE=kc_failover\nUID=root\nCHARSET=utf8mb4\n";
    dsn.close();
    Start("FileDSN=" + dsnFile);

    const QString lost = QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen. Sobald der Server "
                                        "wieder erreichbar ist, kann erneut gespeichert werden.\n\n"
                                        "Meldung der Datenbank: ");
    for (const bool restartedAtOnce : {false, true}) {
        SCOPED_TRACE(restartedAtOnce ? "restarted" : "stopped");
        ASSERT_FALSE(Handler.Active());
        ASSERT_TRUE(QSqlQuery(Connection().Database()).exec("DELETE FROM Tags"));
        ASSERT_TRUE(QSqlQuery(Connection().Database()).exec("DELETE FROM Spiele"));
        StoreAndChangeMatch(50);
        CloseFailsThenStores(
            [&] {
                Hook.DuringStore = [&] {
                    ASSERT_TRUE(server.Kill());
                    if (restartedAtOnce) {
                        ASSERT_TRUE(server.Restart());
                    }
                };
            },
            [&] {
                if (restartedAtOnce)
                    return;
                // While the server is down, a close fails again and says so.
                EXPECT_FALSE(Handler.CloseMatch());
                ASSERT_EQ(Messages.Requests.size(), 2);
                EXPECT_TRUE(Messages.Requests.takeLast().Text.startsWith(
                    "Die Verbindung zur Datenbank ist unterbrochen und kann nicht wiederhergestellt werden\n\n"
                    "Meldung der Datenbank: "));
                ASSERT_TRUE(server.Restart());
            },
            lost, false);
    }
}

} // namespace
