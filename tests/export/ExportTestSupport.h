#pragma once

// Reads written spreadsheet files back with other means than the writer's own:
// FreeXL for the cells of an .xls file, the raw records of its Workbook stream for
// widths and page footer, and the parts of an .xlsx package.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

struct TReadCell
{
    int Type = 0;   // FREEXL_CELL_...
    QVariant Value; // int, double or text
};

struct TReadSheet
{
    QString Name;
    int Rows = 0;
    int Columns = 0;
    QMap<QPair<int, int>, TReadCell> Cells; // (row, column), 0-based

    TReadCell At(int pRow, int pCol) const { return Cells.value({pRow, pCol}); }
};

// Every sheet of an .xls file as FreeXL reads it; fails the test when FreeXL cannot.
QList<TReadSheet> ReadXls(const QString &pPath);

struct TBiffRecord
{
    int Type = 0;
    QByteArray Body;
};

// The records of the file's Workbook stream, opened with libgsf.
QList<TBiffRecord> ReadWorkbookRecords(const QString &pPath);
// Column widths (1/256 character) from the COLINFO records of the first sheet, by column.
QMap<int, int> XlsColumnWidths(const QList<TBiffRecord> &pRecords);
// The first sheet's page footer text.
QString XlsFooter(const QList<TBiffRecord> &pRecords);

// One part of an .xlsx package ("xl/worksheets/sheet1.xml"), empty when missing.
QByteArray ReadXlsxPart(const QString &pPath, const QString &pPart);

// Marks a folder read-only for everybody, root included (write bits off and, where the
// file system allows, the immutable flag); undone on destruction.
class TReadOnlyFolder
{
public:
    explicit TReadOnlyFolder(const QString &pPath);
    ~TReadOnlyFolder();
    // False when the folder could not be made read-only here.
    bool Active() const { return FActive; }

private:
    QString FPath;
    bool FImmutable = false;
    bool FActive = false;
};
