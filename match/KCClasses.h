#pragma once

// The match record, its period marks, the match clock and the video tags.
// The clock functions run on every player tick: they allocate nothing but
// their result text.

#include "KCConst.h"
#include "RWDAChangeMark.h"

#include <QDate>
#include <QFlags>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

struct TPeriodTimes
{
    int StartPosition = TimeNotSet;
    int EndPosition = TimeNotSet;

    bool operator==(const TPeriodTimes &) const = default;
};

// Marks of periods 1..5 on the video, indexed by period number; a plain value.
struct TPeriodArray
{
    std::array<TPeriodTimes, PeriodCount> Items;

    TPeriodTimes &operator[](int pPeriod);
    const TPeriodTimes &operator[](int pPeriod) const;
    bool operator==(const TPeriodArray &) const = default;
};

// Record keys: Null means none; two keys are equal only when both are set
// and hold the same number.
bool SameKey(const QVariant &a, const QVariant &b);

// --- Match clock ---------------------------------------------------------

// Set start of a period; an unmarked second half starts 1 ms after the first ends.
// -1 for a period number outside 1..5.
int PeriodStart(int pPeriod, const TPeriodArray &pPeriods);
// Last video position that still belongs to the period; OpenPeriodEnd when
// nothing ends it. -1 for a period number outside 1..5.
int PeriodEnd(int pPeriod, const TPeriodArray &pPeriods);
// Period 1..5 holding the position (the lower number where ranges overlap), 0 for none.
int PeriodOfPosition(int pPosition, const TPeriodArray &pPeriods);
// Nominal match time played before the period starts.
int PeriodOffsetMinutes(int pPeriod);
int PeriodOffsetSeconds(int pPeriod);

// Match clock "mm:ss" of a video position; empty when it lies in no period.
QString PositionToKickclockStr(int pPosition, const TPeriodArray &pPeriods);
// "mm:ss" of a number of seconds (minutes may have more digits).
QString KickclockToStr(int pSeconds);
// "mm:ss" of milliseconds; "---:--" when negative.
QString MsToMinSecStr(int pMs);
// "h:mm:ss" of milliseconds; "--:--:--" when negative.
QString PositionToStr(int pMs);
// "1. Halbzeit", "2. HZ", "1. Verlängerung", "3. Verl." ...; empty below 1.
QString PeriodName(int pPeriod, bool pShort);

// Negative seconds count as 0.
void SplitMinSec(int pSeconds, int &vMinutes, int &vSeconds);
void SplitHourMinSec(int pSeconds, int &vHours, int &vMinutes, int &vSeconds);

void ClearPeriods(TPeriodArray &vPeriods);
bool PeriodsEmpty(const TPeriodArray &pPeriods);

// --- Seasons: 1 July to 30 June ------------------------------------------

QDate SeasonStartDate(int pYear);
QDate SeasonEndDate(int pYear);
// 0 for a null date.
int SeasonStartYear(const QDate &pDate);
int SeasonEndYear(const QDate &pDate);

// --- Match ---------------------------------------------------------------

class TMatch
{
public:
    // The member initialisers hold the values of a cleared match.
    TMatch() = default;

    void Clear();
    // Video position where the period starts: its mark, else estimated from the
    // nearest earlier mark plus the nominal lengths; -1 outside 1..5.
    int CalcPeriodStart(int pPeriod) const;
    // "h:g" of the final and the half-time score; empty when neither side has one.
    QString ResultToStr() const;
    QString InterimResultToStr() const;

    const QVariant &ID() const { return FID; }
    void SetID(const QVariant &pValue) { FID = pValue; }
    const QDate &Date() const { return FDate; }
    void SetDate(const QDate &pValue) { FDate = pValue; }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &pValue) { FFileName = pValue; }
    int VideoType() const { return FVideoType; }
    void SetVideoType(int pValue) { FVideoType = pValue; }
    const QString &HomeTeam() const { return FHomeTeam; }
    void SetHomeTeam(const QString &pValue) { FHomeTeam = pValue; }
    const QString &GuestTeam() const { return FGuestTeam; }
    void SetGuestTeam(const QString &pValue) { FGuestTeam = pValue; }
    const QVariant &IDHomeTeam() const { return FIDHomeTeam; }
    void SetIDHomeTeam(const QVariant &pValue) { FIDHomeTeam = pValue; }
    const QVariant &IDGuestTeam() const { return FIDGuestTeam; }
    void SetIDGuestTeam(const QVariant &pValue) { FIDGuestTeam = pValue; }
    int HomeResult() const { return FHomeResult; }
    void SetHomeResult(int pValue) { FHomeResult = pValue; }
    int GuestResult() const { return FGuestResult; }
    void SetGuestResult(int pValue) { FGuestResult = pValue; }
    int HomeInterimResult() const { return FHomeInterimResult; }
    void SetHomeInterimResult(int pValue) { FHomeInterimResult = pValue; }
    int GuestInterimResult() const { return FGuestInterimResult; }
    void SetGuestInterimResult(int pValue) { FGuestInterimResult = pValue; }

    TPeriodArray Periods;

