// The main window's period list: marks of the open match's periods at player positions.

#include "KCMain.h"

#include "KCMatch.h"
#include "KCPeriodMarks.h"
#include "KCPlayer.h"
#include "RWMessages.h"

#include <QTreeWidget>

const TPeriodArray *TFrmMain::Periods() const
{
    return FMatch ? &FMatch->Match().Periods : nullptr;
}

int TFrmMain::SelectedPeriodRow() const
{
    const QList<QTreeWidgetItem *> selected = lvPeriodTimes->selectedItems();
    return selected.isEmpty() ? -1 : lvPeriodTimes->indexOfTopLevelItem(selected.first());
}

int TFrmMain::PlayerPosition() const
{
    const TRWMediaplayerLo *player = Mediaplayer->Player();
    return player ? player->Position() : TimeNotSet;
}

// Marks belong to an open match; set without one they would be lost unseen.
bool TFrmMain::CanSetPeriodMark() const
{
    return FMatch && FMatch->Active() && SelectedPeriodRow() >= 0
           && ::CanSetPeriodMark(Periods(), SelectedPeriodRow(), PlayerPosition());
}

void TFrmMain::CMKickClockSet()
{
    if (!CanSetPeriodMark())
        return;
    SetPeriodMark(FMatch->Match().Periods, SelectedPeriodRow(), PlayerPosition());
    UpdatePeriodTimes();
}

// A removed mark cannot be brought back, so it is asked first, as for a tag.
void TFrmMain::CMPeriodTimeDelete()
{
    const int row = SelectedPeriodRow();
    if (GetPeriodMark(Periods(), row) < 0)
        return;
    const QString caption = lvPeriodTimes->topLevelItem(row)->text(0);
    if (!AskYesNo(QStringLiteral("Markierung \"%1\" entfernen").arg(caption)))
        return;
    SetPeriodMark(FMatch->Match().Periods, row, TimeNotSet);
    UpdatePeriodTimes();
}

void TFrmMain::CMPeriodTime()
{
    TRWMediaplayerLo *player = Mediaplayer->Player();
    const int mark = GetPeriodMark(Periods(), SelectedPeriodRow());
    if (!player || mark < 0)
        return;
    player->SetPosition(mark);
    player->Play();
}

void TFrmMain::UpdatePeriodTimes()
{
    for (int row = 0; row < PeriodMarkRowCount; ++row)
        lvPeriodTimes->topLevelItem(row)->setText(1, PositionToStr(GetPeriodMark(Periods(), row)));
    Mediaplayer->SetPeriods(FMatch->Match().Periods);
    UpdateActionStates();
}
