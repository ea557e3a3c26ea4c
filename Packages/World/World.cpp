// The world: the zone's ground and objects, the creatures it makes by name and owns, and its effects.
#include "Common/Interface/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include "Common/ComponentRef.h"
#include "Common/GlobalMemory.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/Scene.h"
#include "Platform/Files.h"
#include "Platform/Render.h"
#include "WorldMap.h"
#include "WorldObjects.h"

namespace world {
namespace {

constexpr char MAP_FOLDER[] = "Map/";
constexpr char MAP_EXTENSION[] = ".map";
// The marker effect loops over two seconds.
constexpr DWORD MARKER_FRAMES = 2 * EFFECT_FRAMES_PER_SECOND;
constexpr DWORD ONE_SHOT_MS = 1000;
constexpr DWORD DAMAGE_MS = 1000;
constexpr DWORD SPEECH_MS = 4000;
constexpr float MISSILE_SPEED = 15.0f;  // units per second
constexpr DWORD MISSILE_MIN_MS = 100;
constexpr float ITEM_PICK_RADIUS = 0.6f;
constexpr float OBJECT_PICK_RADIUS = 0.8f;
constexpr DWORD LABEL_COLOUR = 0xFFFFFFFF;

// Kinds of creature the World makes, by CREATURE_ type.
const char* CreatureKindName(int type) {
    switch (type) {
    case CREATURE_CHARACTER: return "Character";
    case CREATURE_MONSTER: return "Monster";
    case CREATURE_NPC: return "NPC";
    case CREATURE_MERCENARY: return "Mercenary";
    default: return nullptr;
    }
}

// Whether the ray passes within radius of the point (in front of its origin).
bool RayHitsSphere(const Vector3& origin, const Vector3& direction, const Vector3& centre, float radius) {
    const Vector3 d = direction.Normalized();
    if (d == Vector3()) return false;
    const Vector3 toCentre = centre - origin;
    const float along = toCentre.Dot(d);
    if (along < -radius) return false;
    return (toCentre - d * along).LengthSq() <= radius * radius;
}

struct CreatureEntry {
    ICreature* pCreature = nullptr;
    int nType = 0;
    DWORD dwID = 0;
    bool bDoomed = false;                // removal asked while the World was calling it
    std::vector<unsigned char> record;  // the copy its Init was given
};

struct RunningEffect {
    DWORD dwHandle = 0;
    std::string strName;
    Vector3 vPosition;
    Quaternion qRotation;
    DWORD dwAge = 0;
    bool bLasting = false;  // until RemoveEffect
    bool bMissile = false;
    int nFromType = 0;
    DWORD dwFromID = 0;
    int nToType = 0;
    DWORD dwToID = 0;
    Vector3 vTarget;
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

class CWorld : public World, public MarkPainter {
public:
    CWorld() { _ComponentReference(this); }

    ~CWorld() override {
        RemoveAllCreatures();
        RemoveGroundItems();
        RemoveMapObjects();
        ClearEffects();
        m_mapMarker.clear();
        m_areas.clear();
    }

    // Binding.
    void Init(Scene* scene, Camera* camera) override {
        m_pScene = scene;
        m_pCamera = camera;
    }
    void SetOption(int option) override { m_nOption = option; }
    void SetRemoveListener(WorldRemoveListener listener, void* context) override {
        m_pListener = listener;
        m_pListenerContext = context;
    }

