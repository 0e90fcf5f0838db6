/*
 * Implements TDAQuery, a dataset that reads a query's rows into memory, exposes them through
 * TDAField objects and writes edits back row by row through TDARowWriter. Rows live in FRows, and
 * FColumnOfField maps each field to its result column, or to -1 for calculated fields whose values
 * sit in FCalcValues. Edit and Insert copy or create a row in FBuffer; SetFieldValue changes it,
 * and Post writes it and then stores it in FRows, while Cancel drops it. Cursor moves go through
 * RecordChanged, which recalculates fields, fires OnDataChange, notifies data links and requeries
 * active details. Navigation first calls CheckBrowseMode, which posts a modified buffer or cancels
 * an unmodified one.
 */
#include "RWDAQuery.h"

#include "RWDARowWriter.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace {

TDAFieldType DefaultFieldType(const QSqlField &column)
{
    switch (column.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
        return TDAFieldType::ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TDAFieldType::ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return TDAFieldType::ftFloat;
    case QMetaType::Bool:
        return TDAFieldType::ftBoolean;
    case QMetaType::QDate:
        return TDAFieldType::ftDate;
    case QMetaType::QTime:
        return TDAFieldType::ftTime;
    case QMetaType::QDateTime:
        return TDAFieldType::ftDateTime;
    case QMetaType::QByteArray:
        return TDAFieldType::ftBlob;
    default:
        // QString and every unlisted type become string fields.
        return TDAFieldType::ftString;
    }
}

bool SameValue(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Null matches only null.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // When a is text, b is compared as text, with or without regard to case.
    if (a.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    return a == b;
}

} // namespace

TDAQuery::TDAQuery(QObject *owner) : QObject(owner)
{
}

TDAQuery::~TDAQuery()
{
    // The master forgets this detail, and each surviving detail loses its master pointer, so
    // neither side refers to this object afterwards.
    ReleaseCursor();
    if (FMaster)
        FMaster->RemoveDetail(this);
    for (const QPointer<TDAQuery> &detail : std::as_const(FDetails)) {
        if (detail)
            detail->FMaster = nullptr;
    }
}

void TDAQuery::SetConnection(TDAConnection *connection)
{
    // Changing the connection closes the dataset; setting the same connection leaves it open.
    if (connection == FConnection)
        return;
    Close();
    FConnection = connection;
}

void TDAQuery::SetSQL(const QString &sql)
{
    Close();
    FSQL = sql;
    QList<TDAParam> params;
    for (const QString &name : ParseParamNames(sql)) {
        const TDAParam *old = FindParam(name);
        // Parameters that existed before keep their value, matched by name without regard to case.
        // New ones start null, and names no longer in the SQL are dropped.
        params.append({name, old ? old->Value : QVariant()});
    }
    FParams = params;
}

