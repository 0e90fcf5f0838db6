#pragma once

// The tag tree: teams at the top level, nested categories below them and one node
// per video tag. Children of every node stay sorted (categories by caption, then
// tags by video position); only categories can be renamed, teams are never dragged
// and tags never take a drop.

#include "KCTreeNodes.h"

#include <QSet>
#include <QTreeWidget>
#include <QVariant>

#include <functional>

class TImageList;
class TVideoTag;
class TVideoTagList;

class TVideoTagTreeView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TVideoTagTreeView(QWidget *pParent = nullptr);

    // Index 0 shows teams, index 1 tags, index 2 categories; not owned.
    const TImageList *Images() const { return FImages; }
    void SetImages(const TImageList *pImages);

    // The width the tree needs to show a node with this label at this level (0 for a
    // team) whole, its frame and a vertical scroll bar included.
    int WidthToShow(const QString &pLabel, int pLevel) const;

    // The single selected node, or nullptr.
    QTreeWidgetItem *Selected() const;
    // The team of the selected node; Null without a single selected node.
    QVariant SelectedTeam() const;

    void AddTeam(const QString &pTeam, const QString &pIDTeam);
    TCategoryTreeNode *AddCategory(QTreeWidgetItem *pParent, const QString &pCaption, const QVariant &pIdent,
                                   bool pSelect);
    // The category with this path below the team, created word by word when missing.
    TCategoryTreeNode *AddCategoryForTeam(const QVariant &pIDTeam, const QString &pCaption);
    // Without a parent the tag goes to its category, its automatic category path,
    // its team, or the top level, in that order of preference.
    TVideoTagTreeNode *AddItem(TVideoTag *pVideoTag, QTreeWidgetItem *pParent);
    // AddItem for every tag of the list, sorted once at the end.
    void AddItems(const TVideoTagList &pVideoTags);
    bool Delete(TVideoTag *pVideoTag);

    void ClearItems();
    void ClearTeams();
    void ClearCategories();
    void ClearVideoTags();
    void ExpandAll();
    // Teams and categories take their saved expansion state (tags have no children).
    void RestoreSavedStates();

    TTeamTreeNode *FindTeamByID(const QVariant &pIDTeam) const;
    TCategoryTreeNode *FindCategoryByID(const QVariant &pIDCategory) const;
    // The first category whose path (below its team) is the caption; with a team
    // only categories of that team count.
    TCategoryTreeNode *FindCategoryByCaption(const QVariant &pIDTeam, const QString &pCaption) const;
    TVideoTagTreeNode *FindVideoTag(const TVideoTag *pVideoTag) const;
    QVariant GetTeam(QTreeWidgetItem *pNode) const;
    // The nearest team above the node (not the node itself).
    TTeamTreeNode *GetTeamNode(QTreeWidgetItem *pNode) const;
    // Shows the tag's new caption and times and re-sorts its siblings.
    void Update(TVideoTag *pVideoTag);

    // Whether a tag node may hang elsewhere than its tag's team and category say:
    // set when tag nodes are added, moved or edited out of place; the tags take
    // their places from the tree only then.
    bool TagPlacesChanged() const { return FTagPlacesChanged; }
    void SetTagPlacesChanged(bool pValue) { FTagPlacesChanged = pValue; }

    // Sorts the children of every node.
    void SortNodes();
    // Sorts the node and its siblings only.
    void SortSiblings(QTreeWidgetItem *pNode);
    // Category nodes in tree order (parents before their children).
    QList<TCategoryTreeNode *> CategoryNodes() const;
    // Every tag node with its tag.
    QHash<const TVideoTag *, TVideoTagTreeNode *> VideoTagNodes() const;

    // Calls pVisit for the teams and categories below pParent in tree order until
    // it answers true; whether it did.
    bool WalkGroups(QTreeWidgetItem *pParent, const std::function<bool(QTreeWidgetItem *)> &pVisit) const;

    // Whether the selected node may be dropped onto the target.
    bool CanDrop(QTreeWidgetItem *pTarget) const;

    // Adding many nodes: sorting waits until the outermost batch ends, and then
    // sorts only the parents that received nodes out of order.
    class TSortBatch
    {
    public:
        explicit TSortBatch(TVideoTagTreeView &pTree);
        ~TSortBatch();
        TSortBatch(const TSortBatch &) = delete;
        TSortBatch &operator=(const TSortBatch &) = delete;

    private:
        TVideoTagTreeView &FTree;
    };

    // A double click on a tag runs only this handler.
    std::function<void()> OnDblClick;
    // The drop is the owner's: the point in the viewport and the keys held.
    std::function<void(const QPoint &, Qt::KeyboardModifiers)> OnDragDrop;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Among siblings, teams come first and tags last; keeping that while nodes
    // are added lets a walk over categories stop at the first tag.
    // The index the node was inserted at.
    int InsertNode(QTreeWidgetItem *pParent, TKCTreeNode *pNode);
    void SortAfterAdding(QTreeWidgetItem *pParent, int pIndex);
    // Whether the tag goes to its automatic category path when it has no category.
    static bool CreatesCategory(const TVideoTag &pVideoTag);
    // The parent AddItem chooses for the tag without a given one.
    QTreeWidgetItem *ParentForTag(const TVideoTag &pVideoTag);
    void SortUnsortedParents();
    // Notes a tag node below pParent whose tag names another team or category.
    void NotePlace(const TVideoTag &pVideoTag, QTreeWidgetItem *pParent);
    void RemoveNodesOfKind(int pKind);
    void evItemChanged(QTreeWidgetItem *pItem);

    const TImageList *FImages = nullptr;
    int FSortBatchLevel = 0;
    bool FTagPlacesChanged = false;
    QSet<QTreeWidgetItem *> FUnsortedParents; // during a batch; may hold removed nodes
};
