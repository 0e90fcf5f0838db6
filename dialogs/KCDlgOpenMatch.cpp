/*
 * Lists the stored matches so one can be picked, searched, printed, exported or deleted. The query
 * builder FQB defines a read-on-demand dataset, which FModel shows in the grid. Seasons are
 * collected once at construction. On the first show, CreateFields sets up the columns and
 * ExecQuery runs BuildQuery, which combines the search text, the season range and a newest-first
 * sort. Typing restarts a single-shot timer whose timeout commits the text through SetSearchValue
 * and queries again. The grid row and the dataset row follow each other, and UpdateActions allows
 * OK and Delete only while a row is current.
 */
#include "KCDlgOpenMatch.h"

#include "KCClasses.h"
#include "KCDB.h"
#include "KCMatchSearch.h"
#include "RWDBGridModel.h"
#include "RWDBGridPrint.h"
#include "RWDBGrids.h"
#include "RWDatasource.h"
#include "RWDesignFont.h"
#include "RWExceptions.h"
#include "RWImageList.h"
#include "RWMessages.h"
#include "RWUtils.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <set>

TDlgOpenMatch::TDlgOpenMatch(QWidget *pParent) : TDlgOpenMatch(pParent, MatchDB)
{
}

// FQB and FModel are created in the initializer list, before CreateControls gives FModel to the
// grid.
TDlgOpenMatch::TDlgOpenMatch(QWidget *pParent, TDBLo *pDatabase)
    : QDialog(pParent), FQB(std::make_unique<TQueryBuilder>()), FModel(new TRWDBGridModel(this))
{
    setWindowTitle(QStringLiteral("Spiele"));
    setObjectName(QStringLiteral("DlgOpenMatch"));
    CreateControls();
    FSearchTimer.setSingleShot(true);
    // Single-shot with a pause, so a search runs only after typing stops for SearchPauseMs.
    FSearchTimer.setInterval(SearchPauseMs);
    connect(&FSearchTimer, &QTimer::timeout, this, &TDlgOpenMatch::TakeSearchValue);
    // The database is set only after the controls exist, because CreateDataset and the season list
    // need both.
    FDatabase = pDatabase;
    CreateDataset();
    DetermineSeasons();
    FillSeasonList();
    UpdateActions();
}

TDlgOpenMatch::~TDlgOpenMatch()
{
    // Member destructors run before QObject deletes child objects, so FDataset is freed while
    // FModel still lives. Detaching first keeps the model from holding a freed dataset.
    FModel->SetDataset(nullptr);
}

