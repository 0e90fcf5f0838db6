// The main window's add-tags command: many tags by match time or from a tag file.

#include "KCMain.h"

#include "KCDlgAddTags.h"
#include "KCMatch.h"
#include "KCPlayer.h"
#include "RWDialogs.h"
#include "RWMessages.h"

#include <QAction>

void TFrmMain::ConnectAddTagsCommand()
{
    connect(actAddTags, &QAction::triggered, this, [this] { RunCommand([this] { CMAddTags(); }); });
}

void TFrmMain::CMAddTags()
{
    if (!FMatch->Active())
        return;
    if (TRWMediaplayerLo *player = Mediaplayer->Player(); player && player->PlayState() == psPlaying)
        player->Pause();
    TDlgAddKickclocks dialog(this);
    dialog.SetMatch(FMatch.get());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    const TVideoTagList &tags = dialog.Tags();
    for (int i = 0; i < tags.Count(); ++i)
        FMatch->Tags().AddObject(tags.Items(i));
    // The marks first: the tree sorts and shows the new tags by them.
    if (dialog.HasPeriods()) {
        dialog.GetPeriods(FMatch->Match().Periods);
        UpdatePeriodTimes();
    }
    ReloadTags(false);
}
