// The .xls writer on its own: cells of every kind, shared strings over record
// boundaries, tables longer than a sheet, and what does not fit.

#include "ExportTestSupport.h"
#include "RWBiffWorkbook.h"
#include "RWExceptions.h"
#include "RWGermanNumber.h"
#include "RWOleFile.h"
#include "RWSpreadsheet.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <freexl.h>
#include <gtest/gtest.h>

#include <ctime>

namespace {

// Each call writes the same table.xls, so a second call replaces the first. The QFile closes when
// it leaves scope, before the caller reads the path.
QString WriteXls(const QTemporaryDir &pDir, const TSpreadsheet &pSheet)
{
    const QString path = pDir.filePath(QStringLiteral("table.xls"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BuildOleFile(QStringLiteral("Workbook"), BuildBiffWorkbook(pSheet)));
    return path;
}

struct TNumberCase
{
    const char *Text;
    // Empty when the text must not be taken for a number.
    std::optional<double> Number;
};

class GermanNumberTest : public ::testing::TestWithParam<TNumberCase>
{};

TEST_P(GermanNumberTest, ReadsGermanNotationOnly)
{
    // The optionals compare equal only when both are empty or both hold the same value.
    EXPECT_EQ(GermanNumber(QString::fromUtf8(GetParam().Text)), GetParam().Number) << GetParam().Text;
}

// Grouping dots, a decimal comma, surrounding spaces and leading zeros are accepted. Letters,
// empty text and an exponent beyond the range of a double are refused.
INSTANTIATE_TEST_SUITE_P(Texts, GermanNumberTest,
                         ::testing::Values(TNumberCase{"3,5", 3.5}, TNumberCase{"1.234,5", 1234.5},
                                           TNumberCase{"-2", -2.0}, TNumberCase{" 7 ", 7.0}, TNumberCase{"0", 0.0},
                                           TNumberCase{"00123", 123.0}, TNumberCase{"Berlin", std::nullopt},
                                           TNumberCase{"12a", std::nullopt}, TNumberCase{"", std::nullopt},
                                           TNumberCase{"1e999", std::nullopt}));

TEST(GermanNumber, StaysGermanUnderAnotherLocale)
{
    // The default locale is saved and set back at the end. EXPECT does not leave the test early,
    // so the reset runs even when a check fails.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(GermanNumber(QStringLiteral("3,5")), 3.5);
    EXPECT_EQ(GermanNumberText(3.5), QStringLiteral("3,5"));
    QLocale::setDefault(before);
}

TEST(BiffWorkbook, EveryKindOfCellReadsBack)
{
    TSpreadsheet sheet;
    sheet.SetText(0, 0, QStringLiteral("Spieler"));
    sheet.SetNumber(0, 1, 3.5);
    sheet.SetBoolean(0, 2, true);
    sheet.SetBlank(0, 3);
    sheet.SetText(1, 0, QStringLiteral("Müller ΩΣ")); // beyond Latin-1
    // A day serial at midnight, which FreeXL reads back as date text.
    sheet.SetNumber(1, 1, ExcelSerial(QDateTime(QDate(2026, 12, 12), QTime(0, 0))), TCellFormat::Date);
    // Half a day is noon, read back as "12:00:00".
    sheet.SetNumber(1, 2, 0.5, TCellFormat::Time);
    // The Text format keeps the digits as text, leading zeros included.
    sheet.SetText(1, 3, QStringLiteral("00123"), TCellFormat::Text);
    sheet.SetText(2, 0, QStringLiteral("Spieler")); // the same text again

    QTemporaryDir dir;
    // The furthest cell written is row 2, column 3, so FreeXL sees 3 rows and 4 columns.
    const QList<TReadSheet> read = ReadXls(WriteXls(dir, sheet));
    ASSERT_EQ(read.size(), 1);
    const TReadSheet &s = read.first();
    EXPECT_EQ(s.Name, QStringLiteral("Tabelle 1"));
    EXPECT_EQ(s.Rows, 3);
    EXPECT_EQ(s.Columns, 4);
    EXPECT_EQ(s.At(0, 0).Type, FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(s.At(0, 0).Value.toString(), QStringLiteral("Spieler"));
    EXPECT_EQ(s.At(0, 1).Type, FREEXL_CELL_DOUBLE);
    EXPECT_DOUBLE_EQ(s.At(0, 1).Value.toDouble(), 3.5);
    // A Boolean true reads back as 1.
    EXPECT_EQ(s.At(0, 2).Value.toInt(), 1);
    EXPECT_EQ(s.At(0, 3).Type, FREEXL_CELL_NULL);
    EXPECT_EQ(s.At(1, 0).Value.toString(), QStringLiteral("Müller ΩΣ"));
    EXPECT_EQ(s.At(1, 1).Type, FREEXL_CELL_DATE);
    EXPECT_EQ(s.At(1, 1).Value.toString(), QStringLiteral("2026-12-12"));
    EXPECT_EQ(s.At(1, 2).Type, FREEXL_CELL_TIME);
    EXPECT_EQ(s.At(1, 2).Value.toString(), QStringLiteral("12:00:00"));
    EXPECT_EQ(s.At(1, 3).Type, FREEXL_CELL_SST_TEXT);
    EXPECT_EQ(s.At(1, 3).Value.toString(), QStringLiteral("00123"));
    EXPECT_EQ(s.At(2, 0).Value.toString(), QStringLiteral("Spieler"));
    EXPECT_EQ(s.At(2, 1).Type, FREEXL_CELL_NULL); // never written
}

TEST(BiffWorkbook, SharedStringsGoOnOverRecordBoundaries)
{
    // Many short and some long texts, one and two bytes per character, so that
    // texts and their characters are cut at every kind of place.
    TSpreadsheet sheet;
    QStringList texts;
    for (int i = 0; i < 3000; ++i)
        texts.append(i % 7 == 0 ? QStringLiteral("Ωmega %1").arg(i) : QStringLiteral("Situation Nr. %1").arg(i));
    // FreeXL 1.0.6 misreads long two-byte texts cut over records (xlrd reads them).
    texts.append(QString(9000, u'x'));
    for (int i = 0; i < texts.size(); ++i)
        sheet.SetText(i, 0, texts.at(i));

    QTemporaryDir dir;
    const QList<TReadSheet> read = ReadXls(WriteXls(dir, sheet));
    ASSERT_EQ(read.size(), 1);
    // ASSERT stops at the first wrong row, so one fault does not flood the output with thousands
    // of rows.
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_EQ(read.first().At(i, 0).Value.toString(), texts.at(i)) << "row " << i;
}

TEST(BiffWorkbook, LongTableGoesOnInAFurtherSheet)
{
    TSpreadsheet sheet;
    // Three rows more than a sheet takes. The last value, MaxRows + 2, lands in row 2 of the
    // second sheet, whose rows count from 0 again.
    const int rows = BiffLimits::MaxRows + 3;
    for (int row = 0; row < rows; ++row)
        sheet.SetNumber(row, 0, row);

    QTemporaryDir dir;
    const QList<TReadSheet> read = ReadXls(WriteXls(dir, sheet));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].Name, QStringLiteral("Tabelle 1"));
    EXPECT_EQ(read[0].Rows, BiffLimits::MaxRows);
    EXPECT_EQ(read[1].Name, QStringLiteral("Tabelle 1 (2)"));
    EXPECT_EQ(read[1].Rows, 3);
    EXPECT_EQ(read[0].At(BiffLimits::MaxRows - 1, 0).Value.toInt(), BiffLimits::MaxRows - 1);
    EXPECT_EQ(read[1].At(2, 0).Value.toInt(), rows - 1);
}

TEST(BiffWorkbook, EmptyTableIsAValidFile)
{
    QTemporaryDir dir;
    // Even without a single cell the file holds one sheet, with 0 rows.
    const QList<TReadSheet> read = ReadXls(WriteXls(dir, TSpreadsheet()));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().Rows, 0);
}

