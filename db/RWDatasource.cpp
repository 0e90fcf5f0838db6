/*
 * Wraps a table's query in a datasource that knows its table definition, builds its SQL from view
 * mode, filters, sort order and master link, and handles reads, writes, navigation and deletes.
 * SetDatabase and SetTableID recreate the underlying query and route its events into the Do*
 * handlers. Prepare then creates the fields and builds the SQL, and Execute opens the query along
 * with any linked detail datasources. Changing the view mode, filters or sort order rebuilds the
 * SQL and reopens the query only if it was open. The Hi layer adds navigation and searching
 * through separate queries that reuse the active filters, and the ADO layer builds the actual SQL
 * and copies the master key into detail rows before posting.
 */
#include "RWDatasource.h"

#include "RWMessages.h"
#include "RWProgress.h"
#include "RWQueryBuilder.h"
#include "RWUtils.h"

namespace {

// Audit columns that FillAuditColumns fills on tables whose definition has the prefix-dates
// option.
const QString EntryDateField = QStringLiteral("ENTRYDATE");
const QString EntryUserField = QStringLiteral("ENTRYUSER");
const QString UpdateDateField = QStringLiteral("UPDATEDATE");
const QString UpdateUserField = QStringLiteral("UPDATEUSER");

// Switches a flag on for as long as it lives and restores it afterwards.
class TFlagGuard
{
public:
    // The prior value is kept and restored in the destructor, so nested guards and exceptions both
    // leave the flag as they found it.
    explicit TFlagGuard(bool &pFlag) : FFlag(pFlag), FOld(pFlag) { pFlag = true; }
    ~TFlagGuard() { FFlag = FOld; }
    TFlagGuard(const TFlagGuard &) = delete;
    TFlagGuard &operator=(const TFlagGuard &) = delete;

private:
    bool &FFlag;
    bool FOld;
};

// 0, a blank text, an invalid date and null count as empty.
bool IsEmptyValue(const QVariant &pValue)
{
    // A numeric type counts by its value, so 0 and 0.0 are both empty; a type not covered by the
    // checks below is never empty unless it is null.
    if (pValue.isNull())
        return true;
    const int type = pValue.typeId();
    if (IsNumberType(type))
        return pValue.toDouble() == 0;
    if (type == QMetaType::QString)
        return IsBlank(pValue.toString());
    if (type == QMetaType::QDate)
        return !pValue.toDate().isValid();
    if (type == QMetaType::QDateTime)
        return !pValue.toDateTime().isValid();
    return false;
}

bool IsBlankIdent(const QVariant &pID)
{
    // Only null or a blank string counts as blank; a numeric 0 passes, and FindRecByID then
    // searches for it.
    return pID.isNull() || (pID.typeId() == QMetaType::QString && IsBlank(pID.toString()));
}

bool IsFloatFieldCode(int pCode)
{
    // These are the codes that DoOnNewRecord starts at 0.0 instead of leaving null.
    return pCode == fcFloat || pCode == fcCurrency || pCode == fcPercent || pCode == fcBCD;
}

// Splits "Name DESC" into the name and the direction.
QString SortEntryName(const QString &pEntry, bool &vDescending)
{
    QString name = pEntry.trimmed();
    // Only a trailing DESC, in any case, marks descending, and chop(5) removes the space and the
    // keyword; e.g. "Name desc " trims to "Name desc" and returns "Name". An ASC suffix is not
    // stripped.
    vDescending = name.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
    if (vDescending)
        name.chop(5);
    return name.trimmed();
}

} // namespace

// --- TRWDatasourceLo ---

TRWDatasourceLo::TRWDatasourceLo(QObject *AOwner) : QObject(AOwner)
{
}

bool TRWDatasourceLo::Editing() const
{
    // A closed datasource is never editing.
    return Active() && IsEditState(FDataset->State());
}

TDAField *TRWDatasourceLo::FindField(const QString &pFieldName) const
{
    // Names are trimmed before the lookup, and a closed datasource finds no field.
    return Active() ? FDataset->FindField(pFieldName.trimmed()) : nullptr;
}

QString TRWDatasourceLo::GetString(const QString &pFieldName) const
{
    const TDAField *field = FindField(pFieldName);
    return field ? field->AsString() : QString();
}

int TRWDatasourceLo::GetInteger(const QString &pFieldName, int pNullValue) const
{
    const QVariant value = GetValue(pFieldName);
    // Only null maps to pNullValue; a value that fails to convert gives 0.
    return value.isNull() ? pNullValue : value.toInt();
}

double TRWDatasourceLo::GetFloat(const QString &pFieldName) const
{
    // A missing field or a null value gives 0.0.
    return GetValue(pFieldName).toDouble();
}

bool TRWDatasourceLo::GetBoolean(const QString &pFieldName) const
{
    const QVariant value = GetValue(pFieldName);
    return !value.isNull() && value.toBool();
}

QDate TRWDatasourceLo::GetDate(const QString &pFieldName) const
{
    return GetDateTime(pFieldName).date();
}

QDateTime TRWDatasourceLo::GetDateTime(const QString &pFieldName) const
{
    const QVariant value = GetValue(pFieldName);
    // A date gets midnight. A missing field, null or any other type yields an invalid QDateTime,
    // and GetDate on that gives an invalid QDate.
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime();
}

QVariant TRWDatasourceLo::GetValue(const QString &pFieldName) const
{
    const TDAField *field = FindField(pFieldName);
    return field ? field->Value() : QVariant();
}

