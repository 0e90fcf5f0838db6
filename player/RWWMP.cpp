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
        connect(FPlayer, &QMediaPlayer::seekableChanged, this, &TRWWMP::evSeekableChanged);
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

void TRWWMP::DoStop()
{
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

int TRWWMP::DoGetPosition() const
{
    return FPlayer ? static_cast<int>(qMax<qint64>(0, FPlayer->position())) : 0;
}

// Seeks in whole seconds: the milliseconds are dropped. The length is known a moment
// before the video can seek; a seek asked for in between follows as soon as it can.
void TRWWMP::DoSetPosition(int value)
{
    if (!FPlayer || value > Length())
        return;
    const qint64 target = qint64(value / 1000) * 1000;
    if (FPlayer->isSeekable())
        FPlayer->setPosition(target);
    else
        FPendingPosition = target;
}

void TRWWMP::evSeekableChanged(bool pSeekable)
{
    if (pSeekable && FPendingPosition >= 0)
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
    DoStateChange(ToPlayState(pState));
}

void TRWWMP::evError(QMediaPlayer::Error, const QString &pReason)
{
    // Qt reports playing as soon as it was asked to; a video that failed is not.
    FPlayer->stop();
    if (!std::exchange(FErrorShown, true))
        ShowError(PlaybackErrorText(FFileName, pReason));
}
