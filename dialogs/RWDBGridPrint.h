#pragma once

// Printing a data grid: the title settings and the pages with the title, the
// header row repeated on every page and the columns shrunk to the page width.

#include <QString>
#include <QStringList>

class QPrinter;
class QTableView;
class QWidget;
class TDAQuery;
class TRWDBGrid;

class TRWDBGridPrintSettings
{
public:
    explicit TRWDBGridPrintSettings(TRWDBGrid *pGrid) : FGrid(pGrid) {}

    int HeaderFontSize = -1; // -1: not set
    int GridFontSize = -1;   // -1: the screen font

    // A part of the title: a field name, or a text in double quotes.
    void AddTitleField(const QString &pFieldName);
    // An extra title line.
    void AddTitleText(const QString &pValue);
    void ClearTitleFields();
    QStringList TitleLines() const { return FTitle; }
    // The parts joined by blanks: texts without their quotes, fields by their value
    // in the grid's dataset or its master's; empty without parts, grid or data.
    QString TitleText() const;

private:
    TRWDBGrid *FGrid;
    QStringList FFields;
    QStringList FTitle;
};

// Page layout in millimetres.
struct TGridPageLayout
{
    double Header = 15;
    double Left = 10;
    double Right = 5;
    double Footer = 5;
    double TitleSpacing = 3;
};

// What a print takes of a table: the view over a TRWDBGridModel (its shown columns
// and their widths), the dataset whose rows are printed, the title lines and fonts.
struct TGridPrintSource
{
    QTableView *View = nullptr;
    TDAQuery *Dataset = nullptr;
    QStringList Title;
    int HeaderFontSize = -1;
    int GridFontSize = -1;
};

TGridPrintSource GridPrintSource(TRWDBGrid &pGrid);
// Renders every row of the dataset onto the printer's pages.
void PrintGridPages(const TGridPrintSource &pSource, QPrinter &pPrinter);
void PrintGridPages(TRWDBGrid &pGrid, QPrinter &pPrinter);
// The print preview window over the table, sized like the main window.
void ShowGridPrintPreview(const TGridPrintSource &pSource, QWidget *pParent);
void ShowGridPrintPreview(TRWDBGrid &pGrid);
