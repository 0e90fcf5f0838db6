#pragma once

#include "RWMediaplayer.h"

#include <QList>
#include <QString>

#include <functional>

#include <gtest/gtest.h>

// A ten-second test video (320 x 240, 25 frames a second, with sound) made once per
// test program with ffmpeg; empty when ffmpeg is missing or failed.
QString TestVideoPath();
inline constexpr int TestVideoLength = 10000;
inline constexpr int TestVideoWidth = 320;
inline constexpr int TestVideoHeight = 240;

// Gives libvlc a sound output that works without a sound card.
void UseSilentAudio();

// A test that plays the test video. ffmpeg is one of our packages, so a video it
// cannot make is a broken installation: the test fails. Fixtures call this SetUp
// first and return when HasFatalFailure().
class VideoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Video = TestVideoPath();
        if (Video.isEmpty())
            FAIL() << "ffmpeg is missing or could not make the test video";
        UseSilentAudio();
    }

    QString Video;
};

// Runs the event loop until the condition holds; false after the timeout.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 8000);

// Records what a player reports and on which thread.
struct TPlayerEventLog
{
    explicit TPlayerEventLog(TRWMediaplayerLo &player);

    QList<TRWPlayState> States;
    QList<int> BookmarkEnds;
    int LengthChanges = 0;
    int PositionChanges = 0;
    bool AllOnGuiThread = true;
};
