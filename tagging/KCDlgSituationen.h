#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QKeyEvent;
class TRWDBGrid;
class TRWDatasource;

// Keeps one lookup table of the match database up to date: its rows in a data grid,
// added, renamed in place and deleted. Each posted row is stored at once.
class TDlgLookupList : public QDialog
{
    Q_OBJECT

public:
    ~TDlgLookupList() override;

    TRWDBGrid *Grid() const { return FGrid; }
    TRWDatasource *Datasource() const { return FDatasource; }

    // Appends an empty row and puts the cursor into it.
    void CMAddText();
    // Deletes the current row without asking.
    void CMDeleteText();
    // Stores the row being edited and closes; a row that cannot be stored keeps the
    // dialog open.
    void CMClose();
    // Esc and the title bar close through CMClose too, so a typed row is not lost.
    void reject() override;

protected:
    bool eventFilter(QObject *pWatched, QEvent *pEvent) override;

    TDlgLookupList(QWidget *pOwner, int pTableID, const QString &pSortField, const QString &pCaption);

private:
    void OpenDatasource(int pTableID, const QString &pSortField);
    void CreateGrid(const QString &pSortField);
    void CreateControls();
    void UpdateActionStates();
    bool HandleListKey(const QKeyEvent &pEvent);
    void StoreTypedRow();

    TRWDatasource *FDatasource = nullptr; // child of the dialog
    TRWDBGrid *FGrid = nullptr;
    int FLabelColumn = -1; // the grid column of the label
    QAction *actAddText = nullptr;
    QAction *actDeleteText = nullptr;
    QAction *actClose = nullptr;
};

// "Situationen": the labels a video tag can carry.
class TDlgSituationen : public TDlgLookupList
{
    Q_OBJECT

public:
    explicit TDlgSituationen(QWidget *pOwner = nullptr);
};
