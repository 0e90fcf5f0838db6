/*
 * Puts Qt widgets behind the lower layers' message, progress and busy seams: message boxes answer
 * message requests, a dialog backs each progress and the override cursor marks short waits. The
 * three implementations are file-level objects, and InstallUiPresenters hands their addresses to
 * the setters, which do not own them; being static, they live until the program ends.
 */
#include "RWUiPresenters.h"

#include "RWDialogProgress.h"
#include "RWMessages.h"
#include "RWProgram.h"
#include "RWProgress.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TMessageBoxPresenter : public IMessagePresenter
{
public:
    bool Present(const TMessageRequest &request) override
    {
        // The box is parented to whichever window is active; with none active it has no parent.
        QWidget *parent = QApplication::activeWindow();
        const QString title = ApplicationTitle();
        switch (request.Kind) {
        case TMessageKind::Error:
            QMessageBox::critical(parent, title, request.Text, QMessageBox::Ok);
            return true;
        case TMessageKind::Info:
            QMessageBox::information(parent, title, request.Text, QMessageBox::Ok);
            return true;
        case TMessageKind::Question:
            // Only Yes answers true; DefaultYes picks which of the two buttons is the default one.
            return QMessageBox::question(parent, title, request.Text, QMessageBox::Yes | QMessageBox::No,
                                         request.DefaultYes ? QMessageBox::Yes : QMessageBox::No)
                   == QMessageBox::Yes;
        }
        // Reached only for a value outside the enum's three kinds.
        return false;
    }
};

class TProgressWindow : public IProgress
{
public:
    // The dialog is a member, so it is destroyed together with the progress object when the
    // caller's unique_ptr goes; it is shown at once.
    TProgressWindow(QWidget *pOwner, bool pAllowCancel) : FDialog(pOwner)
    {
        FDialog.SetAllowCancel(pAllowCancel);
        FDialog.show();
    }
    void SetComment(const QString &pComment) override { FDialog.SetComment(pComment); }
    void SetMax(int pMax) override { FDialog.SetMax(pMax); }
    void SetPos(int pPos) override { FDialog.SetPos(pPos); }
    void StepIt() override { FDialog.StepIt(); }
    bool Canceled() const override { return FDialog.Canceled(); }

private:
    TRWDialogProgress FDialog;
};

class TProgressWindowFactory : public IProgressFactory
{
public:
    std::unique_ptr<IProgress> Create(QObject *pOwner, bool pAllowCancel) override
    {
        // qobject_cast gives null for an owner that is not a widget, and the dialog then has no
        // parent.
        return std::make_unique<TProgressWindow>(qobject_cast<QWidget *>(pOwner), pAllowCancel);
    }
};

class TWaitCursor : public IBusyIndicator
{
public:
    // Qt stacks override cursors, so nested waits each restore only their own.
    void Begin() override { QApplication::setOverrideCursor(Qt::WaitCursor); }
    void End() override { QApplication::restoreOverrideCursor(); }
};

TMessageBoxPresenter GMessageBoxes;
TProgressWindowFactory GProgressWindows;
TWaitCursor GWaitCursor;

} // namespace

void InstallUiPresenters()
{
    SetMessagePresenter(&GMessageBoxes);
    SetProgressFactory(&GProgressWindows);
    SetBusyIndicator(&GWaitCursor);
}
