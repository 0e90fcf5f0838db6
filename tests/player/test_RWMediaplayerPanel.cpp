/*
 * Tests the media player panel driving a VLC player: the panel's file name, its timer, the seek
 * bar (Trackbar), zoom, and a panel built without a control panel. Before each test, the fixture
 * sizes the panel, turns the control panel on, and hooks the play-state and status callbacks. It
 * then has InitPlayer create the VLC engine and shows the panel. Tests set file names and call
 * Pause or Stop, then poll with WaitUntil, because libvlc reports state, length and position later
 * and from its own side.
 */
#include "PlayerTestSupport.h"
#include "RWMediaplayerPanel.h"
#include "RWVLC.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

class MediaplayerPanel : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        // A fatal failure in the base set-up ends set-up here, so no player is built on a broken
        // fixture.
        if (HasFatalFailure())
            return;
        // The height of 330 leaves a 400×300 picture area above the seek bar, which the zoom test
        // relies on.
        Panel.resize(400, 330);
        Panel.SetShowControlPanel(true);
        // Every reported state is kept in order, so a test can find psPlaying even after later
        // states arrive.
        Panel.OnPlayStateChange = [this](QObject *, TRWPlayState mode) { States.append(mode); };
        // Each timer tick of a playing panel should call this. The sender must be the panel
        // itself.
        Panel.OnShowStatus = [this](QObject *sender) {
            EXPECT_EQ(sender, &Panel);
            ++StatusTicks;
        };
        // The first InitPlayer must create a player. A repeat call for the same engine returns
        // false, as the next test shows.
        ASSERT_TRUE(Panel.InitPlayer(mpVLC));
        Panel.show();
    }

    bool WaitUntilPlaying()
    {
        // The state alone can arrive before the length. The seek bar's maximum is derived from the
        // length, so both conditions are needed.
        return WaitUntil([&] { return Panel.Player()->PlayState() == psPlaying && Panel.Player()->Length() > 0; });
    }

    TMessageRecorder Messages;
    TRWMediaplayerPanel Panel;
    QList<TRWPlayState> States;
    int StatusTicks = 0;
};

} // namespace

// A second InitPlayer with the same engine returns false, keeps the player object and the file
// name, and raises no message.
TEST_F(MediaplayerPanel, InitPlayerAgainForTheSameClassKeepsPlayerAndFile)
{
    TRWMediaplayerLo *player = Panel.Player();
    ASSERT_NE(qobject_cast<TRWVLCPlayer *>(player), nullptr);
    EXPECT_EQ(player->Display(), Panel.VideoPanel());
    Panel.SetFileName(Video);
    EXPECT_FALSE(Panel.InitPlayer(mpVLC));
    EXPECT_EQ(Panel.Player(), player);
    EXPECT_EQ(Panel.FileName(), Video);
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

TEST_F(MediaplayerPanel, UsableFileStartsPlayingAndMovesTheSeekBar)
{
    Panel.SetFileName(Video);
    // A usable file starts the panel's timer at once, before playback is reported.
    EXPECT_TRUE(Panel.Timer()->isActive());
    ASSERT_TRUE(WaitUntilPlaying());
    EXPECT_TRUE(States.contains(psPlaying));
    EXPECT_TRUE(Panel.Trackbar()->isVisible());
    // The maximum is in whole seconds, e.g. a length of 5400 ms gives 5.
    EXPECT_TRUE(WaitUntil([&] { return Panel.Trackbar()->maximum() == TestVideoLength / 1000; }));
    EXPECT_TRUE(WaitUntil([&] { return Panel.Trackbar()->value() >= 1; }));
    EXPECT_GT(StatusTicks, 0);

    // The user drags the seek bar: the player follows in whole seconds.
    Panel.Trackbar()->setValue(3);
    // A seek-bar value of 3 becomes a player position near 3000 ms, within a second.
    EXPECT_TRUE(WaitUntil([&] { return qAbs(Panel.Player()->Position() - 3000) < 1000; }));

    Panel.Pause();
    ASSERT_TRUE(WaitUntil([&] { return Panel.Player()->PlayState() == psPaused; }));
    EXPECT_TRUE(Panel.Trackbar()->isVisible());
    Panel.Stop();
    ASSERT_TRUE(WaitUntil([&] { return Panel.Player()->PlayState() == psStopped; }));
    // While paused the seek bar stays visible. It is hidden only after Stop.
    EXPECT_FALSE(Panel.Trackbar()->isVisible());
}

TEST_F(MediaplayerPanel, UnusableNameClosesThePreviousVideo)
{
    QTemporaryDir folder;
    const struct
    {
        const char *Name;
        QString FileName;
    } cases[] = {{"blank", "   "}, {"missing file", folder.filePath("missing.mp4")}, {"empty", ""}};
    for (const auto &c : cases) {
        Panel.SetFileName(Video);
        ASSERT_TRUE(WaitUntilPlaying()) << c.Name;
        Panel.SetFileName(c.FileName);
        EXPECT_EQ(Panel.FileName(), "") << c.Name;
        EXPECT_EQ(Panel.Player()->PlayState(), psInactive) << c.Name;
        EXPECT_FALSE(Panel.Timer()->isActive()) << c.Name;
        // The wait gives the closed video's late notifications time to arrive. None of them may
        // bring the player out of psInactive.
        QTest::qWait(300);
        EXPECT_EQ(Panel.Player()->PlayState(), psInactive) << c.Name;
    }
}

TEST_F(MediaplayerPanel, FolderIsPlayedByAPlayerThatCanPlayFolders)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(Video, folder.filePath("clip.mp4")));
    // The folder holds a copy of the test video. The panel keeps the folder path as its file name
    // and starts its timer.
    Panel.SetFileName(folder.path());
    EXPECT_EQ(Panel.FileName(), folder.path());
    EXPECT_TRUE(Panel.Timer()->isActive());
}

