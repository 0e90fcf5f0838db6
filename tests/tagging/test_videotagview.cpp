/*
 * Exercises the video tag panel end to end. A fixture builds a two-team match with three
 * categories and three tags, then shows the view and waits until it is exposed, so point-based
 * helpers hit real rows. Tests act only through the view's entry points: evTreeDragDrop, emitted
 * context menu requests, the *Selected commands and middle clicks. They judge the result by path
 * snapshots of the tree, by the tags' stored team and category, or by calls counted in the owner's
 * On* callbacks. Message boxes go through a TMessageRecorder, whose queued answers decide each
 * question.
 */
#include "KCVideoTagView.h"
#include "RWImageList.h"
#include "TagTreeTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// The panel on a match of Heim (1) and Gast (2) without database: below Heim the
// categories Angriff with Konter, below Gast Abwehr; tags in Angriff, Konter and below Gast.
class VideoTagViewTest : public ::testing::Test
{
protected:
    // Tests treat the point (150, 480) as empty space below the last of the eight rows, so the
    // view must stay tall enough for that.
    void SetUp() override
    {
        View.resize(300, 500);
        // The team nodes looked up by FindTeamByID only exist once SetMatch has run, so it must
        // come before the categories are added.
        View.SetMatch(&Data.Match, 7);
        Angriff = Tree().AddCategory(Tree().FindTeamByID(1), "Angriff", 10, false);
        Konter = Tree().AddCategory(Angriff, "Konter", 11, false);
        Abwehr = Tree().AddCategory(Tree().FindTeamByID(2), "Abwehr", 20, false);
        // The last argument, where given, is the ID of the category the tag goes under; Foul names
        // none, so Reload puts it directly below Gast.
        Data.Tag(2000, "Pass", 1, 10);
        Data.Tag(1000, "Schuss", 1, 11);
        Data.Tag(3000, "Foul", 2);
        View.Reload(&Data.Tags, false);
        View.show();
        // Without this wait, visualItemRect could return positions that no visible row occupies,
        // and drops and clicks would miss their nodes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
    }
    TVideoTagTreeView &Tree() { return *View.TreeView(); }
    // Only video tag nodes pass the type check, so a category or team caption gives nullptr here;
    // the drop test then falls back to findItems.
    TVideoTagTreeNode *Node(const QString &pSituation)
    {
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
            if ((*it)->type() == nkVideoTag && NodeLabel(*it) == pSituation)
                return static_cast<TVideoTagTreeNode *>(*it);
        return nullptr;
    }
    // Every node as its path, in tree order.
    QStringList Snapshot()
    {
        QStringList paths;
        for (QTreeWidgetItemIterator it(&Tree()); *it; ++it)
            paths << NodePath(*it);
        return paths;
    }
    QPoint OnItem(QTreeWidgetItem *pNode) { return Tree().visualItemRect(pNode).center(); }
    // Three pixels left of the row lies in the indentation; a drop there lands in the target's
    // parent, as when Pass dropped on Abwehr's indent ends at Gast/Pass.
    QPoint OnIndent(QTreeWidgetItem *pNode) { return Tree().visualItemRect(pNode).topLeft() + QPoint(-3, 3); }
    // Hidden actions are skipped and separators become "-", so the expected lists read as the menu
    // the user sees.
    QStringList VisibleMenuItems()
    {
        QStringList items;
        for (QAction *action : View.Popup()->actions())
            if (action->isVisible())
                items << (action->isSeparator() ? QString("-") : action->text());
        return items;
    }

    // Declared before View so that it is destroyed after it, since members are destroyed in
    // reverse order and the view refers to Data's match and tags.
    TTwoTeamMatch Data;
    TVideoTagView View;
    TCategoryTreeNode *Angriff = nullptr;
    TCategoryTreeNode *Konter = nullptr;
    TCategoryTreeNode *Abwehr = nullptr;
};

