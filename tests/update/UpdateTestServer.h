#pragma once

// An HTTP server on 127.0.0.1 for one test: serves resources from memory with HEAD
// and Range requests, and misbehaves on request.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

enum class TServeMode {
    Normal,
    IgnoreRange,    // answers a range request with 200
    Truncated,      // HEAD names the full size, the content lacks its last bytes
    DropHalfway,    // closes the connection after half of each answer
    NoLength,       // chunked, so HEAD names no length
    LongerThanHead, // HEAD names the content's size, GET sends 100000 bytes more
    Huge,           // HEAD names 600 MiB, GET sends 1 MiB of it and drops the connection
};

constexpr size_t HugeSize = size_t(600) * 1024 * 1024;

class TUpdateTestServer
{
public:
    TUpdateTestServer();
    ~TUpdateTestServer();

    // pPath is the full path on the server, "/webupdate/x.dat".
    void Serve(const QString &pPath, const QByteArray &pContent, TServeMode pMode = TServeMode::Normal);
    // "http://127.0.0.1:<port>"
    QString Url() const;
    // "<method> <path> <range header>" for every request, in order.
    QStringList Requests() const;
    // Requests that asked for a range: their Range headers.
    QStringList Ranges() const;

private:
    struct TResource
    {
        std::string Content;
        TServeMode Mode;
    };

    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    int FPort = 0;
    mutable std::mutex FLock;
    std::map<std::string, TResource> FResources;
    QStringList FRequests;
    QStringList FRanges;
};

// Free port on 127.0.0.1 that nothing listens on.
QString UnreachableUrl();
