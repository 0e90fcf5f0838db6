/*
 * A dialog that shows one video tag's situation label, team, comment and time, and reads them
 * back. The constructor builds the controls, fills the situation list from the database and starts
 * in add mode at position 0. SetMatch fills the team choices, and SetPosition or SetValues set the
 * time. UpdatePositionEdits turns the stored time into minutes and seconds through ShownTime and
 * records what it displayed. GetValues first calls ReadPosition, which rewrites the time through
 * TakeTypedTime only when the fields were changed. ShownTime sets FClockPeriod, which
 * ShowsMatchClock and TakeTypedTime read, so the fields must be refreshed before either is used.
 */
#include "KCDlgEditTag.h"

#include "KCClasses.h"
#include "KCMatchClock.h"
#include "KCSituationNames.h"
#include "RWDesignFont.h"
#include "RWMessages.h"
#include "RWUpDownEdit.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>

namespace {

constexpr int MaxArrowMinutes = 200;
constexpr int MaxArrowSeconds = 59;
// The fields take unsigned 16-bit numbers; the time they give is clamped below.
constexpr int MaxTypedNumber = 65535;
// Capping the total seconds at INT_MAX / 1000 (2147483) keeps the later multiplication by 1000
// within int: 2147483 * 1000 = 2147483000.
constexpr int MaxTotalSeconds = INT_MAX / 1000;
constexpr int FieldWidth = 173;
constexpr QSize DesignedSize(251, 196);
constexpr QSize ButtonSize(75, 25);
constexpr int ButtonPanelHeight = 41;
// The time fields with their arrows, as wide as designed.
constexpr int MinuteWidth = 47;
constexpr int SecondWidth = 43;

QLabel *AddLabel(QWidget *pParent, const char *pName, const QString &pCaption)
{
    auto *label = new QLabel(pCaption, pParent);
    label->setObjectName(QLatin1String(pName));
    return label;
}

TRWUpDownEdit *AddUpDown(QWidget *pParent, const char *pName, const char *pEditName, int pArrowMaximum, int pWidth)
{
    auto *upDown = new TRWUpDownEdit(pArrowMaximum, MaxTypedNumber, pParent);
    upDown->setObjectName(QLatin1String(pName));
    upDown->setFixedWidth(pWidth);
    // The control must contain a QLineEdit child, because the result of findChild is used without
    // a check.
    upDown->findChild<QLineEdit *>()->setObjectName(QLatin1String(pEditName));
    return upDown;
}

} // namespace

TDlgEditTag::TDlgEditTag(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("DlgEditTag"));
    CreateControls();
    QStringList situations;
    LoadSituationNames(situations);
    edText->addItems(situations);
    // addItems on an empty combo selects its first entry, so both the index and the edit text are
    // cleared here: a new tag starts with no situation.
    edText->setCurrentIndex(-1);
    edText->setEditText(QString());
    // No match is set yet, so ShownTime returns the raw position: the fields show 0 Min. 0 Sek.
    // and the label reads "Position".
    SetPosition(0, ptAbsolute);
    UpdateCaption();
    edText->setFocus();
}

