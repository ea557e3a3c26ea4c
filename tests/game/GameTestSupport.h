// Helpers of the game-scene tests: the client fixture of tests/support with doubles of the World and the
// Camera registered under their component names (their calls go to the same log, "world." and
// "camera."), the game scene made by name, and the game's own globals back to a program's start.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Common/Component.h"
#include "creatures/Character.h"
#include "creatures/Creature.h"
#include "game/Game.h"
#include "base/Global.h"
#include "base/SceneBase.h"
#include "creatures/SelectCreature.h"
#include "net/Client.h"
#include "support/ClientFixture.h"
#include "support/ErrLog.h"
#include "support/Frames.h"
#include "support/StandInCreature.h"
#include "support/Stubs.h"

// What the game-scene tests set that no step of theirs reaches yet (zone loading is still to come).
struct CGameTestAccess {
    static void SetMapLoaded(CGame& game, int bLoaded) { game.m_bMapLoaded = bLoaded; }
    static void SetQuitAndRestart(CGame& game) { game.m_bQuit = game.m_bRestart = 1; }
    static void SetFrameCheckInterval(CGame& game, DWORD dwMs) { game.m_dwFrameCheckInterval = dwMs; }
    static Packet& MessageOf(CGame& game) { return game.m_Packet; }
    // The scene's state that the input step and the target tick read and write.
    static int& ActionLock(CGame& game) { return game.m_bActionLock; }
    static int& CameraMode(CGame& game) { return game.m_nCameraMode; }
    static float& ZoomStep(CGame& game) { return game.m_fZoom; }
    static int& PickPhase(CGame& game) { return game.m_nPickPhase; }
    static int& Picked(CGame& game) { return game.m_bPicked; }
    static int& Floor(CGame& game) { return game.m_nFloor; }
    static Door*& PickDoor(CGame& game) { return game.m_pPickDoor; }
    static WORD& MapID(CGame& game) { return game.m_wMapID; }
    static int& Attacking(CGame& game) { return game.m_bAttacking; }
    static int& ChaseStarted(CGame& game) { return game.m_bChaseStarted; }
    static int& AttackSent(CGame& game) { return game.m_bAttackSent; }
    static DWORD& AttackTime(CGame& game) { return game.m_dwAttackTime; }
    static float& AttackRange(CGame& game) { return game.m_fAttackRange; }
    static DWORD& WeaponItem(CGame& game) { return game.m_dwWeaponItem; }
    // A handler no message type reaches, on the message the scene holds.
    static void ItemRemoveList(CGame& game) { game.OnItemRemoveList(); }
    // The zone steps that the options and the mouse step call.
    static void PlayMapMusic(CGame& game) { game.PlayMapMusic(); }
    static void UpdateAreaSound(CGame& game, int nX, int nY) { game.UpdateAreaSound(nX, nY); }
    static int IsIndoor(const CGame& game) { return game.m_bIndoor; }
    static BYTE MapKindOf(const CGame& game) { return game.m_btMapKind; }
    static void SetPickDoor(CGame& game, Door* pDoor) { game.m_pPickDoor = pDoor; }
    // A screen capture at a fixed local time.
    static void CaptureAt(CGame& game, const Platform::LocalTime& time) { game.CaptureScreenAt(time); }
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

namespace game_test {

// A World that loads zones as scripted (LoadMap and LoadIndoorMap answer 1 unless told otherwise),
// hands out a marker effect, makes the own character at its cell (unless m_bMakesCharacter is off),
// keeps the areas it is given and finds them again, and answers GetHeight as scripted. Clear and a full
// load remove the character, telling the removal listener first.
class ZoneWorld : public FakeWorld {
public:
    ZoneWorld() {
        Returns("LoadMap", 1);
        Returns("LoadIndoorMap", 1);
    }
    ~ZoneWorld() override { RemoveCharacters(); }

