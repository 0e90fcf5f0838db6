#include "RWWMP.h"

#include "RWMessages.h"
#include "RWUtils.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QImage>
#include <QMediaDevices>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <utility>

namespace {

constexpr int PositionInterval = 500;

const QStringList WMPExtensions{"avi", "mpeg", "mpg", "mp4", "m1v", "m2v",  "mod", "mpa",
                                "mpe", "ifo",  "vob", "wmv", "mkv", "webm", "mov"};

// Qt's ffmpeg back end crashes when a sound output is attached on a machine without
// sound, so GStreamer plays unless the user chose a back end himself. Qt reads the
// choice when its first multimedia object is made.
void UseGStreamer()
{
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

TRWPlayState ToPlayState(QMediaPlayer::PlaybackState pState)
{
    switch (pState) {
    case QMediaPlayer::PlayingState:
        return psPlaying;
    case QMediaPlayer::PausedState:
        return psPaused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return psStopped;
}

} // namespace

TRWWMP::TRWWMP(QObject *owner) : TRWMediaplayerLo(owner)
{
    StartTimer(PositionInterval);
}

TRWWMP::~TRWWMP()
{
    if (FPlayer)
        FPlayer->disconnect(this);
    delete FVideoWidget.data();
}

QString TRWWMP::PlaybackErrorText(const QString &pFileName, const QString &pReason)
{
    if (!QFileInfo::exists(pFileName))
        return QString("Die Videodatei \"%1\" wurde nicht gefunden").arg(pFileName);
    return JoinNonEmpty(QString("Die Videodatei \"%1\" kann nicht abgespielt werden").arg(pFileName), pReason, ":\n");
}

bool TRWWMP::EnsurePlayer()
{
    if (!FPlayer) {
        UseGStreamer();
        FPlayer = new QMediaPlayer(this);
        if (!QMediaDevices::audioOutputs().isEmpty())
            FPlayer->setAudioOutput(new QAudioOutput(FPlayer));
        connect(FPlayer, &QMediaPlayer::playbackStateChanged, this, &TRWWMP::evPlaybackStateChanged);
        connect(FPlayer, &QMediaPlayer::durationChanged, this, [this] { DoLengthChanged(); });
        connect(FPlayer, &QMediaPlayer::errorOccurred, this, &TRWWMP::evError);
        connect(FPlayer, &QMediaPlayer::seekableChanged, this, &TRWWMP::ApplyPendingPosition);
        connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, &TRWWMP::ApplyPendingPosition);
    }
    EnsureVideoWidget();
    return FPlayer != nullptr;
}

void TRWWMP::EnsureVideoWidget()
{
    if (FVideoWidget || !Display())
        return;
    FVideoWidget = new QVideoWidget(Display());
    FVideoWidget->setObjectName("wmpVideo");
    FVideoWidget->setAspectRatioMode(Qt::KeepAspectRatio);
    // Clicks reach the display as they do without a picture.
    FVideoWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    FPlayer->setVideoOutput(FVideoWidget.data());
    FVideoWidget->show();
}

void TRWWMP::DoSetDisplay(QWidget *value)
{
    if (!EnsurePlayer())
        return;
    SetParent(value);
    FitDisplay();
}

void TRWWMP::DoParentChanged()
{
    if (!FVideoWidget)
        return;
    FVideoWidget->setParent(Parent());
    FVideoWidget->setVisible(Parent() != nullptr);
}

void TRWWMP::FitDisplay()
{
    if (FVideoWidget && Display())
        FVideoWidget->setGeometry(0, 0, Display()->width(), Display()->height());
}

void TRWWMP::DoSetFileName(const QString &value)
{
    if (!EnsurePlayer())
        return;
    FFileName = value;
    FPendingPosition = -1;
    FErrorShown = false;
    FPlayer->setSource(IsBlank(value) ? QUrl() : QUrl::fromLocalFile(value));
}

QString TRWWMP::DoGetFileName() const
{
    return FPlayer ? FFileName : QString();
}

void TRWWMP::DoPlay()
{
    if (FPlayer && !IsBlank(FileName()))
        FPlayer->play();
}

void TRWWMP::DoPause()
{
    if (FPlayer)
        FPlayer->pause();
}

// A seek not made yet is forgotten: the next play starts from the start.
void TRWWMP::DoStop()
{
    FPendingPosition = -1;
    if (FPlayer)
        FPlayer->stop();
}

void TRWWMP::DoClose()
{
    if (FPlayer) {
        Stop();
        SetFileName(QString());
    }
    DoStateChange(psInactive);
}

// A seek still waiting for the video is where the player is about to be.
int TRWWMP::DoGetPosition() const
{
    if (!FPlayer)
        return 0;
    if (FPendingPosition >= 0)
        return static_cast<int>(FPendingPosition);
    return static_cast<int>(qMax<qint64>(0, FPlayer->position()));
}

// Seeks in whole seconds: the milliseconds are dropped. Qt seeks only in a video that
// can seek and has not stopped: a stopped or ended video starts again from its start,
// and the length is known a moment before the video can seek. A seek asked for
// meanwhile is kept and made as soon as the video plays and can seek.
void TRWWMP::DoSetPosition(int value)
{
    if (!FPlayer || value < 0 || (Length() > 0 && value > Length()))
        return;
    FPendingPosition = qint64(value / 1000) * 1000;
    ApplyPendingPosition();
    ProcessPositionChange();
}

void TRWWMP::ApplyPendingPosition()
{
    if (FPendingPosition < 0 || !FPlayer->isSeekable() || FPlayer->playbackState() == QMediaPlayer::StoppedState
        || FPlayer->mediaStatus() == QMediaPlayer::EndOfMedia)
        return;
    FPlayer->setPosition(std::exchange(FPendingPosition, -1));
}

int TRWWMP::DoGetLength() const
{
    return FPlayer ? static_cast<int>(FPlayer->duration()) : 0;
}

void TRWWMP::DoPositionChange(bool pChanged)
{
    if (FPlayer && pChanged)
        ProcessPositionChange();
}

bool TRWWMP::DoSnapshot(const QString &pFilename)
{
    if (!FVideoWidget || IsBlank(pFilename))
        return false;
    const QImage picture = FVideoWidget->videoSink()->videoFrame().toImage();
    return !picture.isNull() && picture.save(pFilename, "PNG");
}

QSize TRWWMP::VideoSize() const
{
    return FVideoWidget ? FVideoWidget->videoSink()->videoSize() : QSize(0, 0);
}

int TRWWMP::GetVideoWidth() const
{
    return VideoSize().width();
}

int TRWWMP::GetVideoHeight() const
{
    return VideoSize().height();
}

QString TRWWMP::GetFileFilter() const
{
    return BuildFileFilter(WMPExtensions);
}

QString TRWWMP::GetPlayerName() const
{
    return QString::fromLatin1(MediaplayerNames[mpWMP]);
}

QString TRWWMP::GetPlayerVersion() const
{
    return QString::fromLatin1(qVersion());
}

void TRWWMP::evPlaybackStateChanged(QMediaPlayer::PlaybackState pState)
{
    // A closed video stays inactive whatever the pipeline reports late.
    if (FPlayer->source().isEmpty())
        return;
    ApplyPendingPosition();
    DoStateChange(ToPlayState(pState));
}

void TRWWMP::evError(QMediaPlayer::Error, const QString &pReason)
{
    // Qt reports playing as soon as it was asked to; a video that failed is not.
    FPlayer->stop();
    if (!std::exchange(FErrorShown, true))
        ShowError(PlaybackErrorText(FFileName, pReason));
}
