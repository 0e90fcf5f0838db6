/*
 * Reads and writes single entries of an INI file, loading the whole file into TIniText on every
 * call, so nothing is cached between calls. A read looks up the section and key in the decoded
 * lines. A write first refuses names or values that FitsIntoFile rejects, then changes, inserts or
 * appends one line, and saves the whole file through QSaveFile as UTF-8. Section and key names
 * compare without regard to case, and the first matching section and key win.
 */
#include "RWIniFile.h"

#include "RWSettingText.h"
#include "RWUtils.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>
#include <optional>

namespace {

// The file as lines, with the line break it uses, so that a write changes one line only.
class TIniText
{
public:
    // Nothing when the file exists but cannot be read: writing it then would lose it.
    static std::optional<TIniText> Load(const QString &fileName);
    bool Save(const QString &fileName) const;

    std::optional<QString> Value(const QString &section, const QString &ident) const;
    void SetValue(const QString &section, const QString &ident, const QString &value);

private:
    // Header is the index of the section's "[...]" line. End is one past its last line, meaning
    // the next header or the end of the file.
    struct TSectionRange
    {
        qsizetype Header;
        qsizetype End;
    };
    std::optional<TSectionRange> FindSection(const QString &section) const;
    std::optional<qsizetype> FindKey(const TSectionRange &range, const QString &ident) const;

