/*
 * Checks the video tag and the tag list: how a tag's kind follows from which time it was given,
 * how that time maps to a video position through a match's period marks, its text forms, copying,
 * lookup by identity or by key, and stable sorting. Every tag is added through one of two helpers,
 * either into a list bound to the fixture's match or into one with no match. That way the same
 * input can be compared both ways.
 */
#include "MatchTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TAddTag = std::function<TVideoTag *(TVideoTagList &)>;

// Adds a tag with only a video position and no team or tree node.
TVideoTag *AddAt(TVideoTagList &list, int position, const QString &text = QString())
{
    return list.AddPosition(position, text, QString(), QVariant(), QVariant());
}

// Adds a tag by match time and period time; -1 leaves either one unset.
TVideoTag *AddByClock(TVideoTagList &list, int kickclock, int periodTime, int period)
{
    return list.AddKickclock(kickclock, periodTime, period, QString(), QString(), QVariant());
}

// A match whose first half starts at 10:00 of the video and ends at 55:00,
// the second half starting at 70:00.
class VideoTagTest : public ::testing::Test
{
protected:
    VideoTagTest() { Match.Periods = MakePeriods({{1, VideoMs(10), VideoMs(55)}, {2, VideoMs(70), -1}}); }

    TMatch Match;
    // Takes the match's address; Match is declared first, so it exists when the list is built.
    TVideoTagList WithMatch{&Match};
    TVideoTagList WithoutMatch;
};

TEST_F(VideoTagTest, KindsAndVideoPositions)
{
    struct TKindCase
    {
        const char *Name;
        TAddTag Add;
        TPositionType Kind;
        int WithMatch;
        int WithoutMatch;
    };
    // Kick-off is at 10:00 and the second half starts at 70:00. A match time of 90000 ms is 1:30,
    // so 11:30 with the match and 1:30 without. A period time of 130000 in period 2 gives 72:10,
    // but without a match it stays raw. Unmarked periods are estimated from period 2's start plus
    // 45 minutes, then 15 for each extra period. Period 7 is taken as period 5: 70 + 45 + 15 + 15,
    // plus one minute.
    const TKindCase cases[] = {
        {"position 0 reads as none", [](auto &l) { return AddAt(l, 0); }, ptAbsolute, -1, -1},
        {"video position", [](auto &l) { return AddAt(l, VideoMs(12, 34)); }, ptAbsolute, VideoMs(12, 34),
         VideoMs(12, 34)},
        {"match time from kick-off", [](auto &l) { return AddByClock(l, 90000, -1, 0); }, ptKickclock, VideoMs(11, 30),
         VideoMs(1, 30)},
        {"no period: period time dropped", [](auto &l) { return AddByClock(l, 90000, 30000, 0); }, ptKickclock,
         VideoMs(11, 30), VideoMs(1, 30)},
        {"period time beats match time", [](auto &l) { return AddByClock(l, 90000, 130000, 2); }, ptPeriodTime,
         VideoMs(72, 10), 130000},
        {"period time at 0", [](auto &l) { return AddByClock(l, -1, 0, 1); }, ptPeriodTime, VideoMs(10), 0},
        {"period 7 becomes 5", [](auto &l) { return AddByClock(l, -1, 60000, 7); }, ptPeriodTime,
         VideoMs(70 + 45 + 15 + 15 + 1), 60000},
        {"estimated extra time", [](auto &l) { return AddByClock(l, -1, 1000, 3); }, ptPeriodTime, VideoMs(70 + 45, 1),
         1000},
        {"no time at all", [](auto &l) { return AddByClock(l, 0, -1, 0); }, ptAbsolute, -1, -1},
        {"negative period", [](auto &l) { return AddByClock(l, 5000, 1000, -2); }, ptKickclock, VideoMs(10, 5), 5000},
    };
    for (const TKindCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const TVideoTag *bound = c.Add(WithMatch);
        const TVideoTag *loose = c.Add(WithoutMatch);
        EXPECT_EQ(bound->PositionType(), c.Kind);
        EXPECT_EQ(bound->GetVideoPosition(), c.WithMatch) << "the list's match";
        EXPECT_EQ(loose->GetVideoPosition(), c.WithoutMatch);
        // A match passed in is used instead of the list's own.
        EXPECT_EQ(loose->GetVideoPosition(&Match), c.WithMatch) << "a match handed in";
    }
}

