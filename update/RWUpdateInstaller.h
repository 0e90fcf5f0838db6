#pragma once

// Downloaded files wait in a hidden folder inside the program folder, so that moving
// them into place never crosses file systems, until all arrived and were verified.
// Then they move into place as one step: every replaced file is first kept (a hard
// link), so a target always holds its old or its new content, and a journal in the
// staging folder lets the next start complete or undo an installation a crash
// interrupted (RWUpdateRecovery.h).

#include "RWUpdateSteps.h"

#include <QList>
#include <QLockFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TRWUpdateStaging
{
public:
    explicit TRWUpdateStaging(const QString &pProgramDir);

    // False when the folder could not be created (the program folder is read-only).
    bool IsValid() const { return FDir.isValid(); }
    QString Path() const { return FDir.path(); }
    // Where the file of the release's index waits.
    QString StagedFileName(int pIndex) const;
    // Where a replaced file is kept until the installation is complete.
    QString AsideFileName(int pIndex) const;
    // The folder stays after this object: it holds the only copy of old files.
    void KeepOnDisk() { FDir.setAutoRemove(false); }

    // Staging folders of the program folder: ".update-" and six characters.
    static QStringList FoldersIn(const QString &pProgramDir);
    // The lock file a staging folder's owner holds while it lives.
    static QString LockFileName(const QString &pStagingDir);
    static QString JournalFileName(const QString &pStagingDir);

private:
    QTemporaryDir FDir; // removed with everything left in it
    std::unique_ptr<QLockFile> FLock;
};

// The program file's backup: its name without extension, "-", its modification date as
// yyyyMMdd ("old" when unreadable) and its extension, in the same folder.
QString BackupFileName(const QString &pProgramFile);

// Whether the file is a program: an ELF file or a script with "#!".
bool IsProgramFile(const QString &pFileName);

struct TRWStagedFile
{
    QString Staged;
    QString Target; // full path
};

class TRWUpdateInstaller
{
public:
    TRWUpdateInstaller(TRWUpdateStaging &pStaging, const QString &pProgramFile);

    // Moves every staged file to its target, creating missing folders. A replaced
    // program file is kept under its backup name; other replaced files are dropped
    // with the staging folder. A new file keeps its rights; a new program is made
    // runnable. Throws ERWError, with everything undone, when a step fails; when the
    // undo fails too, the staging folder stays with the old files and the message says so.
    void Install(const QList<TRWStagedFile> &pFiles);

    // Called after each step has run and is marked in the journal.
    std::function<void(int pIndex, const TRWUpdateStep &pStep)> OnStepDone;

private:
    QList<TRWUpdateStep> Plan(const QList<TRWStagedFile> &pFiles) const;

    TRWUpdateStaging &FStaging;
    QString FProgramFile;
};
