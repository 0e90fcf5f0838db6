/*
 * Shows the edit-match and open-match dialogs over the owner window; each returns false on cancel
 * and leaves its argument untouched, and copies the dialog's result into it only on acceptance.
 */
#include "KCMatchDialogs.h"

#include "KCDlgEditMatch.h"
#include "KCDlgOpenMatch.h"
#include "RWDialogs.h"

#include <QComboBox>

TMatchDialogs::TMatchDialogs(QWidget *pOwner) : FOwner(pOwner)
{
}

bool TMatchDialogs::EditMatch(TMatch &vMatch, bool pNewMatch, bool pLockTeams, const QString &pVideoFilter)
{
    TDlgEditMatch dialog(FOwner);
    dialog.Clear();
    // A new match starts from the cleared dialog; an existing one fills it in.
    if (!pNewMatch)
        dialog.SetMatch(&vMatch);
    dialog.SetVideoFilter(pVideoFilter);
    if (pLockTeams)
        for (const char *name : {"edHometeam", "edGuestTeam"})
            if (auto *team = dialog.findChild<QComboBox *>(name))
                team->setEnabled(false);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    dialog.GetMatch(&vMatch);
    return true;
}

bool TMatchDialogs::ChooseMatch(QVariant &vMatchID)
{
    TDlgOpenMatch dialog(FOwner);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    vMatchID = dialog.SearchResult();
    return true;
}
