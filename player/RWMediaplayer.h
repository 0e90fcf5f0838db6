#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QTimer;

// The ordinals are stored as the setting "Decoder".
enum TRWPlayState : int { psInactive = 0, psPlaying = 1, psPaused = 2, psStopped = 3 };
enum TRWMediaplayers : int { mpMediaplayer = 0, mpWMP = 1, mpVLC = 2 };

// Display names indexed by TRWMediaplayers; the setup dialog lists them from index 1 on.
inline constexpr std::array<const char *, 3> MediaplayerNames{"Mediaplayer", "Qt Multimedia", "VLC Media Player"};

// Value when it is a valid ordinal, otherwise pDefault.
TRWMediaplayers IntToMediaplayer(int value, TRWMediaplayers pDefault);
int MediaplayerToInt(TRWMediaplayers value);

using TNotifyEvent = std::function<void(QObject *sender)>;
using TPlayerBookmarkEndEvent = std::function<void(QObject *sender, int pBookmarkIndex)>;
using TPlayerPositionChangeEvent = std::function<void(QObject *sender)>;
using TPlayerStateChangeEvent = std::function<void(QObject *sender, TRWPlayState pMode)>;

// A stretch of the video to play; the player reports when it has passed the end.
class TRWMPBookmark
{
public:
    TRWMPBookmark() = default;
    TRWMPBookmark(int position, int length) : FPosition(position), FLength(length) {}

    int Position() const { return FPosition; }
    void SetPosition(int value) { FPosition = value; }
    int Length() const { return FLength; }
    void SetLength(int value) { FLength = value; }
    int EndPosition() const { return FPosition + FLength; }

private:
    int FPosition = 0;
    int FLength = 0;
};

class TRWMPBookmarks
{
public:
    TRWMPBookmark &Add(int pPosition, int pLength);
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TRWMPBookmark &Items(int index) { return FItems.at(static_cast<size_t>(index)); }
    const TRWMPBookmark &Items(int index) const { return FItems.at(static_cast<size_t>(index)); }

private:
    std::vector<TRWMPBookmark> FItems;
};

// One way to play a video whatever engine decodes it. Positions and lengths are
// milliseconds from the start of the file. Back ends override the Do... operations.
class TRWMediaplayerLo : public QObject
{
    Q_OBJECT

public:
    explicit TRWMediaplayerLo(QObject *owner = nullptr);
    ~TRWMediaplayerLo() override;

    void Play();
    void PlayBookmark(int pIndex);
    void Pause();
    void Stop();
    void Close();
    // True when the picture was written to the file.
    bool Snapshot(const QString &pFilename);

    TRWMPBookmarks &Bookmarks() { return FBookmarks; }
    int BookmarkActive() const { return FBookmarkActive; }
    bool Busy() const { return FBusy; }
    int CurrentPosition() const { return FCurrentPosition; }

    QWidget *Display() const { return FDisplay; }
    void SetDisplay(QWidget *value);
    // The window a back end may put a window of its own into.
    QWidget *Parent() const { return FParent; }
    void SetParent(QWidget *value);

    QString FileName() const { return DoGetFileName(); }
    void SetFileName(const QString &value) { DoSetFileName(value); }
    int Length() const { return DoGetLength(); }
    int Position() const { return DoGetPosition(); }
    void SetPosition(int value) { DoSetPosition(value); }
    float PlayRate() const { return GetPlayRate(); }
    void SetPlayRate(float value) { DoSetPlayRate(value); }
    TRWPlayState PlayState() const { return GetPlayState(); }

    bool CanPlayFolders() const { return GetCanPlayFolders(); }
    bool CanTakeSnapshot() const { return GetCanTakeSnapshot(); }
    QString FileFilter() const { return GetFileFilter(); }
    QString PlayerName() const { return GetPlayerName(); }
    QString PlayerVersion() const { return GetPlayerVersion(); }
    int VideoHeight() const { return GetVideoHeight(); }
    int VideoWidth() const { return GetVideoWidth(); }
    QTimer *Timer() const { return FTimer; }

    // Scales the picture into the display where the engine does not do it itself.
    virtual void FitDisplay() {}

    // "Videodatei|*.avi;*.mpg" for the extensions avi and mpg; empty without extensions.
    static QString BuildFileFilter(const QStringList &extensions);

    TPlayerBookmarkEndEvent OnBookmarkEnd;
    TNotifyEvent OnLengthChanged;
    TPlayerPositionChangeEvent OnPositionChange;
    TPlayerStateChangeEvent OnStateChange;

protected:
    virtual void DoClose() {}
    virtual QString DoGetFileName() const { return {}; }
    virtual int DoGetLength() const { return 0; }
    virtual int DoGetPosition() const { return 0; }
    virtual void DoPlay() {}
    virtual void DoPause() {}
    virtual void DoSetDisplay(QWidget *) {}
    virtual void DoSetFileName(const QString &) {}
    virtual void DoSetPosition(int) {}
    virtual bool DoSnapshot(const QString &) { return false; }
    virtual void DoStop() {}
    virtual void DoLengthChanged();
    // Every call raises OnStateChange, also when the state stays the same.
    virtual void DoStateChange(TRWPlayState pMode);
    virtual void DoPositionChange(bool /*pChanged*/) {}
    virtual void DoParentChanged() {}
    virtual bool GetCanPlayFolders() const { return false; }
    virtual bool GetCanTakeSnapshot() const { return false; }
    virtual QString GetFileFilter() const { return {}; }
    virtual QString GetPlayerName() const { return {}; }
    virtual QString GetPlayerVersion() const { return {}; }
    virtual float GetPlayRate() const { return 1.0f; }
    virtual TRWPlayState GetPlayState() const { return FPlayState; }
    virtual int GetVideoHeight() const { return 0; }
    virtual int GetVideoWidth() const { return 0; }
    virtual void DoSetPlayRate(float) {}

    // Starts the position timer; true when it runs.
    bool StartTimer(int interval);
    // Reports a passed bookmark end, then the position change.
    void ProcessPositionChange();
    // One tick of the position timer.
    void TimerTick();

private:
    QPointer<QWidget> FParent;
    TRWPlayState FPlayState = psInactive;
    QPointer<QWidget> FDisplay;
    TRWMPBookmarks FBookmarks;
    int FBookmarkActive = -1;
    QTimer *FTimer = nullptr;
    bool FBusy = false;
    int FCurrentPosition = 0;
};
