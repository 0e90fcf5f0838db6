/*
 * Presents a TDAQuery as a Qt table model. The model registers itself as a data link of the
 * dataset and reacts to its events, and shows rows to the view lazily in FetchBatch steps through
 * canFetchMore and fetchMore. An optional check-box selection column can sit in front of the data
 * columns. FColumns holds the visible fields, and FChecked keeps one flag per dataset row, kept
 * aligned on inserts and removals. Edits go through WriteValue into the dataset's current record.
 */
#include "RWDBGridModel.h"

#include "RWMessages.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>

namespace {

const QString SelectionHeader = QStringLiteral(" Auswahl ");

} // namespace

// Null values show as empty text. Dates use day.month.year order, and doubles use the default
// locale's notation with up to 15 significant digits.
QString GridDisplayText(const QVariant &pValue)
{
    if (pValue.isNull())
        return QString();
    switch (pValue.typeId()) {
    case QMetaType::QDate:
        return pValue.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return pValue.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return pValue.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::Double:
        return QLocale().toString(pValue.toDouble(), 'g', 15);
    default:
        return pValue.toString();
    }
}

TRWDBGridModel::TRWDBGridModel(QObject *pParent) : QAbstractTableModel(pParent)
{
}

TRWDBGridModel::~TRWDBGridModel()
{
    // The link is removed so that the dataset does not call back into a destroyed model.
    if (FDataset)
        FDataset->RemoveDataLink(this);
}

void TRWDBGridModel::SetDataset(TDAQuery *pDataset)
{
    // Setting the same dataset again does nothing, so its link is not added twice and the check
    // marks survive.
    if (FDataset == pDataset)
        return;
    if (FDataset)
        FDataset->RemoveDataLink(this);
    FDataset = pDataset;
    if (FDataset)
        FDataset->AddDataLink(this);
    Reset();
}

void TRWDBGridModel::RefreshColumns()
{
    Reset();
}

void TRWDBGridModel::SetColumnOrder(const QStringList &pFieldNames)
{
    FColumnOrder = pFieldNames;
    Reset();
}

void TRWDBGridModel::Reset()
{
    beginResetModel();
    FColumns.clear();
    FChecked.clear();
    FExposedRows = 0;
    if (FDataset) {
        // Listed fields come first, in FColumnOrder's order; unknown, hidden or repeated names are
        // skipped.
        for (const QString &name : FColumnOrder) {
            TDAField *field = FDataset->FindField(name);
            if (field && field->Visible() && std::find(FColumns.begin(), FColumns.end(), field) == FColumns.end())
                FColumns.push_back(field);
        }
        // The dataset's own field order is used only when no column order is set; with an order
        // set, unlisted fields stay hidden.
        for (int i = 0; i < FDataset->FieldCount() && FColumnOrder.isEmpty(); ++i) {
            if (FDataset->Fields(i)->Visible())
                FColumns.push_back(FDataset->Fields(i));
        }
        const int rows = FDataset->RowCount();
        // Every dataset row gets an unchecked flag, but only the first FetchBatch rows are
        // exposed: if FetchBatch were 100, a 1000-row dataset would expose 100 rows.
        FChecked.assign(size_t(rows), false);
        FExposedRows = std::min(rows, FetchBatch);
    }
    endResetModel();
}

TDAField *TRWDBGridModel::ColumnField(int pColumn) const
{
    // Data column indices are shifted by FirstDataColumn(); indices outside FColumns yield
    // nullptr.
    const int index = pColumn - FirstDataColumn();
    return index >= 0 && index < int(FColumns.size()) ? FColumns[size_t(index)] : nullptr;
}

int TRWDBGridModel::ColumnOfField(const QString &pFieldName) const
{
    for (size_t i = 0; i < FColumns.size(); ++i) {
        // Matching ignores case and the given name's surrounding blanks; the result is a model
        // column, already shifted.
        if (FColumns[i]->FieldName().compare(pFieldName.trimmed(), Qt::CaseInsensitive) == 0)
            return int(i) + FirstDataColumn();
    }
    return -1;
}

void TRWDBGridModel::SetSelectionColumn(bool pOn)
{
    if (FSelectionColumn == pOn)
        return;
    // Showing or hiding the column changes the column count, hence the full reset, and it clears
    // every check mark.
    beginResetModel();
    FSelectionColumn = pOn;
    std::fill(FChecked.begin(), FChecked.end(), false);
    endResetModel();
}

