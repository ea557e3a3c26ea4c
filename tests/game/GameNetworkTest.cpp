// The game scene's network step: keep-alive timing, the frames left behind SC_ENTER_GAME, frames that
// arrive together or in pieces, the dispatch of unknown and out-of-range types, and the lost connection.
#include "GameTestSupport.h"

#include "net/PacketReceive.h"

using namespace game_test;

namespace {

// Compared with everything the server received in one step, so a second keep-alive in the same
// step would fail as well.
const std::vector<uint8_t> KEEP_ALIVE = {4, 0, 0, 0};
// Below the table's end, and named by no row of it.
constexpr WORD UNNAMED_TYPE = 265;

using GameNetworkTest = GameFixture;

}  // namespace

// The step looks at the total before it adds its own time, so the sending step comes after the one
// that passed 11500. With 100 ms frames the total is 11500 after frame 115, which is not enough,
// and 11600 after frame 116, so frame 117 sends.
TEST_F(GameNetworkTest, AKeepAliveLeavesInTheFirstStepAfterMoreThan11500MsAndTheTotalRestartsFromZero) {
    struct Case {
        const char* name;
        std::vector<DWORD> frames;
        size_t sendingFrame;  // 1-based
    };
    const Case cases[] = {
        {"100 ms frames", std::vector<DWORD>(118, 100), 117},
        {"11501 at once", {11501, 16}, 2},
        {"11500 is not enough", {11500, 1, 16}, 3},
        {"gathered over frames", {5000, 5000, 1501, 0}, 4},
    };
    ASSERT_NE(MakeGame(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The total is a global and outlives a case: the first case's frame 118 leaves 100 in it,
        // which would shift the next case's sending frame.
        g_dwGameKeepAliveTime = 0;
        std::vector<size_t> sending;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Game()->ProcessNetwork(c.frames[i]);
            // The loop relies on each call giving only the bytes that came since the last one.
            const std::vector<uint8_t> sent = m_server->Received();
            if (sent.empty()) continue;
            EXPECT_EQ(sent, KEEP_ALIVE);
            sending.push_back(i + 1);
            // The frame that sends does not add its own time.
            EXPECT_EQ(g_dwGameKeepAliveTime, 0u);
        }
        // Comparing the whole list catches a missing keep-alive, a late one and a second one
        // alike.
        EXPECT_EQ(sending, std::vector<size_t>{c.sendingFrame});
    }
    // After a keep-alive the next frame's time starts the new total.
    Game()->ProcessNetwork(100);
    // The last case ended on its sending frame with the total at 0, so exactly this frame's 100
    // remains.
    EXPECT_EQ(g_dwGameKeepAliveTime, 100u);
}

// The first scene leaves 11000 and the second adds 501. That makes 11501, but the step that
// reaches it stays silent and the following one sends.
TEST_F(GameNetworkTest, TheKeepAliveTotalIsKeptAcrossGameScenes) {
    ASSERT_NE(MakeGame(), nullptr);
    Game()->ProcessNetwork(11000);
    EndGame();
    ASSERT_TRUE(m_server->Reconnect());
    ASSERT_NE(MakeGame(), nullptr);
    Game()->ProcessNetwork(501);
    EXPECT_TRUE(m_server->Received().empty());
    Game()->ProcessNetwork(16);
    EXPECT_EQ(m_server->Received(), KEEP_ALIVE);
}

// The total is set past the limit by hand so that a single step is due to send. The total must go
// back to 0 even though nothing can leave, and the send buffer must stay empty so that no
// keep-alive waits there.
TEST_F(GameNetworkTest, AKeepAliveDueWhileTheConnectionIsClosedIsDroppedAndTheTotalStillRestarts) {
    ASSERT_NE(MakeGame(), nullptr);
    m_pClient->Close();
    g_dwGameKeepAliveTime = 11501;
    Game()->ProcessNetwork(16);
    EXPECT_EQ(g_dwGameKeepAliveTime, 0u);
    EXPECT_EQ(m_pClient->GetSendSize(), 0);
}

