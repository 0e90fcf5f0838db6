/*
 * Tests the tag tree widget on its own, without a database. It covers where tags are placed, how
 * categories are found by path or key, how children are sorted, and how nodes are updated or
 * cleared. It also covers how drags, double-clicks and edit flags behave. Most tests share a
 * fixture tree of two teams and three categories with fixed keys, and the placement tests run a
 * case table against it, rebuilding it for every case. The drag and click tests show the tree on
 * screen because they aim at row rectangles.
 */
#include "TagTreeTestSupport.h"

#include <QDragMoveEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The tree's answer to a drag, without a drag session of the platform.
class TDragProbe : public TVideoTagTreeView
{
public:
    using TVideoTagTreeView::dragMoveEvent;
};

// Two teams; below Heim the categories Angriff (10) with Konter (11), below Gast Abwehr (20).
class TreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Team keys are given as the text "1" and "2", yet the lookups below pass the numbers 1
        // and 2 and still find them.
        Tree.AddTeam("Heim", "1");
        Tree.AddTeam("Gast", "2");
        // The categories get fixed keys 10, 11 and 20, which the placement cases refer to through
        // IDTreeNode.
        Angriff = Tree.AddCategory(Tree.FindTeamByID(1), "Angriff", 10, false);
        Konter = Tree.AddCategory(Angriff, "Konter", 11, false);
        Abwehr = Tree.AddCategory(Tree.FindTeamByID(2), "Abwehr", 20, false);
    }
    int CategoryCount() const { return int(Tree.CategoryNodes().size()); }

    TTwoTeamMatch Data;
    TDragProbe Tree;
    TCategoryTreeNode *Angriff = nullptr;
    TCategoryTreeNode *Konter = nullptr;
    TCategoryTreeNode *Abwehr = nullptr;
};

// One tag placement: the tag's stored category key and team, whether a missing category path is
// created, that path, the expected parent path with "/" between labels, and the number of
// categories afterwards.
struct TPlacementCase
{
    const char *Name;
    QVariant IDTreeNode;
    QVariant IDTeam;
    bool AutoCreate;
    QString CategoryName;
    QString ExpectedParent; // labels from the top, "" for the top level
    int ExpectedCategoryCount;
};

// Worked example: the second case names key 20, so its tag lands in Abwehr below Gast although its
// team is 1. The fifth creates Standard and Ecke below Heim, raising the count from 3 to 5. The
// sixth matches the existing Angriff\Konter despite the different case and the spaces around the
// backslash.
const TPlacementCase PlacementCases[] = {
    {"its category", 11, 2, false, "", "Heim/Angriff/Konter", 3},
    {"category wins over the automatic path", 20, 1, true, "Neu", "Gast/Abwehr", 3},
    {"unknown category, its team", 99, 2, false, "", "Gast", 3},
    {"unknown category and no team", 99, QVariant(), false, "", "", 3},
    {"automatic path is created word by word", QVariant(), 1, true, "Standard\\Ecke", "Heim/Standard/Ecke", 5},
    {"automatic path finds the existing path", QVariant(), 1, true, "angriff \\ KONTER", "Heim/Angriff/Konter", 3},
    {"automatic path of the other team", QVariant(), 2, true, "Angriff\\Konter", "Gast/Angriff/Konter", 5},
    {"automatic path without team", QVariant(), QVariant(), true, "Angriff", "", 3},
    {"name without automatic creation", QVariant(), 1, false, "Standard", "Heim", 3},
    {"team identifier as text", QVariant(), "2", false, "", "Gast", 3},
};

TEST_F(TreeViewTest, AddItemPlacesTagsByCategoryAutomaticPathTeamOrTopLevel)
{
    // ClearItems followed by SetUp rebuilds the fixture for every case, so each case starts with
    // three categories and fresh node pointers.
    for (const TPlacementCase &c : PlacementCases) {
        Tree.ClearItems();
        SetUp();
        TVideoTag *tag = Data.Tag(1000, "Tag", c.IDTeam, c.IDTreeNode);
        tag->SetAutoCreateCategory(c.AutoCreate);
        tag->SetCategoryName(c.CategoryName);
        TVideoTagTreeNode *node = Tree.AddItem(tag, nullptr);
        ASSERT_NE(node, nullptr) << c.Name;
        EXPECT_EQ(node->parent() ? NodePath(node->parent()) : QString(), c.ExpectedParent) << c.Name;
        EXPECT_EQ(CategoryCount(), c.ExpectedCategoryCount) << c.Name;
    }
}

