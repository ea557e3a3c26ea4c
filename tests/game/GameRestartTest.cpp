// Restart through the real main loop: the game scene names the character selection, the loop deletes
// the game (its connection ends) and makes a selection scene, which connects to the game server again
// and hands over the same two login strings. The test game server refuses that login, which ends the
// program.
#include "GameTestSupport.h"

#include "Conversation.h"
#include "GameReplies.h"
#include "Platform/Window.h"
#include "frame/SceneFactory.h"
#include "scenes/SelectCharacter.h"
#include "support/Folders.h"
#include "support/Packages.h"
#include "support/Servers.h"
#include "support/Stubs.h"

using namespace game_test;

namespace {

// A GUI that answers one click, then nothing; it records nothing, since the selection scene polls it in
// a busy loop until the server's answer arrives.
class ClickOnceGui : public StubUInterface {
public:
    explicit ClickOnceGui(std::string button) : m_strButton(std::move(button)) {}
    BOOL PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) override {
        if (m_strButton.empty()) return 0;
        std::snprintf(name, GUI_EVENT_NAME_SIZE, "%s", m_strButton.c_str());
        *code = GUIEVENT_BUTTON_CLICK;
        *p1 = *p2 = 0;
        m_strButton.clear();
        return 1;
    }

private:
    std::string m_strButton;
};

std::vector<std::string> s_vecScenesMade;
DWORD s_dwDeadline = 0;

DWORD TicksWithDeadline() {
    const DWORD now = Platform::GetTickCount();
    // A loop that should have ended long ago is stopped, and the test fails on its exit code.
    if (static_cast<int32_t>(now - s_dwDeadline) > 0) Platform::PostQuitMessage(99);
    return now;
}
time_t Now() { return time(nullptr); }
CSceneBase* CreateRecordedScene(const std::string& name) {
    s_vecScenesMade.push_back(name);
    return CreateScene(name);
}

void NoSleep(DWORD) {}

}  // namespace

TEST(GameRestartTest, TheSelectionConnectsAgainWithTheSameLoginStrings) {
    support::WorkFolder dir("vd-game");
    // The selection stage's light, models and data; the camera stays the fake one.
    ASSERT_TRUE(support::LinkStageData(dir.Path(), {"Object", "Body"}));
    support::PackageScope graphics("Graphics");
    support::PackageScope graphics3D("Graphics3D");
    ASSERT_TRUE(graphics.Loaded());
    ASSERT_TRUE(graphics3D.Loaded());
    ResetGameTestGlobals();
    testserver::TestServer server;
    testserver::TestServer::Options options;
    options.gamePort = testserver::kDefaultGamePort;
    const std::string address = support::StartOnFreshAddress(server, options);
    ASSERT_FALSE(address.empty());
    testserver::InstallGameReplies(server);
    server.GetConversation().SetGameLoginResult(0);

    ClickOnceGui gui("BTN_EXIT_RESTART");
    StubScene scene;
    StubInput input;
    StubMediaPlayer media;
    g_pGUI = &gui;
    g_pScene = &scene;
    g_pInput = &input;
    g_pMediaPlayer = &media;
    AddComponent(g_aFakeWorld);
    AddComponent(g_aFakeCamera);
    CSelectCharacter::SetSleep(NoSleep);
    g_strGameServer[0] = address;
    g_btServerIndex = 0;
    g_strSession1 = std::string("first\x01string", 12);
    g_strSession2 = "second";
    g_pClient = new CClient;
    ASSERT_NE(g_pClient, nullptr);

    // The game session the selection scene opened.
    ASSERT_TRUE(g_pClient->Connect(address.c_str(), GAME_SERVER_PORT));
    ASSERT_TRUE(server.WaitConnections(testserver::GAME, 1, 5000));
    CGame* pGame = static_cast<CGame*>(CreateScene("Game"));
    ASSERT_NE(pGame, nullptr);
    pGame->Init();
    CGameTestAccess::SetMapLoaded(*pGame, 1);

    s_vecScenesMade.clear();
    s_dwDeadline = Platform::GetTickCount() + 20000;
    const WPARAM exitCode = RunMainLoop(pGame, MainLoopHooks{TicksWithDeadline, Now, CreateRecordedScene});
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(s_vecScenesMade, std::vector<std::string>{"SelectCharacter"});

    // The second connection carries the login with the very same strings.
    EXPECT_EQ(server.AcceptedConnections(testserver::GAME), 2);
    bool found = false;
    for (const testserver::Request& request : server.TakeRequests(testserver::GAME)) {
        if (request.type != CS_GAME_LOGIN) continue;
        EXPECT_EQ(request.connection, 2);
        testserver::FieldReader reader = request.Reader();
        EXPECT_EQ(reader.String(), g_strSession1);
        EXPECT_EQ(reader.String(), g_strSession2);
        found = true;
    }
    EXPECT_TRUE(found);

    delete g_pClient;
    g_pClient = nullptr;
    CSelectCharacter::SetSleep(nullptr);
    RemoveComponent(g_aFakeCamera);
    RemoveComponent(g_aFakeWorld);
    g_pGUI = nullptr;
    g_pScene = nullptr;
    g_pInput = nullptr;
    g_pMediaPlayer = nullptr;
    g_strGameServer[0].clear();
    g_strSession1.clear();
    g_strSession2.clear();
    ResetGameTestGlobals();
    server.Stop();
}
