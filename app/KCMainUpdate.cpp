/*
 * Runs the update check from the about command and once at the first idle moment after startup;
 * when a check returns true the main window closes. FEventUpdating marks a running check so the
 * idle handler starts no second one.
 */
#include "KCMain.h"

#include "KCDlgAbout.h"
#include "KCPlayer.h"
#include "KCSettings.h"
#include "RWDialogs.h"
#include "RWMessages.h"
#include "RWWebUpdate.h"

#include <QAction>
#include <QTimer>

void TFrmMain::ConnectUpdateCommands()
{
    connect(actHelpAbout, &QAction::triggered, this, [this] { RunCommand([this] { CMAbout(); }); });
    // The first idle moment: the event loop runs and the window is shown.
    QTimer::singleShot(0, this, [this] { RunCommand([this] { evIdle(); }); });
}

bool TFrmMain::CheckForUpdate(bool pSilent)
{
    FEventUpdating = true;
    struct TResetFlag
    {
        bool &Flag;
        // The destructor clears the flag on every way out of CheckForUpdate, exceptions included.
        ~TResetFlag() { Flag = false; }
    } reset{FEventUpdating};
    return RunUpdateCheck(KCSettings().UpdateServer(), pSilent, this);
}

void TFrmMain::evIdle()
{
    if (!FEventUpdating && CheckForUpdate(true))
        close();
}

void TFrmMain::CMAbout()
{
    if (CheckForUpdate(false)) {
        close();
        return;
    }
    TDlgInfoAbout dialog(this);
    dialog.SetPlayer(Mediaplayer->Player());
    ExecDialog(dialog);
}
