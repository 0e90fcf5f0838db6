/*
 * Binds to libvlc at run time and plays videos with it. The library is opened with dlopen once per
 * process into a static TVLCLibrary, and LoadVLCLibrary resolves every function named in
 * KC_VLC_FUNCTIONS into the TVLCApi pointer table that all calls go through. TRWVLCPlayer creates
 * its libvlc instance and media player on demand in InitVLC and embeds the picture in the display
 * widget's X11 window. libvlc may call the event callback from its own thread, so the callback
 * only queues each event to the Qt thread, where HandleNotification turns it into state and length
 * changes. Seeks are held as a pending position until libvlc reports playing or paused.
 */
#include "RWVLC.h"

#include "RWMessages.h"
#include "RWUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

#include <dlfcn.h>
#include <link.h>
#include <vlc/vlc.h>

#include <utility>
#include <vector>

namespace {

// Every function the program needs, in the order they are resolved. A library that
// lacks one of them is refused, even where nothing calls it.
#define KC_VLC_FUNCTIONS(X)                                                                                            \
    X(libvlc_new)                                                                                                      \
    X(libvlc_release)                                                                                                  \
    X(libvlc_audio_set_mute)                                                                                           \
    X(libvlc_event_attach)                                                                                             \
    X(libvlc_event_detach)                                                                                             \
    X(libvlc_get_version)                                                                                              \
    X(libvlc_media_add_option)                                                                                         \
    X(libvlc_media_player_get_rate)                                                                                    \
    X(libvlc_media_get_state)                                                                                          \
    X(libvlc_media_new_path)                                                                                           \
    X(libvlc_media_release)                                                                                            \
    X(libvlc_media_player_new)                                                                                         \
    X(libvlc_media_player_event_manager)                                                                               \
    X(libvlc_media_player_release)                                                                                     \
    X(libvlc_media_player_play)                                                                                        \
    X(libvlc_media_player_pause)                                                                                       \
    X(libvlc_media_player_stop)                                                                                        \
    X(libvlc_media_player_get_length)                                                                                  \
    X(libvlc_media_player_get_state)                                                                                   \
    X(libvlc_media_player_get_time)                                                                                    \
    X(libvlc_media_player_is_seekable)                                                                                 \
    X(libvlc_media_player_next_chapter)                                                                                \
    X(libvlc_media_player_set_chapter)                                                                                 \
    X(libvlc_media_player_set_xwindow)                                                                                 \
    X(libvlc_media_player_set_media)                                                                                   \
    X(libvlc_media_player_set_rate)                                                                                    \
    X(libvlc_media_player_set_time)                                                                                    \
    X(libvlc_video_take_snapshot)                                                                                      \
    X(libvlc_video_get_scale)                                                                                          \
    X(libvlc_video_get_size)                                                                                           \
    X(libvlc_video_set_scale)                                                                                          \
    X(libvlc_video_set_key_input)                                                                                      \
    X(libvlc_video_set_mouse_input)

struct TVLCApi
{
// Each entry becomes a pointer with the exact type of the declaration in vlc/vlc.h, so calls
// through it are type-checked.
#define KC_VLC_POINTER(name) decltype(&::name) name = nullptr;
    KC_VLC_FUNCTIONS(KC_VLC_POINTER)
#undef KC_VLC_POINTER
};

struct TVLCLibrary
{
    // Passed to dlopen as it stands, which searches the usual library paths; SetVLCLibraryName
    // replaces it before a load.
    QString FileName = "libvlc.so.5";
    void *Handle = nullptr;
    QString LastError;
    QString InstallDir;
    QStringList Arguments;
    TVLCApi Api;
};

TVLCLibrary &Library()
{
    // One instance per process, created on first use and shared by every player.
    static TVLCLibrary library;
    return library;
}

const TVLCApi &Vlc()
{
    return Library().Api;
}

template <typename TFunction>
bool Resolve(TFunction &function, const char *name)
{
    void *address = nullptr;
    if (!ResolveVLCFunction(&address, name))
        return false;
    // dlsym gives an untyped address; the cast turns it into the typed pointer of the table.
    function = reinterpret_cast<TFunction>(address);
    return true;
}

bool ResolveAll()
{
    TVLCApi &api = Library().Api;
#define KC_VLC_RESOLVE(name) &&Resolve(api.name, #name)
    // The expansion reads true && Resolve(...) && Resolve(...) and so on, so resolving stops at
    // the first missing function, whose name LastError then holds.
    return true KC_VLC_FUNCTIONS(KC_VLC_RESOLVE);
#undef KC_VLC_RESOLVE
}

QString LoadedFolder(void *handle)
{
    link_map *map = nullptr;
    // RTLD_DI_LINKMAP yields the path the loader chose for the library; a failed query or a
    // missing name gives an empty folder.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return QFileInfo(QString::fromLocal8Bit(map->l_name)).absolutePath();
}

// Without an X11 window to draw into (offscreen, tests) the engine decodes without
// showing the picture, instead of opening a window of its own.
bool CanEmbedVideo()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QByteArrayList EngineArguments()
{
    QByteArrayList arguments;
    // The dummy output comes first, so arguments set by SetVLCArguments follow it.
    if (!CanEmbedVideo())
        arguments << "--vout=dummy";
    for (const QString &argument : Library().Arguments)
        arguments << argument.toUtf8();
    return arguments;
}

const QStringList VLCExtensions{"3g2",  "3gp", "3gp2", "3gpp", "amv", "asf",  "avi",   "bin",   "cue",   "divx", "dv",
                                "flv",  "gxf", "iso",  "m1mv", "m2v", "m2t",  "m2ts",  "m4v",   "mkv",   "mov",  "mp2",
                                "mp2v", "mp4", "mp4v", "mpa",  "mpe", "mpeg", "mpeg1", "mpeg2", "mpeg4", "mpg",  "mpv2",
                                "mts",  "mxf", "nsv",  "nuv",  "ogg", "ogm",  "ogv",   "ogx",   "ps",    "rec",  "rm",
                                "rmvb", "tod", "ts",   "tts",  "vob", "vro",  "webm",  "wmv"};

// The six notifications the player follows, in the order they are attached.
constexpr std::array<libvlc_event_e, 6> FollowedEvents{libvlc_MediaPlayerBuffering,     libvlc_MediaPlayerEndReached,
                                                       libvlc_MediaPlayerLengthChanged, libvlc_MediaPlayerPlaying,
                                                       libvlc_MediaPlayerPaused,        libvlc_MediaPlayerStopped};

} // namespace