TDAParam *TDAQuery::FindParam(const QString &name)
{
    for (TDAParam &param : FParams) {
        if (param.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    }
    return nullptr;
}

TDAParam &TDAQuery::ParamByName(const QString &name)
{
    TDAParam *param = FindParam(name);
    if (!param)
        throw EProgrammingError(QStringLiteral("Parameter '%1' nicht gefunden").arg(name));
    return *param;
}

TDAField *TDAQuery::FindField(const QString &name) const
{
    for (const auto &field : FFields) {
        // Names equal without regard to case have the same length: most fields are
        // passed over without the case folding, on every read and write.
        const QString &fieldName = field->FFieldName;
        if (fieldName.size() == name.size() && (fieldName == name || fieldName.compare(name, Qt::CaseInsensitive) == 0))
            return field.get();
    }
    return nullptr;
}

TDAField *TDAQuery::FieldByName(const QString &name) const
{
    TDAField *field = FindField(name);
    if (!field)
        throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden").arg(name));
    return field;
}

TDAField *TDAQuery::AddField(std::unique_ptr<TDAField> field)
{
    const bool wasActive = Active();
    Close();
    field->FDataset = this;
    FFields.push_back(std::move(field));
    // The dataset reopens only if it was open before, so the new field is bound to its column.
    if (wasActive)
        Open();
    return FFields.back().get();
}

void TDAQuery::ClearFields()
{
    Close();
    FFields.clear();
    FDefaultFields = false;
}

int TDAQuery::FieldIndex(const TDAField *field) const
{
    for (size_t i = 0; i < FFields.size(); ++i) {
        if (FFields[i].get() == field)
            return int(i);
    }
    return -1;
}

QString TDAQuery::UpdateTableName() const
{
    if (!FUpdateTableName.isEmpty())
        return FUpdateTableName;
    // Without an explicit name, the first word after FROM is used: "SELECT * FROM [Items] i" gives
    // "[Items]" before the driver strips the delimiters.
    static const QRegularExpression fromClause(QStringLiteral("\\bFROM\\s+([^\\s,()]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = fromClause.match(FSQL);
    if (!match.hasMatch())
        return QString();
    const QString name = match.captured(1);
    const QSqlDriver *driver = FConnection ? FConnection->Database().driver() : nullptr;
    return driver ? driver->stripDelimiters(name, QSqlDriver::TableName) : name;
}

QString TDAQuery::KeyFieldName() const
{
    if (!FKeyFieldName.isEmpty())
        return FKeyFieldName;
    for (const auto &field : FFields) {
        // Falls back to the first ftAutoInc field that is not calculated.
        if (field->DataType() == TDAFieldType::ftAutoInc && !field->Calculated())
            return field->FieldName();
    }
    return QString();
}

const TDAField *TDAQuery::KeyField() const
{
    const QString name = KeyFieldName();
    const TDAField *field = name.isEmpty() ? nullptr : FindField(name);
    // Updates and deletes locate the stored row through this field, so its absence is a
    // programming error.
    if (!field || field->Calculated())
        throw EProgrammingError(QStringLiteral("IDENT-Feld der Tabelle %1 nicht bekannt").arg(UpdateTableName()));
    return field;
}

void TDAQuery::SetMasterSource(TDAQuery *master)
{
    if (master == FMaster)
        return;
    // The detail is unregistered from its old master before registering with the new one.
    if (FMaster)
        FMaster->RemoveDetail(this);
    FMaster = master;
    if (master)
        master->AddDetail(this);
}

void TDAQuery::AddDetail(TDAQuery *detail)
{
    FDetails.append(detail);
}

void TDAQuery::RemoveDetail(TDAQuery *detail)
{
    // Also sweeps out details already destroyed, whose QPointers have become null.
    FDetails.removeIf([detail](const QPointer<TDAQuery> &item) { return !item || item == detail; });
}

void TDAQuery::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Die Datenmenge ist geschlossen"));
}

void TDAQuery::MoveToFirstRow()
{
    // An empty result gives row -1 with both Bof and Eof set.
    FRecNo = FRows.empty() ? -1 : 0;
    FBof = true;
    FEof = FRows.empty();
    RecordChanged();
}

void TDAQuery::Open()
{
    if (Active())
        return;
    Fire(BeforeOpen);
    ReadRows();
    FState = TDADatasetState::dsBrowse;
    MoveToFirstRow();
    // Links are told Reopened after moving to the first row, so they see the new rows.
    NotifyLinks(TDALinkEvent::Reopened, -1);
    Fire(AfterOpen);
}

void TDAQuery::Requery()
{
    CheckActive();
    // Pending edits are posted or cancelled before the rows are read again.
    CheckBrowseMode();
    ReadRows();
    MoveToFirstRow();
    NotifyLinks(TDALinkEvent::Reopened, -1);
}

void TDAQuery::CreateDefaultFields(const QSqlRecord &record)
{
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField column = record.field(i);
        auto field = CreateDefaultField(DefaultFieldType(column));
        field->SetFieldName(column.name());
        // Only text fields take the column length as size; a negative length becomes 0.
        field->SetSize(IsTextFieldType(field->DataType()) ? std::max(0, int(column.length())) : 0);
        field->FDataset = this;
        FFields.push_back(std::move(field));
    }
    // The flag lets Close remove these fields again.
    FDefaultFields = true;
}

void TDAQuery::RemoveDefaultFields()
{
    FFields.clear();
    FDefaultFields = false;
}

void TDAQuery::BindColumns(const QSqlRecord &record)
{
    std::vector<int> columns;
    for (const auto &field : FFields) {
        if (field->Calculated()) {
            // -1 marks a calculated field, whose value FieldValue then reads from FCalcValues.
            columns.push_back(-1);
            continue;
        }
        const int column = record.indexOf(field->FieldName()); // without regard to case
        // Every non-calculated field must find its column; otherwise binding throws.
        if (column < 0)
            throw EDatabaseError(QStringLiteral("Feld '%1' nicht gefunden").arg(field->FieldName()));
        columns.push_back(column);
    }
    FColumnOfField = std::move(columns);
}

void TDAQuery::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose);
    FState = TDADatasetState::dsInactive;
    ReleaseCursor();
    FRows.clear();
    FBuffer.clear();
    FCalcValues.clear();
    FColumnOfField.clear();
    FRecNo = -1;
    FEof = FBof = true;
    FModified = false;
    // Default fields belong to one result and are dropped; declared fields stay.
    if (FDefaultFields)
        RemoveDefaultFields();
    NotifyLinks(TDALinkEvent::Reopened, -1);
    Fire(AfterClose);
}

