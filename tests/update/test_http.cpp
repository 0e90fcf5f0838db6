/*
 * Tests TRWHTTP's URL building, its ranged and plain downloads against the local test server, its
 * size limit and the errors it raises for broken or foreign transfers. HTTPServerTest's Download
 * drives one GET into memory, with an optional progress handler that can cancel at a chosen
 * report. The parameterised cases compare the body, the Range headers the server saw and the
 * progress reports.
 */
#include "RWHTTP.h"
#include "TestSupport.h"
#include "UpdateTestServer.h"
#include "UpdateTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TUrlCase
{
    const char *Server;
    const char *Path;
    const char *FileName;
    const char *Url;
};

class HTTPUrl : public ::testing::TestWithParam<TUrlCase>
{};

TEST_P(HTTPUrl, JoinsServerPathAndFileWithSingleSlashes)
{
    TRWHTTP http;
    http.SetServer(GetParam().Server);
    http.SetPath(GetParam().Path);
    http.SetFileName(GetParam().FileName);
    EXPECT_EQ(http.URL(), QString(GetParam().Url));
}

// The cases show one slash between parts whatever slashes the inputs carry, a blank path left out,
// and an empty file name ending in a slash. http is added only when no scheme is given, and a
// blank server gives an empty URL.
INSTANTIATE_TEST_SUITE_P(
    Cases, HTTPUrl,
    ::testing::Values(
        TUrlCase{"example.com", "/webupdate", "updatecontrol.xml", "http://example.com/webupdate/updatecontrol.xml"},
        TUrlCase{"example.com/", "webupdate", "x.dat", "http://example.com/webupdate/x.dat"},
        TUrlCase{"example.com", "/webupdate/", "/sub/x.dat", "http://example.com/webupdate/sub/x.dat"},
        TUrlCase{"example.com", " ", "x.dat", "http://example.com/x.dat"},
        TUrlCase{"example.com", "/webupdate", "", "http://example.com/webupdate/"},
        TUrlCase{"https://example.com:8443", "/webupdate", "x.dat", "https://example.com:8443/webupdate/x.dat"},
        TUrlCase{"", "/webupdate", "x.dat", ""}, TUrlCase{"   ", "/webupdate", "x.dat", ""}));

TEST(HTTP, BlankServerMakesNoRequest)
{
    TRWHTTP http;
    http.SetFileName("x.dat");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // With no server no request is made: the body is empty, the size is 0 and the response code is
    // 0.
    EXPECT_TRUE(http.Get().isEmpty());
    EXPECT_EQ(http.GetFileSize(), 0);
    http.Get(&buffer);
    EXPECT_TRUE(buffer.data().isEmpty());
    EXPECT_EQ(http.ResponseCode(), 0);
}

class HTTPServerTest : public ::testing::Test
{
protected:
    // Downloads /files/x.dat into memory, recording the progress reports.
    QByteArray Download(bool withProgress, int cancelAtCall = 0)
    {
        TRWHTTP http;
        http.SetServer(Server.Url());
        http.SetPath("/files");
        http.SetFileName("x.dat");
        if (withProgress)
            http.OnProgress = [this, cancelAtCall](qint64 read, qint64 total, bool &cancel) {
                Progress.append(QStringLiteral("%1/%2").arg(read).arg(total));
                // Cancel is set only on the report whose count equals cancelAtCall. The default 0
                // never matches, since the count is at least 1 here.
                cancel = Progress.size() == cancelAtCall;
            };
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        http.Get(&buffer);
        Canceled = http.Canceled();
        return buffer.data();
    }

    TUpdateTestServer Server;
    QStringList Progress;
    bool Canceled = false;
};

struct TRangeCase
{
    qsizetype Size;
    bool WithProgress;
    QStringList Ranges;
    QStringList Progress;
};

class HTTPRanges : public HTTPServerTest, public ::testing::WithParamInterface<TRangeCase>
{};

// Body, Range headers and progress are all compared, so an extra or a missing range fails the case
// even when the content is right.
TEST_P(HTTPRanges, FetchesInRangesOfHundredKiBOnlyWithProgressHandler)
{
    const QByteArray content = PatternBytes(GetParam().Size);
    Server.Serve("/files/x.dat", content);
    EXPECT_EQ(Download(GetParam().WithProgress), content);
    EXPECT_EQ(Server.Ranges(), GetParam().Ranges);
    EXPECT_EQ(Progress, GetParam().Progress);
}