    // The zone.
    BOOL LoadMap(const char* name, int flag) override {
        if (flag == 1) {
            RemoveMapObjects();
            MakeMapObjects();
            return 1;
        }
        RemoveAllCreatures();
        RemoveGroundItems();
        RemoveMapObjects();
        ClearEffects();
        m_lstDamage.clear();
        m_traceEffect.Clear();
        m_areas.clear();
        m_terrain.SetEnabled(1);
        m_map.Reset();
        if (!name || !*name) return 0;
        std::string text;
        const std::string path = std::string(MAP_FOLDER) + name + MAP_EXTENSION;
        if (!Platform::FileExists(path)) return 1;  // a zone without a map file is flat
        if (!Platform::ReadWholeFile(path, &text) || !m_map.Parse(text)) return 0;
        MakeMapObjects();
        return 1;
    }
    BOOL LoadIndoorMap(const char* name) override { return LoadMap(name, 0); }
    void LoadLight(const char* file) override { m_strLight = file ? file : ""; }
    void Clear() override {
        RemoveAllCreatures();
        RemoveGroundItems();
        ClearEffects();
        m_lstDamage.clear();
    }
    void SetMapId(WORD id) override { m_wMapId = id; }
    void SetMapKind(BYTE kind) override { m_btMapKind = kind; }
    void AddArea(AreaRegion* region, int id) override {
        if (region) m_areas.push_back({std::unique_ptr<AreaRegion>(region), id});
    }
    int GetArea(int x, int y, DWORD info[3]) override {
        for (const Area& area : m_areas) {
            if (area.nId != 0 && area.pRegion->Contains(x, y)) {
                if (info) {
                    info[0] = static_cast<DWORD>(area.nId);
                    info[1] = info[2] = 0;
                }
                return area.nId;
            }
        }
        return 0;
    }
    void SetClock(BYTE a, BYTE b, DWORD value) override { m_dwClock = value; }
    DWORD GetClock() override { return m_dwClock; }
    void SetValue(BYTE key, DWORD value) override { m_mapValue[key] = value; }
    void SetWeather(BYTE weather) override { m_btWeather = weather; }
    void SetShowNames(BOOL show) override { m_bShowNames = show; }

    // The frame.
    void Update(DWORD elapsed) override {
        for (uint64_t serial : Snapshot()) {
            CreatureEntry* entry = Entry(serial);
            if (!entry || entry->bDoomed) continue;
            const BOOL alive = Call(serial, [&](ICreature* creature) { return creature->Update(elapsed); });
            if (!alive && (entry->nType == CREATURE_MONSTER || entry->nType == CREATURE_MERCENARY)) entry->bDoomed = true;
            if (entry->bDoomed) RemoveEntry(serial);
        }
        UpdateEffects(elapsed);
    }

    void Render() override {
        RenderGroundItems();
        for (const RunningEffect& effect : m_lstEffect) {
            Vector3 position = effect.vPosition;
            if (effect.bMissile && effect.dwTravel)
                position = position + (effect.vTarget - position) * (static_cast<float>(effect.dwAge) / static_cast<float>(effect.dwTravel));
            DrawMark(Matrix4::World(position, effect.qRotation), 0.5f, 0xFFFFD060);
        }
        const std::vector<uint64_t> order = Snapshot();
        for (uint64_t serial : order) CallLiving(serial, [](ICreature* creature) { creature->Render(); });
        for (uint64_t serial : order) CallLiving(serial, [](ICreature* creature) { creature->RenderOverlay(); });
        RenderTexts();
    }

    // The ground.
    void SetLayer(int layer) override { m_nLayer = layer; }
    float GetHeight(const Vector3* position) override {
        m_terrain.SetFoundLayer(static_cast<BYTE>(m_nLayer));
        return position ? m_map.GetHeight(position->x, position->y) : 0.0f;
    }
    Terrain* GetTerrain() override { return &m_terrain; }
    float GetWaterHeight() override { return m_map.GetWaterHeight(); }
    BOOL IsWalkable(int x, int y, int layer) override { return m_map.IsWalkable(x, y) ? 1 : 0; }
    BOOL CheckCollision(const Vector3& newPosition, const Vector3& oldPosition) override {
        return m_map.IsWalkable(Cell(newPosition.x), Cell(newPosition.y)) ? 0 : 1;
    }
    BOOL CheckCreatureCollision(ICreature* mover, const Vector3& newPosition, const Vector3& oldPosition) override {
        return 0;
    }
    int FindPath(const Vector3& from, const Vector3& goal, Vector3** points, int mounted) override {
        if (!points) return 0;
        *points = nullptr;
        if (!m_map.IsWalkable(Cell(goal.x), Cell(goal.y))) return 0;
        void* block = GlobalMemory.Alloc(sizeof(Vector3));
        if (!block) return 0;
        *points = new (block) Vector3(goal);
        return 1;
    }
    int GetFloorIndex(BYTE layer, float z, int mouseX, int mouseY, Vector3* groundPoint) override {
        if (!m_pScene) return 0;
        Vector3 origin, direction;
        m_pScene->GetPickRay(mouseX, mouseY, &origin, &direction);
        if (!(direction.z < -1.0e-6f)) return 0;
        const float t = (z - origin.z) / direction.z;
        if (!(t >= 0.0f)) return 0;
        Vector3 point = origin + direction * t;
        point.z = m_map.GetHeight(point.x, point.y);
        if (groundPoint) *groundPoint = point;
        return layer + 1;
    }

