// The platform's HTTP downloads against the loopback server, over http and https.
#include <gtest/gtest.h>
#include <filesystem>
#include "LauncherTestSupport.h"
#include "Platform/Http.h"

using namespace LauncherTest;

namespace {

class HttpTest : public ::testing::Test {
protected:
    void StartServer(bool tls = false) {
        std::filesystem::create_directories(m_served);
        ASSERT_TRUE(WriteFile(m_served + "/file.bin", m_body));
        ASSERT_TRUE(m_server.Start(m_served, m_tmp / "server", tls, m_tmp / "cert.pem", m_tmp / "key.pem"))
            << ReadFile(m_tmp / "server/server.out");
    }
    std::string Out() const { return m_tmp / "out.bin"; }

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
            EXPECT_EQ(last + static_cast<int64_t>(size), received);
            last = received;
            return true;
        },
        &r);
    ASSERT_TRUE(ok) << r.error;
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(static_cast<int64_t>(m_body.size()), r.bytes);
    EXPECT_EQ(r.bytes, r.announced);
    EXPECT_GT(blocks, 1);
    EXPECT_TRUE(ReadFile(Out()) == m_body);
}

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
    ASSERT_TRUE(WriteFile(Out(), "an older file"));
    Platform::HttpResult r;
    EXPECT_FALSE(Platform::HttpDownload(m_server.BaseUrl() + GetParam().file, Out(), {}, &r));
    EXPECT_EQ(GetParam().status, r.status);
    EXPECT_EQ(GetParam().partial, r.partial);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(Exists(Out()));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HttpRefusalTest,
    ::testing::Values(RefusalCase{"NotFound", "{}", "missing.bin", 404, false},
                      RefusalCase{"ServerError", R"({"file.bin": {"status": 500}})", "file.bin", 500, false},
                      RefusalCase{"RedirectNotFollowed", R"({"file.bin": {"status": 302}})", "file.bin", 302, false},
                      RefusalCase{"CutShort", R"({"file.bin": {"truncate": 5000}})", "file.bin", 200, true}),
    [](const auto& info) { return std::string(info.param.label); });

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
    options.cancel = [&] { return ++polls > 5; };
    Platform::HttpResult r;
    EXPECT_FALSE(Platform::HttpDownload(m_server.BaseUrl() + "file.bin", Out(), {}, &r, options));
    EXPECT_TRUE(r.canceled);
    EXPECT_LT(r.bytes, static_cast<int64_t>(m_body.size()));
}

TEST_F(HttpTest, NoServer) {
    StartServer();
    std::string url = m_server.BaseUrl() + "file.bin";
    m_server.Stop();
    Platform::HttpOptions options;
    options.connectTimeoutMs = 3000;
    Platform::HttpResult r;
    // The server may take a moment to close its socket; retry a few times until the port refuses.
    bool ok = true;
    for (int i = 0; i < 50 && ok; ++i) ok = Platform::HttpDownload(url, Out(), {}, &r, options);
    EXPECT_FALSE(ok);
    EXPECT_EQ(0, r.status);
    EXPECT_FALSE(Exists(Out()));
}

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