TEST_F(GameNetworkTest, FramesLeftBehindTheEnterMessageAreHandledByTheFirstGameFrameInOrder) {
    // The selection scene's loop stops right after SC_ENTER_GAME; what came with it stays buffered.
    ServerSends(SC_CHARACTER_INFO, Fields().String("Aldric"));
    ServerSends(SC_ENTER_GAME);
    // Two types the game's table does not name.
    const std::vector<uint8_t> first = support::ServerFrame(SC_CHARACTER_LIST, Fields().Dword(7));
    const std::vector<uint8_t> second = support::ServerFrame(UNNAMED_TYPE, Fields().Dword(9));
    SendRaw(first);
    SendRaw(second);
    const int behind = static_cast<int>(first.size() + second.size());
    // The two selection frames count 18 bytes each. All four frames must be in the buffer first,
    // or the loop below could run out of data instead of stopping at the enter message.
    ASSERT_TRUE(ClientReceives(18 + 18 + behind));
    Packet* pSelection = new Packet;
    // The frame the predicate stops at is consumed too: afterwards the buffer holds only the two
    // frames behind it.
    EXPECT_EQ(ReceiveFrames(*m_pClient, *pSelection, HANDLE_THEN_CONSUME,
                            [](Packet& packet) { return packet.GetOpcode() == SC_ENTER_GAME; }),
              FRAMES_LEFT);
    // The frames left over live in the connection's buffer and not in this packet, so it can go
    // before the game scene is made.
    delete pSelection;
    ASSERT_EQ(m_pClient->GetRecvSize(), behind);

    ASSERT_NE(MakeGame(), nullptr);
    EXPECT_EQ(m_pClient->GetRecvSize(), behind);  // Init takes nothing from the connection
    m_log.Clear();
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(m_pClient->GetRecvSize(), 0);
    // One line for each of the two types without a handler, so both frames were dispatched in the
    // same game frame.
    EXPECT_EQ(Count("0", PACKET_SOURCE), 2);
    // The last message handled is the later one.
    EXPECT_EQ(Game()->GetPacket().GetOpcode(), UNNAMED_TYPE);
    EXPECT_EQ(m_log.Index("world.Update(16)"), m_log.Index("music.Update(16,77)") + 1);
    // The World's one update found the receive buffer already empty: the network step runs before
    // it.
    EXPECT_EQ(g_pFakeWorld->m_vecRecvAtUpdate, std::vector<int>{0});
}

TEST_F(GameNetworkTest, TwoFramesTogetherAreBothHandledAndAPartialFrameWaitsUntouched) {
    ASSERT_NE(MakeGame(), nullptr);
    const std::vector<uint8_t> frame =
        support::ServerFrame(SC_CHARACTER_LIST, Fields().Dword(1).Dword(2).Dword(3));
    std::vector<uint8_t> bytes = frame;
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    // Two whole frames and the first 10 bytes of a third.
    bytes.insert(bytes.end(), frame.begin(), frame.begin() + 10);
    SendRaw(bytes);
    ASSERT_TRUE(ClientReceives(static_cast<int>(bytes.size())));
    Game()->ProcessNetwork(16);
    EXPECT_EQ(Count("0", PACKET_SOURCE), 2);
    ASSERT_EQ(m_pClient->GetRecvSize(), 10);
    // The waiting bytes must not be changed, because the rest of the frame is appended to them and
    // the whole is read in the next step.
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 10, m_pClient->GetRecvBuffer()));

    SendRaw(std::vector<uint8_t>(frame.begin() + 10, frame.end()));
    // The count is of the whole buffer: the 10 bytes kept and the new ones together make exactly
    // one frame.
    ASSERT_TRUE(ClientReceives(static_cast<int>(frame.size())));
    Game()->ProcessNetwork(16);
    EXPECT_EQ(Count("0", PACKET_SOURCE), 3);
    EXPECT_EQ(m_pClient->GetRecvSize(), 0);
}

TEST_F(GameNetworkTest, TypesWithoutAHandlerAreLoggedAndTypesFrom266AreDropped) {
    ASSERT_NE(MakeGame(), nullptr);
    // The counter is an int because a WORD would wrap from 65535 to 0 and the loop would not end.
    for (int type = NUM_PACKET_FUNC; type < 0x10000; ++type)
        EXPECT_FALSE(Game()->HasHandler(static_cast<WORD>(type))) << type;

    struct Case {
        WORD type;
        int lines;
    };
    const Case cases[] = {{SC_ENTER_GAME, 1}, {SC_CHARACTER_LIST, 1}, {0, 1},   {UNNAMED_TYPE, 1},
                          {266, 0},           {300, 0},               {0xFFFF, 0}};
    // The log is not cleared between the cases, so the count grows to 4 over the first four types
    // and must stay there for the last three.
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ServerSends(c.type, Fields().Dword(0x12345678));
        Game()->ProcessNetwork(16);
        expected += c.lines;
        EXPECT_EQ(Count("0", PACKET_SOURCE), expected);
        EXPECT_EQ(Game()->GetPacket().GetOpcode(), c.type);
        // Reading stands just behind the size and type words: the field was left unread, for a
        // dropped type as well.
        EXPECT_EQ(Game()->GetPacket().GetReadPos(), 4);
    }
    EXPECT_TRUE(m_pClient->IsConnected());
}

