/*
 * Installs staged files into the program folder. TRWUpdateStaging names a staging folder
 * ".update-" plus six characters inside the program folder, with a lock file in it. Plan turns the
 * staged files into ordered steps: missing folders, moving the old file aside or to a dated
 * backup, then moving the new file in. Install syncs the staged files, writes the steps to a
 * journal and runs them one by one, marking each as done. On failure it undoes them and keeps the
 * staging folder when the undo fails.
 */
#include "RWUpdateInstaller.h"

#include "RWExceptions.h"
#include "RWUpdateJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString StagingPrefix = QStringLiteral(".update-");

// A file renamed into place must be on disk before the journal says it may be.
void SyncToDisk(const QString &fileName)
{
    QFile file(fileName);
    // A failed open and a failed fsync both throw.
    if (!file.open(QIODevice::ReadOnly) || ::fsync(file.handle()) != 0)
        throw ERWError(
            QStringLiteral("Die Datei %1 kann nicht gesichert werden: %2").arg(fileName, file.errorString()));
}

// Run rights for whoever may read it.
void MakeRunnable(const QString &fileName)
{
    // For example, rw-r--r-- becomes rwxr-xr-x.
    QFileDevice::Permissions rights = QFile::permissions(fileName);
    for (const auto &[read, run] : {std::pair{QFileDevice::ReadOwner, QFileDevice::ExeOwner},
                                    std::pair{QFileDevice::ReadUser, QFileDevice::ExeUser},
                                    std::pair{QFileDevice::ReadGroup, QFileDevice::ExeGroup},
                                    std::pair{QFileDevice::ReadOther, QFileDevice::ExeOther}})
        if (rights.testFlag(read))
            rights |= run;
    QFile::setPermissions(fileName, rights);
}

// The missing folders above the path, outermost first.
QStringList MissingFolders(const QString &folder)
{
    QStringList missing;
    // With /opt/app present, /opt/app/a/b gives /opt/app/a and then /opt/app/a/b.
    for (QString path = folder; !PathIsThere(path); path = QFileInfo(path).path())
        missing.prepend(path);
    return missing;
}

} // namespace

TRWUpdateStaging::TRWUpdateStaging(const QString &pProgramDir)
    : FDir(pProgramDir + '/' + StagingPrefix + QStringLiteral("XXXXXX")),
      FLock(std::make_unique<QLockFile>(LockFileName(FDir.path())))
{
    // A start of the program meanwhile leaves a folder alone whose owner runs.
    if (FDir.isValid())
        FLock->tryLock(0);
}

QString TRWUpdateStaging::StagedFileName(int pIndex) const
{
    // The number is the file's index in the list that Plan receives, and it pairs with the "old-"
    // name of the same index.
    return FDir.filePath(QStringLiteral("new-%1").arg(pIndex));
}

QString TRWUpdateStaging::AsideFileName(int pIndex) const
{
    return FDir.filePath(QStringLiteral("old-%1").arg(pIndex));
}

QString TRWUpdateStaging::JournalFileName(const QString &pStagingDir)
{
    return pStagingDir + QStringLiteral("/journal");
}

QStringList TRWUpdateStaging::FoldersIn(const QString &pProgramDir)
{
    const QDir dir(pProgramDir);
    QStringList folders;
    // Hidden is needed because the names start with a dot. The six question marks match the length
    // of the template.
    for (const QString &name : dir.entryList({StagingPrefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden))
        folders.append(dir.filePath(name));
    return folders;
}

QString TRWUpdateStaging::LockFileName(const QString &pStagingDir)
{
    return pStagingDir + QStringLiteral("/lock");
}

QString BackupFileName(const QString &pProgramFile)
{
    const QFileInfo info(pProgramFile);
    const QDateTime modified = info.lastModified();
    // "tool.sh" becomes "tool-" plus the modification day plus ".sh", and "old" replaces the day
    // when none is readable.
    const QString stamp = modified.isValid() ? modified.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("old");
    const QString extension = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    const QString name = info.fileName();
    return info.path() + '/' + name.left(name.size() - extension.size()) + '-' + stamp + extension;
}

bool IsProgramFile(const QString &pFileName)
{
    QFile file(pFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Looks at the first four bytes for the ELF signature or a "#!" script line.
    const QByteArray start = file.read(4);
    return start
               == QByteArrayLiteral("\x7f"
                                    "ELF")
           || start.startsWith("#!");
}

TRWUpdateInstaller::TRWUpdateInstaller(TRWUpdateStaging &pStaging, const QString &pProgramFile)
    : FStaging(pStaging), FProgramFile(QDir::cleanPath(pProgramFile))
{
}

// Also gives each staged file the rights it will have.
QList<TRWUpdateStep> TRWUpdateInstaller::Plan(const QList<TRWStagedFile> &pFiles) const
{
    QList<TRWUpdateStep> steps;
    for (int i = 0; i < pFiles.size(); ++i) {
        const QString staged = pFiles[i].Staged;
        const QString target = QDir::cleanPath(pFiles[i].Target);
        for (const QString &folder : MissingFolders(QFileInfo(target).path())) {
            // Several files may share a folder, and it is created only once.
            const TRWUpdateStep step{TRWUpdateStepKind::Folder, {}, folder};
            if (!steps.contains(step))
                steps.append(step);
        }
        if (PathIsThere(target)) {
            // The new file keeps the rights of the one it replaces (the program stays executable).
            QFile::setPermissions(staged, QFile::permissions(target));
            if (target == FProgramFile) {
                const QString backup = BackupFileName(target);
                // An older backup of the same name is moved into the aside slot first, so the new
                // backup does not collide with it.
                if (PathIsThere(backup))
                    steps.append({TRWUpdateStepKind::Move, backup, FStaging.AsideFileName(i)});
                steps.append({TRWUpdateStepKind::Keep, target, backup});
            } else {
                steps.append({TRWUpdateStepKind::Keep, target, FStaging.AsideFileName(i)});
            }
        } else if (IsProgramFile(staged)) {
            MakeRunnable(staged);
        }
        steps.append({TRWUpdateStepKind::Move, staged, target});
    }
    return steps;
}

void TRWUpdateInstaller::Install(const QList<TRWStagedFile> &pFiles)
{
    // Planning runs first because it also changes rights on the staged files, which are then
    // synced.
    const QList<TRWUpdateStep> steps = Plan(pFiles);
    for (const TRWStagedFile &file : pFiles)
        SyncToDisk(file.Staged);
    TRWUpdateJournal journal(TRWUpdateStaging::JournalFileName(FStaging.Path()), QFileInfo(FStaging.Path()).path());
    journal.Begin(steps);
    try {
        for (int i = 0; i < steps.size(); ++i) {
            RunUpdateStep(steps[i]);
            // A step is recorded as done only after it has run.
            journal.StepDone(i);
            if (OnStepDone)
                OnStepDone(i, steps[i]);
        }
    } catch (const ERWError &e) {
        try {
            journal.UndoBegun();
        } catch (const ERWError &) {
            // The undo below goes by the file system; the journal only helps after a crash.
        }
        // When the undo succeeds, the original error propagates unchanged.
        if (UndoUpdateSteps(steps))
            throw;
        // The staging folder holds the old files and must survive so they can be recovered.
        FStaging.KeepOnDisk();
        throw ERWError(e.Message()
                       + QStringLiteral("\n\nDas Update konnte nicht rückgängig gemacht werden. Die "
                                        "bisherigen Dateien liegen in %1")
                             .arg(FStaging.Path()));
    }
}
