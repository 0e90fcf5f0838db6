/*
 * Moves tags between TKCMobileFile and the program. TKickclockFileLo holds the match handler and
 * the optional dialogs and gives its subclass file choices and tag texts; LoadFile reads a file,
 * drops tags that TagFileTagProblem rejects and appends the rest to a plain list, while SaveFile
 * turns each match tag into file times and writes the file as V1. ReadTagFileEntry and
 * AddTagFileEntry carry one file tag into a match's tag list.
 */
#include "KCFileHandler.h"

#include "KCLibClasses.h"
#include "KCMatch.h"
#include "KCSettings.h"
#include "RWMessages.h"
#include "RWUtils.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString CategorySeparator = QStringLiteral("\\");

bool FileExists(const QString &pFileName)
{
    return !IsBlank(pFileName) && QFileInfo(pFileName).isFile();
}

// The period of the match clock; outside every period (a break, or no marks at
// all) the last one that started before the position. 0 before the first.
int PeriodForFile(int pPosition, const TMatch &pMatch)
{
    // Inside a period the match clock decides directly.
    if (const int period = PeriodOfPosition(pPosition, pMatch.Periods); period > 0)
        return period;
    int found = 0;
    for (int period = 1; period <= PeriodCount; ++period) {
        const int start = pMatch.CalcPeriodStart(period);
        // With period 1 starting at 0 and period 2 at 3000000, position 2800000 in the break gives
        // 1; found == 0 accepts the first start reached.
        if (start <= pPosition && (found == 0 || start > pMatch.CalcPeriodStart(found)))
            found = period;
    }
    return found;
}

struct TFileTimes
{
    int Time;
    int PeriodTime;
    int Period;
};

// The file's Time is read back as time from kick-off, so a tag without a period
// time of its own gets one from the match clock: read back, it lands where it was.
// Before the first period there is none: period 0 with the marks in the file says
// that Time is the video position.
TFileTimes FileTimes(const TVideoTag &pTag, const TMatch &pMatch)
{
    const int position = pTag.GetVideoPosition(&pMatch);
    // A tag placed by period time keeps its own period and period time.
    if (pTag.PositionType() == ptPeriodTime)
        return {position, pTag.PeriodTime(), pTag.Period()};
    // Position 3100000 in period 2 starting at 3000000 gives period time 100000.
    if (position >= 0)
        if (const int period = PeriodForFile(position, pMatch); period > 0)
            return {position, position - pMatch.CalcPeriodStart(period), period};
    return {position, TimeNotSet, 0};
}

int TeamNumber(const TVideoTag &pTag, const TMatch &pMatch)
{
    int team = 0;
    if (SameKey(pTag.IDTeam(), pMatch.IDHomeTeam()))
        team = 1;
    // When the key matches both teams, the later test makes it 2.
    if (SameKey(pTag.IDTeam(), pMatch.IDGuestTeam()))
        team = 2;
    return team;
}

QString AdjustedTextsMessage(int pCount)
{
    return pCount == 1 ? QStringLiteral("1 Text enthielt „;“ oder „|“ und wurde angepasst")
                       : QStringLiteral("%1 Texte enthielten „;“ oder „|“ und wurden angepasst").arg(pCount);
}

} // namespace

// --- TKickclockFileLo ----------------------------------------------------

TKickclockFileLo::TKickclockFileLo(IKickclockFileDialogs *pDialogs) : FDialogs(pDialogs)
{
}

QString TKickclockFileLo::SelectOpenFile(const QString &pFolder) const
{
    // Without dialogs the name is empty, which callers treat like a cancelled dialog.
    return FDialogs ? FDialogs->SelectOpenFile(pFolder) : QString();
}

QString TKickclockFileLo::SelectSaveFile() const
{
    return FDialogs ? FDialogs->SelectSaveFile(KCSettings().ImportPath()) : QString();
}

QString TKickclockFileLo::GetTagText(const TVideoTag *pTag) const
{
    if (!pTag)
        return QString();
    // Without a match or tree view the path passed on is empty.
    const QString path = FMatch && FMatch->TreeView() ? FMatch->TreeView()->TagTreePath(*pTag) : QString();
    return JoinNonEmpty(path, pTag->Situation(), CategorySeparator);
}

int TKickclockFileLo::GetTagCount() const
{
    return FMatch ? FMatch->Tags().Count() : 0;
}

// --- TKickclockTaglistFile -----------------------------------------------

QString TagFileTagProblem(const TKCMobileTag &pTag)
{
    if (!pTag.HasTime())
        return QStringLiteral("keine gültige Zeit");
    // The time test comes first, so a tag failing both is reported for its time.
    if (pTag.Team() != 1 && pTag.Team() != 2 && IsBlank(pTag.Caption()))
        return QStringLiteral("weder Team noch Text");
    return QString();
}

