#include "RWDARowWriter.h"

#include <QSqlError>

namespace {

[[noreturn]] void ThrowStatementError(const QSqlQuery &query, const QString &sql)
{
    throw EDatabaseError(StatementErrorText(query.lastError(), sql));
}

} // namespace

void PrepareOrThrow(QSqlQuery &query, const QString &sql)
{
    if (!query.prepare(sql))
        ThrowStatementError(query, sql);
}

void ExecOrThrow(QSqlQuery &query)
{
    if (!query.exec())
        ThrowStatementError(query, query.lastQuery());
}

TDARowWriter::TDARowWriter(TDAConnection &connection, const QString &tableName)
    : FConnection(connection), FTableName(tableName)
{
}

QSqlQuery &TDARowWriter::Run(const QString &sql, const QList<TColumnValue> &values)
{
    QSqlQuery &query = FConnection.PreparedStatement(sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, FConnection.StoredValue(values[i].Type, values[i].Value));
    ExecOrThrow(query);
    return query;
}

QString TDARowWriter::Assignment(const TColumnValue &column) const
{
    return FConnection.QuoteIdentifier(column.Name) + QStringLiteral("=?");
}

QVariant TDARowWriter::Insert(const QList<TColumnValue> &values)
{
    QStringList names;
    for (const TColumnValue &column : values)
        names.append(FConnection.QuoteIdentifier(column.Name));
    const QString sql = values.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(FTableName)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(FTableName, names.join(QStringLiteral(", ")),
                                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    QSqlQuery &query = Run(sql, values);
    const QVariant newKey = query.lastInsertId();
    query.finish();
    return newKey;
}

void TDARowWriter::Update(const QList<TColumnValue> &values, const TColumnValue &key)
{
    QStringList assignments;
    for (const TColumnValue &column : values)
        assignments.append(Assignment(column));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(FTableName, assignments.join(QStringLiteral(", ")), Assignment(key));
    QSqlQuery &query = Run(sql, values + QList<TColumnValue>{key});
    const int affected = query.numRowsAffected();
    query.finish();
    if (affected == 0)
        throw EDatabaseError(QStringLiteral("Der Datensatz wurde nicht gefunden; er wurde inzwischen gelöscht"));
}

void TDARowWriter::Delete(const TColumnValue &key)
{
    Run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(FTableName, Assignment(key)), {key}).finish();
}
