#pragma once

#include <QMainWindow>

#include <memory>

class QAction;
class QSplitter;
class QToolBar;
class QTreeWidget;
class TImageList;
class TFrameMediaplayer;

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
    static constexpr int SidebarMinWidth = 155;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateImageLists();
    void CreateActions();
    void CreateToolBar();
    void CreateSidebar(QSplitter *splitter);
    QAction *AddAction(const char *name, const QString &category, const QString &caption,
                       const QString &hint, const QKeySequence &shortcut, int imageIndex);

    void InitLayout();
    void ClampToWorkArea();
    void DoClose();
    void UpdateActionStates();
    void UpdateCaption();
    void WirePlayer();
    void evPositionChanged(QObject *sender);

    std::unique_ptr<TImageList> FImages32px;
    std::unique_ptr<TImageList> FImages16px;

    QAction *actMatchNew = nullptr;
    QAction *actMatchOpen = nullptr;
    QAction *actMatchClose = nullptr;
    QAction *actMatchEdit = nullptr;
    QAction *actSettings = nullptr;
    QAction *actAddTags = nullptr;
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
