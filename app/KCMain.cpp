/*
 * Builds the main window: a fixed tool bar, a splitter holding a sidebar and the media player, and
 * the actions behind the two tool bars. The sidebar has the tag tree above a list of eight period
 * marks with its own small tool bar. Order matters in the constructor: image lists come before the
 * actions that take their icons, and actions come before the tool bars and sidebar that take the
 * actions. The tag view, created in InitLayout, must exist before the sidebar's default width is
 * measured. Window geometry and sidebar width are restored in InitLayout and stored in DoClose
 * when a close is accepted.
 */
#include "KCMain.h"

#include "KCDB.h"
#include "KCMatch.h"
#include "KCMatchDialogs.h"
#include "KCMatchTagViewLink.h"
#include "KCPaintForm.h"
#include "KCPlayer.h"
#include "KCSettings.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"
#include "RWDesignFont.h"
#include "RWImageList.h"
#include "RWProgram.h"
#include "RWWindowPlacement.h"
#include "RWWindowSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Captions of the fixed period rows, start and end of periods 1 to 4 in turn; the array is sized
// by PeriodRowCount, so the list has eight rows.
const char *const PeriodRowCaptions[TFrmMain::PeriodRowCount] = {
    "Start 1. Halbzeit", "Ende 1. Halbzeit", "Start 2. Halbzeit", "Ende 2. Halbzeit",
    "Start 1. Verl.",    "Ende 1. Verl.",    "Start 2. Verl.",    "Ende 2. Verl.",
};

// Theme names of the images behind the indexes the actions use.
const QStringList ActionImages = {
    "document-new",         // 0 new match
    "document-open",        // 1 open match
    "window-close",         // 2 close match
    "preferences-system",   // 3 settings
    InformationImage,       // 4 about
    "document-properties",  // 5 edit match
    "list-add",             // 6 add tags
    "appointment-new",      // 7 set period mark
    "edit-delete",          // 8 remove period mark
    "x-office-spreadsheet", // 9 export tags
};

// The tag label the sidebar shows whole at its default width, two levels below its team.
const QString TypicalTagLabel = QStringLiteral("45:50* - Ecke – kurz ausgeführt");
// Tree depth of TypicalTagLabel; the two together set the sidebar's default width.
constexpr int TypicalTagLevel = 2;

// The design size; the constructor enlarges it to at least the minimum size.
const QSize DesignedSize(920, 640);
// Down to this size the sidebar and the player's controls stay readable and apart.
const QSize SmallestSize(1024, 640);

} // namespace

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("FrmMain");
    SetDesignFont(this);
    // SmallestSize bounded by the screen's work area, e.g. 800 × 600 on an 800 × 600 work area.
    setMinimumSize(MinimumWindowSize());
    // 920 × 640 expanded to the minimum gives 1024 × 640 on a large screen; on an 800 × 600 work
    // area it stays 920 × 640, wider than the screen, until ClampToWorkArea fits it.
    resize(DesignedSize.expandedTo(minimumSize()));
    FEventUpdating = false;

    // Before the actions, since AddAction takes each icon from FImages32px.
    CreateImageLists();
    CreateActions();
    CreateToolBar();

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    // Neither pane can be dragged down to nothing.
    Splitter1->setChildrenCollapsible(false);
    CreateSidebar(Splitter1);
    pnPlayer = new QWidget(Splitter1);
    pnPlayer->setObjectName("pnPlayer");
    pnPlayer->setLayout(new QVBoxLayout);
    pnPlayer->layout()->setContentsMargins(0, 0, 0, 0);
    Mediaplayer = new TFrameMediaplayer(pnPlayer);
    Mediaplayer->setObjectName("Mediaplayer");
    pnPlayer->layout()->addWidget(Mediaplayer);
    // Extra width from resizing goes to the player, and the sidebar keeps its width.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    setCentralWidget(Splitter1);

    // The action states are set once before the match handler exists and again after OpenDatabase.
    UpdateActionStates();
    CreateMatchHandler();
    setWindowTitle(ApplicationTitle());
    WirePlayer();
    ConnectMatchCommands();
    // InitLayout creates the tag view that SidebarDefaultWidth needs, so it runs after the sidebar
    // and the player are built.
    InitLayout();
    OpenDatabase(this);
    UpdateActionStates();
    UpdateCaption();
    ConnectUpdateCommands();
    ConnectSetupCommand();
    ConnectAddTagsCommand();
    // Last, since it inserts its button after the add-tags button and follows actAddTags' enabled
    // state.
    CreateExportTagsCommand();
}

