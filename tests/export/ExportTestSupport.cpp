/*
 * Reads written spreadsheets back through libraries other than the writer. FreeXL yields every
 * cell of every sheet of an .xls file. libgsf opens the OLE container or the zip package, so the
 * raw Workbook stream can be cut into records and an .xlsx part read as bytes. ReadStructured is
 * the single way into libgsf, shared by ReadWorkbookRecords and ReadXlsxPart. XlsColumnWidths and
 * XlsFooter scan the record list that ReadWorkbookRecords returns. TReadOnlyFolder removes write
 * access while it lives, and its destructor gives the owner full access back.
 */
#include "ExportTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <freexl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <gtest/gtest.h>

#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Reads the whole child in one call into a buffer sized beforehand. A zero-size child gives an
// empty array without reading, and a failed read clears the buffer, so callers never see
// half-filled data.
QByteArray ReadChild(GsfInput *pInput)
{
    QByteArray data;
    const gsf_off_t size = gsf_input_size(pInput);
    data.resize(qsizetype(size));
    if (size > 0 && !gsf_input_read(pInput, size_t(size), reinterpret_cast<guint8 *>(data.data())))
        data.clear();
    return data;
}

// The whole of a child stream of a structured file, or nothing.
QByteArray ReadStructured(const QString &pPath, bool pZip, const QString &pChild)
{
    gsf_init();
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(pPath).constData(), nullptr);
    if (!input)
        return {};
    GsfInfile *infile = pZip ? gsf_infile_zip_new(input, nullptr) : gsf_infile_msole_new(input, nullptr);
    // The infile holds its own reference to the input, so the local one is dropped here and the
    // file goes away with the infile.
    g_object_unref(input);
    if (!infile)
        return {};
    // Zip parts are named by their path, one name per folder.
    QList<QByteArray> parts;
    // Example: "xl/worksheets/sheet1.xml" becomes "xl", "worksheets", "sheet1.xml"; "Workbook"
    // stays a single name.
    for (const QString &part : pChild.split(u'/'))
        parts.append(part.toUtf8());
    // These pointers point into the arrays held by parts, which must outlive the lookup. The null
    // pointer at the end tells gsf_infile_child_by_aname where the path stops.
    std::vector<const char *> names;
    for (const QByteArray &part : parts)
        names.push_back(part.constData());
    names.push_back(nullptr);
    QByteArray data;
    if (GsfInput *child = gsf_infile_child_by_aname(infile, names.data())) {
        data = ReadChild(child);
        g_object_unref(child);
    }
    g_object_unref(infile);
    return data;
}

} // namespace

QList<TReadSheet> ReadXls(const QString &pPath)
{
    QList<TReadSheet> sheets;
    const void *handle = nullptr;
    // An EXPECT, not an ASSERT, so the caller still gets an empty list and its own size checks
    // report as well.
    const int opened = freexl_open(QFile::encodeName(pPath).constData(), &handle);
    EXPECT_EQ(opened, FREEXL_OK) << "FreeXL cannot open " << pPath.toStdString();
    if (opened != FREEXL_OK) {
        freexl_close(handle);
        return sheets;
    }
    unsigned int sheetCount = 0;
    EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount), FREEXL_OK);
    // Each sheet is made active before its dimensions and cells are read, because the reads below
    // take no sheet index.
    for (unsigned short index = 0; index < sheetCount; ++index) {
        TReadSheet sheet;
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, index, &name);
        sheet.Name = QString::fromUtf8(name);
        freexl_select_active_worksheet(handle, index);
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_worksheet_dimensions(handle, &rows, &columns);
        sheet.Rows = int(rows);
        sheet.Columns = columns;
        // Every position inside the dimensions gets an entry, so unwritten cells in the used range
        // read as FREEXL_CELL_NULL; At gives a default cell of type 0 outside it.
        for (unsigned int row = 0; row < rows; ++row)
            for (unsigned short col = 0; col < columns; ++col) {
                FreeXL_CellValue value;
                EXPECT_EQ(freexl_get_cell_value(handle, row, col, &value), FREEXL_OK);
                TReadCell cell;
                cell.Type = value.type;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell.Value = value.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.Value = value.value.double_value;
                    break;
                case FREEXL_CELL_NULL:
                    break;
                // Every other type, dates and times included, is taken as FreeXL's text, so a date
                // reads back as year-month-day text.
                default:
                    cell.Value = QString::fromUtf8(value.value.text_value);
                }
                sheet.Cells.insert({int(row), int(col)}, cell);
            }
        sheets.append(sheet);
    }
    freexl_close(handle);
    return sheets;
}