TEST_F(GameNetworkTest, ASizeWordBelowFourIsLoggedOnceByThePacketAndTheTypeStillDispatched) {
    ASSERT_NE(MakeGame(), nullptr);
    // The scene's own packet is filled directly and ProcessPacket called, which leaves the
    // connection out of the test.
    Packet& message = CGameTestAccess::MessageOf(*Game());
    const BYTE type[2] = {SC_CHARACTER_LIST, 0};
    message.TakeMessage(type, 2);
    // One below the smallest size the packet accepts, set once the message is in place.
    message.SetSize(3);
    Game()->ProcessPacket();
    EXPECT_EQ(Count("*m_pwSize >= 4", MESSAGE_SOURCE), 1);
    // Counted over all sources, so nobody else repeats the packet's complaint.
    EXPECT_EQ(Count("*m_pwSize >= 4"), 1);
    EXPECT_EQ(Count("0", PACKET_SOURCE), 1);
}

// The loss is found by an ordinary frame, which still returns 1. The program ends only when a
// later frame takes the click on the box's button and returns 0.
TEST_F(GameNetworkTest, ALostConnectionIsAnnouncedOnceDrawnAloneAndItsAnswerEndsTheProgram) {
    ASSERT_NE(MakeGame(), nullptr);
    m_server->Close();
    m_log.Clear();
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(m_log.Count("MessageBox(Server disconnected,DISCONNECT,1)"), 1);
    // The flag is used up by the announcement, which keeps the second frame and the later scene
    // silent.
    EXPECT_EQ(g_bShowDisconnect, 0);
    // Before any zone the box is drawn and the GUI's events are taken, nothing else.
    EXPECT_EQ(m_log.Count("PollEvent(ptr,ptr,ptr,ptr)"), 1);
    EXPECT_EQ(m_log.Count("scene.BeginScene()"), 1);
    EXPECT_EQ(m_log.Count("Render()"), 1);
    EXPECT_EQ(m_log.Count("camera.Apply()"), 0);
    EXPECT_EQ(m_log.Count("world.Render()"), 0);
    EXPECT_EQ(m_log.Count("input.Update()"), 0);

    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(m_log.Count("MessageBox(Server disconnected,DISCONNECT,1)"), 1);
    m_services->gui.Click("BTN_MSG_DISCONNECT_OK");
    EXPECT_EQ(Frame(), 0);

    // Once per run: a later game scene stays silent about its own loss.
    EndGame();
    // There is no Reconnect before this scene, so it starts with the connection already lost.
    ASSERT_NE(MakeGame(), nullptr);
    m_log.Clear();
    Frame();
    EXPECT_EQ(m_log.Count("MessageBox(Server disconnected,DISCONNECT,1)"), 0);
}

// An exit click has no effect yet: the event stays in the GUI's queue and the frame returns 1.
// Compare the lost connection above, where the events are polled without a zone.
TEST_F(GameNetworkTest, WhileConnectedWithoutAZoneTheGuisEventsWait) {
    ASSERT_NE(MakeGame(), nullptr);
    m_services->gui.Click("BTN_EXIT_EXIT");
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(m_services->gui.Waiting(), 1u);
    EXPECT_EQ(m_log.Count("PollEvent(ptr,ptr,ptr,ptr)"), 0);
}

TEST_F(GameNetworkTest, AFrameOfAnImpossibleSizeClosesTheConnectionAndTheBoxFollows) {
    ASSERT_NE(MakeGame(), nullptr);
    std::vector<uint8_t> bytes(40, 0);
    bytes[0] = 17;  // not a whole number of blocks
    SendRaw(bytes);
    // All 40 bytes are there, more than the 17 announced, so the size itself is refused and not a
    // lack of data.
    ASSERT_TRUE(ClientReceives(40));
    Frame();
    EXPECT_FALSE(m_pClient->IsConnected());
    // The bytes behind the bad size are thrown away too, since no later frame start can be found
    // in them.
    EXPECT_EQ(m_pClient->GetRecvSize(), 0);
    EXPECT_EQ(Count("0", PACKET_SOURCE), 0);
    Frame();
    EXPECT_EQ(m_log.Count("MessageBox(Server disconnected,DISCONNECT,1)"), 1);
}
