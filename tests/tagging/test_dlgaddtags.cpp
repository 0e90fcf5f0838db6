// The add-tags dialog driven offscreen: typing, deleting, cancelling, the keys,
// importing the companion app's file and exporting the open match.

#include "KCDlgAddTags.h"
#include "KCMatch.h"
#include "KCSettings.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

TEST(FormatKickclockText, PadsMinutesAndSecondsAndReadsDigitsTypedOverTheColon)
{
    // Each case gives the text as the masked field holds it, the padded text shown, and the
    // milliseconds it means. For example, 12:5 is 12 minutes and 5 seconds, 725000 ms.
    const struct
    {
        const char *Typed;
        const char *Shown;
        int Ms;
        bool OverColon = false; // digits typed without a colon
    } cases[] = {
        {"12:5", "012:05", 725000},
        {"  5: 3", "005:03", 303000},
        {"::", "000:00", 0},
        {"   :  ", "000:00", 0},
        {"", "000:00", 0},
        {"ab:cd", "0ab:cd", 0},
        {"7", "007:00", 420000},
        {"1:2:3", "000:00", 0},
        {"1::2", "001:02", 62000},
        {"12:75", "012:75", 795000},
        // The mask moves on over the colon: typing 1230 gives "123:0", meant as 12:30.
        {"123:0", "012:30", 750000, true},
        {"120:5 ", "012:05", 725000, true},
        {"123:0", "123:00", 7380000}, // the colon typed: 123 minutes
        {"45 :  ", "045:00", 2700000, true},
        {"123:05", "123:05", 7385000, true},
    };
    for (const auto &c : cases) {
        // With OverColon, a last minute digit meant for the seconds is moved over: 123:0 becomes
        // 12:30. A full two-digit second such as 123:05 keeps the minutes as typed.
        const QString shown = FormatKickclockText(c.Typed, c.OverColon);
        EXPECT_EQ(shown, c.Shown) << c.Typed;
        // 12:75 gives 12 times 60 plus 75 seconds, 795000 ms, and text with letters reads as 0.
        EXPECT_EQ(KickclockOfText(shown), c.Ms) << c.Typed << ": seconds above 59 count as they are";
    }
}

class DlgAddTagsTest : public ::testing::Test
{
protected:
    // Home team 11 and guest 12 are set before the handler is handed to the dialog, so the team
    // combo lists both names in that order.
    DlgAddTagsTest()
    {
        TMatch &match = Handler.Match();
        match.SetIDHomeTeam(11);
        match.SetHomeTeam("Bayern");
        match.SetIDGuestTeam(12);
        match.SetGuestTeam("Schalke");
        Dialog.SetMatch(&Handler);
    }

    template <typename T = QWidget>
    T *Child(const char *pName) const
    {
        T *child = Dialog.findChild<T *>(QLatin1String(pName));
        EXPECT_TRUE(child) << pName;
        return child;
    }
    QAction *Action(const char *pName) const { return Child<QAction>(pName); }
    QTreeWidget *List() const { return Child<QTreeWidget>("ListView"); }
    // The four column texts of a top-level row: position, match minute, situation and team.
    QStringList Row(int pRow) const
    {
        QStringList texts;
        for (int column = 0; column < 4; ++column)
            texts << List()->topLevelItem(pRow)->text(column);
        return texts;
    }
    // Fills the input row as the user types it; team -1 selects none.
    void Enter(const QString &pTime, const QString &pSituation, int pTeam)
    {
        // Selecting everything first makes the typed keys replace the field's previous content
        // instead of being inserted into it.
        auto *time = Child<QLineEdit>("edKickclock");
        time->setFocus();
        time->selectAll();
        // keyClicks sends real key events, so the input mask acts as it would for a user. The two
        // combo boxes are set directly.
        QTest::keyClicks(time, pTime);
        Child<QComboBox>("edText")->setEditText(pSituation);
        Child<QComboBox>("edTeam")->setCurrentIndex(pTeam);
    }
    // Triggers the action even for incomplete input; whether a row is added is up to the dialog.
    void Add(const QString &pTime, const QString &pSituation, int pTeam)
    {
        Enter(pTime, pSituation, pTeam);
        Action("actAdd")->trigger();
    }
    // Writes the bytes unchanged into the program folder, so import tests control the content and
    // line endings.
    QString WriteFile(const QByteArray &pContent)
    {
        const QString path = ProgramDir.FilePath("import.tl");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
        return path;
    }

