/*
 * Builds the main window's caption from the program title, the match title and, only while a match
 * is active, its result with the half-time result.
 */
#include "KCMainCaption.h"

#include "KCMatch.h"
#include "RWUtils.h"

QString MainWindowCaption(const QString &pTitle, const TMatchHandler &pMatch)
{
    const QString separator = QStringLiteral(" - ");
    QString result;
    if (pMatch.Active()) {
        result = pMatch.Match().ResultToStr();
        const QString interim = pMatch.Match().InterimResultToStr();
        if (!interim.isEmpty())
            result += QStringLiteral(" (") + interim + ')';
    }
    return JoinNonEmpty(JoinNonEmpty(pTitle, pMatch.CurrentMatchTitle(), separator), result, separator);
}
