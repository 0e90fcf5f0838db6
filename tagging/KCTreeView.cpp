/*
 * Implements the tag tree widget, which keeps teams first, categories next and tags last among
 * siblings so that walks over teams and categories can stop at the first tag. Nodes go in through
 * InsertNode, which puts them near their sorted place, and SortAfterAdding, which sorts at once
 * or, inside a TSortBatch, records the parents to sort when the outermost batch ends. AddItem and
 * AddItems choose a tag's parent by category key, automatic category path or team, and NotePlace
 * raises FTagPlacesChanged when a node hangs elsewhere than its tag says. Drops are checked by
 * CanDrop and then left to OnDragDrop; the base class's drop handling is not called.
 */
#include "KCTreeView.h"

#include "KCClasses.h"
#include "KCTreeViewDelegate.h"
#include "RWImageList.h"
#include "RWUtils.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidgetItemIterator>

TVideoTagTreeView::TVideoTagTreeView(QWidget *pParent) : QTreeWidget(pParent)
{
    setColumnCount(1);
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setRootIsDecorated(true); // a team shows whether it is expanded
    // Renaming starts from the rename command or a click on the selected category.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setItemDelegate(new TCaptionDelegate(this));
    // The top level takes no drops, so a dragged category cannot become a top-level node.
    invisibleRootItem()->setFlags(invisibleRootItem()->flags() & ~Qt::ItemIsDropEnabled);
    connect(this, &QTreeWidget::itemChanged, this, &TVideoTagTreeView::evItemChanged);
}

void TVideoTagTreeView::SetImages(const TImageList *pImages)
{
    FImages = pImages;
    // Repaints because data() fetches the icons from the list on every paint.
    viewport()->update();
}

int TVideoTagTreeView::WidthToShow(const QString &pLabel, int pLevel) const
{
    // The item measured as the delegate measures it, with an image and this text.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = pLabel;
    // Without an image list the view's icon width is used as the image size.
    const int imageSize = FImages ? FImages->Size() : iconSize().width();
    option.decorationSize = QSize(imageSize, imageSize);
    const int item = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
    // Example: level 2 with a decorated root counts three indentations before the item's own
    // width.
    const int levels = pLevel + (rootIsDecorated() ? 1 : 0);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The frame counts on both sides.
    return levels * indentation() + item + 2 * frameWidth() + scrollBar;
}

QTreeWidgetItem *TVideoTagTreeView::Selected() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.size() == 1 ? items.first() : nullptr;
}

QVariant TVideoTagTreeView::SelectedTeam() const
{
    QTreeWidgetItem *selected = Selected();
    return selected ? GetTeam(selected) : QVariant();
}

int TVideoTagTreeView::InsertNode(QTreeWidgetItem *pParent, TKCTreeNode *pNode)
{
    // Walking back from the end is short: a tag lands at the end, a team or a
    // category before the few nodes ranked after it.
    int index = pParent->childCount();
    // Steps back only while the previous child is of another kind and ranks after the new node, so
    // it never passes a node of the same kind. Example: children team, category, tag1, tag2 and a
    // new category: both tags rank after it, the old category stops the walk, and the new one goes
    // in at index 2. Nodes of one kind thus stay in insertion order and may still need a sort.
    while (index > 0 && pParent->child(index - 1)->type() != pNode->type() && *pNode < *pParent->child(index - 1))
        --index;
    pParent->insertChild(index, pNode);
    return index;
}

void TVideoTagTreeView::SortAfterAdding(QTreeWidgetItem *pParent, int pIndex)
{
    QTreeWidgetItem *node = pParent->child(pIndex);
    // Outside a batch the whole sibling list is sorted now.
    if (FSortBatchLevel == 0) {
        SortSiblings(node);
        return;
    }
    // Nodes added in order leave their parent sorted; only the others need a sort.
    QTreeWidgetItem *previous = pIndex > 0 ? pParent->child(pIndex - 1) : nullptr;
    // Only the predecessor of the same kind is checked; tags at 10 and 20 followed by one at 15
    // record the parent, one at 25 does not.
    if (previous && previous->type() == node->type() && *node < *previous)
        FUnsortedParents.insert(pParent);
}

