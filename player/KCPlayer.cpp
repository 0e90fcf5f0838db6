/*
 * A media player frame with a video panel on top and, below it, a bar of transport buttons, a
 * play-rate slider, the position and a match clock. The constructor builds the actions, toolbar
 * and layout, then inserts the panel above the bar and sets up the player for the decoder chosen
 * in the settings. Actions call the panel or its player. The player's events come back through the
 * ev handlers, which refresh the actions through UpdateActions and the labels through
 * UpdateStatus. Time marks and snapshots go to callbacks the owner sets, and their buttons show
 * only when those callbacks exist.
 */
#include "KCPlayer.h"

#include "KCSettings.h"
#include "RWDesignFont.h"
#include "RWImageList.h"
#include "RWTickTextSlider.h"
#include "RWUtils.h"
#include "RWVLC.h"

#include <QAction>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ControlHeight = 55;
constexpr int BarMargin = 5;
constexpr int MatchclockMargin = 10;
constexpr int LabelSpacing = 10;
constexpr int TickTextPixels = 8;
constexpr int MatchclockPixels = 20;
// Player positions and lengths are in milliseconds, so one step forward or back is 5 seconds.
constexpr int StepMs = 5000;
// Zoom runs from 1.0 to 2.0 in tenths.
constexpr double ZoomStep = 0.1;
constexpr double ZoomMin = 1.0;
constexpr double ZoomMax = 2.0;

// Pictures of the transport buttons, by image index.
const QStringList ButtonImages{"media-playback-start", "media-playback-pause", "media-playback-stop",
                               "media-seek-backward",  "media-seek-forward",   "bookmark-new",
                               "camera-photo"};

// F5 moves between start and pause; speed and zoom use the numeric keypad.
const QKeySequence PlayShortcut(Qt::Key_F5);
const QKeySequence SlowerShortcut(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus));
const QKeySequence FasterShortcut(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus));
const QKeySequence ZoomInShortcut(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier,
                                                  Qt::Key_Plus));
const QKeySequence ZoomOutShortcut(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier,
                                                   Qt::Key_Minus));

QString HourMinSec(int seconds)
{
    int hours = 0;
    int minutes = 0;
    int secs = 0;
    SplitHourMinSec(seconds, hours, minutes, secs);
    // Hours are not padded, minutes and seconds are: 1 hour, 2 minutes and 5 seconds give
    // "1:02:05".
    return QString::asprintf("%d:%.2d:%.2d", hours, minutes, secs);
}

// A label of fixed size that shows its caption and every text like the samples in full.
void SetFixedText(QLabel *pLabel, const QString &pCaption, const QStringList &pWidestTexts)
{
    // The width comes from the widest sample, so the label does not change size or shift its
    // neighbours as its text changes.
    int width = 0;
    for (const QString &text : pWidestTexts)
        width = qMax(width, pLabel->fontMetrics().horizontalAdvance(text));
    pLabel->setText(pCaption);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The height comes from the caption's size hint, so the caption must be set before this line.
    pLabel->setFixedSize(width + 2 * pLabel->margin() + 2 * pLabel->frameWidth(), pLabel->sizeHint().height());
}

} // namespace

TFrameMediaplayer::TFrameMediaplayer(QWidget *parent)
    : QFrame(parent), ImageList(std::make_unique<TImageList>(32, ButtonImages))
{
    // The order matters: the video panel goes into the layout that CreateControls builds, and
    // InitPlayer needs the panel.
    resize(615, 382);
    setAutoFillBackground(true);
    ClearPeriods(FPeriods);
    CreateControls();
    lblMatchclock->hide();
    CreateVideoPanel();
    InitPlayer();
}

TFrameMediaplayer::~TFrameMediaplayer()
{
    // The player panel stops its back end while the frame's controls, which its
    // events update, still exist.
    delete std::exchange(FVideoPanel, nullptr);
}

QAction *TFrameMediaplayer::CreateAction(const char *name, const QString &caption, int image)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    // Index -1 gives no icon. The speed and zoom actions use it because they have no toolbar
    // button.
    if (image >= 0)
        action->setIcon(ImageList->Icon(image));
    // Adding the action to the frame lets the actions that have no toolbar button still react to
    // their shortcuts.
    addAction(action);
    return action;
}

