// The main window's add-tags command on a real database: the dialog's tags and the
// file's period marks join the open match, and an exported match imported into
// another one puts every tag at its video position again.

#include "ExportTestSupport.h"
#include "KCDB.h"
#include "KCDlgAddTags.h"
#include "KCMain.h"
#include "KCPlayer.h"
#include "KCSettings.h"
#include "KCTreeNodes.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"
#include "MainWindowTestSupport.h"
#include "MatchDBTestSupport.h"
#include "PlayerTestSupport.h"
#include "RWProgram.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// Dialog answers that also choose files, in order.
class TFileAnswers : public TDialogAnswers
{
public:
    QString OpenFileName(TFileDialogRequest &) override
    {
        return FileNames.isEmpty() ? QString() : FileNames.takeFirst();
    }
    QString SaveFileName(TFileDialogRequest &) override
    {
        return FileNames.isEmpty() ? QString() : FileNames.takeFirst();
    }
    QStringList FileNames;
};

struct TPlacedTag
{
    int Position;
    QString Path;
    QString Team;
};

class MainWindowAddTagsTest : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        // Returning here leaves Window and Bare empty; TearDown only resets them, which accepts
        // empty pointers.
        if (IsSkipped() || HasFailure())
            return;
        SetApplicationTitle("Kickclock");
        Window = std::make_unique<TFrmMain>();
        Window->show();
        // A second, plain connection to the same database file lets the tests read with SQL what
        // the window has stored.
        Bare = std::make_unique<TBareConnection>(MatchDatabaseFileName());
    }
    void TearDown() override
    {
        Bare.reset();
        Window.reset();
    }

    QAction *Action(const char *pName) const { return Window->findChild<QAction *>(pName); }
    TVideoTagTreeView *Tree() const { return Window->findChild<TVideoTagView *>("TreeView")->TreeView(); }
    QTreeWidget *PeriodList() const { return Window->findChild<QTreeWidget *>("lvPeriodTimes"); }
    QStringList PeriodTexts() const
    {
        QStringList texts;
        // Exactly six rows are read, so the list must hold at least six. topLevelItem gives null
        // for a missing row.
        for (int row = 0; row < 6; ++row)
            texts << PeriodList()->topLevelItem(row)->text(1);
        return texts;
    }
    void NewMatch(const QString &pHome)
    {
        // The answer is queued for the edit-match dialog that actMatchNew opens next: a fixed
        // date, Schalke as guest, 2:1 and the fixture's video. Only the home team varies.
        Dialogs.Ok([this, pHome](QDialog &vDialog) {
            vDialog.findChild<QDateEdit *>("edDate")->setDate(QDate(2026, 5, 9));
            SetText(vDialog, "edHometeam", pHome);
            SetText(vDialog, "edGuestTeam", "Schalke");
            SetText(vDialog, "edHomeResult", "2");
            SetText(vDialog, "edGuestResult", "1");
            SetText(vDialog, "edVideo", Video);
        });
        Action("actMatchNew")->trigger();
    }
    QString WriteFile(const QString &pName, const QByteArray &pContent) const
    {
        // The file lands in the temporary program directory. A failed open counts as a test
        // failure, but the name is returned anyway.
        QFile file(Dir.FilePath(pName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pContent);
        return file.fileName();
    }
    // One add-tags dialog: pFill works in it, then OK.
    void AddTags(const std::function<void(TDlgAddKickclocks &)> &pFill)
    {
        // The queued answer casts the shown dialog to the add-tags type, so the next dialog shown
        // must be the one actAddTags opens.
        Dialogs.Ok([=](QDialog &vDialog) { pFill(static_cast<TDlgAddKickclocks &>(vDialog)); });
        Action("actAddTags")->trigger();
    }
    static void Import(TDlgAddKickclocks &pDialog) { pDialog.findChild<QAction *>("actImport")->trigger(); }
    // pTime is match time, so '000:03' lands at 4000 ms after the first test's 1000 ms kick-off.
    // pTeam is the combo index: 0 gives the home team and 1 the guest in these tests' results.
    static void Type(TDlgAddKickclocks &pDialog, const QString &pTime, const QString &pSituation, int pTeam)
    {
        pDialog.findChild<QLineEdit *>("edKickclock")->setText(pTime);
        pDialog.findChild<QComboBox *>("edText")->setEditText(pSituation);
        pDialog.findChild<QComboBox *>("edTeam")->setCurrentIndex(pTeam);
        pDialog.findChild<QAction *>("actAdd")->trigger();
    }
    // Every tag of the tree by its situation: video position, category path, team.
    QMap<QString, TPlacedTag> PlacedTags() const
    {
        QMap<QString, TPlacedTag> tags;
        // Only tag nodes are kept. A later tag with the same situation replaces an earlier one in
        // the map, so each test gives its tags distinct situations.
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
            if (TVideoTagTreeNode *node = AsVideoTagNode(*it))
                tags.insert(node->VideoTag()->Situation(),
                            {node->VideoPosition(), node->GetTreePath(), Tree()->GetTeamNode(node)->text(0)});
        return tags;
    }

    // Members are built in declaration order before SetUp runs. Window and Bare stay empty until
    // SetUp fills them.
    TTempProgramDir Dir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    TFileAnswers Dialogs;
    std::unique_ptr<TFrmMain> Window;
    std::unique_ptr<TBareConnection> Bare;
};

