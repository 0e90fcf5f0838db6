/*
 * Base behaviour shared by the player back ends: the public operations forward to virtual Do...
 * hooks, and the base keeps the bookmarks, the active bookmark index and the last reported state.
 * Once a back end starts the timer, each tick compares the position with the previous tick's and
 * passes the result to DoPositionChange. A back end that then calls ProcessPositionChange gets a
 * passed bookmark end reported before OnPositionChange.
 */
#include "RWMediaplayer.h"

#include <QScopeGuard>
#include <QTimer>

TRWMediaplayers IntToMediaplayer(int value, TRWMediaplayers pDefault)
{
    // Only 0 to 2 name a player; 5 or -1 yield pDefault.
    if (value >= mpMediaplayer && value <= mpVLC)
        return static_cast<TRWMediaplayers>(value);
    return pDefault;
}

int MediaplayerToInt(TRWMediaplayers value)
{
    return static_cast<int>(value);
}

TRWMPBookmark &TRWMPBookmarks::Add(int pPosition, int pLength)
{
    return FItems.emplace_back(pPosition, pLength);
}

TRWMediaplayerLo::TRWMediaplayerLo(QObject *owner) : QObject(owner), FParent(qobject_cast<QWidget *>(owner))
{
}

TRWMediaplayerLo::~TRWMediaplayerLo() = default;

void TRWMediaplayerLo::Play()
{
    // A plain play has no bookmark, so no bookmark end is reported during it.
    FBookmarkActive = -1;
    DoPlay();
}

void TRWMediaplayerLo::PlayBookmark(int pIndex)
{
    if (pIndex < 0 || pIndex >= FBookmarks.Count())
        return;
    SetPosition(FBookmarks.Items(pIndex).Position());
    FBookmarkActive = pIndex;
    DoPlay();
}

void TRWMediaplayerLo::Pause()
{
    DoPause();
}

void TRWMediaplayerLo::Stop()
{
    DoStop();
}

void TRWMediaplayerLo::Close()
{
    DoClose();
}

bool TRWMediaplayerLo::Snapshot(const QString &pFilename)
{
    return DoSnapshot(pFilename);
}

void TRWMediaplayerLo::SetDisplay(QWidget *value)
{
    if (FDisplay == value)
        return;
    FDisplay = value;
    DoSetDisplay(value);
}

void TRWMediaplayerLo::SetParent(QWidget *value)
{
    if (FParent == value)
        return;
    FParent = value;
    DoParentChanged();
}

QString TRWMediaplayerLo::BuildFileFilter(const QStringList &extensions)
{
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << "*." + extension;
    return "Videodatei|" + patterns.join(';');
}

void TRWMediaplayerLo::DoLengthChanged()
{
    if (OnLengthChanged)
        OnLengthChanged(this);
}

void TRWMediaplayerLo::DoStateChange(TRWPlayState pMode)
{
    FPlayState = pMode;
    if (OnStateChange)
        OnStateChange(this, pMode);
}

bool TRWMediaplayerLo::StartTimer(int interval)
{
    if (!FTimer) {
        FTimer = new QTimer(this);
        connect(FTimer, &QTimer::timeout, this, &TRWMediaplayerLo::TimerTick);
    }
    FTimer->setInterval(interval);
    FTimer->start();
    return FTimer != nullptr;
}

void TRWMediaplayerLo::TimerTick()
{
    const int position = Position();
    // FCurrentPosition stays the same while the video stands, e.g. paused, so pChanged is then
    // false.
    const bool changed = position != FCurrentPosition;
    if (changed)
        FCurrentPosition = position;
    DoPositionChange(changed);
}

void TRWMediaplayerLo::ProcessPositionChange()
{
    // A handler that moves the position re-enters here and returns at once instead of recursing.
    if (FBusy)
        return;
    FBusy = true;
    // Cleared on every way out: a handler may throw.
    const auto clearBusy = qScopeGuard([this] { FBusy = false; });

    if (PlayState() == psPlaying && FBookmarkActive >= 0 && FBookmarkActive < FBookmarks.Count()
        && FBookmarks.Items(FBookmarkActive).EndPosition() < Position()) {
        if (OnBookmarkEnd)
            OnBookmarkEnd(this, FBookmarkActive);
        FBookmarkActive = -1;
    }
    if (OnPositionChange)
        OnPositionChange(this);
}
