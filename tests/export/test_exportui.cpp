// The export commands as the user runs them: the file dialog, the progress window
// with its cancel button, a grid's cells and a dataset's fields in the written file.

#include "ExportTestSupport.h"
#include "RWDAQuery.h"
#include "RWDialogs.h"
#include "RWExcelExport.h"
#include "RWExportUi.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <freexl.h>
#include <gtest/gtest.h>

namespace {

// Answers the save dialog with a prepared name and filter.
class TSaveAnswer : public IDialogPresenter
{
public:
    // Registers itself as the dialog presenter and sets the presenter back to none when destroyed,
    // so dialogs asked for during its life come here.
    TSaveAnswer() { SetDialogPresenter(this); }
    ~TSaveAnswer() override { SetDialogPresenter(nullptr); }

    QString OpenFileName(TFileDialogRequest &) override { return {}; }
    // Keeps a copy of the request for the test, puts in the prepared filter when one is set, and
    // returns the prepared name. An empty name is taken as Cancel.
    QString SaveFileName(TFileDialogRequest &vRequest) override
    {
        Asked = vRequest;
        if (!Filter.isEmpty())
            vRequest.SelectedFilter = Filter;
        return FileName;
    }
    QString FolderName(QWidget *, const QString &, const QString &) override { return {}; }
    bool ChooseColor(QWidget *, QColor &) override { return false; }
    // Any dialog run through the presenter is rejected at once.
    int ExecDialog(QDialog &) override { return QDialog::Rejected; }

    QString FileName;
    QString Filter;
    TFileDialogRequest Asked;
};

class TTableSource : public IGridExportSource
{
public:
    QList<QString> Captions;
    QList<QVariantList> Rows;

    int ColumnCount() const override { return int(Captions.size()); }
    TGridExportColumn Column(int pColumn) const override
    {
        TGridExportColumn column;
        column.Caption = Captions.at(pColumn);
        return column;
    }
    int RowCount() const override { return int(Rows.size()); }
    // value() gives an invalid QVariant for a column the row lacks, but Rows.at needs a valid row.
    QVariant Value(int pRow, int pColumn) const override { return Rows.at(pRow).value(pColumn); }
    QString Title() const override { return {}; }
};

TTableSource SampleGrid()
{
    TTableSource grid;
    // The empty third caption reads back as a blank cell.
    grid.Captions = {QStringLiteral("Situation"), QStringLiteral("Wert"), QString()};
    // German number texts, a text of spaces, an int and a date, for the exporter to type. "3,5"
    // and "1.234,5" become numbers, the spaces a blank and the date a date cell.
    grid.Rows = {{QStringLiteral("Ecke"), QStringLiteral("3,5"), QStringLiteral("x")},
                 {QStringLiteral("Berlin"), QStringLiteral("1.234,5"), QStringLiteral("  ")},
                 {QStringLiteral("Zehn Zeich"), 7, QDate(2026, 12, 12)}};
    return grid;
}

// Presses the cancel button of the progress window as soon as it lets events run.
void CancelProgressSoon()
{
    // A zero timeout fires at the next event processing, which comes once the progress window
    // runs. If no visible window named DlgProgress exists then, nothing happens. It must be armed
    // before the export starts, because the export call returns only when done.
    QTimer::singleShot(0, [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("DlgProgress") && window->isVisible())
                static_cast<QDialog *>(window)->reject();
    });
}

class ExportUiTest : public ::testing::Test
{
protected:
    // Members are built in this order, so presenter and recorder are in place for the whole test
    // and go away after it.
    QTemporaryDir FDir;
    TSaveAnswer FDialog;
    TMessageRecorder FMessages;
};