TEST_F(VideoTagViewTest, ReloadPlacesTagsAndSetMatchShowsTheTeamsOnce)
{
    EXPECT_EQ(Snapshot(), QStringList({"Heim", "Heim/Angriff", "Heim/Angriff/Konter", "Heim/Angriff/Konter/Schuss",
                                       "Heim/Angriff/Pass", "Gast", "Gast/Abwehr", "Gast/Foul"}));
    // Setting the same match and ID again neither rebuilds nor duplicates the team nodes.
    View.SetMatch(&Data.Match, 7);
    EXPECT_EQ(Snapshot().size(), 8) << "the same match changes nothing";
    View.SetMatch(nullptr, QVariant());
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
}

TEST_F(VideoTagViewTest, ImagesFollowTheKindOfNode)
{
    // Icons are compared by cacheKey, which checks that the node carries the image list's own icon
    // rather than an equal-looking copy.
    const TImageList &images = *View.Images();
    EXPECT_EQ(Tree().FindTeamByID(1)->icon(0).cacheKey(), images.Icon(TeamImageIndex).cacheKey());
    EXPECT_EQ(Node("Pass")->icon(0).cacheKey(), images.Icon(VideoTagImageIndex).cacheKey());
    EXPECT_EQ(Angriff->icon(0).cacheKey(), images.Icon(CategoryImageIndex).cacheKey());
    const TImageList other(16, {"go-home", "go-next", "go-up"});
    // Nodes that already exist take their icons from the new list; nothing is reloaded.
    View.SetImages(&other);
    EXPECT_EQ(Node("Pass")->icon(0).cacheKey(), other.Icon(VideoTagImageIndex).cacheKey());
}