    BOOL LoadMap(const char* name, int flag) override {
        const BOOL loaded = FakeWorld::LoadMap(name, flag);
        if (flag == 0 || name != m_strZone) ForgetZone();
        if (loaded) m_strZone = name;
        return loaded;
    }
    BOOL LoadIndoorMap(const char* name) override {
        const BOOL loaded = FakeWorld::LoadIndoorMap(name);
        ForgetZone();
        if (loaded) m_strZone = name;
        return loaded;
    }
    void Clear() override {
        FakeWorld::Clear();
        RemoveCharacters();
    }
    Effect* CreateEffect(const char* name) override {
        FakeWorld::CreateEffect(name);
        return m_bGivesEffect ? &m_effect : nullptr;
    }
    void CreateCharacter(DWORD id, const InfoCharacter* record) override {
        FakeWorld::CreateCharacter(id, record);
        m_record = *record;
        m_bWarCastleAtCreate = g_bWarCastle;
        m_dwWarGuild1AtCreate = g_dwWarGuild1;
        m_dwWarGuild2AtCreate = g_dwWarGuild2;
        if (!m_bMakesCharacter) return;
        RemoveCharacters();
        m_pCharacter = std::make_unique<support::StandInCreature>(id);
        const Vector3 position(record->nX + 0.5f, record->nY + 0.5f, 1.0f);
        m_pCharacter->SetPosition(&position);
    }
    ICreature* FindCharacter(DWORD id) override {
        FakeWorld::FindCharacter(id);
        return m_pCharacter && m_pCharacter->GetId() == id ? m_pCharacter.get() : nullptr;
    }
    void AddArea(AreaRegion* region, int id) override {
        FakeWorld::AddArea(region, id);
        m_vecAreas.emplace_back(id, std::unique_ptr<AreaRegion>(region));
    }
    int GetArea(int x, int y, DWORD info[3]) override {
        FakeWorld::GetArea(x, y, info);
        for (const auto& [id, region] : m_vecAreas)
            if (region->Contains(x, y)) {
                info[0] = static_cast<DWORD>(id);
                return id;
            }
        return 0;
    }
    Terrain* GetTerrain() override {
        FakeWorld::GetTerrain();
        return &m_terrain;
    }
    ItemInfoMgr* GetItemInfoMgr() override {
        FakeWorld::GetItemInfoMgr();
        return m_bGivesItems ? g_pItemInfoMgr : nullptr;
    }

    bool m_bGivesEffect = true;
    bool m_bMakesCharacter = true;
    bool m_bGivesItems = true;
    std::string m_strZone;  // the zone loaded, "" none
    InfoCharacter m_record{};
    BOOL m_bWarCastleAtCreate = 0;
    DWORD m_dwWarGuild1AtCreate = 0, m_dwWarGuild2AtCreate = 0;
    std::vector<std::pair<int, std::unique_ptr<AreaRegion>>> m_vecAreas;
    RecordingTerrain m_terrain{support::Calls(), "terrain."};
    StubEffect m_effect;

private:
    void ForgetZone() {
        RemoveCharacters();
        m_vecAreas.clear();
        m_strZone.clear();
    }
    void RemoveCharacters() {
        if (!m_pCharacter) return;
        WorldRemoval removal;
        removal.pCreature = m_pCharacter.get();
        if (m_pfnListener) m_pfnListener(m_pContext, removal);
        m_pCharacter.reset();
    }
    std::unique_ptr<support::StandInCreature> m_pCharacter;
};

inline ZoneWorld* g_pZoneWorld = nullptr;
inline IComponent* MakeZoneWorld() { return g_pZoneWorld = new ZoneWorld; }
inline const ComponentInfo g_aZoneWorld[] = {{"World", MakeZoneWorld}, {nullptr, nullptr}};

// The game fixture with the zone World in place of the plain one, and a game scene made; Enter hands
// the scene one SC_ENTER_WORLD through its network step.
class ZoneFixture : public GameFixture {
protected:
    struct Entry {
        WORD wMapID = 12;
        int nX = 40, nY = 50;
        BYTE btLayer = 0, btKind = 0, btWarCastle = 0;
        DWORD dwWarGuild2 = 0, dwWarGuild1 = 0;
    };

