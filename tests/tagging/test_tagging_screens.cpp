// The sidebar, its context menu and the edit-tag dialog as the user sees them, on a
// real match database. With KC_SHOT_DIR set (and a real display, e.g. Xvfb with
// QT_QPA_PLATFORM=xcb) each test also saves a picture of the screen there.
#include "KCDB.h"
#include "KCDlgAddTags.h"
#include "KCDlgEditTag.h"
#include "KCMatch.h"
#include "KCSettings.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"
#include "RWImageList.h"
#include "TagTreeTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// The designed sidebar width of the main window.
constexpr int SidebarWidth = 155;

// Does nothing unless KC_SHOT_DIR names a folder. Otherwise it processes events for 300 ms and
// saves the whole primary screen, since grabWindow(0) grabs the entire screen, as
// tag-shot-<name>.png there. The result of save is not checked, so a failed save does not fail the
// test.
void SaveScreen(const QString &pName)
{
    const QString dir = qEnvironmentVariable("KC_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("tag-shot-" + pName + ".png"));
}

// Labels and check boxes of the window whose text does not fit the room they got.
QStringList CutCaptions(const QWidget &pWindow)
{
    // A widget counts as cut when it is visible and narrower than its size hint, and its
    // objectName goes into the list. An empty list means every caption fits; hidden widgets are
    // never reported.
    QStringList cut;
    for (const QLabel *label : pWindow.findChildren<QLabel *>())
        if (label->isVisible() && label->width() < label->sizeHint().width())
            cut << label->objectName();
    for (const QAbstractButton *button : pWindow.findChildren<QAbstractButton *>())
        if (button->isVisible() && button->width() < button->sizeHint().width())
            cut << button->objectName();
    return cut;
}

// A match of "FC Heimstadt" against "SV Gästedorf" with two halves, saved categories
// below both teams (one nested two deep) and tags in them, in the sidebar at its
// designed width.
class TaggingScreensTest : public ::testing::Test
{
protected:
    // Builds the fixture in dependency order: situations, the match row, then top-level
    // categories, whose IDs are looked up by caption before the nested category and the tags refer
    // to them. Each half lasts 45 minutes; the first starts one minute into the video and the
    // second at 60 minutes. So a tag at 60'000 + (12*60+34)*1000 shows as 12:34, and one at
    // 60*60'000 + (8*60+2)*1000 as 45:00 + 8:02 = 53:02.
    void SetUp() override
    {
        ASSERT_TRUE(OpenDatabase(nullptr));
        // These four names fill the situation list of the edit dialog, which the edit test counts
        // as four entries.
        for (const char *situation : {"Torschuss", "Ecke", "Freistoß", "Konter"})
            ASSERT_TRUE(Sql(QString("INSERT INTO Situationen (Bezeichnung) VALUES ('%1')").arg(situation)));
        ASSERT_TRUE(Sql("INSERT INTO Spiele (Bezeichnung) VALUES ('Heimstadt - Gästedorf')"));
        Data.Match.SetHomeTeam("FC Heimstadt");
        Data.Match.SetGuestTeam("SV Gästedorf");
        Data.Match.Periods[1] = {60'000, 60'000 + 45 * 60'000};
        Data.Match.Periods[2] = {60 * 60'000, 60 * 60'000 + 45 * 60'000};
        const QVariant match = Scalar("SELECT ID FROM Spiele");
        // Each row gives IDTeam, IDParentNode, Level, Caption and Collapsed. Standards is stored
        // collapsed, so the row of its tag has no visible rectangle in the sidebar test.
        for (const char *row : {"1, NULL, 1, 'Angriff', 0", "1, NULL, 1, 'Standards', 1", "2, NULL, 1, 'Abwehr', 0"})
            ASSERT_TRUE(Sql(QString("INSERT INTO TreeNodes (IDMatch, IDTeam, IDParentNode, Level, Caption, Collapsed) "
                                    "VALUES (%1, %2)")
                                .arg(match.toString(), row)));
        const QVariant angriff = Scalar("SELECT ID FROM TreeNodes WHERE Caption = 'Angriff'");
        ASSERT_TRUE(Sql(QString("INSERT INTO TreeNodes (IDMatch, IDTeam, IDParentNode, Level, Caption, Collapsed) "
                                "VALUES (%1, 1, %2, 2, 'Konter über links', 0)")
                            .arg(match.toString(), angriff.toString())));
        // Only 'Konter über links' has Level 2, so this query picks the nested category.
        const QVariant konter = Scalar("SELECT ID FROM TreeNodes WHERE Level = 2");
        const QVariant standards = Scalar("SELECT ID FROM TreeNodes WHERE Caption = 'Standards'");
        const QVariant abwehr = Scalar("SELECT ID FROM TreeNodes WHERE Caption = 'Abwehr'");
        Data.Tags.AddPosition(60'000 + (12 * 60 + 34) * 1000, "Torschuss", "knapp vorbei", 1, angriff);
        Data.Tags.AddPosition(60'000 + (3 * 60 + 5) * 1000, "Konter", QString(), 1, konter);
        Data.Tags.AddPosition(60'000 + (27 * 60 + 40) * 1000, "Ecke", QString(), 1, standards);
        Data.Tags.AddPosition(60 * 60'000 + (8 * 60 + 2) * 1000, "Pressing", "hoch", 2, abwehr);
        // Without a category, this tag lands directly below its team, after the Abwehr category,
        // as the expected sidebar rows show.
        Data.Tags.AddPosition(60 * 60'000 + (41 * 60 + 15) * 1000, "Freistoß", QString(), 2, QVariant());

        // The sidebar gets the width the main window gives it, so its rows and any screenshot look
        // as they do there.
        View.resize(SidebarWidth, 320);
        View.SetMatch(&Data.Match, match);
        // Reload fills the tree from the tag list after SetMatch has given the view its match and
        // match ID. The view is then shown and exposed before any test measures item rectangles or
        // grabs the screen.
        View.Reload(&Data.Tags, true);
        View.move(20, 20);
        View.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    }
    // FreeMatchDB releases the database opened in SetUp before the fixture's members, the
    // temporary folder among them, are destroyed.
    void TearDown() override { FreeMatchDB(); }

    static QSqlDatabase Database() { return MatchDB->DBConnection()->Connection()->Database(); }
    static bool Sql(const QString &statement) { return QSqlQuery(Database()).exec(statement); }
    // Returns an invalid QVariant when the statement fails or yields no row, so a failed lookup
    // shows up later as a null key.
    static QVariant Scalar(const QString &statement)
    {
        QSqlQuery query(Database());
        return query.exec(statement) && query.next() ? query.value(0) : QVariant();
    }
    TVideoTagTreeView &Tree() { return *View.TreeView(); }
    // Walks every item, including those below collapsed categories, and returns the first tag node
    // whose label equals the situation, or nullptr.
    TVideoTagTreeNode *TagNode(const QString &pSituation)
    {
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
            if ((*it)->type() == nkVideoTag && NodeLabel(*it) == pSituation)
                return static_cast<TVideoTagTreeNode *>(*it);
        return nullptr;
    }

    TTempProgramDir Dir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    TTwoTeamMatch Data;
    TVideoTagView View;
};

TEST_F(TaggingScreensTest, SidebarShowsEveryRowInTreeOrderWithTheImageOfItsKind)
{
    // Checks every row in depth-first order. A row has a valid on-screen rectangle exactly when
    // its parent is expanded, every row has an icon, and a visible child starts further right than
    // its parent. Only the direct parent is checked, which is enough here because the one
    // collapsed category holds only a tag.
    QStringList rows;
    for (QTreeWidgetItemIterator it(&Tree()); *it; ++it) {
        rows << (*it)->text(0);
        const bool collapsedAbove = (*it)->parent() && !(*it)->parent()->isExpanded();
        EXPECT_NE(Tree().visualItemRect(*it).isValid(), collapsedAbove) << (*it)->text(0).toStdString();
        EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
        if ((*it)->parent() && !collapsedAbove) {
            EXPECT_GT(Tree().visualItemRect(*it).left(), Tree().visualItemRect((*it)->parent()).left())
                << (*it)->text(0).toStdString() << " is indented below its parent";
        }
    }
    // Tag rows read "<match time>* - <situation>", with " – <comment>" when a comment is set.
    // Categories come before tags, so 03:05 sits inside Konter über links, which precedes 12:34
    // Torschuss in Angriff.
    EXPECT_EQ(rows, QStringList({"FC Heimstadt", "Angriff", "Konter über links", "03:05* - Konter",
                                 "12:34* - Torschuss – knapp vorbei", "Standards", "27:40* - Ecke", "SV Gästedorf",
                                 "Abwehr", "53:02* - Pressing – hoch", "86:15* - Freistoß"}));
    // The image of each kind differs from the others'.
    const auto image = [&](int pIndex) { return Tree().Images()->Icon(pIndex).pixmap(16).toImage(); };
    // Compares the rendered 16-pixel images, not the icon objects, so two kinds that draw the same
    // picture would fail.
    EXPECT_NE(image(CategoryImageIndex), image(TeamImageIndex));
    EXPECT_NE(image(CategoryImageIndex), image(VideoTagImageIndex));
    EXPECT_TRUE(Tree().rootIsDecorated()) << "a team shows whether it is expanded";
    SaveScreen("1-sidebar");
}

TEST_F(TaggingScreensTest, RightClickOnATagOpensItsMenuAtTheMouse)
{
    TVideoTagTreeNode *tag = TagNode("Torschuss");
    ASSERT_NE(tag, nullptr);
    // The event goes straight to the viewport at the centre of the tag's row, with the matching
    // global point, so no real mouse is needed. The test then waits for the popup to be exposed.
    const QPoint pos = Tree().visualItemRect(tag).center();
    const QPoint global = Tree().viewport()->mapToGlobal(pos);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, global);
    QCoreApplication::sendEvent(Tree().viewport(), &event);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(View.Popup()));

    // The right-click also moves the selection to the clicked tag, and the menu opens at the
    // mouse's global position.
    EXPECT_EQ(Tree().Selected(), tag);
    EXPECT_EQ(View.Popup()->pos(), global);
    QStringList shown;
    // Hidden actions and separators are left out, so only the entries offered for a tag are
    // compared.
    for (QAction *action : View.Popup()->actions())
        if (action->isVisible() && !action->isSeparator())
            shown << action->text();
    EXPECT_EQ(shown, QStringList({"Wiedergabe", "Bearbeiten", "Löschen"}));
    SaveScreen("2-tag-menu");
    // Hides the popup so it does not stay open after the test.
    View.Popup()->hide();
}

TEST_F(TaggingScreensTest, EditTagDialogShowsTheTagWithNoCaptionCut)
{
    // Fills the dialog from the Torschuss tag, which SetUp placed at 12:34 of the first half for
    // the home team.
    TDlgEditTag dialog(&View);
    dialog.SetMatch(&Data.Match);
    dialog.SetValues(*TagNode("Torschuss")->VideoTag());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    EXPECT_EQ(dialog.windowTitle(), "Markierung bearbeiten");
    EXPECT_EQ(dialog.findChild<QComboBox *>("edTeam")->currentText(), "FC Heimstadt");
    // Four entries, one for each situation SetUp inserted.
    EXPECT_EQ(dialog.findChild<QComboBox *>("edText")->count(), 4);
    EXPECT_EQ(dialog.findChild<QLabel *>("lblPosition")->text(), "Spielminute");
    // The position shows as the match clock's minute and second, 12 and 34, not as the video
    // position 60'000 + 754'000 ms.
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edPosMinute")->text(), "12") << "the match clock, as the tree shows it";
    EXPECT_EQ(dialog.findChild<QLineEdit *>("edPosSekunde")->text(), "34");
    EXPECT_EQ(CutCaptions(dialog), QStringList());
    // These are lower bounds in pixels for the dialog, its input fields and its OK and Cancel
    // buttons; larger sizes pass.
    EXPECT_GE(dialog.width(), 251);
    EXPECT_GE(dialog.height(), 196);
    for (const char *field : {"edText", "edTeam", "edComment"})
        EXPECT_GE(dialog.findChild<QWidget *>(field)->width(), 173) << field;
    for (const char *button : {"btnOK", "btnCancel"}) {
        const QSize size = dialog.findChild<QAbstractButton *>(button)->size();
        EXPECT_GE(size.width(), 75) << button;
        EXPECT_GE(size.height(), 25) << button;
    }
    SaveScreen("3-edit-tag");
}

// The add-tags dialog of the match's handler, shown beside the sidebar.
class AddTagsScreenTest : public TaggingScreensTest
{
protected:
    // Runs the sidebar setup first, then gives the handler's match team IDs 1 and 2 with their
    // names, which fill the dialog's team box and team column. The dialog is placed right of the
    // sidebar, which ends at x = 20 + 155.
    void SetUp() override
    {
        TaggingScreensTest::SetUp();
        TMatch &match = Handler.Match();
        match.SetIDHomeTeam(1);
        match.SetHomeTeam("FC Heimstadt");
        match.SetIDGuestTeam(2);
        match.SetGuestTeam("SV Gästedorf");
        Dialog.SetMatch(&Handler);
        Dialog.move(200, 20);
        Dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    }
    QTreeWidget *List() const { return Dialog.findChild<QTreeWidget *>("ListView"); }
    // One string per top-level row, with its column texts joined by " | ".
    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < List()->topLevelItemCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < List()->columnCount(); ++column)
                texts << List()->topLevelItem(row)->text(column);
            rows << texts.join(" | ");
        }
        return rows;
    }
    // Every row and column text fits its column.
    QStringList CutCells() const
    {
        // A cell counts as cut when its text's width plus 12 pixels exceeds the column width.
        QStringList cut;
        const QFontMetrics metrics(List()->font());
        for (int row = 0; row < List()->topLevelItemCount(); ++row)
            for (int column = 0; column < List()->columnCount(); ++column) {
                const QString text = List()->topLevelItem(row)->text(column);
                if (metrics.horizontalAdvance(text) + 12 > List()->columnWidth(column))
                    cut << text;
            }
        return cut;
    }
    void CheckLayout()
    {
        EXPECT_EQ(Dialog.windowTitle(), "Markierungen");
        EXPECT_EQ(CutCaptions(Dialog), QStringList());
        EXPECT_EQ(CutCells(), QStringList());
        // The first three columns must have exactly these widths; the last needs only a minimum,
        // because it stretches to fill the list.
        const int widths[] = {82, 78, 178, 170};
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(List()->columnWidth(column), widths[column]) << column;
        EXPECT_GE(List()->columnWidth(3), widths[3]) << "the last column fills the list";
        // Each button's rectangle, mapped into dialog coordinates, must lie wholly inside the
        // dialog.
        for (QWidget *button : Dialog.findChildren<QAbstractButton *>())
            EXPECT_TRUE(Dialog.rect().contains(QRect(button->mapTo(&Dialog, QPoint()), button->size())))
                << button->objectName().toStdString() << " lies inside the dialog";
    }

    TDialogRecorder Dialogs;
    TMatchHandler Handler;
    TDlgAddKickclocks Dialog;
};

TEST_F(AddTagsScreenTest, TypedRowsShowTheirMatchTimeAndTeam)
{
    // Each entry is entered as the user would: time, situation and team index (0 home, 1 guest),
    // then the add action.
    const struct
    {
        const char *Time, *Situation;
        int Team;
    } typed[] = {{"3:5", "Konter", 0}, {"12:34", "Torschuss", 0}, {"27:40", "Ecke", 1}, {"104:2", "Freistoß", 1}};
    for (const auto &t : typed) {
        Dialog.findChild<QLineEdit *>("edKickclock")->setText(t.Time);
        Dialog.findChild<QComboBox *>("edText")->setEditText(t.Situation);
        Dialog.findChild<QComboBox *>("edTeam")->setCurrentIndex(t.Team);
        Dialog.findChild<QAction *>("actAdd")->trigger();
    }
    // Typing 04512 into the masked time field yields 045:12.
    QTest::keyClicks(Dialog.findChild<QLineEdit *>("edKickclock"), "04512");
    // Typed rows keep "--:--:--" in the position column, and times are padded: 3:5 becomes 03:05
    // and 104:2 becomes 104:02.
    EXPECT_EQ(Rows(),
              QStringList({"--:--:-- | 03:05 | Konter | FC Heimstadt", "--:--:-- | 12:34 | Torschuss | FC Heimstadt",
                           "--:--:-- | 27:40 | Ecke | SV Gästedorf", "--:--:-- | 104:02 | Freistoß | SV Gästedorf"}));
    EXPECT_EQ(Dialog.findChild<QLineEdit *>("edKickclock")->text(), "045:12") << "the masked field as typed";
    CheckLayout();
    SaveScreen("4-add-tags-typed");
}

TEST_F(AddTagsScreenTest, ImportedRowsShowPositionPeriodTimeAndTeam)
{
    QFile file(Dir.FilePath("aufnahme.tl"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Traced from the expected rows, the fields are a position in seconds, seconds within the
    // period, the period, the team, and the category path with the situation last and an optional
    // comment after "|". So 125 s in period 1 shows 02:05, 82 s in period 2 shows 45:00 + 1:22 =
    // 46:22, and 1475 s shows 69:35. The period-0 row keeps its position 0:00:30 but gets no match
    // time, and team 0 leaves the team cell empty.
    file.write("\xEF\xBB\xBF#60000;2790000;3660000;6420000\r\n"
               "30;0;0;1;Aufwärmen\r\n"
               "185;125;1;1;Angriff\\Konter über links|schnell\r\n"
               "754;694;1;1;Angriff\\Torschuss|knapp vorbei\r\n"
               "1720;1660;1;2;Standards\\Ecke\r\n"
               "3742;82;2;2;Abwehr\\Pressing|hoch\r\n"
               "5135;1475;2;0;Freistoß\r\n");
    file.close();
    // The recorder is given this file's name before the import action runs, and the import reads
    // the file's rows into the list.
    Dialogs.FileNames = {file.fileName()};
    Dialog.findChild<QAction *>("actImport")->trigger();
    EXPECT_EQ(Rows(),
              QStringList({"0:00:30 | ---:-- | Aufwärmen | FC Heimstadt",
                           "--:--:-- | 02:05 | Konter über links | FC Heimstadt",
                           "--:--:-- | 11:34 | Torschuss | FC Heimstadt", "--:--:-- | 27:40 | Ecke | SV Gästedorf",
                           "--:--:-- | 46:22 | Pressing | SV Gästedorf", "--:--:-- | 69:35 | Freistoß | "}));
    CheckLayout();
    SaveScreen("5-add-tags-imported");
}

} // namespace
