// The open-match dialog: seasons, the typing pause, Enter and deleting a match.
#include "DialogsTestSupport.h"
#include "KCClasses.h"
#include "KCDB.h"
#include "KCDlgOpenMatch.h"
#include "RWDBGridExport.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAreArray;

namespace {

// The combo's item texts, in order.
QStringList Items(const QComboBox *pCombo)
{
    QStringList items;
    for (int i = 0; i < pCombo->count(); ++i)
        items.append(pCombo->itemText(i));
    return items;
}

// The ID of every dataset row in dataset order, independent of the current row.
QList<int> Idents(TDlgOpenMatch &pDialog)
{
    QList<int> idents;
    TDAQuery *dataset = pDialog.Dataset();
    for (int row = 0; row < dataset->RowCount(); ++row)
        idents.append(dataset->RowValue(row, dataset->FieldByName("ID")).toInt());
    return idents;
}

class OpenMatchTest : public DialogsTest
{};

// A season runs from 1 July to 30 June, so 2019-06-30 falls in 2018/2019 and 2019-07-01 in
// 2019/2020. "alle" always comes first and is preselected. Seasons are listed oldest first even
// when matches are added out of order.
TEST_F(OpenMatchTest, SeasonListHoldsTheSeasonsWithMatchesOldestFirst)
{
    const struct
    {
        QList<QDate> dates;
        QStringList expected;
    } cases[] = {
        {{QDate(2018, 8, 15), QDate(2020, 3, 10)}, {"alle", "Saison 2018/2019", "Saison 2019/2020"}},
        {{QDate(2019, 7, 1), QDate(2020, 6, 30)}, {"alle", "Saison 2019/2020"}},
        {{QDate(2019, 6, 30), QDate(2019, 7, 1)}, {"alle", "Saison 2018/2019", "Saison 2019/2020"}},
        {{QDate(2020, 3, 10), QDate(2016, 8, 1), QDate(2020, 1, 5)},
         {"alle", "Saison 2016/2017", "Saison 2019/2020"}}, // no seasons without a match between
        {{}, {"alle"}},
    };
    for (const auto &c : cases) {
        // Each case sees only its own matches. The dialog is built afterwards, so its season list
        // reflects them.
        FFile->Exec({"DELETE FROM Spiele"});
        for (const QDate &date : c.dates)
            AddMatch("Spiel", date);
        TDlgOpenMatch dialog(nullptr);
        const auto *seasons = dialog.findChild<QComboBox *>("cbSaison");
        EXPECT_THAT(Items(seasons), ElementsAreArray(c.expected)) << c.dates.size();
        EXPECT_EQ(seasons->currentIndex(), 0);
    }
}

// Matches on 2019-07-01, 2020-01-01 and 2020-06-30 are in season 2019/2020; the day before and the
// day after the season are not.
TEST_F(OpenMatchTest, SeasonFilterIncludesBothBoundaryDays)
{
    const struct
    {
        QDate date;
        bool inSeason2019;
    } cases[] = {
        {QDate(2018, 8, 15), false}, {QDate(2019, 6, 30), false}, {QDate(2019, 7, 1), true},
        {QDate(2020, 1, 1), true},   {QDate(2020, 6, 30), true},  {QDate(2020, 7, 1), false},
    };
    // The cases are in ascending date order and the list is newest first, so each in-season ident
    // is put in front.
    QList<int> expected; // newest first
    for (const auto &c : cases) {
        const int ident = AddMatch(c.date.toString(Qt::ISODate), c.date);
        if (c.inSeason2019)
            expected.prepend(ident);
    }
    TDlgOpenMatch dialog(nullptr);
    dialog.show();
    auto *seasons = dialog.findChild<QComboBox *>("cbSaison");
    // Index 0 is "alle" and index 1 is 2018/2019, which comes from the 2018-08-15 and 2019-06-30
    // matches.
    ASSERT_EQ(seasons->itemText(2), "Saison 2019/2020");
    seasons->setCurrentIndex(2);
    EXPECT_THAT(Idents(dialog), ElementsAreArray(expected));
    EXPECT_EQ(dialog.findChild<QLabel *>("lblValRecordCount")->text(), "3 Datensätze");
    seasons->setCurrentIndex(0);
    // Going back to "alle" drops the filter, so all six matches show.
    EXPECT_EQ(Idents(dialog).size(), 6);
}

// Ordered by date descending: Spät (2021), Mitte (2020-09), Früh (2020-05). Before the dialog is
// shown the result is -1. Once shown, it is the ident of the current row, the newest first.
TEST_F(OpenMatchTest, ListShowsTheNewestFirstAndHandsBackTheChosenIdent)
{
    const int middle = AddMatch("Mitte", QDate(2020, 9, 1));
    const int late = AddMatch("Spät", QDate(2021, 5, 1));
    const int early = AddMatch("Früh", QDate(2020, 5, 1));
    TDlgOpenMatch dialog(nullptr);
    EXPECT_EQ(dialog.SearchResult(), -1);
    dialog.show();
    EXPECT_THAT(Idents(dialog), ElementsAreArray({late, middle, early}));
    EXPECT_EQ(dialog.SearchResult().toInt(), late);
    dialog.Dataset()->MoveTo(2);
    EXPECT_EQ(dialog.SearchResult().toInt(), early);
}

// Typing runs no search until the typing pauses. Waiting three pause lengths is enough for exactly
// one run. Typing back to a text already searched runs nothing.
TEST_F(OpenMatchTest, SearchRunsOnceWhenTypingPausesAndNeverForTheSameText)
{
    AddMatch("Hertha Berlin", QDate(2021, 5, 1));
    TDlgOpenMatch dialog(nullptr);
    dialog.show();
    int runs = 0;
    // The hook is set after show, so the initial open is not counted.
    dialog.Dataset()->AfterOpen = [&runs](TDAQuery &) { ++runs; };
    auto *edit = dialog.findChild<QLineEdit *>("edSearchValue");

    QTest::keyClicks(edit, "Berli");
    EXPECT_EQ(runs, 0);
    QTest::qWait(TDlgOpenMatch::SearchPauseMs * 3);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialog.SearchValue(), "Berli");

