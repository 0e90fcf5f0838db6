#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// A connection of its own to a database file, behind the program's back: what the
// program really stored is read here, and faults are planted here.
class TBareConnection
{
public:
    explicit TBareConnection(const QString &pFileName);
    ~TBareConnection();
    TBareConnection(const TBareConnection &) = delete;
    TBareConnection &operator=(const TBareConnection &) = delete;

    bool Sql(const QString &pStatement);
    // The first value of the first row; invalid when there is none.
    QVariant Scalar(const QString &pStatement);
    // One text per row, its values joined by blanks, "NULL" for Null.
    QStringList Rows(const QString &pStatement);

private:
    QSqlDatabase Database() const;

    QString FName;
};
