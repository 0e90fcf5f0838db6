/*
 * Turns a TSpreadsheet into a BIFF8 workbook stream with TBiffRecords. The workbook globals come
 * first: fonts, formats, XFs, one BOUNDSHEET per sheet part and the shared-string table. Then each
 * part is written as its own sheet. Tables with more rows than one sheet holds are split into
 * parts. A BOUNDSHEET's sheet offset is known only once its sheet starts, so it is patched in
 * afterwards. CheckFits runs before anything is written.
 */
#include "RWBiffWorkbook.h"

#include "RWBiffRecords.h"
#include "RWExceptions.h"
#include "RWSpreadsheet.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

namespace Rec {
constexpr std::uint16_t Bof = 0x0809, Eof = 0x000A, Codepage = 0x0042, Window1 = 0x003D, DateMode = 0x0022,
                        Font = 0x0031, Format = 0x041E, Xf = 0x00E0, Style = 0x0293, BoundSheet = 0x0085, Sst = 0x00FC,
                        Continue = 0x003C, ExtSst = 0x00FF, Header = 0x0014, Footer = 0x0015, ColInfo = 0x007D,
                        Dimensions = 0x0200, Blank = 0x0201, Number = 0x0203, BoolErr = 0x0205, LabelSst = 0x00FD,
                        Window2 = 0x023E;
}

constexpr std::uint16_t FirstCellXf = 15;
constexpr std::uint16_t FirstCustomFormat = 164;
// Formats of TCellFormat::Text, Date and Time, numbered from FirstCustomFormat.
const char *const CustomFormats[] = {"@", "dd.mm.yyyy", "hh:mm"};

std::uint16_t XfOf(TCellFormat pFormat)
{
    // Follows the XF order in WriteFormatsAndStyles: XF 15 uses built-in format 0 and XF 16 + i
    // uses custom format 164 + i. A format value of 2, for example, gets XF 17, which carries
    // format 165.
    return std::uint16_t(FirstCellXf + int(pFormat));
}

void WriteBof(TBiffRecords &r, std::uint16_t pKind)
{
    r.Begin(Rec::Bof);
    r.U16(0x0600); // BIFF8
    r.U16(pKind);
    r.U16(0x0DBB); // build
    r.U16(0x07CC); // year
    r.U32(0);      // file history
    r.U32(0x06);   // lowest version able to read the file
    r.End();
}

void WriteEof(TBiffRecords &r)
{
    r.Begin(Rec::Eof);
    r.End();
}