    // Creatures.
    void CreateCharacter(DWORD id, const InfoCharacter* record) override {
        MakeCreature(CREATURE_CHARACTER, id, record, sizeof *record);
    }
    void CreateMonster(WORD id, const MonsterCreateInfo* record) override {
        MakeCreature(CREATURE_MONSTER, id, record, sizeof *record);
    }
    void CreateNpc(DWORD id, const NpcCreateInfo* record) override { MakeCreature(CREATURE_NPC, id, record, sizeof *record); }
    void CreateMercenary(DWORD ownerId, const MercenaryCreateInfo* record) override {
        MakeCreature(CREATURE_MERCENARY, ownerId, record, sizeof *record);
    }
    ICreature* FindCharacter(DWORD id) override { return Find(CREATURE_CHARACTER, id); }
    ICreature* FindMonster(WORD id) override { return Find(CREATURE_MONSTER, id); }
    ICreature* FindNpc(DWORD id) override { return Find(CREATURE_NPC, id); }
    ICreature* FindMercenary(DWORD ownerId) override { return Find(CREATURE_MERCENARY, ownerId); }
    ICreature* GetFirstCharacter() override {
        m_bCharacterCursor = false;
        return NextCharacterFrom(m_index[CREATURE_CHARACTER].begin());
    }
    ICreature* GetNextCharacter() override {
        if (!m_bCharacterCursor) return nullptr;
        return NextCharacterFrom(m_index[CREATURE_CHARACTER].upper_bound(m_dwCharacterCursor));
    }
    ICreature* GetNpc(int index) override {
        if (index < 0) return nullptr;
        for (const auto& [id, serial] : m_index[CREATURE_NPC]) {
            CreatureEntry* entry = Entry(serial);
            if (!entry || entry->bDoomed) continue;
            if (index-- == 0) return entry->pCreature;
        }
        return nullptr;
    }
    void RemoveCharacter(DWORD id) override { Remove(CREATURE_CHARACTER, id); }
    void RemoveMonster(WORD id) override { Remove(CREATURE_MONSTER, id); }
    void RemoveNpc(DWORD id) override { Remove(CREATURE_NPC, id); }
    void RemoveMercenary(DWORD ownerId) override { Remove(CREATURE_MERCENARY, ownerId); }
    void DeleteCreature(int kind, DWORD id) override { Remove(kind, kind == CREATURE_MONSTER ? (id & 0xFFFF) : id); }
    void SetEquipment(DWORD id, WORD type, BOOL on) override {
        const uint64_t serial = Serial(CREATURE_CHARACTER, id);
        if (serial) CallLiving(serial, [&](ICreature* creature) { creature->ChangeEquipment(type, on); });
    }
    ICreature* PickCharacter(const Vector3& player, const Vector3& origin, const Vector3& direction) override {
        return Pick(CREATURE_CHARACTER, origin, direction);
    }
    ICreature* PickMonster(const Vector3& player, const Vector3& origin, const Vector3& direction) override {
        return Pick(CREATURE_MONSTER, origin, direction);
    }
    ICreature* PickNpc(const Vector3& player, const Vector3& origin, const Vector3& direction) override {
        return Pick(CREATURE_NPC, origin, direction);
    }
    int GetCreatureCount() override {
        int count = 0;
        for (const auto& [serial, entry] : m_mapCreature) count += entry.bDoomed ? 0 : 1;
        return count;
    }

