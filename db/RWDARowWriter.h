#pragma once

// Writes single rows of one table back: INSERT, and UPDATE and DELETE by the
// ident column. Values are bound in their stored form.

#include "RWDataAccess.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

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
    // Throws when no row has the key any more.
    void Update(const QList<TColumnValue> &values, const TColumnValue &key);
    void Delete(const TColumnValue &key);

private:
    // Executes the kept statement; the caller reads what it needs and calls finish().
    QSqlQuery &Run(const QString &sql, const QList<TColumnValue> &values);
    QString Assignment(const TColumnValue &column) const;

    TDAConnection &FConnection;
    QString FTableName;
};
