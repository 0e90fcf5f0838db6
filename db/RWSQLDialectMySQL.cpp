// MySQL and MariaDB, reached through ODBC.

#include "RWSQLDialect.h"

namespace {

QString Backquoted(const QString &pName)
{
    const QString name = pName.trimmed();
    if (name.isEmpty())
        return name;
    QString inner = name;
    return '`' + inner.replace('`', QStringLiteral("``")) + '`';
}

// "#" starts a comment: dates are written as ISO text, which the server reads as a date.
class TSQLDialectMySQL : public TSQLDialectIsoDates
{
public:
    TDBMS Kind() const override { return dbMySQL; }
    QStringList DBMSNames() const override { return {QStringLiteral("MySQL"), QStringLiteral("MariaDB")}; }

    // A backslash inside a text constant starts an escape sequence.
    QString TextLiteral(const QString &pValue, QChar pQuote) const override
    {
        QString escaped = pValue;
        return TSQLDialect::TextLiteral(escaped.replace('\\', QStringLiteral("\\\\")), pQuote);
    }

    // LIKE takes a backslash as its escape character: a searched one is escaped.
    QString LikePattern(const QString &pPattern) const override
    {
        QString pattern = pPattern;
        return pattern.replace('\\', QStringLiteral("\\\\"));
    }

    // There is no ISEMPTY.
    QString Empty(const QString &pValue) const override { return QStringLiteral("(%1)=''").arg(pValue); }
    QString Trim(const QString &pValue) const override { return QStringLiteral("TRIM(") + pValue + ')'; }

    QString GermanDateText(const QString &pColumn) const override
    {
        return QStringLiteral("DATE_FORMAT(%1, '%d.%m.%Y')").arg(pColumn);
    }

    QString LimitClause(int pCount) const override { return QStringLiteral("LIMIT %1").arg(pCount); }
    QString QuoteAlias(const QString &pAlias) const override { return Backquoted(pAlias); }
    QString QuoteFieldName(const QString &pFieldName) const override { return Backquoted(pFieldName); }

    // Keys are integers; a float link column would need a precision the type list cannot give.
    int LinkFieldType() const override { return fcInteger; }

    // Text compares without regard to case, umlauts included, as the program expects of Jet.
    QString TextColumnSuffix() const override
    {
        return QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    }

    // The provider marks plain INT as able to count up, but only this declaration does.
    QString FixedColumnType(int pFieldType, int, bool pAutoIncSupported) const override
    {
        return pFieldType == fcAutoInc && pAutoIncSupported ? QStringLiteral("INT AUTO_INCREMENT") : QString();
    }

    QString PrimaryKeySuffix() const override { return QStringLiteral(" NOT NULL PRIMARY KEY"); }

    // Several columns are added in parentheses.
    QStringList AddColumnsStatements(const QString &pTableName, const QStringList &pColumns) const override
    {
        return {QStringLiteral("ALTER TABLE %1 ADD (%2)").arg(pTableName, pColumns.join(QStringLiteral(", ")))};
    }

    bool BooleanAsSmallInt() const override { return true; }
    QString LastInsertIdStatement() const override { return QStringLiteral("SELECT LAST_INSERT_ID()"); }
};

} // namespace

std::unique_ptr<TSQLDialect> CreateMySQLDialect()
{
    return std::make_unique<TSQLDialectMySQL>();
}
