/*
 * Tests how a video-tag panel stores its category tree in the TreeNodes table of a match database
 * and reads it back. Each test opens a panel for a match ID, changes its tree, then saves and
 * closes it through SaveMatchNodes. It then checks the table with raw SQL, or reopens the panel
 * and checks the tree. The fixture holds two matches of the same teams, so tests can show that
 * rows stay apart per match. Saving needs a match database, joins a transaction the caller opened,
 * and rewrites only the rows that changed.
 */
#include "KCDB.h"
#include "KCSettings.h"
#include "KCSituationNames.h"
#include "KCVideoTagView.h"
#include "RWDataAccess.h"
#include "TagTreeTestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A match database in a temporary program folder with two matches of the same teams.
class StoredCategoriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenDatabase(nullptr));
        ASSERT_TRUE(Sql("INSERT INTO Spiele (Bezeichnung) VALUES ('Hinspiel')"));
        ASSERT_TRUE(Sql("INSERT INTO Spiele (Bezeichnung) VALUES ('Rückspiel')"));
        // MIN and MAX of the IDs tell the two inserted matches apart, whatever key values the
        // database hands out.
        FirstMatch = Scalar("SELECT MIN(ID) FROM Spiele");
        SecondMatch = Scalar("SELECT MAX(ID) FROM Spiele");
    }
    void TearDown() override { FreeMatchDB(); }

    static QSqlDatabase Database() { return MatchDB->DBConnection()->Connection()->Database(); }
    static bool Sql(const QString &statement) { return QSqlQuery(Database()).exec(statement); }
    static QVariant Scalar(const QString &statement)
    {
        QSqlQuery query(Database());
        return query.exec(statement) && query.next() ? query.value(0) : QVariant();
    }
    // Each row becomes its values joined with single spaces, with NULL spelled out, so each
    // expected row can be written as one string.
    static QStringList Rows(const QString &statement)
    {
        QSqlQuery query(Database());
        QStringList rows;
        query.exec(statement);
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QString("NULL") : query.value(i).toString());
            rows << values.join(' ');
        }
        return rows;
    }
    // A panel showing the match, as the match handler opens it.
    std::unique_ptr<TVideoTagView> Open(const QVariant &pIDMatch)
    {
        // Sets the match and its ID before reloading with the tag list, in the order the match
        // handler uses.
        auto view = std::make_unique<TVideoTagView>();
        view->SetMatch(&Data.Match, pIDMatch);
        view->Reload(&Data.Tags, true);
        return view;
    }
    // Stores the categories and closes, as the match handler does.
    static void Close(TVideoTagView &pView)
    {
        // Fails the calling test when saving fails, then clears the panel's match.
        ASSERT_TRUE(pView.SaveMatchNodes());
        pView.SetMatch(nullptr, QVariant());
    }
    static QTreeWidgetItem *Team(TVideoTagView &pView, int pID) { return pView.TreeView()->FindTeamByID(pID); }

    TTempProgramDir Dir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    TTwoTeamMatch Data;
    QVariant FirstMatch;
    QVariant SecondMatch;
};

TEST_F(StoredCategoriesTest, NewCategoriesAreStoredParentFirstAndReopenWithTheirStates)
{
    {
        // The block scope destroys this panel before the table is checked and a fresh panel
        // reopens the match.
        auto view = Open(FirstMatch);
        TVideoTagTreeView &tree = *view->TreeView();
        TCategoryTreeNode *angriff = tree.AddCategory(Team(*view, 1), "Angriff", QVariant(), false);
        TCategoryTreeNode *konter = tree.AddCategory(angriff, "Konter", QVariant(), false);
        tree.AddCategory(konter, "schnell", QVariant(), false);
        tree.AddCategory(Team(*view, 2), "Abwehr", QVariant(), false);
        konter->setExpanded(false);
        Close(*view);
    }
    // Ordering by ID shows the insert order: each parent gets its key before its child, whose
    // IDParentNode then points at it. Only Angriff is stored expanded (Collapsed 0). Konter was
    // collapsed by hand, and schnell and Abwehr were never expanded.
    EXPECT_EQ(Rows("SELECT c.Caption, c.Level, c.IDTeam, IFNULL(p.Caption, '-'), c.Collapsed FROM TreeNodes c "
                   "LEFT JOIN TreeNodes p ON p.ID = c.IDParentNode ORDER BY c.ID"),
              QStringList({"Angriff 1 1 - 0", "Konter 2 1 Angriff 1", "schnell 3 1 Konter 1", "Abwehr 1 2 - 1"}));

    auto view = Open(FirstMatch);
    TVideoTagTreeView &tree = *view->TreeView();
    // Nested categories are found by their backslash-separated path below the team.
    TCategoryTreeNode *konter = tree.FindCategoryByCaption(1, "Angriff\\Konter");
    ASSERT_NE(konter, nullptr);
    EXPECT_TRUE(tree.FindCategoryByCaption(1, "Angriff")->isExpanded());
    EXPECT_FALSE(konter->isExpanded());
    EXPECT_NE(tree.FindCategoryByCaption(2, "Abwehr"), nullptr);
    EXPECT_NE(tree.FindCategoryByCaption(1, "Angriff\\Konter\\schnell"), nullptr);
}