    // Ground items, function entities and doors.
    void AddGroundItem(DWORD id, WORD type, int x, int y, int z, WORD value) override {
        RemoveGroundItem(id);
        Vector3 position(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f);
        position.z = m_map.GetHeight(position.x, position.y);
        m_mapItem[id] = std::make_unique<CGroundItem>(id, type, position, value);
    }
    GroundItem* FindGroundItem(DWORD id) override {
        auto it = m_mapItem.find(id);
        return it == m_mapItem.end() ? nullptr : it->second.get();
    }
    GroundItem* FindNearestGroundItem(const Vector3* position) override {
        if (!position) return nullptr;
        GroundItem* nearest = nullptr;
        float best = 0.0f;
        for (auto& [id, item] : m_mapItem) {
            const Vector3 d = item->GetPosition() - *position;
            const float distance = d.x * d.x + d.y * d.y;
            if (!nearest || distance < best) {
                nearest = item.get();
                best = distance;
            }
        }
        return nearest;
    }
    GroundItem* PickGroundItem(const Vector3& player, const Vector3& origin, const Vector3& direction) override {
        return PickNearest(m_mapItem, origin, direction, ITEM_PICK_RADIUS);
    }
    void RemoveGroundItem(DWORD id) override {
        auto it = m_mapItem.find(id);
        if (it == m_mapItem.end()) return;
        std::unique_ptr<CGroundItem> item = std::move(it->second);
        m_mapItem.erase(it);
        WorldRemoval removal;
        removal.pItem = item.get();
        Notify(removal);
    }
    FuncEntity* FindFuncEntity(DWORD id) override {
        auto it = m_mapEntity.find(id);
        return it == m_mapEntity.end() ? nullptr : it->second.get();
    }
    FuncEntity* PickFuncEntity(const Vector3& player, const Vector3& origin, const Vector3& direction) override {
        return PickNearest(m_mapEntity, origin, direction, OBJECT_PICK_RADIUS);
    }
    Door* PickDoor(const Vector3& player, const Vector3& origin, const Vector3& direction) override {
        Door* nearest = nullptr;
        float best = 0.0f;
        for (auto& door : m_vecDoor) {
            const Vector3 centre = door->GetPosition() + Vector3(0.0f, 0.0f, 1.0f);
            if (!RayHitsSphere(origin, direction, centre, OBJECT_PICK_RADIUS)) continue;
            const float distance = (centre - origin).LengthSq();
            if (!nearest || distance < best) {
                nearest = door.get();
                best = distance;
            }
        }
        return nearest;
    }

    // Effects.
    Effect* CreateEffect(const char* name) override {
        if (!name || !*name) return nullptr;
        auto effect = std::make_unique<CEffect>(this, name, MARKER_FRAMES);
        Effect* result = effect.get();
        m_mapMarker[result] = std::move(effect);
        ++m_mapEffectStarts[name];
        return result;
    }
    void ReleaseEffect(Effect* effect, const char* name) override { m_mapMarker.erase(effect); }
    DWORD SpawnEffect(const char* file, const Vector3& position, const Quaternion& rotation, int flag) override {
        if (!file || !*file) return 0;
        RunningEffect effect;
        effect.strName = file;
        effect.vPosition = position;
        effect.qRotation = rotation;
        effect.bLasting = flag == 1;
        return Start(std::move(effect));
    }
    void RemoveEffect(DWORD handle) override {
        if (!handle) return;
        std::list<RunningEffect> removed;
        for (auto it = m_lstEffect.begin(); it != m_lstEffect.end();) {
            auto next = std::next(it);
            if (it->dwHandle == handle) removed.splice(removed.end(), m_lstEffect, it);
            it = next;
        }
        for (RunningEffect& effect : removed) EndMagic(effect);
    }
    int PlayEffect(const char* name, ICreature* from, ICreature* to, int flag) override {
        if (!name || !*name || !from) return 0;
        if (!to) to = from;
        RunningEffect effect;
        effect.strName = name;
        effect.vPosition = from->GetPosition();
        effect.qRotation = from->GetRotation();
        if (flag == 1 && to != from) {
            effect.bMissile = true;
            effect.nFromType = from->GetType();
            effect.dwFromID = from->GetId();
            effect.nToType = to->GetType();
            effect.dwToID = to->GetId();
            effect.vTarget = to->GetPosition();
            const float seconds = (effect.vTarget - effect.vPosition).Length() / MISSILE_SPEED;
            effect.dwTravel = std::max(MISSILE_MIN_MS, static_cast<DWORD>(std::min(seconds, 60.0f) * 1000.0f));
        } else {
            effect.vPosition = to->GetPosition();
        }
        const bool bMissile = effect.bMissile;
        Start(std::move(effect));
        if (bMissile) BeginMagic(m_lstEffect.back(), from, to);
        return 1;
    }
    void PlayEffectAt(const char* name, const Vector3& position) override {
        SpawnEffect(name, position, Quaternion::Identity(), 0);
    }
    void PlaySkillEffect(const char* name, ICreature* attacker, ICreature* target) override {
        PlayEffect(name, attacker, target, 0);
    }
    void ShowDamage(WORD damage, const Vector3& position, DWORD colour, BYTE critical) override {
        m_lstDamage.push_back({damage, position, (colour & 0xFF000000u) ? colour : colour | 0xFF000000u, critical, 0});
        m_wLastDamage = damage;
    }
    Light* CreateLight(int type) override { return nullptr; }
    TraceEffect* GetTraceEffect() override { return &m_traceEffect; }
    ItemInfoMgr* GetItemInfoMgr() override {
        if (!m_pItemInfoMgr) m_pItemInfoMgr.Reset(MakeComponentAs<ItemInfoMgr>("ItemInfoMgr"));
        return m_pItemInfoMgr.Get();
    }

