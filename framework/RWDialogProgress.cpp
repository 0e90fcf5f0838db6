#include "RWDialogProgress.h"

#include "RWProgram.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TRWDialogProgress::TRWDialogProgress(QWidget *AOwner)
    : QDialog(AOwner),
      FComment(new QLabel(this)),
      FProgress(new QProgressBar(this)),
      FCancel(new QPushButton(QStringLiteral("Abbrechen"), this))
{
    setObjectName(QStringLiteral("DlgProgress"));
    setWindowTitle(ApplicationTitle());
    // The window lets pending events run while the work goes on; input to the other
    // windows must wait, or a command could start (or the main window close) halfway.
    setWindowModality(Qt::ApplicationModal);
    FComment->setObjectName(QStringLiteral("lblComment"));
    FProgress->setObjectName(QStringLiteral("pbProgress"));
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    FProgress->setRange(1, 1);
    FProgress->setValue(1);
    FCancel->setVisible(false);
    connect(FCancel, &QPushButton::clicked, this, [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FComment);
    layout->addWidget(FProgress);
    layout->addWidget(FCancel, 0, Qt::AlignRight);
    setMinimumWidth(360);
}

QString TRWDialogProgress::Comment() const
{
    return FComment->text();
}

void TRWDialogProgress::SetComment(const QString &pComment)
{
    FComment->setText(pComment);
    ProcessMessages();
}

int TRWDialogProgress::Max() const
{
    return FProgress->maximum();
}

void TRWDialogProgress::SetMax(int pMax)
{
    FProgress->setMaximum(std::max(1, pMax));
}

int TRWDialogProgress::Pos() const
{
    return FProgress->value();
}

void TRWDialogProgress::SetPos(int pPos)
{
    FProgress->setValue(std::clamp(pPos, FProgress->minimum(), FProgress->maximum()));
    ProcessMessages();
}

void TRWDialogProgress::StepIt()
{
    SetPos(Pos() + 1);
}

void TRWDialogProgress::SetAllowCancel(bool pAllowCancel)
{
    FAllowCancel = pAllowCancel;
    FCancel->setVisible(pAllowCancel);
}

void TRWDialogProgress::reject()
{
    // Without permission to cancel the work goes on and the window stays.
    if (FAllowCancel)
        FCanceled = true;
}

void TRWDialogProgress::ProcessMessages()
{
    QCoreApplication::processEvents();
}