bool TRWDBGridModel::RowChecked(int pRow) const
{
    return pRow >= 0 && pRow < int(FChecked.size()) && FChecked[size_t(pRow)];
}

void TRWDBGridModel::SetRowChecked(int pRow, bool pChecked)
{
    // Out-of-range rows and unchanged states do nothing, so OnSelectionChange fires only on a real
    // change here.
    if (pRow < 0 || pRow >= int(FChecked.size()) || FChecked[size_t(pRow)] == pChecked)
        return;
    FChecked[size_t(pRow)] = pChecked;
    // Rows not yet exposed have no view index, so only their flag is stored.
    if (FSelectionColumn && pRow < FExposedRows)
        emit dataChanged(index(pRow, 0), index(pRow, 0), {Qt::CheckStateRole});
    if (OnSelectionChange)
        OnSelectionChange();
}

void TRWDBGridModel::SetAllChecked(bool pChecked)
{
    std::fill(FChecked.begin(), FChecked.end(), pChecked);
    // Unlike SetRowChecked, this notifies OnSelectionChange even when no flag changed.
    if (FSelectionColumn && FExposedRows > 0)
        emit dataChanged(index(0, 0), index(FExposedRows - 1, 0), {Qt::CheckStateRole});
    if (OnSelectionChange)
        OnSelectionChange();
}

int TRWDBGridModel::CheckedCount() const
{
    return int(std::count(FChecked.begin(), FChecked.end(), true));
}

void TRWDBGridModel::ExposeRow(int pRow)
{
    if (!FDataset || pRow < FExposedRows)
        return;
    // Clamped to the dataset's last row: with 250 rows and 100 exposed, asking for row 400 exposes
    // rows 100 to 249.
    const int last = std::min(FDataset->RowCount(), pRow + 1) - 1;
    if (last < FExposedRows)
        return;
    beginInsertRows(QModelIndex(), FExposedRows, last);
    FExposedRows = last + 1;
    endInsertRows();
}

int TRWDBGridModel::rowCount(const QModelIndex &pParent) const
{
    // The view sees only the exposed rows, not the dataset's full count.
    return pParent.isValid() ? 0 : FExposedRows;
}

int TRWDBGridModel::columnCount(const QModelIndex &pParent) const
{
    return pParent.isValid() ? 0 : int(FColumns.size()) + FirstDataColumn();
}

bool TRWDBGridModel::IsBooleanField(const TDAField *pField) const
{
    return pField && pField->DataType() == TDAFieldType::ftBoolean;
}