void TFrameMediaplayer::CreateControls()
{
    actPlay = CreateAction("actPlay", "Start", 0);
    actPause = CreateAction("actPause", "Pause", 1);
    actStop = CreateAction("actStop", "Stop", 2);
    actMovePrev = CreateAction("actMovePrev", "Zurück", 3);
    actMoveForward = CreateAction("actMoveForward", "Vorwärts", 4);
    actMarker = CreateAction("actMarker", "Markierung", 5);
    actSnapshot = CreateAction("actSnapshot", "Standbild", 6);
    actPlaySlower = CreateAction("actPlaySlower", "langsamer", -1);
    actPlayFaster = CreateAction("actPlayFaster", "schneller", -1);
    actZoomIn = CreateAction("actZoomIn", QString(), -1);
    actZoomOut = CreateAction("actZoomOut", "actZoomOut", -1);
    // Transport stays disabled until UpdateActions has a player state to go by.
    for (QAction *action : {actPlay, actPause, actStop})
        action->setEnabled(false);

    for (QAction *action : {actPlay, actPause, actStop})
        connect(action, &QAction::triggered, this, [this, action] { CMPlay(action); });
    connect(actMovePrev, &QAction::triggered, this, &TFrameMediaplayer::CMMovePrev);
    connect(actMoveForward, &QAction::triggered, this, &TFrameMediaplayer::CMMoveForward);
    connect(actMarker, &QAction::triggered, this, &TFrameMediaplayer::AddTimemark);
    connect(actSnapshot, &QAction::triggered, this, &TFrameMediaplayer::CMSnapshot);
    for (QAction *action : {actPlaySlower, actPlayFaster})
        connect(action, &QAction::triggered, this, [this, action] { CMPlaySpeed(action); });
    for (QAction *action : {actZoomIn, actZoomOut})
        connect(action, &QAction::triggered, this, [this, action] { CMZoom(action); });

    CreateToolBar();
    CreateStatusControls();
    LayOutBar();
}

void TFrameMediaplayer::CreateToolBar()
{
    pnControl = new QWidget(this);
    pnControl->setObjectName("pnControl");
    pnControl->setFixedHeight(ControlHeight);

    ToolBar1 = new QToolBar(pnControl);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setIconSize(QSize(ImageList->Size(), ImageList->Size()));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // As wide as its visible buttons: none of them moves into an overflow menu.
    ToolBar1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const struct
    {
        QAction *Action;
        const char *Button;
    } buttons[] = {{actPlay, "btnPlay"},
                   {actPause, "btnNext"},
                   {actMovePrev, "btnPrev"},
                   {actMoveForward, "ToolButton1"},
                   {actStop, "btnStop"}};
    for (const auto &button : buttons) {
        ToolBar1->addAction(button.Action);
        ToolBar1->widgetForAction(button.Action)->setObjectName(button.Button);
    }
    // The separator widget keeps a fixed width of 18 to set the marker and snapshot buttons apart.
    QWidget *separator = ToolBar1->widgetForAction(ToolBar1->addSeparator());
    separator->setObjectName("ToolButton4");
    separator->setFixedWidth(18);
    ToolBar1->addAction(actMarker);
    ToolBar1->widgetForAction(actMarker)->setObjectName("ToolButton5");
    ToolBar1->addAction(actSnapshot);
    ToolBar1->widgetForAction(actSnapshot)->setObjectName("ToolButton2");
    // Every tool button gets the same fixed size, so the fixed-size toolbar has a stable width.
    for (QToolButton *button : ToolBar1->findChildren<QToolButton *>())
        button->setFixedSize(39, 38);
}

