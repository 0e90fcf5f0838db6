#pragma once

#include "KCClasses.h"
#include "KCMatchInterfaces.h"

#include <QDate>
#include <QVariant>

// Answers the match dialogs as a user would: a new match of Heim and Gast, and the
// stored match Chosen when one is set. Tests and benchmarks share it.
class TMatchDialogAnswers : public IMatchDialogs
{
public:
    bool EditMatch(TMatch &vMatch, bool, bool, const QString &) override
    {
        vMatch.SetDate(QDate(2026, 5, 9));
        vMatch.SetHomeTeam("Heim");
        vMatch.SetGuestTeam("Gast");
        return true;
    }
    bool ChooseMatch(QVariant &vMatchID) override
    {
        vMatchID = Chosen;
        return Chosen.isValid();
    }
    QVariant Chosen;
};
