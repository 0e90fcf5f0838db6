/*
 * Builds the tag panel: its own image list, six actions shared by panel shortcuts and a context
 * menu, and a TVideoTagTreeView whose signals, callbacks and viewport event filter drive the
 * panel. Commands act on the tree's selected node. Tag changes go out through the On... handlers,
 * while categories are added, renamed, moved and deleted in the tree directly. Moves and category
 * deletions set the tree's TagPlacesChanged flag, which UpdateTags reads to copy team and category
 * into the tags before clearing it. UpdateActions must follow every change of selection or
 * content, so the menu entries match the selected node's kind.
 */
#include "KCVideoTagView.h"

#include "KCClasses.h"
#include "KCTreeNodeStore.h"
#include "KCTreeNodes.h"
#include "KCTreeView.h"
#include "RWImageList.h"
#include "RWMessages.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int ImageSize = 16;

// Two identifiers name the same match, or both none.
bool SameMatchID(const QVariant &a, const QVariant &b)
{
    // A null a matches only a null b; otherwise SameKey decides. SetMatch therefore returns early
    // for the current ID, or for null after null, even when pMatch differs.
    return a.isNull() ? b.isNull() : SameKey(a, b);
}

} // namespace

// The image list is built in the initializer because CreateTreeView hands it to the tree.
// UpdateActions then runs once on the empty tree, so every entry starts in its no-selection state.
TVideoTagView::TVideoTagView(QWidget *pParent)
    : QWidget(pParent), FOwnImages(std::make_unique<TImageList>(ImageSize, TreeImageNames()))
{
    setObjectName(QStringLiteral("VideoTagView"));
    // The actions must exist before the tree, because the tree's selection signal is connected to
    // UpdateActions, which dereferences every action.
    CreateActions();
    CreateTreeView();
    UpdateActions();
}

TVideoTagView::~TVideoTagView() = default;