    // Probes.
    int CountEffects(const char* name) override {
        if (!name) return 0;
        int count = 0;
        for (const auto& [pointer, effect] : m_mapMarker) count += std::strcmp(effect->GetName(), name) == 0;
        for (const RunningEffect& effect : m_lstEffect) count += effect.strName == name;
        return count;
    }
    int GetEffectStarts(const char* name) override {
        auto it = name ? m_mapEffectStarts.find(name) : m_mapEffectStarts.end();
        return it == m_mapEffectStarts.end() ? 0 : it->second;
    }
    WORD GetLastDamage() override { return m_wLastDamage; }
    WORD GetMapId() override { return m_wMapId; }
    BYTE GetMapKind() override { return m_btMapKind; }
    BYTE GetWeather() override { return m_btWeather; }

    // Ground marks of the effects, flat under the matrix's origin.
    void DrawMark(const Matrix4& world, float radius, DWORD colour) override {
        Platform::Renderer* renderer = m_pScene ? m_pScene->GetRenderer() : nullptr;
        if (!renderer) return;
        const Vector3 local[4] = {{radius, 0, 0.05f}, {0, radius, 0.05f}, {-radius, 0, 0.05f}, {0, -radius, 0.05f}};
        Vector3 screen[4];
        for (int i = 0; i < 4; ++i) {
            screen[i] = m_pScene->WorldToScreen(world.TransformPoint(local[i]));
            if (!(screen[i].z >= 0.0f && screen[i].z <= 1.0f)) return;
        }
        const int order[6] = {0, 1, 2, 0, 2, 3};
        std::vector<Platform::Vertex2D> vertices;
        for (int k : order) vertices.push_back({screen[k].x, screen[k].y, colour, 0.0f, 0.0f});
        renderer->DrawTriangles(vertices);
    }

private:
    struct Area {
        std::unique_ptr<AreaRegion> pRegion;
        int nId;
    };

    static int Cell(float v) { return static_cast<int>(std::floor(v)); }

    // Creature bookkeeping: entries by serial (creation order), looked up per type by id.
    std::vector<uint64_t> Snapshot() const {
        std::vector<uint64_t> order;
        order.reserve(m_mapCreature.size());
        for (const auto& [serial, entry] : m_mapCreature) order.push_back(serial);
        return order;
    }
    CreatureEntry* Entry(uint64_t serial) {
        auto it = m_mapCreature.find(serial);
        return it == m_mapCreature.end() ? nullptr : &it->second;
    }
    uint64_t Serial(int type, DWORD id) const {
        if (type < CREATURE_CHARACTER || type > CREATURE_MERCENARY) return 0;
        auto it = m_index[type].find(id);
        return it == m_index[type].end() ? 0 : it->second;
    }
    ICreature* Find(int type, DWORD id) {
        CreatureEntry* entry = Entry(Serial(type, id));
        return entry && !entry->bDoomed ? entry->pCreature : nullptr;
    }

    // Every call the World makes into a creature marks it busy, so that its removal waits for the return.
    template <class F>
    auto Call(uint64_t serial, F f) -> decltype(f(static_cast<ICreature*>(nullptr))) {
        const uint64_t outer = m_busySerial;
        m_busySerial = serial;
        auto result = f(Entry(serial)->pCreature);
        m_busySerial = outer;
        return result;
    }
    template <class F>
    void CallLiving(uint64_t serial, F f) {
        CreatureEntry* entry = Entry(serial);
        if (!entry || entry->bDoomed) return;
        Call(serial, [&](ICreature* creature) {
            f(creature);
            return 0;
        });
        entry = Entry(serial);
        if (entry && entry->bDoomed && !IsBusy(serial)) RemoveEntry(serial);
    }

