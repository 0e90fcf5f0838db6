// The main window's work on a match, end to end: real database file, real libvlc on
// a video made by ffmpeg, the real dialogs answered through the dialog seam.

#include "KCDB.h"
#include "KCMain.h"
#include "KCPlayer.h"
#include "KCSettings.h"
#include "KCTreeNodes.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"
#include "MainWindowTestSupport.h"
#include "MatchDBTestSupport.h"
#include "PlayerTestSupport.h"
#include "RWDataAccess.h"
#include "RWProgram.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The defaults describe a 2:1 Bayern–Schalke match without a half-time score; tests override
// single fields by designated initializers.
struct TMatchInput
{
    QString Home = "Bayern";
    QString Guest = "Schalke";
    QString HomeResult = "2";
    QString GuestResult = "1";
    QString HomeInterim = "";
    QString GuestInterim = "";
};

// A fixed date lets the expected captions be built through DateText.
const QDate MatchDate(2026, 5, 9);

// Converts minutes to player milliseconds; for example, 55 gives 3300000.
constexpr int VideoMinutes(int pMinutes)
{
    return pMinutes * 60 * 1000;
}

class MainWindowMatchTest : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        // Only a skipped fixture ends setup early, leaving Window and Bare empty.
        if (IsSkipped())
            return;
        SetApplicationTitle("Kickclock");
        Window = std::make_unique<TFrmMain>();
        Window->show();
        Bare = std::make_unique<TBareConnection>(MatchDatabaseFileName());
    }
    void TearDown() override
    {
        Bare.reset();
        Window.reset();
    }

    QAction *Action(const char *pName) const { return Window->findChild<QAction *>(pName); }
    TFrameMediaplayer *Frame() const { return Window->findChild<TFrameMediaplayer *>("Mediaplayer"); }
    TRWMediaplayerLo &Player() const { return *Frame()->Player(); }
    TVideoTagView *View() const { return Window->findChild<TVideoTagView *>("TreeView"); }
    TVideoTagTreeView *Tree() const { return View()->TreeView(); }
    QTreeWidget *PeriodList() const { return Window->findChild<QTreeWidget *>("lvPeriodTimes"); }

    // The edit-match dialog filled as the user types it, confirmed with OK.
    void AnswerEditMatch(const TMatchInput &pInput, const QString &pVideo)
    {
        // Captured by value because the answer runs later, when the dialog opens. Empty interim
        // fields are typed as empty text.
        Dialogs.Ok([=](QDialog &vDialog) {
            vDialog.findChild<QDateEdit *>("edDate")->setDate(MatchDate);
            SetText(vDialog, "edHometeam", pInput.Home);
            SetText(vDialog, "edGuestTeam", pInput.Guest);
            SetText(vDialog, "edHomeResult", pInput.HomeResult);
            SetText(vDialog, "edGuestResult", pInput.GuestResult);
            SetText(vDialog, "edHomeInterimResult", pInput.HomeInterim);
            SetText(vDialog, "edGuestInterimResult", pInput.GuestInterim);
            SetText(vDialog, "edVideo", pVideo);
        });
    }
    void NewMatch(const TMatchInput &pInput = {}, const QString &pVideo = QString())
    {
        // A null pVideo picks the fixture's video. An empty but non-null string, or a missing
        // path, is typed as given.
        AnswerEditMatch(pInput, pVideo.isNull() ? Video : pVideo);
        Action("actMatchNew")->trigger();
    }
    // The edit-tag dialog: situation, comment and the team at this index (-1: none).
    void AnswerEditTag(const QString &pSituation, const QString &pComment, int pTeam)
    {
        // Index -1 clears the team combo's selection, as QComboBox::setCurrentIndex does.
        Dialogs.Ok([=](QDialog &vDialog) {
            SetText(vDialog, "edText", pSituation);
            SetText(vDialog, "edComment", pComment);
            vDialog.findChild<QComboBox *>("edTeam")->setCurrentIndex(pTeam);
        });
    }
    // Pauses the video at the position and waits until the player is there.
    void SeekTo(int pPosition)
    {
        // Waits for a loaded video that is playing or paused, then pauses and seeks. A position
        // within 200 ms is accepted. The frame is then called directly so its period list and
        // actions follow the new position.
        ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPlaying || Player().PlayState() == psPaused; }));
        Player().Pause();
        ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPaused; }));
        Player().SetPosition(pPosition);
        ASSERT_TRUE(WaitUntil([&] { return qAbs(Player().Position() - pPosition) < 200; })) << Player().Position();
        Frame()->OnPositionChanged(&Player());
    }
    void SelectPeriodRow(int pRow)
    {
        // itemClicked is emitted by hand because setCurrentItem does not emit it, and the window
        // reacts to the click.
        PeriodList()->setCurrentItem(PeriodList()->topLevelItem(pRow));
        emit PeriodList()->itemClicked(PeriodList()->topLevelItem(pRow), 0);
    }
    QStringList PeriodTexts() const
    {
        QStringList texts;
        // Unlike a fixed count, every row is read, so tests compare whole lists.
        for (int row = 0; row < PeriodList()->topLevelItemCount(); ++row)
            texts << PeriodList()->topLevelItem(row)->text(1);
        return texts;
    }
    // The tree as lines "caption" indented by two blanks per level.
    QStringList TreeLines() const
    {
        QStringList lines;
        // The walk is a std::function because a lambda cannot call itself; each level adds two
        // blanks before the caption.
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *pItem, int pLevel) {
            lines << QString(pLevel * 2, ' ') + pItem->text(0);
            for (int i = 0; i < pItem->childCount(); ++i)
                walk(pItem->child(i), pLevel + 1);
        };
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            walk(Tree()->topLevelItem(i), 0);
        return lines;
    }
    TVideoTagTreeNode *TagNode(const QString &pSituation) const
    {
        // Returns the first match in tree order. After a copy, this is the tag under the earlier
        // team.
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
            if (TVideoTagTreeNode *node = AsVideoTagNode(*it); node && node->VideoTag()->Situation() == pSituation)
                return node;
        return nullptr;
    }
    // Top-level items are the teams, home at 0 and guest at 1, as TreeLines shows.
    QTreeWidgetItem *Team(int pIndex) const { return Tree()->topLevelItem(pIndex); }
    QString Caption(const QString &pMatchAndResult) const { return "Kickclock - " + pMatchAndResult; }
    QString DateText() const { return MatchDate.toString("dd.MM.yyyy"); }
    bool ToldUser(const QString &pPart) const
    {
        for (const TMessageRequest &request : Messages.Requests)
            if (request.Text.contains(pPart))
                return true;
        return false;
    }
    // Counts rows through the bare connection, so only stored data is seen.
    int Count(const QString &pTable) const { return Bare->Scalar("SELECT COUNT(*) FROM " + pTable).toInt(); }

    TTempProgramDir Dir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    TDialogAnswers Dialogs;
    std::unique_ptr<TFrmMain> Window;
    std::unique_ptr<TBareConnection> Bare;
};

