// The game scene's life cycle and frame: what Init makes and logs, the fixed order of a frame, quit
// and restart, drawing before and after a zone, the frame-rate level, and what the scene's end gives back.
#include "GameTestSupport.h"

#include "data/Skill.h"

using namespace game_test;

namespace {

// -=-=- 게임 초기화 : GUI 생성 성공 -=-=- / Function / 성공
const std::string GUI_READY =
    "-=-=- \xb0\xd4\xc0\xd3 \xc3\xca\xb1\xe2\xc8\xad : GUI \xbb\xfd\xbc\xba \xbc\xba\xb0\xf8 -=-=-";
const std::string FUNCTIONS_READY =
    "-=-=- \xb0\xd4\xc0\xd3 \xc3\xca\xb1\xe2\xc8\xad : Function \xbb\xfd\xbc\xba \xbc\xba\xb0\xf8 -=-=-";
const std::string GAME_READY = "-=-=- \xb0\xd4\xc0\xd3 \xc3\xca\xb1\xe2\xc8\xad \xbc\xba\xb0\xf8 -=-=-";

// A character for the World double to hand out.
class OwnCreature : public CCreature {
public:
    explicit OwnCreature(DWORD id) { m_dwID = id; }
    BOOL ChangeEquipment(WORD, BOOL) override { return 1; }
    BOOL Update(DWORD) override { return 1; }
    void RenderOverlay() override {}
    int GetType() override { return CREATURE_CHARACTER; }
    BOOL WalkTo(const Vector3*) override { return 1; }
    void SetMercenary(ICreature*) override {}
    int GetBodyType() override { return 0; }
};

using GameSceneTest = GameFixture;

}  // namespace

TEST_F(GameSceneTest, InitMakesCameraWorldGuiAndTableButFindsNoPlayerBeforeTheFirstZone) {
    g_nWorldOption = 2;
    ASSERT_NE(MakeGame(), nullptr);
    EXPECT_EQ(m_nInit, 0);
    EXPECT_FALSE(m_pGame->IsFatal());
    ASSERT_NE(g_pFakeCamera, nullptr);
    ASSERT_NE(g_pFakeWorld, nullptr);
    EXPECT_EQ(m_pGame->GetCamera(), static_cast<Camera*>(g_pFakeCamera));
    EXPECT_EQ(m_pGame->GetWorld(), static_cast<World*>(g_pFakeWorld));
    EXPECT_EQ(g_pFakeCamera->m_fFov, 55.0f);
    EXPECT_EQ(g_pFakeWorld->m_pfnListener, &OnWorldRemoval);
    EXPECT_EQ(g_pFakeWorld->m_pContext, nullptr);
    EXPECT_EQ(g_pFakeWorld->m_pScene, g_pScene);
    EXPECT_EQ(g_pFakeWorld->m_pCamera, static_cast<Camera*>(g_pFakeCamera));
    EXPECT_EQ(m_gui.m_pCamera, static_cast<IComponent*>(g_pFakeCamera));
    const std::vector<std::string> expected = {"world.listener", "world.option 2", "world.init", "gui.mode [GAME_MODE]",
                                               "gui.camera"};
    EXPECT_EQ(g_vecCalls, expected);
    g_nWorldOption = 0;

    const std::vector<std::string> log = {"== CGame Start ==", "== World Init ==", "== InitGUI ==", GUI_READY,
                                          "== InitFuncArray ==", FUNCTIONS_READY, "== Skill Init =="};
    EXPECT_EQ(m_dir.Texts(), log);
    EXPECT_EQ(m_pGame->GetPlayer(), nullptr);
    EXPECT_EQ(g_pPlayer, nullptr);

    // The members as the scene starts.
    EXPECT_EQ(m_pGame->GetCameraMode(), 1);
    EXPECT_EQ(m_pGame->GetMapID(), 0xFFFF);
    EXPECT_EQ(m_pGame->GetPlayerID(), g_dwMyID);
    EXPECT_EQ(m_pGame->IsMapLoaded(), 0);
    EXPECT_EQ(m_pGame->GetFrameCheckInterval(), 0u);
    EXPECT_EQ(m_pGame->GetPickDoor(), nullptr);
}

