/*
 * Stores the program's settings in one ini section and hands out the first settings object made
 * through KCSettings(), which throws while none exists. Each getter reads its key on every call
 * with a default, and each setter writes at once; some keys go through IniFile() with
 * IniSection(), others through Section(). BuildFileName turns a stored video name into a path by
 * trying the video folder, then the archive folder.
 */
#include "KCSettings.h"

#include "RWExceptions.h"
#include "RWProgram.h"
#include "RWUtils.h"

#include <QFileInfo>

namespace {

// Only the first settings object made registers here, and only its own destructor clears it.
TKCSettings *GSettings = nullptr;

const QString SectionName = "Settings";
const int DecoderMediaplayer = 0;
const int DecoderVLC = 2;

// Folders and names stored by the Windows program use "\".
QString LocalPath(const QString &path)
{
    return QString(path).replace('\\', '/');
}

QString InFolder(const QString &folder, const QString &name)
{
    const QString localFolder = LocalPath(folder);
    // Example: InFolder("C:\\Video", "a.mp4") gives "C:/Video/a.mp4"; a folder already ending in
    // "/" gets no second slash.
    return (localFolder.endsWith('/') ? localFolder : localFolder + '/') + LocalPath(name);
}

} // namespace

TKCSettings::TKCSettings() : TDBApplicationSettings(ApplicationKeyPath(), SectionName)
{
    if (!GSettings)
        GSettings = this;
}

TKCSettings::~TKCSettings()
{
    if (GSettings == this)
        GSettings = nullptr;
}

TKCSettings &KCSettings()
{
    // Callers must create a TKCSettings before this; HasKCSettings checks that without throwing.
    if (!GSettings)
        throw EProgrammingError("Die Einstellungen sind nicht geladen");
    return *GSettings;
}

bool HasKCSettings()
{
    return GSettings != nullptr;
}

QString TKCSettings::IniSection() const
{
    return SectionName;
}

int TKCSettings::Vorlaufzeit() const
{
    return IniFile().ReadInteger(IniSection(), "Vorlauf", 5);
}

void TKCSettings::SetVorlaufzeit(int pSeconds)
{
    IniFile().WriteInteger(IniSection(), "Vorlauf", pSeconds);
}

int TKCSettings::Nachlaufzeit() const
{
    return IniFile().ReadInteger(IniSection(), "Nachlauf", 5);
}

void TKCSettings::SetNachlaufzeit(int pSeconds)
{
    IniFile().WriteInteger(IniSection(), "Nachlauf", pSeconds);
}

bool TKCSettings::AutoDeleteVideo() const
{
    return IniFile().ReadBool(IniSection(), "DeleteVideo", false);
}

void TKCSettings::SetAutoDeleteVideo(bool pValue)
{
    IniFile().WriteBool(IniSection(), "DeleteVideo", pValue);
}

QString TKCSettings::DefaultVideoPath()
{
    return DataDir() + "/Video";
}

QString TKCSettings::VideoPath() const
{
    const QString stored = ReadIniString(IniSection(), "VideoPath", QString());
    return IsBlank(stored) ? DefaultVideoPath() : stored;
}

void TKCSettings::SetVideoPath(const QString &pValue)
{
    // A path equal to the default is stored empty, so VideoPath keeps returning DefaultVideoPath.
    IniFile().WriteString(IniSection(), "VideoPath", SameFileName(pValue, DefaultVideoPath()) ? QString() : pValue);
}

QString TKCSettings::VideoArchivPath() const
{
    return ReadIniString(IniSection(), "ArchivPath", QString());
}

void TKCSettings::SetVideoArchivPath(const QString &pValue)
{
    IniFile().WriteString(IniSection(), "ArchivPath", pValue);
}

int TKCSettings::SidebarWidth() const
{
    return ReadInteger(Section(), "SidebarWidth", 100);
}

void TKCSettings::SetSidebarWidth(int pValue)
{
    WriteInteger(Section(), "SidebarWidth", pValue);
}

int TKCSettings::Decoder() const
{
    // The old media player engine (0) is no longer offered.
    const int stored = ReadInteger(Section(), "Decoder", DecoderVLC);
    // Worked: a stored 1 or 2 is kept; 0, negatives and anything above 2 read as 2.
    return stored > DecoderMediaplayer && stored <= DecoderVLC ? stored : DecoderVLC;
}

void TKCSettings::SetDecoder(int pValue)
{
    WriteInteger(Section(), "Decoder", pValue);
}

QString TKCSettings::UpdateServer() const
{
    return IniFile().ReadString(QStringLiteral("Update"), QStringLiteral("Server"), QString()).trimmed();
}

QString TKCSettings::DatabaseName() const
{
    return ProgramName();
}

QString TKCSettings::ImportPath() const
{
    return ProgramDir() + '/';
}

QString TKCSettings::BuildFileName(const QString &pFileName) const
{
    // A video chosen outside the video folder is stored with its full path.
    if (QFileInfo(LocalPath(pFileName)).isAbsolute())
        return LocalPath(pFileName);
    const QString inVideoFolder = InFolder(VideoPath(), pFileName);
    const QString archive = VideoArchivPath();
    // The video-folder path wins when the file exists there or no archive is set. Otherwise the
    // archive path is used only if the file exists in it; if it exists in neither folder, the
    // missing video-folder path is returned.
    if (QFileInfo::exists(inVideoFolder) || IsBlank(archive))
        return inVideoFolder;
    const QString inArchive = InFolder(archive, pFileName);
    return QFileInfo::exists(inArchive) ? inArchive : inVideoFolder;
}
