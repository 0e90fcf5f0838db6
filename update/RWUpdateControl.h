#pragma once

// The control file of the update server: an XML document whose root lists one
// "application" element per release, each with "name", "version", "date" and any
// number of "file" elements ("source", "target", "sha256", optionally "size").

#include "RWAppVersion.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QByteArray;
class QDomDocument;

// A control file is small; a larger answer is refused before it is read.
constexpr qint64 MaxControlFileSize = 1024 * 1024;

struct TRWUpdateFileEntry
{
    QString Source;   // below the update folder on the server
    QString Target;   // below the program folder, as the control file names it
    QString Sha256;   // hexadecimal; empty when the control file names none
    qint64 Size = -1; // bytes; -1 when the control file names no readable size
};

struct TRWUpdateRelease
{
    QString Version;
    TAppVersion UpdateInfo;
    QDateTime Date; // invalid when blank or unreadable
    QList<TRWUpdateFileEntry> Files;
};

// Day.month.year, optionally with a time, as written in German; invalid when blank or
// unreadable.
QDateTime ParseGermanDateTime(const QString &pText);

// The release for the application: of the "application" elements whose name matches
// (ignoring case) and that list at least one file with source and target, the one
// with the latest date; on equal dates the first. Nothing when none qualifies.
std::optional<TRWUpdateRelease> ChooseRelease(const QDomDocument &pControlFile, const QString &pApplicationName);

// The release for the application from the control file's bytes, as ChooseRelease.
// Throws ERWError when they are larger than MaxControlFileSize or no well-formed XML.
std::optional<TRWUpdateRelease> ReadControlFile(const QByteArray &pBytes, const QString &pApplicationName);
