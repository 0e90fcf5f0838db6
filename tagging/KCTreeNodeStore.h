#pragma once

// The categories of a match's tag tree in table TreeNodes: one row per category,
// linked to its parent category and its team.

#include <QVariant>

class TVideoTagTreeView;

// Adds the stored categories of the match below their parents with their saved
// expansion states; rows whose parent is missing are skipped. Database errors
// pass on as EDatabaseError.
void LoadMatchNodes(TVideoTagTreeView &pTree, const QVariant &pIDMatch);

// Makes TreeNodes hold exactly the tree's categories for the match, parents
// before children; new categories receive their keys. Runs inside the caller's
// transaction when there is one, else in its own. False without database or
// match. A database error passes on as EDatabaseError after the categories got
// their old keys back; nothing is written then.
bool SaveMatchNodes(TVideoTagTreeView &pTree, const QVariant &pIDMatch);
