#pragma once

// The SQL conditions of the match search: a typed text is a value bound to the
// statement, never SQL.

#include "RWQueryBuilderLo.h"

#include <QString>

// The LIKE pattern that finds the text anywhere: "%", "_", "[" and the escape
// character itself are escaped with "!"; "*" and "?" stay wildcards.
QString SearchLikePattern(const QString &pText);
// pExpression LIKE the pattern, bound to the builder's statement, with its ESCAPE clause.
QString SearchLikeCondition(TQueryBuilderLow &pBuilder, const QString &pExpression, const QString &pText);
// The date column written in German form ("15.08.2019") contains the text. On
// SQLite, where dates are stored as ISO text, this compares the stored text with
// the places the typed digits can stand at, without converting every row; empty
// when no date can contain the text.
QString GermanDateCondition(TQueryBuilderLow &pBuilder, const QString &pColumn, const QString &pText);
