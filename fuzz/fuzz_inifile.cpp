// The INI file as the settings read and write it. The reader goes to its file on
// every call, so the input is written to a file in a temporary folder first. A write
// must give back what it wrote and leave every other entry as it was; a refused
// write leaves the file untouched.

#include "FuzzSupport.h"

#include "RWIniFile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

const QString &ScratchFile()
{
    static QTemporaryDir folder;
    static const QString name = folder.filePath(QStringLiteral("kickclock.INI"));
    return name;
}

QByteArray FileBytes()
{
    QFile file(ScratchFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteScratchFile(const QByteArray &pBytes)
{
    QFile file(ScratchFile());
    FuzzCheck(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(pBytes) == pBytes.size(),
              "the scratch file takes the input");
}

// The program's own names and the first names the file itself uses, so that reads
// and writes meet its sections and keys.
struct TNames
{
    QStringList Sections{QStringLiteral("Settings")};
    QStringList Keys{QStringLiteral("Vorlauf")};
};

TNames NamesIn(const QByteArray &pBytes)
{
    constexpr qsizetype MaxNames = 3;
    TNames names;
    for (const QByteArray &rawLine : pBytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        const qsizetype close = line.indexOf(']');
        const qsizetype equals = line.indexOf('=');
        if (line.startsWith('[') && close > 0 && names.Sections.size() < MaxNames)
            names.Sections.prepend(line.mid(1, close - 1));
        else if (equals > 0 && names.Keys.size() < MaxNames)
            names.Keys.prepend(line.left(equals));
    }
    return names;
}

struct TEntry
{
    QString Section;
    QString Key;
    QString Value;
};

QList<TEntry> ReadEntries(const TRWIniFile &pIni, const TNames &pNames)
{
    QList<TEntry> entries;
    for (const QString &section : pNames.Sections) {
        for (const QString &key : pNames.Keys) {
            entries.append({section, key, pIni.ReadString(section, key, QStringLiteral("<fehlt>"))});
        }
    }
    return entries;
}

bool SameEntry(const TEntry &pEntry, const QString &pSection, const QString &pKey)
{
    return pEntry.Section.trimmed().compare(pSection.trimmed(), Qt::CaseInsensitive) == 0
           && pEntry.Key.trimmed().compare(pKey.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    const QByteArray bytes = FuzzInput(pData, pSize);
    WriteScratchFile(bytes);
    TRWIniFile ini(ScratchFile());
    const TNames names = NamesIn(bytes);
    const QList<TEntry> before = ReadEntries(ini, names);

    const QString section = names.Sections.first();
    const QString key = names.Keys.first();
    const QString value = QStringLiteral("42");
    ini.ReadInteger(section, key, -1);
    ini.ReadBool(section, key, false);
    if (!ini.WriteString(section, key, value)) {
        FuzzCheck(FileBytes() == bytes, "a refused write leaves the file as it was");
        return 0;
    }
    FuzzCheck(ini.ReadString(section, key, QString()) == value, "a written value reads back");
    const QList<TEntry> after = ReadEntries(ini, names);
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (SameEntry(after[i], section, key) || after[i].Value == before[i].Value)
            continue;
        std::fprintf(stderr, "[%s] %s: \"%s\" became \"%s\"\n", qPrintable(after[i].Section), qPrintable(after[i].Key),
                     qPrintable(before[i].Value), qPrintable(after[i].Value));
        FuzzCheck(false, "a write leaves other entries as they were");
    }
    return 0;
}
