/*
 * Reads and writes the companion app's tag file: an optional "!V2" version line, a '#' line of
 * period marks, and one ';'-separated line per tag whose text holds caption and comment split by
 * '|'. Loading checks the file's size, reads its bytes, decodes them with DecodeText and parses
 * line by line, the version line deciding how later tag lines are read. Writing builds lines from
 * the version, the marks and the tags, replaces separators in texts, and writes UTF-8 through
 * SaveEncoded, which throws on failure, or Windows-1252 through Save, which returns false.
 */
#include "KCLibClasses.h"

#include "KCTextEncoding.h"
#include "RWExceptions.h"
#include "RWUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <limits>

namespace {

// Tag files hold a few thousand lines; anything far bigger is no tag file and
// must not exhaust the memory.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// The first fields of a line and how many there are. Runs of the separator
// count as one, so no field is empty.
class TLineFields
{
public:
    TLineFields(QStringView pLine, QChar pSeparator)
    {
        // SkipEmptyParts makes "1;;2" two fields. All fields are counted but only five kept: in
        // "1;2;3;4;a;b" Count is 6 and "b" is lost.
        for (const QStringView field : pLine.tokenize(pSeparator, Qt::SkipEmptyParts)) {
            if (FCount < static_cast<int>(FFields.size()))
                FFields[FCount] = field;
            ++FCount;
        }
    }