void TVideoTagTreeView::SortUnsortedParents()
{
    if (FUnsortedParents.isEmpty())
        return;
    // Only parents still in the tree are sorted; one may have gone during the batch.
    const auto sortIfUnsorted = [this](QTreeWidgetItem *pParent) {
        // Testing membership of each walked node instead of iterating the set means a pointer to a
        // deleted node is never dereferenced.
        if (FUnsortedParents.contains(pParent))
            pParent->sortChildren(0, Qt::AscendingOrder);
        return false;
    };
    // WalkGroups visits only nodes below its argument, so the root is handled by hand.
    sortIfUnsorted(invisibleRootItem());
    WalkGroups(invisibleRootItem(), sortIfUnsorted);
    FUnsortedParents.clear();
}

void TVideoTagTreeView::AddTeam(const QString &pTeam, const QString &pIDTeam)
{
    // An existing team with this key stays, so repeated calls add nothing; an empty key string
    // becomes a Null key.
    if (FindTeamByID(pIDTeam))
        return;
    auto *node = new TTeamTreeNode(pIDTeam.isEmpty() ? QVariant() : QVariant(pIDTeam));
    node->SetCaption(pTeam);
    // InsertNode puts it after the last team and before any top-level tags; no sort follows, since
    // teams compare equal and keep their order.
    InsertNode(invisibleRootItem(), node);
}

TCategoryTreeNode *TVideoTagTreeView::AddCategory(QTreeWidgetItem *pParent, const QString &pCaption,
                                                  const QVariant &pIdent, bool pSelect)
{
    // No parent or a blank caption adds nothing and gives nullptr.
    if (!pParent || IsBlank(pCaption))
        return nullptr;
    auto *node = new TCategoryTreeNode(pIdent);
    node->SetCaption(pCaption);
    const int index = InsertNode(pParent, node);
    // The parent opens so the new category is visible.
    pParent->setExpanded(true);
    if (pSelect)
        setCurrentItem(node);
    // Outside a batch the node may move among its siblings after it was selected.
    SortAfterAdding(pParent, index);
    return node;
}

TCategoryTreeNode *TVideoTagTreeView::AddCategoryForTeam(const QVariant &pIDTeam, const QString &pCaption)
{
    // A category whose whole path already matches is returned instead of building it again.
    if (TCategoryTreeNode *found = FindCategoryByCaption(pIDTeam, pCaption))
        return found;
    QTreeWidgetItem *parent = FindTeamByID(pIDTeam);
    if (!parent)
        return nullptr;
    TCategoryTreeNode *category = nullptr;
    // Example: "A\B" with no match adds A below the team, then B below that new A, and returns B;
    // a caption of only blanks and delimiters yields no words and nullptr.
    for (const QString &word : TreePathWords(pCaption)) {
        category = AddCategory(parent, word, QVariant(), false);
        parent = category;
    }
    return category;
}

TVideoTagTreeNode *TVideoTagTreeView::AddItem(TVideoTag *pVideoTag, QTreeWidgetItem *pParent)
{
    if (!pVideoTag)
        return nullptr;
    if (!pParent)
        pParent = ParentForTag(*pVideoTag);
    auto *node = new TVideoTagTreeNode(pVideoTag);
    NotePlace(*pVideoTag, pParent);
    // A tag ranks after every category, so InsertNode appends it and SortAfterAdding orders it
    // among the other tags.
    SortAfterAdding(pParent, InsertNode(pParent, node));
    return node;
}

bool TVideoTagTreeView::CreatesCategory(const TVideoTag &pVideoTag)
{
    return !pVideoTag.IDTeam().isNull() && pVideoTag.AutoCreateCategory() && !pVideoTag.CategoryName().isEmpty();
}

QTreeWidgetItem *TVideoTagTreeView::ParentForTag(const TVideoTag &pVideoTag)
{
    // A Null key finds nothing.
    QTreeWidgetItem *parent = FindCategoryByID(pVideoTag.IDTreeNode());
    if (!parent && CreatesCategory(pVideoTag))
        parent = AddCategoryForTeam(pVideoTag.IDTeam(), pVideoTag.CategoryName());
    if (!parent)
        parent = FindTeamByID(pVideoTag.IDTeam());
    // When no category or team is found, the tag goes to the top level.
    return parent ? parent : invisibleRootItem();
}