QVariant TDAQuery::FieldValue(const TDAField *field) const
{
    if (!Active())
        return QVariant();
    const int index = FieldIndex(field);
    if (index < 0)
        return QVariant();
    const int column = FColumnOfField[size_t(index)];
    if (column < 0)
        return FCalcValues[size_t(index)];
    // While OnCalcFields runs, reads follow the state from before it. So calculated fields see the
    // edit buffer while editing and the current row otherwise.
    const TDADatasetState state = FState == TDADatasetState::dsCalcFields ? FStateBeforeCalc : FState;
    if (IsEditState(state))
        return FBuffer[size_t(column)];
    return FRecNo < 0 ? QVariant() : FRows[size_t(FRecNo)][size_t(column)];
}

void TDAQuery::SetFieldValue(TDAField *field, const QVariant &value)
{
    CheckActive();
    const int index = FieldIndex(field);
    const int column = FColumnOfField[size_t(index)];
    const bool editing = IsEditState(FState);
    // Calculated fields accept values while editing or inside OnCalcFields, and they change no
    // stored column.
    if (column < 0) {
        if (!editing && FState != TDADatasetState::dsCalcFields)
            throw EDatabaseError(QStringLiteral("Die Datenmenge befindet sich nicht im Editier- oder Einfügemodus"));
        FCalcValues[size_t(index)] = value;
        field->Changed();
        return;
    }
    if (!editing)
        throw EDatabaseError(QStringLiteral("Die Datenmenge befindet sich nicht im Editier- oder Einfügemodus"));
    if (field->ReadOnly())
        throw EDatabaseError(QStringLiteral("Feld '%1' kann nicht geändert werden").arg(field->DisplayLabel()));
    FBuffer[size_t(column)] = value;
    // Only the marked columns go into an UPDATE; see BufferValues.
    FChangedColumns[size_t(column)] = true;
    FModified = true;
    // Recalculating here lets calculated fields reflect the new value before Changed notifies
    // anyone.
    CalculateFields();
    field->Changed();
}

void TDAQuery::First()
{
    CheckActive();
    CheckBrowseMode();
    MoveToFirstRow();
    RecordChanged();
    Fire(AfterScroll);
}

void TDAQuery::Next()
{
    CheckActive();
    CheckBrowseMode();
    // Stepping to index FRecNo+1 needs FRecNo+2 rows: at row 4 it asks for 6. At the end the
    // cursor stays where it is and only Eof is set, without AfterScroll.
    if (!ReadRowsUpTo(size_t(FRecNo) + 2)) {
        FEof = true;
        return;
    }
    ++FRecNo;
    FBof = FEof = false;
    RecordChanged();
    Fire(AfterScroll);
}

void TDAQuery::Prior()
{
    CheckActive();
    CheckBrowseMode();
    // At the first row only Bof is set, and no scroll event fires.
    if (FRecNo <= 0) {
        FBof = true;
        return;
    }
    --FRecNo;
    FBof = FEof = false;
    RecordChanged();
    Fire(AfterScroll);
}

