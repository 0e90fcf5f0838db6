#pragma once

// The database engines the program runs on, for tests that run on each of them:
// the embedded SQLite file and a MariaDB server reached through ODBC.

#include "KCDBTestSupport.h"
#include "RWDBTool.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <string>

enum class TTestEngine { SQLite, MariaDB };

std::string TestEngineName(const ::testing::TestParamInfo<TTestEngine> &info);

// The private MariaDB server of the test run: the one the run started (its folder
// in KC_MARIADB_DIR), else one started for this process and stopped at its end.
class TTestServer
{
public:
    // Empty when the server cannot be reached; Error() says why.
    static const TTestServer &Get();

    bool Available() const { return FError.isEmpty(); }
    QString Error() const { return FError; }
    QString Socket() const { return FSocket; }
    QString DriverName() const { return FDriverName; }
    // ODBC entries that reach the server, without a database.
    QString ServerEntries() const;

private:
    QString FError;
    QString FSocket;
    QString FDriverName;
};

// An empty database of the engine for one test, removed afterwards. On SQLite it
// is the program's own file; on MariaDB a database of its own on the test server,
// which a .DSN file beside the program points the program's start-up at.
class TEngineDatabase
{
public:
    TEngineDatabase(TTestEngine engine, const QString &programDir, const QString &databaseName);
    ~TEngineDatabase();
    TEngineDatabase(const TEngineDatabase &) = delete;
    TEngineDatabase &operator=(const TEngineDatabase &) = delete;

    TTestEngine Engine() const { return FEngine; }
    // The database's name on the server (MariaDB only).
    QString ServerDatabase() const { return FServerDatabase; }
    // A connection string of the data-access layer for the database.
    QString ConnectionString() const;
    // Runs statements on a bare connection of its own; fails the test on an error.
    void Exec(const QStringList &statements) const;
    // The first column of each row, as text.
    QStringList Column(const QString &sql) const;
    // The columns of the table that carry an index.
    QStringList IndexedColumns(const QString &tableName) const;

private:
    TTestEngine FEngine;
    QString FProgramDir;
    QString FDatabaseName;
    QString FServerDatabase; // MariaDB only
};

// The program's match database on one engine per test: a temporary program folder
// with settings and recorded messages, the database freed and removed afterwards.
class EngineTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    EngineTest();
    ~EngineTest() override;
    void TearDown() override;

    // The kind the program must see on the engine.
    TDBMS Kind() const;
    // The program's start-up on the engine.
    void Start();
    TDAConnection *Connection() const;

    TTempProgramDir FProgramDir;
    TKCSettings FSettings;
    TMessageRecorder FMessages;
    TProgressRecorder FProgress;
    std::unique_ptr<TEngineDatabase> FDatabase;
};
