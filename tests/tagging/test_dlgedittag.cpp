/*
 * Exercises the tag edit dialog against a two-team match fixture. Each case loads a tag with
 * SetValues, or a raw position with SetPosition, and reads the minute, second and label widgets by
 * object name. It may then type into them with simulated keys and write the result back with
 * GetValues. Without SetMatch the fields show the video position; after SetMatch with period marks
 * they show the match clock and map typed clock values back to a half.
 */
#include "KCDlgEditTag.h"
#include "RWUpDownEdit.h"
#include "TagTreeTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>

namespace {

// Builds a millisecond count: Ms(12, 34, 321) is (12 * 60 + 34) * 1000 + 321 = 754321. It is
// constexpr so the case tables can use it.
constexpr int Ms(int minutes, int seconds, int ms = 0)
{
    return (minutes * 60 + seconds) * 1000 + ms;
}

class DlgEditTagTest : public ::testing::Test
{
protected:
    QString Text(const char *pName) const
    {
        // A QLabel of that name is tried first, then a QLineEdit, so the name must belong to one
        // of the two or the null result is dereferenced.
        if (auto *label = Dialog.findChild<QLabel *>(pName))
            return label->text();
        return Dialog.findChild<QLineEdit *>(pName)->text();
    }
    // Types into a time field as the user would.
    void Type(const char *pEditName, const QString &pText)
    {
        auto *edit = Dialog.findChild<QLineEdit *>(pEditName);
        // Selecting all first makes the keys replace the shown value instead of being appended to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, pText);
    }

    // Shows the tag, checks its time fields, types what is given and takes the values back.
    void EditTime(TVideoTag &pTag, const QString &pShownMinutes, const QString &pShownSeconds,
                  const QString &pTypedMinutes, const QString &pTypedSeconds, const char *pName)
    {
        // SetValues comes first because it fills the fields that the checks and the typing then
        // use, and GetValues comes last to write them into pTag.
        Dialog.SetValues(pTag);
        EXPECT_EQ(Text("edPosMinute"), pShownMinutes) << pName;
        EXPECT_EQ(Text("edPosSekunde"), pShownSeconds) << pName;
        // An empty typed value leaves the field alone, which is how a case keeps the exact time
        // including its milliseconds.
        if (!pTypedMinutes.isEmpty())
            Type("edPosMinute", pTypedMinutes);
        if (!pTypedSeconds.isEmpty())
            Type("edPosSekunde", pTypedSeconds);
        Dialog.GetValues(pTag);
    }

