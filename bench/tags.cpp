// The costs of a match's tags against the bare engine: storing and loading 10,000
// tags through the tag list against a bare transactional INSERT of the same rows and
// a bare SELECT on the same file (target for storing: within 2x), and parsing a
// 100,000-line tag file against merely reading its lines (target: within 3x).
#include "BenchSupport.h"
#include "KCClasses.h"
#include "KCDB.h"
#include "KCLibClasses.h"
#include "KCSettings.h"
#include "RWProgram.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The parsed file has 100,000 lines; the stored part uses 10,000 tags.
constexpr int LineCount = 100000;
constexpr int StoredTagCount = 10000;
// This file's BestTime keeps the best of seven runs.
constexpr int Runs = 7;

// Writes a V1 tag file with two periods in milliseconds. The tags differ by i modulo small
// numbers: 50 caption numbers, two values in the third argument, and every fourth tag without a
// comment.
QString WriteTagFile(const QTemporaryDir &folder)
{
    TKCMobileFile file;
    file.SetVersion(TKCFileVersion::V1);
    TPeriodArray periods;
    periods[1] = {60000, 2790000};
    periods[2] = {3660000, 6400000};
    file.SetPeriods(periods);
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
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        vCount = run();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best / 1e6;
}

// The baseline: every line read into a list with no parsing. Returns -1 when the file cannot be
// opened.
qsizetype ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QTextStream stream(&file);
    QStringList lines;
    QString line;
    while (stream.readLineInto(&line))
        lines << line;
    return lines.size();
}

// Returns the number of parsed tags, or -1 when Load fails.
qsizetype ParseFile(const QString &path)
{
    TKCMobileFile file;
    return file.Load(path) ? file.Tags().Count() : -1;
}

// Tag i sits at 1000 + i × 500 ms, with one of 40 captions and a team of 1 or 2.
void FillTags(TVideoTagList &pTags)
{
    for (int i = 0; i < StoredTagCount; ++i)
        pTags.AddPosition(1000 + i * 500, QStringLiteral("Angriff %1").arg(i % 40), QStringLiteral("über links"),
                          1 + i % 2, QVariant());
}

// Every tag stored anew, as when a match's tags are saved the first time.
qsizetype SaveThroughList(const QVariant &pIDMatch)
{
    // Clears the table inside the timed run, so each run inserts 10,000 new rows rather than
    // adding to the last run's rows.
    QSqlQuery(MatchDB->DBConnection()->Connection()->Database()).exec("DELETE FROM Tags");
    TVideoTagList tags;
    FillTags(tags);
    return tags.Save(pIDMatch) ? tags.Count() : -1;
}

// The same rows as the tag list stores, the creation stamp of the audit columns included.
qsizetype SaveBare(QSqlDatabase &pDatabase, int pIDMatch)
{
    // Deletes the same way as the list path, so both timings include the DELETE.
    QSqlQuery(pDatabase).exec("DELETE FROM Tags");
    pDatabase.transaction();
    QSqlQuery insert(pDatabase);
    // Kickclock and Periodtime are fixed at -1, and Period and IDParentNode at NULL. Only the
    // creation stamp, user, match, position, caption, comment and team are bound.
    insert.prepare("INSERT INTO Tags (ENTRYDATE, ENTRYUSER, IDMatch, Position, Kickclock, Periodtime, Period, "
                   "Situation, Kommentar, IDTeam, IDParentNode) VALUES (?, ?, ?, ?, -1, -1, NULL, ?, ?, ?, NULL)");
    const QString user = qEnvironmentVariable("USER");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (int i = 0; i < StoredTagCount; ++i) {
        insert.addBindValue(stamp);
        insert.addBindValue(user);
        insert.addBindValue(pIDMatch);
        insert.addBindValue(1000 + i * 500);
        insert.addBindValue(QStringLiteral("Angriff %1").arg(i % 40));
        insert.addBindValue(QStringLiteral("über links"));
        insert.addBindValue(1 + i % 2);
        insert.exec();
    }
    pDatabase.commit();
    // Returns the planned count; the results of the individual inserts are not checked.
    return StoredTagCount;
}

qsizetype LoadThroughList(TMatch &pMatch)
{
    TVideoTagList tags;
    return tags.Load(&pMatch) ? tags.Count() : -1;
}

