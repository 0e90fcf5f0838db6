/*
 * Hosts one player back end in a black native video panel and, on demand, a seek bar below it that
 * counts whole seconds. InitPlayer picks the class through AvailableDecoder and MediaplayerClass,
 * creates it through the meta-object with the panel as owner, and routes its length and state
 * notifications to UpdateTrackbar. A 500 ms timer, started when a file is loaded and stopped when
 * it closes, moves the seek bar to the player position and raises OnShowStatus. The FInternal flag
 * set by SetTrackbarInternally keeps those programmatic moves from seeking the player back.
 * Resizes and zoom changes recompute the video panel's geometry.
 */
#include "RWMediaplayerPanel.h"

#include "RWMessages.h"
#include "RWUtils.h"
#include "RWVLC.h"
#include "RWWMP.h"

#include <QFileInfo>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include <utility>

namespace {

constexpr int ControlPanelHeight = 30;
constexpr int TrackbarMargin = 5;
constexpr int StatusInterval = 500;

// A click on the seek bar moves the thumb to the clicked place at once.
class TJumpClickStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Returning the left button for SH_Slider_AbsoluteSetButtons makes a left click set the
        // value at the clicked spot instead of paging.
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

const QMetaObject &MediaplayerClass(TRWMediaplayers pDecoder)
{
    // Every decoder other than mpWMP, mpMediaplayer included, gets the VLC class.
    return pDecoder == mpWMP ? TRWWMP::staticMetaObject : TRWVLCPlayer::staticMetaObject;
}

TRWMediaplayers AvailableDecoder(TRWMediaplayers pDecoder)
{
    // Qt Multimedia needs no library to load; VLC is kept only when libvlc loads and all its
    // functions resolve.
    if (pDecoder == mpWMP || LoadVLCLibrary())
        return pDecoder;
    static bool told = false;
    // std::exchange returns the old flag and sets it, so the error shows on the first fallback
    // only.
    if (!std::exchange(told, true))
        ShowError(VLCLastError() + "\nDie Videos werden mit " + MediaplayerNames[mpWMP] + " abgespielt");
    return mpWMP;
}

TRWMediaplayerPanel::TRWMediaplayerPanel(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);

    FVideoPanel = new QWidget(this);
    FVideoPanel->setObjectName("pnVideo");
    // libvlc draws into the panel's own X11 window.
    FVideoPanel->setAttribute(Qt::WA_NativeWindow);
    FVideoPanel->setAutoFillBackground(true);
    QPalette palette = FVideoPanel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    FVideoPanel->setPalette(palette);
    FVideoPanel->setCursor(Qt::PointingHandCursor);
    FVideoPanel->move(0, 0);

    FTimer = new QTimer(this);
    FTimer->setInterval(StatusInterval);
    connect(FTimer, &QTimer::timeout, this, &TRWMediaplayerPanel::evTimer);
}

TRWMediaplayerPanel::~TRWMediaplayerPanel()
{
    // The back end draws into the video panel's window: it must stop before the
    // panel goes, which the children's order of creation does not ensure.
    delete std::exchange(FPlayer, nullptr);
}

bool TRWMediaplayerPanel::InitPlayer(TRWMediaplayers pDecoder)
{
    const QMetaObject &playerClass = MediaplayerClass(AvailableDecoder(pDecoder));
    // cast is non-null when FPlayer already has that class, so the running player and its file
    // stay untouched.
    if (FPlayer && playerClass.cast(FPlayer))
        return false;
    // The old back end is deleted before the new one is created and given the same video panel.
    delete std::exchange(FPlayer, nullptr);
    // newInstance yields null when the class has no invokable constructor taking a QObject
    // pointer; FPlayer then stays null and the result is false.
    FPlayer = qobject_cast<TRWMediaplayerLo *>(playerClass.newInstance(Q_ARG(QObject *, this)));
    if (FPlayer) {
        FPlayer->SetDisplay(FVideoPanel);
        FPlayer->OnLengthChanged = [this](QObject *sender) { evLengthChanged(sender); };
        FPlayer->OnStateChange = [this](QObject *sender, TRWPlayState mode) { evStateChange(sender, mode); };
    }
    // Size and seek bar are refreshed also without a back end, which hides the bar.
    UpdateVideoPanelSize();
    UpdateTrackbar();
    return FPlayer != nullptr;
}

