// The test servers themselves: framing, the reply table and scripts.
#include "NetworkTest.h"
#include "net/Packet.h"
#include "net/PacketReceive.h"
#include "ServerScript.h"
#include "TestServer.h"

namespace {

using testserver::GAME;
using testserver::LOGIN;
using Buffer = std::vector<uint8_t>;

// An upper limit for things that should happen; the waits return as soon as they do. A test that
// expects silence passes a shorter time.
constexpr int kWaitMs = 5000;

class TestServerTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        ASSERT_TRUE(m_server.Start());
    }
    // Receives until a frame was handled or the wait ran out; the packets land in m_seen.
    bool ReceiveOne(int waitMs = kWaitMs) {
        // Each pass polls the connection and then sleeps about a millisecond, so waitMs counts
        // passes and the real wait can be longer. The loop doesn't start while m_seen still holds
        // packets, so a second call needs it cleared first.
        for (int i = 0; i < waitMs && m_seen.empty(); ++i) {
            if (!m_client.Receive()) return false;
            ReceiveFrames(m_client, m_packet, HANDLE_THEN_CONSUME, [&](Packet& p) {
                // Stores a copy, because m_packet is used again for the next frame. Returning
                // false lets the pass go on, so one call may add several packets.
                m_seen.push_back(p);
                return false;
            });
            if (m_seen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !m_seen.empty();
    }
    void SendRequest(WORD type, const std::string& text) {
        Packet p;
        p.Begin(type).WriteString(text);
        m_client.Send(p);
    }

    testserver::TestServer m_server;
    CClient m_client;
    Packet m_packet;
    std::vector<Packet> m_seen;
};

TEST_F(TestServerTest, FramesArePaddedToWholeBlocks) {
    for (size_t fields : {0, 14, 15, 30}) {
        Buffer frame = testserver::EncodeFrame(3, Buffer(fields, 1), testserver::PacketKey());
        // The 2 is the type, and adding 15 before dividing rounds up. 0 and 14 fields give one
        // block and an 18-byte frame; 15 and 30 give two blocks and 34 bytes.
        const size_t body = (2 + fields + 15) / 16 * 16;
        EXPECT_EQ(frame.size(), body + 2);
        EXPECT_EQ(frame[0] | (frame[1] << 8), int(body + 2));
    }
}

TEST_F(TestServerTest, QueuedMessagesReachTheClientDeciphered) {
    // Queued before anyone is connected, so the server has to keep the message until the client
    // arrives.
    m_server.Queue(LOGIN, 2, testserver::Fields().Byte(3).String("abc").String("def"));
    ASSERT_TRUE(m_client.Connect("127.0.0.1", m_server.Port(LOGIN)));
    ASSERT_TRUE(ReceiveOne());
    Packet& p = m_seen[0];
    EXPECT_EQ(p.GetOpcode(), 2);
    BYTE result = 0;
    std::string a, b;
    // Each read moves the packet's position on, so the reads must follow the order in which the
    // fields were queued.
    p.ReadByte(result).ReadString(a).ReadString(b);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "def");
}

TEST_F(TestServerTest, ReplyTableAnswersByRequestType) {
    m_server.SetReply(GAME, 40, [](testserver::Session& session, const testserver::Request& request) {
        session.Send(41, testserver::Fields().String(request.Reader().String() + "!"));
    });
    ASSERT_TRUE(m_client.Connect("127.0.0.1", m_server.Port(GAME)));
    SendRequest(40, "hello");
    ASSERT_TRUE(ReceiveOne());
    std::string text;
    m_seen[0].ReadString(text);
    EXPECT_EQ(m_seen[0].GetOpcode(), 41);
    EXPECT_EQ(text, "hello!");
    testserver::Request r;
    // A request the reply table has answered is still recorded and can be fetched afterwards.
    // Connections count from 1.
    ASSERT_TRUE(m_server.WaitRequest(GAME, &r, kWaitMs));
    EXPECT_EQ(r.type, 40);
    EXPECT_EQ(r.connection, 1);
}

TEST_F(TestServerTest, SilentServerHoldsItsReplies) {
    m_server.SetSilent(GAME, true);
    m_server.SetReply(GAME, 40, [](testserver::Session& s, const testserver::Request&) { s.Send(41); });
    m_server.Queue(GAME, 42);
    ASSERT_TRUE(m_client.Connect("127.0.0.1", m_server.Port(GAME)));
    SendRequest(40, "x");
    // Waiting for the request first shows that the server did receive it, so the quiet 100 ms that
    // follow come from the silence and not from a slow connection.
    ASSERT_TRUE(m_server.WaitRequest(GAME, nullptr, kWaitMs));
    EXPECT_FALSE(ReceiveOne(100));
    m_server.SetSilent(GAME, false);
    ASSERT_TRUE(ReceiveOne());
    EXPECT_EQ(m_seen[0].GetOpcode(), 42) << "the reply was never made; the queued message waited";
}

TEST_F(TestServerTest, ScriptsFillTheReplyTable) {
    // The doubled backslashes leave the escapes for the script parser, which has to turn them into
    // the bytes C7 and D1. The quotes keep "a b" together as one field. X takes raw hex, so 0102
    // arrives as the bytes 1 and 2.
    const std::string script =
        "# login answers a login request\n"
        "reply login 1 2 B:3 S:\"a b\" S:\"\\xc7\\xd1\" W:0x1234 D:7\n"
        "close login 1\n"
        "greet game 9 X:0102\n";
    std::string error;
    ASSERT_TRUE(testserver::LoadScript(m_server, script, &error)) << error;
    ASSERT_TRUE(m_client.Connect("127.0.0.1", m_server.Port(LOGIN)));
    SendRequest(1, "account");
    ASSERT_TRUE(ReceiveOne());
    BYTE b = 0;
    WORD w = 0;
    DWORD d = 0;
    std::string s1, s2;
    m_seen[0].ReadByte(b).ReadString(s1).ReadString(s2).ReadWord(w).ReadDword(d);
    EXPECT_EQ(m_seen[0].GetOpcode(), 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(s1, "a b");
    EXPECT_EQ(s2, "\xc7\xd1");
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 7u);
    // The close line makes the server drop the connection after request 1, and the same client
    // then connects to the game server.
    ASSERT_TRUE(m_server.WaitNoConnection(LOGIN, kWaitMs));

    m_seen.clear();
    ASSERT_TRUE(m_client.Connect("127.0.0.1", m_server.Port(GAME)));
    // Nothing was sent on this connection: a greet message goes out on connecting.
    ASSERT_TRUE(ReceiveOne());
    EXPECT_EQ(m_seen[0].GetOpcode(), 9);
    BYTE first = 0, second = 0;
    m_seen[0].ReadByte(first).ReadByte(second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(TestServerTest, ScriptErrorsNameTheLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"reply moon 1 2\n", "line 1: expected a server"},
        {"\nreply game x 2\n", "line 2: expected a type number"},
        {"reply game 1 2 Q:4\n", "line 1: bad field 'Q:4'"},
        {"reply game 1 2 B:256\n", "line 1: bad field 'B:256'"},
        {"shout game 1\n", "line 1: unknown directive 'shout'"},
        {"reply game 1 2 S:\"open\n", "line 1: unterminated quote"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(testserver::LoadScript(m_server, c.script, &error)) << c.script;
        // rfind from position 0 matches only at the start, so a message may go on after the
        // expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

}  // namespace