// The designed small type, but never below the desktop's smallest readable font.
void TFrameMediaplayer::CreateStatusControls()
{
    tbPlayRate = new TTickTextSlider(pnControl);
    tbPlayRate->setObjectName("tbPlayRate");
    // Five steps from -2 to 2, with 0 as normal speed; PlayRateTickText labels them.
    tbPlayRate->setRange(-2, 2);
    tbPlayRate->setPageStep(1);
    QFont tickFont = tbPlayRate->font();
    tickFont.setPixelSize(TickTextPixels);
    if (QFontInfo(tickFont).pointSizeF() < SmallFontPointSize())
        tickFont.setPointSizeF(SmallFontPointSize());
    tbPlayRate->setFont(tickFont);
    tbPlayRate->TickText = &TFrameMediaplayer::PlayRateTickText;
    tbPlayRate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(tbPlayRate, &QSlider::valueChanged, this, &TFrameMediaplayer::CMSetPlayRate);

    lblValPosition = new QLabel(pnControl);
    lblValPosition->setObjectName("lblValPosition");
    // The sample is the longest position text, so the label never needs more room.
    SetFixedText(lblValPosition, "00:00:00 / 00:00:00", {"00:00:00 / 00:00:00"});

    lblMatchclock = new QLabel(pnControl);
    lblMatchclock->setObjectName("lblMatchclock");
    QFont clockFont = lblMatchclock->font();
    clockFont.setPixelSize(MatchclockPixels);
    lblMatchclock->setFont(clockFont);
    // The clock shows either form, so the wider of the two samples sets the width.
    SetFixedText(lblMatchclock, "--:--:--", {"--:--:--", "000:00"});
}

// The bar keeps its controls apart: its minimum width is what they need side by side.
void TFrameMediaplayer::LayOutBar()
{
    auto *bar = new QHBoxLayout(pnControl);
    // The right margin starts at the clock's margin; SetMatchclockVisible changes it.
    bar->setContentsMargins(BarMargin, BarMargin, MatchclockMargin, BarMargin);
    bar->setSpacing(LabelSpacing);
    bar->addWidget(ToolBar1);
    bar->addWidget(tbPlayRate);
    // The stretch pushes the position and clock labels to the right edge.
    bar->addStretch(1);
    bar->addWidget(lblValPosition, 0, Qt::AlignBottom);
    bar->addWidget(lblMatchclock, 0, Qt::AlignBottom);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnControl);
}

void TFrameMediaplayer::CreateVideoPanel()
{
    // The shortcuts are set before the early return, so they hold even when the panel already
    // exists.
    actPlay->setShortcut(PlayShortcut);
    actPlaySlower->setShortcut(SlowerShortcut);
    actPlayFaster->setShortcut(FasterShortcut);
    actZoomIn->setShortcut(ZoomInShortcut);
    actZoomOut->setShortcut(ZoomOutShortcut);
    if (FVideoPanel)
        return;
    FVideoPanel = new TRWMediaplayerPanel(this);
    FVideoPanel->setObjectName("pnVideoPanel");
    // Index 0 puts the panel above the bar, and stretch 1 gives it all the extra height. The cast
    // relies on LayOutBar having set a QVBoxLayout on the frame.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, FVideoPanel, 1);
    FVideoPanel->SetShowControlPanel(true);
    // The panel's events lead to UpdateActions and UpdateStatus.
    FVideoPanel->OnPlayStateChange = [this](QObject *, TRWPlayState) { evPlayStateChange(); };
    FVideoPanel->OnShowStatus = [this](QObject *) { evShowStatus(); };
}

void TFrameMediaplayer::InitPlayer()
{
    const TRWMediaplayers decoder = IntToMediaplayer(KCSettings().Decoder(), mpVLC);
    // When the present player is not of the class for the available decoder, the shown file is
    // cleared before the panel sets up its player.
    if (!MediaplayerClass(AvailableDecoder(decoder)).cast(Player()))
        SetFileName(QString());
    if (!FVideoPanel)
        return;
    FVideoPanel->InitPlayer(decoder);
    if (TRWMediaplayerLo *player = Player()) {
        // A bookmark that ends pauses playback; position changes refresh the actions and reach the
        // owner.
        player->OnBookmarkEnd = [this](QObject *, int) { evBookmarkEnd(); };
        player->OnPositionChange = [this](QObject *sender) { evPositionChange(sender); };
    }
    UpdateActions();
}

void TFrameMediaplayer::SetPeriods(const TPeriodArray &pPeriods)
{
    FPeriods = pPeriods;
}

QString TFrameMediaplayer::FileFilter() const
{
    return Player() ? Player()->FileFilter() : QString();
}

QString TFrameMediaplayer::FileName() const
{
    return FVideoPanel ? FVideoPanel->FileName() : QString();
}