TEST_F(GameSceneTest, TheConstructorClearsThePicks) {
    int marker = 0;
    g_pPickCharacter = g_pPickMonster = g_pPickNPC = reinterpret_cast<ICreature*>(&marker);
    g_pPickItem = reinterpret_cast<GroundItem*>(&marker);
    g_pFuncEntity = reinterpret_cast<FuncEntity*>(&marker);
    ASSERT_NE(MakeGame(), nullptr);
    EXPECT_EQ(g_pPickCharacter, nullptr);
    EXPECT_EQ(g_pPickMonster, nullptr);
    EXPECT_EQ(g_pPickNPC, nullptr);
    EXPECT_EQ(g_pPickItem, nullptr);
    EXPECT_EQ(g_pFuncEntity, nullptr);
}

TEST_F(GameSceneTest, AnOwnCreatureAlreadyInTheWorldIsThePlayerAndItsRemovalIsForgotten) {
    OwnCreature* pOwn = new OwnCreature(g_dwMyID);
    g_pOwnCreature = pOwn;
    ASSERT_NE(MakeGame(), nullptr);
    EXPECT_EQ(m_nInit, 1);
    EXPECT_EQ(m_pGame->GetPlayer(), pOwn);
    EXPECT_EQ(g_pPlayer, pOwn);
    EXPECT_EQ(m_dir.Count(GAME_READY), 1);

    // The World tells its listener before the creature goes.
    WorldRemoval removal;
    removal.pCreature = pOwn;
    g_pFakeWorld->m_pfnListener(g_pFakeWorld->m_pContext, removal);
    EXPECT_EQ(g_pPlayer, nullptr);
    pOwn->Release();
}

TEST_F(GameSceneTest, WithoutCameraOrWorldTheSceneShowsTheErrorAndItsFirstFrameEndsTheProgram) {
    struct Case {
        const ComponentInfo* missing;
        const char* assertion;
        int camerasGone;
    };
    int nUnknown = 0;
    for (const Case& c : {Case{g_aFakeCamera, "m_pCamera", 0}, Case{g_aFakeWorld, "m_pWorld", 1}}) {
        SCOPED_TRACE(c.assertion);
        Reconnect();
        RemoveComponent(c.missing);
        g_nCamerasGone = 0;
        g_vecCalls.clear();
        ASSERT_NE(MakeGame(), nullptr);
        EXPECT_EQ(m_nInit, 0);
        EXPECT_TRUE(m_pGame->IsFatal());
        EXPECT_EQ(m_dir.Count(c.assertion, GAME_SOURCE), 1);
        EXPECT_EQ(m_dir.Count("== InitGUI =="), 0);

        // Nothing of a frame runs: no network, no keep-alive, no world.
        g_dwGameKeepAliveTime = 20000;
        EXPECT_EQ(Frame(), 0);
        EXPECT_TRUE(ServerReceives().empty());
        EXPECT_EQ(CountCalls("world.update recv=0"), 0);
        // Its table was never filled: a message still reaches the unknown-type handler.
        ServerSends(SC_ENTER_GAME);
        m_pGame->ProcessNetwork(16);
        EXPECT_EQ(m_dir.Count("0", PACKET_SOURCE), ++nUnknown);
        delete m_pGame;
        m_pGame = nullptr;
        EXPECT_EQ(g_nCamerasGone, c.camerasGone);
        AddComponent(c.missing);
        g_dwGameKeepAliveTime = 0;
    }
}

TEST_F(GameSceneTest, AFrameRunsNetworkWorldInputTargetAndCameraThenDraws) {
    ASSERT_NE(MakeGame(), nullptr);
    CGameTestAccess::SetMapLoaded(*m_pGame, 1);
    ServerSends(SC_ENTER_GAME);
    g_vecCalls.clear();
    EXPECT_EQ(Frame(), 1);
    // recv=0: the frame was handled by the network step before the World's update.
    const std::vector<std::string> expected = {"music.update 77", "world.update recv=0", "input.update", "gui.poll",
                                               "gui.update",      "camera.update",       "scene.begin",  "camera.apply",
                                               "world.render",    "gui.render",          "scene.end"};
    EXPECT_EQ(g_vecCalls, expected);
    EXPECT_EQ(m_dir.Count("0", PACKET_SOURCE), 1);
    EXPECT_TRUE(m_strNext.empty());
}

