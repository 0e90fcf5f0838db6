// The data grid on a real table: keys, delete confirmation, editability, in-place
// editing, multi-select, widths, the print pages and the export seam.
#include "DialogsTestSupport.h"
#include "KCDB.h"
#include "RWDBGrids.h"
#include "RWDBItems.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Fixture for the grid tests. Each test starts with three stored rows in Situationen (IDs 1 to 3,
// labels Ecke, Freistoß, Tor), a datasource opened on that table, and a 400x300 grid bound to it.
class GridTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        // The rows are inserted before Execute so that the opened datasource sees all three.
        FFile->Exec({"INSERT INTO Situationen (ID, Bezeichnung) VALUES (1, 'Ecke'), (2, 'Freistoß'), (3, 'Tor')"});
        FSource.reset(InitDatasource(MatchDB, nullptr, tidSituationen, false));
        // A failed Execute ends SetUp before the grid is built, and gtest then skips the test
        // body.
        ASSERT_TRUE(FSource->Execute(true));
        FGrid = std::make_unique<TRWDBGrid>();
        FGrid->resize(400, 300);
        FGrid->SetDatasource(FSource.get());
    }

    void TearDown() override
    {
        // The grid goes first because it was handed a raw pointer to the datasource and must not
        // outlive it.
        FGrid.reset();
        FSource.reset();
        DialogsTest::TearDown();
    }

    // Counts the rows in the database, not in the grid, so a test can tell a stored delete from
    // one that is only shown.
    int StoredCount() { return FFile->Scalar("SELECT COUNT(*) FROM Situationen").toInt(); }
    // Gives the view column of a field; a negative result means the field is not shown.
    int Column(const char *pFieldName) { return FGrid->GetColumnByFieldName(pFieldName); }
    QModelIndex Cell(int pRow, const char *pFieldName) { return FGrid->Model()->index(pRow, Column(pFieldName)); }

    std::unique_ptr<TRWDatasource> FSource;
    std::unique_ptr<TRWDBGrid> FGrid;
};

TEST_F(GridTest, ColumnsComeFromTheVisibleFieldsWithTheirLabels)
{
    EXPECT_EQ(FGrid->RowCount(), 3);
    const int label = Column("Bezeichnung");
    ASSERT_GE(label, 0);
    EXPECT_EQ(FGrid->Model()->headerData(label, Qt::Horizontal, Qt::DisplayRole).toString(), "Bezeichnung");
    // Row 1 is the second inserted row, so its label reads Freistoß.
    EXPECT_EQ(FGrid->Model()->index(1, label).data().toString(), "Freistoß");

    // The sequence keeps exactly the named fields, in the given order.
    FGrid->SetFieldSequence("Bezeichnung;ID");
    EXPECT_EQ(FGrid->Model()->columnCount(), 2);
    EXPECT_EQ(Column("Bezeichnung"), 0);
    EXPECT_EQ(Column("ID"), 1);
}

