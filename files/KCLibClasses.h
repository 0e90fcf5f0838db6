#pragma once

// The tag file of the companion recording app: one line per tag, optionally a
// line of period marks and a line with the format version.

#include "KCClasses.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>
#include <optional>

enum class TKCFileVersion : int {
    V1 = 0, // Time;PeriodTime;Period;Team;Text  (or Time;Team;Text)
    V2 = 1, // PeriodTime;Period;Team;Text
};

// One tag line. Times are milliseconds once read.
class TKCMobileTag
{
public:
    void Clear();

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &pValue) { FCaption = pValue; }
    int Time() const { return FTime; }
    void SetTime(int pValue) { FTime = pValue; }
    int PeriodTime() const { return FPeriodTime; }
    void SetPeriodTime(int pValue) { FPeriodTime = pValue; }
    int Period() const { return FPeriod; }
    void SetPeriod(int pValue) { FPeriod = pValue; }
    // 1 home team, 2 guest team, anything else none.
    int Team() const { return FTeam; }
    void SetTeam(int pValue) { FTeam = pValue; }
    const QString &Comment() const { return FComment; }
    void SetComment(const QString &pValue) { FComment = pValue; }
    // The line of the file it was read from, counting from 1; 0 when not read.
    int Line() const { return FLine; }
    void SetLine(int pValue) { FLine = pValue; }
    // Its line held a time in the fields its format gives: a number of seconds, not
    // negative, and for a period time a period 1..5. Words and blanks read as 0
    // elsewhere, so only this tells them from a real 0.
    bool HasTime() const { return FHasTime; }
    void SetHasTime(bool pValue) { FHasTime = pValue; }

private:
    QString FCaption;
    int FTime = TimeNotSet;
    int FPeriodTime = TimeNotSet;
    int FPeriod = 0;
    int FTeam = -1; // none
    QString FComment;
    int FLine = 0;
    bool FHasTime = true;
};

// The tags of a file in file order; owns them. A tag keeps its address while
// others are added.
class TKCMobileTagListLo
{
public:
    TKCMobileTag *AddItem(const QString &pCaption, const QString &pComment, int pTeam, int pTime, int pPeriodTime,
                          int pPeriod);
    int Count() const { return static_cast<int>(FItems.size()); }
    const TKCMobileTag *Items(int pIndex) const;
    TKCMobileTag *Items(int pIndex);
    void Clear();

private:
    std::deque<TKCMobileTag> FItems;
};

class TKCMobileFile
{
public:
    TKCMobileFile();
    TKCMobileFile(const TKCMobileFile &) = delete;
    TKCMobileFile &operator=(const TKCMobileFile &) = delete;

    // Format V2, no period marks, no tags.
    void Clear();
    void AddTag(int pPos, int pPeriodPos, int pPeriod, int pTeam, const QString &pText, const QString &pComment);
    void GetPeriods(TPeriodArray &vPeriods) const { vPeriods = FPeriods; }
    void SetPeriods(const TPeriodArray &pPeriods) { FPeriods = pPeriods; }

    // Replaces the content by the file's; false when it is missing or unreadable
    // (the previous content is gone then too). Never fails on its content.
    bool Load(const QString &pFilename);
    // The same for the bytes of a file already read.
    bool LoadBytes(const QByteArray &pBytes);
    // UTF-8 with byte-order mark, CR LF after every line. Does nothing for a blank
    // name or nothing to write; throws ERWError when the file cannot be written.
    void SaveEncoded(const QString &pFilename) const;
    // Captions and comments holding ";" or "|", which the format cannot carry: they
    // are written with "," and "/" instead.
    int AdjustedTextCount() const;
    // The same lines in Windows-1252; false for a blank name, nothing to write
    // or a write error.
    bool Save(const QString &pFilename) const;

    TKCFileVersion Version() const { return FVersion; }
    void SetVersion(TKCFileVersion pValue) { FVersion = pValue; }
    const TKCMobileTagListLo &Tags() const { return FTags; }
    TKCMobileTagListLo &Tags() { return FTags; }

private:
    static std::optional<QByteArray> ReadFileBytes(const QString &pFilename);
    void ParseLines(QStringView pText);
    void ParsePeriodLine(QStringView pFields);
    void ParseTagLine(QStringView pLine, int pLineNumber);
    QStringList BuildLines() const;
    QString GetVersionLine() const;
    QString GetPeriodsLine() const;
    QString FormatTagLine(const TKCMobileTag &pTag) const;

    TKCFileVersion FVersion = TKCFileVersion::V2;
    TPeriodArray FPeriods;
    TKCMobileTagListLo FTags;
};
