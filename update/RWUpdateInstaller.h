#pragma once

// Downloaded files wait in a hidden folder inside the program folder, so that moving
// them into place never crosses file systems, until all arrived and were verified.
// Then they move into place as one step: any failure undoes every move made, and the
// installation is exactly as it was.

#include <QList>
#include <QString>
#include <QTemporaryDir>

class TRWUpdateStaging
{
public:
    explicit TRWUpdateStaging(const QString &pProgramDir);

    // False when the folder could not be created (the program folder is read-only).
    bool IsValid() const { return FDir.isValid(); }
    // Where the file of the release's index waits.
    QString StagedFileName(int pIndex) const;
    // Where a replaced file waits until the installation is complete.
    QString AsideFileName(int pIndex) const;

private:
    QTemporaryDir FDir; // removed with everything left in it
};

// The program file's backup: its name without extension, "-", its modification date as
// yyyyMMdd ("old" when unreadable) and its extension, in the same folder.
QString BackupFileName(const QString &pProgramFile);

struct TRWStagedFile
{
    QString Staged;
    QString Target; // full path
};

class TRWUpdateInstaller
{
public:
    TRWUpdateInstaller(const TRWUpdateStaging &pStaging, const QString &pProgramFile);

    // Moves every staged file to its target, creating missing folders. A replaced
    // program file is kept under its backup name; other replaced files are dropped
    // with the staging folder. Throws ERWError, with everything undone, when a move fails.
    void Install(const QList<TRWStagedFile> &pFiles);

private:
    void InstallFile(int pIndex, const TRWStagedFile &pFile);
    void Move(const QString &pFrom, const QString &pTo);
    void CreateFolders(const QString &pFolder);
    void Undo();

    struct TMove
    {
        QString From;
        QString To;
    };

    const TRWUpdateStaging &FStaging;
    QString FProgramFile;
    QList<TMove> FMoves; // done so far
    QStringList FCreatedFolders;
};