    // Backspace and "i" restore "Berli", the text that was already searched.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "i");
    QTest::qWait(TDlgOpenMatch::SearchPauseMs * 3);
    EXPECT_EQ(runs, 1);
}

// With no match, OK and Delete are disabled and Enter leaves the dialog open and rejected. With a
// match, Enter accepts and closes it. The count label is not made singular for one record.
TEST_F(OpenMatchTest, EnterClosesOnlyWithAChosenMatch)
{
    AddMatch("Hertha Berlin", QDate(2021, 5, 1));
    const struct
    {
        const char *search;
        bool closes;
        const char *count;
    } cases[] = {
        {"gibt es nicht", false, "0 Datensätze"},
        {"Hertha", true, "1 Datensätze"},
    };
    for (const auto &c : cases) {
        TDlgOpenMatch dialog(nullptr);
        dialog.show();
        dialog.SetSearchValue(c.search);
        EXPECT_EQ(dialog.findChild<QLabel *>("lblValRecordCount")->text(), c.count);
        EXPECT_EQ(dialog.findChild<QPushButton *>("btnOk")->isEnabled(), c.closes) << c.search;
        EXPECT_EQ(dialog.findChild<QPushButton *>("btnDelete")->isEnabled(), c.closes) << c.search;
        QTest::keyClick(dialog.findChild<QLineEdit *>("edSearchValue"), Qt::Key_Return);
        EXPECT_EQ(dialog.isVisible(), !c.closes) << c.search;
        EXPECT_EQ(dialog.result(), c.closes ? QDialog::Accepted : QDialog::Rejected) << c.search;
    }
}

// Each match has tags and tree nodes. Answering no deletes nothing. Answering yes removes the
// newer match with both of its tags and its node, and keeps the older match's rows.
TEST_F(OpenMatchTest, DeleteRemovesTheMatchWithItsTagsAndTreeNodes)
{
    const int kept = AddMatch("Bleibt", QDate(2020, 1, 1));
    const int deleted = AddMatch("Weg", QDate(2021, 1, 1));
    FFile->Exec({QStringLiteral("INSERT INTO Tags (IDMatch, Position) VALUES (%1, 100), (%2, 200), (%2, 300)")
                     .arg(kept)
                     .arg(deleted),
                 QStringLiteral("INSERT INTO TreeNodes (IDMatch, Caption) VALUES (%1, 'A'), (%2, 'B')")
                     .arg(kept)
                     .arg(deleted)});
    TDlgOpenMatch dialog(nullptr);
    dialog.show();
    // Row 0 is the 2021 match, the one to be deleted.
    dialog.Dataset()->MoveTo(0); // the newer match

    FMessages.QueueAnswers({false});
    dialog.CMDelete();
    EXPECT_THAT(Idents(dialog), ElementsAreArray({deleted, kept}));

    FMessages.QueueAnswers({true});
    dialog.CMDelete();
    ASSERT_EQ(FMessages.Requests.size(), 2);
    EXPECT_EQ(FMessages.Requests[1].Text, "Spiel löschen?");
    EXPECT_FALSE(FMessages.Requests[1].DefaultYes);
    EXPECT_THAT(Idents(dialog), ElementsAreArray({kept}));
    EXPECT_EQ(FFile->Rows("SELECT IDMatch FROM Tags"), QStringList{QString::number(kept)});
    EXPECT_EQ(FFile->Rows("SELECT IDMatch FROM TreeNodes"), QStringList{QString::number(kept)});
    EXPECT_EQ(dialog.findChild<QLabel *>("lblValRecordCount")->text(), "1 Datensätze");
}

