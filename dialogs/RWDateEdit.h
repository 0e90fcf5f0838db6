#pragma once

#include <QDateEdit>
#include <QString>

// A date edit that also takes a whole date typed over its selection or from its day
// on ("15.09.2025", "15.9.25", "15092025"): the characters are collected and the
// date is taken once they make one. A day alone ("16") or a day and month ("16.9.")
// change only those parts when the field is left; anything else leaves the date as
// it was. Esc gives up what was typed.
class TRWDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit TRWDateEdit(QWidget *pParent = nullptr);

    // The date a typed text names, read against pBase for the parts left out; an
    // invalid date when it names none.
    static QDate DateOfTypedText(const QString &pText, const QDate &pBase);

protected:
    void keyPressEvent(QKeyEvent *pEvent) override;
    void focusOutEvent(QFocusEvent *pEvent) override;

private:
    bool StartsTyping(const QKeyEvent &pEvent) const;
    void ShowTyped();
    void FinishTyping(bool pTakePartial);

    QString FTyped;
    bool FTyping = false;
};
