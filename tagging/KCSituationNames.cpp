/*
 * Reads the labels of table Situationen in ascending order, and appends a new label after a
 * case-insensitive check against the full list.
 */
#include "KCSituationNames.h"

#include "KCDB.h"
#include "RWDAQuery.h"
#include "RWDatasource.h"
#include "RWQueryBuilder.h"

#include <memory>

namespace {

// The width of column Bezeichnung.
constexpr int MaxNameLength = 100;

} // namespace

void LoadSituationNames(QStringList &pStrings)
{
    pStrings.clear();
    if (!MatchDB || !MatchDB->Connected())
        return;
    TQueryBuilder builder;
    builder.SetDatabase(MatchDB);
    builder.AddTable(tidSituationen);
    builder.AddField(tidSituationen, fnBezeichnung);
    builder.AddSortField(tidSituationen, fnBezeichnung);
    const std::unique_ptr<TDAQuery> rows(builder.CreateDataset(nullptr));
    // A query that fails leaves the list empty, because it was cleared first.
    if (!builder.Execute(rows.get(), true))
        return;
    for (rows->First(); !rows->Eof(); rows->Next())
        pStrings << rows->Fields(0)->AsString();
}

bool AddSituationName(const QString &pName)
{
    const QString name = pName.trimmed();
    // Length is checked after trimming, so " Ecke " is stored as "Ecke".
    if (name.isEmpty() || name.size() > MaxNameLength || !MatchDB || !MatchDB->Connected())
        return false;
    QStringList known;
    LoadSituationNames(known);
    // The whole table is reloaded on each call for the duplicate check.
    if (known.contains(name, Qt::CaseInsensitive))
        return false;
    const std::unique_ptr<TRWDatasource> rows(InitDatasource(MatchDB, nullptr, tidSituationen, false));
    if (!rows || !rows->Execute(true))
        return false;
    rows->Append();
    rows->SetValue(fnBezeichnung, name);
    rows->Post();
    return true;
}
