// Where a tag hangs in the tree reaches its stored row when the match is closed:
// the match handler and the tag view on a real database file, without the window.

#include "KCDB.h"
#include "KCMatch.h"
#include "KCMatchTagViewLink.h"
#include "KCSettings.h"
#include "KCTreeNodes.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"
#include "MatchDBTestSupport.h"
#include "MatchDialogAnswers.h"
#include "RWDataAccess.h"
#include "TestSupport.h"

#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// A stored match of Heim and Gast with the categories Heim\Angriff and Gast\Abwehr
// and the tags Pass and Schuss in Angriff, reopened as the main window opens it.
class TagPlacesTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(OpenDatabase(nullptr));
        // A second connection to the same file reads what was really written, apart from the
        // program's own connection.
        Bare = std::make_unique<TBareConnection>(MatchDB->DBConnection()->Connection()->Database().databaseName());
        Handler.SetTreeView(&Link);
        View.resize(300, 400);
        View.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
        ASSERT_TRUE(Handler.NewMatch());
        Show();
        QTreeWidgetItem *angriff = Tree().AddCategory(Team("Heim"), "Angriff", QVariant(), false);
        Tree().AddCategory(Team("Gast"), "Abwehr", QVariant(), false);
        // The position is taken from the count before each add: Pass lands at 1000 and Schuss at
        // 2000.
        for (const char *situation : {"Pass", "Schuss"})
            View.Add(Handler.Tags().AddPosition(Handler.Tags().Count() * 1000 + 1000, situation, QString(),
                                                Tree().GetTeam(angriff), QVariant()),
                     angriff);
        Dialogs.Chosen = Handler.Match().ID();
        // The match is stored and reopened, so every test starts from rows that are already in the
        // file.
        ASSERT_TRUE(Close());
        ASSERT_TRUE(Handler.LoadMatch());
        Show();
        // Each case's expected rows differ from this starting state only by its own edit.
        ASSERT_EQ(StoredPlaces(), QStringList({"Pass Heim Angriff", "Schuss Heim Angriff"}));
    }
    void TearDown() override
    {
        // The bare connection is released before the match database is freed, in reverse of the
        // set-up order.
        Bare.reset();
        FreeMatchDB();
    }

    void Show()
    {
        View.SetMatch(&Handler.Match(), Handler.Match().ID());
        View.Reload(&Handler.Tags(), true);
    }
    // The view is emptied only after a successful close. After a failed one the match and the tree
    // stay as they were, which the failed-store test relies on.
    bool Close()
    {
        if (!Handler.CloseMatch())
            return false;
        View.SetMatch(nullptr, QVariant());
        View.Reload(&Handler.Tags(), false);
        return true;
    }
    TVideoTagTreeView &Tree() { return *View.TreeView(); }
    // Teams are top-level items matched by their text in column 0. Returns nullptr when no team
    // has that name.
    QTreeWidgetItem *Team(const QString &pName)
    {
        for (int i = 0; i < Tree().topLevelItemCount(); ++i)
            if (Tree().topLevelItem(i)->text(0) == pName)
                return Tree().topLevelItem(i);
        return nullptr;
    }
    QTreeWidgetItem *Category(const QString &pCaption) { return Tree().FindCategoryByCaption(QVariant(), pCaption); }
    // Returns the first tag with that situation, or nullptr when there is none.
    TVideoTag *Tag(const QString &pSituation)
    {
        for (int i = 0; i < Handler.Tags().Count(); ++i)
            if (Handler.Tags().Items(i)->Situation() == pSituation)
                return Handler.Tags().Items(i);
        return nullptr;
    }
    // Drags the node onto the target as the user does.
    void Drag(QTreeWidgetItem *pNode, QTreeWidgetItem *pTarget)
    {
        Tree().setCurrentItem(pNode);
        // The drop point is the centre of the target's visible rectangle, so the target must be
        // visible in the 300 by 400 view.
        View.evTreeDragDrop(Tree().visualItemRect(pTarget).center(), Qt::NoModifier);
    }
    void DragTag(const QString &pSituation, QTreeWidgetItem *pTarget)
    {
        Drag(Tree().FindVideoTag(Tag(pSituation)), pTarget);
    }
    // Through the program's connection, which holds the file open.
    static bool ProgramSql(const QString &pStatement)
    {
        // Returns the result of exec so callers can assert on it. A trigger made here applies to
        // the program's own writes.
        return QSqlQuery(MatchDB->DBConnection()->Connection()->Database()).exec(pStatement);
    }
    QStringList StoredPlaces()
    {
        // The LEFT JOIN keeps tags that have no parent node, with a null caption that the expected
        // rows spell as NULL. The sorting gives a stable order, for example "Pass Gast NULL"
        // before "Pass Heim Angriff".
        return Bare->Rows("SELECT t.Situation, m.Name, n.Caption FROM Tags t JOIN Teams m ON m.ID = t.IDTeam "
                          "LEFT JOIN TreeNodes n ON n.ID = t.IDParentNode ORDER BY t.Situation, m.Name");
    }

    // The order matters: Handler is given Dialogs and Link is given View, so each of them is
    // declared after the member it receives.
    TTempProgramDir Dir;
    TKCSettings Settings;
    TMessageRecorder Messages;
    TMatchDialogAnswers Dialogs;
    TMatchHandler Handler{&Dialogs};
    TVideoTagView View;
    TMatchTagViewLink Link{View};
    std::unique_ptr<TBareConnection> Bare;
};

