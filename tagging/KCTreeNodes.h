#pragma once

// The three kinds of node of the tag tree: teams at the top, categories nested
// below them, and one node per video tag.

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVariant>

class TVideoTag;

enum TKCNodeKind : int {
    nkTeam = QTreeWidgetItem::UserType + 1,
    nkCategory,
    nkVideoTag,
};

// Image indexes of the tree's image list.
inline constexpr int TeamImageIndex = 0;
inline constexpr int VideoTagImageIndex = 1;
inline constexpr int CategoryImageIndex = 2;
// The theme names of the tree's images, at the indexes above.
QStringList TreeImageNames();

class TKCTreeNode : public QTreeWidgetItem
{
public:
    explicit TKCTreeNode(TKCNodeKind pKind);

    bool SavedExpandedState() const { return FSavedExpandedState; }
    void SetSavedExpandedState(bool pValue) { FSavedExpandedState = pValue; }
    // The number of ancestors: 0 for a team, 1 for a category directly below it.
    int Level() const;
    void RestoreSavedState();

    QString Caption() const { return text(0); }
    void SetCaption(const QString &pCaption) { setText(0, pCaption); }

    // The order of siblings: teams keep their order, categories before tags,
    // categories by caption (ordinal, case-sensitive), tags by video position.
    bool operator<(const QTreeWidgetItem &other) const override;
    // The image comes from the tree's image list by the kind of node, so a big
    // tree keeps no icon per node.
    QVariant data(int column, int role) const override;

private:
    bool FSavedExpandedState = true;
};

class TTeamTreeNode : public TKCTreeNode
{
public:
    explicit TTeamTreeNode(const QVariant &pIDTeam);
    const QVariant &IDTeam() const { return FIDTeam; }

private:
    QVariant FIDTeam;
};

class TCategoryTreeNode : public TKCTreeNode
{
public:
    explicit TCategoryTreeNode(const QVariant &pID);
    const QVariant &ID() const { return FID; }
    void SetID(const QVariant &pID) { FID = pID; }
    // Own caption below the path of the parent category, joined with "\".
    QString GetTreePath() const;

private:
    QVariant FID;
};

class TVideoTagTreeNode : public TKCTreeNode
{
public:
    explicit TVideoTagTreeNode(TVideoTag *pVideoTag);

    TVideoTag *VideoTag() const { return FVideoTag; }
    // Takes the tag's caption and copies its times; without a tag the copies reset.
    void SetVideoTag(TVideoTag *pVideoTag);
    int Position() const { return FPosition; }
    int Kickclock() const { return FKickclock; }
    int Period() const { return FPeriod; }
    int Periodtime() const { return FPeriodTime; }
    int VideoPosition() const;
    // The captions of the ancestors below the team, top down, joined with "\".
    QString GetTreePath() const;
    // The caption is kept here rather than in the item's role values: ten thousand
    // tags then cost fewer allocations to build and to free.
    QVariant data(int column, int role) const override;

private:
    QString FCaption;
    TVideoTag *FVideoTag = nullptr; // not owned
    int FPosition = -1;
    int FKickclock = -1;
    int FPeriod = 0;
    int FPeriodTime = -1;
};

// Typed views of a tree item; nullptr for another kind or no item.
TKCTreeNode *AsKCNode(QTreeWidgetItem *pItem);
TTeamTreeNode *AsTeamNode(QTreeWidgetItem *pItem);
TCategoryTreeNode *AsCategoryNode(QTreeWidgetItem *pItem);
TVideoTagTreeNode *AsVideoTagNode(QTreeWidgetItem *pItem);

// Joins the trimmed words of a path with "\", leaving out empty ones.
QString JoinTreePath(const QString &pHead, const QString &pTail);
// The non-empty words of a "\" path, trimmed.
QStringList TreePathWords(const QString &pPath);