TEST_F(VideoTagTest, SetTimeAndPeriodTime)
{
    TVideoTag tag(nullptr);
    EXPECT_EQ(tag.Position(), 0);
    EXPECT_EQ(tag.PositionType(), ptAbsolute);

    // SetPeriodTime is ignored for a negative time or for period 0, so the earlier values stay.
    tag.SetPeriodTime(5000, 2);
    EXPECT_EQ(tag.Period(), 2);
    tag.SetPeriodTime(-1, 3);
    tag.SetPeriodTime(7000, 0);
    EXPECT_EQ(tag.PeriodTime(), 5000) << "ignored without time or period";
    EXPECT_EQ(tag.Period(), 2);

    // A position above 0 clears the match time, the period time and the period.
    tag.SetTime(VideoMs(3), 9000);
    EXPECT_EQ(tag.Position(), VideoMs(3));
    EXPECT_EQ(tag.Kickclock(), -1) << "a position wins";
    EXPECT_EQ(tag.PeriodTime(), -1);
    EXPECT_EQ(tag.Period(), 0);

    // Position 0 is stored as -1, so the match time is kept.
    tag.SetTime(0, 9000);
    EXPECT_EQ(tag.Position(), -1);
    EXPECT_EQ(tag.Kickclock(), 9000);
}

TEST_F(VideoTagTest, TimeTexts)
{
    struct TTextCase
    {
        const char *Name;
        TVideoTag *Tag;
        const char *Kickclock;
        const char *MinSec;
    };
    // An asterisk marks a time shown as match time. A position in the break has no match time and
    // keeps the plain video time. Tags given as match time or period time print the same in both
    // forms, with the short period name added from period 2 on. Period 3 counts from 90, so 65000
    // ms reads 91:05.
    const TTextCase cases[] = {
        {"position in the first half", AddAt(WithMatch, VideoMs(50)), "40:00*", "50:00"},
        {"position in the break", AddAt(WithMatch, VideoMs(58, 20)), "58:20", "58:20"},
        {"position in the second half", AddAt(WithMatch, VideoMs(71)), "46:00*", "71:00"},
        {"no position", AddAt(WithMatch, 0), "---:--", "---:--"},
        {"position without match", AddAt(WithoutMatch, VideoMs(50)), "50:00", "50:00"},
        {"match time", AddByClock(WithMatch, 90000, -1, 0), "01:30*", "01:30*"},
        {"match time without match", AddByClock(WithoutMatch, 90000, -1, 0), "01:30*", "01:30*"},
        {"second half", AddByClock(WithMatch, -1, 130000, 2), "47:10* (2. HZ)", "47:10* (2. HZ)"},
        {"extra time", AddByClock(WithoutMatch, -1, 65000, 3), "91:05* (1. Verl.)", "91:05* (1. Verl.)"},
    };
    for (const TTextCase &c : cases) {
        EXPECT_EQ(c.Tag->AsKickclockStr(), QString::fromUtf8(c.Kickclock)) << c.Name;
        EXPECT_EQ(c.Tag->AsMSString(), QString::fromUtf8(c.MinSec)) << c.Name;
    }
}

TEST_F(VideoTagTest, AsStringJoinsTimeSituationAndComment)
{
    const struct
    {
        // Situation and comment are trimmed; a hyphen follows the time and an en dash separates
        // situation from comment, and an empty part drops its separator.
        const char *Situation, *Comment, *Expected;
    } cases[] = {
        {" Ecke ", "kurz ausgeführt", "40:00* - Ecke – kurz ausgeführt"},
        {"", "kurz", "40:00* - kurz"},
        {"Ecke", " ", "40:00* - Ecke"},
        {"", "", "40:00*"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WithMatch.AddPosition(VideoMs(50), c.Situation, c.Comment, 1, QVariant())->AsString(),
                  QString::fromUtf8(c.Expected))
            << c.Situation << "|" << c.Comment;
}

TEST_F(VideoTagTest, AddAndAssignCopyEverythingButTheList)
{
    // Period time beats match time, so the original already holds no match time.
    TVideoTag *original = WithMatch.AddKickclock(90000, 130000, 2, "Ecke", "kurz", 4);
    original->SetID(17);
    original->SetIDTreeNode(8);
    original->SetAutoCreateCategory(true);
    original->SetCategoryName("Standards\\Ecken");

    // The copy joins the other list; every other field, the key included, is taken over.
    const TVideoTag *copy = WithoutMatch.AddObject(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), &WithoutMatch);
    EXPECT_EQ(copy->ID(), 17);
    EXPECT_EQ(copy->IDTeam(), 4);
    EXPECT_EQ(copy->IDTreeNode(), 8);
    EXPECT_TRUE(copy->AutoCreateCategory());
    EXPECT_EQ(copy->CategoryName(), "Standards\\Ecken");
    EXPECT_EQ(copy->Situation(), "Ecke");
    EXPECT_EQ(copy->Comment(), "kurz");
    EXPECT_EQ(copy->Kickclock(), -1);
    EXPECT_EQ(copy->PeriodTime(), 130000);
    EXPECT_EQ(copy->Period(), 2);
    EXPECT_EQ(copy->Position(), -1);

    // Null adds nothing and returns null.
    EXPECT_EQ(WithoutMatch.AddObject(nullptr), nullptr);
    EXPECT_EQ(WithoutMatch.Count(), 1);

    TVideoTag *target = AddAt(WithMatch, VideoMs(1));
    target->Assign(nullptr);
    EXPECT_EQ(target->Position(), VideoMs(1)) << "nothing happens for no tag";
    const TVideoTag *added = WithMatch.AddPosition(VideoMs(2), "Foul", "", 3, 9);
    EXPECT_EQ(added->IDTeam(), 3);
    EXPECT_EQ(added->IDTreeNode(), 9);
    // AddKickclock has no tree-node argument, so that key stays null.
    EXPECT_TRUE(WithMatch.AddKickclock(1000, -1, 0, "", "", 3)->IDTreeNode().isNull());
}

