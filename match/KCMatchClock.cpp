/*
 * Converts between video positions and the match clock through a match's period marks. Each period
 * has a nominal offset on the clock. A video position reads as its period's offset plus the whole
 * seconds since that period's start; a typed clock maps back to the period's start plus the time
 * since its offset. Results are clamped to 0..INT_MAX, so a time before a period's start reads as
 * 0.
 */
#include "KCMatchClock.h"

#include <algorithm>
#include <limits>

namespace {

int OffsetMs(int pPeriod)
{
    return PeriodOffsetSeconds(pPeriod) * 1000;
}

bool IsPeriod(int pPeriod)
{
    return pPeriod >= 1 && pPeriod <= PeriodCount;
}

int Clamped(qint64 pValue)
{
    return int(std::clamp<qint64>(pValue, 0, std::numeric_limits<int>::max()));
}

} // namespace

TMatchClock MatchClockOfPosition(int pPosition, const TPeriodArray &pPeriods)
{
    const int period = PeriodOfPosition(pPosition, pPeriods);
    if (period == 0)
        return {};
    // Example: if period 2's offset is 2700 s and it starts at 3000000 ms, position 3061500 is
    // 61500 ms in, cut to 61000, so the clock reads 2761000.
    const qint64 sinceStart = qint64(pPosition) - PeriodStart(period, pPeriods);
    // Whole seconds since the start, as the running clock shows them.
    return {Clamped(OffsetMs(period) + sinceStart / 1000 * 1000), period};
}

int MatchClockOfPeriodTime(int pPeriodTime, int pPeriod)
{
    return Clamped(qint64(OffsetMs(pPeriod)) + std::max(pPeriodTime, 0));
}

TMatchClock TagMatchClock(const TVideoTag &pTag, const TMatch &pMatch)
{
    switch (pTag.PositionType()) {
    case ptKickclock:
        return {pTag.Kickclock(), PeriodOfPosition(pTag.GetVideoPosition(&pMatch), pMatch.Periods)};
    case ptPeriodTime:
        return {MatchClockOfPeriodTime(pTag.PeriodTime(), pTag.Period()), pTag.Period()};
    case ptAbsolute:
        break;
    }
    return MatchClockOfPosition(pTag.Position(), pMatch.Periods);
}

int PeriodOfMatchClock(int pClock, int pCurrent, const TMatch &pMatch)
{
    // Stoppage time: a clock past the next period's offset stays in pCurrent as long as its
    // position does not pass pCurrent's end.
    if (IsPeriod(pCurrent) && pClock >= OffsetMs(pCurrent)
        && PositionOfMatchClock(pClock, pCurrent, pMatch) <= PeriodEnd(pCurrent, pMatch.Periods))
        return pCurrent;
    int latest = 1;
    int latestMarked = 0;
    // The loop stops at the first period whose offset the clock has not reached; a clock before
    // every offset still gives period 1.
    for (int period = 1; period <= PeriodCount && OffsetMs(period) <= pClock; ++period) {
        latest = period;
        if (PeriodStart(period, pMatch.Periods) >= 0)
            latestMarked = period;
    }
    return latestMarked > 0 ? latestMarked : latest;
}

int PositionOfMatchClock(int pClock, int pPeriod, const TMatch &pMatch)
{
    // Example: estimated start 100000, clock 2710000 and offset 2700000 give position 110000.
    return Clamped(qint64(pMatch.CalcPeriodStart(pPeriod)) + pClock - OffsetMs(pPeriod));
}
