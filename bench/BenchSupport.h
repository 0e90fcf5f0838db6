#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

// One line per target, the form every benchmark prints:
// "target: <what> <measured> (limit <limit>) ok" or "... missed".
inline bool PrintTarget(const char *pWhat, double pMeasured, double pLimit, const char *pUnit = "x")
{
    const bool met = pMeasured <= pLimit;
    std::printf("target: %s %.2f%s (limit %.2f%s) %s\n", pWhat, pMeasured, pUnit, pLimit, pUnit, met ? "ok" : "missed");
    return met;
}

// The best of pRuns runs, in milliseconds; pPrepare runs before each run, untimed.
inline double BestTime(int pRuns, const std::function<void()> &pPrepare, const std::function<void()> &pRun)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < pRuns; ++i) {
        pPrepare();
        QElapsedTimer timer;
        timer.start();
        pRun();
        best = std::min(best, timer.nsecsElapsed());
    }
    return double(best) / 1e6;
}