// Ranges are used only with a progress handler and from RangeSize (102400) upward. For example,
// 256000 bytes give 0-102399, 102400-204799 and an open 204800- range, with one report before each
// range and a final one at the total. 102399 bytes, no handler or an empty file give no ranged
// request and no report.
INSTANTIATE_TEST_SUITE_P(Cases, HTTPRanges,
                         ::testing::Values(TRangeCase{256000,
                                                      true,
                                                      {"bytes=0-102399", "bytes=102400-204799", "bytes=204800-"},
                                                      {"0/256000", "102400/256000", "204800/256000", "256000/256000"}},
                                           TRangeCase{102400, true, {"bytes=0-"}, {"0/102400", "102400/102400"}},
                                           TRangeCase{204800,
                                                      true,
                                                      {"bytes=0-102399", "bytes=102400-"},
                                                      {"0/204800", "102400/204800", "204800/204800"}},
                                           TRangeCase{102399, true, {}, {}}, TRangeCase{256000, false, {}, {}},
                                           TRangeCase{0, true, {}, {}}));

TEST_F(HTTPServerTest, CancelInFirstProgressStopsAfterFirstRange)
{
    const QByteArray content = PatternBytes(256000);
    Server.Serve("/files/x.dat", content);
    // Canceling at the first report keeps only the first 102400 bytes, yet the final report still
    // names the total.
    EXPECT_EQ(Download(true, 1), content.left(TRWHTTP::RangeSize));
    EXPECT_TRUE(Canceled);
    EXPECT_EQ(Server.Ranges(), QStringList{"bytes=0-102399"});
    EXPECT_EQ(Progress, QStringList({"0/256000", "256000/256000"}));
}

TEST_F(HTTPServerTest, UnknownLengthGivesOnePlainGet)
{
    const QByteArray content = PatternBytes(256000);
    Server.Serve("/files/x.dat", content, TServeMode::NoLength);
    TRWHTTP http;
    http.SetServer(Server.Url());
    http.SetFileName("/files/x.dat");
    // -1 marks a size the server did not state; the download is then one GET without ranges or
    // progress.
    EXPECT_EQ(http.GetFileSize(), -1);
    EXPECT_EQ(Download(true), content);
    EXPECT_TRUE(Server.Ranges().isEmpty());
    EXPECT_TRUE(Progress.isEmpty());
}

TEST_F(HTTPServerTest, GetAnswersBodyAndResponse)
{
    Server.Serve("/webupdate/updatecontrol.xml", "<updates/>");
    TRWHTTP http;
    http.SetServer(Server.Url());
    http.SetPath("/webupdate");
    http.SetFileName("updatecontrol.xml");
    // 10 is the length of "<updates/>".
    EXPECT_EQ(http.GetFileSize(), 10);
    EXPECT_EQ(http.Get(), QByteArray("<updates/>"));
    EXPECT_EQ(http.ResponseCode(), 200);
    EXPECT_TRUE(http.ResponseText().startsWith("HTTP/1.1 200")) << http.ResponseText().toStdString();
}