    void MakeCreature(int type, DWORD id, const void* record, size_t size) {
        if (type == CREATURE_MONSTER) id &= 0xFFFF;
        Remove(type, id);
        ICreature* creature = static_cast<ICreature*>(MakeComponent(CreatureKindName(type)));
        if (!creature) return;
        CreatureEntry entry;
        entry.pCreature = creature;
        entry.nType = type;
        entry.dwID = id;
        if (record) {
            const auto* bytes = static_cast<const unsigned char*>(record);
            entry.record.assign(bytes, bytes + size);
        }
        // Not findable until Init succeeds.
        if (!creature->Init(this, id, entry.record.empty() ? nullptr : entry.record.data())) {
            creature->Release();
            return;
        }
        const uint64_t serial = ++m_lastSerial;
        m_mapCreature.emplace(serial, std::move(entry));
        m_index[type][id] = serial;
    }

    void Remove(int type, DWORD id) {
        const uint64_t serial = Serial(type, id);
        if (serial) RemoveEntry(serial);
    }

    // Immediate, unless the creature is being called: then it is hidden now and goes after the call.
    void RemoveEntry(uint64_t serial) {
        CreatureEntry* entry = Entry(serial);
        if (!entry) return;
        if (entry->nType == CREATURE_CHARACTER) Remove(CREATURE_MERCENARY, entry->dwID);
        entry = Entry(serial);
        if (!entry) return;
        if (IsBusy(serial)) {
            if (!entry->bDoomed) {
                entry->bDoomed = true;
                Unindex(*entry, serial);
            }
            return;
        }
        if (!entry->bDoomed) Unindex(*entry, serial);
        ICreature* creature = entry->pCreature;
        WorldRemoval removal;
        removal.pCreature = creature;
        Notify(removal);
        m_mapCreature.erase(serial);
        creature->Release();
    }

    bool IsBusy(uint64_t serial) const { return m_busySerial == serial; }

    void Unindex(const CreatureEntry& entry, uint64_t serial) {
        auto& index = m_index[entry.nType];
        auto it = index.find(entry.dwID);
        if (it != index.end() && it->second == serial) index.erase(it);
    }

    void RemoveAllCreatures() {
        for (int type : {CREATURE_MERCENARY, CREATURE_CHARACTER, CREATURE_MONSTER, CREATURE_NPC}) {
            std::vector<uint64_t> serials;
            for (const auto& [serial, entry] : m_mapCreature)
                if (entry.nType == type) serials.push_back(serial);
            for (uint64_t serial : serials) RemoveEntry(serial);
        }
    }

    ICreature* NextCharacterFrom(std::map<DWORD, uint64_t>::const_iterator it) {
        for (; it != m_index[CREATURE_CHARACTER].end(); ++it) {
            CreatureEntry* entry = Entry(it->second);
            if (!entry || entry->bDoomed) continue;
            m_bCharacterCursor = true;
            m_dwCharacterCursor = it->first;
            return entry->pCreature;
        }
        m_bCharacterCursor = false;
        return nullptr;
    }

    ICreature* Pick(int type, const Vector3& origin, const Vector3& direction) {
        ICreature* nearest = nullptr;
        float best = 0.0f;
        std::vector<uint64_t> serials;
        for (const auto& [id, serial] : m_index[type]) serials.push_back(serial);
        for (uint64_t serial : serials) {
            CreatureEntry* entry = Entry(serial);
            if (!entry || entry->bDoomed) continue;
            const BOOL hit = Call(serial, [&](ICreature* creature) { return creature->HitTest(&origin, &direction); });
            entry = Entry(serial);
            if (!hit || !entry || entry->bDoomed) continue;
            const float distance = (entry->pCreature->GetPosition() - origin).LengthSq();
            if (!nearest || distance < best) {
                nearest = entry->pCreature;
                best = distance;
            }
        }
        return nearest;
    }

