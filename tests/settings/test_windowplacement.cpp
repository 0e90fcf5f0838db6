/*
 * Tests the plain placement functions, without any widget or screen: one fits a stored rectangle
 * and minimum size into a work area, the other fits a position alone.
 */
#include "RWWindowPlacement.h"

#include <gtest/gtest.h>

namespace {

// One case: the stored rectangle and minimum size go in; the expected bounds and effective minimum
// come out.
struct TFitCase
{
    const char *name;
    QRect stored;
    QSize minSize;
    QRect expected;
    QSize expectedMin;
};

} // namespace

TEST(WindowPlacement, FitsIntoWorkAreaWithOffset)
{
    // A work area that does not start at 0,0 (a panel on the left and on top).
    const QRect area(100, 50, 800, 600);
    // The area covers x 100 to 899 and y 50 to 649. For example, "right edge beyond" at x 700 with
    // width 300 would end at 1000, so it moves to x 600 and ends at 900. A minimum larger than the
    // area is cut to the area's 800 by 600.
    const TFitCase cases[] = {
        {"inside stays", {200, 100, 300, 200}, {0, 0}, {200, 100, 300, 200}, {0, 0}},
        {"right edge beyond", {700, 100, 300, 200}, {0, 0}, {600, 100, 300, 200}, {0, 0}},
        {"bottom edge beyond", {200, 600, 300, 200}, {0, 0}, {200, 450, 300, 200}, {0, 0}},
        {"left of the area", {-500, 10, 300, 200}, {0, 0}, {100, 50, 300, 200}, {0, 0}},
        {"too large", {0, 0, 2000, 1000}, {0, 0}, {100, 50, 800, 600}, {0, 0}},
        {"grows to minimum", {200, 100, 100, 50}, {400, 300}, {200, 100, 400, 300}, {400, 300}},
        {"minimum beyond area", {200, 100, 100, 50}, {1000, 700}, {100, 50, 800, 600}, {800, 600}},
        {"too large, small minimum", {150, 60, 1200, 900}, {200, 150}, {100, 50, 800, 600}, {200, 150}},
    };
    for (const auto &c : cases) {
        const TWindowFit fit = FitWindow(c.stored, c.minSize, area);
        EXPECT_EQ(fit.Bounds, c.expected) << c.name;
        EXPECT_EQ(fit.MinSize, c.expectedMin) << c.name;
    }
}

TEST(WindowPlacement, PositionOnlyAndNoScreen)
{
    const QRect area(0, 0, 800, 600);
    // 700 plus 300 would end at 1000, so x becomes 500; 550 plus 200 would pass 600, so y becomes
    // 400.
    EXPECT_EQ(FitPosition({700, 550}, {300, 200}, area), QPoint(500, 400));
    EXPECT_EQ(FitPosition({-20, -5}, {300, 200}, area), QPoint(0, 0));
    // An empty work area, as when no screen is known, turns off clamping: the position stays and
    // only the minimum size still applies.
    EXPECT_EQ(FitPosition({700, 550}, {300, 200}, QRect()), QPoint(700, 550));
    EXPECT_EQ(FitWindow({700, 550, 10, 10}, {300, 200}, QRect()).Bounds, QRect(700, 550, 300, 200));
}
