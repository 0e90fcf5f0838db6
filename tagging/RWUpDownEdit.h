#pragma once

#include <QSpinBox>

// A number edit with up and down arrows whose arrows stop at their own maximum,
// while a larger number (up to the edit's maximum) may still be typed: 75 seconds
// can be typed although the arrows stop at 59.
class TRWUpDownEdit : public QSpinBox
{
public:
    TRWUpDownEdit(int pArrowMaximum, int pTypedMaximum, QWidget *pParent = nullptr);

    int ArrowMaximum() const { return FArrowMaximum; }
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int FArrowMaximum;
};
