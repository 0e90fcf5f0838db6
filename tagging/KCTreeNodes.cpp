/*
 * Implements the three kinds of tag-tree node on top of QTreeWidgetItem and tells them apart by
 * item type, so the As* helpers can cast with static_cast. Sibling order comes from operator<,
 * which ranks by kind first and then compares captions for categories or video positions for tags;
 * sortChildren and the view's insertion code rely on it. Icons are not stored per node: data()
 * picks an index into the owning tree's image list on each request. Paths are built by walking up
 * the parents and joining captions with the backslash delimiter, which TreePathWords splits again.
 */
#include "KCTreeNodes.h"

#include "KCClasses.h"
#include "KCTreeView.h"
#include "RWImageList.h"
#include "RWUtils.h"

namespace {

// The one separator of category paths: JoinTreePath joins with it and TreePathWords splits on it,
// so the two stay in step.
const QString PathDelimiter = QStringLiteral("\\");

// Teams keep their place before the rest; categories come before tags.
int SortRank(int pKind)
{
    // Every type other than team and category gets rank 2, tags included.
    switch (pKind) {
    case nkTeam:
        return 0;
    case nkCategory:
        return 1;
    default:
        return 2;
    }
}

} // namespace

QStringList TreeImageNames()
{
    return {QStringLiteral("system-users"), QStringLiteral("bookmark-new"), QStringLiteral("folder")};
}

TKCTreeNode::TKCTreeNode(TKCNodeKind pKind) : QTreeWidgetItem(pKind)
{
}

// Top-level items report no parent in QTreeWidget, so the invisible root is never counted; a
// category below a category below a team gives 2.
int TKCTreeNode::Level() const
{
    int level = 0;
    for (const QTreeWidgetItem *node = parent(); node; node = node->parent())
        ++level;
    return level;
}

void TKCTreeNode::RestoreSavedState()
{
    setExpanded(FSavedExpandedState);
}

// Example: a category and a tag among siblings have ranks 1 and 2, so the category sorts first
// whatever the captions say.
bool TKCTreeNode::operator<(const QTreeWidgetItem &other) const
{
    const int rank = SortRank(type());
    const int otherRank = SortRank(other.type());
    if (rank != otherRank)
        return rank < otherRank;
    switch (type()) {
    case nkCategory:
        // Equal captions must compare equal, or the sort is undefined.
        return QString::compare(text(0), other.text(0), Qt::CaseSensitive) < 0;
    // The cast of other depends on equal rank; rank 2 means a tag only while the tree holds no
    // item types outside the three kinds.
    case nkVideoTag:
        return static_cast<const TVideoTagTreeNode *>(this)->VideoPosition()
               < static_cast<const TVideoTagTreeNode &>(other).VideoPosition();
    // Two teams land here and neither is less than the other.
    default:
        return false;
    }
}

// Only the decoration of column 0 is answered here; every other role and column falls back to the
// values stored in the item.
QVariant TKCTreeNode::data(int column, int role) const
{
    if (role != Qt::DecorationRole || column != 0)
        return QTreeWidgetItem::data(column, role);
    // Anything that is neither team nor tag, categories included, gets the category image.
    const int index = type() == nkTeam       ? TeamImageIndex
                      : type() == nkVideoTag ? VideoTagImageIndex
                                             : CategoryImageIndex;
    // Nodes of this kind live only in the tag tree.
    const auto *tree = static_cast<const TVideoTagTreeView *>(treeWidget());
    // No icon while the node is in no tree or the tree has no image list yet.
    if (index < 0 || !tree || !tree->Images())
        return QVariant();
    return tree->Images()->Icon(index);
}

// CanDrop also refuses a team as the dragged node.
TTeamTreeNode::TTeamTreeNode(const QVariant &pIDTeam) : TKCTreeNode(nkTeam), FIDTeam(pIDTeam)
{
    setFlags(flags() & ~Qt::ItemIsDragEnabled);
}

