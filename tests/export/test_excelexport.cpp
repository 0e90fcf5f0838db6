// The Excel exporter: cells, widths, footer and types as written to .xls and .xlsx,
// the dataset lines, and saving that never harms an existing file.

#include "ExportTestSupport.h"
#include "RWDAQuery.h"
#include "RWExcelExport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <freexl.h>
#include <gtest/gtest.h>

namespace {

// An empty array when the file cannot be opened.
QByteArray Contents(const QString &pPath)
{
    QFile file(pPath);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void WriteFile(const QString &pPath, const QByteArray &pData)
{
    QFile file(pPath);
    // ASSERT in a void helper returns only from the helper, and the test itself goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pData);
}

// A header line with a given width and one without, then a line of values.
void WriteSampleTable(TExcelExport &pExport)
{
    ASSERT_TRUE(pExport.Open());
    // Header columns count from 1. A width is in 1/256 of a character, and 0 leaves the column to
    // be sized from its contents.
    pExport.WriteColumnHeader(QStringLiteral("Situation"), 1, 13 * 256);
    pExport.WriteColumnHeader(QStringLiteral("Wert"), 2, 0);
    pExport.WriteColumnHeader(QStringLiteral("Ja"), 3, 0);
    pExport.WriteColumnHeader(QStringLiteral("Leer"), 4, 0);
    pExport.NewLine();
    pExport.WriteText(QStringLiteral("Ecke"));
    pExport.WriteValue(3.5);
    pExport.WriteValue(false);
    pExport.WriteEmpty();
    pExport.NewLine();
    // This line fills only the first two columns.
    pExport.WriteText(QStringLiteral("Einwurf links"));
    pExport.WriteValue(12);
    pExport.NewLine();
}

class ExcelExportTest : public ::testing::Test
{
protected:
    QString FilePath(const QString &pName) const { return FDir.filePath(pName); }

    QTemporaryDir FDir;
    // Gathers the messages the exporter asks to show, so tests can check for none or for exactly
    // one error.
    TMessageRecorder FMessages;
};

TEST_F(ExcelExportTest, XlsHoldsCellsWidthsAndFooter)
{
    TExcelExport excel;
    excel.SetFilename(FilePath(QStringLiteral("tabelle.xls")));
    WriteSampleTable(excel);
    // Close does the saving, so the file is read only after it returns true.
    ASSERT_TRUE(excel.Close());
    EXPECT_FALSE(excel.IsOpen());
    EXPECT_TRUE(FMessages.Requests.isEmpty());

    const QList<TReadSheet> sheets = ReadXls(excel.Filename());
    ASSERT_EQ(sheets.size(), 1);
    const TReadSheet &s = sheets.first();
    EXPECT_EQ(s.Name, QStringLiteral("Tabelle 1"));
    EXPECT_EQ(s.At(0, 0).Value.toString(), QStringLiteral("Situation"));
    EXPECT_EQ(s.At(1, 0).Value.toString(), QStringLiteral("Ecke"));
    EXPECT_EQ(s.At(1, 1).Type, FREEXL_CELL_DOUBLE);
    EXPECT_DOUBLE_EQ(s.At(1, 1).Value.toDouble(), 3.5);
    EXPECT_EQ(s.At(1, 2).Type, FREEXL_CELL_INT); // FreeXL reads a Boolean as 0 or 1
    EXPECT_EQ(s.At(1, 2).Value.toInt(), 0);
    EXPECT_EQ(s.At(1, 3).Type, FREEXL_CELL_NULL);
    EXPECT_DOUBLE_EQ(s.At(2, 1).Value.toDouble(), 12);

    const QList<TBiffRecord> records = ReadWorkbookRecords(excel.Filename());
    const QMap<int, int> widths = XlsColumnWidths(records);
    EXPECT_EQ(widths.value(0), 13 * 256);                   // as the header asked
    EXPECT_EQ(widths.value(1), 5 * 256);                    // "Wert" and "12" are short: 5 at least
    EXPECT_EQ(widths.value(2), 6 * 256);                    // as wide as "FALSCH"
    EXPECT_EQ(XlsFooter(records), QStringLiteral("&N &P")); // pages, page number
}

TEST_F(ExcelExportTest, AutosizeTakesTheLongestTextOfAColumn)
{
    TExcelExport excel;
    excel.SetFilename(FilePath(QStringLiteral("breit.xls")));
    ASSERT_TRUE(excel.Open());
    excel.WriteText(QStringLiteral("kurz"));
    excel.NewLine();
    excel.WriteText(QStringLiteral("ein langer Text"));
    excel.NewLine();
    ASSERT_TRUE(excel.Close());
    // "ein langer Text" has 15 characters, so the column gets 15 * 256.
    EXPECT_EQ(XlsColumnWidths(ReadWorkbookRecords(excel.Filename())).value(0), 15 * 256);
}

TEST_F(ExcelExportTest, XlsxHoldsTheSameTable)
{
    TExcelExport excel;
    excel.SetFilename(FilePath(QStringLiteral("tabelle.xlsx")));
    WriteSampleTable(excel);
    ASSERT_TRUE(excel.Close());

    const QString workbook = QString::fromUtf8(ReadXlsxPart(excel.Filename(), QStringLiteral("xl/workbook.xml")));
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Tabelle 1\""))) << workbook.toStdString();
    const QString sheet = QString::fromUtf8(ReadXlsxPart(excel.Filename(), QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<oddFooter>&amp;N &amp;P</oddFooter>"))) << sheet.toStdString();
    // Only the start of the width is compared; the digits after it are left open.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<col min=\"1\" max=\"1\" width=\"13.7"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<col min=\"2\" max=\"2\" width=\"5.7"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A2\" t=\"inlineStr\"><is><t>Ecke</t></is></c>")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"B2\"><v>3.5</v></c>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C2\" t=\"b\"><v>0</v></c>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"D2\""))) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QStringLiteral("<c r=\"D2\" t="))) << "a blank cell holds no value";
}

TEST_F(ExcelExportTest, FailedSaveKeepsTheOldFileAndSaysSo)
{
    const QString folder = FilePath(QStringLiteral("ziel"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/alt.xls");
    WriteFile(target, "alte Daten");
    // Its destructor gives write access back even when the test is skipped or fails.
    TReadOnlyFolder readOnly(folder);
    if (!readOnly.Active())
        GTEST_SKIP() << "the folder cannot be made read-only here";

    TExcelExport excel;
    excel.SetFilename(target);
    WriteSampleTable(excel);
    EXPECT_FALSE(excel.Close());
    ASSERT_EQ(FMessages.Requests.size(), 1);
    EXPECT_EQ(FMessages.Requests.first().Kind, TMessageKind::Error);
    EXPECT_TRUE(FMessages.Requests.first().Text.contains(QStringLiteral("konnte nicht gespeichert werden")));
    EXPECT_EQ(Contents(target), QByteArray("alte Daten"));
    // One file only, hidden ones counted: the failed attempt leaves nothing beside the old file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ExcelExportTest, TableThatDoesNotFitKeepsTheOldFile)
{
    const QString target = FilePath(QStringLiteral("alt.xls"));
    WriteFile(target, "alte Daten");
    TExcelExport excel;
    excel.SetFilename(target);
    ASSERT_TRUE(excel.Open());
    // More columns than an .xls sheet takes, so Close refuses the table and names the count in its
    // message.
    for (int col = 0; col < 300; ++col)
        excel.WriteValue(col);
    EXPECT_FALSE(excel.Close());
    ASSERT_EQ(FMessages.Requests.size(), 1);
    EXPECT_TRUE(FMessages.Requests.first().Text.contains(QStringLiteral("300 Spalten")));
    EXPECT_EQ(Contents(target), QByteArray("alte Daten"));
}

TEST_F(ExcelExportTest, SuccessfulSaveReplacesAnOldFile)
{
    const QString target = FilePath(QStringLiteral("alt.xls"));
    WriteFile(target, "alte Daten");
    TExcelExport excel;
    excel.SetFilename(target);
    WriteSampleTable(excel);
    ASSERT_TRUE(excel.Close());
    EXPECT_EQ(ReadXls(target).first().At(1, 0).Value.toString(), QStringLiteral("Ecke"));
    // Only the new file remains, hidden files counted, after the old one is replaced.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(FileExportLo, BaseWritesNothing)
{
    TFileExportLo base;
    // The base class opens nothing, so each call reports failure.
    EXPECT_FALSE(base.Open());
    EXPECT_FALSE(base.IsOpen());
    EXPECT_FALSE(base.Close());
    EXPECT_FALSE(base.WriteColumnHeader(QStringLiteral("x"), 1, 0));
}

TEST(ExcelExportDefaults, NamesAndFilter)
{
    TExcelExport excel;
    EXPECT_EQ(excel.DefaultExt(), QStringLiteral("xls"));
    EXPECT_EQ(excel.ProgressCaption(), QStringLiteral("Excel-Export"));
    EXPECT_EQ(excel.FileFilter(), QStringLiteral("Microsoft Excel-Dateien (*.xls);;Excel-Arbeitsmappe (*.xlsx)"));
    EXPECT_TRUE(excel.Close()) << "nothing open is nothing to write";
}

} // namespace
