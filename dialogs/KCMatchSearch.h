#pragma once

// The SQL conditions of the match search: a typed text is a value, never SQL.

#include "RWSQL.h"

#include <QString>

// The LIKE pattern that finds the text anywhere: "%", "_", "[" and the escape
// character itself are escaped with "!"; "*" and "?" stay wildcards.
QString SearchLikePattern(const QString &pText);
// pExpression LIKE the pattern, with its ESCAPE clause, written for the database kind.
QString SearchLikeCondition(const TRWSQL &pSQL, const QString &pExpression, const QString &pText);
// The date column written in German form ("15.08.2019") contains the text. On
// SQLite, where dates are stored as ISO text, this compares the stored text with
// the places the typed digits can stand at, without converting every row; empty
// when no date can contain the text.
QString GermanDateCondition(const TRWSQL &pSQL, const QString &pColumn, const QString &pText);
