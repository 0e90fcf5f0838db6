// Writes 100,000 rows of 8 columns to an .xls file through the Excel exporter and the
// same cells as CSV text, and prints both times and their ratio (goal: within 5x).
#include "BenchSupport.h"
#include "RWExcelExport.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Both writers build every row from the same formulas, so the .xls file and the CSV text carry the
// same 100,000 × 8 values.
constexpr int RowCount = 100000;
// Each writer runs three times and main keeps only the fastest run of each, so one slow run cannot
// decide the ratio.
constexpr int Runs = 3;
constexpr double Limit = 5.0;

// Cycles through 20 labels: row 47 gives "Situation 7", the same as row 7.
QString Situation(int pRow)
{
    return QStringLiteral("Situation %1").arg(pRow % 20);
}

QString Comment(int pRow)
{
    return QStringLiteral("Kommentar zu Tag %1").arg(pRow);
}

// The timer covers constructing, opening, writing and closing the exporter, so the file write
// counts. The time is returned even when Close fails; that case is only printed.
qint64 ExcelNs(const QString &pFileName)
{
    QElapsedTimer timer;
    timer.start();
    TExcelExport excel;
    excel.SetFilename(pFileName);
    excel.Open();
    // A fixed start date; addDays(row % 365) spreads the rows over 365 dates, so row 400 gets the
    // date 35 days later.
    const QDate day(2026, 12, 12);
    for (int row = 0; row < RowCount; ++row) {
        excel.WriteText(Situation(row));
        excel.WriteText(Comment(row));
        excel.WriteValue(row);
        // The largest value is 99,999 × 1000 = 99,999,000, which still fits in an int.
        excel.WriteValue(row * 1000);
        excel.WriteValue(row * 0.25);
        excel.WriteValue(row / 7.0);
        // The eighth column is a bool; the CSV writes the same value as '1' or '0'.
        excel.WriteValue(row % 2 == 0);
        excel.WriteValue(day.addDays(row % 365));
        excel.NewLine();
    }
    if (!excel.Close())
        std::printf("the .xls file was not written\n");
    return timer.nsecsElapsed();
}

// The whole text is built in memory and written with a single call, so the time covers building
// and writing.
qint64 CsvNs(const QString &pFileName)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray text;
    const QDate day(2026, 12, 12);
    // A size estimate of 96 bytes per row, 9.6 MB in all. Rows longer than that only make the
    // array grow.
    text.reserve(RowCount * 96);
    for (int row = 0; row < RowCount; ++row) {
        text += Situation(row).toUtf8();
        text += ';';
        text += Comment(row).toUtf8();
        text += ';';
        text += QByteArray::number(row);
        text += ';';
        text += QByteArray::number(row * 1000);
        text += ';';
        text += QByteArray::number(row * 0.25);
        text += ';';
        text += QByteArray::number(row / 7.0);
        text += ';';
        text += row % 2 == 0 ? '1' : '0';
        text += ';';
        // ISO form, so the first row reads 2026-12-12.
        text += day.addDays(row % 365).toString(Qt::ISODate).toUtf8();
        text += '\n';
    }
    QFile file(pFileName);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.close();
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Starts at the largest qint64 so that the first std::min always takes the first run's time.
    qint64 excel = std::numeric_limits<qint64>::max();
    qint64 csv = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        // Each run overwrites the same two files in the temporary folder, which is removed when
        // dir goes out of scope.
        csv = std::min(csv, CsvNs(dir.filePath(QStringLiteral("bench.csv"))));
        excel = std::min(excel, ExcelNs(dir.filePath(QStringLiteral("bench.xls"))));
    }
    // Values above 1 mean the .xls export is slower. For example, 900 ms against 300 ms gives 3.0,
    // which is under Limit.
    const double ratio = double(excel) / double(csv);
    std::printf("csv: %d rows x 8 columns %.1f ms\n", RowCount, csv / 1e6);
    std::printf("xls: %d rows x 8 columns %.1f ms\n", RowCount, excel / 1e6);
    PrintTarget("xls export against CSV text", ratio, Limit);
    // The exit code is 0 whatever the ratio; the verdict is only printed.
    return 0;
}
