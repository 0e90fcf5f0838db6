/*
 * Holds one picture and paints it from the widget's top-left corner, scaled by the factors
 * CGraphics derives from the widget, the picture and the proportional flag. Setting the picture or
 * the flag schedules a repaint.
 */
#include "RWImage.h"

#include "RWPaint.h"

#include <QPainter>

TRWImage::TRWImage(QWidget *parent) : QWidget(parent)
{
}

void TRWImage::SetPicture(const QImage &pPicture)
{
    FPicture = pPicture;
    update();
}

void TRWImage::SetProportional(bool value)
{
    FProportional = value;
    update();
}

void TRWImage::paintEvent(QPaintEvent *)
{
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(0, 0, FPicture.width() * CGraphics::ScaleFactorX(this),
                        FPicture.height() * CGraphics::ScaleFactorY(this));
    painter.drawImage(target, FPicture);
}
