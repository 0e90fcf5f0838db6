// Microsoft SQL Server.

#include "RWSQLDialect.h"

namespace {

// SQL Server dialect: each override replaces the TSQLDialect text for this server.
class TSQLDialectMSSQL : public TSQLDialect
{
public:
    TDBMS Kind() const override { return dbMSSQL; }
    QStringList DBMSNames() const override { return {QStringLiteral("Microsoft SQL Server")}; }

    QChar TextQuote() const override { return '\''; }
    // The parentheses compare a compound expression as a whole with the empty string.
    QString Empty(const QString &pValue) const override { return QStringLiteral("(%1)=''").arg(pValue); }
    QString IsNull(const QString &pField) const override { return pField + QStringLiteral(" IS NULL"); }
    QString NotNull(const QString &pField) const override { return pField + QStringLiteral(" IS NOT NULL"); }

    QString GermanDateText(const QString &pColumn) const override
    {
        // Style 104 writes dd.mm.yyyy, exactly 10 characters, which VARCHAR(10) holds.
        return QStringLiteral("CONVERT(VARCHAR(10), %1, 104)").arg(pColumn);
    }

    QString DateLiteral(const QDate &pDate) const override
    {
        // The date is written as a four-digit year, month and day separated by dots. Style 102
        // reads text in that order, so the result does not depend on the server's language
        // settings.
        return QStringLiteral("CONVERT(DATE,'%1',102)").arg(pDate.toString(QStringLiteral("yyyy.MM.dd")));
    }

    // SQL Server joins strings with +, and a NULL operand makes the whole sum NULL;
    // ConcatExpression guards single pieces against that.
    QString Concat(const QStringList &pPieces) const override { return pPieces.join('+'); }
    QString ConcatExpression(const QString &pExpression) const override
    {
        // A NULL piece becomes an empty string, so the other pieces survive the concatenation.
        return QStringLiteral("ISNULL(%1,'')").arg(pExpression);
    }

    QString BooleanCondition(const QString &pExpression, bool pTrue) const override
    {
        // The condition gives "x=1" or "x<>1". Rows where x is NULL match neither.
        return pExpression + (pTrue ? QStringLiteral("=") : QStringLiteral("<>")) + '1';
    }

    QString TopClause(int pCount) const override { return QStringLiteral("TOP %1").arg(pCount); }
    QString QuoteAlias(const QString &pAlias) const override { return pAlias.trimmed(); }

    int LinkFieldType() const override { return fcInteger; }

    // A float gets FLOAT only without decimals; a float with decimals, like any type not listed,
    // gives an empty string. Dates and times both map to DATETIME.
    QString FixedColumnType(int pFieldType, int pFieldDecimals, bool) const override
    {
        switch (pFieldType) {
        case fcInteger:
            return QStringLiteral("INT");
        case fcFloat:
            return pFieldDecimals == 0 ? QStringLiteral("FLOAT") : QString();
        case fcDate:
        case fcTime:
            return QStringLiteral("DATETIME");
        case fcAutoInc:
            return QStringLiteral("INT IDENTITY(1,1)");
        default:
            return QString();
        }
    }

    std::optional<QString> FixedProviderType(int pFieldType, int pFieldSize, int pFieldDecimals) const override
    {
        switch (pFieldType) {
        case fcBoolean:
            return QStringLiteral("BIT");
        case fcFloat:
        case fcCurrency:
            // FLOAT(53) is chosen only for a field with no size but with decimals. Size 0 with 2
            // decimals gives FLOAT(53); size 10 with 2 decimals gives nullopt.
            if (pFieldSize == 0 && pFieldDecimals != 0)
                return QStringLiteral("FLOAT(53)");
            return std::nullopt;
        case fcAutoInc:
            return QStringLiteral("INT IDENTITY(1,1)");
        default:
            return std::nullopt;
        }
    }
};

} // namespace

std::unique_ptr<TSQLDialect> CreateMSSQLDialect()
{
    return std::make_unique<TSQLDialectMSSQL>();
}
