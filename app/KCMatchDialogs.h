#pragma once

#include "KCMatchInterfaces.h"

class QWidget;

// The match handler's way to the edit-match and open-match dialogs, shown over the
// main window through the dialog seam.
class TMatchDialogs : public IMatchDialogs
{
public:
    explicit TMatchDialogs(QWidget *pOwner);

    bool EditMatch(TMatch &vMatch, bool pNewMatch, bool pLockTeams, const QString &pVideoFilter) override;
    bool ChooseMatch(QVariant &vMatchID) override;

private:
    QWidget *FOwner; // not owned
};
