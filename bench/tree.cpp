// The tag tree with a big match: SetMatch and Reload of 10,000 tags in 40 nested
// categories under two teams against a bare build of the same number of plain tree
// items with the same captions (target: within 2x), and Update of one tag in that
// tree (target: under 5 ms).
#include "BenchSupport.h"
#include "KCClasses.h"
#include "KCDB.h"
#include "KCSettings.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"
#include "RWProgram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int TagCount = 10000;
constexpr int TopCategoriesPerTeam = 4;
constexpr int SubCategoriesPerTop = 4; // 2 teams x 4 x (1 + 4) = 40 categories
constexpr int Runs = 7;
constexpr double ReloadLimit = 2.0;
constexpr double UpdateLimitMs = 5.0;

// One stored category: its TreeNodes ID, its team (1 or 2), its parent and its caption.
struct TCategoryRow
{
    int ID;
    int Team;
    int Parent; // 0 for none
    QString Caption;
};

// The categories of the match, stored in TreeNodes.
QList<TCategoryRow> StoreCategories(int pIDMatch)
{
    QList<TCategoryRow> rows;
    QSqlQuery insert(MatchDB->DBConnection()->Connection()->Database());
    // Stores one row and returns its new ID; a parent of 0 is bound as NULL. Each row is also
    // appended to rows in insertion order.
    const auto store = [&](int pTeam, int pParent, int pLevel, const QString &pCaption) {
        insert.prepare("INSERT INTO TreeNodes (IDMatch, IDTeam, IDParentNode, Level, Caption, Collapsed) "
                       "VALUES (?, ?, ?, ?, ?, 0)");
        insert.addBindValue(pIDMatch);
        insert.addBindValue(pTeam);
        insert.addBindValue(pParent ? QVariant(pParent) : QVariant());
        insert.addBindValue(pLevel);
        insert.addBindValue(pCaption);
        insert.exec();
        rows << TCategoryRow{insert.lastInsertId().toInt(), pTeam, pParent, pCaption};
        return rows.last().ID;
    };
    // Each top category is stored before its four subcategories, so a parent always comes before
    // its children in the list; BuildBare relies on this when it looks parents up.
    for (int team = 1; team <= 2; ++team)
        for (int top = 0; top < TopCategoriesPerTeam; ++top) {
            const int parent = store(team, 0, 1, QStringLiteral("Phase %1").arg(top));
            for (int sub = 0; sub < SubCategoriesPerTop; ++sub)
                store(team, parent, 2, QStringLiteral("Situation %1").arg(sub));
        }
    return rows;
}

void FillTags(TVideoTagList &pTags, const QList<TCategoryRow> &pCategories)
{
    for (int i = 0; i < TagCount; ++i) {
        // Tags go to the 40 categories in turn, 250 each. Tag 700 gets position 1000 + (5,543,300
        // mod 5,400,000) = 144,300, which is earlier than tag 1 at 8,919.
        const TCategoryRow &category = pCategories[i % pCategories.size()];
        // Positions out of order, as tags are entered over time.
        pTags.AddPosition(1000 + (i * 7919) % 5400000, QStringLiteral("Angriff %1").arg(i % 40),
                          QStringLiteral("über links"), category.Team, category.ID);
    }
}

// The same items as plain tree items, captions made beforehand.
qsizetype BuildBare(QTreeWidget &tree, const QList<TCategoryRow> &pCategories, const QStringList &pTagCaptions,
                    const TVideoTagList &pTags)
{
    QHash<int, QTreeWidgetItem *> parents;
    // teams is indexed by Team - 1, so every row must carry team 1 or 2.
    QTreeWidgetItem *teams[2] = {new QTreeWidgetItem(&tree, {"Heim"}), new QTreeWidgetItem(&tree, {"Gast"})};
    for (const TCategoryRow &row : pCategories) {
        QTreeWidgetItem *parent = row.Parent ? parents.value(row.Parent) : teams[row.Team - 1];
        parents.insert(row.ID, new QTreeWidgetItem(parent, {row.Caption}));
    }
    for (int i = 0; i < pTags.Count(); ++i)
        new QTreeWidgetItem(parents.value(pTags.Items(i)->IDTreeNode().toInt()), {pTagCaptions[i]});
    // The count comes from the inputs, 2 + 40 + 10,000 = 10,042, not from walking the tree.
    return tree.topLevelItemCount() + pCategories.size() + pTags.Count();
}

