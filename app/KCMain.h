#pragma once

#include <QMainWindow>

#include <memory>

class QAction;
class QSplitter;
class QToolBar;
class QTreeWidget;
class TImageList;
class TFrameMediaplayer;
class TMatchDialogs;
class TMatchHandler;
class TMatchTagViewLink;
class TVideoTag;
class TVideoTagTreeNode;
class TVideoTagView;
class QTreeWidgetItem;
struct TPeriodArray;

// The program's only main window: tool bar, sidebar with the tag tree and the
// period list, and the player area.
class TFrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // Number of fixed rows of the period list: start and end of periods 1 to 4.
    static constexpr int PeriodRowCount = 8;
    // The design's; the period list may need more (SidebarMinimumWidth).
    static constexpr int SidebarMinWidth = 155;
    static constexpr int ExportTagsImage = 9;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateImageLists();
    void CreateActions();
    void CreateToolBar();
    void CreateSidebar(QSplitter *splitter);
    QAction *AddAction(const char *name, const QString &category, const QString &caption, const QString &hint,
                       const QKeySequence &shortcut, int imageIndex);

    QSize MinimumWindowSize() const;
    int SidebarMinimumWidth() const;
    // Shows a typical tag label whole, below a category of its team.
    int SidebarDefaultWidth() const;
    void InitLayout();
    void ClampToWorkArea();
    void DoClose();
    void UpdateActionStates();
    void UpdateCaption();

    // The open match: commands, period list, mark button and tag view (KCMainMatch.cpp).
    void CreateMatchHandler();
    void ConnectMatchCommands();
    void CreateTagView();
    // Closes the match before the window goes; a failed store has been reported then.
    void ReleaseMatch();
    // False when the match cannot be stored and the user does not want to lose it.
    bool CanQuit();
    void CMMatchNew();
    void CMFileOpen();
    void CMFileClose();
    void CMMatchEdit();
    bool DoCloseMatch();
    void DoNewMatch();
    void DoOpenMatch();
    void DoMatchEdit();
    void ShowMatch(bool pRestoreSavedStates);
    void ShowNoMatch();
    void SetVideoFile(const QString &pName);
    void ReloadTags(bool pRestoreSavedStates);
    const TPeriodArray *Periods() const;
    int SelectedPeriodRow() const;
    int PlayerPosition() const;
    bool CanSetPeriodMark() const;
    void CMKickClockSet();
    void CMPeriodTimeDelete();
    void CMPeriodTime();
    void UpdatePeriodTimes();
    void evAddTimemark(int pPosition);
    void evCopyTag(TVideoTag *pTag, QTreeWidgetItem *pTarget);
    void evEditTag(TVideoTag *pTag);
    void evDeleteTag(TVideoTag *pTag);
    void evMoveTag(TVideoTagTreeNode *pNode);
    void evQuickAddTag(QTreeWidgetItem *pTarget, const QVariant &pIDTeam);
    void PlayTag(TVideoTagTreeNode *pNode);
    void WirePlayer();
    // The match and the clock where the player stands, for a snapshot's file name.
    QString SnapshotName() const;
    void evPositionChanged(QObject *sender);

    // The update check at the first idle moment and before the about dialog, and the
    // about command (KCMainUpdate.cpp).
    void ConnectUpdateCommands();
    // The add-tags command (KCMainAddTags.cpp).
    void ConnectAddTagsCommand();
    void CMAddTags();
    // The tag export (KCMainExport.cpp).
    void CreateExportTagsCommand();
    void CMExportTags();
    // The settings command (KCMainSetup.cpp).
    void ConnectSetupCommand();
    void CMSetup();
    // True when an update was installed and the program must close.
    bool CheckForUpdate(bool pSilent);
    void evIdle();
    void CMAbout();

    std::unique_ptr<TImageList> FImages32px;
    std::unique_ptr<TImageList> FImages16px;
    std::unique_ptr<TImageList> FImageListTreeView;
    // The handler refers to the dialogs and the tag view link: it goes first.
    std::unique_ptr<TMatchDialogs> FMatchDialogs;
    std::unique_ptr<TMatchTagViewLink> FTagViewLink;
    std::unique_ptr<TMatchHandler> FMatch;
    TVideoTagView *FTreeView = nullptr; // owned by pnTreeview

    QAction *actMatchNew = nullptr;
    QAction *actMatchOpen = nullptr;
    QAction *actMatchClose = nullptr;
    QAction *actMatchEdit = nullptr;
    QAction *actSettings = nullptr;
    QAction *actAddTags = nullptr;
    QAction *actExportTags = nullptr;
    QAction *actDeleteKickclock = nullptr;
    QAction *actSetKickclock = nullptr;
    QAction *actHelpAbout = nullptr;

    QToolBar *ToolBar1 = nullptr;
    QAction *tbEditSep = nullptr;
    QAction *FMatchEditButton = nullptr; // the tool-bar places of tbMatchEdit and tbAddTags
    QAction *FAddTagsButton = nullptr;
    QWidget *pnSidebar = nullptr;
    QWidget *pnTreeview = nullptr;
    QWidget *pnKickClocks = nullptr;
    QTreeWidget *lvPeriodTimes = nullptr;
    QToolBar *tbKickclock = nullptr;
    QWidget *pnPlayer = nullptr;
    TFrameMediaplayer *Mediaplayer = nullptr;
    QSplitter *Splitter1 = nullptr;

    bool FEventUpdating = false;
};