    // Data is declared before Dialog, so it is built first and destroyed last, and Data.Match
    // outlives the dialog.
    TTwoTeamMatch Data;
    TDlgEditTag Dialog;
};

TEST_F(DlgEditTagTest, TimeFieldsShowMinutesAndSecondsAndKeepTheExactTimeUntilChanged)
{
    struct TCase
    {
        const char *Name;
        int Position;
        QString TypedMinutes; // empty: untouched
        QString TypedSeconds;
        QString ShownMinutes;
        QString ShownSeconds;
        int ExpectedPosition;
    };
    // For 75 seconds, 60 s plus 75 typed seconds is 135 s, so Ms(2, 15). Changed seconds give
    // Ms(12, 35) = 755000 without the 321 ms. 65535 minutes and seconds exceed an int of
    // milliseconds, so the result is clamped to whole seconds, INT_MAX / 1000 * 1000 = 2147483000.
    const TCase cases[] = {
        {"untouched keeps the milliseconds", Ms(12, 34, 321), "", "", "12", "34", Ms(12, 34, 321)},
        {"first second stays set", 500, "", "", "0", "0", 500},
        {"95 minutes are not wrapped", Ms(95, 1, 5), "", "", "95", "1", Ms(95, 1, 5)},
        {"changed seconds drop the milliseconds", Ms(12, 34, 321), "", "35", "12", "34", Ms(12, 35)},
        {"75 seconds stay 75 seconds", Ms(1, 0), "", "75", "1", "0", Ms(2, 15)},
        {"the arrows' maximum does not limit typing", Ms(0, 0), "250", "", "0", "0", Ms(250, 0)},
        {"huge numbers are clamped, never overflow", Ms(0, 0), "65535", "65535", "0", "0", INT_MAX / 1000 * 1000},
    };
    for (const TCase &c : cases) {
        TVideoTag tag(&Data.Tags);
        // A -1 in the second argument, as in the next test, gives a tag whose kind is ptAbsolute,
        // checked below.
        tag.SetTime(c.Position, -1);
        EditTime(tag, c.ShownMinutes, c.ShownSeconds, c.TypedMinutes, c.TypedSeconds, c.Name);
        EXPECT_EQ(tag.PositionType(), ptAbsolute) << c.Name;
        EXPECT_EQ(tag.Position(), c.ExpectedPosition) << c.Name;
    }
}

// The first half from 1:00 to 48:00 on the video (two minutes of stoppage time), the
// second from 60:00.
TEST_F(DlgEditTagTest, WithPeriodMarksTheFieldsShowAndTakeTheMatchClock)
{
    // The first-half clock is video minus 1:00, and the second-half clock is video minus 60:00
    // plus 45:00. So video 63:00 shows 48:00, and a typed 50 maps back to 50 - 45 + 60 = 65:00.
    Data.Match.Periods[1] = {Ms(1, 0), Ms(48, 0)};
    Data.Match.Periods[2].StartPosition = Ms(60, 0);
    struct TCase
    {
        const char *Name;
        TPositionType Kind;
        int Time;
        int Period; // of a period time
        QString Label, ShownMinutes, ShownSeconds;
        QString TypedMinutes, TypedSeconds; // empty: untouched
        int ExpectedTime;
        int ExpectedPeriod;
    };
    // A typed 60 would lie past the first half's end at video 48:00, so it lands in the second
    // half at 60 - 45 + 60 = 75:00. A typed 30 on a second-half tag goes to the first half at 30 +
    // 1 = 31:00. A period time of 2:10 in period 2 shows 45 + 2 = 47:10.
    const TCase cases[] = {
        {"untouched keeps the exact position", ptAbsolute, Ms(13, 34, 500), 0, "Spielminute", "12", "34", "", "",
         Ms(13, 34, 500), 0},
        {"a new clock moves the tag within its half", ptAbsolute, Ms(13, 34, 500), 0, "Spielminute", "12", "34", "20",
         "", Ms(21, 34), 0},
        {"the second half counts on from 45", ptAbsolute, Ms(63, 0), 0, "Spielminute", "48", "0", "50", "", Ms(65, 0),
         0},
        {"stoppage time stays in the first half", ptAbsolute, Ms(47, 0), 0, "Spielminute", "46", "0", "", "30",
         Ms(47, 30), 0},
        {"a clock beyond the half's end lies in the next", ptAbsolute, Ms(13, 0), 0, "Spielminute", "12", "0", "60", "",
         Ms(75, 0), 0},
        {"a clock before the second half lies in the first", ptAbsolute, Ms(63, 0), 0, "Spielminute", "48", "0", "30",
         "", Ms(31, 0), 0},
        {"before kick-off the video position shows", ptAbsolute, Ms(0, 30), 0, "Position", "0", "30", "", "40",
         Ms(0, 40), 0},
        {"a period time shows on the clock", ptPeriodTime, Ms(2, 10), 2, "Spielminute", "47", "10", "", "11", Ms(2, 11),
         2},
        {"a period time typed into the first half", ptPeriodTime, Ms(2, 10), 2, "Spielminute", "47", "10", "40", "0",
         Ms(40, 0), 1},
        {"a match time stays a match time", ptKickclock, Ms(47, 10, 250), 0, "Spielminute", "47", "10", "48", "",
         Ms(48, 10), 0},
    };
    // Set once before the loop, so every case reads its clock from the period marks above.
    Dialog.SetMatch(&Data.Match);
    for (const TCase &c : cases) {
        TVideoTag tag(&Data.Tags);
        if (c.Kind == ptPeriodTime)
            tag.SetPeriodTime(c.Time, c.Period);
        else
            tag.SetTime(c.Kind == ptAbsolute ? c.Time : -1, c.Kind == ptKickclock ? c.Time : -1);
        EditTime(tag, c.ShownMinutes, c.ShownSeconds, c.TypedMinutes, c.TypedSeconds, c.Name);
        EXPECT_EQ(Text("lblPosition"), c.Label) << c.Name;
        EXPECT_EQ(tag.PositionType(), c.Kind) << c.Name << ": the kind of the time stays";
        // Indexing by Kind relies on ptAbsolute, ptKickclock and ptPeriodTime having the values 0,
        // 1 and 2, so each case checks the one time its kind keeps.
        const int times[] = {tag.Position(), tag.Kickclock(), tag.PeriodTime()};
        EXPECT_EQ(times[c.Kind], c.ExpectedTime) << c.Name;
        EXPECT_EQ(tag.Period(), c.ExpectedPeriod) << c.Name;
    }
}

TEST_F(DlgEditTagTest, ANewMarkShowsTheMatchClockOnceTheMatchIsKnown)
{
    // Only the first period's start is set. SetPosition before SetMatch shows the raw 10:05, and
    // SetMatch alone must redraw the fields as 10:05 - 1:00 = 9:05.
    Data.Match.Periods[1].StartPosition = Ms(1, 0);
    Dialog.SetPosition(Ms(10, 5), ptAbsolute);
    EXPECT_EQ(Text("lblPosition"), "Position") << "no match yet";
    EXPECT_EQ(Text("edPosMinute"), "10");
    Dialog.SetMatch(&Data.Match);
    EXPECT_EQ(Text("lblPosition"), "Spielminute");
    EXPECT_EQ(Text("edPosMinute"), "9");
    EXPECT_EQ(Text("edPosSekunde"), "5");
}

TEST_F(DlgEditTagTest, ArrowsStopAtTheirMaximum)
{
    auto *seconds = Dialog.findChild<TRWUpDownEdit *>("udSekunde");
    ASSERT_NE(seconds, nullptr);
    // Stepping up from 58 by 5 stops at the maximum 59. A larger value set directly stays as it
    // is: stepping up from 75 leaves 75, while stepping down still subtracts one.
    seconds->setValue(58);
    seconds->stepBy(5);
    EXPECT_EQ(seconds->value(), 59);
    seconds->setValue(75);
    seconds->stepBy(1);
    EXPECT_EQ(seconds->value(), 75);
    seconds->stepBy(-1);
    EXPECT_EQ(seconds->value(), 74);
}

TEST_F(DlgEditTagTest, ModesCaptionsAndPositionLabels)
{
    // A fresh dialog is in add mode. SetPosition with ptKickclock switches only the label, and
    // SetValues of an existing tag switches the caption to editing.
    EXPECT_EQ(Dialog.windowTitle(), "Markierung hinzufügen");
    EXPECT_EQ(Text("lblPosition"), "Position");
    Dialog.SetPosition(Ms(3, 0), ptKickclock);
    EXPECT_EQ(Text("lblPosition"), "Spielminute");
    EXPECT_EQ(Dialog.Mode(), emAdd);

    TVideoTag *kickclock = Data.Tags.AddKickclock(Ms(47, 10, 250), -1, 0, "Konter", "", QVariant());
    Dialog.SetValues(*kickclock);
    EXPECT_EQ(Dialog.windowTitle(), "Markierung bearbeiten");
    EXPECT_EQ(Text("lblPosition"), "Spielminute");
    EXPECT_EQ(Text("edPosMinute"), "47");
    // Reading back without typing keeps the 250 milliseconds of the match time.
    Dialog.GetValues(*kickclock);
    EXPECT_EQ(kickclock->Kickclock(), Ms(47, 10, 250));

    // Given a period time and period 2 instead of a match time, this tag is ptPeriodTime; typing
    // one second changes its period time but not its period.
    TVideoTag *period = Data.Tags.AddKickclock(0, Ms(2, 10), 2, "Foul", "", QVariant());
    Dialog.SetValues(*period);
    Type("edPosSekunde", "11");
    Dialog.GetValues(*period);
    EXPECT_EQ(period->PositionType(), ptPeriodTime);
    EXPECT_EQ(period->PeriodTime(), Ms(2, 11));
    EXPECT_EQ(period->Period(), 2);
}

TEST_F(DlgEditTagTest, TeamsSituationAndComment)
{
    auto *teams = Dialog.findChild<QComboBox *>("edTeam");
    // The team list is filled only by SetMatch, with the home team first. Nothing is selected
    // until SetIDTeam, which accepts the string "2" and reports the int 2.
    Dialog.SetMatch(&Data.Match);
    ASSERT_EQ(teams->count(), 2);
    EXPECT_EQ(teams->itemText(0), "Heim");
    EXPECT_EQ(teams->itemText(1), "Gast");
    EXPECT_TRUE(Dialog.IDTeam().isNull());
    Dialog.SetIDTeam("2");
    EXPECT_EQ(Dialog.IDTeam(), QVariant(2));
    Dialog.SetIDTeam(5);
    EXPECT_EQ(Dialog.IDTeam(), QVariant(2)) << "an unknown team keeps the selection";

    TVideoTag *tag = Data.Tag(Ms(1, 2), "Ecke", 1);
    tag->SetComment("kurz");
    Dialog.SetValues(*tag);
    EXPECT_EQ(Dialog.IDTeam(), QVariant(1));
    EXPECT_EQ(Dialog.Situation(), "Ecke");
    EXPECT_EQ(Dialog.Comment(), "kurz");
    // Free text in the situation combo becomes the situation, and clearing the team selection
    // stores a null team.
    Dialog.findChild<QComboBox *>("edText")->setEditText("frei getippt");
    teams->setCurrentIndex(-1);
    Dialog.GetValues(*tag);
    EXPECT_EQ(tag->Situation(), "frei getippt");
    EXPECT_TRUE(tag->IDTeam().isNull());
}

TEST_F(DlgEditTagTest, DesignedControlsAndButtons)
{
    for (const char *name : {"lblAktion", "edText", "Label1", "edTeam", "lblComment", "edComment", "lblPosition",
                             "edPosMinute", "udMinute", "lblPosMinute", "edPosSekunde", "udSekunde", "lblPosSekunde",
                             "ButtonPanel1", "btnOK", "btnCancel"})
        EXPECT_NE(Dialog.findChild<QWidget *>(name), nullptr) << name;
    // Label1's buddy links it to the team combo, and triggering actOK accepts the dialog.
    EXPECT_EQ(Dialog.findChild<QLabel *>("Label1")->buddy(), Dialog.findChild<QWidget *>("edTeam"));
    Dialog.findChild<QAction *>("actOK")->trigger();
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
}

} // namespace
