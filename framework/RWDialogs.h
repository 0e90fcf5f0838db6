#pragma once

// Every modal dialog, file, folder and colour choice of the program goes through one
// replaceable presenter, so tests answer them without a screen.

#include <QColor>
#include <QString>

class QDialog;
class QWidget;

struct TFileDialogRequest
{
    QWidget *Parent = nullptr;
    QString Caption;
    QString Dir;                  // start folder, or a file name in it
    QString Filter;               // "Videos (*.mp4 *.avi);;Alle Dateien (*)"
    QString SelectedFilter;       // the filter chosen first; on return the one the user chose
    QString DefaultSuffix;        // appended to a typed name without extension ("xls")
    bool ConfirmOverwrite = true; // save dialogs only
};

class IDialogPresenter
{
public:
    virtual ~IDialogPresenter() = default;
    // The chosen file or folder, or an empty text for Cancel.
    virtual QString OpenFileName(TFileDialogRequest &vRequest) = 0;
    virtual QString SaveFileName(TFileDialogRequest &vRequest) = 0;
    virtual QString FolderName(QWidget *pParent, const QString &pCaption, const QString &pDir) = 0;
    // True when a colour was chosen; vColor holds the start colour and the choice.
    virtual bool ChooseColor(QWidget *pParent, QColor &vColor) = 0;
    // Shows a modal dialog and answers its result (QDialog::Accepted or Rejected).
    virtual int ExecDialog(QDialog &pDialog) = 0;
};

// nullptr restores Qt's dialogs. The presenter is not owned.
void SetDialogPresenter(IDialogPresenter *pPresenter);

QString AskOpenFileName(TFileDialogRequest &vRequest);
QString AskSaveFileName(TFileDialogRequest &vRequest);
QString AskFolderName(QWidget *pParent, const QString &pCaption, const QString &pDir);
bool AskColor(QWidget *pParent, QColor &vColor);
int ExecDialog(QDialog &pDialog);