// Renaming in place fires itemChanged, after which the view re-sorts the category among its
// siblings.
TCategoryTreeNode::TCategoryTreeNode(const QVariant &pID) : TKCTreeNode(nkCategory), FID(pID)
{
    setFlags(flags() | Qt::ItemIsEditable);
}

QString TCategoryTreeNode::GetTreePath() const
{
    const TCategoryTreeNode *parentCategory = AsCategoryNode(parent());
    // Recursion stops at the first ancestor that is not a category (the team), so the team's
    // caption is never part of the path; categories A > B give A\B.
    return parentCategory ? JoinTreePath(parentCategory->GetTreePath(), Caption()) : Caption().trimmed();
}

TVideoTagTreeNode::TVideoTagTreeNode(TVideoTag *pVideoTag) : TKCTreeNode(nkVideoTag)
{
    // A tag never takes children.
    setFlags(flags() & ~Qt::ItemIsDropEnabled);
    SetVideoTag(pVideoTag);
}

// The times are copied so that Position and the others still answer after the tag is cleared,
// while VideoPosition reads the live tag whenever one is set.
void TVideoTagTreeNode::SetVideoTag(TVideoTag *pVideoTag)
{
    FVideoTag = pVideoTag;
    if (!pVideoTag) {
        FPosition = -1;
        FKickclock = -1;
        FPeriod = 0;
        FPeriodTime = -1;
        // Without a tag the old caption stays and no change is signalled.
        return;
    }
    FPosition = pVideoTag->Position();
    FKickclock = pVideoTag->Kickclock();
    FPeriod = pVideoTag->Period();
    FPeriodTime = pVideoTag->PeriodTime();
    FCaption = pVideoTag->AsString();
    // Needed because data() reads FCaption, which the item does not track; the view re-reads and
    // repaints only on this signal.
    emitDataChanged();
}

QVariant TVideoTagTreeNode::data(int column, int role) const
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return FCaption;
    return TKCTreeNode::data(column, role);
}

int TVideoTagTreeNode::VideoPosition() const
{
    return FVideoTag ? FVideoTag->GetVideoPosition() : FPosition;
}

QString TVideoTagTreeNode::GetTreePath() const
{
    QString path;
    // The top-level ancestor is the team and stays out of the path.
    for (const QTreeWidgetItem *node = parent(); node && node->parent(); node = node->parent())
        path = JoinTreePath(node->text(0), path);
    return path;
}

TKCTreeNode *AsKCNode(QTreeWidgetItem *pItem)
{
    // Relies on the three kinds being consecutive type numbers from nkTeam to nkVideoTag.
    return pItem && pItem->type() >= nkTeam && pItem->type() <= nkVideoTag ? static_cast<TKCTreeNode *>(pItem)
                                                                           : nullptr;
}

TTeamTreeNode *AsTeamNode(QTreeWidgetItem *pItem)
{
    return pItem && pItem->type() == nkTeam ? static_cast<TTeamTreeNode *>(pItem) : nullptr;
}

TCategoryTreeNode *AsCategoryNode(QTreeWidgetItem *pItem)
{
    return pItem && pItem->type() == nkCategory ? static_cast<TCategoryTreeNode *>(pItem) : nullptr;
}

TVideoTagTreeNode *AsVideoTagNode(QTreeWidgetItem *pItem)
{
    return pItem && pItem->type() == nkVideoTag ? static_cast<TVideoTagTreeNode *>(pItem) : nullptr;
}

QString JoinTreePath(const QString &pHead, const QString &pTail)
{
    return JoinNonEmpty(pHead, pTail, PathDelimiter);
}

QStringList TreePathWords(const QString &pPath)
{
    QStringList words;
    for (const QString &part : pPath.split(PathDelimiter))
        if (!IsBlank(part))
            words << part.trimmed();
    return words;
}
