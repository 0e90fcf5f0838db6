#include "TestSupport.h"

#include "RWProgram.h"

#include <QSettings>

TMessageRecorder::TMessageRecorder()
{
    SetMessagePresenter(this);
}

TMessageRecorder::~TMessageRecorder()
{
    SetMessagePresenter(nullptr);
}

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

TTempProgramDir::TTempProgramDir()
{
    SetProgramDir(FProgramDir.path());
    // QSettings reads XDG_CONFIG_HOME only once per process; setPath redirects it at any time.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FConfigHome.path());
}

TTempProgramDir::~TTempProgramDir()
{
    SetProgramDir(QString());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME"));
}
