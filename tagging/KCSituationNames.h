#pragma once

#include <QString>
#include <QStringList>

// Replaces the list by every situation label of table Situationen, ascending;
// empty without the match database or when the table cannot be read.
void LoadSituationNames(QStringList &pStrings);

// Adds a label typed into a tag to table Situationen, so that the lists offer it
// from then on. Nothing happens for a blank label, one already listed (case does not
// count) or one longer than the column holds; false then. A database error raises.
bool AddSituationName(const QString &pName);
