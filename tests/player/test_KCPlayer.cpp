/*
 * Tests the player frame TFrameMediaplayer as a user meets it: its actions, tool bar, rate slider,
 * zoom, marks, bookmarks, labels, snapshots and layout. Each test gets the generated ten-second
 * video and silent audio from VideoTest, then a shown frame with a real player. Tests drive the
 * frame through named QActions and child widgets found with findChild. They wait on the player
 * through WaitUntil, which keeps the event loop running so the player's reports reach the frame.
 * StartPlaying comes first wherever a check needs a playing video or a known length.
 */
#include "KCPlayer.h"
#include "KCSettings.h"
#include "PlayerTestSupport.h"
#include "RWDesignFont.h"
#include "RWVLC.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

class FrameMediaplayer : public VideoTest
{
protected:
    // The frame is made only after the base SetUp has a video; the members below are built before
    // SetUp runs, so settings and recorder already exist when the frame is created.
    void SetUp() override
    {
        VideoTest::SetUp();
        if (HasFatalFailure())
            return;
        // Frame is destroyed before the other members, being declared last, so the player goes
        // away while settings still exist.
        Frame = std::make_unique<TFrameMediaplayer>();
        Frame->show();
        ASSERT_NE(Frame->Player(), nullptr);
    }

    // Finds the action by object name; returns null when no child action has that name.
    QAction *Action(const char *name) const { return Frame->findChild<QAction *>(name); }
    template <typename T>
    T *Control(const char *name) const
    {
        return Frame->findChild<T *>(name);
    }
    // Rereads Frame->Player() on every call, so a test that makes the frame rebuild its player
    // still reaches the current one.
    TRWMediaplayerLo &Player() const { return *Frame->Player(); }

    // Loading the file through the frame is enough to start playback; the wait needs both
    // psPlaying and a positive length, because the slider and labels checked later appear only
    // once the length is known.
    void StartPlaying()
    {
        Frame->SetFileName(Video);
        ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPlaying && Player().Length() > 0; }));
    }

    bool WaitForState(TRWPlayState state)
    {
        return WaitUntil([&] { return Player().PlayState() == state; });
    }

    // Waits until strictly past positionMs so the pause lands inside the video; PauseAfter(0) only
    // needs the video to have moved at all.
    void PauseAfter(int positionMs)
    {
        ASSERT_TRUE(WaitUntil([&] { return Player().Position() > positionMs; }));
        Action("actPause")->trigger();
        ASSERT_TRUE(WaitForState(psPaused));
    }

    TTempProgramDir ProgramDir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    std::unique_ptr<TFrameMediaplayer> Frame;
};

} // namespace

// Pins each action right after creation, before any file is loaded.
TEST_F(FrameMediaplayer, ActionsHaveTheirCaptionsImagesAndShortcuts)
{
    // An empty sequence, for actions that have no shortcut.
    const QKeySequence none;
    // The keypad modifier is part of the key combination, so Ctrl with the ordinary minus key
    // would not compare equal.
    const QKeySequence ctrlPad(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus));
    // Enabled as after creation: nothing plays yet, and a hidden action reads disabled.
    const struct
    {
        const char *Name;
        QString Caption;
        bool HasImage;
        bool Enabled;
        QKeySequence Shortcut;
    } cases[] = {
        {"actPlay", "Start", true, false, QKeySequence(Qt::Key_F5)},
        {"actPause", "Pause", true, false, none},
        {"actStop", "Stop", true, false, none},
        {"actMovePrev", "Zurück", true, false, none},
        {"actMoveForward", "Vorwärts", true, false, none},
        {"actMarker", "Markierung", true, false, none},
        {"actSnapshot", "Standbild", true, false, none}, // hidden until paused
        {"actPlaySlower", "langsamer", false, true, ctrlPad},
        {"actPlayFaster", "schneller", false, true,
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {"actZoomIn", "", false, true,
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {"actZoomOut", "actZoomOut", false, true,
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier, Qt::Key_Minus))},
    };
    // Streaming the name into each failure tells which row went wrong.
    for (const auto &c : cases) {
        QAction *action = Action(c.Name);
        ASSERT_NE(action, nullptr) << c.Name;
        EXPECT_EQ(action->text(), c.Caption) << c.Name;
        // An action has an image when its icon is not null.
        EXPECT_EQ(!action->icon().isNull(), c.HasImage) << c.Name;
        EXPECT_EQ(action->isEnabled(), c.Enabled) << c.Name;
        EXPECT_EQ(action->shortcut(), c.Shortcut) << c.Name;
    }
    // Hidden because no timemark handler has been set; MarkWhilePlayingPausesReportsAndResumes
    // shows it once one is.
    EXPECT_FALSE(Action("actMarker")->isVisible()) << "no handler for marks yet";

    // The tool bar holds eight actions: these seven buttons in this order plus a separator at
    // index 5, which is removed so the lists line up one to one.
    const QStringList buttons{"btnPlay", "btnNext", "btnPrev", "ToolButton1", "btnStop", "ToolButton5", "ToolButton2"};
    QList<QAction *> toolBarActions = Control<QToolBar>("ToolBar1")->actions();
    ASSERT_EQ(toolBarActions.size(), 8);
    EXPECT_TRUE(toolBarActions[5]->isSeparator());
    toolBarActions.removeAt(5);
    for (int i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(Control<QToolBar>("ToolBar1")->widgetForAction(toolBarActions[i])->objectName(), buttons[i]);

    // No periods are set, so the match clock stays hidden; the control bar is expected at exactly
    // 55 pixels high.
    EXPECT_FALSE(Control<QLabel>("lblMatchclock")->isVisible());
    EXPECT_EQ(Control<QWidget>("pnControl")->height(), 55);
}

