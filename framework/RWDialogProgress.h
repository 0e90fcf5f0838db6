#pragma once

// The progress window of long operations: a comment line, a progress bar and a
// cancel button that stays hidden unless cancelling is allowed. Setting the
// comment or the position lets the window (and the rest of the program) react.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class TRWDialogProgress : public QDialog
{
public:
    explicit TRWDialogProgress(QWidget *AOwner = nullptr);

    QString Comment() const;
    void SetComment(const QString &pComment);
    int Max() const;
    void SetMax(int pMax);
    // From 1 to Max.
    int Pos() const;
    void SetPos(int pPos);
    // One step forward.
    void StepIt();
    bool AllowCancel() const { return FAllowCancel; }
    void SetAllowCancel(bool pAllowCancel);
    // Set by the cancel button (or closing the window) while cancelling is allowed.
    bool Canceled() const { return FCanceled; }

    void reject() override;

private:
    void ProcessMessages();

    QLabel *FComment;
    QProgressBar *FProgress;
    QPushButton *FCancel;
    bool FAllowCancel = false;
    bool FCanceled = false;
};