    // The folder, settings and recorders are declared before the handler and dialog, so they exist
    // first and the dialog is destroyed before them.
    TTempProgramDir ProgramDir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    TDialogRecorder Dialogs;
    TMatchHandler Handler;
    TDlgAddKickclocks Dialog;
};

TEST_F(DlgAddTagsTest, ShowsItsDesignedCaptionsAndStartsInTheTimeField)
{
    // The dialog is shown and exposed so the focus checks are real. The size of 546 by 437 and the
    // column width of 178 are fixed by the test.
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    EXPECT_EQ(Dialog.windowTitle(), "Markierungen");
    EXPECT_EQ(Child<QLabel>("TitlePanel")->text(), "Markierungen hinzufügen");
    EXPECT_EQ(Dialog.size(), QSize(546, 437));
    EXPECT_EQ(QApplication::focusWidget(), Child<QLineEdit>("edKickclock"));
    // The mask allows three minute digits and two second digits around a fixed colon.
    EXPECT_EQ(Child<QLineEdit>("edKickclock")->inputMask(), "000:00");
    const struct
    {
        const char *Name, *Caption;
        QKeySequence Shortcut;
    } actions[] = {
        {"actAdd", "Hinzufügen", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"actDelete", "Löschen", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"actImport", "Import", {}},
        {"actExport", "Export", {}},
        {"actOK", "OK", {}},
        {"actCancel", "Abbrechen", {}},
    };
    for (const auto &a : actions) {
        EXPECT_EQ(Action(a.Name)->text(), a.Caption);
        EXPECT_EQ(Action(a.Name)->shortcut(), a.Shortcut) << a.Name;
    }
    EXPECT_EQ(Action("actAdd")->toolTip(), "Hinzufügen");
    EXPECT_EQ(Child<QPushButton>("btnDelete")->toolTip(), "Löschen");
    QTreeWidgetItem *header = List()->headerItem();
    EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2), header->text(3)}),
              QStringList({"Position", "Spielminute", "Situation", "Team"}));
    EXPECT_EQ(List()->columnWidth(2), 178);
    auto *team = Child<QComboBox>("edTeam");
    ASSERT_EQ(team->count(), 2);
    EXPECT_EQ(team->itemText(0), "Bayern");
    EXPECT_EQ(team->itemText(1), "Schalke");
    // No team is preselected, so an entry made without choosing a team counts as incomplete.
    EXPECT_EQ(team->currentIndex(), -1);
}

TEST_F(DlgAddTagsTest, AddsTypedTagsAndKeepsIncompleteInput)
{
    EXPECT_FALSE(Action("actOK")->isEnabled()) << "OK waits for the first tag";
    const struct
    {
        const char *Name;
        const char *Situation;
        int Team;
    } incomplete[] = {{"no situation", "  ", 0}, {"no team", "Ecke", -1}};
    for (const auto &c : incomplete) {
        Add("12:5", c.Situation, c.Team);
        EXPECT_EQ(List()->topLevelItemCount(), 0) << c.Name;
        EXPECT_EQ(Child<QLineEdit>("edKickclock")->text(), "012:05") << c.Name << ": the input stays";
        EXPECT_EQ(Child<QComboBox>("edText")->currentText(), c.Situation) << c.Name;
    }

    // Team index 1 is the guest, so the tag keeps id 12. The empty time is shown as 000:00 and
    // gives a tag without a time rather than minute zero.
    Add("12:5", "Ecke", 1);
    Add("", "Anstoß", 0);
    ASSERT_EQ(Dialog.Tags().Count(), 2);
    EXPECT_EQ(Row(0), QStringList({"--:--:--", "12:05", "Ecke", "Schalke"})) << "the match minute, no position";
    const TVideoTag &corner = *Dialog.Tags().Items(0);
    EXPECT_EQ(corner.PositionType(), ptKickclock);
    EXPECT_EQ(corner.Kickclock(), 725000);
    EXPECT_EQ(corner.IDTeam(), QVariant(12));
    EXPECT_FALSE(corner.AutoCreateCategory());
    EXPECT_EQ(Dialog.Tags().Items(1)->Kickclock(), TimeNotSet) << "000:00 gives a tag without time";
    EXPECT_TRUE(Action("actOK")->isEnabled());
    EXPECT_TRUE(Child<QComboBox>("edText")->currentText().isEmpty()) << "the entry is cleared";
    EXPECT_EQ(Child<QComboBox>("edTeam")->currentIndex(), -1);
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "not shown: no focus yet";
}

