// The "World" component. Its operations are defined by theme:
//   World.cpp          the component, the zone and its ground, paths, lights, clock and weather, drawing
//   WorldCreatures.cpp the creatures, ground items, function entities and doors, and picking
//   WorldEffects.cpp   effects, missiles and magics, damage numbers, traces and the effects' drawing
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory_resource>
#include <unordered_map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "Common/ComponentRef.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/Light.h"
#include "Common/Interface/World.h"
#include "DayLight.h"
#include "EffectFile.h"
#include "PathFinder.h"
#include "WorldLog.h"
#include "WorldObjects.h"
#include "WorldPainter.h"
#include "Zone.h"

namespace world {

struct CreatureEntry {
    ICreature* pCreature = nullptr;
    int nType = 0;
    DWORD dwID = 0;
    bool bDoomed = false;               // removal asked while the World was calling it
    int nCalls = 0;                     // calls of the World into it under way
    std::vector<unsigned char> record;  // the copy its Init was given
};

struct RunningEffect {
    DWORD dwHandle = 0;
    std::string strName;
    std::shared_ptr<const EffectDesc> pDesc;  // null: unseen (a missile of an unknown effect)
    Vector3 vPosition;
    Quaternion qRotation;
    DWORD dwAge = 0;
    bool bLasting = false;  // until RemoveEffect
    int nOnType = 0;        // the creature it stays on (0 none)
    DWORD dwOnID = 0;
    bool bMissile = false;
    int nFromType = 0;
    DWORD dwFromID = 0;
    int nToType = 0;
    DWORD dwToID = 0;
    Vector3 vStart, vTarget;
    DWORD dwTravel = 0;
    std::unique_ptr<CMagic> pMagic;  // a missile's, until it arrives
};

struct DamageNumber {
    WORD wDamage;
    Vector3 vPosition;
    DWORD dwColour;
    BYTE btCritical;
    DWORD dwAge;
};

class CWorld : public World, public ObjectOwner {
public:
    CWorld();
    ~CWorld() override;

    // Binding.
    void Init(Scene* scene, Camera* camera) override;
    void SetOption(int option) override { m_nOption = option; }
    void SetRemoveListener(WorldRemoveListener listener, void* context) override {
        m_pListener = listener;
        m_pListenerContext = context;
    }

    // The zone (World.cpp).
    BOOL LoadMap(const char* name, int flag) override;
    BOOL LoadIndoorMap(const char* name) override { return LoadMap(name, 0); }
    void SetLearnPathsOnLoad(BOOL on) override { m_bLearnOnLoad = on != 0; }
    void LoadLight(const char* file) override;
    void Clear() override;
    void SetMapId(WORD id) override { m_wMapId = id; }
    void SetMapKind(BYTE kind) override { m_btMapKind = kind; }
    void AddArea(AreaRegion* region, int id) override;
    int GetArea(int x, int y, DWORD info[3]) override;
    void SetClock(BYTE hour, BYTE minute, DWORD msPerMinute) override;
    DWORD GetClock() override { return m_dwClock; }
    void SetValue(BYTE key, DWORD value) override { m_mapValue[key] = value; }
    void SetWeather(BYTE weather) override { m_btWeather = weather; }
    void SetShowNames(BOOL show) override { m_bShowNames = show; }

    // The frame (World.cpp).
    void Update(DWORD elapsed) override;
    void Render() override;

    // The ground (World.cpp).
    void SetLayer(int layer) override { m_nLayer = layer < 0 ? 0 : (layer > 255 ? 255 : layer); }
    float GetHeight(const Vector3* position) override;
    float GetStepHeight(int layer, const Vector3* position, BYTE* found, StepCell* cell) override;
    Terrain* GetTerrain() override { return &m_terrain; }
    float GetWaterHeight() override { return m_zone.WaterHeight(); }
    BOOL IsWalkable(int x, int y, int layer) override;
    BOOL CheckCollision(const Vector3& newPosition, const Vector3& oldPosition) override;
    BOOL CheckCreatureCollision(ICreature* mover, const Vector3& newPosition, const Vector3& oldPosition) override;
    int FindPath(const Vector3& from, const Vector3& goal, Vector3** points, int mounted) override;
    int GetFloorIndex(BYTE layer, float z, int mouseX, int mouseY, Vector3* groundPoint) override;

