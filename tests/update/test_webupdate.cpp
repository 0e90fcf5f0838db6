#include "KCSettings.h"
#include "RWProgram.h"
#include "RWUpdateFiles.h"
#include "RWWebUpdate.h"
#include "TestSupport.h"
#include "UpdateTestServer.h"
#include "UpdateTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct TReleaseFile
{
    QString Target;
    QByteArray Content;
    TServeMode Mode = TServeMode::Normal;
    QString Sha256 = "computed"; // "computed": the content's; empty: no element
};

QString Sha256Text(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// Every file and folder below the folder (hidden ones too), with content and rights.
QMap<QString, QString> Snapshot(const QString &folder)
{
    QMap<QString, QString> snapshot;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString entry = QString::number(info.permissions(), 16);
        if (info.isSymLink())
            entry += " -> " + info.symLinkTarget();
        else if (info.isFile()) {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            entry += ' ' + Sha256Text(file.readAll());
        }
        snapshot.insert(QDir(folder).relativeFilePath(info.filePath()), entry);
    }
    return snapshot;
}

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &fileName, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class WebUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramFile = ProgramFilePath();
        WriteFile(ProgramFile, "old program");
        QFile::setPermissions(ProgramFile, QFile::permissions(ProgramFile) | QFile::ExeOwner | QFile::ExeUser);
        QFile program(ProgramFile);
        ASSERT_TRUE(program.open(QIODevice::Append));
        program.setFileTime(QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QFileDevice::FileModificationTime);
        WriteFile(Dir.FilePath("readme.txt"), "old readme");
    }

    static QString NewerVersion()
    {
        TAppVersion version = ProgramVersion();
        ++version.Build;
        return TAppVersion::ToString(version);
    }

    // Serves the control file naming the files and the files themselves.
    void Publish(const QList<TReleaseFile> &files, const QString &version = NewerVersion())
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><updates><application>"
                                     "<name>%1</name><version>%2</version><date>01.12.2026</date>")
                          .arg(TRWWebUpdate::ApplicationName(), version);
        for (int i = 0; i < files.size(); ++i) {
            const TReleaseFile &file = files[i];
            const QString source = QStringLiteral("release/file%1").arg(i);
            const QString sha = file.Sha256 == "computed" ? Sha256Text(file.Content) : file.Sha256;
            xml += QStringLiteral("<file><source>%1</source><target>%2</target>%3</file>")
                       .arg(source, file.Target.toHtmlEscaped(),
                            sha.isEmpty() ? QString() : QStringLiteral("<sha256>%1</sha256>").arg(sha));
            Server.Serve("/webupdate/" + source, file.Content, file.Mode);
        }
        Server.Serve("/webupdate/updatecontrol.xml", (xml + "</application></updates>").toUtf8());
    }

    TReleaseFile NewProgram(TServeMode mode = TServeMode::Normal) const
    {
        return TReleaseFile{QFileInfo(ProgramFile).fileName(), NewProgramContent, mode};
    }

    TRWUpdateResult Process()
    {
        TRWWebUpdate update(Server.Url());
        update.SetShowNoUpdateFound(false);
        return update.Process(ProgramVersion());
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest &request : Messages.Requests)
            texts.append(request.Text);
        return texts;
    }

    TTempProgramDir Dir;
    TMessageRecorder Messages;
    TProgressRecorder Progress;
    TUpdateTestServer Server;
    QString ProgramFile;
    const QByteArray NewProgramContent = PatternBytes(250000, 3); // three ranges
};

TEST_F(WebUpdateTest, GoodUpdateInstallsAllFilesAndKeepsDatedBackup)
{
    WriteFile(Dir.FilePath(QFileInfo(ProgramFile).fileName() + "-20260301"), "older backup");
    Publish({NewProgram(), {"\\data\\new\\x.dat", "new data"}, {"readme.txt", "new readme"}});
    Messages.QueueAnswers({true});

    EXPECT_EQ(Process(), urUpdated);

    EXPECT_EQ(ReadAll(ProgramFile), NewProgramContent);
    EXPECT_TRUE(QFileInfo(ProgramFile).isExecutable());
    EXPECT_EQ(ReadAll(ProgramFile + "-20260301"), QByteArray("old program"));
    EXPECT_EQ(ReadAll(Dir.FilePath("data/new/x.dat")), QByteArray("new data"));
    EXPECT_EQ(ReadAll(Dir.FilePath("readme.txt")), QByteArray("new readme"));
    EXPECT_EQ(Snapshot(Dir.Path()).size(), 6)
        << "no staging left: " << QStringList(Snapshot(Dir.Path()).keys()).join(' ').toStdString();
    const QString version = NewerVersion();
    EXPECT_EQ(MessageTexts(),
              QStringList({"Es ist eine neue Version (" + version + ") verfügbar, soll diese jetzt geladen werden?",
                           "Update erfolgreich geladen!\n\nZur Fertigstellung bitte Anwendung neu starten!"}));
    EXPECT_TRUE(Messages.Requests.first().DefaultYes);
    EXPECT_EQ(Progress.Shown, QStringList{"Lade readme.txt.../10"});
    EXPECT_EQ(Server.Ranges().size(), 3);
}

