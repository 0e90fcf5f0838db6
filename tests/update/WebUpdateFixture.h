#pragma once

// A program folder with an old program and readme, a server on 127.0.0.1 and a key
// pair that the program trusts in place of the compiled one.

#include "RWAppVersion.h"
#include "RWWebUpdate.h"
#include "TestSupport.h"
#include "UpdateKeys.h"
#include "UpdateTestServer.h"
#include "UpdateTestSupport.h"

#include <QMap>

#include <gtest/gtest.h>

struct TReleaseFile
{
    QString Target;
    QByteArray Content;
    TServeMode Mode = TServeMode::Normal;
    QString Sha256 = "computed"; // "computed": the content's; empty: no element
    QString Size = {};           // the "size" element; empty: none
};

QString Sha256Text(const QByteArray &content);
// Every file and folder below the folder (hidden ones too), with content and rights.
QMap<QString, QString> Snapshot(const QString &folder);
QByteArray ReadAll(const QString &fileName);
void WriteFile(const QString &fileName, const QByteArray &content);
// The installed program before an update: executable, dated 1 March 2026.
void WriteOldProgram(const QString &fileName);

class WebUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static QString NewerVersion();

    // Serves the files and answers the control file that names them.
    QByteArray PublishFiles(const QList<TReleaseFile> &files, const QString &version = NewerVersion());
    // Serves the control file; with a signature line, the signature file beside it.
    void ServeControl(const QByteArray &controlFile, const QByteArray &signatureLine);
    // Serves the files and the control file signed with the trusted key.
    void Publish(const QList<TReleaseFile> &files, const QString &version = NewerVersion());

    TReleaseFile NewProgram(TServeMode mode = TServeMode::Normal) const;
    TRWUpdateResult Process();
    QStringList MessageTexts() const;
    // The requests for release files (neither control nor signature file).
    QStringList FileRequests() const;

    TTempProgramDir Dir;
    TMessageRecorder Messages;
    TProgressRecorder Progress;
    TUpdateTestServer Server;
    TUpdateKeys Keys;
    QString ProgramFile;
    const QByteArray NewProgramContent = PatternBytes(250000, 3); // three ranges
};
