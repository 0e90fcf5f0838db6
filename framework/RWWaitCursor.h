#pragma once

#include <QApplication>
#include <QCursor>

// Shows the hourglass while it lives (when asked to and an application exists).
class TRWWaitCursor
{
public:
    explicit TRWWaitCursor(bool pShow = true)
        : FShown(pShow && qobject_cast<QApplication *>(QCoreApplication::instance()))
    {
        if (FShown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TRWWaitCursor()
    {
        if (FShown)
            QApplication::restoreOverrideCursor();
    }
    TRWWaitCursor(const TRWWaitCursor &) = delete;
    TRWWaitCursor &operator=(const TRWWaitCursor &) = delete;

private:
    bool FShown;
};