TEST_F(MediaplayerPanel, StatusIsShownEveryTickEvenWithoutLength)
{
    // The timer is started by hand without any file. Status ticks still come, and the seek bar
    // stays at 0 because no length is known.
    Panel.Timer()->start();
    EXPECT_TRUE(WaitUntil([&] { return StatusTicks >= 2; }, 3000));
    EXPECT_EQ(Panel.Trackbar()->value(), 0);
}

TEST_F(MediaplayerPanel, ZoomScalesTheVideoPanelAboveTheSeekBar)
{
    const QSize area(400, 300); // the seek bar takes 30 pixels
    EXPECT_EQ(Panel.VideoPanel()->size(), area);
    // Both sides scale by 1.5 (400×300 becomes 600×450), and the top-left corner stays at the
    // origin.
    Panel.SetZoomFactor(1.5);
    EXPECT_EQ(Panel.VideoPanel()->size(), QSize(600, 450));
    EXPECT_EQ(Panel.VideoPanel()->pos(), QPoint(0, 0));
    // A zoom of 0 falls back to 1.0 and gives the unscaled area back.
    Panel.SetZoomFactor(0);
    EXPECT_DOUBLE_EQ(Panel.ZoomFactor(), 1.0);
    EXPECT_EQ(Panel.VideoPanel()->size(), area);

    // The VLC picture is never zoomed higher than the screen.
    const int screenHeight = Panel.screen()->geometry().height();
    // The picture area becomes screenHeight/2+100 high, so doubling it would exceed the screen.
    // The height is capped at the screen height while the width still doubles, and the reported
    // zoom is recomputed from the cap. E.g. a 1080-pixel screen gives an area 640 high, a height
    // of 1080 and a zoom of 1080/640 = 1.6875.
    Panel.resize(400, screenHeight / 2 + 130);
    Panel.SetZoomFactor(2.0);
    EXPECT_EQ(Panel.VideoPanel()->size(), QSize(800, screenHeight));
    EXPECT_DOUBLE_EQ(Panel.ZoomFactor(), static_cast<double>(screenHeight) / (screenHeight / 2 + 100));
}

TEST_F(MediaplayerPanel, PanelWithoutControlPanelGivesThePictureEverything)
{
    // No SetShowControlPanel and no InitPlayer: there is no seek bar, the picture fills the whole
    // panel, and without a player a file name is not taken.
    TRWMediaplayerPanel panel;
    panel.resize(200, 100);
    panel.show();
    EXPECT_EQ(panel.Trackbar(), nullptr);
    EXPECT_EQ(panel.VideoPanel()->size(), QSize(200, 100));
    EXPECT_EQ(panel.FileName(), "");
    panel.SetFileName(Video); // without a player: nothing happens
    EXPECT_EQ(panel.FileName(), "");
}