TEST_F(MainWindowMatchTest, AMatchFromCreationToReopening)
{
    // The half-time score 1:0 shows in parentheses after the final result.
    NewMatch({.HomeInterim = "1", .GuestInterim = "0"});
    ASSERT_EQ(Dialogs.Shown, QStringList({"DlgEditMatch"}));
    EXPECT_EQ(Window->windowTitle(), Caption("Bayern - Schalke " + DateText() + " - 2:1 (1:0)"));
    ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPlaying; })) << "the match's video plays";
    EXPECT_EQ(TreeLines(), QStringList({"Bayern", "Schalke"}));

    // Period marks at player positions.
    SeekTo(2300);
    SelectPeriodRow(0);
    Action("actSetKickclock")->trigger();
    SeekTo(6400);
    SelectPeriodRow(1);
    Action("actSetKickclock")->trigger();
    EXPECT_EQ(PeriodTexts().mid(0, 3), QStringList({"0:00:02", "0:00:06", "--:--:--"}));

    // Tags through the mark button, below the team chosen in the dialog.
    SeekTo(3200);
    AnswerEditTag("Ecke", "kurz", 0);
    Frame()->AddTimemark();
    SeekTo(5100);
    AnswerEditTag("Konter", "", 1);
    Frame()->AddTimemark();
    EXPECT_EQ(TreeLines(),
              QStringList({"Bayern", "  " + TagNode("Ecke")->text(0), "Schalke", "  " + TagNode("Konter")->text(0)}));

    // A category below Bayern; the corner is moved into it, copied to Schalke, edited.
    Tree()->setCurrentItem(Team(0));
    // The new category becomes Bayern's first child. Dropping onto its centre with the corner
    // selected moves the corner into it.
    View()->AddCategoryToSelected();
    QTreeWidgetItem *category = Team(0)->child(0);
    ASSERT_TRUE(AsCategoryNode(category));
    category->setText(0, "Standards");
    Tree()->setCurrentItem(TagNode("Ecke"));
    View()->evTreeDragDrop(Tree()->visualItemRect(category).center(), Qt::NoModifier);
    ASSERT_EQ(TagNode("Ecke")->parent(), category);
    // The copy is made before the edit, so it keeps 'kurz'. TagNode still finds Bayern's corner
    // first, and that one becomes 'lang'.
    View()->OnCopyItem(TagNode("Ecke")->VideoTag(), Team(1));
    Dialogs.Ok([](QDialog &vDialog) { SetText(vDialog, "edComment", "lang"); });
    View()->OnEdit(View(), TagNode("Ecke")->VideoTag());
    EXPECT_EQ(TagNode("Ecke")->VideoTag()->Comment(), "lang");

    // The counter is deleted after the question.
    Messages.QueueAnswers({true});
    View()->OnDelete(View(), TagNode("Konter")->VideoTag());
    EXPECT_EQ(Messages.Requests.last().Text, "Markierung löschen?");
    EXPECT_EQ(TagNode("Konter"), nullptr);
    const QStringList treeBefore = TreeLines();
    const QStringList periodsBefore = PeriodTexts();
    const QString captionBefore = Window->windowTitle();

    Action("actMatchClose")->trigger();
    EXPECT_EQ(Window->windowTitle(), "Kickclock");
    EXPECT_EQ(TreeLines(), QStringList());
    EXPECT_EQ(PeriodTexts().first(), "--:--:--");
    EXPECT_FALSE(Action("actMatchEdit")->isEnabled());

    // The stored rows show PeriodStart2 at -1 for the unset mark and the category at level 1 with
    // no parent. Both corners were set at 3200 ms, which reads 3 after integer division; the copy
    // has no category because it sits straight under Schalke.
    EXPECT_EQ(Bare->Rows("SELECT Name FROM Teams ORDER BY ID"), QStringList({"Bayern", "Schalke"}));
    EXPECT_EQ(Bare->Rows("SELECT Bezeichnung, HeimErgebnis, GastErgebnis, HeimZwischenergebnis, "
                         "GastZwischenergebnis, Videodatei, PeriodStart2 FROM Spiele"),
              QStringList({"Bayern - Schalke 2 1 1 0 " + Video + " -1"}));
    EXPECT_EQ(Bare->Scalar("SELECT (PeriodStart1 / 1000) || ',' || (PeriodEnd1 / 1000) FROM Spiele").toString(), "2,6");
    EXPECT_EQ(Bare->Rows("SELECT Caption, Level, IDParentNode FROM TreeNodes"), QStringList({"Standards 1 NULL"}));
    EXPECT_EQ(Bare->Rows("SELECT t.Situation, t.Kommentar, m.Name, n.Caption, t.Position / 1000 FROM Tags t "
                         "JOIN Teams m ON m.ID = t.IDTeam LEFT JOIN TreeNodes n ON n.ID = t.IDParentNode "
                         "ORDER BY t.ID"),
              QStringList({"Ecke lang Bayern Standards 3", "Ecke kurz Schalke NULL 3"}))
        << "the copy has a record of its own, below the team it was copied to";

    // Reopened, the window shows the match as it was.
    Dialogs.Ok();
    // Ok without a callback accepts the open dialog as shown. The reopened window must match the
    // caption, marks and tree saved before closing.
    Action("actMatchOpen")->trigger();
    EXPECT_EQ(Window->windowTitle(), captionBefore);
    EXPECT_EQ(PeriodTexts(), periodsBefore);
    EXPECT_EQ(TreeLines(), treeBefore);
    EXPECT_TRUE(Action("actMatchEdit")->isEnabled());
}