TEST_F(DlgAddTagsTest, LeavingTheTimeFieldFormatsIt)
{
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    auto *time = Child<QLineEdit>("edKickclock");
    time->setFocus();
    QTest::keyClicks(time, "12:5");
    Child<QComboBox>("edText")->setFocus();
    EXPECT_EQ(time->text(), "012:05");
    time->setFocus();
    time->clear();
    Child<QComboBox>("edText")->setFocus();
    EXPECT_EQ(time->text(), "000:00") << "an untouched field";
}

TEST_F(DlgAddTagsTest, DeletesTheSelectedRowWithItsTag)
{
    Add("1:00", "Ecke", 0);
    Add("2:00", "Foul", 1);
    Add("3:00", "Tor", 0);
    // Delete is enabled only while a row is current. Deleting the middle row also removes its tag,
    // so the list and the tag order stay in step.
    EXPECT_FALSE(Action("actDelete")->isEnabled()) << "nothing selected";
    List()->setCurrentItem(List()->topLevelItem(1));
    ASSERT_TRUE(Action("actDelete")->isEnabled());
    Action("actDelete")->trigger();
    ASSERT_EQ(Dialog.Tags().Count(), 2);
    EXPECT_EQ(Dialog.Tags().Items(1)->Situation(), "Tor");
    EXPECT_EQ(Row(1)[2], "Tor");
    // Deleting until the list is empty disables Delete and OK again.
    while (List()->topLevelItemCount() > 0) {
        List()->setCurrentItem(List()->topLevelItem(0));
        Action("actDelete")->trigger();
    }
    EXPECT_EQ(Dialog.Tags().Count(), 0);
    EXPECT_FALSE(Action("actDelete")->isEnabled());
    EXPECT_FALSE(Action("actOK")->isEnabled());
}