// --- InitDatasource ---

TRWDatasource *InitDatasource(TDBLo *pDatabase, QObject *AOwner, int pTableID, bool pReadOnly)
{
    const TDBTableInfo *info = pDatabase ? pDatabase->FindTableInfo(pTableID) : nullptr;
    if (!info)
        return nullptr;
    // A registered TableClass factory decides the class; without one, the database's
    // CreateDatasource is asked.
    QObject *created =
        info->TableClass ? info->TableClass(AOwner) : pDatabase->CreateDatasource(AOwner, pDatabase, pTableID);
    // The default ADO datasource is used only when no factory is registered; a factory that
    // returns null ends in the programming error below.
    if (!created && !info->TableClass)
        created = new TRWADODatasource(AOwner);
    auto *datasource = dynamic_cast<TRWDatasource *>(created);
    if (!datasource) {
        // An object of another type is deleted before the throw, so the caller never gets it.
        delete created;
        throw EProgrammingError(QStringLiteral("InitDataset supports TRWDatasource only"));
    }
    // The database and the table ID are set first because each one recreates the query; Prepare
    // needs that query to create the fields and build the SQL.
    datasource->SetDatabase(pDatabase);
    datasource->SetTableID(pTableID);
    datasource->SetReadOnly(pReadOnly);
    datasource->Prepare();
    return datasource;
}

// --- TRWDatasource ---

TRWDatasource::TRWDatasource(QObject *AOwner) : TRWDatasourceLo(AOwner)
{
}

// The linked datasources are children and go with the QObject base.
TRWDatasource::~TRWDatasource() = default;

void TRWDatasource::SetDatabase(TDBLo *pDatabase)
{
    // An unchanged value returns early, so the existing query, its fields and the prepared state
    // survive.
    if (pDatabase == FDatabase)
        return;
    FDatabase = pDatabase;
    RecreateDataset();
}

void TRWDatasource::SetTableID(int pTableID)
{
    if (pTableID == FTableID)
        return;
    FTableID = pTableID;
    RecreateDataset();
}

void TRWDatasource::RecreateDataset()
{
    // The old query is dropped and FPrepared is cleared even when no new query can be made, so
    // Prepare must run again after any change of database or table.
    FDataset.reset();
    FPrepared = false;
    FTableInfo = FDatabase ? FDatabase->FindTableInfo(FTableID) : nullptr;
    // Without a database, a known table or a positive table ID the datasource has no query, and
    // most methods then do nothing.
    if (!FDatabase || !FTableInfo || FTableID <= 0)
        return;
    FDataset = CreateDataset();
    FDataset->SetUpdateTableName(FTableInfo->TableName);
    FDataset->SetKeyFieldName(IdentFieldName());
    WireEvents();
}

std::unique_ptr<TDAQuery> TRWDatasource::CreateDataset()
{
    TDBConnection *connection = FDatabase->DBConnection();
    // A connection that cannot make its own query type falls back to a plain query bound to the
    // raw connection, or to no connection at all.
    std::unique_ptr<TDAQuery> query(connection ? connection->CreateDataset(nullptr) : nullptr);
    if (!query) {
        query = std::make_unique<TDAQuery>();
        query->SetConnection(connection ? connection->Connection() : nullptr);
    }
    return query;
}

void TRWDatasource::WireEvents()
{
    // Each callback captures this; the query is owned through FDataset, so it goes together with
    // the datasource.
    FDataset->AfterDelete = [this](TDAQuery &) { DoAfterDelete(); };
    FDataset->AfterPost = [this](TDAQuery &) { DoAfterPost(); };
    FDataset->BeforeCancel = [this](TDAQuery &) { DoBeforeCancel(); };
    FDataset->BeforeDelete = [this](TDAQuery &) { DoBeforeDelete(); };
    FDataset->BeforeEdit = [this](TDAQuery &) { DoBeforeEdit(); };
    FDataset->BeforeInsert = [this](TDAQuery &) { DoBeforeInsert(); };
    FDataset->BeforePost = [this](TDAQuery &) { DoBeforePost(); };
    FDataset->OnNewRecord = [this](TDAQuery &) { DoOnNewRecord(); };
    // The table definition calculates first and then the datasource's own hook runs, so the hook
    // sees the values the definition set.
    FDataset->OnCalcFields = [this](TDAQuery &query) {
        if (TRWTableDef *definition = TableDef())
            definition->OnCalcFields(query);
        DoOnCalcFields();
    };
    FDataset->OnDataChange = [this](TDAQuery &, TDAField *field) {
        if (OnDataChangeEvent)
            OnDataChangeEvent(this, field);
    };
}

void TRWDatasource::SetViewMode(TDatasetViewMode pViewMode)
{
    if (pViewMode == FViewMode)
        return;
    FViewMode = pViewMode;
    // Rebuild acts only once the datasource is prepared, and it reopens the query only if it was
    // open.
    Rebuild();
}

void TRWDatasource::SetFiltered(bool pFiltered)
{
    if (pFiltered == FFiltered)
        return;
    FFiltered = pFiltered;
    Rebuild();
}

TDBFilterList &TRWDatasource::FilterList()
{
    // Filter lists are made on first access; ActiveFilters reads the pointers directly and skips
    // lists that were never made.
    if (!FFilterList)
        FFilterList = std::make_unique<TDBFilterList>();
    return *FFilterList;
}

