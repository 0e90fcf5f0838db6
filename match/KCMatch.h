#pragma once

// The one match open in the main window with its tags: created, opened, edited,
// stored and closed here, between the user's dialogs and the database.

#include "KCClasses.h"
#include "KCMatchInterfaces.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TRWDatasourceHi;

class TMatchHandler
{
public:
    // The dialogs are not owned; without them NewMatch, LoadMatch and EditMatch answer false.
    explicit TMatchHandler(IMatchDialogs *pDialogs = nullptr);
    ~TMatchHandler();
    TMatchHandler(const TMatchHandler &) = delete;
    TMatchHandler &operator=(const TMatchHandler &) = delete;

    // The new match is stored at once; the previous one is closed after the dialog
    // was confirmed. False when it cannot be closed or the new one cannot be stored.
    bool NewMatch();
    // Closes the open match, then lets the user choose a stored one. True on OK, also
    // when the chosen match is gone meanwhile (no match is open then).
    bool LoadMatch();
    // Changes the open match in memory only.
    bool EditMatch();
    // Stores the match record with its teams in one transaction.
    bool SaveMatch();
    // Stores the match record, the tree's categories, the tags' places in the tree and
    // the tags in one transaction, then empties the match. When storing fails the user
    // is told, the match stays open with every change and the answer is false.
    bool CloseMatch();
    // Empties the open match without storing it.
    void DiscardMatch();
    // Removes and frees one tag of the open match; its tree entry is the caller's.
    bool DeleteTag(TVideoTag *pVideoTag);

    // Video position for the times of a tag: a period time counts from its period's
    // start, a match time from the start of period 1, else the position itself.
    int CalcRelativePosition(int pPosition, int pKickclock, int pPeriodTime, int pPeriod) const;

    // A match with a key is open.
    bool Active() const;
    // The full path of the open match's video; empty without one.
    QString CurrentFileName() const;
    // "Home - Guest date"; empty without an open match.
    QString CurrentMatchTitle() const;
    // The video file name differs from the stored one (trimmed; file names on Linux
    // are case-sensitive).
    bool FileNameChanged() const;

    TMatch &Match() { return FMatch; }
    const TMatch &Match() const { return FMatch; }
    TVideoTagList &Tags() { return FTags; }
    IMatchTagView *TreeView() const { return FTreeView; }
    void SetTreeView(IMatchTagView *pTreeView) { FTreeView = pTreeView; }
    const QString &VideoFilter() const { return FVideoFilter; }
    void SetVideoFilter(const QString &pValue) { FVideoFilter = pValue; }

private:
    // What a store gives out: taken back when the store is rolled back.
    struct TStoredKeys
    {
        QVariant ID;
        QVariant IDHomeTeam;
        QVariant IDGuestTeam;
        QString OrgFileName;
    };

    bool OpenMatchTable();
    bool OpenTeamTable();
    void ReadMatch();
    QVariant FindOrAddTeam(const QString &pName, const QVariant &pKey);
    QVariant FindTeam(const QString &pName) const;

    // Runs the writes in one transaction. On failure nothing is stored, the keys the
    // writes gave are taken back and the user is told; the answer is false.
    bool Store(const std::function<void()> &pWrite);
    void WriteMatchRecord();
    void WriteTree();
    void WriteTags();
    TStoredKeys KeysBefore() const;
    void TakeBack(const TStoredKeys &pKeys);

    IMatchDialogs *FDialogs;
    std::unique_ptr<TRWDatasourceHi> FDatasource;
    std::unique_ptr<TRWDatasourceHi> FDSTeams;
    TMatch FMatch;
    TVideoTagList FTags{&FMatch};
    IMatchTagView *FTreeView = nullptr;
    bool FTreeWritten = false; // the running store has asked the tree to store its categories
    QString FVideoFilter;
    QString FOrgFileName;
};
