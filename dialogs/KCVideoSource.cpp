/*
 * Decides how a chosen video path is stored and builds file-dialog filter strings from a
 * "description|patterns" filter. FilterEntries takes the parts in pairs, FilterEntry writes each
 * pair as "Description (pat pat)", and the public functions join or pick from those entries.
 */
#include "KCVideoSource.h"

#include "RWUtils.h"

#include <QDir>
#include <QStringList>

namespace {

// "*.*" means every file; on Linux a name need not have a dot.
QString FilterEntry(const QString &pDescription, const QString &pPatterns)
{
    QStringList patterns;
    for (const QString &pattern : pPatterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        patterns.append(pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : pattern.trimmed());
    return pDescription.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList FilterEntries(const QString &pFilter)
{
    const QStringList parts = pFilter.trimmed().split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken in pairs, so a trailing description without patterns is dropped: "A|*.x|B"
    // yields only "A (*.x)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append(FilterEntry(parts[i], parts[i + 1]));
    return entries;
}

} // namespace

QString StoredVideoName(const QString &pChosenPath, const QString &pVideoPath)
{
    const QString chosen = QDir::cleanPath(QDir::fromNativeSeparators(pChosenPath.trimmed()));
    if (IsBlank(pVideoPath))
        return chosen;
    // Example: folder "/v" with chosen "/v/m/a.mp4" gives "m/a.mp4". Chosen "/w/a.mp4" gives
    // "../w/a.mp4", which is rejected, so the absolute path is kept. The folder itself gives "."
    // and is kept absolute too.
    const QString relative = QDir(QDir::cleanPath(pVideoPath)).relativeFilePath(chosen);
    const bool inside = !relative.isEmpty() && relative != QLatin1String(".")
                        && !relative.startsWith(QLatin1String("../")) && relative != QLatin1String("..")
                        && !QDir::isAbsolutePath(relative);
    return inside ? relative : chosen;
}

QString VideoFileFilter(const QString &pVideoFilter)
{
    // The all-files entry is placed before every entry of the player's filter.
    QStringList entries = FilterEntries(QStringLiteral("Alle Dateien|*.*"));
    entries.append(FilterEntries(pVideoFilter));
    return entries.join(QStringLiteral(";;"));
}

QString VideoFileSelectedFilter(const QString &pVideoFilter)
{
    const QStringList entries = FilterEntries(pVideoFilter);
    return entries.isEmpty() ? QString() : entries.first();
}
