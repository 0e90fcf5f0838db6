// Opening and closing a match with 10,000 tags in 40 categories through the match
// handler and the tag view, against the bare engine on the same file:
// - opening (read the match, its tags and tree nodes, build the tree) against a bare
//   read of the same rows plus a bare build of as many tree items: target within 2x;
// - closing after changing every tag against a bare transactional UPDATE of the same
//   rows: target within 2x;
// - closing after changing one tag against the full close: target under a tenth.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "KCDB.h"
#include "KCMatch.h"
#include "KCMatchTagViewLink.h"
#include "KCTreeNodes.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"
#include "MatchDialogAnswers.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// 10,000 tags spread round-robin over 40 categories gives 250 tags per category.
constexpr int TagCount = 10000;
constexpr int CategoryCount = 40;
// Each measurement keeps the best of five runs.
constexpr int Runs = 5;

// The member order matters: FHandler is built with &FDialogs and FLink with FView, so both must be
// declared after the object they take. They are destroyed in reverse order.
class TMatchBench
{
public:
    // The handler reaches the view only through FLink. The view is sized but not shown here.
    TMatchBench()
    {
        FHandler.SetTreeView(&FLink);
        FView.resize(300, 600);
    }

    // Builds and stores the benchmark match once. It creates the match, adds 40 categories and
    // 10,000 tags, remembers the ID, then closes, which stores it. It succeeds only if each of
    // these steps does.
    bool CreateMatch()
    {
        if (!FHandler.NewMatch())
            return false;
        ShowMatch();
        QList<QTreeWidgetItem *> categories;
        for (int i = 0; i < CategoryCount; ++i) {
            // i % 2 picks the first or the second top-level item, so even-numbered categories go
            // under one and odd-numbered under the other.
            QTreeWidgetItem *team = FView.TreeView()->topLevelItem(i % 2);
            categories << FView.TreeView()->AddCategory(team, QStringLiteral("Kategorie %1").arg(i), QVariant(), false);
        }
        for (int i = 0; i < TagCount; ++i) {
            QTreeWidgetItem *category = categories[i % CategoryCount];
            // Tag i sits at 1000 + i × 300 ms, so the last one is at 3,000,700 ms. Its team is
            // taken from the category's branch.
            TVideoTag *tag = FHandler.Tags().AddPosition(1000 + i * 300, QStringLiteral("Angriff %1").arg(i % 40),
                                                         QStringLiteral("über links"),
                                                         FView.TreeView()->GetTeam(category), QVariant());
            FView.Add(tag, category);
        }
        // The ID is kept in the answers object the handler was built with. MatchID reads it back
        // for the bare runs.
        FDialogs.Chosen = FHandler.Match().ID();
        return Close();
    }
    // After CloseMatch, the view is detached and reloaded, so the next Open starts from a detached
    // view.
    bool Close()
    {
        if (!FHandler.CloseMatch())
            return false;
        FView.SetMatch(nullptr, QVariant());
        FView.Reload(&FHandler.Tags(), false);
        return true;
    }
    // As the main window opens a match.
    bool Open()
    {
        // Fails both when loading fails and when the handler is not active afterwards.
        if (!FHandler.LoadMatch() || !FHandler.Active())
            return false;
        ShowMatch();
        // Counts as opened only when all 10,000 tags came back.
        return FHandler.Tags().Count() == TagCount;
    }
    // FChange grows with every call, so the comment always differs from the stored one (the second
    // call writes "Änderung 2"). Only the first pCount tags are changed.
    void ChangeTags(int pCount)
    {
        ++FChange;
        for (int i = 0; i < pCount; ++i)
            FHandler.Tags().Items(i)->SetComment(QStringLiteral("Änderung %1").arg(FChange));
    }
    QVariant MatchID() const { return FDialogs.Chosen; }

private:
    void ShowMatch()
    {
        FView.SetMatch(&FHandler.Match(), FHandler.Match().ID());
        FView.Reload(&FHandler.Tags(), true);
    }

    TMatchDialogAnswers FDialogs;
    TMatchHandler FHandler{&FDialogs};
    TVideoTagView FView;
    TMatchTagViewLink FLink{FView};
    int FChange = 0;
};