// A reload finds each place once for many tags: every tag lands where AddItem puts
// it, and a second tag of the same place creates no category, also when tags
// without a team already stand at the top level.
TEST_F(TreeViewTest, AddItemsPlacesEveryTagWhereAddItemWould)
{
    for (const TPlacementCase &c : PlacementCases) {
        Tree.ClearItems();
        SetUp();
        // A team-less tag is added first, so the batch meets a tree that already has a tag at the
        // top level.
        Tree.AddItem(Data.Tag(500, "ohne Team"), nullptr);
        TVideoTagList tags(&Data.Match);
        for (const int position : {1000, 2000}) {
            // Two tags per case share one place. An unchanged category count shows that the second
            // tag reused what the first created.
            TVideoTag *tag = tags.AddPosition(position, "Tag", QString(), c.IDTeam, c.IDTreeNode);
            tag->SetAutoCreateCategory(c.AutoCreate);
            tag->SetCategoryName(c.CategoryName);
        }
        Tree.AddItems(tags);
        for (int i = 0; i < tags.Count(); ++i) {
            TVideoTagTreeNode *node = Tree.FindVideoTag(tags.Items(i));
            ASSERT_NE(node, nullptr) << c.Name;
            EXPECT_EQ(node->parent() ? NodePath(node->parent()) : QString(), c.ExpectedParent) << c.Name;
        }
        EXPECT_EQ(CategoryCount(), c.ExpectedCategoryCount) << c.Name;
    }
}

TEST_F(TreeViewTest, AddItemWithParentAndWithoutTag)
{
    // A null tag gives no node. Otherwise a given parent overrides the tag's own category key 20.
    EXPECT_EQ(Tree.AddItem(nullptr, Angriff), nullptr);
    TVideoTagTreeNode *node = Tree.AddItem(Data.Tag(1000, "Tag", 2, 20), Angriff);
    EXPECT_EQ(node->parent(), Angriff) << "a given parent wins";
}

TEST_F(TreeViewTest, AutomaticPathDoesNotReusePartsOfAnotherPath)
{
    // A path is matched as a whole from the team down. Angriff has no Flanke below it, so a second
    // Angriff is created with Flanke below it, rather than Flanke being added to the existing
    // Angriff.
    TCategoryTreeNode *created = Tree.AddCategoryForTeam(1, "Angriff\\Flanke");
    ASSERT_NE(created, nullptr);
    EXPECT_NE(created->parent(), Angriff);
    EXPECT_EQ(ChildLabels(Tree.FindTeamByID(1)), QStringList({"Angriff", "Angriff"}));
    EXPECT_EQ(created->GetTreePath(), "Angriff\\Flanke");
    EXPECT_EQ(Tree.AddCategoryForTeam(3, "X"), nullptr) << "no such team";
}

struct TSortCase
{
    const char *Name;
    QStringList Added; // "c:Caption" adds a category, "t:Position" a tag
    QStringList Expected;
};

