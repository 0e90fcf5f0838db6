// The edit-match dialog: the validity rule, lenient numbers, the video source and
// how a chosen video or DVD folder is stored.
#include "DialogsTestSupport.h"
#include "KCClasses.h"
#include "KCDlgEditMatch.h"
#include "KCVideoSource.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(EditMatchRuleTest, ValidOnlyWithBothTeamsAndWholeNumberResults)
{
    const struct
    {
        const char *home, *guest, *homeResult, *guestResult;
        bool valid;
    } cases[] = {
        {"Hertha", "Union", "2", "0", true},    {"Hertha", "Union", " 2 ", "0", true},
        {"Hertha", "Union", "2", "x", false},   {"Hertha", "Union", "2", "", false},
        {"Hertha", "Union", "2", "1.5", false}, {"  ", "Union", "2", "0", false},
        {"Hertha", "", "2", "0", false},        {"Hertha", "Union", "-1", "0", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchInputValid(c.home, c.guest, c.homeResult, c.guestResult), c.valid)
            << c.home << "/" << c.guest << " " << c.homeResult << ":" << c.guestResult;
}

TEST(EditMatchRuleTest, NumbersAreReadLeniently)
{
    const struct
    {
        const char *text;
        int value;
    } cases[] = {{"3", 3}, {" 12 ", 12}, {"", 0}, {"x", 0}, {"1.5", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(LenientInt(c.text), c.value) << c.text;
}

TEST(VideoSourceTest, StoredRelativeInsideTheVideoFolderElseAbsolute)
{
    const struct
    {
        const char *chosen;
        const char *stored;
    } cases[] = {
        {"/videos/Spiel1.mp4", "Spiel1.mp4"},
        {"/videos/Saison 24/Spiel1.mp4", "Saison 24/Spiel1.mp4"},
        {"/videos/DVD1", "DVD1"},
        {"/anderswo/Spiel1.mp4", "/anderswo/Spiel1.mp4"},
        {"/videos2/DVD1", "/videos2/DVD1"},
        {"/videos", "/videos"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StoredVideoName(c.chosen, "/videos/"), c.stored) << c.chosen;
}

TEST(VideoSourceTest, FilterStartsWithAllFilesAndPreselectsTheVideoTypes)
{
    EXPECT_EQ(VideoFileFilter(""), "Alle Dateien (*)");
    EXPECT_EQ(VideoFileSelectedFilter(""), "");
    EXPECT_EQ(VideoFileFilter(" Videos|*.mp4;*.avi "), "Alle Dateien (*);;Videos (*.mp4 *.avi)");
    EXPECT_EQ(VideoFileSelectedFilter("Videos|*.mp4;*.avi"), "Videos (*.mp4 *.avi)");
}

class EditMatchTest : public DialogsTest
{
protected:
    template <class T>
    T *Child(TDlgEditMatch &pDialog, const char *pName)
    {
        T *child = pDialog.findChild<T *>(pName);
        EXPECT_NE(child, nullptr) << pName;
        return child;
    }

    TMatch DVDMatch()
    {
        TMatch match;
        match.SetDate(QDate(2019, 8, 15));
        match.SetHomeTeam("Hertha");
        match.SetGuestTeam("Union");
        match.SetHomeResult(2);
        match.SetGuestResult(1);
        match.SetHomeInterimResult(-1);
        match.SetGuestInterimResult(1);
        match.SetFileName("DVD1");
        match.SetVideoType(vtDVD);
        return match;
    }
};

TEST_F(EditMatchTest, ClearShowsTodayEmptyTextsAndVideoSource)
{
    TDlgEditMatch dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Spieldaten");
    EXPECT_EQ(Child<QComboBox>(dialog, "edHometeam")->count(), 3) << "all teams";
    EXPECT_EQ(Child<QComboBox>(dialog, "edHometeam")->itemText(0), "Bayern") << "sorted by name";
    const TMatch handedIn = DVDMatch();
    dialog.SetMatch(&handedIn);
    dialog.Clear();
    EXPECT_EQ(Child<QDateEdit>(dialog, "edDate")->date(), QDate::currentDate());
    EXPECT_EQ(Child<QComboBox>(dialog, "edHometeam")->currentText(), "");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edHomeResult")->text(), "");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edVideo")->text(), "");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "rbVideo")->isChecked());
    EXPECT_EQ(dialog.Videotype(), vtVideo);
    EXPECT_FALSE(Child<QAction>(dialog, "actOK")->isEnabled());
}

TEST_F(EditMatchTest, TheDateTakesAWholeTypedDate)
{
    TDlgEditMatch dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *date = Child<QDateEdit>(dialog, "edDate");
    const struct
    {
        const char *Typed;
        bool OverAll; // else from the day on
        bool Leave;   // Tab after typing
        QDate Expected;
    } cases[] = {
        {"15.09.2025", true, false, QDate(2025, 9, 15)}, {"15.09.2025", false, false, QDate(2025, 9, 15)},
        {"15092025", true, false, QDate(2025, 9, 15)},   {"1.9.25", true, true, QDate(2025, 9, 1)},
        {"16", false, true, QDate(2026, 12, 16)},        {"3.4.", true, true, QDate(2026, 4, 3)},
        {"31.02.2025", true, true, QDate(2026, 12, 13)}, {"99", true, true, QDate(2026, 12, 13)},
    };
    for (const auto &c : cases) {
        date->setDate(QDate(2026, 12, 13));
        date->setFocus();
        if (c.OverAll)
            date->findChild<QLineEdit *>()->selectAll();
        else
            date->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(date, c.Typed);
        if (c.Leave)
            QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(date->date(), c.Expected) << c.Typed;
        EXPECT_EQ(date->text(), c.Expected.toString("dd.MM.yyyy")) << c.Typed;
    }
    TMatch match;
    dialog.GetMatch(&match);
    EXPECT_EQ(match.Date(), QDate(2026, 12, 13));
}

