#pragma once

// The SQL dialect: every piece of SQL text whose form differs between database
// kinds comes from here.

#include "RWDBTool.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

class QObject;

enum TSQLAggregat { sqlNone, sqlCount, sqlSumme, sqlSummeNVL, sqlMin, sqlMax };

// A separator made of this one character joins without any separator.
inline constexpr QChar SQLNoSeparator = QChar(0);

class TRWSQL
{
public:
    virtual ~TRWSQL() = default;

    TDBMS DBMS() const { return FDBMS; }
    void SetDBMS(TDBMS pDBMS) { FDBMS = pDBMS; }
    // The texts and rules of the kind.
    const TSQLDialect &Dialect() const { return SQLDialect(FDBMS); }

    // Table + "." + field, both trimmed; the field alone for a blank table.
    QString SQLField(const QString &pTableName, const QString &pFieldName) const;
    // A text constant; the quote character inside it is doubled.
    QString SQLStaticText(const QString &pValue) const;
    QString SQLEmpty(const QString &pValue) const;
    QString SQLNotEmpty(const QString &pTableName, const QString &pFieldName) const;
    QString SQLIsNull(const QString &pTableName, const QString &pFieldName) const;
    QString SQLNotNull(const QString &pTableName, const QString &pFieldName) const;
    QString SQLNotEmptyOrNull(const QString &pTableName, const QString &pFieldName) const;
    QString SQLTrim(const QString &pValue) const;
    QString SQLRound(const QString &pValue, int pPrecision) const;
    QString SQLDay(const QString &pFieldName) const;
    QString SQLMonth(const QString &pFieldName) const;
    QString SQLYear(const QString &pFieldName) const;
    QString SQLDate(const QDate &pDate) const;
    QString SQLDate(int pDay, int pMonth, int pYear) const;
    // Entries in double quotes are constants, others expressions; an empty
    // separator means ", ".
    QString SQLConcat(const QStringList &pFieldList, const QString &pSeperator = QString(), bool pTrim = false) const;
    QString SQLNVL(const QString &pValue, const QString &pAltValue) const;
    // Empty for an empty expression or sqlNone.
    QString SQLAggregat(TSQLAggregat pAggregat, const QString &pValue) const;
    // Column + " LIKE " + the pattern as a text constant in single quotes.
    QString SQLLike(const QString &pTableName, const QString &pFieldName, const QVariant &pValue,
                    bool pPartialSearch) const;
    // A value as SQL text: numbers with "." (a double has at least one decimal),
    // dates as the kind's literal, texts as constants; empty for null.
    QString ValueToStr(const QVariant &pValue) const;

private:
    TDBMS FDBMS = dbUnknown;
};

// The text a string value stands for: surrounding double quotes are dropped.
QString SQLTextValue(const QString &pText);
// The LIKE pattern of a search value: "*" and "?" become "%" and "_"; a partial
// search is wrapped in "%"; a pattern without "%" gets one appended.
QString SQLLikePattern(const QVariant &pValue, bool pPartialSearch);

// The date literal of a kind; empty where the kind has none.
QString SQLDateValue(TDBMS pDBMS, const QDate &pDate);
// A date written in the user's date format (as "01.01.1900"), as literal.
QString SQLDateStrValue(TDBMS pDBMS, const QString &pDate);
// Table + "." + field; with pQuote a result containing a blank is put in
// single quotes.
QString SQLFieldName(const QString &pTableName, const QString &pFieldName, bool pQuote = false);
// The column holds a real date (after 01.01.1900).
QString SQLHasDate(TDBMS pDBMS, const QString &pTableName, const QString &pFieldName);
// The alias of a computed column (or a table in a FROM list) for a kind.
QString QuoteAlias(TDBMS pDBMS, const QString &pAlias);
// The statement of a dataset of the data-access layer; empty for anything else.
QString GetSQLText(const QObject *pDataset);
