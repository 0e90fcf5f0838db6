/*
 * Holds a version as three integers, compares them field by field in order, prints it without
 * trailing zero parts and parses text leniently; ProgramVersion builds the running version from
 * build constants.
 */
#include "RWAppVersion.h"

#include <QStringList>

#include <tuple>

TAppVersion TAppVersion::Create(int pMainVersion, int pSubVersion, int pBuild)
{
    return TAppVersion{pMainVersion, pSubVersion, pBuild};
}

int TAppVersion::Compare(const TAppVersion &pVersion1, const TAppVersion &pVersion2)
{
    const auto first = std::tie(pVersion1.MainVersion, pVersion1.SubVersion, pVersion1.Build);
    const auto second = std::tie(pVersion2.MainVersion, pVersion2.SubVersion, pVersion2.Build);
    if (first < second)
        return -1;
    return first == second ? 0 : 1;
}

QString TAppVersion::ToString(const TAppVersion &pVersion)
{
    QString text = QString::number(pVersion.MainVersion);
    // Trailing zero parts are dropped: 2.0.0 prints as 2, 2.1.0 as 2.1 and 2.0.3 as 2.0.3.
    if (pVersion.SubVersion > 0 || pVersion.Build > 0)
        text += '.' + QString::number(pVersion.SubVersion);
    if (pVersion.Build > 0)
        text += '.' + QString::number(pVersion.Build);
    return text;
}

TAppVersion TAppVersion::Parse(const QString &pText)
{
    const QStringList parts = pText.trimmed().split('.');
    int values[3] = {0, 0, 0};
    // Parts after the third are ignored and missing ones stay 0, so "7.2" parses as 7.2.0.
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        values[i] = parts[i].trimmed().toInt(); // 0 when it is no number
    return Create(values[0], values[1], values[2]);
}

TAppVersion ProgramVersion()
{
    return TAppVersion::Create(KC_VERSION_MAJOR, KC_VERSION_MINOR, KC_VERSION_PATCH);
}