TEST_F(DlgAddTagsTest, CancelAsksOnlyWhenThereAreEntries)
{
    // Each way uses a fresh dialog. With an entry, the first cancel is answered No and the dialog
    // stays open; the second is answered Yes and the dialog closes rejected, so two questions are
    // asked in all. Without entries the dialog closes at once.
    const struct
    {
        const char *Name;
        bool Entry;
        std::function<void(TDlgAddKickclocks &)> Cancel;
    } ways[] = {
        {"button", true, [](TDlgAddKickclocks &d) { d.findChild<QPushButton *>("btnCancel")->click(); }},
        {"Esc", true, [](TDlgAddKickclocks &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"button, no entries", false, [](TDlgAddKickclocks &d) { d.findChild<QPushButton *>("btnCancel")->click(); }},
    };
    for (const auto &way : ways) {
        TDlgAddKickclocks dialog;
        dialog.SetMatch(&Handler);
        if (way.Entry) {
            dialog.findChild<QLineEdit *>("edKickclock")->setText("001:00");
            dialog.findChild<QComboBox *>("edText")->setEditText("Ecke");
            dialog.findChild<QComboBox *>("edTeam")->setCurrentIndex(0);
            dialog.CMAdd();
        }
        dialog.show();
        Messages.Requests.clear();
        // The queued false is the No answer to the discard question.
        Messages.QueueAnswers({false});
        way.Cancel(dialog);
        if (way.Entry) {
            ASSERT_EQ(Messages.Requests.size(), 1) << way.Name;
            EXPECT_EQ(Messages.Requests[0].Text, "Alle Eingaben verwerfen?");
            EXPECT_EQ(Messages.Requests[0].Kind, TMessageKind::Question);
            EXPECT_TRUE(dialog.isVisible()) << way.Name << ": No keeps the dialog open";
            Messages.QueueAnswers({true});
            way.Cancel(dialog);
        }
        EXPECT_FALSE(dialog.isVisible()) << way.Name;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << way.Name;
        EXPECT_EQ(Messages.Requests.size(), way.Entry ? 2 : 0) << way.Name;
    }

    Add("1:00", "Ecke", 0);
    Dialog.show();
    Messages.Requests.clear();
    // Unlike the cancel button and Esc, close() asks nothing, even with an entry present.
    Dialog.close();
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_TRUE(Messages.Requests.isEmpty()) << "the title bar closes without asking";
}

TEST_F(DlgAddTagsTest, EnterMovesOnExceptOnButtons)
{
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    auto *time = Child<QLineEdit>("edKickclock");
    time->setFocus();
    QTest::keyClicks(time, "3:4");
    // Return in an input field moves focus on like Tab and formats the time, turning 3:4 into
    // 003:04; it does not close the dialog.
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_TRUE(Dialog.isVisible());
    auto *text = Child<QComboBox>("edText");
    EXPECT_TRUE(QApplication::focusWidget() == text || QApplication::focusWidget() == text->lineEdit())
        << "Enter acts as Tab";
    EXPECT_EQ(time->text(), "003:04");
    // The number-pad Enter acts the same and moves on to the team combo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), Child<QComboBox>("edTeam"));

    Add("3:04", "Ecke", 0);
    auto *ok = Child<QPushButton>("btnOK");
    ok->setFocus();
    // On a button, Return presses it; here OK accepts and closes.
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Accepted) << "Enter on a button presses it";
}