// One edit: Edit names the case and its test, Run makes the change on the fixture, and Stored
// holds the rows expected after close.
struct TPlaceCase
{
    const char *Edit;
    std::function<void(TagPlacesTest &)> Run;
    QStringList Stored;
};

// Test names from the case texts, so that they stay the same from run to run.
std::string PlaceCaseName(const ::testing::TestParamInfo<TPlaceCase> &pInfo)
{
    // Every character that is not a letter or digit becomes '_', so "only a comment changed" gives
    // "only_a_comment_changed". The cast keeps isalnum defined for bytes above 127.
    std::string name = pInfo.param.Edit;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

class TagPlaceEditsTest : public TagPlacesTest, public ::testing::WithParamInterface<TPlaceCase>
{};

TEST_P(TagPlaceEditsTest, ThePlaceShownInTheTreeIsStoredAtClose)
{
    // The edit runs first, then the close, and the stored rows are read back through the bare
    // connection.
    GetParam().Run(*this);
    ASSERT_TRUE(Close());
    EXPECT_EQ(StoredPlaces(), GetParam().Stored);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, TagPlaceEditsTest,
    ::testing::Values(TPlaceCase{"only a comment changed",
                                 [](TagPlacesTest &t) { t.Tag("Pass")->SetComment("kurz"); },
                                 {"Pass Heim Angriff", "Schuss Heim Angriff"}},
                      TPlaceCase{"a tag dragged into the other team's category",
                                 [](TagPlacesTest &t) { t.DragTag("Pass", t.Category("Abwehr")); },
                                 {"Pass Gast Abwehr", "Schuss Heim Angriff"}},
                      TPlaceCase{"a tag dragged onto its team",
                                 [](TagPlacesTest &t) { t.DragTag("Schuss", t.Team("Heim")); },
                                 {"Pass Heim Angriff", "Schuss Heim NULL"}},
                      TPlaceCase{"a category dragged to the other team with its tags",
                                 [](TagPlacesTest &t) { t.Drag(t.Category("Angriff"), t.Team("Gast")); },
                                 {"Pass Gast Angriff", "Schuss Gast Angriff"}},
                      TPlaceCase{"a tag dragged into a new category",
                                 [](TagPlacesTest &t) {
                                     t.DragTag("Pass",
                                               t.Tree().AddCategory(t.Team("Gast"), "Konter", QVariant(), false));
                                 },
                                 {"Pass Gast Konter", "Schuss Heim Angriff"}},
                      TPlaceCase{"a tag edited to the other team stays where the tree shows it",
                                 [](TagPlacesTest &t) {
                                     // Only the tag's team is changed, and the tree still shows
                                     // the tag under Heim's Angriff. The expected rows show that
                                     // the place in the tree wins.
                                     t.Tag("Pass")->SetIDTeam(t.Tree().GetTeam(t.Team("Gast")));
                                     t.View.Update(t.Tag("Pass"));
                                 },
                                 {"Pass Heim Angriff", "Schuss Heim Angriff"}},
                      TPlaceCase{"a copy added below the other team",
                                 [](TagPlacesTest &t) {
                                     TVideoTag *copy = t.Handler.Tags().AddObject(t.Tag("Pass"));
                                     // With the copied ID cleared, the copy becomes its own third
                                     // row at close. It hangs directly below the team, so its node
                                     // is NULL.
                                     copy->SetID(QVariant());
                                     t.View.Add(copy, t.Team("Gast"));
                                 },
                                 {"Pass Gast NULL", "Pass Heim Angriff", "Schuss Heim Angriff"}}),
    PlaceCaseName);

TEST_F(TagPlacesTest, AMoveOfAFailedStoreIsStoredByTheNextClose)
{
    DragTag("Pass", Category("Abwehr"));
    // The trigger aborts every UPDATE on Tags, so the close fails while the move is still pending.
    ASSERT_TRUE(ProgramSql("CREATE TRIGGER Refuse BEFORE UPDATE ON Tags BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(Close());
    ASSERT_FALSE(Messages.Requests.isEmpty());
    EXPECT_TRUE(Messages.Requests.last().Text.contains("bleibt mit allen Änderungen geöffnet"));
    // The file still holds the rows from SetUp, and the move is not in it.
    EXPECT_EQ(StoredPlaces(), QStringList({"Pass Heim Angriff", "Schuss Heim Angriff"}));
    ASSERT_TRUE(ProgramSql("DROP TRIGGER Refuse"));
    // Once the trigger is gone, the same still-open match stores the earlier move.
    ASSERT_TRUE(Close());
    EXPECT_EQ(StoredPlaces(), QStringList({"Pass Gast Abwehr", "Schuss Heim Angriff"}));
}

} // namespace
