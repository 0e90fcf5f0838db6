// The open-match dialog on 100,000 matches over 20 seasons: one search run (define
// the query, run it, fill the grid's first screen) and opening the dialog (season
// range and the first query), each beside a bare SELECT of the same rows. The bare
// SELECT runs on a plain connection, so the ratio also shows the cost of the
// database's own case-insensitive LIKE.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "KCDB.h"
#include "KCDlgOpenMatch.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 100,000 matches. Their dates are spread over 7,300 days, about 20 seasons.
constexpr int MatchCount = 100000;
constexpr int Runs = 5;

const char *const Teams[] = {
    "Hertha BSC",          "Union Berlin",       "Bayern München", "Borussia Dortmund", "FC Köln",
    "Werder Bremen",       "Hamburger SV",       "VfB Stuttgart",  "SC Freiburg",       "Mainz 05",
    "Eintracht Frankfurt", "VfL Wolfsburg",      "TSG Hoffenheim", "FC Augsburg",       "Schalke 04",
    "Hannover 96",         "Fortuna Düsseldorf", "VfL Bochum",     "Arminia Bielefeld", "FC St. Pauli"};
// Counted from the array, so adding a team changes every home and guest index below.
constexpr int TeamCount = int(sizeof(Teams) / sizeof(Teams[0]));

// Matches of 20 seasons with labels such as "U17 Hertha BSC - FC Köln (Spieltag 12)".
void FillMatches(const QString &pFileName)
{
    // The connection named "fill" stays registered after close. It is reopened in RunBench and
    // used by BareSelectNs.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(pFileName);
    db.open();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO Spiele (Bezeichnung, Datum, IDHomeTeam, IDGastTeam, HeimErgebnis, "
                                  "GastErgebnis, Videotyp, Videodatei) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"));
    const QDate first(2005, 7, 1);
    for (int i = 0; i < MatchCount; ++i) {
        // Guest is (i × 7 + 3) mod 20. For i = 3 that gives home 3 and guest 24 mod 20 = 4. 6i ≡
        // 17 (mod 20) has no solution, so home never equals guest.
        const int home = i % TeamCount, guest = (i * 7 + 3) % TeamCount;
        // Age groups U11, U13, U15, U17 and U19 by i % 5, and matchdays 1 to 34.
        insert.addBindValue(QStringLiteral("U%1 %2 - %3 (Spieltag %4)")
                                .arg(11 + 2 * (i % 5))
                                .arg(Teams[home], Teams[guest])
                                .arg(1 + i % 34));
        // i × 7300 / MatchCount spreads the dates from 2005-07-01. For example, i = 50,000 lands
        // 3,650 days later. The largest product, 729,992,700, fits in an int.
        insert.addBindValue(first.addDays(i * 7300 / MatchCount).toString(Qt::ISODate));
        // Team IDs are stored 1-based.
        insert.addBindValue(home + 1);
        insert.addBindValue(guest + 1);
        insert.addBindValue(i % 4);
        insert.addBindValue(i % 3);
        insert.addBindValue(QStringLiteral("Spiel%1.mp4").arg(i));
        insert.exec();
    }
    db.commit();
    db.close();
}

// Times prepare, bind, run and the copy of every column of every row into a vector, so all rows
// are really fetched. Parameters are bound by name, with ':' put in front.
qint64 BareSelectNs(const QString &pSQL, const QList<TDAParam> &pParams = {})
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("fill")));
    query.setForwardOnly(true);
    query.prepare(pSQL);
    for (const TDAParam &param : pParams)
        query.bindValue(':' + param.Name, param.Value);
    query.exec();
    std::vector<QVariant> values;
    const int columns = query.record().count();
    while (query.next()) {
        for (int i = 0; i < columns; ++i)
            values.push_back(query.value(i));
    }
    return timer.nsecsElapsed();
}

// Takes its own copy and sorts it. For 5 times that is index 2; for 15, index 7; for an even
// count, the upper of the two middle values.
double MedianMs(std::vector<qint64> times)
{
    std::sort(times.begin(), times.end());
    return double(times[times.size() / 2]) / 1e6;
}

void PrintBeside(const char *pWhat, double pMs, double pBareMs)
{
    std::printf("%s: %.1f ms, bare SELECT of the same rows %.1f ms, ratio %.2f\n", pWhat, pMs, pBareMs, pMs / pBareMs);
}

// Opens the dialog and runs the searches on a filled archive; the figures go to stdout.
bool RunBench()
{
    // The archive is filled before any dialog exists, so every run sees all 100,000 matches.
    FillMatches(MatchDatabaseFileName());
    QSqlDatabase::database(QStringLiteral("fill")).open();

    std::vector<qint64> open, openBare;
    QString allSQL;
    // Each run builds a fresh dialog. The timer stops once the grid's first screen has been
    // grabbed, before the dialog is destroyed. Its SQL is copied out first, so the bare query runs
    // the same statement.
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            TDlgOpenMatch dialog(nullptr);
            dialog.show();
            // Grabbing the viewport forces it to paint, so the visible rows must be fetched and
            // drawn inside the timing.
            dialog.findChild<QTableView *>(QStringLiteral("DBGrid"))->viewport()->grab();
            open.push_back(timer.nsecsElapsed());
            allSQL = dialog.Dataset()->SQL();
        }
        openBare.push_back(BareSelectNs(allSQL));
    }

    // One dialog serves all searches, so each search replaces the previous query.
    TDlgOpenMatch dialog(nullptr);
    dialog.show();
    auto *grid = dialog.findChild<QTableView *>(QStringLiteral("DBGrid"));
    // Five texts, each searched three times in turn, give 15 timed runs.
    const QStringList texts = {QStringLiteral("Hertha"), QStringLiteral("2019"), QStringLiteral("Spieltag 12"),
                               QStringLiteral("U17 FC K"), QStringLiteral("15.08.")};
    std::vector<qint64> search, searchBare;
    int rows = 0;
    for (int run = 0; run < 3 * int(texts.size()); ++run) {
        QElapsedTimer timer;
        timer.start();
        dialog.SetSearchValue(texts[run % texts.size()]);
        grid->viewport()->grab();
        search.push_back(timer.nsecsElapsed());
        // The found rows are summed over all runs, and the average is printed below.
        rows += dialog.Dataset()->RecordCount();
        // The bare SELECT gets the dataset's own SQL and parameters, so it returns the same rows.
        searchBare.push_back(BareSelectNs(dialog.Dataset()->SQL(), dialog.Dataset()->Params()));
    }

    std::printf("matches: %d, search runs: %zu (%d rows found on average)\n", MatchCount, search.size(),
                rows / int(search.size()));
    PrintBeside("search run (median)", MedianMs(search), MedianMs(searchBare));
    PrintBeside("opening the dialog (median)", MedianMs(open), MedianMs(openBare));
    // These targets are absolute times in milliseconds, not ratios.
    PrintTarget("search run, median", MedianMs(search), 50, " ms");
    PrintTarget("opening the dialog, median", MedianMs(open), 150, " ms");
    // Always reports success; the targets are only printed.
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    return RunWithMatchDatabase(argc, argv, [](const QTemporaryDir &) { return RunBench(); });
}