void TDAQuery::Last()
{
    CheckActive();
    CheckBrowseMode();
    ReadAllRows();
    // An empty result gives -1.
    FRecNo = RecordCount() - 1;
    FEof = true;
    FBof = FRows.empty();
    RecordChanged();
    Fire(AfterScroll);
}

bool TDAQuery::Locate(const QString &fieldName, const QVariant &value, bool caseInsensitive)
{
    CheckActive();
    CheckBrowseMode();
    const TDAField *field = FieldByName(fieldName);
    const int column = FColumnOfField[size_t(FieldIndex(field))];
    if (column < 0)
        throw EProgrammingError(QStringLiteral("Feld '%1' ist berechnet und nicht suchbar").arg(fieldName));
    // The search value and each stored value are normalized to the field type, so "12" finds an
    // integer 12.
    const QVariant wanted = ToFieldValue(field->DataType(), value, field->FieldName());
    // All rows are read so the whole result is searched. Without a match the cursor stays where it
    // was.
    ReadAllRows();
    for (size_t row = 0; row < FRows.size(); ++row) {
        if (SameValue(ToFieldValue(field->DataType(), FRows[row][size_t(column)], field->FieldName()), wanted,
                      caseInsensitive)) {
            FRecNo = int(row);
            FBof = FEof = false;
            RecordChanged();
            Fire(AfterScroll);
            return true;
        }
    }
    return false;
}

void TDAQuery::Edit()
{
    CheckActive();
    if (IsEditState(FState))
        return;
    // Editing an empty dataset starts an insert instead.
    if (FRows.empty()) {
        Insert();
        return;
    }
    Fire(BeforeEdit);
    // The buffer is a copy, so Cancel only has to discard it.
    FBuffer = FRows[size_t(FRecNo)];
    FChangedColumns.assign(size_t(FColumnCount), false);
    FModified = false;
    FState = TDADatasetState::dsEdit;
    Fire(AfterEdit);
}

void TDAQuery::Append()
{
    BeginNewRecord(std::numeric_limits<qsizetype>::max()); // behind the last row, once all are read
}

void TDAQuery::Insert()
{
    // The new row takes the current row's place and pushes it down; with no current row it goes to
    // 0.
    BeginNewRecord(FRecNo < 0 ? 0 : FRecNo);
}

void TDAQuery::BeginNewRecord(qsizetype position)
{
    CheckActive();
    CheckBrowseMode();
    ReadAllRows(); // the new row's place and the count must be final
    Fire(BeforeInsert);
    FBuffer.assign(size_t(FColumnCount), QVariant());
    FChangedColumns.assign(size_t(FColumnCount), false);
    FInsertPosition = std::min(position, qsizetype(FRows.size()));
    FState = TDADatasetState::dsInsert;
    FCalcValues.assign(FFields.size(), QVariant());
    // If OnNewRecord throws, the insert is undone before the exception propagates, and links have
    // not been told yet.
    try {
        Fire(OnNewRecord);
    } catch (...) {
        FState = TDADatasetState::dsBrowse;
        FBuffer.clear();
        throw;
    }
    NotifyLinks(TDALinkEvent::RowInserted, int(FInsertPosition));
    // Reset after OnNewRecord, so defaults set there alone do not count as a change, and
    // CheckBrowseMode cancels such a record.
    FModified = false;
    RecordChanged();
    Fire(AfterInsert);
}

void TDAQuery::CheckBrowseMode()
{
    if (!IsEditState(FState))
        return;
    // A modified buffer is posted implicitly, so navigating away saves an edit.
    if (FModified)
        Post();
    else
        Cancel();
}

void TDAQuery::Post()
{
    CheckActive();
    if (!IsEditState(FState))
        return;
    Fire(BeforePost);
    // Required fields are checked after BeforePost so that the handler can still fill them.
    // ftAutoInc fields are exempt.
    CheckRequiredFields();
    if (FState == TDADatasetState::dsInsert) {
        // The database write comes first. If it throws, FRows is untouched and the dataset stays
        // in its edit or insert state with the buffer intact.
        WriteInsert();
        FRows.insert(FRows.begin() + FInsertPosition, std::move(FBuffer));
        FRecNo = int(FInsertPosition);
    } else {
        WriteUpdate();
        FRows[size_t(FRecNo)] = std::move(FBuffer);
    }
    FState = TDADatasetState::dsBrowse;
    FBuffer.clear();
    FModified = false;
    FBof = FEof = false;
    NotifyLinks(TDALinkEvent::RowChanged, FRecNo);
    RecordChanged();
    Fire(AfterPost);
}

