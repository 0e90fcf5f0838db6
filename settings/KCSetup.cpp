/*
 * Builds the settings dialog with three tabs, fills it from the program's settings object when it
 * is constructed, and writes it back only when OK is pressed and both seconds edits hold numbers.
 * The OK button and the two lookup "Bearbeiten..." buttons only show and trigger actions, so the
 * constructor must create those actions before it builds the pages and the button panel that wrap
 * them. The lookup editors are callbacks handed in by the caller, and each edit action is disabled
 * when its callback is empty. The chain on OK is CMOK → StoreSettings → ValidateInput. After
 * storing, the dialog tells the user which changed folders do not exist yet.
 */
#include "KCSetup.h"

#include "KCSettings.h"
#include "RWDesignFont.h"
#include "RWDialogs.h"
#include "RWMediaplayer.h"
#include "RWMessages.h"
#include "RWUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A push button that shows and runs an action and follows its enabled state.
QPushButton *ButtonForAction(QAction *action, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(action->text(), parent);
    button->setObjectName(name);
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // Without this connection, disabling the action later would leave the button clickable. With
    // it, the button mirrors every later enabled change as well as the one copied above.
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

QLabel *WrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Gives the label at least the width of 28 average characters, so word wrap cannot squeeze it
    // down to a narrow column beside the button.
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 28);
    return label;
}

QLineEdit *SecondsEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaximumWidth(60);
    return edit;
}

// Lines for a folder that is set but not there (yet): an archive disk may be
// mounted later, so it is stored anyway.
void NoteMissingFolder(QStringList &lines, const QString &caption, const QString &folder)
{
    // The folder is trimmed both for the existence check and for the message. A blank text, such
    // as an unchanged folder passed in by StoreSettings, is skipped.
    if (!IsBlank(folder) && !QDir(folder.trimmed()).exists())
        lines << QString("Der Ordner \"%1\" für \"%2\" existiert noch nicht").arg(folder.trimmed(), caption);
}

} // namespace

TDlgSetup::TDlgSetup(QWidget *parent, TSetupEditors pEditors) : QDialog(parent), FEditors(std::move(pEditors))
{
    setObjectName("DlgSetup");
    SetDesignFont(this);
    setWindowTitle("Einstellungen");

    // The actions must exist before CreatePageAllgemein and CreateButtonPanel run, because
    // ButtonForAction reads their text and enabled state and connects to them.
    actOK = new QAction("OK", this);
    actOK->setObjectName("actOK");
    connect(actOK, &QAction::triggered, this, &TDlgSetup::CMOK);
    actEditText = new QAction("Bearbeiten...", this);
    actEditText->setObjectName("actEditText");
    // When no callback is supplied, the action is disabled, so ButtonForAction creates its button
    // disabled too.
    actEditText->setEnabled(static_cast<bool>(FEditors.Situationen));
    connect(actEditText, &QAction::triggered, this, &TDlgSetup::CMEditText);
    actEditTeams = new QAction("Bearbeiten...", this);
    actEditTeams->setObjectName("actEditTeams");
    actEditTeams->setEnabled(static_cast<bool>(FEditors.Teams));
    connect(actEditTeams, &QAction::triggered, this, &TDlgSetup::CMEditTeams);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(CreatePageAllgemein(), "Allgemein");
    PageControl1->addTab(CreatePagePlayer(), "Wiedergabe");
    PageControl1->addTab(CreatePageVideo(), "Video");

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(CreateButtonPanel());
    // Uses the layout's preferred size, but never less than 298 × 221 pixels.
    resize(sizeHint().expandedTo(QSize(298, 221)));

    // Runs only after every edit and the combo box exist, because LoadSettings writes into all of
    // them.
    LoadSettings();
    PageControl1->setCurrentIndex(0);
}

QGroupBox *TDlgSetup::CreateGroup(const char *name, const QString &caption)
{
    // The group is created without a parent. It is reparented when it is added to the page's
    // layout.
    auto *group = new QGroupBox(caption);
    group->setObjectName(name);
    return group;
}

QWidget *TDlgSetup::CreatePageAllgemein()
{
    auto *page = new QWidget;
    page->setObjectName("tsAllgemein");
    auto *layout = new QVBoxLayout(page);

    QGroupBox *gbTags = CreateGroup("gbTags", "Markierungen");
    auto *tagsLayout = new QHBoxLayout(gbTags);
    tagsLayout->addWidget(WrappedLabel("Situationen die bei der Markierung ausgewählt werden können", gbTags), 1);
    tagsLayout->addWidget(ButtonForAction(actEditText, "btnEditText", gbTags));
    layout->addWidget(gbTags);

    QGroupBox *gbTeams = CreateGroup("gbTeams", "Teams");
    auto *teamsLayout = new QHBoxLayout(gbTeams);
    teamsLayout->addWidget(WrappedLabel("Teamnamen bearbeiten", gbTeams), 1);
    teamsLayout->addWidget(ButtonForAction(actEditTeams, "btnEditTeams", gbTeams));
    layout->addWidget(gbTeams);
    layout->addStretch(1);
    return page;
}

