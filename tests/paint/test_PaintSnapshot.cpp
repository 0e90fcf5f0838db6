/*
 * Plays the generated test video in the media player frame, pauses it and takes a snapshot, then
 * checks that the paint window receives a picture of the video's size, mostly bright, with no
 * message and no snapshot file left behind. SetUp builds and shows the frame only after the base
 * video setup, so a skipped test never creates one.
 */
#include "KCPaintControl.h"
#include "KCPaintForm.h"
#include "KCPlayer.h"
#include "KCSettings.h"
#include "PlayerTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>

#include <memory>

namespace {

class PaintSnapshot : public VideoTest
{
protected:
    void SetUp() override
    {
        VideoTest::SetUp();
        // Returning here leaves Frame null; the test body does not run for a skipped test.
        if (IsSkipped())
            return;
        Frame = std::make_unique<TFrameMediaplayer>();
        Frame->show();
        ASSERT_NE(Frame->Player(), nullptr);
    }

    QAction *Action(const char *name) const { return Frame->findChild<QAction *>(name); }

    TTempProgramDir ProgramDir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    TDialogRecorder Dialogs;
    std::unique_ptr<TFrameMediaplayer> Frame;
};

// Share of the picture's points that are clearly brighter than black.
double LitShare(const QImage &pPicture)
{
    int lit = 0;
    for (int y = 0; y < pPicture.height(); ++y)
        for (int x = 0; x < pPicture.width(); ++x)
            lit += qGray(pPicture.pixel(x, y)) > 40;
    return pPicture.isNull() ? 0.0 : double(lit) / (pPicture.width() * pPicture.height());
}

TEST_F(PaintSnapshot, ThePausedPictureOpensInThePaintWindow)
{
    QString snapshotFile;
    // The snapshot handler keeps the file name for the checks below and opens the paint window
    // with the frame as owner.
    Frame->OnSnapshot = [&](const QString &fileName) {
        snapshotFile = fileName;
        ShowSnapshot(Frame.get(), fileName);
    };
    QImage shown;
    Dialogs.Dialogs = {[&](QDialog &dialog) {
        shown = static_cast<TPaintForm &>(dialog).Image()->Picture();
        return int(QDialog::Rejected);
    }};

    Frame->SetFileName(Video);
    TRWMediaplayerLo &player = *Frame->Player();
    // Waits until playback has passed position 500 so a picture is on screen when paused.
    ASSERT_TRUE(WaitUntil([&] { return player.PlayState() == psPlaying && player.Position() > 500; }));
    Action("actPause")->trigger();
    // The snapshot action becomes visible only once the pause has taken effect, so it is waited
    // for before triggering.
    ASSERT_TRUE(WaitUntil([&] { return Action("actSnapshot")->isVisible(); }));
    Action("actSnapshot")->trigger();

    EXPECT_EQ(Dialogs.DialogNames, QStringList{"PaintForm"});
    EXPECT_EQ(shown.size(), QSize(TestVideoWidth, TestVideoHeight));
    EXPECT_GT(LitShare(shown), 0.5) << "the test picture is mostly bright colour bars";
    EXPECT_TRUE(Messages.Requests.isEmpty());
    ASSERT_FALSE(snapshotFile.isEmpty());
    EXPECT_FALSE(QFile::exists(snapshotFile)) << "no snapshot file is left behind";
}

} // namespace