// Each case gives a key, its modifiers, whether an edit handler is set, and how many appends,
// deletes and edits must follow. Without a handler, Ctrl+Insert appends, and Ctrl or Ctrl+Shift
// with Delete deletes. With a handler, plain Insert, Delete and Return act. Shift and Alt
// combinations otherwise do nothing.
TEST_F(GridTest, KeysFollowTheInsertAndDeleteRules)
{
    // Confirmation is off, so a delete key acts at once and needs no queued answer.
    FGrid->SetConfirmDelete(false);
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                                alt = Qt::AltModifier;
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool editor;
        int appends;
        int deletes;
        int edits;
    } cases[] = {
        {Qt::Key_Insert, none, false, 0, 0, 0},         {Qt::Key_Insert, ctrl, false, 1, 0, 0},
        {Qt::Key_Insert, ctrl | shift, false, 0, 0, 0}, {Qt::Key_Insert, ctrl | alt, false, 0, 0, 0},
        {Qt::Key_Delete, none, false, 0, 0, 0},         {Qt::Key_Delete, ctrl, false, 0, 1, 0},
        {Qt::Key_Delete, ctrl | shift, false, 0, 1, 0}, {Qt::Key_Delete, ctrl | alt, false, 0, 0, 0},
        {Qt::Key_Insert, none, true, 1, 0, 0},          {Qt::Key_Insert, shift, true, 0, 0, 0},
        {Qt::Key_Delete, none, true, 0, 1, 0},          {Qt::Key_Return, none, true, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QTest::toString(QKeySequence(c.key | c.modifiers).toString()));
        // Each case starts again from two rows, so 2 minus the stored count is the number deleted
        // by this key alone.
        FFile->Exec({"DELETE FROM Situationen", "INSERT INTO Situationen (ID, Bezeichnung) VALUES (1, 'A'), (2, 'B')"});
        ASSERT_TRUE(FSource->Execute(true));
        int newRecords = 0, editedRecords = 0;
        // The handler counts its calls by pIsNew; with no handler the grid has to do the append
        // itself.
        FGrid->SetOnDoEditRecord(c.editor ? std::function<bool(TRWDBGrid &, TRWDatasource *, bool)>(
                                     [&](TRWDBGrid &, TRWDatasource *, bool pIsNew) {
                                         ++(pIsNew ? newRecords : editedRecords);
                                         return false;
                                     })
                                          : nullptr);
        QTest::keyClick(FGrid->DBGrid(), c.key, c.modifiers);
        // Without a handler, an append shows only as the dataset entering insert state.
        const bool inserting = FSource->Dataset()->State() == TDADatasetState::dsInsert;
        EXPECT_EQ(c.editor ? newRecords : int(inserting), c.appends);
        EXPECT_EQ(2 - StoredCount(), c.deletes);
        EXPECT_EQ(editedRecords, c.edits);
        // Ends any pending insert so it cannot carry over into the next case.
        FSource->Cancel();
    }
}

// The cases run one after another on the same table, so the expected rows left are cumulative.
// Answering no keeps 3, answering yes leaves 2, and with confirmation off the next delete asks
// nothing and leaves 1.
TEST_F(GridTest, DeleteAsksFirstWhenConfirmDeleteIsSet)
{
    const struct
    {
        bool confirm;
        bool answer;
        int questions;
        int left;
    } cases[] = {
        {true, false, 1, 3},
        {true, true, 1, 2},
        {false, false, 0, 1},
    };
    for (const auto &c : cases) {
        // Cleared for each case so that questions counts only this trigger's questions.
        FMessages.Requests.clear();
        FGrid->SetConfirmDelete(c.confirm);
        FMessages.QueueAnswers({c.answer});
        FGrid->ActDelete()->trigger();
        ASSERT_EQ(FMessages.Requests.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(FMessages.Requests[0].Text, "Datensatz löschen?");
            // The question defaults to No.
            EXPECT_FALSE(FMessages.Requests[0].DefaultYes);
        }
        EXPECT_EQ(StoredCount(), c.left);
        // The grid's row count must follow the stored count, so the grid is refreshed after the
        // delete.
        EXPECT_EQ(FGrid->RowCount(), c.left);
    }
}

// By default the label is editable in place and the ID is not. An OnCanEditField veto,
// SetAllowEdit(false) or a record-edit handler each turns in-place editing off. With the handler
// set, the Edit action is still visible.
TEST_F(GridTest, CellsAreEditableByTheRules)
{
    const auto editable = [this](const char *pField) {
        return FGrid->Model()->flags(Cell(0, pField)).testFlag(Qt::ItemIsEditable);
    };
    EXPECT_TRUE(editable("Bezeichnung"));
    EXPECT_FALSE(editable("ID"));

    FGrid->OnCanEditField = [](TRWDBGrid &, const QString &pFieldName, bool &vAllowed) {
        // Denies only Bezeichnung, so the veto is seen on a field that is editable by default.
        vAllowed = pFieldName != "Bezeichnung";
    };
    EXPECT_FALSE(editable("Bezeichnung"));
    // Cleared so that the later checks see only the built-in rules.
    FGrid->OnCanEditField = nullptr;

    FGrid->SetAllowEdit(false);
    EXPECT_FALSE(editable("Bezeichnung"));
    FGrid->SetAllowEdit(true);
    FGrid->SetOnDoEditRecord([](TRWDBGrid &, TRWDatasource *, bool) { return true; });
    EXPECT_FALSE(editable("Bezeichnung"));
    EXPECT_TRUE(FGrid->ActEdit()->isVisible());
}

