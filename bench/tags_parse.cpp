// Parsing a tag file against merely reading its lines: the parser should stay
// within three times the bare read.
#include "KCLibClasses.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The number of tags written to the file; main exits with 1 unless the parser returns exactly this
// many.
constexpr int LineCount = 100000;
constexpr int Runs = 7;

QString WriteTagFile(const QTemporaryDir &folder)
{
    TKCMobileFile file;
    file.SetVersion(TKCFileVersion::V1);
    TPeriodArray periods;
    periods[1] = {60000, 2790000};
    periods[2] = {3660000, 6400000};
    file.SetPeriods(periods);
    // Every fourth tag has an empty comment, and the captions repeat every 50 tags.
    for (int i = 0; i < LineCount; ++i)
        file.AddTag(i % 6000, i % 2700, 1 + i % 2, 1 + i % 3, QStringLiteral("Angriff\\Konter %1").arg(i % 50),
                    i % 4 == 0 ? QString() : QStringLiteral("schnell über links"));
    const QString path = folder.filePath("bench.tl");
    file.SaveEncoded(path);
    return path;
}

// Best of several runs, in milliseconds.
double BestTime(const std::function<qsizetype()> &run, qsizetype &vCount)
{
    // vCount keeps only the count of the last run, while the returned time is the best of Runs, in
    // milliseconds.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        vCount = run();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best / 1e6;
}

qsizetype ReadLines(const QString &path)
{
    QFile file(path);
    // Returns -1 when the file cannot be opened, just as ParseFile returns -1 when Load fails.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QTextStream stream(&file);
    // The lines are kept in a list, not only counted, so the bare read also allocates a string per
    // line.
    QStringList lines;
    QString line;
    while (stream.readLineInto(&line))
        lines << line;
    return lines.size();
}

qsizetype ParseFile(const QString &path)
{
    TKCMobileFile file;
    return file.Load(path) ? file.Tags().Count() : -1;
}

} // namespace

int main()
{
    QTemporaryDir folder;
    const QString path = WriteTagFile(folder);

    qsizetype lines = 0;
    qsizetype tags = 0;
    const double readMs = BestTime([&] { return ReadLines(path); }, lines);
    const double parseMs = BestTime([&] { return ParseFile(path); }, tags);

    std::printf("tag file: %lld lines, %lld bytes\n", static_cast<long long>(lines),
                static_cast<long long>(QFile(path).size()));
    std::printf("bare line read: %8.2f ms\n", readMs);
    std::printf("parse (Load):   %8.2f ms (%lld tags)\n", parseMs, static_cast<long long>(tags));
    // The ratio is printed but does not change the exit code; only the tag count does.
    std::printf("ratio:          %8.2f (target: within 3)\n", parseMs / readMs);
    return tags == LineCount ? 0 : 1;
}