TEST_F(MainWindowMatchTest, AFailedStoreKeepsTheMatchOpenAndAsksBeforeQuitting)
{
    NewMatch();
    SeekTo(4000);
    AnswerEditTag("Ecke", "", 0);
    Frame()->AddTimemark();
    const QStringList tree = TreeLines();
    MatchDB->DBConnection()->Connection()->Execute("PRAGMA query_only = ON");

    Action("actMatchClose")->trigger();
    EXPECT_TRUE(ToldUser("bleibt mit allen Änderungen geöffnet"));
    EXPECT_EQ(TreeLines(), tree);
    EXPECT_NE(Window->windowTitle(), "Kickclock");
    EXPECT_TRUE(Action("actAddTags")->isEnabled());
    EXPECT_EQ(Count("Tags"), 0);

    // Answering No to the quit question keeps the window and the unsaved tree.
    Messages.QueueAnswers({false});
    EXPECT_FALSE(Window->close()) << "the user keeps the window to save the match";
    EXPECT_TRUE(Messages.Requests.last().Text.contains("trotzdem beenden"));
    EXPECT_EQ(TreeLines(), tree);

    // Once writes are allowed again, closing the window stores the one tag.
    MatchDB->DBConnection()->Connection()->Execute("PRAGMA query_only = OFF");
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(Count("Tags"), 1);
}

