/*
 * Runs the download and install part of the web update against the fixture's local server. It
 * covers good installs, releases that must be refused, failed or absent servers, a program folder
 * that cannot be updated, and the update server setting. Each test publishes a release, queues
 * answers and runs RunUpdateCheck, Process or TRWWebUpdate. It then compares the result, the
 * message texts, the requests and ranges the server saw, and a snapshot of the program folder. The
 * hostile cases build their release from the new program file through a lambda, so each can add,
 * drop or change one file or the way it is served.
 */
#include "KCSettings.h"
#include "RWProgram.h"
#include "RWUpdateFiles.h"
#include "WebUpdateFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST_F(WebUpdateTest, GoodUpdateInstallsAllFilesAndKeepsDatedBackup)
{
    // Pre-fills the dated backup name with other content; the assertion further down requires it
    // to hold the replaced program afterwards.
    WriteFile(Dir.FilePath(QFileInfo(ProgramFile).fileName() + "-20260301"), "older backup");
    // Backslashes in a target act as folder separators, so this file must land in data/new.
    Publish({NewProgram(), {"\\data\\new\\x.dat", "new data"}, {"readme.txt", "new readme"}});
    Messages.QueueAnswers({true});

    EXPECT_EQ(Process(), urUpdated);

    EXPECT_EQ(ReadAll(ProgramFile), NewProgramContent);
    EXPECT_TRUE(QFileInfo(ProgramFile).isExecutable());
    EXPECT_EQ(ReadAll(ProgramFile + "-20260301"), QByteArray("old program"));
    EXPECT_EQ(ReadAll(Dir.FilePath("data/new/x.dat")), QByteArray("new data"));
    EXPECT_EQ(ReadAll(Dir.FilePath("readme.txt")), QByteArray("new readme"));
    // Checking the number of folder entries catches staging files left behind after installing.
    EXPECT_EQ(Snapshot(Dir.Path()).size(), 6)
        << "no staging left: " << QStringList(Snapshot(Dir.Path()).keys()).join(' ').toStdString();
    const QString version = NewerVersion();
    EXPECT_EQ(MessageTexts(),
              QStringList({"Es ist eine neue Version (" + version + ") verfügbar, soll diese jetzt geladen werden?",
                           "Update erfolgreich geladen!\n\nZur Fertigstellung bitte Anwendung neu starten!"}));
    // The update question must default to Yes.
    EXPECT_TRUE(Messages.Requests.first().DefaultYes);
    EXPECT_EQ(Progress.Shown, QStringList{"Lade readme.txt.../10"});
    // Three files were published, and the server must have recorded three ranged requests.
    EXPECT_EQ(Server.Ranges().size(), 3);
}

TEST_F(WebUpdateTest, SilentCheckAtStartClosesOnlyAfterInstalledUpdate)
{
    Publish({NewProgram()});
    Messages.QueueAnswers({true});
    // The silent start check returns true here only because the update was installed.
    EXPECT_TRUE(RunUpdateCheck(Server.Url(), true, nullptr));
    EXPECT_EQ(ReadAll(ProgramFile), NewProgramContent);
}

// One refused release: Release builds the file list from the new program, and MessagePart must
// appear in the last message, an error.
struct THostileCase
{
    const char *Name;
    std::function<QList<TReleaseFile>(const TReleaseFile &program)> Release;
    const char *MessagePart;
};

class HostileUpdate : public WebUpdateTest, public ::testing::WithParamInterface<THostileCase>
{};

// A link inside the program folder points to an empty temporary folder outside it; after the
// refusal, both the folder snapshot and that outside folder must be unchanged. Two Yes answers are
// queued, yet exactly two messages may appear, the last being the error.
TEST_P(HostileUpdate, InstallsNothingAndKeepsProgramRunning)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), Dir.FilePath("outlink")));
    Publish(GetParam().Release(NewProgram()));
    const QMap<QString, QString> before = Snapshot(Dir.Path());
    Messages.QueueAnswers({true, true});

    EXPECT_FALSE(RunUpdateCheck(Server.Url(), false, nullptr));

    EXPECT_EQ(Snapshot(Dir.Path()), before);
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    const QStringList texts = MessageTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.last().contains(GetParam().MessagePart)) << texts.last().toStdString();
    EXPECT_EQ(Messages.Requests.last().Kind, TMessageKind::Error);
}