bool ResolveVLCFunction(void **proc, const char *name)
{
    *proc = Library().Handle ? dlsym(Library().Handle, name) : nullptr;
    if (*proc)
        return true;
    Library().LastError = QStringLiteral("Procedure \"") + QString::fromLatin1(name) + QStringLiteral("\" not found!");
    return false;
}

bool LoadVLCLibrary()
{
    TVLCLibrary &library = Library();
    // dlopen is tried again on each call until it succeeds, with the FileName current then;
    // ResolveAll runs on every call, also with the handle already open.
    if (!library.Handle) {
        library.LastError.clear();
        // RTLD_NOW binds all the library's symbols at load, so a broken library fails here rather
        // than at a later call; RTLD_LOCAL keeps them out of the global namespace.
        library.Handle = dlopen(QFile::encodeName(library.FileName).constData(), RTLD_NOW | RTLD_LOCAL);
        if (library.Handle) {
            library.InstallDir = LoadedFolder(library.Handle);
        } else {
            const char *reason = dlerror();
            library.LastError = "Library not found " + library.FileName
                                + ", dlerror() = " + QString::fromLocal8Bit(reason ? reason : "");
        }
    }
    if (!library.Handle)
        return false;
    return ResolveAll();
}

QString VLCLastError()
{
    return Library().LastError;
}

QString GetVLCInstallDir()
{
    return Library().InstallDir;
}

void *VLCLibHandle()
{
    return Library().Handle;
}

void SetVLCLibraryName(const QString &name)
{
    Library().FileName = name;
}

void SetVLCArguments(const QStringList &arguments)
{
    Library().Arguments = arguments;
}

TRWVLCPlayer::TRWVLCPlayer(QObject *owner) : TRWMediaplayerLo(owner)
{
    // Position polling every 500 ms from construction on; each tick reaches DoPositionChange.
    StartTimer(500);
}