TEST(BiffWorkbook, TooManyColumnsAreRefusedInGerman)
{
    TSpreadsheet sheet;
    // Columns count from 0, so MaxColumns is the first column beyond the limit.
    sheet.SetNumber(0, BiffLimits::MaxColumns, 1);
    try {
        BuildBiffWorkbook(sheet);
        // Reached only when BuildBiffWorkbook returns normally.
        FAIL() << "no error";
    } catch (const ERWError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(".xlsx"))) << e.what();
    }
}

TEST(Spreadsheet, OverwrittenTextsCountOnce)
{
    TSpreadsheet sheet;
    sheet.SetText(0, 0, QStringLiteral("a"));
    sheet.SetText(0, 0, QStringLiteral("b"));
    sheet.SetNumber(0, 1, 1);
    sheet.SetText(0, 1, QStringLiteral("a"));
    sheet.SetBlank(0, 1);
    sheet.SetText(0, 2, QString());
    // Only (0,0) still holds a text: its "a" was overwritten by "b", the text at (0,1) gave way to
    // a blank, and an empty text is stored as a blank.
    EXPECT_EQ(sheet.TextReferences(), 1);
    EXPECT_EQ(sheet.Cell(0, 2).Kind, TCellKind::Blank);
    EXPECT_EQ(sheet.CellText(0, 0), QStringLiteral("b"));
}

