/*
 * Keeps a table as rows of cell vectors that grow on demand; each cell is a tagged union with a
 * display format. Texts are stored once each in a TTextTable while FTextReferences counts text
 * cells, and every setter goes through Place, whose call to Forget keeps that count right on
 * overwrite. CellText and CellTextLength render cells as German display text, and the ExcelSerial
 * functions convert to and from day numbers counted in UTC.
 */
#include "RWSpreadsheet.h"

#include "RWGermanNumber.h"
#include "RWNumberTextLength.h"

#include <QDateTime>

void TSpreadsheet::SetBlank(int pRow, int pCol, TCellFormat pFormat)
{
    TSheetCell &cell = Place(pRow, pCol);
    cell.Kind = TCellKind::Blank;
    cell.Format = pFormat;
}

void TSpreadsheet::SetNumber(int pRow, int pCol, double pValue, TCellFormat pFormat)
{
    TSheetCell &cell = Place(pRow, pCol);
    cell.Kind = TCellKind::Number;
    cell.Format = pFormat;
    cell.Number = pValue;
}

void TSpreadsheet::SetText(int pRow, int pCol, const QString &pText, TCellFormat pFormat)
{
    // Excel keeps no empty texts; such a cell is empty.
    if (pText.isEmpty()) {
        SetBlank(pRow, pCol, pFormat);
        return;
    }
    // The text is added before Place so its number is known. A repeated text gets its old number,
    // so writing "Tor" into two cells leaves one entry and two references; texts longer than
    // MaxTextLength are cut first.
    const std::uint32_t number = FTexts.Add(pText.size() > MaxTextLength ? pText.left(MaxTextLength) : pText);
    TSheetCell &cell = Place(pRow, pCol);
    cell.Kind = TCellKind::Text;
    cell.Format = pFormat;
    cell.TextIndex = number;
    ++FTextReferences;
}

void TSpreadsheet::SetBoolean(int pRow, int pCol, bool pValue)
{
    TSheetCell &cell = Place(pRow, pCol);
    cell.Kind = TCellKind::Boolean;
    cell.Format = TCellFormat::General;
    cell.Boolean = pValue;
}

TSheetCell TSpreadsheet::Cell(int pRow, int pCol) const
{
    // Rows may be shorter than ColumnCount, so the column is checked against this row's own size;
    // anything outside reads as a default cell of kind None.
    if (pRow < 0 || pRow >= RowCount() || pCol < 0 || pCol >= int(FRows[size_t(pRow)].size()))
        return TSheetCell();
    return FRows[size_t(pRow)][size_t(pCol)];
}

namespace {
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString TimeFormat = QStringLiteral("hh:mm");
constexpr qsizetype DateTextLength = 10;
constexpr qsizetype TimeTextLength = 5;
constexpr double LastFourDigitYearDay = 2958000; // in December 9998
} // namespace

QString TSpreadsheet::CellText(int pRow, int pCol) const
{
    const TSheetCell cell = Cell(pRow, pCol);
    switch (cell.Kind) {
    case TCellKind::Text:
        return FTexts.Texts().at(cell.TextIndex);
    case TCellKind::Number:
        if (cell.Format == TCellFormat::Date)
            return FromExcelSerial(cell.Number).toString(DateFormat);
        if (cell.Format == TCellFormat::Time)
            return FromExcelSerial(cell.Number).toString(TimeFormat);
        return GermanNumberText(cell.Number);
    case TCellKind::Boolean:
        return cell.Boolean ? QStringLiteral("WAHR") : QStringLiteral("FALSCH");
    case TCellKind::None:
    case TCellKind::Blank:
        break;
    }
    return QString();
}

qsizetype TSpreadsheet::CellTextLength(int pRow, int pCol) const
{
    const TSheetCell cell = Cell(pRow, pCol);
    switch (cell.Kind) {
    case TCellKind::Text:
        return FTexts.Texts().at(cell.TextIndex).size();
    case TCellKind::Number:
        if (cell.Format == TCellFormat::General || cell.Format == TCellFormat::Text)
            return GermanNumberTextLength(cell.Number);
        // Day numbers up to 9998 show four-digit years however the local time shifts them.
        if (cell.Number >= 0 && cell.Number <= LastFourDigitYearDay)
            return cell.Format == TCellFormat::Date ? DateTextLength : TimeTextLength;
        break;
    case TCellKind::Boolean:
    case TCellKind::None:
    case TCellKind::Blank:
        break;
    }
    // Booleans, dates out of range and negative day numbers measure the built text, which is 0
    // long for None and Blank.
    return CellText(pRow, pCol).size();
}

int TSpreadsheet::ColumnWidth(int pCol) const
{
    return pCol >= 0 && pCol < int(FColumnWidths.size()) ? FColumnWidths[size_t(pCol)] : 0;
}

void TSpreadsheet::SetColumnWidth(int pCol, int pWidth)
{
    if (pCol < 0)
        return;
    if (pCol >= int(FColumnWidths.size()))
        FColumnWidths.resize(size_t(pCol) + 1, 0);
    FColumnWidths[size_t(pCol)] = pWidth;
}

TSheetCell &TSpreadsheet::Place(int pRow, int pCol)
{
    if (pRow >= RowCount())
        FRows.resize(size_t(pRow) + 1);
    std::vector<TSheetCell> &row = FRows[size_t(pRow)];
    // With FColumnCount 8, a first cell at column 2 of a new row reserves 8 cells, so filling the
    // row later needs no further reallocation.
    if (pCol >= int(row.size())) {
        // A new row gets room for as many cells as the rows before, not one more at a time.
        if (row.empty())
            row.reserve(size_t(std::max(FColumnCount, pCol + 1)));
        row.resize(size_t(pCol) + 1);
    }
    FColumnCount = std::max(FColumnCount, pCol + 1);
    TSheetCell &cell = row[size_t(pCol)];
    // The old content is released before the caller overwrites it, so every setter must go through
    // Place and then set Kind; SetText raises the count again afterwards.
    Forget(cell);
    return cell;
}

void TSpreadsheet::Forget(const TSheetCell &pCell)
{
    // An overwritten text keeps its entry; only the count of references follows the cells.
    if (pCell.Kind == TCellKind::Text)
        --FTextReferences;
}

namespace {
const QDate DayZero(1899, 12, 30);
}

QDateTime FromExcelSerial(double pSerial)
{
    // Day numbers count calendar days: summer time and a zone's history must not shift them.
    const qint64 msecs = qRound64(pSerial * 86400000.0);
    // Counting from midnight UTC avoids zone shifts: serial 1.5 gives 31.12.1899 12:00, one and a
    // half days after DayZero, rounded to whole milliseconds.
    return QDateTime(DayZero, QTime(0, 0), Qt::UTC).addMSecs(msecs);
}

double ExcelSerial(const QDate &pDate)
{
    return double(DayZero.daysTo(pDate));
}

double ExcelSerial(const QDateTime &pDateTime)
{
    // The time is added as a fraction of a day from the value's own date and clock time, with no
    // zone conversion: 06:00 on 1.1.1900 gives 2.25.
    return ExcelSerial(pDateTime.date()) + double(pDateTime.time().msecsSinceStartOfDay()) / 86400000.0;
}
