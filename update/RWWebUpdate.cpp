/*
 * Checks the update server, asks the user, downloads, verifies and installs a release.
 * LoadControlFile fetches the control file and its signature over one TRWHTTP and fills the
 * version fields and the file list; Process runs HasUpdates, asks the user, then calls
 * DoHTTPUpdate. DoHTTPUpdate downloads each file into a staging folder under its index, compares
 * its SHA-256, and only then passes the staged files to TRWUpdateInstaller.
 * RecoverInterruptedUpdates goes through the staging folders found at start, and RunUpdateCheck is
 * the entry point of the main window.
 */
#include "RWWebUpdate.h"

#include "RWHTTP.h"
#include "RWMessages.h"
#include "RWProgram.h"
#include "RWProgress.h"
#include "RWUpdateControl.h"
#include "RWUpdateInstaller.h"
#include "RWUpdateRecovery.h"
#include "RWUpdateSignature.h"
#include "RWUtils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <climits>

namespace {

const QString UpdateFolder = QStringLiteral("/webupdate");
const QString ControlFileName = QStringLiteral("updatecontrol.xml");
const QString SignatureFileName = QStringLiteral("updatecontrol.xml.sig");
// One line of 88 base64 characters fits with room to spare.
constexpr qint64 MaxSignatureFileSize = 1024;

void Connect(TRWHTTP &http, const QString &server, const QString &fileName)
{
    // Connect sets every request field, so one TRWHTTP can be reused for file after file.
    http.SetConnectTimeout(TRWWebUpdate::ConnectTimeout);
    http.SetServer(server);
    http.SetPath(UpdateFolder);
    http.SetFileName(fileName);
}

QByteArray Sha256Of(const QString &fileName)
{
    QFile file(fileName);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    // The digest comes out as lowercase hex, 64 characters for SHA-256; an unreadable file gives
    // an empty array.
    return hash.result().toHex();
}

// Whether the server holds the trusted key's signature of the control file. A server
// that cannot be reached any more is a failure to load, not a missing signature.
bool IsSigned(TRWHTTP &http, const QByteArray &controlFile)
{
    const QByteArray key = TrustedUpdateKey();
    // Without a key nothing counts as signed, so LoadControlFile then refuses every control file.
    if (key.isEmpty())
        return false;
    // Server and path stay from the control file request, so the signature is fetched from the
    // same folder.
    http.SetFileName(SignatureFileName);
    http.SetMaxSize(MaxSignatureFileSize);
    QByteArray signature;
    try {
        signature = http.Get();
    } catch (const EHTTPError &) {
        // A response code of 0 means no HTTP answer came, so the error is rethrown as a load
        // failure; a server that answered with an error status simply has no signature.
        if (http.ResponseCode() == 0)
            throw;
        return false;
    }
    return IsValidUpdateSignature(controlFile, signature, key);
}

// The progress bar counts in ints; very large files count in KiB.
int ProgressUnits(qint64 bytes, qint64 total)
{
    // Max and position both scale by the file's total, so they always match. Example: a total of 3
    // GiB is 3221225472 bytes, above INT_MAX (2147483647), so the maximum becomes 3145728 KiB.
    return static_cast<int>(total > INT_MAX ? bytes / 1024 : bytes);
}

} // namespace

TRWWebUpdate::TRWWebUpdate(const QString &pServer, QObject *pWindow) : FServer(pServer), FWindow(pWindow)
{
}

QString TRWWebUpdate::ApplicationName()
{
    return ProgramName();
}

void TRWWebUpdate::Clear()
{
    // Every load starts from nothing, so a failed load leaves Version empty and FLoaded false.
    FLoaded = false;
    FLoadFailed = false;
    FVersion.clear();
    FDate = QDateTime();
    FUpdateInfo = TAppVersion();
    FFiles.Clear();
}