// Builds a tag object for each row, so the bare load also pays for the list objects and only the
// SQL handling differs.
qsizetype LoadBare(QSqlDatabase &pDatabase, int pIDMatch)
{
    QSqlQuery select(pDatabase);
    select.setForwardOnly(true);
    select.prepare("SELECT ID, Position, Kickclock, Periodtime, Period, Situation, Kommentar, IDTeam, IDParentNode "
                   "FROM Tags WHERE IDMatch = ?");
    select.addBindValue(pIDMatch);
    select.exec();
    TVideoTagList tags;
    while (select.next()) {
        TVideoTag *tag = tags.AddPosition(select.value(1).toInt(), select.value(5).toString(),
                                          select.value(6).toString(), select.value(7), select.value(8));
        tag->SetID(select.value(0));
    }
    return tags.Count();
}

void Report(const char *pWhat, double pListMs, double pBareMs)
{
    std::printf("%-6s bare SQL: %8.2f ms  tag list: %8.2f ms  ratio: %5.2f\n", pWhat, pBareMs, pListMs,
                pListMs / pBareMs);
}

// The program folder and QSettings' user path point into a temporary folder before the database
// opens.
bool BenchStoredTags()
{
    QTemporaryDir programDir;
    SetProgramDir(programDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, programDir.filePath("config"));
    TKCSettings settings;
    if (!OpenDatabase(nullptr))
        return false;
    bool complete = false;
    {
        // The bare path runs on the same engine connection; it must be gone before the database.
        QSqlDatabase bare = MatchDB->DBConnection()->Connection()->Database();
        QSqlQuery insertMatch(bare);
        // A match row is needed to get the IDMatch that every tag below refers to.
        insertMatch.exec("INSERT INTO Spiele (Bezeichnung) VALUES ('Benchmark')");
        const int idMatch = insertMatch.lastInsertId().toInt();
        TMatch match;
        match.SetID(idMatch);

        qsizetype listSaved = 0, bareSaved = 0, listLoaded = 0, bareLoaded = 0;
        // The bare save runs first. The list save then deletes its rows, so both loads read the
        // 10,000 rows the tag list stored.
        const double bareSaveMs = BestTime([&] { return SaveBare(bare, idMatch); }, bareSaved);
        const double listSaveMs = BestTime([&] { return SaveThroughList(match.ID()); }, listSaved);
        const double bareLoadMs = BestTime([&] { return LoadBare(bare, idMatch); }, bareLoaded);
        const double listLoadMs = BestTime([&] { return LoadThroughList(match); }, listLoaded);
        std::printf("%d tags of one match\n", StoredTagCount);
        Report("save:", listSaveMs, bareSaveMs);
        Report("load:", listLoadMs, bareLoadMs);
        PrintTarget("storing 10,000 tags against a bare transactional insert", listSaveMs / bareSaveMs, 2.0);
        // Complete only when all four counts equal 10,000.
        complete = listSaved == StoredTagCount && bareSaved == StoredTagCount && listLoaded == StoredTagCount
                   && bareLoaded == StoredTagCount;
    }
    // Runs after the block has closed, so the bare handle is gone before the database is freed.
    FreeMatchDB();
    SetProgramDir(QString());
    return complete;
}

} // namespace

// The stored-tag part finishes and frees its database before the file part starts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool storedOk = BenchStoredTags();

    QTemporaryDir folder;
    const QString path = WriteTagFile(folder);

    qsizetype lines = 0;
    qsizetype tags = 0;
    // Reading the lines and parsing run on the same file, so the ratio isolates the cost of
    // parsing.
    const double readMs = BestTime([&] { return ReadLines(path); }, lines);
    const double parseMs = BestTime([&] { return ParseFile(path); }, tags);

    std::printf("tag file: %lld lines, %lld bytes\n", static_cast<long long>(lines),
                static_cast<long long>(QFile(path).size()));
    std::printf("bare line read: %8.2f ms\n", readMs);
    std::printf("parse (Load):   %8.2f ms (%lld tags)\n", parseMs, static_cast<long long>(tags));
    PrintTarget("parsing a 100,000-line tag file against a bare line read", parseMs / readMs, 3.0);
    // Exit code 0 needs both the stored-tag counts and 100,000 parsed tags. The ratio against the
    // target does not affect it.
    return storedOk && tags == LineCount ? 0 : 1;
}