TFrmMain::~TFrmMain()
{
    // The match is released first, before FreeMatchDB runs.
    ReleaseMatch();
    FreeMatchDB();
}

void TFrmMain::WirePlayer()
{
    // The action states are recomputed on every position change of the player; snapshots are shown
    // under the name SnapshotName builds.
    Mediaplayer->OnPositionChanged = [this](QObject *sender) { evPositionChanged(sender); };
    Mediaplayer->OnSnapshot = [this](const QString &fileName) { ShowSnapshot(Mediaplayer, fileName, SnapshotName()); };
}

void TFrmMain::evPositionChanged(QObject *)
{
    UpdateActionStates();
}

void TFrmMain::CreateImageLists()
{
    // Both lists hold the same theme images at 32 and 16 pixels, so an index names the same
    // picture in either size.
    FImages32px = std::make_unique<TImageList>(32, ActionImages);
    FImages16px = std::make_unique<TImageList>(16, ActionImages);
}

QAction *TFrmMain::AddAction(const char *name, const QString &category, const QString &caption, const QString &hint,
                             const QKeySequence &shortcut, int imageIndex)
{
    auto *action = new QAction(FImages32px->Icon(imageIndex), caption, this);
    action->setObjectName(name);
    // Category and image index are kept as dynamic properties on the action.
    action->setProperty("category", category);
    action->setProperty("imageIndex", imageIndex);
    // Without a hint the caption doubles as tool tip: actDeleteKickclock shows "Markierung
    // entfernen" and has an empty status tip.
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    // Added to the window so its window-wide shortcut works with or without a tool-bar button.
    addAction(action);
    return action;
}

void TFrmMain::CreateActions()
{
    actMatchNew = AddAction("actMatchNew", "Datei", "Neues Spiel", "Neues Spiel", {}, 0);
    actMatchOpen = AddAction("actMatchOpen", "Datei", "Spiel laden", "Spiel öffnen", Qt::Key_F3, 1);
    actMatchClose = AddAction("actMatchClose", "Datei", "Schliessen", "Schliessen", Qt::CTRL | Qt::Key_F4, 2);
    actMatchEdit = AddAction("actMatchEdit", "Datei", "Spiel bearbeiten", "Spiel bearbeiten", {}, 5);
    actSettings = AddAction("actSettings", "Datei", "Einstellungen", "Einstellungen", {}, 3);
    actAddTags = AddAction("actAddTags", "Markierungen", "Markierungen erfassen", "Markierungen erfassen",
                           Qt::CTRL | Qt::Key_N, 6);
    actDeleteKickclock =
        AddAction("actDeleteKickclock", "Markierungen", "Markierung entfernen", {}, Qt::CTRL | Qt::Key_Delete, 8);
    actSetKickclock = AddAction("actSetKickclock", "Markierungen", "Matchzeit setzen", {}, {}, 7);
    actHelpAbout = AddAction("actHelpAbout", "Hilfe", "Info über...", {}, Qt::Key_F1, 4);

    // The sidebar's tool bar shows the small images of the same indexes.
    actSetKickclock->setIcon(FImages16px->Icon(7));
    actDeleteKickclock->setIcon(FImages16px->Icon(8));
    // Ctrl+Del also deletes in the tag tree: the key removes a mark only where the
    // period list has the focus (the list takes the action in CreateSidebar).
    removeAction(actDeleteKickclock);
    // With this context the key works only while the focus is inside a widget that holds the
    // action: the period list, or the small tool bar that also adds it.
    actDeleteKickclock->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

void TFrmMain::CreateToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setMinimumHeight(42);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Each button sits in a widget action of its own, so hiding a button leaves its command alone.
    auto addButton = [this](QAction *action, const char *name) {
        auto *button = new QToolButton(ToolBar1);
        button->setDefaultAction(action);
        button->setIconSize(QSize(32, 32));
        button->setFixedSize(42, 42);
        button->setAutoRaise(true);
        if (name)
            button->setObjectName(name);
        // Returns the widget action, whose visibility shows or hides this button alone.
        return ToolBar1->addWidget(button);
    };
    addButton(actMatchNew, nullptr);
    addButton(actMatchOpen, nullptr);
    addButton(actMatchClose, nullptr);
    addButton(actSettings, nullptr);
    tbEditSep = ToolBar1->addSeparator();
    tbEditSep->setObjectName("tbEditSep");
    // Only these two places are kept; the export button is later inserted right after
    // FAddTagsButton.
    FMatchEditButton = addButton(actMatchEdit, "tbMatchEdit");
    FAddTagsButton = addButton(actAddTags, "tbAddTags");
    ToolBar1->addSeparator();
    addButton(actHelpAbout, "tbHelp");
}

