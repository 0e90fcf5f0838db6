#pragma once

// The dialog in which the user finds a stored match by text and season, opens it
// (SearchResult) or deletes it.

#include "RWDBLo.h"
#include "RWQueryBuilder.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TRWDBGridModel;

class TDlgOpenMatch : public QDialog
{
    Q_OBJECT

public:
    // The match database by default.
    explicit TDlgOpenMatch(QWidget *pParent = nullptr);
    TDlgOpenMatch(QWidget *pParent, TDBLo *pDatabase);
    ~TDlgOpenMatch() override;

    TDAQuery *Dataset() const { return FDataset.get(); }
    TRWTableDef *MainTableDef() const;
    // The ident of the chosen match; -1 while the list is not open. Throws
    // EProgrammingError without the table's definition.
    QVariant SearchResult() const;
    QString SearchValue() const { return FSearchValue; }
    // A different text becomes the search and runs the query when the list is open.
    void SetSearchValue(const QString &pValue);
    // The start years of the seasons that hold a match, oldest first.
    const std::vector<int> &Seasons() const { return FSeasons; }

    void ExecQuery();
    void CMOK();
    void CMDelete();
    void CMShowQuery();
    // The print preview and the Excel export of the list.
    void CMPrint();
    void CMExport();

    // How long typing must pause before the search runs.
    static constexpr int SearchPauseMs = 300;

protected:
    void showEvent(QShowEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

private:
    void CreateControls();
    void CreateDataset();
    void CreateGridActions();
    void DetermineSeasons();
    void FillSeasonList();
    void CreateFields();
    void BuildQuery();
    void AddSearchClauses();
    bool HasCurrentRow() const;
    void UpdateActions();
    void TakeSearchValue();
    void SyncGridRow(int pRow);

    QPointer<TDBLo> FDatabase;
    std::unique_ptr<TQueryBuilder> FQB;
    std::unique_ptr<TDAQuery> FDataset; // made by FQB, freed before it
    TRWDBGridModel *FModel = nullptr;
    QString FSearchValue;
    bool FSearchValueChanged = false;
    std::vector<int> FSeasons;
    QTimer FSearchTimer;

    QLineEdit *edSearchValue = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *lblValRecordCount = nullptr;
    QComboBox *cbSaison = nullptr;
    QTableView *DBGrid = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *actOK = nullptr;
    QAction *actDelete = nullptr;
    QAction *actShowSQL = nullptr;
    QAction *actPrint = nullptr;
    QAction *actExport = nullptr;
};
