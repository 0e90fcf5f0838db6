/*
 * Keeps the registry of tables and links behind a database object and runs its start-up. AddTable
 * builds each table's definition from its factory, lets it declare fields and filters, and stores
 * it in a list the base owns. AddLink stores each link as two entries that point at each other.
 * Initialize creates the user, connects, and defines tables and links in that order, then aligns
 * link column types with their master columns before the user rights are read.
 */
#include "RWDBLo.h"

#include "RWExceptions.h"
#include "RWProgram.h"
#include "RWUtils.h"

#include <QSettings>

// A non-blank name on the definition wins over the name given at registration.
QString TDBTableInfo::PublicName() const
{
    if (TableDef && !IsBlank(TableDef->PublicName))
        return TableDef->PublicName;
    return FPublicName;
}

TDBTableInfo *TDBTableInfoList::Add(std::unique_ptr<TDBTableInfo> info)
{
    FItems.push_back(std::move(info));
    return FItems.back().get();
}

// Scans from the front, so with duplicate IDs the earliest registration is returned.
TDBTableInfo *TDBTableInfoList::Find(int pTableID) const
{
    for (const auto &info : FItems) {
        if (info->TableID == pTableID)
            return info.get();
    }
    return nullptr;
}

// Scans from the back, so when a name is registered twice the later entry shadows the earlier one
// for every name-based lookup.
TDBTableInfo *TDBTableInfoList::Find(const QString &pTableName) const
{
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) {
        if (SameName((*it)->TableName, pTableName))
            return it->get();
    }
    return nullptr;
}

TDBLinkInfo::TDBLinkInfo(int pTableID1, const QString &pFieldName1, int pTableID2, const QString &pFieldName2,
                         TDBLinkType pLinkType, const QString &pLinkName)
    : FTableID{pTableID1, pTableID2}, FFieldName{pFieldName1, pFieldName2}, FLinkType(pLinkType), FLinkName(pLinkName)
{
}

TDBLinkInfo *TDBLinkInfoList::Add(std::unique_ptr<TDBLinkInfo> info)
{
    FItems.push_back(std::move(info));
    return FItems.back().get();
}

TDBBase::TDBBase(QObject *AOwner) : QObject(AOwner)
{
}

TDBBase::~TDBBase()
{
    Disconnect();
}

TDBMS TDBBase::DBMS() const
{
    return FDBConnection ? GetDBMS(FDBConnection->Connection()) : dbUnknown;
}

bool TDBBase::AddTable(int pTableID, const QString &pTableName, const TRWTableDefClass &pTableDef,
                       const QString &pPublicName, const TDBTableClass &pTableClass)
{
    auto info = std::make_unique<TDBTableInfo>();
    info->TableID = pTableID;
    info->TableName = pTableName;
    info->TableClass = pTableClass;
    // A null factory leaves TableDef empty: the table can still be looked up, but TableCreate
    // refuses it and link adjustment skips it.
    if (pTableDef)
        info->TableDef = pTableDef();
    // E.g. AddTable(3, "ORDERS", f) stores "ORDERS" as the public name.
    info->SetPublicName(IsBlank(pPublicName) ? pTableName : pPublicName);
    DefineTableFields(*info);
    // Filters are defined only once the fields are in place.
    if (info->TableDef)
        info->TableDef->DefineFilter();
    // Add returns the pointer it just stored, which is not null here, so the result is true unless
    // something throws.
    return FTableInfoList.Add(std::move(info)) != nullptr;
}

void TDBBase::DefineTableFields(TDBTableInfo &pTableInfo)
{
    if (pTableInfo.TableDef)
        pTableInfo.TableDef->DefineFields();
}

int TDBBase::FindTableID(const QString &pTableName) const
{
    const TDBTableInfo *info = FindTableInfo(pTableName);
    return info ? info->TableID : -1;
}

QString TDBBase::GetTableName(int pTableID) const
{
    const TDBTableInfo *info = FindTableInfo(pTableID);
    return info ? info->TableName : QString();
}

// Looks the table up by name but creates it under the registered TableName. Index creation runs
// only when table creation succeeded, since && stops at the first false.
bool TDBBase::TableCreate(const QString &pTableName)
{
    const TDBTableInfo *info = FindTableInfo(pTableName);
    if (!FDBConnection || !info || !info->TableDef || info->TableDef->FieldInfoList().Count() == 0)
        return false;
    const TDBFieldInfoList &fields = info->TableDef->FieldInfoList();
    return FDBConnection->TableCreate(info->TableName, fields, info->TableDef->IdentFieldName, AutoIncSupported)
           && FDBConnection->TableCreateIndices(info->TableName, fields);
}

