/*
 * Edits one match's date, teams, final and half-time results and video source in a modal dialog.
 * The constructor builds the controls, fills both editable team lists from the database and clears
 * the form. SetMatch copies a match into the controls and GetMatch copies them back, resolving the
 * typed team names to idents. Every edit runs evChange, which enables OK only while both team
 * names are present and both final results are whole numbers. The video radio buttons,
 * SetVideotype and the saved file name and type work together, so switching back to the match's
 * own source restores its file name.
 */
#include "KCDlgEditMatch.h"

#include "KCClasses.h"
#include "KCDB.h"
#include "KCSettings.h"
#include "KCVideoSource.h"
#include "RWDateEdit.h"
#include "RWDesignFont.h"
#include "RWDialogs.h"
#include "RWQueryBuilder.h"
#include "RWUtils.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The text is trimmed and then must parse as an int. " 3 " and "-2" pass; "", "3.5" and
// out-of-range numbers fail.
bool IsWholeNumber(const QString &pText)
{
    bool ok = false;
    pText.trimmed().toInt(&ok);
    return ok;
}

// The ident of the list entry named like the text, null when none is.
QVariant TeamIdent(const QComboBox *pCombo)
{
    // MatchFixedString compares the whole text without regard to case, so a typed name in a
    // different case still finds its entry.
    const int index = pCombo->findText(pCombo->currentText().trimmed(), Qt::MatchFixedString);
    return index >= 0 ? pCombo->itemData(index) : QVariant();
}

// The entry the text names gives the ident. A name typed into an enabled list that
// names no entry drops an ident picked before, so the match is saved with the team
// it names rather than with the one picked earlier.
QVariant ChosenTeamIdent(const QComboBox *pCombo, const QVariant &pOld)
{
    const QVariant ident = TeamIdent(pCombo);
    if (!ident.isNull())
        return ident;
    // Blank text, or a disabled list, keeps the old ident. Text that names no entry in an enabled
    // list gives a null ident.
    return pCombo->isEnabled() && !IsBlank(pCombo->currentText()) ? QVariant() : pOld;
}

QLineEdit *ResultEdit(const QString &pName, QWidget *pParent)
{
    // A narrow edit for one score, named so it can be found by object name.
    auto *edit = new QLineEdit(pParent);
    edit->setObjectName(pName);
    edit->setMaximumWidth(40);
    return edit;
}

} // namespace

int LenientInt(const QString &pText)
{
    bool ok = false;
    const int value = pText.trimmed().toInt(&ok);
    // Anything that is not a whole number becomes 0: " 7 " gives 7, and "x" or "" gives 0.
    return ok ? value : 0;
}

bool MatchInputValid(const QString &pHomeTeam, const QString &pGuestTeam, const QString &pHomeResult,
                     const QString &pGuestResult)
{
    // The half-time results are not checked; GetMatch stores blank ones as -1.
    return !IsBlank(pHomeTeam) && !IsBlank(pGuestTeam) && IsWholeNumber(pHomeResult) && IsWholeNumber(pGuestResult);
}

// Delegates to the full constructor with the match database.
TDlgEditMatch::TDlgEditMatch(QWidget *pParent) : TDlgEditMatch(pParent, MatchDB)
{
}

TDlgEditMatch::TDlgEditMatch(QWidget *pParent, TDBLo *pDatabase) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Spieldaten"));
    setObjectName(QStringLiteral("DlgEditMatch"));
    // The controls must exist before LoadTeams fills the lists and Clear resets them. Clear ends
    // with evChange, so OK starts disabled.
    CreateControls();
    LoadTeams(pDatabase);
    Clear();
}

TDlgEditMatch::~TDlgEditMatch() = default;