TDBFilterList &TRWDatasource::ForcedFilterList()
{
    if (!FForcedFilterList)
        FForcedFilterList = std::make_unique<TDBFilterList>();
    return *FForcedFilterList;
}

void TRWDatasource::SetSortOrder(const QString &pSortOrder)
{
    if (pSortOrder == FSortOrder)
        return;
    const TRWTableDef *definition = TableDef();
    QStringList entries;
    // Each entry must resolve to a non-calculated field, by name or else by label; otherwise the
    // whole new order is dropped, the old one is kept and nothing is rebuilt.
    for (const QString &entry : pSortOrder.split(',', Qt::SkipEmptyParts)) {
        bool descending = false;
        const QString name = SortEntryName(entry, descending);
        const TDBFieldInfo *field = definition ? definition->GetFieldInfo(name) : nullptr;
        for (int i = 0; definition && !field && i < definition->FieldInfoList().Count(); ++i) {
            if (SameName(definition->FieldInfoList().Items(i)->FieldLabel, name))
                field = definition->FieldInfoList().Items(i);
        }
        if (!field || field->HasOption(_fldOptCalc))
            return;
        entries.append(descending ? field->FieldName + QStringLiteral(" DESC") : field->FieldName);
    }
    // The order is stored as field names joined by commas, so a label given in pSortOrder reaches
    // BuildQuery as its field name. An empty pSortOrder clears the order.
    FSortOrder = entries.join(',');
    Rebuild();
}

void TRWDatasource::SetReadOnly(bool pReadOnly)
{
    if (pReadOnly == FReadOnly)
        return;
    FReadOnly = pReadOnly;
    // Before the first Prepare only the flag is stored. After it, the fields are recreated,
    // because read-only mode adds joined fields, and the query reopens if it was open.
    if (!FPrepared)
        return;
    const bool wasActive = Active();
    Prepare();
    if (wasActive)
        Execute(true);
}

QString TRWDatasource::PublicName() const
{
    // A blank name falls back to the table's public name.
    return IsBlank(FPublicName) && FTableInfo ? FTableInfo->PublicName() : FPublicName;
}

QString TRWDatasource::IdentFieldName() const
{
    const TRWTableDef *definition = TableDef();
    return definition ? definition->IdentFieldName : QString();
}

QVariant TRWDatasource::RecordIdent() const
{
    const QString ident = IdentFieldName();
    return ident.isEmpty() ? QVariant() : GetValue(ident);
}

bool TRWDatasource::HasRecordIdent() const
{
    const QVariant ident = RecordIdent();
    // Null, 0 and 1 all count as no ident, so a record whose key is 1 reports none.
    return !ident.isNull() && ident.toLongLong() != 0 && ident.toLongLong() != 1;
}

bool TRWDatasource::Prepare()
{
    if (!FDataset || !TableDef())
        return false;
    // The fields are cleared and recreated from the definition each time, so Prepare can be
    // repeated.
    FDataset->ClearFields();
    bool created = TableDef()->FieldInfoList().CreateFields(Dataset(), true);
    // Joined fields are added only in read-only mode. The result is false if either step fails,
    // but the query is still built and marked prepared.
    if (FReadOnly)
        created = FDatabase->JoinCreateFields(FTableID, Dataset(), false, false) && created;
    FPrepared = true;
    BuildQuery();
    return created;
}

bool TRWDatasource::Execute(bool pSilent)
{
    if (!FDataset)
        return false;
    try {
        // The wait cursor lasts only for the reopen. An ESilentAbort fails without any message,
        // and other errors are shown unless pSilent is set.
        const TRWWaitCursor waitCursor(ShowWaitCursor && !pSilent);
        FDataset->Close();
        FDataset->Open();
    } catch (const ESilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        if (!pSilent)
            ShowException(e);
        return false;
    }
    // Details open only after the master has opened. OpenLinkTables shows its own error and
    // rethrows, so the failure becomes false here even when pSilent is set.
    if (AutoLinkTables) {
        try {
            OpenLinkTables();
        } catch (const std::exception &) {
            return false; // already shown
        }
    }
    return true;
}

void TRWDatasource::Rebuild(bool pSilent)
{
    if (!FDataset || !FPrepared)
        return;
    const bool wasActive = Active();
    // The query is closed before BuildQuery, so its SQL is never replaced while it is open.
    FDataset->Close();
    BuildQuery();
    if (wasActive)
        Execute(pSilent);
}

void TRWDatasource::AddFilterItem(TDBFilterList &pList, const TDBFilterItem &pItem, bool pAlwaysRebuild)
{
    pList.Add(pItem);
    // Ordinary filters rebuild only while filtering is on; forced filters always rebuild, because
    // ActiveFilters includes them regardless.
    if (pAlwaysRebuild || FFiltered)
        Rebuild();
}

void TRWDatasource::AddFilter(const QString &pFieldName, const QVariant &pValue, TOperator pOperator)
{
    AddFilter(QString(), pFieldName, pValue, pOperator);
}

void TRWDatasource::AddFilter(const QString &pFilter)
{
    // A blank expression adds nothing and triggers no rebuild.
    if (IsBlank(pFilter))
        return;
    TDBFilterItem item;
    item.SetExpression(pFilter);
    AddFilterItem(FilterList(), item, false);
}

void TRWDatasource::AddFilter(const QString &pFilterName, const QString &pFieldName, const QVariant &pValue,
                              TOperator pOperator)
{
    AddFilter2(pFilterName, QString(), pFieldName, pValue, pOperator);
}

