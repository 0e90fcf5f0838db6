#pragma once

#include "KCClasses.h"
#include "KCTreeView.h"

#include "TestSupport.h"

#include <QStringList>
#include <QTreeWidgetItem>

// What a node shows in a test: a category or team its caption, a tag its situation.
inline QString NodeLabel(const QTreeWidgetItem *pNode)
{
    if (pNode->type() == nkVideoTag)
        return static_cast<const TVideoTagTreeNode *>(pNode)->VideoTag()->Situation();
    return pNode->text(0);
}

inline QStringList ChildLabels(const QTreeWidgetItem *pParent)
{
    QStringList labels;
    for (int i = 0; i < pParent->childCount(); ++i)
        labels << NodeLabel(pParent->child(i));
    return labels;
}

// The labels from the top level down to the node, joined with "/".
inline QString NodePath(const QTreeWidgetItem *pNode)
{
    QStringList labels;
    for (; pNode; pNode = pNode->parent())
        labels.prepend(NodeLabel(pNode));
    return labels.join('/');
}

// A match of "Heim" (team 1) against "Gast" (team 2) with its tag list.
struct TTwoTeamMatch
{
    TTwoTeamMatch()
    {
        Match.SetHomeTeam("Heim");
        Match.SetIDHomeTeam(1);
        Match.SetGuestTeam("Gast");
        Match.SetIDGuestTeam(2);
    }
    TVideoTag *Tag(int pPosition, const QString &pSituation, const QVariant &pIDTeam = QVariant(),
                   const QVariant &pIDTreeNode = QVariant())
    {
        return Tags.AddPosition(pPosition, pSituation, QString(), pIDTeam, pIDTreeNode);
    }

    TMatch Match;
    TVideoTagList Tags{&Match};
};
