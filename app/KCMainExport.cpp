// The main window's export of the open match's tags to an Excel file.

#include "KCMain.h"

#include "KCMatch.h"
#include "KCTagExport.h"
#include "KCVideoTagView.h"
#include "RWExportUi.h"
#include "RWImageList.h"
#include "RWMessages.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

// Runs after the tool bar is built, since its button is placed relative to FAddTagsButton.
void TFrmMain::CreateExportTagsCommand()
{
    actExportTags = AddAction("actExportTags", "Markierungen", "Markierungen exportieren…",
                              "Die Markierungen des Spiels als Excel-Datei speichern", {}, ExportTagsImage);
    connect(actExportTags, &QAction::triggered, this, [this] { RunCommand([this] { CMExportTags(); }); });
    // Beside the add-tags button, shown while a match is open like it.
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName("tbExportTags");
    button->setDefaultAction(actExportTags);
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(42, 42);
    button->setAutoRaise(true);
    const QList<QAction *> places = ToolBar1->actions();
    // Inserted before the place that follows the add-tags button; when that button is last, value
    // returns null and insertWidget appends.
    QAction *exportButton = ToolBar1->insertWidget(places.value(places.indexOf(FAddTagsButton) + 1), button);
    // Export is enabled, and its button visible, exactly while add-tags is enabled; the direct
    // call sets the initial state.
    const auto follow = [this, exportButton] {
        actExportTags->setEnabled(actAddTags->isEnabled());
        exportButton->setVisible(actExportTags->isEnabled());
    };
    connect(actAddTags, &QAction::enabledChanged, this, follow);
    follow();
}

void TFrmMain::CMExportTags()
{
    if (!FMatch->Active())
        return;
    // The tree view updates the match's tags before they are counted and exported, so a match
    // without tags is reported instead.
    if (FTreeView)
        FTreeView->UpdateTags(FMatch->Tags());
    if (FMatch->Tags().Count() == 0) {
        ShowInfo(QStringLiteral("Das Spiel hat keine Markierungen"));
        return;
    }
    TExcelGridExporter().ExportGrid(TTagExportTable(*FMatch), this);
}
