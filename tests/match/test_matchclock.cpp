/*
 * Checks the free functions that turn a video position in milliseconds and a set of period marks
 * into a period number and a match clock, along with the helpers that format and split times. The
 * period arrays at the top feed table-driven cases, and each case is traced by name so a failing
 * row is easy to find. Unset marks are written as -1, and MakePeriods takes rows of period number,
 * start and end.
 */
#include "MatchTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Kick-off is at VideoMs(10) and the second half has no end, so it runs on to OpenPeriodEnd.
const TPeriodArray BreakAfterFirstHalf = MakePeriods({{1, VideoMs(10), VideoMs(55)}, {2, VideoMs(70), -1}});
const TPeriodArray FirstHalfEndOnly = MakePeriods({{1, VideoMs(10), VideoMs(55)}});
// Period 1 has an end but no start, so no position lies in it; period 2 still starts 1 ms after
// that end.
const TPeriodArray OnlyEndOfFirstHalf = MakePeriods({{1, -1, VideoMs(55)}});
const TPeriodArray OnlyKickOff = MakePeriods({{1, VideoMs(10), -1}});
const TPeriodArray LongFirstHalf = MakePeriods({{1, 0, VideoMs(50)}, {2, VideoMs(60), -1}});
// Both halves cover 45 to 50, so the table can check which period a position in the overlap is
// given.
const TPeriodArray Overlapping = MakePeriods({{1, 0, VideoMs(50)}, {2, VideoMs(45), VideoMs(95)}});
// Five marked periods, so the clock offsets of extra time can be checked against real starts.
const TPeriodArray ExtraTime = MakePeriods({{1, 0, VideoMs(45)},
                                            {2, VideoMs(60), VideoMs(105)},
                                            {3, VideoMs(110), VideoMs(125)},
                                            {4, VideoMs(127), VideoMs(142)},
                                            {5, VideoMs(150), -1}});
// A default array, with every mark unset.
const TPeriodArray NoMarks;

// Periods is a reference, so each row must name one of the arrays above, which outlive the table.
struct TClockCase
{
    const char *Name;
    const TPeriodArray &Periods;
    int Position;
    int Period;
    const char *Clock;
};

TEST(MatchClock, PositionsToPeriodAndClock)
{
    // BreakAfterFirstHalf kicks off at 10, so 50 reads 40:00. The open second half runs to
    // OpenPeriodEnd, which MsToMinSecStr prints as 35791:23; taking off the 70:00 start and adding
    // the 45:00 offset gives 35766:23. With FirstHalfEndOnly, period 2 starts 1 ms after 55:00, so
    // 60:30.001 reads 5:30 plus 45, which is 50:30. The clock drops milliseconds and is not capped
    // at 45 (49:59.999 shows 49:59). In an overlap the lower period wins. Extra time counts on
    // from 90, 105 and 120.
    const TClockCase cases[] = {
        {"first half", BreakAfterFirstHalf, VideoMs(50), 1, "40:00"},
        {"kick-off, start inclusive", BreakAfterFirstHalf, VideoMs(10), 1, "00:00"},
        {"before kick-off", BreakAfterFirstHalf, VideoMs(9, 59, 999), 0, ""},
        {"end of first half inclusive", BreakAfterFirstHalf, VideoMs(55), 1, "45:00"},
        {"half-time break", BreakAfterFirstHalf, VideoMs(58, 20), 0, ""},
        {"second half", BreakAfterFirstHalf, VideoMs(71), 2, "46:00"},
        {"second half runs to the video's end", BreakAfterFirstHalf, OpenPeriodEnd, 2, "35766:23"},
        {"end of first half, second unmarked", FirstHalfEndOnly, VideoMs(55), 1, "45:00"},
        {"1 ms later the second half starts", FirstHalfEndOnly, VideoMs(55, 0, 1), 2, "45:00"},
        {"second half falls back to first end", FirstHalfEndOnly, VideoMs(60, 30, 1), 2, "50:30"},
        {"kick-off unmarked: first half nowhere", OnlyEndOfFirstHalf, VideoMs(55), 0, ""},
        {"kick-off unmarked, second half still", OnlyEndOfFirstHalf, VideoMs(55, 0, 1), 2, "45:00"},
        {"no marks at 0", NoMarks, 0, 0, ""},
        {"no marks later", NoMarks, VideoMs(30), 0, ""},
        {"only kick-off: period 1 never ends", OnlyKickOff, VideoMs(200), 1, "190:00"},
        {"clock runs past the nominal end", LongFirstHalf, VideoMs(49, 59, 999), 1, "49:59"},
        {"overlap: lower period wins", Overlapping, VideoMs(47), 1, "47:00"},
        {"after overlap", Overlapping, VideoMs(51), 2, "51:00"},
        {"extra time starts at 90", ExtraTime, VideoMs(110), 3, "90:00"},
        {"period 4 starts at 105", ExtraTime, VideoMs(127), 4, "105:00"},
        {"period 5 starts at 120", ExtraTime, VideoMs(150, 30), 5, "120:30"},
        {"break before period 4", ExtraTime, VideoMs(126), 0, ""},
        {"negative position", ExtraTime, -1, 0, ""},
    };
    // SCOPED_TRACE tags every failure in the loop with the row's name.
    for (const TClockCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PeriodOfPosition(c.Position, c.Periods), c.Period);
        EXPECT_EQ(PositionToKickclockStr(c.Position, c.Periods), QString::fromUtf8(c.Clock));
    }
}

