#pragma once

#include <QString>

// An INI file read and written the way the Windows program reads and writes it:
// section and key names compare without regard to case, values are trimmed and lose
// enclosing quotes, Booleans are written as 1 and 0. Lines it does not touch (comments,
// other sections, the file's line breaks) stay as they are. Nothing is cached: every
// call goes to the file, so a change made through another object is seen at once.
class TRWIniFile
{
public:
    explicit TRWIniFile(const QString &pFileName);

    QString FileName() const { return FFileName; }

    // The default when the file, the section or the key is missing.
    QString ReadString(const QString &pSection, const QString &pIdent, const QString &pDefault) const;
    // The default also when the stored text is no number (or no Boolean).
    int ReadInteger(const QString &pSection, const QString &pIdent, int pDefault) const;
    bool ReadBool(const QString &pSection, const QString &pIdent, bool pDefault) const;

    // False when the file cannot be written, or when a name or value would break the
    // file's structure (a line break, a "=" in a key, a "]" in a section name); the
    // file then stays as it was.
    bool WriteString(const QString &pSection, const QString &pIdent, const QString &pValue);
    bool WriteInteger(const QString &pSection, const QString &pIdent, int pValue);
    bool WriteBool(const QString &pSection, const QString &pIdent, bool pValue);

private:
    QString FFileName;
};