void TVideoTagTreeView::NotePlace(const TVideoTag &pVideoTag, QTreeWidgetItem *pParent)
{
    // Once set, the flag stays until cleared, so further checks are skipped.
    if (FTagPlacesChanged)
        return;
    const QVariant team = GetTeam(pParent);
    // Example: a tag of team 5 with no category key hanging right below team 5 is in place; below
    // a category it is in place only when its category key matches that category's.
    bool inPlace = team.isNull() ? pVideoTag.IDTeam().isNull() : SameKey(pVideoTag.IDTeam(), team);
    // A category without a key yet receives one when it is stored.
    if (const TCategoryTreeNode *category = AsCategoryNode(pParent))
        inPlace = inPlace && SameKey(pVideoTag.IDTreeNode(), category->ID());
    else if (AsTeamNode(pParent))
        inPlace = inPlace && pVideoTag.IDTreeNode().isNull();
    FTagPlacesChanged = !inPlace;
}

void TVideoTagTreeView::AddItems(const TVideoTagList &pVideoTags)
{
    // The batch sorts the recorded parents when this function returns.
    const TSortBatch batch(*this);
    // The categories by key, the first in tree order winning, as AddItem finds them.
    QHash<qint64, TCategoryTreeNode *> categories;
    for (TCategoryTreeNode *category : CategoryNodes())
        if (!category->ID().isNull() && !categories.contains(category->ID().toLongLong()))
            categories.insert(category->ID().toLongLong(), category);
    // The parent of the other tags by team and automatic category, looked up once:
    // an import brings thousands of tags for a few places.
    QHash<QString, QTreeWidgetItem *> parentOfPlace;
    // The tags of each parent go in together, one insertion per parent.
    QHash<QTreeWidgetItem *, QList<TVideoTag *>> tagsOfParent;
    for (int i = 0; i < pVideoTags.Count(); ++i) {
        TVideoTag *tag = pVideoTags.Items(i);
        QTreeWidgetItem *parent =
            tag->IDTreeNode().isNull() ? nullptr : categories.value(tag->IDTreeNode().toLongLong());
        if (!parent) {
            // Example: team 7 with the automatic category A\B gives the place "#7\A\B"; all
            // teamless tags share the empty place and are looked up once.
            const QString place = tag->IDTeam().isNull()
                                      ? QString()
                                      : u'#' + tag->IDTeam().toString() + u'\\'
                                            + (CreatesCategory(*tag) ? tag->CategoryName() : QString());
            auto found = parentOfPlace.find(place);
            if (found == parentOfPlace.end())
                found = parentOfPlace.insert(place, ParentForTag(*tag));
            parent = *found;
        }
        NotePlace(*tag, parent);
        tagsOfParent[parent] << tag;
    }
    for (auto it = tagsOfParent.cbegin(); it != tagsOfParent.cend(); ++it) {
        QTreeWidgetItem *parent = it.key();
        // Siblings made one after another lie together in memory, which makes
        // freeing them later cheaper.
        QList<QTreeWidgetItem *> nodes;
        nodes.reserve(it.value().size());
        for (TVideoTag *tag : it.value())
            nodes << new TVideoTagTreeNode(tag);
        const int first = parent->childCount();
        // Appended at the end, after any categories; because the batch is open, each check below
        // only records the parent when a tag comes after a later one.
        parent->insertChildren(first, nodes);
        for (int index = first; index < parent->childCount(); ++index)
            SortAfterAdding(parent, index);
    }
}

bool TVideoTagTreeView::Delete(TVideoTag *pVideoTag)
{
    TVideoTagTreeNode *node = FindVideoTag(pVideoTag);
    // Deleting an item removes it from the tree; without a node this deletes nothing and returns
    // false.
    delete node;
    return node != nullptr;
}

void TVideoTagTreeView::ClearItems()
{
    clear();
    // clear() removes teams and categories too; with no tag node left nothing can be out of place.
    FTagPlacesChanged = false;
}

void TVideoTagTreeView::ClearTeams()
{
    RemoveNodesOfKind(nkTeam);
}

void TVideoTagTreeView::ClearCategories()
{
    RemoveNodesOfKind(nkCategory);
}

void TVideoTagTreeView::ClearVideoTags()
{
    RemoveNodesOfKind(nkVideoTag);
    FTagPlacesChanged = false;
}

void TVideoTagTreeView::RemoveNodesOfKind(int pKind)
{
    // Updates are suspended during the removal and then set back to what they were.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    std::function<void(QTreeWidgetItem *)> removeBelow = [&](QTreeWidgetItem *pParent) {
        // From the end, so that the tags (last among siblings) go without shifting.
        for (int i = pParent->childCount() - 1; i >= 0; --i) {
            QTreeWidgetItem *child = pParent->child(i);
            // Removing teams or categories removes everything below them as well; tags have no
            // children, so the walk does not descend into them.
            if (child->type() == pKind)
                delete child;
            else if (child->type() != nkVideoTag)
                removeBelow(child);
        }
    };
    removeBelow(invisibleRootItem());
    setUpdatesEnabled(updates);
}

