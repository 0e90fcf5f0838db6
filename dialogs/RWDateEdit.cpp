#include "RWDateEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

bool IsDateCharacter(const QString &pText)
{
    return pText.size() == 1 && (pText.front().isDigit() || pText.front() == u'.');
}

// A two-digit year lies in this century.
int FullYear(int pYear)
{
    return pYear < 100 ? 2000 + pYear : pYear;
}

} // namespace

TRWDateEdit::TRWDateEdit(QWidget *pParent) : QDateEdit(pParent)
{
}

QDate TRWDateEdit::DateOfTypedText(const QString &pText, const QDate &pBase)
{
    static const QRegularExpression dotted(QStringLiteral(R"(^(\d{1,2})(?:\.(\d{1,2})(?:\.(\d{2}|\d{4})?)?)?\.?$)"));
    static const QRegularExpression digits(QStringLiteral(R"(^(\d{2})(\d{2})(\d{2}|\d{4})$)"));
    const QString text = pText.trimmed();
    QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        match = dotted.match(text);
    if (!match.hasMatch())
        return {};
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).isEmpty() ? pBase.month() : match.captured(2).toInt();
    const int year = match.captured(3).isEmpty() ? pBase.year() : FullYear(match.captured(3).toInt());
    return QDate(year, month, day);
}

// Typing starts over the whole text or in the day; elsewhere the sections work as
// they always do.
bool TRWDateEdit::StartsTyping(const QKeyEvent &pEvent) const
{
    if (!pEvent.text().size() || !pEvent.text().front().isDigit()
        || (pEvent.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QLineEdit *edit = lineEdit();
    const bool allSelected = edit->hasSelectedText() && edit->selectedText() == edit->text();
    return allSelected || currentSection() == QDateTimeEdit::DaySection;
}

void TRWDateEdit::keyPressEvent(QKeyEvent *pEvent)
{
    if (!FTyping && StartsTyping(*pEvent)) {
        FTyping = true;
        FTyped.clear();
    }
    if (!FTyping) {
        QDateEdit::keyPressEvent(pEvent);
        return;
    }
    switch (pEvent->key()) {
    case Qt::Key_Escape:
        FinishTyping(false);
        return;
    case Qt::Key_Backspace:
        FTyped.chop(1);
        ShowTyped();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        FinishTyping(true);
        QDateEdit::keyPressEvent(pEvent);
        return;
    default:
        break;
    }
    if (!IsDateCharacter(pEvent->text())) {
        pEvent->accept();
        return;
    }
    FTyped += pEvent->text();
    // A full year ends the typing at once.
    static const QRegularExpression fullDate(QStringLiteral(R"(^\d{1,2}\.\d{1,2}\.\d{4}$|^\d{8}$)"));
    if (fullDate.match(FTyped).hasMatch())
        FinishTyping(true);
    else
        ShowTyped();
}

void TRWDateEdit::focusOutEvent(QFocusEvent *pEvent)
{
    if (FTyping)
        FinishTyping(true);
    QDateEdit::focusOutEvent(pEvent);
}

// The line edit shows what was typed so far; the spin box validates only what the
// user types into the line edit itself, which these keys never reach.
void TRWDateEdit::ShowTyped()
{
    lineEdit()->setText(FTyped);
    lineEdit()->setCursorPosition(int(FTyped.size()));
}

void TRWDateEdit::FinishTyping(bool pTakePartial)
{
    FTyping = false;
    const QDate typed = pTakePartial ? DateOfTypedText(FTyped, date()) : QDate();
    FTyped.clear();
    if (typed.isValid() && typed >= minimumDate() && typed <= maximumDate() && typed != date())
        setDate(typed);
    else
        lineEdit()->setText(textFromDateTime(dateTime()));
    // On the last section, Tab leaves the field as after any complete entry.
    setSelectedSection(QDateTimeEdit::YearSection);
}
