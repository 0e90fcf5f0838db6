// The data grid's export action on a real table of the match database, through the
// program's Excel exporter: the written file, and a cancel that writes nothing.

#include "ExportTestSupport.h"
#include "KCDB.h"
#include "KCDBTestSupport.h"
#include "RWDBGrids.h"
#include "RWDialogs.h"
#include "RWExportUi.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <freexl.h>
#include <gtest/gtest.h>

namespace {

// Stands in for the program's dialogs while it lives: it registers itself when built and
// unregisters when destroyed. It answers every save-file request with the given name, gives empty
// names and no colour otherwise, and rejects any dialog run through ExecDialog, so the export
// never waits for a user.
class TSaveTo : public IDialogPresenter
{
public:
    explicit TSaveTo(const QString &pFileName) : FFileName(pFileName) { SetDialogPresenter(this); }
    ~TSaveTo() override { SetDialogPresenter(nullptr); }

    QString OpenFileName(TFileDialogRequest &) override { return {}; }
    QString SaveFileName(TFileDialogRequest &) override { return FFileName; }
    QString FolderName(QWidget *, const QString &, const QString &) override { return {}; }
    bool ChooseColor(QWidget *, QColor &) override { return false; }
    int ExecDialog(QDialog &) override { return QDialog::Rejected; }

private:
    QString FFileName;
};

class GridActionTest : public KCDBTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenDatabase(nullptr));
        // Three rows: a plain word, a text in German number form and a ten-character text.
        TSQLiteFile(FileName())
            .Exec({"INSERT INTO Situationen (ID, Bezeichnung) VALUES (1, 'Ecke'), (2, '3,5'), (3, 'Zehn Zeich')"});
        // The source is executed before the grid gets it, so the grid has rows to export.
        FSource.reset(InitDatasource(MatchDB, nullptr, tidSituationen, false));
        ASSERT_TRUE(FSource->Execute(true));
        FGrid = std::make_unique<TRWDBGrid>();
        FGrid->SetDatasource(FSource.get());
        FGrid->SetAllowExport(true);
        // The exporter the grid's export action goes through; TearDown unsets it before the grid
        // is destroyed.
        SetGridExporter(&FExporter);
    }

    void TearDown() override
    {
        SetGridExporter(nullptr);
        // The grid goes before the source because it holds the source's raw pointer.
        FGrid.reset();
        FSource.reset();
        KCDBTest::TearDown();
    }

    // The exported column of the field in the written sheet.
    int SheetColumn(const TReadSheet &pSheet, const QString &pCaption) const
    {
        // Row 0 holds the captions; -1 means no column has this one.
        for (int col = 0; col < pSheet.Columns; ++col)
            if (pSheet.At(0, col).Value.toString() == pCaption)
                return col;
        return -1;
    }

    QTemporaryDir FDir;
    TExcelGridExporter FExporter;
    std::unique_ptr<TRWDatasource> FSource;
    std::unique_ptr<TRWDBGrid> FGrid;
};

TEST_F(GridActionTest, ExportActionWritesTheShownTable)
{
    const QString target = FDir.filePath(QStringLiteral("situationen.xls"));
    TSaveTo answer(target);
    FGrid->ActExport()->trigger();

    // value(0) yields a default sheet if nothing was read, so a missing file fails the checks
    // instead of crashing.
    const TReadSheet sheet = ReadXls(target).value(0);
    EXPECT_EQ(sheet.Name, QStringLiteral("Tabelle 1"));
    // The header row plus the three inserted rows.
    EXPECT_EQ(sheet.Rows, 4);
    const int col = SheetColumn(sheet, QStringLiteral("Bezeichnung"));
    ASSERT_GE(col, 0);
    EXPECT_EQ(sheet.At(1, col).Value.toString(), QStringLiteral("Ecke"));
    EXPECT_EQ(sheet.At(2, col).Type, FREEXL_CELL_DOUBLE); // German number in a text cell
    EXPECT_DOUBLE_EQ(sheet.At(2, col).Value.toDouble(), 3.5);
    EXPECT_EQ(XlsColumnWidths(ReadWorkbookRecords(target)).value(col), 14 * 256); // "Bezeichnung" + 3
    EXPECT_TRUE(ErrorTexts().isEmpty());
}

TEST_F(GridActionTest, CancelInTheProgressWindowWritesNothing)
{
    const QString target = FDir.filePath(QStringLiteral("situationen.xls"));
    TSaveTo answer(target);
    // Queued before the trigger, which returns only when the export ends: the timer fires from the
    // event loop that runs while the progress window is open, and rejects that window.
    QTimer::singleShot(0, [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("DlgProgress") && window->isVisible())
                static_cast<QDialog *>(window)->reject();
    });
    FGrid->ActExport()->trigger();
    // A cancelled export leaves no file and reports no error.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(ErrorTexts().isEmpty());
}

} // namespace
