#pragma once

#include <array>
#include <limits>

// A match has the two halves, two periods of extra time and one further period.
inline constexpr int PeriodCount = 5;

// Nominal lengths in minutes of periods 1 to 4; period 5 has none.
inline constexpr std::array<int, 4> PeriodLengths{45, 45, 15, 15};

// Every time is milliseconds; this value (any negative one) means "not set".
inline constexpr int TimeNotSet = -1;

// End of a period that runs to the end of the video.
inline constexpr int OpenPeriodEnd = std::numeric_limits<int>::max();

// What the time of a video tag means.
enum TPositionType : int {
    ptAbsolute = 0,   // video position
    ptKickclock = 1,  // match time from kick-off
    ptPeriodTime = 2, // time within a period
};