TEST(TreeViewSortTest, ChildrenSortCategoriesByCaptionThenTagsByPosition)
{
    // Captions compare by code point: upper case comes before lower case, and Ä comes after every
    // ASCII letter. Tags sort by position after all categories, and equal keys keep their
    // insertion order.
    const TSortCase cases[] = {
        {"captions ordinal", {"c:b", "c:A", "c:a"}, {"A", "a", "b"}},
        {"upper case before lower case", {"c:a", "c:Z"}, {"Z", "a"}},
        {"umlauts after ASCII", {"c:Ärger", "c:zu", "c:Abc"}, {"Abc", "zu", "Ärger"}},
        {"tags by video position", {"t:2000", "t:1000", "t:1500"}, {"1000", "1500", "2000"}},
        {"categories before tags", {"t:500", "c:B", "t:100", "c:A"}, {"A", "B", "100", "500"}},
        {"equal captions and positions are kept", {"c:A", "t:7", "c:B", "c:A", "t:7"}, {"A", "A", "B", "7", "7"}},
    };
    for (const TSortCase &c : cases) {
        TTwoTeamMatch data;
        TVideoTagTreeView tree;
        tree.AddTeam("Heim", "1");
        QTreeWidgetItem *team = tree.FindTeamByID(1);
        // Each entry goes straight into its sorted place. The second check shows that SortNodes on
        // the whole tree keeps the same order.
        for (const QString &entry : c.Added) {
            const QString value = entry.mid(2);
            if (entry.startsWith("c:"))
                tree.AddCategory(team, value, QVariant(), false);
            else
                tree.AddItem(data.Tag(value.toInt(), value), team);
        }
        EXPECT_EQ(ChildLabels(team), c.Expected) << c.Name;
        tree.SortNodes();
        EXPECT_EQ(ChildLabels(team), c.Expected) << c.Name << " (whole tree sorted again)";
    }
}

TEST_F(TreeViewTest, SortingABatchGivesTheSameOrderOnce)
{
    {
        // While the batch lives, new nodes are not sorted among their siblings, except that
        // categories stay before tags. When the batch is destroyed at the end of the block, the
        // children are sorted once.
        TVideoTagTreeView::TSortBatch batch(Tree);
        Tree.AddItem(Data.Tag(3000, "3000", 1, 10), nullptr);
        Tree.AddCategory(Angriff, "Flanke", QVariant(), false);
        Tree.AddItem(Data.Tag(1000, "1000", 1, 10), nullptr);
        EXPECT_EQ(ChildLabels(Angriff), QStringList({"Konter", "Flanke", "3000", "1000"}))
            << "categories still go before tags";
    }
    EXPECT_EQ(ChildLabels(Angriff), QStringList({"Flanke", "Konter", "1000", "3000"}));
}

TEST_F(TreeViewTest, UpdateShowsTheNewTimeAndResortsSiblings)
{
    TVideoTag *first = Data.Tag(1000, "erster", 1, 10);
    TVideoTag *second = Data.Tag(2000, "zweiter", 1, 10);
    Tree.AddItem(second, nullptr);
    TVideoTagTreeNode *node = Tree.AddItem(first, nullptr);
    // Moving the tag from 1000 to 3000 makes it the last child after Update. The spy checks that
    // the changed caption is reported through the model.
    first->SetTime(3000, -1);
    QSignalSpy repaints(Tree.model(), &QAbstractItemModel::dataChanged);
    Tree.Update(first);
    EXPECT_EQ(ChildLabels(Angriff), QStringList({"Konter", "zweiter", "erster"}));
    EXPECT_EQ(node->Position(), 3000);
    EXPECT_EQ(node->text(0), first->AsString());
    EXPECT_FALSE(repaints.isEmpty()) << "the view learns of the new caption";
}

TEST_F(TreeViewTest, TeamsAreAddedOnceAndBlankCategoriesNever)
{
    // A second team with an existing key is ignored, and a blank caption or a missing parent gives
    // no category, so the count stays at three.
    Tree.AddTeam("Heim nochmal", "1");
    EXPECT_EQ(Tree.topLevelItemCount(), 2);
    EXPECT_EQ(Tree.AddCategory(Angriff, "   ", QVariant(), false), nullptr);
    EXPECT_EQ(Tree.AddCategory(nullptr, "X", QVariant(), false), nullptr);
    EXPECT_EQ(CategoryCount(), 3);
}