TEST_F(StoredCategoriesTest, DeletedCategoriesAndRenamesReachTheTableOnTheNextSave)
{
    {
        auto view = Open(FirstMatch);
        TCategoryTreeNode *angriff = view->TreeView()->AddCategory(Team(*view, 1), "Angriff", QVariant(), false);
        view->TreeView()->AddCategory(angriff, "Konter", QVariant(), false);
        Close(*view);
    }
    auto view = Open(FirstMatch);
    TCategoryTreeNode *konter = view->TreeView()->FindCategoryByCaption(1, "Angriff\\Konter");
    ASSERT_NE(konter, nullptr);
    view->TreeView()->setCurrentItem(konter);
    // The panel's handler for deleted tags is replaced by one that does nothing before the
    // selected category is deleted.
    view->OnDelete = [](TVideoTagView *, TVideoTag *) {};
    view->DeleteSelected();
    view->TreeView()->FindCategoryByCaption(1, "Angriff")->SetCaption("Offensive");
    Close(*view);
    // Both the delete and the rename reach the table in one save: Konter's row is gone, and
    // Angriff's row now carries the new caption.
    EXPECT_EQ(Rows("SELECT Caption FROM TreeNodes"), QStringList({"Offensive"}));
}

TEST_F(StoredCategoriesTest, ASaveRewritesOnlyTheCategoriesThatChanged)
{
    struct TCase
    {
        const char *Change;
        std::function<void(TVideoTagTreeView &)> Run;
        QStringList Rewritten;
    };
    // The cases run in order on the same stored tree, so each starts from what the previous one
    // saved. The collapse from the second case is already stored, which is why the third case
    // rewrites nothing.
    const QList<TCase> cases{
        {"nothing", [](TVideoTagTreeView &) {}, {}},
        {"a collapsed category",
         [](TVideoTagTreeView &t) { t.FindCategoryByCaption(1, "Angriff\\Konter")->setExpanded(false); },
         {"Konter"}},
        {"nothing after that", [](TVideoTagTreeView &) {}, {}},
        {"a renamed category",
         [](TVideoTagTreeView &t) { t.FindCategoryByCaption(1, "Angriff")->SetCaption("Offensive"); },
         {"Offensive"}},
    };
    {
        auto view = Open(FirstMatch);
        TCategoryTreeNode *angriff = view->TreeView()->AddCategory(Team(*view, 1), "Angriff", QVariant(), false);
        view->TreeView()->AddCategory(angriff, "Konter", QVariant(), false);
        // Everything is expanded and saved first, so collapsing Konter later is a real change.
        view->TreeView()->ExpandAll();
        Close(*view);
    }
    // The trigger logs the ID of every updated row. Inserts and deletes are not logged, so the log
    // shows exactly which existing rows a save rewrote.
    ASSERT_TRUE(Sql("CREATE TABLE Rewrites (IDNode INTEGER)"));
    ASSERT_TRUE(Sql("CREATE TRIGGER LogRewrites AFTER UPDATE ON TreeNodes "
                    "BEGIN INSERT INTO Rewrites VALUES (NEW.ID); END"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Change);
        // The log is emptied per case, so each case sees only the updates of its own save.
        ASSERT_TRUE(Sql("DELETE FROM Rewrites"));
        auto view = Open(FirstMatch);
        c.Run(*view->TreeView());
        Close(*view);
        EXPECT_EQ(Rows("SELECT Caption FROM TreeNodes WHERE ID IN (SELECT IDNode FROM Rewrites)"), c.Rewritten);
    }
}

TEST_F(StoredCategoriesTest, TwoMatchesOfTheSameTeamsKeepTheirCategoriesApart)
{
    // Each match gets a category below team 1, saved under that match's own ID.
    for (const auto &[match, caption] : {std::pair{FirstMatch, "Hin"}, std::pair{SecondMatch, "Rück"}}) {
        auto view = Open(match);
        view->TreeView()->AddCategory(Team(*view, 1), caption, QVariant(), false);
        Close(*view);
    }
    auto first = Open(FirstMatch);
    EXPECT_EQ(ChildLabels(Team(*first, 1)), QStringList({"Hin"}));
    Close(*first);
    auto second = Open(SecondMatch);
    EXPECT_EQ(ChildLabels(Team(*second, 1)), QStringList({"Rück"}));
    // Both rows remain: saving the second match did not delete the first match's row.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TreeNodes").toInt(), 2) << "saving one match keeps the other's rows";
}