TEST_F(MainWindowMatchTest, AMissingVideoOpensTheMatchAndIsToldOnce)
{
    // The path lies in the temporary directory, but no file is ever made there.
    const QString missing = Dir.FilePath("weg.mp4");
    NewMatch({}, missing);
    Action("actMatchClose")->trigger();
    Messages.Requests.clear();

    Dialogs.Ok();
    Action("actMatchOpen")->trigger();
    // Counts the messages naming both the missing path and 'nicht gefunden'; opening must produce
    // exactly one.
    int told = 0;
    for (const TMessageRequest &request : Messages.Requests)
        told += request.Text.contains(missing) && request.Text.contains("nicht gefunden") ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(TreeLines(), QStringList({"Bayern", "Schalke"}));
    EXPECT_TRUE(Action("actMatchEdit")->isEnabled());
}

TEST_F(MainWindowMatchTest, CaptionShowsMatchAndResults)
{
    // Cases three and four show that an empty interim field reads 0 once the other side has one.
    // With both fields empty, the parentheses are left out.
    const struct
    {
        TMatchInput Input;
        QString Expected; // after "Kickclock - "
    } cases[] = {
        {{}, "Bayern - Schalke %1 - 2:1"},
        {{.HomeInterim = "0", .GuestInterim = "0"}, "Bayern - Schalke %1 - 2:1 (0:0)"},
        {{.HomeResult = "0", .GuestResult = "0", .GuestInterim = "0"}, "Bayern - Schalke %1 - 0:0 (0:0)"},
        {{.Home = "A", .Guest = "B", .HomeInterim = "1"}, "A - B %1 - 2:1 (1:0)"},
    };
    EXPECT_EQ(Window->windowTitle(), "Kickclock");
    // Each NewMatch opens a new match, and the caption follows the newest input.
    for (const auto &c : cases) {
        NewMatch(c.Input);
        EXPECT_EQ(Window->windowTitle(), Caption(c.Expected.arg(DateText()))) << c.Expected.toStdString();
    }
    Action("actMatchClose")->trigger();
    EXPECT_EQ(Window->windowTitle(), "Kickclock");
}

