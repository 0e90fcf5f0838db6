/*
 * Checks TMatch's initial values and Clear, how CalcPeriodStart finds or estimates a period's
 * start, and the score texts. It also checks the free helpers for seasons and for comparing keys.
 * Video positions are in ms and written with VideoMs.
 */
#include "MatchTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Match, ClearRestoresTheInitialValues)
{
    TMatch match;
    EXPECT_TRUE(match.ID().isNull());
    EXPECT_TRUE(match.Date().isNull());
    EXPECT_EQ(match.HomeResult(), -1);
    EXPECT_EQ(match.GuestResult(), -1);
    EXPECT_EQ(match.HomeInterimResult(), 0);
    EXPECT_EQ(match.GuestInterimResult(), 0);
    EXPECT_TRUE(PeriodsEmpty(match.Periods));

    match.SetID(12);
    match.SetDate(QDate(2024, 3, 9));
    match.SetFileName("spiel.mp4");
    match.SetVideoType(1);
    match.SetHomeTeam("Bayern");
    match.SetGuestTeam("Köln");
    match.SetIDHomeTeam(3);
    match.SetIDGuestTeam(4);
    match.SetHomeResult(2);
    match.SetGuestResult(1);
    match.SetHomeInterimResult(1);
    match.SetGuestInterimResult(1);
    match.Periods[3].StartPosition = 5;
    match.Clear();

    EXPECT_TRUE(match.ID().isNull());
    EXPECT_TRUE(match.Date().isNull());
    EXPECT_TRUE(match.FileName().isEmpty());
    EXPECT_EQ(match.VideoType(), 0);
    EXPECT_TRUE(match.HomeTeam().isEmpty());
    EXPECT_TRUE(match.GuestTeam().isEmpty());
    EXPECT_TRUE(match.IDHomeTeam().isNull());
    EXPECT_TRUE(match.IDGuestTeam().isNull());
    EXPECT_EQ(match.HomeResult(), -1);
    EXPECT_EQ(match.GuestResult(), -1);
    EXPECT_EQ(match.HomeInterimResult(), 0);
    EXPECT_EQ(match.GuestInterimResult(), 0);
    EXPECT_TRUE(PeriodsEmpty(match.Periods));
}

// Without marks, periods start at 0, 45, 90 and 120 minutes. A marked kick-off at 10 moves the
// estimates along with it, to 55 for the second half and 100 for extra time. A marked second half
// at 62 gives period 4 at 62 + 45 + 15. A marked first-half end at 46:00 puts the second half 1 ms
// later. Periods 0 and 6 answer -1, and a sum past OpenPeriodEnd stops at OpenPeriodEnd.
TEST(Match, CalcPeriodStartTakesMarksOrEstimates)
{
    struct TStartCase
    {
        const char *Name;
        TPeriodArray Periods;
        int Period;
        int Start;
    };
    const TPeriodArray kickOff = MakePeriods({{1, VideoMs(10), -1}});
    const TStartCase cases[] = {
        {"no marks: kick-off at 0", {}, 1, 0},
        {"no marks: second half at 45", {}, 2, VideoMs(45)},
        {"no marks: extra time at 90", {}, 3, VideoMs(90)},
        {"no marks: period 5 at 120", {}, 5, VideoMs(120)},
        {"marked kick-off", kickOff, 1, VideoMs(10)},
        {"second half estimated", kickOff, 2, VideoMs(55)},
        {"extra time estimated", kickOff, 3, VideoMs(100)},
        {"period 0", kickOff, 0, -1},
        {"period 6", kickOff, 6, -1},
        {"marked second half wins", MakePeriods({{1, 0, -1}, {2, VideoMs(62), -1}}), 2, VideoMs(62)},
        {"estimated from second half", MakePeriods({{2, VideoMs(62), -1}}), 4, VideoMs(62 + 45 + 15)},
        {"second half from first end", MakePeriods({{1, 0, VideoMs(46)}}), 2, VideoMs(46, 0, 1)},
        {"saturates at the largest position", MakePeriods({{1, OpenPeriodEnd - 1000, -1}}), 5, OpenPeriodEnd},
    };
    for (const TStartCase &c : cases) {
        TMatch match;
        match.Periods = c.Periods;
        EXPECT_EQ(match.CalcPeriodStart(c.Period), c.Start) << c.Name;
    }
}

// Both results at -1 give an empty text; once one side is set, the other's -1 shows as 0. A fresh
// match has interim results of 0, so its interim text is "0:0".
TEST(Match, ScoreTexts)
{
    struct TScoreCase
    {
        int Home;
        int Guest;
        const char *Text;
    };
    const TScoreCase cases[] = {
        {-1, -1, ""}, {2, -1, "2:0"}, {-1, 3, "0:3"}, {0, 0, "0:0"}, {10, 12, "10:12"},
    };
    for (const TScoreCase &c : cases) {
        TMatch match;
        match.SetHomeResult(c.Home);
        match.SetGuestResult(c.Guest);
        match.SetHomeInterimResult(c.Home);
        match.SetGuestInterimResult(c.Guest);
        EXPECT_EQ(match.ResultToStr(), QString(c.Text)) << c.Home << ":" << c.Guest;
        EXPECT_EQ(match.InterimResultToStr(), QString(c.Text)) << c.Home << ":" << c.Guest;
    }

    const TMatch fresh;
    EXPECT_EQ(fresh.ResultToStr(), "");
    EXPECT_EQ(fresh.InterimResultToStr(), "0:0");
}

// A season runs from 1 July to 30 June of the next year; an invalid date gives 0 for both years.
TEST(Seasons, RunFromJulyToJune)
{
    EXPECT_EQ(SeasonStartDate(2019), QDate(2019, 7, 1));
    EXPECT_EQ(SeasonEndDate(2019), QDate(2020, 6, 30));

    struct TSeasonCase
    {
        QDate Date;
        int StartYear;
        int EndYear;
    };
    const TSeasonCase cases[] = {
        {QDate(2020, 1, 1), 2019, 2020},
        {QDate(2020, 6, 30), 2019, 2020},
        {QDate(2020, 7, 1), 2020, 2021},
        {QDate(2020, 12, 31), 2020, 2021},
        {QDate(), 0, 0},
    };
    for (const TSeasonCase &c : cases) {
        EXPECT_EQ(SeasonStartYear(c.Date), c.StartYear) << c.Date.toString().toStdString();
        EXPECT_EQ(SeasonEndYear(c.Date), c.EndYear) << c.Date.toString().toStdString();
    }
}

// Keys compare by value across int and qlonglong, but a null key never matches, not even another
// null.
TEST(Keys, SameKeyNeedsTwoEqualSetKeys)
{
    EXPECT_TRUE(SameKey(7, qlonglong(7)));
    EXPECT_FALSE(SameKey(7, 8));
    EXPECT_FALSE(SameKey(QVariant(), QVariant()));
    EXPECT_FALSE(SameKey(QVariant(), 0));
}

} // namespace
