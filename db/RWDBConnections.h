#pragma once

// The database object's connection: connection string, opening, statements and
// the DDL that creates, extends, indexes and drops tables.

#include "RWDAQuery.h"
#include "RWDBFieldInfo.h"
#include "RWDataAccess.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The .UDL file, else the .DSN file, named like the database beside the program,
// which leads the connection to another database; empty when there is neither.
QString RedirectFileName(const QString &pDatabaseName);

class TDBConnection
{
public:
    TDBConnection();
    virtual ~TDBConnection();
    TDBConnection(const TDBConnection &) = delete;
    TDBConnection &operator=(const TDBConnection &) = delete;

    // The platform connection, owned.
    TDAConnection *Connection() const { return FConnection.get(); }
    bool Connected() const { return FConnection && FConnection->Connected(); }

    virtual QString NormalizeTableName(const QString &pTableName) const { return pTableName; }
    virtual bool Connect(const QString &pUserName, const QString &pPassword);
    // A query bound to the connection, owned by AOwner; nullptr when impossible.
    virtual TDAQuery *CreateDataset(QObject *AOwner);
    virtual QStringList GetTableNames();
    virtual bool PrepareDataset(TDAQuery *pDataset);
    virtual bool TableAddFields(const QString &pTableName, const TDBFieldInfoList &pFields,
                                const QString &pIdentFieldName, bool pAutoIncSupported);
    virtual bool TableCreate(const QString &pTableName, const TDBFieldInfoList &pFields, const QString &pIdentFieldName,
                             bool pAutoIncSupported);
    virtual bool TableCreateIndices(const QString &pTableName, const TDBFieldInfoList &pFields);
    virtual bool TableExists(const QString &pTableName);
    virtual bool TableDelete(const QString &pTableName);

    void Disconnect();
    bool ExecSQL(const QString &pStatement) { return DoExecSQL(pStatement); }

protected:
    virtual bool DoExecSQL(const QString &pStatement);

    std::unique_ptr<TDAConnection> FConnection;
};

class TDBConnectionAdo : public TDBConnection
{
public:
    TDBConnectionAdo();

    // At most one of the two is in use: a non-blank value clears the other.
    QString ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString &value);
    QString DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &value);

    // The connection string by the rules: the given string; else a .UDL file, a
    // .DSN file, the .db file beside the program, or an ODBC data source named
    // like the database.
    QString BuildConnectionString() const;
    // The column definitions of the fields, joined with ", "; empty when a field
    // has no SQL type or every field is calculated.
    QString BuildFieldList(const TDBFieldInfoList &pFields, const QString &pIdentFieldName,
                           bool pAutoIncSupported) const;

    bool Connect(const QString &pUserName, const QString &pPassword) override;
    TDAQuery *CreateDataset(QObject *AOwner) override;
    QStringList GetTableNames() override;
    bool PrepareDataset(TDAQuery *pDataset) override;
    bool TableAddFields(const QString &pTableName, const TDBFieldInfoList &pFields, const QString &pIdentFieldName,
                        bool pAutoIncSupported) override;
    bool TableCreate(const QString &pTableName, const TDBFieldInfoList &pFields, const QString &pIdentFieldName,
                     bool pAutoIncSupported) override;
    bool TableCreateIndices(const QString &pTableName, const TDBFieldInfoList &pFields) override;
    bool TableExists(const QString &pTableName) override;

protected:
    // A failing statement shows the engine's message and the statement, and gives false.
    bool DoExecSQL(const QString &pStatement) override;

private:
    QStringList ColumnDefinitions(const TDBFieldInfoList &pFields, const QString &pIdentFieldName,
                                  bool pAutoIncSupported) const;

    QString FConnectionString;
    QString FDatabaseName;
};
