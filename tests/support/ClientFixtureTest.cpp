// The client fixture: the services as recording doubles behind the client's globals (the GUI handing out
// the player's events), the server end whose frames the client's own cipher reads back, handler tests
// written as table rows, and the test servers where the client looks for them.
#include <gtest/gtest.h>

#include "base/Global.h"
#include "base/SceneBase.h"
#include "net/Client.h"
#include "net/GameProtocol.h"
#include "net/PacketReceive.h"
#include "net/Protocol.h"
#include "support/ClientFixture.h"
#include "support/Servers.h"

using support::Fields;
using support::HandlerCase;

namespace {

// The inner block ends the doubles' life in the middle of the test, so that the globals can be
// checked both during it and after it.
TEST(ClientServicesTest, TheDoublesStandForTheServicesForTheirLife) {
    {
        // The log is declared before the services and so outlives them; being the test's own, it
        // holds just the calls made below.
        support::CallLog log;
        support::ClientServices services(log);
        EXPECT_EQ(g_pGUI, &services.gui);
        EXPECT_EQ(g_pInput, &services.input);
        EXPECT_EQ(g_pScene, &services.scene);
        EXPECT_EQ(g_pSoundMgr, &services.sound);
        EXPECT_EQ(g_pMediaPlayer, &services.music);
        EXPECT_EQ(g_pItemInfoMgr, &services.items);
        g_pGUI->SetMode("[GAME_MODE]");
        g_pMediaPlayer->Play(1, 4);
        g_pInput->Update();
        g_pScene->EndScene();
        g_pSoundMgr->PlayAmbient(3);
        g_pItemInfoMgr->SetKind(2);
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"SetMode([GAME_MODE])", "music.Play(1,4)", "input.Update()",
                                                         "scene.EndScene()", "sound.PlayAmbient(3)", "items.SetKind(2)"}));
    }
    // The services' destructor has run by now. Taken as const void*, the six pointers of different
    // types fit one list and one comparison.
    const std::vector<const void*> left = {g_pGUI, g_pInput, g_pScene, g_pSoundMgr, g_pMediaPlayer, g_pItemInfoMgr};
    EXPECT_EQ(left, std::vector<const void*>(6, nullptr));
}

// A scene that hands every server message to a handler of the test's making, as the game scene does.
class MessageScene : public CSceneBase {
public:
    int Init() override { return 7; }
    // One frame: Receive takes in what the socket has, then ReceiveFrames passes the frames to the
    // lambda, which turns them into calls on the doubles. A lambda result of false lets the
    // reading go on to the next frame.
    int Update(DWORD, std::string*) override {
        g_pClient->Receive();
        ReceiveFrames(*g_pClient, m_packet, CONSUME_THEN_HANDLE, [](Packet& packet) {
            DWORD a = 0, b = 0;
            switch (packet.GetOpcode()) {
            case SC_HP:
                // The message carries the current value first and the bar takes the maximum first,
                // so the two are swapped: Dword(120).Dword(200) becomes
                // SetProgress(PRG_HP,200,120,0,0).
                packet.ReadDword(a).ReadDword(b);
                g_pGUI->SetProgress("PRG_HP", static_cast<int>(b), static_cast<int>(a), 0, 0);
                break;
            case SC_MP:
                packet.ReadDword(a).ReadDword(b);
                g_pGUI->SetProgress("PRG_MP", static_cast<int>(b), static_cast<int>(a), 0, 0);
                // A second call on another service gives the row test something to ignore and
                // later to see again.
                g_pMediaPlayer->Play(2, 1);
                break;
            default:
                break;
            }
            return false;
        });
        return 1;
    }

private:
    Packet m_packet;
};

class ClientFixtureTest : public support::ClientFixture {};

// Nothing may be in the log when a test body starts, or the first expected calls of a test would
// be off. Both folder paths are made canonical because the temporary folder may be reached through
// a link, and then the two spellings differ.
TEST_F(ClientFixtureTest, TheClientStartsFromItsGlobalsAndAPrivateFolder) {
    EXPECT_EQ(g_pClient, m_pClient);
    EXPECT_TRUE(m_pClient->IsConnected());
    EXPECT_EQ(g_pGUI, &m_services->gui);
    EXPECT_EQ(g_nScreenWidth, 800);
    EXPECT_TRUE(m_log.Lines().empty());
    EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()),
              std::filesystem::canonical(m_folder->Path()));
}