void TDAQuery::Cancel()
{
    if (!IsEditState(FState))
        return;
    Fire(BeforeCancel);
    const bool inserting = FState == TDADatasetState::dsInsert;
    FState = TDADatasetState::dsBrowse;
    FBuffer.clear();
    FModified = false;
    // A cancelled insert removes its placeholder row from the links; a cancelled edit makes them
    // redraw the row.
    NotifyLinks(inserting ? TDALinkEvent::RowRemoved : TDALinkEvent::RowChanged,
                inserting ? int(FInsertPosition) : FRecNo);
    RecordChanged();
    Fire(AfterCancel);
}

void TDAQuery::Delete()
{
    CheckActive();
    if (FState == TDADatasetState::dsInsert) {
        // Deleting an insert that was never posted only drops it.
        Cancel();
        return;
    }
    // Pending edits are discarded, not posted, before deleting.
    Cancel();
    ReadAllRows();
    if (FRows.empty())
        throw EDatabaseError(QStringLiteral("Die Datenmenge ist leer"));
    Fire(BeforeDelete);
    // The database row is deleted by the key stored in FRows, and the local row is removed only
    // after that succeeds.
    TDARowWriter(*FConnection, UpdateTableName()).Delete(StoredKey());
    FRows.erase(FRows.begin() + FRecNo);
    NotifyLinks(TDALinkEvent::RowRemoved, FRecNo);
    // Deleting the last row moves back one: with 5 rows, deleting at 4 leaves FRecNo at 3.
    // Deleting the only row gives -1.
    FRecNo = std::min(FRecNo, RecordCount() - 1);
    FEof = FRows.empty();
    FBof = FRows.empty();
    RecordChanged();
    Fire(AfterDelete);
}

void TDAQuery::CheckRequiredFields() const
{
    for (const auto &field : FFields) {
        if (field->Required() && !field->Calculated() && field->DataType() != TDAFieldType::ftAutoInc
            && field->IsNull())
            throw EDatabaseError(QStringLiteral("Feld '%1' muss einen Wert haben").arg(field->DisplayLabel()));
    }
}

QList<TDARowWriter::TColumnValue> TDAQuery::BufferValues(bool changedOnly) const
{
    QList<TDARowWriter::TColumnValue> values;
    for (size_t i = 0; i < FFields.size(); ++i) {
        const int column = FColumnOfField[i];
        if (column < 0)
            continue;
        const QVariant &value = FBuffer[size_t(column)];
        // An update takes only changed columns; an insert takes every non-null column, so null
        // columns are left out of the INSERT.
        if (changedOnly ? !FChangedColumns[size_t(column)] : value.isNull())
            continue;
        values.append({FFields[i]->FieldName(), FFields[i]->DataType(), value});
    }
    return values;
}

TDARowWriter::TColumnValue TDAQuery::StoredKey() const
{
    const TDAField *key = KeyField();
    const int column = FColumnOfField[size_t(FieldIndex(key))];
    // The key is read from FRows, not from the buffer, so the stored row is found even if its key
    // was edited.
    return {key->FieldName(), key->DataType(), FRows[size_t(FRecNo)][size_t(column)]};
}

void TDAQuery::WriteInsert()
{
    const QVariant newKey = TDARowWriter(*FConnection, UpdateTableName()).Insert(BufferValues(false));
    const QString keyName = KeyFieldName();
    const TDAField *key = keyName.isEmpty() ? nullptr : FindField(keyName);
    if (!key || key->Calculated())
        return;
    QVariant &keyValue = FBuffer[size_t(FColumnOfField[size_t(FieldIndex(key))])];
    // A key column left null takes the key the insert reported; a key set explicitly stays.
    if (keyValue.isNull())
        keyValue = newKey;
}