    // Creatures (WorldCreatures.cpp).
    void CreateCharacter(DWORD id, const InfoCharacter* record) override;
    void CreateMonster(WORD id, const MonsterCreateInfo* record) override;
    void CreateNpc(DWORD id, const NpcCreateInfo* record) override;
    void CreateMercenary(DWORD ownerId, const MercenaryCreateInfo* record) override;
    ICreature* FindCharacter(DWORD id) override { return Find(CREATURE_CHARACTER, id); }
    ICreature* FindMonster(WORD id) override { return Find(CREATURE_MONSTER, id); }
    ICreature* FindNpc(DWORD id) override { return Find(CREATURE_NPC, id); }
    ICreature* FindMercenary(DWORD ownerId) override { return Find(CREATURE_MERCENARY, ownerId); }
    ICreature* GetFirstCharacter() override;
    ICreature* GetNextCharacter() override;
    ICreature* GetNpc(int index) override;
    void RemoveCharacter(DWORD id) override { Remove(CREATURE_CHARACTER, id); }
    void RemoveMonster(WORD id) override { Remove(CREATURE_MONSTER, id); }
    void RemoveNpc(DWORD id) override { Remove(CREATURE_NPC, id); }
    void RemoveMercenary(DWORD ownerId) override { Remove(CREATURE_MERCENARY, ownerId); }
    void DeleteCreature(int kind, DWORD id) override { Remove(kind, kind == CREATURE_MONSTER ? (id & 0xFFFF) : id); }
    void SetEquipment(DWORD id, WORD type, BOOL on) override;
    ICreature* PickCharacter(const Vector3& player, const Vector3& origin, const Vector3& direction) override {
        return Pick(CREATURE_CHARACTER, origin, direction);
    }
    ICreature* PickMonster(const Vector3& player, const Vector3& origin, const Vector3& direction) override {
        return Pick(CREATURE_MONSTER, origin, direction);
    }
    ICreature* PickNpc(const Vector3& player, const Vector3& origin, const Vector3& direction) override {
        return Pick(CREATURE_NPC, origin, direction);
    }
    int GetCreatureCount() override;

    // Ground items, function entities and doors (WorldCreatures.cpp).
    void AddGroundItem(DWORD id, WORD type, int x, int y, int z, WORD value) override;
    GroundItem* FindGroundItem(DWORD id) override;
    GroundItem* FindNearestGroundItem(const Vector3* position) override;
    GroundItem* PickGroundItem(const Vector3& player, const Vector3& origin, const Vector3& direction) override;
    void RemoveGroundItem(DWORD id) override;
    FuncEntity* FindFuncEntity(DWORD id) override;
    FuncEntity* PickFuncEntity(const Vector3& player, const Vector3& origin, const Vector3& direction) override;
    Door* PickDoor(const Vector3& player, const Vector3& origin, const Vector3& direction) override;

    // Effects (WorldEffects.cpp).
    Effect* CreateEffect(const char* name) override;
    void ReleaseEffect(Effect* effect, const char* name) override { m_mapMarker.erase(effect); }
    DWORD SpawnEffect(const char* file, const Vector3& position, const Quaternion& rotation, int flag) override;
    void RemoveEffect(DWORD handle) override;
    int PlayEffect(const char* name, ICreature* from, ICreature* to, int flag) override;
    void PlayEffectAt(const char* name, const Vector3& position) override {
        SpawnEffect(name, position, Quaternion::Identity(), 0);
    }
    void PlaySkillEffect(const char* name, ICreature* attacker, ICreature* target) override {
        PlayEffect(name, attacker, target, 0);
    }
    void ShowDamage(WORD damage, const Vector3& position, DWORD colour, BYTE critical) override;
    Light* CreateLight(int type) override;
    TraceEffect* GetTraceEffect() override { return &m_traceEffect; }
    ItemInfoMgr* GetItemInfoMgr() override;

    // Probes.
    int CountEffects(const char* name) override;
    int GetEffectStarts(const char* name) override;
    WORD GetLastDamage() override { return m_wLastDamage; }
    WORD GetMapId() override { return m_wMapId; }
    BYTE GetMapKind() override { return m_btMapKind; }
    BYTE GetWeather() override { return m_btWeather; }
    DWORD GetValue(BYTE key) override;
    DWORD GetAmbientColour() override { return m_lightApplied.dwAmbient; }
    DWORD GetSunColour() override { return m_lightApplied.dwSun; }
    WorldDrawCounts GetDrawCounts() override { return m_painter.Counts(); }
    int GetLogCount() override { return m_log.Count(); }
    const char* GetLastLog() override { return m_log.Last().c_str(); }

    // ObjectOwner.
    void ProjectShadowAt(const Vector3& position) override;
    bool DrawEffect(const EffectDesc& desc, DWORD time, const Matrix4& world, uint32_t seed, uint32_t tint) override;

private:
    struct Area {
        std::unique_ptr<AreaRegion> pRegion;
        int nId;
    };