bool TDBBase::TableExists(const QString &pTableName)
{
    try {
        // Any std::exception from the connection becomes false, so false means missing or not
        // checkable.
        return FDBConnection && FDBConnection->TableExists(pTableName);
    } catch (const std::exception &) {
        return false;
    }
}

bool TDBBase::TableExists(int pTableID)
{
    // An unregistered ID gives false without asking the connection.
    const TDBTableInfo *info = FindTableInfo(pTableID);
    return info && TableExists(info->TableName);
}

bool TDBBase::TableDelete(const QString &pTableName)
{
    try {
        return FDBConnection && FDBConnection->TableDelete(pTableName);
    } catch (const std::exception &) {
        return false;
    }
}

void TDBBase::Disconnect()
{
    if (FDBConnection)
        FDBConnection->Disconnect();
}

bool TDBBase::CheckTableStructure(const QString &, bool)
{
    throw EProgrammingError(QStringLiteral("CheckTableStructure ist nicht implementiert"));
}

QObject *TDBBase::CreateDatasource(QObject *, TDBLo *, int)
{
    return nullptr;
}

// Only the default name is set here. DatabaseName stays empty and ImagePath unread until
// SetDatabaseName gets a non-empty name.
TDBLo::TDBLo(QObject *AOwner, const QString &pDatabaseName) : TDBBase(AOwner), FDefaultDatabaseName(pDatabaseName)
{
}

void TDBLo::SetDatabaseName(const QString &pDatabaseName)
{
    // Equal names return early, so the INI file is not reread and the hook does not run.
    if (pDatabaseName == FDatabaseName)
        return;
    FDatabaseName = pDatabaseName;
    // Settings are read before the hook, so an override of DatabaseNameChanged already sees the
    // new ImagePath.
    ReadIniSettings();
    DatabaseNameChanged();
}

void TDBLo::SetUser(std::unique_ptr<TDBUser> pUser)
{
    if (pUser)
        FUser = std::move(pUser);
}

bool TDBLo::Initialize()
{
    // The flag is set before any step runs, so a start-up that failed part-way is not retried and
    // later calls return false.
    if (FInitialized)
        return false;
    FInitialized = true;
    // AddLink reads the master's IdentFieldName, which DefineFields fills while DefineTables
    // registers the tables, so the links must come after the tables.
    if (!CreateUser() || !Connect() || !DefineTables() || !DefineLinks())
        return false;
    // Runs once tables and links exist, because it edits the detail tables' field definitions that
    // TableCreate reads.
    AdjustLinkFieldTypes();
    return FUser->ReadUserRights();
}

bool TDBLo::CreateUser()
{
    SetUser(std::make_unique<TDBUser>());
    return FUser != nullptr;
}

bool TDBLo::AddLink(int pMasterTableID, int pDetailTableID, const QString &pDetailFieldName)
{
    const TDBTableInfo *master = FindTableInfo(pMasterTableID);
    const TDBTableInfo *detail = FindTableInfo(pDetailTableID);
    const QString masterField = master && master->TableDef ? master->TableDef->IdentFieldName : QStringLiteral("ID");
    const QString masterTableName = master ? master->TableName : QString();
    // E.g. master "CUSTOMER" gives the detail column "IDCUSTOMER"; an unknown master gives just
    // "ID".
    const QString detailField = pDetailFieldName.isEmpty() ? QStringLiteral("ID") + masterTableName : pDetailFieldName;
    // Each direction is named after the table it points to: the 1:N entry after the detail, the
    // N:1 entry after the master.
    auto linkName = [](const TDBTableInfo *info) {
        if (!info)
            return QString();
        return IsBlank(info->PublicName()) ? info->TableName : info->PublicName();
    };
    auto toDetail = std::make_unique<TDBLinkInfo>(pMasterTableID, masterField, pDetailTableID, detailField, _Link_1_N,
                                                  linkName(detail));
    auto toMaster = std::make_unique<TDBLinkInfo>(pDetailTableID, detailField, pMasterTableID, masterField, _Link_N_1,
                                                  linkName(master));
    // The cross pointers are set before the entries move into the list; moving a unique_ptr keeps
    // the object's address, so they stay valid.
    toDetail->SetConnectedLinkInfo(toMaster.get());
    toMaster->SetConnectedLinkInfo(toDetail.get());
    FLinkInfoList.Add(std::move(toDetail));
    FLinkInfoList.Add(std::move(toMaster));
    // There is no duplicate check: each call adds two entries, even for a pair that is already
    // linked.
    return true;
}

