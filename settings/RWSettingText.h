#pragma once

#include <QString>
#include <optional>

// Stored settings are text (INI file, settings file); these read them the same way
// everywhere, whoever wrote them (this program, the Windows program or a hand edit).

// A whole number, blanks around it allowed; nothing for other text.
std::optional<int> IntFromSettingText(const QString &text);

// "1"/"0" as written here and by the Windows program; any other number counts as
// true when not 0, and "true"/"false" as other tools write them. Nothing otherwise.
std::optional<bool> BoolFromSettingText(const QString &text);