TRWVLCPlayer::~TRWVLCPlayer()
{
    // The order matters: events are detached before the media, the player and the instance are
    // released, the media going first.
    SetParent(nullptr);
    // Waits for a notification being sent right now; none follows afterwards.
    DetachEvents();
    ReleaseMedia();
    ReleasePlayer();
}

bool TRWVLCPlayer::InitVLC()
{
    // Runs on every call, so a library that cannot load shows its error each time.
    if (!LoadVLCLibrary()) {
        ShowError(VLCLastError());
        return false;
    }
    if (!FLib) {
        const QByteArrayList arguments = EngineArguments();
        std::vector<const char *> argv;
        for (const QByteArray &argument : arguments)
            argv.push_back(argument.constData());
        // The pointers in argv stay valid because arguments holds the byte arrays until the call
        // returns.
        FLib = Vlc().libvlc_new(static_cast<int>(argv.size()), argv.data());
    }
    if (FLib && !FMediaplayer) {
        FMediaplayer = Vlc().libvlc_media_player_new(FLib);
        if (FMediaplayer) {
            // With key and mouse input on, libvlc handles both in the video window itself.
            Vlc().libvlc_video_set_key_input(FMediaplayer, 1);
            Vlc().libvlc_video_set_mouse_input(FMediaplayer, 1);
        }
    }
    if (FMediaplayer)
        SetVideoWindow();
    // AttachEvents does nothing when already attached or without a player, so repeated calls
    // attach once.
    AttachEvents();
    return FLib && FMediaplayer;
}

void TRWVLCPlayer::SetVideoWindow()
{
    // Off X11 no window is set, in step with the dummy output from EngineArguments.
    if (Display() && CanEmbedVideo())
        Vlc().libvlc_media_player_set_xwindow(FMediaplayer, static_cast<uint32_t>(Display()->winId()));
}

bool TRWVLCPlayer::OpenMedia()
{
    if (!InitVLC())
        return false;
    ReleaseMedia();
    // The path goes to libvlc as UTF-8 bytes, and any media opened before is released first.
    FMedia = Vlc().libvlc_media_new_path(FLib, FFilename.toUtf8().constData());
    if (FMedia) {
        // The option keeps libvlc from writing the title over the picture.
        Vlc().libvlc_media_add_option(FMedia, "no-video-title-show");
        Vlc().libvlc_media_player_set_media(FMediaplayer, FMedia);
        // Tells DoPlay the media is set; DoSetFileName and the end notification clear it.
        FFileLoaded = true;
    }
    return FMedia != nullptr;
}

void TRWVLCPlayer::AttachEvents()
{
    if (FEventMgr || !FMediaplayer)
        return;
    FEventMgr = Vlc().libvlc_media_player_event_manager(FMediaplayer);
    if (!FEventMgr)
        return;
    for (libvlc_event_e type : FollowedEvents)
        Vlc().libvlc_event_attach(FEventMgr, type, &TRWVLCPlayer::VLCEventCallback, this);
}

void TRWVLCPlayer::DetachEvents()
{
    if (!FEventMgr)
        return;
    for (libvlc_event_e type : FollowedEvents)
        Vlc().libvlc_event_detach(FEventMgr, type, &TRWVLCPlayer::VLCEventCallback, this);
    FEventMgr = nullptr;
}

void TRWVLCPlayer::ReleaseMedia()
{
    if (!FMedia)
        return;
    Vlc().libvlc_media_release(FMedia);
    FMedia = nullptr;
}

void TRWVLCPlayer::ReleasePlayer()
{
    if (FMediaplayer) {
        Vlc().libvlc_media_player_release(FMediaplayer);
        FMediaplayer = nullptr;
    }
    if (FLib) {
        Vlc().libvlc_release(FLib);
        FLib = nullptr;
    }
}

int TRWVLCPlayer::GetVLCState() const
{
    // Without a player the state reads 0, which is none of playing, paused or ended, so a pending
    // seek keeps waiting.
    return FMediaplayer ? static_cast<int>(Vlc().libvlc_media_player_get_state(FMediaplayer)) : 0;
}