void TRWDatasource::AddFilter2(const QString &pFilterName, const QString &pTableName, const QString &pFieldName,
                               const QVariant &pValue, TOperator pOperator)
{
    TDBFilterItem item;
    item.Name = pFilterName;
    item.TableName = pTableName;
    item.FieldName = pFieldName;
    item.Value = pValue;
    item.ClauseOperator = pOperator;
    AddFilterItem(FilterList(), item, false);
}

void TRWDatasource::AddForcedFilter(const QString &pFieldName, const QVariant &pValue, TOperator pOperator)
{
    TDBFilterItem item;
    item.FieldName = pFieldName;
    item.Value = pValue;
    item.ClauseOperator = pOperator;
    AddFilterItem(ForcedFilterList(), item, true);
}

void TRWDatasource::ClearFilterList()
{
    // An empty list, or one never made, returns without a rebuild.
    if (!FFilterList || FFilterList->Count() == 0)
        return;
    FFilterList->Clear();
    if (FFiltered)
        Rebuild();
}

QList<const TDBFilterItem *> TRWDatasource::ActiveFilters() const
{
    QList<const TDBFilterItem *> filters;
    // Ordinary filters count only while filtering is on; forced filters always apply and come
    // after them.
    if (FFiltered && FFilterList) {
        for (const auto &item : *FFilterList)
            filters.append(item.get());
    }
    if (FForcedFilterList) {
        for (const auto &item : *FForcedFilterList)
            filters.append(item.get());
    }
    return filters;
}

bool TRWDatasource::SetValue(const QString &pFieldName, const QVariant &pValue, bool pClearEmpty)
{
    if (IsBlank(pFieldName) || !Active())
        return false;
    const bool inserting = FDataset->State() == TDADatasetState::dsInsert;
    // Writing needs a current record, so an empty set is refused unless a row is being inserted.
    if (FDataset->IsEmpty() && !inserting)
        return false;
    // With pClearEmpty set, 0, blank text, an invalid date or null stores null instead of the
    // value.
    const bool clear = pClearEmpty && IsEmptyValue(pValue);
    TDAField *field = FindField(pFieldName);
    if (!field)
        return false;
    const QVariant newValue = clear ? QVariant() : ToFieldValue(field->DataType(), pValue, field->FieldName());
    // The comparison uses the converted value, so an input that converts to the stored value
    // counts as no change and returns false without entering edit mode. Nullness is compared as
    // well.
    if (!clear) {
        const QVariant oldValue = field->Value();
        if (oldValue == newValue && oldValue.isNull() == newValue.isNull())
            return false;
    }
    // Editing starts on demand unless the datasource is read-only. A veto from the before-edit
    // handler returns false, and the state is checked again in case Edit left the query unedited.
    if (!Editing()) {
        if (FReadOnly)
            return false;
        try {
            FDataset->Edit();
        } catch (const ESilentAbort &) {
            return false;
        }
        if (!Editing())
            return false;
    }
    field->SetValue(newValue);
    return true;
}

bool TRWDatasource::SetDateValue(const QString &pFieldName, const QDate &pValue, bool pClearEmpty)
{
    return SetValue(pFieldName, pValue.isValid() ? QVariant(pValue) : QVariant(QMetaType(QMetaType::QDate)),
                    pClearEmpty);
}

bool TRWDatasource::SetTimeValue(const QString &pFieldName, const QTime &pValue, bool pClearEmpty)
{
    return SetValue(pFieldName, pValue.isValid() ? QVariant(pValue) : QVariant(QMetaType(QMetaType::QTime)),
                    pClearEmpty);
}

bool TRWDatasource::SetDateTimeValue(const QString &pFieldName, const QDate &pDate, const QTime &pTime,
                                     bool pClearEmpty)
{
    // A missing or invalid time becomes midnight; an invalid date turns the whole value into an
    // empty QDateTime-typed variant, whatever the time.
    const QDateTime value(pDate, pTime.isValid() ? pTime : QTime(0, 0));
    return SetValue(pFieldName, pDate.isValid() ? QVariant(value) : QVariant(QMetaType(QMetaType::QDateTime)),
                    pClearEmpty);
}

void TRWDatasource::RecSave()
{
    Post();
}

void TRWDatasource::Post()
{
    if (Editing())
        FDataset->Post();
}

void TRWDatasource::CheckWritable() const
{
    // This is called from the before-delete, before-edit and before-insert handlers, so a
    // read-only datasource throws before the query changes state.
    if (FReadOnly)
        throw EDatabaseError(QStringLiteral("Die Tabelle %1 kann nur gelesen werden").arg(PublicName()));
}

void TRWDatasource::Edit()
{
    if (Active())
        FDataset->Edit();
}

void TRWDatasource::Append()
{
    if (Active())
        FDataset->Append();
}

void TRWDatasource::Insert()
{
    if (Active())
        FDataset->Insert();
}

void TRWDatasource::Delete()
{
    if (!Active())
        return;
    // A veto or failure halfway through the linked records takes back what was deleted.
    TDAConnection *connection = FDataset->Connection();
    // Without a connected connection the row is deleted directly and the committed hook is never
    // called.
    if (!connection || !connection->Connected()) {
        FDataset->Delete();
        return;
    }
    TDATransaction transaction(*connection);
    FDataset->Delete();
    transaction.Commit();
    // The committed hook runs only when this commit ends the outermost transaction; inside an
    // enclosing transaction it is not called.
    if (connection->TransactionLevel() == 0)
        DoAfterDeleteCommitted();
}

