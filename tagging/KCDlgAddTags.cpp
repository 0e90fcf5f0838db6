/*
 * Collects video tags for the owner of the dialog: each row has a match time, a situation and one
 * of the open match's two teams, typed into the input row or read from a tag file. Each command
 * runs through an action, whose button follows its enabled state. FTags and the tree's top-level
 * items are kept in the same order, one tag per row, so a row index is also a tag index. Imports
 * fill FPeriods with period marks, and situations typed in are added to the situation list only on
 * OK.
 */
#include "KCDlgAddTags.h"

#include "KCFileDialogs.h"
#include "KCFileHandler.h"
#include "KCLibClasses.h"
#include "KCMatch.h"
#include "KCMatchClock.h"
#include "KCSituationNames.h"
#include "RWMessages.h"
#include "RWUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The import's team numbers 1 and 2 select home and guest in FTeams; any other number adds the row
// without a team.
constexpr int TeamCount = 2;

QLabel *AddLabel(QWidget *pParent, const char *pName, const QString &pCaption, QWidget *pBuddy)
{
    auto *label = new QLabel(pCaption, pParent);
    label->setObjectName(QLatin1String(pName));
    label->setBuddy(pBuddy);
    return label;
}

// A button that runs the action and follows its enabled state.
QPushButton *ButtonForAction(QAction *pAction, const char *pName, QWidget *pParent)
{
    auto *button = new QPushButton(pAction->text(), pParent);
    button->setObjectName(QLatin1String(pName));
    button->setToolTip(pAction->toolTip());
    button->setEnabled(pAction->isEnabled());
    // Clicking triggers the action, and enabledChanged keeps the button in step, so
    // UpdateActionStates only has to set the actions.
    QObject::connect(button, &QPushButton::clicked, pAction, &QAction::trigger);
    QObject::connect(pAction, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    return button;
}

int ReadPart(const QString &pPart)
{
    bool ok = false;
    const int value = pPart.trimmed().toInt(&ok);
    // Text that is no number, including an empty or missing part, counts 0.
    return ok ? value : 0;
}

// At most this many skipped lines are named in the label; the rest are only counted.
constexpr int ListedSkippedLines = 10;

QString SkippedLinesText(const QList<TSkippedTagLine> &pSkipped)
{
    if (pSkipped.isEmpty())
        return QString();
    QStringList lines;
    for (const TSkippedTagLine &line : pSkipped.mid(0, ListedSkippedLines))
        lines << QStringLiteral("Zeile %1 (%2)").arg(line.Line).arg(line.Reason);
    QString text = QStringLiteral("Nicht übernommen: ") + lines.join(QStringLiteral(", "));
    // With 13 skipped lines, ten are named and the text ends in " und 3 weitere Zeilen".
    if (pSkipped.size() > ListedSkippedLines)
        text += QStringLiteral(" und %1 weitere Zeilen").arg(pSkipped.size() - ListedSkippedLines);
    return text;
}

} // namespace

