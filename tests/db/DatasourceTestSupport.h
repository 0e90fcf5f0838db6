#pragma once

// A small match database for the dataset and query builder tests: Spiele,
// Tags and Teams with the links Spiele -> Tags (IDMatch) and Teams -> Tags
// (IDTeam), on a SQLite file in a temporary program folder or on a connection
// that only answers its kind.

#include "RWDatabase.h"
#include "RWDatasource.h"
#include "TestSupport.h"

#include <QVariant>

#include <memory>

enum {
    tidTestMatches = 6001,
    tidTestForeign = 6002, // its class is no dataset wrapper
    tidTestTags = 6003,
    tidTestTeams = 6004,
    tidTestUndefined = 6007, // registered without definition
};

// The match table deletes its tags with it, as the program's match table does.
class TTestMatchesDatasource : public TRWADODatasource
{
public:
    using TRWADODatasource::TRWADODatasource;

protected:
    void DoBeforeDelete() override;
};

// Tags whose deletion (by position) and editing a test can veto.
class TTestTagsDatasource : public TRWADODatasource
{
public:
    using TRWADODatasource::TRWADODatasource;
    static inline int VetoDeletePosition = -1;
    static inline bool VetoEdit = false;

protected:
    bool CanDelete() override { return GetInteger("Position") != VetoDeletePosition; }
    bool CanEdit() override { return !VetoEdit; }
};

class TTestDatabase : public TRWDBAdo
{
public:
    TTestDatabase(const QString &pDatabaseName, const QString &pConnectionString = QString());

protected:
    bool DefineTables() override;
    bool DefineLinks() override;
};

// The test database on a fresh SQLite file.
class TTestSQLiteDatabase
{
public:
    TTestSQLiteDatabase();
    ~TTestSQLiteDatabase();

    TTestDatabase *Database() const { return FDatabase; }
    // Runs a statement with a bare QSqlQuery and answers the first column of the first row.
    QVariant Scalar(const QString &pSQL) const;
    void Exec(const QString &pSQL) const;
    // Inserts a row with a bare statement and answers its ID.
    qlonglong Insert(const QString &pSQL) const;

    TTempProgramDir ProgramDir;

private:
    TTestDatabase *FDatabase = nullptr;
};

// The test database on a connection of the given DBMS name without an engine.
std::unique_ptr<TTestDatabase> CreateKindDatabase(const QString &pDBMSName);