TEST_F(StoredCategoriesTest, TagsTakeTheNewKeysOfTheirCategories)
{
    // The tag has no category yet but asks for the path Standard\Ecke to be created below team 1
    // when the panel loads it.
    TVideoTag *tag = Data.Tag(1000, "Ecke", 1);
    tag->SetAutoCreateCategory(true);
    tag->SetCategoryName("Standard\\Ecke");
    auto view = Open(FirstMatch);
    // Saving gives the new categories database keys, and UpdateTags then copies them into the
    // tags. The tag ends with the key of its leaf Ecke and with team "1" as text.
    ASSERT_TRUE(view->SaveMatchNodes());
    view->UpdateTags(Data.Tags);
    EXPECT_EQ(tag->IDTreeNode(), Scalar("SELECT ID FROM TreeNodes WHERE Caption = 'Ecke'"));
    EXPECT_EQ(tag->IDTeam(), QVariant("1"));
}

TEST_F(StoredCategoriesTest, SavingJoinsTheCallersTransactionAndWritesNothingOnAnError)
{
    auto view = Open(FirstMatch);
    TVideoTagTreeView &tree = *view->TreeView();
    TCategoryTreeNode *angriff = tree.AddCategory(Team(*view, 1), "Angriff", QVariant(), false);
    TDAConnection &connection = *MatchDB->DBConnection()->Connection();
    // The save runs inside a transaction the test opened, so the test's rollback also removes what
    // the save wrote.
    connection.BeginTrans();
    EXPECT_TRUE(view->SaveMatchNodes());
    connection.RollbackTrans();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TreeNodes").toInt(), 0) << "the caller's rollback takes the rows";

    // Clearing the key makes the next save insert Angriff again. Its new child Fehler is then
    // refused by the trigger, and the refusal comes out of SaveMatchNodes as EDatabaseError.
    angriff->SetID(QVariant());
    tree.AddCategory(angriff, "Fehler", QVariant(), false);
    ASSERT_TRUE(Sql("CREATE TRIGGER Refuse BEFORE INSERT ON TreeNodes WHEN NEW.Caption = 'Fehler' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(view->SaveMatchNodes(), EDatabaseError);
    // Angriff's insert, made before Fehler's, is undone together with the rest.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TreeNodes").toInt(), 0) << "no half of the tree is written";
    EXPECT_TRUE(angriff->ID().isNull()) << "a rolled-back key is not kept";
}

TEST_F(StoredCategoriesTest, SavingNeedsAMatch)
{
    // A panel that never got a match cannot save. After FreeMatchDB, setting a match is not enough
    // either, because no database is open.
    TVideoTagView view;
    EXPECT_FALSE(view.SaveMatchNodes());
    FreeMatchDB();
    view.SetMatch(&Data.Match, FirstMatch);
    EXPECT_FALSE(view.SaveMatchNodes());
}

TEST_F(StoredCategoriesTest, RowsWithoutParentFallBackToTheirTeamOrAreSkipped)
{
    // Three stored rows: one for team 9, which the tree does not have; one whose parent 999 does
    // not exist; and a collapsed Abwehr for team 2.
    ASSERT_TRUE(Sql(QString("INSERT INTO TreeNodes (IDMatch, IDTeam, IDParentNode, Level, Caption, Collapsed) "
                            "VALUES (%1, 9, NULL, 1, 'fremd', 0), (%1, 1, 999, 2, 'verwaist', 0), "
                            "(%1, 2, NULL, 1, 'Abwehr', 1)")
                        .arg(FirstMatch.toInt())));
    auto view = Open(FirstMatch);
    // The team-9 row is skipped. The orphan is placed directly below its team, where its caption
    // alone finds it.
    EXPECT_EQ(view->TreeView()->CategoryNodes().size(), 2);
    EXPECT_NE(view->TreeView()->FindCategoryByCaption(1, "verwaist"), nullptr);
    EXPECT_FALSE(view->TreeView()->FindCategoryByCaption(2, "Abwehr")->isExpanded());
}

TEST_F(StoredCategoriesTest, SituationNamesComeSorted)
{
    // The list starts with a stale entry to show that loading replaces the contents rather than
    // appending. An empty table gives an empty list.
    QStringList names{"alt"};
    LoadSituationNames(names);
    EXPECT_TRUE(names.isEmpty());
    ASSERT_TRUE(Sql("INSERT INTO Situationen (Bezeichnung) VALUES ('Konter'), ('Ecke'), ('Abstoß')"));
    LoadSituationNames(names);
    // The names come back sorted, so the insert order Konter, Ecke, Abstoß returns as Abstoß,
    // Ecke, Konter.
    EXPECT_EQ(names, QStringList({"Abstoß", "Ecke", "Konter"}));
}

} // namespace
