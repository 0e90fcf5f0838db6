#include "KCMatchSearch.h"

#include "RWSQLDialect.h"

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

QString GermanDateCondition(const TRWSQL &pSQL, const QString &pColumn, const QString &pText)
{
    const TSQLDialect &dialect = SQLDialect(pSQL.DBMS());
    if (const std::optional<QString> condition = dialect.GermanDateContains(pColumn, pText))
        return *condition;
    return SearchLikeCondition(pSQL, dialect.GermanDateText(pColumn), pText);
}
