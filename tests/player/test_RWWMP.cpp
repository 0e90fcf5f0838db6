/*
 * Tests the Qt Multimedia engine TRWWMP: name, version, capabilities, behaviour without an engine,
 * German error texts, playback with pause, whole-second seeks and stop, end of file and close,
 * bookmarks, snapshots, and the QVideoWidget it places in the display. A last test checks a panel
 * switching between this engine and VLC. The fixture shows a display widget, creates the player
 * and an event log, and attaches the display. StartPlaying, WaitForState and PauseAt poll, because
 * the engine reports its state later.
 */
#include "PlayerTestSupport.h"
#include "RWMediaplayerPanel.h"
#include "RWVLC.h"
#include "RWWMP.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace {

class QtMultimediaPlayer : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        if (HasFatalFailure())
            return;
        Display = std::make_unique<QWidget>();
        Display->resize(TestVideoWidth, TestVideoHeight);
        Player = std::make_unique<TRWWMP>();
        Log = std::make_unique<TPlayerEventLog>(*Player);
        Player->SetDisplay(Display.get());
        Display->show();
        ASSERT_TRUE(Player->HasEngine());
    }

    void StartPlaying()
    {
        Player->SetFileName(Video);
        Player->Play();
        ASSERT_TRUE(WaitUntil([&] { return Player->PlayState() == psPlaying && Player->Length() > 0; }))
            << "state " << Player->PlayState();
    }

    bool WaitForState(TRWPlayState state)
    {
        return WaitUntil([&] { return Player->PlayState() == state; });
    }

    // Pauses first, then seeks, and waits until the position is within 300 ms of the target.
    void PauseAt(int position)
    {
        Player->Pause();
        ASSERT_TRUE(WaitForState(psPaused));
        Player->SetPosition(position);
        ASSERT_TRUE(WaitUntil([&] { return qAbs(Player->Position() - position) < 300; })) << Player->Position();
    }

    TMessageRecorder Messages;
    std::unique_ptr<QWidget> Display;
    std::unique_ptr<TPlayerEventLog> Log;
    std::unique_ptr<TRWWMP> Player;
};

} // namespace

TEST(QtMultimediaEngine, NameVersionCapabilitiesAndFilter)
{
    TRWWMP player;
    EXPECT_EQ(player.PlayerName(), "Qt Multimedia");
    // The version is the Qt library's version at run time.
    EXPECT_EQ(player.PlayerVersion(), QString::fromLatin1(qVersion()));
    EXPECT_FALSE(player.CanPlayFolders());
    EXPECT_TRUE(player.CanTakeSnapshot());
    player.SetPlayRate(2.0f);
    // This engine keeps a fixed rate of 1.0 and ignores other rates.
    EXPECT_FLOAT_EQ(player.PlayRate(), 1.0f);
    // The filter is a description, a bar, then semicolon-separated patterns.
    EXPECT_EQ(player.FileFilter(), "Videodatei|*.avi;*.mpeg;*.mpg;*.mp4;*.m1v;*.m2v;*.mod;*.mpa;"
                                   "*.mpe;*.ifo;*.vob;*.wmv;*.mkv;*.webm;*.mov");
    ASSERT_NE(player.Timer(), nullptr);
    // The position timer ticks every 500 ms and runs from construction on.
    EXPECT_EQ(player.Timer()->interval(), 500);
    EXPECT_TRUE(player.Timer()->isActive());
}

TEST(QtMultimediaEngine, WithoutEngineEverythingReadsEmptyAndCloseStillDeactivates)
{
    TMessageRecorder messages;
    TRWWMP player;
    TPlayerEventLog log(player);
    // Without a display there is no engine: calls are ignored, readers give 0, and the snapshot
    // fails.
    player.Play();
    player.SetPosition(1000);
    EXPECT_FALSE(player.HasEngine());
    EXPECT_EQ(player.FileName(), "");
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.Length(), 0);
    EXPECT_EQ(player.VideoWidth(), 0);
    EXPECT_FALSE(player.Snapshot(QDir::temp().filePath("never.png")));
    player.Close();
    // Close still reports psInactive, exactly once.
    EXPECT_EQ(log.States, QList<TRWPlayState>{psInactive});
    EXPECT_TRUE(messages.Requests.isEmpty());
}