TEST_F(ExportUiTest, GridCellsBecomeTypedCellsWithHeaderWidths)
{
    FDialog.FileName = FDir.filePath(QStringLiteral("grid.xls"));
    TExcelGridExporter exporter;
    ASSERT_TRUE(exporter.ExportGrid(SampleGrid(), nullptr));
    // The exporter asks the save dialog not to confirm overwriting.
    EXPECT_FALSE(FDialog.Asked.ConfirmOverwrite);
    EXPECT_EQ(FDialog.Asked.Filter, QStringLiteral("Microsoft Excel-Dateien (*.xls);;Excel-Arbeitsmappe (*.xlsx)"));

    const QList<TReadSheet> sheets = ReadXls(FDialog.FileName);
    ASSERT_EQ(sheets.size(), 1);
    const TReadSheet &s = sheets.first();
    EXPECT_EQ(s.At(0, 0).Value.toString(), QStringLiteral("Situation"));
    EXPECT_EQ(s.At(0, 2).Type, FREEXL_CELL_NULL); // blank caption
    EXPECT_EQ(s.At(1, 0).Value.toString(), QStringLiteral("Ecke"));
    EXPECT_EQ(s.At(1, 1).Type, FREEXL_CELL_DOUBLE);
    EXPECT_DOUBLE_EQ(s.At(1, 1).Value.toDouble(), 3.5);
    EXPECT_EQ(s.At(2, 0).Type, FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(s.At(2, 0).Value.toString(), QStringLiteral("Berlin"));
    EXPECT_DOUBLE_EQ(s.At(2, 1).Value.toDouble(), 1234.5);
    EXPECT_EQ(s.At(2, 2).Type, FREEXL_CELL_NULL); // spaces only
    EXPECT_DOUBLE_EQ(s.At(3, 1).Value.toDouble(), 7);
    EXPECT_EQ(s.At(3, 2).Type, FREEXL_CELL_DATE);

    const QMap<int, int> widths = XlsColumnWidths(ReadWorkbookRecords(FDialog.FileName));
    EXPECT_EQ(widths.value(0), 13 * 256); // longest text "Zehn Zeich" has 10 characters
    EXPECT_EQ(widths.value(2), 10 * 256); // no header width: its longest text, the date as shown
}

TEST_F(ExportUiTest, ChosenFilterGivesTheFileType)
{
    FDialog.FileName = FDir.filePath(QStringLiteral("grid"));
    // The chosen filter decides the type, so the name without an extension gets ".xlsx".
    FDialog.Filter = QStringLiteral("Excel-Arbeitsmappe (*.xlsx)");
    TExcelGridExporter exporter;
    ASSERT_TRUE(exporter.ExportGrid(SampleGrid(), nullptr));
    const QString written = FDialog.FileName + QStringLiteral(".xlsx");
    const QString sheet = QString::fromUtf8(ReadXlsxPart(written, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\"><v>3.5</v></c>"))) << sheet.toStdString();
}

TEST_F(ExportUiTest, ProposedNameTakesTheDefaultExtension)
{
    TExcelExport excel;
    excel.SetFilename(FDir.filePath(QStringLiteral("alt.xlsx")));
    FDialog.FileName.clear(); // Cancel
    EXPECT_FALSE(ChooseExportFile(excel, nullptr));
    // The proposed name is the current one with the default extension "xls" in place of "xlsx".
    EXPECT_EQ(FDialog.Asked.Dir, FDir.filePath(QStringLiteral("alt.xls")));
    EXPECT_EQ(excel.Filename(), FDir.filePath(QStringLiteral("alt.xlsx"))) << "kept on Cancel";
}

TEST_F(ExportUiTest, CancelWritesNothing)
{
    const QString target = FDir.filePath(QStringLiteral("grid.xls"));
    TExcelGridExporter exporter;
    FDialog.FileName.clear();
    // The save dialog answers with an empty name.
    EXPECT_FALSE(exporter.ExportGrid(SampleGrid(), nullptr)) << "cancelled file dialog";

    FDialog.FileName = target;
    // Armed just before the second export, whose progress window it closes.
    CancelProgressSoon();
    EXPECT_FALSE(exporter.ExportGrid(SampleGrid(), nullptr)) << "cancelled progress window";
    // Neither cancel leaves a file or a message behind.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(FMessages.Requests.isEmpty());
}

class DatasetExportTest : public ExportUiTest
{
protected:
    void SetUp() override
    {
        const QString fileName = FDir.filePath(QStringLiteral("test.db"));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // an empty file is an empty database
        file.close();
        // SQLite through the connection string, with the file made above as its database.
        FConnection.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + fileName);
        ASSERT_TRUE(FConnection.Open());
        FConnection.Execute(QStringLiteral("CREATE TABLE T (Nummer VARCHAR(20), Name VARCHAR(20), Klein SMALLINT, "
                                           "Gross INTEGER, Tag DATE, Zeit TIME)"));
        // 1099511627776 is 2^40, beyond 32 bits, for the Largeint field.
        FConnection.Execute(QStringLiteral("INSERT INTO T VALUES ('00123', 'Müller', 1, 1099511627776, "
                                           "'2026-12-12', '12:30:00')"));
        // The second row has NULL name, date and time, and 5 in the SmallInt field.
        FConnection.Execute(QStringLiteral("INSERT INTO T VALUES ('0', NULL, 5, 7, NULL, NULL)"));
        FQuery.SetConnection(&FConnection);
        AddField(TDAFieldType::ftString, QStringLiteral("Nummer"), QStringLiteral("Nr."), 8);
        AddField(TDAFieldType::ftString, QStringLiteral("Name"), QString(), 0);
        AddField(TDAFieldType::ftSmallint, QStringLiteral("Klein"), QString(), 0);
        AddField(TDAFieldType::ftLargeint, QStringLiteral("Gross"), QString(), 0);
        AddField(TDAFieldType::ftDate, QStringLiteral("Tag"), QString(), 0);
        AddField(TDAFieldType::ftTime, QStringLiteral("Zeit"), QString(), 0);
        // Descending by Gross puts the "00123" row (2^40) first and the "0" row (7) second, as
        // rows 1 and 2 below the header.
        FQuery.SetSQL(QStringLiteral("SELECT * FROM T ORDER BY Gross DESC"));
        FQuery.Open();
    }

    void AddField(TDAFieldType pType, const QString &pName, const QString &pLabel, int pWidth)
    {
        auto field = CreateDefaultField(pType);
        field->SetFieldName(pName);
        field->SetDisplayLabel(pLabel);
        field->SetDisplayWidth(pWidth);
        // Every field gets size 20. A display width of 0 leaves the column width to the size, as
        // the width checks show.
        field->SetSize(20);
        FQuery.AddField(std::move(field));
    }

    TDAConnection FConnection;
    TDAQuery FQuery;
};

