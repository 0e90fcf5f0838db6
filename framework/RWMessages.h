#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

enum class TMessageKind { Error, Info, Question };

struct TMessageRequest
{
    TMessageKind Kind = TMessageKind::Info;
    QString Text;            // exactly as shown, suffix included
    bool DefaultYes = false; // only for questions
};

// Shows a message and answers true when the user chose Yes (questions) or OK.
// The default presenter uses message boxes; tests install their own.
class IMessagePresenter
{
public:
    virtual ~IMessagePresenter() = default;
    virtual bool Present(const TMessageRequest &request) = 0;
};

// nullptr restores the console presenter. The presenter is not owned.
void SetMessagePresenter(IMessagePresenter *presenter);

void ShowError(const QString &text);
void ShowException(const std::exception &e);
void ShowInfo(const QString &text);
void ShowInfo(const QStringList &lines);
bool AskYesNo(const QString &text, bool pDefaultYes = false);

// Runs a user command: a silent abort ends it quietly, any other exception is
// shown as an error box instead of ending the program. Answers true when the
// command ran to its end.
bool RunCommand(const std::function<void()> &command);