void TRWDatasource::Cancel()
{
    if (Active())
        FDataset->Cancel();
}

void TRWDatasource::DoBeforeDelete()
{
    CheckWritable();
    // When CanDelete refuses, the abort is silent, so the delete stops without an error message.
    if (!CanDelete())
        throw ESilentAbort();
}

void TRWDatasource::DoBeforeEdit()
{
    CheckWritable();
    if (!CanEdit())
        throw ESilentAbort();
}

void TRWDatasource::DoBeforeInsert()
{
    CheckWritable();
}

void TRWDatasource::DoBeforeCancel()
{
    // Open edits in details are cancelled before the master's, so no detail keeps changes for a
    // master record that is being reverted.
    for (const QPointer<TRWDatasource> &detail : std::as_const(FLinkList)) {
        if (detail && detail->Editing())
            detail->Dataset()->Cancel();
    }
}

void TRWDatasource::DoOnNewRecord()
{
    // InternalEdit stays set through the whole default filling, including the definition's hook,
    // and is restored even if that throws.
    const TFlagGuard internalEdit(InternalEdit);
    const QString ident = IdentFieldName();
    for (int i = 0; i < FDataset->FieldCount(); ++i) {
        TDAField *field = FDataset->Fields(i);
        if (field->ReadOnly() || field->Calculated())
            continue;
        QVariant initial;
        // With field info, link fields stay null, booleans start false and float-type codes start
        // at 0.0. Without field info, every field except the ident goes by its data type. Other
        // types stay null, since only non-null initial values are written.
        if (const TDBFieldInfo *info = field->FieldInfo()) {
            if (info->IsLinkField)
                initial = QVariant();
            else if (info->FieldType == fcBoolean)
                initial = false;
            else if (IsFloatFieldCode(info->FieldType))
                initial = 0.0;
        } else if (field->FieldName().compare(ident, Qt::CaseInsensitive) != 0) {
            if (field->DataType() == TDAFieldType::ftFloat)
                initial = 0.0;
            else if (field->DataType() == TDAFieldType::ftBoolean)
                initial = false;
        }
        if (!initial.isNull())
            field->SetValue(initial);
    }
    if (TRWTableDef *definition = TableDef())
        definition->OnNewRecord(*FDataset);
}

void TRWDatasource::DoBeforePost()
{
    TDAField *identField = FindField(IdentFieldName());
    // A key is generated only for an insert whose ident is still null, on a database without
    // auto-increment; a null key from the generator aborts the post.
    if (FDataset->State() == TDADatasetState::dsInsert && identField && identField->IsNull() && FDatabase
        && !FDatabase->AutoIncSupported) {
        if (!KeyGenerator)
            throw EProgrammingError(QStringLiteral("AutoInc not supported and no handler defined"));
        const QVariant key = KeyGenerator(*this);
        if (key.isNull())
            throw EDatabaseError(QStringLiteral("Es konnte kein eindeutiger Bezeichner ermittelt werden!"));
        identField->SetValue(key);
    }
    // Audit columns are filled on every post, for inserts and edits alike, after any key has been
    // set.
    FillAuditColumns();
}

void TRWDatasource::FillAuditColumns()
{
    const TRWTableDef *definition = TableDef();
    // This is skipped during internal edits, such as default filling or internal linked deletes,
    // and for tables without ENTRYDATE.
    if (!definition || !definition->Options.Contains(TblOptPrefixDates) || InternalEdit)
        return;
    const TDAField *entryDate = FindField(EntryDateField);
    if (!entryDate)
        return;
    const QString user = FDatabase && FDatabase->User() ? FDatabase->User()->UserName() : QString();
    const QDateTime now = QDateTime::currentDateTime();
    // A null entry date marks the first save, so the entry columns are set; otherwise the update
    // columns are. SetValue changes nothing for a column the table lacks.
    if (entryDate->IsNull()) {
        SetValue(EntryDateField, now);
        SetValue(EntryUserField, user);
    } else {
        SetValue(UpdateDateField, now);
        SetValue(UpdateUserField, user);
    }
}

void TRWDatasource::SetMasterLink(TRWDatasource *pMaster, const QString &, const QString &)
{
    // The base keeps only the master; the field names are used by subclasses that filter on them.
    FMastersource = pMaster;
}

void TRWDatasource::FieldChanged(TDAField *)
{
}

TRWDatasource *TRWDatasource::InitLink(TRWDatasource *pMasterSource, const QString &pFieldName, int pLinkTableIdent,
                                       bool pForceNewInstance, bool pReadOnly)
{
    TRWDatasource *master = pMasterSource ? pMasterSource : this;
    if (!FDatabase)
        return nullptr;
    // The link is looked up from the master's table, which may belong to a different datasource,
    // while this datasource still owns the detail and keeps it in its list.
    const TDBLinkInfo *link = FDatabase->GetLinkInfo(master->TableID(), QString(), pLinkTableIdent, pFieldName);
    if (!link) {
        // Without a link the detail would hold the whole table.
        ShowError(QStringLiteral("Verknüpfung nicht definiert\n") + master->TableName() + QStringLiteral(" -> ")
                  + QString::number(pLinkTableIdent));
        return nullptr;
    }
    // Details deleted elsewhere leave null pointers, and these are pruned before any reuse.
    FLinkList.removeIf([](const QPointer<TRWDatasource> &detail) { return detail.isNull(); });
    if (!pForceNewInstance) {
        for (const QPointer<TRWDatasource> &detail : std::as_const(FLinkList)) {
            // An existing detail is reused when its table and master match and, if a field is
            // named, that field matches the link's second field. pForceNewInstance always makes a
            // new detail.
            if (detail->TableID() == pLinkTableIdent && detail->Mastersource() == master
                && (pFieldName.isEmpty() || SameName(pFieldName, link->FieldName(2))))
                return detail;
        }
    }
    // The detail becomes a child of this datasource and is switched to list view before the master
    // link triggers its rebuild.
    TRWDatasource *detail = InitDatasource(FDatabase, this, pLinkTableIdent, pReadOnly);
    if (!detail)
        return nullptr;
    detail->SetViewMode(dsViewList);
    detail->SetMasterLink(master, link->FieldName(1), link->FieldName(2));
    FLinkList.append(detail);
    return detail;
}

