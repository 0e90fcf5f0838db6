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

// A message ends with its mark right behind the last word; a sentence that ends with
// one of the given marks keeps its own.
QString WithEndMark(const QString &text, QChar mark, QStringView finishedBy)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && finishedBy.contains(trimmed.back()))
        return text;
    return trimmed + mark;
}

QString Exclaimed(const QString &text)
{
    return WithEndMark(text, u'!', u".!?");
}

} // namespace

void SetMessagePresenter(IMessagePresenter *presenter)
{
    GPresenter = presenter ? presenter : &GConsolePresenter;
}

void ShowError(const QString &text)
{
    Present(TMessageKind::Error, Exclaimed(text));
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
    Present(TMessageKind::Info, Exclaimed(text));
}

void ShowInfo(const QStringList &lines)
{
    ShowInfo(lines.join('\n'));
}

bool AskYesNo(const QString &text, bool pDefaultYes)
{
    return Present(TMessageKind::Question, WithEndMark(text, u'?', u"?"), pDefaultYes);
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