void TDAQuery::WriteUpdate()
{
    const QList<TDARowWriter::TColumnValue> changed = BufferValues(true);
    // If nothing changed, no UPDATE is sent.
    if (!changed.isEmpty())
        TDARowWriter(*FConnection, UpdateTableName()).Update(changed, StoredKey());
}

void TDAQuery::RecordChanged()
{
    CalculateFields();
    if (OnDataChange)
        OnDataChange(*this, nullptr);
    NotifyLinks(TDALinkEvent::CursorMoved, CurrentRow());
    MasterRecordChanged();
}

void TDAQuery::CalculateFields()
{
    // Calculated values are cleared first, so a handler that sets only some of them leaves the
    // rest null.
    for (size_t i = 0; i < FCalcValues.size() && i < FColumnOfField.size(); ++i) {
        if (FColumnOfField[i] < 0)
            FCalcValues[i].clear();
    }
    if (!OnCalcFields || FState == TDADatasetState::dsCalcFields)
        return;
    // In browse mode without a current row there is nothing to calculate.
    if (FState == TDADatasetState::dsBrowse && FRecNo < 0)
        return;
    FStateBeforeCalc = FState;
    FState = TDADatasetState::dsCalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        // The state is restored even when the handler throws.
        FState = FStateBeforeCalc;
        throw;
    }
    FState = FStateBeforeCalc;
}

void TDAQuery::MasterRecordChanged()
{
    // The loop runs over a copy, so details added or removed during a requery do not disturb it.
    const QList<QPointer<TDAQuery>> details = FDetails;
    for (const QPointer<TDAQuery> &detail : details) {
        if (detail && detail->Active())
            detail->Requery();
    }
}

void TDAQuery::Fire(const TEvent &event)
{
    if (event)
        event(*this);
}

bool TDAQuery::Inserting() const
{
    const TDADatasetState state = FState == TDADatasetState::dsCalcFields ? FStateBeforeCalc : FState;
    return state == TDADatasetState::dsInsert;
}

int TDAQuery::RowCount() const
{
    return RecordCount() + (Inserting() ? 1 : 0);
}

int TDAQuery::CurrentRow() const
{
    return Inserting() ? int(FInsertPosition) : FRecNo;
}

QVariant TDAQuery::RowValue(int row, const TDAField *field) const
{
    if (!Active() || row < 0 || row >= RowCount())
        return QVariant();
    QVariant stored;
    if (row == CurrentRow()) {
        stored = FieldValue(field);
    } else {
        const int index = FieldIndex(field);
        const int column = index < 0 ? -1 : FColumnOfField[size_t(index)];
        if (column < 0)
            return QVariant();
        // Rows after an insert position shift down by one: with an insert at 2, display row 5
        // reads stored row 4.
        const int storedRow = Inserting() && row > FInsertPosition ? row - 1 : row;
        if (!ReadRowsUpTo(size_t(storedRow) + 1))
            return QVariant();
        stored = FRows[size_t(storedRow)][size_t(column)];
    }
    try {
        return ToFieldValue(field->DataType(), stored, field->FieldName());
    } catch (const std::exception &) {
        return stored; // shown as it is stored rather than not at all
    }
}

bool TDAQuery::MoveTo(int row)
{
    CheckActive();
    CheckBrowseMode();
    // Rows are read up to the target row. A row beyond the end returns false without moving.
    if (row < 0 || !ReadRowsUpTo(size_t(row) + 1))
        return false;
    // Staying on the current row fires no events.
    if (row == FRecNo)
        return true;
    FRecNo = row;
    FBof = FEof = false;
    RecordChanged();
    Fire(AfterScroll);
    return true;
}

void TDAQuery::AddDataLink(IDADataLink *link)
{
    if (link && std::find(FDataLinks.begin(), FDataLinks.end(), link) == FDataLinks.end())
        FDataLinks.push_back(link);
}

void TDAQuery::RemoveDataLink(IDADataLink *link)
{
    std::erase(FDataLinks, link);
}

void TDAQuery::NotifyLinks(TDALinkEvent event, int row)
{
    // Links are notified from a copy, so a link can remove itself during its callback.
    const std::vector<IDADataLink *> links = FDataLinks;
    for (IDADataLink *link : links)
        link->DatasetEvent(*this, event, row);
}
