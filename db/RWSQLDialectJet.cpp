// Access and the Jet engine behind it: one engine, two names.

#include "RWSQLDialect.h"

namespace {

// Jet dialect: each override replaces the TSQLDialect text for this engine, and TSQLDialectAccess
// below inherits everything it does not override again.
class TSQLDialectJet : public TSQLDialect
{
public:
    TDBMS Kind() const override { return dbMSJet; }
    QStringList DBMSNames() const override { return {QStringLiteral("MS Jet")}; }

    // Trim$ is the string-returning form of Trim, so the result stays text.
    QString Trim(const QString &pValue) const override { return QStringLiteral("Trim$(") + pValue + ')'; }

    QString Concat(const QStringList &pPieces) const override
    {
        const QString joined = pPieces.join(QStringLiteral(" & "));
        // The pieces are joined with & and wrapped in CStr so the result is text; {"a","b"} gives
        // "CStr(a & b)". An empty list gives an empty string rather than "CStr()".
        return joined.isEmpty() ? joined : QStringLiteral("CStr(") + joined + ')';
    }

    // The count goes straight into the text: 10 gives "TOP 10".
    QString TopClause(int pCount) const override { return QStringLiteral("TOP %1").arg(pCount); }
    // Aliases are only trimmed, never bracketed.
    QString QuoteAlias(const QString &pAlias) const override { return pAlias.trimmed(); }

    QString QuoteFieldName(const QString &pFieldName) const override
    {
        const QString name = pFieldName.trimmed();
        // Surrounding spaces are dropped before bracketing: " Name " gives "[Name]". A blank name
        // gives an empty string instead of "[]".
        return name.isEmpty() ? name : '[' + name + ']';
    }

    bool SumIsFloat() const override { return true; }

    // Only integer and auto-increment fields get a fixed column type here; every other type gives
    // an empty string. The decimals and the auto-increment flag are ignored.
    QString FixedColumnType(int pFieldType, int, bool) const override
    {
        if (pFieldType == fcInteger)
            return QStringLiteral("INTEGER");
        return pFieldType == fcAutoInc ? QStringLiteral("INT IDENTITY(1,1)") : QString();
    }

    std::optional<QString> FixedProviderType(int pFieldType, int, int) const override
    {
        switch (pFieldType) {
        case fcInteger:
            return QStringLiteral("INTEGER");
        // Float and currency both map to DOUBLE.
        case fcFloat:
        case fcCurrency:
            return QStringLiteral("DOUBLE");
        case fcAutoInc:
            return QStringLiteral("INT IDENTITY(1,1)");
        default:
            return std::nullopt;
        }
    }

    QString LinkedTableType() const override { return QStringLiteral("LINK"); }
};

// Same as Jet except for the kind, the name, unbracketed field names and the linked table type.
class TSQLDialectAccess : public TSQLDialectJet
{
public:
    TDBMS Kind() const override { return dbMSAccess; }
    QStringList DBMSNames() const override { return {QStringLiteral("Access")}; }
    // Trimmed only; unlike Jet, no brackets are added.
    QString QuoteFieldName(const QString &pFieldName) const override { return pFieldName.trimmed(); }
    QString LinkedTableType() const override { return QStringLiteral("SYNONYM"); }
};

} // namespace

// Each call returns a new instance owned by the caller.
std::unique_ptr<TSQLDialect> CreateJetDialect()
{
    return std::make_unique<TSQLDialectJet>();
}

std::unique_ptr<TSQLDialect> CreateAccessDialect()
{
    return std::make_unique<TSQLDialectAccess>();
}