TEST(MatchClock, PeriodStartAndEnd)
{
    EXPECT_EQ(PeriodStart(2, FirstHalfEndOnly), VideoMs(55, 0, 1));
    // Without an end to period 1 there is nothing for period 2 to fall back on.
    EXPECT_EQ(PeriodStart(2, OnlyKickOff), -1);
    EXPECT_EQ(PeriodStart(3, FirstHalfEndOnly), -1) << "only period 2 falls back";
    EXPECT_EQ(PeriodStart(0, ExtraTime), -1);
    EXPECT_EQ(PeriodStart(6, ExtraTime), -1);

    EXPECT_EQ(PeriodEnd(1, BreakAfterFirstHalf), VideoMs(55));
    EXPECT_EQ(PeriodEnd(2, BreakAfterFirstHalf), OpenPeriodEnd);
    // An unset end closes 1 ms before the next start that is set: VideoMs(50) - 1.
    EXPECT_EQ(PeriodEnd(1, MakePeriods({{1, 0, -1}, {2, VideoMs(50), -1}})), VideoMs(50) - 1);
    EXPECT_EQ(PeriodEnd(1, MakePeriods({{1, 0, -1}, {3, -1, VideoMs(99)}})), VideoMs(99))
        << "a later period's end closes the gap";
    EXPECT_EQ(PeriodEnd(1, MakePeriods({{1, 0, -1}, {2, 0, -1}})), OpenPeriodEnd)
        << "a following start of 0 is passed over";
    EXPECT_EQ(PeriodEnd(0, ExtraTime), -1);
    EXPECT_EQ(PeriodEnd(6, ExtraTime), -1);

    // An end at the very last millisecond must not wrap into the negative.
    EXPECT_EQ(PeriodStart(2, MakePeriods({{1, 0, OpenPeriodEnd}})), OpenPeriodEnd);
}

TEST(MatchClock, PeriodOffsets)
{
    // The index is the period. Period 6 gets the same 120 as period 5, and period 0 the same 0 as
    // period 1.
    const int expectedMinutes[] = {0, 0, 45, 90, 105, 120, 120};
    for (int period = 0; period <= 6; ++period) {
        EXPECT_EQ(PeriodOffsetMinutes(period), expectedMinutes[period]) << period;
        EXPECT_EQ(PeriodOffsetSeconds(period), expectedMinutes[period] * 60) << period;
    }
}