// Best of several runs, in milliseconds.
double BestTime(const std::function<void()> &pRun)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        pRun();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best / 1e6;
}

bool BenchTree()
{
    QTemporaryDir programDir;
    SetProgramDir(programDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, programDir.filePath("config"));
    TKCSettings settings;
    if (!OpenDatabase(nullptr))
        return false;
    bool complete = false;
    {
        QSqlQuery insertMatch(MatchDB->DBConnection()->Connection()->Database());
        insertMatch.exec("INSERT INTO Spiele (Bezeichnung) VALUES ('Benchmark')");
        // The new match's ID keys both the categories and the tags.
        const int idMatch = insertMatch.lastInsertId().toInt();
        const QList<TCategoryRow> categories = StoreCategories(idMatch);
        TMatch match;
        match.SetID(idMatch);
        // Team IDs 1 and 2 match the Team values stored with the categories.
        match.SetHomeTeam("Heim");
        match.SetIDHomeTeam(1);
        match.SetGuestTeam("Gast");
        match.SetIDGuestTeam(2);
        TVideoTagList tags(&match);
        FillTags(tags, categories);
        // The captions are made before timing, so the bare build does not pay for AsString.
        QStringList captions;
        for (int i = 0; i < tags.Count(); ++i)
            captions << tags.Items(i)->AsString();

        // Fresh trees and panels per run, made beforehand and freed afterwards:
        // creating and freeing them is not what is measured.
        std::vector<std::unique_ptr<QTreeWidget>> bareTrees;
        std::vector<std::unique_ptr<TVideoTagView>> views;
        for (int i = 0; i < Runs; ++i) {
            bareTrees.push_back(std::make_unique<QTreeWidget>());
            views.push_back(std::make_unique<TVideoTagView>());
        }
        // The two builds take turns, so that a busy machine slows both alike.
        qint64 bareBest = std::numeric_limits<qint64>::max();
        qint64 viewBest = bareBest;
        qsizetype bareCount = 0;
        // Each run builds one fresh bare tree and fills one fresh view; for each of the two, the
        // best of the seven times is kept.
        for (int i = 0; i < Runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            bareCount = BuildBare(*bareTrees[i], categories, captions, tags);
            bareBest = std::min(bareBest, timer.nsecsElapsed());
            timer.restart();
            views[i]->SetMatch(&match, idMatch);
            views[i]->Reload(&tags, true);
            viewBest = std::min(viewBest, timer.nsecsElapsed());
        }
        const double bareMs = bareBest / 1e6;
        const double viewMs = viewBest / 1e6;
        TVideoTagView *view = views.back().get();
        // Counted on the last view only: team nodes, plus category nodes, plus tag nodes.
        const qsizetype viewCount = view->TreeView()->topLevelItemCount() + view->TreeView()->CategoryNodes().size()
                                    + view->TreeView()->VideoTagNodes().size();

        TVideoTag *middle = tags.Items(TagCount / 2);
        int shift = 0;
        const double updateMs = BestTime([&] {
            // The shift alternates between +4,000,000 and -4,000,000, so tag 5000 moves away and
            // back; after seven runs it ends 4,000,000 later than where it started.
            middle->SetTime(middle->Position() + (++shift % 2 ? 4000000 : -4000000), -1);
            view->Update(middle);
        });

        std::printf("%d tags in %lld categories under two teams\n", TagCount, qlonglong(categories.size()));
        std::printf("bare tree: %.2f ms  SetMatch + Reload: %.2f ms\n", bareMs, viewMs);
        PrintTarget("SetMatch + Reload against bare items, ratio", viewMs / bareMs, ReloadLimit);
        PrintTarget("Update of one tag", updateMs, UpdateLimitMs, " ms");
        // Both counts must equal 2 + 40 + 10,000 = 10,042 for the run to be complete.
        complete = bareCount == viewCount && viewCount == 2 + categories.size() + TagCount;
        // Views and bare trees are freed before FreeMatchDB, while the database still exists.
        views.clear();
        bareTrees.clear();
    }
    FreeMatchDB();
    SetProgramDir(QString());
    return complete;
}

} // namespace

int main(int argc, char **argv)
{
    // When no platform is set, the offscreen one is used, so the widgets need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!BenchTree()) {
        std::printf("benchmark incomplete: the trees differ in size\n");
        return 1;
    }
    return 0;
}
