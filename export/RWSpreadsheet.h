#pragma once

// The cells of one exported table, held in memory until the file is written.
// Both file formats are written from it, so they show the same table.

#include "RWTextTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

enum class TCellKind : std::uint8_t { None, Blank, Number, Text, Boolean };

// The number format a cell is shown with.
enum class TCellFormat : std::uint8_t { General, Text, Date, Time };

struct TSheetCell
{
    TCellKind Kind = TCellKind::None;
    TCellFormat Format = TCellFormat::General;
    union
    {
        double Number;
        std::uint32_t TextIndex;
        bool Boolean;
    };
    TSheetCell() : Number(0) {}
};

class TSpreadsheet
{
public:
    // Longest text a cell of either file format holds; longer texts are cut.
    static constexpr int MaxTextLength = 32767;

    QString SheetName = QStringLiteral("Tabelle 1");
    QString PageHeader;
    QString PageFooter;

    // Rows and columns count from 0.
    void SetBlank(int pRow, int pCol, TCellFormat pFormat = TCellFormat::General);
    void SetNumber(int pRow, int pCol, double pValue, TCellFormat pFormat = TCellFormat::General);
    // An empty text makes a blank cell.
    void SetText(int pRow, int pCol, const QString &pText, TCellFormat pFormat = TCellFormat::General);
    void SetBoolean(int pRow, int pCol, bool pValue);

    // Rows up to the last one holding a cell; columns up to the last cell of any row.
    int RowCount() const { return int(FRows.size()); }
    int ColumnCount() const { return FColumnCount; }
    const std::vector<TSheetCell> &Row(int pRow) const { return FRows[size_t(pRow)]; }
    // A cell never written reads as kind None.
    TSheetCell Cell(int pRow, int pCol) const;

    // The distinct texts in the order of first use, and how often cells refer to them.
    const QStringList &Texts() const { return FTexts.Texts(); }
    int TextReferences() const { return FTextReferences; }

    // The text the cell shows (numbers in German notation, dates as dd.mm.yyyy, times as
    // hh:mm), empty without a value.
    QString CellText(int pRow, int pCol) const;
    // Its length, found without building the text.
    qsizetype CellTextLength(int pRow, int pCol) const;

    // Width in 1/256 of a character; 0 means not set.
    int ColumnWidth(int pCol) const;
    void SetColumnWidth(int pCol, int pWidth);

private:
    TSheetCell &Place(int pRow, int pCol);
    void Forget(const TSheetCell &pCell);

    std::vector<std::vector<TSheetCell>> FRows;
    int FColumnCount = 0;
    TTextTable FTexts;
    int FTextReferences = 0;
    std::vector<int> FColumnWidths;
};

// Excel's day count for a date and time (days since 30.12.1899, time as fraction).
double ExcelSerial(const QDate &pDate);
double ExcelSerial(const QDateTime &pDateTime);
QDateTime FromExcelSerial(double pSerial);
