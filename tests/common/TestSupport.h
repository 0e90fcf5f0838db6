#pragma once

#include "RWDialogs.h"
#include "RWMessages.h"
#include "RWProgress.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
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

// Records every progress shown while it lives, as "comment/maximum" when it ends,
// and stands in for the progress window of the lower libraries.
class TProgressRecorder : public IProgressFactory
{
public:
    TProgressRecorder();
    ~TProgressRecorder() override;

    std::unique_ptr<IProgress> Create(QObject *pOwner, bool pAllowCancel) override;

    QStringList Shown;
    int Steps = 0;
    // Canceled() answers true from this step on (0 = never).
    int CancelAtStep = 0;
};

// Answers modal dialogs and file, folder and colour choices without a screen.
// Each choice takes the next queued answer; an empty queue answers Cancel.
class TDialogRecorder : public IDialogPresenter
{
public:
    using TDialogHandler = std::function<int(QDialog &)>;

    TDialogRecorder();
    ~TDialogRecorder() override;

    QString OpenFileName(TFileDialogRequest &vRequest) override;
    QString SaveFileName(TFileDialogRequest &vRequest) override;
    QString FolderName(QWidget *pParent, const QString &pCaption, const QString &pDir) override;
    bool ChooseColor(QWidget *pParent, QColor &vColor) override;
    int ExecDialog(QDialog &pDialog) override;

    QList<QString> FileNames; // for open and save dialogs
    QList<QString> FolderNames;
    QList<QColor> Colors;
    // Called with the dialog; answers its result (QDialog::Accepted or Rejected).
    QList<TDialogHandler> Dialogs;

    QList<TFileDialogRequest> FileRequests; // what was asked, in order
    QStringList DialogNames;                // object names of the dialogs shown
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