TEST_F(TreeViewTest, FindCategoryByCaptionWithAndWithoutTeam)
{
    TCategoryTreeNode *gastAngriff = Tree.AddCategory(Abwehr->parent(), "Angriff", 21, false);
    TCategoryTreeNode *gastKonter = Tree.AddCategory(gastAngriff, "Konter", 22, false);
    // With no team, the first match in tree order wins, so Heim's Konter is found before Gast's. A
    // team key may be a number or text, and the path is trimmed and compared regardless of case.
    EXPECT_EQ(Tree.FindCategoryByCaption(QVariant(), "Angriff\\Konter"), Konter) << "first in tree order";
    EXPECT_EQ(Tree.FindCategoryByCaption(2, "Angriff\\Konter"), gastKonter);
    EXPECT_EQ(Tree.FindCategoryByCaption("2", " angriff\\konter "), gastKonter);
    EXPECT_EQ(Tree.FindCategoryByCaption(1, "Abwehr"), nullptr);
    EXPECT_EQ(Tree.FindCategoryByCaption(QVariant(), "Konter"), nullptr) << "a nested category needs its path";
    EXPECT_EQ(Tree.FindCategoryByCaption(QVariant(), ""), nullptr);
    // FindCategoryByID accepts a number or a text key and returns nullptr for a null key.
    EXPECT_EQ(Tree.FindCategoryByID(22), gastKonter);
    EXPECT_EQ(Tree.FindCategoryByID("11"), Konter);
    EXPECT_EQ(Tree.FindCategoryByID(QVariant()), nullptr);
}

TEST_F(TreeViewTest, TeamsLevelsAndTreePaths)
{
    // A tag directly below its team has an empty path. Levels count from the team at 0, and
    // GetTeam answers with the team key as text, also for the team node itself, whose GetTeamNode
    // is nullptr.
    TVideoTagTreeNode *belowTeam = Tree.AddItem(Data.Tag(1000, "a", 2), nullptr);
    TVideoTagTreeNode *nested = Tree.AddItem(Data.Tag(1000, "b", 1, 11), nullptr);
    EXPECT_EQ(belowTeam->GetTreePath(), "");
    EXPECT_EQ(nested->GetTreePath(), "Angriff\\Konter");
    EXPECT_EQ(Konter->GetTreePath(), "Angriff\\Konter");
    EXPECT_EQ(Konter->Level(), 2);
    EXPECT_EQ(static_cast<TKCTreeNode *>(Tree.FindTeamByID(1))->Level(), 0);
    EXPECT_EQ(Tree.GetTeam(nested), QVariant("1"));
    EXPECT_EQ(Tree.GetTeam(Tree.FindTeamByID(2)), QVariant("2"));
    EXPECT_TRUE(Tree.GetTeam(nullptr).isNull());
    EXPECT_EQ(Tree.GetTeamNode(Tree.FindTeamByID(2)), nullptr);
    Tree.setCurrentItem(nested);
    EXPECT_EQ(Tree.SelectedTeam(), QVariant("1"));
}

TEST_F(TreeViewTest, ClearingOneKindTakesItsSubtrees)
{
    TVideoTag *nested = Data.Tag(1000, "a", 1, 11);
    Tree.AddItem(nested, nullptr);
    Tree.AddItem(Data.Tag(2000, "b", 2), nullptr);
    // Clearing tags keeps the three categories. Clearing categories also takes the tags inside
    // them, and Delete then returns false for the tag that is gone.
    Tree.ClearVideoTags();
    EXPECT_EQ(Tree.FindVideoTag(nested), nullptr);
    EXPECT_EQ(CategoryCount(), 3);
    Tree.AddItem(nested, nullptr);
    Tree.ClearCategories();
    EXPECT_EQ(Tree.FindVideoTag(nested), nullptr);
    EXPECT_EQ(ChildLabels(Tree.invisibleRootItem()), QStringList({"Heim", "Gast"}));
    EXPECT_FALSE(Tree.Delete(nested));
    // ClearTeams leaves no top-level item at all.
    Tree.ClearTeams();
    EXPECT_EQ(Tree.topLevelItemCount(), 0);
}

