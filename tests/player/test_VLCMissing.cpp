#include "KCPlayer.h"
#include "KCSettings.h"
#include "PlayerTestSupport.h"
#include "RWVLC.h"
#include "RWWMP.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>

// A process loads libvlc once and keeps it, so this runs as its own test program run
// (see CMakeLists.txt), before anything could load the real library.
TEST(VLCLibraryMissing, FrameFallsBackToQtMultimediaAndSaysSoOnce)
{
    if (!qEnvironmentVariableIsSet("KC_TEST_VLC_MISSING"))
        GTEST_SKIP() << "runs only in the test run without libvlc (KC_TEST_VLC_MISSING)";
    ASSERT_EQ(VLCLibHandle(), nullptr);
    SetVLCLibraryName("libvlc-missing.so.5");
    TTempProgramDir programDir;
    TKCSettings settings;
    TMessageRecorder messages;

    TFrameMediaplayer frame;
    ASSERT_NE(qobject_cast<TRWWMP *>(frame.Player()), nullptr) << "VLC is chosen but missing";
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests[0].Kind, TMessageKind::Error);
    const QString text = messages.Requests[0].Text;
    EXPECT_TRUE(text.startsWith("Library not found libvlc-missing.so.5, dlerror() = libvlc-missing.so.5: "))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("\nDie Videos werden mit Qt Multimedia abgespielt!")) << text.toStdString();

    QList<int> marks;
    frame.SetOnAddTimemark([&](QObject *, int position) { marks.append(position); });
    const QString video = TestVideoPath();
    ASSERT_FALSE(video.isEmpty());
    frame.SetFileName(video);
    ASSERT_TRUE(
        WaitUntil([&] { return frame.Player()->PlayState() == psPlaying && frame.Player()->Position() > 500; }));
    frame.findChild<QAction *>("actMarker")->trigger();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_GT(marks[0], 500);

    // The settings command rebuilds the player with the same choice: nothing changes.
    TRWMediaplayerLo *player = frame.Player();
    frame.InitPlayer();
    EXPECT_EQ(frame.Player(), player);
    EXPECT_EQ(frame.FileName(), video);
    settings.SetDecoder(MediaplayerToInt(mpWMP));
    frame.InitPlayer();
    EXPECT_EQ(frame.Player(), player);
    EXPECT_EQ(messages.Requests.size(), 1) << "said once";
}
