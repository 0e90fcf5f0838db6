#pragma once

// Moves tags between the companion app's tag file and the program: loads a file's
// tags and period marks into a plain list, writes the open match's tags as a file.

#include "KCClasses.h"

#include <QList>
#include <QString>

class TKCMobileTag;
class TKCMobileTagListLo;
class TMatchHandler;

// Asks the user for the file; the answer is empty when the user cancels.
class IKickclockFileDialogs
{
public:
    virtual ~IKickclockFileDialogs() = default;
    // An existing file of type tl, txt, csv or any, starting in pFolder.
    virtual QString SelectOpenFile(const QString &pFolder) = 0;
    // A file of type tl; asks before an existing one is replaced.
    virtual QString SelectSaveFile(const QString &pFolder) = 0;
};

class TKickclockFileLo
{
public:
    // The dialogs are not owned; without them no file name is asked for.
    explicit TKickclockFileLo(IKickclockFileDialogs *pDialogs = nullptr);
    virtual ~TKickclockFileLo() = default;
    TKickclockFileLo(const TKickclockFileLo &) = delete;
    TKickclockFileLo &operator=(const TKickclockFileLo &) = delete;

    TMatchHandler *Match() const { return FMatch; }
    void SetMatch(TMatchHandler *pValue) { FMatch = pValue; }

protected:
    QString SelectOpenFile(const QString &pFolder) const;
    QString SelectSaveFile() const;
    // The tag's situation behind its category path in the tag tree.
    QString GetTagText(const TVideoTag *pTag) const;
    int GetTagCount() const;

private:
    TMatchHandler *FMatch = nullptr; // not owned
    IKickclockFileDialogs *FDialogs; // not owned
};

// A line of a tag file that brings no tag, and why.
struct TSkippedTagLine
{
    int Line = 0;
    QString Reason;

    bool operator==(const TSkippedTagLine &) const = default;
};

// Why a file tag is no tag: it has no usable time, or neither a team (1 or 2) nor
// a text. Empty when it is one.
QString TagFileTagProblem(const TKCMobileTag &pTag);

class TKickclockTaglistFile : public TKickclockFileLo
{
public:
    using TKickclockFileLo::TKickclockFileLo;

    // Appends the file's tags to pTags and sets pPeriods to its marks; asks for the
    // file when pFileName names none. Lines that bring no tag (TagFileTagProblem)
    // are left out and listed in vSkipped when given. False (nothing changed) for no
    // list, a cancelled dialog or an unreadable file.
    bool LoadFile(const QString &pFileName, TKCMobileTagListLo *pTags, TPeriodArray &pPeriods,
                  QList<TSkippedTagLine> *vSkipped = nullptr) const;
    // Writes the open match's tags and period marks (format V1); asks for the file
    // when pFileName is blank. Says how many texts had to be adjusted to the format. False without tags or for a
    // cancelled dialog. A write error throws ERWError and leaves an existing file as it was.
    bool SaveFile(const QString &pFileName) const;
};

// A file tag as it goes into a tag list: times in ms, the team number as in the
// file, the caption split into category path and situation. A tag before the first
// period of a file with period marks is at its video position.
struct TTagFileEntry
{
    int Position = TimeNotSet;
    int Kickclock = TimeNotSet;
    int PeriodTime = TimeNotSet;
    int Period = 0;
    int Team = 0;
    QString Category;
    QString Situation;
    QString Comment;
};

// pFilePeriods are the file's marks. Period 0 in a file with marks is a tag before
// the first period, its time a video position; without marks its time counts from
// kick-off, as does a period outside 1..5 or a negative period time. A negative time
// is no time.
TTagFileEntry ReadTagFileEntry(const TKCMobileTag &pTag, const TPeriodArray &pFilePeriods);
// Appends the entry's tag: at its video position, else by its period time, else by
// its time from kick-off.
TVideoTag *AddTagFileEntry(TVideoTagList &pTags, const TTagFileEntry &pEntry, const QVariant &pIDTeam);
