#pragma once

#include "RWMediaplayer.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QString>
#include <QVideoWidget>

// The second engine (decoder mpWMP): Qt Multimedia on its GStreamer back end. The
// picture is a video widget inside the display; state changes come from the media
// player, position and length are read by the position timer. No folders, no play
// rate; a snapshot is the frame on screen.
class TRWWMP : public TRWMediaplayerLo
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TRWWMP(QObject *owner = nullptr);
    ~TRWWMP() override;

    // True once the media player exists (a display was assigned or a file set).
    bool HasEngine() const { return FPlayer != nullptr; }
    QVideoWidget *VideoWidget() const { return FVideoWidget; }

    void FitDisplay() override;

    // The German text shown when a video cannot be played.
    static QString PlaybackErrorText(const QString &pFileName, const QString &pReason);

protected:
    void DoClose() override;
    QString DoGetFileName() const override;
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
    void DoParentChanged() override;
    bool GetCanTakeSnapshot() const override { return true; }
    QString GetFileFilter() const override;
    QString GetPlayerName() const override;
    QString GetPlayerVersion() const override;
    int GetVideoHeight() const override;
    int GetVideoWidth() const override;

private:
    bool EnsurePlayer();
    void EnsureVideoWidget();
    QSize VideoSize() const;
    void evPlaybackStateChanged(QMediaPlayer::PlaybackState pState);
    void evError(QMediaPlayer::Error pError, const QString &pReason);
    // Makes the kept seek once the video can seek; keeps it while it cannot yet.
    void ApplyPendingPosition();

    QMediaPlayer *FPlayer = nullptr; // child of this engine
    // Lives in the display but goes with this engine; the pointer clears itself when
    // the display takes it along first.
    QPointer<QVideoWidget> FVideoWidget;
    QString FFileName;
    // A seek asked for before the video could seek, in ms; -1 for none.
    qint64 FPendingPosition = -1;
    // GStreamer reports one failure several times; the user reads it once per file.
    bool FErrorShown = false;
};
