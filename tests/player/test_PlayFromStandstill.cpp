// A tag or a period mark is played while the video stands still: after Stop, after
// its end, before its length is known. Both engines must start at the asked place.
#include "PlayerTestSupport.h"
#include "RWMediaplayerPanel.h"
#include "RWVLC.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The three ways a video can stand still before a tag or mark starts it.
enum class TStandstill { Stopped, Ended, NeverPlayed };
// Bookmark plays a tag; SeekThenPlay sets the position and then calls Play, as playing a period
// mark does.
enum class TStart { Bookmark, SeekThenPlay };

const char *StandstillName(TStandstill pStandstill)
{
    switch (pStandstill) {
    case TStandstill::Stopped:
        return "after Stop";
    case TStandstill::Ended:
        return "after the end";
    case TStandstill::NeverPlayed:
        return "before the first play";
    }
    // Reached only for a value outside the enum.
    return "";
}

// Whole seconds: the Qt Multimedia engine seeks in whole seconds.
constexpr int LeadIn = 4000;
// So the tag runs from 4000 to 6000 ms.
constexpr int TagLength = 2000;
// Generous: the engines start slowly on a busy machine.
constexpr int Deadline = 20000;

// Each test runs once per engine given in INSTANTIATE_TEST_SUITE_P below.
class PlayerEngine : public VideoTest, public ::testing::WithParamInterface<TRWMediaplayers>
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        if (HasFatalFailure())
            return;
        // The VLC library is loaded at run time; on failure its last error names the cause.
        if (GetParam() == mpVLC) {
            ASSERT_TRUE(LoadVLCLibrary()) << VLCLastError().toStdString();
        }
        // A display sized to the test video, shown so the engine has somewhere to draw.
        Display = std::make_unique<QWidget>();
        Display->resize(TestVideoWidth, TestVideoHeight);
        Display->show();
        CreatePlayer();
    }

    void CreatePlayer()
    {
        // The engine class is chosen from the parameter and built through Qt's meta-object with no
        // parent; qobject_cast gives null for a wrong type, which the assert catches. reset
        // deletes any player from an earlier round.
        Player.reset(
            qobject_cast<TRWMediaplayerLo *>(MediaplayerClass(GetParam()).newInstance(Q_ARG(QObject *, nullptr))));
        ASSERT_NE(Player, nullptr);
        Player->SetDisplay(Display.get());
        // Every position report is recorded, for checking where playback really started.
        Player->OnPositionChange = [this](QObject *) { Reported.append(Player->Position()); };
        // Records the position at the end and how many reports came before it, so the test can
        // separate reports before the run-out from later ones; pausing here keeps the position
        // still afterwards.
        Player->OnBookmarkEnd = [this](QObject *, int) {
            EndsReported.append(Player->Position());
            ReportsBeforeEnd = Reported.size();
            Player->Pause(); // as the player frame does
        };
    }

    // One timer interval is the tolerance unit: a report may come up to one tick late.
    int Tick() const { return Player->Timer()->interval(); }

    bool WaitForState(TRWPlayState state)
    {
        return WaitUntil([&] { return Player->PlayState() == state; }, Deadline);
    }

    void StartPlaying()
    {
        Player->SetFileName(Video);
        Player->Play();
        ASSERT_TRUE(WaitUntil([&] { return Player->PlayState() == psPlaying && Player->Length() > 0; }, Deadline))
            << "state " << Player->PlayState();
    }

    // NeverPlayed only loads the file; Stopped plays past 500 ms and stops; Ended seeks 700 ms
    // before the end, to 9300 ms, and lets the video run out.
    void BringToStandstill(TStandstill pStandstill)
    {
        if (pStandstill == TStandstill::NeverPlayed) {
            Player->SetFileName(Video);
            return;
        }
        StartPlaying();
        if (HasFatalFailure())
            return;
        if (pStandstill == TStandstill::Stopped) {
            ASSERT_TRUE(WaitUntil([&] { return Player->Position() > 500; }, Deadline));
            Player->Stop();
        } else {
            Player->SetPosition(TestVideoLength - 700);
        }
        ASSERT_TRUE(WaitForState(psStopped));
        // What the video reports on its way to the standstill is not asked for here.
        QTest::qWait(2 * Tick());
        Reported.clear();
    }

    void StartAtLeadIn(TStart pStart)
    {
        if (pStart == TStart::Bookmark) {
            // The list is cleared first so that index 0 is this tag.
            Player->Bookmarks().Clear();
            Player->Bookmarks().Add(LeadIn, TagLength);
            Player->PlayBookmark(0);
        } else {
            Player->SetPosition(LeadIn);
            Player->Play();
        }
    }

    TMessageRecorder Messages;
    std::unique_ptr<QWidget> Display;
    std::unique_ptr<TRWMediaplayerLo> Player;
    QList<int> Reported;
    QList<int> EndsReported;
    qsizetype ReportsBeforeEnd = 0;
};

