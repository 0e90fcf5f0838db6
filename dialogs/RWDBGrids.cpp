/*
 * Provides TRWDBGrid, a widget that puts a QTableView over a TRWDBGridModel bound to a
 * TRWDatasource's dataset. A vertical tool bar of record actions (append, edit, delete, print,
 * export) also serves as the context menu. The dataset's cursor and the view's current index
 * follow each other: the model's CurrentRowChanged moves the view, a current-row change in the
 * view moves the dataset, and FSyncingRow stops the echo. Editing happens either in place, with
 * each cell vetted by CanEditCell, or in a record editor, and ApplyEditingOptions switches
 * triggers, selection and actions between the two modes. Also here are default column widths taken
 * from field display widths, a table export source handed to a globally set IGridExporter, and a
 * combo-box delegate for fields with value lists.
 */
#include "RWDBGrids.h"

#include "RWDBItems.h"
#include "RWDatasource.h"
#include "RWImageList.h"
#include "RWMessages.h"
#include "RWUtils.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>

namespace {

// The exporter used by ExportTable. Until SetGridExporter sets it, export does nothing and reports
// false.
IGridExporter *GExporter = nullptr;

// Fixed pixel width of the vertical tool bar on the widget's right edge; LayoutChildren leaves one
// more pixel between it and the grid.
constexpr int ToolbarPixels = 30;

// A text field with a list of values is edited in a combo box of those values.
class TValueListDelegate : public QStyledItemDelegate
{
public:
    // Only text-type fields whose field info carries a value list get a combo box; every other
    // cell gets the default editor.
    TValueListDelegate(TRWDBGridModel *pModel, QObject *pParent) : QStyledItemDelegate(pParent), FModel(pModel) {}

    QWidget *createEditor(QWidget *pParent, const QStyleOptionViewItem &pOption,
                          const QModelIndex &pIndex) const override
    {
        const TDAField *field = FModel->ColumnField(pIndex.column());
        const TDBFieldInfo *info = field ? field->FieldInfo() : nullptr;
        if (!info || !info->FieldValueList || !IsTextFieldType(field->DataType()))
            return QStyledItemDelegate::createEditor(pParent, pOption, pIndex);
        auto *combo = new QComboBox(pParent);
        // The combo holds exactly the listed values, so an edit can only choose one of them.
        combo->addItems(*info->FieldValueList);
        return combo;
    }

    void setEditorData(QWidget *pEditor, const QModelIndex &pIndex) const override
    {
        // A current value that is not in the list gives index -1, which leaves the combo with
        // nothing selected.
        if (auto *combo = qobject_cast<QComboBox *>(pEditor))
            combo->setCurrentIndex(combo->findText(pIndex.data(Qt::EditRole).toString()));
        else
            QStyledItemDelegate::setEditorData(pEditor, pIndex);
    }

