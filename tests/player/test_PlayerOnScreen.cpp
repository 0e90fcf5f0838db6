// The picture as the user sees it: these tests need an X server (CTest starts them under
// xvfb-run), because libvlc draws into a real window there, past Qt's painting.
#include "KCPlayer.h"
#include "KCSettings.h"
#include "PlayerTestSupport.h"
#include "RWVLC.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

namespace {

// Drawing on a virtual screen of a busy machine may take its time.
constexpr int ScreenDeadline = 30000;

class PlayerOnScreen : public VideoTest, public ::testing::WithParamInterface<TRWMediaplayers>
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        VideoTest::SetUp();
        if (HasFatalFailure())
            return;
        Settings.SetDecoder(MediaplayerToInt(GetParam()));
        Frame = std::make_unique<TFrameMediaplayer>();
        Frame->resize(640, 480);
        Frame->show();
        ASSERT_TRUE(WaitUntil([&] { return Frame->isVisible() && Frame->Player(); }));
    }

    QWidget *Picture() const { return Frame->VideoPanel()->VideoPanel(); }

    // What the screen shows where the picture is, whoever drew it.
    QImage Screen() const
    {
        const QRect area(Picture()->mapToGlobal(QPoint(0, 0)), Picture()->size());
        return Frame->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }

    // Colours of the test picture, or the panel's own black.
    static int ColouredPixels(const QImage &pShot)
    {
        int coloured = 0;
        for (int y = 0; y < pShot.height(); y += 4)
            for (int x = 0; x < pShot.width(); x += 4)
                if (qGray(pShot.pixel(x, y)) > 40)
                    ++coloured;
        return coloured;
    }

    void SaveForLooking(const QImage &pShot, const QString &pName) const
    {
        const QString folder = qEnvironmentVariable("KC_TEST_SHOTS");
        if (!folder.isEmpty())
            pShot.save(folder + "/" + pName + (GetParam() == mpVLC ? "-vlc" : "-qt") + ".png");
    }

    TTempProgramDir ProgramDir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    std::unique_ptr<TFrameMediaplayer> Frame;
};

std::string EngineName(const ::testing::TestParamInfo<TRWMediaplayers> &pInfo)
{
    return pInfo.param == mpVLC ? "VLC" : "QtMultimedia";
}

} // namespace

TEST_P(PlayerOnScreen, ClosedOrMissingVideoLeavesNoPictureBehind)
{
    QTemporaryDir folder;
    const struct
    {
        const char *Name;
        QString FileName;
    } cases[] = {{"closed", ""}, {"missing", folder.filePath("missing.mp4")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Frame->SetFileName(Video);
        ASSERT_TRUE(WaitUntil([&] { return ColouredPixels(Screen()) > 100; }, ScreenDeadline))
            << "the picture shows; state " << Frame->Player()->PlayState() << " at " << Frame->Player()->Position();
        Frame->Player()->Pause();
        ASSERT_TRUE(WaitUntil([&] { return Frame->Player()->PlayState() == psPaused; }, ScreenDeadline));
        SaveForLooking(Screen(), QString("paused-") + c.Name);

        Frame->SetFileName(c.FileName);
        EXPECT_TRUE(WaitUntil([&] { return ColouredPixels(Screen()) == 0; }, ScreenDeadline))
            << ColouredPixels(Screen()) << " pixels of the old picture";
        SaveForLooking(Screen(), QString("cleared-") + c.Name);
    }
}

// The Qt Multimedia picture is a Qt widget that Qt paints itself (see test_RWWMP).
INSTANTIATE_TEST_SUITE_P(DrawingPastQt, PlayerOnScreen, ::testing::Values(mpVLC), EngineName);
