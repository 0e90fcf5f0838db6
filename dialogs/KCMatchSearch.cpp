#include "KCMatchSearch.h"

namespace {

constexpr QChar EscapeChar = QLatin1Char('!');

} // namespace

QString SearchLikePattern(const QString &pText)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : pText) {
        if (c == QLatin1Char('*'))
            pattern += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') || c == EscapeChar)
            pattern += EscapeChar + QString(c);
        else
            pattern += c;
    }
    return pattern + QLatin1Char('%');
}

QString SearchLikeCondition(const TRWSQL &pSQL, const QString &pExpression, const QString &pText)
{
    return pExpression + QStringLiteral(" LIKE ") + pSQL.SQLStaticText(SearchLikePattern(pText))
           + QStringLiteral(" ESCAPE '") + EscapeChar + QLatin1Char('\'');
}

QString GermanDateText(TDBMS pDBMS, const QString &pColumn)
{
    switch (pDBMS) {
    case dbSQLite:
        return QStringLiteral("strftime('%d.%m.%Y', %1)").arg(pColumn);
    case dbMySQL:
        return QStringLiteral("DATE_FORMAT(%1, '%d.%m.%Y')").arg(pColumn);
    case dbMSSQL:
        return QStringLiteral("CONVERT(VARCHAR(10), %1, 104)").arg(pColumn);
    default:
        // Jet turns a date into text in the user's (German) short date form itself.
        return pColumn;
    }
}
