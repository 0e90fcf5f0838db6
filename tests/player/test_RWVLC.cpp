/*
 * Tests the libvlc binding: loading the library and resolving its functions, the version text, and
 * a player without a display. A fixture with a display widget covers play, pause, seek, end of
 * file, bookmarks, play rate with mute, snapshots, close, and destruction while notifications are
 * pending. Engine state the program itself does not read, such as the mute flag and the full
 * version text, is fetched straight from the loaded library through dlsym. Each fixture test
 * builds a display, a player and an event log, then attaches the display. That gives the player
 * its engine.
 */
#include "PlayerTestSupport.h"
#include "RWVLC.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <dlfcn.h>
#include <memory>

namespace {

// libvlc calls the program does not need; the tests read the engine's state with them.
template <typename TFunction>
TFunction VLCFunction(const char *name)
{
    // dlsym looks the name up in the library LoadVLCLibrary opened. The caller chooses the
    // function type the address is cast to.
    return reinterpret_cast<TFunction>(dlsym(VLCLibHandle(), name));
}

int EngineMute(const TRWVLCPlayer &player)
{
    using TGetMute = int (*)(libvlc_media_player_t *);
    // The tests compare the result with 1 for muted and 0 for not muted.
    return VLCFunction<TGetMute>("libvlc_audio_get_mute")(player.Handle());
}

class VLCPlayer : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        if (HasFatalFailure())
            return;
        // On failure the loader's own error text is printed.
        ASSERT_TRUE(LoadVLCLibrary()) << VLCLastError().toStdString();
        Display = std::make_unique<QWidget>();
        Display->resize(TestVideoWidth, TestVideoHeight);
        Player = std::make_unique<TRWVLCPlayer>();
        Log = std::make_unique<TPlayerEventLog>(*Player);
        Player->SetDisplay(Display.get());
        // The engine exists only once a display is set. A player without one has none, as
        // VLCLibrary.PlayerWithoutDisplayHasNoEngineAndDoesNothing shows.
        ASSERT_TRUE(Player->HasEngine());
    }

    void StartPlaying()
    {
        Player->SetFileName(Video);
        Player->Play();
        // Polls for the playing state and a known length together, and prints the state it got
        // stuck in.
        ASSERT_TRUE(WaitUntil([&] { return Player->PlayState() == psPlaying && Player->Length() > 0; }))
            << "state " << Player->PlayState();
    }

    bool WaitForState(TRWPlayState state)
    {
        return WaitUntil([&] { return Player->PlayState() == state; });
    }

    TMessageRecorder Messages;
    std::unique_ptr<QWidget> Display;
    std::unique_ptr<TPlayerEventLog> Log;
    // Declared last, so it is destroyed before the display widget it draws into.
    std::unique_ptr<TRWVLCPlayer> Player;
};

} // namespace

TEST(VLCLibrary, LoadsEveryFunctionAndTellsItsVersion)
{
    ASSERT_TRUE(LoadVLCLibrary()) << VLCLastError().toStdString();
    // The library is expected as libvlc.so.5 in the directory GetVLCInstallDir reports.
    EXPECT_TRUE(QFileInfo::exists(GetVLCInstallDir() + "/libvlc.so.5")) << GetVLCInstallDir().toStdString();

    TRWVLCPlayer player;
    EXPECT_EQ(player.PlayerName(), "VLC Media Player");
    using TGetVersion = const char *(*)();
    const QString fullVersion = QString::fromUtf8(VLCFunction<TGetVersion>("libvlc_get_version")());
    ASSERT_TRUE(fullVersion.contains(' ')) << "libvlc names a code name after its number";
    // PlayerVersion is the first blank-separated word of libvlc's full version text, e.g. "X.Y.Z
    // name" gives "X.Y.Z", and it must be three dotted numbers.
    EXPECT_EQ(player.PlayerVersion(), fullVersion.section(' ', 0, 0));
    EXPECT_TRUE(QRegularExpression(R"(^\d+\.\d+\.\d+$)").match(player.PlayerVersion()).hasMatch())
        << player.PlayerVersion().toStdString();
}

TEST(VLCLibrary, MissingFunctionIsNamedInTheError)
{
    ASSERT_TRUE(LoadVLCLibrary());
    // The pointer starts non-null (pointing at itself), so the test can see a failed lookup set it
    // to null.
    void *address = &address;
    EXPECT_FALSE(ResolveVLCFunction(&address, "libvlc_no_such_function"));
    EXPECT_EQ(address, nullptr);
    // The error text names the missing function in quotes.
    EXPECT_EQ(VLCLastError(), "Procedure \"libvlc_no_such_function\" not found!");
}