TEST_F(DatasetExportTest, FieldsWrittenByTheirType)
{
    FDialog.FileName = FDir.filePath(QStringLiteral("daten.xls"));
    TExcelExport excel;
    // SmallInt values become Booleans. Row 2 shows that 5, outside -1..1, still goes out as a
    // number.
    excel.SetHandleSmallIntAsBoolean(true);
    // The position before the export is not the first record, yet every row is written starting
    // from the first.
    FQuery.Next(); // the current record is kept
    ASSERT_TRUE(ExportDataset(excel, FQuery, QStringLiteral("Daten werden exportiert..."), true, true, {}, nullptr));
    EXPECT_EQ(FQuery.RecNo(), 1);

    // value(0) gives an empty sheet, not a crash, when no sheet was read.
    const TReadSheet s = ReadXls(FDialog.FileName).value(0);
    EXPECT_EQ(s.At(0, 0).Value.toString(), QStringLiteral("Nr."));
    EXPECT_EQ(s.At(1, 0).Type, FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(s.At(1, 0).Value.toString(), QStringLiteral("00123")); // stays text
    EXPECT_EQ(s.At(1, 1).Value.toString(), QStringLiteral("Müller"));
    EXPECT_EQ(s.At(1, 2).Type, FREEXL_CELL_INT); // a Boolean
    EXPECT_DOUBLE_EQ(s.At(1, 3).Value.toDouble(), 1099511627776.0);
    EXPECT_EQ(s.At(1, 4).Value.toString(), QStringLiteral("2026-12-12"));
    EXPECT_EQ(s.At(1, 5).Value.toString(), QStringLiteral("12:30:00"));
    EXPECT_EQ(s.At(2, 0).Type, FREEXL_CELL_DOUBLE); // "0" becomes the number
    EXPECT_EQ(s.At(2, 1).Type, FREEXL_CELL_NULL);
    EXPECT_DOUBLE_EQ(s.At(2, 2).Value.toDouble(), 5); // outside -1..1: a number
    EXPECT_EQ(s.At(2, 4).Type, FREEXL_CELL_NULL);

    const QMap<int, int> widths = XlsColumnWidths(ReadWorkbookRecords(FDialog.FileName));
    EXPECT_EQ(widths.value(0), 8 * 256);  // display width
    EXPECT_EQ(widths.value(1), 20 * 256); // no display width: the size
}

TEST_F(DatasetExportTest, FieldEntriesJoinQuoteAndMiss)
{
    FDialog.FileName = FDir.filePath(QStringLiteral("liste.xls"));
    TExcelExport excel;
    // Entries name one field, join fields with ":", give fixed text in quotes, or name a field the
    // query lacks.
    const QStringList entries{QStringLiteral("Name"), QStringLiteral("Nummer:Name"), QStringLiteral("\"Fest\""),
                              QStringLiteral("Unbekannt")};
    ASSERT_TRUE(ExportDataset(excel, FQuery, QString(), false, true, entries, nullptr));
    const TReadSheet s = ReadXls(FDialog.FileName).value(0);
    // Joined parts are separated by a space, and "Nummer" shows its label "Nr.".
    EXPECT_EQ(s.At(0, 1).Value.toString(), QStringLiteral("Nr. Name"));
    EXPECT_EQ(s.At(0, 2).Value.toString(), QStringLiteral("Fest"));
    // The unknown field gives an empty header cell.
    EXPECT_EQ(s.At(0, 3).Type, FREEXL_CELL_NULL);
    EXPECT_EQ(s.At(1, 1).Value.toString(), QStringLiteral("00123 Müller"));
    EXPECT_EQ(s.At(1, 2).Value.toString(), QStringLiteral("Fest"));
    // A joined value with a NULL part holds only the other part, with no trailing space.
    EXPECT_EQ(s.At(2, 1).Value.toString(), QStringLiteral("0"));
}

} // namespace