void TFrmMain::CreateSidebar(QSplitter *splitter)
{
    pnSidebar = new QWidget(splitter);
    pnSidebar->setObjectName("pnSidebar");
    // A first minimum; the final one is set at the end, once the period list has rows to measure.
    pnSidebar->setMinimumWidth(SidebarMinWidth);
    auto *sidebarLayout = new QVBoxLayout(pnSidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->setSpacing(0);

    pnTreeview = new QWidget(pnSidebar);
    pnTreeview->setObjectName("pnTreeview");
    pnTreeview->setLayout(new QVBoxLayout);
    pnTreeview->layout()->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->addWidget(pnTreeview, 1);

    pnKickClocks = new QWidget(pnSidebar);
    pnKickClocks->setObjectName("pnKickClocks");
    // Fixed height for the period list and its tool bar; the tag tree gets the rest of the sidebar
    // through its stretch factor 1.
    pnKickClocks->setFixedHeight(206);
    auto *clocksLayout = new QVBoxLayout(pnKickClocks);
    clocksLayout->setContentsMargins(0, 0, 0, 0);
    clocksLayout->setSpacing(0);
    sidebarLayout->addWidget(pnKickClocks);

    lvPeriodTimes = new QTreeWidget(pnKickClocks);
    lvPeriodTimes->setObjectName("lvPeriodTimes");
    // A flat two-column list with no expand decoration, one whole row selectable and no in-place
    // editing.
    lvPeriodTimes->setRootIsDecorated(false);
    lvPeriodTimes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPeriodTimes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPeriodTimes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPeriodTimes->setColumnCount(2);
    lvPeriodTimes->setHeaderLabels({"Matchzeiten", "Position"});
    lvPeriodTimes->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    for (const char *caption : PeriodRowCaptions) {
        // Every row starts with the placeholder "--:--:--" as its position.
        auto *row = new QTreeWidgetItem(lvPeriodTimes, {caption, "--:--:--"});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The captions are never cut; the positions take the rest, right-aligned.
    lvPeriodTimes->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvPeriodTimes->header()->setStretchLastSection(true);
    // Adding the action to the list makes the list a focus scope for its
    // WidgetWithChildrenShortcut.
    lvPeriodTimes->addAction(actDeleteKickclock);
    clocksLayout->addWidget(lvPeriodTimes, 1);

    tbKickclock = new QToolBar(pnKickClocks);
    tbKickclock->setObjectName("tbKickclock");
    tbKickclock->setIconSize(QSize(16, 16));
    tbKickclock->addAction(actSetKickclock);
    tbKickclock->addAction(actDeleteKickclock);
    clocksLayout->addWidget(tbKickclock);
    // Clicking a row recomputes the action states with the new selection.
    connect(lvPeriodTimes, &QTreeWidget::itemClicked, this, [this] { UpdateActionStates(); });
    // The list now has its rows, so its contents can be measured; the result is never below
    // SidebarMinWidth.
    pnSidebar->setMinimumWidth(SidebarMinimumWidth());
}

QSize TFrmMain::MinimumWindowSize() const
{
    // The window may have no screen yet while it is built, so the primary screen is used; with no
    // screen at all SmallestSize applies unbounded.
    const QScreen *screenOfWindow = screen() ? screen() : QGuiApplication::primaryScreen();
    // A 1280 × 600 work area bounds 1024 × 640 to 1024 × 600.
    return screenOfWindow ? SmallestSize.boundedTo(screenOfWindow->availableGeometry().size()) : SmallestSize;
}

// Wide enough for the period list's captions and positions, and never below the design's.
int TFrmMain::SidebarMinimumWidth() const
{
    const QHeaderView *header = lvPeriodTimes->header();
    const QAbstractItemView *view = lvPeriodTimes; // where the widths of the contents are public
    int columns = 0;
    for (int column = 0; column < lvPeriodTimes->columnCount(); ++column)
        columns += qMax(view->sizeHintForColumn(column), header->sectionSizeHint(column));
    const int scrollBar = lvPeriodTimes->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvPeriodTimes);
    // Columns of 110 and 60, frames of 1 and a scroll bar of 14 give 110 + 60 + 2 + 14 = 186,
    // above 155.
    return qMax(SidebarMinWidth, columns + 2 * lvPeriodTimes->frameWidth() + scrollBar);
}

int TFrmMain::SidebarDefaultWidth() const
{
    // Needs FTreeView, so it can run only after CreateTagView; a label needing less than the
    // minimum width yields the minimum.
    return qMax(pnSidebar->minimumWidth(), FTreeView->TreeView()->WidthToShow(TypicalTagLabel, TypicalTagLevel));
}

void TFrmMain::InitLayout()
{
    // The stored geometry is restored first, so the splitter below divides the restored width.
    RestoreWindowSettings(KCSettings(), this, 0, 0, false);
    CreateTagView();
    // A width below the minimum was never dragged there: no width stored yet, or an older design's.
    const int storedWidth = KCSettings().SidebarWidth();
    const int sidebarWidth = storedWidth >= pnSidebar->minimumWidth() ? storedWidth : SidebarDefaultWidth();
    // The player gets the rest, at least 1: width 1024 with a sidebar of 240 gives {240, 784}.
    Splitter1->setSizes({sidebarWidth, qMax(1, width() - sidebarWidth)});
    // Last, since the restored or designed size may exceed the current work area.
    ClampToWorkArea();
}

void TFrmMain::ClampToWorkArea()
{
    // A maximized window is left as the system placed it.
    if (isMaximized())
        return;
    const QScreen *screenOfWindow = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!screenOfWindow)
        return;
    // The frame, title bar included, is what has to fit.
    const QRect frame = frameGeometry();
    // A frame of 1044 × 680 around a 1024 × 640 client area gives an extra 20 × 40.
    const QSize frameExtra = frame.size() - size();
    const QRect fitted = FitWindow(frame, QSize(), screenOfWindow->availableGeometry()).Bounds;
    // FitWindow works on the frame; subtracting the extra turns its size back into the client size
    // resize expects, and move takes the frame's top-left corner as Qt's move does.
    resize(fitted.size() - frameExtra);
    move(fitted.topLeft());
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // When CanQuit refuses, the event is ignored and nothing is stored.
    if (!CanQuit()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The base class may still refuse the close; only an accepted close stores the sidebar width
    // and window settings.
    if (event->isAccepted())
        DoClose();
}

void TFrmMain::DoClose()
{
    // InitLayout reads this width back on the next start.
    KCSettings().SetSidebarWidth(pnSidebar->width());
    SaveWindowSettings(KCSettings(), this);
}