// 120000 pattern bytes, far above the size 1000 given to some control entries below.
const QByteArray Data = PatternBytes(120000, 9);

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileUpdate,
    ::testing::Values(
        THostileCase{"WrongHash",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{p, {"x.dat", Data, TServeMode::Normal, Sha256Text("other")}};
                     },
                     "Prüfsumme stimmt nicht"},
        THostileCase{"MissingHash",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{p, {"x.dat", Data, TServeMode::Normal, ""}};
                     },
                     "fehlt eine gültige Prüfsumme"},
        THostileCase{"ParentFolderTarget",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{p, {"data/../../x.dat", Data}};
                     },
                     "nicht im Programmordner"},
        THostileCase{"AbsoluteTarget",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{p, {"/tmp/kickclock-evil.dat", Data}};
                     },
                     "nicht im Programmordner"},
        THostileCase{"LinkLeadingOutside",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{p, {"outlink/x.dat", Data}};
                     },
                     "nicht im Programmordner"},
        THostileCase{"WholeFileInsteadOfRange",
                     [](const TReleaseFile &p) {
                         // Here and in the next cases x.dat has a valid entry listed first, so the
                         // failure comes from the program file while another file of the release
                         // is valid.
                         return QList<TReleaseFile>{{"x.dat", Data}, {p.Target, p.Content, TServeMode::IgnoreRange}};
                     },
                     "nicht geliefert"},
        THostileCase{"TruncatedFile",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{{"x.dat", Data}, {p.Target, p.Content, TServeMode::Truncated}};
                     },
                     "nicht vollständig"},
        THostileCase{"ConnectionDroppedHalfway",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{{"x.dat", Data}, {p.Target, p.Content, TServeMode::DropHalfway}};
                     },
                     "Fehler beim Laden"},
        THostileCase{"WithoutProgramFile",
                     [](const TReleaseFile &) {
                         // The release has no entry for the program file and must be refused.
                         return QList<TReleaseFile>{{"x.dat", Data}};
                     },
                     "Programmdatei"},
        THostileCase{"LargerThanItsControlEntry",
                     [](const TReleaseFile &p) {
                         // The control entry allows only 1000 bytes for the program file, so the
                         // served content exceeds it.
                         return QList<TReleaseFile>{{"x.dat", Data},
                                                    {p.Target, p.Content, TServeMode::Normal, "computed", "1000"}};
                     },
                     "größer als erlaubt"},
        THostileCase{"SentBeyondItsControlEntryWithoutLength",
                     [](const TReleaseFile &p) {
                         // Without a length from the server, the overflow past the entry's 1000
                         // bytes can only be noticed while reading.
                         return QList<TReleaseFile>{p, {"x.dat", Data, TServeMode::NoLength, "computed", "1000"}};
                     },
                     "größer als erlaubt"},
        THostileCase{"SentBeyondTheSizeHeadNamed",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{p, {"x.dat", "small", TServeMode::LongerThanHead}};
                     },
                     "größer als erlaubt"},
        THostileCase{"HeadNamesMoreThan512MiB",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{p, {"x.dat", Data, TServeMode::Huge}};
                     },
                     "größer als erlaubt"},
        THostileCase{
            "ControlEntryNamesMoreThan512MiB",
            [](const TReleaseFile &p) {
                return QList<TReleaseFile>{p, {"x.dat", Data, TServeMode::Huge, "computed", QString::number(HugeSize)}};
            },
            "größer als erlaubt"},
        THostileCase{"MoveFailsAfterProgramReplaced",
                     [](const TReleaseFile &p) {
                         // A target below readme.txt makes moving fail after the program was
                         // replaced, as the case name says; the unchanged snapshot then requires
                         // the old program to be back.
                         return QList<TReleaseFile>{p, {"readme.txt/x.dat", Data}};
                     },
                     "verschoben"}),
    [](const auto &info) { return std::string(info.param.Name); });

