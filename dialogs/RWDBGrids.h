#pragma once

// The data grid: a panel with a table view over a dataset, a narrow tool bar on its
// right with the record actions (insert, edit, delete, print, export), their keys,
// the in-place editing rules, a check-box selection column, a print preview and the
// export through the program's grid exporter.

#include "RWDBGridExport.h"
#include "RWDBGridModel.h"
#include "RWDBGridPrint.h"
#include "RWDatasource.h"

#include <QColor>
#include <QIcon>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QFontMetrics;
class QTableView;
class QToolBar;
class TDAField;
class TDatasetItemList;

enum TRWDBGridAddRecordMode { armAppend, armInsert, armInsertFirst };

// The default width of a field's column measured with the font: the digit width
// times the field's display width plus margins, at least the label's width + 6.
// 64 without a field.
int CalcFieldWidth(const QFontMetrics &pMetrics, const TDAField *pField);
// Gives every data column of a view over a TRWDBGridModel its default width.
void SetGridDefaultWidths(QTableView *pGrid);

// A table view over a TRWDBGridModel as the exporter reads it: its shown data
// columns and every row of the dataset.
class TTableExportSource : public IGridExportSource
{
public:
    TTableExportSource(const QTableView &pView, const TDAQuery *pDataset, const QString &pTitle);

    int ColumnCount() const override;
    TGridExportColumn Column(int pColumn) const override;
    int RowCount() const override;
    QVariant Value(int pRow, int pColumn) const override;
    QString Title() const override { return FTitle; }

private:
    const QTableView &FView;
    const TRWDBGridModel &FModel;
    const TDAQuery *FDataset;
    QString FTitle;
};

// Hands the table to the program's exporter; false without one or when nothing was
// written.
bool ExportTable(const QTableView &pView, const TDAQuery *pDataset, const QString &pTitle, QWidget *pParent);

class TRWDBGrid : public QWidget
{
    Q_OBJECT

public:
    explicit TRWDBGrid(QWidget *pParent = nullptr);
    ~TRWDBGrid() override;

    QTableView *DBGrid() const { return FGrid; }
    TRWDBGridModel *Model() const { return FModel; }
    TRWDatasource *Datasource() const { return FDatasource; }
    void SetDatasource(TRWDatasource *pDatasource);
    TDAQuery *Dataset() const;

