/*
 * Tests the setup dialog against a temporary program folder, with a live settings object and a
 * recorder that captures message requests instead of showing them. Each dialog shows the stored
 * settings when it is built. CMOK checks the inputs, stores them and accepts; an invalid time
 * instead produces error messages, stores nothing and puts focus on the faulty field. Controls are
 * found by object name, so these tests depend on those names. Folder pickers are answered by a
 * dialog recorder, and the lookup editors are passed in as callbacks.
 */
#include "KCSettings.h"
#include "KCSetup.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class SetupDialogTest : public ::testing::Test
{
protected:
    template <typename TWidget>
    static TWidget *Control(const TDlgSetup &dialog, const char *name)
    {
        auto *widget = dialog.findChild<TWidget *>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static void SetText(const TDlgSetup &dialog, const char *name, const QString &text)
    {
        Control<QLineEdit>(dialog, name)->setText(text);
    }

    // The temporary folder is declared before the settings, so every dialog reads and writes
    // inside it.
    TTempProgramDir FDir;
    TKCSettings FSettings;
    TMessageRecorder FMessages;
};

} // namespace

TEST_F(SetupDialogTest, OpensOnTheFirstPageWithTheStoredValues)
{
    // Decoder 2 shows as the second combo item, because the combo index is the stored decoder
    // minus one. The valid-input cases confirm this: index 0 stores 1 and index 1 stores 2.
    FSettings.SetDecoder(2);
    FSettings.SetVorlaufzeit(7);
    // A negative run-out is stored and shown as it is.
    FSettings.SetNachlaufzeit(-3);
    FSettings.SetVideoArchivPath("/mnt/Archiv");
    FSettings.SetAutoDeleteVideo(true);

    TDlgSetup dialog;
    EXPECT_EQ(dialog.windowTitle(), "Einstellungen");
    auto *pages = Control<QTabWidget>(dialog, "PageControl1");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->currentWidget()->objectName(), "tsAllgemein");
    const QStringList captions{pages->tabText(0), pages->tabText(1), pages->tabText(2)};
    EXPECT_EQ(captions, QStringList({"Allgemein", "Wiedergabe", "Video"}));

    auto *decoder = Control<QComboBox>(dialog, "edDecoder");
    ASSERT_EQ(decoder->count(), 2);
    EXPECT_EQ(decoder->itemText(0), "Qt Multimedia");
    EXPECT_EQ(decoder->itemText(1), "VLC Media Player");
    EXPECT_EQ(decoder->currentText(), "VLC Media Player");
    EXPECT_EQ(Control<QLineEdit>(dialog, "edVorlauf")->text(), "7");
    EXPECT_EQ(Control<QLineEdit>(dialog, "edNachlauf")->text(), "-3");
    // With no folder stored, the edit shows the resolved default folder rather than an empty
    // field.
    EXPECT_EQ(Control<QLineEdit>(dialog, "edVideoPath")->text(), TKCSettings::DefaultVideoPath());
    EXPECT_EQ(Control<QLineEdit>(dialog, "edVideoArchivPath")->text(), "/mnt/Archiv");
    EXPECT_TRUE(Control<QCheckBox>(dialog, "edAutoDeleteVideo")->isChecked());
}