void TRWDatasource::OpenLinkTables()
{
    // Each detail is reopened in turn. The first failure is shown with the table name, or with its
    // ID when the table is unknown, and then rethrown, so later details stay unopened.
    for (const QPointer<TRWDatasource> &detail : std::as_const(FLinkList)) {
        if (!detail || !detail->Dataset())
            continue;
        try {
            detail->Dataset()->Close();
            detail->Dataset()->Open();
        } catch (const std::exception &e) {
            const QString table = detail->TableInfo()
                                      ? detail->TableName()
                                      : QStringLiteral("Table-Ident ") + QString::number(detail->TableID());
            const auto *own = dynamic_cast<const ERWError *>(&e);
            ShowError((own ? own->Message() : QString::fromLocal8Bit(e.what())) + '\r'
                      + QStringLiteral("Fehler beim Öffnen der verknüpften Tabelle ") + table);
            throw;
        }
    }
}

void TRWDatasource::DeleteLinkedRecords(int pLinkTableIdent, bool pShowProgress, bool pInternalEdit)
{
    // Going on without the linked records would leave them behind without their owner.
    std::unique_ptr<TRWDatasource> detail(InitLink(this, QString(), pLinkTableIdent, true));
    if (!detail)
        throw ESilentAbort();   // the missing link has been reported
    detail->setParent(nullptr); // used by this command alone: it goes when the command ends
    if (!detail->Execute(true))
        throw EDatabaseError(QStringLiteral("Die verknüpften Datensätze der Tabelle \"%1\" können nicht gelesen werden")
                                 .arg(detail->TableName()));
    std::unique_ptr<IProgress> progress;
    // A progress bar appears only when asked for and when there are rows; its maximum is the row
    // count read once.
    if (pShowProgress && detail->RecordCount() > 0) {
        progress = BeginProgress();
        progress->SetComment(QStringLiteral("Löschen der verknüpften Datensätze"));
        progress->SetMax(detail->RecordCount());
    }
    TDAQuery *query = detail->Dataset();
    query->First();
    // Each pass deletes the current row, and the loop runs until the set is empty. A veto throws
    // from the before-delete handler, so a refusal ends the loop by exception.
    while (!query->IsEmpty()) {
        // InternalEdit is set again before each delete, so every delete runs with pInternalEdit.
        detail->InternalEdit = pInternalEdit;
        query->Delete();
        if (progress)
            progress->StepIt();
    }
}

// --- TRWDatasourceHi ---

void TRWDatasourceHi::First()
{
    Move(mvFirst);
}

void TRWDatasourceHi::Last()
{
    Move(mvLast);
}

void TRWDatasourceHi::Next()
{
    Move(mvNext);
}

void TRWDatasourceHi::Prev()
{
    Move(mvPrev);
}

void TRWDatasourceHi::Move(TMove pMove)
{
    if (!Active())
        return;
    // In single view the query holds one row, so moving means finding the neighbouring ident with
    // a separate query.
    if (ViewMode() == dsViewSingle) {
        MoveSingle(pMove);
        return;
    }
    switch (pMove) {
    case mvFirst:
        FDataset->First();
        break;
    case mvLast:
        FDataset->Last();
        break;
    case mvNext:
        FDataset->Next();
        break;
    case mvPrev:
        FDataset->Prior();
        break;
    }
}

void TRWDatasourceHi::MoveSingle(TMove pMove)
{
    const QString ident = IdentFieldName();
    const QVariant current = RecordIdent();
    // Without an ident field, or on Next or Prev without a current ident, the position stays
    // unchanged.
    if (ident.isEmpty() || ((pMove == mvNext || pMove == mvPrev) && current.isNull()))
        return;
    const QString sortField = TableDef()->DefaultSortFieldName;
    // First and Next sort ascending and Last and Prev descending; with MaxRecordCount at 1, the
    // single row returned is the target.
    const bool descending = pMove == mvLast || pMove == mvPrev;
    TQueryBuilder builder;
    builder.SetDatabase(Database());
    builder.MaxRecordCount = 1;
    builder.AddTable(TableID());
    builder.AddField(TableID(), ident);
    if (!sortField.isEmpty()) {
        builder.AddField(TableID(), sortField);
        builder.AddSortField(TableID(), sortField, descending);
    }
    builder.AddSortField(TableID(), ident, descending);
    if (pMove == mvNext || pMove == mvPrev) {
        const QString sign = pMove == mvNext ? QStringLiteral(">") : QStringLiteral("<");
        const QString identColumn = builder.SQLField(TableName(), ident);
        QString condition = identColumn + sign + QStringLiteral(":IDENT");
        if (!sortField.isEmpty()) {
            const QString sortColumn = builder.SQLField(TableName(), sortField);
            // Rows order by the default sort field and then by ident. For example, Next from sort
            // value 10 and ident 7 takes rows with a sort value above 10, or sort value 10 and an
            // ident above 7.
            condition = sortColumn + sign + QStringLiteral(":SORTVALUE OR (") + sortColumn
                        + QStringLiteral("=:SORTVALUE AND ") + condition + ')';
        }
        builder.AddClause(condition);
    }
    // The active filters apply, so navigation stays within the filtered rows.
    for (const TDBFilterItem *filter : ActiveFilters())
        builder.AddFilterItem(*filter);
    try {
        TDAQuery query;
        query.SetConnection(FDataset->Connection());
        builder.DefineQuery(&query);
        if (TDAParam *param = query.FindParam(QStringLiteral("IDENT")))
            param->Value = current;
        if (TDAParam *param = query.FindParam(QStringLiteral("SORTVALUE")))
            param->Value = GetValue(sortField);
        query.Open();
        // An empty result, such as Next on the last row, keeps the position; database errors are
        // swallowed the same way.
        if (!query.IsEmpty())
            FindRecByID(query.FieldByName(ident)->Value());
    } catch (const EDatabaseError &) {
        // nothing to move to
    }
}