private:
    QVariant FID;
    QDate FDate;
    QString FFileName;
    int FVideoType = 0;
    QString FHomeTeam;
    QString FGuestTeam;
    QVariant FIDHomeTeam;
    QVariant FIDGuestTeam;
    int FHomeResult = TimeNotSet;
    int FGuestResult = TimeNotSet;
    int FHomeInterimResult = 0;
    int FGuestInterimResult = 0;
};

// --- Video tags ----------------------------------------------------------

class TVideoTagList;

// The stored values of a tag, as marks of what changed since it was loaded or stored.
enum TVideoTagValue : unsigned {
    // Position, match time, period time and period: together they encode one time
    // and are written together.
    tvTime = 1u << 0,
    tvSituation = 1u << 1,
    tvComment = 1u << 2,
    tvTeam = 1u << 3,
    tvTreeNode = 1u << 4,
    tvAll = (1u << 5) - 1,
};
Q_DECLARE_FLAGS(TVideoTagChanges, TVideoTagValue)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVideoTagChanges)

// One marked moment: a label, an optional team, a comment and a time that is a
// video position, a match time or a time within a period.
class TVideoTag
{
public:
    explicit TVideoTag(TVideoTagList *pParentList);
    TVideoTag(const TVideoTag &) = delete;
    TVideoTag &operator=(const TVideoTag &) = delete;

    // Copies everything but the parent list; nothing happens for no tag.
    void Assign(const TVideoTag *pObject);
    // Sets a video position when it is above 0, else a match time when that is
    // above 0; clears every other time.
    void SetTime(int pPosition, int pKickclock);
    // Turns the tag into a period time (period at most 5); ignored for a
    // negative time or no period.
    void SetPeriodTime(int pPeriodTime, int pPeriod);

    TPositionType PositionType() const;
    // Video position through the match's period marks; without pMatch the
    // parent list's match, without any match the raw time.
    int GetVideoPosition(const TMatch *pMatch = nullptr) const;
    // Time as shown in the tag tree; a "*" marks match time.
    QString AsKickclockStr() const;
    // Like AsKickclockStr, but a video position stays a plain position.
    QString AsMSString() const;
    QString AsString() const;

    TVideoTagList *Parent() const { return FParent; }
    const QVariant &ID() const { return FID; }
    void SetID(const QVariant &pValue);
    const QVariant &IDTeam() const { return FIDTeam; }
    void SetIDTeam(const QVariant &pValue);
    const QVariant &IDTreeNode() const { return FIDTreeNode; }
    void SetIDTreeNode(const QVariant &pValue);
    bool AutoCreateCategory() const { return FAutoCreateCategory; }
    void SetAutoCreateCategory(bool pValue) { FAutoCreateCategory = pValue; }
    const QString &CategoryName() const { return FCategoryName; }
    void SetCategoryName(const QString &pValue) { FCategoryName = pValue; }
    const QString &Comment() const { return FComment; }
    void SetComment(const QString &pValue);
    const QString &Situation() const { return FSituation; }
    void SetSituation(const QString &pValue);
    int Kickclock() const { return FKickclock; }
    int Position() const { return FPosition; }
    int PeriodTime() const { return FPeriodTime; }
    int Period() const { return FPeriod; }

    // The stored values (time, label, comment, team, tree place) changed since the
    // tag was loaded or stored: only these are written again. A new tag counts as
    // changed in all of them.
    TVideoTagChanges Changes() const { return FChanges; }
    bool Modified() const { return FChanges.toInt() != 0; }

private:
    friend class TVideoTagList; // marks loaded and stored tags unchanged

    using TTimes = std::array<int, 4>;

