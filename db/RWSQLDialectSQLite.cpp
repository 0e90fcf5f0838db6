// The embedded SQLite engine.

#include "RWSQLDialect.h"

#include <iterator>

namespace {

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

class TSQLDialectSQLite : public TSQLDialectIsoDates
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

    QString GermanDateText(const QString &pColumn) const override
    {
        return QStringLiteral("strftime('%d.%m.%Y', %1)").arg(pColumn);
    }

    // Dates are stored as ISO text: the typed digits are compared with it by GLOB
    // at each place they can stand in "dd.mm.yyyy".
    std::optional<QString> GermanDateContains(const QString &pColumn, const QString &pText,
                                              const TSQLValueBinder &pBind) const override
    {
        if (pText.contains('*') || pText.contains('?'))
            return std::nullopt;
        QStringList alternatives;
        for (qsizetype offset = 0; offset + pText.size() <= GermanDateLength; ++offset) {
            if (const QString glob = IsoGlobAt(pText, offset); !glob.isEmpty())
                alternatives.append(pColumn + QStringLiteral(" GLOB ") + pBind(glob));
        }
        return alternatives.isEmpty() ? QString() : '(' + alternatives.join(QStringLiteral(" OR ")) + ')';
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
