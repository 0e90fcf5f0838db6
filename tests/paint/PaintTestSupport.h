#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

#include <initializer_list>

class QWidget;

// A plain white picture in the surface's own format.
QImage WhitePicture(int width, int height);

// A left-button stroke through the points (press at the first, release at the last).
void DragLeft(QWidget *pWidget, std::initializer_list<QPoint> pPoints);
// One mouse event as the platform would deliver it.
void SendMouse(QWidget *pWidget, int pType, QPoint pPoint, Qt::MouseButton pButton, Qt::MouseButtons pButtons,
               Qt::KeyboardModifiers pModifiers = Qt::NoModifier);

// Points of the picture whose colour differs from white.
int CountNonWhite(const QImage &pPicture);