TEST_F(ClientFixtureTest, AServerFrameIsReadBackByTheClientsOwnCipher) {
    const std::vector<uint8_t> first =
        support::ServerFrame(SC_CHAT, Fields().Byte(9).Word(0x1234).Dword(0xCAFEF00Du).String("hello!"));
    const std::vector<uint8_t> second = support::ServerFrame(SC_CHAT, Fields().Byte(9));
    EXPECT_EQ(first.size(), 34u);  // the size word and two blocks
    EXPECT_EQ(second.size(), 18u);
    // The size word is stored low byte first and counts its own two bytes: 2 + 2 * 16 = 34 for
    // this frame, 2 + 16 = 18 for the shorter one.
    EXPECT_EQ(first[0] | first[1] << 8, 34);
    ASSERT_TRUE(m_server->SendRaw(first));
    ASSERT_TRUE(m_server->Send(SC_CHAT, Fields().Byte(9)));
    // ReceiveFrames is called just once below, so both frames must be in the client's buffer
    // before it, 52 bytes together.
    ASSERT_TRUE(m_server->ClientHas(34 + 18));
    Packet packet;
    std::vector<std::string> seen;
    EXPECT_EQ(ReceiveFrames(*m_pClient, packet, CONSUME_THEN_HANDLE,
                            [&](Packet& p) {
                                // Fresh zeros for each frame, so that no value of the first frame
                                // can pass for one of the second.
                                BYTE b = 0;
                                WORD w = 0;
                                DWORD d = 0;
                                std::string text;
                                p.ReadByte(b).ReadWord(w).ReadDword(d).ReadString(text);
                                seen.push_back(std::to_string(p.GetOpcode()) + " " + std::to_string(b) + " " +
                                               std::to_string(w) + " " + std::to_string(d) + " " + text);
                                return false;
                            }),
              FRAMES_WAITING);
    // 0x1234 is 4660 and 0xCAFEF00D is 3405705229. The second frame was given only its byte, so
    // the later reads come out as 0 and an empty string.
    EXPECT_EQ(seen, (std::vector<std::string>{"16 9 4660 3405705229 hello!", "16 9 0 0 "}));
}

TEST_F(ClientFixtureTest, TheServerEndReadsWhatTheClientSends) {
    // The length is passed separately because the bytes contain zeros; the first word, 6, is the
    // length of the whole message. The server end gets these bytes unchanged.
    m_pClient->Send("\x06\x00\x06\x00\x01\x02", 6);
    std::vector<uint8_t> received;
    // A stream socket may deliver the bytes late or in pieces, so they are gathered over up to 200
    // tries with a pause of a millisecond between them.
    for (int i = 0; i < 200 && received.size() < 6; ++i) {
        const std::vector<uint8_t> more = m_server->Received();
        received.insert(received.end(), more.begin(), more.end());
        if (received.size() < 6) Platform::Sleep(1);
    }
    EXPECT_EQ(received, (std::vector<uint8_t>{6, 0, 6, 0, 1, 2}));
    ASSERT_TRUE(m_server->Reconnect());
    EXPECT_TRUE(m_server->Received().empty());
    m_server->Close();
    EXPECT_FALSE(m_server->Send(SC_HP));
}

TEST_F(ClientFixtureTest, TheServerEndSendsAWholeBufferAndSeesTheClientClose) {
    // Raw bytes rather than a frame: the test is about the amount, and the last byte of the buffer
    // shows that the whole of it arrived.
    const std::vector<uint8_t> bytes(CLIENT_BUFFER_SIZE, 0x5A);
    ASSERT_TRUE(m_server->SendRaw(bytes));
    ASSERT_TRUE(m_server->ClientHas(CLIENT_BUFFER_SIZE));
    EXPECT_EQ(m_pClient->GetRecvBuffer()[CLIENT_BUFFER_SIZE - 1], 0x5A);
    // Checked before the close as well, so that the true afterwards can only come from the close.
    EXPECT_FALSE(m_server->ClientClosed()) << "still connected";
    m_pClient->Close();
    EXPECT_TRUE(m_server->ClientClosed());
}