void TRWMediaplayerPanel::Play()
{
    if (!FPlayer)
        return;
    FPlayer->Play();
    // FitDisplay after the state change lets a back end that does not scale by itself fit the
    // picture.
    FPlayer->FitDisplay();
}

void TRWMediaplayerPanel::Pause()
{
    if (!FPlayer)
        return;
    FPlayer->Pause();
    FPlayer->FitDisplay();
}

void TRWMediaplayerPanel::Stop()
{
    if (FPlayer)
        FPlayer->Stop();
}

QString TRWMediaplayerPanel::FileName() const
{
    return FPlayer ? FPlayer->FileName() : QString();
}

void TRWMediaplayerPanel::SetFileName(const QString &value)
{
    if (!FPlayer)
        return;
    const QFileInfo info(value);
    // A folder is usable only when the back end can play folders; a missing path closes the video
    // like a blank one.
    const bool usable = !IsBlank(value) && info.exists() && (!info.isDir() || FPlayer->CanPlayFolders());
    if (!usable) {
        CloseVideo();
        return;
    }
    FPlayer->SetFileName(value);
    try {
        FTimer->start();
        // When starting throws, the name is cleared and the timer stopped, so the status updates
        // do not run for a video that never started.
        Play();
    } catch (const std::exception &) {
        // A video that cannot start is no video: nothing to show, nothing to mark.
        FPlayer->SetFileName(QString());
        FTimer->stop();
    }
}

// An engine that drew into the panel's window leaves its last picture there, past
// Qt's painting: the panel paints its background over it.
void TRWMediaplayerPanel::CloseVideo()
{
    FPlayer->Close();
    FTimer->stop();
    FVideoPanel->update();
}

void TRWMediaplayerPanel::SetShowControlPanel(bool value)
{
    if (value == FShowControlPanel)
        return;
    FShowControlPanel = value;
    if (!FControlPanel)
        CreateControlPanel();
    FControlPanel->setVisible(value);
    LayoutControlPanel();
    UpdateVideoPanelSize();
}

void TRWMediaplayerPanel::CreateControlPanel()
{
    FControlPanel = new QWidget(this);
    FControlPanel->setObjectName("pnSeekBar");
    FTrackbar = new QSlider(Qt::Horizontal, FControlPanel);
    FTrackbar->setObjectName("tbSeekBar");
    auto *style = new TJumpClickStyle;
    style->setParent(FTrackbar);
    FTrackbar->setStyle(style);
    FTrackbar->setTickPosition(QSlider::NoTicks);
    FTrackbar->move(TrackbarMargin, TrackbarMargin);
    FTrackbar->setMaximum(0);
    connect(FTrackbar, &QSlider::valueChanged, this, &TRWMediaplayerPanel::evTrackbarChange);
    connect(FTrackbar, &QSlider::sliderPressed, this, [this] { FTrackbarMousePressed = true; });
    connect(FTrackbar, &QSlider::sliderReleased, this, [this] { FTrackbarMousePressed = false; });
    UpdateTrackbar();
}

void TRWMediaplayerPanel::SetZoomFactor(double value)
{
    if (value == FZoomFactor)
        return;
    // Example: SetZoomFactor(0) stores 1.0, so a following SetZoomFactor(1.0) returns early.
    FZoomFactor = value == 0.0 ? 1.0 : value;
    UpdateVideoPanelSize();
}

void TRWMediaplayerPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The order matters: control panel placed first, then the video panel sized against the new
    // height, then the picture fitted, then the seek bar widened to the new control panel width.
    LayoutControlPanel();
    UpdateVideoPanelSize();
    if (FPlayer)
        FPlayer->FitDisplay();
    AlignTrackbar();
}

