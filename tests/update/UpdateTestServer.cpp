#include "UpdateTestServer.h"

#include <httplib.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *const ContentType = "application/octet-stream";

// The answer is built from the request method and the mode; httplib applies any Range to content
// set with set_content.
void Answer(const std::string &content, TServeMode mode, const httplib::Request &request, httplib::Response &response)
{
    switch (mode) {
    case TServeMode::Normal:
        response.set_content(content, ContentType);
        break;
    case TServeMode::IgnoreRange:
        response.set_content(content, ContentType);
        // Setting status 200 explicitly is the only difference from Normal.
        response.status = 200;
        break;
    case TServeMode::Truncated:
        // HEAD gets the whole content, so its length names the full size; GET drops the last 10
        // bytes.
        response.set_content(request.method == "HEAD" ? content : content.substr(0, content.size() - 10), ContentType);
        break;
    case TServeMode::DropHalfway:
        // Writes half of each length httplib asks for and returns false, which ends the
        // connection; for a 1000-byte request only 500 bytes arrive.
        response.set_content_provider(content.size(), ContentType,
                                      [content](size_t offset, size_t length, httplib::DataSink &sink) {
                                          sink.write(content.data() + offset, length / 2);
                                          return false;
                                      });
        break;
    case TServeMode::LongerThanHead:
        if (request.method == "HEAD") {
            response.set_content(content, ContentType);
            break;
        }
        // A chunked answer carries no Content-Length. The first call sends the content and then
        // 100000 extra bytes before finishing.
        response.set_chunked_content_provider(ContentType, [content](size_t offset, httplib::DataSink &sink) {
            if (offset == 0)
                sink.write(content.data(), content.size());
            const std::string more(100000, 'x');
            sink.write(more.data(), more.size());
            sink.done();
            return true;
        });
        break;
    case TServeMode::Huge:
        // Announces HugeSize but sends 'h' bytes in pieces of at most 64 KiB. Once the offset
        // reaches 1 MiB, it returns false and the connection drops.
        response.set_content_provider(HugeSize, ContentType, [](size_t offset, size_t length, httplib::DataSink &sink) {
            if (offset >= 1024 * 1024)
                return false;
            const std::string chunk(std::min<size_t>(length, 65536), 'h');
            sink.write(chunk.data(), chunk.size());
            return true;
        });
        break;
    case TServeMode::NoLength:
        // The first call writes the whole content; the next call, at the content's end, finishes
        // the stream.
        response.set_chunked_content_provider(ContentType, [content](size_t offset, httplib::DataSink &sink) {
            if (offset < content.size())
                sink.write(content.data() + offset, content.size() - offset);
            else
                sink.done();
            return true;
        });
        break;
    }
}

} // namespace

TUpdateTestServer::TUpdateTestServer() : FServer(std::make_unique<httplib::Server>())
{
    // ".*" matches every path. The resource is copied under the lock, so Serve may replace it
    // while this answer is still being sent.
    FServer->Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
        TResource resource;
        {
            std::lock_guard<std::mutex> lock(FLock);
            const QString range = QString::fromStdString(request.get_header_value("Range"));
            FRequests.append(
                QStringLiteral("%1 %2 %3")
                    .arg(QString::fromStdString(request.method), QString::fromStdString(request.path), range)
                    .trimmed());
            if (!range.isEmpty())
                FRanges.append(range);
            const auto found = FResources.find(request.path);
            if (found == FResources.end()) {
                response.status = 404;
                return;
            }
            resource = found->second;
        }
        Answer(resource.Content, resource.Mode, request, response);
    });
    // Binding before listening fixes the port at once, so Url is valid as soon as the constructor
    // returns.
    FPort = FServer->bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer->listen_after_bind(); });
    // stop() only ends a loop that is already running.
    while (!FServer->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TUpdateTestServer::~TUpdateTestServer()
{
    FServer->stop();
    FThread.join();
}

void TUpdateTestServer::Serve(const QString &pPath, const QByteArray &pContent, TServeMode pMode)
{
    std::lock_guard<std::mutex> lock(FLock);
    // Serving a path again replaces both its content and its mode.
    FResources[pPath.toStdString()] = TResource{pContent.toStdString(), pMode};
}

QString TUpdateTestServer::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

QStringList TUpdateTestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FRequests;
}

QStringList TUpdateTestServer::Ranges() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FRanges;
}

QString UnreachableUrl()
{
    // A port the system just handed out and that nobody listens on any more.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The zeroed port asks the system to choose a free one; getsockname reads it back before the
    // socket is closed.
    bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    close(probe);
    return QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port));
}
