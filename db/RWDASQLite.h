#pragma once

// The embedded SQLite engine behind "Provider=SQLite;Data Source=<file>".

#include "RWDataAccess.h"

// Answers the SQLite provider for "Provider=SQLite" connection strings.
std::unique_ptr<IDAProvider> CreateSQLiteProvider(const TDAConnectionString &connectionString);

// Text formats in which dates and times are stored.
inline constexpr const char *SQLiteDateFormat = "yyyy-MM-dd";
inline constexpr const char *SQLiteTimeFormat = "HH:mm:ss";
inline constexpr const char *SQLiteDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