TEST_F(HTTPServerTest, GetFileWritesTheResource)
{
    const QByteArray content = PatternBytes(150000);
    Server.Serve("/files/x.dat", content);
    QTemporaryDir dir;
    TRWHTTP http;
    http.SetServer(Server.Url());
    http.SetFileName("files/x.dat");
    http.OnProgress = [](qint64, qint64, bool &) {};
    // The handler does nothing; it only switches GetFile to ranged reading for the 150000 bytes.
    http.GetFile(dir.filePath("x.dat"));
    QFile file(dir.filePath("x.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
}

struct TLimitCase
{
    const char *Name;
    TServeMode Mode;
    qsizetype Size;
    bool WithProgress;
    bool BodyRequested; // false: the HEAD request's size is refused before any GET
};

class HTTPSizeLimit : public HTTPServerTest, public ::testing::WithParamInterface<TLimitCase>
{};

// The limit stops a transfer as soon as it is passed, and the file it went to is gone.
TEST_P(HTTPSizeLimit, RefusesAndLeavesNoFile)
{
    Server.Serve("/files/x.dat", PatternBytes(GetParam().Size), GetParam().Mode);
    QTemporaryDir dir;
    TRWHTTP http;
    http.SetServer(Server.Url());
    http.SetFileName("files/x.dat");
    http.SetMaxSize(50000);
    if (GetParam().WithProgress)
        http.OnProgress = [](qint64, qint64, bool &) {};
    try {
        http.GetFile(dir.filePath("x.dat"));
        FAIL() << "no error for " << GetParam().Name;
    } catch (const EHTTPError &e) {
        EXPECT_TRUE(e.Message().contains("größer als erlaubt")) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.dat")));
    EXPECT_EQ(Server.Requests().filter("GET").size(), GetParam().BodyRequested ? 1 : 0);
}

// All cases use a 50000-byte limit. A named size of 50001 and a ranged 256000 are refused from the
// HEAD answer alone, while without a length the GET starts and is stopped while reading. A body
// longer than the length the HEAD answer named is refused with the same message, though its 1000
// bytes are under the limit. Test names are the case indexes.
INSTANTIATE_TEST_SUITE_P(Cases, HTTPSizeLimit,
                         ::testing::Values(TLimitCase{"named too large", TServeMode::Normal, 50001, false, false},
                                           TLimitCase{"ranged too large", TServeMode::Normal, 256000, true, false},
                                           TLimitCase{"unnamed too large", TServeMode::NoLength, 256000, true, true},
                                           TLimitCase{"longer than named", TServeMode::LongerThanHead, 1000, false,
                                                      true}),
                         [](const auto &info) { return std::to_string(info.index); });

TEST_F(HTTPServerTest, MemoryGetStopsAtTheLimit)
{
    Server.Serve("/x.xml", PatternBytes(3000));
    TRWHTTP http;
    http.SetServer(Server.Url());
    http.SetFileName("x.xml");
    // The limit is inclusive: 3000 bytes pass a limit of 3000 and fail one of 2999.
    http.SetMaxSize(3000);
    EXPECT_EQ(http.Get().size(), 3000);
    http.SetMaxSize(2999);
    EXPECT_THROW(http.Get(), EHTTPError);
}

struct TFailureCase
{
    const char *Name;
    TServeMode Mode;
    qsizetype Size;
    const char *MessagePart; // part of the German message
};

class HTTPFailures : public HTTPServerTest, public ::testing::WithParamInterface<TFailureCase>
{};

TEST_P(HTTPFailures, RaiseInsteadOfDeliveringWrongContent)
{
    Server.Serve("/files/x.dat", PatternBytes(GetParam().Size), GetParam().Mode);
    try {
        Download(true);
        FAIL() << "no error for " << GetParam().Name;
    } catch (const EHTTPError &e) {
        EXPECT_TRUE(e.Message().contains(GetParam().MessagePart)) << e.Message().toStdString();
    }
}

// The 50000-byte cases stay under RangeSize and so take the single-GET path, while the 256000-byte
// ones take the ranged path. The message parts tell a missing range, a short body and a dropped
// connection apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, HTTPFailures,
    ::testing::Values(TFailureCase{"whole file instead of a range", TServeMode::IgnoreRange, 256000, "nicht geliefert"},
                      TFailureCase{"ranged file too short", TServeMode::Truncated, 256000, "nicht vollständig"},
                      TFailureCase{"small file too short", TServeMode::Truncated, 50000, "nicht vollständig"},
                      TFailureCase{"dropped during a range", TServeMode::DropHalfway, 256000, "Fehler beim Laden"},
                      TFailureCase{"dropped during a small file", TServeMode::DropHalfway, 50000, "Fehler beim Laden"}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(HTTP, MissingResourceAndUnreachableServerRaise)
{
    TUpdateTestServer server;
    for (const QString &url : {server.Url(), UnreachableUrl()}) {
        TRWHTTP http;
        // The 2000 ms connect timeout bounds the wait on the unreachable address. A missing
        // resource on a live server and a server that cannot be reached both must end in
        // EHTTPError.
        http.SetConnectTimeout(2000);
        http.SetServer(url);
        http.SetFileName("missing.dat");
        EXPECT_THROW(http.Get(), EHTTPError) << url.toStdString();
    }
}

TEST(HTTP, OtherSchemesAreNotContacted)
{
    QTemporaryDir dir;
    QFile local(dir.filePath("x.dat"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("secret");
    local.close();
    TRWHTTP http;
    http.SetServer("file://" + dir.path());
    http.SetFileName("x.dat");
    EXPECT_THROW(http.Get(), EHTTPError);
}

} // namespace
