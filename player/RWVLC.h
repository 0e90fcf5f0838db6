#pragma once

#include "RWMediaplayer.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;
struct libvlc_event_manager_t;
struct libvlc_event_t;

// libvlc is loaded at run time, once per process, and never unloaded; the program
// runs without video when it is missing.

// Loads the library when not loaded yet and resolves all its functions; true when
// every function was found. On failure VLCLastError tells why.
bool LoadVLCLibrary();
QString VLCLastError();
// The folder the library was loaded from, empty before a load.
QString GetVLCInstallDir();
// The handle of the loaded library, nullptr before a load.
void *VLCLibHandle();
// One lookup by name in the loaded library; sets VLCLastError when the name is missing.
bool ResolveVLCFunction(void **proc, const char *name);

// The library file to load; only heeded before a load has succeeded.
void SetVLCLibraryName(const QString &name);
// Extra start-up options of the engine (e.g. an audio output for a machine without sound).
void SetVLCArguments(const QStringList &arguments);

// Plays through libvlc, drawing into the display's native window.
class TRWVLCPlayer : public TRWMediaplayerLo
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TRWVLCPlayer(QObject *owner = nullptr);
    ~TRWVLCPlayer() override;

    // True when the engine exists; without it every operation does nothing.
    bool HasEngine() const { return FMediaplayer != nullptr; }
    // libvlc's state of the media player, 0 without one.
    int GetVLCState() const;
    // The engine's media player for a libvlc call this class does not wrap.
    libvlc_media_player_t *Handle() const { return FMediaplayer; }

    TNotifyEvent OnBuffering;

protected:
    void DoClose() override;
    QString DoGetFileName() const override { return FFilename; }
    int DoGetLength() const override;
    int DoGetPosition() const override;
    void DoPlay() override;
    void DoPause() override;
    void DoSetDisplay(QWidget *value) override;
    void DoSetFileName(const QString &value) override;
    void DoSetPosition(int value) override;
    bool DoSnapshot(const QString &pFilename) override;
    void DoStop() override;
    void DoPositionChange(bool pChanged) override;
    bool GetCanPlayFolders() const override { return true; }
    bool GetCanTakeSnapshot() const override { return true; }
    QString GetFileFilter() const override;
    QString GetPlayerName() const override;
    QString GetPlayerVersion() const override;
    float GetPlayRate() const override;
    int GetVideoHeight() const override;
    int GetVideoWidth() const override;
    void DoSetPlayRate(float value) override;

private:
    bool InitVLC();
    bool OpenMedia();
    void AttachEvents();
    void DetachEvents();
    void ReleaseMedia();
    void ReleasePlayer();
    void SetVideoWindow();
    QSize VideoSize() const;
    // Runs on a thread of libvlc: only hands the notification to the GUI thread.
    static void VLCEventCallback(const libvlc_event_t *event, void *userData);
    void HandleNotification(int type, qint64 newLength);
    // Makes the kept seek once libvlc can seek; keeps it while it cannot yet.
    void ApplyPendingPosition();
    // Notifications of the file that was just closed must not change the new state.
    void DropPendingNotifications();

    libvlc_instance_t *FLib = nullptr;
    libvlc_event_manager_t *FEventMgr = nullptr;
    libvlc_media_player_t *FMediaplayer = nullptr;
    libvlc_media_t *FMedia = nullptr;
    QString FFilename;
    bool FFileLoaded = false;
    qint64 FLengthInMs = 0;
    // A seek asked for while libvlc could not seek yet, in ms; -1 for none.
    qint64 FPendingPosition = -1;
    // Receives the queued notifications; destroyed with the player, which drops
    // those still pending.
    QObject FNotifier;
};