    void SetUp() override {
        GameFixture::SetUp();
        AddComponent(g_aZoneWorld);
        g_pdwMyHP = m_adwHP;
        ASSERT_NE(MakeGame(), nullptr);
        ASSERT_NE(g_pZoneWorld, nullptr);
    }
    void TearDown() override {
        GameFixture::TearDown();
        RemoveComponent(g_aZoneWorld);
        g_pZoneWorld = nullptr;
    }

    DWORD m_adwHP[2] = {0, 0};  // what the selection scene keeps for g_pdwMyHP

    static Fields EnterFields(const Entry& e) {
        return Fields()
            .Word(e.wMapID)
            .Dword(static_cast<DWORD>(e.nX))
            .Dword(static_cast<DWORD>(e.nY))
            .Byte(e.btLayer)
            .Byte(e.btKind)
            .Byte(e.btWarCastle)
            .Dword(e.dwWarGuild2)
            .Dword(e.dwWarGuild1);
    }
    // The entry handled by one network step.
    void Enter(const Entry& e) {
        const std::vector<uint8_t> frame = support::ServerFrame(SC_ENTER_WORLD, EnterFields(e));
        SendRaw(frame);
        ASSERT_TRUE(ClientReceives(static_cast<int>(frame.size())));
        Game()->ProcessNetwork(16);
    }
    void Enter(WORD wMapID, BYTE btKind) {
        Entry e;
        e.wMapID = wMapID;
        e.btKind = btKind;
        Enter(e);
    }
};

}  // namespace game_test

namespace game_test {

// Input whose keys are held by scan code (m_setKeys); everything else answers as scripted.
class KeyInput : public RecordingInput {
public:
    KeyInput() : RecordingInput(support::Calls(), "input.") {}
    BOOL IsKeyDown(int scanCode) override {
        RecordingInput::IsKeyDown(scanCode);
        return m_setKeys.count(scanCode) ? 1 : 0;
    }
    std::set<int> m_setKeys;
};

// A creature double with an id and a position, and hit points and NPC links that it hands out. Given as an
// argument it is written as its prefix without the dot ("m7.Attack(player)").
class TestCreature : public RecordingICreature {
public:
    TestCreature(const std::string& prefix, DWORD id, const Vector3& position)
        : RecordingICreature(support::Calls(), prefix) {
        Returns("GetId", id);
        Place(position);
        support::NamePointer(static_cast<ICreature*>(this), prefix.substr(0, prefix.find_last_not_of('.') + 1));
    }
    ~TestCreature() override { support::ForgetPointer(static_cast<ICreature*>(this)); }
    void Place(const Vector3& position) { Returns("GetPosition", position); }
    void GetHP(int* pHP, int* pMaxHP) override {
        RecordingICreature::GetHP(pHP, pMaxHP);
        *pHP = m_nHP;
        *pMaxHP = m_nMaxHP;
    }
    void GetNpcLink(WORD* pLink0, WORD* pLink1, BYTE* pLink2, BYTE* pLink3) override {
        RecordingICreature::GetNpcLink(pLink0, pLink1, pLink2, pLink3);
        *pLink0 = m_wLink0;
        *pLink1 = m_wLink1;
        *pLink2 = m_btLink2;
        *pLink3 = m_btLink3;
    }
    int m_nHP = 0, m_nMaxHP = 0;
    WORD m_wLink0 = 0, m_wLink1 = 0;
    BYTE m_btLink2 = 0, m_btLink3 = 0;
};

// The plain World that also finds the other characters a test puts into m_mapCharacters, has the area
// PICK_AREA on the player's cell (100, 200) alone, finds the ground item m_pNearItem nearest only to a
// search at m_vNearItemFrom, and answers one floor question.
constexpr int PICK_AREA = 9;
class PickWorld : public FakeWorld {
public:
    ICreature* FindCharacter(DWORD id) override {
        if (ICreature* pOwn = FakeWorld::FindCharacter(id)) return pOwn;
        const auto found = m_mapCharacters.find(id);
        return found == m_mapCharacters.end() ? nullptr : found->second;
    }
    int GetArea(int x, int y, DWORD info[3]) override {
        FakeWorld::GetArea(x, y, info);
        if (x != 100 || y != 200) return 0;
        info[0] = PICK_AREA;
        return PICK_AREA;
    }
    GroundItem* FindNearestGroundItem(const Vector3* position) override {
        FakeWorld::FindNearestGroundItem(position);
        const bool there = position && position->x == m_vNearItemFrom.x && position->y == m_vNearItemFrom.y &&
                           position->z == m_vNearItemFrom.z;
        return there ? m_pNearItem : nullptr;
    }
    // The floor m_nFloor under the mouse at (m_nFloorMouseX, m_nFloorMouseY) seen from the layer m_btFloorLayer
    // at the height m_fFloorZ; 0 for any other question.
    int GetFloorIndex(BYTE layer, float z, int mouseX, int mouseY, Vector3* groundPoint) override {
        FakeWorld::GetFloorIndex(layer, z, mouseX, mouseY, groundPoint);
        const bool asked = layer == m_btFloorLayer && z == m_fFloorZ && mouseX == m_nFloorMouseX &&
                           mouseY == m_nFloorMouseY;
        return asked ? m_nFloor : 0;
    }
    std::map<DWORD, ICreature*> m_mapCharacters;
    GroundItem* m_pNearItem = nullptr;
    Vector3 m_vNearItemFrom;
    int m_nFloor = 0, m_nFloorMouseX = 0, m_nFloorMouseY = 0;
    BYTE m_btFloorLayer = 0;
    float m_fFloorZ = 0.0f;
};

inline PickWorld* g_pPickWorld = nullptr;
inline IComponent* MakePickWorld() { return g_pPickWorld = new PickWorld; }
inline const ComponentInfo g_aPickWorld[] = {{"World", MakePickWorld}, {nullptr, nullptr}};

// A game scene in a loaded zone with its own creature "player." (id 1000) standing at (100.5, 200.5, 0),
// keys held by scan code, and the shared item catalogue ("items.") that the World hands out giving every
// weapon the kind 0; the call log starts empty.
class InputFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        AddComponent(g_aPickWorld);
        ResetClickGlobals();
        g_pOwnCreature = &m_player;
        ASSERT_NE(MakeGame(), nullptr);
        ASSERT_NE(g_pPickWorld, nullptr);
        CGameTestAccess::SetMapLoaded(*Game(), 1);
        g_pInput = &m_input;
        m_services->items.Returns<const ItemData*>("GetItemData", &m_weapon);
        g_pPickWorld->Returns<ItemInfoMgr*>("GetItemInfoMgr", &m_services->items);
        m_log.Clear();
    }
    void TearDown() override {
        GameFixture::TearDown();
        RemoveComponent(g_aPickWorld);
        g_pPickWorld = nullptr;
        ResetClickGlobals();
    }

