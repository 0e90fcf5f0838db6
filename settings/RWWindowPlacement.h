#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window goes when its stored placement is restored. Pure geometry, so the
// rules can be checked for any work area, also one that does not start at 0,0.

struct TWindowFit
{
    QRect Bounds;  // the window's new position and size
    QSize MinSize; // the minimum size to set as constraint (0 = none)
};

// Grows the stored rectangle to the minimum size (0 = no minimum), shrinks it to the
// work area and moves it inside. A minimum larger than the work area is cut to it, so
// the window still fits. An empty work area (no screen) leaves position and size alone.
TWindowFit FitWindow(const QRect &pStored, const QSize &pMinSize, const QRect &pWorkArea);

// Moves a window of the given size so that it lies inside the work area, as far as
// its size allows.
QPoint FitPosition(const QPoint &pPos, const QSize &pSize, const QRect &pWorkArea);
