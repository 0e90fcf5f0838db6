// The progress window, offscreen.
#include "RWDialogProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Pos starts at 1, and StepIt stops at Max, so three steps with Max 3 give 2, 3, 3. SetPos(-5) is
// raised to 1, and SetMax(0) is raised to 1.
TEST(DialogProgressTest, ShowsCommentAndSteps)
{
    TRWDialogProgress dialog;
    dialog.SetComment("Löschen der verknüpften Datensätze");
    dialog.SetMax(3);
    dialog.show();
    EXPECT_EQ(dialog.findChild<QLabel *>("lblComment")->text(), "Löschen der verknüpften Datensätze");
    auto *bar = dialog.findChild<QProgressBar *>("pbProgress");
    ASSERT_TRUE(bar);
    EXPECT_EQ(dialog.Pos(), 1);
    const int expected[] = {2, 3, 3};
    for (int position : expected) {
        dialog.StepIt();
        EXPECT_EQ(dialog.Pos(), position);
    }
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog) << "the other windows take no input meanwhile";
    dialog.SetPos(-5);
    EXPECT_EQ(dialog.Pos(), 1);
    dialog.SetMax(0);
    EXPECT_EQ(dialog.Max(), 1);
}

// Without permission, reject() neither marks the dialog canceled nor closes it.
// SetAllowCancel(true) shows the cancel button, whose click sets Canceled().
TEST(DialogProgressTest, CancelsOnlyWhenAllowed)
{
    TRWDialogProgress dialog;
    dialog.show();
    auto *cancel = dialog.findChild<QPushButton *>("btnCancel");
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isVisible());
    dialog.reject(); // Escape or closing the window
    EXPECT_FALSE(dialog.Canceled());
    EXPECT_TRUE(dialog.isVisible());

    dialog.SetAllowCancel(true);
    EXPECT_TRUE(cancel->isVisible());
    cancel->click();
    EXPECT_TRUE(dialog.Canceled());
}

// SetPos and SetComment process pending events, so a queued call runs before they return, even on
// a dialog that was never shown.
TEST(DialogProgressTest, SettingThePositionLetsPendingWorkRun)
{
    TRWDialogProgress dialog;
    dialog.SetMax(10);
    bool ran = false;
    QMetaObject::invokeMethod(
        &dialog, [&] { ran = true; }, Qt::QueuedConnection);
    dialog.SetPos(2);
    EXPECT_TRUE(ran);
    ran = false;
    QMetaObject::invokeMethod(
        &dialog, [&] { ran = true; }, Qt::QueuedConnection);
    dialog.SetComment("weiter");
    EXPECT_TRUE(ran);
}

} // namespace
