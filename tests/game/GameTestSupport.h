// Helpers of the game-scene tests: a private current folder (the error log lands there), test doubles
// of the GUI, scene, input, music, World and Camera that record what the scene calls on them in one
// list, and a fixture that makes the game scene over a socket pair standing for the game server.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "net/Client.h"
#include "Common/Component.h"
#include "Common/GlobalMemory.h"
#include "creatures/Creature.h"
#include "app/ErrLog.h"
#include "game/Game.h"
#include "app/Global.h"
#include "Platform/Socket.h"
#include "Platform/System.h"
#include "app/SceneBase.h"
#include "creatures/SelectCreature.h"
#include "ServiceStubs.h"
#include "TestServer.h"

// What the game-scene tests set that no step of theirs reaches yet (zone loading is still to come).
struct CGameTestAccess {
    static void SetMapLoaded(CGame& game, int bLoaded) { game.m_bMapLoaded = bLoaded; }
    static void SetQuitAndRestart(CGame& game) { game.m_bQuit = game.m_bRestart = 1; }
    static void SetFrameCheckInterval(CGame& game, DWORD dwMs) { game.m_dwFrameCheckInterval = dwMs; }
    static Packet& MessageOf(CGame& game) { return game.m_Packet; }
};

namespace game_test {

namespace fs = std::filesystem;

inline std::string StageFolder() {
    const char* stage = std::getenv("VD_STAGE");
    return stage ? stage : VD_STAGE_DEFAULT;
}

// A fresh folder made the current one for the scope, removed with its content at the end.
class TempDir {
public:
    TempDir() : m_old(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "vd-game-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
        if (!m_path.empty()) fs::current_path(m_path);
    }
    ~TempDir() {
        std::error_code error;
        fs::current_path(m_old, error);
        if (!m_path.empty()) fs::remove_all(m_path, error);
    }
    std::string ErrLog() const {
        std::ifstream in(fs::path(m_path) / "errlog.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The texts of the log's lines (after the bracketed prefixes); with a source, only the assertion
    // lines of that source ("GameClient\\Src\\game\\GameProcessPacket").
    std::vector<std::string> Texts(const std::string& source = "") const {
        std::istringstream in(ErrLog());
        std::vector<std::string> texts;
        for (std::string line; std::getline(in, line);) {
            const size_t end = line.rfind("] ");
            if (end == std::string::npos) continue;
            if (!source.empty() && line.rfind("[" + source + "/", 0) != 0) continue;
            texts.push_back(line.substr(end + 2));
        }
        return texts;
    }
    int Count(const std::string& text, const std::string& source = "") const {
        int count = 0;
        for (const std::string& t : Texts(source)) count += t == text;
        return count;
    }

private:
    fs::path m_old;
    std::string m_path;
};

constexpr char PACKET_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
constexpr char MESSAGE_SOURCE[] = "GameClient\\Src\\net\\Packet";
constexpr char GAME_SOURCE[] = "GameClient\\Src\\game\\Game";

// What the doubles were asked to do, in order.
inline std::vector<std::string> g_vecCalls;
inline void Record(const std::string& call) { g_vecCalls.push_back(call); }
inline int CountCalls(const std::string& call) {
    int count = 0;
    for (const std::string& c : g_vecCalls) count += c == call;
    return count;
}
inline int CallIndex(const std::string& call) {
    for (size_t i = 0; i < g_vecCalls.size(); ++i)
        if (g_vecCalls[i] == call) return static_cast<int>(i);
    return -1;
}

struct GuiEvent {
    std::string name;
    int code;
    DWORD p1, p2;
};

class FakeGui : public StubUInterface {
public:
    void MessageBox(const char* text, const char* id, int kind) override {
        Record(std::string("gui.box ") + id + " " + std::to_string(kind) + " " + text);
    }
    void SetMode(const char* mode) override { Record(std::string("gui.mode ") + mode); }
    void SetCamera(IComponent* camera) override {
        m_pCamera = camera;
        Record(camera ? "gui.camera" : "gui.camera null");
    }
    BOOL PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) override {
        Record("gui.poll");
        if (m_events.empty()) return 0;
        const GuiEvent e = m_events.front();
        m_events.pop_front();
        std::snprintf(name, GUI_EVENT_NAME_SIZE, "%s", e.name.c_str());
        *code = e.code;
        *p1 = e.p1;
        *p2 = e.p2;
        return 1;
    }
    int Update(DWORD) override {
        Record("gui.update");
        return 0;
    }
    void Render() override { Record("gui.render"); }
    void Click(const std::string& button, DWORD p2 = 0) { m_events.push_back({button, GUIEVENT_BUTTON_CLICK, 0, p2}); }

    std::deque<GuiEvent> m_events;
    IComponent* m_pCamera = nullptr;
};

class FakeScene : public StubScene {
public:
    int BeginScene() override {
        Record("scene.begin");
        return m_nBegin;
    }
    void EndScene() override { Record("scene.end"); }
    float GetFrameRate() override {
        ++m_nRateCalls;
        return m_fRate;
    }
    int m_nBegin = 1;
    float m_fRate = 10.0f;  // inside the band of level 5: no change
    int m_nRateCalls = 0;
};

class FakeInput : public StubInput {
public:
    void Update() override { Record("input.update"); }
};

class FakeMediaPlayer : public StubMediaPlayer {
public:
    void Update(DWORD elapsed, DWORD clock) override { Record("music.update " + std::to_string(clock)); }
};

class FakeWorld;
class FakeCamera;
inline FakeWorld* g_pFakeWorld = nullptr;
inline FakeCamera* g_pFakeCamera = nullptr;
inline int g_nWorldsGone = 0;
inline int g_nCamerasGone = 0;
// What World::FindCharacter answers for g_dwMyID.
inline ICreature* g_pOwnCreature = nullptr;

class FakeWorld : public StubWorld {
public:
    FakeWorld() {
        _ComponentReference(this);
        g_pFakeWorld = this;
    }
    ~FakeWorld() override {
        Record("world.gone");
        ++g_nWorldsGone;
        if (g_pFakeWorld == this) g_pFakeWorld = nullptr;
    }
    void Init(Scene* scene, Camera* camera) override {
        m_pScene = scene;
        m_pCamera = camera;
        Record("world.init");
    }
    void SetOption(int option) override { Record("world.option " + std::to_string(option)); }
    void SetRemoveListener(WorldRemoveListener listener, void* context) override {
        m_pfnListener = listener;
        m_pContext = context;
        Record("world.listener");
    }
    void Update(DWORD elapsed) override {
        Record("world.update recv=" + std::to_string(g_pClient ? g_pClient->GetRecvSize() : -1));
    }
    void Render() override { Record("world.render"); }
    DWORD GetClock() override { return 77; }
    ICreature* FindCharacter(DWORD id) override { return id == g_dwMyID ? g_pOwnCreature : nullptr; }
    void PlaySkillEffect(const char* name, ICreature*, ICreature*) override {
        Record(std::string("world.skilleffect ") + name);
    }