TEST_F(VideoTagViewTest, DropsMoveCopyOrAreRefused)
{
    struct TCase
    {
        const char *Name;
        QString Selected; // a tag's situation or a category's caption
        QString Target;
        bool OnIndent;
        Qt::KeyboardModifiers Modifiers;
        QString ExpectedPath; // of the selected node afterwards; "" = tree unchanged
        int Moves;
        int Copies;
    };
    // Moves and Copies count OnMove and OnCopyItem calls. Only dropped tags raise them: a category
    // is moved even with Ctrl held and raises neither.
    const TCase cases[] = {
        {"tag onto category", "Foul", "Konter", false, {}, "Heim/Angriff/Konter/Foul", 1, 0},
        {"tag copied with Ctrl", "Foul", "Konter", false, Qt::ControlModifier, "", 0, 1},
        {"tag onto team", "Schuss", "Gast", false, {}, "Gast/Schuss", 1, 0},
        {"tag onto the indent goes before the target", "Pass", "Abwehr", true, {}, "Gast/Pass", 1, 0},
        {"category with Ctrl is moved", "Konter", "Abwehr", false, Qt::ControlModifier, "Gast/Abwehr/Konter", 0, 0},
        {"category onto itself", "Angriff", "Angriff", false, {}, "", 0, 0},
        {"category onto its descendant", "Angriff", "Konter", false, {}, "", 0, 0},
        {"category onto its descendant's indent", "Angriff", "Konter", true, {}, "", 0, 0},
        {"onto a tag", "Pass", "Schuss", false, {}, "", 0, 0},
        {"a team", "Heim", "Abwehr", false, {}, "", 0, 0},
    };
    for (const TCase &c : cases) {
        // Each case starts from the same tree. Clearing the match removes every node, clearing the
        // tags drops those made by the previous SetUp, and SetUp then rebuilds the tree and
        // reassigns Angriff, Konter and Abwehr.
        View.SetMatch(nullptr, QVariant());
        Data.Tags.Clear();
        SetUp();
        int moves = 0;
        int copies = 0;
        View.OnMove = [&moves](TVideoTagView *, TVideoTagTreeNode *) { ++moves; };
        View.OnCopyItem = [&copies](TVideoTag *, QTreeWidgetItem *) { ++copies; };
        QTreeWidgetItem *selected = Node(c.Selected);
        if (!selected)
            selected = Tree().findItems(c.Selected, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        QTreeWidgetItem *target = Node(c.Target);
        if (!target)
            target = Tree().findItems(c.Target, Qt::MatchExactly | Qt::MatchRecursive).value(0);
        ASSERT_TRUE(selected && target) << c.Name;
        Tree().setCurrentItem(selected);
        const QStringList before = Snapshot();
        // The node being dragged is the current item; only the drop point and the modifiers are
        // passed in.
        View.evTreeDragDrop(c.OnIndent ? OnIndent(target) : OnItem(target), c.Modifiers);
        // A refused drop must leave every node in place, so the whole snapshot is compared with
        // the one taken before it.
        if (c.ExpectedPath.isEmpty())
            EXPECT_EQ(Snapshot(), before) << c.Name;
        else
            EXPECT_EQ(NodePath(selected), c.ExpectedPath) << c.Name;
        EXPECT_EQ(moves, c.Moves) << c.Name;
        EXPECT_EQ(copies, c.Copies) << c.Name;
    }
}

TEST_F(VideoTagViewTest, AMovedCategoryKeepsItsOrderAndExpansion)
{
    // Ecke gives Abwehr a child already, so the check below shows where the arriving category is
    // placed among existing children.
    Tree().AddItem(Data.Tag(500, "Ecke", 2), Abwehr);
    Konter->setExpanded(false);
    Tree().setCurrentItem(Angriff);
    // Angriff is expanded and its child Konter is collapsed; after the move each keeps its own
    // state, and the selection follows the moved node.
    View.evTreeDragDrop(OnItem(Abwehr), {});
    EXPECT_EQ(ChildLabels(Abwehr), QStringList({"Angriff", "Ecke"}));
    EXPECT_TRUE(Angriff->isExpanded());
    EXPECT_FALSE(Konter->isExpanded());
    EXPECT_EQ(Tree().Selected(), Angriff);
}

TEST_F(VideoTagViewTest, UpdateTagsTakesTeamAndCategoryFromTheTree)
{
    // The tag objects are kept before the drops because UpdateTags writes into these same objects.
    TVideoTag *foul = Node("Foul")->VideoTag();
    TVideoTag *pass = Node("Pass")->VideoTag();
    TVideoTag *loose = Data.Tag(4000, "ohne Team", QVariant(), 55);
    // Added with no parent, the tag sits at the top level with no team above it.
    View.Add(loose, nullptr);
    Tree().setCurrentItem(Node("Foul"));
    View.evTreeDragDrop(OnItem(Konter), {});
    Tree().setCurrentItem(Node("Pass"));
    View.evTreeDragDrop(OnItem(Tree().FindTeamByID(2)), {});
    // Foul, now under Konter, gets team "1" and category 11. Pass, directly below Gast, gets team
    // "2" and no category. The top-level tag keeps category 55 and has no team.
    View.UpdateTags(Data.Tags);
    EXPECT_EQ(foul->IDTeam(), QVariant("1"));
    EXPECT_EQ(foul->IDTreeNode(), QVariant(11));
    EXPECT_EQ(pass->IDTeam(), QVariant("2"));
    EXPECT_TRUE(pass->IDTreeNode().isNull());
    EXPECT_TRUE(loose->IDTeam().isNull());
    EXPECT_EQ(loose->IDTreeNode(), QVariant(55)) << "a tag at the top level keeps its category";
}

TEST_F(VideoTagViewTest, ContextMenuShowsWhatFitsTheNode)
{
    struct TCase
    {
        const char *Name;
        QTreeWidgetItem *Node;
        QStringList Expected;
    };
    const TCase cases[] = {
        {"tag", Node("Pass"), {"Wiedergabe", "-", "Bearbeiten", "Löschen", "-"}},
        {"category", Angriff, {"-", "Neue Kategorie", "Löschen", "Umbenennen", "-", "Markierung hinzufügen"}},
        {"team", Tree().FindTeamByID(2), {"-", "Neue Kategorie", "-"}},
        {"empty space", nullptr, {"-", "-"}},
    };
    for (const TCase &c : cases) {
        // A context request on empty space must select nothing, which the Selected check below
        // expects as nullptr.
        const QPoint pos = c.Node ? OnItem(c.Node) : QPoint(150, 480);
        // Emitting the signal runs the view's menu handler directly, without a real right click.
        emit Tree().customContextMenuRequested(pos);
        EXPECT_EQ(VisibleMenuItems(), c.Expected) << c.Name;
        EXPECT_EQ(Tree().Selected(), c.Node) << c.Name;
        // The popup is hidden so that the next case opens the menu afresh.
        View.Popup()->hide();
    }
}

TEST_F(VideoTagViewTest, CommandsRaiseTheOwnersEvents)
{
    TMessageRecorder messages; // answers No
    QStringList raised;
    View.OnPlay = [&raised](TVideoTagView *, TVideoTagTreeNode *pNode) { raised << "play " + NodeLabel(pNode); };
    View.OnEdit = [&raised](TVideoTagView *, TVideoTag *pTag) { raised << "edit " + pTag->Situation(); };
    View.OnDelete = [&raised](TVideoTagView *, TVideoTag *pTag) { raised << "delete " + pTag->Situation(); };
    Tree().setCurrentItem(Node("Pass"));
    View.PlaySelected();
    View.EditSelected();
    View.DeleteSelected();
    // On a category, play and edit raise nothing, and deleting asks first; the recorder answers
    // no, so Angriff stays.
    Tree().setCurrentItem(Angriff);
    View.PlaySelected();
    View.EditSelected();
    View.DeleteSelected();
    EXPECT_EQ(raised, QStringList({"play Pass", "edit Pass", "delete Pass"}));
    EXPECT_EQ(Tree().FindCategoryByID(10), Angriff) << "a category with children stays unless the user agrees";

    // The count of 3 that follows shows DeleteSelected removed this node without asking, so the
    // true argument leaves the new empty category as the current item.
    Tree().AddCategory(Abwehr, "leer", QVariant(), true);
    View.DeleteSelected();
    EXPECT_EQ(Tree().CategoryNodes().size(), 3) << "an empty category goes at once";

    Tree().setCurrentItem(Tree().FindTeamByID(2));
    // The new child is named "Neue Kategorie" and becomes the current item below the selected
    // team.
    View.AddCategoryToSelected();
    EXPECT_EQ(NodePath(Tree().Selected()), "Gast/Neue Kategorie");
}

TEST_F(VideoTagViewTest, ADeletedCategoryHandsWhatItHoldsToItsParentOnceAsked)
{
    TMessageRecorder messages;
    View.OnDelete = [](TVideoTagView *, TVideoTag *) {};
    Tree().setCurrentItem(Angriff);
    messages.QueueAnswers({false});
    // The question counts only Angriff's direct children, Konter and Pass, so it says 2 entries;
    // Schuss, below Konter, is not counted.
    View.DeleteSelected();
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests[0].Kind, TMessageKind::Question);
    EXPECT_EQ(messages.Requests[0].Text, "Die Kategorie \"Angriff\" enthält noch 2 Einträge. Löschen und die "
                                         "Einträge nach \"Heim\" verschieben?");
    EXPECT_EQ(Tree().FindCategoryByID(10), Angriff) << "No keeps it";

    messages.QueueAnswers({true});
    // With yes, Konter and Pass move up to Heim, Konter keeps Schuss, and the selection goes to
    // Heim.
    View.DeleteSelected();
    EXPECT_EQ(Tree().FindCategoryByID(10), nullptr);
    EXPECT_EQ(Snapshot(), QStringList({"Heim", "Heim/Konter", "Heim/Konter/Schuss", "Heim/Pass", "Gast", "Gast/Abwehr",
                                       "Gast/Foul"}));
    EXPECT_EQ(Tree().Selected(), Tree().FindTeamByID(1));
    View.UpdateTags(Data.Tags);
    const TVideoTag *pass = Node("Pass")->VideoTag();
    EXPECT_TRUE(pass->IDTreeNode().isNull()) << "the tag's place follows the tree";
    EXPECT_EQ(pass->IDTeam(), QVariant(1));
    EXPECT_EQ(Node("Schuss")->VideoTag()->IDTreeNode(), QVariant(11)) << "a moved category keeps its tags";

    // Without a team above it, there is nowhere to move the tags: the user is told why.
    messages.Requests.clear();
    TCategoryTreeNode *loose = Tree().AddCategory(Tree().invisibleRootItem(), "Lose", 30, false);
    // The child makes Lose non-empty, so deleting it needs somewhere to move its contents; an
    // empty category would go at once.
    Tree().AddCategory(loose, "innen", 31, false);
    Tree().setCurrentItem(loose);
    View.DeleteSelected();
    ASSERT_EQ(messages.Requests.size(), 1);
    EXPECT_EQ(messages.Requests[0].Kind, TMessageKind::Info);
    EXPECT_TRUE(messages.Requests[0].Text.startsWith("Die Kategorie \"Lose\" kann nicht gelöscht werden"));
    EXPECT_EQ(Tree().FindCategoryByID(30), loose);
}

