#include "RWMessages.h"

#include "RWExceptions.h"
#include "RWProgram.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TMessageBoxPresenter : public IMessagePresenter
{
public:
    bool Present(const TMessageRequest &request) override
    {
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
            return QMessageBox::question(parent, title, request.Text,
                                         QMessageBox::Yes | QMessageBox::No,
                                         request.DefaultYes ? QMessageBox::Yes : QMessageBox::No)
                   == QMessageBox::Yes;
        }
        return false;
    }
};

TMessageBoxPresenter GMessageBoxPresenter;
IMessagePresenter *GPresenter = &GMessageBoxPresenter;

bool Present(TMessageKind kind, const QString &text, bool defaultYes = false)
{
    return GPresenter->Present(TMessageRequest{kind, text, defaultYes});
}

} // namespace

void SetMessagePresenter(IMessagePresenter *presenter)
{
    GPresenter = presenter ? presenter : &GMessageBoxPresenter;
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