    QStringList FLines;
    // Replaced by "\r\n" in Load when the file uses CRLF, and used again by Save.
    QString FLineBreak = "\n";
};

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QString> SectionName(const QString &line)
{
    const QString text = line.trimmed();
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    // "[ Update ] ; note" gives "Update". A header without "]", such as "[Update", still gives
    // "Update", because mid(1, -1) takes the rest of the line.
    return text.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool IsComment(const QString &line)
{
    return line.trimmed().startsWith(';');
}

QString KeyName(const QString &line)
{
    const qsizetype equals = line.indexOf('=');
    // Comment lines and lines without "=" give an empty key, so ";Server=x" never matches
    // "Server".
    return equals < 0 || IsComment(line) ? QString() : line.left(equals).trimmed();
}

QString ValueText(const QString &line)
{
    QString value = line.mid(line.indexOf('=') + 1).trimmed();
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return quoted ? value.mid(1, value.size() - 2) : value;
}

// Half a surrogate pair (from a damaged UTF-16 file) reads as the replacement character,
// so that writing another entry gives back the same text rather than a "?".
void ReplaceLoneSurrogates(QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid pair is stepped over as a unit, so only an unpaired half is replaced.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

// Written by this program the file is UTF-8; written by the Windows program it may be
// ANSI (umlauts in Latin-1) or UTF-16 with a byte order mark.
QString DecodeFile(const QByteArray &bytes)
{
    const auto marked = QStringConverter::encodingForData(bytes);
    // A byte order mark selects its encoding. Without one, UTF-8 is tried first.
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8));
    QString text = decoder(bytes);
    // Only unmarked files fall back to Latin-1. An ANSI umlaut byte is not valid UTF-8 and
    // triggers this fallback, while a damaged marked file keeps its decoded text.
    if (decoder.hasError() && !marked)
        return QString::fromLatin1(bytes);
    if (!text.isValidUtf16())
        ReplaceLoneSurrogates(text);
    return text;
}

std::optional<TIniText> TIniText::Load(const QString &fileName)
{
    TIniText result;
    QFile file(fileName);
    if (!file.exists())
        return result;
    // Returning nothing makes reads answer their defaults and writes return false, leaving the
    // file untouched.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = DecodeFile(file.readAll());
    if (text.isEmpty())
        return result;
    // A single CRLF anywhere in the file makes the whole file be saved with CRLF.
    if (text.contains("\r\n"))
        result.FLineBreak = "\r\n";
    result.FLines = text.split('\n');
    for (QString &line : result.FLines)
        if (line.endsWith('\r'))
            line.chop(1);
    // The final line break leaves an empty last element. Dropping it keeps Save, which appends a
    // break, from adding a blank line on every write.
    if (result.FLines.last().isEmpty())
        result.FLines.removeLast();
    return result;
}

bool TIniText::Save(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the original only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An ANSI or UTF-16 file is rewritten as UTF-8 on its first write.
    file.write((FLines.join(FLineBreak) + FLineBreak).toUtf8());
    return file.commit();
}

std::optional<TIniText::TSectionRange> TIniText::FindSection(const QString &section) const
{
    for (qsizetype header = 0; header < FLines.size(); ++header) {
        const auto name = SectionName(FLines[header]);
        if (!name || !SameText(*name, section))
            continue;
        qsizetype end = header + 1;
        // A section ends at the next header, so keys below a second header with the same name are
        // never found.
        while (end < FLines.size() && !SectionName(FLines[end]))
            ++end;
        return TSectionRange{header, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> TIniText::FindKey(const TSectionRange &range, const QString &ident) const
{
    for (qsizetype index = range.Header + 1; index < range.End; ++index)
        if (SameText(KeyName(FLines[index]), ident))
            return index;
    return std::nullopt;
}

std::optional<QString> TIniText::Value(const QString &section, const QString &ident) const
{
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const auto key = FindKey(*range, ident);
    if (!key)
        return std::nullopt;
    return ValueText(FLines[*key]);
}

void TIniText::SetValue(const QString &section, const QString &ident, const QString &value)
{
    const auto range = FindSection(section);
    if (!range) {
        // A missing section is appended at the end of the file together with its first key.
        FLines << "[" + section + "]" << ident + "=" + value;
        return;
    }
    if (const auto key = FindKey(*range, ident)) {
        // Keeps the key's stored spelling and case, but drops any spaces around "=" and any quotes
        // of the old value.
        FLines[*key] = KeyName(FLines[*key]) + "=" + value;
        return;
    }
    qsizetype insertAt = range->End;
    // Steps back over trailing blank lines so the separator stays before the next section. With
    // [A], a=1, "", [B], End is 3, insertAt becomes 2, and the result is [A], a=1, b=2, "", [B].
    while (insertAt > range->Header + 1 && FLines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    FLines.insert(insertAt, ident + "=" + value);
}

bool HasLineBreak(const QString &text)
{
    return text.contains('\n') || text.contains('\r');
}

bool FitsIntoFile(const QString &section, const QString &ident, const QString &value)
{
    const QString key = ident.trimmed();
    // A key starting with "[" would read back as a section header, and one starting with ";" as a
    // comment.
    return !IsBlank(section) && !section.contains(']') && !HasLineBreak(section) && !key.isEmpty() && !key.contains('=')
           && !key.startsWith('[') && !key.startsWith(';') && !HasLineBreak(key) && !HasLineBreak(value);
}

} // namespace

TRWIniFile::TRWIniFile(const QString &pFileName) : FFileName(pFileName)
{
}

QString TRWIniFile::ReadString(const QString &pSection, const QString &pIdent, const QString &pDefault) const
{
    const auto text = TIniText::Load(FFileName);
    if (!text)
        return pDefault;
    // Names are trimmed here, as they are in WriteString, so " Server " finds "Server".
    return text->Value(pSection.trimmed(), pIdent.trimmed()).value_or(pDefault);
}

int TRWIniFile::ReadInteger(const QString &pSection, const QString &pIdent, int pDefault) const
{
    return IntFromSettingText(ReadString(pSection, pIdent, QString())).value_or(pDefault);
}

bool TRWIniFile::ReadBool(const QString &pSection, const QString &pIdent, bool pDefault) const
{
    return BoolFromSettingText(ReadString(pSection, pIdent, QString())).value_or(pDefault);
}

bool TRWIniFile::WriteString(const QString &pSection, const QString &pIdent, const QString &pValue)
{
    // The check comes before loading, so a refused write never opens the file.
    if (!FitsIntoFile(pSection, pIdent, pValue))
        return false;
    auto text = TIniText::Load(FFileName);
    if (!text)
        return false;
    text->SetValue(pSection.trimmed(), pIdent.trimmed(), pValue);
    return text->Save(FFileName);
}

bool TRWIniFile::WriteInteger(const QString &pSection, const QString &pIdent, int pValue)
{
    return WriteString(pSection, pIdent, QString::number(pValue));
}

bool TRWIniFile::WriteBool(const QString &pSection, const QString &pIdent, bool pValue)
{
    // Booleans are stored as "1" and "0".
    return WriteString(pSection, pIdent, pValue ? "1" : "0");
}
