#pragma once

// What the match handler needs of the user interface. The handler lives below the
// widgets; the main window implements these over the real dialogs and the tag view.

#include <QString>
#include <QVariant>

class TMatch;
class TVideoTag;
class TVideoTagList;

class IMatchDialogs
{
public:
    virtual ~IMatchDialogs() = default;

    // The edit-match dialog: cleared, then filled from vMatch unless pNewMatch; the two
    // team fields are locked when pLockTeams. On OK the dialog's values go into vMatch
    // and the answer is true; on Cancel vMatch is left alone.
    virtual bool EditMatch(TMatch &vMatch, bool pNewMatch, bool pLockTeams, const QString &pVideoFilter) = 0;
    // The open-match dialog; on OK the key of the chosen match.
    virtual bool ChooseMatch(QVariant &vMatchID) = 0;
};

// The tag tree of the open match, as far as storing the match needs it.
class IMatchTagView
{
public:
    virtual ~IMatchTagView() = default;

    // Stores the tree's categories of the open match; database errors pass on as
    // exceptions. False when there is nothing to store them for.
    virtual bool SaveMatchNodes() = 0;
    // Writes each tag's place in the tree (team, category) back into the tag.
    virtual void UpdateTags(TVideoTagList &pTags) = 0;
    // The store that SaveMatchNodes took part in was rolled back: the keys it gave to
    // new categories name no rows and are taken back.
    virtual void StoreRolledBack() = 0;
    // The captions of the categories the tag hangs under, below its team, joined by
    // "\"; empty when the tree holds no node for the tag.
    virtual QString TagTreePath(const TVideoTag &) const { return QString(); }
};
