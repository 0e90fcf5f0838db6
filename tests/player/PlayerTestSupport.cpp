/*
 * Shared helpers for the player tests: making a short test video with ffmpeg once per run, sending
 * VLC's sound to a null device, waiting on a condition while events run, and a log that records a
 * player's callbacks and whether any arrived off the GUI thread.
 */
#include "PlayerTestSupport.h"

#include "RWVLC.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Returns an empty path when ffmpeg is not found, the folder is invalid, or ffmpeg fails or runs
// beyond 60 seconds; the length in seconds is TestVideoLength / 1000, cut to whole seconds.
QString MakeTestVideo(const QTemporaryDir &folder)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty() || !folder.isValid())
        return {};
    const QString path = folder.filePath("match video.mp4");
    const QString seconds = QString::number(TestVideoLength / 1000);
    const QString size = QString("%1x%2").arg(TestVideoWidth).arg(TestVideoHeight);
    QProcess process;
    // A generated test pattern with a sine tone, cut to the shorter stream, in yuv420p.
    process.start(ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc=duration=" + seconds + ":size=" + size + ":rate=25", "-f", "lavfi", "-i",
                           "sine=duration=" + seconds, "-shortest", "-pix_fmt", "yuv420p", path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return path;
}

} // namespace

QString TestVideoPath()
{
    // Local statics: the video is made on the first call only, and the folder lives until the
    // program ends so the path stays valid; later calls return the same path, empty if making it
    // failed.
    static QTemporaryDir folder;
    static const QString path = MakeTestVideo(folder);
    return path;
}

void UseSilentAudio()
{
    SetVLCArguments({"--aout=alsa", "--alsa-audio-device=null"});
}

bool WaitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

TPlayerEventLog::TPlayerEventLog(TRWMediaplayerLo &player)
{
    // Once any callback runs off the application's main thread, AllOnGuiThread turns false and
    // nothing sets it back.
    const auto noteThread = [this] {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            AllOnGuiThread = false;
    };
    // The handlers replace any set before and hold a pointer to the log, so the log must outlive
    // the player's calls to them.
    player.OnStateChange = [this, noteThread](QObject *, TRWPlayState mode) {
        noteThread();
        States.append(mode);
    };
    player.OnLengthChanged = [this, noteThread](QObject *) {
        noteThread();
        ++LengthChanges;
    };
    player.OnPositionChange = [this, noteThread](QObject *) {
        noteThread();
        ++PositionChanges;
    };
    player.OnBookmarkEnd = [this, noteThread](QObject *, int index) {
        noteThread();
        BookmarkEnds.append(index);
    };
}