    Scene* m_pScene = nullptr;
    Camera* m_pCamera = nullptr;
    WorldRemoveListener m_pfnListener = nullptr;
    void* m_pContext = nullptr;
};

class FakeCamera : public StubCamera {
public:
    FakeCamera() {
        _ComponentReference(this);
        g_pFakeCamera = this;
    }
    ~FakeCamera() override {
        Record("camera.gone");
        ++g_nCamerasGone;
        if (g_pFakeCamera == this) g_pFakeCamera = nullptr;
    }
    void Apply() override { Record("camera.apply"); }
    void Update(DWORD) override { Record("camera.update"); }
    void SetFov(float degrees) override { m_fFov = degrees; }
    float m_fFov = 0.0f;
};

inline IComponent* MakeFakeWorld() { return new FakeWorld; }
inline IComponent* MakeFakeCamera() { return new FakeCamera; }
inline const ComponentInfo g_aFakeWorld[] = {{"World", MakeFakeWorld}, {nullptr, nullptr}};
inline const ComponentInfo g_aFakeCamera[] = {{"Camera", MakeFakeCamera}, {nullptr, nullptr}};

// The shared state a game scene reads and writes, back to a program's start.
inline void ResetGameGlobals() {
    g_bShowDisconnect = 1;
    g_dwGameKeepAliveTime = 0;
    g_bMusicOn = 1;
    g_dwFrameCheckTime = 0;
    g_btFrameLevel = 5;
    g_fFrameRate = 0.0f;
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

// The services as doubles, the fake World and Camera registered, and the network client attached to
// one end of a socket pair whose other end (m_peer, non-blocking) is the game server.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_vecCalls.clear();
        g_nWorldsGone = g_nCamerasGone = 0;
        ResetGameGlobals();
        m_nBlocks = GlobalMemory.GetLiveBlocks();
        g_pGUI = &m_gui;
        g_pScene = &m_scene;
        g_pInput = &m_input;
        g_pMediaPlayer = &m_media;
        m_pClient = new CClient;
        ASSERT_NE(m_pClient, nullptr);
        g_pClient = m_pClient;
        AddComponent(g_aFakeWorld);
        AddComponent(g_aFakeCamera);
        Reconnect();
    }
    void TearDown() override {
        delete m_pGame;
        m_pGame = nullptr;
        RemoveComponent(g_aFakeCamera);
        RemoveComponent(g_aFakeWorld);
        if (m_peer != Platform::kNoSocket) Platform::CloseSocket(m_peer);
        delete m_pClient;
        g_pClient = nullptr;
        g_pGUI = nullptr;
        g_pScene = nullptr;
        g_pInput = nullptr;
        g_pMediaPlayer = nullptr;
        ResetGameGlobals();
        EXPECT_EQ(GlobalMemory.GetLiveBlocks(), m_nBlocks);
    }

