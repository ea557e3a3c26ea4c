// The game scene's life cycle and frame: what Init makes and logs, the fixed order of a frame, quit
// and restart, drawing before and after a zone, the frame-rate level, and what the scene's end gives back.
#include "GameTestSupport.h"

#include "data/Skill.h"
#include "support/StandInCreature.h"

using namespace game_test;

namespace {

// -=-=- 게임 초기화 : GUI 생성 성공 -=-=- / Function / 성공
const std::string GUI_READY =
    "-=-=- \xb0\xd4\xc0\xd3 \xc3\xca\xb1\xe2\xc8\xad : GUI \xbb\xfd\xbc\xba \xbc\xba\xb0\xf8 -=-=-";
const std::string FUNCTIONS_READY =
    "-=-=- \xb0\xd4\xc0\xd3 \xc3\xca\xb1\xe2\xc8\xad : Function \xbb\xfd\xbc\xba \xbc\xba\xb0\xf8 -=-=-";
// Logged only when Init has found the player's own creature; with no creature in the world the log
// ends at "== Skill Init ==" instead.
const std::string GAME_READY = "-=-=- \xb0\xd4\xc0\xd3 \xc3\xca\xb1\xe2\xc8\xad \xbc\xba\xb0\xf8 -=-=-";

// A character for the World double to hand out.
using OwnCreature = support::StandInCreature;

// A GUI that keeps the camera it is given.
class CameraKeepingGui : public support::PlayerGui {
public:
    // The base is still called, because the override itself logs nothing and the test expects the
    // "SetCamera(ptr)" line in the log.
    void SetCamera(IComponent* camera) override {
        PlayerGui::SetCamera(camera);
        m_pCamera = camera;
    }
    // The log shows a pointer only as "ptr", so this copy is what lets the test check which camera
    // was handed over. It is not owned here.
    IComponent* m_pCamera = nullptr;
};

using GameSceneTest = GameFixture;

}  // namespace

// An Init result of 0 has two meanings: no player yet, as here, where the scene goes on, or a
// missing part, where IsFatal() is set as well. A caller has to ask both.
TEST_F(GameSceneTest, InitMakesCameraWorldGuiAndTableButFindsNoPlayerBeforeTheFirstZone) {
    CameraKeepingGui gui;
    g_pGUI = &gui;
    g_nWorldOption = 2;
    ASSERT_NE(MakeGame(), nullptr);
    EXPECT_EQ(m_nInit, 0);
    EXPECT_FALSE(Game()->IsFatal());
    ASSERT_NE(g_pFakeCamera, nullptr);
    ASSERT_NE(g_pFakeWorld, nullptr);
    // The fake is cast to the type the getter returns, so that both sides are compared as the same
    // base pointer.
    EXPECT_EQ(Game()->GetCamera(), static_cast<Camera*>(g_pFakeCamera));
    EXPECT_EQ(Game()->GetWorld(), static_cast<World*>(g_pFakeWorld));
    EXPECT_EQ(g_pFakeWorld->m_pfnListener, &OnWorldRemoval);
    EXPECT_EQ(g_pFakeWorld->m_pContext, nullptr);
    EXPECT_EQ(g_pFakeWorld->m_pScene, g_pScene);
    EXPECT_EQ(g_pFakeWorld->m_pCamera, static_cast<Camera*>(g_pFakeCamera));
    EXPECT_EQ(gui.m_pCamera, static_cast<IComponent*>(g_pFakeCamera));
    // The comparison is of the whole log, so order counts: the removal listener and the option are
    // set before world.Init, and the GUI gets the camera last.
    const std::vector<std::string> expected = {"camera.SetFov(55)",    "world.SetRemoveListener(ptr,null)",
                                               "world.SetOption(2)",   "world.Init(ptr,ptr)",
                                               "SetMode([GAME_MODE])", "SetCamera(ptr)"};
    EXPECT_EQ(m_log.Lines(), expected);
    // A global outlives the test, so the option goes back to 0 for the tests that follow.
    g_nWorldOption = 0;

    const std::vector<std::string> log = {"== CGame Start ==", "== World Init ==", "== InitGUI ==", GUI_READY,
                                          "== InitFuncArray ==", FUNCTIONS_READY, "== Skill Init =="};
    EXPECT_EQ(Texts(), log);
    EXPECT_EQ(Game()->GetPlayer(), nullptr);
    EXPECT_EQ(g_pPlayer, nullptr);

    // The members as the scene starts.
    EXPECT_EQ(Game()->GetCameraMode(), 1);
    EXPECT_EQ(Game()->GetMapID(), 0xFFFF);
    EXPECT_EQ(Game()->GetPlayerID(), g_dwMyID);
    EXPECT_EQ(Game()->IsMapLoaded(), 0);
    EXPECT_EQ(Game()->GetFrameCheckInterval(), 0u);
    EXPECT_EQ(Game()->GetPickDoor(), nullptr);
    EndGame();  // before its GUI goes
}