TEST(Spreadsheet, TextLengthOfNumbersMatchesTheirGermanText)
{
    TSpreadsheet sheet;
    // Both signs, tiny and huge magnitudes, 15 significant digits and an endless fraction.
    const double numbers[] = {3.5, -0.001, 1e20, 123456789012345.0, 1.0 / 3.0, 0};
    for (int i = 0; i < int(std::size(numbers)); ++i) {
        sheet.SetNumber(i, 0, numbers[i]);
        EXPECT_EQ(sheet.CellTextLength(i, 0), sheet.CellText(i, 0).size()) << sheet.CellText(i, 0).toStdString();
    }
    // Dates and times are as long as they are shown, not as their day numbers.
    sheet.SetNumber(0, 1, ExcelSerial(QDateTime(QDate(2026, 12, 12), QTime(0, 0))), TCellFormat::Date);
    // 0.5208333333333334 is 12.5 / 24 of a day, that is 12:30.
    sheet.SetNumber(1, 1, 0.5208333333333334, TCellFormat::Time);
    EXPECT_EQ(sheet.CellText(0, 1), QStringLiteral("12.12.2026"));
    EXPECT_EQ(sheet.CellText(1, 1), QStringLiteral("12:30"));
    // The length is that of "12:30", not of the serial's digits.
    EXPECT_EQ(sheet.CellTextLength(1, 1), 5);
}

// India's clock ran 23 minutes ahead in 1899, Berlin keeps summer time: neither moves a
// day or an hour.
TEST(Spreadsheet, DatesAndTimesReadTheSameInEveryTimeZone)
{
    // TZ is saved, including whether it was set at all, so it can be restored or unset at the end.
    const QByteArray zone = qgetenv("TZ");
    for (const char *tz : {"Asia/Kolkata", "Europe/Berlin", "UTC"}) {
        SCOPED_TRACE(tz);
        qputenv("TZ", tz);
        // tzset makes the C library use the new TZ for later conversions.
        tzset();
        TSpreadsheet sheet;
        sheet.SetNumber(0, 0, ExcelSerial(QDate(2021, 7, 1)), TCellFormat::Date);
        // A day serial with 12:30, shown with the Time format as the time alone.
        sheet.SetNumber(1, 0, ExcelSerial(QDateTime(QDate(2021, 7, 1), QTime(12, 30))), TCellFormat::Time);
        EXPECT_EQ(sheet.CellText(0, 0), QStringLiteral("01.07.2021"));
        EXPECT_EQ(sheet.CellText(1, 0), QStringLiteral("12:30"));
    }
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
}

} // namespace
