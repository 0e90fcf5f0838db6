/*
 * Recorders stand in for the program's message, progress and dialog presenters. Each one installs
 * itself while it exists and answers from queues that the test fills. Requests, dialog names, file
 * requests and progress texts are collected for later checks. TTempProgramDir points the program
 * folder and the user settings path at temporary folders for one test and resets both afterwards.
 */
#include "TestSupport.h"

#include "RWProgram.h"

#include <QSettings>

TMessageRecorder::TMessageRecorder()
{
    SetMessagePresenter(this);
}

TMessageRecorder::~TMessageRecorder()
{
    // The presenter is reset to null rather than to any presenter set before, so recorders of one
    // kind are meant to live one at a time.
    SetMessagePresenter(nullptr);
}

// Every request is recorded. Only questions take a queued answer; other kinds answer true, and a
// question with no queued answer gets false.
bool TMessageRecorder::Present(const TMessageRequest &request)
{
    Requests.append(request);
    if (request.Kind != TMessageKind::Question)
        return true;
    return FAnswers.isEmpty() ? false : FAnswers.takeFirst();
}

void TMessageRecorder::QueueAnswers(std::initializer_list<bool> answers)
{
    for (bool answer : answers)
        FAnswers.append(answer);
}

namespace {

class TRecordedProgress : public IProgress
{
public:
    explicit TRecordedProgress(TProgressRecorder &pRecorder) : FRecorder(pRecorder) {}
    // The text is written when the progress ends. For example, comment "Export" with maximum 5
    // gives "Export/5"; SetPos is not recorded.
    ~TRecordedProgress() override { FRecorder.Shown.append(QStringLiteral("%1/%2").arg(FComment).arg(FMax)); }

    void SetComment(const QString &pComment) override { FComment = pComment; }
    void SetMax(int pMax) override { FMax = pMax; }
    void SetPos(int) override {}
    void StepIt() override { ++FRecorder.Steps; }
    // Steps count across all progresses of one recorder. With CancelAtStep 3, Canceled is false
    // after two StepIt calls and true from the third.
    bool Canceled() const override { return FRecorder.CancelAtStep > 0 && FRecorder.Steps >= FRecorder.CancelAtStep; }

private:
    TProgressRecorder &FRecorder;
    QString FComment;
    int FMax = 0;
};

} // namespace

TProgressRecorder::TProgressRecorder()
{
    SetProgressFactory(this);
}

TProgressRecorder::~TProgressRecorder()
{
    SetProgressFactory(nullptr);
}

std::unique_ptr<IProgress> TProgressRecorder::Create(QObject *, bool)
{
    return std::make_unique<TRecordedProgress>(*this);
}

TDialogRecorder::TDialogRecorder()
{
    SetDialogPresenter(this);
}

TDialogRecorder::~TDialogRecorder()
{
    SetDialogPresenter(nullptr);
}

QString TDialogRecorder::OpenFileName(TFileDialogRequest &vRequest)
{
    FileRequests.append(vRequest);
    return FileNames.isEmpty() ? QString() : FileNames.takeFirst();
}

// Open and save dialogs share one FileNames queue, taking answers in call order.
QString TDialogRecorder::SaveFileName(TFileDialogRequest &vRequest)
{
    FileRequests.append(vRequest);
    return FileNames.isEmpty() ? QString() : FileNames.takeFirst();
}

QString TDialogRecorder::FolderName(QWidget *, const QString &, const QString &)
{
    return FolderNames.isEmpty() ? QString() : FolderNames.takeFirst();
}

bool TDialogRecorder::ChooseColor(QWidget *, QColor &vColor)
{
    if (Colors.isEmpty())
        return false;
    vColor = Colors.takeFirst();
    return true;
}

// The name is recorded before the handler runs, so dialogs that open from inside a handler appear
// after it. An empty queue answers Rejected.
int TDialogRecorder::ExecDialog(QDialog &pDialog)
{
    DialogNames.append(pDialog.objectName());
    return Dialogs.isEmpty() ? int(QDialog::Rejected) : Dialogs.takeFirst()(pDialog);
}

TTempProgramDir::TTempProgramDir()
{
    SetProgramDir(FProgramDir.path());
    // QSettings reads XDG_CONFIG_HOME only once per process; setPath redirects it at any time.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FConfigHome.path());
}

TTempProgramDir::~TTempProgramDir()
{
    SetProgramDir(QString());
    // The path is reset to the XDG_CONFIG_HOME set by the test main.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME"));
}