bool TRWDatasourceHi::FindRecByID(const QVariant &pID)
{
    if (IsBlankIdent(pID) || !Active())
        return false;
    if (!TableDef())
        throw EProgrammingError(QStringLiteral("IDENT-Field nicht bekannt (FindRecByID)"));
    const QString ident = IdentFieldName();
    try {
        if (ViewMode() == dsViewSingle) {
            // Single view requeries with the ident as the parameter named after the ident field,
            // as BuildQuery defines it; list view locates the row among those already loaded.
            TDAParam *param = FDataset->FindParam(ident);
            if (!param)
                throw EProgrammingError(QStringLiteral("Parameter :%1 nicht definiert (FindRecByID)").arg(ident));
            param->Value = pID;
            FDataset->Requery();
            return !FDataset->IsEmpty();
        }
        return FDataset->Locate(ident, pID);
    } catch (const EProgrammingError &) {
        throw;
    } catch (const EDatabaseError &) {
        return false;
    }
}

int TRWDatasourceHi::FindRec(const QString &pFieldName, const QVariant &pValue, bool pCursorChange,
                             const QString &pExtraFilter)
{
    if (IsBlank(pFieldName) || !Database() || !TableInfo() || !FDataset)
        return 0;
    // A % anywhere in the value switches to LIKE with the dialect's pattern; otherwise equality is
    // used.
    const bool like = pValue.toString().contains('%');
    TQueryBuilder builder;
    builder.SetDatabase(Database());
    builder.AddTable(TableID());
    builder.AddClause(builder.SQLField(TableName(), pFieldName)
                      + (like ? QStringLiteral(" LIKE :FINDVALUE") : QStringLiteral("=:FINDVALUE")));
    builder.AddClause(pExtraFilter);
    for (const TDBFilterItem *filter : ActiveFilters())
        builder.AddFilterItem(*filter);
    int count = 0;
    QVariant firstIdent;
    try {
        TDAQuery query;
        query.SetConnection(FDataset->Connection());
        builder.DefineQuery(&query);
        query.ParamByName(QStringLiteral("FINDVALUE")).Value =
            like ? QVariant(builder.Dialect().LikePattern(SQLLikePattern(pValue, false))) : pValue;
        const TRWWaitCursor waitCursor(pCursorChange && ShowWaitCursor);
        query.Open();
        // The count covers all matches, but only the first match's ident is used for positioning.
        count = query.RecordCount();
        if (count > 0)
            firstIdent = query.FieldByName(IdentFieldName())->Value();
    } catch (const EDatabaseError &) {
        return 0;
    }
    if (count == 0)
        return 0;
    // A closed datasource is opened silently. The count is returned only if the first match can be
    // made current; otherwise the result is 0.
    if (!Active() && !Execute(true))
        return 0;
    return FindRecByID(firstIdent) ? count : 0;
}

int TRWDatasourceHi::LinkedRecordCount(int pLinkTableIdent, const QString &pLinkField)
{
    const TDBLinkInfo *link = Database() ? Database()->GetLinkInfo(TableID(), QString(), pLinkTableIdent) : nullptr;
    const TDBTableInfo *linked = Database() ? Database()->FindTableInfo(pLinkTableIdent) : nullptr;
    if (!link || !linked || !FDataset)
        return 0;
    const QString column = IsBlank(pLinkField) ? link->FieldName(2) : pLinkField.trimmed();
    // The count runs over the linked table's ident, or over a column named ID when none is
    // declared.
    const QString countField = linked->TableDef && !linked->TableDef->IdentFieldName.isEmpty()
                                   ? linked->TableDef->IdentFieldName
                                   : QStringLiteral("ID");
    TQueryBuilder builder;
    builder.SetDatabase(Database());
    builder.AddTable(pLinkTableIdent);
    builder.AddAggregat(QStringLiteral("XCOUNT"), sqlCount, QString(), countField);
    builder.AddClause(builder.SQLField(linked->TableName, column) + QStringLiteral("=:IDENT"));
    // An unreadable count passes on: taken as 0 it would let a record in use be deleted.
    TDAQuery query;
    query.SetConnection(FDataset->Connection());
    builder.DefineQuery(&query);
    // The parameter takes this record's value of the link's first field, so the count covers
    // linked rows whose link column equals it.
    query.ParamByName(QStringLiteral("IDENT")).Value = GetValue(link->FieldName(1));
    query.Open();
    return query.FieldByName(QStringLiteral("XCOUNT"))->AsInteger();
}

