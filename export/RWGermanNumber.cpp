#include "RWGermanNumber.h"

#include <QLocale>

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

} // namespace

std::optional<double> GermanNumber(const QString &pText)
{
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
