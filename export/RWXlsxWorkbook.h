#pragma once

// The table as an Office Open XML workbook (.xlsx), written with libxlsxwriter.

#include <QByteArray>

class TSpreadsheet;

// Throws ERWError with a German message when the workbook cannot be written.
QByteArray BuildXlsxWorkbook(const TSpreadsheet &pSheet);