TEST_F(GameSceneTest, TheConstructorClearsThePicks) {
    // Only the address of the marker matters, as a value that is not null. No creature or item
    // lies behind it, so the constructor may overwrite these pointers but must not use or release
    // what they point to.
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

// The creature carries g_dwMyID and is in place before MakeGame, since Init looks for the player
// once and reports the outcome in its result: 1 when found, 0 when not.
TEST_F(GameSceneTest, AnOwnCreatureAlreadyInTheWorldIsThePlayerAndItsRemovalIsForgotten) {
    OwnCreature* pOwn = new OwnCreature(g_dwMyID);
    g_pOwnCreature = pOwn;
    ASSERT_NE(MakeGame(), nullptr);
    EXPECT_EQ(m_nInit, 1);
    EXPECT_EQ(Game()->GetPlayer(), pOwn);
    EXPECT_EQ(g_pPlayer, pOwn);
    EXPECT_EQ(Count(GAME_READY), 1);

    // The World tells its listener before the creature goes.
    WorldRemoval removal;
    removal.pCreature = pOwn;
    // The listener is called by hand with the context it was registered with, while the creature
    // is still alive. After it returns g_pPlayer has to be null, or it would dangle once the
    // creature is released below.
    g_pFakeWorld->m_pfnListener(g_pFakeWorld->m_pContext, removal);
    EXPECT_EQ(g_pPlayer, nullptr);
    pOwn->Release();
}

TEST_F(GameSceneTest, WithoutCameraOrWorldTheSceneShowsTheErrorAndItsFirstFrameEndsTheProgram) {
    struct Case {
        const ComponentInfo* missing;
        const char* assertion;
        // The camera is made before the world. If the camera is missing there is none to destroy
        // (0); if the world is missing, the camera already made must still be released when the
        // scene ends (1).
        int camerasGone;
    };
    // The recorded "0" lines add up over both rounds, so the expected count is 1 after the first
    // case and 2 after the second.
    int nUnknown = 0;
    for (const Case& c : {Case{g_aFakeCamera, "m_pCamera", 0}, Case{g_aFakeWorld, "m_pWorld", 1}}) {
        SCOPED_TRACE(c.assertion);
        // Ending a scene closes its connection, so each round needs a new one before it makes a
        // game.
        ASSERT_TRUE(m_server->Reconnect());
        RemoveComponent(c.missing);
        m_log.Clear();
        ASSERT_NE(MakeGame(), nullptr);
        EXPECT_EQ(m_nInit, 0);
        EXPECT_TRUE(Game()->IsFatal());
        EXPECT_EQ(Count(c.assertion, GAME_SOURCE), 1);
        EXPECT_EQ(Count("== InitGUI =="), 0);

        // Nothing of a frame runs: no network, no keep-alive, no world.
        g_dwGameKeepAliveTime = 20000;
        EXPECT_EQ(Frame(), 0);
        EXPECT_TRUE(m_server->Received().empty());
        EXPECT_EQ(m_log.Count("world.Update(16)"), 0);
        // Its table was never filled: a message still reaches the unknown-type handler.
        ServerSends(SC_ENTER_GAME);
        // Called directly, because a fatal scene's frame returns 0 before it gets to its network
        // step.
        Game()->ProcessNetwork(16);
        EXPECT_EQ(Count("0", PACKET_SOURCE), ++nUnknown);
        EndGame();
        EXPECT_EQ(m_log.Count("camera.~Camera()"), c.camerasGone);
        // Put back before the next round, so that each case lacks exactly one component.
        AddComponent(c.missing);
        g_dwGameKeepAliveTime = 0;
    }
}

TEST_F(GameSceneTest, AFrameRunsNetworkWorldInputTargetAndCameraThenDraws) {
    ASSERT_NE(MakeGame(), nullptr);
    // Stands in for the first zone's arrival. Without it the frame leaves out input, GUI and
    // drawing and only updates music, world and camera.
    CGameTestAccess::SetMapLoaded(*Game(), 1);
    ServerSends(SC_ENTER_GAME);
    m_log.Clear();
    EXPECT_EQ(Frame(), 1);
    // The frame was handled by the network step before the World's update (nothing left received).
    // The input step: the camera by mouse and its listener, the event, the keys, the GUI; without a player
    // the mouse step and the target tick do nothing.
    const std::vector<std::string> expected = {
        "music.Update(16,77)", "world.Update(16)", "input.Update()",
        "camera.ResetMinDistance()",
        "camera.Zoom(0)",
        "sound.SetListener({0,0,0},{0,0,0})", "PollEvent(ptr,ptr,ptr,ptr)",
        "HasKeyboardFocus()",
        "Update(16)", "camera.Update(16)", "scene.BeginScene()", "camera.Apply()",
        "world.Render()", "Render()", "scene.EndScene()"};
    EXPECT_EQ(m_log.Lines(), expected);
    EXPECT_EQ(g_pFakeWorld->m_vecRecvAtUpdate, std::vector<int>{0});
    EXPECT_EQ(Count("0", PACKET_SOURCE), 1);
    EXPECT_TRUE(m_strNext.empty());
}

TEST_F(GameSceneTest, BeforeTheFirstZoneNothingIsDrawnAndNoEventTakenYetMessagesAreHandled) {
    ASSERT_NE(MakeGame(), nullptr);
    ServerSends(SC_CHARACTER_LIST);
    m_log.Clear();
    EXPECT_EQ(Frame(), 1);
    const std::vector<std::string> expected = {"music.Update(16,77)",
                                               "world.Update(16)", "camera.Update(16)"};
    EXPECT_EQ(m_log.Lines(), expected);
    EXPECT_EQ(g_pFakeWorld->m_vecRecvAtUpdate, std::vector<int>{0});
    EXPECT_EQ(Count("0", PACKET_SOURCE), 1);
}

TEST_F(GameSceneTest, ASceneThatCannotBeginDrawsNothing) {
    ASSERT_NE(MakeGame(), nullptr);
    CGameTestAccess::SetMapLoaded(*Game(), 1);
    // EndScene belongs to a BeginScene that succeeded, so a refused begin has to skip the end as
    // well as the drawing between them.
    m_services->scene.Returns("BeginScene", 0);
    m_log.Clear();
    Frame();
    EXPECT_EQ(m_log.Count("scene.BeginScene()"), 1);
    EXPECT_EQ(m_log.Count("camera.Apply()"), 0);
    EXPECT_EQ(m_log.Count("scene.EndScene()"), 0);
}

TEST_F(GameSceneTest, MusicUpdatesOnlyWhileMusicIsOn) {
    ASSERT_NE(MakeGame(), nullptr);
    g_bMusicOn = 0;
    Frame();
    // The log is not cleared between the two frames: 0 after the first and 1 after the second
    // means that only the second one updated the music.
    EXPECT_EQ(m_log.Count("music.Update(16,77)"), 0);
    g_bMusicOn = 1;
    Frame();
    EXPECT_EQ(m_log.Count("music.Update(16,77)"), 1);
}

TEST_F(GameSceneTest, ButtonsQuitOrRestartInTheFrameOfTheirEventAndQuitWins) {
    struct Case {
        const char* button;
        DWORD p2;
        // A result of 0 ends the program and 1 keeps the loop running. A restart therefore also
        // returns 1, and asks for its change of scene through the next scene's name.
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
        CGameTestAccess::SetMapLoaded(*Game(), 1);
        m_strNext.clear();
        m_services->gui.Click(c.button, c.p2);
        m_log.Clear();
        EXPECT_EQ(Frame(), c.result);
        EXPECT_EQ(m_strNext, c.next);
        EXPECT_EQ(m_log.Count("scene.BeginScene()"), c.drawn ? 1 : 0);
        EXPECT_EQ(Game()->IsQuitting() != 0, c.result == 0);
        EXPECT_EQ(Game()->IsRestarting() != 0, !std::string(c.next).empty());
        EndGame();
    }

    ASSERT_NE(MakeGame(), nullptr);
    // Both flags are set together, which a single click cannot do. The frame must return 0 and
    // name no next scene.
    CGameTestAccess::SetQuitAndRestart(*Game());
    m_strNext.clear();
    EXPECT_EQ(Frame(), 0);
    EXPECT_TRUE(m_strNext.empty());
}

// Level 2 shows the gap between holding and rising: its band ends at 4.5 x 2 = 9 and a rise needs
// more than 4 x 2 + 3.7 = 11.7, so 11.6 changes neither the level nor the interval.
TEST_F(GameSceneTest, TheFrameRateLevelStepsByTheMeasuredRate) {
    struct Case {
        BYTE level;
        float rate;
        BYTE newLevel;
        // The wait set before the next check: 0 within the band, 2000 after a rise, 3000 after a
        // fall. A rise at level 5 sets the wait although the level stays.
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
        m_services->scene.Returns("GetFrameRate", c.rate);
        // No outcome of a check writes 1234, so finding it afterwards proves that the interval was
        // not touched.
        CGameTestAccess::SetFrameCheckInterval(*Game(), 1234);
        Game()->CheckFrameRate();
        EXPECT_EQ(g_btFrameLevel, c.newLevel);
        EXPECT_EQ(Game()->GetFrameCheckInterval(), c.interval);
        // The measured rate is stored in every case, even when level and interval stay as they
        // were.
        EXPECT_EQ(g_fFrameRate, c.rate);
    }
}

TEST_F(GameSceneTest, TheCheckRunsEveryFrameInTheBandAndWaitsAfterARiseOrAFall) {
    m_log.RecordQueries({"scene.GetFrameRate"});  // each check asks once
    ASSERT_NE(MakeGame(), nullptr);
    for (int i = 0; i < 3; ++i) Frame(500);
    EXPECT_EQ(m_log.Count("scene.GetFrameRate()"), 3);

    // A rise waits for 2000 ms of frame time, a fall for 3000.
    g_btFrameLevel = 4;
    // At level 4 a rise needs more than 4 x 4 + 3.7 = 19.7, so 30 lifts the level to 5 and starts
    // the 2000 ms wait.
    m_services->scene.Returns("GetFrameRate", 30.0f);
    Frame(500);
    EXPECT_EQ(m_log.Count("scene.GetFrameRate()"), 4);
    // Three frames of 500 ms make 1500, short of 2000, so no check runs. The next frame completes
    // the 2000 and checks again, this time at a rate of 1, which is a fall.
    for (int i = 0; i < 3; ++i) Frame(500);
    EXPECT_EQ(m_log.Count("scene.GetFrameRate()"), 4);
    m_services->scene.Returns("GetFrameRate", 1.0f);
    Frame(500);
    EXPECT_EQ(m_log.Count("scene.GetFrameRate()"), 5);
    // Five frames make 2500 of the 3000 ms; the sixth, below, reaches 3000 and brings the next
    // check.
    for (int i = 0; i < 5; ++i) Frame(500);
    EXPECT_EQ(m_log.Count("scene.GetFrameRate()"), 5);
    Frame(500);
    EXPECT_EQ(m_log.Count("scene.GetFrameRate()"), 6);
}

TEST_F(GameSceneTest, TheSkillTablePlaysItsEffectsInTheScenesWorldAndEndsWithTheScene) {
    // Written before MakeGame, because the table is filled during the scene's Init.
    support::WriteFile("Skill/Skill.dat", "[SKILL]\n[NAME] Flame\n[WEAPON] 1\n[EFFECT] flame.fxo\n[MALE_ACTION] m.ani\n"
                       "[FEMALE_ACTION] f.ani\n[/SKILL]\nEnd\n");
    ASSERT_NE(MakeGame(), nullptr);
    EXPECT_EQ(g_Skill.GetCount(), 1u);
    OwnCreature* pAttacker = new OwnCreature(1);
    OwnCreature* pTarget = new OwnCreature(2);
    g_Skill.Use(pAttacker, pTarget, "Flame", 0);
    EXPECT_EQ(m_log.Count("world.PlaySkillEffect(flame.fxo,ptr,ptr)"), 1);
    EndGame();
    // The table is a global that outlives the scene but plays its effects in the scene's world, so
    // it must be empty once that world is gone.
    EXPECT_EQ(g_Skill.GetCount(), 0u);
    pAttacker->Release();
    pTarget->Release();
}

TEST_F(GameSceneTest, TheEndClosesTheConnectionDeletesTheMarkerAndReleasesWorldThenCamera) {
    ASSERT_NE(MakeGame(), nullptr);
    // Ownership passes to the scene, which deletes the marker and sets the pointer to null; the
    // test must not delete it again.
    g_pSelectCreature = new CSelectCreature;
    m_log.Clear();
    EndGame();
    EXPECT_FALSE(m_pClient->IsConnected());
    EXPECT_EQ(g_pSelectCreature, nullptr);
    // The GUI lets go of the camera while it still exists, and the world, which was given the
    // camera in Init, is destroyed before it.
    const std::vector<std::string> expected = {"SetCamera(null)", "world.~World()", "camera.~Camera()"};
    EXPECT_EQ(m_log.Lines(), expected);
    // The server sees the connection end.
    EXPECT_TRUE(m_server->ClientClosed());
}