    int Count() const { return FCount; }
    // Field 1..5; empty when missing.
    QStringView operator[](int pNumber) const { return FFields[pNumber - 1]; }

private:
    std::array<QStringView, 5> FFields;
    int FCount = 0;
};

// A trimmed decimal integer; 0 for anything else, also beyond 64 bits.
qint64 ReadNumber(QStringView pField)
{
    bool ok = false;
    // Non-digits and values beyond qint64 leave ok false.
    const qint64 value = pField.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

// Seconds that fit into ms of an int.
constexpr qint64 MaxSeconds = std::numeric_limits<int>::max() / 1000;

// The field is a count of seconds a time can hold.
bool IsSeconds(QStringView pField)
{
    bool ok = false;
    const qint64 value = pField.trimmed().toLongLong(&ok, 10);
    // 2147483 seconds is the last count that fits; negative counts are no time.
    return ok && value >= 0 && value <= MaxSeconds;
}

bool IsPeriodNumber(QStringView pField)
{
    bool ok = false;
    const qint64 value = pField.trimmed().toLongLong(&ok, 10);
    return ok && value >= 1 && value <= PeriodCount;
}

int ReadInteger(QStringView pField)
{
    const qint64 value = ReadNumber(pField);
    // A value outside int reads as 0, like an unreadable one.
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()
               ? static_cast<int>(value)
               : 0;
}

// Whole seconds as milliseconds; 0 when they do not fit.
int ReadSecondsAsMs(QStringView pField)
{
    const qint64 seconds = ReadNumber(pField);
    // "90" gives 90000; "3000000" does not fit and gives 0. Negative seconds pass here.
    return seconds >= -MaxSeconds && seconds <= MaxSeconds ? static_cast<int>(seconds * 1000) : 0;
}

bool IsBlankLine(QStringView pLine)
{
    for (const QChar c : pLine)
        if (c > u' ' && !c.isSpace())
            return false;
    return true;
}

// Calls pVisit for every line; CR LF, LF and CR end a line.
template <typename TVisit>
void ForEachLine(QStringView pText, TVisit pVisit)
{
    qsizetype start = 0;
    const qsizetype size = pText.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && pText[end] != u'\r' && pText[end] != u'\n')
            ++end;
        pVisit(pText.sliced(start, end - start));
        // CR LF is consumed as one break: "a\r\nb\rc\n" gives a, b and c. A trailing break starts
        // no empty line, but "a\n\nb" gives an empty one between.
        if (end + 1 < size && pText[end] == u'\r' && pText[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

// Writes the whole file or leaves the previous one untouched.
void WriteFile(const QString &pFilename, const QByteArray &pContent)
{
    QSaveFile file(pFilename);
    // QSaveFile leaves an existing file untouched unless commit succeeds; the message adds Qt's
    // error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(pContent) != pContent.size() || !file.commit())
        throw ERWError(
            QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(pFilename, file.errorString()));
}

// The file has no escape: a separator inside a text would split it when read back,
// a line break would start a line of its own. Look-alikes take their place.
bool HasSeparator(const QString &pText)
{
    // Only ';' and '|' count, so AdjustedTextCount leaves out texts that only had line breaks
    // replaced.
    return pText.contains(u';') || pText.contains(u'|');
}

QString WritableText(const QString &pText)
{
    QString text = pText;
    return text.replace(u';', u',').replace(u'|', u'/').replace(u'\r', u' ').replace(u'\n', u' ');
}

// Every line, the last one too, ends with CR LF.
QString JoinLines(const QStringList &pLines)
{
    return pLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// --- Tag and list --------------------------------------------------------

void TKCMobileTag::Clear()
{
    *this = TKCMobileTag();
}

TKCMobileTag *TKCMobileTagListLo::AddItem(const QString &pCaption, const QString &pComment, int pTeam, int pTime,
                                          int pPeriodTime, int pPeriod)
{
    TKCMobileTag &tag = FItems.emplace_back();
    tag.SetCaption(pCaption);
    tag.SetComment(pComment);
    tag.SetTeam(pTeam);
    tag.SetTime(pTime);
    tag.SetPeriodTime(pPeriodTime);
    tag.SetPeriod(pPeriod);
    return &tag;
}

const TKCMobileTag *TKCMobileTagListLo::Items(int pIndex) const
{
    Q_ASSERT(pIndex >= 0 && pIndex < Count());
    // Q_ASSERT is active only in debug builds; callers must keep pIndex below Count().
    return &FItems[static_cast<size_t>(pIndex)];
}

TKCMobileTag *TKCMobileTagListLo::Items(int pIndex)
{
    Q_ASSERT(pIndex >= 0 && pIndex < Count());
    return &FItems[static_cast<size_t>(pIndex)];
}

void TKCMobileTagListLo::Clear()
{
    FItems.clear();
}

// --- File ----------------------------------------------------------------

TKCMobileFile::TKCMobileFile()
{
    Clear();
}

void TKCMobileFile::Clear()
{
    // A new file defaults to V2; ParseLines switches to V1 unless the file says otherwise, and
    // SaveFile sets V1 itself.
    FVersion = TKCFileVersion::V2;
    ClearPeriods(FPeriods);
    FTags.Clear();
}

void TKCMobileFile::AddTag(int pPos, int pPeriodPos, int pPeriod, int pTeam, const QString &pText,
                           const QString &pComment)
{
    FTags.AddItem(pText, pComment, pTeam, pPos, pPeriodPos, pPeriod);
}

bool TKCMobileFile::Load(const QString &pFilename)
{
    // Clear first, so a failed read leaves an empty file instead of the previous content.
    Clear();
    const std::optional<QByteArray> bytes = ReadFileBytes(pFilename);
    return bytes && LoadBytes(*bytes);
}

bool TKCMobileFile::LoadBytes(const QByteArray &pBytes)
{
    Clear();
    const std::optional<QString> text = DecodeText(pBytes);
    if (!text)
        return false;
    ParseLines(*text);
    return true;
}

std::optional<QByteArray> TKCMobileFile::ReadFileBytes(const QString &pFilename)
{
    // Only plain files: a pipe or a device could block for ever.
    const QFileInfo info(pFilename);
    // The size is checked before opening, so an oversized file is never read.
    if (!info.isFile() || info.size() > MaxFileSize)
        return std::nullopt;
    QFile file(pFilename);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

void TKCMobileFile::ParseLines(QStringView pText)
{
    Clear();
    // A file without a version line is V1. The version applies only to tag lines after it, so
    // "!V2" below tag lines leaves those read as V1; any other text after "!V" keeps the version.
    FVersion = TKCFileVersion::V1;
    int number = 0;
    ForEachLine(pText, [this, &number](QStringView line) {
        ++number;
        if (line.startsWith(u"!V")) {
            if (line.sliced(2) == u"2")
                FVersion = TKCFileVersion::V2;
        } else if (line.startsWith(u'#')) {
            ParsePeriodLine(line.sliced(1));
        } else if (!IsBlankLine(line)) {
            ParseTagLine(line, number);
        }
    });
}

void TKCMobileFile::ParsePeriodLine(QStringView pFields)
{
    int number = 0;
    for (const QStringView field : pFields.tokenize(u';', Qt::SkipEmptyParts)) {
        ++number;
        // Fields 1 and 2 are start and end of period 1, fields 3 and 4 of period 2:
        // "#0;2700;2900;5600" sets both; fields past period PeriodCount are ignored, an unreadable
        // mark reads as 0.
        const int period = (number + 1) / 2;
        if (period > PeriodCount)
            break;
        int &mark = number % 2 == 1 ? FPeriods[period].StartPosition : FPeriods[period].EndPosition;
        mark = ReadInteger(field);
    }
}

void TKCMobileFile::ParseTagLine(QStringView pLine, int pLineNumber)
{
    const TLineFields fields(pLine, u';');
    const auto addTag = [&](int time, int periodTime, int period, int team, QStringView text, bool hasTime) {
        const TLineFields parts(text, u'|');
        // "Tor|gut" gives caption "Tor" and comment "gut". A single part, also "|gut" whose
        // leading '|' is skipped, keeps the whole text as caption; parts after the second are
        // dropped.
        const bool split = parts.Count() > 1;
        TKCMobileTag *tag = FTags.AddItem(split ? parts[1].toString() : text.toString(),
                                          split ? parts[2].toString() : QString(), team, time, periodTime, period);
        tag->SetLine(pLineNumber);
        tag->SetHasTime(hasTime);
    };
    // A usable period time needs a valid seconds field and a period 1..PeriodCount: fields 1 and 2
    // in V2, 2 and 3 in V1.
    const bool periodTime = IsSeconds(fields[FVersion == TKCFileVersion::V2 ? 1 : 2])
                            && IsPeriodNumber(fields[FVersion == TKCFileVersion::V2 ? 2 : 3]);
    // V2 reads "120;2;1;Tor" as period time 120000 ms in period 2 for team 1; V1 with three fields
    // reads "300;1;Tor" as time 300000 ms in period 1, and with more reads "3000;120;2;1;Tor" as
    // time, then period time.
    if (FVersion == TKCFileVersion::V2)
        addTag(TimeNotSet, ReadSecondsAsMs(fields[1]), ReadInteger(fields[2]), ReadInteger(fields[3]), fields[4],
               periodTime);
    else if (fields.Count() == 3)
        addTag(ReadSecondsAsMs(fields[1]), TimeNotSet, 1, ReadInteger(fields[2]), fields[3], IsSeconds(fields[1]));
    else
        addTag(ReadSecondsAsMs(fields[1]), ReadSecondsAsMs(fields[2]), ReadInteger(fields[3]), ReadInteger(fields[4]),
               fields[5], IsSeconds(fields[1]) || periodTime);
}

QString TKCMobileFile::GetVersionLine() const
{
    // V1 has no version line; the empty string is dropped in BuildLines.
    return FVersion == TKCFileVersion::V2 ? QStringLiteral("!V2") : QString();
}

QString TKCMobileFile::GetPeriodsLine() const
{
    if (PeriodsEmpty(FPeriods))
        return QString();
    QStringList numbers;
    // Each entry gives start then end, the order ParsePeriodLine reads.
    for (const TPeriodTimes &times : FPeriods.Items)
        numbers << QString::number(times.StartPosition) << QString::number(times.EndPosition);
    return u'#' + numbers.join(u';');
}

QString TKCMobileFile::FormatTagLine(const TKCMobileTag &pTag) const
{
    const QString text = JoinNonEmpty(WritableText(pTag.Caption()), WritableText(pTag.Comment()), QStringLiteral("|"));
    QString line;
    // V1 writes "3000;120;2;1;Tor" for time 3000, period time 120, period 2, team 1; V2 leaves out
    // the first field. Values are written as stored, so SaveFile passes seconds.
    if (FVersion == TKCFileVersion::V1)
        line = QString::number(pTag.Time()) + u';';
    return line + QString::number(pTag.PeriodTime()) + u';' + QString::number(pTag.Period()) + u';'
           + QString::number(pTag.Team()) + u';' + text;
}

QStringList TKCMobileFile::BuildLines() const
{
    QStringList lines{GetVersionLine(), GetPeriodsLine()};
    for (int i = 0; i < FTags.Count(); ++i)
        lines << FormatTagLine(*FTags.Items(i));
    QStringList result;
    // Trimming drops the empty version and period lines and the outer spaces of tag lines.
    for (const QString &line : lines)
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            result << trimmed;
    return result;
}

int TKCMobileFile::AdjustedTextCount() const
{
    int count = 0;
    for (int i = 0; i < FTags.Count(); ++i) {
        const TKCMobileTag &tag = *FTags.Items(i);
        // Caption and comment count separately: a tag with ';' in both adds 2.
        count += int(HasSeparator(tag.Caption())) + int(HasSeparator(tag.Comment()));
    }
    return count;
}

void TKCMobileFile::SaveEncoded(const QString &pFilename) const
{
    // A blank name or nothing to write returns silently; only a failed write throws.
    if (IsBlank(pFilename))
        return;
    const QStringList lines = BuildLines();
    if (lines.isEmpty())
        return;
    WriteFile(pFilename, QByteArray("\xEF\xBB\xBF") + JoinLines(lines).toUtf8());
}

bool TKCMobileFile::Save(const QString &pFilename) const
{
    if (IsBlank(pFilename))
        return false;
    const QStringList lines = BuildLines();
    if (lines.isEmpty())
        return false;
    // Save turns the write error into false, while SaveEncoded lets it reach the caller.
    try {
        WriteFile(pFilename, EncodeWindows1252(JoinLines(lines)));
        return true;
    } catch (const ERWError &) {
        return false;
    }
}
