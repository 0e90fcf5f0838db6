/*
 * Tests the player base class TRWMediaplayerLo and its helpers without a real video: engine
 * ordinals and names, file filters, bookmarks, and the timer-driven reports of position, state and
 * bookmark ends. TScriptedPlayer replaces the back-end hooks so a test sets the position by hand
 * and calls Tick to run one timer step. Seeks are reported at once, like a real back end.
 * TPlayerEventLog or local handlers record the reports, and tests compare their number and order.
 */
#include "PlayerTestSupport.h"
#include "RWMediaplayer.h"
#include "RWVLC.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A back end whose position and state the test sets; it reports position changes
// the way the real back ends do.
class TScriptedPlayer : public TRWMediaplayerLo
{
public:
    // The position the back end reports; a test sets it before each Tick.
    int FakePosition = 0;
    int PlayCalls = 0;
    // Every position asked of the back end, in order.
    QList<int> Seeks;

    // Runs one step of the base class's timer by hand.
    void Tick() { TimerTick(); }
    void SetState(TRWPlayState state) { DoStateChange(state); }

protected:
    int DoGetPosition() const override { return FakePosition; }
    void DoPlay() override
    {
        ++PlayCalls;
        DoStateChange(psPlaying);
    }
    // A seek moves the position at once and reports it, so PlayBookmark gives a position report
    // before any tick.
    void DoSetPosition(int value) override
    {
        Seeks.append(value);
        FakePosition = value;
        ProcessPositionChange();
    }
    // Forwards only when the base class says the position changed, so an unchanged tick stays
    // silent.
    void DoPositionChange(bool pChanged) override
    {
        if (pChanged)
            ProcessPositionChange();
    }
};

} // namespace

TEST(Mediaplayers, IntToMediaplayerKeepsValidOrdinalsOnly)
{
    const struct
    {
        int Value;
        TRWMediaplayers Expected;
    } cases[] = {{-1, mpWMP}, {0, mpMediaplayer}, {1, mpWMP}, {2, mpVLC}, {3, mpWMP}, {99, mpWMP}};
    for (const auto &c : cases)
        EXPECT_EQ(IntToMediaplayer(c.Value, mpWMP), c.Expected) << c.Value;
    EXPECT_EQ(MediaplayerToInt(mpMediaplayer), 0);
    EXPECT_EQ(MediaplayerToInt(mpWMP), 1);
    EXPECT_EQ(MediaplayerToInt(mpVLC), 2);
    EXPECT_STREQ(MediaplayerNames[mpVLC], "VLC Media Player");
    EXPECT_STREQ(MediaplayerNames[mpWMP], "Qt Multimedia");
}

TEST(Mediaplayers, BuildFileFilter)
{
    // An empty list gives an empty filter; extensions are joined with semicolons after one
    // caption.
    EXPECT_EQ(TRWMediaplayerLo::BuildFileFilter({}), "");
    EXPECT_EQ(TRWMediaplayerLo::BuildFileFilter({"avi"}), "Videodatei|*.avi");
    EXPECT_EQ(TRWMediaplayerLo::BuildFileFilter({"avi", "mpg"}), "Videodatei|*.avi;*.mpg");
    EXPECT_EQ(TRWMediaplayerLo().FileFilter(), "");

    const QString vlcFilter = TRWVLCPlayer().FileFilter();
    EXPECT_TRUE(vlcFilter.startsWith("Videodatei|*.3g2;*.3gp;*.3gp2;*.3gpp;*.amv;")) << vlcFilter.toStdString();
    EXPECT_TRUE(vlcFilter.endsWith(";*.vro;*.webm;*.wmv")) << vlcFilter.toStdString();
    // The VLC filter lists 52 extensions in all.
    EXPECT_EQ(vlcFilter.count("*."), 52);
}

TEST(Mediaplayers, BookmarkEndIsStartPlusLength)
{
    TRWMPBookmarks bookmarks;
    EXPECT_EQ(bookmarks.Count(), 0);
    bookmarks.Add(10000, 6000);
    EXPECT_EQ(bookmarks.Count(), 1);
    EXPECT_EQ(bookmarks.Items(0).Position(), 10000);
    EXPECT_EQ(bookmarks.Items(0).Length(), 6000);
    // End is start plus length: 10000 + 6000 = 16000; a default bookmark ends at 0.
    EXPECT_EQ(bookmarks.Items(0).EndPosition(), 16000);
    EXPECT_EQ(TRWMPBookmark().EndPosition(), 0);
}