    template <class Map>
    auto PickNearest(Map& objects, const Vector3& origin, const Vector3& direction, float radius)
        -> decltype(objects.begin()->second.get()) {
        decltype(objects.begin()->second.get()) nearest = nullptr;
        float best = 0.0f;
        for (auto& [id, object] : objects) {
            const Vector3 centre = object->GetPosition() + Vector3(0.0f, 0.0f, radius * 0.5f);
            if (!RayHitsSphere(origin, direction, centre, radius)) continue;
            const float distance = (centre - origin).LengthSq();
            if (!nearest || distance < best) {
                nearest = object.get();
                best = distance;
            }
        }
        return nearest;
    }

    void Notify(const WorldRemoval& removal) {
        if (m_pListener) m_pListener(m_pListenerContext, removal);
    }

    void RemoveGroundItems() {
        while (!m_mapItem.empty()) RemoveGroundItem(m_mapItem.begin()->first);
    }

    void RemoveMapObjects() {
        while (!m_mapEntity.empty()) {
            std::unique_ptr<CFuncEntity> entity = std::move(m_mapEntity.begin()->second);
            m_mapEntity.erase(m_mapEntity.begin());
            WorldRemoval removal;
            removal.pEntity = entity.get();
            Notify(removal);
        }
        while (!m_vecDoor.empty()) {
            std::unique_ptr<CDoor> door = std::move(m_vecDoor.back());
            m_vecDoor.pop_back();
            WorldRemoval removal;
            removal.pDoor = door.get();
            Notify(removal);
        }
    }

    Vector3 CellCentre(int x, int y) const {
        Vector3 position(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f);
        position.z = m_map.GetHeight(position.x, position.y);
        return position;
    }

    void MakeMapObjects() {
        for (const MapObject& object : m_map.GetEntities())
            m_mapEntity[object.dwValue] = std::make_unique<CFuncEntity>(object.dwValue, object.nKind, CellCentre(object.x, object.y));
        for (const MapObject& object : m_map.GetDoors())
            m_vecDoor.push_back(std::make_unique<CDoor>(object.dwValue, CellCentre(object.x, object.y)));
    }

    DWORD Start(RunningEffect effect) {
        ++m_mapEffectStarts[effect.strName];
        if (++m_dwLastHandle == 0) ++m_dwLastHandle;  // 0 is no handle
        effect.dwHandle = m_dwLastHandle;
        const DWORD handle = effect.dwHandle;
        m_lstEffect.push_back(std::move(effect));
        return handle;
    }

    void UpdateEffects(DWORD elapsed) {
        std::list<RunningEffect> finished;
        for (auto it = m_lstEffect.begin(); it != m_lstEffect.end();) {
            it->dwAge += elapsed;
            const bool done = it->bMissile ? it->dwAge >= it->dwTravel : !it->bLasting && it->dwAge >= ONE_SHOT_MS;
            auto next = std::next(it);
            if (done) finished.splice(finished.end(), m_lstEffect, it);
            it = next;
        }
        // In the order they were started.
        for (RunningEffect& effect : finished)
            if (effect.bMissile) ArriveMissile(effect);
        for (auto it = m_lstDamage.begin(); it != m_lstDamage.end();) {
            it->dwAge += elapsed;
            it = it->dwAge >= DAMAGE_MS ? m_lstDamage.erase(it) : std::next(it);
        }
        for (auto& [id, entity] : m_mapEntity) entity->m_dwSpeechAge += elapsed;
    }

    // The sender is looked up again: it may have gone while the missile flew. Its hits show, then the
    // magic ends.
    void ArriveMissile(RunningEffect& effect) {
        const uint64_t serial = Serial(effect.nFromType, effect.dwFromID);
        if (serial) CallLiving(serial, [](ICreature* creature) { creature->FlushHits(); });
        EndMagic(effect);
    }

    void BeginMagic(RunningEffect& effect, ICreature* caster, ICreature* target) {
        effect.pMagic = std::make_unique<CMagic>(effect.dwHandle);
        caster->AddMagic(effect.pMagic.get());
        target->AddMagicEffect(effect.pMagic.get());
    }

