/*
 * Tests TFrmMain against its design. Checks cover each action's caption, category, hint, shortcut
 * and image; the tool bar order and the controls hidden or disabled without a match; the player
 * frame; the eight unset period rows; the minimum window and sidebar sizes; and the sidebar width
 * and window placement read back from stored settings. Each test gets a temporary program folder
 * and settings and sets the application title before any window is built.
 */
#include "KCMain.h"
#include "KCSettings.h"
#include "RWDesignFont.h"
#include "RWProgram.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { SetApplicationTitle("Kickclock"); }

    // Writes placement values as a previous run would have stored them.
    void StoreSetting(const QString &name, const QVariant &value)
    {
        // Writes under the Settings group of the program's QSettings store and syncs at once, so a
        // window built afterwards reads the value.
        QSettings registry("VANDOLT", ProgramName());
        registry.setValue("Settings/" + name, value);
        registry.sync();
    }

    // The primary screen's available geometry, which leaves out areas reserved by the desktop such
    // as task bars.
    static QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    TTempProgramDir FDir;
    TKCSettings FSettings;
};

struct TActionCase
{
    // name is the object name, category the "category" property, caption the text and hint the
    // status tip.
    const char *name, *category, *caption, *hint;
    QKeySequence shortcut;
    int imageIndex;
};

TEST_F(MainWindowTest, ActionsCarryCaptionsHintsShortcutsAndImages)
{
    TFrmMain window;
    // Image indexes do not follow table order; for example actSettings uses 3 and actMatchEdit
    // uses 5.
    const TActionCase cases[] = {
        {"actMatchNew", "Datei", "Neues Spiel", "Neues Spiel", {}, 0},
        {"actMatchOpen", "Datei", "Spiel laden", "Spiel öffnen", QKeySequence(Qt::Key_F3), 1},
        {"actMatchClose", "Datei", "Schliessen", "Schliessen", QKeySequence(Qt::CTRL | Qt::Key_F4), 2},
        {"actMatchEdit", "Datei", "Spiel bearbeiten", "Spiel bearbeiten", {}, 5},
        {"actSettings", "Datei", "Einstellungen", "Einstellungen", {}, 3},
        {"actAddTags", "Markierungen", "Markierungen erfassen", "Markierungen erfassen",
         QKeySequence(Qt::CTRL | Qt::Key_N), 6},
        {"actDeleteKickclock", "Markierungen", "Markierung entfernen", "", QKeySequence(Qt::CTRL | Qt::Key_Delete), 8},
        {"actSetKickclock", "Markierungen", "Matchzeit setzen", "", {}, 7},
        {"actExportTags",
         "Markierungen",
         "Markierungen exportieren…",
         "Die Markierungen des Spiels als Excel-Datei speichern",
         {},
         9},
        {"actHelpAbout", "Hilfe", "Info über...", "", QKeySequence(Qt::Key_F1), 4},
    };
    for (const auto &c : cases) {
        auto *action = window.findChild<QAction *>(c.name);
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->text(), c.caption) << c.name;
        EXPECT_EQ(action->property("category").toString(), c.category) << c.name;
        EXPECT_EQ(action->statusTip(), c.hint) << c.name;
        EXPECT_EQ(action->shortcut(), c.shortcut) << c.name;
        EXPECT_EQ(action->property("imageIndex").toInt(), c.imageIndex) << c.name;
        // Every action must have a non-null icon.
        EXPECT_FALSE(action->icon().isNull()) << c.name;
    }
}

TEST_F(MainWindowTest, ToolBarOrderAndHiddenMatchButtonsWithoutMatch)
{
    TFrmMain window;
    window.show();
    auto *toolBar = window.findChild<QToolBar *>("ToolBar1");
    ASSERT_NE(toolBar, nullptr);
    QStringList order;
    // Separators are written as "|", so the expected list also fixes where the groups break. Every
    // other tool bar action must have a QToolButton.
    for (QAction *place : toolBar->actions()) {
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(place));
        order << (place->isSeparator() ? QString("|") : button->defaultAction()->objectName());
    }
    EXPECT_EQ(order, QStringList({"actMatchNew", "actMatchOpen", "actMatchClose", "actSettings", "|", "actMatchEdit",
                                  "actAddTags", "actExportTags", "|", "actHelpAbout"}));
    auto *matchEdit = window.findChild<QToolButton *>("tbMatchEdit");
    auto *addTags = window.findChild<QToolButton *>("tbAddTags");
    ASSERT_TRUE(matchEdit && addTags && window.findChild<QToolButton *>("tbHelp"));
    // The help button keeps its fixed 42x42 size.
    EXPECT_EQ(window.findChild<QToolButton *>("tbHelp")->size(), QSize(42, 42));
    QApplication::processEvents(); // let the tool bar lay out its buttons
    // Without a match, the match buttons and their separator are hidden, not just disabled.
    EXPECT_FALSE(matchEdit->isVisible());
    EXPECT_FALSE(addTags->isVisible());
    EXPECT_FALSE(window.findChild<QAction *>("tbEditSep")->isVisible());
    EXPECT_FALSE(window.findChild<QAction *>("actAddTags")->isEnabled());
    EXPECT_FALSE(window.findChild<QAction *>("actMatchClose")->isEnabled()) << "nothing to close";
    EXPECT_FALSE(window.findChild<QAction *>("actExportTags")->isEnabled());
    EXPECT_FALSE(window.findChild<QToolButton *>("tbExportTags")->isVisible());
    EXPECT_EQ(window.windowTitle(), "Kickclock");
}