// Names each test instance after its engine; mpWMP is the Qt Multimedia engine.
std::string EngineName(const ::testing::TestParamInfo<TRWMediaplayers> &pInfo)
{
    return pInfo.param == mpVLC ? "VLC" : "QtMultimedia";
}

} // namespace

// For each standstill: the first report must lie within one tick of 4000 ms and none before that,
// reports before the end must not pass 6000 ms, and the end must come after 6000 ms but within
// four ticks, so with a 200 ms tick by 6800 ms.
TEST_P(PlayerEngine, TagPlaysFromItsLeadInToItsRunOutWhereverTheVideoStood)
{
    for (const TStandstill standstill : {TStandstill::Stopped, TStandstill::Ended, TStandstill::NeverPlayed}) {
        SCOPED_TRACE(StandstillName(standstill));
        // A fresh player per round keeps one standstill's state out of the next.
        CreatePlayer();
        Reported.clear();
        EndsReported.clear();
        BringToStandstill(standstill);
        if (HasFatalFailure())
            return;

        StartAtLeadIn(TStart::Bookmark);
        ASSERT_TRUE(WaitUntil([&] { return !EndsReported.isEmpty(); }, Deadline))
            << "reported " << ::testing::PrintToString(Reported);
        ASSERT_FALSE(Reported.isEmpty());
        EXPECT_LE(qAbs(Reported.first() - LeadIn), Tick()) << ::testing::PrintToString(Reported);
        for (const int position : Reported)
            EXPECT_GE(position, LeadIn - Tick()) << "never from the start: " << ::testing::PrintToString(Reported);
        // The end is told on the first report past the run-out.
        const int runOut = LeadIn + TagLength;
        for (qsizetype i = 0; i < ReportsBeforeEnd; ++i)
            EXPECT_LE(Reported[i], runOut) << ::testing::PrintToString(Reported);
        EXPECT_GT(EndsReported.first(), runOut);
        EXPECT_LE(EndsReported.first(), runOut + 4 * Tick()) << "not long past the run-out";
        ASSERT_TRUE(WaitForState(psPaused)) << "play ends at the run-out";
        const int pausedAt = Player->Position();
        QTest::qWait(2 * Tick());
        // Exactly one end, and no movement over two ticks, shows playback really stopped at the
        // run-out.
        EXPECT_EQ(EndsReported.size(), 1);
        EXPECT_EQ(Player->Position(), pausedAt);
    }
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

TEST_P(PlayerEngine, PeriodMarkPlaysFromTheMarkWhereverTheVideoStood)
{
    for (const TStandstill standstill : {TStandstill::Stopped, TStandstill::Ended}) {
        SCOPED_TRACE(StandstillName(standstill));
        CreatePlayer();
        BringToStandstill(standstill);
        if (HasFatalFailure())
            return;

        StartAtLeadIn(TStart::SeekThenPlay);
        ASSERT_TRUE(WaitUntil([&] { return Player->PlayState() == psPlaying; }, Deadline));
        // Three reports are enough to see whether playback jumped back to the start first.
        ASSERT_TRUE(WaitUntil([&] { return Reported.size() >= 3; }, Deadline));
        EXPECT_LE(qAbs(Reported.first() - LeadIn), Tick()) << ::testing::PrintToString(Reported);
        for (const int position : Reported)
            EXPECT_GE(position, LeadIn - Tick()) << ::testing::PrintToString(Reported);
    }
}

// A seek kept for later is dropped by Stop: the next play starts from the start.
TEST_P(PlayerEngine, StopForgetsASeekNotMadeYet)
{
    StartPlaying();
    Player->Stop();
    ASSERT_TRUE(WaitForState(psStopped));
    // A seek while stopped is kept until playback starts, and Position already answers with the
    // asked place.
    Player->SetPosition(LeadIn);
    EXPECT_EQ(Player->Position(), LeadIn) << "the asked place until the video gets there";
    // A second Stop drops the kept seek, so after two ticks of play the video must stand well
    // before 4000 ms.
    Player->Stop();
    Player->Play();
    ASSERT_TRUE(WaitUntil([&] { return Player->PlayState() == psPlaying; }, Deadline));
    QTest::qWait(2 * Tick());
    EXPECT_LT(Player->Position(), LeadIn - Tick());
}

INSTANTIATE_TEST_SUITE_P(BothEngines, PlayerEngine, ::testing::Values(mpVLC, mpWMP), EngineName);
