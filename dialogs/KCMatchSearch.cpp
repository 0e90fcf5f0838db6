/*
 * Turns a typed search text into SQL conditions in which the text is only ever a bound value.
 * SearchLikePattern maps the text to a LIKE pattern, and SearchLikeCondition binds that pattern
 * with its ESCAPE clause. GermanDateCondition first asks the builder's dialect for a date
 * condition and falls back to LIKE over the dialect's German date text.
 */
#include "KCMatchSearch.h"

#include "RWSQLDialect.h"

namespace {

constexpr QChar EscapeChar = QLatin1Char('!');

} // namespace

QString SearchLikePattern(const QString &pText)
{
    QString pattern = QStringLiteral("%");
    // Example: "a*b_c" becomes "%a%b!_c%": "*" turns into "%", "_" is escaped, and the outer "%"
    // let the text match anywhere. An empty text gives "%%", which matches every value.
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

QString SearchLikeCondition(TQueryBuilderLow &pBuilder, const QString &pExpression, const QString &pText)
{
    // The ESCAPE character written here is EscapeChar, the same one SearchLikePattern puts before
    // the escaped characters.
    return pExpression + QStringLiteral(" LIKE ") + pBuilder.BindValue(SearchLikePattern(pText))
           + QStringLiteral(" ESCAPE '") + EscapeChar + QLatin1Char('\'');
}

QString GermanDateCondition(TQueryBuilderLow &pBuilder, const QString &pColumn, const QString &pText)
{
    const TSQLDialect &dialect = pBuilder.Dialect();
    const auto bind = [&pBuilder](const QVariant &pValue) { return pBuilder.BindValue(pValue); };
    // A dialect that returns no condition gets the generic LIKE over its German date text
    // expression.
    if (const std::optional<QString> condition = dialect.GermanDateContains(pColumn, pText, bind))
        return *condition;
    return SearchLikeCondition(pBuilder, dialect.GermanDateText(pColumn), pText);
}