TEST(Mediaplayers, PlayBookmarkOutsideTheListDoesNothing)
{
    TScriptedPlayer player;
    player.Bookmarks().Add(1000, 500);
    // Indexes below zero or from the count upward are ignored: nothing becomes active, nothing
    // seeks or plays.
    for (int index : {-1, 1, 5}) {
        player.PlayBookmark(index);
        EXPECT_EQ(player.BookmarkActive(), -1);
    }
    EXPECT_TRUE(player.Seeks.isEmpty());
    EXPECT_EQ(player.PlayCalls, 0);
}

TEST(Mediaplayers, BookmarkEndIsReportedOnceOnTheFirstTickPastTheEnd)
{
    TScriptedPlayer player;
    TPlayerEventLog log(player);
    QStringList order;
    player.OnBookmarkEnd = [&](QObject *sender, int index) {
        EXPECT_EQ(sender, &player);
        order << QString("end %1").arg(index);
    };
    player.OnPositionChange = [&](QObject *) { order << QString("position %1").arg(player.Position()); };
    player.Bookmarks().Add(0, 100);
    player.Bookmarks().Add(10000, 6000);

    player.PlayBookmark(1);
    EXPECT_EQ(player.Seeks, QList<int>{10000});
    EXPECT_EQ(player.BookmarkActive(), 1);
    EXPECT_EQ(player.PlayState(), psPlaying);

    // The tag ends at 16000: ticks to 12000 and 16000 report positions only; the tick to 16001
    // reports the end of index 1 before its own position; 17000 reports no second end, and no
    // bookmark stays active.
    for (int position : {12000, 16000, 16001, 17000}) {
        player.FakePosition = position;
        player.Tick();
    }
    EXPECT_EQ(order, QStringList({"position 10000", "position 12000", "position 16000", "end 1", "position 16001",
                                  "position 17000"}));
    EXPECT_EQ(player.BookmarkActive(), -1);
}

TEST(Mediaplayers, PlayAfterPlayBookmarkCancelsTheBookmark)
{
    TScriptedPlayer player;
    TPlayerEventLog log(player);
    player.Bookmarks().Add(1000, 1000);
    player.PlayBookmark(0);
    // Play after PlayBookmark drops the tag, so passing its end at 2000 ms reports nothing.
    player.Play();
    player.FakePosition = 5000;
    player.Tick();
    EXPECT_TRUE(log.BookmarkEnds.isEmpty());
}

TEST(Mediaplayers, BookmarkEndIsOnlyReportedWhilePlaying)
{
    TScriptedPlayer player;
    TPlayerEventLog log(player);
    player.Bookmarks().Add(1000, 1000);
    player.PlayBookmark(0);
    // While paused, passing the end reports nothing; the end is reported on the first tick after
    // playing again.
    player.SetState(psPaused);
    player.FakePosition = 3000;
    player.Tick();
    EXPECT_TRUE(log.BookmarkEnds.isEmpty());
    player.SetState(psPlaying);
    player.FakePosition = 3100;
    player.Tick();
    EXPECT_EQ(log.BookmarkEnds, QList<int>{0});
}

TEST(Mediaplayers, TickWithUnchangedPositionReportsNothing)
{
    TScriptedPlayer player;
    TPlayerEventLog log(player);
    // The first tick finds the position unchanged from 0; two ticks at 500 report one change.
    player.Tick();
    EXPECT_EQ(log.PositionChanges, 0);
    player.FakePosition = 500;
    player.Tick();
    player.Tick();
    EXPECT_EQ(log.PositionChanges, 1);
    EXPECT_EQ(player.CurrentPosition(), 500);
}

TEST(Mediaplayers, PositionChangeIsNotReenteredFromItsOwnHandler)
{
    TScriptedPlayer player;
    int calls = 0;
    player.OnPositionChange = [&](QObject *) {
        ++calls;
        // The seek reports a change from inside the handler, but the handler is not entered again,
        // and Busy is cleared afterwards.
        player.SetPosition(0); // a seek reports the position change again
    };
    player.FakePosition = 700;
    player.Tick();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(player.Busy());
}

TEST(Mediaplayers, BusyIsClearedWhenAHandlerThrows)
{
    TScriptedPlayer player;
    player.OnPositionChange = [](QObject *) { throw std::runtime_error("handler failed"); };
    player.FakePosition = 700;
    // Busy must be cleared even when the handler throws, so later reports are not blocked.
    EXPECT_THROW(player.Tick(), std::runtime_error);
    EXPECT_FALSE(player.Busy());
}

TEST(Mediaplayers, EveryStateChangeIsReportedEvenWhenUnchanged)
{
    TScriptedPlayer player;
    TPlayerEventLog log(player);
    EXPECT_EQ(player.PlayState(), psInactive);
    // Setting the same state twice gives two reports; state reports are not filtered for change.
    player.SetState(psPaused);
    player.SetState(psPaused);
    EXPECT_EQ(log.States, QList<TRWPlayState>({psPaused, psPaused}));
}
