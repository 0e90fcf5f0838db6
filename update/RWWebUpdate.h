#pragma once

// The program updates itself from the update server: the control file
// "/webupdate/updatecontrol.xml" names the newest release, the user is asked, the
// release's files are downloaded and verified, and only then moved into the program
// folder, the running program file kept under a dated backup name. The control file
// counts only with the maker's signature (RWUpdateSignature.h).

#include "RWAppVersion.h"
#include "RWUpdateFiles.h"

#include <QDateTime>
#include <QString>

class IProgress;
class QObject;
class TRWHTTP;
class TRWUpdateStaging;

enum TRWUpdateResult : int { urUnknown = 0, urNoUpdate = 1, urUpdated = 2, urUpdateAborted = 3 };

class TRWWebUpdate
{
public:
    // pServer: a host name or a URL with its scheme. The progress window of the
    // download belongs to pWindow.
    explicit TRWWebUpdate(const QString &pServer, QObject *pWindow = nullptr);

    // The running program's file name without folder and extension.
    static QString ApplicationName();

    bool ShowNoUpdateFound() const { return FShowNoUpdateFound; }
    void SetShowNoUpdateFound(bool pValue) { FShowNoUpdateFound = pValue; }
    // Whether a control file that cannot be fetched or read is told to the user.
    bool ShowLoadErrors() const { return FShowLoadErrors; }
    void SetShowLoadErrors(bool pValue) { FShowLoadErrors = pValue; }

    // Of the chosen release; the control file is loaded on first use. Empty and
    // invalid when that fails.
    QString Version();
    QDateTime VersionDate();
    const TRWUpdateFileList &Files() const { return FFiles; }

    // Loads the control file again and answers whether its release is newer.
    bool HasUpdates(const TAppVersion &pVersion);
    // The whole check: ask, download, install.
    TRWUpdateResult Process(const TAppVersion &pCurrentVersion);
    // Downloads, verifies and installs the chosen release; false, with the program
    // folder unchanged, when anything failed or was cancelled.
    bool DoHTTPUpdate();

    static constexpr int ConnectTimeout = 5000;
    // No release file is larger, whatever its control entry says.
    static constexpr qint64 MaxDownloadSize = qint64(512) * 1024 * 1024;

private:
    bool LoadControlFile();
    bool DownloadFiles(TRWHTTP &pHTTP, const TRWUpdateStaging &pStaging);
    void DownloadFile(TRWHTTP &pHTTP, int pIndex, const QString &pStagedFileName);
    void InstallUpdate(TRWUpdateStaging &pStaging);
    void Clear();

    QString FServer;
    QObject *FWindow;
    bool FLoaded = false;
    bool FLoadFailed = false; // the control file could not be fetched, read or trusted
    TAppVersion FUpdateInfo;
    QString FVersion;
    QDateTime FDate;
    TRWUpdateFileList FFiles;
    bool FShowNoUpdateFound = true;
    bool FShowLoadErrors = true;
    IProgress *FProgress = nullptr; // while Process downloads
};

// Whether the program folder takes the update; an installed package is updated by the
// system's package manager instead.
bool CanUpdateProgramFolder();

// At start: completes or undoes an installation that a crash interrupted, and removes
// what an interrupted download left; tells the user what was done.
void RecoverInterruptedUpdates();

// The main window's check: nothing at all without a server. A silent check tells the
// user nothing when the server cannot be reached. True when an update was installed and
// the program must close; an aborted update keeps it running.
bool RunUpdateCheck(const QString &pServer, bool pSilent, QObject *pWindow);
