/*
 * Maps period-list rows to a period's start or end position and checks where a new mark may go.
 * Example: row 5 is odd, so it is the end of period 5 / 2 + 1 = 3.
 */
#include "KCPeriodMarks.h"

namespace {

bool IsPeriodRow(int pRow)
{
    return pRow >= 0 && pRow < PeriodMarkRowCount;
}

int PeriodOfRow(int pRow)
{
    return pRow / 2 + 1;
}

bool IsStartRow(int pRow)
{
    return pRow % 2 == 0;
}

} // namespace

int GetPeriodMark(const TPeriodArray *pPeriods, int pRow)
{
    if (!pPeriods || !IsPeriodRow(pRow))
        return TimeNotSet;
    const TPeriodTimes &times = (*pPeriods)[PeriodOfRow(pRow)];
    return IsStartRow(pRow) ? times.StartPosition : times.EndPosition;
}

void SetPeriodMark(TPeriodArray &vPeriods, int pRow, int pPosition)
{
    if (!IsPeriodRow(pRow))
        return;
    TPeriodTimes &times = vPeriods[PeriodOfRow(pRow)];
    (IsStartRow(pRow) ? times.StartPosition : times.EndPosition) = pPosition;
}

int NextPeriodMark(const TPeriodArray *pPeriods, int pRow)
{
    for (int row = pRow + 1; row < PeriodMarkRowCount; ++row)
        if (const int mark = GetPeriodMark(pPeriods, row); mark >= 0)
            return mark;
    return TimeNotSet;
}

int PrevPeriodMark(const TPeriodArray *pPeriods, int pRow)
{
    // qMin makes a search from a row past the list start at the last row.
    for (int row = qMin(pRow, PeriodMarkRowCount) - 1; row >= 0; --row)
        if (const int mark = GetPeriodMark(pPeriods, row); mark >= 0)
            return mark;
    return TimeNotSet;
}

bool CanSetPeriodMark(const TPeriodArray *pPeriods, int pRow, int pPosition)
{
    if (pPosition < 0)
        return false;
    const int next = NextPeriodMark(pPeriods, pRow);
    // Unset marks are skipped on both sides. Example: row 0 at 1000 and row 2 at 5000 let row 1
    // take 3000 but not 6000.
    return PrevPeriodMark(pPeriods, pRow) <= pPosition && (next < 0 || next >= pPosition);
}