void TVideoTagTreeView::ExpandAll()
{
    // Only teams and categories are visited; tags have nothing to expand.
    WalkGroups(invisibleRootItem(), [](QTreeWidgetItem *pNode) {
        pNode->setExpanded(true);
        return false;
    });
}

void TVideoTagTreeView::RestoreSavedStates()
{
    WalkGroups(invisibleRootItem(), [](QTreeWidgetItem *pNode) {
        // The cast assumes every node that is not a tag is a team or category.
        static_cast<TKCTreeNode *>(pNode)->RestoreSavedState();
        return false;
    });
}

bool TVideoTagTreeView::WalkGroups(QTreeWidgetItem *pParent, const std::function<bool(QTreeWidgetItem *)> &pVisit) const
{
    for (int i = 0; i < pParent->childCount(); ++i) {
        QTreeWidgetItem *child = pParent->child(i);
        if (child->type() == nkVideoTag)
            break; // tags are last among siblings

        // Depth first, each node before its children; the break above relies on tags being last,
        // so a team or category placed after a tag would not be visited.
        if (pVisit(child) || WalkGroups(child, pVisit))
            return true;
    }
    return false;
}

TTeamTreeNode *TVideoTagTreeView::FindTeamByID(const QVariant &pIDTeam) const
{
    QTreeWidgetItem *root = invisibleRootItem();
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem *node = root->child(i);
        if (node->type() == nkVideoTag)
            break; // the tags without a team, last at the top level
        // Only the top level is searched; teams are never nested.
        if (TTeamTreeNode *team = AsTeamNode(node); team && SameKey(team->IDTeam(), pIDTeam))
            return team;
    }
    return nullptr;
}

TCategoryTreeNode *TVideoTagTreeView::FindCategoryByID(const QVariant &pIDCategory) const
{
    if (pIDCategory.isNull())
        return nullptr;
    TCategoryTreeNode *found = nullptr;
    WalkGroups(invisibleRootItem(), [&](QTreeWidgetItem *pNode) {
        TCategoryTreeNode *category = AsCategoryNode(pNode);
        // The walk stops at the first match in tree order.
        if (category && SameKey(category->ID(), pIDCategory))
            found = category;
        return found != nullptr;
    });
    return found;
}

TCategoryTreeNode *TVideoTagTreeView::FindCategoryByCaption(const QVariant &pIDTeam, const QString &pCaption) const
{
    if (pCaption.isEmpty())
        return nullptr;
    // "A \ B" and "A\\B" name the path A\B that AddCategoryForTeam would build.
    const QStringList words = TreePathWords(pCaption);
    // When the caption has no words, the raw caption is compared with each category's own caption
    // instead of its path.
    const QString wanted = words.isEmpty() ? pCaption : words.join(QLatin1Char('\\'));
    TCategoryTreeNode *found = nullptr;
    WalkGroups(invisibleRootItem(), [&](QTreeWidgetItem *pNode) {
        TCategoryTreeNode *category = AsCategoryNode(pNode);
        if (!category)
            return false;
        const QString candidate = words.isEmpty() ? category->Caption() : category->GetTreePath();
        // SameName decides whether names match; a Null team accepts categories of every team.
        if (SameName(candidate, wanted) && (pIDTeam.isNull() || SameKey(GetTeam(category), pIDTeam)))
            found = category;
        return found != nullptr;
    });
    return found;
}

TVideoTagTreeNode *TVideoTagTreeView::FindVideoTag(const TVideoTag *pVideoTag) const
{
    if (!pVideoTag)
        return nullptr;
    // A linear pass over every item comparing the tag pointer, not its contents; the const_cast is
    // needed because the iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<TVideoTagTreeView *>(this)); *it; ++it) {
        TVideoTagTreeNode *node = AsVideoTagNode(*it);
        if (node && node->VideoTag() == pVideoTag)
            return node;
    }
    return nullptr;
}

