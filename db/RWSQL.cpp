#include "RWSQL.h"

#include "RWDAQuery.h"
#include "RWUtils.h"

#include <QDateTime>
#include <QLocale>

namespace {

bool IsAccessKind(TDBMS pDBMS)
{
    return pDBMS == dbMSAccess || pDBMS == dbMSJet;
}

// The value between the quote characters, inner ones doubled.
QString Quoted(const QString &pValue, QChar pQuote)
{
    QString inner = pValue;
    inner.replace(pQuote, QString(2, pQuote));
    return pQuote + inner + pQuote;
}

bool IsDoubleQuoted(const QString &pText)
{
    const QString trimmed = pText.trimmed();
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

QString TRWSQL::TextLiteral(const QString &pValue, QChar pQuote) const
{
    if (FDBMS != dbMySQL)
        return Quoted(pValue, pQuote);
    QString escaped = pValue;
    return Quoted(escaped.replace('\\', QStringLiteral("\\\\")), pQuote);
}

QString TRWSQL::SQLStaticText(const QString &pValue) const
{
    // SQLite reads double quotes as a column name.
    const bool singleQuotes = FDBMS == dbMSSQL || FDBMS == dbSQLite;
    return TextLiteral(pValue, singleQuotes ? QChar('\'') : QChar('"'));
}

QString TRWSQL::SQLEmpty(const QString &pValue) const
{
    if (FDBMS == dbMSSQL || FDBMS == dbSQLite)
        return QStringLiteral("(%1)=''").arg(pValue);
    return QStringLiteral("ISEMPTY(%1)").arg(pValue);
}

QString TRWSQL::SQLNotEmpty(const QString &pTableName, const QString &pFieldName) const
{
    return QStringLiteral("NOT ") + SQLEmpty(SQLField(pTableName, pFieldName));
}

QString TRWSQL::SQLIsNull(const QString &pTableName, const QString &pFieldName) const
{
    const QString field = SQLField(pTableName, pFieldName);
    if (FDBMS == dbMSSQL || FDBMS == dbSQLite)
        return field + QStringLiteral(" IS NULL");
    return QStringLiteral("ISNULL(%1)").arg(field);
}

QString TRWSQL::SQLNotNull(const QString &pTableName, const QString &pFieldName) const
{
    const QString field = SQLField(pTableName, pFieldName);
    if (FDBMS == dbMSSQL || FDBMS == dbSQLite)
        return field + QStringLiteral(" IS NOT NULL");
    return QStringLiteral("NOT ISNULL(%1)").arg(field);
}

QString TRWSQL::SQLNotEmptyOrNull(const QString &pTableName, const QString &pFieldName) const
{
    return SQLNotEmpty(pTableName, pFieldName) + QStringLiteral(" AND ") + SQLNotNull(pTableName, pFieldName);
}

QString TRWSQL::SQLTrim(const QString &pValue) const
{
    if (IsAccessKind(FDBMS))
        return QStringLiteral("Trim$(") + pValue + ')';
    if (FDBMS == dbMySQL)
        return QStringLiteral("TRIM(") + pValue + ')';
    return QStringLiteral("LTrim(RTrim(") + pValue + QStringLiteral("))");
}

QString TRWSQL::SQLRound(const QString &pValue, int pPrecision) const
{
    return QStringLiteral("ROUND(%1,%2)").arg(pValue).arg(pPrecision);
}

QString TRWSQL::DatePart(const char *pJetFunction, const char *pSQLiteFormat, const QString &pFieldName) const
{
    // SQLite has no DAY, MONTH or YEAR.
    if (FDBMS == dbSQLite)
        return QStringLiteral("CAST(strftime('%1',%2) AS INTEGER)").arg(QLatin1String(pSQLiteFormat), pFieldName);
    return QLatin1String(pJetFunction) + '(' + pFieldName + ')';
}

QString TRWSQL::SQLDay(const QString &pFieldName) const
{
    return DatePart("DAY", "%d", pFieldName);
}

QString TRWSQL::SQLMonth(const QString &pFieldName) const
{
    return DatePart("MONTH", "%m", pFieldName);
}

QString TRWSQL::SQLYear(const QString &pFieldName) const
{
    return DatePart("YEAR", "%Y", pFieldName);
}

QString TRWSQL::SQLDate(const QDate &pDate) const
{
    return SQLDateValue(FDBMS, pDate);
}

QString TRWSQL::SQLDate(int pDay, int pMonth, int pYear) const
{
    return SQLDate(QDate(pYear, pMonth, pDay));
}

QString TRWSQL::SQLConcat(const QStringList &pFieldList, const QString &pSeperator, bool pTrim) const
{
    if (FDBMS != dbMSAccess && FDBMS != dbMSJet && FDBMS != dbMSSQL && FDBMS != dbSQLite)
        return QString();
    const QString separator = pSeperator.isEmpty() ? QStringLiteral(", ") : pSeperator;
    const bool withSeparator = separator != QString(SQLNoSeparator);
    auto expression = [this](const QString &part) {
        if (FDBMS == dbMSSQL)
            return QStringLiteral("ISNULL(%1,'')").arg(part);
        if (FDBMS == dbSQLite)
            return QStringLiteral("IFNULL(%1,'')").arg(part);
        return part;
    };
    QStringList pieces;
    for (const QString &entry : pFieldList) {
        if (IsBlank(entry))
            continue;
        if (!pieces.isEmpty() && withSeparator)
            pieces.append(SQLStaticText(separator));
        pieces.append(IsDoubleQuoted(entry) ? SQLStaticText(WithoutDoubleQuotes(entry)) : expression(entry.trimmed()));
    }
    QString result;
    if (IsAccessKind(FDBMS)) {
        result = pieces.join(QStringLiteral(" & "));
        if (!result.isEmpty())
            result = QStringLiteral("CStr(") + result + ')';
    } else {
        result = pieces.join(FDBMS == dbMSSQL ? QStringLiteral("+") : QStringLiteral("||"));
    }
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
    QString pattern = SQLLikePattern(pValue, pPartialSearch);
    // MySQL's LIKE takes a backslash as its escape character: a searched one is escaped.
    if (FDBMS == dbMySQL)
        pattern.replace('\\', QStringLiteral("\\\\"));
    return SQLField(pTableName, pFieldName) + QStringLiteral(" LIKE ") + TextLiteral(pattern, '\'');
}

QString TRWSQL::ValueToStr(const QVariant &pValue) const
{
    if (pValue.isNull())
        return QString();
    switch (pValue.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DoubleToStr(pValue.toDouble());
    case QMetaType::QDate:
        return SQLDate(pValue.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dateTime = pValue.toDateTime();
        if (FDBMS == dbSQLite && dateTime.time() != QTime(0, 0))
            return SQLStaticText(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return SQLDate(dateTime.date());
    }
    case QMetaType::QString: {
        const QString text = pValue.toString();
        return SQLStaticText(IsDoubleQuoted(text) ? WithoutDoubleQuotes(text) : text);
    }
    case QMetaType::Bool:
        return pValue.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return pValue.toString();
    }
}

QString SQLLikePattern(const QVariant &pValue, bool pPartialSearch)
{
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
    switch (pDBMS) {
    case dbMSSQL:
        return QStringLiteral("CONVERT(DATE,'%1',102)").arg(pDate.toString(QStringLiteral("yyyy.MM.dd")));
    case dbSQLite:
        return '\'' + pDate.toString(QStringLiteral("yyyy-MM-dd")) + '\'';
    default:
        return pDate.toString(QStringLiteral("#MM_dd_yyyy#")).replace('_', '/');
    }
}

QString SQLDateStrValue(TDBMS pDBMS, const QString &pDate)
{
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
    return pQuote && name.contains(' ') ? Quoted(name, '\'') : name;
}

QString SQLHasDate(TDBMS pDBMS, const QString &pTableName, const QString &pFieldName)
{
    return SQLFieldName(pTableName, pFieldName, true) + '>' + SQLDateStrValue(pDBMS, QStringLiteral("01.01.1900"));
}

QString QuoteAlias(TDBMS pDBMS, const QString &pAlias)
{
    const QString alias = pAlias.trimmed();
    if (alias.isEmpty())
        return QString();
    switch (pDBMS) {
    case dbMSAccess:
    case dbMSSQL:
    case dbMSJet:
        return alias;
    case dbMySQL:
        return Quoted(alias, '`');
    default:
        return Quoted(alias, '"');
    }
}

QString GetSQLText(const QObject *pDataset)
{
    const auto *query = dynamic_cast<const TDAQuery *>(pDataset);
    return query ? query->SQL() : QString();
}