bool TKickclockTaglistFile::LoadFile(const QString &pFileName, TKCMobileTagListLo *pTags, TPeriodArray &pPeriods,
                                     QList<TSkippedTagLine> *vSkipped) const
{
    if (!pTags)
        return false;
    // An existing pFileName is used as is; otherwise the dialog is asked, and its empty answer on
    // cancel fails the next FileExists test.
    const QString name = FileExists(pFileName) ? pFileName : SelectOpenFile(KCSettings().ImportPath());
    TKCMobileFile file;
    if (!FileExists(name) || !file.Load(name))
        return false;
    // pPeriods is overwritten with the file's marks, while pTags only grows: earlier items stay.
    file.GetPeriods(pPeriods);
    for (int i = 0; i < file.Tags().Count(); ++i) {
        const TKCMobileTag &tag = *file.Tags().Items(i);
        if (const QString problem = TagFileTagProblem(tag); !problem.isEmpty()) {
            if (vSkipped)
                vSkipped->append({tag.Line(), problem});
            continue;
        }
        // SetLine keeps the file's line number on the list item.
        pTags->AddItem(tag.Caption(), tag.Comment(), tag.Team(), tag.Time(), tag.PeriodTime(), tag.Period())
            ->SetLine(tag.Line());
    }
    return true;
}

bool TKickclockTaglistFile::SaveFile(const QString &pFileName) const
{
    // This also covers a null match, since GetTagCount is 0 then and Match() is used unchecked
    // below.
    if (GetTagCount() == 0)
        return false;
    const QString name = IsBlank(pFileName) ? SelectSaveFile() : pFileName;
    if (IsBlank(name))
        return false;
    const TMatch &match = Match()->Match();
    TKCMobileFile file;
    file.SetVersion(TKCFileVersion::V1);
    file.SetPeriods(match.Periods);
    const TVideoTagList &tags = Match()->Tags();
    for (int i = 0; i < tags.Count(); ++i) {
        const TVideoTag &tag = *tags.Items(i);
        // Times are ms and are written as whole seconds, cut toward zero: 1999 ms becomes 1.
        const TFileTimes times = FileTimes(tag, match);
        // A missing period time is written as 0.
        file.AddTag(times.Time / 1000, std::max(times.PeriodTime, 0) / 1000, times.Period, TeamNumber(tag, match),
                    GetTagText(&tag), tag.Comment());
    }
    // SaveEncoded throws ERWError on a failed write, so the note on adjusted texts appears only
    // after the file is written.
    file.SaveEncoded(name);
    if (const int adjusted = file.AdjustedTextCount(); adjusted > 0)
        ShowInfo(AdjustedTextsMessage(adjusted));
    return true;
}

// --- Reading a file tag --------------------------------------------------

TTagFileEntry ReadTagFileEntry(const TKCMobileTag &pTag, const TPeriodArray &pFilePeriods)
{
    TTagFileEntry entry;
    entry.Team = pTag.Team();
    entry.Comment = pTag.Comment();
    // Every time below TimeNotSet is treated as TimeNotSet.
    const int time = std::max(pTag.Time(), TimeNotSet);
    // Period and period time are taken only for a period 1..PeriodCount with a non-negative period
    // time; otherwise they stay unset.
    if (pTag.Period() >= 1 && pTag.Period() <= PeriodCount && pTag.PeriodTime() >= 0) {
        entry.Period = pTag.Period();
        entry.PeriodTime = pTag.PeriodTime();
    }
    if (pTag.Period() == 0 && !PeriodsEmpty(pFilePeriods))
        entry.Position = time;
    else
        entry.Kickclock = time;
    // "Angriff\Konter\Tor" gives category "Angriff\Konter" and situation "Tor"; without a
    // backslash split is -1 and mid(0) keeps the whole caption.
    const qsizetype split = pTag.Caption().lastIndexOf(CategorySeparator);
    entry.Situation = pTag.Caption().mid(split + 1);
    entry.Category = split >= 0 ? pTag.Caption().left(split) : QString();
    // A caption without category path, such as "Tor" or "\Tor", uses the situation as category
    // too.
    if (entry.Category.isEmpty())
        entry.Category = entry.Situation;
    return entry;
}

TVideoTag *AddTagFileEntry(TVideoTagList &pTags, const TTagFileEntry &pEntry, const QVariant &pIDTeam)
{
    // A position of 0 counts as a video position.
    if (pEntry.Position >= 0)
        return pTags.AddPosition(pEntry.Position, pEntry.Situation, pEntry.Comment, pIDTeam, QVariant());
    return pTags.AddKickclock(pEntry.Kickclock, pEntry.PeriodTime, pEntry.Period, pEntry.Situation, pEntry.Comment,
                              pIDTeam);
}