// Drag-over of the selected node onto a target, as the tree answers it.
class TreeDragTest : public TreeViewTest
{
protected:
    // The tag goes into Angriff through its key 10. The tree is expanded and shown so every node
    // has a row rectangle to aim at.
    void SetUp() override
    {
        TreeViewTest::SetUp();
        Tag = Tree.AddItem(Data.Tag(1000, "Tag", 1, 10), nullptr);
        Tree.resize(300, 400);
        Tree.ExpandAll();
        Tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Tree));
    }
    // Whether the drag is accepted, and with which action.
    Qt::DropAction DragOver(QTreeWidgetItem *pTarget, Qt::KeyboardModifiers pModifiers = {})
    {
        // With no target, the point lies near the bottom of the 400-pixel-high tree, below all
        // rows. The event goes straight to dragMoveEvent, and a refused event is reported as
        // IgnoreAction.
        const QPoint pos = pTarget ? Tree.visualItemRect(pTarget).center() : QPoint(150, 390);
        QMimeData mime;
        QDragMoveEvent event(pos, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, pModifiers);
        Tree.dragMoveEvent(&event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

    void Click(QTreeWidgetItem *pNode)
    {
        QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, Tree.visualItemRect(pNode).center());
    }
    void DoubleClick(QTreeWidgetItem *pNode)
    {
        QTest::mouseDClick(Tree.viewport(), Qt::LeftButton, {}, Tree.visualItemRect(pNode).center());
    }

    TVideoTagTreeNode *Tag = nullptr;
};

TEST_F(TreeDragTest, DragRulesRefuseTeamsTagTargetsEmptySpaceAndCycles)
{
    struct TCase
    {
        const char *Name;
        QTreeWidgetItem *Selected;
        QTreeWidgetItem *Target;
        Qt::KeyboardModifiers Modifiers;
        Qt::DropAction Expected;
    };
    // A team is never dragged, a tag is never a target, and a category may not go onto itself or
    // anything below it. Ctrl turns a move into a copy.
    const TCase cases[] = {
        {"tag onto category moves", Tag, Abwehr, {}, Qt::MoveAction},
        {"tag onto category with Ctrl copies", Tag, Abwehr, Qt::ControlModifier, Qt::CopyAction},
        {"category onto team", Konter, Tree.FindTeamByID(2), {}, Qt::MoveAction},
        {"team is never dragged", Tree.FindTeamByID(1), Abwehr, {}, Qt::IgnoreAction},
        {"tag is never a target", Konter, Tag, {}, Qt::IgnoreAction},
        {"no node under the mouse", Tag, nullptr, {}, Qt::IgnoreAction},
        {"category onto itself", Angriff, Angriff, {}, Qt::IgnoreAction},
        {"category onto its descendant", Angriff, Konter, {}, Qt::IgnoreAction},
    };
    for (const TCase &c : cases) {
        // The dragged node is taken from the current item.
        Tree.setCurrentItem(c.Selected);
        EXPECT_EQ(DragOver(c.Target, c.Modifiers), c.Expected) << c.Name;
    }
}

TEST_F(TreeDragTest, DoubleClickOnATagRunsOnlyTheHandler)
{
    int handled = 0;
    Tree.OnDblClick = [&handled] { ++handled; };
    // A click first makes the node current. On a category, the following double-click toggles
    // expansion and does not run the handler.
    Click(Angriff);
    const bool expanded = Angriff->isExpanded();
    DoubleClick(Angriff);
    EXPECT_NE(Angriff->isExpanded(), expanded) << "a category expands or collapses";
    EXPECT_EQ(handled, 0);
    // Angriff is expanded again so its tag has a visible row. Only the tag's double-click runs the
    // handler.
    Tree.expandItem(Angriff);
    Click(Tag);
    DoubleClick(Tag);
    EXPECT_EQ(handled, 1);
}

TEST_F(TreeDragTest, OnlyCategoriesCanBeRenamedAndTeamsNeverDragged)
{
    QTreeWidgetItem *team = Tree.FindTeamByID(1);
    // Only the category is editable in place; the team and the tag are not.
    for (QTreeWidgetItem *node : {team, static_cast<QTreeWidgetItem *>(Tag), static_cast<QTreeWidgetItem *>(Angriff)})
        EXPECT_EQ(node->flags().testFlag(Qt::ItemIsEditable), node == Angriff) << NodeLabel(node).toStdString();
    EXPECT_FALSE(team->flags().testFlag(Qt::ItemIsDragEnabled));
    EXPECT_TRUE(Tag->flags().testFlag(Qt::ItemIsDragEnabled));
}

} // namespace
