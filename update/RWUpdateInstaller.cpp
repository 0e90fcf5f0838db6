#include "RWUpdateInstaller.h"

#include "RWExceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TRWUpdateStaging::TRWUpdateStaging(const QString &pProgramDir) : FDir(pProgramDir + QStringLiteral("/.update-XXXXXX"))
{
}

QString TRWUpdateStaging::StagedFileName(int pIndex) const
{
    return FDir.filePath(QStringLiteral("new-%1").arg(pIndex));
}

QString TRWUpdateStaging::AsideFileName(int pIndex) const
{
    return FDir.filePath(QStringLiteral("old-%1").arg(pIndex));
}

QString BackupFileName(const QString &pProgramFile)
{
    const QFileInfo info(pProgramFile);
    const QDateTime modified = info.lastModified();
    const QString stamp = modified.isValid() ? modified.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("old");
    const QString extension = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    const QString name = info.fileName();
    return info.path() + '/' + name.left(name.size() - extension.size()) + '-' + stamp + extension;
}

TRWUpdateInstaller::TRWUpdateInstaller(const TRWUpdateStaging &pStaging, const QString &pProgramFile)
    : FStaging(pStaging), FProgramFile(QDir::cleanPath(pProgramFile))
{
}

void TRWUpdateInstaller::Install(const QList<TRWStagedFile> &pFiles)
{
    try {
        for (int i = 0; i < pFiles.size(); ++i)
            InstallFile(i, pFiles[i]);
    } catch (...) {
        Undo();
        throw;
    }
}

void TRWUpdateInstaller::InstallFile(int pIndex, const TRWStagedFile &pFile)
{
    const QString target = QDir::cleanPath(pFile.Target);
    CreateFolders(QFileInfo(target).path());
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        // The new file keeps the rights of the one it replaces (the program stays executable).
        QFile::setPermissions(pFile.Staged, QFile::permissions(target));
        if (target == FProgramFile) {
            const QString backup = BackupFileName(target);
            if (QFileInfo::exists(backup))
                Move(backup, FStaging.AsideFileName(pIndex));
            Move(target, backup);
        } else {
            Move(target, FStaging.AsideFileName(pIndex));
        }
    }
    Move(pFile.Staged, target);
}

void TRWUpdateInstaller::Move(const QString &pFrom, const QString &pTo)
{
    if (!QFile::rename(pFrom, pTo))
        throw ERWError(QStringLiteral("Die Datei %1 konnte nicht nach %2 verschoben werden").arg(pFrom, pTo));
    FMoves.append({pFrom, pTo});
}

void TRWUpdateInstaller::CreateFolders(const QString &pFolder)
{
    if (QFileInfo::exists(pFolder))
        return;
    CreateFolders(QFileInfo(pFolder).path());
    if (!QDir().mkdir(pFolder))
        throw ERWError(QStringLiteral("Der Ordner %1 konnte nicht angelegt werden").arg(pFolder));
    FCreatedFolders.append(pFolder);
}

void TRWUpdateInstaller::Undo()
{
    while (!FMoves.isEmpty()) {
        const TMove move = FMoves.takeLast();
        QFile::rename(move.To, move.From);
    }
    while (!FCreatedFolders.isEmpty())
        QDir().rmdir(FCreatedFolders.takeLast());
}
