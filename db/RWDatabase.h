#pragma once

// The database object the program holds for its whole run.

#include "RWDBLo.h"

class TRWDatabase : public TDBLo
{
public:
    using TDBLo::TDBLo;

    // Opens the connection with the user's login unless it is open already.
    bool Connect() override;
    // True when every declared column (neither calculated nor linked) is in the
    // table, or the table cannot be read; with pRepair the missing ones are added.
    bool CheckTableStructure(const QString &pTableName, bool pRepair) override;
};

// The database object on the data-access layer's connection.
class TRWDBAdo : public TRWDatabase
{
public:
    TRWDBAdo(QObject *AOwner, const QString &pDatabaseName);

    TDBConnectionAdo *AdoConnection() const { return static_cast<TDBConnectionAdo *>(DBConnection()); }

    bool InitDatabaseName() override;

protected:
    void DatabaseNameChanged() override;
};