// Each action is added to the panel, so with WidgetWithChildrenShortcut its shortcut fires only
// while focus is in the panel or its tree. A trigger goes through evAction, which also refreshes
// the actions.
QAction *TVideoTagView::AddAction(const char *pName, const QString &pCaption, const QKeySequence &pShortcut)
{
    auto *action = new QAction(pCaption, this);
    action->setObjectName(QLatin1String(pName));
    action->setShortcut(pShortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The lambda captures the action, so evAction can tell the six actions apart with a single
    // slot.
    connect(action, &QAction::triggered, this, [this, action] { evAction(action); });
    addAction(action);
    return action;
}

void TVideoTagView::CreateActions()
{
    // An empty key sequence means no shortcut; only Delete (Ctrl+Del) and Rename (F2) have one.
    FActAddCategory = AddAction("actAddCategory", QStringLiteral("Neue Kategorie"), {});
    FActEdit = AddAction("actEdit", QStringLiteral("Bearbeiten"), {});
    FActDelete = AddAction("actDelete", QStringLiteral("Löschen"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    FActPlay = AddAction("actPlay", QStringLiteral("Wiedergabe"), {});
    FActQuickAdd = AddAction("actQuickAdd", QStringLiteral("Markierung hinzufügen"), {});
    FActRename = AddAction("actRename", QStringLiteral("Umbenennen"), QKeySequence(Qt::Key_F2));

    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("pmTree"));
    FPopup->addAction(FActPlay);
    FPopup->addSeparator();
    FPopup->addAction(FActAddCategory);
    FPopup->addAction(FActEdit);
    FPopup->addAction(FActDelete);
    FPopup->addAction(FActRename);
    FPopup->addSeparator();
    FPopup->addAction(FActQuickAdd);
}

void TVideoTagView::CreateTreeView()
{
    auto *layout = new QVBoxLayout(this);
    // With zero margins the tree fills the whole panel.
    layout->setContentsMargins(0, 0, 0, 0);
    FTreeView = new TVideoTagTreeView(this);
    FTreeView->setObjectName(QStringLiteral("TreeView"));
    FTreeView->setIndentation(15);
    // These are the panel's own images until SetImages hands in another list.
    FTreeView->SetImages(FOwnImages.get());
    // With CustomContextMenu the tree shows no menu itself. It emits the click position in
    // viewport coordinates, and evTreeContextPopup maps that position to global coordinates.
    FTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(FTreeView);
    connect(FTreeView, &QWidget::customContextMenuRequested, this, &TVideoTagView::evTreeContextPopup);
    connect(FTreeView, &QTreeWidget::itemSelectionChanged, this, &TVideoTagView::UpdateActions);
    FTreeView->OnDblClick = [this] { PlaySelected(); };
    FTreeView->OnDragDrop = [this](const QPoint &pPos, Qt::KeyboardModifiers pModifiers) {
        evTreeDragDrop(pPos, pModifiers);
    };
    // Mouse presses reach the viewport, not the tree widget, so the middle-button filter watches
    // the viewport.
    FTreeView->viewport()->installEventFilter(this);
}

const TImageList *TVideoTagView::Images() const
{
    return FTreeView->Images();
}

void TVideoTagView::SetImages(const TImageList *pImages)
{
    // A null list falls back to the panel's own images, so the tree never gets a null list.
    FTreeView->SetImages(pImages ? pImages : FOwnImages.get());
}

QVariant TVideoTagView::SelectedTeam() const
{
    return FTreeView->SelectedTeam();
}

void TVideoTagView::SetMatch(TMatch *pMatch, const QVariant &pIDMatch)
{
    // Only the ID decides. Passing another TMatch with the same ID changes nothing, and FMatch
    // keeps the old pointer.
    if (SameMatchID(pIDMatch, FIDMatch))
        return;
    FMatch = pMatch;
    FIDMatch = pIDMatch;
    FTreeView->ClearTeams();
    // Teams are added only when there is both a match and an ID. LoadMatchNodes runs in every
    // case, with FIDMatch possibly null.
    if (pMatch && !pIDMatch.isNull()) {
        FTreeView->AddTeam(pMatch->HomeTeam(), pMatch->IDHomeTeam().toString());
        FTreeView->AddTeam(pMatch->GuestTeam(), pMatch->IDGuestTeam().toString());
    }
    LoadMatchNodes();
}

void TVideoTagView::LoadMatchNodes()
{
    ::LoadMatchNodes(*FTreeView, FIDMatch);
}

void TVideoTagView::Reload(TVideoTagList *pVideoTags, bool pRestoreSavedStates)
{
    FTreeView->ClearVideoTags();
    if (pVideoTags) {
        // Sorts the caller's list in place, using FMatch, before its tags become nodes.
        pVideoTags->Sort(FMatch);
        FTreeView->AddItems(*pVideoTags);
    }
    if (pRestoreSavedStates)
        FTreeView->RestoreSavedStates();
    else
        FTreeView->ExpandAll();
    // The old selection may have gone with the cleared nodes.
    UpdateActions();
}

TVideoTagTreeNode *TVideoTagView::Add(TVideoTag *pVideoTag, QTreeWidgetItem *pParent)
{
    TVideoTagTreeNode *node = FTreeView->AddItem(pVideoTag, pParent);
    // A null node leaves the current item unchanged.
    if (node)
        FTreeView->setCurrentItem(node);
    return node;
}

bool TVideoTagView::Delete(TVideoTag *pVideoTag)
{
    const bool deleted = FTreeView->Delete(pVideoTag);
    // The deleted tag may have been the selected node.
    UpdateActions();
    return deleted;
}

void TVideoTagView::Update(TVideoTag *pVideoTag)
{
    FTreeView->Update(pVideoTag);
}

bool TVideoTagView::SaveMatchNodes()
{
    return ::SaveMatchNodes(*FTreeView, FIDMatch);
}

void TVideoTagView::UpdateTags(TVideoTagList &pVideoTags)
{
    // When no node left its tag's place, every tag is already consistent and the loop is skipped.
    if (!FTreeView->TagPlacesChanged())
        return;
    // The tag-to-node map is built once, so each lookup in the loop is a hash lookup.
    const QHash<const TVideoTag *, TVideoTagTreeNode *> nodes = FTreeView->VideoTagNodes();
    for (int i = 0; i < pVideoTags.Count(); ++i) {
        TVideoTag *tag = pVideoTags.Items(i);
        TVideoTagTreeNode *node = nodes.value(tag);
        if (!node)
            continue;
        // The team is taken for every tag that has a node. The category depends on the parent's
        // kind: a category parent gives its ID, a team parent gives none, and any other parent
        // keeps the stored ID.
        tag->SetIDTeam(FTreeView->GetTeam(node));
        if (const TCategoryTreeNode *category = AsCategoryNode(node->parent()))
            tag->SetIDTreeNode(category->ID());
        else if (AsTeamNode(node->parent()))
            tag->SetIDTreeNode(QVariant());
    }
    // The flag is cleared only after all tags are updated, so a second call does nothing until the
    // next move.
    FTreeView->SetTagPlacesChanged(false);
}

void TVideoTagView::PlaySelected()
{
    TVideoTagTreeNode *node = AsVideoTagNode(FTreeView->Selected());
    // Only a tag node can be played; categories, teams, an empty selection and a missing handler
    // do nothing.
    if (node && OnPlay)
        OnPlay(this, node);
}

void TVideoTagView::EditSelected()
{
    TVideoTagTreeNode *node = AsVideoTagNode(FTreeView->Selected());
    if (node && OnEdit)
        OnEdit(this, node->VideoTag());
}

void TVideoTagView::DeleteSelected()
{
    // Without OnDelete, categories are not deleted either, although they would not need the
    // handler.
    if (!OnDelete)
        return;
    QTreeWidgetItem *selected = FTreeView->Selected();
    if (TVideoTagTreeNode *node = AsVideoTagNode(selected))
        OnDelete(this, node->VideoTag());
    else if (TCategoryTreeNode *category = AsCategoryNode(selected))
        DeleteCategory(category);
}

// What a category still holds goes to its parent, once the user agrees.
void TVideoTagView::DeleteCategory(TCategoryTreeNode *pCategory)
{
    QTreeWidgetItem *parent = pCategory->parent();
    // An empty category is deleted without a question.
    if (pCategory->childCount() > 0) {
        // A top-level category with entries has no parent to take them, so deletion is refused
        // with a message.
        if (!parent) {
            ShowInfo(QStringLiteral("Die Kategorie \"%1\" kann nicht gelöscht werden: sie enthält noch Einträge und "
                                    "gehört zu keinem Team, das sie aufnehmen könnte")
                         .arg(pCategory->text(0)));
            return;
        }
        // For example, a category "Ecken" with 3 entries under team "Heim" asks whether to delete
        // it and move the 3 entries to "Heim".
        if (!AskYesNo(QStringLiteral("Die Kategorie \"%1\" enthält noch %2 Einträge. Löschen und die Einträge nach "
                                     "\"%3\" verschieben?")
                          .arg(pCategory->text(0))
                          .arg(pCategory->childCount())
                          .arg(parent->text(0))))
            return;
        // Re-parenting loses the expanded state of the moved groups. It is recorded before the
        // move and restored afterwards.
        QList<QTreeWidgetItem *> expanded;
        FTreeView->WalkGroups(pCategory, [&expanded](QTreeWidgetItem *pGroup) {
            if (pGroup->isExpanded())
                expanded << pGroup;
            return false;
        });
        const QList<QTreeWidgetItem *> children = pCategory->takeChildren();
        parent->addChildren(children);
        for (QTreeWidgetItem *group : std::as_const(expanded))
            group->setExpanded(true);
        // The category had children, so the list is not empty. Sorting from the first moved child
        // orders it among its new siblings.
        FTreeView->SortSiblings(children.constFirst());
        // The tags now lie in the parent: their stored place follows on the next store.
        FTreeView->SetTagPlacesChanged(true);
    }
    // The parent becomes current before the delete, so the selection never points at a freed item.
    // For an empty top-level category the parent is null.
    FTreeView->setCurrentItem(parent);
    // Deleting a QTreeWidgetItem also removes it from its parent.
    delete pCategory;
}

void TVideoTagView::RenameSelected()
{
    // Only category captions can be edited in place.
    if (TCategoryTreeNode *category = AsCategoryNode(FTreeView->Selected()))
        FTreeView->editItem(category);
}

void TVideoTagView::AddCategoryToSelected()
{
    QTreeWidgetItem *selected = FTreeView->Selected();
    // New categories go only under a team or another category, never under a tag.
    if (AsTeamNode(selected) || AsCategoryNode(selected))
        FTreeView->AddCategory(selected, QStringLiteral("Neue Kategorie"), QVariant(), true);
}

void TVideoTagView::QuickAdd(QTreeWidgetItem *pNode)
{
    if (!OnQuickAdd)
        return;
    // A tag node is replaced by its parent, so the quick tag lands beside it.
    if (AsVideoTagNode(pNode))
        pNode = pNode->parent();
    const QVariant team = FTreeView->GetTeam(pNode);
    // A node without a team, or no node at all, gets no quick tag.
    if (pNode && !team.isNull())
        OnQuickAdd(this, pNode, team);
}

// Enabled and visible are set separately. A category shows Delete, Rename, New Category and Quick
// Add. A tag shows Edit, Delete and, in a non-empty tree, Play. A team shows only New Category.
void TVideoTagView::UpdateActions()
{
    QTreeWidgetItem *selected = FTreeView->Selected();
    const bool one = selected != nullptr;
    const bool hasNodes = FTreeView->topLevelItemCount() > 0;
    const bool isTag = AsVideoTagNode(selected);
    const bool isCategory = AsCategoryNode(selected);
    const bool isTeam = AsTeamNode(selected);
    FActPlay->setEnabled(hasNodes && one);
    FActPlay->setVisible(hasNodes && isTag);
    FActEdit->setEnabled(one);
    FActEdit->setVisible(isTag);
    FActDelete->setEnabled(one);
    FActDelete->setVisible(isTag || isCategory);
    FActRename->setEnabled(true);
    FActRename->setVisible(isCategory);
    FActAddCategory->setEnabled(true);
    FActAddCategory->setVisible(isTeam || isCategory);
    // The menu offers Quick Add only on categories, although a middle click also reaches QuickAdd
    // from tags and teams.
    FActQuickAdd->setEnabled(isCategory);
    FActQuickAdd->setVisible(isCategory);
}

void TVideoTagView::evAction(QAction *pAction)
{
    if (pAction == FActPlay)
        PlaySelected();
    else if (pAction == FActEdit)
        EditSelected();
    else if (pAction == FActDelete)
        DeleteSelected();
    else if (pAction == FActRename)
        RenameSelected();
    else if (pAction == FActAddCategory)
        AddCategoryToSelected();
    else if (pAction == FActQuickAdd)
        QuickAdd(FTreeView->Selected());
    // Any command may change the tree or the selection, so the actions are refreshed after each
    // one.
    UpdateActions();
}

void TVideoTagView::evTreeContextPopup(const QPoint &pPos)
{
    QTreeWidgetItem *node = FTreeView->itemAt(pPos);
    // Right-clicking an item selects it first, so the menu's commands act on the clicked node.
    if (node)
        FTreeView->setCurrentItem(node);
    else
        FTreeView->clearSelection();
    UpdateActions();
    // The menu opens without blocking, so UpdateActions has to run before it opens.
    FPopup->popup(FTreeView->viewport()->mapToGlobal(pPos));
}

bool TVideoTagView::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == FTreeView->viewport() && pEvent->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(pEvent);
        if (mouse->button() == Qt::MiddleButton)
            QuickAdd(FTreeView->itemAt(mouse->position().toPoint()));
    }
    // The press is passed on, so the tree still handles it.
    return QWidget::eventFilter(pWatched, pEvent);
}