void TRWMediaplayerPanel::LayoutControlPanel()
{
    if (FControlPanel)
        FControlPanel->setGeometry(0, height() - ControlPanelHeight, width(), ControlPanelHeight);
}

void TRWMediaplayerPanel::UpdateVideoPanelSize()
{
    // The picture uses the area above the seek bar, so the bar never covers it.
    const int clientWidth = width();
    // Example: a 640x480 frame with the seek bar shown and zoom 1.5 gives client height 450 and a
    // 960x675 video panel.
    const int clientHeight = height() - (FShowControlPanel ? ControlPanelHeight : 0);
    const int panelWidth = qRound(clientWidth * FZoomFactor);
    int panelHeight = qRound(clientHeight * FZoomFactor);
    const QScreen *screen = this->screen();
    // With the VLC back end the video panel is held to the screen height and the zoom lowered to
    // match; client height 450 at zoom 3.0 on a 1080-pixel screen gives 1350, clipped to 1080 and
    // zoom 2.4.
    if (qobject_cast<TRWVLCPlayer *>(FPlayer) && screen && clientHeight > 0
        && panelHeight > screen->geometry().height()) {
        panelHeight = screen->geometry().height();
        FZoomFactor = static_cast<double>(panelHeight) / clientHeight;
    }
    FVideoPanel->setGeometry(0, 0, qMax(0, panelWidth), qMax(0, panelHeight));
    if (FControlPanel)
        FControlPanel->raise();
}

void TRWMediaplayerPanel::SetTrackbarInternally(const std::function<void()> &change)
{
    FInternal = true;
    // The guard clears FInternal even if the change throws, so user moves on the bar seek again
    // afterwards.
    const auto clearInternal = qScopeGuard([this] { FInternal = false; });
    change();
}

void TRWMediaplayerPanel::UpdateTrackbar()
{
    if (!FTrackbar)
        return;
    // The bar shows only while playing or paused.
    const bool visible = FPlayer && (FPlayer->PlayState() == psPlaying || FPlayer->PlayState() == psPaused);
    FTrackbar->setVisible(visible);
    if (!visible)
        return;
    // The maximum is in whole seconds: a length of 95400 ms gives 95; a length under one second
    // leaves the old maximum.
    const int seconds = FPlayer->Length() / 1000;
    if (seconds > 0 && seconds != FTrackbar->maximum())
        SetTrackbarInternally([&] { FTrackbar->setMaximum(seconds); });
}

void TRWMediaplayerPanel::AlignTrackbar()
{
    if (!FTrackbar || !FControlPanel)
        return;
    SetTrackbarInternally(
        [this] { FTrackbar->resize(FControlPanel->width() - 2 * TrackbarMargin, FTrackbar->sizeHint().height()); });
}

void TRWMediaplayerPanel::evTimer()
{
    // No update while the user holds the thumb or the player is busy reporting a position, so the
    // thumb does not jump under the mouse.
    if (FPlayer && FTimer->isActive() && !IsBlank(FPlayer->FileName()) && FPlayer->Length() > 0 && !FPlayer->Busy()
        && FTrackbar && !FTrackbarMousePressed) {
        const int seconds = FPlayer->Position() / 1000;
        SetTrackbarInternally([&] { FTrackbar->setValue(seconds); });
    }
    if (OnShowStatus)
        OnShowStatus(this);
}

void TRWMediaplayerPanel::evTrackbarChange(int value)
{
    // Only user moves get here with FInternal false; the value in seconds becomes milliseconds,
    // e.g. 42 seeks to 42000.
    if (FPlayer && FTrackbar && !FInternal)
        FPlayer->SetPosition(value * 1000);
}

void TRWMediaplayerPanel::evLengthChanged(QObject *)
{
    UpdateTrackbar();
}

void TRWMediaplayerPanel::evStateChange(QObject *sender, TRWPlayState pMode)
{
    // The bar is updated before the event is forwarded, so its handlers see the bar matching the
    // new state.
    UpdateTrackbar();
    if (OnPlayStateChange)
        OnPlayStateChange(sender, pMode);
}
