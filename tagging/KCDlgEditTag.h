#pragma once

// The dialog to describe one video tag: situation, team, comment and its time as
// minutes and seconds. It only shows and collects values; the caller changes the tag.

#include "KCConst.h"
#include "RWDBItems.h"

#include <QDialog>
#include <QVariant>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMatch;
class TRWUpDownEdit;
class TVideoTag;

enum TVTEditMode { emAdd, emEdit };

class TDlgEditTag : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgEditTag(QWidget *AOwner = nullptr);

    QString Comment() const;
    QVariant IDTeam() const;
    // Selects the team with this identifier; an unknown one leaves the selection.
    void SetIDTeam(const QVariant &pValue);
    TMatch *Match() const { return FMatch; }
    // Offers the match's home and guest team, none selected.
    void SetMatch(TMatch *pValue);
    QString Situation() const;
    void SetSituation(const QString &pValue);
    TVTEditMode Mode() const { return FMode; }
    TPositionType PositionType() const { return FPositionType; }
    // The time in milliseconds as given; GetValues reads the fields into it.
    int Position() const { return FPosition; }
    // The fields show the match clock when the time is one, or when the match has
    // period marks and the video position lies in a period; else the position.
    void SetPosition(int pValue, TPositionType pPositionType);
    bool ShowsMatchClock() const { return FClockPeriod > 0 || FPositionType == ptKickclock; }

    // Shows the tag and switches to editing.
    void SetValues(const TVideoTag &pTag);
    // Writes the dialog's values into the tag. The time keeps its milliseconds
    // unless the minutes or seconds were changed; a changed match clock moves the
    // tag to that clock, keeping the kind of its time.
    void GetValues(TVideoTag &vTag);

    void CMOK();

private:
    void CreateControls();
    void UpdateCaption();
    void UpdatePositionLabel();
    void UpdatePositionEdits();
    int ShownTime();
    void ReadPosition();
    void TakeTypedTime(int pTyped);

    TVTEditMode FMode = emAdd;
    TMatch *FMatch = nullptr; // not owned
    TPositionType FPositionType = ptAbsolute;
    int FPosition = 0;
    int FPeriod = 0;
    // The period of the match clock the fields show; 0 while they show a position.
    int FClockPeriod = 0;
    TDatasetItemList FTeams;
    // The minutes and seconds last shown for FPosition.
    int FShownMinutes = 0;
    int FShownSeconds = 0;

    QComboBox *edText = nullptr;
    QComboBox *edTeam = nullptr;
    QLineEdit *edComment = nullptr;
    QLabel *lblPosition = nullptr;
    TRWUpDownEdit *udMinute = nullptr;
    TRWUpDownEdit *udSekunde = nullptr;
    QAction *actOK = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
