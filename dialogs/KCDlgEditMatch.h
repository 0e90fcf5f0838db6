#pragma once

// The dialog in which the user enters or changes a match's master data: date,
// teams, results and the video source. It reads the team list once and writes
// nothing itself; the caller copies the values with GetMatch on OK.

#include "RWDBItems.h"
#include "RWDBLo.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TMatch;

enum TVideotype { vtVideo = 0, vtDVD = 1 };

// Blank or not a whole number gives 0, else the trimmed text as a number.
int LenientInt(const QString &pText);
// Both team names present and both final results whole numbers.
bool MatchInputValid(const QString &pHomeTeam, const QString &pGuestTeam, const QString &pHomeResult,
                     const QString &pGuestResult);

class TDlgEditMatch : public QDialog
{
    Q_OBJECT

public:
    // The match database by default.
    explicit TDlgEditMatch(QWidget *pParent = nullptr);
    TDlgEditMatch(QWidget *pParent, TDBLo *pDatabase);
    ~TDlgEditMatch() override;

    void Clear();
    void SetMatch(const TMatch *pMatch);
    void GetMatch(TMatch *pMatch) const;

    // An extra open-dialog filter ("description|patterns|..."), set before showing.
    QString VideoFilter() const { return FVideoFilter; }
    void SetVideoFilter(const QString &pValue) { FVideoFilter = pValue; }
    TVideotype Videotype() const;
    void SetVideotype(TVideotype pValue);
    const TDatasetItemList &Teams() const { return FTeams; }
    // A match that already has its teams keeps them: both lists are locked.
    void SetTeamsEnabled(bool pEnabled);

    void CMOK();
    void CMSelectVideo();

private:
    void CreateControls();
    void LoadTeams(TDBLo *pDatabase);
    void evChange();
    QString ChooseVideoFile();
    QString ChooseDVDFolder();

    TDatasetItemList FTeams;
    QString FVideoFilter;
    TVideotype FVideotype = vtVideo;
    QString FSavedVideo;
    TVideotype FSavedVideoType = vtVideo;

    QDateEdit *edDate = nullptr;
    QComboBox *edHometeam = nullptr;
    QComboBox *edGuestTeam = nullptr;
    QLineEdit *edHomeResult = nullptr;
    QLineEdit *edGuestResult = nullptr;
    QLineEdit *edHomeInterimResult = nullptr;
    QLineEdit *edGuestInterimResult = nullptr;
    QRadioButton *rbVideo = nullptr;
    QRadioButton *rbDVD = nullptr;
    QLineEdit *edVideo = nullptr;
    QToolButton *btnVideoSelect = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *actOK = nullptr;
};