    void setModelData(QWidget *pEditor, QAbstractItemModel *pModel, const QModelIndex &pIndex) const override
    {
        // The chosen text is written as the edit value through the model's setData, the same path
        // as any other edit.
        if (auto *combo = qobject_cast<QComboBox *>(pEditor))
            pModel->setData(pIndex, combo->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(pEditor, pModel, pIndex);
    }

private:
    TRWDBGridModel *FModel;
};

// True when the datasource names an ident field and this field has that name; such fields are
// never edited in place. An empty ident name matches nothing.
bool IsIdentField(const TRWDatasource *pDatasource, const TDAField *pField)
{
    return pDatasource && !pDatasource->IdentFieldName().isEmpty()
           && SameName(pDatasource->IdentFieldName(), pField->FieldName());
}

} // namespace

void SetGridExporter(IGridExporter *pExporter)
{
    GExporter = pExporter;
}

IGridExporter *GridExporter()
{
    return GExporter;
}

// The field width is DisplayWidth digit zeros plus 4 pixels, but never narrower than the caption
// plus 6. Example: 7-pixel digits and DisplayWidth 10 give 74; a 90-pixel caption raises it to 96.
// Without a field the width is 64.
int CalcFieldWidth(const QFontMetrics &pMetrics, const TDAField *pField)
{
    if (!pField)
        return 64;
    const int width = pMetrics.horizontalAdvance(QLatin1Char('0')) * pField->DisplayWidth() + 4;
    return std::max(width, pMetrics.horizontalAdvance(pField->DisplayLabel()) + 6);
}

// Only field columns are sized, so the selection column keeps the width SetMultiSelect gave it. A
// grid whose model is not a TRWDBGridModel is left alone.
void SetGridDefaultWidths(QTableView *pGrid)
{
    auto *model = pGrid ? qobject_cast<TRWDBGridModel *>(pGrid->model()) : nullptr;
    if (!model)
        return;
    const QFontMetrics metrics(pGrid->font());
    for (int column = model->FirstDataColumn(); column < model->columnCount(); ++column) {
        if (const TDAField *field = model->ColumnField(column))
            pGrid->setColumnWidth(column, CalcFieldWidth(metrics, field));
    }
}

// The dereferenced cast needs a TRWDBGridModel, which ExportTable checks first. Only references
// and pointers are held, so the view and the dataset must outlive this source.
TTableExportSource::TTableExportSource(const QTableView &pView, const TDAQuery *pDataset, const QString &pTitle)
    : FView(pView), FModel(*qobject_cast<const TRWDBGridModel *>(pView.model())), FDataset(pDataset), FTitle(pTitle)
{
}

// Export columns count from zero at the first data column, so the selection column is never
// exported. Every model column from there on is offered, including columns hidden in the view.
int TTableExportSource::ColumnCount() const
{
    return FModel.columnCount() - FModel.FirstDataColumn();
}

TGridExportColumn TTableExportSource::Column(int pColumn) const
{
    const int viewColumn = pColumn + FModel.FirstDataColumn();
    const TDAField *field = FModel.ColumnField(viewColumn);
    TGridExportColumn column;
    if (field) {
        column.Caption = field->DisplayLabel();
        column.FieldType = field->DataType();
        column.FieldName = field->FieldName();
    }
    // The width is the view's current pixel width of that column.
    column.Width = FView.columnWidth(viewColumn);
    return column;
}

int TTableExportSource::RowCount() const
{
    // Counts the dataset's rows rather than the rows the view has fetched so far.
    return FDataset ? FDataset->RowCount() : 0;
}

QVariant TTableExportSource::Value(int pRow, int pColumn) const
{
    // Maps the export column back to a model column; the result is a null variant without a field
    // or without a dataset.
    const TDAField *field = FModel.ColumnField(pColumn + FModel.FirstDataColumn());
    return field && FDataset ? FDataset->RowValue(pRow, field) : QVariant();
}

// Returns false without an exporter or without a TRWDBGridModel; otherwise returns the exporter's
// own result.
bool ExportTable(const QTableView &pView, const TDAQuery *pDataset, const QString &pTitle, QWidget *pParent)
{
    IGridExporter *exporter = GridExporter();
    if (!exporter || !qobject_cast<const TRWDBGridModel *>(pView.model()))
        return false;
    return exporter->ExportGrid(TTableExportSource(pView, pDataset, pTitle), pParent);
}

TRWDBGrid::TRWDBGrid(QWidget *pParent)
    : QWidget(pParent),
      FGrid(new QTableView(this)),
      FModel(new TRWDBGridModel(this)),
      FPrintSettings(std::make_unique<TRWDBGridPrintSettings>(this))
{
    FGrid->setObjectName(QStringLiteral("DBGrid"));
    FGrid->setModel(FModel);
    FGrid->setItemDelegate(new TValueListDelegate(FModel, FGrid));
    FGrid->setTabKeyNavigation(true);
    FGrid->setFocusPolicy(Qt::StrongFocus);
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->verticalHeader()->minimumSectionSize() + 4);
    FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The view's key and focus events pass through eventFilter first, for the record keys and the
    // focus-dependent selection colours.
    FGrid->installEventFilter(this);
    // The model consults the grid for each cell it may edit and reports check-box changes through
    // these callbacks; the destructor clears both.
    FModel->CanEditCell = [this](int pRow, TDAField *pField) { return CanEditCell(pRow, pField); };
    FModel->OnSelectionChange = [this] {
        if (OnMultiSelectionChange)
            OnMultiSelectionChange(*this);
    };
    // Cursor moves reported by the model move the view, and structural changes re-evaluate the
    // actions.
    connect(FModel, &TRWDBGridModel::CurrentRowChanged, this, &TRWDBGrid::CurrentRowChanged);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TRWDBGrid::UpdateActions);
    connect(FModel, &QAbstractItemModel::rowsInserted, this, &TRWDBGrid::UpdateActions);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, &TRWDBGrid::UpdateActions);
    // Any cell change is reported as a record change with no particular field.
    connect(FModel, &QAbstractItemModel::dataChanged, this, [this] {
        if (OnRecordChanged)
            OnRecordChanged(*this, nullptr);
    });
    // A move by the user in the view moves the dataset, except while CurrentRowChanged is setting
    // the index itself; without that check the move would loop back into SetRow.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &pCurrent) {
                if (!FSyncingRow && pCurrent.isValid())
                    SetRow(pCurrent.row());
            });

    // The palette's highlight colours are saved once here because SetFocusLook overwrites them in
    // the palette.
    FSelectionColor = FGrid->palette().color(QPalette::Active, QPalette::Highlight);
    FSelectionTextColor = FGrid->palette().color(QPalette::Active, QPalette::HighlightedText);
    SetFocusLook(false);

    // Icons are assigned by position: the five actions created below are the first entries of
    // FActions, in the same order as these names.
    const TImageList images(20,
                            {QStringLiteral("list-add"), QStringLiteral("document-edit"), QStringLiteral("list-remove"),
                             QStringLiteral("document-print"), QStringLiteral("document-export")});
    FActAppend =
        CreateAction(QStringLiteral("actAppend"), QStringLiteral("Datensatz einfügen"), {}, &TRWDBGrid::AppendRecord);
    FActEdit =
        CreateAction(QStringLiteral("actEdit"), QStringLiteral("Datensatz bearbeiten"), {}, &TRWDBGrid::EditRecord);
    FActDelete =
        CreateAction(QStringLiteral("actDelete"), QStringLiteral("Datensatz löschen"), {}, &TRWDBGrid::DeleteRecord);
    FActPrint = CreateAction(QStringLiteral("actPrint"), QStringLiteral("Drucken"), {}, &TRWDBGrid::Print);
    FActExport = CreateAction(QStringLiteral("actExport"), QStringLiteral("Export"), {}, &TRWDBGrid::Export);
    for (int i = 0; i < FActions.size(); ++i)
        FActions[i]->setIcon(images.Icon(i));
    FActPrint->setVisible(false);
    FActExport->setVisible(false);
    // The context menu offers what the tool bar shows.
    FGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    FGrid->addActions(FActions);

    // Each Allow setter calls ApplyEditingOptions, so edit triggers and the selection mode are set
    // before the first UpdateActions.
    SetAllowAdd(true);
    SetAllowDelete(true);
    SetAllowEdit(true);
    SetAllowPrint(false);
    UpdateActions();
}

