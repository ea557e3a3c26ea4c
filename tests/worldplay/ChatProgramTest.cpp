// The real client program in the test server's town: a line typed into the chat box goes out as the
// chat request byte for byte, and the server's echo shows it in the chat under the own name.
#include <gtest/gtest.h>

#include "WorldPlayFixture.h"
#include "net/GameProtocol.h"

namespace {

using namespace std::chrono_literals;
using worldplay::kEnterTown;

class ChatProgramTest : public worldplay::WorldPlayTest {};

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
    ExpectRunsAndClosesCleanly();
}
