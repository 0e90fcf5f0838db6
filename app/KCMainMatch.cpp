// The main window's work on the open match: its assembly, the match commands, the
// caption and the action states.

#include "KCMain.h"

#include "KCMainCaption.h"
#include "KCMatch.h"
#include "KCMatchDialogs.h"
#include "KCMatchTagViewLink.h"
#include "KCPeriodMarks.h"
#include "KCPlayer.h"
#include "KCTreeNodes.h"
#include "KCVideoTagView.h"
#include "RWImageList.h"
#include "RWMessages.h"
#include "RWProgram.h"
#include "RWUtils.h"

#include <QAction>
#include <QFileInfo>
#include <QLayout>
#include <QTreeWidget>

void TFrmMain::CreateMatchHandler()
{
    FMatchDialogs = std::make_unique<TMatchDialogs>(this);
    // The handler gets only a raw pointer to the dialogs, so they must exist before it and stay
    // alive as long as it does; the window owns both.
    FMatch = std::make_unique<TMatchHandler>(FMatchDialogs.get());
}

void TFrmMain::ConnectMatchCommands()
{
    // No exception may leave a slot: each command runs through RunCommand.
    const auto bind = [this](QAction *pAction, void (TFrmMain::*pCommand)()) {
        // Each action calls its member function through a pointer to member, wrapped in RunCommand
        // as the other handlers below are.
        connect(pAction, &QAction::triggered, this, [this, pCommand] { RunCommand([&] { (this->*pCommand)(); }); });
    };
    bind(actMatchNew, &TFrmMain::CMMatchNew);
    bind(actMatchOpen, &TFrmMain::CMFileOpen);
    bind(actMatchClose, &TFrmMain::CMFileClose);
    bind(actMatchEdit, &TFrmMain::CMMatchEdit);
    bind(actSetKickclock, &TFrmMain::CMKickClockSet);
    bind(actDeleteKickclock, &TFrmMain::CMPeriodTimeDelete);
    connect(lvPeriodTimes, &QTreeWidget::itemDoubleClicked, this, [this] { RunCommand([this] { CMPeriodTime(); }); });
    // The player's mark button reports its position here, and evAddTimemark turns it into a new
    // tag.
    Mediaplayer->SetOnAddTimemark([this](QObject *, int pPosition) { RunCommand([&] { evAddTimemark(pPosition); }); });
}

void TFrmMain::CreateTagView()
{
    // The view is built once; a second call keeps the existing view and its link.
    if (FTreeView)
        return;
    FImageListTreeView = std::make_unique<TImageList>(16, TreeImageNames());
    FTreeView = new TVideoTagView(pnTreeview);
    FTreeView->setObjectName("TreeView");
    // Adding it to the panel's layout makes the panel its Qt parent, so the window keeps only a
    // raw pointer.
    pnTreeview->layout()->addWidget(FTreeView);
    // guarded wraps an event handler so that, whatever its arguments, it runs inside RunCommand
    // like the actions.
    const auto guarded = [](auto pEvent) { return [pEvent](auto... pArgs) { RunCommand([&] { pEvent(pArgs...); }); }; };
    FTreeView->OnCopyItem = guarded([this](TVideoTag *pTag, QTreeWidgetItem *pTarget) { evCopyTag(pTag, pTarget); });
    FTreeView->OnEdit = guarded([this](TVideoTagView *, TVideoTag *pTag) { evEditTag(pTag); });
    FTreeView->OnDelete = guarded([this](TVideoTagView *, TVideoTag *pTag) { evDeleteTag(pTag); });
    FTreeView->OnMove = guarded([this](TVideoTagView *, TVideoTagTreeNode *pNode) { evMoveTag(pNode); });
    FTreeView->OnPlay = guarded([this](TVideoTagView *, TVideoTagTreeNode *pNode) { PlayTag(pNode); });
    FTreeView->OnQuickAdd = guarded([this](TVideoTagView *, QTreeWidgetItem *pTarget, const QVariant &pIDTeam) {
        evQuickAddTag(pTarget, pIDTeam);
    });
    FTreeView->SetImages(FImageListTreeView.get());
    FTagViewLink = std::make_unique<TMatchTagViewLink>(*FTreeView);
    FMatch->SetTreeView(FTagViewLink.get());
    FMatch->SetVideoFilter(Mediaplayer->FileFilter());
}

void TFrmMain::ReleaseMatch()
{
    // Whatever cannot be stored now has been reported; the window goes anyway.
    bool closed = false;
    // A failed close, or an exception caught by RunCommand, leaves closed false, and the match is
    // then discarded.
    RunCommand([&] { closed = DoCloseMatch(); });
    if (!closed)
        FMatch->DiscardMatch();
    // The tree link is detached before the handler is destroyed, so the handler holds no pointer
    // to it during teardown.
    FMatch->SetTreeView(nullptr);
    FMatch.reset();
}