TEST_F(SetupDialogTest, ValidInputIsStoredAndReadBack)
{
    // All chosen folders and the default folder are created up front, so no case triggers the
    // does-not-exist message; the last check relies on that.
    QDir(FDir.Path()).mkpath("Spiele");
    QDir(FDir.Path()).mkpath("video");
    QDir().mkpath(TKCSettings::DefaultVideoPath());
    const QString spiele = FDir.FilePath("Spiele");
    const QString lowerCaseDefault = FDir.FilePath("video"); // another folder than "Video"
    // Each case sets the combo index, both times, both folders and the check box, then gives the
    // expected stored decoder, times and folders. Blanks around a number and a leading minus sign
    // are both accepted.
    const struct
    {
        const char *name;
        int decoderIndex;
        QString vorlauf, nachlauf, videoPath, archivPath;
        bool autoDelete;
        int decoder, storedVorlauf, storedNachlauf;
        QString storedVideoPath, storedArchivPath;
    } cases[] = {
        {"qt engine", 0, "5", "3", spiele, "", true, 1, 5, 3, spiele, ""},
        {"vlc, blanks around numbers", 1, " 12 ", "0", spiele, spiele, false, 2, 12, 0, spiele, spiele},
        {"negative numbers", 1, "-2", "-4", spiele, "", false, 2, -2, -4, spiele, ""},
        {"default folder stores empty", 0, "1", "1", TKCSettings::DefaultVideoPath(), "", false, 1, 1, 1,
         TKCSettings::DefaultVideoPath(), ""},
        {"folder differing only in case", 0, "1", "1", lowerCaseDefault, "", false, 1, 1, 1, lowerCaseDefault, ""},
    };
    for (const auto &c : cases) {
        TDlgSetup dialog;
        Control<QComboBox>(dialog, "edDecoder")->setCurrentIndex(c.decoderIndex);
        SetText(dialog, "edVorlauf", c.vorlauf);
        SetText(dialog, "edNachlauf", c.nachlauf);
        SetText(dialog, "edVideoPath", c.videoPath);
        SetText(dialog, "edVideoArchivPath", c.archivPath);
        Control<QCheckBox>(dialog, "edAutoDeleteVideo")->setChecked(c.autoDelete);
        dialog.CMOK();

        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(FSettings.Decoder(), c.decoder) << c.name;
        EXPECT_EQ(FSettings.Vorlaufzeit(), c.storedVorlauf) << c.name;
        EXPECT_EQ(FSettings.Nachlaufzeit(), c.storedNachlauf) << c.name;
        EXPECT_EQ(FSettings.VideoPath(), c.storedVideoPath) << c.name;
        EXPECT_EQ(FSettings.VideoArchivPath(), c.storedArchivPath) << c.name;
        EXPECT_EQ(FSettings.AutoDeleteVideo(), c.autoDelete) << c.name;
    }
    // After the loop the last case's folder remains stored as literal text: a folder that differs
    // from the default only in case is not turned into an empty value.
    EXPECT_EQ(FSettings.ReadIniString("Settings", "VideoPath", "absent"), lowerCaseDefault);
    EXPECT_TRUE(FMessages.Requests.isEmpty()) << FMessages.Requests[0].Text.toStdString();
}

TEST_F(SetupDialogTest, TimesThatAreNoWholeNumbersStoreNothing)
{
    // Each case gives the number of error messages and the field that ends up focused. When both
    // times are wrong, two messages appear and the run-out field keeps focus.
    const struct
    {
        const char *name;
        QString vorlauf, nachlauf;
        int errors;
        const char *focus;
    } cases[] = {
        {"empty lead-in", "", "3", 1, "edVorlauf"},
        {"letters in the run-out", "5", "drei", 1, "edNachlauf"},
        {"fraction", "1.5", "3", 1, "edVorlauf"},
        {"both wrong", "x", "", 2, "edNachlauf"},
    };
    for (const auto &c : cases) {
        FMessages.Requests.clear();
        TDlgSetup dialog;
        Control<QComboBox>(dialog, "edDecoder")->setCurrentIndex(0);
        SetText(dialog, "edVorlauf", c.vorlauf);
        SetText(dialog, "edNachlauf", c.nachlauf);
        // An archive path is typed too, to show that a failed time stores no field at all, not
        // only the times.
        SetText(dialog, "edVideoArchivPath", "/nowhere");
        dialog.CMOK();

        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
        ASSERT_EQ(FMessages.Requests.size(), c.errors) << c.name;
        for (const TMessageRequest &message : FMessages.Requests) {
            EXPECT_EQ(message.Kind, TMessageKind::Error) << c.name;
            EXPECT_EQ(message.Text, "Eingabe nicht numerisch!") << c.name;
        }
        ASSERT_NE(dialog.focusWidget(), nullptr) << c.name;
        EXPECT_EQ(dialog.focusWidget()->objectName(), c.focus) << c.name;
        // The defaults remain: decoder 2, lead-in 5 and an empty archive.
        EXPECT_EQ(FSettings.Decoder(), 2) << c.name;
        EXPECT_EQ(FSettings.Vorlaufzeit(), 5) << c.name;
        EXPECT_EQ(FSettings.VideoArchivPath(), "") << c.name;
    }
}

