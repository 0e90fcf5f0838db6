#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class TRWMediaplayerLo;

// The about dialog: title and version, and on request ("mehr...") the computer,
// the operating system, the program file, the database connection and the playback
// engine.
class TDlgInfoAbout : public QDialog
{
public:
    static constexpr int ClientWidth = 363;
    static constexpr int InfoHeight = 131;
    static constexpr int DBInfoHeight = 174;
    static constexpr int ButtonPanelHeight = 38;

    explicit TDlgInfoAbout(QWidget *AOwner = nullptr);

    // The player whose engine is named; not owned, may be none.
    TRWMediaplayerLo *Player() const { return FPlayer; }
    void SetPlayer(TRWMediaplayerLo *pPlayer) { FPlayer = pPlayer; }
    QString Version() const { return FVersion; }
    void SetVersion(const QString &pVersion);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreateInfoPanel();
    void CreateDBInfoPanel();
    void CreateButtonPanel();
    int ValueLeft() const;
    QLabel *AddInfoRow(int pRow, const char *pValueName);
    void CMMoreInfos();
    void FillSystemInfo();
    void FitHeight();

    QPointer<TRWMediaplayerLo> FPlayer;
    QString FVersion;

    QWidget *pnInfo = nullptr;
    QLabel *lblApplicationTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QWidget *pnDBInfo = nullptr;
    QLabel *lblValComputer = nullptr;
    QLabel *lblValOS = nullptr;
    QLabel *lblValAppInfo = nullptr;
    QLabel *lblValDatenbank = nullptr;
    QLabel *lblValDBProvider = nullptr;
    QLabel *lblValDBDriver = nullptr;
    QLabel *lblValDatasource = nullptr;
    QLabel *lblValMediaPlayer = nullptr;
    QWidget *ButtonPanel = nullptr;
    QLabel *lblMoreInfos = nullptr;
    QPushButton *btnOK = nullptr;
};
