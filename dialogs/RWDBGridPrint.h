#pragma once

// Printing a data grid: the title settings and the pages with the title, the
// header row repeated on every page and the columns shrunk to the page width.

#include <QString>
#include <QStringList>

class QPrinter;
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

// Renders every row of the grid's dataset onto the printer's pages.
void PrintGridPages(TRWDBGrid &pGrid, QPrinter &pPrinter);
// The print preview window over the grid, sized like the main window.
void ShowGridPrintPreview(TRWDBGrid &pGrid);