void TRWVLCPlayer::VLCEventCallback(const libvlc_event_t *event, void *userData)
{
    if (!event || !userData)
        return;
    auto *player = static_cast<TRWVLCPlayer *>(userData);
    const int type = event->type;
    // Only the type and the new length travel into the queued call, not the event pointer.
    const qint64 newLength =
        type == libvlc_MediaPlayerLengthChanged ? event->u.media_player_length_changed.new_length : 0;
    // Events are detached before the player goes, so the notifier is alive here; a
    // queued call still pending when it goes is dropped with it.
    QMetaObject::invokeMethod(
        &player->FNotifier, [player, type, newLength] { player->HandleNotification(type, newLength); },
        Qt::QueuedConnection);
}

void TRWVLCPlayer::HandleNotification(int type, qint64 newLength)
{
    switch (type) {
    case libvlc_MediaPlayerBuffering:
        if (OnBuffering)
            OnBuffering(this);
        break;
    case libvlc_MediaPlayerPlaying:
        // A seek made while the media opened or stood stopped is carried out as soon as playing or
        // paused is reported.
        ApplyPendingPosition();
        // DoStateChange raises OnStateChange on each notification, also a repeated one.
        DoStateChange(psPlaying);
        break;
    case libvlc_MediaPlayerPaused:
        ApplyPendingPosition();
        DoStateChange(psPaused);
        break;
    case libvlc_MediaPlayerStopped:
        DoStateChange(psStopped);
        break;
    case libvlc_MediaPlayerEndReached:
        DoStateChange(psStopped);
        // After the end the media has to be opened again before it plays, see DoPlay.
        FFileLoaded = false;
        break;
    case libvlc_MediaPlayerLengthChanged:
        FLengthInMs = newLength;
        DoLengthChanged();
        break;
    default:
        break;
    }
}

void TRWVLCPlayer::DropPendingNotifications()
{
    // Drops the queued notifications of this player, so a late playing or stopped report from the
    // closed file cannot overwrite the inactive state set next.
    QCoreApplication::removePostedEvents(&FNotifier, QEvent::MetaCall);
}

void TRWVLCPlayer::DoClose()
{
    // Stop, release, forget the name, drop queued notifications, then report inactive last, so
    // that it is the final state.
    Stop();
    ReleaseMedia();
    SetFileName(QString());
    DropPendingNotifications();
    DoStateChange(psInactive);
}

int TRWVLCPlayer::DoGetLength() const
{
    // The length comes only from LengthChanged notifications and reads 0 until the first one.
    return FMediaplayer ? static_cast<int>(FLengthInMs) : 0;
}

// A seek still waiting for the engine is where the player is about to be.
int TRWVLCPlayer::DoGetPosition() const
{
    if (!FMediaplayer)
        return 0;
    // Example: after a seek to 30000 while the media opens, the position reads 30000 until libvlc
    // reports playing and the seek is made.
    if (FPendingPosition >= 0)
        return static_cast<int>(FPendingPosition);
    return static_cast<int>(Vlc().libvlc_media_player_get_time(FMediaplayer));
}

void TRWVLCPlayer::DoPlay()
{
    if (IsBlank(FFilename) || !FMediaplayer)
        return;
    // The state follows notifications that arrive later, so it may still read paused
    // or playing for the last file, or playing while a pause is on its way. So a file
    // not loaded is opened whatever the state, and play is always asked for: libvlc
    // ignores it while playing. An ended media does not start again: it is opened anew,
    // also when the notification of its end is still on its way.
    if (!FFileLoaded || GetVLCState() == libvlc_Ended) {
        if (!OpenMedia())
            return;
        // Reset because the reopened media reports its length anew through a notification.
        FLengthInMs = 0;
    }
    Vlc().libvlc_media_player_play(FMediaplayer);
}

void TRWVLCPlayer::DoPause()
{
    // Pause toggles: on a paused state it resumes through DoPlay, which also reopens an ended
    // media.
    if (PlayState() == psPaused)
        DoPlay();
    else if (FMediaplayer)
        Vlc().libvlc_media_player_pause(FMediaplayer);
}

// A seek not made yet is forgotten: the next play starts from the start.
void TRWVLCPlayer::DoStop()
{
    FPendingPosition = -1;
    if (FMediaplayer)
        Vlc().libvlc_media_player_stop(FMediaplayer);
}