TEST_F(GridTest, InPlaceEditIsStoredWhenTheRowIsLeft)
{
    // setData shows the new value at once, but the database gets it only once the row is left.
    ASSERT_TRUE(FGrid->Model()->setData(Cell(1, "Bezeichnung"), "Abstoß", Qt::EditRole));
    EXPECT_EQ(FGrid->Model()->data(Cell(1, "Bezeichnung"), Qt::DisplayRole).toString(), "Abstoß");
    // Moving from row 1 to row 2 stores the pending edit of row 1.
    FGrid->SetRow(2);
    EXPECT_EQ(FFile->Scalar("SELECT Bezeichnung FROM Situationen WHERE ID = 2").toString(), "Abstoß");

    FGrid->SetRow(0);
    // The ID column is not editable, so setData refuses it.
    EXPECT_FALSE(FGrid->Model()->setData(Cell(0, "ID"), 9, Qt::EditRole));
}

// Read-only hides all five record actions, print and export included.
TEST_F(GridTest, ReadOnlyHidesTheRecordActions)
{
    FGrid->SetReadOnly(true);
    EXPECT_TRUE(FGrid->ReadOnly());
    EXPECT_FALSE(FGrid->ActAppend()->isVisible());
    EXPECT_FALSE(FGrid->ActEdit()->isVisible());
    EXPECT_FALSE(FGrid->ActDelete()->isVisible());
    EXPECT_FALSE(FGrid->ActPrint()->isVisible());
    EXPECT_FALSE(FGrid->ActExport()->isVisible());
}

