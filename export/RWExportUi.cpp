/*
 * Drives an export from the user's side. ChooseExportFile asks for the target and makes sure it
 * has an Excel suffix. ExportGridCells or ExportDataset then shows a progress window, opens the
 * exporter, writes a header line and one line per row or record, and closes it. A Cancel stops
 * every loop and skips Close, so an exporter that writes in Close, like TExcelExport, produces no
 * file. Grid headers carry widths measured over all cells beforehand.
 */
#include "RWExportUi.h"

#include "RWDAQuery.h"
#include "RWDialogProgress.h"
#include "RWDialogs.h"
#include "RWExcelExport.h"
#include "RWGermanNumber.h"
#include "RWUtils.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {

constexpr int CharWidth = 256;
// Example: a longest text of 8 characters gives a header width of (8 + 3) * 256 = 2816.
constexpr int HeaderWidthReserve = 3; // characters beyond the longest text of a column

bool HasKnownSuffix(const QString &pFileName)
{
    const QString suffix = QFileInfo(pFileName).suffix();
    // Any other suffix counts as missing, so "bericht.csv" becomes "bericht.csv.xls" when the .xls
    // filter is selected.
    return suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

// The extension of a filter entry such as "Excel-Arbeitsmappe (*.xlsx)".
QString FilterSuffix(const QString &pFilter, const QString &pDefault)
{
    // For "Excel-Arbeitsmappe (*.xlsx)" the text runs from after "*." up to the ")", giving
    // "xlsx". "(*.xls;*.xlsx)" gives "xls", the first pattern only, and without a terminator the
    // rest of the entry is taken.
    const qsizetype star = pFilter.indexOf(QLatin1String("*."));
    if (star < 0)
        return pDefault;
    const qsizetype end = pFilter.indexOf(QRegularExpression(QStringLiteral("[ );]")), star);
    return pFilter.mid(star + 2, end < 0 ? -1 : end - star - 2);
}

// The length of the text a grid cell shows, for the widths of the columns.
qsizetype ShownLength(const QVariant &pValue)
{
    // Fixed lengths stand for the shown forms of dates and times, so these cells need no
    // formatting; WAHR has 4 letters and FALSCH 6. Numbers are measured with 15 significant
    // digits: 1234.5 gives "1234.5", which is 6 characters.
    switch (pValue.typeId()) {
    case QMetaType::QString:
        return pValue.toString().size();
    case QMetaType::QDate:
        return 10; // dd.mm.yyyy
    case QMetaType::QTime:
        return 5; // hh:mm
    case QMetaType::QDateTime:
        return 16;
    case QMetaType::Bool:
        return pValue.toBool() ? 4 : 6; // WAHR, FALSCH
    default:
        // German notation differs only in its decimal sign, so the plain text is as long.
        return pValue.canConvert<double>() ? QByteArray::number(pValue.toDouble(), 'g', 15).size()
                                           : pValue.toString().size();
    }
}

std::unique_ptr<TRWDialogProgress> ShowProgress(const TFileExportLo &pExport, const QString &pComment, int pMax,
                                                QWidget *pParent)
{
    // The caller owns the window, and it goes away when the returned pointer is destroyed at the
    // end of the export.
    auto progress = std::make_unique<TRWDialogProgress>(pParent);
    progress->setWindowTitle(pExport.ProgressCaption());
    progress->SetAllowCancel(true);
    progress->SetMax(pMax);
    progress->show();
    progress->SetComment(pComment);
    return progress;
}

// Moving the window lets all pending events run, which costs far more than writing a
// row; so it moves every 256 rows and at the end.
void ReportRows(TRWDialogProgress &pProgress, int pDone, int pTotal)
{
    // With 1000 rows the position moves at 256, 512, 768 and 1000.
    if (pDone % 256 == 0 || pDone == pTotal)
        pProgress.SetPos(pDone);
}

void WriteGridValue(TFileExportLo &pExport, const QVariant &pValue)
{
    // Blank strings become empty cells. A string holding a German number is written as that
    // number, so "3,5" becomes 3.5 and "00123" becomes 123.
    if (pValue.isNull() || (pValue.typeId() == QMetaType::QString && IsBlank(pValue.toString()))) {
        pExport.WriteEmpty();
    } else if (pValue.typeId() == QMetaType::QString) {
        if (const std::optional<double> number = GermanNumber(pValue.toString()))
            pExport.WriteValue(*number);
        else
            pExport.WriteValue(pValue);
    } else
        pExport.WriteValue(pValue);
}

// The longest text of every column, captions included. Reads every cell once, so the
// progress window stays responsive and can cancel meanwhile.
std::vector<qsizetype> LongestTexts(const IGridExportSource &pSource, const TRWDialogProgress &pProgress)
{
    // Caption lengths are the starting maxima. On Cancel the scan stops early with partial maxima,
    // which WriteGridHeader never uses, since its own loop checks Canceled as well.
    std::vector<qsizetype> longest(size_t(pSource.ColumnCount()), 0);
    for (int col = 0; col < pSource.ColumnCount(); ++col)
        longest[size_t(col)] = pSource.Column(col).Caption.size();
    for (int row = 0; row < pSource.RowCount() && !pProgress.Canceled(); ++row) {
        for (int col = 0; col < pSource.ColumnCount(); ++col)
            longest[size_t(col)] = std::max(longest[size_t(col)], ShownLength(pSource.Value(row, col)));
        // processEvents runs on rows 0, 1024, 2048 and so on, so a Cancel click is handled while
        // the scan holds the event loop.
        if (row % 1024 == 0)
            QCoreApplication::processEvents();
    }
    return longest;
}

void WriteGridHeader(TFileExportLo &pExport, const IGridExportSource &pSource, const TRWDialogProgress &pProgress)
{
    const std::vector<qsizetype> longest = LongestTexts(pSource, pProgress);
    for (int col = 0; col < pSource.ColumnCount() && !pProgress.Canceled(); ++col) {
        const QString caption = pSource.Column(col).Caption;
        // A blank caption gets an empty cell and no width from here.
        if (IsBlank(caption))
            pExport.WriteEmpty();
        else
            pExport.WriteColumnHeader(caption, col + 1, int(longest[size_t(col)] + HeaderWidthReserve) * CharWidth);
    }
}

} // namespace

