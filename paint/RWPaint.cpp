/*
 * Maps client coordinates of a TRWImage to picture coordinates and implements the tools that paint
 * on its picture. A tool gets SetStart on press, SetPosition on each move and SetEnd on release,
 * which calls Draw and ends the active state. Before painting, a tool copies the area it will
 * cover into FBackground. RestoreBackground puts that copy back: Undo does so, and the shape tools
 * do so before each redraw of their rubber band.
 */
#include "RWPaint.h"

#include "RWImage.h"

#include <QPainter>

#include <utility>

namespace {

constexpr int BackgroundMargin = 5;

bool HasPicture(const TRWImage *pImage)
{
    return pImage && pImage->Picture().width() > 0 && pImage->Picture().height() > 0;
}

int ClientToPic(double factor, int value)
{
    // A client coordinate is divided by the factor and rounded: with factor 2.0, client x 101
    // gives 50.5 and then picture x 51.
    return factor == 0.0 ? 0 : qRound(value / factor);
}

QRect Normalized(QRect pRect)
{
    TRWDraw::NormalizeRect(pRect);
    return pRect;
}

} // namespace

// An empty picture would divide by zero; it is shown at its own size instead.
double CGraphics::ScaleFactorX(const TRWImage *pImage)
{
    if (!HasPicture(pImage))
        return 1.0;
    if (pImage->Proportional())
        return ProportionalScaleFactor(pImage);
    // Stretched, each axis has its own factor: an 800-pixel-wide control showing a 400-pixel-wide
    // picture gives 2.0.
    return double(pImage->width()) / pImage->Picture().width();
}

double CGraphics::ScaleFactorY(const TRWImage *pImage)
{
    if (!HasPicture(pImage))
        return 1.0;
    if (pImage->Proportional())
        return ProportionalScaleFactor(pImage);
    return double(pImage->height()) / pImage->Picture().height();
}

double CGraphics::ProportionalScaleFactor(const TRWImage *pImage)
{
    if (!HasPicture(pImage))
        return 1.0;
    const qint64 pictureWidth = pImage->Picture().width();
    const qint64 pictureHeight = pImage->Picture().height();
    // Compares the aspect ratios without dividing by a client height of 0.
    if (pictureWidth * pImage->height() >= pImage->width() * pictureHeight)
        return double(pImage->width()) / pictureWidth;
    return double(pImage->height()) / pictureHeight;
}

int CGraphics::ClientToPicX(const TRWImage *pImage, int pX)
{
    return ClientToPic(ScaleFactorX(pImage), pX);
}

int CGraphics::ClientToPicY(const TRWImage *pImage, int pY)
{
    return ClientToPic(ScaleFactorY(pImage), pY);
}

TRWDraw::TRWDraw(TRWImage *pImage) : FImage(pImage)
{
}

TRWDraw::~TRWDraw() = default;

void TRWDraw::NormalizeRect(QRect &vRect)
{
    int left, top, right, bottom;
    // Going through the coordinates keeps QRect's inclusive right and bottom edges unchanged when
    // the corners are swapped.
    vRect.getCoords(&left, &top, &right, &bottom);
    if (bottom < top)
        std::swap(top, bottom);
    if (right < left)
        std::swap(left, right);
    vRect.setCoords(left, top, right, bottom);
}