TRWDBGrid::~TRWDBGrid()
{
    // The model must not ask the grid about cells while it is being taken apart.
    FModel->CanEditCell = nullptr;
    FModel->OnSelectionChange = nullptr;
}

// The action runs a member function through the pointer. It is added to FActions but not to any
// widget; the constructor gives these to the view for the context menu, and EnsureToolbar gives
// them to the tool bar.
QAction *TRWDBGrid::CreateAction(const QString &pName, const QString &pCaption, const QString &pIconName,
                                 void (TRWDBGrid::*pRun)())
{
    auto *action = new QAction(pCaption, this);
    action->setObjectName(pName);
    if (!pIconName.isEmpty())
        action->setIcon(QIcon::fromTheme(pIconName));
    connect(action, &QAction::triggered, this, [this, pRun] { (this->*pRun)(); });
    FActions.append(action);
    return action;
}

// Its shortcut works while focus is anywhere in this widget, and its handler runs through
// RunCommand. It is added to the context menu and, if the tool bar already exists, to the tool
// bar; a tool bar built later picks it up from FActions.
QAction *TRWDBGrid::AddAction(const QString &pCaption, const QIcon &pImage, const std::function<void()> &pEvent,
                              const QKeySequence &pShortCut)
{
    auto *action = new QAction(pImage, pCaption, this);
    action->setShortcut(pShortCut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, [pEvent] { RunCommand(pEvent); });
    FActions.append(action);
    addAction(action);
    FGrid->addAction(action);
    if (FToolbar)
        FToolbar->addAction(action);
    return action;
}

