/*
 * Fills a TFileDialogRequest for the tag-list dialogs: opening offers tl, txt, csv and all files
 * with tl preselected, while saving allows tl only, with tl as default suffix and a confirmation
 * before replacing.
 */
#include "KCFileDialogs.h"

#include "RWDialogs.h"

TKickclockFileDialogs::TKickclockFileDialogs(QWidget *pParent) : FParent(pParent)
{
}

QString TKickclockFileDialogs::SelectOpenFile(const QString &pFolder)
{
    TFileDialogRequest request;
    request.Parent = FParent;
    request.Dir = pFolder;
    request.Filter = QStringLiteral("TL (*.tl);;TXT (*.txt);;CSV (*.csv);;Alle Dateien (*)");
    request.SelectedFilter = QStringLiteral("TL (*.tl)");
    return AskOpenFileName(request);
}

QString TKickclockFileDialogs::SelectSaveFile(const QString &pFolder)
{
    TFileDialogRequest request;
    request.Parent = FParent;
    request.Dir = pFolder;
    request.Filter = QStringLiteral("TL (*.tl)");
    request.SelectedFilter = request.Filter;
    request.DefaultSuffix = QStringLiteral("tl");
    request.ConfirmOverwrite = true;
    return AskSaveFileName(request);
}