QVariant TRWDatasourceHi::RecordCopy(const std::function<bool(TRWDatasource &)> &pCopyRecordFunc, bool pMakeCurrent)
{
    if (!Active() || FDataset->IsEmpty())
        return QVariant();
    // A separate, unowned single-view datasource of the same table receives the copy and is
    // destroyed on return.
    const std::unique_ptr<TRWDatasource> copy(InitDatasource(Database(), nullptr, TableID(), false));
    if (!copy)
        return QVariant();
    copy->SetViewMode(dsViewSingle);
    if (!copy->Execute(true))
        return QVariant();
    TDAQuery *target = copy->Dataset();
    for (int i = 0; i < target->FieldCount(); ++i)
        target->Fields(i)->SetRequired(false);
    target->Append();
    const QString ident = IdentFieldName();
    // Fields are matched by name; the ident, calculated targets and read-only targets are skipped,
    // so the copy gets its own key.
    for (int i = 0; i < FDataset->FieldCount(); ++i) {
        const TDAField *source = FDataset->Fields(i);
        TDAField *field = target->FindField(source->FieldName());
        if (field && !field->Calculated() && !field->ReadOnly()
            && source->FieldName().compare(ident, Qt::CaseInsensitive) != 0)
            field->SetValue(source->Value());
    }
    // The callback can adjust the copy or veto it; a veto cancels the append and returns null.
    if (pCopyRecordFunc && !pCopyRecordFunc(*copy)) {
        target->Cancel();
        return QVariant();
    }
    copy->Post();
    const QVariant copyIdent = copy->RecordIdent();
    if (pMakeCurrent) {
        // In list view the set is reloaded, so the new row is there to be located.
        if (ViewMode() == dsViewList)
            Execute(true);
        FindRecByID(copyIdent);
    }
    return copyIdent;
}

// --- TRWADODatasource ---

bool TRWADODatasource::HasMaster() const
{
    // A master link needs all three parts: a master, a master field and a link field.
    return FMastersource && !FMasterField.isEmpty() && !FMasterLinkField.isEmpty();
}

void TRWADODatasource::SetMasterLink(TRWDatasource *pMaster, const QString &pMasterField, const QString &pLinkField)
{
    TRWDatasourceHi::SetMasterLink(pMaster, pMasterField, pLinkField);
    FMasterField = pMasterField;
    FMasterLinkField = pLinkField;
    // The master's query becomes the master source before the rebuild, which adds the link clause
    // with its parameter named after the master field.
    if (FDataset)
        FDataset->SetMasterSource(pMaster ? pMaster->Dataset() : nullptr);
    Rebuild();
}

void TRWADODatasource::BuildQuery()
{
    if (!FDataset || !Database())
        return;
    TQueryBuilder builder;
    builder.SetDatabase(Database());
    builder.AddTable(TableID());
    builder.AddField(TableID(), QStringLiteral("*"));
    const QString ident = IdentFieldName();
    // Single view restricts the query to one ident through a parameter named after the ident
    // field, which FindRecByID fills.
    if (ViewMode() == dsViewSingle && !ident.isEmpty())
        builder.AddClause(ident + QStringLiteral("=:") + ident);
    if (HasMaster())
        builder.AddClause(TableName() + '.' + FMasterLinkField + QStringLiteral("=:") + FMasterField);
    for (const TDBFilterItem *filter : ActiveFilters())
        builder.AddFilterItem(*filter);
    // The stored sort order already holds field names, so each entry is passed on after DESC is
    // split off.
    for (const QString &entry : SortOrder().split(',', Qt::SkipEmptyParts)) {
        bool descending = false;
        const QString name = SortEntryName(entry, descending);
        builder.AddSortField(TableID(), name, descending);
    }
    // Joined columns are added only in read-only mode, matching the fields Prepare creates in that
    // mode.
    if (ReadOnly())
        AddJoinedFields(builder);
    builder.DefineQuery(Dataset());
}

void TRWADODatasource::AddJoinedFields(TQueryBuilder &pBuilder) const
{
    if (!TableDef())
        return;
    // The columns of other tables the definition shows, under their field objects' names.
    for (const TLinkFieldInfo &linkField : std::as_const(TableDef()->LinkFieldInfoList)) {
        const TDBTableInfo *other = Database()->FindTableInfo(linkField.TableID);
        const TDBFieldInfo *definition =
            other && other->TableDef ? other->TableDef->GetFieldInfo(linkField.FieldName) : nullptr;
        // Only link fields with a matching field object in the query are joined, each one under
        // that object's name.
        for (int i = 0; definition && i < FDataset->FieldCount(); ++i) {
            if (FDataset->Fields(i)->FieldInfo() != definition)
                continue;
            pBuilder.AddTable(linkField.TableID, jtLeftJoin);
            pBuilder.AddField(linkField.TableID, linkField.FieldName, FDataset->Fields(i)->FieldName());
        }
    }
}

void TRWADODatasource::DoBeforePost()
{
    TRWDatasourceHi::DoBeforePost();
    // After the base handler runs, a detail copies the master's current value into its link field,
    // so new detail rows attach to the master.
    if (HasMaster())
        SetValue(FMasterLinkField, FMastersource->GetValue(FMasterField));
}
