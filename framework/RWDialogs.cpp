/*
 * Routes every dialog request through the GDialogs pointer, which starts at a Qt-backed presenter.
 * The Ask functions only forward, so a test that installs its own presenter with
 * SetDialogPresenter answers them all until it resets with nullptr.
 */
#include "RWDialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

namespace {

class TQtDialogPresenter : public IDialogPresenter
{
public:
    QString OpenFileName(TFileDialogRequest &vRequest) override
    {
        return QFileDialog::getOpenFileName(vRequest.Parent, vRequest.Caption, vRequest.Dir, vRequest.Filter,
                                            &vRequest.SelectedFilter);
    }

    QString SaveFileName(TFileDialogRequest &vRequest) override
    {
        // This uses a dialog object rather than the static call because the default suffix needs
        // an instance.
        QFileDialog dialog(vRequest.Parent, vRequest.Caption, vRequest.Dir, vRequest.Filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(vRequest.DefaultSuffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !vRequest.ConfirmOverwrite);
        if (!vRequest.SelectedFilter.isEmpty())
            dialog.selectNameFilter(vRequest.SelectedFilter);
        // Cancel, or an accept with no file, leaves SelectedFilter as it was and answers an empty
        // text.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        vRequest.SelectedFilter = dialog.selectedNameFilter();
        return dialog.selectedFiles().constFirst();
    }

    QString FolderName(QWidget *pParent, const QString &pCaption, const QString &pDir) override
    {
        return QFileDialog::getExistingDirectory(pParent, pCaption, pDir);
    }

    bool ChooseColor(QWidget *pParent, QColor &vColor) override
    {
        const QColor chosen = QColorDialog::getColor(vColor, pParent);
        // An invalid colour means the dialog was cancelled; vColor then keeps the start colour.
        if (!chosen.isValid())
            return false;
        vColor = chosen;
        return true;
    }

    int ExecDialog(QDialog &pDialog) override { return pDialog.exec(); }
};

TQtDialogPresenter GQtDialogs;
IDialogPresenter *GDialogs = &GQtDialogs;

} // namespace

void SetDialogPresenter(IDialogPresenter *pPresenter)
{
    // The presenter is not owned, so it must stay alive for as long as it is installed.
    GDialogs = pPresenter ? pPresenter : &GQtDialogs;
}

QString AskOpenFileName(TFileDialogRequest &vRequest)
{
    return GDialogs->OpenFileName(vRequest);
}

QString AskSaveFileName(TFileDialogRequest &vRequest)
{
    return GDialogs->SaveFileName(vRequest);
}

QString AskFolderName(QWidget *pParent, const QString &pCaption, const QString &pDir)
{
    return GDialogs->FolderName(pParent, pCaption, pDir);
}

bool AskColor(QWidget *pParent, QColor &vColor)
{
    return GDialogs->ChooseColor(pParent, vColor);
}

int ExecDialog(QDialog &pDialog)
{
    return GDialogs->ExecDialog(pDialog);
}
