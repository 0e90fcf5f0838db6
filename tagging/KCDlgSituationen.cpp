#include "KCDlgSituationen.h"

#include "KCDB.h"
#include "RWDBGrids.h"
#include "RWDesignFont.h"
#include "RWMessages.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QAction *CreateAction(QDialog *dialog, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, dialog);
    action->setObjectName(name);
    dialog->addAction(action);
    return action;
}

// A push button that shows and runs an action and follows its enabled state.
QPushButton *ButtonForAction(QAction *action, const char *name)
{
    auto *button = new QPushButton(action->text());
    button->setObjectName(name);
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

} // namespace

TDlgLookupList::TDlgLookupList(QWidget *pOwner, int pTableID, const QString &pSortField, const QString &pCaption)
    : QDialog(pOwner)
{
    SetDesignFont(this);
    setWindowTitle(pCaption);
    OpenDatasource(pTableID, pSortField);
    CreateGrid(pSortField);
    CreateControls();
    resize(371, 311);
    UpdateActionStates();
}

TDlgLookupList::~TDlgLookupList()
{
    // The grid must not reach a datasource on its way out.
    FGrid->SetDatasource(nullptr);
}

void TDlgLookupList::OpenDatasource(int pTableID, const QString &pSortField)
{
    if (!FDatasource && MatchDB) {
        FDatasource = InitDatasource(MatchDB, this, pTableID, false);
        if (FDatasource) {
            FDatasource->SetViewMode(dsViewList);
            FDatasource->SetSortOrder(pSortField);
        }
    }
    // A table that cannot be opened leaves the list empty; there is nothing to tell.
    if (FDatasource)
        FDatasource->Execute(true);
}

void TDlgLookupList::CreateGrid(const QString &pSortField)
{
    FGrid = new TRWDBGrid(this);
    FGrid->setObjectName("grdList");
    // The grid's bar prints and exports the list; adding and deleting are the
    // dialog's buttons.
    FGrid->ActAppend()->setVisible(false);
    FGrid->ActDelete()->setVisible(false);
    FGrid->SetAllowPrint(true);
    FGrid->SetAllowExport(true);
    FGrid->PrintSettings().AddTitleText(windowTitle());
    FGrid->SetDatasource(FDatasource);
    FGrid->OnDataChange = [this](TRWDBGrid &) { UpdateActionStates(); };
    FGrid->SetConfirmDelete(false);
    // A row posted by the grid itself (Enter, another row) changes what may be deleted.
    connect(FGrid->Model(), &QAbstractItemModel::rowsInserted, this, &TDlgLookupList::UpdateActionStates);
    connect(FGrid->Model(), &QAbstractItemModel::rowsRemoved, this, &TDlgLookupList::UpdateActionStates);
    connect(FGrid->Model(), &QAbstractItemModel::modelReset, this, &TDlgLookupList::UpdateActionStates);
    connect(FGrid->Model(), &QAbstractItemModel::dataChanged, this, &TDlgLookupList::UpdateActionStates);
    FGrid->DBGrid()->installEventFilter(this);
    // A row typed and confirmed in its cell is stored at once, not only when the
    // cursor leaves it; Esc in the cell gives it up as before.
    connect(FGrid->DBGrid()->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint pHint) {
                if (pHint != QAbstractItemDelegate::RevertModelCache)
                    StoreTypedRow();
            });
    // The label column takes the width the others leave.
    FLabelColumn = FGrid->GetColumnByFieldName(pSortField);
    if (FLabelColumn >= 0)
        FGrid->DBGrid()->horizontalHeader()->setSectionResizeMode(FLabelColumn, QHeaderView::Stretch);
}

void TDlgLookupList::CreateControls()
{
    actAddText = CreateAction(this, "actAddText", "Hinzufügen");
    connect(actAddText, &QAction::triggered, this, &TDlgLookupList::CMAddText);
    actDeleteText = CreateAction(this, "actDeleteText", "Löschen");
    connect(actDeleteText, &QAction::triggered, this, &TDlgLookupList::CMDeleteText);
    actClose = CreateAction(this, "actClose", "Schliessen");
    connect(actClose, &QAction::triggered, this, &TDlgLookupList::CMClose);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ButtonForAction(actAddText, "btnAdd"));
    buttons->addWidget(ButtonForAction(actDeleteText, "btnDelete"));
    buttons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(FGrid, 1);
    top->addLayout(buttons);

    auto *buttonPanel = new QHBoxLayout;
    buttonPanel->addStretch(1);
    QPushButton *btnOK = ButtonForAction(actClose, "btnOK");
    btnOK->setDefault(true);
    buttonPanel->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttonPanel);
}

void TDlgLookupList::UpdateActionStates()
{
    const TDAQuery *dataset = FDatasource ? FDatasource->Dataset() : nullptr;
    const bool modifiable = dataset && dataset->Active() && !FDatasource->ReadOnly();
    actAddText->setEnabled(modifiable);
    actDeleteText->setEnabled(modifiable && !dataset->IsEmpty());
}

bool TDlgLookupList::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    if (pWatched == FGrid->DBGrid() && pEvent->type() == QEvent::KeyPress
        && HandleListKey(*static_cast<QKeyEvent *>(pEvent)))
        return true;
    return QDialog::eventFilter(pWatched, pEvent);
}

// Insert adds a row as the button does. Typing on a stored row finds the label that
// starts so instead of overwriting it; F2 or a double click edit it.
bool TDlgLookupList::HandleListKey(const QKeyEvent &pEvent)
{
    const Qt::KeyboardModifiers modifiers = pEvent.modifiers() & ~Qt::KeypadModifier;
    if (pEvent.key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        if (actAddText->isEnabled())
            actAddText->trigger();
        return true;
    }
    const QString text = pEvent.text();
    const bool typing =
        !text.isEmpty() && text.front().isPrint() && !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    const TDAQuery *dataset = FGrid->Dataset();
    if (!typing || (dataset && dataset->State() == TDADatasetState::dsInsert))
        return false;
    FGrid->DBGrid()->keyboardSearch(text);
    return true;
}

void TDlgLookupList::StoreTypedRow()
{
    RunCommand([this] {
        if (FDatasource && FDatasource->Editing())
            FDatasource->RecSave();
    });
    UpdateActionStates();
}

// What is typed next goes into the new row's label.
void TDlgLookupList::CMAddText()
{
    FGrid->AppendRecord();
    QTableView *list = FGrid->DBGrid();
    list->setFocus();
    const TDAQuery *dataset = FGrid->Dataset();
    if (dataset && dataset->State() == TDADatasetState::dsInsert && FLabelColumn >= 0)
        list->setCurrentIndex(list->model()->index(dataset->CurrentRow(), FLabelColumn));
    UpdateActionStates();
}

void TDlgLookupList::CMDeleteText()
{
    FGrid->DeleteRecord();
}

void TDlgLookupList::CMClose()
{
    const bool stored = RunCommand([this] {
        if (FDatasource)
            FDatasource->RecSave();
    });
    if (stored)
        accept();
}

void TDlgLookupList::reject()
{
    CMClose();
}

TDlgSituationen::TDlgSituationen(QWidget *pOwner) : TDlgLookupList(pOwner, tidSituationen, fnBezeichnung, "Situationen")
{
    setObjectName("DlgSituationen");
}
