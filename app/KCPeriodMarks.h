#pragma once

// The rows of the main window's period list: row r is the start (even r) or the end
// (odd r) of period r / 2 + 1; periods 1 to 4 have rows, period 5 has none.

#include "KCClasses.h"

inline constexpr int PeriodMarkRowCount = 8;

// The row's mark; -1 without periods, for a row outside the list or an unset mark.
int GetPeriodMark(const TPeriodArray *pPeriods, int pRow);
// Nothing happens for a row outside the list.
void SetPeriodMark(TPeriodArray &vPeriods, int pRow, int pPosition);
// The nearest set mark after (before) the row; -1 when there is none.
int NextPeriodMark(const TPeriodArray *pPeriods, int pRow);
int PrevPeriodMark(const TPeriodArray *pPeriods, int pRow);
// The position may go into the row when it keeps all set marks of the list in
// ascending order (equal positions are allowed); never for a negative position.
bool CanSetPeriodMark(const TPeriodArray *pPeriods, int pRow, int pPosition);
