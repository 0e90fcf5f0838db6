/*
 * A horizontal slider with one tick per value and an optional TickText callback. When the callback
 * is set, sizeHint reserves a text line below the groove, initStyleOption shrinks the style
 * rectangle so the slider is drawn and hit-tested above that line, and paintEvent writes each
 * value's text centred under its tick.
 */
#include "RWTickTextSlider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

TTickTextSlider::TTickTextSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksAbove);
    setTickInterval(1);
}

namespace {

constexpr int TickTextGap = 10;

} // namespace

QSize TTickTextSlider::sizeHint() const
{
    const QSize slider = QSlider::sizeHint();
    if (!TickText)
        return slider;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int handle = style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
    int widest = 0;
    for (int value = minimum(); value <= maximum(); ++value)
        widest = qMax(widest, fontMetrics().horizontalAdvance(TickText(value)));
    const int ticks = maximum() - minimum();
    // Each tick step gets the widest text plus a 10-pixel gap: five values -2..2, widest text 20
    // and handle 12 need 12 + 4 * 30 = 132 pixels. The second term keeps room for one text when
    // minimum equals maximum.
    const int width = qMax(handle + ticks * (widest + TickTextGap), widest + TickTextGap);
    return {qMax(slider.width(), width), slider.height() + fontMetrics().height()};
}

QSize TTickTextSlider::minimumSizeHint() const
{
    return sizeHint();
}

// The texts take the bottom line: the slider is drawn, and hit, above them.
void TTickTextSlider::initStyleOption(QStyleOptionSlider *option) const
{
    QSlider::initStyleOption(option);
    if (TickText)
        option->rect.setHeight(qMax(0, option->rect.height() - fontMetrics().height()));
}

void TTickTextSlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    if (!TickText)
        return;

    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The span is the track the handle's left edge travels, so adding half the handle width gives
    // each tick's centre.
    const int span = width() - handle.width();
    QPainter painter(this);
    const QFontMetrics metrics = painter.fontMetrics();
    const int textTop = height() - metrics.height();
    for (int value = minimum(); value <= maximum(); ++value) {
        const int centre = QStyle::sliderPositionFromValue(minimum(), maximum(), value, span) + handle.width() / 2;
        const QString text = TickText(value);
        const int textWidth = metrics.horizontalAdvance(text);
        // qBound keeps the first and last texts inside the widget instead of centring them past
        // its edges.
        const int left = qBound(0, centre - textWidth / 2, qMax(0, width() - textWidth));
        painter.drawText(QRect(left, textTop, textWidth, metrics.height()), Qt::AlignCenter, text);
    }
}
