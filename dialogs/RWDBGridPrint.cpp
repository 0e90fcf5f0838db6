/*
 * Turns a data grid into printed pages. GridPrintSource gathers the view, dataset, title lines and
 * font sizes from a TRWDBGrid, and PrintGridPages passes them to TGridPagePainter. The painter
 * lays out the view's shown field columns in header order, scaled to the page width, and draws
 * every dataset row, repeating the header row after each page break. ShowGridPrintPreview runs the
 * same printing from a QPrintPreviewDialog whenever its paintRequested signal fires.
 * TRWDBGridPrintSettings builds the first title line from quoted texts and from field values of
 * the grid's dataset or its master's, and extra title lines follow it.
 */
#include "RWDBGridPrint.h"

#include "RWDBGrids.h"
#include "RWDatasource.h"
#include "RWDialogs.h"
#include "RWUtils.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTableView>
#include <QToolBar>

namespace {

// Requires at least two characters, so a lone quote mark does not count as both the opening and
// the closing quote.
bool IsQuoted(const QString &pText)
{
    return pText.size() >= 2 && pText.startsWith(QLatin1Char('"')) && pText.endsWith(QLatin1Char('"'));
}

// Empty when the dataset is null or inactive or lacks the field; otherwise the field's current
// value, formatted as a grid cell shows it, so the title reflects the record under the cursor.
QString FieldText(TDAQuery *pDataset, const QString &pFieldName)
{
    const TDAField *field = pDataset && pDataset->Active() ? pDataset->FindField(pFieldName) : nullptr;
    return field ? GridDisplayText(field->Value()) : QString();
}

// Draws the grid page by page: title on the first page, the header row on every page.
class TGridPagePainter
{
public:
    // The dereferenced cast needs a TRWDBGridModel, which PrintGridPages checks before
    // constructing. Only references are held, so the source and the printer must outlive Run.
    TGridPagePainter(const TGridPrintSource &pSource, QPrinter &pPrinter)
        : FSource(pSource), FModel(*qobject_cast<TRWDBGridModel *>(pSource.View->model())), FPrinter(pPrinter)
    {
    }

    void Run()
    {
        TRWDBGridModel &model = FModel;
        TDAQuery *dataset = FSource.Dataset;
        const int rows = dataset ? dataset->RowCount() : 0;
        QList<int> columns;
        int gridWidth = 0;
        const QHeaderView *header = FSource.View->horizontalHeader();
        // Walks the header in visual order so the printout keeps columns the user has moved,
        // mapping each to its logical column. The selection column (no field) and hidden columns
        // are skipped, and gridWidth sums the on-screen pixel widths of the kept ones.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (model.ColumnField(logical) && !header->isSectionHidden(logical)) {
                columns.append(logical);
                gridWidth += FSource.View->columnWidth(logical);
            }
        }

        QPainter painter(&FPrinter);
        const TGridPageLayout layout;
        const QRectF page = FPrinter.pageRect(QPrinter::DevicePixel);
        // Device pixels per millimetre, used to turn the TGridPageLayout margins into printer
        // coordinates.
        const double mm = FPrinter.resolution() / 25.4;
        const QRectF area(layout.Left * mm, layout.Header * mm, page.width() - (layout.Left + layout.Right) * mm,
                          page.height() - (layout.Header + layout.Footer) * mm);
        // Shrink to fit the page width, never enlarge beyond the screen's proportion.
        const double screenToPrinter = FPrinter.resolution() / double(FSource.View->logicalDpiX());
        // Example: a 600 dpi printer over a 96 dpi view gives 6.25 printer pixels per screen
        // pixel. A grid 1500 screen pixels wide would then need 9375 pixels; on an area 4000
        // pixels wide the scale drops to 4000/1500 ≈ 2.67. With no columns the screen ratio is
        // used.
        const double scale = gridWidth > 0 ? std::min(screenToPrinter, area.width() / gridWidth) : screenToPrinter;

        QFont cellFont = FSource.View->font();
        // A GridFontSize of zero or more replaces the view font's size, raised to at least 1
        // point; -1 keeps the screen font's size.
        if (FSource.GridFontSize >= 0)
            cellFont.setPointSize(std::max(1, FSource.GridFontSize));
        QFont headerFont = cellFont;
        headerFont.setBold(true);
        // The header font is the cell font in bold, and takes its own size only when
        // HeaderFontSize is positive.
        if (FSource.HeaderFontSize > 0)
            headerFont.setPointSize(FSource.HeaderFontSize);
        painter.setFont(cellFont);
        // Row height is the cell font's line height measured on the printer plus 40 percent, and
        // header rows use the same height.
        const double rowHeight = QFontMetricsF(cellFont, &FPrinter).height() * 1.4;