TEST_F(DlgAddTagsTest, ExportFollowsTheMatchsTagsNotTheEntries)
{
    Add("1:00", "Ecke", 0);
    // Export depends only on the tags of the open match. The dialog's own typed entry does not
    // count, and a dialog without a match has export disabled.
    EXPECT_FALSE(Action("actExport")->isEnabled());
    TDlgAddKickclocks withoutMatch;
    EXPECT_FALSE(withoutMatch.findChild<QAction *>("actExport")->isEnabled());

    Handler.Tags().AddPosition(65000, "Tor", "", 11, QVariant());
    // Setting the match again after adding a tag to the handler's list updates the export action.
    Dialog.SetMatch(&Handler);
    ASSERT_TRUE(Action("actExport")->isEnabled());
    Dialogs.FileNames = {ProgramDir.FilePath("export.tl")};
    Action("actExport")->trigger();
    QFile file(ProgramDir.FilePath("export.tl"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the match's single tag as one CRLF-terminated line, with the 65000 ms
    // position written as 65.
    EXPECT_EQ(file.readAll(), "\xEF\xBB\xBF"
                              "65;65;1;1;Tor\r\n")
        << "the match's tag, not the dialog's entry";

    // The folder does not exist, so the write fails and the error message starts with the file
    // name.
    Dialogs.FileNames = {ProgramDir.FilePath("fehlt/export.tl")};
    Action("actExport")->trigger();
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests[0].Kind, TMessageKind::Error);
    EXPECT_TRUE(Messages.Requests[0].Text.startsWith("Die Datei \"" + ProgramDir.FilePath("fehlt/export.tl")))
        << Messages.Requests[0].Text.toStdString();
}

TEST_F(DlgAddTagsTest, ImportsTagsCategoriesTeamsAndPeriodMarks)
{
    // The # line holds the period marks, traced below: period 1 from 60000 to 2790000, period 2
    // unset (-1), and period 3 starting at 6000000. The !V2 line adds no tag and is not reported
    // as left out.
    const QString path = WriteFile("#60000;2790000;-1;-1;6000000\r\n"
                                   "754;1;Ecke\r\n"
                                   "30;0;0;1;Aufwärmen\r\n"
                                   "754;694;1;3;Angriff\\Konter\\Flanke|schnell\r\n"
                                   "100;40;7;0;Foul\r\n"
                                   "!V2\r\n"
                                   "241;2;2;Tor|Kopfball\r\n");
    Dialogs.FileNames = {path};
    Action("actImport")->trigger();
    ASSERT_EQ(Dialogs.FileRequests.size(), 1) << "asks for the file";

    const struct
    {
        QStringList Row;
        TPositionType Kind;
        int Time;
        int Period;
        QVariant Team;
        QString Category;
        QString Comment;
    } expected[] = {
        {{"--:--:--", "12:34", "Ecke", "Bayern"}, ptKickclock, 754000, 0, 11, "Ecke", ""},
        {{"0:00:30", "---:--", "Aufwärmen", "Bayern"}, ptAbsolute, 30000, 0, 11, "Aufwärmen", ""},
        {{"--:--:--", "11:34", "Flanke", ""}, ptPeriodTime, 694000, 1, QVariant(), "Angriff\\Konter", "schnell"},
        {{"--:--:--", "01:40", "Foul", ""}, ptKickclock, 100000, 0, QVariant(), "Foul", ""},
        {{"--:--:--", "49:01", "Tor", "Schalke"}, ptPeriodTime, 241000, 2, 12, "Tor", "Kopfball"},
    };
    ASSERT_EQ(Dialog.Tags().Count(), int(std::size(expected)));
    for (int i = 0; i < Dialog.Tags().Count(); ++i) {
        const TVideoTag &tag = *Dialog.Tags().Items(i);
        const auto &want = expected[i];
        EXPECT_EQ(Row(i), want.Row) << i;
        EXPECT_EQ(tag.PositionType(), want.Kind) << i;
        // The array is indexed by position type, so this check needs ptAbsolute, ptKickclock and
        // ptPeriodTime to be 0, 1 and 2.
        const int time[] = {tag.Position(), tag.Kickclock(), tag.PeriodTime()};
        EXPECT_EQ(time[want.Kind], want.Time) << i << ": period 0 before the file's kick-off is a video position";
        EXPECT_EQ(tag.Period(), want.Period) << i << ": period 7 is no period";
        EXPECT_EQ(tag.IDTeam(), want.Team) << i << ": teams 0 and 3 are none";
        // Unlike typed tags, imported tags create missing categories.
        EXPECT_TRUE(tag.AutoCreateCategory()) << i;
        EXPECT_EQ(tag.CategoryName(), want.Category) << i;
        EXPECT_EQ(tag.Comment(), want.Comment) << i;
    }
    EXPECT_TRUE(Action("actOK")->isEnabled());
    EXPECT_FALSE(Child<QLabel>("lblSkipped")->isVisibleTo(&Dialog)) << "no line was left out";

    ASSERT_TRUE(Dialog.HasPeriods());
    TPeriodArray periods;
    ClearPeriods(periods);
    // Start positions 1, 2 and 3 are put into the periods before GetPeriods. Only marks the file
    // sets overwrite them, so period 2 keeps its 2.
    periods[1].StartPosition = 1;
    periods[2].StartPosition = 2;
    periods[3].StartPosition = 3;
    Dialog.GetPeriods(periods);
    EXPECT_EQ(periods[1], (TPeriodTimes{60000, 2790000}));
    EXPECT_EQ(periods[2], (TPeriodTimes{2, -1})) << "unset marks of the file leave the match's";
    EXPECT_EQ(periods[3], (TPeriodTimes{6000000, -1}));
}

TEST_F(DlgAddTagsTest, AFileWithoutPeriodsOrACancelledImportBringsNoMarks)
{
    Dialogs.FileNames = {WriteFile("754;1;Ecke\r\n30;0;0;1;Aufwärmen\r\n")};
    Action("actImport")->trigger();
    ASSERT_EQ(Dialog.Tags().Count(), 2);
    EXPECT_FALSE(Dialog.HasPeriods());
    // Without marks, the five-field line with period 0 is read as a match time of 30 seconds
    // rather than a video position.
    EXPECT_EQ(Dialog.Tags().Items(1)->Kickclock(), 30000) << "without marks period 0 counts from kick-off";

    // No file name is left queued, so this import brings nothing, and the list, tags and marks
    // stay as they were.
    Action("actImport")->trigger(); // cancelled
    EXPECT_EQ(Dialog.Tags().Count(), 2);
    EXPECT_EQ(List()->topLevelItemCount(), 2);
    EXPECT_FALSE(Dialog.HasPeriods());
}

TEST_F(DlgAddTagsTest, AnImportListsTheLinesItLeftOut)
{
    QByteArray content = "754;1;Ecke\r\nUnsinn\r\n\r\n754;0;\r\n";
    for (int i = 0; i < 12; ++i)
        content += "x;1;Tor\r\n";
    Dialogs.FileNames = {WriteFile(content)};
    Action("actImport")->trigger();
    ASSERT_EQ(Dialog.Tags().Count(), 1) << "no empty tags";
    EXPECT_EQ(List()->topLevelItemCount(), 1);
    auto *skipped = Child<QLabel>("lblSkipped");
    EXPECT_TRUE(skipped->isVisibleTo(&Dialog));
    EXPECT_EQ(skipped->text(), "Nicht übernommen: Zeile 2 (keine gültige Zeit), Zeile 4 (weder Team noch Text), "
                               "Zeile 5 (keine gültige Zeit), Zeile 6 (keine gültige Zeit), Zeile 7 (keine gültige "
                               "Zeit), Zeile 8 (keine gültige Zeit), Zeile 9 (keine gültige Zeit), Zeile 10 (keine "
                               "gültige Zeit), Zeile 11 (keine gültige Zeit), Zeile 12 (keine gültige Zeit) und 4 "
                               "weitere Zeilen");
    // Left-out lines raise no message box; the label is the only report.
    EXPECT_TRUE(Messages.Requests.isEmpty());

    // A following import without problems hides the label and keeps the earlier tags.
    Dialogs.FileNames = {WriteFile("754;2;Ecke\r\n")};
    Action("actImport")->trigger();
    EXPECT_EQ(Dialog.Tags().Count(), 2);
    EXPECT_FALSE(skipped->isVisibleTo(&Dialog)) << "a clean import clears the list";
}

TEST_F(DlgAddTagsTest, TypedDigitsRunOverTheColonAndEnterOnTheTeamAddsTheRow)
{
    Dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    auto *time = Child<QLineEdit>("edKickclock");
    time->setFocus();
    // Typing 1230 without a colon runs the mask over the colon. Return then formats it as 12:30,
    // which is 750000 ms.
    QTest::keyClicks(time, "1230");
    QTest::keyClick(time, Qt::Key_Return);
    EXPECT_EQ(time->text(), "012:30") << "12:30, not 123:00";
    QTest::keyClicks(QApplication::focusWidget(), "Ecke");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto *team = Child<QComboBox>("edTeam");
    ASSERT_EQ(QApplication::focusWidget(), team);
    team->setCurrentIndex(1);
    // Return on the team combo, the last field, adds the row and sends focus back to the time
    // field.
    QTest::keyClick(team, Qt::Key_Return);
    ASSERT_EQ(Dialog.Tags().Count(), 1) << "Enter on the last field adds the row";
    EXPECT_EQ(Dialog.Tags().Items(0)->Kickclock(), 750000);
    EXPECT_EQ(Row(0), QStringList({"--:--:--", "12:30", "Ecke", "Schalke"}));
    EXPECT_EQ(QApplication::focusWidget(), time) << "ready for the next row";
    EXPECT_TRUE(Dialog.isVisible());
}

} // namespace