TEST_F(OpenMatchTest, ShowQueryTellsTheStatement)
{
    TDlgOpenMatch dialog(nullptr);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keySequence(&dialog, QKeySequence("Ctrl+Shift+I"));
    ASSERT_EQ(FMessages.Requests.size(), 1);
    EXPECT_TRUE(FMessages.Requests[0].Text.startsWith("SELECT")) << FMessages.Requests[0].Text.toStdString();
    EXPECT_TRUE(FMessages.Requests[0].Text.contains("ORDER BY")) << FMessages.Requests[0].Text.toStdString();

    dialog.SetSearchValue("Hertha");
    QTest::keySequence(&dialog, QKeySequence("Ctrl+Shift+I"));
    ASSERT_EQ(FMessages.Requests.size(), 2);
    // The search text is a bound parameter with '!' as the LIKE escape. The statement text ends
    // with a line naming the parameter and its bound value.
    EXPECT_TRUE(FMessages.Requests[1].Text.contains(" LIKE :qbValue1 ESCAPE '!'"))
        << FMessages.Requests[1].Text.toStdString();
    EXPECT_TRUE(FMessages.Requests[1].Text.endsWith("\n:qbValue1 = %Hertha%!")) << "the bound search value follows";
}

// Records the title, the column count and every Bezeichnung value row by row, wherever that column
// sits.
class TListExporterSpy : public IGridExporter
{
public:
    bool ExportGrid(const IGridExportSource &pSource, QWidget *) override
    {
        Title = pSource.Title();
        Columns = pSource.ColumnCount();
        for (int row = 0; row < pSource.RowCount(); ++row)
            for (int column = 0; column < pSource.ColumnCount(); ++column)
                if (pSource.Column(column).FieldName == "Bezeichnung")
                    Labels.append(pSource.Value(row, column).toString());
        return true;
    }
    QString Title;
    int Columns = 0;
    QStringList Labels;
};

TEST_F(OpenMatchTest, TheListIsPrintedAndExportedFromItsBarAndContextMenu)
{
    AddMatch("Hinspiel", QDate(2020, 9, 1));
    AddMatch("Rückspiel", QDate(2021, 3, 1));
    TDlgOpenMatch dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *list = dialog.findChild<QTableView *>("DBGrid");
    QStringList offered;
    for (QAction *action : list->actions())
        offered << action->text();
    // The list offers exactly print and export, both in its context menu and on the tbGrid bar,
    // which shares the same actions.
    EXPECT_EQ(offered, QStringList({"Drucken", "Export"}));
    EXPECT_EQ(list->contextMenuPolicy(), Qt::ActionsContextMenu);
    auto *bar = dialog.findChild<QToolBar *>("tbGrid");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->actions(), list->actions());
    EXPECT_FALSE(bar->geometry().intersects(list->geometry())) << "the bar leaves the list alone";

    TDialogRecorder dialogs;
    dialog.findChild<QAction *>("actPrint")->trigger();
    // Printing opens the grid's print preview dialog.
    EXPECT_EQ(dialogs.DialogNames, QStringList{"GridPrintPreview"});

    TListExporterSpy exporter;
    SetGridExporter(&exporter);
    dialog.findChild<QAction *>("actExport")->trigger();
    SetGridExporter(nullptr);
    EXPECT_EQ(exporter.Title, "Spiele");
    EXPECT_GT(exporter.Columns, 1);
    // The labels come newest first, the order the list shows.
    EXPECT_EQ(exporter.Labels, QStringList({"Rückspiel", "Hinspiel"})) << "every row, as the list shows them";
}

} // namespace
