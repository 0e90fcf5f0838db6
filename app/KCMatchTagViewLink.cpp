#include "KCMatchTagViewLink.h"

#include "KCTreeNodes.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"

TMatchTagViewLink::TMatchTagViewLink(TVideoTagView &pView) : FView(pView)
{
}

bool TMatchTagViewLink::SaveMatchNodes()
{
    FKeysBefore.clear();
    if (TVideoTagTreeView *tree = FView.TreeView())
        for (TCategoryTreeNode *category : tree->CategoryNodes())
            FKeysBefore.append({category, category->ID()});
    return FView.SaveMatchNodes();
}

void TMatchTagViewLink::UpdateTags(TVideoTagList &pTags)
{
    FView.UpdateTags(pTags);
}

// Called before control returns to the user, so the tree still holds these nodes.
void TMatchTagViewLink::StoreRolledBack()
{
    for (const auto &[category, key] : FKeysBefore)
        category->SetID(key);
    FKeysBefore.clear();
    // The tags got their places back as well, so they take them anew next time.
    if (TVideoTagTreeView *tree = FView.TreeView())
        tree->SetTagPlacesChanged(true);
}

QString TMatchTagViewLink::TagTreePath(const TVideoTag &pVideoTag) const
{
    const TVideoTagTreeView *tree = FView.TreeView();
    const TVideoTagTreeNode *node = tree ? tree->FindVideoTag(&pVideoTag) : nullptr;
    return node ? node->GetTreePath() : QString();
}
