/*
 * Reads the update server's control file and picks one release for this application.
 * ReadControlFile checks the size, parses the bytes into a DOM and passes it to ChooseRelease.
 * ChooseRelease walks the root's direct children and collects the usable files of each matching
 * one through ReleaseFiles. It reads each date with ParseGermanDateTime and lets IsLater decide
 * whether a candidate replaces the release chosen so far.
 */
#include "RWUpdateControl.h"

#include "RWExceptions.h"
#include "RWUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLocale>

namespace {

// The text of the first child element of exactly that name; empty when missing.
QString ElementText(const QDomElement &parent, const QString &name)
{
    // The child's name must match exactly in case, unlike the element names tested by IsElement.
    return parent.firstChildElement(name).text().trimmed();
}

bool IsElement(const QDomElement &element, const char *name)
{
    // Tag names match ignoring case, so "File" and "FILE" also count.
    return element.tagName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QList<TRWUpdateFileEntry> ReleaseFiles(const QDomElement &application)
{
    QList<TRWUpdateFileEntry> files;
    for (QDomElement file = application.firstChildElement(); !file.isNull(); file = file.nextSiblingElement()) {
        if (!IsElement(file, "file"))
            continue;
        // Size stays -1 unless the text is a readable, non-negative number.
        TRWUpdateFileEntry entry{ElementText(file, "source"), ElementText(file, "target"), ElementText(file, "sha256")};
        bool readable = false;
        const qint64 size = ElementText(file, "size").toLongLong(&readable);
        if (readable && size >= 0)
            entry.Size = size;
        // An entry without a source or a target is dropped without any error.
        if (!IsBlank(entry.Source) && !IsBlank(entry.Target))
            files.append(entry);
    }
    return files;
}

// An unreadable date counts as the earliest of all.
bool IsLater(const QDateTime &candidate, const QDateTime &chosen)
{
    // An invalid candidate never wins. A valid one wins over an invalid choice, and an equal date
    // keeps the earlier choice.
    if (!candidate.isValid())
        return false;
    return !chosen.isValid() || candidate > chosen;
}

} // namespace

QDateTime ParseGermanDateTime(const QString &pText)
{
    const QString text = pText.simplified();
    if (text.isEmpty())
        return {};
    static const QLocale german(QLocale::German, QLocale::Germany);
    // The formats are tried from most to least detailed, so a text with day, month and year only
    // matches the third.
    for (const char *format : {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy"}) {
        const QDateTime value = german.toDateTime(text, QLatin1String(format));
        if (value.isValid())
            return value;
    }
    return {};
}

std::optional<TRWUpdateRelease> ChooseRelease(const QDomDocument &pControlFile, const QString &pApplicationName)
{
    std::optional<TRWUpdateRelease> chosen;
    const QDomElement root = pControlFile.documentElement();
    for (QDomElement app = root.firstChildElement(); !app.isNull(); app = app.nextSiblingElement()) {
        if (!IsElement(app, "application") || !SameName(ElementText(app, "name"), pApplicationName))
            continue;
        TRWUpdateRelease candidate;
        candidate.Files = ReleaseFiles(app);
        if (candidate.Files.isEmpty())
            continue;
        candidate.Date = ParseGermanDateTime(ElementText(app, "date"));
        // The first qualifying release is always taken, even with an unreadable date.
        if (chosen && !IsLater(candidate.Date, chosen->Date))
            continue;
        candidate.Version = ElementText(app, "version");
        // Only releases that are kept get their version parsed.
        candidate.UpdateInfo = TAppVersion::Parse(candidate.Version);
        chosen = candidate;
    }
    return chosen;
}

std::optional<TRWUpdateRelease> ReadControlFile(const QByteArray &pBytes, const QString &pApplicationName)
{
    // The size is checked before any parsing.
    if (pBytes.size() > MaxControlFileSize)
        throw ERWError(QStringLiteral("Die Steuerdatei des Updates ist größer als erlaubt (%1 statt höchstens %2 Byte)")
                           .arg(pBytes.size())
                           .arg(MaxControlFileSize));
    QDomDocument controlFile;
    QString error;
    int line = 0;
    if (!controlFile.setContent(pBytes, &error, &line))
        throw ERWError(
            QStringLiteral("Die Steuerdatei des Updates ist kein gültiges XML (Zeile %1: %2)").arg(line).arg(error));
    return ChooseRelease(controlFile, pApplicationName);
}
