/*
 * Checks how ReceiveFrames cuts a client's receive buffer into packets when frames arrive whole,
 * joined, split, oversized or malformed. Bytes go through a paired connection into the client's
 * buffer first, and only then does a pass over that buffer run the handler. The handler notes what
 * it saw in m_seen, so a test can compare the packets, the returned FrameResult and the bytes
 * still waiting. The last test makes a new connection for every size it tries, because a refused
 * frame ends the connection.
 */
#include "NetworkTest.h"
#include "net/PacketReceive.h"
#include "support/Frames.h"

namespace {

using Buffer = std::vector<uint8_t>;

Buffer Frame(uint16_t type, const testserver::Fields& fields = testserver::Fields()) {
    return support::ServerFrame(type, fields);
}

Buffer Join(std::initializer_list<Buffer> parts) {
    Buffer all;
    for (const Buffer& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Seen {
    WORD type;
    int size;
    DWORD first;
    int recvSizeDuringHandling;
};

class ReceiveTest : public NetworkTest {
protected:
    // The leave test compares leaveAfter with the length of m_seen, which grows over all runs of a
    // test, so it counts packets since the test began and not since this call. The default -1
    // can't match, because the length is at least 1 by then.
    FrameResult Run(FrameOrder order, int leaveAfter = -1) {
        return ReceiveFrames(m_paired.Client(), m_packet, order, [&](Packet& packet) {
            Seen s{packet.GetOpcode(), packet.GetSize(), 0, m_paired.Client().GetRecvSize()};
            // Reading starts behind the size word and the type, two bytes each.
            EXPECT_EQ(packet.GetReadPos(), 4);
            packet.ReadDword(s.first);
            m_seen.push_back(s);
            return static_cast<int>(m_seen.size()) == leaveAfter;
        });
    }
    PairedClient m_paired;
    Packet m_packet;
    std::vector<Seen> m_seen;
};

TEST_F(ReceiveTest, OneBlockFrameBecomesAPacketOf18Bytes) {
    const Buffer frame = Frame(0x0102, testserver::Fields().Dword(0xCAFEBABE));
    ASSERT_EQ(frame.size(), 18u);
    ASSERT_TRUE(m_paired.DeliverAndReceive(frame));
    EXPECT_EQ(Run(HANDLE_THEN_CONSUME), FRAMES_WAITING);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].type, 0x0102);
    EXPECT_EQ(m_seen[0].size, 18);
    EXPECT_EQ(m_seen[0].first, 0xCAFEBABEu);
    EXPECT_EQ(m_paired.Client().GetRecvSize(), 0);
    EXPECT_EQ(ErrLog(), "");
}

TEST_F(ReceiveTest, TwoFramesOfOneReceiveAreHandledInOrderInOnePass) {
    // The second frame holds 2 + 4 + 20 = 26 bytes of type and fields, padded to 32, and the size
    // word makes 34.
    ASSERT_TRUE(m_paired.DeliverAndReceive(Join({Frame(5, testserver::Fields().Dword(1)),
                                                 Frame(6, testserver::Fields().Dword(2).Raw(Buffer(20, 7).data(), 20))})));
    EXPECT_EQ(Run(HANDLE_THEN_CONSUME), FRAMES_WAITING);
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].type, 5);
    EXPECT_EQ(m_seen[1].type, 6);
    EXPECT_EQ(m_seen[1].size, 34);
    EXPECT_EQ(m_seen[1].first, 2u);
}

// Each frame is 18 bytes. Handling first shows 36 and then 18 in the buffer, as the current frame
// still counts; consuming first shows 18 and then 0.
TEST_F(ReceiveTest, OrderDecidesWhenTheFrameLeavesTheBuffer) {
    const Buffer frame = Frame(5);
    ASSERT_TRUE(m_paired.DeliverAndReceive(Join({frame, frame})));
    Run(HANDLE_THEN_CONSUME);
    ASSERT_TRUE(m_paired.DeliverAndReceive(Join({frame, frame})));
    Run(CONSUME_THEN_HANDLE);
    ASSERT_EQ(m_seen.size(), 4u);
    EXPECT_EQ(m_seen[0].recvSizeDuringHandling, 36);
    EXPECT_EQ(m_seen[1].recvSizeDuringHandling, 18);
    EXPECT_EQ(m_seen[2].recvSizeDuringHandling, 18);
    EXPECT_EQ(m_seen[3].recvSizeDuringHandling, 0);
}

