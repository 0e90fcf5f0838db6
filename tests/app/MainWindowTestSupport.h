#pragma once

#include "RWDialogs.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

// Answers the program's modal dialogs as a user would: each queued answer fills the
// next dialog and presses OK (or Cancel); a dialog without an answer is cancelled.
class TDialogAnswers : public IDialogPresenter
{
public:
    using TFill = std::function<void(QDialog &)>;

    TDialogAnswers();
    ~TDialogAnswers() override;

    void Ok(const TFill &pFill = nullptr);
    void Cancel();

    QString OpenFileName(TFileDialogRequest &) override { return {}; }
    QString SaveFileName(TFileDialogRequest &) override { return {}; }
    QString FolderName(QWidget *, const QString &, const QString &) override { return {}; }
    bool ChooseColor(QWidget *, QColor &) override { return false; }
    int ExecDialog(QDialog &pDialog) override;

    // Object names of the dialogs shown, in order.
    QStringList Shown;

private:
    struct TAnswer
    {
        bool Accept;
        TFill Fill;
    };
    QList<TAnswer> FAnswers;
};

// Sets the text of the dialog's line edit or editable combo box with this name.
void SetText(QDialog &pDialog, const char *pName, const QString &pText);
