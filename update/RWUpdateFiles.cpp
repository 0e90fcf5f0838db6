/*
 * Decides whether the files of a release may be written into the program folder. CheckUpdateTarget
 * first refuses targets by their text, then resolves the nearest existing part of the path,
 * following links, and requires it to lie inside the canonical program folder. TRWUpdateFileList
 * stores entries with trimmed fields and "/" as delimiter. CheckRelease checks each entry's hash,
 * target and uniqueness in order and stops at the first problem, then requires the program file
 * among the targets.
 */
#include "RWUpdateFiles.h"

#include "RWProgram.h"
#include "RWUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

bool LooksAbsolute(const QString &target)
{
    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    // Absolute paths, "~" and drive letters such as "C:" are refused on every system.
    return QDir::isAbsolutePath(target) || target.startsWith('~') || driveLetter.match(target).hasMatch();
}

// The nearest part of the path that exists (or is a link, even a broken one).
QString NearestExisting(QString path)
{
    // With program folder /opt/app and only /opt/app/lib existing, "lib/new/x.so" climbs to
    // /opt/app/lib.
    while (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        const QString parent = QFileInfo(path).absolutePath();
        // Stops at the file system root, where the parent equals the path.
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

bool IsInside(const QString &canonicalPath, const QString &canonicalDir)
{
    // The added "/" keeps "/opt/app2" from counting as inside "/opt/app".
    return canonicalPath == canonicalDir || canonicalPath.startsWith(canonicalDir + '/');
}

} // namespace

QString ProgramFilePath()
{
    return ProgramDir() + '/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString CheckUpdateTarget(const QString &pProgramDir, const QString &pTarget)
{
    const QString outside = QStringLiteral("Das Ziel \"%1\" liegt nicht im Programmordner").arg(pTarget);
    // This text test runs first. AddItem has already turned "\" into "/", so ".." is found in
    // either notation.
    if (IsBlank(pTarget) || LooksAbsolute(pTarget) || pTarget.split('/').contains(QLatin1String("..")))
        return outside;
    const QString programDir = QFileInfo(pProgramDir).canonicalFilePath();
    const QString path = QDir::cleanPath(pProgramDir + '/' + pTarget);
    const QString reached = QFileInfo(NearestExisting(path)).canonicalFilePath();
    // A broken link has no canonical path and is refused. So is a program folder that does not
    // exist.
    if (programDir.isEmpty() || reached.isEmpty() || !IsInside(reached, programDir))
        return outside;
    if (QFileInfo(path).isDir())
        return QStringLiteral("Das Ziel \"%1\" ist ein Ordner").arg(pTarget);
    return {};
}

bool IsSha256Text(const QString &pText)
{
    // Exactly 64 hexadecimal digits, in either case.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(pText).hasMatch();
}

TRWUpdateFile *TRWUpdateFileList::AddItem(const QString &pSource, const QString &pTarget, const QString &pSha256,
                                          qint64 pSize)
{
    if (IsBlank(pSource) || IsBlank(pTarget))
        return nullptr;
    // For example, "\bin\tool" becomes "bin/tool".
    QString target = pTarget.trimmed();
    if (target.startsWith('\\'))
        target.remove(0, 1);
    target.replace('\\', '/');
    FItems.push_back(TRWUpdateFile{pSource.trimmed(), target, pSha256.trimmed(), pSize, false});
    // The pointer is invalidated by a later AddItem, because push_back may reallocate the vector.
    return &FItems.back();
}

QString TRWUpdateFileList::BuildTargetFileName(int pIndex) const
{
    if (pIndex < 0 || pIndex >= Count())
        return {};
    return ProgramDir() + '/' + Items(pIndex).Target;
}

QString TRWUpdateFileList::CheckRelease() const
{
    QSet<QString> targets;
    bool hasProgramFile = false;
    for (int i = 0; i < Count(); ++i) {
        const TRWUpdateFile &file = Items(i);
        if (!IsSha256Text(file.Sha256))
            return QStringLiteral("Für die Datei \"%1\" fehlt eine gültige Prüfsumme (sha256)").arg(file.Source);
        if (const QString problem = CheckUpdateTarget(ProgramDir(), file.Target); !problem.isEmpty())
            return problem;
        // Cleaned so that "a//b" and "a/b" count as one target.
        const QString target = QDir::cleanPath(BuildTargetFileName(i));
        if (targets.contains(target))
            return QStringLiteral("Das Ziel \"%1\" ist mehrfach genannt").arg(file.Target);
        targets.insert(target);
        // The program file counts only when a target resolves to exactly its path.
        hasProgramFile = hasProgramFile || target == QDir::cleanPath(ProgramFilePath());
    }
    if (!hasProgramFile)
        return QStringLiteral("Das Update enthält die Programmdatei nicht");
    return {};
}