    // The zone (World.cpp).
    bool ReadZone(const std::string& name);
    void ReloadPlaces();
    void RemoveZoneThings();
    // The cell of a coordinate; false (and logged, once per zone) off the grid.
    bool CellOf(const Vector3& p, int* x, int* y, const char* what);
    // GetHeight's answer, inlined into the walker's step.
    float HeightAt(const Vector3* position);
    bool OnGrid(int x, int y, const char* what);
    bool OutdoorZone() const { return m_btMapKind < 2; }
    uint32_t SkyColour() const;
    float ViewDistance() const;
    void UpdateClock(DWORD elapsed);
    void ApplyLights();
    void DrawWeather();
    void DrawPlaces();

    // Creatures (WorldCreatures.cpp).
    std::vector<uint64_t> Snapshot() const;
    CreatureEntry* Entry(uint64_t serial);
    uint64_t Serial(int type, DWORD id) const;
    ICreature* Find(int type, DWORD id);
    template <class F>
    auto Call(uint64_t serial, F f) -> decltype(f(static_cast<ICreature*>(nullptr)));
    template <class F>
    auto CallEntry(CreatureEntry* entry, F f) -> decltype(f(static_cast<ICreature*>(nullptr)));
    template <class F>
    void CallLiving(uint64_t serial, F f);
    using Walk = std::vector<std::pair<uint64_t, CreatureEntry*>>;
    // The creatures there are now into walk; the count of removals so far, which the walk goes by.
    uint64_t TakeWalk(Walk& walk) const;
    // What a frame's pass reads of a creature, by its bytes, fetched ahead of the creature's turn: the
    // base creature's first 208 bytes, and a character's own from byte 456 to its body models (to byte
    // 744); the lines between hold what frames leave alone. The overlay reads the character's shadow,
    // helper and chat clock (bytes 456 to 528) and its labels (bytes 752 to 904) instead of its models.
    // A creature starts on any 16 bytes: each span's last byte is fetched too.
    static constexpr int BODY_HOT[] = {0, 64, 128, 207, 456, 520, 584, 648, 712, 743};
    static constexpr int OVERLAY_HOT[] = {0, 64, 128, 207, 456, 520, 527, 752, 816, 880, 903};
    template <const auto& HOT, class F>
    void WalkLiving(const Walk& walk, uint64_t erased, F f);
    void UpdateCreatures(DWORD elapsed);
    void RenderCreatures();
    void MakeCreature(int type, DWORD id, const void* record, size_t size);
    void PlaceMercenaries(DWORD ownerId);
    void PlaceNpcs();
    void Remove(int type, DWORD id);
    void RemoveEntry(uint64_t serial);
    void Unindex(const CreatureEntry& entry, uint64_t serial);
    void RemoveAllCreatures();
    ICreature* NextCharacterFrom(std::map<DWORD, uint64_t>::const_iterator it);
    ICreature* Pick(int type, const Vector3& origin, const Vector3& direction);
    void Notify(const WorldRemoval& removal);
    void RemoveGroundItems();
    void RemoveMapObjects();
    void MakeMapObjects();
    Vector3 CellCentre(int x, int y, int layer) const;
    std::string ItemName(WORD type);

    // Effects (WorldEffects.cpp).
    std::shared_ptr<const EffectDesc> FindEffectDesc(const char* name);
    DWORD Start(RunningEffect effect);
    void UpdateEffects(DWORD elapsed);
    void ArriveMissile(RunningEffect& effect);
    void BeginMagic(RunningEffect& effect, ICreature* caster, ICreature* target);
    void EndMagic(RunningEffect& effect);
    void ClearEffects();
    void RenderEffects();
    Matrix4 Facing(float size, const Vector3& at) const;
    void DrawSquare(const std::string& picture, const Matrix4& world, uint32_t colour, int* counter);
    void RenderTexts();

    Scene* m_pScene = nullptr;    // borrowed
    Camera* m_pCamera = nullptr;  // borrowed
    int m_nOption = 0;
    WorldRemoveListener m_pListener = nullptr;
    void* m_pListenerContext = nullptr;
    WorldLog m_log;
    WorldPainter m_painter{&m_log};
    bool m_bUpdating = false, m_bRendering = false;

    Zone m_zone;
    std::string m_strZoneName;  // "" while no zone is loaded
    PathFinder m_pathFinder;
    bool m_bLearnOnLoad = true;
    CTerrain m_terrain{this};
    int m_nLayer = 0;
    WORD m_wMapId = 0;
    BYTE m_btMapKind = 0;
    std::vector<Area> m_areas;
    std::map<BYTE, DWORD> m_mapValue;
    BYTE m_btWeather = 0;
    DWORD m_dwWeatherTime = 0;
    BOOL m_bShowNames = 0;