void TVideoTagView::evTreeDragDrop(const QPoint &pPos, Qt::KeyboardModifiers pModifiers)
{
    QTreeWidgetItem *selected = FTreeView->Selected();
    QTreeWidgetItem *target = FTreeView->itemAt(pPos);
    // A target that CanDrop refuses stops the drop before anything changes.
    if (!FTreeView->CanDrop(target))
        return;
    // A Ctrl drop of a tag never moves the node. Without OnCopyItem it does nothing at all.
    if (pModifiers.testFlag(Qt::ControlModifier) && AsVideoTagNode(selected)) {
        if (OnCopyItem)
            OnCopyItem(AsVideoTagNode(selected)->VideoTag(), target);
        return;
    }
    // Left of the item's icon lies its indent: the node goes before the item there.
    const bool onIndent = pPos.x() < FTreeView->visualItemRect(target).left();
    MoveNode(selected, target, onIndent);
    // Only moved tags are reported; tags inside a moved category rely on TagPlacesChanged and
    // UpdateTags.
    if (TVideoTagTreeNode *tag = AsVideoTagNode(selected); tag && OnMove)
        OnMove(this, tag);
    // The target is expanded so the moved node stays visible; in the insert-before case the target
    // is expanded as well.
    target->setExpanded(true);
    FTreeView->SortSiblings(selected);
    UpdateActions();
}

