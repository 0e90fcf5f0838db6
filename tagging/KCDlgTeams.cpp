/*
 * Opens the lookup list on table Teams, sorted and labelled by field fnName.
 */
#include "KCDlgTeams.h"

#include "KCDB.h"

TDlgTeams::TDlgTeams(QWidget *pOwner) : TDlgLookupList(pOwner, tidTeams, fnName, "Teams")
{
    setObjectName("DlgTeams");
}
