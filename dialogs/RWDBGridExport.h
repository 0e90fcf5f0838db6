#pragma once

// The seam between the data grid and a table exporter (the Excel export). The grid
// hands the exporter an IGridExportSource; the exporter may rely on exactly this:
// - columns are the grid's visible data columns in their shown order (the check-box
//   selection column is never among them), each with caption, pixel width, field
//   type and field name;
// - rows are all rows of the grid's dataset in dataset order, not only the ones
//   on screen; Value(row, column) is the typed value (QString, int/qlonglong,
//   double, bool, QDate, QTime, QDateTime) or a null QVariant for an empty cell;
// - the source is valid only during the ExportGrid call and must not be kept.

#include "RWDataAccess.h"

#include <QString>
#include <QVariant>

class QWidget;

struct TGridExportColumn
{
    QString Caption;
    int Width = 64; // pixels
    TDAFieldType FieldType = TDAFieldType::ftUnknown;
    QString FieldName;
};

class IGridExportSource
{
public:
    virtual ~IGridExportSource() = default;
    virtual int ColumnCount() const = 0;
    virtual TGridExportColumn Column(int pColumn) const = 0;
    virtual int RowCount() const = 0;
    virtual QVariant Value(int pRow, int pColumn) const = 0;
    // The print title of the grid (may be empty): a natural sheet title.
    virtual QString Title() const = 0;
};

class IGridExporter
{
public:
    virtual ~IGridExporter() = default;
    // Asks for the file itself (through the dialog seam) and tells the user about
    // failures; answers true when a file was written.
    virtual bool ExportGrid(const IGridExportSource &pSource, QWidget *pParent) = 0;
};

// The program's exporter; nullptr (the default) leaves the grids' export action
// without a default. Not owned.
void SetGridExporter(IGridExporter *pExporter);
IGridExporter *GridExporter();