QWidget *TDlgSetup::CreatePagePlayer()
{
    auto *page = new QWidget;
    page->setObjectName("tsPlayer");
    auto *layout = new QVBoxLayout(page);
    QGroupBox *gbDecoder = CreateGroup("gbDecoder", QString());
    auto *grid = new QGridLayout(gbDecoder);

    edDecoder = new QComboBox(gbDecoder);
    edDecoder->setObjectName("edDecoder");
    edVorlauf = SecondsEdit("edVorlauf", gbDecoder);
    edNachlauf = SecondsEdit("edNachlauf", gbDecoder);
    grid->addWidget(new QLabel("Dekoder", gbDecoder), 0, 0);
    grid->addWidget(edDecoder, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Vorlauf", gbDecoder), 1, 0);
    grid->addWidget(edVorlauf, 1, 1);
    grid->addWidget(new QLabel("Sekunden", gbDecoder), 1, 2);
    grid->addWidget(new QLabel("Nachlauf", gbDecoder), 2, 0);
    grid->addWidget(edNachlauf, 2, 1);
    grid->addWidget(new QLabel("Sekunden", gbDecoder), 2, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(gbDecoder);
    layout->addStretch(1);
    return page;
}

QToolButton *TDlgSetup::CreatePathButton(const char *name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setText("...");
    button->setAutoRaise(true);
    button->setToolTip("Ordner auswählen");
    // The lambda captures the button so that CMSelectPath can tell which of the two edits to fill.
    connect(button, &QToolButton::clicked, this, [this, button] { CMSelectPath(button); });
    return button;
}

QWidget *TDlgSetup::CreatePageVideo()
{
    auto *page = new QWidget;
    page->setObjectName("tsVideo");
    auto *layout = new QVBoxLayout(page);

    QGroupBox *gbDirectories = CreateGroup("gbDirectories", "Ordner");
    auto *grid = new QGridLayout(gbDirectories);
    edVideoPath = new QLineEdit(gbDirectories);
    edVideoPath->setObjectName("edVideoPath");
    edVideoArchivPath = new QLineEdit(gbDirectories);
    edVideoArchivPath->setObjectName("edVideoArchivPath");
    // Room for a typical folder path.
    for (QLineEdit *edit : {edVideoPath, edVideoArchivPath})
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 36);
    btnSelectVideoPath = CreatePathButton("btnSelectVideoPath");
    btnSelectArchivPath = CreatePathButton("btnSelectArchivPath");
    grid->addWidget(new QLabel("Videos", gbDirectories), 0, 0);
    grid->addWidget(edVideoPath, 0, 1);
    grid->addWidget(btnSelectVideoPath, 0, 2);
    grid->addWidget(new QLabel("Video-Archiv", gbDirectories), 1, 0);
    grid->addWidget(edVideoArchivPath, 1, 1);
    grid->addWidget(btnSelectArchivPath, 1, 2);
    layout->addWidget(gbDirectories);

    QGroupBox *gbVideoOpts = CreateGroup("gbVideoOpts", QString());
    auto *optsLayout = new QVBoxLayout(gbVideoOpts);
    edAutoDeleteVideo = new QCheckBox("Videodateien mit Spieldaten löschen", gbVideoOpts);
    edAutoDeleteVideo->setObjectName("edAutoDeleteVideo");
    optsLayout->addWidget(edAutoDeleteVideo);
    layout->addWidget(gbVideoOpts);
    layout->addStretch(1);
    return page;
}

QWidget *TDlgSetup::CreateButtonPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName("ButtonPanel1");
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    QPushButton *btnOK = ButtonForAction(actOK, "btnOK", panel);
    // As the default button, it is the one the Enter key presses. Enter therefore also goes
    // through actOK and CMOK, including validation.
    btnOK->setDefault(true);
    auto *btnCancel = new QPushButton("Abbrechen", panel);
    btnCancel->setObjectName("btnCancel");
    // Cancel closes the dialog without calling StoreSettings, so nothing typed is written.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(btnOK);
    layout->addWidget(btnCancel);
    return panel;
}

