#pragma once

#include <QString>

class TMatchHandler;

// The main window's caption: the title, the match ("Home - Guest date") and the final
// result with the half-time result in parentheses, joined by " - "; empty parts drop
// out with their separator.
QString MainWindowCaption(const QString &pTitle, const TMatchHandler &pMatch);