void TVideoTagView::MoveNode(QTreeWidgetItem *pNode, QTreeWidgetItem *pTarget, bool pInsertBefore)
{
    // Taking a node out of the tree forgets which of its nodes were expanded.
    QList<QTreeWidgetItem *> expanded;
    const auto rememberExpanded = [&expanded](QTreeWidgetItem *pGroup) {
        if (pGroup->isExpanded())
            expanded << pGroup;
        return false;
    };
    // The moved node's own state is recorded as well as that of its groups.
    rememberExpanded(pNode);
    FTreeView->WalkGroups(pNode, rememberExpanded);
    // Top-level items belong to the invisible root, so taking one out goes through the root item.
    QTreeWidgetItem *oldParent = pNode->parent() ? pNode->parent() : FTreeView->invisibleRootItem();
    oldParent->takeChild(oldParent->indexOfChild(pNode));
    if (pInsertBefore) {
        QTreeWidgetItem *newParent = pTarget->parent() ? pTarget->parent() : FTreeView->invisibleRootItem();
        // The target's index is read after the removal. If the node sat at 1 and the target at 3
        // under the same parent, the target is now at 2, and inserting at 2 puts the node directly
        // before it.
        newParent->insertChild(newParent->indexOfChild(pTarget), pNode);
    } else {
        pTarget->addChild(pNode);
    }
    for (QTreeWidgetItem *group : expanded)
        group->setExpanded(true);
    FTreeView->setCurrentItem(pNode);
    // A moved category takes its tags along, maybe to another team.
    FTreeView->SetTagPlacesChanged(true);
}
