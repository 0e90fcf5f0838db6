#pragma once

#include "KCMatchInterfaces.h"

#include <QList>
#include <QPair>
#include <QVariant>

class TCategoryTreeNode;
class TVideoTagView;

// The match handler's way to the tag view: the view stores its categories, and when
// the store is rolled back afterwards the categories get their old keys back.
class TMatchTagViewLink : public IMatchTagView
{
public:
    explicit TMatchTagViewLink(TVideoTagView &pView);

    bool SaveMatchNodes() override;
    void UpdateTags(TVideoTagList &pTags) override;
    void StoreRolledBack() override;
    QString TagTreePath(const TVideoTag &pVideoTag) const override;

private:
    TVideoTagView &FView;
    QList<QPair<TCategoryTreeNode *, QVariant>> FKeysBefore; // of the running store
};