void TDlgEditMatch::CreateControls()
{
    resize(269, 279);
    SetDesignFont(this);
    auto *grid = new QGridLayout;
    int row = 0;
    // Puts the caption in column 0 and, in column 1, either the control or, when the control is
    // null, the layout; then moves to the next row.
    auto addRow = [&](const QString &pName, const QString &pCaption, QWidget *pControl, QLayout *pLayout = nullptr) {
        auto *label = new QLabel(pCaption, this);
        label->setObjectName(pName);
        grid->addWidget(label, row, 0);
        if (pControl)
            grid->addWidget(pControl, row, 1);
        else
            grid->addLayout(pLayout, row, 1);
        ++row;
    };

    edDate = new TRWDateEdit(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setCalendarPopup(true);
    edDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    addRow(QStringLiteral("lblDate"), QStringLiteral("Datum"), edDate);

    edHometeam = new QComboBox(this);
    edHometeam->setObjectName(QStringLiteral("edHometeam"));
    edHometeam->setEditable(true);
    // NoInsert keeps typed names out of the list; they remain only as edit text and are matched
    // against the entries in GetMatch.
    edHometeam->setInsertPolicy(QComboBox::NoInsert);
    addRow(QStringLiteral("lblHomeTeam"), QStringLiteral("Heimmannschaft"), edHometeam);
    edGuestTeam = new QComboBox(this);
    edGuestTeam->setObjectName(QStringLiteral("edGuestTeam"));
    edGuestTeam->setEditable(true);
    edGuestTeam->setInsertPolicy(QComboBox::NoInsert);
    addRow(QStringLiteral("lblGuestTeam"), QStringLiteral("Gegner"), edGuestTeam);

    edHomeResult = ResultEdit(QStringLiteral("edHomeResult"), this);
    edGuestResult = ResultEdit(QStringLiteral("edGuestResult"), this);
    auto *results = new QHBoxLayout;
    results->addWidget(edHomeResult);
    results->addWidget(edGuestResult);
    results->addStretch();
    addRow(QStringLiteral("lblResult"), QStringLiteral("Ergebnis"), nullptr, results);
    edHomeInterimResult = ResultEdit(QStringLiteral("edHomeInterimResult"), this);
    edGuestInterimResult = ResultEdit(QStringLiteral("edGuestInterimResult"), this);
    auto *interim = new QHBoxLayout;
    interim->addWidget(edHomeInterimResult);
    interim->addWidget(edGuestInterimResult);
    interim->addStretch();
    addRow(QStringLiteral("lblInterimResult"), QStringLiteral("Halbzeitstand"), nullptr, interim);

    rbVideo = new QRadioButton(QStringLiteral("Video"), this);
    rbVideo->setObjectName(QStringLiteral("rbVideo"));
    rbDVD = new QRadioButton(QStringLiteral("DVD"), this);
    rbDVD->setObjectName(QStringLiteral("rbDVD"));
    auto *sourceGroup = new QButtonGroup(this);
    sourceGroup->addButton(rbVideo);
    sourceGroup->addButton(rbDVD);
    // The button is checked before the toggled connection below exists, so this does not call
    // SetVideotype.
    rbVideo->setChecked(true);
    auto *source = new QHBoxLayout;
    source->addWidget(rbVideo);
    source->addWidget(rbDVD);
    source->addStretch();
    addRow(QStringLiteral("lblVideoType"), QStringLiteral("Videoquelle"), nullptr, source);
    // Only rbDVD is connected: in the exclusive group, checking either button toggles rbDVD, so
    // one connection covers both directions.
    connect(rbDVD, &QRadioButton::toggled, this, [this] { SetVideotype(rbDVD->isChecked() ? vtDVD : vtVideo); });

    edVideo = new QLineEdit(this);
    edVideo->setObjectName(QStringLiteral("edVideo"));
    edVideo->setReadOnly(true);
    btnVideoSelect = new QToolButton(this);
    btnVideoSelect->setObjectName(QStringLiteral("btnVideoSelect"));
    btnVideoSelect->setText(QStringLiteral("..."));
    btnVideoSelect->setAutoRaise(true);
    connect(btnVideoSelect, &QToolButton::clicked, this, &TDlgEditMatch::CMSelectVideo);
    auto *video = new QHBoxLayout;
    video->addWidget(edVideo);
    video->addWidget(btnVideoSelect);
    addRow(QStringLiteral("lblVideoFile"), QStringLiteral("Video"), nullptr, video);

    actOK = new QAction(QStringLiteral("OK"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    connect(actOK, &QAction::triggered, this, &TDlgEditMatch::CMOK);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // The button only triggers the action, and the action's enabled state is copied to the button.
    // evChange therefore controls both through actOK.
    connect(btnOK, &QPushButton::clicked, actOK, &QAction::trigger);
    connect(actOK, &QAction::changed, btnOK, [this] { btnOK->setEnabled(actOK->isEnabled()); });
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Not auto-default, so Enter goes to OK rather than to Cancel.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch();
    main->addLayout(buttons);

    // Every change of date, team, score or video text checks the input again.
    connect(edDate, &QDateEdit::dateChanged, this, &TDlgEditMatch::evChange);
    for (QComboBox *combo : {edHometeam, edGuestTeam})
        connect(combo, &QComboBox::currentTextChanged, this, &TDlgEditMatch::evChange);
    for (QLineEdit *edit : {edHomeResult, edGuestResult, edHomeInterimResult, edGuestInterimResult, edVideo})
        connect(edit, &QLineEdit::textChanged, this, &TDlgEditMatch::evChange);
}

// Without a database or on a failing query the lists stay empty; names can be typed.
void TDlgEditMatch::LoadTeams(TDBLo *pDatabase)
{
    FTeams.Clear();
    if (pDatabase) {
        TQueryBuilder builder;
        builder.SetDatabase(pDatabase);
        builder.AddTable(tidTeams, jtDefault);
        // Each team's id and name are read, sorted by name.
        builder.AddFields(tidTeams, {fnID, fnName}, false, true);
        builder.AddSortField(tidTeams, fnName);
        const std::unique_ptr<TDAQuery> query(builder.CreateDataset(nullptr));
        try {
            if (builder.Execute(query.get(), true)) {
                const TDAField *ident = query->FieldByName(fnID);
                const TDAField *name = query->FieldByName(fnName);
                for (query->First(); !query->Eof(); query->Next())
                    FTeams.AddItem(ident->Value(), name->AsString());
            }
        } catch (const std::exception &) {
            // A failing query may have filled part of the list; it is emptied so both combos get
            // all teams or none.
            FTeams.Clear();
        }
    }
    for (QComboBox *combo : {edHometeam, edGuestTeam}) {
        // Blocked so that refilling does not run evChange on half-built lists.
        const QSignalBlocker blocker(combo);
        combo->clear();
        FTeams.Assign(
            [combo](const QString &pCaption, TDatasetItem *pItem) { combo->addItem(pCaption, pItem->Ident); });
        // No team is preselected; the edit text is emptied as well.
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
    }
}

void TDlgEditMatch::Clear()
{
    // FVideotype is set directly because the radio change below is made with signals blocked and
    // does not reach SetVideotype.
    FVideotype = vtVideo;
    FSavedVideo.clear();
    FSavedVideoType = vtVideo;
    edDate->setDate(QDate::currentDate());
    for (QComboBox *combo : {edHometeam, edGuestTeam}) {
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
    }
    for (QLineEdit *edit : {edHomeResult, edGuestResult, edHomeInterimResult, edGuestInterimResult, edVideo})
        edit->clear();
    {
        // Blocking rbDVD keeps the toggled handler from running SetVideotype while the form is
        // reset.
        const QSignalBlocker blocker(rbDVD);
        rbVideo->setChecked(true);
    }
    // This explicit check sets OK's state even when no edit signal fired during the reset.
    evChange();
}

void TDlgEditMatch::SetMatch(const TMatch *pMatch)
{
    // A null match leaves the form unchanged.
    if (!pMatch)
        return;
    FSavedVideo = pMatch->FileName();
    // A video type other than the two known values keeps the saved type from before.
    if (pMatch->VideoType() == vtVideo || pMatch->VideoType() == vtDVD)
        FSavedVideoType = TVideotype(pMatch->VideoType());
    edDate->setDate(pMatch->Date());
    // Only the edit text is set; the ident is looked up from the name in GetMatch.
    edHometeam->setEditText(pMatch->HomeTeam());
    edGuestTeam->setEditText(pMatch->GuestTeam());
    edHomeResult->setText(QString::number(pMatch->HomeResult()));
    edGuestResult->setText(QString::number(pMatch->GuestResult()));
    // A negative half-time score means none and shows as an empty field.
    auto interimText = [](int pValue) { return pValue < 0 ? QString() : QString::number(pValue); };
    edHomeInterimResult->setText(interimText(pMatch->HomeInterimResult()));
    edGuestInterimResult->setText(interimText(pMatch->GuestInterimResult()));
    edVideo->setText(pMatch->FileName());
    // If the type is already current, SetVideotype returns at once and the file name set above
    // stays.
    SetVideotype(FSavedVideoType);
    evChange();
}

void TDlgEditMatch::GetMatch(TMatch *pMatch) const
{
    if (!pMatch)
        return;
    pMatch->SetDate(edDate->date());
    pMatch->SetHomeTeam(edHometeam->currentText());
    // The match's current idents are the fallback, so locked or blank lists keep them.
    pMatch->SetIDHomeTeam(ChosenTeamIdent(edHometeam, pMatch->IDHomeTeam()));
    pMatch->SetGuestTeam(edGuestTeam->currentText());
    pMatch->SetIDGuestTeam(ChosenTeamIdent(edGuestTeam, pMatch->IDGuestTeam()));
    pMatch->SetHomeResult(LenientInt(edHomeResult->text()));
    pMatch->SetGuestResult(LenientInt(edGuestResult->text()));
    // A blank half-time field is stored as -1, the same value that SetMatch shows as blank.
    auto interim = [](const QLineEdit *pEdit) { return IsBlank(pEdit->text()) ? -1 : LenientInt(pEdit->text()); };
    pMatch->SetHomeInterimResult(interim(edHomeInterimResult));
    pMatch->SetGuestInterimResult(interim(edGuestInterimResult));
    pMatch->SetFileName(edVideo->text());
    // The type is read from the radio button, not from FVideotype.
    pMatch->SetVideoType(rbDVD->isChecked() ? vtDVD : vtVideo);
}

void TDlgEditMatch::SetTeamsEnabled(bool pEnabled)
{
    // With the lists disabled, ChosenTeamIdent keeps the match's own idents whatever text is
    // shown.
    edHometeam->setEnabled(pEnabled);
    edGuestTeam->setEnabled(pEnabled);
}

TVideotype TDlgEditMatch::Videotype() const
{
    return rbDVD->isChecked() ? vtDVD : vtVideo;
}

// Switching back to the source the match was handed in with restores its name.
void TDlgEditMatch::SetVideotype(TVideotype pValue)
{
    // Choosing the current type changes nothing, so the file name already entered stays.
    if (pValue == FVideotype)
        return;
    FVideotype = pValue;
    {
        // Blocked so that checking the button does not call SetVideotype again through the toggled
        // handler.
        const QSignalBlocker blocker(rbDVD);
        (pValue == vtDVD ? rbDVD : rbVideo)->setChecked(true);
    }
    // The saved name comes back only for the source the match had; any other source starts empty.
    edVideo->setText(pValue == FSavedVideoType ? FSavedVideo : QString());
    // A DVD folder is only chosen with the button; a video name may also be typed after a switch.
    edVideo->setReadOnly(pValue == vtDVD);
}

void TDlgEditMatch::evChange()
{
    // Only the teams and the final results decide validity.
    actOK->setEnabled(MatchInputValid(edHometeam->currentText(), edGuestTeam->currentText(), edHomeResult->text(),
                                      edGuestResult->text()));
}

void TDlgEditMatch::CMOK()
{
    // The disabled action already keeps OK from running with invalid input.
    accept();
}

void TDlgEditMatch::CMSelectVideo()
{
    // DVD chooses a folder and video chooses a file. A cancelled choice is empty and leaves the
    // current name.
    const QString chosen = Videotype() == vtDVD ? ChooseDVDFolder() : ChooseVideoFile();
    if (!chosen.isEmpty())
        edVideo->setText(StoredVideoName(chosen, KCSettings().VideoPath()));
}

QString TDlgEditMatch::ChooseVideoFile()
{
    TFileDialogRequest request;
    request.Parent = this;
    // The dialog starts at the current entry, taken relative to the video path.
    // fromNativeSeparators turns backslashes into slashes first, and filePath keeps an absolute
    // entry as it is.
    request.Dir = QDir(KCSettings().VideoPath()).filePath(QDir::fromNativeSeparators(edVideo->text().trimmed()));
    request.Filter = VideoFileFilter(FVideoFilter);
    request.SelectedFilter = VideoFileSelectedFilter(FVideoFilter);
    return AskOpenFileName(request);
}

QString TDlgEditMatch::ChooseDVDFolder()
{
    const QString videoPath = KCSettings().VideoPath();
    // The start folder is found the same way as for a video file.
    return AskFolderName(this, QStringLiteral("Ordner auswählen"),
                         QDir(videoPath).filePath(QDir::fromNativeSeparators(edVideo->text().trimmed())));
}