    // Light and clock.
    DayLight m_dayLight;
    LightState m_lightApplied{};
    DWORD m_dwClock = 12 * 60;
    DWORD m_dwMsPerMinute = 0;
    DWORD m_dwClockRest = 0;
    ComponentRef<Light> m_pSun;
    ComponentRef<Light> m_apLamp[2];
    std::vector<std::pair<float, const ZoneLamp*>> m_vecNearLamps;  // ApplyLights' own, kept between frames
    std::vector<ComponentRef<Light>> m_vecLights;  // CreateLight's

    // The entries lie together in the pool's blocks, not each among its creature's own allocations:
    // every walk of a frame reads each entry, a crowd's walks wait on memory.
    std::pmr::unsynchronized_pool_resource m_entryPool;
    std::pmr::map<uint64_t, CreatureEntry> m_mapCreature{&m_entryPool};
    std::unordered_map<uint64_t, CreatureEntry*> m_entryOf;  // the same entries, found in one step by serial
    // The same entries again in serial order, walked every frame without the map's nodes; and how many
    // entries were ever erased, so that a walk's pointers are known to hold while that count stays.
    Walk m_vecOrder, m_vecUpdateWalk, m_vecRenderWalk;
    uint64_t m_qwErased = 0;
    std::map<DWORD, uint64_t> m_index[CREATURE_MERCENARY + 1];
    uint64_t m_lastSerial = 0;
    bool m_bCharacterCursor = false;
    DWORD m_dwCharacterCursor = 0;

    std::map<DWORD, std::unique_ptr<CGroundItem>> m_mapItem;
    std::map<DWORD, std::unique_ptr<CFuncEntity>> m_mapEntity;
    std::vector<std::unique_ptr<CDoor>> m_vecDoor;

    EffectIndex m_effectIndex;
    bool m_bEffectIndexRead = false;
    std::map<std::string, std::shared_ptr<const EffectDesc>> m_mapEffectDesc;  // null: unknown
    std::map<Effect*, std::unique_ptr<CEffect>> m_mapMarker;
    std::list<RunningEffect> m_lstEffect;
    std::list<std::unique_ptr<CMagic>> m_lstHeldMagic;  // finished, still held by a creature
    std::list<DamageNumber> m_lstDamage;
    std::map<std::string, int> m_mapEffectStarts;
    DWORD m_dwLastHandle = 0;
    WORD m_wLastDamage = 0;
    CTraceEffect m_traceEffect;
    ComponentRef<ItemInfoMgr> m_pItemInfoMgr;
};

// The World's loops call creatures through these, so that a removal asked while a call is under way
// waits for its return.
template <class F>
auto CWorld::Call(uint64_t serial, F f) -> decltype(f(static_cast<ICreature*>(nullptr))) {
    return CallEntry(Entry(serial), f);
}

// A map's entries stay where they are, and a busy entry is never erased: the pointer holds through the call.
template <class F>
auto CWorld::CallEntry(CreatureEntry* entry, F f) -> decltype(f(static_cast<ICreature*>(nullptr))) {
    ++entry->nCalls;
    auto result = f(entry->pCreature);
    --entry->nCalls;
    return result;
}

// Calls f with each entry of the walk that is still there and not doomed, then removes one that became
// doomed. Creatures made meanwhile wait for the next walk; once any entry has gone since the walk was
// taken, each is found again by its serial. A crowd's walk waits on memory more than it computes: the
// entries and creatures a few steps ahead are fetched while the current one runs (the creature two
// ahead, so that its lines have arrived when its turn comes; its entry, read for that, two before):
// the creature's bytes at each of HOT.
template <const auto& HOT, class F>
void CWorld::WalkLiving(const Walk& walk, uint64_t erased, F f) {
    constexpr size_t AHEAD = 4, CREATURE_AHEAD = 2;
    const size_t count = walk.size();
    for (size_t i = 0; i < count; ++i) {
        const auto [serial, known] = walk[i];
        const bool held = m_qwErased == erased;
        if (held) {
            if (i + AHEAD < count) __builtin_prefetch(walk[i + AHEAD].second);
            if (i + CREATURE_AHEAD < count) {
                const char* next = reinterpret_cast<const char*>(walk[i + CREATURE_AHEAD].second->pCreature);
#pragma GCC unroll 16
                for (const int at : HOT) __builtin_prefetch(next + at);
            }
        }
        CreatureEntry* entry = held ? known : Entry(serial);
        if (!entry || entry->bDoomed) continue;
        f(entry);
        if (entry->bDoomed && entry->nCalls == 0) RemoveEntry(serial);
    }
}

template <class F>
void CWorld::CallLiving(uint64_t serial, F f) {
    CreatureEntry* entry = Entry(serial);
    if (!entry || entry->bDoomed) return;
    CallEntry(entry, [&](ICreature* creature) {
        f(creature);
        return 0;
    });
    if (entry->bDoomed && entry->nCalls == 0) RemoveEntry(serial);
}

}  // namespace world
