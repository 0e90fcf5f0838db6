#pragma once

// Compares the tables registered with a database object against the database,
// creates the missing ones and adds missing columns to the others.

#include "RWDBLo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One registered table and what the check found out about it.
class TDBCheckItem
{
public:
    enum : int { stNotTested = 0, stExists = 1, stMissing = 2 };
    enum : int { fsNotTested = 0, fsComplete = 1, fsIncomplete = 2 };

    explicit TDBCheckItem(const QString &pTableName) : TableName(pTableName) {}

    QString TableName;
    int TableState = stNotTested;
    int FieldState = fsNotTested;

    bool TableExists() const { return TableState == stExists; }
    void SetTableExists(bool pValue) { TableState = pValue ? stExists : stMissing; }
    bool TableMissing() const { return TableState == stMissing; }
    void SetTableMissing(bool pValue) { SetTableExists(!pValue); }
    bool FieldsOK() const { return FieldState == fsComplete; }
    void SetFieldsOK(bool pValue) { FieldState = pValue ? fsComplete : fsIncomplete; }
};

class TDBCheckItemList
{
public:
    int Count() const { return int(FItems.size()); }
    TDBCheckItem *Items(int index) const { return FItems.at(size_t(index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    TDBCheckItem *Add(const QString &pTableName);
    // Trimmed names, compared without regard to case; nullptr when none matches.
    TDBCheckItem *ItemByName(const QString &pName) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TDBCheckItem>> FItems;
};

// Called with the table name after each table any of the three operations handled.
using TFNCallbackDBTableCheck = std::function<void(const QString &pTableName)>;

// Use: PerformCheck, and when it answers false, CreateMissingTables followed by
// CorrectInvalidTables.
class TRWDatabaseCheck : public QObject
{
public:
    explicit TRWDatabaseCheck(QObject *AOwner = nullptr, TDBLo *pDatabase = nullptr);

    TDBLo *Database() const { return FDatabase; }
    // A different database rebuilds Tables from its registered tables.
    void SetDatabase(TDBLo *pDatabase);

    // One item per registered table, sorted by table name.
    const TDBCheckItemList &Tables() const { return FTables; }
    // Filled by PerformCheck.
    const QStringList &TablesMissing() const { return FTablesMissing; }
    const QStringList &TablesInvalid() const { return FTablesInvalid; }

    TFNCallbackDBTableCheck CallbackFunc;

    // True when no table is missing and none lacks a column.
    bool PerformCheck();
    // Creates every table PerformCheck found missing; false when any of them
    // could not be created (the others are still attempted).
    bool CreateMissingTables();
    // Adds the missing columns of every table PerformCheck found incomplete;
    // false when any of them could not be repaired.
    bool CorrectInvalidTables();

private:
    void RebuildTables();
    void TableChecked(const QString &pTableName) const;

    QPointer<TDBLo> FDatabase;
    TDBCheckItemList FTables;
    QStringList FTablesMissing;
    QStringList FTablesInvalid;
};