TEST_F(VideoTagTest, FindDeleteByIdentity)
{
    TVideoTag *first = AddAt(WithMatch, VideoMs(1), "Ecke");
    TVideoTag *twin = AddAt(WithMatch, VideoMs(1), "Ecke");
    // Names the list as parent but was never added to it.
    TVideoTag foreign(&WithMatch);

    EXPECT_EQ(WithMatch.FindItemIndex(first), 0);
    EXPECT_EQ(WithMatch.FindItemIndex(twin), 1) << "identity, not content";
    EXPECT_EQ(WithMatch.FindItemIndex(&foreign), -1);
    EXPECT_EQ(WithMatch.FindItemIndex(nullptr), -1);

    EXPECT_FALSE(WithMatch.DeleteItem(&foreign));
    EXPECT_FALSE(WithMatch.DeleteItem(nullptr));
    // A tag that belongs to another list is not deleted here.
    EXPECT_FALSE(WithoutMatch.DeleteItem(first));
    EXPECT_EQ(WithMatch.Count(), 2);

    EXPECT_TRUE(WithMatch.DeleteItem(first));
    ASSERT_EQ(WithMatch.Count(), 1);
    EXPECT_EQ(WithMatch.Items(0), twin);
}

TEST_F(VideoTagTest, IndexOfIDComparesSetKeys)
{
    AddAt(WithMatch, VideoMs(1));
    AddAt(WithMatch, VideoMs(2))->SetID(7);
    AddAt(WithMatch, VideoMs(3))->SetID(7);

    // The first tag with that key wins; the unkeyed first tag is skipped.
    EXPECT_EQ(WithMatch.IndexOfID(7), 1);
    EXPECT_EQ(WithMatch.IndexOfID(qlonglong(7)), 1) << "keys compare as numbers";
    EXPECT_EQ(WithMatch.IndexOfID(8), -1);
    EXPECT_EQ(WithMatch.IndexOfID(QVariant()), -1) << "Null identifies no record";
}

TEST_F(VideoTagTest, SortIsStableByVideoPosition)
{
    AddAt(WithMatch, VideoMs(30), "a");
    AddAt(WithMatch, VideoMs(12), "b");
    // Sorts at match time 5:00 plus the 10:00 kick-off.
    WithMatch.AddKickclock(VideoMs(5), -1, 0, "c", "", QVariant()); // 15:00 of the video
    AddAt(WithMatch, VideoMs(12), "d");
    AddAt(WithMatch, VideoMs(30), "e");
    AddAt(WithMatch, 0, "f"); // no position: first

    const auto order = [this] {
        QString situations;
        for (int i = 0; i < WithMatch.Count(); ++i)
            situations += WithMatch.Items(i)->Situation();
        return situations;
    };
    // Tags with equal positions keep their insertion order, and the tag with no position sorts as
    // -1, ahead of all the others.
    WithMatch.Sort(nullptr);
    EXPECT_EQ(order(), "fbdcae") << "by the list's match";

    // Without marks the match time counts from the start of the video.
    TMatch unmarked;
    // With no marks, c sorts at 5:00, ahead of the 12:00 tags.
    WithMatch.Sort(&unmarked);
    EXPECT_EQ(order(), "fcbdae");
}

} // namespace