QVariant TRWDBGridModel::data(const QModelIndex &pIndex, int pRole) const
{
    if (!pIndex.isValid() || !FDataset)
        return QVariant();
    const int row = pIndex.row();
    if (FSelectionColumn && pIndex.column() == 0) {
        if (pRole == Qt::CheckStateRole)
            return RowChecked(row) ? Qt::Checked : Qt::Unchecked;
        if (pRole == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QVariant();
    }
    TDAField *field = ColumnField(pIndex.column());
    if (!field)
        return QVariant();
    switch (pRole) {
    case Qt::DisplayRole:
        // Boolean fields show no text; their value appears through CheckStateRole as a check box.
        return IsBooleanField(field) ? QVariant() : QVariant(GridDisplayText(FDataset->RowValue(row, field)));
    case Qt::EditRole:
        return FDataset->RowValue(row, field);
    case Qt::CheckStateRole:
        if (IsBooleanField(field))
            return FDataset->RowValue(row, field).toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole: {
        const TDAFieldType type = field->DataType();
        // Numeric field types are right-aligned; all other types are left-aligned.
        const bool numeric = type == TDAFieldType::ftSmallint || type == TDAFieldType::ftInteger
                             || type == TDAFieldType::ftWord || type == TDAFieldType::ftFloat
                             || type == TDAFieldType::ftCurrency || type == TDAFieldType::ftBCD;
        return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant TRWDBGridModel::headerData(int pSection, Qt::Orientation pOrientation, int pRole) const
{
    if (pRole != Qt::DisplayRole)
        return QVariant();
    if (pOrientation == Qt::Vertical)
        return FDataset && pSection == FDataset->CurrentRow() ? QStringLiteral("\u25B6") : QString();
    if (FSelectionColumn && pSection == 0)
        return SelectionHeader;
    const TDAField *field = ColumnField(pSection);
    return field ? field->DisplayLabel() : QVariant();
}

Qt::ItemFlags TRWDBGridModel::flags(const QModelIndex &pIndex) const
{
    if (!pIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FSelectionColumn && pIndex.column() == 0)
        return result | Qt::ItemIsUserCheckable;
    TDAField *field = ColumnField(pIndex.column());
    // A cell is editable only when the CanEditCell callback is set and allows this row and field;
    // booleans become checkable instead of editable.
    if (field && CanEditCell && CanEditCell(pIndex.row(), field))
        result |= IsBooleanField(field) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return result;
}

bool TRWDBGridModel::setData(const QModelIndex &pIndex, const QVariant &pValue, int pRole)
{
    if (!pIndex.isValid() || !FDataset)
        return false;
    if (FSelectionColumn && pIndex.column() == 0) {
        if (pRole != Qt::CheckStateRole)
            return false;
        SetRowChecked(pIndex.row(), pValue.toInt() == Qt::Checked);
        return true;
    }
    TDAField *field = ColumnField(pIndex.column());
    // The flags are checked again, so a direct setData call cannot write a cell that the callback
    // forbids.
    if (!field || !(flags(pIndex) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (pRole == Qt::CheckStateRole && IsBooleanField(field))
        return WriteValue(pIndex.row(), field, pValue.toInt() == Qt::Checked);
    if (pRole != Qt::EditRole)
        return false;
    return WriteValue(pIndex.row(), field, pValue);
}

// The record stays in edit mode; it is posted when the cursor leaves the row.
bool TRWDBGridModel::WriteValue(int pRow, TDAField *pField, const QVariant &pValue)
{
    return RunCommand([&] {
        // The cursor moves to the row first; if the move fails, nothing is written.
        if (pRow != FDataset->CurrentRow() && !FDataset->MoveTo(pRow))
            return;
        const TDADatasetState state = FDataset->State();
        if (state != TDADatasetState::dsEdit && state != TDADatasetState::dsInsert)
            FDataset->Edit();
        // An empty string is written as null, so clearing a cell empties the field.
        pField->SetValue(pValue.typeId() == QMetaType::QString && pValue.toString().isEmpty() ? QVariant() : pValue);
    });
}

bool TRWDBGridModel::canFetchMore(const QModelIndex &pParent) const
{
    return !pParent.isValid() && FDataset && FExposedRows < FDataset->RowCount();
}

void TRWDBGridModel::fetchMore(const QModelIndex &pParent)
{
    // Exposes the next batch: with 100 rows exposed and a batch of 100, rows up to index 199 are
    // shown.
    if (canFetchMore(pParent))
        ExposeRow(FExposedRows + FetchBatch - 1);
}

void TRWDBGridModel::DatasetEvent(TDAQuery &pQuery, TDALinkEvent pEvent, int pRow)
{
    Q_UNUSED(pQuery);
    switch (pEvent) {
    case TDALinkEvent::Reopened:
        Reset();
        break;
    case TDALinkEvent::RowInserted:
        // The flag is inserted at a clamped position so that FChecked stays aligned with the
        // dataset rows.
        FChecked.insert(FChecked.begin() + std::clamp<qsizetype>(pRow, 0, qsizetype(FChecked.size())), false);
        // A row inserted inside the exposed block or right after it is shown at once; rows beyond
        // it wait for fetchMore.
        if (pRow <= FExposedRows) {
            beginInsertRows(QModelIndex(), pRow, pRow);
            ++FExposedRows;
            endInsertRows();
        }
        break;
    case TDALinkEvent::RowRemoved:
        if (pRow >= 0 && pRow < int(FChecked.size()))
            FChecked.erase(FChecked.begin() + pRow);
        // Removing a row that is not exposed changes only the flags.
        if (pRow >= 0 && pRow < FExposedRows) {
            beginRemoveRows(QModelIndex(), pRow, pRow);
            --FExposedRows;
            endRemoveRows();
        }
        break;
    case TDALinkEvent::RowChanged:
        if (pRow >= 0 && pRow < FExposedRows)
            emit dataChanged(index(pRow, 0), index(pRow, columnCount() - 1));
        break;
    case TDALinkEvent::CursorMoved:
        // A cursor moved past the exposed rows exposes rows up to it. The whole vertical header is
        // refreshed so that the current-row marker moves.
        ExposeRow(pRow);
        if (FExposedRows > 0)
            emit headerDataChanged(Qt::Vertical, 0, FExposedRows - 1);
        emit CurrentRowChanged(pRow);
        break;
    }
}
