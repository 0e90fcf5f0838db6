/*
 * Turns stored setting text into an int or a Boolean, answering nothing for text that neither
 * reading accepts.
 */
#include "RWSettingText.h"

std::optional<int> IntFromSettingText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> BoolFromSettingText(const QString &text)
{
    // A number is tried first, so " 2 " reads true and "0" false before any word is compared.
    if (const auto number = IntFromSettingText(text))
        return *number != 0;
    const QString word = text.trimmed();
    if (word.compare("true", Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare("false", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}