void TRWVLCPlayer::DoSetDisplay(QWidget *)
{
    // Setting the display creates the engine at once when the library loads, and binds its X11
    // window.
    if (InitVLC())
        FitDisplay();
}

void TRWVLCPlayer::DoSetFileName(const QString &value)
{
    // The same name again keeps the loaded media and its position.
    if (value == FFilename)
        return;
    Stop();
    FFilename = value;
    FFileLoaded = false;
    FPendingPosition = -1;
}

// libvlc seeks only in a media that is playing or paused: after a stop, at the end and
// while it opens it drops the seek. So the position is kept until libvlc reports
// playing, without waiting here. A length not reported yet cannot refuse a position.
void TRWVLCPlayer::DoSetPosition(int value)
{
    // Example: with a known length of 60000, both 70000 and -1 are ignored; with length 0 every
    // non-negative value is kept.
    if (!FMediaplayer || value < 0 || (FLengthInMs > 0 && value > FLengthInMs))
        return;
    // The guard reports the change after the target is stored or applied, so DoGetPosition already
    // returns the target.
    const auto report = qScopeGuard([this] { ProcessPositionChange(); });
    FPendingPosition = value;
    ApplyPendingPosition();
}

void TRWVLCPlayer::ApplyPendingPosition()
{
    const int state = GetVLCState();
    if (FPendingPosition < 0 || (state != libvlc_Playing && state != libvlc_Paused))
        return;
    // The pending value is taken before the seek, so each seek is made at most once.
    const qint64 target = std::exchange(FPendingPosition, -1);
    // A media libvlc cannot seek in plays on from where it is.
    if (Vlc().libvlc_media_player_is_seekable(FMediaplayer) > 0 && (FLengthInMs <= 0 || target <= FLengthInMs))
        Vlc().libvlc_media_player_set_time(FMediaplayer, static_cast<libvlc_time_t>(target));
}

bool TRWVLCPlayer::DoSnapshot(const QString &pFilename)
{
    if (!FMediaplayer)
        return false;
    // Output 0 and size 0 by 0 ask for the first video output at the video's own size; libvlc
    // returns 0 on success.
    return Vlc().libvlc_video_take_snapshot(FMediaplayer, 0, pFilename.toUtf8().constData(), 0, 0) == 0;
}

void TRWVLCPlayer::DoPositionChange(bool pChanged)
{
    if (FMediaplayer && pChanged)
        ProcessPositionChange();
}

QString TRWVLCPlayer::GetFileFilter() const
{
    return BuildFileFilter(VLCExtensions);
}

QString TRWVLCPlayer::GetPlayerName() const
{
    return QString::fromLatin1(MediaplayerNames[mpVLC]);
}

QString TRWVLCPlayer::GetPlayerVersion() const
{
    if (!Vlc().libvlc_get_version)
        return {};
    const QString version = QString::fromUtf8(Vlc().libvlc_get_version());
    // Only the text before the first space is kept.
    return version.section(' ', 0, 0);
}

float TRWVLCPlayer::GetPlayRate() const
{
    return FMediaplayer ? Vlc().libvlc_media_player_get_rate(FMediaplayer) : 1.0f;
}

void TRWVLCPlayer::DoSetPlayRate(float value)
{
    // Rates outside (0, 10] are ignored; the negated test also turns NaN away.
    if (!FMediaplayer || !(value > 0.0f && value <= 10.0f))
        return;
    Vlc().libvlc_media_player_set_rate(FMediaplayer, value);
    // Sound only at normal speed.
    Vlc().libvlc_audio_set_mute(FMediaplayer, value == 1.0f ? 0 : 1);
}

QSize TRWVLCPlayer::VideoSize() const
{
    unsigned width = 0;
    unsigned height = 0;
    if (!FMediaplayer || Vlc().libvlc_video_get_size(FMediaplayer, 0, &width, &height) != 0)
        return {0, 0};
    return {static_cast<int>(width), static_cast<int>(height)};
}

int TRWVLCPlayer::GetVideoWidth() const
{
    return VideoSize().width();
}

int TRWVLCPlayer::GetVideoHeight() const
{
    return VideoSize().height();
}
