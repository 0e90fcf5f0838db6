#pragma once

// Free functions on connections: database kind, column DDL, table lists and
// connection properties.

#include "RWDataAccess.h"
#include "RWSQLDialect.h"

#include <QString>
#include <QStringList>

// The kind of a DBMS name: trimmed, case-insensitive, whole-name equality;
// "MariaDB" counts as MySQL.
TDBMS GetDBMS(const QString &pDBMSName);
// dbUnknown without an open connection.
TDBMS GetDBMS(const TDAConnection *pConnection);
// The property "DBMS Name", else the provider name.
QString GetDBMSName(const TDAConnection *pConnection);

// Field type code of link columns: float on Access and Jet, integer on the servers
// and SQLite.
int GetConnectionLinkFieldType(const TDAConnection *pConnection);

// A column name as written in DDL for the kind; empty for a blank name.
QString QuoteFieldName(TDBMS pDBMS, const QString &pFieldName);

// The first of the candidate type names the provider offers (auto-unique when
// asked), as the provider spells it, with its size parameters in parentheses.
QString FindProviderType(const TDAConnection *pConnection, const QStringList &pTypeNames, int pFieldSize,
                         int pFieldDecimals, bool pAutoUnique = false);
// The provider's type for a field type code; empty when the code has none.
QString GetProviderTypeName(const TDAConnection *pConnection, int pFieldType, int pFieldSize, int pFieldDecimals,
                            bool pAutoIncSupported);
// The quoted column name and its type; empty when the type has no SQL type.
QString GetFieldTypeSQL(const TDAConnection *pConnection, const QString &pFieldName, int pFieldType, qint16 pFieldSize,
                        qint16 pFieldDecimals, bool pAutoIncSupported);

// Creates an empty database file; false when the file exists or cannot be made.
bool CreateDatabaseFile(const QString &pFileName);

QStringList GetTableNameList(const TDAConnection *pConnection);
QStringList GetTableNamesByType(const TDAConnection *pConnection, const QString &pTableType);
QStringList GetLinkedTableNames(const TDAConnection *pConnection);

QString GetProviderName(const TDAConnection *pConnection);
bool IsODBCProvider(const TDAConnection *pConnection);
QString GetDataSourceName(const TDAConnection *pConnection);
QString GetDriverName(const TDAConnection *pConnection);
QString GetDriverVersion(const TDAConnection *pConnection);
// 0 unless the connection is of kind dbMSJet.
double GetJetVersion(const TDAConnection *pConnection);

// The connection line of a .UDL file, password entry replaced; empty without one.
QString ReadUDLConnectionString(const QString &pFileName);
// The same for the bytes of a .UDL file already read.
QString UDLConnectionString(const QByteArray &pBytes);
// Replaces a non-blank "Jet OLEDB:Database Password" value by the stored password.
QString SetJetPassword(const QString &pConnectionString);
