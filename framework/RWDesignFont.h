#pragma once

// The fonts of the design (Tahoma and MS Sans Serif at 8 pt) are the desktop's sans
// font at the designed size, never smaller than the desktop's small font.

#include <QFont>

class QWidget;

inline constexpr qreal DesignPointSize = 8;

// The point size of the desktop's small font.
qreal SmallFontPointSize();
// The base font at the designed size, or at the small font's size when that is larger.
QFont DesignFont(const QFont &pBase, qreal pPointSize = DesignPointSize);
// The widget and its children take the designed size.
void SetDesignFont(QWidget *pWidget, qreal pPointSize = DesignPointSize);