void TDlgSetup::LoadSettings()
{
    // Clearing first keeps the list from doubling if LoadSettings runs again.
    edDecoder->clear();
    // The entries start at MediaplayerNames[mpWMP], so combo index i stands for decoder number i +
    // 1. Decoder 2 selects the second entry.
    for (size_t index = mpWMP; index < MediaplayerNames.size(); ++index)
        edDecoder->addItem(QString::fromLatin1(MediaplayerNames[index]));
    // Without a settings object, only the decoder list is filled. The seconds edits stay empty, so
    // OK reports them as not numeric until the user fills them in.
    if (!HasKCSettings())
        return;
    const TKCSettings &settings = KCSettings();
    // Decoder() answers 1 or 2, so the index becomes 0 or 1.
    edDecoder->setCurrentIndex(settings.Decoder() - 1);
    edVorlauf->setText(QString::number(settings.Vorlaufzeit()));
    edNachlauf->setText(QString::number(settings.Nachlaufzeit()));
    edVideoPath->setText(settings.VideoPath());
    edVideoArchivPath->setText(settings.VideoArchivPath());
    edAutoDeleteVideo->setChecked(settings.AutoDeleteVideo());
}

bool TDlgSetup::ValidateInput()
{
    // Both edits are checked, so a user sees every wrong one at once.
    bool valid = true;
    for (QLineEdit *edit : {edVorlauf, edNachlauf}) {
        bool converts = false;
        // Trimmed before conversion, so " 5 " passes. "5s" and an empty edit fail. "-3" converts
        // and therefore passes.
        edit->text().trimmed().toInt(&converts);
        if (!converts) {
            ShowError("Eingabe nicht numerisch");
            // When both edits are wrong, two messages appear and the focus ends on edNachlauf, the
            // last one checked.
            edit->setFocus();
            valid = false;
        }
    }
    return valid;
}

bool TDlgSetup::StoreSettings()
{
    // Returning false keeps CMOK from accepting, so the dialog stays open and no setting has been
    // touched.
    if (!ValidateInput())
        return false;
    // With valid input but no settings object, there is nothing to write, yet the dialog still
    // closes with OK.
    if (!HasKCSettings())
        return true;
    TKCSettings &settings = KCSettings();
    // Only a folder the user changed is worth a word: the default one may not exist yet.
    const auto changed = [](const QLineEdit *edit, const QString &stored) {
        // An unchanged folder becomes an empty text, which NoteMissingFolder skips as blank.
        return edit->text() != stored ? edit->text() : QString();
    };
    // This must run before the setters below. Afterwards the stored folders equal the edits, so
    // every folder would count as unchanged and nothing would be reported.
    const QStringList missing = MissingFolderLines(changed(edVideoPath, settings.VideoPath()),
                                                   changed(edVideoArchivPath, settings.VideoArchivPath()));
    // This undoes the minus one from LoadSettings: index 1 is stored as decoder 2.
    settings.SetDecoder(edDecoder->currentIndex() + 1);
    // The text is trimmed the same way ValidateInput checked it, so the conversion here cannot
    // fail.
    settings.SetVorlaufzeit(edVorlauf->text().trimmed().toInt());
    settings.SetNachlaufzeit(edNachlauf->text().trimmed().toInt());
    // When the edit holds the default folder, SetVideoPath stores nothing, so the default keeps
    // following DefaultVideoPath.
    settings.SetVideoPath(edVideoPath->text());
    settings.SetVideoArchivPath(edVideoArchivPath->text());
    settings.SetAutoDeleteVideo(edAutoDeleteVideo->isChecked());
    // The notice comes after storing: missing folders are kept, not refused.
    if (!missing.isEmpty())
        ShowInfo(missing);
    return true;
}

QStringList TDlgSetup::MissingFolderLines(const QString &pVideoPath, const QString &pArchivPath)
{
    QStringList lines;
    // The captions match the labels of the two edits on the Video tab.
    NoteMissingFolder(lines, "Videos", pVideoPath);
    NoteMissingFolder(lines, "Video-Archiv", pArchivPath);
    return lines;
}

void TDlgSetup::CMOK()
{
    // accept() is reached only when StoreSettings succeeds. Invalid input leaves the dialog open
    // for correction.
    if (StoreSettings())
        accept();
}

void TDlgSetup::CMEditText()
{
    // The action is disabled without a callback, but a direct call to CMEditText would still land
    // here and then does nothing.
    if (FEditors.Situationen)
        FEditors.Situationen(this);
}

void TDlgSetup::CMEditTeams()
{
    if (FEditors.Teams)
        FEditors.Teams(this);
}

void TDlgSetup::CMSelectPath(QToolButton *pSender)
{
    // Any sender other than the archive button fills the video folder edit.
    QLineEdit *edit = pSender == btnSelectArchivPath ? edVideoArchivPath : edVideoPath;
    const QString folder = AskFolderName(this, "Ordner auswählen", edit->text());
    // An empty answer, such as a cancelled folder dialog, leaves the edit's text unchanged.
    if (!folder.isEmpty())
        edit->setText(folder);
}