bool TRWWebUpdate::LoadControlFile()
{
    Clear();
    try {
        TRWHTTP http;
        Connect(http, FServer, ControlFileName);
        http.SetMaxSize(MaxControlFileSize);
        const QByteArray controlFile = http.Get();
        // The signature is checked over the exact bytes received, before anything is parsed.
        if (!IsSigned(http, controlFile))
            throw ERWError(QStringLiteral("Die Update-Information ist nicht signiert."));
        const std::optional<TRWUpdateRelease> release = ReadControlFile(controlFile, ApplicationName());
        if (!release)
            return false;
        FVersion = release->Version;
        FUpdateInfo = release->UpdateInfo;
        FDate = release->Date;
        for (const TRWUpdateFileEntry &file : release->Files)
            FFiles.AddItem(file.Source, file.Target, file.Sha256, file.Size);
        FLoaded = true;
    } catch (const std::exception &e) {
        // A failed fetch, signature check or parse lands here; FLoadFailed then keeps Process from
        // claiming there is no newer version.
        FLoadFailed = true;
        if (FShowLoadErrors)
            ShowException(e);
    }
    return FLoaded;
}

QString TRWWebUpdate::Version()
{
    // FLoaded stays false after a failure, so each call tries the load again.
    if (!FLoaded)
        LoadControlFile();
    return FVersion;
}

QDateTime TRWWebUpdate::VersionDate()
{
    if (!FLoaded)
        LoadControlFile();
    return FDate;
}

bool TRWWebUpdate::HasUpdates(const TAppVersion &pVersion)
{
    // The control file is always loaded again here, so an earlier result is replaced.
    return LoadControlFile() && TAppVersion::Compare(FUpdateInfo, pVersion) > 0;
}

TRWUpdateResult TRWWebUpdate::Process(const TAppVersion &pCurrentVersion)
{
    if (!HasUpdates(pCurrentVersion)) {
        if (FShowNoUpdateFound && !FLoadFailed)
            ShowInfo(QStringLiteral("Es konnte keine neuere Version gefunden werden!"));
        return urNoUpdate;
    }
    const QString version = TAppVersion::ToString(FUpdateInfo);
    if (!CanUpdateProgramFolder()) {
        ShowInfo(QStringLiteral("Es ist eine neue Version (%1) verfügbar. Bitte aktualisieren Sie das Programm "
                                "über die Paketverwaltung des Systems")
                     .arg(version));
        return urUnknown;
    }
    if (!AskYesNo(
            QStringLiteral("Es ist eine neue Version (%1) verfügbar, soll diese jetzt geladen werden?").arg(version),
            true))
        return urUnknown;
    const std::unique_ptr<IProgress> progress = BeginProgress(FWindow);
    // FProgress points into progress only while the downloads run and is cleared before progress
    // is destroyed at the end of this function.
    FProgress = progress.get();
    // Lets the progress window show before the downloads start.
    QCoreApplication::processEvents();
    const bool updated = DoHTTPUpdate();
    FProgress = nullptr;
    return updated ? urUpdated : urUpdateAborted;
}

bool TRWWebUpdate::DoHTTPUpdate()
{
    if (FFiles.IsEmpty())
        return false;
    try {
        if (const QString problem = FFiles.CheckRelease(); !problem.isEmpty())
            throw ERWError(QStringLiteral("Das Update wird nicht installiert: ") + problem);
        // The staging folder goes away, with its contents, when this block ends unless the
        // installer keeps it on disk.
        TRWUpdateStaging staging(ProgramDir());
        if (!staging.IsValid())
            throw ERWError(
                QStringLiteral("Im Programmordner %1 kann das Update nicht abgelegt werden").arg(ProgramDir()));
        TRWHTTP http;
        // A cancelled download returns false without any message; the staged files go with the
        // folder.
        if (!DownloadFiles(http, staging))
            return false;
        InstallUpdate(staging);
    } catch (const std::exception &e) {
        ShowException(e);
        return false;
    }
    ShowInfo(QStringLiteral("Update erfolgreich geladen!\n\nZur Fertigstellung bitte Anwendung neu starten"));
    return true;
}

// False when the user cancelled.
bool TRWWebUpdate::DownloadFiles(TRWHTTP &pHTTP, const TRWUpdateStaging &pStaging)
{
    for (int i = 0; i < FFiles.Count(); ++i) {
        // File i is staged under index i; InstallUpdate builds the same names again.
        DownloadFile(pHTTP, i, pStaging.StagedFileName(i));
        if (pHTTP.Canceled())
            return false;
    }
    return true;
}

