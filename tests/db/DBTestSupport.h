#pragma once

#include "RWDataAccess.h"
#include "TestSupport.h"

#include <QString>

// An empty SQLite database in a temporary program folder, opened through the
// data-access layer.
class TTempDatabase
{
public:
    explicit TTempDatabase(const QString &fileName = QStringLiteral("test.db"));

    QString FileName() const { return FFileName; }
    QString ConnectionString() const { return QStringLiteral("Provider=SQLite;Data Source=") + FFileName; }
    TDAConnection &Connection() { return FConnection; }
    // Runs statements one after the other; fails the test on an error.
    void Exec(const QStringList &statements);
    // The first column of the first row, read with a bare QSqlQuery.
    QVariant Scalar(const QString &sql);

    TTempProgramDir ProgramDir;

private:
    QString FFileName;
    TDAConnection FConnection;
};

// Connection strings "Provider=KCFake;DBMS=<name>" open a provider that answers
// the DBMS name and a provider-types rowset like the real engine of that name
// ("MS Jet", "Microsoft SQL Server", "MySQL") without a database behind it.
QString FakeConnectionString(const QString &dbmsName);