// No answer is queued, so the question is answered No. Only the control file and then its
// signature are fetched, in that order, and nothing is written.
TEST_F(WebUpdateTest, AnswerNoDownloadsNothing)
{
    Publish({NewProgram()});
    const QMap<QString, QString> before = Snapshot(Dir.Path());
    EXPECT_EQ(Process(), urUnknown);
    EXPECT_EQ(Snapshot(Dir.Path()), before);
    EXPECT_EQ(Server.Requests(),
              QStringList({"GET /webupdate/updatecontrol.xml", "GET /webupdate/updatecontrol.xml.sig"}));
}

TEST_F(WebUpdateTest, SameVersionAsksNothing)
{
    // Publishes the running program's own version, which is not newer, so no question is asked.
    Publish({NewProgram()}, TAppVersion::ToString(ProgramVersion()));
    EXPECT_EQ(Process(), urNoUpdate);
    EXPECT_TRUE(Messages.Requests.isEmpty());

    TRWWebUpdate update(Server.Url());
    // Called directly, TRWWebUpdate::Process reports that no newer version exists, a message the
    // fixture's Process did not produce.
    EXPECT_EQ(update.Process(ProgramVersion()), urNoUpdate);
    EXPECT_EQ(MessageTexts(), QStringList{"Es konnte keine neuere Version gefunden werden!"});
}

TEST_F(WebUpdateTest, VersionAndDateOfTheChosenRelease)
{
    // Version and VersionDate come from the published release without installing anything; Files
    // holds its single entry.
    Publish({NewProgram()}, "7.2");
    TRWWebUpdate update(Server.Url());
    EXPECT_EQ(update.Version(), QString("7.2"));
    EXPECT_EQ(update.VersionDate(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    EXPECT_EQ(update.Files().Count(), 1);
}

// One way the check can fail before any question: no server, or a control file that is signed
// correctly but is no valid release.
struct TUnreachableCase
{
    const char *Name;
    bool ServerUp;      // false: nothing listens
    QByteArray Control; // served as the control file when the server is up
};

class UpdateCheckFailure : public WebUpdateTest, public ::testing::WithParamInterface<TUnreachableCase>
{};

TEST_P(UpdateCheckFailure, SilentAtStartToldBeforeAboutDialog)
{
    const QString url = GetParam().ServerUp ? Server.Url() : UnreachableUrl();
    if (GetParam().ServerUp)
        ServeControl(GetParam().Control, Keys.SignatureLine(GetParam().Control));
    const QMap<QString, QString> before = Snapshot(Dir.Path());

    EXPECT_FALSE(RunUpdateCheck(url, true, nullptr));
    EXPECT_TRUE(Messages.Requests.isEmpty());

    EXPECT_FALSE(RunUpdateCheck(url, false, nullptr));
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests.first().Kind, TMessageKind::Error);
    EXPECT_EQ(Snapshot(Dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateCheckFailure,
                         ::testing::Values(TUnreachableCase{"Unreachable", false, {}},
                                           TUnreachableCase{"NotXml", true, "this is no <xml"},
                                           TUnreachableCase{"Html", true, "<html><body>Fehler</html>"}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(WebUpdateTest, BlankServerContactsNothing)
{
    // A server given as blanks only counts as none: the check returns false with no message, even
    // when not silent.
    EXPECT_FALSE(RunUpdateCheck("  ", false, nullptr));
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

// A folder the program cannot write to (here: one that is not there; a read-only one
// cannot be made for root) gets no self-update, only the hint to the package manager.
TEST_F(WebUpdateTest, ReadOnlyProgramFolderPointsToPackageManager)
{
    Publish({NewProgram()});
    // Publishing first makes an update available, so the package manager hint takes the place of
    // the question.
    SetProgramDir(Dir.FilePath("installed"));
    EXPECT_EQ(Process(), urUnknown);
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests.first().Kind, TMessageKind::Info);
    EXPECT_TRUE(Messages.Requests.first().Text.contains("Paketverwaltung"));
    EXPECT_EQ(FileRequests(), QStringList());
}

TEST(UpdateServerSetting, NoneByDefaultElseFromIniFile)
{
    TTempProgramDir dir;
    TKCSettings settings;
    EXPECT_TRUE(settings.UpdateServer().isEmpty());
    // UpdateServer must read back the value written to section Update, key Server, of the ini
    // file.
    ASSERT_TRUE(settings.IniFile().WriteString("Update", "Server", "https://updates.example.com"));
    EXPECT_EQ(settings.UpdateServer(), "https://updates.example.com");
}

} // namespace