void TDlgOpenMatch::CreateControls()
{
    setFixedSize(581, 451);
    SetDesignFont(this);
    auto *lblSearchKey = new QLabel(QStringLiteral("&Suchbegriff"), this);
    lblSearchKey->setObjectName(QStringLiteral("lblSearchKey"));
    lblSearchKey->setGeometry(8, 19, 62, 16);
    edSearchValue = new QLineEdit(this);
    edSearchValue->setObjectName(QStringLiteral("edSearchValue"));
    edSearchValue->setGeometry(72, 16, 182, 22);
    lblSearchKey->setBuddy(edSearchValue);
    connect(edSearchValue, &QLineEdit::textChanged, this, [this] {
        // The flag marks text not yet taken; TakeSearchValue acts only when it is set.
        FSearchValueChanged = true;
        FSearchTimer.start();
    });
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(258, 16, 23, 22);
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    connect(SpeedButton1, &QToolButton::clicked, this, &TDlgOpenMatch::ExecQuery);
    lblValRecordCount = new QLabel(this);
    lblValRecordCount->setObjectName(QStringLiteral("lblValRecordCount"));
    lblValRecordCount->setGeometry(286, 20, 150, 14);
    SetDesignFont(lblValRecordCount, 7);
    // The filter lets a double-click on the count show the query (see eventFilter).
    lblValRecordCount->installEventFilter(this);

    auto *lblSaison = new QLabel(QStringLiteral("Saison"), this);
    lblSaison->setObjectName(QStringLiteral("lblSaison"));
    lblSaison->setGeometry(8, 53, 62, 16);
    cbSaison = new QComboBox(this);
    cbSaison->setObjectName(QStringLiteral("cbSaison"));
    cbSaison->setGeometry(72, 50, 182, 22);
    // Every season change queries again.
    connect(cbSaison, &QComboBox::currentIndexChanged, this, &TDlgOpenMatch::ExecQuery);

    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setGeometry(8, 84, 565, 319);
    DBGrid->setModel(FModel);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->horizontalHeader()->setFixedHeight(22);
    QFont headerFont = DBGrid->horizontalHeader()->font();
    headerFont.setBold(true);
    DBGrid->horizontalHeader()->setFont(headerFont);
    DBGrid->verticalHeader()->setFixedWidth(20);
    DBGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid->verticalHeader()->setDefaultSectionSize(DBGrid->verticalHeader()->minimumSectionSize() + 4);
    connect(DBGrid, &QTableView::doubleClicked, this, [this] {
        if (HasCurrentRow())
            accept();
    });
    connect(DBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &pCurrent) {
                // Moves the dataset to the grid's row. Skipping the row the dataset already has
                // keeps this from looping with SyncGridRow.
                if (FDataset && FDataset->Active() && pCurrent.isValid() && pCurrent.row() != FDataset->CurrentRow())
                    RunCommand([&] { FDataset->MoveTo(pCurrent.row()); });
            });
    // The dataset's row is carried back to the grid.
    connect(FModel, &TRWDBGridModel::CurrentRowChanged, this, &TDlgOpenMatch::SyncGridRow);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TDlgOpenMatch::UpdateActions);

    actOK = new QAction(QStringLiteral("OK"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    connect(actOK, &QAction::triggered, this, &TDlgOpenMatch::CMOK);
    actDelete = new QAction(QStringLiteral("Löschen"), this);
    actDelete->setObjectName(QStringLiteral("actDelete"));
    actDelete->setIcon(TImageList(20, {QStringLiteral("edit-delete")}).Icon(0));
    connect(actDelete, &QAction::triggered, this, &TDlgOpenMatch::CMDelete);
    CreateGridActions();
    actShowSQL = new QAction(this);
    actShowSQL->setObjectName(QStringLiteral("actShowSQL"));
    actShowSQL->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    connect(actShowSQL, &QAction::triggered, this, &TDlgOpenMatch::CMShowQuery);
    addAction(actShowSQL);

    // 451 - 41 + 8 gives 418 for the button row.
    const int buttonTop = height() - 41 + 8;
    btnDelete = new QPushButton(actDelete->icon(), actDelete->text(), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setGeometry(8, buttonTop, 90, 25);
    btnDelete->setAutoDefault(false);
    connect(btnDelete, &QPushButton::clicked, actDelete, &QAction::trigger);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // 581 - 8 - 160 - 6 = 407, so OK ends 6 pixels before Cancel, which starts at 493.
    btnOk->setGeometry(width() - 8 - 2 * 80 - 6, buttonTop, 80, 25);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, actOK, &QAction::trigger);
    btnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(width() - 8 - 80, buttonTop, 80, 25);
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Print and export of the list, in a small bar above it and in its context menu.
void TDlgOpenMatch::CreateGridActions()
{
    const TImageList images(20, {QStringLiteral("document-print"), QStringLiteral("document-export")});
    actPrint = new QAction(images.Icon(0), QStringLiteral("Drucken"), this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    connect(actPrint, &QAction::triggered, this, &TDlgOpenMatch::CMPrint);
    actExport = new QAction(images.Icon(1), QStringLiteral("Export"), this);
    actExport->setObjectName(QStringLiteral("actExport"));
    connect(actExport, &QAction::triggered, this, &TDlgOpenMatch::CMExport);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbGrid"));
    bar->setIconSize(QSize(20, 20));
    bar->addActions({actPrint, actExport});
    bar->adjustSize();
    // Right edge aligned with the grid, bottom 4 pixels above the grid top at 84.
    bar->move(DBGrid->geometry().right() + 1 - bar->width(), 84 - bar->height() - 4);
    DBGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid->addActions({actPrint, actExport});
}

void TDlgOpenMatch::CMPrint()
{
    RunCommand([this] {
        TGridPrintSource source;
        source.View = DBGrid;
        source.Dataset = FDataset.get();
        source.Title = {windowTitle()};
        ShowGridPrintPreview(source, this);
    });
}

void TDlgOpenMatch::CMExport()
{
    RunCommand([this] { ExportTable(*DBGrid, FDataset.get(), windowTitle(), this); });
}

TRWTableDef *TDlgOpenMatch::MainTableDef() const
{
    // Null without a database or without table info for the matches.
    const TDBTableInfo *info = FDatabase ? FDatabase->GetTableInfo(tidMatches) : nullptr;
    return info ? info->TableDef.get() : nullptr;
}

void TDlgOpenMatch::CreateDataset()
{
    // The model is detached before the old dataset is freed, so it never points at a freed one.
    FModel->SetDataset(nullptr);
    FDataset.reset();
    FQB->SetDatabase(FDatabase);
    if (FDatabase)
        FDataset.reset(FQB->CreateDataset(nullptr));
    if (FDataset)
        FDataset->SetReadOnDemand(true); // a big archive shows its first screen at once
    FModel->SetDataset(FDataset.get());
}

// The seasons offered are those that hold a stored match, oldest first.
void TDlgOpenMatch::DetermineSeasons()
{
    FSeasons.clear();
    if (!FDatabase)
        return;
    TQueryBuilder builder;
    builder.SetDatabase(FDatabase);
    builder.AddTable(tidMatches, jtDefault);
    builder.AddField(tidMatches, fnDatum);
    const std::unique_ptr<TDAQuery> query(builder.CreateDataset(nullptr));
    try {
        // A failed query leaves FSeasons empty.
        if (!builder.Execute(query.get(), true))
            return;
        // The set drops duplicate years and keeps them ascending.
        std::set<int> years;
        for (query->First(); !query->Eof(); query->Next()) {
            const QDate date = ToFieldValue(TDAFieldType::ftDate, query->Fields(0)->Value(), fnDatum).toDate();
            if (date.isValid())
                years.insert(SeasonStartYear(date));
        }
        // Assigned only after the loop, so an exception in the loop leaves FSeasons empty.
        FSeasons.assign(years.begin(), years.end());
    } catch (const std::exception &) {
        // no seasons to offer; the list query reports what is wrong
    }
}

void TDlgOpenMatch::FillSeasonList()
{
    // Blocked so that refilling does not run ExecQuery through currentIndexChanged.
    const QSignalBlocker blocker(cbSaison);
    cbSaison->clear();
    cbSaison->addItem(QStringLiteral("alle"));
    for (const int year : FSeasons)
        cbSaison->addItem(QStringLiteral("Saison %1/%2").arg(year).arg(year + 1), year);
    // Index 0, "alle", carries no year, and BuildQuery reads it as no season filter.
    cbSaison->setCurrentIndex(0);
}

void TDlgOpenMatch::CreateFields()
{
    TRWTableDef *definition = MainTableDef();
    if (!definition || !FDataset)
        return;
    // The dataset is closed and its fields cleared before they are rebuilt from the table
    // definition.
    FDataset->Close();
    FDataset->ClearFields();
    definition->FieldInfoList().CreateFields(FDataset.get(), true);
    for (int i = 0; i < FDataset->FieldCount(); ++i) {
        TDAField *field = FDataset->Fields(i);
        // Boolean and memo columns are hidden in the grid.
        if (field->DataType() == TDAFieldType::ftBoolean || IsMemoFieldType(field->DataType()))
            field->SetVisible(false);
    }
    FDatabase->JoinCreateFields(tidMatches, FDataset.get(), true, false);
    // The lambda keeps the raw definition pointer from MainTableDef.
    FDataset->OnCalcFields = [definition](TDAQuery &pQuery) { definition->OnCalcFields(pQuery); };
    FModel->RefreshColumns();
}

void TDlgOpenMatch::BuildQuery()
{
    // Each build starts from a cleared builder.
    FQB->Clear();
    if (!FDatabase)
        return;
    FQB->SetDatabase(FDatabase);
    FQB->AddTable(tidMatches, jtDefault);
    AddSearchClauses();
    if (cbSaison->currentIndex() > 0) {
        const int year = cbSaison->currentData().toInt();
        // Both bounds are inclusive: dates from the season start to the season end.
        FQB->AddClause(tnMatches, fnDatum, SeasonStartDate(year), opEqualGreater, qbAND);
        FQB->AddClause(tnMatches, fnDatum, SeasonEndDate(year), opEqualLess, qbAND);
    }
    // The newest matches first.
    FQB->AddSortField(tidMatches, fnDatum, true);
    if (!FDataset)
        CreateDataset();
    FQB->DefineQuery(FDataset.get());
}

// The label or the date as German text contains the search text.
void TDlgOpenMatch::AddSearchClauses()
{
    // A disabled search field or blank text adds no condition.
    if (!edSearchValue->isEnabled() || IsBlank(FSearchValue))
        return;
    const QString text = FSearchValue.trimmed();
    FQB->AddClause(SearchLikeCondition(*FQB, FQB->SQLField(tnMatches, fnBezeichnung), text), qbAND);
    const QString dateCondition = GermanDateCondition(*FQB, FQB->SQLField(tnMatches, fnDatum), text);
    if (!dateCondition.isEmpty())
        FQB->AddClause(dateCondition, qbOR);
}

void TDlgOpenMatch::ExecQuery()
{
    // Updates stay off while the dataset closes and reopens. The catch is inside, so they are
    // turned back on even after an error.
    DBGrid->setUpdatesEnabled(false);
    try {
        if (FDataset)
            FDataset->Close();
        BuildQuery();
        if (FDataset)
            FQB->Execute(FDataset.get(), false);
    } catch (const std::exception &e) {
        ShowException(e);
    }
    DBGrid->setUpdatesEnabled(true);
    const bool open = FDataset && FDataset->Active();
    // The count is shown only for an open dataset; otherwise the label is empty.
    lblValRecordCount->setText(open ? QStringLiteral("%1 Datensätze").arg(FDataset->RecordCount()) : QString());
    SetGridDefaultWidths(DBGrid);
    UpdateActions();
}

QVariant TDlgOpenMatch::SearchResult() const
{
    // -1 when no dataset is open.
    if (!FDataset || !FDataset->Active())
        return -1;
    const TRWTableDef *definition = MainTableDef();
    if (!definition)
        throw EProgrammingError(QStringLiteral("IDENT-Feld nicht angegeben"));
    const TDAField *field = FDataset->FindField(definition->IdentFieldName);
    // A null QVariant when the ident field is not in the dataset.
    return field ? field->Value() : QVariant();
}

void TDlgOpenMatch::SetSearchValue(const QString &pValue)
{
    // The same value is a no-op.
    if (pValue == FSearchValue)
        return;
    FSearchValue = pValue;
    // Cleared so a pending timer does not apply the text again.
    FSearchValueChanged = false;
    if (edSearchValue->text() != pValue) {
        // Blocked so setting the text does not restart the timer.
        const QSignalBlocker blocker(edSearchValue);
        edSearchValue->setText(pValue);
    }
    // Before the first show the dataset is closed; showEvent then runs the query with this value.
    if (FDataset && FDataset->Active())
        ExecQuery();
}

void TDlgOpenMatch::TakeSearchValue()
{
    FSearchTimer.stop();
    if (FSearchValueChanged)
        SetSearchValue(edSearchValue->text());
    // The flag is cleared even when nothing changed.
    FSearchValueChanged = false;
}

bool TDlgOpenMatch::HasCurrentRow() const
{
    // Requires an open dataset with at least one record and a valid current row.
    return FDataset && FDataset->Active() && FDataset->RecordCount() > 0 && FDataset->CurrentRow() >= 0;
}

void TDlgOpenMatch::UpdateActions()
{
    const bool enabled = HasCurrentRow();
    actOK->setEnabled(enabled);
    actDelete->setEnabled(enabled);
    btnOk->setEnabled(enabled);
    btnDelete->setEnabled(enabled);
}

void TDlgOpenMatch::SyncGridRow(int pRow)
{
    if (pRow >= 0 && DBGrid->currentIndex().row() != pRow)
        DBGrid->setCurrentIndex(FModel->index(pRow, std::max(0, DBGrid->currentIndex().column())));
    UpdateActions();
}

void TDlgOpenMatch::CMOK()
{
    if (HasCurrentRow())
        accept();
}

void TDlgOpenMatch::CMDelete()
{
    RunCommand([this] {
        if (!HasCurrentRow() || !AskYesNo(QStringLiteral("Spiel löschen")))
            return;
        // The record is deleted through a separate datasource for the matches, in single view,
        // after finding it by ID.
        const std::unique_ptr<TRWDatasource> source(InitDatasource(FDatabase, nullptr, tidMatches, false));
        auto *matches = dynamic_cast<TRWDatasourceHi *>(source.get());
        if (!matches)
            throw EProgrammingError(QStringLiteral("Keine Datenquelle für die Tabelle Spiele"));
        matches->SetViewMode(dsViewSingle);
        matches->ShowWaitCursor = false;
        matches->Execute(true);
        const QVariant ident = FDataset->FieldByName(fnID)->Value();
        // A record that is no longer found is not deleted and the list is not reloaded.
        if (!matches->FindRecByID(ident))
            return;
        matches->Delete();
        const int row = FDataset->CurrentRow();
        ExecQuery();
        if (FDataset->Active() && FDataset->RecordCount() > 0)
            FDataset->MoveTo(std::min(row, FDataset->RecordCount() - 1));
    });
}

// The search values are bound, not part of the text: they follow it.
void TDlgOpenMatch::CMShowQuery()
{
    if (!FDataset)
        return ShowInfo(QString());
    QStringList lines{FDataset->SQL()};
    // Each bound value is shown as ":name = value" after the SQL.
    for (const TDAParam &param : FDataset->Params())
        lines << QStringLiteral(":%1 = %2").arg(param.Name, param.Value.toString());
    ShowInfo(lines);
}

void TDlgOpenMatch::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
    // Runs only while the dataset is closed, so showing the dialog again keeps the list as it is.
    if (FDataset && FDataset->Active())
        return;
    // The columns are defined before the first query fills them.
    CreateFields();
    if (edSearchValue->isEnabled())
        edSearchValue->setFocus();
    ExecQuery();
}

// Enter closes the dialog only when a match is chosen; a search still waiting for
// the typing pause runs first.
void TDlgOpenMatch::keyPressEvent(QKeyEvent *pEvent)
{
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
        // Commits pending text at once, so Enter searches even before the pause ends.
        TakeSearchValue();
        if (!HasCurrentRow()) {
            // The key is consumed, so QDialog does not accept without a chosen match.
            pEvent->accept();
            return;
        }
    }
    QDialog::keyPressEvent(pEvent);
}

bool TDlgOpenMatch::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // A double-click on the record count shows the query.
    if (pWatched == lblValRecordCount && pEvent->type() == QEvent::MouseButtonDblClick) {
        CMShowQuery();
        return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}
