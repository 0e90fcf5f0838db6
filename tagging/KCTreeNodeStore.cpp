/*
 * Loads and saves one match's category nodes of the tag tree in table TreeNodes. Loading reads the
 * rows by level and caption and hangs each under its parent category or its team. Saving runs in
 * one transaction: it deletes the rows of categories no longer in the tree, then writes every
 * node, parents first, and stores each new key on its node. If any step fails, every node gets its
 * old key back and the error is raised again.
 */
#include "KCTreeNodeStore.h"

#include "KCClasses.h"
#include "KCDB.h"
#include "KCTreeView.h"
#include "RWDAQuery.h"
#include "RWQueryBuilder.h"

#include <QSet>

#include <memory>

void LoadMatchNodes(TVideoTagTreeView &pTree, const QVariant &pIDMatch)
{
    pTree.ClearCategories();
    // Without a match or a connected database, the tree is simply left without categories.
    if (pIDMatch.isNull() || !MatchDB || !MatchDB->Connected())
        return;
    TQueryBuilder builder;
    builder.SetDatabase(MatchDB);
    builder.AddTable(tidTreeNodes);
    builder.AddFields(tidTreeNodes, {fnID, fnIDTeam, fnIDParentNode, fnLevel, fnCaption, fnCollapsed});
    builder.AddClause(tidTreeNodes, fnIDMatch, pIDMatch, opEqual);
    builder.AddSortField(tidTreeNodes, fnLevel);
    builder.AddSortField(tidTreeNodes, fnCaption);
    const std::unique_ptr<TDAQuery> rows(builder.CreateDataset(nullptr));
    if (!builder.Execute(rows.get(), true))
        return;
    // Ordered by level, so every parent is in the tree before its children.
    TVideoTagTreeView::TSortBatch batch(pTree);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QTreeWidgetItem *parent = pTree.FindCategoryByID(rows->FieldByName(fnIDParentNode)->Value());
        if (!parent)
            parent = pTree.FindTeamByID(rows->FieldByName(fnIDTeam)->Value());
        // A row whose parent category and team are both missing is skipped, so its children, which
        // find no parent either, are skipped too.
        if (!parent)
            continue;
        TCategoryTreeNode *category = pTree.AddCategory(parent, rows->FieldByName(fnCaption)->AsString(),
                                                        rows->FieldByName(fnID)->Value(), false);
        if (category)
            category->SetSavedExpandedState(!rows->FieldByName(fnCollapsed)->AsBoolean());
    }
}

namespace {

// The match's stored categories, read once.
std::unique_ptr<TRWDatasourceHi> OpenMatchNodes(const QVariant &pIDMatch)
{
    std::unique_ptr<TRWDatasource> nodes(InitDatasource(MatchDB, nullptr, tidTreeNodes, false));
    auto *navigable = dynamic_cast<TRWDatasourceHi *>(nodes.get());
    if (!navigable)
        return nullptr;
    // Ownership moves to result; if the cast had failed, nodes would have freed the datasource on
    // return.
    nodes.release();
    std::unique_ptr<TRWDatasourceHi> result(navigable);
    result->SetViewMode(dsViewList);
    result->AddFilter(fnIDMatch, pIDMatch, opEqual);
    result->SetFiltered(true);
    if (!result->Execute(true))
        throw EDatabaseError(QStringLiteral("Die Kategorien des Spiels können nicht gelesen werden"));
    return result;
}

void DeleteRowsOfRemovedNodes(TRWDatasourceHi &pRows, const QList<TCategoryTreeNode *> &pNodes)
{
    QSet<qint64> keptKeys;
    for (const TCategoryTreeNode *node : pNodes)
        if (!node->ID().isNull())
            keptKeys.insert(node->ID().toLongLong());
    TDAQuery *rows = pRows.Dataset();
    rows->First();
    while (!rows->Eof()) {
        // For example, with stored keys 5, 7 and 9 and a tree that keeps 5 and 9, only row 7 is
        // deleted.
        if (keptKeys.contains(pRows.RecordIdent().toLongLong()))
            rows->Next();
        else
            pRows.Delete(); // stands on the following row afterwards
    }
}

// Clearing a key that is Null already would still rewrite the row.
void SetKey(TRWDatasourceHi &pRows, const QString &pFieldName, const QVariant &pKey)
{
    if (!pKey.isNull() || !pRows.GetValue(pFieldName).isNull())
        pRows.SetValue(pFieldName, pKey, true);
}

void WriteNode(TRWDatasourceHi &pRows, const TVideoTagTreeView &pTree, TCategoryTreeNode &pNode,
               const QVariant &pIDMatch)
{
    // A node whose ID is not found, such as a new node with a null ID, becomes a new row.
    if (!pRows.FindRecByID(pNode.ID()))
        pRows.Append();
    const TCategoryTreeNode *parentCategory = AsCategoryNode(pNode.parent());
    pRows.SetValue(fnIDMatch, pIDMatch);
    pRows.SetValue(fnCaption, pNode.Caption());
    SetKey(pRows, fnIDTeam, pTree.GetTeam(&pNode));
    // Parents are written before their children, so a new parent already has the key set at the
    // end of WriteNode.
    SetKey(pRows, fnIDParentNode, parentCategory ? parentCategory->ID() : QVariant());
    pRows.SetValue(fnLevel, pNode.Level());
    pRows.SetValue(fnCollapsed, !pNode.isExpanded());
    pRows.RecSave();
    pNode.SetID(pRows.RecordIdent());
}

} // namespace

bool SaveMatchNodes(TVideoTagTreeView &pTree, const QVariant &pIDMatch)
{
    if (pIDMatch.isNull() || !MatchDB || !MatchDB->Connected())
        return false;
    const QList<TCategoryTreeNode *> nodes = pTree.CategoryNodes(); // parents before children
    QList<QVariant> keysBefore;
    for (const TCategoryTreeNode *node : nodes)
        keysBefore << node->ID();
    try {
        TDATransaction transaction(*MatchDB->DBConnection()->Connection());
        const std::unique_ptr<TRWDatasourceHi> rows = OpenMatchNodes(pIDMatch);
        if (!rows)
            throw EDatabaseError(QStringLiteral("Die Tabelle TreeNodes ist nicht bekannt"));
        DeleteRowsOfRemovedNodes(*rows, nodes);
        for (TCategoryTreeNode *node : nodes)
            WriteNode(*rows, pTree, *node, pIDMatch);
        transaction.Commit();
    } catch (...) {
        // Keys of rolled-back rows could later name rows of other categories.
        for (qsizetype i = 0; i < nodes.size(); ++i)
            nodes[i]->SetID(keysBefore[i]);
        // The error reaches the caller; false is returned only when there is no match or no
        // connected database.
        throw;
    }
    return true;
}
