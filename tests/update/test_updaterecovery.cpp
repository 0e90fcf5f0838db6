/*
 * Tests the recovery of installations that stopped partway. A disabled test body, run only as a
 * child process of the same test binary, installs a fixed release into a temporary program folder
 * and hangs after a chosen step. The parent kills it there, optionally damages the staging folder
 * or journal, and calls RecoverInterruptedUpdates. It then expects either the complete release or
 * a folder equal to its earlier snapshot, with one message. Further tests cover undo failures, the
 * journal's text form and leftover staging folders.
 */
#include "RWExceptions.h"
#include "RWProgram.h"
#include "RWUpdateFiles.h"
#include "RWUpdateInstaller.h"
#include "RWUpdateJournal.h"
#include "RWWebUpdate.h"
#include "TestSupport.h"
#include "WebUpdateFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct TNewFile
{
    QString Target; // below the program folder
    QByteArray Content;
};

// The release both the installing child and the test know. With the older backup of
// the program present its steps are: 0 move the older backup aside, 1 keep the program
// as backup, 2 move the new program in, 3 keep the readme, 4 move the new readme in,
// 5 and 6 create data/new, 7 move tool.sh in, 8 move x.dat in.
QList<TNewFile> Release()
{
    // The first target is the program's own file name, so installing moves the new program into
    // place and keeps the old one as a backup.
    return {{QFileInfo(ProgramFilePath()).fileName(), "\x7f"
                                                      "ELF new program"},
            {"readme.txt", "new readme"},
            {"data/new/tool.sh", "#!/bin/sh\necho new\n"},
            {"data/new/x.dat", "new data"}};
}

// A release whose last file cannot be moved into place: readme2.txt is a file.
QList<TNewFile> FailingRelease()
{
    // readme2.txt is created as a file in SetUp, so the folder this target needs cannot exist and
    // the last move fails after all the others.
    return Release() << TNewFile{"readme2.txt/x.dat", "x"};
}

QList<TRWStagedFile> Stage(const TRWUpdateStaging &staging, const QList<TNewFile> &release)
{
    QList<TRWStagedFile> files;
    for (int i = 0; i < release.size(); ++i) {
        // Staged file i holds the release's i-th content, and the list pairs it with its full
        // target below ProgramDir.
        WriteFile(staging.StagedFileName(i), release[i].Content);
        files.append({staging.StagedFileName(i), ProgramDir() + '/' + release[i].Target});
    }
    return files;
}

// Run by the test below in a child process: installs the release into the folder the
// environment names and stops after the step it names, until it is killed.
TEST(DISABLED_UpdateInstallChild, InstallsUntilStopped)
{
    // The DISABLED_ prefix keeps gtest from running this in normal runs. The parent passes
    // --gtest_also_run_disabled_tests and a filter, and the environment names the folder, the step
    // and the marker file.
    SetProgramDir(qEnvironmentVariable("KC_UPDATE_CHILD_DIR"));
    const int stopAfter = qEnvironmentVariableIntValue("KC_UPDATE_CHILD_STOP");
    TRWUpdateStaging staging(ProgramDir());
    ASSERT_TRUE(staging.IsValid());
    TRWUpdateInstaller installer(staging, ProgramFilePath());
    installer.OnStepDone = [&](int pIndex, const TRWUpdateStep &) {
        if (pIndex != stopAfter)
            return;
        // QSaveFile makes the marker appear only once it is complete, so the parent never reads a
        // partial staging path.
        QSaveFile marker(qEnvironmentVariable("KC_UPDATE_CHILD_MARKER"));
        marker.open(QIODevice::WriteOnly);
        marker.write(staging.Path().toUtf8());
        marker.commit();
        for (;;)
            QThread::sleep(1);
    };
    installer.Install(Stage(staging, Release()));
}

class UpdateRecoveryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramFile = ProgramFilePath();
        WriteOldProgram(ProgramFile);
        // The older backup already has the name the program's backup will take, so step 0 has to
        // move it aside first.
        WriteFile(Backup, "older backup");
        WriteFile(Dir.FilePath("readme.txt"), "old readme");
        WriteFile(Dir.FilePath("readme2.txt"), "a file");
        // Before records the whole tree, rights included, for the undo cases to compare against.
        Before = Snapshot(Dir.Path());
    }

    // Starts the installation in a child process, waits until it stopped after the
    // step and kills it. Answers the staging folder it left.
    QString InstallAndKillAfterStep(int step)
    {
        const QString marker = Markers.filePath("staging");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KC_UPDATE_CHILD_DIR", Dir.Path());
        environment.insert("KC_UPDATE_CHILD_STOP", QString::number(step));
        environment.insert("KC_UPDATE_CHILD_MARKER", marker);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_UpdateInstallChild.*"});
        QElapsedTimer waited;
        waited.start();
        // Polls every 20 ms until the marker exists, the child ends or 120 s pass. A child that
        // ended or ran out of time without the marker fails the test, with its merged output.
        while (!QFile::exists(marker) && child.state() != QProcess::NotRunning && waited.elapsed() < 120000)
            child.waitForFinished(20);
        const bool stopped = QFile::exists(marker);
        child.kill();
        child.waitForFinished(60000);
        EXPECT_TRUE(stopped) << "the child did not reach step " << step << ": " << child.readAll().toStdString();
        return QString::fromUtf8(ReadAll(marker));
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest &request : Messages.Requests)
            texts.append(request.Text);
        return texts;
    }

    void ExpectCompleted()
    {
        for (const TNewFile &file : Release())
            EXPECT_EQ(ReadAll(Dir.FilePath(file.Target)), file.Content) << file.Target.toStdString();
        // The backup holds the program as it was before, which shows that step 1 ran and was not
        // undone.
        EXPECT_EQ(ReadAll(Backup), QByteArray("old program"));
        EXPECT_TRUE(QFileInfo(ProgramFile).isExecutable());
        EXPECT_TRUE(QFileInfo(Dir.FilePath("data/new/tool.sh")).isExecutable()) << "a new program can run";
        EXPECT_FALSE(QFileInfo(Dir.FilePath("data/new/x.dat")).isExecutable());
        EXPECT_EQ(TRWUpdateStaging::FoldersIn(Dir.Path()), QStringList());
    }

    TTempProgramDir Dir;
    TMessageRecorder Messages;
    QTemporaryDir Markers;
    QString ProgramFile;
    QString Backup = ProgramFilePath() + "-20260301";
    QMap<QString, QString> Before;
};

const QString CompletedText = QStringLiteral(
    "Ein unterbrochenes Update wurde fertig installiert.\n\nZur Fertigstellung bitte Anwendung neu starten!");
const QString UndoneText = QStringLiteral("Ein unterbrochenes Update wurde rückgängig gemacht!");

enum class TAfterKill { Nothing, StagedFileLost, UndoHadBegun };

struct TRecoveryCase
{
    const char *Name;
    int StopAfter;
    TAfterKill After;
    bool Completes;
};

class InterruptedInstall : public UpdateRecoveryTest, public ::testing::WithParamInterface<TRecoveryCase>
{};

TEST_P(InterruptedInstall, NextStartCompletesOrUndoesIt)
{
    // The child's memory is gone, so the journal and staging folder on disk are all that recovery
    // has to work from.
    const QString staging = InstallAndKillAfterStep(GetParam().StopAfter);
    ASSERT_TRUE(QFileInfo(staging).isDir());
    if (GetParam().After == TAfterKill::StagedFileLost) {
        // Removes a staged file that is still in the folder, so recovery cannot finish the install
        // and must undo it.
        ASSERT_TRUE(QFile::remove(staging + "/new-3"));
    }
    if (GetParam().After == TAfterKill::UndoHadBegun)
        TRWUpdateJournal(TRWUpdateStaging::JournalFileName(staging), Dir.Path()).UndoBegun();

    RecoverInterruptedUpdates();

    if (GetParam().Completes) {
        ExpectCompleted();
        EXPECT_EQ(MessageTexts(), QStringList{CompletedText});
    } else {
        EXPECT_EQ(Snapshot(Dir.Path()), Before);
        EXPECT_EQ(MessageTexts(), QStringList{UndoneText});
    }
    Messages.Requests.clear();
    // A second run finds nothing left and stays silent.
    RecoverInterruptedUpdates();
    EXPECT_TRUE(Messages.Requests.isEmpty()) << "repaired once";
}

// Stopping after steps 1, 2, 3 and 7 each completes, including the case where the program was kept
// but not yet replaced.
INSTANTIATE_TEST_SUITE_P(Cases, InterruptedInstall,
                         ::testing::Values(TRecoveryCase{"KeptProgramNothingRenamedYet", 1, TAfterKill::Nothing, true},
                                           TRecoveryCase{"BetweenProgramAndReadme", 2, TAfterKill::Nothing, true},
                                           TRecoveryCase{"ReadmeKeptNotYetRenamed", 3, TAfterKill::Nothing, true},
                                           TRecoveryCase{"BeforeTheLastRename", 7, TAfterKill::Nothing, true},
                                           TRecoveryCase{"StagedFileLost", 4, TAfterKill::StagedFileLost, false},
                                           TRecoveryCase{"UndoHadBegun", 2, TAfterKill::UndoHadBegun, false}),
                         [](const auto &info) { return std::string(info.param.Name); });

