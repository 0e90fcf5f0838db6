/*
 * Collects the exported cells in an in-memory TSpreadsheet from DoOpen on, and writes the file
 * only in DoClose. A 1-based cursor (FRow, FColumn) marks the next cell. Each write stores the
 * cell at the 0-based position one less and calls MoveOn, and DoNewLine starts the next line;
 * together they keep FColCount and FRowCount as the extent that Autosize scans. The file's suffix
 * picks either an .xlsx workbook or BIFF8 records inside a compound file.
 */
#include "RWExcelExport.h"

#include "RWBiffWorkbook.h"
#include "RWDAField.h"
#include "RWExceptions.h"
#include "RWGermanNumber.h"
#include "RWMessages.h"
#include "RWOleFile.h"
#include "RWSafeSave.h"
#include "RWXlsxWorkbook.h"

#include <QDateTime>
#include <QFileInfo>

#include <vector>

namespace {

constexpr int CharWidth = 256; // column widths count 1/256 of a character
constexpr int MinAutoWidthChars = 5;

// Only the last suffix counts, in any case: "Liste.XLSX" gives true, while "Liste" or "Liste.xls"
// go to the BIFF path.
bool IsXlsx(const QString &pFileName)
{
    return QFileInfo(pFileName).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

} // namespace

TExcelExport::TExcelExport(QObject *AOwner) : TFileExportLo(AOwner)
{
    SetDefaultExt(QStringLiteral("xls"));
    SetFileFilter(QStringLiteral("Microsoft Excel-Dateien (*.xls);;Excel-Arbeitsmappe (*.xlsx)"));
    SetProgressCaption(QStringLiteral("Excel-Export"));
}

TExcelExport::~TExcelExport() = default;

// Replaces any earlier sheet, which drops the cells of an export that was never closed.
bool TExcelExport::DoOpen()
{
    FSheet = std::make_unique<TSpreadsheet>();
    FSheet->SheetName = QStringLiteral("Tabelle 1");
    FSheet->PageHeader.clear();
    FSheet->PageFooter = QStringLiteral("&N &P"); // number of pages, page number
    FColumn = FRow = 1;
    FColCount = FRowCount = 0;
    return true;
}

bool TExcelExport::DoClose()
{
    if (!FSheet)
        return true;
    Autosize();
    // On a throw the error is shown and FSheet is kept, so the exporter stays open and Close can
    // be tried again.
    try {
        SaveFileReplacing(Filename(), BuildFile());
    } catch (const ERWError &e) {
        ShowError(e.Message());
        return false;
    }
    FSheet.reset();
    return true;
}

QByteArray TExcelExport::BuildFile() const
{
    if (IsXlsx(Filename()))
        return BuildXlsxWorkbook(*FSheet);
    return BuildOleFile(QStringLiteral("Workbook"), BuildBiffWorkbook(*FSheet));
}

void TExcelExport::Autosize()
{
    if (!FSheet)
        return;
    // Only columns under one character wide are sized, so widths set by column headers stay as
    // they are.
    std::vector<int> sized; // the columns to size
    for (int col = 0; col < FColCount; ++col)
        if (FSheet->ColumnWidth(col) < CharWidth)
            sized.push_back(col);
    // Row by row, the order the cells are kept in.
    std::vector<qsizetype> longest(sized.size(), MinAutoWidthChars);
    // Example: texts of 3 and 12 characters give 12 * 256 = 3072, and a column of only short texts
    // gets the minimum 5 * 256 = 1280.
    for (int row = 0; row < FRowCount; ++row)
        for (size_t i = 0; i < sized.size(); ++i)
            longest[i] = std::max(longest[i], FSheet->CellTextLength(row, sized[i]));
    for (size_t i = 0; i < sized.size(); ++i)
        FSheet->SetColumnWidth(sized[i], int(longest[i]) * CharWidth);
}

void TExcelExport::MoveOn()
{
    FColCount = std::max(FColCount, FColumn);
    ++FColumn;
}

void TExcelExport::DoNewLine()
{
    ++FRow;
    FColumn = 1;
    // FRow - 1 is the line just ended, so FRowCount counts the ended lines, empty ones too; cells
    // of a line not yet ended lie outside Autosize's scan.
    FRowCount = std::max(FRowCount, FRow - 1);
}

void TExcelExport::DoWriteEmpty()
{
    if (!FSheet)
        return;
    FSheet->SetBlank(FRow - 1, FColumn - 1);
    MoveOn();
}

void TExcelExport::DoWriteText(const QString &pText)
{
    if (!FSheet)
        return;
    FSheet->SetText(FRow - 1, FColumn - 1, pText);
    MoveOn();
}

void TExcelExport::WriteNumber(double pValue, TCellFormat pFormat)
{
    if (!FSheet)
        return;
    FSheet->SetNumber(FRow - 1, FColumn - 1, pValue, pFormat);
    MoveOn();
}

void TExcelExport::DoWriteValue(const QVariant &pValue)
{
    if (!FSheet)
        return;
    const int type = pValue.typeId();
    // Null is tested first, so a null value of any type gives a blank cell. A time becomes a
    // fraction of a day: 06:00 gives 21600000 / 86400000 = 0.25.
    if (pValue.isNull())
        WriteEmpty();
    else if (type == QMetaType::Bool) {
        FSheet->SetBoolean(FRow - 1, FColumn - 1, pValue.toBool());
        MoveOn();
    } else if (IsNumberType(type))
        WriteNumber(pValue.toDouble());
    else if (type == QMetaType::QDate)
        WriteNumber(ExcelSerial(pValue.toDate()), TCellFormat::Date);
    else if (type == QMetaType::QDateTime)
        WriteNumber(ExcelSerial(pValue.toDateTime()), TCellFormat::Date);
    else if (type == QMetaType::QTime)
        WriteNumber(pValue.toTime().msecsSinceStartOfDay() / 86400000.0, TCellFormat::Time);
    else
        WriteText(pValue.toString());
}

void TExcelExport::WriteStringField(const QString &pText)
{
    const std::optional<double> number = GermanNumber(pText);
    // Zero is the only number written as a number: "0" and "0,0" give 0, while "12" and "00123"
    // stay text. A non-number such as "  " is not empty, so it stays text too.
    if (number && *number != 0) {
        // Shown with the text format, so "00123" keeps its zeros.
        FSheet->SetText(FRow - 1, FColumn - 1, pText, TCellFormat::Text);
        MoveOn();
    } else if (number)
        WriteNumber(*number);
    else if (pText.isEmpty())
        WriteEmpty();
    else
        WriteText(pText);
}

void TExcelExport::DoWriteField(const TDAField &pField, bool pHeader)
{
    if (!FSheet)
        return;
    if (pHeader) {
        // A field with no DisplayWidth and a Size of 20 gets a width of 20 * 256 = 5120.
        const int width = pField.DisplayWidth() > 0 ? pField.DisplayWidth() : pField.Size();
        WriteColumnHeader(pField.DisplayLabel(), CurrentFieldNo(), width * CharWidth);
        return;
    }
    const QVariant value = pField.Value();
    if (value.isNull()) {
        WriteEmpty();
        return;
    }
    switch (pField.DataType()) {
    case TDAFieldType::ftString:
    case TDAFieldType::ftWideString:
        WriteStringField(value.toString());
        break;
    case TDAFieldType::ftSmallint:
        // So -1 and 1 become true, 0 becomes false, and 2 stays a number.
        if (FSmallIntAsBoolean && value.toInt() >= -1 && value.toInt() <= 1)
            WriteValue(value.toInt() != 0);
        else
            WriteNumber(value.toInt());
        break;
    case TDAFieldType::ftInteger:
    case TDAFieldType::ftWord:
    case TDAFieldType::ftLargeint:
    case TDAFieldType::ftAutoInc:
    case TDAFieldType::ftFloat:
    case TDAFieldType::ftBCD:
    case TDAFieldType::ftCurrency:
        // A double holds every integer up to 2^53, so large keys are not cut to 32 bits.
        WriteNumber(value.toDouble());
        break;
    case TDAFieldType::ftBoolean:
        WriteValue(value.toBool());
        break;
    default: // dates and times become Excel day numbers in WriteValue
        WriteValue(value);
        break;
    }
}

bool TExcelExport::DoWriteColumnHeader(const QString &pValue, int, int pWidth)
{
    if (!FSheet)
        return false;
    // pColumnNo is unused; the width goes to the column under the cursor.
    if (pWidth != 0)
        FSheet->SetColumnWidth(FColumn - 1, pWidth);
    WriteText(pValue);
    return true;
}