TEST_F(VideoTagViewTest, QuickAddFromTheMiddleButton)
{
    QStringList raised;
    // Records the parent and team that the view hands to the owner, so the expected list shows
    // which clicks raise the event and which do not.
    View.OnQuickAdd = [&raised](TVideoTagView *, QTreeWidgetItem *pParent, const QVariant &pIDTeam) {
        raised << NodePath(pParent) + " " + pIDTeam.toString();
    };
    // A middle click on a tag quick-adds into the tag's own category with its team; on a category
    // it adds into that category. Empty space and a top-level tag without a team raise nothing.
    QTest::mouseClick(Tree().viewport(), Qt::MiddleButton, {}, OnItem(Node("Pass")));
    QTest::mouseClick(Tree().viewport(), Qt::MiddleButton, {}, OnItem(Konter));
    QTest::mouseClick(Tree().viewport(), Qt::MiddleButton, {}, QPoint(150, 480));
    View.QuickAdd(View.Add(Data.Tag(100, "lose"), nullptr));
    EXPECT_EQ(raised, QStringList({"Heim/Angriff 1", "Heim/Angriff/Konter 1"}));
}

TEST_F(VideoTagViewTest, RenamingOnlyCategoriesAndNeverToABlankCaption)
{
    Tree().setCurrentItem(Node("Pass"));
    View.RenameSelected();
    EXPECT_EQ(Tree().viewport()->findChild<QLineEdit *>(), nullptr) << "F2 on a tag does nothing";

    // Bogen makes the re-sort visible: Konter, Bogen, Pass become Bogen, Konter, Pass in order,
    // and after the rename Abschluss sorts ahead of Bogen.
    Tree().AddCategory(Angriff, "Bogen", QVariant(), false);
    const auto renameTo = [this](const QString &pCaption) {
        Tree().setCurrentItem(Konter);
        View.RenameSelected();
        auto *editor = Tree().viewport()->findChild<QLineEdit *>();
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return;
        editor->setText(pCaption);
        QTest::keyClick(editor, Qt::Key_Return); // commits through a queued call
        // processEvents runs the queued commit. Delivering DeferredDelete then destroys the old
        // editor, so findChild in the next rename cannot return it.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    renameTo("   ");
    EXPECT_EQ(Konter->text(0), "Konter");
    renameTo("Abschluss");
    EXPECT_EQ(Konter->text(0), "Abschluss");
    EXPECT_EQ(ChildLabels(Angriff), QStringList({"Abschluss", "Bogen", "Pass"})) << "sorted again";
}

} // namespace
