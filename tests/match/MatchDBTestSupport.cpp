/*
 * Gives tests a SQLite connection of their own under the name "bare:" plus the file name, so it
 * sits beside the program's connection to the same file. The constructor registers and opens the
 * connection, and the destructor closes it and then removes it. Sql, Scalar and Rows each run one
 * statement on it.
 */
#include "MatchDBTestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>

TBareConnection::TBareConnection(const QString &pFileName) : FName(QStringLiteral("bare:") + pFileName)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    database.setDatabaseName(pFileName);
    database.open();
}

TBareConnection::~TBareConnection()
{
    // The handle returned by Database() is a temporary, so no copy of the connection is left when
    // removeDatabase runs.
    Database().close();
    QSqlDatabase::removeDatabase(FName);
}

QSqlDatabase TBareConnection::Database() const
{
    // Passing false looks the connection up without opening it again.
    return QSqlDatabase::database(FName, false);
}

bool TBareConnection::Sql(const QString &pStatement)
{
    QSqlQuery query(Database());
    return query.exec(pStatement);
}

QVariant TBareConnection::Scalar(const QString &pStatement)
{
    QSqlQuery query(Database());
    // Answers an invalid QVariant both when the statement fails and when it yields no row.
    return query.exec(pStatement) && query.next() ? query.value(0) : QVariant();
}

QStringList TBareConnection::Rows(const QString &pStatement)
{
    QSqlQuery query(Database());
    QStringList rows;
    query.exec(pStatement);
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
        rows << values.join(' ');
    }
    return rows;
}
