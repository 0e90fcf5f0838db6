#pragma once

// The table model of the data grid: the visible fields of a query as columns, its
// rows as rows, read on demand without moving the cursor. Rows are offered to the
// view in batches, so a large result costs only what the screen shows. An optional
// first column holds a check box per row (multi-select).

#include "RWDAQuery.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class TRWDBGridModel : public QAbstractTableModel, public IDADataLink
{
    Q_OBJECT

public:
    explicit TRWDBGridModel(QObject *pParent = nullptr);
    ~TRWDBGridModel() override;

    TDAQuery *Dataset() const { return FDataset; }
    void SetDataset(TDAQuery *pDataset);
    // Takes the dataset's visible fields as columns again (after field changes).
    void RefreshColumns();
    // Field names whose visible fields are shown in this order; empty: field order.
    void SetColumnOrder(const QStringList &pFieldNames);

    // The field of a column; nullptr for the selection column or out of range.
    TDAField *ColumnField(int pColumn) const;
    // The column showing the field (name compared without regard to case), or -1.
    int ColumnOfField(const QString &pFieldName) const;
    // The first column that shows a field.
    int FirstDataColumn() const { return FSelectionColumn ? 1 : 0; }

    bool SelectionColumn() const { return FSelectionColumn; }
    void SetSelectionColumn(bool pOn);
    bool RowChecked(int pRow) const;
    void SetRowChecked(int pRow, bool pChecked);
    void SetAllChecked(bool pChecked);
    int CheckedCount() const;

    // Asked per data cell before editing; none means read-only.
    std::function<bool(int pRow, TDAField *pField)> CanEditCell;
    // A check box of the selection column changed.
    std::function<void()> OnSelectionChange;

    // Makes the row available to the view (fetches up to it).
    void ExposeRow(int pRow);

    int rowCount(const QModelIndex &pParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &pParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &pIndex, int pRole) const override;
    QVariant headerData(int pSection, Qt::Orientation pOrientation, int pRole) const override;
    Qt::ItemFlags flags(const QModelIndex &pIndex) const override;
    bool setData(const QModelIndex &pIndex, const QVariant &pValue, int pRole) override;
    bool canFetchMore(const QModelIndex &pParent) const override;
    void fetchMore(const QModelIndex &pParent) override;

    void DatasetEvent(TDAQuery &pQuery, TDALinkEvent pEvent, int pRow) override;

    static constexpr int FetchBatch = 256;

signals:
    // The dataset's current row changed (-1: none).
    void CurrentRowChanged(int pRow);

private:
    bool IsBooleanField(const TDAField *pField) const;
    bool WriteValue(int pRow, TDAField *pField, const QVariant &pValue);
    void Reset();

    QPointer<TDAQuery> FDataset;
    std::vector<TDAField *> FColumns;
    QStringList FColumnOrder;
    std::vector<bool> FChecked;
    bool FSelectionColumn = false;
    int FExposedRows = 0;
};

// The text a cell shows for a field's value.
QString GridDisplayText(const QVariant &pValue);
