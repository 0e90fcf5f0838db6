#pragma once

// What differs between database kinds: SQL texts, column types, DDL rules and the
// stored form of values. One dialect per kind, each in a file of its own
// (RWSQLDialect<Kind>.cpp), registered in RWSQLDialect.cpp. The base class is the
// dialect of an unknown engine.

#include "RWDBFieldInfo.h"
#include "RWDataAccess.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The database kind; compared as numbers.
enum TDBMS { dbUnknown = 0, dbMSAccess = 1, dbMSSQL = 2, dbMySQL = 3, dbMSJet = 4, dbSQLite = 5 };

enum class TSQLDatePart { Day, Month, Year };

// Binds a value to the statement being built; answers the placeholder to write.
using TSQLValueBinder = std::function<QString(const QVariant &)>;

class TSQLDialect
{
public:
    virtual ~TSQLDialect() = default;

    virtual TDBMS Kind() const { return dbUnknown; }
    // The "DBMS Name" values of the kind (compared trimmed, without regard to case).
    virtual QStringList DBMSNames() const { return {}; }

    // --- Texts of statements

    // The quote character of text constants.
    virtual QChar TextQuote() const { return '"'; }
    // The value between the quote characters, inner ones doubled.
    virtual QString TextLiteral(const QString &pValue, QChar pQuote) const;
    // A searched LIKE pattern as the engine needs it before it is quoted.
    virtual QString LikePattern(const QString &pPattern) const { return pPattern; }
    virtual QString Empty(const QString &pValue) const;
    virtual QString IsNull(const QString &pField) const;
    virtual QString NotNull(const QString &pField) const;
    virtual QString Trim(const QString &pValue) const;
    virtual QString DatePart(TSQLDatePart pPart, const QString &pField) const;
    // Empty where the kind has no date literal.
    virtual QString DateLiteral(const QDate &pDate) const;
    // A date with time; the date literal alone where the kind keeps no times in it.
    virtual QString DateTimeLiteral(const QDateTime &pDateTime) const { return DateLiteral(pDateTime.date()); }
    // A date column as the German text day.month.year ("15.08.2019"), as users type
    // dates. Jet turns a date into text in the user's (German) short date form itself.
    virtual QString GermanDateText(const QString &pColumn) const { return pColumn; }
    // Where the kind can compare the stored date with typed digits and dots
    // ("15.08.", "2019") without converting every row: the condition that the date's
    // German form contains them, its compared values bound by pBind; empty when no
    // date can. None where it cannot.
    virtual std::optional<QString> GermanDateContains(const QString &, const QString &, const TSQLValueBinder &) const
    {
        return std::nullopt;
    }
    // Concatenation of expressions and constants already rendered; empty where the
    // kind has none.
    virtual QString Concat(const QStringList &pPieces) const;
    // One expression of a concatenation (null made empty where the kind needs it).
    virtual QString ConcatExpression(const QString &pExpression) const { return pExpression; }
    // "expr" or "NOT expr" for a Boolean column.
    virtual QString BooleanCondition(const QString &pExpression, bool pTrue) const;
    // "TOP n" after SELECT or "LIMIT n" after the FROM list; empty where unused.
    virtual QString TopClause(int pCount) const;
    virtual QString LimitClause(int pCount) const;
    virtual QString QuoteAlias(const QString &pAlias) const;
    // A column name in DDL; empty for a blank name.
    virtual QString QuoteFieldName(const QString &pFieldName) const;

    // --- Columns and DDL

    // The field type code of link columns.
    virtual int LinkFieldType() const { return fcFloat; }
    // Float results of SUM are declared as such.
    virtual bool SumIsFloat() const { return false; }
    // The column type that needs no look-up in the provider's types; empty otherwise.
    virtual QString FixedColumnType(int pFieldType, int pFieldDecimals, bool pAutoIncSupported) const;
    // A type the kind fixes before the provider's types are asked.
    virtual std::optional<QString> FixedProviderType(int pFieldType, int pFieldSize, int pFieldDecimals) const;
    // Appended to the type of text columns (their collation).
    virtual QString TextColumnSuffix() const { return QString(); }
    // Appended to the ident column.
    virtual QString PrimaryKeySuffix() const { return QStringLiteral(" PRIMARY KEY"); }
    // The auto-increment column type declares the primary key itself.
    virtual bool AutoIncDeclaresKey() const { return false; }
    // The statements that add the column definitions to a table.
    virtual QStringList AddColumnsStatements(const QString &pTableName, const QStringList &pColumns) const;
    virtual QString IndexName(const QString &pTableName, const QString &pFieldName) const;
    // The TABLE_TYPE of linked tables.
    virtual QString LinkedTableType() const { return QStringLiteral("SYNONYM"); }
    // Booleans of the kind are read into small-integer field objects.
    virtual bool BooleanAsSmallInt() const { return false; }

    // --- Values

    // The form in which a value is written or bound: dates and times as ISO text
    // (local time), Booleans as 0 and 1.
    virtual QVariant StoredValue(TDAFieldType pType, const QVariant &pValue) const;
    // The statement that reads the key of the row just inserted on this session;
    // empty when the driver reports it itself.
    virtual QString LastInsertIdStatement() const { return QString(); }
};

// Dates written as quoted ISO text, which these kinds read as dates.
class TSQLDialectIsoDates : public TSQLDialect
{
public:
    QString DateLiteral(const QDate &pDate) const override;
    QString DateTimeLiteral(const QDateTime &pDateTime) const override;
};

// The dialect of a kind; the unknown engine's for kinds without one.
const TSQLDialect &SQLDialect(TDBMS pDBMS);
// The dialect whose DBMS names contain the name; the unknown engine's otherwise.
const TSQLDialect &SQLDialectOfDBMSName(const QString &pDBMSName);

// The kinds' dialects, one factory each (RWSQLDialect<Kind>.cpp).
std::unique_ptr<TSQLDialect> CreateAccessDialect();
std::unique_ptr<TSQLDialect> CreateJetDialect();
std::unique_ptr<TSQLDialect> CreateMSSQLDialect();
std::unique_ptr<TSQLDialect> CreateMySQLDialect();
std::unique_ptr<TSQLDialect> CreateSQLiteDialect();

// Text formats in which dates and times are stored.
inline constexpr const char *StoredDateFormat = "yyyy-MM-dd";
inline constexpr const char *StoredTimeFormat = "HH:mm:ss";
inline constexpr const char *StoredDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
