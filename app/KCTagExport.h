#pragma once

// The open match's tags as a table for the Excel export: one row per tag in the
// order of the video, with period, match clock, video position, team, category
// path, situation and comment.

#include "RWDBGridExport.h"

#include <QVariantList>

#include <vector>

class TMatchHandler;

class TTagExportTable : public IGridExportSource
{
public:
    explicit TTagExportTable(TMatchHandler &pMatch);

    int ColumnCount() const override;
    TGridExportColumn Column(int pColumn) const override;
    int RowCount() const override { return int(FRows.size()); }
    QVariant Value(int pRow, int pColumn) const override;
    QString Title() const override { return FTitle; }

private:
    QString FTitle;
    std::vector<QVariantList> FRows;
};