    const TMatch *ParentMatch() const;
    QString PeriodTimeStr() const;
    TTimes Times() const { return {FPosition, FKickclock, FPeriodTime, FPeriod}; }
    void NoteTimeChange(const TTimes &pBefore);
    void ChangeKey(QVariant &vField, const QVariant &pValue, TVideoTagValue pStoredValue);
    // Before a store changes the key, tree place or change marks.
    void NoteStoreChange();
    void ChangeText(QString &vField, const QString &pValue, TVideoTagValue pStoredValue);

    TVideoTagList *FParent;
    QVariant FID;
    QVariant FIDTeam;
    int FKickclock = TimeNotSet;
    int FPosition = 0;
    int FPeriodTime = TimeNotSet;
    int FPeriod = 0;
    QString FComment;
    QString FSituation;
    QVariant FIDTreeNode;
    bool FAutoCreateCategory = false;
    QString FCategoryName;
    TVideoTagChanges FChanges = tvAll;
    bool FKeptBeforeStore = false; // the running store keeps what the tag had
};

// The tags of one match; owns them. Loads from and stores into table Tags.
class TVideoTagList
{
public:
    explicit TVideoTagList(TMatch *pMatch = nullptr);
    TVideoTagList(const TVideoTagList &) = delete;
    TVideoTagList &operator=(const TVideoTagList &) = delete;

    TMatch *Match() const { return FMatch; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TVideoTag *Items(int pIndex) const;

    TVideoTag *AddPosition(int pPosition, const QString &pText, const QString &pComment, const QVariant &pIDTeam,
                           const QVariant &pIDTreeNode);
    // A period time wins over the match time when both are given.
    TVideoTag *AddKickclock(int pKickclock, int pPeriodTime, int pPeriod, const QString &pText, const QString &pComment,
                            const QVariant &pIDTeam);
    // Appends a copy of the tag; nullptr for no tag.
    TVideoTag *AddObject(const TVideoTag *pItem);
    // Frees the tag; false when it is not in this list.
    bool DeleteItem(TVideoTag *pVideoTag);
    // Index of this very tag object, -1 when absent.
    int FindItemIndex(const TVideoTag *pVideoTag) const;
    // Index of the first tag with this key, -1 for none or a Null key.
    int IndexOfID(const QVariant &pID) const;
    // Stable order by video position.
    void Sort(const TMatch *pMatch);
    // Frees every tag.
    void Clear();

    // Replaces the tags by the stored tags of the match, in stored order. False
    // without a match, its key or the match database.
    bool Load(TMatch *pMatch);
    // Makes table Tags hold exactly the tags of the list for the match, in one
    // transaction (or in the caller's): all of them are stored, or nothing changes and
    // the answer is false (a database error is shown). Rows of removed tags are
    // deleted, changed tags updated, new ones appended and given their keys; the rows
    // of unchanged tags are not written. Inside a store the caller began, a failure
    // passes on as an exception for the caller to tell, and the caller's EndStore
    // gives back the keys of a failed Save.
    bool Save(const QVariant &pIDMatch);

    // A caller whose transaction around Save may be rolled back begins the store
    // here: from then on, the keys, tree places and change marks a tag had are kept
    // when they first change. Ending a store that was not committed gives them back,
    // so that the next store writes everything again.
    void BeginStore();
    void EndStore(bool pCommitted);

private:
    friend class TVideoTag; // keeps its state before a store changes it

    TVideoTag *DoAddTag();
    void KeepBeforeStore(TVideoTag &pTag);
    // True while the database is as Load left it, up to the start of the
    // transaction: the keys it read are still those of the match's rows.
    bool LoadedKeysStillStored() const;

    // The keys of the match's rows as Load read them, and the database's mark then.
    struct TLoadedRows
    {
        QList<qint64> Keys;
        TDAChangeMark Mark;
    };

    TMatch *FMatch;
    std::vector<std::unique_ptr<TVideoTag>> FItems;
    std::optional<TLoadedRows> FLoadedRows;
    bool FStoring = false;
    // What storing changed in a tag, given back when the store is rolled back.
    struct TStateBeforeStore
    {
        TVideoTag *Tag;
        QVariant ID;
        QVariant IDTeam;
        QVariant IDTreeNode;
        TVideoTagChanges Changes;
    };

    // Only the tags a store changes: copying every tag's state made a store of one
    // change cost as much as walking all of them.
    std::vector<TStateBeforeStore> FBeforeStore;
};