void TDlgEditTag::CreateControls()
{
    SetDesignFont(this);
    auto *grid = new QGridLayout;
    // Rows, label column and margins as designed: labels at the left, fields from x = 67.
    grid->setContentsMargins(8, 18, 11, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(11);
    grid->setColumnMinimumWidth(0, 53);
    edText = new QComboBox(this);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setEditable(true);
    // Typed labels are not added to the combo's list; a new label reaches table Situationen only
    // through AddSituationName in CMOK.
    edText->setInsertPolicy(QComboBox::NoInsert);
    edText->setMinimumWidth(FieldWidth);
    grid->addWidget(AddLabel(this, "lblAktion", QStringLiteral("Situation")), 0, 0);
    grid->addWidget(edText, 0, 1);

    edTeam = new QComboBox(this);
    edTeam->setObjectName(QStringLiteral("edTeam"));
    edTeam->setMinimumWidth(FieldWidth);
    QLabel *teamLabel = AddLabel(this, "Label1", QStringLiteral("Team"));
    teamLabel->setBuddy(edTeam);
    grid->addWidget(teamLabel, 1, 0);
    grid->addWidget(edTeam, 1, 1);

    edComment = new QLineEdit(this);
    edComment->setObjectName(QStringLiteral("edComment"));
    edComment->setMinimumWidth(FieldWidth);
    grid->addWidget(AddLabel(this, "lblComment", QStringLiteral("Kommentar")), 2, 0);
    grid->addWidget(edComment, 2, 1);

    lblPosition = AddLabel(this, "lblPosition", QString());
    udMinute = AddUpDown(this, "udMinute", "edPosMinute", MaxArrowMinutes, MinuteWidth);
    udSekunde = AddUpDown(this, "udSekunde", "edPosSekunde", MaxArrowSeconds, SecondWidth);
    auto *time = new QHBoxLayout;
    time->setSpacing(3);
    time->addWidget(udMinute);
    time->addWidget(AddLabel(this, "lblPosMinute", QStringLiteral("Min.")));
    time->addWidget(udSekunde);
    time->addWidget(AddLabel(this, "lblPosSekunde", QStringLiteral("Sek.")));
    time->addStretch();
    grid->addWidget(lblPosition, 3, 0);
    grid->addLayout(time, 3, 1);

    actOK = new QAction(QStringLiteral("OK"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    connect(actOK, &QAction::triggered, this, &TDlgEditTag::CMOK);
    // The button takes the action's caption and triggers the action, so clicking OK and triggering
    // actOK both end in CMOK.
    btnOK = new QPushButton(actOK->text(), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumSize(ButtonSize);
    connect(btnOK, &QPushButton::clicked, actOK, &QAction::trigger);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumSize(ButtonSize);
    // Cancel closes without reading the fields and without storing a typed label.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttonPanel = new QWidget(this);
    buttonPanel->setObjectName(QStringLiteral("ButtonPanel1"));
    buttonPanel->setFixedHeight(ButtonPanelHeight);
    auto *buttons = new QHBoxLayout(buttonPanel);
    buttons->setContentsMargins(0, 0, 4, 0);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttonPanel);
    // The designed size, or more where the desktop's font needs more room.
    setFixedSize(layout->sizeHint().expandedTo(DesignedSize));
    setTabOrder(edText, edTeam);
    setTabOrder(edTeam, edComment);
    setTabOrder(edComment, udMinute);
    setTabOrder(udMinute, udSekunde);
}

QString TDlgEditTag::Comment() const
{
    return edComment->text();
}

QVariant TDlgEditTag::IDTeam() const
{
    const int index = edTeam->currentIndex();
    // IDTeam maps the combo index straight to FTeams, so both lists must hold the same teams in
    // the same order: index 0 is the home team and 1 the guest team. No selection (-1) gives a
    // null QVariant.
    return index >= 0 ? FTeams.Items(index)->Ident : QVariant();
}

void TDlgEditTag::SetIDTeam(const QVariant &pValue)
{
    const int index = FTeams.FindItemByIdent(pValue);
    // A null identifier never changes the selection, even when FindItemByIdent returns an index
    // for it.
    if (index >= 0 && !pValue.isNull())
        edTeam->setCurrentIndex(index);
}

void TDlgEditTag::SetMatch(TMatch *pValue)
{
    // Setting the same match again returns here and keeps the current team selection.
    if (pValue == FMatch)
        return;
    FMatch = pValue;
    // Both lists are emptied together so their indices stay aligned; a null match leaves both
    // empty.
    edTeam->clear();
    FTeams.Clear();
    if (pValue) {
        FTeams.AddItem(pValue->IDHomeTeam(), pValue->HomeTeam());
        FTeams.AddItem(pValue->IDGuestTeam(), pValue->GuestTeam());
        FTeams.Assign([this](const QString &pCaption, TDatasetItem *) { edTeam->addItem(pCaption); });
    }
    // After a change of match no team is selected, whatever was chosen before.
    edTeam->setCurrentIndex(-1);
    // The marks decide whether the time shows on the match clock.
    UpdatePositionEdits();
    UpdatePositionLabel();
}

QString TDlgEditTag::Situation() const
{
    return edText->currentText();
}

void TDlgEditTag::SetSituation(const QString &pValue)
{
    // The text is set directly rather than by choosing an entry, so a label missing from the list
    // still shows.
    edText->setEditText(pValue);
}

void TDlgEditTag::SetPosition(int pValue, TPositionType pPositionType)
{
    // FPeriod is left as it was, so a period time set here uses the period of the previous tag or
    // time.
    FPositionType = pPositionType;
    FPosition = pValue;
    UpdatePositionEdits();
    UpdatePositionLabel();
}

void TDlgEditTag::SetValues(const TVideoTag &pTag)
{
    edText->setEditText(pTag.Situation());
    edComment->setText(pTag.Comment());
    SetIDTeam(pTag.IDTeam());
    FPositionType = pTag.PositionType();
    // Only the time that matches the tag's kind is kept; FPeriod changes only for a period time.
    switch (FPositionType) {
    case ptAbsolute:
        FPosition = pTag.Position();
        break;
    case ptKickclock:
        FPosition = pTag.Kickclock();
        break;
    case ptPeriodTime:
        FPosition = pTag.PeriodTime();
        FPeriod = pTag.Period();
        break;
    }
    // This is the only place that leaves emAdd, and the caption then reads "Markierung
    // bearbeiten".
    FMode = emEdit;
    UpdatePositionEdits();
    UpdatePositionLabel();
    UpdateCaption();
}

void TDlgEditTag::GetValues(TVideoTag &vTag)
{
    // Reading the fields first makes FPosition and FPeriod include any minutes or seconds the user
    // typed.
    ReadPosition();
    // The enum values index this array. For example, a period time of 90000 in period 2 gives
    // SetTime(TimeNotSet, TimeNotSet) and SetPeriodTime(90000, 2).
    int times[3] = {TimeNotSet, TimeNotSet, TimeNotSet}; // by TPositionType
    times[FPositionType] = FPosition;
    vTag.SetTime(times[ptAbsolute], times[ptKickclock]);
    vTag.SetPeriodTime(times[ptPeriodTime], FPeriod);
    vTag.SetSituation(edText->currentText());
    vTag.SetComment(edComment->text());
    vTag.SetIDTeam(IDTeam());
}

void TDlgEditTag::CMOK()
{
    // A label typed here is offered from now on; failing to keep it loses no tag.
    RunCommand([this] { AddSituationName(Situation()); });
    accept();
}

void TDlgEditTag::UpdateCaption()
{
    setWindowTitle(FMode == emAdd ? QStringLiteral("Markierung hinzufügen") : QStringLiteral("Markierung bearbeiten"));
}

void TDlgEditTag::UpdatePositionLabel()
{
    // This reads FClockPeriod, which ShownTime sets, so every caller refreshes the fields before
    // the label.
    lblPosition->setText(ShowsMatchClock() ? QStringLiteral("Spielminute") : QStringLiteral("Position"));
}

// The tree and the player's clock show the match clock: so do the fields.
int TDlgEditTag::ShownTime()
{
    // FClockPeriod is reset first so that a time shown as a raw position reports no clock period.
    FClockPeriod = 0;
    switch (FPositionType) {
    case ptKickclock:
        // A kick clock time is already a match clock: it is shown as stored, and ShowsMatchClock
        // is true through the kind rather than FClockPeriod.
        return FPosition;
    case ptPeriodTime:
        FClockPeriod = FPeriod;
        return MatchClockOfPeriodTime(FPosition, FPeriod);
    case ptAbsolute:
        break;
    }
    if (!FMatch || PeriodsEmpty(FMatch->Periods))
        return FPosition;
    const TMatchClock clock = MatchClockOfPosition(FPosition, FMatch->Periods);
    FClockPeriod = clock.Period;
    // A position outside every period (Period 0) is shown raw, and FClockPeriod stays 0, so the
    // label reads "Position".
    return clock.Period > 0 ? clock.Time : FPosition;
}

void TDlgEditTag::UpdatePositionEdits()
{
    int minutes = 0;
    int seconds = 0;
    // Milliseconds are dropped by the integer division, so 125750 ms becomes 125 seconds.
    SplitMinSec(ShownTime() / 1000, minutes, seconds);
    udMinute->setValue(minutes);
    udSekunde->setValue(seconds);
    // The values are read back from the controls rather than taken from minutes and seconds, so
    // ReadPosition compares against exactly what the fields hold, even if setValue adjusted a
    // value.
    FShownMinutes = udMinute->value();
    FShownSeconds = udSekunde->value();
}

void TDlgEditTag::ReadPosition()
{
    // Text still pending in the fields is taken into their values before the comparison.
    udMinute->interpretText();
    udSekunde->interpretText();
    // Untouched fields keep the exact time, milliseconds and "not set" included.
    if (udMinute->value() == FShownMinutes && udSekunde->value() == FShownSeconds)
        return;
    const qint64 seconds = qint64(udMinute->value()) * 60 + udSekunde->value();
    // For example, 2 Min. 5 Sek. gives 125000 ms, and the old milliseconds are lost. The largest
    // typed values, 65535 and 65535, give 3997635 seconds, which is clamped to 2147483.
    TakeTypedTime(int(qMin<qint64>(seconds, MaxTotalSeconds)) * 1000);
}

// A typed match clock keeps the kind of the tag's time: a video position moves to
// where the clock shows that time, a period time may change its period.
void TDlgEditTag::TakeTypedTime(int pTyped)
{
    // With no match set, an empty match stands in, so the clock helpers always receive a
    // reference.
    static const TMatch noMatch;
    const TMatch &match = FMatch ? *FMatch : noMatch;
    if (FPositionType == ptPeriodTime) {
        FPeriod = PeriodOfMatchClock(pTyped, FPeriod, match);
        // The typed clock chooses the period, and the stored time becomes its offset from that
        // period's start. For example, if period 2 started at a clock of 2700000, a typed 3000000
        // would store 300000.
        FPosition = pTyped - MatchClockOfPeriodTime(0, FPeriod);
    } else if (FPositionType == ptAbsolute && FClockPeriod > 0) {
        // The fields showed a clock for a video position, so the typed clock is turned back into a
        // position within the period found from the typed time.
        FPosition = PositionOfMatchClock(pTyped, PeriodOfMatchClock(pTyped, FClockPeriod, match), match);
    } else {
        // Kick clock times, and positions that were shown raw, are stored exactly as typed.
        FPosition = pTyped;
    }
}
