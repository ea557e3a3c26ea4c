/*
 * Runs CClient against a test server over loopback TCP and judges it by what the server received,
 * by the client's counts of pending and received bytes, and by the lines in the error log. The
 * fixture starts the server before each test, and ConnectGame ties each connection to the server
 * having taken it. Tests of received bytes mostly use PairedClient, which puts bytes straight on a
 * socket pair. The last tests pause the server's reading until sends back up, then flush or close.
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "NetworkTest.h"
#include "net/Packet.h"
#include "net/Protocol.h"
#include "net/Requests.h"
#include "TestServer.h"

namespace {

using testserver::GAME;
using Buffer = std::vector<uint8_t>;

constexpr int kWaitMs = 5000;

// Counts the entries of /proc/self/fd, where Linux lists one per open descriptor. The walk itself
// holds a descriptor on that folder, so the number is only good for comparing one call with
// another.
int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

class ClientTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        ASSERT_TRUE(m_server.Start(Options()));
    }
    virtual testserver::TestServer::Options Options() { return {}; }
    // Connects and waits until the server has taken the connection.
    bool ConnectGame() {
        // && keeps the count untouched when Connect fails. The count is a running total, so a
        // second connection in the same test waits for 2 even though the first one is closed by
        // then.
        return m_client.Connect("127.0.0.1", m_server.Port(GAME)) &&
               m_server.WaitConnections(GAME, ++m_nConnections, kWaitMs);
    }

    // A request of exactly length bytes whose first field is its sequence number.
    static Packet Numbered(DWORD sequence, int length) {
        // Begin writes 4 bytes and the DWORD 4 more, so a length of 1000 gets 992 filler bytes.
        // The length must lie between 8 and BUFFER_SIZE: below, the packet stays at 8 bytes, and
        // above, the dropped writes would keep the loop going.
        Packet p;
        p.Begin(7).WriteDword(sequence);
        while (p.GetSize() < length) p.WriteByte(static_cast<BYTE>(sequence));
        return p;
    }

    testserver::TestServer m_server;
    CClient m_client;
    int m_nConnections = 0;
};

TEST_F(ClientTest, SendsARequestWhole) {
    ASSERT_TRUE(ConnectGame());
    EXPECT_TRUE(m_client.IsConnected());
    Packet p;
    p.Begin(CS_KEEP_ALIVE);
    m_client.Send(p);
    EXPECT_EQ(m_client.GetSendSize(), 0);
    testserver::Request r;
    ASSERT_TRUE(m_server.WaitRequest(GAME, &r, kWaitMs));
    EXPECT_EQ(r.type, CS_KEEP_ALIVE);
    EXPECT_EQ(r.size, 4);
    EXPECT_TRUE(r.fields.empty());
    EXPECT_EQ(m_server.BytesReceived(GAME), 4u);
}

TEST_F(ClientTest, HostNamesAreResolved) {
    EXPECT_TRUE(m_client.Connect("localhost", m_server.Port(GAME)));
    // The top-level name .invalid is reserved and does not resolve. The client was connected until
    // now, so this also shows that a failed Connect ends the old connection.
    EXPECT_FALSE(m_client.Connect("no-such-host.invalid", m_server.Port(GAME)));
    EXPECT_FALSE(m_client.IsConnected());
}

TEST_F(ClientTest, FailedConnectLeavesNoSocket) {
    // The port is read while the server runs. The descriptors are counted after Stop, so that the
    // server's own sockets do not disturb the comparison.
    const int port = m_server.Port(GAME);
    m_server.Stop();
    const int before = OpenDescriptors();
    EXPECT_FALSE(m_client.Connect("127.0.0.1", port));
    EXPECT_FALSE(m_client.IsConnected());
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ClientTest, ConnectClosesTheStoredSocketFirst) {
    // A listener that never accepts, so that only the client's sockets come and go here.
    int port = 0;
    Platform::SocketHandle listener = Platform::ListenTcp("127.0.0.1", 0, &port);
    ASSERT_NE(listener, Platform::kNoSocket);
    const int before = OpenDescriptors();
    ASSERT_TRUE(m_client.Connect("127.0.0.1", port));
    EXPECT_EQ(OpenDescriptors(), before + 1);
    ASSERT_TRUE(m_client.Connect("127.0.0.1", port));
    // Still one more than before: had the second Connect merely overwritten the stored socket, the
    // count would be two more.
    EXPECT_EQ(OpenDescriptors(), before + 1);
    m_client.Close();
    EXPECT_EQ(OpenDescriptors(), before);
    Platform::CloseSocket(listener);
}

// A client whose socket options are refused, as a system may refuse them.
class RefusingClient : public CClient {
public:
    RefusingClient(bool refuseNonBlocking, bool refuseBufferSize)
        : m_bRefuseNonBlocking(refuseNonBlocking), m_bRefuseBufferSize(refuseBufferSize) {}

protected:
    BOOL SetNonBlocking() override { return m_bRefuseNonBlocking ? 0 : CClient::SetNonBlocking(); }
    BOOL SetBufferSize(int nSize) override { return m_bRefuseBufferSize ? 0 : CClient::SetBufferSize(nSize); }

private:
    bool m_bRefuseNonBlocking, m_bRefuseBufferSize;
};

TEST_F(ClientTest, ARefusedSocketOptionIsLoggedAndTheConnectionGoesOn) {
    struct Case {
        bool nonBlocking, bufferSize;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {false, true, {"Socket option refused: buffer size 65536"}},
        {true, false, {"Socket option refused: non-blocking mode"}},
        {true, true, {"Socket option refused: non-blocking mode", "Socket option refused: buffer size 65536"}},
    };
    for (const Case& c : cases) {
        const int linesBefore = ErrLogLines();
        RefusingClient client(c.nonBlocking, c.bufferSize);
        ASSERT_TRUE(client.Connect("127.0.0.1", m_server.Port(GAME)));
        EXPECT_TRUE(client.IsConnected());
        // The log grows over the cases, so the third case would find both of its lines from the
        // first two; only the growth in line count shows that it logged them itself.
        EXPECT_EQ(ErrLogLines(), linesBefore + static_cast<int>(c.lines.size()));
        for (const std::string& line : c.lines) EXPECT_NE(ErrLog().find(line), std::string::npos) << line;
        Packet p;
        p.Begin(CS_KEEP_ALIVE);
        client.Send(p);
        testserver::Request r;
        ASSERT_TRUE(m_server.WaitRequest(GAME, &r, kWaitMs));
        EXPECT_EQ(r.type, CS_KEEP_ALIVE);
    }
}

TEST_F(ClientTest, ConnectWaitIsBounded) {
    // A listener that never accepts: once its queue is full, the system drops further attempts
    // unanswered, and a connect then ends only by its bound.
    int port = 0;
    Platform::SocketHandle listener = Platform::ListenTcp("127.0.0.1", 0, &port);
    ASSERT_NE(listener, Platform::kNoSocket);
    std::vector<std::unique_ptr<CClient>> clients;
    bool failed = false;
    // The clients stay in the vector so that their connections keep occupying the queue. Connects
    // succeed until it is full; 64 attempts bound the loop if the system queues more than
    // expected.
    while (!failed && clients.size() < 64) {
        clients.emplace_back(new CClient);
        clients.back()->SetConnectWait(300);
        failed = !clients.back()->Connect("127.0.0.1", port);
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(clients.back()->IsConnected());
    Platform::CloseSocket(listener);
}

TEST_F(ClientTest, RequestWhileClosedIsDropped) {
    Packet p;
    p.Begin(CS_KEEP_ALIVE);
    m_client.Send(p);
    EXPECT_EQ(m_client.GetSendSize(), 0);
    ASSERT_TRUE(ConnectGame());
    m_client.Close();
    m_client.Send(p);
    EXPECT_EQ(m_client.GetSendSize(), 0);
    EXPECT_EQ(ErrLog(), "");
}

TEST_F(ClientTest, NullRequestIsLogged) {
    ASSERT_TRUE(ConnectGame());
    m_client.Send(nullptr, 4);
    EXPECT_NE(ErrLog().find("pData"), std::string::npos);
    EXPECT_EQ(m_client.GetSendSize(), 0);
}

TEST_F(ClientTest, RequestLargerThanThePendingBufferIsDropped) {
    ASSERT_TRUE(ConnectGame());
    Buffer big(CLIENT_BUFFER_SIZE + 1, 0);
    // The size word is little-endian, 0x2801 = 10241, one more than the buffer's 10240, so the
    // request carries its true size and is turned away for its length alone.
    big[0] = 0x01;
    big[1] = 0x28;  // 10241
    m_client.Send(big.data(), static_cast<int>(big.size()));
    EXPECT_NE(ErrLog().find("m_nSendSize + nLength <= CLIENT_BUFFER_SIZE"), std::string::npos);
    Packet p;
    p.Begin(CS_KEEP_ALIVE);
    m_client.Send(p);
    testserver::Request r;
    ASSERT_TRUE(m_server.WaitRequest(GAME, &r, kWaitMs));
    EXPECT_EQ(r.type, CS_KEEP_ALIVE) << "nothing of the big request went out";
}

TEST_F(ClientTest, PeerCloseIsDetected) {
    ASSERT_TRUE(ConnectGame());
    m_server.QueueRaw(GAME, {1, 2, 3});
    m_server.CloseConnection(GAME);
    ASSERT_TRUE(m_server.WaitNoConnection(GAME, kWaitMs));
    BOOL alive = 1;
    for (int i = 0; i < 500 && alive; ++i) {
        alive = m_client.Receive();
        if (alive) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(alive);
    EXPECT_FALSE(m_client.IsConnected());
    EXPECT_FALSE(m_client.Receive());
    // The bytes that came before the close stay until the next connection.
    EXPECT_EQ(m_client.GetRecvSize(), 3);
    ASSERT_TRUE(ConnectGame());
    EXPECT_EQ(m_client.GetRecvSize(), 0);
}

TEST_F(ClientTest, FullReceiveBufferIsLoggedAndKept) {
    PairedClient paired;
    CClient& client = paired.Client();
    ASSERT_TRUE(paired.DeliverAndReceive(Buffer(CLIENT_BUFFER_SIZE, 0x42)));
    ASSERT_TRUE(paired.Deliver({1, 2, 3}));
    // The buffer has no room for the three bytes, yet Receive reports a live connection: they stay
    // in the socket until Consume makes room.
    EXPECT_TRUE(client.Receive());
    EXPECT_EQ(client.GetRecvSize(), CLIENT_BUFFER_SIZE);
    EXPECT_NE(ErrLog().find("Receive \xbf\xa1\xb7\xaf : "), std::string::npos);
    // One old byte is left, so the next Receive gives 1 + 3 = 4 bytes, with the 0x42 in front and
    // the last delivered byte at index 3.
    client.Consume(CLIENT_BUFFER_SIZE - 1);
    EXPECT_TRUE(client.Receive());
    EXPECT_EQ(client.GetRecvSize(), 4);
    EXPECT_EQ(client.GetRecvBuffer()[0], 0x42);
    EXPECT_EQ(client.GetRecvBuffer()[3], 3);
}

TEST_F(ClientTest, ConsumeMovesTheRestAndClampsOverlongCounts) {
    PairedClient paired;
    CClient& client = paired.Client();
    ASSERT_TRUE(paired.DeliverAndReceive({1, 2, 3, 4, 5}));
    // Taking 2 of the 5 bytes moves 3, 4, 5 to the front. The later Consume(10) finds only 3
    // bytes: it empties the buffer and logs the failed check.
    client.Consume(2);
    ASSERT_EQ(client.GetRecvSize(), 3);
    EXPECT_EQ(client.GetRecvBuffer()[0], 3);
    EXPECT_EQ(ErrLog(), "");
    client.Consume(10);
    EXPECT_EQ(client.GetRecvSize(), 0);
    EXPECT_NE(ErrLog().find("nSize <= m_nRecvSize"), std::string::npos);
}

// The server's socket takes little and reads nothing at first, so the client's sends back up.
class BackedUpClientTest : public ClientTest {
protected:
    testserver::TestServer::Options Options() override {
        testserver::TestServer::Options o;
        o.receiveBufferBytes = 4096;
        return o;
    }
};

TEST_F(BackedUpClientTest, PendingRequestsGoOutWholeAndInOrder) {
    m_server.SetReading(GAME, false);
    ASSERT_TRUE(ConnectGame());
    constexpr int kLength = 1000;
    DWORD sequence = 0;
    // Fill the socket until a request has to wait.
    while (m_client.GetSendSize() == 0 && sequence < 100000) {
        // Each request starts with nothing pending, so at most one request's bytes are left
        // waiting when the loop ends, perhaps only its tail.
        Packet p = Numbered(sequence++, kLength);
        m_client.Send(p);
    }
    ASSERT_GT(m_client.GetSendSize(), 0);
    // Requests behind pending bytes wait, even once the socket could take them again: the server has
    // read the first of them.
    m_server.SetReading(GAME, true);
    m_server.SetReadChunk(GAME, 700);
    std::vector<testserver::Request> received;
    testserver::Request r;
    ASSERT_TRUE(m_server.WaitRequest(GAME, &r, kWaitMs));
    received.push_back(r);
    while (m_client.GetSendSize() + kLength <= CLIENT_BUFFER_SIZE) {
        const int pending = m_client.GetSendSize();
        Packet p = Numbered(sequence++, kLength);
        m_client.Send(p);
        // The size grows by the whole length each time: Send appends behind the pending bytes and
        // does not try the socket, which could let a later request overtake an earlier one.
        ASSERT_EQ(m_client.GetSendSize(), pending + kLength);
    }
    // One that does not fit whole is dropped whole.
    const int pending = m_client.GetSendSize();
    // Less than 1000 bytes of room is left, so this request cannot fit. It takes no number from
    // sequence, and the count and order checks below would show it if any of it were sent.
    Packet dropped = Numbered(0xDDDDDDDD, kLength);
    m_client.Send(dropped);
    EXPECT_EQ(m_client.GetSendSize(), pending);
    EXPECT_NE(ErrLog().find("m_nSendSize + nLength <= CLIENT_BUFFER_SIZE"), std::string::npos);
    // A slow reader takes the pending bytes over many partial flushes.
    for (int i = 0; i < 20000 && m_client.GetSendSize() > 0; ++i) {
        m_client.Flush();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(m_client.GetSendSize(), 0);
    while (received.size() < sequence && m_server.WaitRequest(GAME, &r, kWaitMs)) received.push_back(r);
    ASSERT_EQ(received.size(), sequence);
    for (DWORD i = 0; i < sequence; ++i) {
        EXPECT_EQ(received[i].size, kLength);
        EXPECT_EQ(received[i].Reader().Dword(), i);
    }
    EXPECT_FALSE(m_server.WaitRequest(GAME, &r, 100)) << "nothing more, nothing twice";
}

// Whether the client's send buffer still holds the text anywhere, pending or not.
bool SendBufferHolds(const CClient& client, const std::string& text) {
    // Searches all CLIENT_BUFFER_SIZE bytes and not just the first GetSendSize(), because sent
    // bytes could linger behind the pending ones.
    const BYTE* begin = client.GetSendBuffer();
    const BYTE* end = begin + CLIENT_BUFFER_SIZE;
    return std::search(begin, end, text.begin(), text.end()) != end;
}

TEST_F(BackedUpClientTest, APendingPasswordLeavesNoCopyOnceFlushedOrClosed) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "flushed");
        m_server.SetReading(GAME, false);
        ASSERT_TRUE(ConnectGame());
        DWORD sequence = 0;
        while (m_client.GetSendSize() == 0 && sequence < 100000) m_client.Send(Numbered(sequence++, 1000));
        // At most 1000 bytes are pending here, so the login request still fits in the buffer and
        // is queued instead of dropped.
        ASSERT_GT(m_client.GetSendSize(), 0);
        g_pClient = &m_client;
        SendLogin("account", "pa55word");
        g_pClient = nullptr;
        // Without this check the ones at the end could pass for a login that was never in the
        // buffer.
        ASSERT_TRUE(SendBufferHolds(m_client, "pa55word")) << "the request waits behind the others";
        if (close) {
            m_client.Close();
        } else {
            m_server.SetReading(GAME, true);
            m_server.SetReadChunk(GAME, 700);
            for (int i = 0; i < 20000 && m_client.GetSendSize() > 0; ++i) {
                m_client.Flush();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            ASSERT_EQ(m_client.GetSendSize(), 0);
        }
        EXPECT_FALSE(SendBufferHolds(m_client, "pa55word"));
        EXPECT_FALSE(SendBufferHolds(m_client, "account"));
        m_client.Close();
    }
}

}  // namespace
