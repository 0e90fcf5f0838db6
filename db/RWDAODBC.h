#pragma once

// ODBC data sources (unixODBC through Qt's QODBC driver): the routes of a .DSN
// file, of "Provider=MSDASQL" and of plain ODBC connection strings, so that the
// program runs on a shared database server.

#include "RWDataAccess.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

using TODBCEntries = QList<QPair<QString, QString>>;

// Answers the ODBC provider for "FileDSN=<file>", "Provider=MSDASQL...",
// "DSN=..." and "Driver=..." connection strings.
std::unique_ptr<IDAProvider> CreateODBCProvider(const TDAConnectionString &connectionString);

// The ODBC entries a connection string stands for: the [ODBC] section of a .DSN
// file, a data source name with the "Extended Properties", or the string's own
// entries; user and password as UID and PWD. None when the string is not ODBC.
std::optional<TODBCEntries> ODBCEntries(const TDAConnectionString &connectionString);

// The entries as one ODBC connection string; values holding ";" are braced.
QString ODBCConnectionText(const TODBCEntries &entries);

// The entries of a .DSN file's [ODBC] section; empty when it cannot be read.
TODBCEntries ReadDSNFile(const QString &fileName);