TEST_F(MainWindowMatchTest, ActionStatesFollowMatchRowAndMarks)
{
    // The string holds five enabled flags, then the two tool buttons' visibility. For example,
    // '11110 11' means all but deleting a mark is enabled and both buttons show.
    const auto state = [&] {
        QCoreApplication::processEvents(); // the tool bar shows and hides its buttons on its next layout
        QString text;
        for (const char *name :
             {"actMatchClose", "actMatchEdit", "actAddTags", "actSetKickclock", "actDeleteKickclock"})
            text += Action(name)->isEnabled() ? '1' : '0';
        text += ' ';
        for (const char *name : {"tbMatchEdit", "tbAddTags"})
            text += Window->findChild<QToolButton *>(name)->isVisible() ? '1' : '0';
        return text;
    };
    const struct
    {
        const char *Step;
        std::function<void()> Do;
        const char *Expected;
    } steps[] = {
        {"no match", [] {}, "00000 00"},
        {"match open, no row", [&] { NewMatch(); }, "11100 11"},
        {"row 0 selected",
         [&] {
             SeekTo(5000);
             SelectPeriodRow(0);
         },
         "11110 11"},
        {"mark set", [&] { Action("actSetKickclock")->trigger(); }, "11111 11"},
        {"row 1 before the mark",
         [&] {
             SeekTo(4000);
             SelectPeriodRow(1);
         },
         "11100 11"},
        {"row 1 after the mark", [&] { SeekTo(6000); }, "11110 11"},
        {"row 0 mark deleted",
         [&] {
             SelectPeriodRow(0);
             Messages.QueueAnswers({true});
             Action("actDeleteKickclock")->trigger();
         },
         "11110 11"},
        {"match closed", [&] { Action("actMatchClose")->trigger(); }, "00000 00"},
    };
    for (const auto &s : steps) {
        s.Do();
        EXPECT_EQ(state(), s.Expected) << s.Step;
    }
    // The separator beside the edit buttons stays hidden through all steps.
    EXPECT_FALSE(Window->findChild<QAction *>("tbEditSep")->isVisible());
}

TEST_F(MainWindowMatchTest, PlayingATagPlaysLeadInAndRunOut)
{
    // With a 1 s lead-in and a 2 s run-out, the tag at 4000 ms gives one bookmark starting near
    // 3000 ms that is 3000 ms long, ending at 6000 ms.
    Settings.SetVorlaufzeit(1);
    Settings.SetNachlaufzeit(2);
    NewMatch();
    SeekTo(4000);
    AnswerEditTag("Ecke", "", 0);
    Frame()->AddTimemark();
    View()->OnPlay(View(), TagNode("Ecke"));
    ASSERT_EQ(Player().Bookmarks().Count(), 1);
    EXPECT_NEAR(Player().Bookmarks().Items(0).Position(), 3000, 200);
    EXPECT_EQ(Player().Bookmarks().Items(0).Length(), 3000);
    ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPlaying; }));
    // Playback first starts, then pauses at the run-out's end.
    ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPaused; }));
    // The player notices the end on its 500 ms tick, so it may stop a little later.
    EXPECT_GE(Player().Position(), 5800) << "plays to the end of the run-out";
    EXPECT_LT(Player().Position(), 7000) << "stops at the end of the run-out";
}

// After Stop or the end of the video, a tag and a period mark still play from their place.
TEST_F(MainWindowMatchTest, TagsAndPeriodMarksPlayFromTheirPlaceAfterStopAndAfterTheEnd)
{
    // A 1 s lead-in and run-out around the tag at 5000 ms give playback from 4000 to 6000 ms. The
    // first-half mark is also at 5000 ms.
    Settings.SetVorlaufzeit(1);
    Settings.SetNachlaufzeit(1);
    NewMatch();
    SeekTo(5000);
    AnswerEditTag("Ecke", "", 0);
    Frame()->AddTimemark();
    SelectPeriodRow(0);
    Action("actSetKickclock")->trigger(); // the first half starts at 5 s
    QList<int> reported;
    // The frame's own handler is captured by value and called after recording, so the frame still
    // sees every position.
    Player().OnPositionChange = [&, frameHandler = Player().OnPositionChange](QObject *pSender) {
        reported.append(Player().Position());
        frameHandler(pSender);
    };
    const struct
    {
        const char *Name;
        std::function<void()> Standstill;
    } cases[] = {{"after Stop", [&] { Player().Stop(); }}, {"after the end", [&] { Player().SetPosition(9500); }}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Player().Play();
        ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPlaying; }));
        c.Standstill();
        ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psStopped; }));

        reported.clear();
        View()->OnPlay(View(), TagNode("Ecke"));
        ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPaused; })) << "stops at the run-out";
        ASSERT_FALSE(reported.isEmpty());
        // The smallest report shows where playback began; 3500 leaves 500 ms below the 4000 ms
        // lead-in start.
        EXPECT_GE(*std::min_element(reported.begin(), reported.end()), 3500) << "from the lead-in, not from 0:00";
        EXPECT_GE(Player().Position(), 5800);
        EXPECT_LT(Player().Position(), 7000);

        Player().Stop();
        ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psStopped; }));
        reported.clear();
        emit PeriodList()->itemDoubleClicked(PeriodList()->topLevelItem(0), 0);
        // Two reports are awaited before the minimum is taken, with 500 ms slack below the 5000 ms
        // mark.
        ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPlaying && reported.size() >= 2; }));
        EXPECT_GE(*std::min_element(reported.begin(), reported.end()), 4500) << "from the period mark";
    }
}

