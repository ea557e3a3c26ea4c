// Helpers of the game-scene tests: the client fixture of tests/support with doubles of the World and the
// Camera registered under their component names (their calls go to the same log, "world." and
// "camera."), the game scene made by name, and the game's own globals back to a program's start.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Component.h"
#include "creatures/Creature.h"
#include "game/Game.h"
#include "app/Global.h"
#include "app/SceneBase.h"
#include "creatures/SelectCreature.h"
#include "net/Client.h"
#include "support/ClientFixture.h"
#include "support/ErrLog.h"

// What the game-scene tests set that no step of theirs reaches yet (zone loading is still to come).
struct CGameTestAccess {
    static void SetMapLoaded(CGame& game, int bLoaded) { game.m_bMapLoaded = bLoaded; }
    static void SetQuitAndRestart(CGame& game) { game.m_bQuit = game.m_bRestart = 1; }
    static void SetFrameCheckInterval(CGame& game, DWORD dwMs) { game.m_dwFrameCheckInterval = dwMs; }
    static Packet& MessageOf(CGame& game) { return game.m_Packet; }
};

namespace game_test {

using support::Fields;

constexpr char PACKET_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
constexpr char MESSAGE_SOURCE[] = "GameClient\\Src\\net\\Packet";
constexpr char GAME_SOURCE[] = "GameClient\\Src\\game\\Game";

class FakeWorld;
class FakeCamera;
inline FakeWorld* g_pFakeWorld = nullptr;
inline FakeCamera* g_pFakeCamera = nullptr;
// What World::FindCharacter answers for g_dwMyID.
inline ICreature* g_pOwnCreature = nullptr;

// The World the scene makes: it keeps what Init and SetRemoveListener give it, answers the clock 77,
// finds only the own character, and notes how much the client had received when it was updated.
class FakeWorld : public RecordingWorld {
public:
    FakeWorld() : RecordingWorld(support::Calls(), "world.") {
        _ComponentReference(this);
        Returns("GetClock", 77);
        g_pFakeWorld = this;
    }
    ~FakeWorld() override {
        Log().Add("world.~World", "world.~World()");
        if (g_pFakeWorld == this) g_pFakeWorld = nullptr;
    }
    void Init(Scene* scene, Camera* camera) override {
        RecordingWorld::Init(scene, camera);
        m_pScene = scene;
        m_pCamera = camera;
    }
    void SetRemoveListener(WorldRemoveListener listener, void* context) override {
        RecordingWorld::SetRemoveListener(listener, context);
        m_pfnListener = listener;
        m_pContext = context;
    }
    void Update(DWORD elapsed) override {
        RecordingWorld::Update(elapsed);
        m_vecRecvAtUpdate.push_back(g_pClient ? g_pClient->GetRecvSize() : -1);
    }
    ICreature* FindCharacter(DWORD id) override {
        RecordingWorld::FindCharacter(id);
        return id == g_dwMyID ? g_pOwnCreature : nullptr;
    }

    Scene* m_pScene = nullptr;
    Camera* m_pCamera = nullptr;
    WorldRemoveListener m_pfnListener = nullptr;
    void* m_pContext = nullptr;
    std::vector<int> m_vecRecvAtUpdate;
};

class FakeCamera : public RecordingCamera {
public:
    FakeCamera() : RecordingCamera(support::Calls(), "camera.") {
        _ComponentReference(this);
        g_pFakeCamera = this;
    }
    ~FakeCamera() override {
        Log().Add("camera.~Camera", "camera.~Camera()");
        if (g_pFakeCamera == this) g_pFakeCamera = nullptr;
    }
};

inline IComponent* MakeFakeWorld() { return new FakeWorld; }
inline IComponent* MakeFakeCamera() { return new FakeCamera; }
inline const ComponentInfo g_aFakeWorld[] = {{"World", MakeFakeWorld}, {nullptr, nullptr}};
inline const ComponentInfo g_aFakeCamera[] = {{"Camera", MakeFakeCamera}, {nullptr, nullptr}};

// The shared state a game scene reads and writes, back to a program's start (the player's ID that of
// the tests' character).
inline void ResetGameTestGlobals() {
    ResetGameGlobals();
    g_dwMyID = 1000;
    g_pPlayer = nullptr;
    g_pHelper = nullptr;
    g_pOwnCreature = nullptr;
    g_pPickCharacter = g_pPickMonster = g_pPickNPC = nullptr;
    g_pPickItem = nullptr;
    g_pFuncEntity = nullptr;
    g_btTargetType = 0;
    g_dwTargetID = 0;
}

// The client fixture with the World and Camera doubles registered and the game's globals reset; the
// scene draws (BeginScene 1) at a frame rate inside the band of level 5 (10, no change).
class GameFixture : public support::ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        ResetGameTestGlobals();
        m_services->scene.Returns("BeginScene", 1);
        m_services->scene.Returns("GetFrameRate", 10.0f);
        AddComponent(g_aFakeWorld);
        AddComponent(g_aFakeCamera);
    }
    void TearDown() override {
        ClientFixture::TearDown();
        RemoveComponent(g_aFakeCamera);
        RemoveComponent(g_aFakeWorld);
        ResetGameTestGlobals();
    }

    // The scene as the main loop makes it: by its record's name, then initialised.
    CGame* MakeGame() { return static_cast<CGame*>(MakeScene("Game")); }
    CGame* Game() const { return static_cast<CGame*>(m_pScene); }
    // The scene deleted, as the main loop does at a switch.
    void EndGame() { UseScene(nullptr); }

    // One enciphered frame from the server.
    void ServerSends(uint16_t type, const Fields& fields = Fields()) { ASSERT_TRUE(m_server->Send(type, fields)); }
    void SendRaw(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(m_server->SendRaw(bytes)); }
    // Until the client's receive buffer holds exactly count bytes.
    bool ClientReceives(int count) { return m_server->ClientHas(count) && m_pClient->GetRecvSize() == count; }

    // The texts of the error log's lines; with a source, only its assertion lines.
    std::vector<std::string> Texts(const std::string& source = "") const {
        return support::LogTexts(m_folder->ErrLog(), source);
    }
    int Count(const std::string& text, const std::string& source = "") const {
        return support::CountLogText(m_folder->ErrLog(), text, source);
    }
};

}  // namespace game_test