    KeyInput m_input;
    TestCreature m_player{"player.", 1000, Vector3(100.5f, 200.5f, 0.0f)};
    ItemData m_weapon{};
};

}  // namespace game_test

#include "support/CreatureKinds.h"
#include "support/Stubs.h"

namespace game_test {

// A character of the World package's making, for tests with the real World: it keeps its id and record
// and stands at the middle of the record's cell. Register RecordCharacterKinds::list once the package is in.
class RecordCharacter : public StubICreature {
public:
    explicit RecordCharacter(int) { _ComponentReference(this); }
    BOOL Init(World*, DWORD id, const void* record) override {
        m_dwID = id;
        if (record) m_Info = *static_cast<const InfoCharacter*>(record);
        return 1;
    }
    DWORD GetId() override { return m_dwID; }
    const char* GetName() override { return m_Info.szName; }
    int GetType() override { return CREATURE_CHARACTER; }
    Vector3 GetPosition() override {
        return Vector3(static_cast<float>(m_Info.nX) + 0.5f, static_cast<float>(m_Info.nY) + 0.5f, 0.0f);
    }

    DWORD m_dwID = 0;
    InfoCharacter m_Info;
};
using RecordCharacterKinds = support::TestCreatureKinds<RecordCharacter>;

}  // namespace game_test

