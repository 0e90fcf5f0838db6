#include "KCPlayer.h"
#include "KCSettings.h"
#include "PlayerTestSupport.h"
#include "RWVLC.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>

// A process loads libvlc once and keeps it, so this runs as its own test program run
// (see CMakeLists.txt), before anything could load the real library.
TEST(VLCLibraryMissing, ErrorIsShownOnceAndTheFrameWorksWithoutVideo)
{
    if (!qEnvironmentVariableIsSet("KC_TEST_VLC_MISSING"))
        GTEST_SKIP() << "runs only in the test run without libvlc (KC_TEST_VLC_MISSING)";
    ASSERT_EQ(VLCLibHandle(), nullptr);
    SetVLCLibraryName("libvlc-missing.so.5");
    TTempProgramDir programDir;
    TKCSettings settings;
    TMessageRecorder messages;

    TFrameMediaplayer frame;
    ASSERT_NE(frame.Player(), nullptr) << "the player exists, without engine";
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests[0].Kind, TMessageKind::Error);
    EXPECT_TRUE(messages.Requests[0].Text.startsWith(
        "Library not found libvlc-missing.so.5, dlerror() = libvlc-missing.so.5: "))
        << messages.Requests[0].Text.toStdString();
    EXPECT_TRUE(messages.Requests[0].Text.endsWith(" !"));

    int marks = 0;
    int snapshots = 0;
    frame.SetOnAddTimemark([&](QObject *, int) { ++marks; });
    frame.OnSnapshot = [&](const QString &) { ++snapshots; };
    const QString video = TestVideoPath();
    if (!video.isEmpty())
        frame.SetFileName(video);
    for (const char *name : {"actPlay", "actPause", "actStop", "actMarker"})
        EXPECT_FALSE(frame.findChild<QAction *>(name)->isEnabled()) << name;
    for (const char *name : {"actMoveForward", "actMovePrev", "actZoomIn", "actPlayFaster", "actMarker"})
        frame.findChild<QAction *>(name)->trigger();
    frame.CMSnapshot();
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(frame.Player()->Position(), 0);
    EXPECT_EQ(frame.Player()->Length(), 0);
    EXPECT_EQ(frame.Player()->PlayState(), psInactive);
    EXPECT_EQ(snapshots, 0);
    EXPECT_EQ(messages.Requests.size(), 1) << "no second message";
}
