#include "RWMessages.h"

#include "RWExceptions.h"
#include "RWProgram.h"

#include <QDebug>

namespace {

// Without a user interface (tools, tests) messages go to the error output and
// questions answer No; the application installs its message boxes at start.
class TConsolePresenter : public IMessagePresenter
{
public:
    bool Present(const TMessageRequest &request) override
    {
        qWarning().noquote() << request.Text;
        return request.Kind != TMessageKind::Question;
    }
};

TConsolePresenter GConsolePresenter;
IMessagePresenter *GPresenter = &GConsolePresenter;

bool Present(TMessageKind kind, const QString &text, bool defaultYes = false)
{
    return GPresenter->Present(TMessageRequest{kind, text, defaultYes});
}

} // namespace

void SetMessagePresenter(IMessagePresenter *presenter)
{
    GPresenter = presenter ? presenter : &GConsolePresenter;
}

void ShowError(const QString &text)
{
    Present(TMessageKind::Error, text + " !");
}

void ShowException(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const ERWError *>(&e))
        Present(TMessageKind::Error, own->Message());
    else
        Present(TMessageKind::Error, QString::fromLocal8Bit(e.what()));
}

void ShowInfo(const QString &text)
{
    Present(TMessageKind::Info, text + " !");
}

void ShowInfo(const QStringList &lines)
{
    ShowInfo(lines.join('\n'));
}

bool AskYesNo(const QString &text, bool pDefaultYes)
{
    const QString question = text.endsWith('?') ? text : text + " ?";
    return Present(TMessageKind::Question, question, pDefaultYes);
}

bool RunCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const ESilentAbort &) {
        return false;
    } catch (const std::exception &e) {
        ShowException(e);
        return false;
    }
}
