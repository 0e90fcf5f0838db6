#pragma once

// The Workbook stream of an Excel 97-2003 file (BIFF8 records) for one table.
// A table longer than a sheet goes on in further sheets of the same workbook.

#include <QByteArray>
#include <QString>

class TSpreadsheet;

namespace BiffLimits {
constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr int MaxFooterLength = 255;
} // namespace BiffLimits

// Throws ERWError with a German message when the table cannot be written as .xls.
QByteArray BuildBiffWorkbook(const TSpreadsheet &pSheet);

// The name of the sheet holding part pPart (0-based) of a table split over several sheets.
QString SheetPartName(const QString &pSheetName, int pPart);
