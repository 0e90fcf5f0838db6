/*
 * Holds the match clock arithmetic, the season dates, the match record and its list of video tags,
 * and stores that list in table Tags. A tag's time is one of three kinds, an absolute video
 * position, a kickclock counted from kick-off or a time within a period, and GetVideoPosition
 * turns each into a video position through the match's period marks. Tags flag which stored values
 * changed; Load reads a match's rows, and Save writes inside a transaction only changed rows,
 * inserts new ones and deletes orphaned ones, while BeginStore and EndStore keep each tag's keys
 * and flags so that a failed store can put them back.
 */
#include "KCClasses.h"

#include "KCDB.h"
#include "RWDAQuery.h"
#include "RWDARowWriter.h"
#include "RWDatasource.h"
#include "RWMessages.h"
#include "RWUtils.h"

#include <QDateTime>
#include <QSet>

#include <QtGlobal>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Positions and times are milliseconds, period lengths minutes; this converts between them.
constexpr int MsPerMinute = 60000;

bool IsValidPeriod(int pPeriod)
{
    // Period numbers are 1-based, up to PeriodCount.
    return pPeriod >= 1 && pPeriod <= PeriodCount;
}

// Positions near the end of the range must not wrap around when time is added.
int Saturated(qint64 pValue)
{
    // Example: INT_MAX - 100 plus 1000 gives INT_MAX instead of a negative number.
    return static_cast<int>(
        std::clamp<qint64>(pValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int NominalMinutes(int pPeriod)
{
    // A period outside the table of lengths counts zero minutes and so adds nothing to offsets.
    return pPeriod >= 1 && pPeriod <= static_cast<int>(PeriodLengths.size()) ? PeriodLengths[pPeriod - 1] : 0;
}

// Collects a short text on the stack so that a clock text costs exactly one
// allocation: its result.
class TClockText
{
public:
    void Append(std::u16string_view pText)
    {
        for (const char16_t c : pText)
            AppendChar(c);
    }

    void AppendNumber(int pValue, int pMinDigits = 1)
    {
        // Widened to 64 bits so that negating INT_MIN does not overflow.
        qint64 value = pValue;
        if (value < 0) {
            AppendChar(u'-');
            value = -value;
        }
        char16_t digits[20];
        int count = 0;
        // A do-while so that zero still writes one digit.
        do {
            digits[count++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        // Zeros pad up to the minimum width after any minus sign: AppendNumber(5, 2) gives "05",
        // AppendNumber(-5, 2) gives "-05"; a longer number is never cut.
        for (int i = count; i < pMinDigits; ++i)
            AppendChar(u'0');
        while (count > 0)
            AppendChar(digits[--count]);
    }

    QString ToString() const { return QString(reinterpret_cast<const QChar *>(FText.data()), FLength); }

private:
    void AppendChar(char16_t c)
    {
        // Characters beyond the 64-character buffer are dropped, so the buffer never overflows.
        if (FLength < static_cast<int>(FText.size()))
            FText[FLength++] = c;
    }

    std::array<char16_t, 64> FText{};
    int FLength = 0;
};

void AppendKickclock(TClockText &vText, int pSeconds)
{
    int minutes = 0;
    int seconds = 0;
    // Minutes are not wrapped into hours: 3725 seconds give "62:05".
    SplitMinSec(pSeconds, minutes, seconds);
    vText.AppendNumber(minutes, 2);
    vText.Append(u":");
    vText.AppendNumber(seconds, 2);
}

void AppendMinSec(TClockText &vText, int pMs)
{
    // A negative time means not set and shows dashes instead of a clock.
    if (pMs < 0)
        vText.Append(u"---:--");
    else
        AppendKickclock(vText, pMs / 1000);
}

// False when the position lies in no period.
bool AppendMatchClock(TClockText &vText, int pPosition, const TPeriodArray &pPeriods)
{
    // The match clock runs on across periods: the nominal minutes of all earlier periods as an
    // offset, plus the seconds since this period's marked start; with an offset of M minutes, a
    // position 90,500 ms after the start reads as M+1 minutes and 30 seconds.
    const int period = PeriodOfPosition(pPosition, pPeriods);
    if (period == 0)
        return false;
    const int sincePeriodStart = pPosition - PeriodStart(period, pPeriods);
    if (sincePeriodStart < 0)
        return false;
    AppendKickclock(vText, PeriodOffsetSeconds(period) + sincePeriodStart / 1000);
    return true;
}

void AppendPeriodName(TClockText &vText, int pPeriod, bool pShort)
{
    // No name for period 0 or less; periods 1 and 2 are the halves, later periods the extra times
    // counted from 1, so period 3 gets the number 1.
    if (pPeriod <= 0)
        return;
    if (pPeriod <= 2) {
        vText.AppendNumber(pPeriod);
        vText.Append(pShort ? u". HZ" : u". Halbzeit");
    } else {
        vText.AppendNumber(pPeriod - 2);
        vText.Append(pShort ? u". Verl." : u". Verlängerung");
    }
}

QString ScoreToStr(int pHome, int pGuest)
{
    // Both sides negative means no score yet; a single negative side shows as 0.
    if (pHome < 0 && pGuest < 0)
        return QString();
    TClockText text;
    text.AppendNumber(std::max(pHome, 0));
    text.Append(u":");
    text.AppendNumber(std::max(pGuest, 0));
    return text.ToString();
}

} // namespace

TPeriodTimes &TPeriodArray::operator[](int pPeriod)
{
    // The index is 1-based; Q_ASSERT checks the range only in debug builds.
    Q_ASSERT(IsValidPeriod(pPeriod));
    return Items[pPeriod - 1];
}

const TPeriodTimes &TPeriodArray::operator[](int pPeriod) const
{
    Q_ASSERT(IsValidPeriod(pPeriod));
    return Items[pPeriod - 1];
}

namespace {

// Keys are compared for every tag on every store; reading the common integer types
// directly spares the general conversion.
qlonglong KeyNumber(const QVariant &pKey)
{
    // Any other type, a key read back as text for instance, goes through QVariant's general
    // conversion.
    switch (pKey.typeId()) {
    case QMetaType::Int:
        return *static_cast<const int *>(pKey.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(pKey.constData());
    default:
        return pKey.toLongLong();
    }
}

} // namespace

bool SameKey(const QVariant &a, const QVariant &b)
{
    // A null key matches nothing, not even another null, so a tag without a key is never found by
    // key.
    return !a.isNull() && !b.isNull() && KeyNumber(a) == KeyNumber(b);
}

// --- Match clock ---------------------------------------------------------

int PeriodStart(int pPeriod, const TPeriodArray &pPeriods)
{
    if (!IsValidPeriod(pPeriod))
        return TimeNotSet;
    const int start = pPeriods[pPeriod].StartPosition;
    // Only the second half borrows a missing start, from the first half's end plus one
    // millisecond: a first half ending at 2,700,000 gives 2,700,001; with that end unset too, the
    // unset value is returned.
    if (start >= 0 || pPeriod != 2)
        return start;
    const int firstHalfEnd = pPeriods[1].EndPosition;
    return firstHalfEnd >= 0 ? Saturated(qint64(firstHalfEnd) + 1) : firstHalfEnd;
}

int PeriodEnd(int pPeriod, const TPeriodArray &pPeriods)
{
    if (!IsValidPeriod(pPeriod))
        return TimeNotSet;
    // A period without its own end ends where the next mark says: its own end, else one before the
    // next period's start, else the search moves on to later periods; so with period 1 open,
    // period 2 unstarted and period 2 ending at 5000, period 1 ends at 5000.
    for (int j = pPeriod; j <= PeriodCount; ++j) {
        if (pPeriods[j].EndPosition >= 0)
            return pPeriods[j].EndPosition;
        // A following start at 0 would give -1, which reads as no end.
        if (j < PeriodCount && pPeriods[j + 1].StartPosition > 0)
            return pPeriods[j + 1].StartPosition - 1;
    }
    // No later mark at all: the period stays open up to OpenPeriodEnd.
    return OpenPeriodEnd;
}

int PeriodOfPosition(int pPosition, const TPeriodArray &pPeriods)
{
    // The first period whose range holds the position wins, so overlapping marks resolve to the
    // earlier period; 0 means the position lies in none.
    for (int k = 1; k <= PeriodCount; ++k) {
        const int start = PeriodStart(k, pPeriods);
        if (start >= 0 && start <= pPosition && pPosition <= PeriodEnd(k, pPeriods))
            return k;
    }
    return 0;
}

int PeriodOffsetMinutes(int pPeriod)
{
    int minutes = 0;
    // Sums the nominal minutes of the periods before this one, so period 1 gives 0; std::min keeps
    // larger numbers inside the known periods.
    for (int k = 1; k < std::min(pPeriod, PeriodCount + 1); ++k)
        minutes += NominalMinutes(k);
    return minutes;
}

int PeriodOffsetSeconds(int pPeriod)
{
    return PeriodOffsetMinutes(pPeriod) * 60;
}

QString PositionToKickclockStr(int pPosition, const TPeriodArray &pPeriods)
{
    TClockText text;
    if (!AppendMatchClock(text, pPosition, pPeriods))
        return QString();
    return text.ToString();
}

QString KickclockToStr(int pSeconds)
{
    TClockText text;
    AppendKickclock(text, pSeconds);
    return text.ToString();
}

QString MsToMinSecStr(int pMs)
{
    TClockText text;
    AppendMinSec(text, pMs);
    return text.ToString();
}

QString PositionToStr(int pMs)
{
    // Hours are not limited: 3,725,000 ms give "1:02:05".
    if (pMs < 0)
        return QStringLiteral("--:--:--");
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    SplitHourMinSec(pMs / 1000, hours, minutes, seconds);
    TClockText text;
    text.AppendNumber(hours);
    text.Append(u":");
    text.AppendNumber(minutes, 2);
    text.Append(u":");
    text.AppendNumber(seconds, 2);
    return text.ToString();
}

QString PeriodName(int pPeriod, bool pShort)
{
    TClockText text;
    AppendPeriodName(text, pPeriod, pShort);
    return text.ToString();
}

void SplitMinSec(int pSeconds, int &vMinutes, int &vSeconds)
{
    // Negative seconds count as zero.
    const int seconds = std::max(pSeconds, 0);
    vMinutes = seconds / 60;
    vSeconds = seconds % 60;
}

void SplitHourMinSec(int pSeconds, int &vHours, int &vMinutes, int &vSeconds)
{
    const int seconds = std::max(pSeconds, 0);
    vHours = seconds / 3600;
    vMinutes = seconds / 60 % 60;
    vSeconds = seconds % 60;
}

void ClearPeriods(TPeriodArray &vPeriods)
{
    vPeriods.Items.fill(TPeriodTimes{});
}

bool PeriodsEmpty(const TPeriodArray &pPeriods)
{
    // Empty means no period carries either mark; a value below zero means not set.
    return std::all_of(pPeriods.Items.begin(), pPeriods.Items.end(),
                       [](const TPeriodTimes &p) { return p.StartPosition < 0 && p.EndPosition < 0; });
}

// --- Seasons -------------------------------------------------------------

QDate SeasonStartDate(int pYear)
{
    // A season runs from 1 July to 30 June of the next year.
    return QDate(pYear, 7, 1);
}

QDate SeasonEndDate(int pYear)
{
    return QDate(pYear + 1, 6, 30);
}

int SeasonStartYear(const QDate &pDate)
{
    if (pDate.isNull())
        return 0;
    // June or earlier belongs to the season begun the year before: 15 March 2024 gives start year
    // 2023 and end year 2024; a null date gives 0.
    return pDate.month() <= 6 ? pDate.year() - 1 : pDate.year();
}

int SeasonEndYear(const QDate &pDate)
{
    if (pDate.isNull())
        return 0;
    return pDate.month() >= 7 ? pDate.year() + 1 : pDate.year();
}

// --- Match ---------------------------------------------------------------

void TMatch::Clear()
{
    *this = TMatch();
}

// Finds the nearest marked start at or before the period and adds the nominal lengths of the
// periods in between; with only period 1 marked at 60,000 ms, period 3 starts at 60,000 plus the
// minutes of periods 1 and 2 times 60,000.
int TMatch::CalcPeriodStart(int pPeriod) const
{
    if (!IsValidPeriod(pPeriod))
        return TimeNotSet;
    int markedPeriod = pPeriod;
    qint64 start = 0;
    for (; markedPeriod >= 1; --markedPeriod) {
        const int markedStart = PeriodStart(markedPeriod, Periods);
        if (markedStart >= 0) {
            start = markedStart;
            break;
        }
    }
    // With no mark at all the count starts at 0 from period 1.
    for (int k = std::max(markedPeriod, 1); k < pPeriod; ++k)
        start += qint64(NominalMinutes(k)) * MsPerMinute;
    return Saturated(start);
}

QString TMatch::ResultToStr() const
{
    return ScoreToStr(FHomeResult, FGuestResult);
}

QString TMatch::InterimResultToStr() const
{
    return ScoreToStr(FHomeInterimResult, FGuestInterimResult);
}

// --- Video tag -----------------------------------------------------------

TVideoTag::TVideoTag(TVideoTagList *pParentList) : FParent(pParentList)
{
}

void TVideoTag::Assign(const TVideoTag *pObject)
{
    if (!pObject)
        return;
    // Keys and texts go through the setters so that changes are flagged and, during a store, the
    // old keys are kept first; the key is copied too, so a copy carries its original's key.
    SetID(pObject->FID);
    SetIDTeam(pObject->FIDTeam);
    SetIDTreeNode(pObject->FIDTreeNode);
    FAutoCreateCategory = pObject->FAutoCreateCategory;
    FCategoryName = pObject->FCategoryName;
    SetComment(pObject->FComment);
    // The four time fields are copied directly and compared as a whole afterwards, setting one
    // time flag at most; the category fields set no flag.
    const TTimes before = Times();
    FKickclock = pObject->FKickclock;
    FPeriod = pObject->FPeriod;
    FPeriodTime = pObject->FPeriodTime;
    FPosition = pObject->FPosition;
    NoteTimeChange(before);
    SetSituation(pObject->FSituation);
}

void TVideoTag::SetID(const QVariant &pValue)
{
    // Called before the key changes, so the kept state holds the old key.
    NoteStoreChange();
    FID = pValue;
}

void TVideoTag::NoteStoreChange()
{
    // Only the first change within a store keeps the state; a later one would keep an already
    // changed state.
    if (FParent && FParent->FStoring && !FKeptBeforeStore)
        FParent->KeepBeforeStore(*this);
}

void TVideoTag::SetIDTeam(const QVariant &pValue)
{
    ChangeKey(FIDTeam, pValue, tvTeam);
}

void TVideoTag::SetIDTreeNode(const QVariant &pValue)
{
    ChangeKey(FIDTreeNode, pValue, tvTreeNode);
}

void TVideoTag::SetComment(const QString &pValue)
{
    ChangeText(FComment, pValue, tvComment);
}

void TVideoTag::SetSituation(const QString &pValue)
{
    ChangeText(FSituation, pValue, tvSituation);
}

// Keys are compared as numbers: a key read back from the database may come in
// another integer type than the one it was given in.
void TVideoTag::ChangeKey(QVariant &vField, const QVariant &pValue, TVideoTagValue pStoredValue)
{
    // Null equals only null; otherwise keys compare as numbers, so an Int 5 and a LongLong 5 are
    // the same key and set no flag.
    if (vField.isNull() ? pValue.isNull() : SameKey(vField, pValue))
        return;
    NoteStoreChange();
    vField = pValue;
    FChanges |= pStoredValue;
}

void TVideoTag::ChangeText(QString &vField, const QString &pValue, TVideoTagValue pStoredValue)
{
    if (vField == pValue)
        return;
    vField = pValue;
    FChanges |= pStoredValue;
}

void TVideoTag::NoteTimeChange(const TTimes &pBefore)
{
    // A change in any of the four time fields sets the one time flag, and Save then writes all
    // four.
    if (Times() != pBefore)
        FChanges |= tvTime;
}

void TVideoTag::SetTime(int pPosition, int pKickclock)
{
    const TTimes before = Times();
    // Every time field is cleared first, so a tag keeps at most one kind of time; a position above
    // 0 wins over the kickclock, and 0 or less sets neither, so SetTime(0, 5000) keeps only
    // kickclock 5000.
    FPosition = TimeNotSet;
    FKickclock = TimeNotSet;
    FPeriodTime = TimeNotSet;
    FPeriod = 0;
    if (pPosition > 0)
        FPosition = pPosition;
    else if (pKickclock > 0)
        FKickclock = pKickclock;
    NoteTimeChange(before);
}

void TVideoTag::SetPeriodTime(int pPeriodTime, int pPeriod)
{
    // A negative time or a period of 0 or less leaves the tag as it is; a period above PeriodCount
    // becomes the last one.
    if (pPeriodTime < 0 || pPeriod <= 0)
        return;
    const TTimes before = Times();
    FPosition = TimeNotSet;
    FKickclock = TimeNotSet;
    FPeriodTime = pPeriodTime;
    FPeriod = std::min(pPeriod, PeriodCount);
    NoteTimeChange(before);
}

TPositionType TVideoTag::PositionType() const
{
    // Without a period a kickclock wins over a position, then a period time; with a period its
    // period time wins over a kickclock; a tag with no time at all counts as absolute.
    if (FPeriod == 0) {
        if (FKickclock >= 0)
            return ptKickclock;
        if (FPosition >= 0)
            return ptAbsolute;
        if (FPeriodTime >= 0)
            return ptPeriodTime;
        return ptAbsolute;
    }
    if (FPeriodTime >= 0)
        return ptPeriodTime;
    if (FKickclock >= 0)
        return ptKickclock;
    return ptAbsolute;
}

const TMatch *TVideoTag::ParentMatch() const
{
    return FParent ? FParent->Match() : nullptr;
}

int TVideoTag::GetVideoPosition(const TMatch *pMatch) const
{
    // An explicit match wins over the list's match; with neither the raw time is answered as the
    // position.
    const TMatch *match = pMatch ? pMatch : ParentMatch();
    switch (PositionType()) {
    case ptKickclock:
        // The kickclock counts from period 1's start: period 1 starting at 120,000 ms and
        // kickclock 30,000 give 150,000.
        return match ? Saturated(qint64(match->CalcPeriodStart(1)) + FKickclock) : FKickclock;
    case ptPeriodTime:
        return match ? Saturated(qint64(match->CalcPeriodStart(FPeriod)) + FPeriodTime) : FPeriodTime;
    case ptAbsolute:
        break;
    }
    return FPosition;
}

QString TVideoTag::PeriodTimeStr() const
{
    TClockText text;
    // Nominal minutes before the tag's period plus its period time, marked with a star; the
    // period's short name follows only when both period and time are set.
    AppendMinSec(text, Saturated(qint64(PeriodOffsetMinutes(FPeriod)) * MsPerMinute + FPeriodTime));
    text.Append(u"*");
    if (FPeriodTime >= 0 && FPeriod > 0) {
        text.Append(u" (");
        AppendPeriodName(text, FPeriod, true);
        text.Append(u")");
    }
    return text.ToString();
}

QString TVideoTag::AsKickclockStr() const
{
    switch (PositionType()) {
    case ptKickclock: {
        TClockText text;
        AppendMinSec(text, FKickclock);
        text.Append(u"*");
        return text.ToString();
    }
    case ptPeriodTime:
        return PeriodTimeStr();
    case ptAbsolute:
        break;
    }
    TClockText text;
    const TMatch *match = ParentMatch();
    // An absolute position inside a marked period shows as the match clock with a star; otherwise
    // as minutes and seconds of the video, without a star.
    if (match && AppendMatchClock(text, FPosition, match->Periods))
        text.Append(u"*");
    else
        AppendMinSec(text, FPosition);
    return text.ToString();
}

QString TVideoTag::AsMSString() const
{
    // Absolute tags show the plain video time here, not the match clock AsKickclockStr would
    // compute.
    return PositionType() == ptAbsolute ? MsToMinSecStr(FPosition) : AsKickclockStr();
}

// The comment stands apart from the situation, so "Ecke" and "kurz ausgeführt" do not read as one.
QString TVideoTag::AsString() const
{
    // Example: "12:30*" with situation "Ecke" and an empty comment gives "12:30* - Ecke".
    return JoinNonEmpty(AsKickclockStr(), JoinNonEmpty(FSituation, FComment, QStringLiteral(" – ")),
                        QStringLiteral(" - "));
}

// --- Video tag list ------------------------------------------------------

TVideoTagList::TVideoTagList(TMatch *pMatch) : FMatch(pMatch)
{
}

TVideoTag *TVideoTagList::Items(int pIndex) const
{
    Q_ASSERT(pIndex >= 0 && pIndex < Count());
    return FItems[static_cast<size_t>(pIndex)].get();
}

TVideoTag *TVideoTagList::DoAddTag()
{
    // The list owns its tags; each points back to the list for its match and the store state.
    FItems.push_back(std::make_unique<TVideoTag>(this));
    return FItems.back().get();
}

TVideoTag *TVideoTagList::AddPosition(int pPosition, const QString &pText, const QString &pComment,
                                      const QVariant &pIDTeam, const QVariant &pIDTreeNode)
{
    TVideoTag *tag = DoAddTag();
    tag->SetSituation(pText);
    tag->SetComment(pComment);
    tag->SetIDTeam(pIDTeam);
    tag->SetIDTreeNode(pIDTreeNode);
    // SetTime comes last and sets a position only when it is above 0.
    tag->SetTime(pPosition, TimeNotSet);
    return tag;
}

TVideoTag *TVideoTagList::AddKickclock(int pKickclock, int pPeriodTime, int pPeriod, const QString &pText,
                                       const QString &pComment, const QVariant &pIDTeam)
{
    // A valid period time replaces the kickclock, since SetPeriodTime clears the other time
    // fields; otherwise the kickclock stays.
    TVideoTag *tag = AddPosition(TimeNotSet, pText, pComment, pIDTeam, QVariant());
    tag->SetTime(TimeNotSet, pKickclock);
    tag->SetPeriodTime(pPeriodTime, pPeriod);
    return tag;
}

TVideoTag *TVideoTagList::AddObject(const TVideoTag *pItem)
{
    // A null source adds nothing and answers null.
    if (!pItem)
        return nullptr;
    TVideoTag *tag = DoAddTag();
    tag->Assign(pItem);
    return tag;
}

bool TVideoTagList::DeleteItem(TVideoTag *pVideoTag)
{
    const int index = FindItemIndex(pVideoTag);
    if (index < 0)
        return false;
    // The kept states hold a pointer to the tag; leaving one behind would make EndStore write to a
    // destroyed tag.
    if (pVideoTag->FKeptBeforeStore)
        std::erase_if(FBeforeStore, [pVideoTag](const TStateBeforeStore &kept) { return kept.Tag == pVideoTag; });
    FItems.erase(FItems.begin() + index);
    return true;
}

int TVideoTagList::FindItemIndex(const TVideoTag *pVideoTag) const
{
    const auto found =
        std::find_if(FItems.cbegin(), FItems.cend(), [pVideoTag](const auto &item) { return item.get() == pVideoTag; });
    // -1 when the tag is not in this list.
    return found == FItems.cend() ? -1 : static_cast<int>(found - FItems.cbegin());
}

int TVideoTagList::IndexOfID(const QVariant &pID) const
{
    // The first tag with the key wins; a null key finds nothing.
    const auto found =
        std::find_if(FItems.cbegin(), FItems.cend(), [&pID](const auto &item) { return SameKey(item->ID(), pID); });
    return found == FItems.cend() ? -1 : static_cast<int>(found - FItems.cbegin());
}

void TVideoTagList::Sort(const TMatch *pMatch)
{
    // stable_sort keeps tags at equal positions in their present order.
    std::stable_sort(FItems.begin(), FItems.end(), [pMatch](const auto &a, const auto &b) {
        return a->GetVideoPosition(pMatch) < b->GetVideoPosition(pMatch);
    });
}

void TVideoTagList::Clear()
{
    // Also drops the loaded keys and kept states, which describe or point at the destroyed tags.
    FItems.clear();
    FLoadedRows.reset();
    FBeforeStore.clear();
}

namespace {

// Reads a column of the current row through a field object found once, not by name
// on every row.
class TColumnReader
{
public:
    TColumnReader(const TDAQuery &pRows, const QString &pFieldName) : FField(pRows.FieldByName(pFieldName)) {}
    QVariant Value() const { return FField->Value(); }
    int Integer(int pNullValue) const
    {
        const QVariant value = Value();
        // Null gives the caller's default, for example 0 for a missing position.
        return value.isNull() ? pNullValue : value.toInt();
    }
    QString Text() const { return Value().toString(); }

private:
    const TDAField *FField;
};

// The keys of stored rows, each claimed by at most one tag.
class TRowClaims
{
public:
    explicit TRowClaims(QList<qint64> pKeys) : FKeys(std::move(pKeys))
    {
        // Keys mostly come sorted already; sorting them anyway costs a pass of its own.
        if (!std::is_sorted(FKeys.cbegin(), FKeys.cend()))
            std::sort(FKeys.begin(), FKeys.end());
        FClaimed.assign(size_t(FKeys.size()), false);
    }
    // False when no row has the key or another tag claimed it first.
    bool Claim(qint64 pKey)
    {
        // Tags mostly come in the order of their keys: the next key is tried first.
        qsizetype index = FNext;
        // With keys 3, 5 and 9 and tags in that order each claim hits FNext at once; tag 9 before
        // tag 3 makes 3 go through the binary search.
        if (index >= FKeys.size() || FKeys[index] != pKey) {
            const auto found = std::lower_bound(FKeys.cbegin(), FKeys.cend(), pKey);
            if (found == FKeys.cend() || *found != pKey)
                return false;
            index = found - FKeys.cbegin();
        }
        FNext = index + 1;
        // A second tag with an already claimed key is refused and gets a row of its own in Save.
        if (FClaimed[size_t(index)])
            return false;
        FClaimed[size_t(index)] = true;
        return true;
    }
    QList<qint64> Unclaimed() const
    {
        // Rows no tag claimed belong to tags no longer in the list; Save deletes them.
        QList<qint64> keys;
        for (size_t i = 0; i < FClaimed.size(); ++i)
            if (!FClaimed[i])
                keys.append(FKeys[qsizetype(i)]);
        return keys;
    }

private:
    QList<qint64> FKeys;
    std::vector<bool> FClaimed;
    qsizetype FNext = 0;
};

// Tags share few situations and comments: one copy of each text costs less memory,
// and fewer blocks to free when the match closes.
class TSharedTexts
{
public:
    QString Shared(const QString &pText)
    {
        // An equal text answers the kept copy, whose buffer the QString shares.
        const auto found = FTexts.constFind(pText);
        if (found != FTexts.cend())
            return *found;
        FTexts.insert(pText);
        return pText;
    }

private:
    QSet<QString> FTexts;
};

// Empty without a connected match database.
std::optional<TDAChangeMark> MatchDBChangeMark()
{
    // nullopt means there is nothing to compare, so Load keeps no keys.
    if (!MatchDB || !MatchDB->Connected())
        return std::nullopt;
    return MatchDB->DBConnection()->Connection()->ChangeMark();
}

// The stored tags of one match, read once.
std::unique_ptr<TRWDatasource> OpenMatchTags(const QVariant &pIDMatch)
{
    std::unique_ptr<TRWDatasource> tags(InitDatasource(MatchDB, nullptr, tidTags, false));
    if (!tags)
        return nullptr;
    tags->SetViewMode(dsViewList);
    tags->AddFilter(fnIDMatch, pIDMatch, opEqual);
    tags->SetFiltered(true);
    // A missing table and a failed query both answer null, which Load treats as unreadable.
    return tags->Execute() ? std::move(tags) : nullptr;
}

// The rows of table Tags of one match, written one by one with the data-access
// layer's row writer: each statement is prepared once, and only the rows asked for
// are touched. The audit columns are filled as the datasets fill them.
class TMatchTagRows
{
public:
    // Needs a connected MatchDB, which Save checks first; FTable is declared first, so it exists
    // before the members that look up column types through it.
    explicit TMatchTagRows(const QVariant &pIDMatch)
        : FTable(TagTable()),
          FConnection(*MatchDB->DBConnection()->Connection()),
          FWriter(FConnection, FTable->TableName()),
          FIDMatch(ColumnOf(fnIDMatch).Value(pIDMatch)),
          FEntryStamp(Stamp(QStringLiteral("ENTRYDATE"), QStringLiteral("ENTRYUSER"))),
          FUpdateStamp(Stamp(QStringLiteral("UPDATEDATE"), QStringLiteral("UPDATEUSER")))
    {
    }

    // Keys of the rows the match has now.
    QList<qint64> StoredKeys() { return FWriter.Keys(FKey.Name, FIDMatch); }

    QVariant Insert(const TVideoTag &pTag)
    {
        // Writes the match key, every value column and the entry stamp, and answers the new row's
        // key, which Save gives the tag.
        return FWriter.Insert(QList{FIDMatch} << Values(pTag, tvAll) << FEntryStamp);
    }
    // Writes the values that changed since the tag was loaded or stored.
    void Update(const TVideoTag &pTag)
    {
        // Only the flagged columns plus the update stamp; Save calls this only for modified tags.
        FWriter.Update(Values(pTag, pTag.Changes()) << FUpdateStamp, FKey.Value(pTag.ID()));
    }
    void Delete(qint64 pKey) { FWriter.Delete(FKey.Value(pKey)); }

private:
    // A column with the type of its field, found once.
    struct TColumn
    {
        QString Name;
        TDAFieldType Type;
        // The value in the form the field holds, as a dataset would write it.
        TDARowWriter::TColumnValue Value(const QVariant &pValue) const
        {
            return {Name, Type, ToFieldValue(Type, pValue, Name)};
        }
    };

    static std::unique_ptr<TRWDatasource> TagTable()
    {
        std::unique_ptr<TRWDatasource> table(InitDatasource(MatchDB, nullptr, tidTags, false));
        if (!table)
            throw EDatabaseError(QStringLiteral("Die Tabelle %1 ist nicht verfügbar").arg(tnTags));
        return table;
    }

    TColumn ColumnOf(const QString &pName) const { return {pName, FTable->Dataset()->FieldByName(pName)->DataType()}; }

    // When and by whom, the same for every row of the store: turned into the stored
    // form once, not for each row.
    QList<TDARowWriter::TColumnValue> Stamp(const QString &pDateColumn, const QString &pUserColumn) const
    {
        // Without a user object the user column gets an empty name.
        const QString user = MatchDB->User() ? MatchDB->User()->UserName() : QString();
        QList<TDARowWriter::TColumnValue> stamp{ColumnOf(pDateColumn).Value(QDateTime::currentDateTime()),
                                                ColumnOf(pUserColumn).Value(user)};
        for (TDARowWriter::TColumnValue &column : stamp)
            column.Value = FConnection.StoredValue(column.Type, column.Value);
        return stamp;
    }

    // An empty text is stored as such, never as Null.
    static QString StoredText(const QString &pText) { return pText.isNull() ? QStringLiteral("") : pText; }

    QList<TDARowWriter::TColumnValue> Values(const TVideoTag &pTag, TVideoTagChanges pWhich) const
    {
        QList<TDARowWriter::TColumnValue> values;
        // A time change writes all four time columns, since setting one kind of time clears the
        // others.
        if (pWhich & tvTime) {
            // Null for no period: a row without period must not keep an old one.
            values << FPosition.Value(pTag.Position()) << FKickclock.Value(pTag.Kickclock())
                   << FPeriodtime.Value(pTag.PeriodTime())
                   << FPeriod.Value(pTag.Period() > 0 ? QVariant(pTag.Period()) : QVariant());
        }
        if (pWhich & tvSituation)
            values << FSituation.Value(StoredText(pTag.Situation()));
        if (pWhich & tvComment)
            values << FKommentar.Value(StoredText(pTag.Comment()));
        if (pWhich & tvTeam)
            values << FIDTeam.Value(pTag.IDTeam());
        if (pWhich & tvTreeNode)
            values << FIDParentNode.Value(pTag.IDTreeNode());
        return values;
    }

    std::unique_ptr<TRWDatasource> FTable; // names and field types of the table's columns
    TDAConnection &FConnection;
    TDARowWriter FWriter;
    // Default member initializers run after FTable in declaration order, which they rely on.
    const TColumn FKey = ColumnOf(FTable->IdentFieldName());
    const TColumn FPosition = ColumnOf(fnPosition);
    const TColumn FKickclock = ColumnOf(fnKickclock);
    const TColumn FPeriodtime = ColumnOf(fnPeriodtime);
    const TColumn FPeriod = ColumnOf(fnPeriod);
    const TColumn FSituation = ColumnOf(fnSituation);
    const TColumn FKommentar = ColumnOf(fnKommentar);
    const TColumn FIDTeam = ColumnOf(fnIDTeam);
    const TColumn FIDParentNode = ColumnOf(fnIDParentNode);
    const TDARowWriter::TColumnValue FIDMatch;
    const QList<TDARowWriter::TColumnValue> FEntryStamp;
    const QList<TDARowWriter::TColumnValue> FUpdateStamp;
};

} // namespace

bool TVideoTagList::Load(TMatch *pMatch)
{
    // The match is taken even without an ID, so a new match's list still answers Match().
    FMatch = pMatch;
    if (!pMatch || pMatch->ID().isNull())
        return false;
    // Tags of another match must not stay behind when these cannot be read.
    Clear();
    // Taken before reading, so any write during the read makes the two marks differ.
    const std::optional<TDAChangeMark> markBefore = MatchDBChangeMark();
    const std::unique_ptr<TRWDatasource> tags = OpenMatchTags(pMatch->ID());
    if (!tags)
        return false;
    TDAQuery &rows = *tags->Dataset();
    const TColumnReader key(rows, tags->IdentFieldName());
    const TColumnReader position(rows, fnPosition);
    const TColumnReader kickclock(rows, fnKickclock);
    const TColumnReader periodTime(rows, fnPeriodtime);
    const TColumnReader period(rows, fnPeriod);
    const TColumnReader situation(rows, fnSituation);
    const TColumnReader comment(rows, fnKommentar);
    const TColumnReader team(rows, fnIDTeam);
    const TColumnReader treeNode(rows, fnIDParentNode);
    FItems.reserve(size_t(rows.RecordCount()));
    TSharedTexts texts;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        // AddPosition flags its values as changed; the flags are cleared at the end of the row.
        TVideoTag *tag = AddPosition(position.Integer(0), texts.Shared(situation.Text()), texts.Shared(comment.Text()),
                                     team.Value(), treeNode.Value());
        tag->SetID(key.Value());
        // A position above 0 wins, else a kickclock above 0.
        tag->SetTime(position.Integer(0), kickclock.Integer(0));
        const QVariant storedPeriodTime = periodTime.Value();
        // A stored period time replaces both, unless its period is 0 or less, which leaves the
        // earlier time.
        if (!storedPeriodTime.isNull())
            tag->SetPeriodTime(storedPeriodTime.toInt(), period.Integer(0));
        // Loaded values equal the stored row, so nothing counts as changed.
        tag->FChanges = {};
    }
    // A write in between, here or elsewhere, would leave the keys unknown.
    if (markBefore && markBefore == MatchDBChangeMark()) {
        // Keys are kept in list order; TRowClaims sorts them when needed.
        FLoadedRows = TLoadedRows{{}, *markBefore};
        FLoadedRows->Keys.reserve(qsizetype(FItems.size()));
        for (const auto &tag : FItems)
            FLoadedRows->Keys.append(KeyNumber(tag->ID()));
    }
    return true;
}

bool TVideoTagList::LoadedKeysStillStored() const
{
    // The mark at the transaction's start equals the mark at load only when nothing was written in
    // between, so the loaded keys can stand in for a query.
    return FLoadedRows && FLoadedRows->Mark == MatchDB->DBConnection()->Connection()->ChangeMarkAtTransactionStart();
}

bool TVideoTagList::Save(const QVariant &pIDMatch)
{
    // Without a database, a match key or a connection nothing is written and the answer is false.
    if (!MatchDB || pIDMatch.isNull() || !MatchDB->Connected())
        return false;
    // Rows appended before a failure are rolled back, and so must be the keys they
    // gave: a store of its own gives them back unless the caller runs one.
    const bool ownStore = !FStoring;
    TDAConnection &connection = *MatchDB->DBConnection()->Connection();
    bool saved = false;
    const auto write = [&] {
        TDATransaction transaction(connection);
        TMatchTagRows rows(pIDMatch);
        // Loaded keys spare the query for the stored keys when nothing was written since Load.
        TRowClaims claims(LoadedKeysStillStored() ? FLoadedRows->Keys : rows.StoredKeys());
        // Once written, the rows are no longer those Load read.
        FLoadedRows.reset();
        // A row belongs to the first tag with its key (a copied tag carries the key of
        // its original); every other tag gets a row of its own.
        std::vector<TVideoTag *> added;
        // Example: tags with keys 7, 7 and null over stored rows 7 and 8: the first 7 updates row
        // 7 when modified, the second 7 and the null tag get new rows, and row 8 is deleted.
        for (const auto &tag : FItems) {
            if (!tag->ID().isNull() && claims.Claim(KeyNumber(tag->ID()))) {
                if (tag->Modified())
                    rows.Update(*tag);
            } else {
                added.push_back(tag.get());
            }
        }
        for (const qint64 key : claims.Unclaimed())
            rows.Delete(key);
        // During a store SetID keeps the old key first, so a rollback gives the tag its earlier
        // key back.
        for (TVideoTag *tag : added)
            tag->SetID(rows.Insert(*tag));
        // Flags are cleared only after the commit; a throw before it leaves them for the next
        // attempt.
        transaction.Commit();
        for (const auto &tag : FItems) {
            if (tag->Modified()) {
                // Keeps the state before clearing the flags, so that a failing caller's store can
                // restore them.
                tag->NoteStoreChange();
                tag->FChanges = {};
            }
        }
        saved = true;
    };
    if (!ownStore) {
        // Inside a caller's store the exception passes on, and the caller's EndStore decides about
        // the kept states.
        write(); // the caller's store tells the user once why it failed
        return saved;
    }
    BeginStore();
    // RunCommand shows the error and swallows it, so Save answers false instead of throwing; the
    // message gains the connection's failure text.
    RunCommand([&] {
        try {
            write();
        } catch (const EDatabaseError &e) {
            throw EDatabaseError(connection.FailureText(e.Message()));
        }
    });
    // A failed write puts the tags' keys and flags back as they were before the store.
    EndStore(saved);
    return saved;
}

void TVideoTagList::BeginStore()
{
    // A store still open is closed as committed first, so its kept states do not mix with this
    // one's.
    EndStore(true);
    FStoring = true;
}

void TVideoTagList::EndStore(bool pCommitted)
{
    for (const TStateBeforeStore &before : FBeforeStore) {
        TVideoTag &tag = *before.Tag;
        // A rollback restores keys and flags only; times and texts stay as they are.
        if (!pCommitted) {
            tag.FID = before.ID;
            tag.FIDTeam = before.IDTeam;
            tag.FIDTreeNode = before.IDTreeNode;
            tag.FChanges = before.Changes;
        }
        tag.FKeptBeforeStore = false;
    }
    FBeforeStore.clear();
    FStoring = false;
}

void TVideoTagList::KeepBeforeStore(TVideoTag &pTag)
{
    // The tag's mark keeps it from being kept twice in the same store.
    FBeforeStore.push_back({&pTag, pTag.FID, pTag.FIDTeam, pTag.FIDTreeNode, pTag.FChanges});
    pTag.FKeptBeforeStore = true;
}