QHash<const TVideoTag *, TVideoTagTreeNode *> TVideoTagTreeView::VideoTagNodes() const
{
    QHash<const TVideoTag *, TVideoTagTreeNode *> nodes;
    for (QTreeWidgetItemIterator it(const_cast<TVideoTagTreeView *>(this)); *it; ++it)
        if (TVideoTagTreeNode *node = AsVideoTagNode(*it);
            node && node->VideoTag() && !nodes.contains(node->VideoTag()))
            nodes.insert(node->VideoTag(), node);
    return nodes;
}

QList<TCategoryTreeNode *> TVideoTagTreeView::CategoryNodes() const
{
    QList<TCategoryTreeNode *> categories;
    WalkGroups(invisibleRootItem(), [&](QTreeWidgetItem *pNode) {
        if (TCategoryTreeNode *category = AsCategoryNode(pNode))
            categories << category;
        return false;
    });
    return categories;
}

QVariant TVideoTagTreeView::GetTeam(QTreeWidgetItem *pNode) const
{
    // A team node answers with its own key, since GetTeamNode starts at the parent and would pass
    // it by.
    if (TTeamTreeNode *team = AsTeamNode(pNode))
        return team->IDTeam();
    TTeamTreeNode *team = GetTeamNode(pNode);
    return team ? team->IDTeam() : QVariant();
}

TTeamTreeNode *TVideoTagTreeView::GetTeamNode(QTreeWidgetItem *pNode) const
{
    for (QTreeWidgetItem *node = pNode ? pNode->parent() : nullptr; node; node = node->parent())
        if (TTeamTreeNode *team = AsTeamNode(node))
            return team;
    return nullptr;
}

void TVideoTagTreeView::Update(TVideoTag *pVideoTag)
{
    TVideoTagTreeNode *node = FindVideoTag(pVideoTag);
    // A tag without a node is ignored.
    if (!node)
        return;
    node->SetVideoTag(pVideoTag);
    // Checked again because the edit may have changed the tag's team or category.
    NotePlace(*pVideoTag, node->parent() ? node->parent() : invisibleRootItem());
    SortSiblings(node);
}

void TVideoTagTreeView::SortNodes()
{
    sortItems(0, Qt::AscendingOrder);
}

void TVideoTagTreeView::SortSiblings(QTreeWidgetItem *pNode)
{
    if (!pNode)
        return;
    // Top-level nodes have no parent, so their siblings are the root's children.
    QTreeWidgetItem *parent = pNode->parent() ? pNode->parent() : invisibleRootItem();
    parent->sortChildren(0, Qt::AscendingOrder);
}

bool TVideoTagTreeView::CanDrop(QTreeWidgetItem *pTarget) const
{
    QTreeWidgetItem *selected = Selected();
    // No selection, a dragged team, no target or a tag as target each refuse the drop.
    if (!selected || !pTarget || AsTeamNode(selected) || AsVideoTagNode(pTarget))
        return false;
    // A node cannot go below itself or below one of its descendants.
    for (QTreeWidgetItem *node = pTarget; node; node = node->parent())
        if (node == selected)
            return false;
    return true;
}

TVideoTagTreeView::TSortBatch::TSortBatch(TVideoTagTreeView &pTree) : FTree(pTree)
{
    // Batches nest; only the destructor of the outermost one sorts.
    ++FTree.FSortBatchLevel;
}

TVideoTagTreeView::TSortBatch::~TSortBatch()
{
    if (--FTree.FSortBatchLevel == 0)
        FTree.SortUnsortedParents();
}

void TVideoTagTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Anything else keeps the base class's handling.
    if (event->button() == Qt::LeftButton && OnDblClick && AsVideoTagNode(Selected())) {
        OnDblClick();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void TVideoTagTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // The base call runs first for the drop indicator; its accept or ignore is then overridden
    // here.
    QTreeWidget::dragMoveEvent(event);
    if (!CanDrop(itemAt(event->position().toPoint()))) {
        event->ignore();
        return;
    }
    // Ctrl copies, any other modifier moves.
    event->setDropAction(event->modifiers().testFlag(Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void TVideoTagTreeView::dropEvent(QDropEvent *event)
{
    // Without a handler the drop is still accepted and nothing changes.
    if (OnDragDrop)
        OnDragDrop(event->position().toPoint(), event->modifiers());
    // The nodes were moved here already; a move reported back would make the
    // drag source remove them once more.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TVideoTagTreeView::evItemChanged(QTreeWidgetItem *pItem)
{
    // A renamed category takes its place among its siblings.
    if (AsCategoryNode(pItem) && FSortBatchLevel == 0)
        SortSiblings(pItem);
}