    // A finished magic ends on its caster, then leaves its target, as a creature gives up its magics when
    // it ends; each only while it still holds the magic. A magic still held after that is kept until the
    // creatures are gone.
    void EndMagic(RunningEffect& effect) {
        CMagic* magic = effect.pMagic.get();
        if (!magic) return;
        const DWORD id = magic->GetId();
        const uint64_t caster = magic->IsEnded() ? 0 : Serial(effect.nFromType, effect.dwFromID);
        if (caster) CallLiving(caster, [id](ICreature* creature) { creature->EndMagic(id); });
        const uint64_t target = magic->IsRemoved() ? 0 : Serial(effect.nToType, effect.dwToID);
        if (target) CallLiving(target, [id](ICreature* creature) { creature->RemoveMagicEffect(id); });
        if (!magic->IsEnded() || !magic->IsRemoved()) m_lstHeldMagic.push_back(std::move(effect.pMagic));
    }

    // Only once the creatures are gone: they give up what they hold when they end.
    void ClearEffects() {
        m_lstEffect.clear();
        m_lstHeldMagic.clear();
    }

    void RenderGroundItems() {
        for (auto& [id, item] : m_mapItem) {
            DrawMark(Matrix4::Translation(item->GetPosition()), 0.25f, 0xFFE0C040);
            if (item->TakeLabel()) DrawLabel(item->GetPosition(), ItemName(item->GetType()));
        }
        for (auto& [id, entity] : m_mapEntity) {
            if (entity->TakeLabel()) DrawLabel(entity->GetPosition(), "");
            if (*entity->GetSpeech() && entity->m_dwSpeechAge < SPEECH_MS)
                DrawLabel(entity->GetPosition() + Vector3(0.0f, 0.0f, 2.0f), entity->GetSpeech());
        }
    }

    std::string ItemName(WORD type) {
        ItemInfoMgr* catalogue = GetItemInfoMgr();
        const ItemInfo* info = catalogue ? catalogue->GetItemInfo(type) : nullptr;
        return info ? std::string(info->m_szName, strnlen(info->m_szName, sizeof info->m_szName)) : std::to_string(type);
    }

    void DrawLabel(const Vector3& position, const std::string& text) {
        if (!m_pScene || text.empty()) return;
        const Vector3 screen = m_pScene->WorldToScreen(position + Vector3(0.0f, 0.0f, 0.5f));
        if (!(screen.z >= 0.0f && screen.z <= 1.0f)) return;
        const TextExtent extent = m_pScene->GetTextExtent(text.c_str());
        m_pScene->DrawText(static_cast<int>(screen.x) - extent.cx / 2, static_cast<int>(screen.y), LABEL_COLOUR, text.c_str());
    }

    void RenderTexts() {
        if (!m_pScene) return;
        for (const DamageNumber& number : m_lstDamage) {
            const float rise = 1.5f + static_cast<float>(number.dwAge) * 0.001f;
            const Vector3 screen = m_pScene->WorldToScreen(number.vPosition + Vector3(0.0f, 0.0f, rise));
            if (!(screen.z >= 0.0f && screen.z <= 1.0f)) continue;
            const std::string text = std::to_string(number.wDamage) + (number.btCritical ? "!" : "");
            m_pScene->DrawText(static_cast<int>(screen.x), static_cast<int>(screen.y), number.dwColour, text.c_str());
        }
    }

    Scene* m_pScene = nullptr;    // borrowed
    Camera* m_pCamera = nullptr;  // borrowed
    int m_nOption = 0;
    WorldRemoveListener m_pListener = nullptr;
    void* m_pListenerContext = nullptr;

    WorldMap m_map;
    CTerrain m_terrain;
    int m_nLayer = 0;
    std::string m_strLight;
    WORD m_wMapId = 0;
    BYTE m_btMapKind = 0;
    std::vector<Area> m_areas;
    DWORD m_dwClock = 0;
    std::map<BYTE, DWORD> m_mapValue;
    BYTE m_btWeather = 0;
    BOOL m_bShowNames = 0;

    std::map<uint64_t, CreatureEntry> m_mapCreature;
    std::map<DWORD, uint64_t> m_index[CREATURE_MERCENARY + 1];
    uint64_t m_lastSerial = 0;
    uint64_t m_busySerial = 0;
    bool m_bCharacterCursor = false;
    DWORD m_dwCharacterCursor = 0;

    std::map<DWORD, std::unique_ptr<CGroundItem>> m_mapItem;
    std::map<DWORD, std::unique_ptr<CFuncEntity>> m_mapEntity;
    std::vector<std::unique_ptr<CDoor>> m_vecDoor;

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

}  // namespace

IComponent* CreateWorld() { return new (std::nothrow) CWorld; }

}  // namespace world