TEST_F(GameSceneTest, BeforeTheFirstZoneNothingIsDrawnAndNoEventTakenYetMessagesAreHandled) {
    ASSERT_NE(MakeGame(), nullptr);
    ServerSends(SC_CHARACTER_LIST);
    g_vecCalls.clear();
    EXPECT_EQ(Frame(), 1);
    const std::vector<std::string> expected = {"music.update 77", "world.update recv=0", "camera.update"};
    EXPECT_EQ(g_vecCalls, expected);
    EXPECT_EQ(m_dir.Count("0", PACKET_SOURCE), 1);
}

TEST_F(GameSceneTest, ASceneThatCannotBeginDrawsNothing) {
    ASSERT_NE(MakeGame(), nullptr);
    CGameTestAccess::SetMapLoaded(*m_pGame, 1);
    m_scene.m_nBegin = 0;
    g_vecCalls.clear();
    Frame();
    EXPECT_EQ(CountCalls("scene.begin"), 1);
    EXPECT_EQ(CountCalls("camera.apply"), 0);
    EXPECT_EQ(CountCalls("scene.end"), 0);
}

TEST_F(GameSceneTest, MusicUpdatesOnlyWhileMusicIsOn) {
    ASSERT_NE(MakeGame(), nullptr);
    g_bMusicOn = 0;
    Frame();
    EXPECT_EQ(CountCalls("music.update 77"), 0);
    g_bMusicOn = 1;
    Frame();
    EXPECT_EQ(CountCalls("music.update 77"), 1);
}

TEST_F(GameSceneTest, ButtonsQuitOrRestartInTheFrameOfTheirEventAndQuitWins) {
    struct Case {
        const char* button;
        DWORD p2;
        int result;
        const char* next;
        bool drawn;
    };
    const Case cases[] = {
        {"BTN_EXIT_EXIT", 0, 0, "", false},
        {"BTN_MSG_DISCONNECT_OK", 0, 0, "", false},
        {"BTN_EXIT_RESTART", 0, 1, "SelectCharacter", false},
        {"BTN_EXIT_RESTART", 1, 1, "", true},  // still held: ignored
        {"BTN_EXIT_EXIT", 1, 1, "", true},
        {"BTN_EXIT", 0, 1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " p2=" + std::to_string(c.p2));
        ASSERT_NE(MakeGame(), nullptr);
        CGameTestAccess::SetMapLoaded(*m_pGame, 1);
        m_strNext.clear();
        m_gui.Click(c.button, c.p2);
        g_vecCalls.clear();
        EXPECT_EQ(Frame(), c.result);
        EXPECT_EQ(m_strNext, c.next);
        EXPECT_EQ(CountCalls("scene.begin"), c.drawn ? 1 : 0);
        EXPECT_EQ(m_pGame->IsQuitting() != 0, c.result == 0);
        EXPECT_EQ(m_pGame->IsRestarting() != 0, !std::string(c.next).empty());
        delete m_pGame;
        m_pGame = nullptr;
    }

    ASSERT_NE(MakeGame(), nullptr);
    CGameTestAccess::SetQuitAndRestart(*m_pGame);
    m_strNext.clear();
    EXPECT_EQ(Frame(), 0);
    EXPECT_TRUE(m_strNext.empty());
}