// A 57-minute video, tiny and at one frame a second; empty when ffmpeg failed.
QString MakeLongVideo(const QTemporaryDir &pFolder)
{
    // testsrc makes 3420 s (57 minutes) of 64x48 frames at one per second, with a keyframe every 5
    // frames. ffmpeg gets up to 120 s to finish.
    const QString path = pFolder.filePath("lang.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"),
                 {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=3420:size=64x48:rate=1", "-g", "5",
                  "-pix_fmt", "yuv420p", path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0 ? path : QString();
}

TEST_F(MainWindowMatchTest, TheSecondHalfCannotStartBeforeTheFirstEnded)
{
    // The folder, and the video in it, are removed when the test ends.
    const QTemporaryDir folder;
    const QString longVideo = MakeLongVideo(folder);
    ASSERT_FALSE(longVideo.isEmpty());
    NewMatch({}, longVideo);
    // Row 1 takes the first half's end at 55 minutes.
    SeekTo(VideoMinutes(55));
    SelectPeriodRow(1);
    Action("actSetKickclock")->trigger();
    ASSERT_EQ(PeriodTexts()[1], "0:55:00");

    // At 50 minutes, row 2's mark would precede row 1's end, so the action is disabled and
    // triggering it anyway sets nothing.
    SeekTo(VideoMinutes(50));
    SelectPeriodRow(2);
    EXPECT_FALSE(Action("actSetKickclock")->isEnabled());
    Action("actSetKickclock")->trigger();
    EXPECT_EQ(PeriodTexts()[2], "--:--:--") << "the command changes nothing either";

    // A start equal to the end is allowed; the mark is then set at 56 minutes.
    SeekTo(VideoMinutes(55));
    EXPECT_TRUE(Action("actSetKickclock")->isEnabled());
    SeekTo(VideoMinutes(56));
    Action("actSetKickclock")->trigger();
    EXPECT_EQ(PeriodTexts()[2], "0:56:00");

    // A double click on a set mark plays from there; one on an unset row moves nothing.
    SelectPeriodRow(1);
    emit PeriodList()->itemDoubleClicked(PeriodList()->topLevelItem(1), 0);
    ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPlaying; }));
    EXPECT_NEAR(Player().Position(), VideoMinutes(55), 3000);
    // Row 4 is unset, so double-clicking it leaves the player near 10 minutes.
    SeekTo(VideoMinutes(10));
    SelectPeriodRow(4);
    emit PeriodList()->itemDoubleClicked(PeriodList()->topLevelItem(4), 0);
    EXPECT_NEAR(Player().Position(), VideoMinutes(10), 1000);

    // Deleting the end of the first half frees the range for the start of the second.
    SelectPeriodRow(1);
    Messages.QueueAnswers({true});
    // With row 1's end deleted after a Yes, row 2 can be set even at 10 minutes.
    Action("actDeleteKickclock")->trigger();
    EXPECT_EQ(PeriodTexts()[1], "--:--:--");
    SelectPeriodRow(2);
    EXPECT_TRUE(Action("actSetKickclock")->isEnabled());
}