void WriteXf(TBiffRecords &r, bool pStyle, std::uint16_t pFormat, std::uint8_t pUsed)
{
    r.Begin(Rec::Xf);
    r.U16(0); // font
    r.U16(pFormat);
    r.U16(pStyle ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell the style 0
    r.U8(0x20);                      // aligned to the bottom
    r.U8(0);
    r.U8(0);
    r.U8(pUsed);
    r.U32(0);
    r.U32(0);
    r.U16(0x20C0); // pattern colours: system foreground and background
    r.End();
}

void WriteFormatsAndStyles(TBiffRecords &r)
{
    for (int i = 0; i < 5; ++i) { // font 4 does not exist in BIFF, so five records make 0..5 minus 4
        r.Begin(Rec::Font);
        r.U16(200); // 10 pt in twips
        r.U16(0);
        r.U16(0x7FFF); // automatic colour
        r.U16(400);    // normal weight
        r.U16(0);
        r.U8(0);
        r.U8(0);
        r.U8(0);
        r.U8(0);
        r.ShortString(QStringLiteral("Arial"));
        r.End();
    }
    for (int i = 0; i < int(std::size(CustomFormats)); ++i) {
        r.Begin(Rec::Format);
        r.U16(std::uint16_t(FirstCustomFormat + i));
        r.LongString(QString::fromLatin1(CustomFormats[i]));
        r.End();
    }
    // Style XFs 0 to 14 come first, so the cell XFs start at FirstCellXf, which XfOf and ColInfo
    // rely on.
    for (int i = 0; i < FirstCellXf; ++i)
        WriteXf(r, true, 0, i == 0 ? 0x00 : 0xF4);
    WriteXf(r, false, 0, 0x04);
    for (int i = 0; i < int(std::size(CustomFormats)); ++i)
        WriteXf(r, false, std::uint16_t(FirstCustomFormat + i), 0x04);
    r.Begin(Rec::Style);
    r.U16(0x8000); // built-in style on XF 0
    r.U8(0);       // "Normal"
    r.U8(0xFF);
    r.End();
}

// The shared strings, split over CONTINUE records, with the index Excel uses to find them.
class TSstWriter
{
public:
    explicit TSstWriter(TBiffRecords &pRecords) : r(pRecords) {}

    void Write(const TSpreadsheet &pSheet)
    {
        const QStringList &texts = pSheet.Texts();
        // Each bucket holds at least 8 strings and is sized so that there are about 128 buckets.
        // With 2000 texts, 2000 / 128 + 1 = 16 strings per bucket; with 500 texts, 5 is raised to
        // 8.
        const int perBucket = std::max(8, int(texts.size()) / 128 + 1);
        Start(Rec::Sst);
        r.U32(std::uint32_t(pSheet.TextReferences()));
        r.U32(std::uint32_t(texts.size()));
        for (int i = 0; i < texts.size(); ++i)
            String(texts.at(i), i % perBucket == 0);
        Finish();
        r.Begin(Rec::ExtSst);
        r.U16(std::uint16_t(perBucket));
        // Each entry is the string's stream position and its offset from the start of the record
        // it begins in.
        for (const auto &[position, offset] : FBuckets) {
            r.U32(std::uint32_t(position));
            r.U16(std::uint16_t(offset));
            r.U16(0);
        }
        r.End();
    }

private:
    // Body bytes still free in the current SST or CONTINUE record, counted from the header that
    // Start recorded.
    int Room() const { return TBiffRecords::MaxBody - (r.Position() - FHeaderAt - 4); }

    // The writer keeps its own header position, separate from Begin and End, so that Continue can
    // close one record and open the next in the middle of the table.
    void Start(std::uint16_t pType)
    {
        FHeaderAt = r.Position();
        r.U16(pType);
        r.U16(0);
    }

    void Finish() { r.Patch16(FHeaderAt + 2, std::uint16_t(r.Position() - FHeaderAt - 4)); }

    void Continue()
    {
        Finish();
        Start(Rec::Continue);
    }

    // The length and flags of a string stay in one record; its characters may go on
    // in the next, which then starts with the flags again.
    void String(const QString &pText, bool pStartsBucket)
    {
        const bool compressed = IsCompressible(pText);
        const int charSize = compressed ? 1 : 2;
        // Moves on to a new record when the length, the flags and at least one character do not
        // fit. Example: 4 bytes left and an uncompressed "ab" need 3 + 2 = 5.
        if (Room() < 3 + (pText.isEmpty() ? 0 : charSize))
            Continue();
        // Recorded after any Continue, so the offset points into the record where the string
        // actually starts.
        if (pStartsBucket)
            FBuckets.emplace_back(r.Position(), r.Position() - FHeaderAt);
        r.U16(std::uint16_t(pText.size()));
        r.U8(compressed ? 0 : 1);
        qsizetype done = 0;
        while (done < pText.size()) {
            const qsizetype fit = std::min<qsizetype>(Room() / charSize, pText.size() - done);
            // The record is full. The characters go on in a CONTINUE record, and each such piece
            // starts with the flag byte again.
            if (fit == 0) {
                Continue();
                r.U8(compressed ? 0 : 1);
                continue;
            }
            r.Chars(QStringView(pText).mid(done, fit));
            done += fit;
        }
    }

    TBiffRecords &r;
    int FHeaderAt = 0;
    std::vector<std::pair<int, int>> FBuckets;
};

void WriteCell(TBiffRecords &r, int pRow, int pCol, const TSheetCell &pCell)
{
    // The layout is 4 header bytes, then row, column, XF and the value. size counts only the body,
    // so a number writes 4 + 14 = 18 bytes; that figure is the cell size used in the Reserve
    // estimate.
    char body[18];
    qToLittleEndian(std::uint16_t(pRow), body + 4);
    qToLittleEndian(std::uint16_t(pCol), body + 6);
    qToLittleEndian(XfOf(pCell.Format), body + 8);
    std::uint16_t type = 0;
    int size = 6;
    switch (pCell.Kind) {
    // An absent cell writes no record at all.
    case TCellKind::None:
        return;
    case TCellKind::Blank:
        type = Rec::Blank;
        break;
    case TCellKind::Number: {
        type = Rec::Number;
        std::uint64_t bits;
        std::memcpy(&bits, &pCell.Number, sizeof bits);
        qToLittleEndian(bits, body + 10);
        size = 14;
        break;
    }
    case TCellKind::Text:
        type = Rec::LabelSst;
        qToLittleEndian(pCell.TextIndex, body + 10);
        size = 10;
        break;
    case TCellKind::Boolean:
        type = Rec::BoolErr;
        body[10] = pCell.Boolean ? 1 : 0;
        body[11] = 0; // a Boolean, not an error
        size = 8;
        break;
    }
    qToLittleEndian(type, body);
    qToLittleEndian(std::uint16_t(size), body + 2);
    r.Bytes(body, size + 4);
}

void WriteColumnWidths(TBiffRecords &r, const TSpreadsheet &pSheet)
{
    for (int col = 0; col < pSheet.ColumnCount(); ++col) {
        const int width = pSheet.ColumnWidth(col);
        // Columns without a positive width get no COLINFO record. Larger widths are clipped to 16
        // bits.
        if (width <= 0)
            continue;
        r.Begin(Rec::ColInfo);
        r.U16(std::uint16_t(col));
        r.U16(std::uint16_t(col));
        r.U16(std::uint16_t(std::min(width, 0xFFFF)));
        r.U16(FirstCellXf);
        r.U16(0);
        r.U16(0);
        r.End();
    }
}

// One sheet with the rows [pFirstRow, pEndRow) of the table.
void WriteSheet(TBiffRecords &r, const TSpreadsheet &pSheet, int pFirstRow, int pEndRow, bool pFirst)
{
    WriteBof(r, 0x0010);
    // The HEADER and FOOTER records are written even without text, with an empty body.
    r.Begin(Rec::Header);
    if (!pSheet.PageHeader.isEmpty())
        r.LongString(pSheet.PageHeader);
    r.End();
    r.Begin(Rec::Footer);
    if (!pSheet.PageFooter.isEmpty())
        r.LongString(pSheet.PageFooter);
    r.End();
    WriteColumnWidths(r, pSheet);

    r.Begin(Rec::Dimensions);
    // The row range runs from 0 to the part's row count, and the column range from 0 to the column
    // count. Both are zero when the part has no rows or the sheet has no columns.
    const bool empty = pEndRow <= pFirstRow || pSheet.ColumnCount() == 0;
    r.U32(0);
    r.U32(empty ? 0 : std::uint32_t(pEndRow - pFirstRow));
    r.U16(0);
    r.U16(empty ? 0 : std::uint16_t(pSheet.ColumnCount()));
    r.U16(0);
    r.End();

    for (int row = pFirstRow; row < pEndRow; ++row) {
        const std::vector<TSheetCell> &cells = pSheet.Row(row);
        for (int col = 0; col < int(cells.size()); ++col)
            WriteCell(r, row - pFirstRow, col, cells[size_t(col)]);
    }

    r.Begin(Rec::Window2);
    r.U16(pFirst ? 0x06B6 : 0x00B6); // grid, headings, zeros, outline; the first sheet selected
    r.U16(0);
    r.U16(0);
    r.U16(0x40);
    r.U16(0);
    r.U16(0);
    r.U16(0);
    r.U16(0);
    r.U16(0);
    r.End();
    WriteEof(r);
}

void CheckFits(const TSpreadsheet &pSheet)
{
    // Throws ERWError before any byte is written when there are too many columns or the page
    // header or footer is too long. The messages are in German.
    if (pSheet.ColumnCount() > BiffLimits::MaxColumns)
        throw ERWError(QStringLiteral("Die Tabelle hat %1 Spalten, eine Excel-97-2003-Datei (.xls) fasst höchstens "
                                      "%2. Bitte als Excel-Arbeitsmappe (.xlsx) speichern")
                           .arg(pSheet.ColumnCount())
                           .arg(BiffLimits::MaxColumns));
    if (pSheet.PageFooter.size() > BiffLimits::MaxFooterLength
        || pSheet.PageHeader.size() > BiffLimits::MaxFooterLength)
        throw ERWError(QStringLiteral("Kopf- und Fußzeile dürfen höchstens %1 Zeichen lang sein")
                           .arg(BiffLimits::MaxFooterLength));
}

} // namespace