TDBLinkInfo *TDBLo::GetLinkInfo(int pMasterTableIdent, const QString &pMasterFieldName, int pDetailTableIdent,
                                TDBLinkType pDBLinkType) const
{
    return GetLinkInfo(pMasterTableIdent, pMasterFieldName, pDetailTableIdent, QString(), pDBLinkType);
}

TDBLinkInfo *TDBLo::GetLinkInfo(int pMasterTableIdent, const QString &pMasterFieldName, int pDetailTableIdent,
                                const QString &pDetailFieldName, TDBLinkType pDBLinkType) const
{
    // TableID(1) is the table an entry starts from, so swapping the IDs finds the reverse entry.
    for (const auto &link : FLinkInfoList) {
        if (link->TableID(1) != pMasterTableIdent || link->TableID(2) != pDetailTableIdent)
            continue;
        if (!pMasterFieldName.isEmpty() && link->FieldName(1).compare(pMasterFieldName, Qt::CaseInsensitive) != 0)
            continue;
        if (!pDetailFieldName.isEmpty() && link->FieldName(2).compare(pDetailFieldName, Qt::CaseInsensitive) != 0)
            continue;
        if (pDBLinkType != _Link_None && link->LinkType() != pDBLinkType)
            continue;
        return link.get();
    }
    return nullptr;
}

void TDBLo::AdjustLinkFieldTypes()
{
    // Only 1:N entries are processed, so each pair from AddLink is handled once, from the master's
    // side; links with missing tables or columns are skipped silently.
    for (const auto &link : FLinkInfoList) {
        if (link->LinkType() != _Link_1_N)
            continue;
        const TDBTableInfo *master = FindTableInfo(link->TableID(1));
        const TDBTableInfo *detail = FindTableInfo(link->TableID(2));
        if (!master || !detail || !master->TableDef || !detail->TableDef)
            continue;
        const TDBFieldInfo *masterField = master->TableDef->GetFieldInfo(link->FieldName(1));
        TDBFieldInfo *detailField = detail->TableDef->GetFieldInfo(link->FieldName(2));
        if (!masterField || !detailField)
            continue;
        // An auto-increment master, such as the ID that DefineFields adds, gives the detail column
        // the master definition's LinkFieldType and LinkFieldSize (fcFloat, 10 by default). Any
        // other master type is copied with its size, e.g. a master string of 20 gives a detail
        // string of 20.
        if (masterField->FieldType == fcAutoInc) {
            detailField->FieldType = master->TableDef->LinkFieldType;
            detailField->FieldSize = master->TableDef->LinkFieldSize;
        } else {
            detailField->FieldType = masterField->FieldType;
            detailField->FieldSize = masterField->FieldSize;
        }
    }
}

bool TDBLo::JoinCreateFields(int pTableID, TDAQuery *pDataset, bool pCheckDispLen, bool pCreateSearchFields)
{
    const TDBTableInfo *info = FindTableInfo(pTableID);
    if (!info || !info->TableDef)
        return false;
    bool allCreated = true;
    // A failure clears the result but the loop goes on, so every field that can be made is still
    // created.
    for (const TLinkFieldInfo &linkField : std::as_const(info->TableDef->LinkFieldInfoList)) {
        if (linkField.SearchFieldOnly && !pCreateSearchFields)
            continue;
        // The other table's definition builds the field on this dataset under the join's display
        // name.
        const TDBTableInfo *other = FindTableInfo(linkField.TableID);
        if (!other || !other->TableDef
            || !other->TableDef->FieldInfoList().CreateFields(pDataset, QStringList{linkField.FieldName}, pCheckDispLen,
                                                              linkField.DisplayName))
            allCreated = false;
    }
    return allCreated;
}

void TDBLo::ReadIniSettings()
{
    // The file is <DataDir>/<ProgramName>.INI; a missing file or key leaves ImagePath empty.
    const QSettings ini(DataDir() + '/' + ProgramName() + QStringLiteral(".INI"), QSettings::IniFormat);
    FImagePath = ini.value(FDatabaseName + QStringLiteral("/ImagePath")).toString();
}