    // The scene as the main loop makes it: by its record's name, then initialised.
    CGame* MakeGame() {
        CSceneBase* pScene = CreateScene("Game");
        m_pGame = static_cast<CGame*>(pScene);
        if (m_pGame) m_nInit = m_pGame->Init();
        return m_pGame;
    }
    int Frame(DWORD elapsed = 16) { return m_pGame->Update(elapsed, &m_strNext); }

    // One enciphered frame from the server, by the test server's own cipher.
    void ServerSends(uint16_t type, const testserver::Fields& fields = testserver::Fields()) {
        SendRaw(testserver::EncodeFrame(type, fields, testserver::PacketKey()));
    }
    void SendRaw(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(Platform::SendSocket(m_peer, bytes.data(), static_cast<int>(bytes.size())),
                  static_cast<int>(bytes.size()));
    }
    // What the client has sent so far.
    std::vector<uint8_t> ServerReceives() {
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        for (int n; (n = Platform::ReceiveSocket(m_peer, buffer, sizeof buffer)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
        return bytes;
    }
    // A new connection in place of the old one, as a later selection scene would open.
    void Reconnect() {
        Platform::SocketHandle pair[2];
        ASSERT_TRUE(Platform::CreateSocketPair(pair));
        ASSERT_TRUE(m_pClient->Attach(pair[0]));
        if (m_peer != Platform::kNoSocket) Platform::CloseSocket(m_peer);
        m_peer = pair[1];
        ASSERT_TRUE(Platform::SetSocketNonBlocking(m_peer));
    }
    // The server end goes away.
    void ServerCloses() {
        Platform::CloseSocket(m_peer);
        m_peer = Platform::kNoSocket;
    }
    // Until the client's receive buffer holds count bytes (they travel through the kernel).
    bool ClientReceives(int count) {
        for (int i = 0; i < 2000 && m_pClient->GetRecvSize() < count; ++i) {
            m_pClient->Receive();
            if (m_pClient->GetRecvSize() < count) Platform::Sleep(1);
        }
        return m_pClient->GetRecvSize() == count;
    }

    TempDir m_dir;
    FakeGui m_gui;
    FakeScene m_scene;
    FakeInput m_input;
    FakeMediaPlayer m_media;
    CClient* m_pClient = nullptr;
    Platform::SocketHandle m_peer = Platform::kNoSocket;
    CGame* m_pGame = nullptr;
    int m_nInit = -1;
    std::string m_strNext;
    size_t m_nBlocks = 0;
};

}  // namespace game_test
