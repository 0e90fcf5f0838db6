#pragma once

// The embedded SQLite engine behind "Provider=SQLite;Data Source=<file>".

#include "RWDataAccess.h"

// Answers the SQLite provider for "Provider=SQLite" connection strings.
std::unique_ptr<IDAProvider> CreateSQLiteProvider(const TDAConnectionString &connectionString);