TEST(MatchClock, PeriodNames)
{
    struct TNameCase
    {
        int Period;
        bool Short;
        const char *Name;
    };
    // Negative periods and period 0 have no name; the bool picks the abbreviated form.
    const TNameCase cases[] = {
        {-1, false, ""},
        {0, true, ""},
        {1, false, "1. Halbzeit"},
        {2, true, "2. HZ"},
        {3, false, "1. Verlängerung"},
        {4, true, "2. Verl."},
        {5, false, "3. Verlängerung"},
    };
    for (const TNameCase &c : cases)
        EXPECT_EQ(PeriodName(c.Period, c.Short), QString::fromUtf8(c.Name)) << c.Period;
}

TEST(MatchClock, TimeTexts)
{
    struct TTextCase
    {
        int Ms;
        const char *MinSec;
        const char *Position;
    };
    // Any negative time prints as dashes in both forms. Milliseconds are dropped, so 999 prints
    // 00:00. The min:sec form never rolls over into hours, so 62:03 stays as it is, while the
    // position form splits it into 1:02:03 with an unpadded hour.
    const TTextCase cases[] = {
        {-1, "---:--", "--:--:--"},
        {-5000, "---:--", "--:--:--"},
        {0, "00:00", "0:00:00"},
        {999, "00:00", "0:00:00"},
        {59999, "00:59", "0:00:59"},
        {VideoMs(12, 34), "12:34", "0:12:34"},
        {VideoMs(62, 3), "62:03", "1:02:03"},
        {VideoMs(100), "100:00", "1:40:00"},
        {VideoMs(600), "600:00", "10:00:00"},
        {OpenPeriodEnd, "35791:23", "596:31:23"},
    };
    for (const TTextCase &c : cases) {
        EXPECT_EQ(MsToMinSecStr(c.Ms), QString(c.MinSec)) << c.Ms;
        EXPECT_EQ(PositionToStr(c.Ms), QString(c.Position)) << c.Ms;
    }
    // KickclockToStr takes seconds, not milliseconds.
    EXPECT_EQ(KickclockToStr(45 * 60), "45:00");
    EXPECT_EQ(KickclockToStr(0), "00:00");
}

TEST(MatchClock, SplitSeconds)
{
    int hours = -1, minutes = -1, seconds = -1;
    // 3723 s is 1 h, 2 min and 3 s; SplitMinSec keeps the hour inside the minutes, which gives 62
    // and 3.
    SplitHourMinSec(3723, hours, minutes, seconds);
    EXPECT_EQ(hours, 1);
    EXPECT_EQ(minutes, 2);
    EXPECT_EQ(seconds, 3);
    SplitMinSec(3723, minutes, seconds);
    EXPECT_EQ(minutes, 62);
    EXPECT_EQ(seconds, 3);
    // Negative input clamps both parts to 0 instead of giving negative values.
    SplitMinSec(-10, minutes, seconds);
    EXPECT_EQ(minutes, 0);
    EXPECT_EQ(seconds, 0);
}

TEST(MatchClock, ClearAndEmptyPeriods)
{
    TPeriodArray periods;
    EXPECT_TRUE(PeriodsEmpty(periods)) << "a fresh array has no marks";
    // Index 5 is the last period; marking only that one must still make the array count as not
    // empty.
    periods[5].EndPosition = 0;
    EXPECT_FALSE(PeriodsEmpty(periods)) << "0 is a set position";
    periods[5].EndPosition = -7;
    EXPECT_TRUE(PeriodsEmpty(periods)) << "every negative value is unset";

    // ClearPeriods must reset a fully marked array, putting every start and end back to -1.
    periods = ExtraTime;
    ClearPeriods(periods);
    for (const TPeriodTimes &times : periods.Items) {
        EXPECT_EQ(times.StartPosition, -1);
        EXPECT_EQ(times.EndPosition, -1);
    }
}

} // namespace
