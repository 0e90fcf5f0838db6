#pragma once

#include "KCClasses.h"
#include "RWMediaplayerPanel.h"

#include <QFrame>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QToolBar;
class TImageList;
class TTickTextSlider;

// The user wants a mark at this video position (ms).
using TMPTimeMarkAddEvent = std::function<void(QObject *sender, int pPosition)>;
// A snapshot of the paused picture was written to the file; the file is deleted
// after the handler returns.
using TSnapshotEvent = std::function<void(const QString &fileName)>;

// The video area of the main window: the player panel above a transport bar with the
// play-rate slider, the video position and the match clock.
class TFrameMediaplayer : public QFrame
{
    Q_OBJECT

public:
    explicit TFrameMediaplayer(QWidget *parent = nullptr);
    ~TFrameMediaplayer() override;

    // Chooses the back end from the setting "Decoder"; a change closes the open video.
    void InitPlayer();
    // The match clock follows the new periods on the next status tick.
    void SetPeriods(const TPeriodArray &pPeriods);

    QString FileFilter() const;
    QString FileName() const;
    // A usable name is loaded and plays at once; an empty one closes the video.
    void SetFileName(const QString &value);
    TRWMediaplayerLo *Player() const;
    TRWMediaplayerPanel *VideoPanel() const { return FVideoPanel; }

    // The mark button shows only while a handler is assigned.
    void SetOnAddTimemark(const TMPTimeMarkAddEvent &handler);
    // Raised after each position change of the player; the sender is the player.
    TNotifyEvent OnPositionChanged;
    // The paint window opens the picture (see TSnapshotEvent).
    TSnapshotEvent OnSnapshot;

    // Pauses a playing video, reports its position as mark, resumes afterwards.
    void AddTimemark();
    // Writes the paused picture to a temporary file and hands it to OnSnapshot.
    void CMSnapshot();
    void UpdateActions();
    void UpdateStatus();

    // "1/3", "1/2", "1x", "2x", "3x" for the rate slider's positions -2..2.
    static QString PlayRateTickText(int index);

private:
    QAction *CreateAction(const char *name, const QString &caption, int image);
    void CreateControls();
    void CreateToolBar();
    void CreateStatusControls();
    void LayOutBar();
    void CreateVideoPanel();
    void SetMatchclockVisible(bool value);
    void CMPlay(QAction *action);
    void CMMoveForward();
    void CMMovePrev();
    void CMPlaySpeed(QAction *action);
    void CMSetPlayRate(int position);
    void CMZoom(QAction *action);
    void evPlayStateChange();
    void evShowStatus();
    void evPositionChange(QObject *player);
    void evBookmarkEnd();

    TRWMediaplayerPanel *FVideoPanel = nullptr;
    TPeriodArray FPeriods;
    TMPTimeMarkAddEvent FOnAddTimeMark;

    std::unique_ptr<TImageList> ImageList;
    QWidget *pnControl = nullptr;
    QToolBar *ToolBar1 = nullptr;
    TTickTextSlider *tbPlayRate = nullptr;
    QLabel *lblValPosition = nullptr;
    QLabel *lblMatchclock = nullptr;
    QAction *actPlay = nullptr;
    QAction *actPause = nullptr;
    QAction *actStop = nullptr;
    QAction *actMovePrev = nullptr;
    QAction *actMoveForward = nullptr;
    QAction *actMarker = nullptr;
    QAction *actSnapshot = nullptr;
    QAction *actPlaySlower = nullptr;
    QAction *actPlayFaster = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actZoomOut = nullptr;
};