        double y = area.top();
        // The title is drawn only here, on the first page, and the header row follows directly
        // below it.
        y = DrawTitle(painter, area, y, layout.TitleSpacing * mm, headerFont);
        y = DrawRow(painter, area.left(), y, rowHeight, scale, columns, -1, headerFont);
        for (int row = 0; row < rows; ++row) {
            // Breaks before a row that would cross the bottom margin. The new page starts with a
            // repeated header row at the top of the area; the title is not repeated.
            if (y + rowHeight > area.bottom()) {
                FPrinter.newPage();
                y = DrawRow(painter, area.left(), area.top(), rowHeight, scale, columns, -1, headerFont);
            }
            y = DrawRow(painter, area.left(), y, rowHeight, scale, columns, row, cellFont);
        }
    }

private:
    // Returns the y below the last title line plus the spacing, or pY unchanged when there are no
    // title lines, so no gap is left.
    double DrawTitle(QPainter &pPainter, const QRectF &pArea, double pY, double pSpacing, const QFont &pFont)
    {
        const QStringList &lines = FSource.Title;
        if (lines.isEmpty())
            return pY;
        pPainter.setFont(pFont);
        const double lineHeight = QFontMetricsF(pFont, &FPrinter).height();
        for (const QString &line : lines) {
            pPainter.drawText(QRectF(pArea.left(), pY, pArea.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop, line);
            pY += lineHeight;
        }
        return pY + pSpacing;
    }

    // The header row for pRow -1.
    double DrawRow(QPainter &pPainter, double pX, double pY, double pHeight, double pScale, const QList<int> &pColumns,
                   int pRow, const QFont &pFont)
    {
        // Each cell is its on-screen column width times pScale wide, and pX advances by that
        // width, so cells tile left to right in pColumns order. The returned y is the top of the
        // next row.
        pPainter.setFont(pFont);
        TRWDBGridModel &model = FModel;
        TDAQuery *dataset = FSource.Dataset;
        for (int column : pColumns) {
            const double width = FSource.View->columnWidth(column) * pScale;
            const QRectF cell(pX, pY, width, pHeight);
            const TDAField *field = model.ColumnField(column);
            QString text;
            // pColumns holds only columns that have a field, so field is non-null here. Boolean
            // values print as X when true and blank otherwise, not as their display text.
            if (pRow < 0)
                text = field->DisplayLabel();
            else if (field->DataType() == TDAFieldType::ftBoolean)
                text = dataset->RowValue(pRow, field).toBool() ? QStringLiteral("X") : QString();
            else
                text = GridDisplayText(dataset->RowValue(pRow, field));
            // Header cells get a light grey fill before the border, so the border stays visible on
            // top.
            if (pRow < 0)
                pPainter.fillRect(cell, QColor(230, 230, 230));
            pPainter.drawRect(cell);
            // The text is inset by 15 percent of the row height on each side and kept to a single
            // line inside the cell.
            pPainter.drawText(cell.adjusted(pHeight * 0.15, 0, -pHeight * 0.15, 0),
                              Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
            pX += width;
        }
        return pY + pHeight;
    }

    const TGridPrintSource &FSource;
    TRWDBGridModel &FModel;
    QPrinter &FPrinter;
};

// The first top-level QMainWindow, or nullptr when there is none; used only to size the preview.
QMainWindow *MainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<QMainWindow *>(widget))
            return window;
    }
    return nullptr;
}

// The preview's own buttons in the program's language.
void TranslatePreviewActions(QPrintPreviewDialog &pDialog)
{
    // Actions are matched by their exact built-in English captions; an action whose text differs
    // keeps its own caption.
    const QList<QPair<QString, QString>> captions = {
        {QStringLiteral("Previous page"), QStringLiteral("vorherige Seite")},
        {QStringLiteral("Next page"), QStringLiteral("nächste Seite")},
        {QStringLiteral("Print"), QStringLiteral("Drucken")},
        {QStringLiteral("Page setup"), QStringLiteral("Seite einrichten")},
    };
    for (QAction *action : pDialog.findChildren<QAction *>()) {
        for (const auto &[english, german] : captions) {
            if (action->text() == english) {
                action->setText(german);
                action->setToolTip(german);
            }
        }
    }
    // Appends a close action to the first tool bar found; it ends the dialog as rejected.
    if (auto *toolbar = pDialog.findChild<QToolBar *>()) {
        QAction *close = toolbar->addAction(QStringLiteral("Schliessen"));
        QObject::connect(close, &QAction::triggered, &pDialog, &QDialog::reject);
    }
}

} // namespace

