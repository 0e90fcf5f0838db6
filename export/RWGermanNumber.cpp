#include "RWGermanNumber.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QLocale &German()
{
    static const QLocale german = [] {
        QLocale locale(QLocale::German, QLocale::Germany);
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }();
    return german;
}

// Most texts of a table are words; one character that no German number holds settles
// them without the full reader. Characters beyond ASCII are left to the reader.
bool MayBeInNumber(QChar pChar)
{
    const char16_t c = pChar.unicode();
    return c >= 0x80 || (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'
           || pChar.isSpace();
}

bool MayBeNumber(QStringView pText)
{
    return std::all_of(pText.begin(), pText.end(), MayBeInNumber);
}

} // namespace

std::optional<double> GermanNumber(const QString &pText)
{
    if (!MayBeNumber(pText))
        return std::nullopt;
    bool ok = false;
    const double value = German().toDouble(pText.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString GermanNumberText(double pValue)
{
    return German().toString(pValue, 'g', 15);
}
