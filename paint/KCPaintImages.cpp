/*
 * Builds the icons of the paint window's actions. Each of the four drawing tools is painted as a
 * dark stroke of what it draws on a transparent 32-pixel picture. The colour action shows a swatch
 * that SetColor replaces, and undo and save come from a theme image list. Icon picks the source by
 * index and paints a tool icon anew on each call.
 */
#include "KCPaintImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The tools draw what they draw, in the picture of the tool.
QIcon ToolIcon(int index)
{
    QPixmap pixmap(TPaintImages::Size, TPaintImages::Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A width of 3 with round caps and joins keeps the small strokes soft at their ends.
    painter.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (index) {
    case TPaintImages::imgPen: {
        QPainterPath path(QPointF(4, 24));
        path.cubicTo(10, 4, 16, 30, 22, 14);
        path.quadTo(25, 7, 28, 8);
        painter.drawPath(path);
        break;
    }
    case TPaintImages::imgLine:
        painter.drawLine(5, 27, 27, 5);
        break;
    case TPaintImages::imgRect:
        painter.drawRect(5, 8, 22, 16);
        break;
    case TPaintImages::imgCircle:
        painter.drawEllipse(4, 7, 24, 18);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

// Only undo and save come from the desktop theme; the others are drawn here.
TPaintImages::TPaintImages() : FThemeImages(Size, {"edit-undo", "document-save"})
{
    // The swatch exists from construction, so Icon(imgColor) has a picture before the first colour
    // is chosen.
    SetColor(Qt::black);
}

QIcon TPaintImages::Icon(int index) const
{
    switch (index) {
    case imgColor:
        return FColorIcon;
    case imgPen:
    case imgLine:
    case imgRect:
    case imgCircle:
        return ToolIcon(index);
    default:
        // Undo is 5 and save is 6, so subtracting imgUndo gives theme images 0 and 1, in the order
        // the constructor lists their names.
        return FThemeImages.Icon(index - imgUndo);
    }
}

void TPaintImages::SetColor(const QColor &pColor)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(pColor);
    // The corners (2,2) and (29,29) leave a transparent border of 2 pixels inside the 32-pixel
    // picture.
    painter.drawRect(QRect(QPoint(2, 2), QPoint(29, 29)));
    painter.end();
    FColorIcon = QIcon(pixmap);
}
