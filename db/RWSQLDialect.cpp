/*
 * Holds the registry of dialects and the defaults of the base class, which serves as the dialect
 * of an unknown engine. Dialects() builds its list once, on first use, from one factory per kind.
 * Both look-ups walk that list in order and return the first match, falling back to one static
 * base-class instance, so a returned reference stays valid for the rest of the program. Derived
 * dialects override only what differs from these defaults.
 */
#include "RWSQLDialect.h"

#include <vector>

namespace {

QString Quoted(const QString &pValue, QChar pQuote)
{
    QString inner = pValue;
    inner.replace(pQuote, QString(2, pQuote));
    return pQuote + inner + pQuote;
}

// Adding a kind: one file with its dialect and one line here.
const std::vector<std::unique_ptr<TSQLDialect>> &Dialects()
{
    // A function-local static is built once, even with concurrent callers; the order of the pushes
    // decides which dialect wins when two report the same kind or name.
    static const std::vector<std::unique_ptr<TSQLDialect>> dialects = [] {
        std::vector<std::unique_ptr<TSQLDialect>> list;
        list.push_back(CreateSQLiteDialect());
        list.push_back(CreateJetDialect());
        list.push_back(CreateMySQLDialect());
        list.push_back(CreateMSSQLDialect());
        list.push_back(CreateAccessDialect());
        return list;
    }();
    return dialects;
}

const TSQLDialect &UnknownDialect()
{
    static const TSQLDialect unknown;
    return unknown;
}

} // namespace

const TSQLDialect &SQLDialect(TDBMS pDBMS)
{
    for (const auto &dialect : Dialects()) {
        if (dialect->Kind() == pDBMS)
            return *dialect;
    }
    return UnknownDialect();
}

const TSQLDialect &SQLDialectOfDBMSName(const QString &pDBMSName)
{
    const QString name = pDBMSName.trimmed();
    for (const auto &dialect : Dialects()) {
        // QStringList::contains compares whole entries, so the name matches only when it equals
        // one of the dialect's names apart from case.
        if (dialect->DBMSNames().contains(name, Qt::CaseInsensitive))
            return *dialect;
    }
    return UnknownDialect();
}

QString TSQLDialect::TextLiteral(const QString &pValue, QChar pQuote) const
{
    return Quoted(pValue, pQuote);
}

QString TSQLDialect::Empty(const QString &pValue) const
{
    return QStringLiteral("ISEMPTY(%1)").arg(pValue);
}

QString TSQLDialect::IsNull(const QString &pField) const
{
    return QStringLiteral("ISNULL(%1)").arg(pField);
}

QString TSQLDialect::NotNull(const QString &pField) const
{
    return QStringLiteral("NOT ISNULL(%1)").arg(pField);
}

QString TSQLDialect::Trim(const QString &pValue) const
{
    return QStringLiteral("LTrim(RTrim(") + pValue + QStringLiteral("))");
}

QString TSQLDialect::DatePart(TSQLDatePart pPart, const QString &pField) const
{
    // Year, and any value outside the enum, reaches the YEAR form after the switch.
    switch (pPart) {
    case TSQLDatePart::Day:
        return QStringLiteral("DAY(") + pField + ')';
    case TSQLDatePart::Month:
        return QStringLiteral("MONTH(") + pField + ')';
    case TSQLDatePart::Year:
        break;
    }
    return QStringLiteral("YEAR(") + pField + ')';
}

QString TSQLDialect::DateLiteral(const QDate &pDate) const
{
    // "/" whatever the user's date separator.
    return pDate.toString(QStringLiteral("#MM_dd_yyyy#")).replace('_', '/');
}

QString TSQLDialectIsoDates::DateLiteral(const QDate &pDate) const
{
    return '\'' + pDate.toString(QLatin1String(StoredDateFormat)) + '\'';
}

QString TSQLDialectIsoDates::DateTimeLiteral(const QDateTime &pDateTime) const
{
    // Midnight counts as no time: 2019-08-15 00:00 gives '2019-08-15', while 14:30 on that day
    // gives '2019-08-15 14:30:00'.
    if (pDateTime.time() == QTime(0, 0))
        return DateLiteral(pDateTime.date());
    return '\'' + pDateTime.toString(QLatin1String(StoredDateTimeFormat)) + '\'';
}

QString TSQLDialect::Concat(const QStringList &) const
{
    // The unknown engine has no concatenation, so SQLConcat yields empty text for it.
    return QString();
}

QString TSQLDialect::BooleanCondition(const QString &pExpression, bool pTrue) const
{
    return pTrue ? pExpression : QStringLiteral("NOT ") + pExpression;
}

QString TSQLDialect::TopClause(int) const
{
    // No record limit is written for the unknown engine, neither after SELECT nor after the FROM
    // list.
    return QString();
}

QString TSQLDialect::LimitClause(int) const
{
    return QString();
}

QString TSQLDialect::QuoteAlias(const QString &pAlias) const
{
    const QString alias = pAlias.trimmed();
    // A blank alias gives empty text; otherwise the trimmed alias a"b becomes "a""b".
    return alias.isEmpty() ? QString() : Quoted(alias, '"');
}

QString TSQLDialect::QuoteFieldName(const QString &pFieldName) const
{
    const QString name = pFieldName.trimmed();
    return name.isEmpty() ? QString() : Quoted(name, '"');
}

QString TSQLDialect::FixedColumnType(int, int, bool) const
{
    return QString();
}

std::optional<QString> TSQLDialect::FixedProviderType(int, int, int) const
{
    return std::nullopt;
}

QStringList TSQLDialect::AddColumnsStatements(const QString &pTableName, const QStringList &pColumns) const
{
    // All columns go into one statement, as in ALTER TABLE t ADD a INT, b TEXT.
    return {QStringLiteral("ALTER TABLE %1 ADD %2").arg(pTableName, pColumns.join(QStringLiteral(", ")))};
}

QString TSQLDialect::IndexName(const QString &, const QString &pFieldName) const
{
    return pFieldName;
}

QVariant TSQLDialect::StoredValue(TDAFieldType pType, const QVariant &pValue) const
{
    // The switch goes by the value's own type; pType only decides how a date-time is cut, and
    // numbers, texts and every other type pass unchanged.
    if (pValue.isNull())
        return QVariant();
    switch (pValue.typeId()) {
    case QMetaType::Bool:
        return pValue.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return pValue.toDate().toString(QLatin1String(StoredDateFormat));
    case QMetaType::QTime:
        return pValue.toTime().toString(QLatin1String(StoredTimeFormat));
    case QMetaType::QDateTime: {
        // The value is converted to local time before it is formatted, so a UTC value is stored as
        // this machine's wall-clock time; with ftDate only its date, such as 2019-08-15, remains.
        const QDateTime local = pValue.toDateTime().toLocalTime();
        if (pType == TDAFieldType::ftDate)
            return local.date().toString(QLatin1String(StoredDateFormat));
        if (pType == TDAFieldType::ftTime)
            return local.time().toString(QLatin1String(StoredTimeFormat));
        return local.toString(QLatin1String(StoredDateTimeFormat));
    }
    default:
        return pValue;
    }
}