TEST(PlayerGuiTest, QueuedEventsComeOutOneAPollAfterTheScriptedAnswer) {
    support::CallLog log;
    support::PlayerGui gui(log);
    char name[GUI_EVENT_NAME_SIZE] = {};
    int code = 0;
    DWORD p1 = 0, p2 = 0;
    gui.Click("BTN_EXIT");
    // The optional argument of a click comes out in p2, while the one of Key comes out in p1, as
    // the table below shows.
    gui.Click("BTN_CHARNEWVIEW_L", 1);
    gui.Key(2);
    gui.Push("EDT_LOGIN_PW", GUIEVENT_EDIT_ENTER, 7, 8);
    EXPECT_EQ(gui.Waiting(), 4u);
    const struct {
        const char* name;
        int code;
        DWORD p1, p2;
    } expected[] = {{"BTN_EXIT", GUIEVENT_BUTTON_CLICK, 0, 0},
                    {"BTN_CHARNEWVIEW_L", GUIEVENT_BUTTON_CLICK, 0, 1},
                    {"", GUIEVENT_KEY_DOWN, 2, 0},
                    {"EDT_LOGIN_PW", GUIEVENT_EDIT_ENTER, 7, 8}};
    // The same name buffer serves all the polls, so the empty name of the key event also proves
    // that PollEvent overwrites the name left by the click before it.
    for (const auto& e : expected) {
        ASSERT_EQ(gui.PollEvent(name, &code, &p1, &p2), 1);
        EXPECT_STREQ(name, e.name);
        EXPECT_EQ(code, e.code);
        EXPECT_EQ(p1, e.p1);
        EXPECT_EQ(p2, e.p2);
    }
    EXPECT_EQ(gui.Waiting(), 0u);
    EXPECT_EQ(gui.PollEvent(name, &code, &p1, &p2), 0);
    gui.Returns("PollEvent", 1);
    EXPECT_EQ(gui.PollEvent(name, &code, &p1, &p2), 1) << "without events, the scripted answer";
    // Four queued events, one empty poll and one scripted answer make six: polls are logged
    // whatever answers them.
    EXPECT_EQ(log.Count("PollEvent(ptr,ptr,ptr,ptr)"), 6);
}

// Both servers listen on the same port numbers at the same time, which works because each has a
// loopback address of its own.
TEST(ServersTest, TheServersStartOnTheClientsPortsAtAFreshAddress) {
    testserver::TestServer first, second;
    const std::string a = support::StartOnClientPorts(first);
    const std::string b = support::StartOnClientPorts(second);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("127.", 0), 0u);
    EXPECT_EQ(first.Port(testserver::GAME), testserver::kDefaultGamePort);
    EXPECT_EQ(second.Port(testserver::LOGIN), testserver::kDefaultLoginPort);
    CClient client;
    // The client connects to the second server by address, so a request that reached the first one
    // would make WaitRequest time out.
    ASSERT_TRUE(client.Connect(b.c_str(), testserver::kDefaultGamePort));
    Packet request;
    request.Begin(CS_SELECT_CHARACTER).WriteDword(0x01020304);
    client.Send(request);
    testserver::Request received;
    ASSERT_TRUE(second.WaitRequest(testserver::GAME, &received, 5000));
    EXPECT_EQ(support::RequestBytes(received), support::WireDword(0x01020304));
    EXPECT_EQ(support::WireDword(0x01020304), std::string("\x04\x03\x02\x01", 4));
    // The literal is split because a hex escape takes in every hex digit that follows, and "a" and
    // "b" are such digits. The explicit length keeps the zero byte in the string.
    EXPECT_EQ(support::WireString("ab"), std::string("\x02\x00" "ab", 4));
    first.Stop();
    second.Stop();
}

TEST_F(ClientFixtureTest, HandlerTestsAreRows) {
    UseScene(new MessageScene);
    // With music.Play left out, the SC_MP row needs to list the progress bar only. RecordDefault
    // further down ends this, and the same message then shows both calls.
    m_log.Ignore({"music.Play"});
    ExpectHandled({
        {SC_HP, Fields().Dword(120).Dword(200), {"SetProgress(PRG_HP,200,120,0,0)"}},
        {SC_MP, Fields().Dword(5).Dword(80), {"SetProgress(PRG_MP,80,5,0,0)"}},
        {SC_CHAT, Fields().String("ignored"), {}},
    });
    m_log.RecordDefault();
    EXPECT_EQ(Handle(SC_MP, Fields().Dword(1).Dword(2)),
              (std::vector<std::string>{"SetProgress(PRG_MP,2,1,0,0)", "music.Play(2,1)"}));
    EXPECT_EQ(m_nLastResult, 1);
}

TEST_F(ClientFixtureTest, ScenesAreMadeByNameAndRunUntilACondition) {
    // No scene means no Init, so m_nInit keeps its start value of -1.
    EXPECT_EQ(MakeScene("NoSuchScene"), nullptr);
    EXPECT_EQ(m_nInit, -1);
    UseScene(new MessageScene);
    int frames = 0;
    // The condition counts its own calls and holds at the fourth; the count would be higher if
    // RunUntil asked again after a true.
    EXPECT_TRUE(RunUntil([&] { return ++frames == 4; }));
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(Frame(), 1);
}

TEST_F(ClientFixtureTest, AWindowOnRequest) {
    EXPECT_EQ(g_hWnd, nullptr);
    HWND hwnd = OpenWindow(640, 480);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(g_hWnd, hwnd);
    EXPECT_TRUE(Platform::IsWindow(hwnd));
}

}  // namespace