QString FormatKickclockText(const QString &pText, bool pTypedOverColon)
{
    QStringList parts;
    // Blank pieces are dropped, so ":" or "  :  " gives no parts and ends as "000:00".
    for (const QString &part : pText.split(u':', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    QString minutes;
    QString seconds;
    // One part is minutes only: "7" becomes "007:00". Three or more parts fill neither field and
    // also give "000:00".
    if (parts.size() == 1) {
        minutes = parts[0];
    } else if (parts.size() == 2) {
        minutes = parts[0];
        seconds = parts[1];
        // Typing 1230 without a colon leaves "123:0"; moving the last minute digit gives "12" and
        // "30", shown as "012:30".
        if (pTypedOverColon && minutes.size() == 3 && seconds.size() == 1) {
            seconds.prepend(minutes.back());
            minutes.chop(1);
        }
    }
    // rightJustified pads but does not cut, so a longer part stays whole.
    return minutes.rightJustified(3, u'0') + u':' + seconds.rightJustified(2, u'0');
}

int KickclockOfText(const QString &pText)
{
    const QStringList parts = pText.split(u':');
    // value() answers an empty string for a missing part. "012:30" gives 12 * 60000 + 30 * 1000 =
    // 750000 ms; the sum is taken in 64 bits and clamped, so a negative result reads 0 and an
    // oversized one the int maximum.
    const qint64 ms = qint64(ReadPart(parts.value(0))) * 60000 + qint64(ReadPart(parts.value(1))) * 1000;
    return int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

TDlgAddKickclocks::TDlgAddKickclocks(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("DlgAddKickclocks"));
    // FPeriods starts cleared; only imports fill it, and HasPeriods and GetPeriods read it.
    ClearPeriods(FPeriods);
    CreateControls();
    InitCaptions();
    // ClearEntry also resets the typing flags before the first key is pressed.
    ClearEntry();
    UpdateActionStates();
    // Runs after every control exists, as it filters only the children present at this point.
    InstallDialogKeys();
    edKickclock->setFocus();
}

TDlgAddKickclocks::~TDlgAddKickclocks() = default;

void TDlgAddKickclocks::CreateControls()
{
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("TitlePanel"));
    title->setAutoFillBackground(true);
    title->setBackgroundRole(QPalette::Base);
    title->setContentsMargins(10, 8, 10, 8);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);

    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setHeaderLabels({QStringLiteral("Position"), QStringLiteral("Spielminute"), QStringLiteral("Situation"),
                               QStringLiteral("Team")});
    const int widths[] = {82, 78, 178, 170};
    for (int column = 0; column < 4; ++column)
        ListView->setColumnWidth(column, widths[column]);
    // Selection changes enable or disable the delete action.
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TDlgAddKickclocks::UpdateActionStates);

    lblSkipped = new QLabel(this);
    lblSkipped->setObjectName(QStringLiteral("lblSkipped"));
    lblSkipped->setWordWrap(true);
    lblSkipped->hide();

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 6, 8, 8);
    body->addWidget(CreateInputRow());
    body->addWidget(ListView, 1);
    body->addWidget(lblSkipped);
    body->addWidget(CreateButtonPanel());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addLayout(body, 1);
    setFixedSize(546, 437);
}

QWidget *TDlgAddKickclocks::CreateInputRow()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("pnInput"));
    edKickclock = new QLineEdit(row);
    edKickclock->setObjectName(QStringLiteral("edKickclock"));
    // Three minute digits and two second digits around a fixed colon, with a space as blank; the
    // fixed colon is why typed digits can pass over it.
    edKickclock->setInputMask(QStringLiteral("000:00; "));
    edKickclock->setMaxLength(6);
    edKickclock->setFixedWidth(70);
    // textEdited comes only from user edits, not from setText, so reformatting the field does not
    // set the flag again.
    connect(edKickclock, &QLineEdit::textEdited, this, [this] { FTimeTyped = true; });
    edText = new QComboBox(row);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setEditable(true);
    // Labels typed here are not added to the combo; AddEntry keeps them in FTypedSituations
    // instead.
    edText->setInsertPolicy(QComboBox::NoInsert);
    edTeam = new QComboBox(row);
    edTeam->setObjectName(QStringLiteral("edTeam"));
    edTeam->setFixedWidth(170);

    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(AddLabel(row, "lblKickclock", QStringLiteral("Spielminute"), edKickclock), 0, 0);
    grid->addWidget(AddLabel(row, "lblAktion", QStringLiteral("Situation"), edText), 0, 1);
    grid->addWidget(AddLabel(row, "lblTeam", QStringLiteral("Team"), edTeam), 0, 2);
    grid->addWidget(edKickclock, 1, 0);
    grid->addWidget(edText, 1, 1);
    grid->addWidget(edTeam, 1, 2);
    grid->setColumnStretch(1, 1);
    return row;
}

