#pragma once

#include "RWMessages.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Answers message functions without a screen and remembers what was asked.
class TMessageRecorder : public IMessagePresenter
{
public:
    TMessageRecorder();
    ~TMessageRecorder() override;

    bool Present(const TMessageRequest &request) override;

    // Answers for the next questions, in order; unanswered questions get No.
    void QueueAnswers(std::initializer_list<bool> answers);

    QList<TMessageRequest> Requests;

private:
    QList<bool> FAnswers;
};

// A temporary program folder and config home for one test: the settings,
// the INI file and the database land there and vanish afterwards.
class TTempProgramDir
{
public:
    TTempProgramDir();
    ~TTempProgramDir();

    QString Path() const { return FProgramDir.path(); }
    QString ConfigHome() const { return FConfigHome.path(); }
    QString FilePath(const QString &name) const { return FProgramDir.filePath(name); }

private:
    QTemporaryDir FProgramDir;
    QTemporaryDir FConfigHome;
};
