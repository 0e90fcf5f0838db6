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

constexpr int Ms(int minutes, int seconds, int ms = 0)
{
    return (minutes * 60 + seconds) * 1000 + ms;
}

class DlgEditTagTest : public ::testing::Test
{
protected:
    QString Text(const char *pName) const
    {
        if (auto *label = Dialog.findChild<QLabel *>(pName))
            return label->text();
        return Dialog.findChild<QLineEdit *>(pName)->text();
    }
    // Types into a time field as the user would.
    void Type(const char *pEditName, const QString &pText)
    {
        auto *edit = Dialog.findChild<QLineEdit *>(pEditName);
        edit->selectAll();
        QTest::keyClicks(edit, pText);
    }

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
        tag.SetTime(c.Position, -1);
        Dialog.SetValues(tag);
        EXPECT_EQ(Text("edPosMinute"), c.ShownMinutes) << c.Name;
        EXPECT_EQ(Text("edPosSekunde"), c.ShownSeconds) << c.Name;
        if (!c.TypedMinutes.isEmpty())
            Type("edPosMinute", c.TypedMinutes);
        if (!c.TypedSeconds.isEmpty())
            Type("edPosSekunde", c.TypedSeconds);
        Dialog.GetValues(tag);
        EXPECT_EQ(tag.PositionType(), ptAbsolute) << c.Name;
        EXPECT_EQ(tag.Position(), c.ExpectedPosition) << c.Name;
    }
}

TEST_F(DlgEditTagTest, ArrowsStopAtTheirMaximum)
{
    auto *seconds = Dialog.findChild<TRWUpDownEdit *>("udSekunde");
    ASSERT_NE(seconds, nullptr);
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
    Dialog.GetValues(*kickclock);
    EXPECT_EQ(kickclock->Kickclock(), Ms(47, 10, 250));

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
    EXPECT_EQ(Dialog.findChild<QLabel *>("Label1")->buddy(), Dialog.findChild<QWidget *>("edTeam"));
    Dialog.findChild<QAction *>("actOK")->trigger();
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
}

} // namespace
