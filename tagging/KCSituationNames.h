#pragma once

#include <QStringList>

// Replaces the list by every situation label of table Situationen, ascending;
// empty without the match database or when the table cannot be read.
void LoadSituationNames(QStringList &pStrings);
