#pragma once

#include "RWMediaplayer.h"

#include <QFrame>
#include <QPointer>

class QSlider;
class QTimer;

// The back-end class for a decoder. The MCI player is not built: it plays through VLC.
const QMetaObject &MediaplayerClass(TRWMediaplayers pDecoder);

// The decoder that can play here: VLC falls back to Qt Multimedia when libvlc cannot
// be loaded, and the user is told so once per run.
TRWMediaplayers AvailableDecoder(TRWMediaplayers pDecoder);

// Owns one back end and shows its picture in a black video panel that can be zoomed,
// optionally above a seek bar in whole seconds.
class TRWMediaplayerPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TRWMediaplayerPanel(QWidget *parent = nullptr);
    ~TRWMediaplayerPanel() override;

    // Creates the back end for the decoder; false when it is already of that class
    // (nothing changes then) or none could be created.
    bool InitPlayer(TRWMediaplayers pDecoder);

    void Play();
    void Pause();
    void Stop();

    QString FileName() const;
    // A usable name is loaded and starts playing; a blank one closes the video, and so
    // does a name that names nothing, so that no mark lands on the previous video.
    void SetFileName(const QString &value);

    TRWMediaplayerLo *Player() const { return FPlayer; }
    bool ShowControlPanel() const { return FShowControlPanel; }
    void SetShowControlPanel(bool value);
    QTimer *Timer() const { return FTimer; }
    QSlider *Trackbar() const { return FTrackbar; }
    QWidget *VideoPanel() const { return FVideoPanel; }
    double ZoomFactor() const { return FZoomFactor; }
    // Size of the video panel relative to the area above the seek bar; 0 means 1.0.
    void SetZoomFactor(double value);

    TPlayerStateChangeEvent OnPlayStateChange;
    TNotifyEvent OnShowStatus;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateControlPanel();
    void LayoutControlPanel();
    void UpdateVideoPanelSize();
    void UpdateTrackbar();
    void AlignTrackbar();
    void SetTrackbarInternally(const std::function<void()> &change);
    void CloseVideo();
    void evTimer();
    void evTrackbarChange(int value);
    void evLengthChanged(QObject *sender);
    void evStateChange(QObject *sender, TRWPlayState pMode);

    TRWMediaplayerLo *FPlayer = nullptr;
    QTimer *FTimer = nullptr;
    QWidget *FVideoPanel = nullptr;
    QWidget *FControlPanel = nullptr;
    bool FInternal = false;
    bool FShowControlPanel = false;
    QSlider *FTrackbar = nullptr;
    bool FTrackbarMousePressed = false;
    double FZoomFactor = 1.0;
};