TEST_F(SetupDialogTest, ChangedFolderThatDoesNotExistIsStoredAndNamed)
{
    // Both folders are changed to paths that do not exist. They are stored anyway, and a single
    // information message names both, one line each, with the exclamation mark only at the end.
    const QString missingVideos = FDir.FilePath("Spiele 2026");
    const QString missingArchive = "/media/Archivplatte/Spiele";
    {
        TDlgSetup dialog;
        SetText(dialog, "edVideoPath", missingVideos);
        SetText(dialog, "edVideoArchivPath", missingArchive);
        dialog.CMOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(FSettings.VideoPath(), missingVideos);
    EXPECT_EQ(FSettings.VideoArchivPath(), missingArchive);
    ASSERT_EQ(FMessages.Requests.size(), 1);
    EXPECT_EQ(FMessages.Requests[0].Kind, TMessageKind::Info);
    EXPECT_EQ(FMessages.Requests[0].Text, "Der Ordner \"" + missingVideos
                                              + "\" für \"Videos\" existiert noch nicht\n"
                                                "Der Ordner \""
                                              + missingArchive + "\" für \"Video-Archiv\" existiert noch nicht!");

    // Confirming again without a change says nothing more.
    TDlgSetup unchanged;
    // A fresh dialog confirmed without edits writes the same folders again but adds no message, so
    // the notice applies only to changed folders.
    unchanged.CMOK();
    EXPECT_EQ(FMessages.Requests.size(), 1);
}

TEST_F(SetupDialogTest, CancelStoresNothing)
{
    TDialogRecorder dialogs;
    TDlgSetup dialog;
    SetText(dialog, "edVorlauf", "9");
    Control<QComboBox>(dialog, "edDecoder")->setCurrentIndex(0);
    Control<QCheckBox>(dialog, "edAutoDeleteVideo")->setChecked(true);
    // reject stores nothing, even after a time, the decoder and the check box were edited.
    dialog.reject();
    EXPECT_EQ(FSettings.Vorlaufzeit(), 5);
    EXPECT_EQ(FSettings.Decoder(), 2);
    EXPECT_FALSE(FSettings.AutoDeleteVideo());
}

TEST_F(SetupDialogTest, FolderButtonsFillTheirOwnEditAndCancelKeepsTheText)
{
    TDialogRecorder dialogs;
    TDlgSetup dialog;
    SetText(dialog, "edVideoArchivPath", "/old/archive");
    // The recorder answers folder requests in order: the video button gets the first name and the
    // archive button the second. The third, empty name leaves the archive edit as it was.
    dialogs.FolderNames = {"/chosen/videos", "/chosen/archive", ""};
    Control<QToolButton>(dialog, "btnSelectVideoPath")->click();
    Control<QToolButton>(dialog, "btnSelectArchivPath")->click();
    EXPECT_EQ(Control<QLineEdit>(dialog, "edVideoPath")->text(), "/chosen/videos");
    EXPECT_EQ(Control<QLineEdit>(dialog, "edVideoArchivPath")->text(), "/chosen/archive");
    Control<QToolButton>(dialog, "btnSelectArchivPath")->click();
    EXPECT_EQ(Control<QLineEdit>(dialog, "edVideoArchivPath")->text(), "/chosen/archive");
}

TEST_F(SetupDialogTest, EditButtonsOpenTheLookupEditorsOwnedByTheDialog)
{
    QStringList opened;
    // Each editor callback receives the dialog itself as owner, seen by its object name DlgSetup.
    // A dialog built without editors disables both edit buttons.
    TSetupEditors editors;
    editors.Situationen = [&](QWidget *owner) { opened << "Situationen:" + owner->objectName(); };
    editors.Teams = [&](QWidget *owner) { opened << "Teams:" + owner->objectName(); };
    TDlgSetup dialog(nullptr, editors);
    Control<QPushButton>(dialog, "btnEditText")->click();
    Control<QPushButton>(dialog, "btnEditTeams")->click();
    EXPECT_EQ(opened, QStringList({"Situationen:DlgSetup", "Teams:DlgSetup"}));

    TDlgSetup withoutEditors;
    EXPECT_FALSE(Control<QPushButton>(withoutEditors, "btnEditText")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(withoutEditors, "btnEditTeams")->isEnabled());
}
