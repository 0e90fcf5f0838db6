/*
 * Checks the tables registered with a database object against the database. RebuildTables makes
 * one item per registered table. PerformCheck records for each item whether the table exists and
 * is complete, and fills the missing and invalid lists. The two repair methods work only from
 * those lists, so they must follow PerformCheck. Each handled table is reported to CallbackFunc.
 */
#include "RWDBCheck.h"

#include "RWUtils.h"

TDBCheckItem *TDBCheckItemList::Add(const QString &pTableName)
{
    FItems.push_back(std::make_unique<TDBCheckItem>(pTableName));
    return FItems.back().get();
}

TDBCheckItem *TDBCheckItemList::ItemByName(const QString &pName) const
{
    for (const auto &item : FItems) {
        if (SameName(item->TableName, pName))
            return item.get();
    }
    return nullptr;
}

TRWDatabaseCheck::TRWDatabaseCheck(QObject *AOwner, TDBLo *pDatabase) : QObject(AOwner), FDatabase(pDatabase)
{
    RebuildTables();
}

void TRWDatabaseCheck::SetDatabase(TDBLo *pDatabase)
{
    if (pDatabase == FDatabase)
        return;
    FDatabase = pDatabase;
    // Rebuilding also clears both lists, so results from the previous database never reach the
    // repair methods.
    RebuildTables();
}

void TRWDatabaseCheck::RebuildTables()
{
    FTables.Clear();
    FTablesMissing.clear();
    FTablesInvalid.clear();
    if (!FDatabase)
        return;
    QStringList names;
    for (const auto &info : FDatabase->TableInfoList())
        names.append(info->TableName);
    names.sort(Qt::CaseInsensitive);
    for (const QString &name : std::as_const(names))
        FTables.Add(name);
}

void TRWDatabaseCheck::TableChecked(const QString &pTableName) const
{
    if (CallbackFunc)
        CallbackFunc(pTableName);
}

bool TRWDatabaseCheck::PerformCheck()
{
    if (!FDatabase)
        return false;
    FTablesMissing.clear();
    FTablesInvalid.clear();
    for (const auto &item : FTables) {
        // When TableExists or CheckTableStructure throws, the item keeps its previous state and
        // stays out of both lists, so neither repair touches it; the callback still runs.
        try {
            if (FDatabase->TableExists(item->TableName)) {
                item->SetTableExists(true);
                item->SetFieldsOK(FDatabase->CheckTableStructure(item->TableName, false));
                if (!item->FieldsOK())
                    FTablesInvalid.append(item->TableName);
            } else {
                item->SetTableMissing(true);
                FTablesMissing.append(item->TableName);
            }
        } catch (const std::exception &) {
            // A table that cannot be examined is left as it is.
        }
        TableChecked(item->TableName);
    }
    return FTablesMissing.isEmpty() && FTablesInvalid.isEmpty();
}

bool TRWDatabaseCheck::CreateMissingTables()
{
    // With no database there is nothing to create, which counts as success, unlike PerformCheck,
    // which answers false.
    if (!FDatabase)
        return true;
    bool allCreated = true;
    for (const QString &name : std::as_const(FTablesMissing)) {
        // A table created since the check is not created again. Existence is asked again
        // afterwards so the item shows the real state even when TableCreate fails.
        if (!FDatabase->TableExists(name) && !FDatabase->TableCreate(name))
            allCreated = false;
        const bool exists = FDatabase->TableExists(name);
        if (TDBCheckItem *item = FTables.ItemByName(name)) {
            item->SetTableExists(exists);
            if (exists)
                item->SetFieldsOK(true);
        }
        TableChecked(name);
    }
    return allCreated;
}

bool TRWDatabaseCheck::CorrectInvalidTables()
{
    if (!FDatabase)
        return true;
    bool allRepaired = true;
    for (const QString &name : std::as_const(FTablesInvalid)) {
        // The same call PerformCheck makes, here with true; its answer becomes the item's field
        // state.
        const bool repaired = FDatabase->CheckTableStructure(name, true);
        if (TDBCheckItem *item = FTables.ItemByName(name))
            item->SetFieldsOK(repaired);
        allRepaired = allRepaired && repaired;
        TableChecked(name);
    }
    return allRepaired;
}