TEST_F(MainWindowAddTagsTest, TakesOverTheTagsAndOnlyTheSetPeriodMarks)
{
    NewMatch("Bayern");
    // The checks show the header setting kick-off at 1000 ms and the first half's end at 2000 ms.
    // Ecke's line lands at 6000 ms, 5 s of match time after kick-off.
    Dialogs.FileNames = {WriteFile("first.tl", "#1000;2000\r\n5;1;Ecke\r\n")};
    AddTags([](TDlgAddKickclocks &vDialog) {
        Import(vDialog);
        Type(vDialog, "000:03", "Konter", 1);
    });
    // Only the two marks the file sets are filled; the other four rows stay unset.
    EXPECT_EQ(PeriodTexts(), QStringList({"0:00:01", "0:00:02", "--:--:--", "--:--:--", "--:--:--", "--:--:--"}));
    QMap<QString, TPlacedTag> tags = PlacedTags();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags["Ecke"].Position, 6000) << "match time from the file's kick-off";
    EXPECT_EQ(tags["Ecke"].Path, "Ecke") << "the caption names its category";
    EXPECT_EQ(tags["Ecke"].Team, "Bayern");
    EXPECT_EQ(tags["Konter"].Position, 4000);
    EXPECT_EQ(tags["Konter"].Team, "Schalke");

    // A file marking only the second half leaves the first half's marks.
    Dialogs.FileNames = {WriteFile("second.tl", "#-1;-1;3000\r\n!V2\r\n10;2;2;Tor\r\n")};
    AddTags(Import);
    EXPECT_EQ(PeriodTexts(), QStringList({"0:00:01", "0:00:02", "0:00:03", "--:--:--", "--:--:--", "--:--:--"}));
    EXPECT_EQ(PlacedTags()["Tor"].Position, 13000);

    // Cancelled, nothing joins the match.
    Dialogs.FileNames = {WriteFile("third.tl", "#9000\r\n7;1;Foul\r\n")};
    // Cancel has no callback, so the import never runs. The queued file stays unread, and the tags
    // and marks keep their earlier values.
    Dialogs.Cancel();
    Action("actAddTags")->trigger();
    EXPECT_EQ(PlacedTags().size(), 3);
    EXPECT_EQ(PeriodTexts().first(), "0:00:01");

    // Closing stores the match. List rows 0 to 2 then appear as PeriodStart1, PeriodEnd1 and
    // PeriodStart2.
    Action("actMatchClose")->trigger();
    EXPECT_EQ(Bare->Rows("SELECT Situation FROM Tags ORDER BY Situation"), QStringList({"Ecke", "Konter", "Tor"}));
    EXPECT_EQ(Bare->Rows("SELECT PeriodStart1, PeriodEnd1, PeriodStart2 FROM Spiele"), QStringList({"1000 2000 3000"}));
}

