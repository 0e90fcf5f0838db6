// The settings command of the main window: a change of video engine closes the open
// match and rebuilds the player; everything else leaves the match open.

#include "KCDB.h"
#include "KCMain.h"
#include "KCPlayer.h"
#include "KCSettings.h"
#include "MainWindowTestSupport.h"
#include "PlayerTestSupport.h"
#include "RWDataAccess.h"
#include "RWProgram.h"
#include "RWVLC.h"
#include "RWWMP.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Each test starts with the main window shown and a match open on the test video that is already
// playing, so every check begins from a running match.
class MainWindowSetupTest : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        // If the base set-up failed fatally, opening a window and a match would only add follow-on
        // failures, so set-up stops here.
        if (HasFatalFailure())
            return;
        // MatchOpen compares the window title with this exact text, so the title must stay equal
        // to it whenever no match is open.
        SetApplicationTitle("Kickclock");
        Window = std::make_unique<TFrmMain>();
        Window->show();
        OpenMatch();
    }

    QAction *Action(const char *pName) const { return Window->findChild<QAction *>(pName); }
    TFrameMediaplayer *Frame() const { return Window->findChild<TFrameMediaplayer *>("Mediaplayer"); }
    // A title equal to the application title means no match; any other title counts as an open
    // match.
    bool MatchOpen() const { return Window->windowTitle() != "Kickclock"; }

    void OpenMatch()
    {
        // The answer is queued before the action is triggered, because the match dialog is
        // answered while the action runs and fills every field, including the video to play.
        Dialogs.Ok([this](QDialog &vDialog) {
            vDialog.findChild<QDateEdit *>("edDate")->setDate(QDate(2026, 5, 9));
            SetText(vDialog, "edHometeam", "Bayern");
            SetText(vDialog, "edGuestTeam", "Schalke");
            SetText(vDialog, "edHomeResult", "2");
            SetText(vDialog, "edGuestResult", "1");
            SetText(vDialog, "edVideo", Video);
        });
        Action("actMatchNew")->trigger();
        ASSERT_TRUE(MatchOpen());
        // The wait makes each test start from a playing video, so a changed player later can be
        // told apart from one that never started.
        ASSERT_TRUE(WaitUntil([&] { return Frame()->Player()->PlayState() == psPlaying; }));
    }

    // Chooses the engine in the setup dialog and confirms (or cancels) it.
    void Setup(const QString &pEngine, bool pConfirm)
    {
        // The engine is picked by its visible text; for an unknown text findText gives -1, and
        // QComboBox then shows no selection.
        const auto choose = [pEngine](QDialog &vDialog) {
            auto *decoder = vDialog.findChild<QComboBox *>("edDecoder");
            decoder->setCurrentIndex(decoder->findText(pEngine));
        };
        // A cancelled dialog needs no handler, since none of its fields are read.
        if (pConfirm) {
            Dialogs.Ok(choose);
        } else {
            Dialogs.Cancel();
        }
        Action("actSettings")->trigger();
    }

    // Members are built in this order and destroyed in reverse, so Window goes first while the
    // temporary folder, settings and recorders it uses still exist.
    TTempProgramDir Dir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    TDialogAnswers Dialogs;
    std::unique_ptr<TFrmMain> Window;
};

// qobject_cast gives null for a player of any other class, so only a TRWWMP counts here.
bool IsQtEngine(const TRWMediaplayerLo *pPlayer)
{
    return qobject_cast<const TRWWMP *>(pPlayer) != nullptr;
}

} // namespace

TEST_F(MainWindowSetupTest, OnlyAChangedEngineClosesTheMatchAndRebuildsThePlayer)
{
    // The rows run in order on one fixture and depend on each other: the third row leaves Qt
    // Multimedia chosen, and the fourth switches back from it.
    const struct
    {
        const char *name;
        QString engine;
        bool confirm;
        bool matchOpen;
        int decoder;
        bool qtEngine;
    } cases[] = {
        {"same engine confirmed", "VLC Media Player", true, true, 2, false},
        {"other engine cancelled", "Qt Multimedia", false, true, 2, false},
        {"other engine confirmed", "Qt Multimedia", true, false, 1, true},
        {"back to VLC", "VLC Media Player", true, false, 2, false},
    };
    for (const auto &c : cases) {
        // A row that closed the match leaves none for the next row, so a new one is opened first.
        if (!MatchOpen())
            OpenMatch();
        // The player from before the change is kept to compare pointers: it is expected to be the
        // same object exactly when the match stayed open.
        TRWMediaplayerLo *player = Frame()->Player();
        Setup(c.engine, c.confirm);
        EXPECT_EQ(Dialogs.Shown.last(), "DlgSetup") << c.name;
        EXPECT_EQ(MatchOpen(), c.matchOpen) << c.name;
        EXPECT_EQ(Settings.Decoder(), c.decoder) << c.name;
        EXPECT_EQ(IsQtEngine(Frame()->Player()), c.qtEngine) << c.name;
        EXPECT_EQ(Frame()->Player() == player, c.matchOpen) << c.name;
        EXPECT_EQ(Frame()->FileName(), c.matchOpen ? Video : QString()) << c.name;
    }
    // gtest evaluates the streamed message only on failure, so Requests[0] is read only when at
    // least one message was recorded.
    EXPECT_TRUE(Messages.Requests.isEmpty()) << Messages.Requests[0].Text.toStdString();
}

TEST_F(MainWindowSetupTest, MatchThatCannotBeStoredKeepsItsEngine)
{
    TRWMediaplayerLo *player = Frame()->Player();
    // The answer is queued before AddTimemark, which shows the dialog that asks for the tag text,
    // so the match holds a change that has to be stored.
    Dialogs.Ok([](QDialog &vDialog) { SetText(vDialog, "edText", "Ecke"); }); // a tag to store
    Frame()->AddTimemark();
    MatchDB->DBConnection()->Connection()->Execute("PRAGMA query_only = ON");
    Setup("Qt Multimedia", true);
    EXPECT_TRUE(MatchOpen());
    EXPECT_EQ(Settings.Decoder(), 2) << "the choice that could not be carried out is not kept";
    EXPECT_EQ(Frame()->Player(), player);
    EXPECT_EQ(Frame()->FileName(), Video);
    EXPECT_FALSE(Messages.Requests.isEmpty()) << "the failed store was told";
    // Writes are allowed again on the same connection for whatever uses it after this test.
    MatchDB->DBConnection()->Connection()->Execute("PRAGMA query_only = OFF");
}

TEST_F(MainWindowSetupTest, LookupDialogsOpenFromTheSetupDialog)
{
    // Both lookup actions are triggered from inside the answered setup dialog, so their dialogs
    // open while it is being answered.
    Dialogs.Ok([](QDialog &vDialog) {
        vDialog.findChild<QAction *>("actEditText")->trigger();
        vDialog.findChild<QAction *>("actEditTeams")->trigger();
    });
    Action("actSettings")->trigger();
    // mid keeps only the last three names, because opening the match in SetUp has already added
    // earlier entries.
    EXPECT_EQ(Dialogs.Shown.mid(Dialogs.Shown.size() - 3), QStringList({"DlgSetup", "DlgSituationen", "DlgTeams"}));
    EXPECT_TRUE(MatchOpen());
}