bool TFrmMain::CanQuit()
{
    bool closed = false;
    RunCommand([&] { closed = DoCloseMatch(); });
    if (closed)
        return true;
    // Only a yes discards the unsaved changes; a no keeps the program running with the match still
    // open.
    if (!AskYesNo("Das Spiel konnte nicht gespeichert werden. Kickclock trotzdem beenden und die Änderungen "
                  "verwerfen"))
        return false;
    FMatch->DiscardMatch();
    ShowNoMatch();
    return true;
}

// --- Match commands -------------------------------------------------------

void TFrmMain::CMMatchNew()
{
    // Each of these commands refreshes the action states afterwards, since whether a match is open
    // may have changed; CMMatchEdit does not, because editing keeps the match open.
    DoNewMatch();
    UpdateActionStates();
}

void TFrmMain::CMFileOpen()
{
    DoOpenMatch();
    UpdateActionStates();
}

void TFrmMain::CMFileClose()
{
    DoCloseMatch();
    UpdateActionStates();
}

void TFrmMain::CMMatchEdit()
{
    DoMatchEdit();
}

bool TFrmMain::DoCloseMatch()
{
    // The player stops even when the close then fails and the match stays open.
    if (TRWMediaplayerLo *player = Mediaplayer->Player())
        player->Stop();
    // A match that cannot be stored stays open, and the window keeps showing it.
    if (!FMatch->CloseMatch())
        return false;
    ShowNoMatch();
    return true;
}

void TFrmMain::DoNewMatch()
{
    // A new match starts only after the old one closed; when NewMatch returns false the window
    // stays empty, and a new match has no saved tree states to restore.
    if (DoCloseMatch() && FMatch->NewMatch())
        ShowMatch(false);
}

// The window is emptied before the dialog, so the tree never shows tags of a closed match.
void TFrmMain::DoOpenMatch()
{
    if (!DoCloseMatch())
        return;
    if (FMatch->LoadMatch() && FMatch->Active())
        ShowMatch(true);
}

void TFrmMain::DoMatchEdit()
{
    if (!FMatch->EditMatch())
        return;
    // Only a changed file name stores the match at once and hands the new video to the player;
    // every accepted edit updates the caption.
    if (FMatch->FileNameChanged()) {
        FMatch->SaveMatch();
        SetVideoFile(FMatch->CurrentFileName());
    }
    UpdateCaption();
}

void TFrmMain::ShowMatch(bool pRestoreSavedStates)
{
    SetVideoFile(FMatch->CurrentFileName());
    // The tag view exists only after CreateTagView; without it no tags are shown.
    if (FTreeView)
        FTreeView->SetMatch(&FMatch->Match(), FMatch->Match().ID());
    ReloadTags(pRestoreSavedStates);
    UpdatePeriodTimes();
}

void TFrmMain::ShowNoMatch()
{
    SetVideoFile(QString());
    if (FTreeView)
        FTreeView->SetMatch(nullptr, QVariant());
    ReloadTags(false);
    UpdatePeriodTimes();
}

// The match opens without its video when the file is missing; the user learns which.
void TFrmMain::SetVideoFile(const QString &pName)
{
    Mediaplayer->SetFileName(pName);
    // A blank name means no video and raises no error; the player gets the name even when the file
    // is missing.
    if (!IsBlank(pName) && !QFileInfo::exists(pName))
        ShowError(QStringLiteral("Die Videodatei \"%1\" wurde nicht gefunden").arg(pName));
    UpdateCaption();
}

void TFrmMain::ReloadTags(bool pRestoreSavedStates)
{
    if (FTreeView)
        FTreeView->Reload(&FMatch->Tags(), pRestoreSavedStates);
}

// --- Caption and action states ----------------------------------------------

void TFrmMain::UpdateActionStates()
{
    // FMatch is null after ReleaseMatch, which counts as no active match.
    const bool active = FMatch && FMatch->Active();
    actMatchClose->setEnabled(active);
    actAddTags->setEnabled(active);
    actMatchEdit->setEnabled(active);
    FMatchEditButton->setVisible(actMatchEdit->isEnabled());
    FAddTagsButton->setVisible(actAddTags->isEnabled());
    tbEditSep->setVisible(FMatchEditButton->isVisible() || FAddTagsButton->isVisible());
    actSetKickclock->setEnabled(CanSetPeriodMark());
    // Delete needs a selected row with a set mark; no selection gives row -1, which GetPeriodMark
    // answers with -1.
    actDeleteKickclock->setEnabled(active && GetPeriodMark(Periods(), SelectedPeriodRow()) >= 0);
}

void TFrmMain::UpdateCaption()
{
    if (!FMatch) {
        setWindowTitle(ApplicationTitle());
        return;
    }
    // The filter is refreshed because the player may have been rebuilt with another engine, as
    // CMSetup does before calling this.
    FMatch->SetVideoFilter(Mediaplayer->FileFilter());
    setWindowTitle(MainWindowCaption(ApplicationTitle(), *FMatch));
}
