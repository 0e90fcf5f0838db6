/*
 * Fetches one resource over HTTP or HTTPS, synchronously, through a single libcurl easy handle
 * that every request reuses. Each public fetch fills a TRequest and hands it to Perform. Perform
 * copies the request into a TTransfer on the stack, points libcurl's header and body callbacks at
 * it and runs the transfer. It then turns a refused body, an HTTP error status or a libcurl
 * failure into EHTTPError. Get(QIODevice*) first learns the size by a HEAD request, then downloads
 * in one request or, with a progress handler, in RangeSize pieces through GetRanges. GetFile
 * deletes its target after a failure or cancel.
 */
#include "RWHTTP.h"

#include "RWUtils.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

// Everything Perform needs for one request. ReceiveBody writes to Sink when it is set, otherwise
// to Buffer, and with neither it only counts the bytes.
struct TRWHTTP::TRequest
{
    bool Head = false;
    QString Range;                // "from-to" or "from-"; empty for the whole resource
    qint64 RangeStart = 0;        // where the partial content must begin
    qint64 Limit = -1;            // the most body bytes this request may deliver; -1: any
    QIODevice *Sink = nullptr;    // body to the stream ...
    QByteArray *Buffer = nullptr; // ... or to memory
};

namespace {

// What one transfer collects while libcurl runs it.
struct TTransfer
{
    CURL *Curl = nullptr;
    QIODevice *Stream = nullptr;
    QByteArray *Buffer = nullptr;
    bool ExpectPartial = false;
    qint64 RangeStart = 0;
    // Set at the first body chunk, so the response code and Content-Range are judged only once per
    // transfer.
    bool BodyChecked = false;
    qint64 Received = 0;
    qint64 Limit = -1;
    QString StatusLine;
    // -1 until a Content-Range header of the current response is seen.
    qint64 ContentRangeStart = -1;
    // When set, ReceiveBody has refused data, and Perform reports this text instead of libcurl's
    // write error.
    QString Failure; // why the body was refused
};

// "Content-Range: bytes 100-199/1000" gives 100.
qint64 ContentRangeStart(const QString &headerLine)
{
    static const QRegularExpression pattern(QStringLiteral("^content-range:\\s*bytes\\s+(\\d+)-"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(headerLine);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// libcurl calls this once per header line, the status line included. Answering the full length
// keeps the transfer going, and any other count would abort it.
size_t ReceiveHeader(char *data, size_t size, size_t count, void *userData)
{
    auto &transfer = *static_cast<TTransfer *>(userData);
    const QString line = QString::fromLatin1(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith(QLatin1String("HTTP/"), Qt::CaseInsensitive)) {
        // A new response (after "100 Continue", say) starts its headers afresh.
        transfer.StatusLine = line;
        transfer.ContentRangeStart = -1;
    } else if (const qint64 start = ContentRangeStart(line); start >= 0) {
        transfer.ContentRangeStart = start;
    }
    return size * count;
}

// A range must come back as partial content from where it was asked; anything else
// is refused before a byte of it reaches the stream.
bool AcceptBody(TTransfer &transfer)
{
    // A request without a range accepts any body. Once checked, the answer is true, because a
    // refusal has already stopped the transfer when ReceiveBody returned 0.
    if (transfer.BodyChecked || !transfer.ExpectPartial)
        return true;
    transfer.BodyChecked = true;
    long code = 0;
    // This is read at the first body chunk, when the headers of the final response are complete.
    curl_easy_getinfo(transfer.Curl, CURLINFO_RESPONSE_CODE, &code);
    // A server that ignores Range and answers 200 with the whole file is refused here. For
    // example, "102400-204799" answered by 200 fails.
    if (code != 206)
        transfer.Failure = QStringLiteral("Der Server hat den Teil ab Byte %1 nicht geliefert (Antwort %2)")
                               .arg(transfer.RangeStart)
                               .arg(transfer.StatusLine);
    else if (transfer.ContentRangeStart != transfer.RangeStart)
        transfer.Failure =
            QStringLiteral("Der Server hat einen anderen Teil als ab Byte %1 geliefert").arg(transfer.RangeStart);
    return transfer.Failure.isEmpty();
}

size_t ReceiveBody(char *data, size_t size, size_t count, void *userData)
{
    auto &transfer = *static_cast<TTransfer *>(userData);
    const qint64 length = static_cast<qint64>(size * count);
    // Returning fewer bytes than handed over makes libcurl abort the transfer with a write error.
    if (!AcceptBody(transfer))
        return 0;
    // With Limit 250000, Received 204800 and a 50000-byte chunk, the sum is 254800 > 250000, so
    // the transfer is refused.
    if (transfer.Limit >= 0 && transfer.Received + length > transfer.Limit) {
        transfer.Failure = QStringLiteral("Die Datei ist größer als erlaubt (mehr als %1 Byte)").arg(transfer.Limit);
        return 0;
    }
    if (transfer.Stream) {
        // A short write aborts without setting Failure, so Perform reports libcurl's own error
        // text.
        if (transfer.Stream->write(data, length) != length)
            return 0;
    } else if (transfer.Buffer) {
        transfer.Buffer->append(data, static_cast<qsizetype>(length));
    }
    transfer.Received += length;
    return static_cast<size_t>(length);
}

// The strings must live until the transfer ends.
void SetRequestOptions(TTransfer &transfer, const QByteArray &url, const QByteArray &range, bool head,
                       int connectTimeout)
{
    CURL *curl = transfer.Curl;
    // Clears every option left by the previous request on this handle, such as a range or NOBODY,
    // so the callbacks must be set again below.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above ends the transfer as CURLE_HTTP_RETURNED_ERROR, which Perform
    // reports with the status line.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout));
    // A server that stops sending must not hold the program for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Aborts when fewer than 1 byte per second arrives for 30 seconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, head ? 1L : 0L);
    if (!range.isEmpty())
        curl_easy_setopt(curl, CURLOPT_RANGE, range.constData());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ReceiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ReceiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
}

QString WithoutLeadingSlash(const QString &text)
{
    return text.startsWith('/') ? text.mid(1) : text;
}

} // namespace

// curl_easy_init may give null, so every public method checks FCurl before use.
TRWHTTP::TRWHTTP() : FCurl(curl_easy_init())
{
}

TRWHTTP::~TRWHTTP()
{
    curl_easy_cleanup(static_cast<CURL *>(FCurl));
}

QString TRWHTTP::URL() const
{
    const QString server = FServer.trimmed();
    if (server.isEmpty())
        return {};
    // Without a scheme, plain HTTP is assumed.
    QString url = server.contains(QLatin1String("://")) ? server : QStringLiteral("http://") + server;
    if (!url.endsWith('/'))
        url += '/';
    if (!IsBlank(FPath)) {
        url += WithoutLeadingSlash(FPath.trimmed());
        if (!url.endsWith('/'))
            url += '/';
    }
    if (!IsBlank(FFileName))
        url += WithoutLeadingSlash(FFileName.trimmed());
    return url;
}

qint64 TRWHTTP::Perform(const TRequest &pRequest)
{
    auto *curl = static_cast<CURL *>(FCurl);
    // Perform throws here, while the public methods return quietly on a null handle.
    if (!curl)
        throw EHTTPError(QStringLiteral("Die HTTP-Bibliothek konnte nicht gestartet werden"));
    const QString url = URL();
    // Tolerant mode percent-encodes characters such as spaces before libcurl sees the URL.
    const QByteArray encodedUrl = QUrl(url, QUrl::TolerantMode).toEncoded();
    const QByteArray range = pRequest.Range.toLatin1();

    // The callbacks hold the address of this local object, so it is only valid during
    // curl_easy_perform below.
    TTransfer transfer;
    transfer.Curl = curl;
    transfer.Stream = pRequest.Sink;
    transfer.Buffer = pRequest.Buffer;
    transfer.ExpectPartial = !pRequest.Range.isEmpty();
    transfer.RangeStart = pRequest.RangeStart;
    transfer.Limit = pRequest.Limit;
    SetRequestOptions(transfer, encodedUrl, range, pRequest.Head, FConnectTimeout);

    const CURLcode result = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    // The response code and text are stored even when the request then throws.
    FResponseCode = static_cast<int>(code);
    FResponseText = transfer.StatusLine;

    if (result == CURLE_OK)
        AcceptBody(transfer); // an empty body was not looked at yet
    // Failure is tested before the result, because a refused body also shows up as a libcurl write
    // error and this message says why.
    if (!transfer.Failure.isEmpty())
        throw EHTTPError(transfer.Failure + QStringLiteral(": ") + url);
    if (result == CURLE_HTTP_RETURNED_ERROR)
        throw EHTTPError(QStringLiteral("HTTP-Fehler %1: %2").arg(FResponseText, url));
    if (result != CURLE_OK)
        throw EHTTPError(
            QStringLiteral("Fehler beim Laden von %1: %2").arg(url, QString::fromUtf8(curl_easy_strerror(result))));
    return transfer.Received;
}

QByteArray TRWHTTP::Get()
{
    QByteArray body;
    if (FCurl && !URL().isEmpty()) {
        TRequest request;
        request.Buffer = &body;
        // The body in memory is capped at FMaxSize, and -1 allows any size.
        request.Limit = FMaxSize;
        Perform(request);
    }
    return body;
}

qint64 TRWHTTP::GetFileSize()
{
    if (!FCurl || URL().isEmpty())
        return 0;
    TRequest request;
    request.Head = true;
    Perform(request);
    curl_off_t length = -1;
    curl_easy_getinfo(static_cast<CURL *>(FCurl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // libcurl gives -1 when the server named no length.
    return length < 0 ? -1 : static_cast<qint64>(length);
}

void TRWHTTP::CheckReceived(qint64 pReceived, qint64 pExpected) const
{
    // An unknown size, -1, skips the check.
    if (pExpected >= 0 && pReceived != pExpected)
        throw EHTTPError(QStringLiteral("Die Datei %1 kam nicht vollständig an (%2 statt %3 Byte)")
                             .arg(URL())
                             .arg(pReceived)
                             .arg(pExpected));
}

void TRWHTTP::CheckSize(qint64 pSize) const
{
    // A size of -1 from the HEAD request passes this check. The GET's limit then enforces
    // FMaxSize.
    if (FMaxSize >= 0 && pSize > FMaxSize)
        throw EHTTPError(QStringLiteral("Die Datei %1 ist größer als erlaubt (%2 statt höchstens %3 Byte)")
                             .arg(URL())
                             .arg(pSize)
                             .arg(FMaxSize));
}

void TRWHTTP::Get(QIODevice *pStream)
{
    if (!FCurl || !pStream || URL().isEmpty())
        return;
    // Reset so that a cancel from an earlier download does not stop this one.
    FCanceled = false;
    // A failing HEAD request throws before anything is written to the stream.
    const qint64 size = GetFileSize();
    CheckSize(size);
    // A size below RangeSize goes in one request, and so does an unknown size, since -1 < 102400.
    if (!OnProgress || size < RangeSize) {
        TRequest request;
        request.Sink = pStream;
        // The announced size caps the body, so a server cannot send more than its HEAD said.
        request.Limit = size >= 0 ? size : FMaxSize;
        CheckReceived(Perform(request), size);
        return;
    }
    // Range offsets count from the start of the resource, so the ranged download writes from
    // position 0.
    pStream->seek(0);
    GetRanges(*pStream, size);
}

// For pSize 250000, the ranges are "0-102399", "102400-204799" and then "204800-" with a limit of
// 45200. An exact multiple such as 204800 ends with "102400-".
void TRWHTTP::GetRanges(QIODevice &pStream, qint64 pSize)
{
    qint64 position = 0;
    do {
        // The last range is left open to the end, and its limit and CheckReceived still demand
        // exactly the remaining bytes.
        const bool lastRange = pSize - position <= RangeSize;
        TRequest request;
        request.Sink = &pStream;
        request.RangeStart = position;
        request.Limit = lastRange ? pSize - position : RangeSize;
        request.Range = lastRange ? QStringLiteral("%1-").arg(position)
                                  : QStringLiteral("%1-%2").arg(position).arg(position + RangeSize - 1);
        CheckReceived(Perform(request), lastRange ? pSize - position : RangeSize);
        // The handler gets the start of the range just fetched, because position is advanced only
        // afterwards.
        OnProgress(position, pSize, FCanceled);
        position += RangeSize;
    } while (position < pSize && !FCanceled);
    bool ignored = false;
    // The closing report is made even after a cancel, and any cancel it asks for is ignored.
    OnProgress(pSize, pSize, ignored);
}

void TRWHTTP::GetFile(const QString &pTargetFileName)
{
    if (!FCurl || IsBlank(pTargetFileName))
        return;
    QFile file(pTargetFileName.trimmed());
    // Truncate empties an existing file before the download starts.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ERWError(
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(file.fileName(), file.errorString()));
    try {
        Get(&file);
    } catch (...) {
        // A partly written file is deleted before the error propagates.
        file.remove();
        throw;
    }
    if (FCanceled)
        file.remove();
}
