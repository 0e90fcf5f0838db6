// The main window's work on tags: the player's mark button and the tag view's events.

#include "KCMain.h"

#include "KCDlgEditTag.h"
#include "KCMatch.h"
#include "KCPaintForm.h"
#include "KCPlayer.h"
#include "KCSettings.h"
#include "KCTreeNodes.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"
#include "RWDialogs.h"
#include "RWMessages.h"
#include "RWUtils.h"

void TFrmMain::evAddTimemark(int pPosition)
{
    if (!FMatch->Active())
        return;
    TDlgEditTag dialog(this);
    dialog.SetMatch(&FMatch->Match());
    dialog.SetPosition(pPosition, ptAbsolute);
    if (FTreeView)
        dialog.SetIDTeam(FTreeView->SelectedTeam());
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    // The mark is where the button was pressed unless the user changed its time.
    TVideoTag *tag = FMatch->Tags().AddPosition(pPosition, QString(), QString(), QVariant(), QVariant());
    dialog.GetValues(*tag);
    if (FTreeView)
        FTreeView->Add(tag, nullptr);
}

void TFrmMain::evCopyTag(TVideoTag *pTag, QTreeWidgetItem *pTarget)
{
    if (!pTag || !FTreeView || !(AsTeamNode(pTarget) || AsCategoryNode(pTarget)))
        return;
    TVideoTag *copy = FMatch->Tags().AddObject(pTag);
    copy->SetID(QVariant()); // its own record on the next store
    FTreeView->Add(copy, pTarget);
}

void TFrmMain::evEditTag(TVideoTag *pTag)
{
    if (!pTag)
        return;
    TDlgEditTag dialog(this);
    dialog.SetMatch(&FMatch->Match());
    dialog.SetValues(*pTag);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    dialog.GetValues(*pTag);
    if (FTreeView)
        FTreeView->Update(pTag);
}

// The deletion reaches the database only when the match is closed, so it is asked first.
void TFrmMain::evDeleteTag(TVideoTag *pTag)
{
    if (!pTag || !AskYesNo("Markierung löschen"))
        return;
    if (FTreeView)
        FTreeView->Delete(pTag);
    FMatch->DeleteTag(pTag);
}

void TFrmMain::evMoveTag(TVideoTagTreeNode *pNode)
{
    if (!pNode || !pNode->VideoTag() || !FTreeView)
        return;
    if (const TTeamTreeNode *team = FTreeView->TreeView()->GetTeamNode(pNode))
        pNode->VideoTag()->SetIDTeam(team->IDTeam());
}

void TFrmMain::evQuickAddTag(QTreeWidgetItem *pTarget, const QVariant &pIDTeam)
{
    if (!Mediaplayer->Player() || !FTreeView || !(AsTeamNode(pTarget) || AsCategoryNode(pTarget)))
        return;
    TVideoTag *tag = FMatch->Tags().AddPosition(PlayerPosition(), QString(), QString(), pIDTeam, QVariant());
    FTreeView->Add(tag, pTarget);
}

QString TFrmMain::SnapshotName() const
{
    if (!FMatch->Active())
        return QString();
    const TMatch &match = FMatch->Match();
    const int position = PlayerPosition();
    QString clock = PositionToKickclockStr(position, match.Periods);
    if (clock.isEmpty())
        clock = PositionToStr(position);
    const QString teams = JoinNonEmpty(match.HomeTeam(), match.GuestTeam(), QStringLiteral(" - "));
    return SnapshotFileName(
        JoinNonEmpty(teams, match.Date().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral(" ")), clock);
}

// The tag plays as a bookmark from the lead-in before it to the run-out after it; a
// start clamped to 0 keeps the full length.
void TFrmMain::PlayTag(TVideoTagTreeNode *pNode)
{
    TRWMediaplayerLo *player = Mediaplayer->Player();
    if (!pNode || !player)
        return;
    const int position =
        FMatch->CalcRelativePosition(pNode->Position(), pNode->Kickclock(), pNode->Periodtime(), pNode->Period());
    const int leadIn = KCSettings().Vorlaufzeit() * 1000;
    const int runOut = KCSettings().Nachlaufzeit() * 1000;
    player->Bookmarks().Clear();
    player->Bookmarks().Add(qMax(0, position - leadIn), leadIn + runOut);
    player->PlayBookmark(0);
}