TDAQuery *TRWDBGrid::Dataset() const
{
    return FDatasource ? FDatasource->Dataset() : nullptr;
}

// Setting the same datasource again does nothing, not even a rebind. Every connection from the old
// datasource to this grid is dropped. When the new datasource is destroyed, the model is detached
// so it stops reading that dataset.
void TRWDBGrid::SetDatasource(TRWDatasource *pDatasource)
{
    if (FDatasource == pDatasource)
        return;
    if (FDatasource)
        disconnect(FDatasource, nullptr, this, nullptr);
    FDatasource = pDatasource;
    if (FDatasource)
        connect(FDatasource, &QObject::destroyed, this, [this] { FModel->SetDataset(nullptr); });
    Bind();
}

// Order matters. The field sequence sets visibility and column order before the model takes the
// dataset's visible fields as columns, and widths are set only once those columns exist. The final
// CurrentRowChanged puts the view on the dataset's cursor.
void TRWDBGrid::Bind()
{
    TDAQuery *dataset = Dataset();
    // The sequence can only find fields that already exist; while the dataset has none, the stored
    // sequence waits for a later Bind.
    if (dataset && dataset->FieldCount() > 0 && !IsBlank(FFieldSequence))
        ApplyFieldSequence();
    FModel->SetDataset(dataset);
    FModel->RefreshColumns();
    SetDefaultWidths();
    if (FAutoSizeRows)
        AutoSizeRows();
    CurrentRowChanged(dataset ? dataset->CurrentRow() : -1);
    UpdateActions();
}

void TRWDBGrid::SetFieldSequence(const QString &pValue)
{
    // Stored even without a dataset so the next Bind applies it. A blank sequence restores field
    // order but leaves visibility as the last applied sequence set it.
    FFieldSequence = pValue;
    if (!Dataset())
        return;
    if (IsBlank(pValue))
        FModel->SetColumnOrder({});
    else
        ApplyFieldSequence();
    SetDefaultWidths();
}

// Hides every field, then shows the listed ones in the listed order.
void TRWDBGrid::ApplyFieldSequence()
{
    TDAQuery *dataset = Dataset();
    for (int i = 0; i < dataset->FieldCount(); ++i)
        dataset->Fields(i)->SetVisible(false);
    QStringList names;
    // Names are split on semicolons and trimmed, unknown names are skipped, and the field's own
    // spelling is used for the column order. Example: "name; city;;zip" shows name, city and zip
    // in that order, if each exists.
    for (const QString &name : FFieldSequence.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (TDAField *field = dataset->FindField(name.trimmed())) {
            field->SetVisible(true);
            names.append(field->FieldName());
        }
    }
    FModel->SetColumnOrder(names);
}

void TRWDBGrid::SetAllowAdd(bool pValue)
{
    FAllowAdd = pValue;
    FActAppend->setVisible(pValue);
    ApplyEditingOptions();
}

void TRWDBGrid::SetAllowDelete(bool pValue)
{
    FAllowDelete = pValue;
    FActDelete->setVisible(pValue);
    ApplyEditingOptions();
}

void TRWDBGrid::SetAllowEdit(bool pValue)
{
    FAllowEdit = pValue;
    ApplyEditingOptions();
}

void TRWDBGrid::SetAllowExport(bool pValue)
{
    FAllowExport = pValue;
    FActExport->setVisible(pValue);
    ApplyEditingOptions();
}

void TRWDBGrid::SetAllowPrint(bool pValue)
{
    FAllowPrint = pValue;
    FActPrint->setVisible(pValue);
    ApplyEditingOptions();
}

// Turns editing, deleting and adding off or on together; print and export are left as they are.
void TRWDBGrid::SetReadOnly(bool pValue)
{
    SetAllowEdit(!pValue);
    SetAllowDelete(!pValue);
    SetAllowAdd(!pValue);
}

