/*
 * Writes single rows of one table and reads idents from it, each through a statement the
 * connection keeps prepared per SQL text. Insert lets the connection build the statement and
 * return the new key, Update reuses one UPDATE text per list of column names, Delete and Keys
 * compare the given column with `=?`. Run binds the values by position and then the key, if any,
 * as the last placeholder. Bind leaves a value alone when the same one is bound already.
 */
#include "RWDARowWriter.h"

#include <QSqlError>

#include <algorithm>

namespace {

[[noreturn]] void ThrowStatementError(const QSqlQuery &query, const QString &sql)
{
    throw EDatabaseError(StatementErrorText(query.lastError(), sql));
}

// True when binding the value would bind exactly what is bound already; only
// numbers and texts are trusted to compare that strictly.
bool SameBinding(const QVariant &bound, const QVariant &value)
{
    // Values of different types never count as the same binding, so an Int 5 after a LongLong 5 is
    // bound again.
    if (bound.typeId() != value.typeId())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return bound == value;
    case QMetaType::QString: {
        const QString &boundText = *static_cast<const QString *>(bound.constData());
        const QString &text = *static_cast<const QString *>(value.constData());
        // A QString comparison treats a null text and an empty one as equal, so the null check
        // keeps a bound NULL from being reused for an empty text.
        return boundText.isNull() == text.isNull() && boundText == text;
    }
    // Dates, doubles, byte arrays and all other types are always bound again.
    default:
        return false;
    }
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

QSqlQuery &TDARowWriter::Run(const QString &sql, const QList<TColumnValue> &values, const TColumnValue *key)
{
    QSqlQuery &query = FConnection.PreparedStatement(sql);
    for (int i = 0; i < values.size(); ++i)
        Bind(query, i, values[i]);
    // The key goes to position values.size(), the placeholder that comes after all the SET
    // placeholders in the WHERE of the UPDATE.
    if (key)
        Bind(query, int(values.size()), *key);
    ExecOrThrow(query);
    return query;
}

void TDARowWriter::Bind(QSqlQuery &query, int index, const TColumnValue &column) const
{
    // The kept statement still holds the values of its last run, and rows written
    // one after another repeat many of them; binding is costly in Qt SQL.
    const QVariant value = FConnection.StoredValue(column.Type, column.Value);
    if (!SameBinding(query.boundValue(index), value))
        query.bindValue(index, value);
}

QString TDARowWriter::UpdateStatement(const QList<TColumnValue> &values, const TColumnValue &key)
{
    const auto sameColumns = [&values, &key](const TKeptUpdate &kept) {
        // A kept entry lists the value columns followed by the key; values a, b with key id match
        // the names a, b, id, a size of 2 + 1.
        return kept.ColumnNames.size() == values.size() + 1 && kept.ColumnNames.last() == key.Name
               && std::equal(values.cbegin(), values.cend(), kept.ColumnNames.cbegin(),
                             [](const TColumnValue &column, const QString &name) { return column.Name == name; });
    };
    const auto found = std::find_if(FUpdateStatements.cbegin(), FUpdateStatements.cend(), sameColumns);
    if (found != FUpdateStatements.cend())
        return found->SQL;
    QStringList columnNames;
    QStringList assignments;
    for (const TColumnValue &column : values) {
        columnNames.append(column.Name);
        assignments.append(Assignment(column));
    }
    columnNames.append(key.Name);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(FTableName, assignments.join(QStringLiteral(", ")), Assignment(key));
    // The new text is kept, so the next update of the same columns in the same order finds it and
    // keeps its prepared statement.
    return FUpdateStatements.emplace_back(TKeptUpdate{columnNames, sql}).SQL;
}

QString TDARowWriter::Assignment(const TColumnValue &column) const
{
    return FConnection.QuoteIdentifier(column.Name) + QStringLiteral("=?");
}

QVariant TDARowWriter::Insert(const QList<TColumnValue> &values)
{
    QStringList columnNames;
    columnNames.reserve(values.size());
    for (const TColumnValue &column : values)
        columnNames.append(column.Name);
    QSqlQuery &query = Run(FConnection.InsertStatement(FTableName, columnNames), values);
    const QVariant newKey = FConnection.NewKey(query);
    // The new key is read before finish() releases the result of the kept statement.
    query.finish();
    return newKey;
}

void TDARowWriter::Update(const QList<TColumnValue> &values, const TColumnValue &key)
{
    QSqlQuery &query = Run(UpdateStatement(values, key), values, &key);
    const int affected = query.numRowsAffected();
    query.finish();
    // Zero affected rows means no row holds the key any longer.
    if (affected == 0)
        throw EDatabaseError(QStringLiteral("Der Datensatz wurde nicht gefunden; er wurde inzwischen gelöscht"));
}

void TDARowWriter::Delete(const TColumnValue &key)
{
    // The key is the only bound value, filling the single placeholder of the WHERE.
    Run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(FTableName, Assignment(key)), {key}).finish();
}

QList<qint64> TDARowWriter::Keys(const QString &keyName, const TColumnValue &column)
{
    // The compared value is converted by StoredValue with the column's type, as it is for written
    // values.
    return FConnection.IntegerColumn(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                          .arg(FConnection.QuoteIdentifier(keyName), FTableName, Assignment(column)),
                                      FConnection.StoredValue(column.Type, column.Value));
}