// The readme's old content cannot go back while a folder holds its place: the staging
// folder with the old content stays until a later start can finish the undo.
TEST_F(UpdateRecoveryTest, FailedUndoAtStartKeepsTheOldFiles)
{
    // After step 4 the new readme is in place. Removing a staged file forces an undo, and the
    // folder now at readme.txt blocks putting the old readme back.
    const QString staging = InstallAndKillAfterStep(4);
    ASSERT_TRUE(QFile::remove(staging + "/new-3"));
    ASSERT_TRUE(QFile::remove(Dir.FilePath("readme.txt")));
    WriteFile(Dir.FilePath("readme.txt/blocker"), "x");

    RecoverInterruptedUpdates();
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests.first().Kind, TMessageKind::Error);
    // The error names the staging folder, and old-1 still holds the old readme, so nothing is
    // lost.
    EXPECT_TRUE(MessageTexts().first().contains(staging)) << MessageTexts().first().toStdString();
    EXPECT_EQ(ReadAll(staging + "/old-1"), QByteArray("old readme"));

    ASSERT_TRUE(QDir(Dir.FilePath("readme.txt")).removeRecursively());
    Messages.Requests.clear();
    // With the blocker gone, the next start finishes the undo and the tree equals Before.
    RecoverInterruptedUpdates();
    EXPECT_EQ(MessageTexts(), QStringList{UndoneText});
    EXPECT_EQ(Snapshot(Dir.Path()), Before);
}

TEST_F(UpdateRecoveryTest, FailedUndoDuringInstallKeepsTheOldFiles)
{
    QString stagingPath;
    {
        TRWUpdateStaging staging(Dir.Path());
        stagingPath = staging.Path();
        TRWUpdateInstaller installer(staging, ProgramFile);
        // At step 4 the readme is replaced by a folder, so the undo that follows the failing last
        // move cannot put the old readme back.
        installer.OnStepDone = [&](int pIndex, const TRWUpdateStep &) {
            if (pIndex != 4)
                return;
            QFile::remove(Dir.FilePath("readme.txt"));
            WriteFile(Dir.FilePath("readme.txt/blocker"), "x");
        };
        try {
            installer.Install(Stage(staging, FailingRelease()));
            FAIL() << "the last move must fail";
        } catch (const ERWError &e) {
            EXPECT_TRUE(e.Message().contains("nicht rückgängig gemacht")) << e.Message().toStdString();
        }
    }
    // The staging object was destroyed at the end of the block, yet its folder with old-1 is still
    // on disk.
    EXPECT_EQ(ReadAll(stagingPath + "/old-1"), QByteArray("old readme"));

    ASSERT_TRUE(QDir(Dir.FilePath("readme.txt")).removeRecursively());
    RecoverInterruptedUpdates();
    EXPECT_EQ(MessageTexts(), QStringList{UndoneText});
    EXPECT_EQ(Snapshot(Dir.Path()), Before);
}

// Every name a control file may give its target reads back from the journal as it was.
TEST(UpdateJournal, KeepsStepsWithAnyNameAndCountsOnlyWholeLines)
{
    TTempProgramDir dir;
    const QString journalFile = dir.FilePath(".update-abcdef/journal");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(journalFile).path()));
    // The names hold blanks, a tab, a percent sequence, a newline and non-ASCII letters, and the
    // Folder step has no source; all must come back unchanged.
    const QList<TRWUpdateStep> steps{
        {TRWUpdateStepKind::Folder, {}, dir.FilePath("neue Daten")},
        {TRWUpdateStepKind::Keep, dir.FilePath("a b\tc%41\nd"), dir.FilePath(".update-abcdef/old-1")},
        {TRWUpdateStepKind::Move, dir.FilePath(".update-abcdef/new-1"), dir.FilePath("neue Daten/Übersicht 100%.txt")}};
    TRWUpdateJournal journal(journalFile, dir.Path());
    journal.Begin(steps);
    journal.StepDone(0);
    journal.StepDone(1);

    TRWJournalState state = journal.Read();
    EXPECT_EQ(state.Steps, steps);
    EXPECT_EQ(state.Done, 2);
    EXPECT_FALSE(state.UndoBegun);

    QFile file(journalFile);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("done 2"); // the crash came before the line ended
    file.close();
    state = journal.Read();
    EXPECT_EQ(state.Done, 2);
}

TEST_F(UpdateRecoveryTest, LeftoverDownloadIsDroppedAndARunningOneLeftAlone)
{
    QString leftover;
    {
        TRWUpdateStaging staging(Dir.Path());
        WriteFile(staging.StagedFileName(0), "half a download");
        // KeepOnDisk leaves the folder behind after the object ends, as an interrupted download
        // would.
        staging.KeepOnDisk();
        leftover = staging.Path();
    }
    // running stays alive through recovery; the test expects only the leftover folder to be
    // removed and no message at all.
    TRWUpdateStaging running(Dir.Path());
    WriteFile(running.StagedFileName(0), "downloading");

    RecoverInterruptedUpdates();

    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(ReadAll(running.StagedFileName(0)), QByteArray("downloading"));
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

} // namespace
