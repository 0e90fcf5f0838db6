#pragma once

// Fetches one resource from a web server: into memory, a stream or a file, in ranges of
// 100 KiB with a progress event that can cancel. Requests are synchronous. Failures
// (no connection, time-out, an HTTP error status, a reply that does not fit the request)
// raise EHTTPError.

#include "RWExceptions.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

class EHTTPError : public ERWError
{
public:
    using ERWError::ERWError;
};

// pBytesRead is where the range just fetched began; setting hCanceled stops after it.
using THTTPProgressEvent = std::function<void(qint64 pBytesRead, qint64 pBytesTotal, bool &hCanceled)>;

class TRWHTTP
{
public:
    static constexpr qint64 RangeSize = 102400;

    TRWHTTP();
    ~TRWHTTP();
    TRWHTTP(const TRWHTTP &) = delete;
    TRWHTTP &operator=(const TRWHTTP &) = delete;

    bool Canceled() const { return FCanceled; }
    // Milliseconds; 0 is the library's default.
    int ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int pMilliseconds) { FConnectTimeout = pMilliseconds; }
    // The most bytes a resource may have; a larger one is refused, and a transfer that
    // goes beyond it (or beyond the size the HEAD request named) is aborted. -1: no limit.
    qint64 MaxSize() const { return FMaxSize; }
    void SetMaxSize(qint64 pBytes) { FMaxSize = pBytes; }

    // A host name ("example.com", then plain HTTP) or a URL with its scheme
    // ("https://example.com:8443"); only http and https are ever contacted.
    QString Server() const { return FServer; }
    void SetServer(const QString &pServer) { FServer = pServer; }
    QString Path() const { return FPath; }
    void SetPath(const QString &pPath) { FPath = pPath; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &pFileName) { FFileName = pFileName; }
    // Empty when the server is blank.
    QString URL() const;

    THTTPProgressEvent OnProgress;

    // Of the last response; 0 and empty before the first.
    int ResponseCode() const { return FResponseCode; }
    QString ResponseText() const { return FResponseText; }

    // The body of a GET; empty without a URL.
    QByteArray Get();
    // The content length from a HEAD request; -1 when the server names none, 0 without a URL.
    qint64 GetFileSize();
    // Downloads into the stream at its position; ranged when a progress handler is set
    // and the resource is at least one range long. Every range must come back as
    // partial content from where it was asked, and the whole must end at the size the
    // HEAD request named. After a cancel the stream holds the ranges fetched so far.
    void Get(QIODevice *pStream);
    // Downloads into the file, replacing it; a failed or cancelled download leaves no file.
    void GetFile(const QString &pTargetFileName);

private:
    struct TRequest;
    // Answers the number of body bytes received.
    qint64 Perform(const TRequest &pRequest);
    void GetRanges(QIODevice &pStream, qint64 pSize);
    void CheckReceived(qint64 pReceived, qint64 pExpected) const;
    void CheckSize(qint64 pSize) const;

    void *FCurl; // the libcurl easy handle, owned
    QString FServer;
    QString FPath;
    QString FFileName;
    int FConnectTimeout = 0;
    qint64 FMaxSize = -1;
    bool FCanceled = false;
    int FResponseCode = 0;
    QString FResponseText;
};