TEST_F(MainWindowAddTagsTest, AnExportedMatchImportsAtTheSameVideoPositions)
{
    NewMatch("Bayern");
    // The file holds four period marks and four tags. Vorher lies before kick-off, Flanke carries
    // the category path Angriff\Konter and the comment schnell, and Ecke belongs to the second
    // half.
    Dialogs.FileNames = {WriteFile("marks.tl", "#10000;20000;30000;60000\r\n"
                                               "4;0;0;1;Vorher\r\n"
                                               "5;1;Anstoß\r\n"
                                               "0;700;1;2;Angriff\\Konter\\Flanke|schnell\r\n"
                                               "0;4300;2;1;Ecke\r\n")};
    AddTags([](TDlgAddKickclocks &vDialog) {
        Import(vDialog);
        Type(vDialog, "000:02", "Foul", 0);
    });
    // Stored and opened again from the database.
    Action("actMatchClose")->trigger();
    Dialogs.Ok();
    Action("actMatchOpen")->trigger();
    const QMap<QString, TPlacedTag> before = PlacedTags();
    ASSERT_EQ(before.size(), 5);
    EXPECT_EQ(before["Vorher"].Position, 4000) << "before kick-off, at its video position";
    // The tree path is the category chain without the situation itself.
    EXPECT_EQ(before["Flanke"].Path, "Angriff\\Konter");

    // The cancelled run must leave this name first in the queue, since the later export writes
    // exactly here.
    const QString exported = Dir.FilePath("export.tl");
    Dialogs.FileNames = {exported};
    Dialogs.Cancel();
    Action("actAddTags")->trigger(); // no export without the dialog's command
    EXPECT_FALSE(QFile::exists(exported));
    // The export runs before Platzhalter is typed, so the file holds only the five stored tags.
    Dialogs.Ok([](QDialog &vDialog) {
        vDialog.findChild<QAction *>("actExport")->trigger();
        Type(static_cast<TDlgAddKickclocks &>(vDialog), "000:01", "Platzhalter", 0);
    });
    Action("actAddTags")->trigger();
    ASSERT_TRUE(QFile::exists(exported));

    NewMatch("Dortmund");
    Dialogs.FileNames = {exported};
    AddTags(Import);
    const QMap<QString, TPlacedTag> after = PlacedTags();
    // Each stored tag must come back up to 999 ms earlier, never later, under the same category
    // path. It must also sit under the new match's matching side: Bayern's tags go to Dortmund and
    // Schalke's stay with Schalke.
    for (const QString &situation : before.keys()) {
        ASSERT_TRUE(after.contains(situation)) << situation.toStdString();
        const int moved = before[situation].Position - after[situation].Position;
        EXPECT_TRUE(moved >= 0 && moved < 1000) << situation.toStdString() << " moved by " << moved << " ms";
        const QString path = before[situation].Path.isEmpty() ? situation : before[situation].Path;
        EXPECT_EQ(after[situation].Path, path) << situation.toStdString() << ": a caption without path is its category";
        EXPECT_EQ(after[situation].Team, before[situation].Team == "Bayern" ? "Dortmund" : "Schalke");
    }
    // The four header marks of the first file return unchanged through export and import.
    EXPECT_EQ(PeriodTexts().mid(0, 4), QStringList({"0:00:10", "0:00:20", "0:00:30", "0:01:00"}));
    Action("actMatchClose")->trigger();
    EXPECT_EQ(Bare->Scalar("SELECT COUNT(*) FROM Tags t JOIN Spiele s ON s.ID = t.IDMatch "
                           "WHERE s.Bezeichnung LIKE 'Dortmund%'")
                  .toInt(),
              before.size())
        << "the tag typed after the export is not in the file";
}

TEST_F(MainWindowAddTagsTest, ExportsTheMatchsTagsToAnExcelFile)
{
    // Exporting stays disabled until a match is open.
    EXPECT_FALSE(Action("actExportTags")->isEnabled()) << "no match open";
    NewMatch("Bayern");
    ASSERT_TRUE(Action("actExportTags")->isEnabled());
    Action("actExportTags")->trigger();
    // With no tags, the export only tells the user, so exactly one message is recorded.
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_TRUE(Messages.Requests[0].Text.startsWith("Das Spiel hat keine Markierungen"));

    // The tags are listed out of video order and span both halves plus one tag before kick-off.
    Dialogs.FileNames = {WriteFile("marks.tl", "#10000;2790000;3000000\r\n"
                                               "0;700;1;2;Angriff\\Konter\\Flanke|schnell\r\n"
                                               "0;240;2;1;Ecke\r\n"
                                               "4;0;0;1;Vorher\r\n")};
    AddTags(Import);
    const QString xls = Dir.FilePath("tags.xls");
    Dialogs.FileNames = {xls};
    Action("actExportTags")->trigger();
    const QList<TReadSheet> sheets = ReadXls(xls);
    ASSERT_EQ(sheets.size(), 1);
    const TReadSheet &sheet = sheets[0];
    // The rows come in video order. Flanke is 700 s after the 10 s kick-off, giving position
    // 0:11:50 and minute 11:40. Ecke is 240 s after the second half's 3000 s start, giving 0:54:00
    // and minute 49:00, counted on from 45:00. Vorher gets no period or minute.
    const QList<QStringList> expected = {
        {"Spielabschnitt", "Spielminute", "Position", "Team", "Kategorie", "Situation", "Kommentar"},
        {"", "", "0:00:04", "Bayern", "Vorher", "Vorher", ""},
        {"1. Halbzeit", "11:40", "0:11:50", "Schalke", "Angriff\\Konter", "Flanke", "schnell"},
        {"2. Halbzeit", "49:00", "0:54:00", "Bayern", "Ecke", "Ecke", ""},
    };
    ASSERT_EQ(sheet.Rows, expected.size());
    for (int row = 0; row < sheet.Rows; ++row) {
        QStringList cells;
        for (int col = 0; col < 7; ++col)
            cells << sheet.At(row, col).Value.toString();
        EXPECT_EQ(cells, expected[row]) << row;
    }

    // A name ending in .xlsx yields a workbook. Both the shared strings part and the sheet part
    // are searched, since the text may be stored in either.
    const QString xlsx = Dir.FilePath("tags");
    Dialogs.FileNames = {xlsx + ".xlsx"};
    Action("actExportTags")->trigger();
    const QByteArray cells =
        ReadXlsxPart(xlsx + ".xlsx", "xl/sharedStrings.xml") + ReadXlsxPart(xlsx + ".xlsx", "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(cells.contains("Flanke")) << "an .xlsx name writes a workbook";
}

} // namespace
