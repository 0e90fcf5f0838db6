#include "KCMain.h"

#include "KCDlgSituationen.h"
#include "KCDlgTeams.h"
#include "KCPlayer.h"
#include "KCSettings.h"
#include "KCSetup.h"
#include "RWDialogs.h"
#include "RWMessages.h"

#include <QAction>

namespace {

template <typename TLookupDialog>
void EditLookupTable(QWidget *pOwner)
{
    TLookupDialog dialog(pOwner);
    ExecDialog(dialog);
}

} // namespace

void TFrmMain::ConnectSetupCommand()
{
    connect(actSettings, &QAction::triggered, this, [this] { RunCommand([this] { CMSetup(); }); });
}

// A change of engine closes the open match before the player is rebuilt. When the
// match cannot be stored and stays open, the old engine stays with it.
void TFrmMain::CMSetup()
{
    const int decoder = KCSettings().Decoder();
    TDlgSetup dialog(this, {&EditLookupTable<TDlgSituationen>, &EditLookupTable<TDlgTeams>});
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    if (KCSettings().Decoder() != decoder && !DoCloseMatch())
        KCSettings().SetDecoder(decoder);
    Mediaplayer->InitPlayer();
    UpdateCaption();
}