// Setting a handler also turns export on; clearing the handler leaves export as it was.
void TRWDBGrid::SetOnExport(const std::function<void(TRWDBGrid &)> &pEvent)
{
    FOnExport = pEvent;
    if (pEvent)
        SetAllowExport(true);
}

void TRWDBGrid::SetOnDoEditRecord(const std::function<bool(TRWDBGrid &, TRWDatasource *, bool)> &pEvent)
{
    OnDoEditRecord = pEvent;
    ApplyEditingOptions();
}

void TRWDBGrid::SetEditVisible(bool pValue)
{
    // ApplyEditingOptions sets this visibility again each time it runs, including on every show.
    FActEdit->setVisible(pValue);
}

// In-place editing only without a record editor; whole rows are selected otherwise.
void TRWDBGrid::ApplyEditingOptions()
{
    // Example: editing allowed without a record editor gives double-click and key editing with
    // single cells selected. With a record editor, cells cannot be edited, the Edit action shows,
    // and whole rows are selected unless multi-select is on.
    const bool inPlace = FAllowEdit && !HasRecordEditor();
    FActEdit->setVisible(FAllowEdit && HasRecordEditor());
    FGrid->setEditTriggers(inPlace ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                   : QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(inPlace || MultiSelect() ? QAbstractItemView::SelectItems
                                                         : QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    UpdateActions();
}

// Refused without a dataset, a field or edit permission, and when a record editor handles editing;
// also refused for read-only, calculated and ident fields. Otherwise OnCanEditField may still veto
// by clearing the flag, which starts true. The row plays no part.
bool TRWDBGrid::CanEditCell(int pRow, TDAField *pField)
{
    Q_UNUSED(pRow);
    if (!Dataset() || !pField || !FAllowEdit || HasRecordEditor())
        return false;
    if (pField->ReadOnly() || pField->Calculated() || IsIdentField(FDatasource, pField))
        return false;
    bool allowed = true;
    if (OnCanEditField)
        OnCanEditField(*this, pField->FieldName(), allowed);
    return allowed;
}

// A detail grid is usable only while its master is active, has records and is not inserting;
// otherwise the whole view is disabled. Delete also needs an active, writable dataset with records
// and may be vetoed by OnCheckActionDelete. Edit needs records but not write access. Print and
// export depend only on their Allow flags.
void TRWDBGrid::UpdateActions()
{
    TDAQuery *dataset = Dataset();
    const TRWDatasource *master = FDatasource ? FDatasource->Mastersource() : nullptr;
    const bool enabled =
        !master
        || (master->Active() && master->RecordCount() > 0 && master->Dataset()->State() != TDADatasetState::dsInsert);
    FGrid->setEnabled(enabled);
    const bool active = dataset && dataset->Active();
    const bool modifiable = active && FDatasource && !FDatasource->ReadOnly();
    bool canDelete = enabled && modifiable && dataset->RecordCount() > 0;
    if (canDelete && OnCheckActionDelete)
        canDelete = OnCheckActionDelete(*this, *dataset);
    FActDelete->setEnabled(FAllowDelete && canDelete);
    FActAppend->setEnabled(FAllowAdd && enabled && modifiable);
    FActEdit->setEnabled(enabled && active && dataset->RecordCount() > 0);
    FActPrint->setEnabled(FAllowPrint);
    FActExport->setEnabled(FAllowExport);
}

void TRWDBGrid::AppendRecord()
{
    // With a record editor, the new record is made there (third argument true), and OnDataChange
    // fires only if the editor reports success. Otherwise the datasource appends or inserts
    // according to FAddRecordMode, and the view's current index moves to the new row's first data
    // column.
    RunCommand([this] {
        TDAQuery *dataset = Dataset();
        if (!dataset || !dataset->Active())
            return;
        dataset->CheckBrowseMode();
        if (HasRecordEditor()) {
            if (OnDoEditRecord(*this, FDatasource, true) && OnDataChange)
                OnDataChange(*this);
            return;
        }
        switch (FAddRecordMode) {
        case armAppend:
            FDatasource->Append();
            break;
        // Moves the cursor to the first record and falls through, so the insert happens at the
        // top.
        case armInsertFirst:
            dataset->First();
            [[fallthrough]];
        case armInsert:
            FDatasource->Insert();
            break;
        }
        const int firstColumn = FModel->FirstDataColumn();
        FGrid->setCurrentIndex(FModel->index(dataset->CurrentRow(), firstColumn));
        if (OnDataChange)
            OnDataChange(*this);
    });
}

void TRWDBGrid::DeleteRecord()
{
    // Nothing happens on an empty or inactive dataset. The question is asked only when
    // FConfirmDelete is set, and OnDoDeleteRecord, when given, takes the place of the datasource's
    // own delete.
    RunCommand([this] {
        TDAQuery *dataset = Dataset();
        if (!dataset || !dataset->Active() || dataset->RowCount() == 0)
            return;
        if (FConfirmDelete && !AskYesNo(QStringLiteral("Datensatz löschen")))
            return;
        if (OnDoDeleteRecord)
            OnDoDeleteRecord(*this);
        else
            FDatasource->Delete();
        if (OnDataChange)
            OnDataChange(*this);
    });
}

void TRWDBGrid::EditRecord()
{
    // Unavailable while inserting or without a current row. After the editor reports a save, the
    // dataset is requeried and the cursor returns to the old row index, clamped to the last
    // record. Example: if the edited row 5 of 6 drops out of the result, 5 rows remain and the
    // cursor lands on row 4.
    RunCommand([this] {
        TDAQuery *dataset = Dataset();
        if (!dataset || !dataset->Active() || dataset->State() == TDADatasetState::dsInsert || dataset->CurrentRow() < 0
            || !HasRecordEditor())
            return;
        if (!OnDoEditRecord(*this, FDatasource, false))
            return;
        const int row = dataset->CurrentRow();
        try {
            dataset->Requery();
            dataset->MoveTo(std::min(row, dataset->RecordCount() - 1));
        } catch (const std::exception &) {
            // the stored change stands; a failed refresh only leaves the old rows shown
        }
        if (OnDataChange)
            OnDataChange(*this);
    });
}

void TRWDBGrid::Print()
{
    // BeforePrint runs first, so a handler can adjust the print settings before the preview reads
    // them.
    RunCommand([this] {
        if (BeforePrint)
            BeforePrint(*this);
        ShowGridPrintPreview(*this);
    });
}

void TRWDBGrid::Export()
{
    // An OnExport handler takes the place of the built-in export, which passes the title text as
    // the export title.
    RunCommand([this] {
        if (FOnExport) {
            FOnExport(*this);
        } else {
            ExportTable(*FGrid, Dataset(), FPrintSettings->TitleText(), this);
        }
    });
}

bool TRWDBGrid::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // Only the view's own events are examined. Handled keys are swallowed, while focus events only
    // change the selection colours and still pass on.
    if (pWatched == FGrid) {
        switch (pEvent->type()) {
        case QEvent::KeyPress:
            if (HandleKey(static_cast<QKeyEvent *>(pEvent)))
                return true;
            break;
        case QEvent::FocusIn:
            SetFocusLook(true);
            break;
        case QEvent::FocusOut:
            SetFocusLook(false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

// Insert and Delete act with Ctrl, or plainly when a record editor exists; Shift
// blocks Insert only, Alt blocks both. Enter opens the record editor.
bool TRWDBGrid::HandleKey(QKeyEvent *pEvent)
{
    // A disabled grid (see UpdateActions) lets every key through to the view.
    if (!FGrid->isEnabled())
        return false;
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (pEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!HasRecordEditor())
            return false;
        EditRecord();
        return true;
    // Insert and Delete are consumed even when no action is taken, so the view never receives
    // them.
    case Qt::Key_Insert:
        if (FAllowAdd && !shift && !alt && (ctrl || HasRecordEditor()))
            AppendRecord();
        return true;
    case Qt::Key_Delete:
        if (FAllowDelete && !alt && (ctrl || HasRecordEditor()))
            DeleteRecord();
        return true;
    default:
        return false;
    }
}

int TRWDBGrid::Row() const
{
    TDAQuery *dataset = Dataset();
    return dataset && dataset->Active() ? dataset->CurrentRow() : -1;
}

// Moves the dataset cursor. When RunCommand reports false, the view is set back to the row the
// dataset is actually on.
void TRWDBGrid::SetRow(int pRow)
{
    TDAQuery *dataset = Dataset();
    if (!dataset || !dataset->Active() || pRow == dataset->CurrentRow())
        return;
    if (!RunCommand([&] { dataset->MoveTo(pRow); }))
        CurrentRowChanged(dataset->CurrentRow());
}

// The view follows the dataset's cursor.
void TRWDBGrid::CurrentRowChanged(int pRow)
{
    // FSyncingRow keeps the view's currentRowChanged handler from calling SetRow for this move.
    FSyncingRow = true;
    const QModelIndex current = FGrid->currentIndex();
    // A row of -1 clears the current index. Otherwise the current column is kept, or the first
    // data column is used when no cell is current.
    if (pRow < 0)
        FGrid->selectionModel()->clearCurrentIndex();
    else if (!current.isValid() || current.row() != pRow)
        FGrid->setCurrentIndex(FModel->index(pRow, current.isValid() ? current.column() : FModel->FirstDataColumn()));
    FSyncingRow = false;
    UpdateActions();
}

int TRWDBGrid::RowCount() const
{
    return Dataset() ? Dataset()->RowCount() : 0;
}

// Gives the column the viewport width the other visible columns leave, less 1 pixel for shown grid
// lines, and, when asked and the tool bar is on, less a scroll bar's width plus 10. Negative
// results become 0. Example: a viewport of 800 with 500 used elsewhere gives 299. Out-of-range
// columns, including -1 for an unknown field name, are ignored.
void TRWDBGrid::FitColumn(int pCol, bool pReserveSpaceForScrollbar)
{
    if (pCol < 0 || pCol >= FModel->columnCount())
        return;
    int width = FGrid->viewport()->width();
    for (int column = 0; column < FModel->columnCount(); ++column) {
        if (column != pCol && !FGrid->isColumnHidden(column))
            width -= FGrid->columnWidth(column);
    }
    width -= FGrid->showGrid() ? 1 : 0;
    if (pReserveSpaceForScrollbar && FToolbarVisible)
        width -= FGrid->verticalScrollBar()->sizeHint().width() + 10;
    FGrid->setColumnWidth(pCol, std::max(width, 0));
}

void TRWDBGrid::FitColumn(const QString &pFieldName)
{
    FitColumn(GetColumnByFieldName(pFieldName), false);
}

int TRWDBGrid::GetColumnByFieldName(const QString &pFieldName) const
{
    return FModel->ColumnOfField(pFieldName);
}

// Fills pItems with the ident value and display text of each checked row. The list is cleared
// before the multi-select check, so a grid without multi-select, or a missing ident field, returns
// false with an empty list.
bool TRWDBGrid::GetSelected(TDatasetItemList *pItems, const QString &pIdentFieldName)
{
    TDAQuery *dataset = Dataset();
    if (!pItems || IsBlank(pIdentFieldName) || !dataset)
        return false;
    pItems->Clear();
    if (!MultiSelect())
        return false;
    const TDAField *field = dataset->FindField(pIdentFieldName.trimmed());
    if (!field)
        return false;
    for (int row = 0; row < dataset->RowCount(); ++row) {
        if (FModel->RowChecked(row)) {
            const QVariant value = dataset->RowValue(row, field);
            pItems->AddItem(value, GridDisplayText(value));
        }
    }
    return true;
}

void TRWDBGrid::SetMultiSelect(bool pValue)
{
    // The selection column is sized to its header text plus the style's focus-frame margin on both
    // sides and 8 pixels. Field widths are then reset because the first data column has changed.
    FModel->SetSelectionColumn(pValue);
    if (pValue) {
        const QFontMetrics metrics(FGrid->font());
        FGrid->setColumnWidth(
            0, metrics.horizontalAdvance(FModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString())
                   + 2 * FGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8);
    }
    SetDefaultWidths();
    ApplyEditingOptions();
}

void TRWDBGrid::SelectAll(bool pSelect)
{
    FModel->SetAllChecked(pSelect);
}

void TRWDBGrid::GotoBottom()
{
    // The flag stays set so showEvent repeats the move once the widget is shown. Without an active
    // dataset, only the flag is set.
    FGotoBottom = true;
    if (TDAQuery *dataset = Dataset(); dataset && dataset->Active())
        RunCommand([dataset] { dataset->Last(); });
}

void TRWDBGrid::AutoSizeColumns()
{
    // Each field column is fitted to its contents plus 2 pixels; the selection column is skipped.
    for (int column = FModel->FirstDataColumn(); column < FModel->columnCount(); ++column) {
        FGrid->resizeColumnToContents(column);
        FGrid->setColumnWidth(column, FGrid->columnWidth(column) + 2);
    }
}

void TRWDBGrid::AutoSizeRows()
{
    if (RowCount() > 0)
        FGrid->resizeRowsToContents();
}

void TRWDBGrid::SetDefaultWidths()
{
    SetGridDefaultWidths(FGrid);
}

bool TRWDBGrid::ShowIndicator() const
{
    return FGrid->verticalHeader()->isVisible();
}

void TRWDBGrid::SetShowIndicator(bool pValue)
{
    FGrid->verticalHeader()->setVisible(pValue);
}

void TRWDBGrid::SetShowVertScrollbar(bool pValue)
{
    FGrid->setVerticalScrollBarPolicy(pValue ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

int TRWDBGrid::RowHeight() const
{
    return FGrid->verticalHeader()->defaultSectionSize();
}

void TRWDBGrid::SetRowHeight(int pValue)
{
    FGrid->verticalHeader()->setDefaultSectionSize(pValue);
}

void TRWDBGrid::SetToolbarVisible(bool pValue)
{
    FToolbarVisible = pValue;
    if (FToolbar)
        FToolbar->setVisible(pValue);
    LayoutChildren();
}

int TRWDBGrid::ToolbarWidth() const
{
    return FToolbar && FToolbar->isVisible() ? FToolbar->width() : 0;
}

void TRWDBGrid::EnsureToolbar()
{
    // Built at most once, and not while the tool bar is switched off or there are no actions; a
    // tool bar switched on later is built at the next show.
    if (FToolbar || FActions.isEmpty() || !FToolbarVisible)
        return;
    FToolbar = new QToolBar(this);
    FToolbar->setObjectName(QStringLiteral("tbGrid"));
    FToolbar->setOrientation(Qt::Vertical);
    FToolbar->setIconSize(QSize(20, 20));
    FToolbar->addActions(FActions);
    FToolbar->show();
}

void TRWDBGrid::showEvent(QShowEvent *pEvent)
{
    QWidget::showEvent(pEvent);
    // The tool bar is built on show, after any AddAction calls made before it. A pending
    // GotoBottom runs once; the flag is cleared both before and after because GotoBottom sets it
    // again.
    EnsureToolbar();
    ApplyEditingOptions();
    LayoutChildren();
    if (FGotoBottom) {
        FGotoBottom = false;
        GotoBottom();
        FGotoBottom = false;
    }
}

void TRWDBGrid::resizeEvent(QResizeEvent *pEvent)
{
    QWidget::resizeEvent(pEvent);
    LayoutChildren();
    if (OnResize)
        OnResize(*this);
}

void TRWDBGrid::LayoutChildren()
{
    const bool toolbar = FToolbar && FToolbarVisible;
    // The grid fills the widget; with a tool bar, the rightmost ToolbarPixels go to the tool bar
    // and one pixel separates the two. Example: a width of 400 gives the grid 369 pixels and
    // places the tool bar at x 370.
    const int gridWidth = toolbar ? width() - ToolbarPixels - 1 : width();
    FGrid->setGeometry(0, 0, std::max(gridWidth, 0), height());
    if (toolbar)
        FToolbar->setGeometry(width() - ToolbarPixels, 0, ToolbarPixels, height());
}

// Without the focus the selection is painted in the background colour.
void TRWDBGrid::SetFocusLook(bool pFocused)
{
    QPalette palette = FGrid->palette();
    const QColor selection = pFocused ? FSelectionColor : palette.color(QPalette::Active, QPalette::Base);
    const QColor text = pFocused ? FSelectionTextColor : palette.color(QPalette::Active, QPalette::Text);
    // Both the active and inactive groups are set, so the selection colour depends only on the
    // focus flag and not on whether the window is active.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, selection);
        palette.setColor(group, QPalette::HighlightedText, text);
    }
    FGrid->setPalette(palette);
}
