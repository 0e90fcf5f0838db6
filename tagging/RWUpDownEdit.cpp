/*
 * Stops arrow steps at FArrowMaximum and disables the up arrow there, while typed values may reach
 * pTypedMaximum. An up step from a typed 75 with an arrow maximum of 59 stays at 75.
 */
#include "RWUpDownEdit.h"

TRWUpDownEdit::TRWUpDownEdit(int pArrowMaximum, int pTypedMaximum, QWidget *pParent)
    : QSpinBox(pParent), FArrowMaximum(pArrowMaximum)
{
    setRange(0, pTypedMaximum);
}

void TRWUpDownEdit::stepBy(int steps)
{
    int target = value() + steps;
    if (steps > 0)
        target = qMin(target, qMax(value(), FArrowMaximum));
    setValue(qBound(minimum(), target, maximum()));
}

QAbstractSpinBox::StepEnabled TRWUpDownEdit::stepEnabled() const
{
    StepEnabled enabled = QSpinBox::stepEnabled();
    if (value() >= FArrowMaximum)
        enabled &= ~StepUpEnabled;
    return enabled;
}
