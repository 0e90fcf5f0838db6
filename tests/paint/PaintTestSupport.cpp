/*
 * Helpers for paint tests: a white test picture, synthetic mouse events delivered straight to a
 * widget, and a count of non-white pixels to check whether anything was drawn.
 */
#include "PaintTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

QImage WhitePicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

void SendMouse(QWidget *pWidget, int pType, QPoint pPoint, Qt::MouseButton pButton, Qt::MouseButtons pButtons,
               Qt::KeyboardModifiers pModifiers)
{
    // The point is in widget coordinates; the global position is derived from it, as a real event
    // would carry both.
    QMouseEvent event(static_cast<QEvent::Type>(pType), QPointF(pPoint), pWidget->mapToGlobal(QPointF(pPoint)), pButton,
                      pButtons, pModifiers);
    // sendEvent delivers the event synchronously, so its effect is visible when SendMouse returns.
    QApplication::sendEvent(pWidget, &event);
}

void DragLeft(QWidget *pWidget, std::initializer_list<QPoint> pPoints)
{
    // With one point, this sends only a press and a release at that point, with no move in
    // between.
    const QPoint *point = pPoints.begin();
    SendMouse(pWidget, QEvent::MouseButtonPress, *point, Qt::LeftButton, Qt::LeftButton);
    for (++point; point != pPoints.end(); ++point)
        SendMouse(pWidget, QEvent::MouseMove, *point, Qt::NoButton, Qt::LeftButton);
    SendMouse(pWidget, QEvent::MouseButtonRelease, *(pPoints.end() - 1), Qt::LeftButton, Qt::NoButton);
}

int CountNonWhite(const QImage &pPicture)
{
    int count = 0;
    // WhitePicture uses RGB32, whose pixels are opaque, so white pixels compare equal to this
    // value.
    const QRgb white = QColor(Qt::white).rgb();
    for (int y = 0; y < pPicture.height(); ++y)
        for (int x = 0; x < pPicture.width(); ++x)
            count += pPicture.pixel(x, y) != white;
    return count;
}