void TRWWebUpdate::DownloadFile(TRWHTTP &pHTTP, int pIndex, const QString &pStagedFileName)
{
    TRWUpdateFile &file = FFiles.Items(pIndex);
    Connect(pHTTP, FServer, file.Source);
    // A negative size is taken as unknown, and then only the overall cap applies. For example, an
    // entry of 10 MiB limits the download to 10 MiB, while an entry of 1 GiB is still capped at
    // 512 MiB.
    pHTTP.SetMaxSize(file.Size >= 0 ? std::min(file.Size, MaxDownloadSize) : MaxDownloadSize);
    // The HTTP object is reused, so the callback of the previous file is cleared first.
    pHTTP.OnProgress = nullptr;
    if (FProgress) {
        FProgress->SetComment(QStringLiteral("Lade %1...").arg(file.Target));
        const qint64 total = pHTTP.GetFileSize();
        FProgress->SetMax(ProgressUnits(total, total));
        pHTTP.OnProgress = [this](qint64 pBytesRead, qint64 pBytesTotal, bool &hCanceled) {
            FProgress->SetPos(ProgressUnits(pBytesRead, pBytesTotal));
            hCanceled = FProgress->Canceled();
        };
    }
    pHTTP.GetFile(pStagedFileName);
    if (pHTTP.Canceled())
        return;
    // The control file's checksum is lowercased before the comparison, so it may be given in
    // either case.
    if (Sha256Of(pStagedFileName) != file.Sha256.toLower().toLatin1())
        throw ERWError(
            QStringLiteral("Die Datei \"%1\" ist beschädigt angekommen (Prüfsumme stimmt nicht)").arg(file.Source));
    file.Done = true;
}

void TRWWebUpdate::InstallUpdate(TRWUpdateStaging &pStaging)
{
    QList<TRWStagedFile> files;
    for (int i = 0; i < FFiles.Count(); ++i)
        files.append({pStaging.StagedFileName(i), FFiles.BuildTargetFileName(i)});
    // Any failure the installer throws reaches the catch in DoHTTPUpdate and is shown there.
    TRWUpdateInstaller(pStaging, ProgramFilePath()).Install(files);
}

bool CanUpdateProgramFolder()
{
    return !RunsInstalled();
}

void RecoverInterruptedUpdates()
{
    // Each folder is handled on its own: an error in one is shown and the next is still tried.
    for (const QString &folder : TRWUpdateStaging::FoldersIn(ProgramDir())) {
        try {
            switch (RecoverStagingFolder(folder, ProgramDir())) {
            case TRWRecovery::Completed:
                ShowInfo(
                    QStringLiteral("Ein unterbrochenes Update wurde fertig installiert.\n\nZur Fertigstellung bitte "
                                   "Anwendung neu starten"));
                break;
            case TRWRecovery::Undone:
                ShowInfo(QStringLiteral("Ein unterbrochenes Update wurde rückgängig gemacht"));
                break;
            case TRWRecovery::UndoFailed:
                ShowError(QStringLiteral("Ein unterbrochenes Update konnte nicht rückgängig gemacht werden. Die "
                                         "bisherigen Dateien liegen in %1")
                              .arg(folder));
                break;
            case TRWRecovery::Dropped:
            // Dropped and Busy leave nothing to tell the user.
            case TRWRecovery::Busy:
                break;
            }
        } catch (const std::exception &e) {
            ShowException(e);
        }
    }
}

bool RunUpdateCheck(const QString &pServer, bool pSilent, QObject *pWindow)
{
    if (IsBlank(pServer))
        return false;
    TRWWebUpdate update(pServer.trimmed(), pWindow);
    // A routine check never reports that no update exists; pSilent only decides whether load
    // errors are shown.
    update.SetShowNoUpdateFound(false);
    update.SetShowLoadErrors(!pSilent);
    return update.Process(ProgramVersion()) == urUpdated;
}