#include <functional>

namespace game_test {

// The message as the server sends it, one enciphered frame padded to whole blocks, taken into the scene's
// packet behind an earlier message of `earlier` bytes and handled by the scene's dispatch.
inline void DeliverFrame(CGame& game, WORD type, const std::vector<uint8_t>& fields,
                         uint8_t earlier = support::EARLIER_MESSAGE_BYTE) {
    support::TakeServerFrame(CGameTestAccess::MessageOf(game), type, fields, earlier);
    game.ProcessPacket();
}

// A message's fields whole, as the server writes them.
struct WholeMessage {
    WORD type;
    std::vector<uint8_t> fields;
};

// Each message cut to every shorter length, then whole, each sent as the server's frame behind an earlier
// message after prepare(): a cut that ends where its frame ends (no padding behind it) adds lines to
// readerLines(), a cut inside the padding reads zeros, and the whole message adds none.
inline void ExpectCutMessagesLogged(CGame& game, const std::vector<WholeMessage>& messages,
                                    const std::function<void()>& prepare, const std::function<int()>& readerLines) {
    for (const WholeMessage& message : messages) {
        for (size_t length = 0; length <= message.fields.size(); ++length) {
            SCOPED_TRACE(std::to_string(message.type) + " cut to " + std::to_string(length));
            prepare();
            const int before = readerLines();
            DeliverFrame(game, message.type,
                         std::vector<uint8_t>(message.fields.begin(), message.fields.begin() + length));
            if (length == message.fields.size()) {
                EXPECT_EQ(readerLines(), before);
            } else if ((2 + length) % 16 == 0) {
                EXPECT_GT(readerLines(), before);
            }
        }
    }
}

// The creatures of one kind that a World double keeps by id, as the World does: one put under an id
// held replaces the old one, and the scene's removal listener hears of each before it goes (unless
// told not to). The creatures come from new with one reference, which a removal releases.
template <class Id, class T>
class HeldCreatures {
public:
    explicit HeldCreatures(const FakeWorld& world) : m_world(world) {}
    ~HeldCreatures() {
        while (!m_creatures.empty()) Remove(m_creatures.begin()->first);
    }
    HeldCreatures(const HeldCreatures&) = delete;
    HeldCreatures& operator=(const HeldCreatures&) = delete;

    void Put(Id id, T* creature) {
        Remove(id);
        m_creatures[id] = creature;
    }
    T* Held(Id id) const {
        const auto it = m_creatures.find(id);
        return it == m_creatures.end() ? nullptr : it->second;
    }
    size_t Count() const { return m_creatures.size(); }
    void Remove(Id id) {
        const auto it = m_creatures.find(id);
        if (it == m_creatures.end()) return;
        T* creature = it->second;
        if (m_world.m_pfnListener && m_bTellsRemovals) {
            WorldRemoval removal;
            removal.pCreature = creature;
            m_world.m_pfnListener(m_world.m_pContext, removal);
        }
        m_creatures.erase(it);
        creature->Release();
    }

    bool m_bTellsRemovals = true;

private:
    const FakeWorld& m_world;
    std::map<Id, T*> m_creatures;
};

}  // namespace game_test
