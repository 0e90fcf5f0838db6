#pragma once

// The export commands: choosing the target file, the progress window and walking a
// grid or a dataset into an exporter.

#include "RWDBGridExport.h"

#include <QString>
#include <QStringList>

class QWidget;
class TDAQuery;
class TFileExportLo;

// Asks for the target file through the dialog seam; false on Cancel. A name without a
// known extension gets the one of the chosen filter, so the type follows the choice.
bool ChooseExportFile(TFileExportLo &pExport, QWidget *pParent);

// Every cell of the grid (its header line first) into the exporter's file; true when
// the file was written, false on Cancel (nothing written) or a reported failure.
bool ExportGridCells(TFileExportLo &pExport, const IGridExportSource &pSource, const QString &pComment,
                     QWidget *pParent);

// Every record of the dataset, one line each (see TFileExportLo::WriteDataset); the
// dataset's current record is kept.
bool ExportDataset(TFileExportLo &pExport, TDAQuery &pDataset, const QString &pComment, bool pVisibleOnly,
                   bool pWriteHeader, const QStringList &pForceFields, QWidget *pParent);

// The grids' default export: an Excel file.
class TExcelGridExporter : public IGridExporter
{
public:
    bool ExportGrid(const IGridExportSource &pSource, QWidget *pParent) override;
};