void TFrameMediaplayer::SetFileName(const QString &value)
{
    if (FVideoPanel)
        FVideoPanel->SetFileName(value);
    UpdateStatus();
}

TRWMediaplayerLo *TFrameMediaplayer::Player() const
{
    return FVideoPanel ? FVideoPanel->Player() : nullptr;
}

void TFrameMediaplayer::SetOnAddTimemark(const TMPTimeMarkAddEvent &handler)
{
    FOnAddTimeMark = handler;
    UpdateActions();
}

void TFrameMediaplayer::CMPlay(QAction *action)
{
    if (!FVideoPanel)
        return;
    if (action == actPlay)
        FVideoPanel->Play();
    else if (action == actPause)
        FVideoPanel->Pause();
    else if (action == actStop)
        FVideoPanel->Stop();
}

void TFrameMediaplayer::CMMoveForward()
{
    // Clamped to the length: at 58000 of 60000 ms a step goes to 60000, not 63000.
    if (TRWMediaplayerLo *player = Player())
        player->SetPosition(qMin(player->Position() + StepMs, player->Length()));
}

void TFrameMediaplayer::CMMovePrev()
{
    // Clamped to 0, so a step back within the first 5 seconds goes to the start.
    if (TRWMediaplayerLo *player = Player())
        player->SetPosition(qMax(player->Position() - StepMs, 0));
}

void TFrameMediaplayer::CMPlaySpeed(QAction *action)
{
    // The slider clamps to its range and emits valueChanged only on a change, so a press at either
    // end does nothing; otherwise CMSetPlayRate follows.
    tbPlayRate->setValue(tbPlayRate->value() + (action == actPlayFaster ? 1 : -1));
}

void TFrameMediaplayer::CMSetPlayRate(int position)
{
    TRWMediaplayerLo *player = Player();
    if (!player)
        return;
    // Slider value 0 plays at 1.0, 2 at 3.0 and -2 at 1/3, matching the tick texts.
    if (position == 0)
        player->SetPlayRate(1.0f);
    else if (position > 0)
        player->SetPlayRate(static_cast<float>(position + 1));
    else
        player->SetPlayRate(1.0f / static_cast<float>(1 - position));
}

void TFrameMediaplayer::CMZoom(QAction *action)
{
    if (!Player())
        return;
    // FVideoPanel is not null here, because Player() returns a player only through the panel.
    double zoom = FVideoPanel->ZoomFactor();
    if (action == actZoomIn) {
        // Zoom in adds a tenth only while below the maximum; zoom out stops at 1.0.
        if (zoom < ZoomMax)
            zoom += ZoomStep;
    } else if (zoom > ZoomMin) {
        zoom = qMax(zoom - ZoomStep, ZoomMin);
    }
    FVideoPanel->SetZoomFactor(zoom);
}

void TFrameMediaplayer::AddTimemark()
{
    TRWMediaplayerLo *player = Player();
    if (!player || !FOnAddTimeMark)
        return;
    // Playback pauses while the handler runs, so the position handed over stays put, and it
    // resumes only if it was playing before.
    const bool wasPlaying = player->PlayState() == psPlaying;
    if (wasPlaying)
        player->Pause();
    FOnAddTimeMark(this, player->Position());
    if (wasPlaying)
        player->Play();
}

void TFrameMediaplayer::CMSnapshot()
{
    TRWMediaplayerLo *player = Player();
    if (!player)
        return;
    // QTemporaryFile replaces the XXXXXX with unique characters and creates the file, which gives
    // a name no other file has.
    QTemporaryFile file(QDir::temp().filePath("tmpXXXXXX.tmp"));
    if (!file.open())
        return;
    const QString name = file.fileName();
    // The file is closed so the player can write to it. QTemporaryFile removes it when it goes out
    // of scope, so OnSnapshot must be done with the file before it returns.
    file.close();
    if (!IsBlank(name) && player->Snapshot(name) && OnSnapshot)
        OnSnapshot(name);
}