// The table follows one rule: a slider position p of zero or more plays at p+1, a negative p at
// 1/(1−p), so −2 gives 1/3 and 2 gives 3.
TEST_F(FrameMediaplayer, RateSliderTicksAndRates)
{
    const struct
    {
        int Position;
        const char *Tick;
        float Rate;
    } cases[] = {{-2, "1/3", 1.0f / 3.0f}, {-1, "1/2", 0.5f}, {0, "1x", 1.0f}, {1, "2x", 2.0f}, {2, "3x", 3.0f}};
    StartPlaying();
    auto *slider = Control<QSlider>("tbPlayRate");
    // The slider is shown only once playing gives a length.
    ASSERT_TRUE(WaitUntil([&] { return slider->isVisible(); })) << "rates need a known length";
    for (const auto &c : cases) {
        // The tick text comes from a static function, so it is checked without the slider.
        EXPECT_EQ(TFrameMediaplayer::PlayRateTickText(c.Position), c.Tick);
        slider->setValue(c.Position);
        EXPECT_NEAR(Player().PlayRate(), c.Rate, 0.001) << c.Position;
    }
    // The shortcuts move the slider one step and stop at its ends.
    for (int i = 0; i < 6; ++i)
        Action("actPlaySlower")->trigger();
    // The last setValue left the slider at 2; six Slower triggers go 1, 0, −1, −2 and the last two
    // stay at −2.
    EXPECT_EQ(slider->value(), -2);
    EXPECT_NEAR(Player().PlayRate(), 1.0f / 3.0f, 0.001);
    // One step up from the bottom end gives −1, half speed.
    Action("actPlayFaster")->trigger();
    EXPECT_EQ(slider->value(), -1);
    EXPECT_NEAR(Player().PlayRate(), 0.5f, 0.001);
}

TEST_F(FrameMediaplayer, ZoomStaysBetweenOneAndTwo)
{
    for (int i = 0; i < 10; ++i)
        Action("actZoomIn")->trigger();
    // Ten zoom-ins reach the cap of 2.0 and an eleventh leaves it there.
    EXPECT_NEAR(Frame->VideoPanel()->ZoomFactor(), 2.0, 0.001);
    Action("actZoomIn")->trigger();
    EXPECT_NEAR(Frame->VideoPanel()->ZoomFactor(), 2.0, 0.001);
    for (int i = 0; i < 15; ++i)
        Action("actZoomOut")->trigger();
    // Fifteen zoom-outs come back to exactly 1.0, not just near it, so the lower bound is kept
    // without rounding drift.
    EXPECT_DOUBLE_EQ(Frame->VideoPanel()->ZoomFactor(), 1.0);
}