QList<TBiffRecord> ReadWorkbookRecords(const QString &pPath)
{
    const QByteArray stream = ReadStructured(pPath, false, QStringLiteral("Workbook"));
    QList<TBiffRecord> records;
    qsizetype at = 0;
    // Each record is a 4-byte header, a little-endian 16-bit type and 16-bit body size, then the
    // body. For example, header bytes 09 08 10 00 give type 0x0809 with a 16-byte body, and the
    // next record starts 20 bytes on. Fewer than 4 bytes left ends the loop.
    while (at + 4 <= stream.size()) {
        TBiffRecord record;
        record.Type = qFromLittleEndian<quint16>(stream.constData() + at);
        const int size = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        if (record.Type == 0 && size == 0)
            break; // the zeros that fill up a short stream
        record.Body = stream.mid(at + 4, size);
        records.append(record);
        at += 4 + size;
    }
    return records;
}

QMap<int, int> XlsColumnWidths(const QList<TBiffRecord> &pRecords)
{
    QMap<int, int> widths;
    // Counts the 0x0809 records seen; only records after the second and before a third are read.
    int bofs = 0;
    for (const TBiffRecord &record : pRecords) {
        if (record.Type == 0x0809)
            ++bofs;
        if (bofs == 2 && record.Type == 0x007D) {
            const char *body = record.Body.constData();
            const int first = qFromLittleEndian<quint16>(body);
            const int last = qFromLittleEndian<quint16>(body + 2);
            // One record covers columns first..last with the single width at offset 4. For
            // example, first 2, last 4, width 3328 gives columns 2, 3 and 4 the width 3328; a
            // later record for a column replaces the earlier one.
            for (int col = first; col <= last; ++col)
                widths.insert(col, qFromLittleEndian<quint16>(body + 4));
        }
    }
    return widths;
}

QString XlsFooter(const QList<TBiffRecord> &pRecords)
{
    int bofs = 0;
    for (const TBiffRecord &record : pRecords) {
        if (record.Type == 0x0809)
            ++bofs;
        if (bofs != 2 || record.Type != 0x0015 || record.Body.size() < 3)
            continue;
        // Bytes 0-1 hold the length in characters and byte 2 a flag. A flag of 0 means Latin-1
        // bytes from offset 3; any other value means UTF-16 from offset 3. Only the first matching
        // record counts, and with none the result is empty.
        const int length = qFromLittleEndian<quint16>(record.Body.constData());
        if (record.Body.at(2) == 0)
            return QString::fromLatin1(record.Body.mid(3, length));
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(record.Body.constData() + 3), length);
    }
    return QString();
}

QByteArray ReadXlsxPart(const QString &pPath, const QString &pPart)
{
    return ReadStructured(pPath, true, pPart);
}

TReadOnlyFolder::TReadOnlyFolder(const QString &pPath) : FPath(pPath)
{
    QFile::setPermissions(FPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                     | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // For root, FActive follows FImmutable: if the directory cannot be opened or either ioctl
    // fails, Active() is false and callers skip.
    if (geteuid() == 0) {
        // Write bits do not stop root; the immutable flag does.
        const int fd = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            FImmutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        FActive = FImmutable;
    } else
        FActive = true;
}

TReadOnlyFolder::~TReadOnlyFolder()
{
    // The immutable flag is cleared first, and only if this object set it, since permissions of an
    // immutable directory cannot be changed. Then the owner gets read, write and execute back so
    // the temporary folder can be removed.
    if (FImmutable) {
        const int fd = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0)
            ::close(fd);
    }
    QFile::setPermissions(FPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
