#pragma once

// The sidebar panel around the tag tree of the open match: teams, saved categories
// and tags; the commands of its context menu; dropping; and storing the categories.
// It never changes a tag itself: playing, editing, deleting, copying, moving and
// adding tags go to its owner through the On... handlers.

#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTreeWidgetItem;
class TCategoryTreeNode;
class TImageList;
class TMatch;
class TVideoTag;
class TVideoTagList;
class TVideoTagTreeNode;
class TVideoTagTreeView;

class TVideoTagView : public QWidget
{
    Q_OBJECT

public:
    explicit TVideoTagView(QWidget *pParent = nullptr);
    ~TVideoTagView() override;

    // The tree's images: index 0 team, index 1 tag, index 2 category; not owned. Our own theme
    // images until the owner hands in its list.
    const TImageList *Images() const;
    void SetImages(const TImageList *pImages);
    QVariant SelectedTeam() const;
    TVideoTagTreeView *TreeView() const { return FTreeView; }
    QMenu *Popup() const { return FPopup; }
    TMatch *Match() const { return FMatch; }
    const QVariant &IDMatch() const { return FIDMatch; }

    // Another match identifier replaces the teams and loads the match's categories.
    void SetMatch(TMatch *pMatch, const QVariant &pIDMatch);
    void LoadMatchNodes();
    // Replaces the tag nodes by the list's tags; then either the saved expansion
    // states or everything expanded.
    void Reload(TVideoTagList *pVideoTags, bool pRestoreSavedStates);
    // Adds the tag's node and selects it.
    TVideoTagTreeNode *Add(TVideoTag *pVideoTag, QTreeWidgetItem *pParent);
    bool Delete(TVideoTag *pVideoTag);
    void Update(TVideoTag *pVideoTag);
    // See SaveMatchNodes in KCTreeNodeStore.h.
    bool SaveMatchNodes();
    // Every tag with a node takes its team and its category from the tree, once
    // nodes were added, moved or edited out of their tags' places.
    void UpdateTags(TVideoTagList &pVideoTags);

    void PlaySelected();
    void EditSelected();
    void DeleteSelected();
    void RenameSelected();
    void AddCategoryToSelected();
    void QuickAdd(QTreeWidgetItem *pNode);
    void UpdateActions();

    // Drops the selected node at the point of the tree's viewport: onto an item it
    // becomes the last child, onto the indent it goes before the item. With Ctrl a
    // tag is copied by the owner instead. Refused drops change nothing.
    void evTreeDragDrop(const QPoint &pPos, Qt::KeyboardModifiers pModifiers);

    std::function<void(TVideoTag *pSource, QTreeWidgetItem *pTarget)> OnCopyItem;
    std::function<void(TVideoTagView *Sender, TVideoTag *pItem)> OnDelete;
    std::function<void(TVideoTagView *Sender, TVideoTag *pItem)> OnEdit;
    std::function<void(TVideoTagView *Sender, TVideoTagTreeNode *pNode)> OnMove;
    std::function<void(TVideoTagView *Sender, TVideoTagTreeNode *pNode)> OnPlay;
    std::function<void(TVideoTagView *Sender, QTreeWidgetItem *pParent, const QVariant &pIDTeam)> OnQuickAdd;

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void CreateActions();
    void CreateTreeView();
    QAction *AddAction(const char *pName, const QString &pCaption, const QKeySequence &pShortcut);
    void evAction(QAction *pAction);
    void evTreeContextPopup(const QPoint &pPos);
    void MoveNode(QTreeWidgetItem *pNode, QTreeWidgetItem *pTarget, bool pInsertBefore);
    void DeleteCategory(TCategoryTreeNode *pCategory);

    TMatch *FMatch = nullptr; // not owned
    QVariant FIDMatch;
    std::unique_ptr<TImageList> FOwnImages;
    QAction *FActAddCategory = nullptr;
    QAction *FActEdit = nullptr;
    QAction *FActDelete = nullptr;
    QAction *FActPlay = nullptr;
    QAction *FActQuickAdd = nullptr;
    QAction *FActRename = nullptr;
    QMenu *FPopup = nullptr;                // owned by this panel
    TVideoTagTreeView *FTreeView = nullptr; // owned by this panel
};