TEST_F(ReceiveTest, LeavingKeepsTheLaterFrames) {
    ASSERT_TRUE(m_paired.DeliverAndReceive(Join({Frame(4), Frame(5), Frame(6)})));
    // The frame whose handler asks to leave is itself consumed: 54 - 18 = 36 bytes stay for the
    // next run.
    EXPECT_EQ(Run(HANDLE_THEN_CONSUME, 1), FRAMES_LEFT);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_paired.Client().GetRecvSize(), 36);
    EXPECT_EQ(Run(HANDLE_THEN_CONSUME), FRAMES_WAITING);
    ASSERT_EQ(m_seen.size(), 3u);
    EXPECT_EQ(m_seen[2].type, 6);
}

TEST_F(ReceiveTest, SplitFrameIsHandledOnlyWhenComplete) {
    const Buffer frame = Frame(9, testserver::Fields().Dword(77).Raw(Buffer(40, 1).data(), 40));
    // The whole frame is 2 + 48 = 50 bytes. The head already contains the size word, so the pass
    // knows the length and must leave all 10 bytes in place.
    const Buffer head(frame.begin(), frame.begin() + 10), tail(frame.begin() + 10, frame.end());
    ASSERT_TRUE(m_paired.DeliverAndReceive(head));
    EXPECT_EQ(Run(HANDLE_THEN_CONSUME), FRAMES_WAITING);
    EXPECT_TRUE(m_seen.empty());
    EXPECT_EQ(m_paired.Client().GetRecvSize(), 10);
    ASSERT_TRUE(m_paired.DeliverAndReceive(tail));
    EXPECT_EQ(Run(HANDLE_THEN_CONSUME), FRAMES_WAITING);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].first, 77u);
}

TEST_F(ReceiveTest, TwoWaitingBytesAreNotRead) {
    // Read as a size word these bytes say 2, which the last test shows being refused once more
    // bytes follow. With nothing behind them the pass must neither judge nor consume them.
    ASSERT_TRUE(m_paired.DeliverAndReceive({0x02, 0x00}));
    EXPECT_EQ(Run(HANDLE_THEN_CONSUME), FRAMES_WAITING);
    EXPECT_TRUE(m_seen.empty());
    EXPECT_TRUE(m_paired.Client().IsConnected());
    EXPECT_EQ(m_paired.Client().GetRecvSize(), 2);
    EXPECT_EQ(ErrLog(), "");
}

TEST_F(ReceiveTest, LargestFrameFillsTheBuffer) {
    // 639 blocks behind the size word: 10226 bytes, the largest size a valid frame can have.
    const Buffer fields(639 * 16 - 2 - 4, 0x33);
    const Buffer frame = Frame(8, testserver::Fields().Dword(5).Raw(fields.data(), fields.size()));
    ASSERT_EQ(frame.size(), 10226u);
    ASSERT_TRUE(m_paired.DeliverAndReceive(frame));
    EXPECT_EQ(Run(HANDLE_THEN_CONSUME), FRAMES_WAITING);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].size, 10226);
}

TEST_F(ReceiveTest, ImpossibleSizesCloseTheConnectionAndDropTheBuffer) {
    // A valid size is 2 plus a positive multiple of 16. 2 has no block, 17 and 19 miss 18 by one,
    // 10242 is one block over the limit, and 40962 would turn negative in a signed 16-bit value.
    for (uint16_t size : {0, 2, 3, 17, 19, 10242, 40962}) {
        PairedClient paired;
        CClient& client = paired.Client();
        // The size goes in low byte first. Only 42 bytes of the bad frame are sent, so 10242 has
        // to be refused from its size word and not awaited.
        Buffer bytes = Join({Frame(5), {uint8_t(size), uint8_t(size >> 8)}, Buffer(40, 0xAA)});
        ASSERT_TRUE(paired.DeliverAndReceive(bytes));
        // The log keeps growing over the loop, so the check is on one added line per size.
        const int linesBefore = ErrLogLines();
        int handled = 0;
        EXPECT_EQ(ReceiveFrames(client, m_packet, HANDLE_THEN_CONSUME, [&](Packet&) { return ++handled, false; }),
                  FRAMES_REFUSED)
            << size;
        EXPECT_EQ(handled, 1) << "the good frame before it is still handled";
        EXPECT_FALSE(client.IsConnected()) << size;
        EXPECT_EQ(client.GetRecvSize(), 0) << size;
        EXPECT_EQ(ErrLogLines(), linesBefore + 1) << size;
        EXPECT_NE(ErrLog().find("Frame size " + std::to_string(size) + " refused"), std::string::npos);
        // The scene's next network step finds the connection lost.
        EXPECT_FALSE(client.Receive());
    }
}

}  // namespace
