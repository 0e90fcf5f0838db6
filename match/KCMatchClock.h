#pragma once

// The match clock both ways: what a video position or a tag reads on it, and where
// a clock typed by the user lies on the video.

#include "KCClasses.h"

struct TMatchClock
{
    int Time = TimeNotSet; // ms since kick-off on the nominal clock
    int Period = 0;        // 0: in no period
};

// The clock of a video position through the marks; none outside every period.
TMatchClock MatchClockOfPosition(int pPosition, const TPeriodArray &pPeriods);
// A time within a period read on the match clock: the period's nominal offset added.
int MatchClockOfPeriodTime(int pPeriodTime, int pPeriod);
// The clock a tag shows: its match time, its period time on the clock, or its video
// position through the match's marks (none outside every period).
TMatchClock TagMatchClock(const TVideoTag &pTag, const TMatch &pMatch);

// The period a typed clock belongs to. Stoppage time reads past the next period's
// offset, so pCurrent is kept while the clock does not lie before its offset nor
// beyond its marked end; otherwise the latest marked period whose offset the clock
// reaches, and without marks the latest period at all.
int PeriodOfMatchClock(int pClock, int pCurrent, const TMatch &pMatch);
// The video position of the clock in the period: its (estimated) start plus the time
// since its offset.
int PositionOfMatchClock(int pClock, int pPeriod, const TMatch &pMatch);
