/*
 * Tests how rows of the period mark list map onto the start and end positions of periods one to
 * four. Reading and writing go through the row, the neighbour searches skip unset marks, and
 * CanSetPeriodMark checks that a new mark keeps the set marks in order. Unset marks and missing
 * rows are both -1.
 */
#include "KCPeriodMarks.h"
#include "MatchTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PeriodMarks, RowsAreStartAndEndOfPeriodsOneToFour)
{
    // Each row r reads the value r+1, so rows come in pairs: row 0 is the start of period 1, row 1
    // its end, and so on.
    TPeriodArray periods = MakePeriods({{1, 1, 2}, {2, 3, 4}, {3, 5, 6}, {4, 7, 8}, {5, 9, 10}});
    for (int row = 0; row < PeriodMarkRowCount; ++row)
        EXPECT_EQ(GetPeriodMark(&periods, row), row + 1) << row;
    for (int row : {-1, PeriodMarkRowCount})
        EXPECT_EQ(GetPeriodMark(&periods, row), -1) << "no row " << row;
    EXPECT_EQ(GetPeriodMark(nullptr, 0), -1) << "no match";

    // Row 5 is the end of period 3: rows 2k-2 and 2k-1 belong to period k, which sits at index k.
    SetPeriodMark(periods, 5, 600);
    EXPECT_EQ(periods[3].EndPosition, 600);
    // Writing to a row outside the list changes nothing.
    SetPeriodMark(periods, PeriodMarkRowCount, 700);
    EXPECT_EQ(periods[5], (TPeriodTimes{9, 10})) << "period 5 has no row";
}

TEST(PeriodMarks, NeighbouringMarksSkipUnsetRows)
{
    // Only two marks are set: the start of period 1 (row 0) and the end of period 3 (row 5).
    const TPeriodArray periods = MakePeriods({{1, VideoMs(1), -1}, {3, -1, VideoMs(80)}});
    const struct
    {
        // The row itself is never its own neighbour. Row 0 has no earlier mark, row 5 no later
        // one, and row -1 finds row 0 as the next.
        int Row, Prev, Next;
    } cases[] = {
        {0, -1, VideoMs(80)}, {1, VideoMs(1), VideoMs(80)}, {5, VideoMs(1), -1},
        {7, VideoMs(80), -1}, {-1, -1, VideoMs(1)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PrevPeriodMark(&periods, c.Row), c.Prev) << c.Row;
        EXPECT_EQ(NextPeriodMark(&periods, c.Row), c.Next) << c.Row;
    }
}

// A mark keeps every set mark of the list in ascending order; equal positions are allowed.
TEST(PeriodMarks, AMarkMustKeepTheListInOrder)
{
    // Period 1 ends at 55, so a row after it may not go below 55, and a row before it may not go
    // above 55.
    const TPeriodArray firstHalfEnds = MakePeriods({{1, -1, VideoMs(55)}});
    const TPeriodArray none;
    const TPeriodArray bothSides = MakePeriods({{1, VideoMs(10), -1}, {2, -1, VideoMs(100)}});
    const struct
    {
        const char *Case;
        // The reference is safe only because the three arrays above outlive the loop.
        const TPeriodArray &Periods;
        int Row, Position;
        bool Allowed;
    } cases[] = {
        {"second half before the first ended", firstHalfEnds, 2, VideoMs(50), false},
        {"second half where the first ended", firstHalfEnds, 2, VideoMs(55), true},
        {"second half after the first ended", firstHalfEnds, 2, VideoMs(60), true},
        {"first half start before its end", firstHalfEnds, 0, VideoMs(50), true},
        {"first half start after its end", firstHalfEnds, 0, VideoMs(56), false},
        {"no marks: any row, any position", none, 6, VideoMs(1), true},
        {"between two marks", bothSides, 2, VideoMs(50), true},
        {"below the lower mark", bothSides, 2, VideoMs(5), false},
        {"above the upper mark", bothSides, 2, VideoMs(101), false},
        {"no position", none, 0, -1, false},
    };
    // A position of -1 is refused even with no marks set.
    for (const auto &c : cases)
        EXPECT_EQ(CanSetPeriodMark(&c.Periods, c.Row, c.Position), c.Allowed) << c.Case;
}

} // namespace