void TRWDraw::SetupCanvas(QPainter &pPainter) const
{
    pPainter.setPen(QPen(FColor, FPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    pPainter.setBrush(FColor);
}

void TRWDraw::SaveBackground(QRect pRect)
{
    FreeBackground();
    NormalizeRect(pRect);
    int left = pRect.left();
    int top = pRect.top();
    if (left > 0)
        left -= BackgroundMargin;
    if (top > 0)
        top -= BackgroundMargin;
    // For corners (20,30) and (60,70), left becomes 15 and width 60 - 15 + 10 = 55, so x 15 to 69
    // is kept. An edge at 0 is not moved out.
    const int width = pRect.right() - left + 2 * BackgroundMargin;
    const int height = pRect.bottom() - top + 2 * BackgroundMargin;
    FBackgroundX = left;
    FBackgroundY = top;
    FBackground = FImage->Picture().copy(left, top, width, height);
}

void TRWDraw::RestoreBackground()
{
    if (!HasBackground() || !FImage)
        return;
    QPainter painter(&FImage->Picture());
    // Source mode makes the saved pixels replace what is there, including transparent ones,
    // instead of blending over the newer drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(FBackgroundX, FBackgroundY, FBackground);
    painter.end();
    FImage->update();
}

void TRWDraw::FreeBackground()
{
    FBackground = QImage();
}

void TRWDraw::SetStart(int, int)
{
    // A new operation drops the kept copy, so the previous operation can no longer be undone.
    FreeBackground();
    FActive = true;
}

void TRWDraw::SetPosition(int, int)
{
}

void TRWDraw::SetEnd(int, int)
{
    Draw();
    FActive = false;
}

bool TRWDraw::CanUndo() const
{
    // While a drag is active, the copy only serves the rubber band, not a finished operation.
    return !FActive && FBackground.width() > 0 && FBackground.height() > 0;
}

void TRWDraw::Undo()
{
    RestoreBackground();
    // Freeing the copy afterwards makes a second Undo do nothing.
    FreeBackground();
}

void TRWDrawPen::SetStart(int pX, int pY)
{
    TRWDraw::SetStart(pX, pY);
    const QImage &picture = Image()->Picture();
    // A freehand stroke can reach anywhere, so the whole picture is kept.
    SaveBackground(QRect(QPoint(0, 0), QPoint(picture.width(), picture.height())));
    FLast = ClientToPic(pX, pY);
}

void TRWDrawPen::SetPosition(int pX, int pY)
{
    const QPoint point = ClientToPic(pX, pY);
    QPainter painter(&Image()->Picture());
    SetupCanvas(painter);
    // Each move adds one segment from the last point; round caps and joins make the segments meet
    // without gaps.
    painter.drawLine(FLast, point);
    painter.end();
    FLast = point;
    Image()->update();
}

void TRWDrawObject::SetStart(int pX, int pY)
{
    TRWDraw::SetStart(pX, pY);
    const QPoint point = ClientToPic(pX, pY);
    // The shape starts with both corners at the press point.
    FRect = QRect(point, point);
}

void TRWDrawObject::SetPosition(int pX, int pY)
{
    // The start corner stays fixed and only the second corner follows the mouse.
    FRect.setBottomRight(ClientToPic(pX, pY));
    Draw();
}

void TRWDrawObject::Draw()
{
    if (!Image())
        return;
    // Back at its start the shape is gone: the previous rubber band is erased too and
    // nothing is left to undo.
    if (FRect.left() == FRect.right() && FRect.top() == FRect.bottom()) {
        RestoreBackground();
        FreeBackground();
        return;
    }
    // The previous rubber band is erased first, then the area under the new one is kept, so the
    // next move or Undo can erase it again.
    RestoreBackground();
    SaveBackground(FRect);
    QPainter painter(&Image()->Picture());
    SetupCanvas(painter);
    // The shapes are drawn as outlines even though SetupCanvas sets a fill.
    painter.setBrush(Qt::NoBrush);
    DrawShape(painter, FRect);
    painter.end();
    Image()->update();
}

void TRWDrawLine::DrawShape(QPainter &pPainter, const QRect &pRect) const
{
    // The corners are used as given, so the line runs from the start to the current point in any
    // direction.
    pPainter.drawLine(pRect.topLeft(), pRect.bottomRight());
}

void TRWDrawRect::DrawShape(QPainter &pPainter, const QRect &pRect) const
{
    // drawRect needs left <= right and top <= bottom, which a drag up or left would not give.
    pPainter.drawRect(Normalized(pRect));
}

void TRWDrawCircle::DrawShape(QPainter &pPainter, const QRect &pRect) const
{
    pPainter.drawEllipse(Normalized(pRect));
}
