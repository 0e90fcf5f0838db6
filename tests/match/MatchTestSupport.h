#pragma once

#include "KCClasses.h"

#include "TestSupport.h"

#include <initializer_list>

// Video time written as minutes, seconds and milliseconds.
constexpr int VideoMs(int minutes, int seconds = 0, int ms = 0)
{
    return (minutes * 60 + seconds) * 1000 + ms;
}

struct TPeriodMark
{
    int Period;
    int Start;
    int End;
};

// Period marks from a short list; periods not listed stay unset.
inline TPeriodArray MakePeriods(std::initializer_list<TPeriodMark> marks)
{
    TPeriodArray periods;
    for (const TPeriodMark &mark : marks)
        periods[mark.Period] = {mark.Start, mark.End};
    return periods;
}
