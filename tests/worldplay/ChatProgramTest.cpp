// The real client program in the test server's town: a line typed into the chat box goes out as the
// chat request byte for byte, and the server's echo shows it in the chat under the own name.
#include <gtest/gtest.h>

#include "Conversation.h"
#include "World.h"
#include "net/GameProtocol.h"
#include "support/ClientRun.h"
#include "support/Servers.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using testserver::GAME;

const std::string kEnterTown = support::kLogInToSelection +
                               "click BTN_CHARACTER1\n"
                               "wait text TXT_CHARSELINFO_NAME Aldric\n"
                               "click BTN_CHARSELECT\n"
                               "wait mode [GAME_MODE]\n"
                               "wait text TXT_MAPNAME Vorlane\n";

class ChatProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.GetWorld().Change([](testserver::WorldOptions& o) {
            o.enabled = true;
            o.walkers = 0;
        });
        m_address = support::StartOnClientPorts(m_server);
        ASSERT_FALSE(m_address.empty());
    }
    void TearDown() override {
        const std::string out = m_client.Output();
        EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
        EXPECT_EQ(out.find("runtime error:"), std::string::npos) << out;
    }
    // The first game request of that type, false once the client has ended or none came.
    bool Next(uint16_t type, testserver::Request* found) {
        bool seen = false;
        support::WaitFor(
            [&] {
                testserver::Request r;
                while (m_server.WaitRequest(GAME, &r, 0))
                    if (r.type == type) {
                        *found = r;
                        return seen = true;
                    }
                return m_client.WaitExit(0ms);
            },
            90s);
        return seen;
    }

    std::string m_address;
    testserver::TestServer m_server;
    support::ClientRun m_client;
};

}  // namespace

TEST_F(ChatProgramTest, ATypedLineGoesOutAsChatAndItsEchoShowsUnderTheOwnName) {
    const std::string line = "Hello, town of Vorlane";
    ASSERT_TRUE(m_client.Start(m_address, kEnterTown +
                                              "click EDT_CHAT_INPUT\n"
                                              "wait focus EDT_CHAT_INPUT\n"
                                              "type " + line + "\n"
                                              "key ENTER\n"));
    testserver::Request chat;
    ASSERT_TRUE(Next(CS_CHAT, &chat)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(chat.size, 4 + 2 + line.size());
    EXPECT_EQ(support::RequestBytes(chat), support::WireString(line));
    // The general chat's tab shows the line once the server's echo is in.
    EXPECT_TRUE(m_client.WaitTrace("chat 0 Aldric " + line, 60s)) << m_client.Trace() << m_client.Log();
    EXPECT_FALSE(m_client.WaitExit(0ms)) << "the client ended by itself\n" << m_client.Log();
    ASSERT_TRUE(m_client.Terminate());
    EXPECT_EQ(m_client.ExitCode(), 0);
}