    TRWDBGridAddRecordMode AddRecordMode() const { return FAddRecordMode; }
    void SetAddRecordMode(TRWDBGridAddRecordMode pMode) { FAddRecordMode = pMode; }
    bool AllowAdd() const { return FAllowAdd; }
    void SetAllowAdd(bool pValue);
    bool AllowDelete() const { return FAllowDelete; }
    void SetAllowDelete(bool pValue);
    bool AllowEdit() const { return FAllowEdit; }
    void SetAllowEdit(bool pValue);
    bool AllowExport() const { return FAllowExport; }
    void SetAllowExport(bool pValue);
    bool AllowPrint() const { return FAllowPrint; }
    void SetAllowPrint(bool pValue);
    bool ReadOnly() const { return !FAllowEdit && !FAllowDelete && !FAllowAdd; }
    void SetReadOnly(bool pValue);
    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool pValue) { FConfirmDelete = pValue; }
    bool AutoRowSize() const { return FAutoSizeRows; }
    void SetAutoRowSize(bool pValue) { FAutoSizeRows = pValue; }
    // Field names separated by ";": the fields shown, in this order.
    QString FieldSequence() const { return FFieldSequence; }
    void SetFieldSequence(const QString &pValue);
    bool MultiSelect() const { return FModel->SelectionColumn(); }
    void SetMultiSelect(bool pValue);
    bool ToolbarVisible() const { return FToolbarVisible; }
    void SetToolbarVisible(bool pValue);
    int ToolbarWidth() const;
    bool ShowIndicator() const;
    void SetShowIndicator(bool pValue);
    void SetShowVertScrollbar(bool pValue);
    int RowHeight() const;
    void SetRowHeight(int pValue);
    int RowCount() const;
    // The current row (-1: none); setting it moves the dataset.
    int Row() const;
    void SetRow(int pRow);
    int SelectedRowCount() const { return FModel->CheckedCount(); }
    TRWDBGridPrintSettings &PrintSettings() { return *FPrintSettings; }

    QAction *ActAppend() const { return FActAppend; }
    QAction *ActEdit() const { return FActEdit; }
    QAction *ActDelete() const { return FActDelete; }
    QAction *ActPrint() const { return FActPrint; }
    QAction *ActExport() const { return FActExport; }

    void AppendRecord();
    void DeleteRecord();
    void EditRecord();
    void Print();
    void Export();

    // The column takes the room the others leave.
    void FitColumn(int pCol, bool pReserveSpaceForScrollbar);
    void FitColumn(const QString &pFieldName);
    // The view column bound to the field, or -1.
    int GetColumnByFieldName(const QString &pFieldName) const;
    // The ticked rows as items (ident = the field's value, caption = its text).
    bool GetSelected(TDatasetItemList *pItems, const QString &pIdentFieldName);
    void SelectAll(bool pSelect);
    void GotoBottom();
    void AutoSizeColumns();
    void AutoSizeRows();
    void SetEditVisible(bool pValue);
    void SetDefaultWidths();
    QAction *AddAction(const QString &pCaption, const QIcon &pImage, const std::function<void()> &pEvent,
                       const QKeySequence &pShortCut = QKeySequence());

    // Events.
    std::function<void(TRWDBGrid &)> BeforePrint;
    std::function<void(TRWDBGrid &, const QString &pFieldName, bool &vAllowed)> OnCanEditField;
    std::function<bool(TRWDBGrid &, TDAQuery &)> OnCheckActionDelete;
    std::function<void(TRWDBGrid &)> OnDataChange;
    std::function<void(TRWDBGrid &)> OnDoDeleteRecord;
    // Edits or creates a record itself; answers true when something was stored.
    std::function<bool(TRWDBGrid &, TRWDatasource *, bool pIsNew)> OnDoEditRecord;
    std::function<void(TRWDBGrid &)> OnMultiSelectionChange;
    std::function<void(TRWDBGrid &, TDAField *)> OnRecordChanged;
    std::function<void(TRWDBGrid &)> OnResize;
    // Assigning an export handler also offers the export action.
    void SetOnExport(const std::function<void(TRWDBGrid &)> &pEvent);
    // Assigning or clearing the record editor re-applies the editing rules.
    void SetOnDoEditRecord(const std::function<bool(TRWDBGrid &, TRWDatasource *, bool)> &pEvent);

    // Whether the cell may be edited now (the rules of AllowEdit, the record-number
    // field and OnCanEditField).
    bool CanEditCell(int pRow, TDAField *pField);

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;

private:
    QAction *CreateAction(const QString &pName, const QString &pCaption, const QString &pIconName,
                          void (TRWDBGrid::*pRun)());
    bool HasRecordEditor() const { return bool(OnDoEditRecord); }
    void ApplyEditingOptions();
    void UpdateActions();
    void ApplyFieldSequence();
    void Bind();
    bool HandleKey(QKeyEvent *pEvent);
    void RunRecordEditor(bool pIsNew);
    void CurrentRowChanged(int pRow);
    void EnsureToolbar();
    void LayoutChildren();
    void SetFocusLook(bool pFocused);

    QTableView *FGrid = nullptr;
    TRWDBGridModel *FModel = nullptr;
    QToolBar *FToolbar = nullptr;
    QPointer<TRWDatasource> FDatasource;
    std::unique_ptr<TRWDBGridPrintSettings> FPrintSettings;
    QList<QAction *> FActions;
    QAction *FActAppend = nullptr;
    QAction *FActEdit = nullptr;
    QAction *FActDelete = nullptr;
    QAction *FActPrint = nullptr;
    QAction *FActExport = nullptr;
    std::function<void(TRWDBGrid &)> FOnExport;

    TRWDBGridAddRecordMode FAddRecordMode = armAppend;
    bool FAllowAdd = true;
    bool FAllowDelete = true;
    bool FAllowEdit = true;
    bool FAllowExport = false;
    bool FAllowPrint = false;
    bool FAutoSizeRows = false;
    bool FConfirmDelete = true;
    bool FToolbarVisible = true;
    bool FGotoBottom = false;
    bool FSyncingRow = false;
    QString FFieldSequence;
    QColor FSelectionColor;
    QColor FSelectionTextColor;
};
