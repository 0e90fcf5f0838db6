#pragma once

// Numbers in cell texts follow German notation ("3,5", "1.234,5") whatever the
// machine's locale is, since the program speaks German.

#include <QString>

#include <optional>

// The number a text holds, or none ("Berlin", "12a", empty, infinite).
std::optional<double> GermanNumber(const QString &pText);

// A number as the German interface shows it ("3,5").
QString GermanNumberText(double pValue);