TEST_F(MainWindowTest, PlayerFrameFillsThePlayerAreaWithoutMarkOrSnapshotButtons)
{
    TFrmMain window;
    window.show();
    auto *player = window.findChild<QWidget *>("pnPlayer");
    ASSERT_NE(player, nullptr);
    auto *frame = player->findChild<QWidget *>("Mediaplayer");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), player);
    // The main window takes marks into the open match.
    EXPECT_TRUE(frame->findChild<QAction *>("actMarker")->isVisible());
    // Nothing can take a snapshot yet, so it is not offered.
    EXPECT_FALSE(frame->findChild<QAction *>("actSnapshot")->isVisible());
}

TEST_F(MainWindowTest, PeriodListHasEightUnsetRows)
{
    TFrmMain window;
    auto *list = window.findChild<QTreeWidget *>("lvPeriodTimes");
    ASSERT_NE(list, nullptr);
    // Two columns: the period caption and its position in the video.
    EXPECT_EQ(list->headerItem()->text(0), "Matchzeiten");
    EXPECT_EQ(list->headerItem()->text(1), "Position");
    const QStringList captions = {"Start 1. Halbzeit", "Ende 1. Halbzeit", "Start 2. Halbzeit", "Ende 2. Halbzeit",
                                  "Start 1. Verl.",    "Ende 1. Verl.",    "Start 2. Verl.",    "Ende 2. Verl."};
    ASSERT_EQ(list->topLevelItemCount(), captions.size());
    for (int row = 0; row < captions.size(); ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(0), captions[row]);
        // "--:--:--" marks a period time that is not set.
        EXPECT_EQ(list->topLevelItem(row)->text(1), "--:--:--");
    }
}

// At the smallest size the window allows, in the designed font, no period caption is cut.
TEST_F(MainWindowTest, SmallestSizeShowsThePeriodListWhole)
{
    TFrmMain window;
    // The window cannot be made smaller than 1024x640.
    EXPECT_EQ(window.minimumSize(), QSize(1024, 640));
    window.resize(window.minimumSize());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), QSize(1024, 640));
    auto *list = window.findChild<QTreeWidget *>("lvPeriodTimes");
    const QAbstractItemView *view = list;
    EXPECT_GE(list->font().pointSizeF(), SmallFontPointSize());
    // The list font lies between SmallFontPointSize and the larger of 8 pt and that size.
    EXPECT_LE(list->font().pointSizeF(), qMax(8.0, SmallFontPointSize())) << "the design's 8 pt";
    for (int column = 0; column < list->columnCount(); ++column)
        EXPECT_LE(view->sizeHintForColumn(column), list->columnWidth(column)) << "column " << column;
    // Column 0's actual width plus what column 1 needs fits in the viewport, so the second column
    // is not cut at the right edge.
    EXPECT_LE(list->columnWidth(0) + view->sizeHintForColumn(1), list->viewport()->width());
    EXPECT_GE(window.findChild<QWidget *>("pnSidebar")->width(), TFrmMain::SidebarMinWidth);
}

TEST_F(MainWindowTest, SidebarNeverNarrowerThanItsMinimum)
{
    // A stored width of 40 is below the minimum and must be raised.
    StoreSetting("SidebarWidth", 40);
    TFrmMain window;
    window.show();
    EXPECT_GE(window.findChild<QWidget *>("pnSidebar")->width(), TFrmMain::SidebarMinWidth);
}

TEST_F(MainWindowTest, ClosingStoresSidebarWidthAndNextStartRestoresIt)
{
    {
        TFrmMain window;
        window.show();
        auto *splitter = window.findChild<QSplitter *>("Splitter1");
        // The sidebar is the first splitter pane, so it gets 230 pixels and the rest goes to the
        // other pane.
        splitter->setSizes({230, window.width() - 230});
        window.close();
    }
    EXPECT_EQ(FSettings.SidebarWidth(), 230);
    TFrmMain window;
    window.show();
    EXPECT_EQ(window.findChild<QWidget *>("pnSidebar")->width(), 230);
}

TEST_F(MainWindowTest, StoredPlacementOutsideTheWorkAreaIsMovedInside)
{
    const QRect area = WorkArea();
    // The stored position lies near the work area's bottom-right corner and the height exceeds the
    // area by 300, so the window must be moved and shortened until its frame fits inside.
    StoreSetting("WindowX", area.right() - 100);
    StoreSetting("WindowY", area.bottom() - 50);
    StoreSetting("WindowWidth", 1100);
    StoreSetting("WindowHeight", area.height() + 300);
    TFrmMain window;
    window.show();
    const QRect placed = window.frameGeometry();
    EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                       << placed.height();
    EXPECT_EQ(window.width(), 1100) << "a width that fits stays";
}

} // namespace
