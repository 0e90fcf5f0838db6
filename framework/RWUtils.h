#pragma once

#include <QString>

// Trims both texts; joins them with the separator when both are non-empty,
// otherwise answers the non-empty one (or the empty text).
QString JoinNonEmpty(const QString &a, const QString &b, const QString &separator);

// A text is blank when nothing but white space is left after trimming.
bool IsBlank(const QString &text);

// Names and file names compare trimmed and without regard to case.
bool SameName(const QString &a, const QString &b);

// File names compare trimmed but with regard to case: Linux file systems tell them apart.
bool SameFileName(const QString &a, const QString &b);