TEST_F(WebUpdateTest, SilentCheckAtStartClosesOnlyAfterInstalledUpdate)
{
    Publish({NewProgram()});
    Messages.QueueAnswers({true});
    EXPECT_TRUE(RunUpdateCheck(Server.Url(), true, nullptr));
    EXPECT_EQ(ReadAll(ProgramFile), NewProgramContent);
}

struct THostileCase
{
    const char *Name;
    std::function<QList<TReleaseFile>(const TReleaseFile &program)> Release;
    const char *MessagePart;
};

class HostileUpdate : public WebUpdateTest, public ::testing::WithParamInterface<THostileCase>
{};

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
                         return QList<TReleaseFile>{{"x.dat", Data}};
                     },
                     "Programmdatei"},
        THostileCase{"MoveFailsAfterProgramReplaced",
                     [](const TReleaseFile &p) {
                         return QList<TReleaseFile>{p, {"readme.txt/x.dat", Data}};
                     },
                     "verschoben"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(WebUpdateTest, AnswerNoDownloadsNothing)
{
    Publish({NewProgram()});
    const QMap<QString, QString> before = Snapshot(Dir.Path());
    EXPECT_EQ(Process(), urUnknown);
    EXPECT_EQ(Snapshot(Dir.Path()), before);
    EXPECT_EQ(Server.Requests(), QStringList{"GET /webupdate/updatecontrol.xml"});
}

TEST_F(WebUpdateTest, SameVersionAsksNothing)
{
    Publish({NewProgram()}, TAppVersion::ToString(ProgramVersion()));
    EXPECT_EQ(Process(), urNoUpdate);
    EXPECT_TRUE(Messages.Requests.isEmpty());

    TRWWebUpdate update(Server.Url());
    EXPECT_EQ(update.Process(ProgramVersion()), urNoUpdate);
    EXPECT_EQ(MessageTexts(), QStringList{"Es konnte keine neuere Version gefunden werden!"});
}

TEST_F(WebUpdateTest, VersionAndDateOfTheChosenRelease)
{
    Publish({NewProgram()}, "7.2");
    TRWWebUpdate update(Server.Url());
    EXPECT_EQ(update.Version(), QString("7.2"));
    EXPECT_EQ(update.VersionDate(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    EXPECT_EQ(update.Files().Count(), 1);
}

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
        Server.Serve("/webupdate/updatecontrol.xml", GetParam().Control);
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
    EXPECT_FALSE(RunUpdateCheck("  ", false, nullptr));
    EXPECT_TRUE(Messages.Requests.isEmpty());
}

// A folder the program cannot write to (here: one that is not there; a read-only one
// cannot be made for root) gets no self-update, only the hint to the package manager.
TEST_F(WebUpdateTest, ReadOnlyProgramFolderPointsToPackageManager)
{
    Publish({NewProgram()});
    SetProgramDir(Dir.FilePath("installed"));
    EXPECT_EQ(Process(), urUnknown);
    ASSERT_EQ(Messages.Requests.size(), 1);
    EXPECT_EQ(Messages.Requests.first().Kind, TMessageKind::Info);
    EXPECT_TRUE(Messages.Requests.first().Text.contains("Paketverwaltung"));
    EXPECT_EQ(Server.Requests(), QStringList{"GET /webupdate/updatecontrol.xml"});
}

TEST(UpdateServerSetting, NoneByDefaultElseFromIniFile)
{
    TTempProgramDir dir;
    TKCSettings settings;
    EXPECT_TRUE(settings.UpdateServer().isEmpty());
    ASSERT_TRUE(settings.IniFile().WriteString("Update", "Server", "https://updates.example.com"));
    EXPECT_EQ(settings.UpdateServer(), "https://updates.example.com");
}

} // namespace
