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

protected:
    void paintEvent(QPaintEvent *event) override;
};
