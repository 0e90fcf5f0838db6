#pragma once

// Many video tags at once, each by match time, situation and team, typed in or
// imported from the companion app's tag file; and the export of the open match's
// tags as such a file. The dialog stores nothing: its owner takes over the tags
// and the file's period marks on OK.

#include "KCClasses.h"
#include "RWDBItems.h"

#include <QDialog>
#include <QVariant>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TMatchHandler;
struct TTagFileEntry;

// The text of the match-time field as "mmm:ss": split at ":" (runs count as one),
// two parts give minutes and seconds, one part minutes, anything else none. Digits
// typed on over the field's colon (pTypedOverColon: "123:0" from typing 1230) read
// as minutes and the last two as seconds ("012:30").
QString FormatKickclockText(const QString &pText, bool pTypedOverColon = false);
// Minutes * 60000 + seconds * 1000 of "mmm:ss"; a part that is no number counts 0.
int KickclockOfText(const QString &pText);

class TDlgAddKickclocks : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgAddKickclocks(QWidget *AOwner = nullptr);
    ~TDlgAddKickclocks() override;

    TMatchHandler *Match() const { return FMatch; }
    // The handler is not owned; its teams fill the team list.
    void SetMatch(TMatchHandler *pValue);
    // The tags entered or imported, in the order of the list's rows.
    const TVideoTagList &Tags() const { return FTags; }
    // An imported file brought period marks.
    bool HasPeriods() const;
    // The marks the dialog holds overwrite those in vPeriods; the others stay.
    void GetPeriods(TPeriodArray &vPeriods) const;

    void CMAdd();
    void CMDelete();
    void CMImport();
    void CMSaveAs();
    // Keeps the labels typed here in the situation list, then closes.
    void CMOK();
    void CMCancel();

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;

private:
    void CreateControls();
    QWidget *CreateInputRow();
    QWidget *CreateButtonPanel();
    QAction *AddAction(const char *pName, const QString &pCaption, const QKeySequence &pShortcut,
                       void (TDlgAddKickclocks::*pCommand)());
    void InitCaptions();
    void InstallDialogKeys();

    // A typed entry has a time from kick-off and no category.
    bool AddListItem(const TTagFileEntry &pEntry, const QString &pTeamName, const QVariant &pTeamKey);
    QStringList RowTexts(const TVideoTag &pTag, const QString &pTeamName) const;
    bool AddEntry();
    bool CanAddEntry() const;
    void ClearEntry();
    void FormatKickclockInput();
    int GetInputKickclock() const;
    void UpdateActionStates();

    TMatchHandler *FMatch = nullptr; // not owned
    TDatasetItemList FTeams;
    TVideoTagList FTags;
    TPeriodArray FPeriods;
    QStringList FTypedSituations;
    // The time field was typed into, and without a colon: its mask moved the digits on.
    bool FTimeTyped = false;
    bool FColonTyped = false;

    QLineEdit *edKickclock = nullptr;
    QComboBox *edText = nullptr;
    QComboBox *edTeam = nullptr;
    QTreeWidget *ListView = nullptr;
    QLabel *lblSkipped = nullptr; // the lines the last import left out
    QAction *actAdd = nullptr;
    QAction *actDelete = nullptr;
    QAction *actImport = nullptr;
    QAction *actExport = nullptr;
    QAction *actOK = nullptr;
    QAction *actCancel = nullptr;
};
