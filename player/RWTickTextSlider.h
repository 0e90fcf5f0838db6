#pragma once

#include <QSlider>

#include <functional>

// A horizontal slider that writes a text below each of its tick marks.
class TTickTextSlider : public QSlider
{
    Q_OBJECT

public:
    explicit TTickTextSlider(QWidget *parent = nullptr);

    // The text below the tick of a slider value.
    std::function<QString(int value)> TickText;

    // Room for every tick text beside the next one and below the slider.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void initStyleOption(QStyleOptionSlider *option) const override;
    void paintEvent(QPaintEvent *event) override;
};
