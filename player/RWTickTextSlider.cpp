#include "RWTickTextSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

TTickTextSlider::TTickTextSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksAbove);
    setTickInterval(1);
}

void TTickTextSlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    if (!TickText)
        return;

    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = width() - handle.width();
    QPainter painter(this);
    const QFontMetrics metrics = painter.fontMetrics();
    const int textTop = height() - metrics.height();
    for (int value = minimum(); value <= maximum(); ++value) {
        const int centre = QStyle::sliderPositionFromValue(minimum(), maximum(), value, span) + handle.width() / 2;
        const QString text = TickText(value);
        const int textWidth = metrics.horizontalAdvance(text);
        const int left = qBound(0, centre - textWidth / 2, qMax(0, width() - textWidth));
        painter.drawText(QRect(left, textTop, textWidth, metrics.height()), Qt::AlignCenter, text);
    }
}
