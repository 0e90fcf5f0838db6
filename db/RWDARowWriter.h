#pragma once

// Writes single rows of one table back: INSERT, and UPDATE and DELETE by the
// ident column. Values are bound in their stored form.

#include "RWDataAccess.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <vector>

// Statement helpers that throw EDatabaseError with the engine's message, an
// empty line and the statement.
void PrepareOrThrow(QSqlQuery &query, const QString &sql);
void ExecOrThrow(QSqlQuery &query);

class TDARowWriter
{
public:
    struct TColumnValue
    {
        QString Name;
        TDAFieldType Type;
        QVariant Value;
    };

    TDARowWriter(TDAConnection &connection, const QString &tableName);

    // Answers the key the engine gave the new row.
    QVariant Insert(const QList<TColumnValue> &values);
    // Writes only the given columns. Throws when no row has the key any more.
    void Update(const QList<TColumnValue> &values, const TColumnValue &key);
    void Delete(const TColumnValue &key);
    // The keys of the rows whose column holds the value, read once without keeping
    // the rows.
    QList<qint64> Keys(const QString &keyName, const TColumnValue &column);

private:
    // The UPDATE of these columns by the key, built once per column list: rows
    // written one after another mostly change the same columns.
    struct TKeptUpdate
    {
        QStringList ColumnNames;
        QString SQL;
    };

    // Executes the kept statement, the key bound last; the caller reads what it
    // needs and calls finish().
    QSqlQuery &Run(const QString &sql, const QList<TColumnValue> &values, const TColumnValue *key = nullptr);
    void Bind(QSqlQuery &query, int index, const TColumnValue &column) const;
    QString UpdateStatement(const QList<TColumnValue> &values, const TColumnValue &key);
    QString Assignment(const TColumnValue &column) const;

    TDAConnection &FConnection;
    QString FTableName;
    std::vector<TKeptUpdate> FUpdateStatements;
};
