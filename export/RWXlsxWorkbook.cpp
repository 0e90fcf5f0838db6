/*
 * Writes a TSpreadsheet as an xlsx file in a temporary folder with libxlsxwriter and returns its
 * bytes. Rows are spread over several worksheets of at most MaxRows each, all sharing four cell
 * formats indexed by TCellFormat; TWorkbook makes sure the workbook is closed even when a Check
 * throws. Every libxlsxwriter error becomes an ERWError with a German message.
 */
#include "RWXlsxWorkbook.h"

#include "RWBiffWorkbook.h"
#include "RWExceptions.h"
#include "RWSpreadsheet.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <array>

namespace {

// The row and column limits of one xlsx worksheet.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

[[noreturn]] void Fail(const QString &pReason)
{
    throw ERWError(QStringLiteral("Die Excel-Arbeitsmappe konnte nicht geschrieben werden (%1)").arg(pReason));
}

void Check(lxw_error pError)
{
    if (pError != LXW_NO_ERROR)
        Fail(QString::fromUtf8(lxw_strerror(pError)));
}

// Closes the workbook when an error leaves early; libxlsxwriter frees it on closing.
class TWorkbook
{
public:
    explicit TWorkbook(const QByteArray &pPath)
    {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE; // rows go out in order, so little stays in memory
        FBook = workbook_new_opt(pPath.constData(), &options);
        if (!FBook)
            Fail(QStringLiteral("keine Arbeitsmappe"));
    }
    ~TWorkbook()
    {
        if (FBook)
            workbook_close(FBook);
    }
    TWorkbook(const TWorkbook &) = delete;
    TWorkbook &operator=(const TWorkbook &) = delete;

    lxw_workbook *Get() const { return FBook; }
    void Close()
    {
        // Clearing FBook first keeps the destructor from closing the workbook a second time when
        // Check throws.
        lxw_workbook *book = std::exchange(FBook, nullptr);
        Check(workbook_close(book));
    }

private:
    lxw_workbook *FBook = nullptr;
};

std::array<lxw_format *, 4> CreateFormats(lxw_workbook *pBook)
{
    std::array<lxw_format *, 4> formats{};
    // The order must match TCellFormat (General, Text, Date, Time), because WriteSheet indexes the
    // array by the enum value; General gets a format with no number format.
    const char *numberFormats[] = {nullptr, "@", "dd.mm.yyyy", "hh:mm"};
    for (size_t i = 0; i < formats.size(); ++i) {
        formats[i] = workbook_add_format(pBook);
        if (numberFormats[i])
            format_set_num_format(formats[i], numberFormats[i]);
    }
    return formats;
}

void WriteCell(lxw_worksheet *pSheet, lxw_row_t pRow, lxw_col_t pCol, const TSheetCell &pCell,
               const TSpreadsheet &pTable, lxw_format *pFormat)
{
    switch (pCell.Kind) {
    case TCellKind::None:
        return;
    case TCellKind::Blank:
        Check(worksheet_write_blank(pSheet, pRow, pCol, pFormat));
        return;
    case TCellKind::Number:
        Check(worksheet_write_number(pSheet, pRow, pCol, pCell.Number, pFormat));
        return;
    case TCellKind::Text:
        Check(worksheet_write_string(pSheet, pRow, pCol, pTable.Texts().at(pCell.TextIndex).toUtf8().constData(),
                                     pFormat));
        return;
    case TCellKind::Boolean:
        Check(worksheet_write_boolean(pSheet, pRow, pCol, pCell.Boolean, pFormat));
        return;
    }
}

void WriteSheet(lxw_workbook *pBook, const TSpreadsheet &pTable, int pPart, const std::array<lxw_format *, 4> &pFormats)
{
    // Sheet names are cut to 31 characters, the most an xlsx sheet name may hold.
    const QByteArray name = SheetPartName(pTable.SheetName, pPart).left(31).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(pBook, name.constData());
    if (!sheet)
        Fail(QStringLiteral("ungültiger Tabellenname"));
    Check(worksheet_set_header(sheet, pTable.PageHeader.toUtf8().constData()));
    Check(worksheet_set_footer(sheet, pTable.PageFooter.toUtf8().constData()));
    // Widths are stored in 1/256 of a character, so 2560 becomes a width of 10; unset columns keep
    // the default.
    for (int col = 0; col < pTable.ColumnCount(); ++col)
        if (pTable.ColumnWidth(col) > 0)
            Check(
                worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), pTable.ColumnWidth(col) / 256.0, nullptr));
    // Part 1 takes table rows 1048576 to 2097151, written from row 0 of its own sheet.
    const int first = pPart * MaxRows;
    const int end = std::min(pTable.RowCount(), first + MaxRows);
    for (int row = first; row < end; ++row) {
        const std::vector<TSheetCell> &cells = pTable.Row(row);
        // Cells go out row by row and left to right, the order constant memory mode needs.
        for (int col = 0; col < int(cells.size()); ++col)
            WriteCell(sheet, lxw_row_t(row - first), lxw_col_t(col), cells[size_t(col)], pTable,
                      pFormats[size_t(cells[size_t(col)].Format)]);
    }
}

} // namespace

QByteArray BuildXlsxWorkbook(const TSpreadsheet &pSheet)
{
    // Checked before anything is written; too many rows are split over sheets instead.
    if (pSheet.ColumnCount() > MaxColumns)
        Fail(QStringLiteral("mehr als %1 Spalten").arg(MaxColumns));
    QTemporaryDir folder;
    if (!folder.isValid())
        Fail(QStringLiteral("kein temporärer Ordner"));
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    {
        TWorkbook book(QFile::encodeName(path));
        const auto formats = CreateFormats(book.Get());
        // Rounds up and is at least 1, so an empty table still gets one sheet, and 2,000,000 rows
        // give two parts.
        const int parts = std::max(1, (pSheet.RowCount() + MaxRows - 1) / MaxRows);
        for (int part = 0; part < parts; ++part)
            WriteSheet(book.Get(), pSheet, part, formats);
        // The inner scope ends before reading so the workbook is closed and its file complete; the
        // temporary folder is removed when the function returns.
        book.Close();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(file.errorString());
    return file.readAll();
}