TEST(VLCLibrary, PlayerWithoutDisplayHasNoEngineAndDoesNothing)
{
    TMessageRecorder messages;
    TRWVLCPlayer player;
    // Without a display every call is ignored: readers give 0, the rate stays at 1.0, the snapshot
    // fails, and no message is raised.
    player.SetFileName("/no/such/video.mp4");
    player.Play();
    player.SetPosition(1000);
    player.SetPlayRate(2.0f);
    EXPECT_FALSE(player.HasEngine());
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Length(), 0);
    EXPECT_FLOAT_EQ(player.PlayRate(), 1.0f);
    EXPECT_FALSE(player.Snapshot(QDir::temp().filePath("never.png")));
    EXPECT_EQ(player.VideoWidth(), 0);
    EXPECT_TRUE(messages.Requests.isEmpty());
}

TEST_F(VLCPlayer, PlaysPausesResumesAndStops)
{
    StartPlaying();
    // The length must be within 100 ms of the test video's known length and must have been
    // reported through the log.
    EXPECT_NEAR(Player->Length(), TestVideoLength, 100);
    EXPECT_GE(Log->LengthChanges, 1);
    const int started = Player->Position();
    EXPECT_TRUE(WaitUntil([&] { return Player->Position() > started + 300; }));

    Player->Pause();
    ASSERT_TRUE(WaitForState(psPaused));
    const int pausedAt = Player->Position();
    // While paused, the position must not move over 400 ms.
    QTest::qWait(400);
    EXPECT_EQ(Player->Position(), pausedAt);

    Player->Pause(); // pausing twice resumes
    ASSERT_TRUE(WaitForState(psPlaying));
    EXPECT_TRUE(WaitUntil([&] { return Player->Position() > pausedAt; }));

    Player->Stop();
    ASSERT_TRUE(WaitForState(psStopped));
    // The log checks that every event reached the program on the GUI thread, although libvlc
    // reports from its own threads.
    EXPECT_TRUE(Log->AllOnGuiThread);
    EXPECT_GE(Log->PositionChanges, 1);
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

TEST_F(VLCPlayer, SeekLandsNearItsTargetAndIgnoresPositionsPastTheEnd)
{
    Player->SetFileName(Video);
    Player->SetPosition(2000); // length not known yet: kept until the video plays
    // Before the video plays, Position returns the stored target instead of 0.
    EXPECT_EQ(Player->Position(), 2000);

    StartPlaying();
    // The stored target is applied once playback starts, so it begins near 2000 ms.
    EXPECT_LT(qAbs(Player->Position() - 2000), 1000) << Player->Position();
    const int changesBefore = Log->PositionChanges;
    Player->SetPosition(3000);
    // The position event comes from inside SetPosition, not on the next tick.
    EXPECT_GT(Log->PositionChanges, changesBefore) << "a seek reports the position at once";
    EXPECT_TRUE(WaitUntil([&] { return qAbs(Player->Position() - 3000) < 1000; })) << Player->Position();

    Player->Pause();
    ASSERT_TRUE(WaitForState(psPaused));
    const int before = Player->Position();
    // While paused, a target past the length is ignored and the position stays within 100 ms.
    Player->SetPosition(Player->Length() + 1000);
    QTest::qWait(300);
    EXPECT_LT(qAbs(Player->Position() - before), 100);
}

TEST_F(VLCPlayer, EndOfFileStopsAndTheNextPlayStartsAgainFromTheStart)
{
    StartPlaying();
    // Starting 700 ms before the end lets playback run out. The player then reports psStopped but
    // keeps the file name.
    Player->SetPosition(TestVideoLength - 700);
    ASSERT_TRUE(WaitForState(psStopped));
    EXPECT_EQ(Player->FileName(), Video);

    Player->Play();
    // After the end, Play clears the length until libvlc reports it again, and the video restarts
    // near its beginning.
    EXPECT_EQ(Player->Length(), 0) << "the length is known again only when libvlc reports it";
    ASSERT_TRUE(WaitUntil([&] { return Player->PlayState() == psPlaying && Player->Length() > 0; }));
    EXPECT_LT(Player->Position(), 2000);
}

TEST_F(VLCPlayer, BookmarkEndIsReportedOnceAfterItsEnd)
{
    StartPlaying();
    int positionAtEnd = -1;
    // The handler adds the index to the log's list itself and notes where playback was at the
    // moment of the report.
    Player->OnBookmarkEnd = [&](QObject *, int index) {
        Log->BookmarkEnds.append(index);
        positionAtEnd = Player->Position();
    };
    // The bookmark starts at 2000 ms and ends at 4000 ms, so the report must come past 4000 ms and
    // within a second of it.
    Player->Bookmarks().Add(2000, 2000);
    Player->PlayBookmark(0);
    ASSERT_TRUE(WaitUntil([&] { return !Log->BookmarkEnds.isEmpty(); }));
    EXPECT_GT(positionAtEnd, 4000);
    EXPECT_LT(positionAtEnd, 4000 + 1000);
    // The extra wait makes sure the end is not reported a second time.
    QTest::qWait(600);
    EXPECT_EQ(Log->BookmarkEnds, QList<int>{0});
}

TEST_F(VLCPlayer, PlayAfterPlayBookmarkCancelsTheBookmark)
{
    StartPlaying();
    Player->Bookmarks().Add(1000, 500);
    Player->PlayBookmark(0);
    // Play right after PlayBookmark drops the bookmark from 1000 to 1500 ms, so passing 2500 ms
    // must not report its end.
    Player->Play();
    ASSERT_TRUE(WaitUntil([&] { return Player->Position() > 2500; }));
    QTest::qWait(600); // a tick or more past the bookmark's end
    EXPECT_TRUE(Log->BookmarkEnds.isEmpty());
}

TEST_F(VLCPlayer, RateWithinLimitsSetsRateAndMutesAwayFromNormalSpeed)
{
    StartPlaying();
    // The sound output takes the mute only once its stream has started.
    ASSERT_TRUE(WaitUntil([&] {
        Player->SetPlayRate(2.0f);
        return EngineMute(*Player) == 1;
    }));
    Player->SetPlayRate(1.0f);
    const struct
    {
        float Rate;
        float ExpectedRate;
        int ExpectedMute;
    } cases[] = {{2.0f, 2.0f, 1},  {1.0f, 1.0f, 0},  {0.5f, 0.5f, 1},   {0.0f, 0.5f, 1},
                 {-1.0f, 0.5f, 1}, {10.5f, 0.5f, 1}, {10.0f, 10.0f, 1}, {1.0f, 1.0f, 0}};
    for (const auto &c : cases) {
        Player->SetPlayRate(c.Rate);
        EXPECT_FLOAT_EQ(Player->PlayRate(), c.ExpectedRate) << "rate " << c.Rate;
        // libvlc applies the mute on its own thread.
        EXPECT_TRUE(WaitUntil([&] { return EngineMute(*Player) == c.ExpectedMute; }))
            << "rate " << c.Rate << ", mute " << EngineMute(*Player);
    }
}

TEST_F(VLCPlayer, SnapshotWhilePausedWritesThePictureAtItsOwnSize)
{
    StartPlaying();
    // Waiting past 500 ms ensures a picture has been drawn before pausing.
    ASSERT_TRUE(WaitUntil([&] { return Player->Position() > 500; })) << "pictures are shown";
    Player->Pause();
    ASSERT_TRUE(WaitForState(psPaused));
    QTemporaryDir folder;
    const QString file = folder.filePath("snapshot.png");
    ASSERT_TRUE(Player->Snapshot(file));
    const QImage picture(file);
    // The PNG has the video's own width and height.
    EXPECT_EQ(picture.size(), QSize(TestVideoWidth, TestVideoHeight));
}

TEST_F(VLCPlayer, SameFileNameAgainKeepsPlaying)
{
    StartPlaying();
    // Setting the name of the file already playing does not stop or restart playback.
    Player->SetFileName(Video);
    QTest::qWait(400);
    EXPECT_EQ(Player->PlayState(), psPlaying);
}

TEST_F(VLCPlayer, CloseLeavesThePlayerInactiveWithoutFile)
{
    StartPlaying();
    // Close takes effect at once: inactive, no file. Play afterwards does nothing, because there
    // is no file.
    Player->Close();
    EXPECT_EQ(Player->PlayState(), psInactive);
    EXPECT_EQ(Player->FileName(), "");
    QTest::qWait(500);
    EXPECT_EQ(Player->PlayState(), psInactive) << "no late notification of the closed file";
    Player->Play();
    QTest::qWait(300);
    EXPECT_EQ(Player->PlayState(), psInactive);
}

TEST_F(VLCPlayer, AnotherFileStartsPlayingWhileTheLastStillPlays)
{
    StartPlaying();
    QTemporaryDir folder;
    const QString copy = folder.filePath("second.mp4");
    ASSERT_TRUE(QFile::copy(Video, copy));
    // The old file is paused before the new one is set. The new file must play from its start
    // under its own name.
    Player->Pause();
    ASSERT_TRUE(WaitForState(psPaused));
    Player->SetFileName(copy);
    Player->Play();
    ASSERT_TRUE(WaitUntil([&] { return Player->PlayState() == psPlaying && Player->Length() > 0; }));
    EXPECT_EQ(Player->FileName(), copy);
    EXPECT_LT(Player->Position(), 2000);
}

TEST_F(VLCPlayer, DestroyedPlayerIgnoresPendingNotifications)
{
    int lateReports = 0;
    // Three rounds with 300, 400 and 500 ms of blocking sleep. During the sleep, libvlc queues
    // notifications for the GUI thread. The player is then destroyed, and the queue is processed
    // afterwards.
    for (int round = 0; round < 3; ++round) {
        auto player = std::make_unique<TRWVLCPlayer>();
        player->SetDisplay(Display.get());
        player->OnStateChange = [&](QObject *, TRWPlayState) { ++lateReports; };
        player->OnLengthChanged = [&](QObject *) { ++lateReports; };
        player->SetFileName(Video);
        player->Play();
        // libvlc reports from its threads meanwhile; nothing is handed over yet.
        QThread::msleep(300 + 100 * round);
        player.reset();
        QCoreApplication::processEvents();
        QTest::qWait(100);
    }
    // No callback of a destroyed player may run, in any round.
    EXPECT_EQ(lateReports, 0);
}
