// The embedded SQLite engine.

#include "RWSQLDialect.h"

namespace {

class TSQLDialectSQLite : public TSQLDialect
{
public:
    TDBMS Kind() const override { return dbSQLite; }
    QStringList DBMSNames() const override { return {QStringLiteral("SQLite")}; }

    // Double quotes would name a column.
    QChar TextQuote() const override { return '\''; }
    QString Empty(const QString &pValue) const override { return QStringLiteral("(%1)=''").arg(pValue); }
    QString IsNull(const QString &pField) const override { return pField + QStringLiteral(" IS NULL"); }
    QString NotNull(const QString &pField) const override { return pField + QStringLiteral(" IS NOT NULL"); }

    // There is no DAY, MONTH or YEAR.
    QString DatePart(TSQLDatePart pPart, const QString &pField) const override
    {
        const char *format = pPart == TSQLDatePart::Day ? "%d" : pPart == TSQLDatePart::Month ? "%m" : "%Y";
        return QStringLiteral("CAST(strftime('%1',%2) AS INTEGER)").arg(QLatin1String(format), pField);
    }

    QString DateLiteral(const QDate &pDate) const override
    {
        return '\'' + pDate.toString(QLatin1String(StoredDateFormat)) + '\'';
    }

    QString DateTimeLiteral(const QDateTime &pDateTime) const override
    {
        if (pDateTime.time() == QTime(0, 0))
            return DateLiteral(pDateTime.date());
        return '\'' + pDateTime.toString(QLatin1String(StoredDateTimeFormat)) + '\'';
    }

    QString Concat(const QStringList &pPieces) const override { return pPieces.join(QStringLiteral("||")); }
    QString ConcatExpression(const QString &pExpression) const override
    {
        return QStringLiteral("IFNULL(%1,'')").arg(pExpression);
    }

    QString LimitClause(int pCount) const override { return QStringLiteral("LIMIT %1").arg(pCount); }

    int LinkFieldType() const override { return fcInteger; }

    // SQLite makes a rowid alias of exactly this column type.
    QString FixedColumnType(int pFieldType, int, bool pAutoIncSupported) const override
    {
        return pFieldType == fcAutoInc && pAutoIncSupported ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                                                            : QString();
    }

    // NOCASE is ours (registered by the provider) and folds umlauts too.
    QString TextColumnSuffix() const override { return QStringLiteral(" COLLATE NOCASE"); }
    bool AutoIncDeclaresKey() const override { return true; }

    // One column per statement.
    QStringList AddColumnsStatements(const QString &pTableName, const QStringList &pColumns) const override
    {
        QStringList statements;
        for (const QString &column : pColumns)
            statements.append(QStringLiteral("ALTER TABLE %1 ADD %2").arg(pTableName, column));
        return statements;
    }

    // Index names are unique per file, not per table.
    QString IndexName(const QString &pTableName, const QString &pFieldName) const override
    {
        return pTableName + '_' + pFieldName;
    }
};

} // namespace

std::unique_ptr<TSQLDialect> CreateSQLiteDialect()
{
    return std::make_unique<TSQLDialectSQLite>();
}
