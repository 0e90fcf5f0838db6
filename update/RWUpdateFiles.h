#pragma once

// The files of one release and the rules a release must meet before anything of it
// is written: every file carries its SHA-256 hash, and every target is a file inside
// the program folder, named once, with the program file among them.

#include <QString>

#include <vector>

struct TRWUpdateFile
{
    QString Source; // below the update folder on the server
    QString Target; // below the program folder, "/" as delimiter
    QString Sha256;
    qint64 Size = -1;  // as the control file names it; -1: not named
    bool Done = false; // downloaded and verified
};

// The running program file: the program folder and the executable's file name.
QString ProgramFilePath();

// Why the target may not be written, or an empty text: absolute paths, ".." parts and
// links that lead out of the program folder are refused, and so is a folder.
QString CheckUpdateTarget(const QString &pProgramDir, const QString &pTarget);

// Whether the text is a SHA-256 hash in hexadecimal.
bool IsSha256Text(const QString &pText);

class TRWUpdateFileList
{
public:
    // Nothing when source or target is blank. One leading "\" of the target (the
    // Windows notation for "below the program folder") is removed, and "\" reads as
    // a path delimiter.
    TRWUpdateFile *AddItem(const QString &pSource, const QString &pTarget, const QString &pSha256 = {},
                           qint64 pSize = -1);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TRWUpdateFile &Items(int pIndex) { return FItems.at(static_cast<size_t>(pIndex)); }
    const TRWUpdateFile &Items(int pIndex) const { return FItems.at(static_cast<size_t>(pIndex)); }

    // The program folder, a delimiter and the item's target; empty out of range.
    QString BuildTargetFileName(int pIndex) const;
    // Why this release may not be installed, or an empty text.
    QString CheckRelease() const;

private:
    std::vector<TRWUpdateFile> FItems;
};
