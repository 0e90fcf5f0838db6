#pragma once

// The database object's root: its connection, the registry of tables and links
// and the start-up sequence (user, connect, tables, links).

#include "RWDB.h"
#include "RWDBConnections.h"
#include "RWDBTableDef.h"
#include "RWDBTool.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDBLo;

// Makes the dataset wrapper that serves a table, owned by AOwner.
using TDBTableClass = std::function<QObject *(QObject *AOwner)>;

enum TDBLinkType { _Link_None = 0, _Link_1_N = 1, _Link_N_1 = 2 };

class TDBTableInfo
{
public:
    int TableID = -1;
    QString TableName;
    std::unique_ptr<TRWTableDef> TableDef;
    TDBTableClass TableClass;

    // The definition's public name when it has one, else the stored one.
    QString PublicName() const;
    void SetPublicName(const QString &name) { FPublicName = name; }

private:
    QString FPublicName;
};

class TDBTableInfoList
{
public:
    int Count() const { return int(FItems.size()); }
    TDBTableInfo *Items(int index) const { return FItems.at(size_t(index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    TDBTableInfo *Add(std::unique_ptr<TDBTableInfo> info);
    // The first entry with the ID.
    TDBTableInfo *Find(int pTableID) const;
    // The last entry whose name equals the trimmed name without regard to case.
    TDBTableInfo *Find(const QString &pTableName) const;

private:
    std::vector<std::unique_ptr<TDBTableInfo>> FItems;
};

// One direction of a link: index 1 is the own table, index 2 the other one.
class TDBLinkInfo
{
public:
    TDBLinkInfo(int pTableID1, const QString &pFieldName1, int pTableID2, const QString &pFieldName2,
                TDBLinkType pLinkType, const QString &pLinkName);

    int TableID(int pIndex) const { return pIndex == 1 ? FTableID[0] : FTableID[1]; }
    QString FieldName(int pIndex) const { return pIndex == 1 ? FFieldName[0] : FFieldName[1]; }
    TDBLinkType LinkType() const { return FLinkType; }
    QString LinkName() const { return FLinkName; }
    // The link of the opposite direction.
    TDBLinkInfo *ConnectedLinkInfo() const { return FConnectedLinkInfo; }
    void SetConnectedLinkInfo(TDBLinkInfo *info) { FConnectedLinkInfo = info; }

private:
    int FTableID[2];
    QString FFieldName[2];
    TDBLinkType FLinkType;
    QString FLinkName;
    TDBLinkInfo *FConnectedLinkInfo = nullptr;
};

class TDBLinkInfoList
{
public:
    int Count() const { return int(FItems.size()); }
    TDBLinkInfo *Items(int index) const { return FItems.at(size_t(index)).get(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    TDBLinkInfo *Add(std::unique_ptr<TDBLinkInfo> info);

private:
    std::vector<std::unique_ptr<TDBLinkInfo>> FItems;
};

class TDBBase : public QObject
{
public:
    explicit TDBBase(QObject *AOwner = nullptr);
    // Disconnects, then frees the table list and the connection.
    ~TDBBase() override;

    // Whether ident columns may be created as auto-increment columns.
    bool AutoIncSupported = false;

    TDBTableInfoList &TableInfoList() { return FTableInfoList; }
    const TDBTableInfoList &TableInfoList() const { return FTableInfoList; }
    TDBConnection *DBConnection() const { return FDBConnection.get(); }
    bool Connected() const { return FDBConnection && FDBConnection->Connected(); }
    TDBMS DBMS() const;

    // Registers a table with its definition (filled right away) and the class
    // of its dataset wrapper; the public name falls back to the table name.
    bool AddTable(int pTableID, const QString &pTableName, const TRWTableDefClass &pTableDef,
                  const QString &pPublicName = QString(), const TDBTableClass &pTableClass = {});
    int FindTableID(const QString &pTableName) const;
    TDBTableInfo *FindTableInfo(const QString &pTableName) const { return FTableInfoList.Find(pTableName); }
    TDBTableInfo *FindTableInfo(int pTableID) const { return FTableInfoList.Find(pTableID); }
    TDBTableInfo *GetTableInfo(int pTableID) const { return FTableInfoList.Find(pTableID); }
    QString GetTableName(int pTableID) const;

    // Creates a registered table with its columns and indices.
    bool TableCreate(const QString &pTableName);
    bool TableExists(const QString &pTableName);
    bool TableExists(int pTableID);
    bool TableDelete(const QString &pTableName);
    void Disconnect();

    // Hooks; the bases go on (true) and do nothing unless said otherwise.
    virtual bool InitDatabaseName() { return true; }
    // Calls the definition's DefineFields.
    virtual void DefineTableFields(TDBTableInfo &pTableInfo);
    virtual bool DefineTables() { return true; }
    // Compares a table with its definition; subclasses must provide it.
    virtual bool CheckTableStructure(const QString &pTableName, bool pRepair);
    // The dataset wrapper for a table without its own class; none in the base.
    virtual QObject *CreateDatasource(QObject *AOwner, TDBLo *pDatabase, int pTableID);
    virtual bool DefineLinks() { return true; }
    virtual bool Connect() { return true; }

protected:
    void SetDBConnection(std::unique_ptr<TDBConnection> connection) { FDBConnection = std::move(connection); }

private:
    std::unique_ptr<TDBConnection> FDBConnection;
    TDBTableInfoList FTableInfoList;
};

class TDBLo : public TDBBase
{
public:
    TDBLo(QObject *AOwner, const QString &pDatabaseName);

    // Constructs a database object and runs its start-up sequence, whose result
    // is ignored: later operations show what failed. Owned by its QObject parent.
    template <class TDatabase, class... TArgs>
    static TDatabase *Create(TArgs &&...args)
    {
        auto *database = new TDatabase(std::forward<TArgs>(args)...);
        database->Initialize();
        return database;
    }

    QString DatabaseName() const { return FDatabaseName; }
    // A different name reads the INI settings and runs DatabaseNameChanged.
    void SetDatabaseName(const QString &pDatabaseName);
    QString DefaultDatabaseName() const { return FDefaultDatabaseName; }
    QString ImagePath() const { return FImagePath; }
    TDBLinkInfoList &LinkInfoList() { return FLinkInfoList; }
    TDBUser *User() const { return FUser.get(); }
    // A different, non-empty user replaces (and frees) the old one.
    void SetUser(std::unique_ptr<TDBUser> pUser);

    // The start-up sequence; runs once and stops at the first step that fails.
    bool Initialize();

    // Registers a 1:N link from the master's ident column and its N:1 reverse.
    bool AddLink(int pMasterTableID, int pDetailTableID, const QString &pDetailFieldName = QString());
    // The first link between the tables whose columns match the non-empty names
    // and whose type matches unless pDBLinkType is _Link_None; nullptr when none.
    TDBLinkInfo *GetLinkInfo(int pMasterTableIdent, const QString &pMasterFieldName, int pDetailTableIdent,
                             TDBLinkType pDBLinkType = _Link_None) const;
    TDBLinkInfo *GetLinkInfo(int pMasterTableIdent, const QString &pMasterFieldName, int pDetailTableIdent,
                             const QString &pDetailFieldName, TDBLinkType pDBLinkType = _Link_None) const;
    // A detail link column takes the type of its master column; an auto-increment
    // master gives the link field type.
    void AdjustLinkFieldTypes();
    // Field objects for the columns of other tables the table's definition shows.
    bool JoinCreateFields(int pTableID, TDAQuery *pDataset, bool pCheckDispLen, bool pCreateSearchFields);
    // ImagePath from the section named after the database in the INI file.
    void ReadIniSettings();

protected:
    virtual bool CreateUser();
    virtual void DatabaseNameChanged() {}

private:
    QString FDatabaseName;
    QString FDefaultDatabaseName;
    QString FImagePath;
    TDBLinkInfoList FLinkInfoList;
    std::unique_ptr<TDBUser> FUser;
    bool FInitialized = false;
};