// A snapshot handler is set first, since the snapshot action is offered only when one exists.
TEST_F(FrameMediaplayer, PlayPauseAndStopMoveTheActions)
{
    Frame->OnSnapshot = [](const QString &) {};
    StartPlaying();
    // The actions follow the player's state, so the test waits for them rather than checking at
    // once.
    ASSERT_TRUE(WaitUntil([&] { return Action("actPause")->isEnabled(); }));
    EXPECT_TRUE(Action("actPause")->isVisible());
    EXPECT_FALSE(Action("actPlay")->isVisible());
    // F5 moves to whichever of Play and Pause is visible, so one key toggles playback.
    EXPECT_EQ(Action("actPause")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(Action("actPlay")->shortcut().isEmpty());
    EXPECT_TRUE(Action("actStop")->isEnabled());
    EXPECT_FALSE(Action("actSnapshot")->isVisible());

    PauseAfter(300);
    EXPECT_TRUE(Action("actPlay")->isVisible());
    EXPECT_TRUE(Action("actPlay")->isEnabled());
    EXPECT_EQ(Action("actPlay")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_FALSE(Action("actPause")->isVisible());
    EXPECT_TRUE(Action("actSnapshot")->isVisible());
    // No player event follows this change, so UpdateActions is called by hand to refresh the
    // actions.
    Frame->OnSnapshot = nullptr; // nobody to show the picture: no snapshot offered
    Frame->UpdateActions();
    EXPECT_FALSE(Action("actSnapshot")->isVisible());

    Action("actPlay")->trigger();
    ASSERT_TRUE(WaitForState(psPlaying));
    Action("actStop")->trigger();
    // After Stop, both Stop and the step back are disabled.
    ASSERT_TRUE(WaitForState(psStopped));
    EXPECT_FALSE(Action("actStop")->isEnabled());
    EXPECT_FALSE(Action("actMovePrev")->isEnabled());
}

TEST_F(FrameMediaplayer, StepsClampAtTheStartAndTheEnd)
{
    StartPlaying();
    PauseAfter(500);
    // One step back from just past 500 ms must land below 300 ms: the step is clamped at the
    // start.
    Action("actMovePrev")->trigger();
    EXPECT_TRUE(WaitUntil([&] { return Player().Position() < 300; })) << Player().Position();

    // Seeks to 8000 ms while paused, leaving 2000 ms to the end before playing on.
    Player().SetPosition(TestVideoLength - 2000);
    Action("actPlay")->trigger();
    ASSERT_TRUE(WaitForState(psPlaying));
    Action("actMoveForward")->trigger(); // within the last five seconds: to the end
    EXPECT_TRUE(WaitForState(psStopped));
}

// The mark handler runs inside trigger, so marks can be checked straight after it returns.
TEST_F(FrameMediaplayer, MarkWhilePlayingPausesReportsAndResumes)
{
    QList<int> marks;
    TRWPlayState stateDuringMark = psInactive;
    // The sender passed to the handler must be the frame itself, not its player.
    Frame->SetOnAddTimemark([&](QObject *sender, int position) {
        EXPECT_EQ(sender, Frame.get());
        marks.append(position);
        // The main window's dialog runs the event loop meanwhile.
        WaitUntil([&] { return Player().PlayState() == psPaused; }, 3000);
        stateDuringMark = Player().PlayState();
    });
    EXPECT_TRUE(Action("actMarker")->isVisible());
    StartPlaying();
    ASSERT_TRUE(WaitUntil([&] { return Player().Position() > 500; }));
    const int before = Player().Position();
    Action("actMarker")->trigger();
    ASSERT_EQ(marks.size(), 1);
    // The mark is the position when marking, so it lies at or after the position read before
    // trigger and within 500 ms of it.
    EXPECT_GE(marks[0], before);
    EXPECT_LT(marks[0], before + 500);
    EXPECT_EQ(stateDuringMark, psPaused);
    EXPECT_TRUE(WaitForState(psPlaying)) << "playing again after the mark";

    // Marking while already paused reports the mark but must not start playback: the state is
    // still paused 300 ms later.
    PauseAfter(0);
    Action("actMarker")->trigger();
    EXPECT_EQ(marks.size(), 2);
    QTest::qWait(300);
    EXPECT_EQ(Player().PlayState(), psPaused);
}

// A handler that returns at once, without running the event loop, still sees playback resumed
// afterwards.
TEST_F(FrameMediaplayer, MarkWithAQuickHandlerStillResumes)
{
    int marks = 0;
    Frame->SetOnAddTimemark([&](QObject *, int) { ++marks; });
    StartPlaying();
    Frame->AddTimemark();
    EXPECT_EQ(marks, 1);
    QTest::qWait(500);
    EXPECT_EQ(Player().PlayState(), psPlaying);
}

// Without a handler the marker is hidden, and calling AddTimemark directly leaves playback
// running.
TEST_F(FrameMediaplayer, WithoutMarkHandlerTheMarkerDoesNothing)
{
    StartPlaying();
    EXPECT_FALSE(Action("actMarker")->isVisible());
    Frame->AddTimemark();
    QTest::qWait(200);
    EXPECT_EQ(Player().PlayState(), psPlaying);
}

// No bookmark-end handler is set here, so the frame's own handling must pause: the tag runs from
// 2000 to 4000 ms, so the pause falls between 4000 and 5000 ms.
TEST_F(FrameMediaplayer, BookmarkEndPausesThePlayer)
{
    StartPlaying();
    Player().Bookmarks().Add(2000, 2000);
    Player().PlayBookmark(0);
    ASSERT_TRUE(WaitForState(psPaused));
    EXPECT_GT(Player().Position(), 4000);
    EXPECT_LT(Player().Position(), 5000);
}

// Period 1 covers 1000 to 3000 ms, so the match clock shows and then hides while the video plays
// on; period 2 starts after the video ends.
TEST_F(FrameMediaplayer, PositionAndMatchClockLabels)
{
    auto *position = Control<QLabel>("lblValPosition");
    auto *clock = Control<QLabel>("lblMatchclock");
    const int right = Control<QWidget>("pnControl")->width();
    QList<QObject *> senders;
    Frame->OnPositionChanged = [&](QObject *sender) { senders.append(sender); };

    TPeriodArray periods;
    ClearPeriods(periods);
    periods[1].StartPosition = 1000;
    periods[1].EndPosition = 3000;
    periods[2].StartPosition = 60000; // the second half lies beyond the video
    periods[2].EndPosition = 70000;
    Frame->SetPeriods(periods);
    StartPlaying();
    ASSERT_TRUE(WaitUntil([&] { return clock->isVisible(); })) << position->text().toStdString();
    // The text is elapsed time over length: within the first ten seconds, over 0:00:10.
    EXPECT_TRUE(QRegularExpression(R"(^0:00:0\d / 0:00:10$)").match(position->text()).hasMatch())
        << position->text().toStdString();
    EXPECT_TRUE(clock->text().startsWith("00:0")) << clock->text().toStdString();
    // While the clock shows, it sits 10 pixels from the bar's right edge and the position label 10
    // pixels left of the clock.
    EXPECT_EQ(clock->geometry().right() + 1, right - 10);
    EXPECT_EQ(position->geometry().right() + 1, clock->x() - 10);

    ASSERT_TRUE(WaitUntil([&] { return !clock->isVisible(); })) << "after the period";
    // Once the clock hides, the position label moves out to 5 pixels from the bar's right edge.
    EXPECT_EQ(position->geometry().right() + 1, right - 5);
    ASSERT_FALSE(senders.isEmpty());
    // Position changes name the player as sender, not the frame.
    EXPECT_EQ(senders.last(), Frame->Player());

    // Closing the video with an empty name clears the label and leaves the player inactive.
    Frame->SetFileName("");
    EXPECT_EQ(position->text(), "");
    EXPECT_EQ(Player().PlayState(), psInactive);
}

// The picture file exists while the handler runs, at the video's 320 by 240 size, and is gone once
// CMSnapshot returns.
TEST_F(FrameMediaplayer, SnapshotHandsOverThePausedPictureAndDeletesItAfterwards)
{
    QString handedOver;
    QSize pictureSize;
    Frame->OnSnapshot = [&](const QString &fileName) {
        handedOver = fileName;
        pictureSize = QImage(fileName).size();
    };
    StartPlaying();
    PauseAfter(500);
    Frame->CMSnapshot();
    ASSERT_FALSE(handedOver.isEmpty());
    EXPECT_EQ(pictureSize, QSize(TestVideoWidth, TestVideoHeight));
    EXPECT_FALSE(QFile::exists(handedOver));
}

// Setting the decoder to VLC before InitPlayer must keep the same player object and its loaded
// file when the frame is already using that engine.
TEST_F(FrameMediaplayer, InitPlayerWithTheSameEngineKeepsTheVideo)
{
    StartPlaying();
    TRWMediaplayerLo *player = Frame->Player();
    Settings.SetDecoder(MediaplayerToInt(mpVLC));
    Frame->InitPlayer();
    EXPECT_EQ(Frame->Player(), player);
    EXPECT_EQ(Frame->FileName(), Video);
    EXPECT_TRUE(Frame->FileFilter().startsWith("Videodatei|"));
}

namespace {

// The bar's controls a user sees, in the frame's coordinates.
QList<QPair<QString, QRect>> VisibleBarControls(const TFrameMediaplayer &pFrame)
{
    // Collects name and rectangle of each visible, named control under the control bar, mapped
    // into the frame's coordinates so rectangles from different parents compare.
    QList<QPair<QString, QRect>> controls;
    const auto *bar = pFrame.findChild<QWidget *>("pnControl");
    for (auto *widget : bar->findChildren<QWidget *>()) {
        // A tool bar directly under the bar is skipped, because its buttons are listed one by one;
        // every other widget counts.
        const bool leaf = widget->parentWidget() != bar || !qobject_cast<QToolBar *>(widget);
        // Names starting with qt_ belong to Qt's own helper widgets and are skipped with unnamed
        // ones.
        if (leaf && widget->isVisible() && !widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            controls.append({widget->objectName(), QRect(widget->mapTo(&pFrame, QPoint(0, 0)), widget->size())});
    }
    return controls;
}

} // namespace

// Shows every control the bar can have at once, then checks three widths, the smallest allowed
// among them.
TEST_F(FrameMediaplayer, PlayerBarKeepsItsControlsApartDownToItsSmallestWidth)
{
    // Everything the bar can show at once: mark and snapshot buttons, rates, position
    // and match clock.
    Frame->SetOnAddTimemark([](QObject *, int) {});
    Frame->OnSnapshot = [](const QString &) {};
    TPeriodArray periods;
    ClearPeriods(periods);
    periods[1].StartPosition = 0;
    periods[1].EndPosition = TestVideoLength;
    Frame->SetPeriods(periods);
    StartPlaying();
    PauseAfter(500);
    auto *clock = Control<QLabel>("lblMatchclock");
    auto *position = Control<QLabel>("lblValPosition");
    ASSERT_TRUE(WaitUntil([&] { return clock->isVisible() && Control<QSlider>("tbPlayRate")->isVisible(); }));
    ASSERT_TRUE(Action("actSnapshot")->isVisible());

    // Lets the newly shown buttons take their room before the minimum width is read.
    QCoreApplication::processEvents(); // the buttons just shown take their room
    const int smallest = Frame->minimumSizeHint().width();
    EXPECT_LE(smallest, 640) << "fits beside the sidebar in the smallest main window";
    // The smallest width, an uneven width just above it, and a wide one.
    for (const int width : {smallest, smallest + 37, 1200}) {
        SCOPED_TRACE(width);
        Frame->resize(width, 382);
        QCoreApplication::processEvents();
        const auto controls = VisibleBarControls(*Frame);
        // Six buttons, the slider and two labels make at least nine controls.
        ASSERT_GE(controls.size(), 9) << "six buttons, slider, position, clock";
        for (int i = 0; i < controls.size(); ++i) {
            // Each control must lie inside the frame and no two may overlap.
            EXPECT_TRUE(Frame->rect().contains(controls[i].second)) << controls[i].first.toStdString();
            for (int j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i].second.intersects(controls[j].second))
                    << controls[i].first.toStdString() << " over " << controls[j].first.toStdString();
        }
        // A label narrower than its size hint would cut its text.
        for (QLabel *label : {position, clock})
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString() << " is cut";
        // When KC_TEST_SHOTS names a folder, a picture of the frame is saved for each width.
        if (const QString folder = qEnvironmentVariable("KC_TEST_SHOTS"); !folder.isEmpty())
            Frame->grab().save(QString("%1/playerbar-%2.png").arg(folder).arg(width));
    }
}

// The 0.01 margin absorbs rounding in the point size that QFontInfo reports.
TEST_F(FrameMediaplayer, NoTextOfTheBarIsSmallerThanTheDesktopsSmallFont)
{
    for (const char *name : {"tbPlayRate", "lblValPosition", "lblMatchclock"})
        EXPECT_GE(QFontInfo(Control<QWidget>(name)->font()).pointSizeF(), SmallFontPointSize() - 0.01) << name;
}