// Ctrl+Del removes a period mark in the period list and deletes a tag in the tree: with
// both commands enabled, the focused list decides, and each asks first.
TEST_F(MainWindowMatchTest, CtrlDelActsOnTheFocusedListOnly)
{
    // A period mark and a tag at 4000 ms make both delete commands enabled at once.
    NewMatch();
    SeekTo(4000);
    SelectPeriodRow(0);
    Action("actSetKickclock")->trigger();
    AnswerEditTag("Ecke", "", 0);
    Frame()->AddTimemark();
    ASSERT_EQ(PeriodTexts()[0], "0:00:04");
    ASSERT_NE(TagNode("Ecke"), nullptr);
    QAction *deleteTag = View()->findChild<QAction *>("actDelete");
    ASSERT_TRUE(Action("actDeleteKickclock")->isEnabled());
    ASSERT_TRUE(deleteTag->isEnabled() && deleteTag->isVisible()) << "the new tag is selected";
    // Key clicks reach a list only when its window is active and the list has focus.
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    const auto pressCtrlDel = [](QWidget *pList) {
        pList->setFocus();
        ASSERT_TRUE(WaitUntil([&] { return pList->hasFocus(); }));
        QTest::keyClick(pList, Qt::Key_Delete, Qt::ControlModifier);
    };

    Messages.Requests.clear();
    // In the period list, No leaves the mark; the one question names the mark.
    Messages.QueueAnswers({false});
    pressCtrlDel(PeriodList());
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests[0].Kind, TMessageKind::Question);
    EXPECT_EQ(Messages.Requests[0].Text, "Markierung \"Start 1. Halbzeit\" entfernen?");
    EXPECT_EQ(PeriodTexts()[0], "0:00:04") << "answered No";

    // Yes in the tree deletes only the tag.
    Messages.QueueAnswers({true});
    pressCtrlDel(Tree());
    ASSERT_EQ(Messages.Requests.size(), 2);
    EXPECT_EQ(Messages.Requests[1].Text, "Markierung löschen?");
    EXPECT_EQ(TagNode("Ecke"), nullptr);
    EXPECT_EQ(PeriodTexts()[0], "0:00:04") << "the tree's key leaves the period list alone";

    // Yes in the period list clears row 0.
    Messages.QueueAnswers({true});
    pressCtrlDel(PeriodList());
    ASSERT_EQ(Messages.Requests.size(), 3);
    EXPECT_EQ(PeriodTexts()[0], "--:--:--");
}

// The sidebar's default width shows a tag below a category of its team whole.
TEST_F(MainWindowMatchTest, TheDefaultSidebarShowsATypicalTagLabelWhole)
{
    NewMatch();
    // Builds Bayern, then Standards, then the tag, the depth the width check needs.
    Tree()->setCurrentItem(Team(0));
    View()->AddCategoryToSelected();
    QTreeWidgetItem *category = Team(0)->child(0);
    category->setText(0, "Standards");
    SeekTo(4000);
    AnswerEditTag("Ecke", "kurz ausgeführt", 0);
    Frame()->AddTimemark();
    Tree()->setCurrentItem(TagNode("Ecke"));
    View()->evTreeDragDrop(Tree()->visualItemRect(category).center(), Qt::NoModifier);
    TVideoTagTreeNode *tag = TagNode("Ecke");
    ASSERT_EQ(tag->parent(), category);
    ASSERT_TRUE(tag->text(0).endsWith("Ecke – kurz ausgeführt")) << tag->text(0).toStdString();
    QCoreApplication::processEvents();

    // The delegate's hint is measured with an icon slot, using the tree's icon size or 16 by 16.
    QStyleOptionViewItem option;
    option.initFrom(Tree());
    option.features |= QStyleOptionViewItem::HasDecoration;
    option.decorationSize = Tree()->iconSize().isValid() ? Tree()->iconSize() : QSize(16, 16);
    // The label of the example is a little longer than this one's.
    const int extra = Tree()->fontMetrics().horizontalAdvance("45:50*")
                      - Tree()->fontMetrics().horizontalAdvance(tag->text(0).section(' ', 0, 0));
    const QModelIndex index = Tree()->indexFromItem(tag);
    // The row's left edge, which includes indentation, plus its hinted width must fit the
    // viewport.
    const int needed = Tree()->visualRect(index).left() + Tree()->itemDelegate()->sizeHint(option, index).width();
    EXPECT_LE(needed + qMax(0, extra), Tree()->viewport()->width());
}

TEST_F(MainWindowMatchTest, CancellingTheOpenDialogLeavesNoMatch)
{
    // Cancelling the open dialog leaves no match shown, yet the match created before keeps its row
    // in Spiele.
    NewMatch();
    Dialogs.Cancel();
    Action("actMatchOpen")->trigger();
    EXPECT_EQ(Window->windowTitle(), "Kickclock");
    EXPECT_EQ(TreeLines(), QStringList());
    EXPECT_EQ(Frame()->FileName(), "");
    EXPECT_EQ(PeriodTexts().first(), "--:--:--");
    EXPECT_EQ(Count("Spiele"), 1);
}

} // namespace
