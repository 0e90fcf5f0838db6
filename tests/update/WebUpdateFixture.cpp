/*
 * Builds the shared web-update test setup: a program folder holding an old executable and readme,
 * a local server, and a key pair the update code is told to trust. PublishFiles turns a list of
 * release files into a control file and serves each file's body. Publish then serves that control
 * file with a signature line from the test keys, while ServeControl lets a test pair any control
 * file with any signature or with none. Process runs one update against the server, and Snapshot,
 * MessageTexts and FileRequests read back what happened.
 */
#include "WebUpdateFixture.h"

#include "RWProgram.h"
#include "RWUpdateFiles.h"
#include "RWUpdateSignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

QString Sha256Text(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// Maps each path, relative to the folder, to its permission bits in hex. Symlinks add their target
// and files add the SHA-256 of their content; folders carry only their bits. Two equal maps
// therefore mean equal trees down to rights and bytes.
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
        else if (info.isFile())
            entry += ' ' + Sha256Text(ReadAll(info.filePath()));
        snapshot.insert(QDir(folder).relativeFilePath(info.filePath()), entry);
    }
    return snapshot;
}

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    // An unreadable file reads as the marker text, so a comparison fails on the content rather
    // than on an exception.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &fileName, const QByteArray &content)
{
    // Creates any missing parent folders, so targets like data/new/x.dat can be written directly.
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void WriteOldProgram(const QString &fileName)
{
    WriteFile(fileName, "old program");
    // The executable bits matter: the recovery tests check that the program is still executable
    // after an update.
    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFile::ExeOwner | QFile::ExeUser);
    QFile program(fileName);
    ASSERT_TRUE(program.open(QIODevice::Append));
    // setFileTime needs an open file. The fixed time makes backup names built from the
    // modification date predictable, and the recovery fixture's Backup path relies on that.
    program.setFileTime(QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QFileDevice::FileModificationTime);
}

void WebUpdateTest::SetUp()
{
    SetMakerUpdateKey(Keys.PublicBase64());
    ProgramFile = ProgramFilePath();
    WriteOldProgram(ProgramFile);
    WriteFile(Dir.FilePath("readme.txt"), "old readme");
}

void WebUpdateTest::TearDown()
{
    SetMakerUpdateKey({});
}

QString WebUpdateTest::NewerVersion()
{
    TAppVersion version = ProgramVersion();
    // One build above the running version, so the published release counts as newer.
    ++version.Build;
    return TAppVersion::ToString(version);
}

QByteArray WebUpdateTest::PublishFiles(const QList<TReleaseFile> &files, const QString &version)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><updates><application>"
                                 "<name>%1</name><version>%2</version><date>01.12.2026</date>")
                      .arg(TRWWebUpdate::ApplicationName(), version);
    for (int i = 0; i < files.size(); ++i) {
        const TReleaseFile &file = files[i];
        const QString source = QStringLiteral("release/file%1").arg(i);
        // The "computed" marker gives the correct hash. Any other text is written as given, and
        // empty text leaves the element out, so tests can publish wrong or missing hashes.
        const QString sha = file.Sha256 == "computed" ? Sha256Text(file.Content) : file.Sha256;
        xml += QStringLiteral("<file><source>%1</source><target>%2</target>%3%4</file>")
                   .arg(source, file.Target.toHtmlEscaped(),
                        sha.isEmpty() ? QString() : QStringLiteral("<sha256>%1</sha256>").arg(sha),
                        file.Size.isEmpty() ? QString() : QStringLiteral("<size>%1</size>").arg(file.Size));
        // Bodies sit under release/fileN, which FileRequests filters on. The control file itself
        // stays unserved until ServeControl.
        Server.Serve("/webupdate/" + source, file.Content, file.Mode);
    }
    return (xml + "</application></updates>").toUtf8();
}

void WebUpdateTest::ServeControl(const QByteArray &controlFile, const QByteArray &signatureLine)
{
    Server.Serve("/webupdate/updatecontrol.xml", controlFile);
    // An empty line serves no .sig file at all, for tests of a missing signature.
    if (!signatureLine.isEmpty())
        Server.Serve("/webupdate/updatecontrol.xml.sig", signatureLine);
}

void WebUpdateTest::Publish(const QList<TReleaseFile> &files, const QString &version)
{
    const QByteArray controlFile = PublishFiles(files, version);
    ServeControl(controlFile, Keys.SignatureLine(controlFile));
}

TReleaseFile WebUpdateTest::NewProgram(TServeMode mode) const
{
    return TReleaseFile{QFileInfo(ProgramFile).fileName(), NewProgramContent, mode};
}

TRWUpdateResult WebUpdateTest::Process()
{
    TRWWebUpdate update(Server.Url());
    update.SetShowNoUpdateFound(false);
    return update.Process(ProgramVersion());
}

QStringList WebUpdateTest::MessageTexts() const
{
    QStringList texts;
    for (const TMessageRequest &request : Messages.Requests)
        texts.append(request.Text);
    return texts;
}

QStringList WebUpdateTest::FileRequests() const
{
    QStringList requests;
    for (const QString &request : Server.Requests())
        if (request.contains("/release/"))
            requests.append(request);
    return requests;
}