bool ChooseExportFile(TFileExportLo &pExport, QWidget *pParent)
{
    TFileDialogRequest request;
    request.Parent = pParent;
    request.Filter = pExport.FileFilter();
    // The first filter entry is preselected, and the suggested name swaps the previous file's
    // extension for DefaultExt.
    request.SelectedFilter = pExport.FileFilter().section(QStringLiteral(";;"), 0, 0);
    request.ConfirmOverwrite = false;
    if (!IsBlank(pExport.Filename())) {
        const QFileInfo file(pExport.Filename());
        request.Dir = file.path() + u'/' + file.completeBaseName() + u'.' + pExport.DefaultExt();
    }
    QString fileName = AskSaveFileName(request);
    if (fileName.isEmpty())
        return false;
    // The suffix comes from request.SelectedFilter as it stands after the dialog, or else from
    // DefaultExt.
    if (!HasKnownSuffix(fileName))
        fileName += u'.' + FilterSuffix(request.SelectedFilter, pExport.DefaultExt());
    pExport.SetFilename(fileName);
    return true;
}

bool ExportGridCells(TFileExportLo &pExport, const IGridExportSource &pSource, const QString &pComment,
                     QWidget *pParent)
{
    if (!ChooseExportFile(pExport, pParent))
        return false;
    // The window appears before Open; if Open fails, the function returns false and the window
    // goes with its pointer.
    const auto progress = ShowProgress(pExport, pComment, pSource.RowCount(), pParent);
    if (!pExport.Open())
        return false;
    WriteGridHeader(pExport, pSource, *progress);
    pExport.NewLine();
    // Rows and columns both stop as soon as Cancel is seen, so a canceled export can end in the
    // middle of a line.
    for (int row = 0; row < pSource.RowCount() && !progress->Canceled(); ++row) {
        for (int col = 0; col < pSource.ColumnCount() && !progress->Canceled(); ++col)
            WriteGridValue(pExport, pSource.Value(row, col));
        pExport.NewLine();
        ReportRows(*progress, row + 1, pSource.RowCount());
    }
    // Close is evaluated only when the export was not canceled.
    return !progress->Canceled() && pExport.Close();
}

bool ExportDataset(TFileExportLo &pExport, TDAQuery &pDataset, const QString &pComment, bool pVisibleOnly,
                   bool pWriteHeader, const QStringList &pForceFields, QWidget *pParent)
{
    if (!ChooseExportFile(pExport, pParent))
        return false;
    const auto progress = ShowProgress(pExport, pComment, pDataset.RecordCount(), pParent);
    if (!pExport.Open())
        return false;
    // The current record is restored afterwards by going to the first record and stepping Next as
    // many times as current.
    const int current = pDataset.RecNo();
    pDataset.First();
    if (pWriteHeader)
        pExport.WriteDataset(pDataset, true, pVisibleOnly, pForceFields);
    // done counts the records written, starting at 1, and is the position ReportRows shows.
    for (int done = 1; !pDataset.Eof() && !progress->Canceled(); ++done) {
        pExport.WriteDataset(pDataset, false, pVisibleOnly, pForceFields);
        ReportRows(*progress, done, pDataset.RecordCount());
        pDataset.Next();
    }
    pDataset.First();
    for (int i = 0; i < current; ++i)
        pDataset.Next();
    return !progress->Canceled() && pExport.Close();
}

bool TExcelGridExporter::ExportGrid(const IGridExportSource &pSource, QWidget *pParent)
{
    // The exporter lives only for this call, and its cells go with it.
    TExcelExport excel;
    return ExportGridCells(excel, pSource, QStringLiteral("Daten werden exportiert..."), pParent);
}