TEST_F(GridTest, GetSelectedAnswersTheTickedRows)
{
    TDatasetItemList items;
    // Without multi-select there is no selection to hand back.
    EXPECT_FALSE(FGrid->GetSelected(&items, "ID"));
    // Multi-select adds a checkable column at index 0, headed " Auswahl ", in front of the fields.
    FGrid->SetMultiSelect(true);
    EXPECT_EQ(FGrid->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), " Auswahl ");
    EXPECT_TRUE(FGrid->Model()->flags(FGrid->Model()->index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    FGrid->Model()->setData(FGrid->Model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    // Ticking rows 0 and 2 selects IDs 1 and 3.
    FGrid->Model()->setData(FGrid->Model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(FGrid->SelectedRowCount(), 2);

    EXPECT_FALSE(FGrid->GetSelected(nullptr, "ID"));
    // A null list or a field name of only blanks gives false.
    EXPECT_FALSE(FGrid->GetSelected(&items, "  "));
    ASSERT_TRUE(FGrid->GetSelected(&items, "ID"));
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Items(0)->Ident.toInt(), 1);
    EXPECT_EQ(items.Items(1)->Ident.toInt(), 3);
    // The caption is the selected field's value as text.
    EXPECT_EQ(items.Items(1)->Caption, "3");
}

TEST_F(GridTest, FitColumnReservesScrollbarSpaceOnlyWithTheToolbar)
{
    // The grid is shown so that widths are measured on a laid-out widget.
    FGrid->show();
    const int label = Column("Bezeichnung");
    FGrid->FitColumn(label, false);
    const int plain = FGrid->DBGrid()->columnWidth(label);
    FGrid->FitColumn(label, true);
    // While the toolbar is visible, the reserve takes the scrollbar's hinted width plus 10 off the
    // fitted width.
    EXPECT_EQ(FGrid->DBGrid()->columnWidth(label),
              plain - FGrid->DBGrid()->verticalScrollBar()->sizeHint().width() - 10);

    FGrid->SetToolbarVisible(false);
    FGrid->FitColumn(label, false);
    const int wide = FGrid->DBGrid()->columnWidth(label);
    FGrid->FitColumn(label, true);
    // With the toolbar hidden, reserving makes no difference.
    EXPECT_EQ(FGrid->DBGrid()->columnWidth(label), wide);
}

// Expected widths come from the same metrics the code uses, so the test holds whichever font the
// system substitutes. The width is the larger of display width times the width of '0' plus 4, and
// the label width plus 6. For 40 and "X", the digits win; for 1 and a long label, the label wins.
TEST(GridWidthTest, FieldWidthIsTheWiderOfDigitsAndLabel)
{
    const QFontMetrics metrics(QFont("DejaVu Sans", 9));
    const int digit = metrics.horizontalAdvance('0');
    const struct
    {
        int displayWidth;
        const char *label;
        int expected;
    } cases[] = {
        {10, "Name", std::max(10 * digit + 4, metrics.horizontalAdvance("Name") + 6)},
        {1, "Eine lange Überschrift", metrics.horizontalAdvance("Eine lange Überschrift") + 6},
        {40, "X", 40 * digit + 4},
    };
    for (const auto &c : cases) {
        TDAStringField field;
        field.SetDisplayWidth(c.displayWidth);
        field.SetDisplayLabel(c.label);
        EXPECT_EQ(CalcFieldWidth(metrics, &field), c.expected) << c.label;
    }
    // A null field gets a fixed width of 64.
    EXPECT_EQ(CalcFieldWidth(metrics, nullptr), 64);
}

TEST_F(GridTest, PrintTitleAndEveryRowReachThePages)
{
    // Adds rows 4 to 150, so the 150 rows cannot fit on one page.
    for (int i = 4; i <= 150; ++i)
        FFile->Exec({QStringLiteral("INSERT INTO Situationen (ID, Bezeichnung) VALUES (%1, 'Situation %1')").arg(i)});
    ASSERT_TRUE(FSource->Execute(true));
    // A quoted entry is a literal, added without its quotes. A field name adds that field's value
    // in the current row, Ecke. Title text is left out of TitleText but still printed.
    FGrid->PrintSettings().AddTitleField("\"Situationen der Saison\"");
    FGrid->PrintSettings().AddTitleField("Bezeichnung");
    FGrid->PrintSettings().AddTitleText("Stand heute");
    EXPECT_EQ(FGrid->PrintSettings().TitleText(), "Situationen der Saison Ecke");

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    PrintGridPages(*FGrid, printer);

    QProcess pdftotext;
    // The "-" argument sends the extracted text to standard output. The pdftotext tool must be on
    // the path.
    pdftotext.start("pdftotext", {dir.filePath("grid.pdf"), "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Situationen der Saison Ecke"));
    EXPECT_TRUE(text.contains("Stand heute"));
    EXPECT_TRUE(text.contains("Situation 150"));
    // pdftotext ends each page with a form feed, so the form feeds count the pages.
    EXPECT_GE(text.count('\f'), 2) << "pages";
    // The title holds no "Bezeichnung", so each occurrence is the column header, one per page.
    EXPECT_EQ(text.count("Bezeichnung"), text.count('\f')) << "header row on every page";
}

// Records every column caption and, for each row, the values of columns 0 and 1 joined by '|'.
class TExporterSpy : public IGridExporter
{
public:
    bool ExportGrid(const IGridExportSource &pSource, QWidget *) override
    {
        for (int column = 0; column < pSource.ColumnCount(); ++column)
            Captions.append(pSource.Column(column).Caption);
        for (int row = 0; row < pSource.RowCount(); ++row)
            Rows.append(pSource.Value(row, 0).toString() + '|' + pSource.Value(row, 1).toString());
        return true;
    }
    QStringList Captions, Rows;
};

TEST_F(GridTest, ExportHandsTheShownColumnsAndAllRowsToTheExporter)
{
    TExporterSpy exporter;
    // The exporter is set globally, so it is reset to null before the spy goes out of scope.
    SetGridExporter(&exporter);
    // Export is off until it is allowed.
    EXPECT_FALSE(FGrid->AllowExport());
    FGrid->SetAllowExport(true);
    // The label comes first, so each recorded row reads label|ID.
    FGrid->SetFieldSequence("Bezeichnung;ID");
    FGrid->ActExport()->trigger();
    SetGridExporter(nullptr);
    EXPECT_THAT(exporter.Captions, ElementsAre("Bezeichnung", "ID"));
    EXPECT_THAT(exporter.Rows, ElementsAre("Ecke|1", "Freistoß|2", "Tor|3"));
}

} // namespace