TEST_F(EditMatchTest, OkFollowsTheRuleWhileTyping)
{
    TDlgEditMatch dialog(nullptr);
    auto *ok = Child<QAction>(dialog, "actOK");
    Child<QComboBox>(dialog, "edHometeam")->setEditText("Hertha");
    Child<QLineEdit>(dialog, "edHomeResult")->setText("2");
    Child<QLineEdit>(dialog, "edGuestResult")->setText("x");
    Child<QComboBox>(dialog, "edGuestTeam")->setEditText("Neu");
    EXPECT_FALSE(ok->isEnabled());
    Child<QLineEdit>(dialog, "edGuestResult")->setText("0");
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(EditMatchTest, GetMatchCopiesTheFieldsBack)
{
    TDlgEditMatch dialog(nullptr);
    const TMatch handedIn = DVDMatch();
    dialog.SetMatch(&handedIn);
    EXPECT_EQ(Child<QLineEdit>(dialog, "edHomeInterimResult")->text(), "");
    EXPECT_EQ(Child<QLineEdit>(dialog, "edGuestInterimResult")->text(), "1");
    Child<QComboBox>(dialog, "edHometeam")->setEditText("bayern");
    Child<QLineEdit>(dialog, "edGuestInterimResult")->setText("x");

    TMatch result;
    result.SetIDGuestTeam(7);
    dialog.GetMatch(&result);
    EXPECT_EQ(result.Date(), QDate(2019, 8, 15));
    EXPECT_EQ(result.HomeTeam(), "bayern");
    EXPECT_EQ(result.IDHomeTeam().toInt(), 3) << "the list entry named so";
    EXPECT_EQ(result.IDGuestTeam().toInt(), 2);
    EXPECT_EQ(result.HomeResult(), 2);
    EXPECT_EQ(result.HomeInterimResult(), -1);
    EXPECT_EQ(result.GuestInterimResult(), 0);
    EXPECT_EQ(result.FileName(), "DVD1");
    EXPECT_EQ(result.VideoType(), int(vtDVD));
}

// A team picked from the list and then overwritten with a new name must not keep
// the picked team's ident, or the match would be stored with the wrong team.
TEST_F(EditMatchTest, TypedNewTeamDropsAnIdentPickedBefore)
{
    TDlgEditMatch dialog(nullptr);
    auto *home = Child<QComboBox>(dialog, "edHometeam");
    TMatch match;
    home->setCurrentIndex(0);
    dialog.GetMatch(&match);
    EXPECT_EQ(match.IDHomeTeam().toInt(), 3);
    home->setEditText("Neuer Verein");
    dialog.GetMatch(&match);
    EXPECT_TRUE(match.IDHomeTeam().isNull());

    match.SetIDHomeTeam(1);
    dialog.SetTeamsEnabled(false);
    dialog.GetMatch(&match);
    EXPECT_EQ(match.IDHomeTeam().toInt(), 1) << "locked teams keep their ident";
}

TEST_F(EditMatchTest, SwitchingTheSourceRestoresTheNameItWasHandedInWith)
{
    TDlgEditMatch dialog(nullptr);
    const TMatch handedIn = DVDMatch();
    dialog.SetMatch(&handedIn);
    auto *video = Child<QLineEdit>(dialog, "edVideo");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "rbDVD")->isChecked());
    EXPECT_EQ(video->text(), "DVD1");
    EXPECT_TRUE(video->isReadOnly());

    Child<QRadioButton>(dialog, "rbVideo")->setChecked(true);
    EXPECT_EQ(video->text(), "");
    EXPECT_FALSE(video->isReadOnly());
    Child<QRadioButton>(dialog, "rbDVD")->setChecked(true);
    EXPECT_EQ(video->text(), "DVD1");
    EXPECT_TRUE(video->isReadOnly());
}

TEST_F(EditMatchTest, ChosenVideoOrFolderIsStoredSoItIsFoundAgain)
{
    QTemporaryDir elsewhere;
    const QString videoPath = FSettings.VideoPath();
    const struct
    {
        TVideotype type;
        QString chosen;
        QString stored;
    } cases[] = {
        {vtVideo, videoPath + "/Spiel1.mp4", "Spiel1.mp4"},
        {vtVideo, elsewhere.filePath("Spiel2.mp4"), elsewhere.filePath("Spiel2.mp4")},
        {vtDVD, videoPath + "/DVD1", "DVD1"},
        {vtDVD, elsewhere.filePath("DVD2"), elsewhere.filePath("DVD2")},
    };
    for (const auto &c : cases) {
        TDialogRecorder dialogs;
        (c.type == vtDVD ? dialogs.FolderNames : dialogs.FileNames).append(c.chosen);
        TDlgEditMatch dialog(nullptr);
        dialog.SetVideoFilter("Videos|*.mp4");
        dialog.SetVideotype(c.type);
        Child<QToolButton>(dialog, "btnVideoSelect")->click();
        const QString stored = Child<QLineEdit>(dialog, "edVideo")->text();
        EXPECT_EQ(stored, c.stored) << c.chosen.toStdString();
        EXPECT_EQ(FSettings.BuildFileName(stored), QDir::cleanPath(c.chosen)) << c.chosen.toStdString();
        if (c.type == vtVideo) {
            ASSERT_EQ(dialogs.FileRequests.size(), 1);
            EXPECT_EQ(dialogs.FileRequests[0].Filter, "Alle Dateien (*);;Videos (*.mp4)");
            EXPECT_EQ(dialogs.FileRequests[0].SelectedFilter, "Videos (*.mp4)");
        }
    }
}

} // namespace
