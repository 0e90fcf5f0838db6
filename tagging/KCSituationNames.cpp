#include "KCSituationNames.h"

#include "KCDB.h"
#include "RWDAQuery.h"
#include "RWQueryBuilder.h"

#include <memory>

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
    if (!builder.Execute(rows.get(), true))
        return;
    for (rows->First(); !rows->Eof(); rows->Next())
        pStrings << rows->Fields(0)->AsString();
}