QAction *TDlgAddKickclocks::AddAction(const char *pName, const QString &pCaption, const QKeySequence &pShortcut,
                                      void (TDlgAddKickclocks::*pCommand)())
{
    auto *action = new QAction(pCaption, this);
    action->setObjectName(QLatin1String(pName));
    action->setShortcut(pShortcut);
    // Limits the shortcuts to this dialog and its children.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    // Binds the member command, so one helper serves every action.
    connect(action, &QAction::triggered, this, [this, pCommand] { RunCommand([&] { (this->*pCommand)(); }); });
    return action;
}

QWidget *TDlgAddKickclocks::CreateButtonPanel()
{
    actAdd = AddAction("actAdd", QStringLiteral("Hinzufügen"), QKeySequence(Qt::CTRL | Qt::Key_N),
                       &TDlgAddKickclocks::CMAdd);
    actDelete = AddAction("actDelete", QStringLiteral("Löschen"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                          &TDlgAddKickclocks::CMDelete);
    actImport = AddAction("actImport", QStringLiteral("Import"), QKeySequence(), &TDlgAddKickclocks::CMImport);
    actExport = AddAction("actExport", QStringLiteral("Export"), QKeySequence(), &TDlgAddKickclocks::CMSaveAs);
    actOK = AddAction("actOK", QStringLiteral("OK"), QKeySequence(), &TDlgAddKickclocks::CMOK);
    actCancel = AddAction("actCancel", QStringLiteral("Abbrechen"), QKeySequence(), &TDlgAddKickclocks::CMCancel);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ButtonPanel"));
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    const std::pair<QAction *, const char *> list[] = {{actAdd, "btnAdd"},       {actDelete, "btnDelete"},
                                                       {actImport, "btnImport"}, {actExport, "btnExport"},
                                                       {actOK, "btnOK"},         {actCancel, "btnCancel"}};
    for (const auto &[action, name] : list)
        buttons->addWidget(ButtonForAction(action, name, panel));
    // Adding goes by Ctrl+N; tabbing passes from the fields to the list and OK.
    for (const char *name : {"btnAdd", "btnDelete"})
        panel->findChild<QPushButton *>(name)->setFocusPolicy(Qt::ClickFocus);
    return panel;
}

void TDlgAddKickclocks::InitCaptions()
{
    setWindowTitle(QStringLiteral("Markierungen"));
    // The title label is found by the object name set in CreateControls, so that name must stay.
    findChild<QLabel *>(QStringLiteral("TitlePanel"))->setText(QStringLiteral("Markierungen hinzufügen"));
    for (QAction *action : {actAdd, actDelete}) {
        action->setToolTip(action->text());
        findChild<QPushButton *>(action == actAdd ? "btnAdd" : "btnDelete")->setToolTip(action->text());
    }
    QStringList situations;
    // The stored situation names are offered as choices; the field stays editable for new ones.
    LoadSituationNames(situations);
    edText->addItems(situations);
}

// Enter moves on to the next control like Tab, except on buttons.
void TDlgAddKickclocks::InstallDialogKeys()
{
    // Buttons keep their own Enter handling, and widgets that never take focus get no key events
    // to filter.
    for (QWidget *child : findChildren<QWidget *>())
        if (!qobject_cast<QAbstractButton *>(child) && child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);
}

bool TDlgAddKickclocks::eventFilter(QObject *pWatched, QEvent *pEvent)
{
    // Leaving the time field formats it, so its text is complete before another field or Add reads
    // it.
    if (pEvent->type() == QEvent::FocusOut && pWatched == edKickclock)
        FormatKickclockInput();
    if (pEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(pEvent);
        // A typed colon means the digits were placed by hand, so they must not be shifted.
        if (pWatched == edKickclock && key->text() == QStringLiteral(":"))
            FColonTyped = true;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter with Ctrl or Shift is left to the normal handling.
        if (enter && !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            // The team is the last field of a row: Enter there adds the row.
            if (pWatched == edTeam)
                actAdd->trigger();
            else
                focusNextChild();
            // Consuming the key keeps it from reaching the watched widget and its parents.
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

// Esc is the Cancel button; closing by the title bar does not ask.
void TDlgAddKickclocks::keyPressEvent(QKeyEvent *pEvent)
{
    // Only a plain Esc; the cancel command asks before entries are thrown away.
    if (pEvent->key() == Qt::Key_Escape && pEvent->modifiers() == Qt::NoModifier) {
        actCancel->trigger();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void TDlgAddKickclocks::SetMatch(TMatchHandler *pValue)
{
    FMatch = pValue;
    // Both team lists are emptied together, as AddEntry uses the combo's index to pick the FTeams
    // item.
    edTeam->clear();
    FTeams.Clear();
    if (FMatch) {
        const TMatch &match = FMatch->Match();
        FTeams.AddItem(match.IDHomeTeam(), match.HomeTeam());
        FTeams.AddItem(match.IDGuestTeam(), match.GuestTeam());
        // The combo is filled from FTeams itself, so its entries follow FTeams' order.
        FTeams.Assign([this](const QString &pCaption, TDatasetItem *) { edTeam->addItem(pCaption); });
    }
    // No team is preselected, so a row needs a team chosen for it.
    edTeam->setCurrentIndex(-1);
    UpdateActionStates();
}

bool TDlgAddKickclocks::HasPeriods() const
{
    return !PeriodsEmpty(FPeriods);
}

void TDlgAddKickclocks::GetPeriods(TPeriodArray &vPeriods) const
{
    // Periods run from 1 to PeriodCount; a negative position is an unset mark and leaves the value
    // in vPeriods.
    for (int period = 1; period <= PeriodCount; ++period) {
        if (FPeriods[period].StartPosition >= 0)
            vPeriods[period].StartPosition = FPeriods[period].StartPosition;
        if (FPeriods[period].EndPosition >= 0)
            vPeriods[period].EndPosition = FPeriods[period].EndPosition;
    }
}

bool TDlgAddKickclocks::AddListItem(const TTagFileEntry &pEntry, const QString &pTeamName, const QVariant &pTeamKey)
{
    TVideoTag *tag = AddTagFileEntry(FTags, pEntry, pTeamKey);
    // No tag means no row either, which keeps FTags and the rows in step.
    if (!tag)
        return false;
    // Only a non-blank category turns on automatic category creation.
    tag->SetAutoCreateCategory(!IsBlank(pEntry.Category));
    tag->SetCategoryName(pEntry.Category);
    ListView->addTopLevelItem(new QTreeWidgetItem(RowTexts(*tag, pTeamName)));
    return true;
}

// A video position only where the tag has one; the match minute as the tree will
// show it, through the imported marks for a video position.
QStringList TDlgAddKickclocks::RowTexts(const TVideoTag &pTag, const QString &pTeamName) const
{
    // A match holding only the dialog's period marks, so TagMatchClock can turn a video position
    // into a match minute.
    TMatch marks;
    marks.Periods = FPeriods;
    // Tags without an absolute position show TimeNotSet in the Position column.
    const bool hasPosition = pTag.PositionType() == ptAbsolute;
    return {PositionToStr(hasPosition ? pTag.Position() : TimeNotSet), MsToMinSecStr(TagMatchClock(pTag, marks).Time),
            pTag.Situation(), pTeamName};
}

bool TDlgAddKickclocks::CanAddEntry() const
{
    return !IsBlank(edKickclock->text()) && !IsBlank(edText->currentText()) && !IsBlank(edTeam->currentText());
}

bool TDlgAddKickclocks::AddEntry()
{
    const int team = edTeam->currentIndex();
    // The range check covers a combo index with no FTeams item, such as -1 after ClearEntry.
    if (!CanAddEntry() || team < 0 || team >= FTeams.Count())
        return false;
    TTagFileEntry entry;
    entry.Kickclock = GetInputKickclock();
    entry.Situation = edText->currentText().trimmed();
    const TDatasetItem *item = FTeams.Items(team);
    if (!AddListItem(entry, item->Caption, item->Ident))
        return false;
    // Kept for CMOK; the same label typed twice is stored twice.
    FTypedSituations << entry.Situation;
    return true;
}

void TDlgAddKickclocks::ClearEntry()
{
    edKickclock->clear();
    FTimeTyped = false;
    FColonTyped = false;
    edText->setCurrentIndex(-1);
    edText->setEditText(QString());
    edTeam->setCurrentIndex(-1);
}

void TDlgAddKickclocks::FormatKickclockInput()
{
    // Digits are shifted only when the field was typed into without a colon; resetting both flags
    // keeps a later focus loss from shifting them again.
    edKickclock->setText(FormatKickclockText(edKickclock->text(), FTimeTyped && !FColonTyped));
    FTimeTyped = false;
    FColonTyped = false;
}

int TDlgAddKickclocks::GetInputKickclock() const
{
    return KickclockOfText(edKickclock->text());
}

void TDlgAddKickclocks::UpdateActionStates()
{
    // Deleting needs a selected row, exporting needs tags in the open match, and OK needs at least
    // one entry in the dialog.
    actDelete->setEnabled(ListView->topLevelItemCount() > 0 && !ListView->selectedItems().isEmpty());
    actExport->setEnabled(FMatch && FMatch->Tags().Count() > 0);
    actOK->setEnabled(FTags.Count() > 0);
}

void TDlgAddKickclocks::CMAdd()
{
    // Formats first, since Ctrl+N can come while the time field still has focus and has not been
    // formatted on leaving.
    FormatKickclockInput();
    if (!AddEntry())
        return;
    // The fields are cleared only after a row was added, so a failed add leaves the input for
    // correction.
    ClearEntry();
    edKickclock->setFocus();
    UpdateActionStates();
}

void TDlgAddKickclocks::CMDelete()
{
    const QList<QTreeWidgetItem *> selected = ListView->selectedItems();
    if (selected.isEmpty())
        return;
    // Rows and FTags share their order, so the row index also selects the tag.
    const int index = ListView->indexOfTopLevelItem(selected.constFirst());
    FTags.DeleteItem(FTags.Items(index));
    delete ListView->takeTopLevelItem(index);
    UpdateActionStates();
}

void TDlgAddKickclocks::CMImport()
{
    TKickclockFileDialogs dialogs(this);
    const TKickclockTaglistFile file(&dialogs);
    TKCMobileTagListLo fileTags;
    QList<TSkippedTagLine> skipped;
    // A false result leaves the list and the skipped-lines label as they were; FPeriods goes to
    // the loader with the list.
    if (!file.LoadFile(QString(), &fileTags, FPeriods, &skipped))
        return;
    lblSkipped->setText(SkippedLinesText(skipped));
    // The label is shown only when the last import skipped lines.
    lblSkipped->setVisible(!skipped.isEmpty());
    for (int i = 0; i < fileTags.Count(); ++i) {
        const TTagFileEntry entry = ReadTagFileEntry(*fileTags.Items(i), FPeriods);
        // With two loaded teams, 1 is home and 2 guest; 0, 3 or a number beyond the loaded teams
        // adds the row without a team.
        const bool hasTeam = entry.Team > 0 && entry.Team <= std::min(TeamCount, FTeams.Count());
        const TDatasetItem *team = hasTeam ? FTeams.Items(entry.Team - 1) : nullptr;
        AddListItem(entry, team ? team->Caption : QString(), team ? team->Ident : QVariant());
    }
    UpdateActionStates();
}

// The export holds the open match's tags, not the entries of the dialog.
void TDlgAddKickclocks::CMSaveAs()
{
    if (!FMatch || FMatch->Tags().Count() == 0)
        return;
    TKickclockFileDialogs dialogs(this);
    TKickclockTaglistFile file(&dialogs);
    file.SetMatch(FMatch);
    file.SaveFile(QString());
}

void TDlgAddKickclocks::CMOK()
{
    // Failing to keep a label loses no tag.
    for (const QString &situation : std::as_const(FTypedSituations))
        RunCommand([&] { AddSituationName(situation); });
    accept();
}

void TDlgAddKickclocks::CMCancel()
{
    // An empty list closes at once; otherwise the question must be answered with yes.
    if (FTags.Count() == 0 || AskYesNo(QStringLiteral("Alle Eingaben verwerfen")))
        reject();
}
