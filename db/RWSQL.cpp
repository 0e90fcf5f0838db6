/*
 * Builds SQL fragments for the kind held in FDBMS; most TRWSQL methods pass the work to the
 * dialect that Dialect() returns, so a later SetDBMS changes every fragment built afterwards. The
 * rest is text that is the same for every kind: field names, COALESCE, ROUND, aggregates and LIKE
 * patterns. ValueToStr turns a QVariant into the literal of its type, and the free functions serve
 * callers that hold only a TDBMS.
 */
#include "RWSQL.h"

#include "RWDAQuery.h"
#include "RWUtils.h"

#include <QDateTime>
#include <QLocale>

namespace {

// The value between the quote characters, inner ones doubled.
QString Quoted(const QString &pValue, QChar pQuote)
{
    // Example with a single quote: O'Neil becomes 'O''Neil', so the engine reads the inner quote
    // as a character and not as the end of the constant.
    QString inner = pValue;
    inner.replace(pQuote, QString(2, pQuote));
    return pQuote + inner + pQuote;
}

bool IsDoubleQuoted(const QString &pText)
{
    const QString trimmed = pText.trimmed();
    // Only a trimmed text of at least two characters counts, so a lone quote is not a quoted text,
    // while "" is and stands for the empty text.
    return trimmed.size() >= 2 && trimmed.startsWith('"') && trimmed.endsWith('"');
}

QString WithoutDoubleQuotes(const QString &pText)
{
    const QString trimmed = pText.trimmed();
    return trimmed.mid(1, trimmed.size() - 2);
}

// A double with "." whatever the locale, and at least one decimal.
QString DoubleToStr(double pValue)
{
    // QString::number ignores the locale, so the point never becomes a comma; the shortest form of
    // 2.0 is "2", which the next step turns into "2.0", while 0.5 stays "0.5".
    QString text = QString::number(pValue, 'f', QLocale::FloatingPointShortest);
    if (!text.contains('.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString TRWSQL::SQLField(const QString &pTableName, const QString &pFieldName) const
{
    return SQLFieldName(pTableName, pFieldName);
}

QString TRWSQL::SQLStaticText(const QString &pValue) const
{
    return Dialect().TextLiteral(pValue, Dialect().TextQuote());
}

QString TRWSQL::SQLEmpty(const QString &pValue) const
{
    return Dialect().Empty(pValue);
}

QString TRWSQL::SQLNotEmpty(const QString &pTableName, const QString &pFieldName) const
{
    return QStringLiteral("NOT ") + SQLEmpty(SQLField(pTableName, pFieldName));
}

QString TRWSQL::SQLIsNull(const QString &pTableName, const QString &pFieldName) const
{
    return Dialect().IsNull(SQLField(pTableName, pFieldName));
}

QString TRWSQL::SQLNotNull(const QString &pTableName, const QString &pFieldName) const
{
    return Dialect().NotNull(SQLField(pTableName, pFieldName));
}

QString TRWSQL::SQLNotEmptyOrNull(const QString &pTableName, const QString &pFieldName) const
{
    return SQLNotEmpty(pTableName, pFieldName) + QStringLiteral(" AND ") + SQLNotNull(pTableName, pFieldName);
}

QString TRWSQL::SQLTrim(const QString &pValue) const
{
    return Dialect().Trim(pValue);
}

QString TRWSQL::SQLRound(const QString &pValue, int pPrecision) const
{
    return QStringLiteral("ROUND(%1,%2)").arg(pValue).arg(pPrecision);
}

QString TRWSQL::SQLDay(const QString &pFieldName) const
{
    return Dialect().DatePart(TSQLDatePart::Day, pFieldName);
}

QString TRWSQL::SQLMonth(const QString &pFieldName) const
{
    return Dialect().DatePart(TSQLDatePart::Month, pFieldName);
}

QString TRWSQL::SQLYear(const QString &pFieldName) const
{
    return Dialect().DatePart(TSQLDatePart::Year, pFieldName);
}

QString TRWSQL::SQLDate(const QDate &pDate) const
{
    return SQLDateValue(FDBMS, pDate);
}

QString TRWSQL::SQLDate(int pDay, int pMonth, int pYear) const
{
    // QDate takes year, month and day, the reverse of this method's parameter order.
    return SQLDate(QDate(pYear, pMonth, pDay));
}

QString TRWSQL::SQLConcat(const QStringList &pFieldList, const QString &pSeperator, bool pTrim) const
{
    const QString separator = pSeperator.isEmpty() ? QStringLiteral(", ") : pSeperator;
    // Only a separator made of the single SQLNoSeparator character switches off the constants
    // between the pieces.
    const bool withSeparator = separator != QString(SQLNoSeparator);
    QStringList pieces;
    // Example with the default separator: the entries t.First, a blank one, "-" in double quotes
    // and t.Last give the pieces t.First, ", ", "-", ", ", t.Last; the blank entry adds neither a
    // piece nor a separator.
    for (const QString &entry : pFieldList) {
        if (IsBlank(entry))
            continue;
        if (!pieces.isEmpty() && withSeparator)
            pieces.append(SQLStaticText(separator));
        pieces.append(IsDoubleQuoted(entry) ? SQLStaticText(WithoutDoubleQuotes(entry))
                                            : Dialect().ConcatExpression(entry.trimmed()));
    }
    const QString result = Dialect().Concat(pieces);
    // A dialect without concatenation returns empty text, which is passed back as it is and not
    // wrapped in the trim function.
    return pTrim && !result.isEmpty() ? SQLTrim(result) : result;
}

QString TRWSQL::SQLNVL(const QString &pValue, const QString &pAltValue) const
{
    return QStringLiteral("COALESCE(%1,%2)").arg(pValue, pAltValue);
}

QString TRWSQL::SQLAggregat(TSQLAggregat pAggregat, const QString &pValue) const
{
    if (pValue.isEmpty())
        return QString();
    switch (pAggregat) {
    case sqlCount:
        return QStringLiteral("COUNT(") + pValue + ')';
    case sqlSumme:
        return QStringLiteral("SUM(") + pValue + ')';
    // Gives COALESCE(SUM(x),0), so a sum over no rows reads 0 and not null.
    case sqlSummeNVL:
        return SQLNVL(SQLAggregat(sqlSumme, pValue), QStringLiteral("0"));
    case sqlMin:
        return QStringLiteral("MIN(") + pValue + ')';
    case sqlMax:
        return QStringLiteral("MAX(") + pValue + ')';
    case sqlNone:
        break;
    }
    return QString();
}

QString TRWSQL::SQLLike(const QString &pTableName, const QString &pFieldName, const QVariant &pValue,
                        bool pPartialSearch) const
{
    const QString pattern = Dialect().LikePattern(SQLLikePattern(pValue, pPartialSearch));
    return SQLField(pTableName, pFieldName) + QStringLiteral(" LIKE ") + Dialect().TextLiteral(pattern, '\'');
}

QString TRWSQL::ValueToStr(const QVariant &pValue) const
{
    // A null value gives empty text, not the NULL keyword.
    if (pValue.isNull())
        return QString();
    switch (pValue.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DoubleToStr(pValue.toDouble());
    case QMetaType::QDate:
        return SQLDate(pValue.toDate());
    case QMetaType::QDateTime:
        return Dialect().DateTimeLiteral(pValue.toDateTime());
    case QMetaType::QString:
        // Surrounding double quotes are dropped first, then the dialect's quote is applied, so
        // "abc" in double quotes and abc give the same constant.
        return SQLStaticText(SQLTextValue(pValue.toString()));
    case QMetaType::Bool:
        return pValue.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Integers and every other type fall back to QVariant::toString.
    default:
        return pValue.toString();
    }
}

QString SQLTextValue(const QString &pText)
{
    return IsDoubleQuoted(pText) ? WithoutDoubleQuotes(pText) : pText;
}

QString SQLLikePattern(const QVariant &pValue, bool pPartialSearch)
{
    // Examples: ab*c becomes ab%c and is kept; abc has no wildcard and becomes abc%; a partial
    // search of a*b gives a%b, loses its inner % and ends as %ab%, while ? survives as _.
    QString pattern = pValue.toString();
    pattern.replace('*', '%').replace('?', '_');
    if (pPartialSearch)
        pattern = '%' + pattern.remove('%') + '%';
    if (!pattern.contains('%'))
        pattern += '%';
    return pattern;
}

QString SQLDateValue(TDBMS pDBMS, const QDate &pDate)
{
    return SQLDialect(pDBMS).DateLiteral(pDate);
}

QString SQLDateStrValue(TDBMS pDBMS, const QString &pDate)
{
    // The user's short date format is tried first; when that fails, the fixed form day.month.year
    // reads values such as 01.01.1900.
    QDate date = QLocale().toDate(pDate.trimmed(), QLocale::ShortFormat);
    if (!date.isValid())
        date = QDate::fromString(pDate.trimmed(), QStringLiteral("d.M.yyyy"));
    return SQLDateValue(pDBMS, date);
}

QString SQLFieldName(const QString &pTableName, const QString &pFieldName, bool pQuote)
{
    const QString table = pTableName.trimmed();
    const QString field = pFieldName.trimmed();
    const QString name = table.isEmpty() ? field : table + '.' + field;
    // Only with pQuote is a name containing a blank put in single quotes, with inner ones doubled;
    // SQLField never asks for quoting.
    return pQuote && name.contains(' ') ? Quoted(name, '\'') : name;
}

QString SQLHasDate(TDBMS pDBMS, const QString &pTableName, const QString &pFieldName)
{
    return SQLFieldName(pTableName, pFieldName, true) + '>' + SQLDateStrValue(pDBMS, QStringLiteral("01.01.1900"));
}

QString QuoteAlias(TDBMS pDBMS, const QString &pAlias)
{
    return SQLDialect(pDBMS).QuoteAlias(pAlias);
}

QString GetSQLText(const QObject *pDataset)
{
    // The dynamic_cast makes any other QObject, and a null pointer, yield empty text.
    const auto *query = dynamic_cast<const TDAQuery *>(pDataset);
    return query ? query->SQL() : QString();
}
