#pragma once

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

// Shows the maintenance dialog of one lookup table, owned by the given window. The
// main window supplies them: those dialogs live above the settings.
using TLookupEditor = std::function<void(QWidget *pOwner)>;

struct TSetupEditors
{
    TLookupEditor Situationen;
    TLookupEditor Teams;
};

// "Einstellungen": video engine, lead-in and run-out, video folders and the deletion
// of videos with their match. Reads the settings object when created and writes it
// back only on OK with valid input.
class TDlgSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TDlgSetup(QWidget *parent = nullptr, TSetupEditors pEditors = {});

    // Stores valid input and closes with OK; otherwise the dialog stays open.
    void CMOK();
    void CMEditText();
    void CMEditTeams();
    // Lets the user pick the folder of the edit beside the button.
    void CMSelectPath(QToolButton *pSender);

    // The German notice for folders that do not exist (yet); blank ones are not
    // checked. Empty when there is nothing to say.
    static QStringList MissingFolderLines(const QString &pVideoPath, const QString &pArchivPath);

private:
    QWidget *CreatePageAllgemein();
    QWidget *CreatePagePlayer();
    QWidget *CreatePageVideo();
    QWidget *CreateButtonPanel();
    QGroupBox *CreateGroup(const char *name, const QString &caption);
    QToolButton *CreatePathButton(const char *name);
    void LoadSettings();
    bool ValidateInput();
    bool StoreSettings();

    TSetupEditors FEditors;
    QTabWidget *PageControl1 = nullptr;
    QComboBox *edDecoder = nullptr;
    QLineEdit *edVorlauf = nullptr;
    QLineEdit *edNachlauf = nullptr;
    QLineEdit *edVideoPath = nullptr;
    QLineEdit *edVideoArchivPath = nullptr;
    QToolButton *btnSelectVideoPath = nullptr;
    QToolButton *btnSelectArchivPath = nullptr;
    QCheckBox *edAutoDeleteVideo = nullptr;
    QAction *actOK = nullptr;
    QAction *actEditText = nullptr;
    QAction *actEditTeams = nullptr;
};
