/*
 * Registers itself as the dialog presenter for its whole lifetime, so ExecDialog receives every
 * dialog shown through the presenter. Answers are used first in, first out, and each dialog's
 * object name is logged in Shown, answered or not.
 */
#include "MainWindowTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

TDialogAnswers::TDialogAnswers()
{
    SetDialogPresenter(this);
}

TDialogAnswers::~TDialogAnswers()
{
    SetDialogPresenter(nullptr);
}

void TDialogAnswers::Ok(const TFill &pFill)
{
    FAnswers.append({true, pFill});
}

void TDialogAnswers::Cancel()
{
    FAnswers.append({false, nullptr});
}

int TDialogAnswers::ExecDialog(QDialog &pDialog)
{
    Shown << pDialog.objectName();
    // Once the queue is empty, each further dialog is cancelled without being shown.
    if (FAnswers.isEmpty())
        return QDialog::Rejected;
    const TAnswer answer = FAnswers.takeFirst();
    // Shown for real, so that dialogs fill themselves as they do on the screen.
    pDialog.show();
    QCoreApplication::processEvents();
    if (answer.Fill)
        answer.Fill(pDialog);
    int result = QDialog::Rejected;
    if (answer.Accept) {
        // The dialog's own OK button, so that its checks and its OK command run.
        for (auto *button : pDialog.findChildren<QAbstractButton *>())
            if (button->objectName().compare("btnOK", Qt::CaseInsensitive) == 0)
                button->click();
        // A refused OK fails the test, but the dialog's actual result is still returned to the
        // caller.
        EXPECT_EQ(pDialog.result(), QDialog::Accepted) << "OK was refused in " << pDialog.objectName().toStdString();
        result = pDialog.result();
    }
    pDialog.hide();
    return result;
}

void SetText(QDialog &pDialog, const char *pName, const QString &pText)
{
    if (auto *edit = pDialog.findChild<QLineEdit *>(pName)) {
        edit->setText(pText);
        return;
    }
    auto *combo = pDialog.findChild<QComboBox *>(pName);
    // A failing ASSERT here returns only from this helper; the calling test goes on.
    ASSERT_NE(combo, nullptr) << pName;
    combo->setEditText(pText);
}