void TFrameMediaplayer::UpdateActions()
{
    const TRWMediaplayerLo *player = Player();
    const TRWPlayState state = player ? player->PlayState() : psInactive;
    const int position = player ? player->Position() : 0;
    const int length = player ? player->Length() : 0;
    const bool active = state == psPlaying || state == psPaused;
    const bool hasFile = player && !IsBlank(player->FileName());

    // Start is offered when paused or stopped, pause only when playing, and stop in either active
    // state.
    const bool canPlay = player && (state == psPaused || state == psStopped);
    const bool canPause = player && state == psPlaying;
    const bool canStop = player && active;

    // An invisible action reads as disabled, so nothing below reads the actions back.
    actPlay->setEnabled(canPlay);
    actPause->setEnabled(canPause);
    actStop->setEnabled(canStop);
    // Start and pause share F5: only one of them is visible and holds the shortcut at a time, so
    // the key never has two owners.
    actPause->setShortcut(canPause ? PlayShortcut : QKeySequence());
    actPlay->setShortcut(canPause ? QKeySequence() : PlayShortcut);
    actPlay->setVisible(!canPause);
    actPause->setVisible(canPause);
    // The step buttons need an active player, with back disabled at position 0 and forward at the
    // end.
    actMovePrev->setEnabled(canStop && position > 0);
    actMoveForward->setEnabled(canStop && position < length);
    actMarker->setVisible(static_cast<bool>(FOnAddTimeMark));
    actMarker->setEnabled(player && active);
    // Without a window to draw in, a snapshot would be taken for nothing.
    actSnapshot->setVisible(OnSnapshot && player && player->CanTakeSnapshot() && hasFile && state == psPaused);
    // Only a VLC player with a known length and a file offers a play rate.
    const bool rateAvailable = qobject_cast<const TRWVLCPlayer *>(player) && length > 0 && hasFile;
    tbPlayRate->setEnabled(rateAvailable);
    tbPlayRate->setVisible(rateAvailable);
}

void TFrameMediaplayer::UpdateStatus()
{
    QString positionText;
    QString matchclockText;
    const TRWMediaplayerLo *player = Player();
    // Without a file or a known length, both labels are cleared, which also hides the clock.
    if (player && !IsBlank(player->FileName()) && player->Length() > 0) {
        const int position = player->Position();
        // Milliseconds become whole seconds: 3725000 ms shows as "1:02:05".
        positionText = HourMinSec(position / 1000) + " / " + HourMinSec(player->Length() / 1000);
        // The match clock is worked out from the position and the periods set by SetPeriods.
        matchclockText = PositionToKickclockStr(position, FPeriods);
    }
    lblValPosition->setText(positionText);
    lblMatchclock->setText(matchclockText);
    SetMatchclockVisible(!IsBlank(matchclockText));
}

// The clock stands 10 pixels from the right edge, the position then 10 pixels left of
// it; without the clock the position moves to 5 pixels from the edge.
void TFrameMediaplayer::SetMatchclockVisible(bool value)
{
    // isVisibleTo tests the label's own flag within the bar, so this works before the frame is
    // shown; an unchanged state skips the relayout.
    if (lblMatchclock->isVisibleTo(pnControl) == value)
        return;
    lblMatchclock->setVisible(value);
    QMargins margins = pnControl->layout()->contentsMargins();
    margins.setRight(value ? MatchclockMargin : BarMargin);
    pnControl->layout()->setContentsMargins(margins);
    // Activating the layout applies the new margin at once.
    pnControl->layout()->activate();
}

QString TFrameMediaplayer::PlayRateTickText(int index)
{
    // Index -2 gives "1/3", 0 gives "1x" and 2 gives "3x", the same rates CMSetPlayRate sets.
    if (index < 0)
        return "1/" + QString::number(1 - index);
    return QString::number(index + 1) + "x";
}

void TFrameMediaplayer::evPlayStateChange()
{
    UpdateActions();
}

void TFrameMediaplayer::evShowStatus()
{
    UpdateStatus();
}

void TFrameMediaplayer::evPositionChange(QObject *player)
{
    UpdateActions();
    // The owner hears of every position change after the actions reflect it.
    if (OnPositionChanged)
        OnPositionChanged(player);
}

void TFrameMediaplayer::evBookmarkEnd()
{
    // Playback stops at the end of a bookmark by pausing, so it can go on from there.
    if (TRWMediaplayerLo *player = Player())
        player->Pause();
}
