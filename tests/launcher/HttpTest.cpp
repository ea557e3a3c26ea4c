// The platform's HTTP downloads against the loopback server, over http and https.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include "LauncherTestSupport.h"
#include "Platform/Files.h"
#include "Platform/Http.h"

using namespace LauncherTest;

namespace {

class HttpTest : public ::testing::Test {
protected:
    // Writes m_body as it stands at the call, so a test that wants another body sets it first. The
    // assertions leave only this helper, not the test that called it. The certificate paths are
    // handed over without TLS too.
    void StartServer(bool tls = false) {
        std::filesystem::create_directories(m_served);
        ASSERT_TRUE(WriteFile(m_served + "/file.bin", m_body));
        ASSERT_TRUE(m_server.Start(m_served, m_tmp / "server", tls, m_tmp / "cert.pem", m_tmp / "key.pem"))
            << ReadFile(m_tmp / "server/server.out");
    }
    std::string Out() const { return m_tmp / "out.bin"; }

    // The order of these members matters: m_served is built from m_tmp, and m_server, declared
    // last, is destroyed first, so the server is stopped while its folder is still there.
    CTempFolder m_tmp;
    std::string m_served = m_tmp / "served";
    std::string m_body = RandomData(1, 300000);
    CUpdateServer m_server;
};

TEST_F(HttpTest, DownloadsAFileBlockByBlock) {
    StartServer();
    int blocks = 0;
    int64_t last = 0;
    Platform::HttpResult r;
    bool ok = Platform::HttpDownload(
        m_server.BaseUrl() + "file.bin", Out(),
        [&](const void*, size_t size, int64_t received) {
            ++blocks;
            // The count includes the block just handed over, so a lost or repeated block breaks
            // the sum.
            EXPECT_EQ(last + static_cast<int64_t>(size), received);
            last = received;
            return true;
        },
        &r);
    ASSERT_TRUE(ok) << r.error;
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(static_cast<int64_t>(m_body.size()), r.bytes);
    EXPECT_EQ(r.bytes, r.announced);
    // The body of 300000 bytes must come in pieces, or a caller could show no progress.
    EXPECT_GT(blocks, 1);
    // Compared inside EXPECT_TRUE, which keeps 300000 random bytes out of a failure's message.
    EXPECT_TRUE(ReadFile(Out()) == m_body);
}

// The rules are JSON for the server, keyed by file name, and "{}" changes nothing. partial is
// expected where the body ends before its announced length.
struct RefusalCase {
    const char* label;
    const char* rules;
    const char* file;
    int status;
    bool partial;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class HttpRefusalTest : public HttpTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HttpRefusalTest, FailsAndLeavesNoFile) {
    StartServer();
    m_server.SetRules(GetParam().rules);
    // An older file lies at the target, so a failed download has to remove it too: a caller must
    // not take it for the new one.
    ASSERT_TRUE(WriteFile(Out(), "an older file"));
    Platform::HttpResult r;
    EXPECT_FALSE(Platform::HttpDownload(m_server.BaseUrl() + GetParam().file, Out(), {}, &r));
    EXPECT_EQ(GetParam().status, r.status);
    EXPECT_EQ(GetParam().partial, r.partial);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(Exists(Out()));
}

// The status is kept as the server gave it, even 200 for the body that was cut short, so a caller
// cannot judge by the status alone. In the raw strings the backslashes reach the server's JSON
// reader unchanged.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpRefusalTest,
    ::testing::Values(RefusalCase{"NotFound", "{}", "missing.bin", 404, false},
                      RefusalCase{"ServerError", R"({"file.bin": {"status": 500}})", "file.bin", 500, false},
                      RefusalCase{"RedirectNotFollowed", R"({"file.bin": {"status": 302}})", "file.bin", 302, false},
                      RefusalCase{"CutShort", R"({"file.bin": {"truncate": 5000}})", "file.bin", 200, true},
                      // A status line curl takes without a status: no answer to trust.
                      RefusalCase{"NoStatus", R"({"file.bin": {"raw": "HTTP/20 1. \u00cf0 1. OK\r\nConnh:2\n"}})",
                                  "file.bin", 0, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The callback cancels by returning false, here at the first block that brings the count to 10000
// or more.
TEST_F(HttpTest, CanceledByTheBlockCallback) {
    StartServer();
    m_server.SetRules(R"({"file.bin": {"rate": 100000}})");
    Platform::HttpResult r;
    EXPECT_FALSE(Platform::HttpDownload(
        m_server.BaseUrl() + "file.bin", Out(), [](const void*, size_t, int64_t received) { return received < 10000; }, &r));
    EXPECT_TRUE(r.canceled);
    EXPECT_FALSE(Exists(Out()));
}

TEST_F(HttpTest, CanceledWhileWaitingForData) {
    StartServer();
    m_server.SetRules(R"({"file.bin": {"rate": 1000}})");
    Platform::HttpOptions options;
    int polls = 0;
    // True from the sixth poll on. At this rate the body would take about 300 s, so the download
    // must ask between the blocks and end long before its last byte.
    options.cancel = [&] { return ++polls > 5; };
    Platform::HttpResult r;
    EXPECT_FALSE(Platform::HttpDownload(m_server.BaseUrl() + "file.bin", Out(), {}, &r, options));
    EXPECT_TRUE(r.canceled);
    EXPECT_LT(r.bytes, static_cast<int64_t>(m_body.size()));
}

// A bound on the body: nothing past it is written, and a length that passes it (or that no number
// holds) is refused before any body byte.
struct BoundCase {
    // The two -1 values stand for the size of m_body, which is not known where the cases are
    // listed.
    const char* label;
    const char* rules;
    int64_t maxBytes;  // -1: the body's size
    bool ok;
    bool tooLarge;
    int64_t bytes;  // received; -1: the body's size
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.label; }

class HttpBoundTest : public HttpTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(HttpBoundTest, NothingPastTheBoundIsWritten) {
    StartServer();
    m_server.SetRules(GetParam().rules);
    const int64_t body = static_cast<int64_t>(m_body.size());
    Platform::HttpOptions options;
    options.maxBytes = GetParam().maxBytes < 0 ? body : GetParam().maxBytes;
    int64_t most = 0;
    auto onBlock = [&](const void*, size_t, int64_t received) {
        // Takes the larger of the count reported and the size on disk at each block, so a passing
        // excess is caught even if the file were cut back afterwards.
        most = std::max({most, received, static_cast<int64_t>(Platform::FileSize(Out()))});
        return true;
    };
    Platform::HttpResult r;
    EXPECT_EQ(GetParam().ok, Platform::HttpDownload(m_server.BaseUrl() + "file.bin", Out(), onBlock, &r, options))
        << r.error;
    EXPECT_EQ(GetParam().tooLarge, r.tooLarge);
    EXPECT_EQ(GetParam().bytes < 0 ? body : GetParam().bytes, r.bytes);
    EXPECT_LE(most, options.maxBytes);
    // Stopping at the bound is not a broken transfer: even the case that took 1000 bytes reports
    // tooLarge and not partial.
    EXPECT_FALSE(r.partial);
    if (GetParam().ok) {
        // Only r.bytes of the body are compared, since the case that announces 10 bytes ends well
        // with just those.
        EXPECT_TRUE(ReadFile(Out()) == m_body.substr(0, static_cast<size_t>(r.bytes)));
    } else {
        EXPECT_FALSE(r.error.empty());
        EXPECT_FALSE(Exists(Out()));
    }
}

// An announced 300000 against a bound of 1000 is refused at 0 bytes; without a length the excess
// shows only after 1000 have come. A bound of 0 is a real bound and does not mean "none". The
// negative length fails, but not as too large.
INSTANTIATE_TEST_SUITE_P(
    Lengths, HttpBoundTest,
    ::testing::Values(BoundCase{"AnnouncedExactly", "{}", -1, true, false, -1},
                      BoundCase{"UnannouncedExactly", R"({"file.bin": {"length": null}})", -1, true, false, -1},
                      BoundCase{"AnnouncedLonger", "{}", 1000, false, true, 0},
                      BoundCase{"UnannouncedLonger", R"({"file.bin": {"length": null}})", 1000, false, true, 1000},
                      BoundCase{"AnnouncedShorterSendsMore", R"({"file.bin": {"length": "10"}})", 1000, true, false, 10},
                      BoundCase{"LengthNoNumberHolds", R"({"file.bin": {"length": "99999999999999999999999"}})", -1,
                                false, true, 0},
                      BoundCase{"NegativeLength", R"({"file.bin": {"length": "-5"}})", -1, false, false, 0},
                      BoundCase{"NothingMayCome", "{}", 0, false, true, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// A server that holds the connection but stops sending, or sends too slowly to be serving.
class HttpStallTest : public HttpTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HttpStallTest, TimesOut) {
    // Set before StartServer, which writes it to the served folder.
    m_body = RandomData(2, 1500);  // 30 s at the trickle's rate
    StartServer();
    m_server.SetRules(GetParam());
    Platform::HttpOptions options;
    options.stallTimeoutMs = 1000;
    Platform::HttpResult r;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Platform::HttpDownload(m_server.BaseUrl() + "file.bin", Out(), {}, &r, options));
    // The trickle would need 30 s for the whole body, so an end within 10 s shows that the limit
    // of 1 s worked, with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(r.timedOut) << r.error;
    EXPECT_LT(r.bytes, static_cast<int64_t>(m_body.size()));
    EXPECT_FALSE(Exists(Out()));
}

// The parameters are JSON and cannot serve as test names, so the names go by position: a change in
// the order of the values has to be made in the lambda too.
INSTANTIATE_TEST_SUITE_P(Servers, HttpStallTest,
                         ::testing::Values(R"({"file.bin": {"stall": 100}})", R"({"file.bin": {"rate": 50}})"),
                         [](const auto& info) { return info.index == 0 ? "Silent" : "Trickle"; });

TEST_F(HttpTest, NoServer) {
    StartServer();
    // Taken before Stop, which sets the port to 0 and so spoils BaseUrl.
    std::string url = m_server.BaseUrl() + "file.bin";
    m_server.Stop();
    Platform::HttpOptions options;
    options.connectTimeoutMs = 3000;
    Platform::HttpResult r;
    // The server may take a moment to close its socket; retry a few times until the port refuses.
    bool ok = true;
    // Ends at the first failed download, and r then holds the result of that one.
    for (int i = 0; i < 50 && ok; ++i) ok = Platform::HttpDownload(url, Out(), {}, &r, options);
    EXPECT_FALSE(ok);
    EXPECT_EQ(0, r.status);
    EXPECT_FALSE(Exists(Out()));
}

// The certificate is self-signed: without caFile the connection fails before any HTTP answer,
// hence status 0. Naming it as the authority makes the same download work, so the refusal came
// from the check and not from the server.
TEST_F(HttpTest, HttpsChecksTheCertificate) {
    ASSERT_TRUE(MakeTestCertificate(m_tmp.Path()));
    StartServer(true);
    Platform::HttpResult r;
    EXPECT_FALSE(Platform::HttpDownload(m_server.BaseUrl() + "file.bin", Out(), {}, &r));
    EXPECT_EQ(0, r.status);
    EXPECT_FALSE(Exists(Out()));

    Platform::HttpOptions trusted;
    trusted.caFile = m_tmp / "cert.pem";
    EXPECT_TRUE(Platform::HttpDownload(m_server.BaseUrl() + "file.bin", Out(), {}, &r, trusted)) << r.error;
    EXPECT_TRUE(ReadFile(Out()) == m_body);
}

}  // namespace
