#pragma once

#include <cstdio>

// One line per target, the form every benchmark prints:
// "target: <what> <measured> (limit <limit>) ok" or "... missed".
inline bool PrintTarget(const char *pWhat, double pMeasured, double pLimit, const char *pUnit = "x")
{
    const bool met = pMeasured <= pLimit;
    std::printf("target: %s %.2f%s (limit %.2f%s) %s\n", pWhat, pMeasured, pUnit, pLimit, pUnit, met ? "ok" : "missed");
    return met;
}