QString SheetPartName(const QString &pSheetName, int pPart)
{
    // Example: part 0 keeps "Daten" and part 1 becomes "Daten (2)".
    return pPart == 0 ? pSheetName : QStringLiteral("%1 (%2)").arg(pSheetName).arg(pPart + 1);
}

QByteArray BuildBiffWorkbook(const TSpreadsheet &pSheet)
{
    CheckFits(pSheet);
    // Rounds the row count up to whole sheets. An empty table still gets one part, so it becomes
    // one empty sheet.
    const int parts = std::max(1, (pSheet.RowCount() + BiffLimits::MaxRows - 1) / BiffLimits::MaxRows);

    TBiffRecords r;
    // A number cell takes 18 bytes, the largest; a shared text some more than its characters.
    r.Reserve(4096 + qsizetype(pSheet.RowCount()) * std::max(1, pSheet.ColumnCount()) * 18
              + qsizetype(pSheet.Texts().size()) * 32);
    WriteBof(r, 0x0005);
    r.Begin(Rec::Codepage);
    r.U16(1200); // UTF-16
    r.End();
    r.Begin(Rec::Window1);
    for (const std::uint16_t value : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        r.U16(value);
    r.End();
    r.Begin(Rec::DateMode);
    r.U16(0); // days counted from 1900
    r.End();
    WriteFormatsAndStyles(r);

    std::vector<int> sheetPositionAt;
    for (int part = 0; part < parts; ++part) {
        r.Begin(Rec::BoundSheet);
        // The offset of the sheet's start is not known yet. Its position is noted here and it is
        // patched once the globals end.
        sheetPositionAt.push_back(r.Position());
        r.U32(0);
        r.U8(0); // visible
        r.U8(0); // worksheet
        r.ShortString(SheetPartName(pSheet.SheetName, part).left(31));
        r.End();
    }
    TSstWriter(r).Write(pSheet);
    WriteEof(r);

    for (int part = 0; part < parts; ++part) {
        // The current position is where this part's BOF begins. This works only because all
        // BOUNDSHEET records and the shared strings are already written.
        r.Patch32(sheetPositionAt[size_t(part)], std::uint32_t(r.Position()));
        const int first = part * BiffLimits::MaxRows;
        WriteSheet(r, pSheet, first, std::min(pSheet.RowCount(), first + BiffLimits::MaxRows), part == 0);
    }
    // Some readers expect the stream to fill at least one big block of the compound file.
    return r.Take(4096);
}
