#include "RWWindowPlacement.h"

#include <algorithm>

namespace {

// One axis: grow to the minimum, shrink to the work area.
struct TExtent
{
    int Length;
    int Minimum;
};

TExtent FitExtent(int length, int minimum, int available)
{
    if (minimum > 0)
        length = std::max(length, minimum);
    if (available <= 0)
        return {length, std::max(minimum, 0)};
    return {std::min(length, available), std::clamp(minimum, 0, available)};
}

// One axis: the window ends inside the work area, and where it is larger it starts
// at the work area's start.
int FitStart(int start, int length, int areaStart, int areaLength)
{
    start = std::min(start, areaStart + areaLength - length);
    return std::max(start, areaStart);
}

} // namespace

TWindowFit FitWindow(const QRect &pStored, const QSize &pMinSize, const QRect &pWorkArea)
{
    const TExtent width = FitExtent(pStored.width(), pMinSize.width(), pWorkArea.width());
    const TExtent height = FitExtent(pStored.height(), pMinSize.height(), pWorkArea.height());
    const QSize size(width.Length, height.Length);
    return {QRect(FitPosition(pStored.topLeft(), size, pWorkArea), size), QSize(width.Minimum, height.Minimum)};
}

QPoint FitPosition(const QPoint &pPos, const QSize &pSize, const QRect &pWorkArea)
{
    if (pWorkArea.isEmpty())
        return pPos;
    return QPoint(FitStart(pPos.x(), pSize.width(), pWorkArea.left(), pWorkArea.width()),
                  FitStart(pPos.y(), pSize.height(), pWorkArea.top(), pWorkArea.height()));
}