// Blank names are dropped. A part is stored untrimmed and is trimmed only when TitleText reads it.
void TRWDBGridPrintSettings::AddTitleField(const QString &pFieldName)
{
    if (!IsBlank(pFieldName))
        FFields.append(pFieldName);
}

void TRWDBGridPrintSettings::AddTitleText(const QString &pValue)
{
    FTitle.append(pValue);
}

// Clears both the title parts and the extra title lines.
void TRWDBGridPrintSettings::ClearTitleFields()
{
    FFields.clear();
    FTitle.clear();
}

// A quoted part contributes its inner text. Any other part names a field, looked up first in the
// grid's own dataset and, if not found there, in the master's dataset. Pieces are joined by
// JoinNonEmpty with a blank. Example: parts "Order" in quotes and Number give Order followed by
// the current Number value.
QString TRWDBGridPrintSettings::TitleText() const
{
    if (FFields.isEmpty() || !FGrid || !FGrid->Datasource())
        return QString();
    const TRWDatasource *master = FGrid->Datasource()->Mastersource();
    QString result;
    for (const QString &part : FFields) {
        QString piece;
        if (IsQuoted(part.trimmed())) {
            piece = part.trimmed().mid(1, part.trimmed().size() - 2);
        } else {
            const QString name = part.trimmed();
            piece = FGrid->Dataset() && FGrid->Dataset()->FindField(name)
                        ? FieldText(FGrid->Dataset(), name)
                        : FieldText(master ? master->Dataset() : nullptr, name);
        }
        result = JoinNonEmpty(result, piece, QStringLiteral(" "));
    }
    return result;
}

TGridPrintSource GridPrintSource(TRWDBGrid &pGrid)
{
    TGridPrintSource source;
    source.View = pGrid.DBGrid();
    source.Dataset = pGrid.Dataset();
    const QString title = pGrid.PrintSettings().TitleText();
    // The computed title, when not blank, becomes the first line, and the lines from AddTitleText
    // follow it.
    if (!IsBlank(title))
        source.Title.append(title);
    source.Title.append(pGrid.PrintSettings().TitleLines());
    source.HeaderFontSize = pGrid.PrintSettings().HeaderFontSize;
    source.GridFontSize = pGrid.PrintSettings().GridFontSize;
    return source;
}

// Prints nothing without a view or when the view's model is not a TRWDBGridModel.
void PrintGridPages(const TGridPrintSource &pSource, QPrinter &pPrinter)
{
    if (pSource.View && qobject_cast<TRWDBGridModel *>(pSource.View->model()))
        TGridPagePainter(pSource, pPrinter).Run();
}

void PrintGridPages(TRWDBGrid &pGrid, QPrinter &pPrinter)
{
    PrintGridPages(GridPrintSource(pGrid), pPrinter);
}

void ShowGridPrintPreview(TRWDBGrid &pGrid)
{
    ShowGridPrintPreview(GridPrintSource(pGrid), &pGrid);
}

void ShowGridPrintPreview(const TGridPrintSource &pSource, QWidget *pParent)
{
    // The printer lives on this stack frame and pSource is captured by reference, so both are used
    // only while the modal dialog runs.
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, pParent);
    dialog.setObjectName(QStringLiteral("GridPrintPreview"));
    dialog.setWindowTitle(QStringLiteral("Vorschau"));
    TranslatePreviewActions(dialog);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&pSource](QPrinter *pPrinter) { PrintGridPages(pSource, *pPrinter); });
    // When a main window exists, the dialog takes its height and its width less 50 pixels (at
    // least 200), and is centred over it.
    if (const QMainWindow *window = MainWindow()) {
        dialog.resize(std::max(200, window->width() - 50), window->height());
        dialog.move(window->geometry().center() - dialog.rect().center());
    }
    ExecDialog(dialog);
}
