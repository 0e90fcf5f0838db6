#include "KCMatchSearch.h"

#include <iterator>

namespace {

constexpr QChar EscapeChar = QLatin1Char('!');

// Where each character of "dd.mm.yyyy" stands in "yyyy-mm-dd"; -1 for the dots.
constexpr int IsoPosition[] = {8, 9, -1, 5, 6, -1, 0, 1, 2, 3};
constexpr qsizetype GermanDateLength = std::size(IsoPosition);

// The stored ISO date as a GLOB pattern when the text stands at the offset of the
// German form, else an empty string.
QString IsoGlobAt(const QString &pText, qsizetype pOffset)
{
    QString iso(GermanDateLength, QLatin1Char('?'));
    iso[4] = iso[7] = QLatin1Char('-');
    for (qsizetype i = 0; i < pText.size(); ++i) {
        const QChar c = pText.at(i);
        const int position = IsoPosition[pOffset + i];
        if (position < 0 ? c != QLatin1Char('.') : (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return QString();
        if (position >= 0)
            iso[position] = c;
    }
    return iso + QLatin1Char('*'); // a time may follow
}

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
    if (pSQL.DBMS() != dbSQLite || pText.contains(QLatin1Char('*')) || pText.contains(QLatin1Char('?')))
        return SearchLikeCondition(pSQL, GermanDateText(pSQL.DBMS(), pColumn), pText);
    QStringList alternatives;
    for (qsizetype offset = 0; offset + pText.size() <= GermanDateLength; ++offset) {
        if (const QString glob = IsoGlobAt(pText, offset); !glob.isEmpty())
            alternatives.append(QStringLiteral("%1 GLOB '%2'").arg(pColumn, glob));
    }
    return alternatives.isEmpty() ? QString()
                                  : QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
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