// The same rows read bare and as many tree items built bare.
void OpenBare(QSqlDatabase &pDatabase, const QVariant &pIDMatch)
{
    // The match row, its tree nodes and its tags are read with plain queries. The match row is
    // fetched but not used further.
    QSqlQuery match(pDatabase);
    match.prepare("SELECT * FROM Spiele WHERE ID = ?");
    match.addBindValue(pIDMatch);
    match.exec();
    match.next();
    QTreeWidget tree;
    QList<QTreeWidgetItem *> parents;
    for (const char *team : {"Heim", "Gast"})
        parents << new QTreeWidgetItem(&tree, {team});
    QSqlQuery nodes(pDatabase);
    nodes.setForwardOnly(true);
    nodes.prepare("SELECT ID, IDTeam, Caption FROM TreeNodes WHERE IDMatch = ? ORDER BY Level, Caption");
    nodes.addBindValue(pIDMatch);
    nodes.exec();
    QHash<qint64, QTreeWidgetItem *> categories;
    while (nodes.next())
        categories.insert(nodes.value(0).toLongLong(),
                          new QTreeWidgetItem(parents[int(categories.size()) % 2], {nodes.value(2).toString()}));
    QSqlQuery tags(pDatabase);
    tags.setForwardOnly(true);
    tags.prepare("SELECT ID, Position, Kickclock, Periodtime, Period, Situation, Kommentar, IDTeam, IDParentNode "
                 "FROM Tags WHERE IDMatch = ?");
    tags.addBindValue(pIDMatch);
    tags.exec();
    while (tags.next()) {
        // A tag whose IDParentNode matches no node read above falls back under the first team
        // item.
        QTreeWidgetItem *parent = categories.value(tags.value(8).toLongLong(), parents[0]);
        new QTreeWidgetItem(parent, {tags.value(5).toString() + ' ' + tags.value(6).toString()});
    }
    tree.sortItems(0, Qt::AscendingOrder);
}

// Collects the match's tag IDs first, then updates them one by one inside a single transaction.
// Each row gets the same comment text plus the time stamp and user that the audit columns take.
void UpdateBare(QSqlDatabase &pDatabase, const QVariant &pIDMatch, int pChange)
{
    QSqlQuery ids(pDatabase);
    ids.prepare("SELECT ID FROM Tags WHERE IDMatch = ?");
    ids.addBindValue(pIDMatch);
    ids.exec();
    QList<QVariant> keys;
    while (ids.next())
        keys << ids.value(0);
    pDatabase.transaction();
    QSqlQuery update(pDatabase);
    update.prepare("UPDATE Tags SET Kommentar = ?, UPDATEDATE = ?, UPDATEUSER = ? WHERE ID = ?");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const QVariant &key : keys) {
        update.addBindValue(QStringLiteral("Änderung %1").arg(pChange));
        update.addBindValue(stamp);
        update.addBindValue(qEnvironmentVariable("USER"));
        update.addBindValue(key);
        update.exec();
    }
    pDatabase.commit();
}

bool RunBench()
{
    TMatchBench bench;
    if (!bench.CreateMatch()) {
        std::printf("the match could not be created\n");
        return false;
    }
    // The bare queries use the same connection as the handler, so both measure the same engine and
    // file.
    QSqlDatabase bare = MatchDB->DBConnection()->Connection()->Database();
    bool complete = true;
    // Any failed Open or Close clears complete, but the timing goes on. Failures show up only in
    // the return value.
    const auto check = [&complete](bool pDone) { complete = complete && pDone; };

    // Each run closes first, so every Open starts from a stored, closed match.
    const double openMs = BestTime(
        Runs, [&] { check(bench.Close()); }, [&] { check(bench.Open()); });
    const double openBareMs = BestTime(
        Runs, [] {}, [&] { OpenBare(bare, bench.MatchID()); });
    int change = 0;
    const double closeAllMs = BestTime(
        Runs,
        [&] {
            check(bench.Open());
            bench.ChangeTags(TagCount);
        },
        [&] { check(bench.Close()); });
    // ++change makes each bare run write a new comment, starting with "Änderung 1".
    const double closeAllBareMs = BestTime(
        Runs, [] {}, [&] { UpdateBare(bare, bench.MatchID(), ++change); });
    // The same cycle as above with a single changed tag, so any gap to closeAllMs comes from how
    // many tags changed.
    const double closeOneMs = BestTime(
        Runs,
        [&] {
            check(bench.Open());
            bench.ChangeTags(1);
        },
        [&] { check(bench.Close()); });

    std::printf("%d tags in %d categories\n", TagCount, CategoryCount);
    std::printf("open:              bare %8.2f ms  handler and tag view %8.2f ms\n", openBareMs, openMs);
    std::printf("close, all change: bare %8.2f ms  handler and tag view %8.2f ms\n", closeAllBareMs, closeAllMs);
    std::printf("close, one change:                    handler and tag view %8.2f ms\n", closeOneMs);
    PrintTarget("opening a match of 10,000 tags against a bare read and tree build", openMs / openBareMs, 2.0);
    PrintTarget("closing after changing every tag against a bare transactional update", closeAllMs / closeAllBareMs,
                2.0);
    // For example, 40 ms against an 800 ms full close gives 0.05, which meets the 0.1 target.
    PrintTarget("closing after changing one tag against closing after changing all", closeOneMs / closeAllMs, 0.1);
    // The figures are printed even when complete is false.
    return complete;
}

} // namespace

int main(int argc, char **argv)
{
    return RunWithMatchDatabase(argc, argv, [](const QTemporaryDir &) { return RunBench(); });
}