TEST(QtMultimediaEngine, ErrorTextNamesTheFileAndWhy)
{
    QTemporaryDir folder;
    const QString present = folder.filePath("broken.mp4");
    // Opening for writing creates an empty file, so the "present" cases name a file that exists.
    QFile(present).open(QIODevice::WriteOnly);
    const QString missing = folder.filePath("gone.mp4");
    const struct
    {
        // A missing file is reported as not found whatever the reason. An existing file gets the
        // reason on a new line, and a reason of only blanks is left out.
        QString file, reason, expected;
    } cases[] = {
        {missing, "Could not open", "Die Videodatei \"" + missing + "\" wurde nicht gefunden"},
        {present, "Not a video", "Die Videodatei \"" + present + "\" kann nicht abgespielt werden:\nNot a video"},
        {present, "  ", "Die Videodatei \"" + present + "\" kann nicht abgespielt werden"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TRWWMP::PlaybackErrorText(c.file, c.reason), c.expected) << c.reason.toStdString();
}

TEST_F(QtMultimediaPlayer, PlaysPausesSeeksAndStops)
{
    Player->SetFileName(Video);
    QTest::qWait(300);
    // Setting a file only loads it. Play is needed to start.
    EXPECT_NE(Player->PlayState(), psPlaying) << "setting a file does not start playback";

    StartPlaying();
    EXPECT_NEAR(Player->Length(), TestVideoLength, 100);
    EXPECT_EQ(Player->FileName(), Video);
    const int started = Player->Position();
    EXPECT_TRUE(WaitUntil([&] { return Player->Position() > started + 300; }));
    // Position events come from the 500 ms timer, not from seeks.
    EXPECT_TRUE(WaitUntil([&] { return Log->PositionChanges > 0; })) << "through the position timer";

    Player->Pause();
    ASSERT_TRUE(WaitForState(psPaused));
    const int pausedAt = Player->Position();
    QTest::qWait(400);
    EXPECT_EQ(Player->Position(), pausedAt);

    // Seeks go in whole seconds, so 4999 ms lands on 4000 ms.
    Player->SetPosition(4999); // whole seconds: lands on 4000
    EXPECT_TRUE(WaitUntil([&] { return qAbs(Player->Position() - 4000) < 200; })) << Player->Position();
    Player->SetPosition(Player->Length() + 1000);
    QTest::qWait(300);
    EXPECT_LT(qAbs(Player->Position() - 4000), 200) << "a seek past the end is ignored";

    Player->Play();
    ASSERT_TRUE(WaitForState(psPlaying));
    EXPECT_TRUE(WaitUntil([&] { return Player->Position() > 4200; }));
    // The video size is known once pictures are played.
    EXPECT_EQ(Player->VideoWidth(), TestVideoWidth);
    EXPECT_EQ(Player->VideoHeight(), TestVideoHeight);

    Player->Stop();
    ASSERT_TRUE(WaitForState(psStopped));
    EXPECT_TRUE(Log->AllOnGuiThread);
    EXPECT_GE(Log->LengthChanges, 1);
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

TEST_F(QtMultimediaPlayer, EndOfFileStopsAndCloseLeavesItInactive)
{
    StartPlaying();
    Player->SetPosition(TestVideoLength - 1000);
    ASSERT_TRUE(WaitForState(psStopped));
    EXPECT_EQ(Player->FileName(), Video);

    Player->Close();
    EXPECT_EQ(Player->PlayState(), psInactive);
    EXPECT_EQ(Player->FileName(), "");
    QTest::qWait(300);
    EXPECT_EQ(Player->PlayState(), psInactive) << "no late state of the closed video";
    // The last state in the log is psInactive, with nothing of the closed video after it.
    EXPECT_EQ(Log->States.last(), psInactive);
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

TEST_F(QtMultimediaPlayer, BookmarkEndIsReportedOnceAfterItsEnd)
{
    StartPlaying();
    // The bookmark runs from 2000 to 3000 ms. The 1200 ms wait covers more than two timer ticks,
    // enough to reveal a repeated report.
    Player->Bookmarks().Add(2000, 1000);
    Player->PlayBookmark(0);
    ASSERT_TRUE(WaitUntil([&] { return !Log->BookmarkEnds.isEmpty(); }));
    EXPECT_GT(Player->Position(), 3000);
    QTest::qWait(1200);
    EXPECT_EQ(Log->BookmarkEnds, QList<int>{0});
}

TEST_F(QtMultimediaPlayer, MissingFileIsReportedInGerman)
{
    const QString missing = QDir(QFileInfo(Video).path()).filePath("no such match.mp4");
    Player->SetFileName(missing);
    Player->Play();
    ASSERT_TRUE(WaitUntil([&] { return !Messages.Requests.isEmpty(); }));
    EXPECT_EQ(Messages.Requests[0].Kind, TMessageKind::Error);
    // The message for a missing file ends in "!", and only one is raised, even after 300 ms more.
    EXPECT_EQ(Messages.Requests[0].Text, "Die Videodatei \"" + missing + "\" wurde nicht gefunden!");
    QTest::qWait(300);
    EXPECT_EQ(Messages.Requests.size(), 1);
    EXPECT_NE(Player->PlayState(), psPlaying);
}

TEST_F(QtMultimediaPlayer, SnapshotWhilePausedWritesThePictureAtItsOwnSize)
{
    StartPlaying();
    PauseAt(3000);
    QTemporaryDir folder;
    const QString file = folder.filePath("snapshot.tmp");
    // The paused picture may not be ready at once, so the snapshot is retried until it succeeds.
    // QImage recognises the format from the content despite the ".tmp" name.
    ASSERT_TRUE(WaitUntil([&] { return Player->Snapshot(file); }));
    EXPECT_EQ(QImage(file).size(), QSize(TestVideoWidth, TestVideoHeight));
}

TEST_F(QtMultimediaPlayer, PictureFillsTheDisplayAndGoesWithTheEngine)
{
    // QPointer turns null when the widget is deleted, which shows it goes with the player.
    QPointer<QVideoWidget> picture = Player->VideoWidget();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->parentWidget(), Display.get());
    Display->resize(500, 300);
    // FitDisplay makes the picture cover the whole display.
    Player->FitDisplay();
    EXPECT_EQ(picture->geometry(), QRect(0, 0, 500, 300));

    Player.reset();
    EXPECT_TRUE(picture.isNull());
    // Destroying the player leaves no child widgets in the display.
    EXPECT_TRUE(Display->findChildren<QWidget *>().isEmpty());
}

TEST_F(QtMultimediaPlayer, ClosedVideoLeavesNoPictureBehind)
{
    StartPlaying();
    QVideoSink *sink = Player->VideoWidget()->videoSink();
    ASSERT_TRUE(WaitUntil([&] { return sink->videoFrame().isValid(); }));
    Player->Close();
    // After Close the sink's frame becomes invalid, so no old picture stays on screen.
    EXPECT_TRUE(WaitUntil([&] { return !sink->videoFrame().isValid(); }));
}

TEST_F(QtMultimediaPlayer, PanelSwitchesBetweenTheTwoEngines)
{
    TRWMediaplayerPanel panel;
    panel.resize(400, 330);
    ASSERT_TRUE(panel.InitPlayer(mpWMP));
    ASSERT_NE(qobject_cast<TRWWMP *>(panel.Player()), nullptr);
    // A repeat InitPlayer for the same engine returns false. A different engine returns true and
    // replaces the player.
    EXPECT_FALSE(panel.InitPlayer(mpWMP)) << "the same engine stays";
    panel.SetFileName(Video);
    EXPECT_TRUE(WaitUntil([&] { return panel.Player()->PlayState() == psPlaying; }));

    ASSERT_TRUE(panel.InitPlayer(mpVLC));
    EXPECT_NE(qobject_cast<TRWVLCPlayer *>(panel.Player()), nullptr);
    // Switching away from Qt Multimedia removes its QVideoWidget from the video panel.
    EXPECT_TRUE(panel.VideoPanel()->findChildren<QVideoWidget *>().isEmpty())
        << "the picture of the old engine is gone";
    EXPECT_TRUE(Messages.Requests.isEmpty());
}