TEST_F(GameSceneTest, TheFrameRateLevelStepsByTheMeasuredRate) {
    struct Case {
        BYTE level;
        float rate;
        BYTE newLevel;
        DWORD interval;  // 1234: left as it was
    };
    const Case cases[] = {
        {5, 10.0f, 5, 0},      // 7.5 <= F <= 22.5
        {5, 7.5f, 5, 0},
        {5, 22.5f, 5, 0},
        {5, 30.0f, 5, 2000},   // above 23.7: a rise, kept at 5
        {3, 20.0f, 4, 2000},   // above 15.7
        {5, 5.0f, 4, 3000},    // below 7.5
        {0, 4.0f, 1, 2000},    // from 0 above 3.7
        {0, 0.0f, 0, 0},
        {0, 3.0f, 0, 1234},    // above 4.5 L, not above 4 L + 3.7
        {2, 11.6f, 2, 1234},
    };
    ASSERT_NE(MakeGame(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " at " + std::to_string(c.rate));
        g_btFrameLevel = c.level;
        m_scene.m_fRate = c.rate;
        CGameTestAccess::SetFrameCheckInterval(*m_pGame, 1234);
        m_pGame->CheckFrameRate();
        EXPECT_EQ(g_btFrameLevel, c.newLevel);
        EXPECT_EQ(m_pGame->GetFrameCheckInterval(), c.interval);
        EXPECT_EQ(g_fFrameRate, c.rate);
    }
}

TEST_F(GameSceneTest, TheCheckRunsEveryFrameInTheBandAndWaitsAfterARiseOrAFall) {
    ASSERT_NE(MakeGame(), nullptr);
    for (int i = 0; i < 3; ++i) Frame(500);
    EXPECT_EQ(m_scene.m_nRateCalls, 3);

    // A rise waits for 2000 ms of frame time, a fall for 3000.
    g_btFrameLevel = 4;
    m_scene.m_fRate = 30.0f;
    Frame(500);
    EXPECT_EQ(m_scene.m_nRateCalls, 4);
    for (int i = 0; i < 3; ++i) Frame(500);
    EXPECT_EQ(m_scene.m_nRateCalls, 4);
    m_scene.m_fRate = 1.0f;
    Frame(500);
    EXPECT_EQ(m_scene.m_nRateCalls, 5);
    for (int i = 0; i < 5; ++i) Frame(500);
    EXPECT_EQ(m_scene.m_nRateCalls, 5);
    Frame(500);
    EXPECT_EQ(m_scene.m_nRateCalls, 6);
}

TEST_F(GameSceneTest, TheSkillTablePlaysItsEffectsInTheScenesWorldAndEndsWithTheScene) {
    fs::create_directories("Skill");
    std::ofstream("Skill/Skill.dat") << "[SKILL]\n[NAME] Flame\n[WEAPON] 1\n[EFFECT] flame.fxo\n[MALE_ACTION] m.ani\n"
                                        "[FEMALE_ACTION] f.ani\n[/SKILL]\nEnd\n";
    ASSERT_NE(MakeGame(), nullptr);
    EXPECT_EQ(g_Skill.GetCount(), 1u);
    OwnCreature* pAttacker = new OwnCreature(1);
    OwnCreature* pTarget = new OwnCreature(2);
    g_Skill.Use(pAttacker, pTarget, "Flame", 0);
    EXPECT_EQ(CountCalls("world.skilleffect flame.fxo"), 1);
    delete m_pGame;
    m_pGame = nullptr;
    EXPECT_EQ(g_Skill.GetCount(), 0u);
    pAttacker->Release();
    pTarget->Release();
}

TEST_F(GameSceneTest, TheEndClosesTheConnectionDeletesTheMarkerAndReleasesWorldThenCamera) {
    ASSERT_NE(MakeGame(), nullptr);
    g_pSelectCreature = new CSelectCreature;
    g_vecCalls.clear();
    delete m_pGame;
    m_pGame = nullptr;
    EXPECT_FALSE(m_pClient->IsConnected());
    EXPECT_EQ(g_pSelectCreature, nullptr);
    const std::vector<std::string> expected = {"gui.camera null", "world.gone", "camera.gone"};
    EXPECT_EQ(g_vecCalls, expected);
    // The server sees the connection end.
    uint8_t byte;
    int n = Platform::kSocketWouldBlock;
    for (int i = 0; i < 1000 && n == Platform::kSocketWouldBlock; ++i) {
        n = Platform::ReceiveSocket(m_peer, &byte, 1);
        if (n == Platform::kSocketWouldBlock) Platform::Sleep(1);
    }
    EXPECT_EQ(n, 0);
}
