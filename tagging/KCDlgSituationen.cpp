#include "KCDlgSituationen.h"

#include "KCDB.h"
#include "RWDBGrids.h"
#include "RWDesignFont.h"
#include "RWMessages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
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
    FGrid->SetToolbarVisible(false);
    FGrid->SetDatasource(FDatasource);
    FGrid->OnDataChange = [this](TRWDBGrid &) { UpdateActionStates(); };
    FGrid->SetConfirmDelete(false);
    // The label column takes the width the others leave.
    const int labelColumn = FGrid->GetColumnByFieldName(pSortField);
    if (labelColumn >= 0)
        FGrid->DBGrid()->horizontalHeader()->setSectionResizeMode(labelColumn, QHeaderView::Stretch);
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

void TDlgLookupList::CMAddText()
{
    FGrid->AppendRecord();
    FGrid->DBGrid()->setFocus();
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
