// The world component "World": the zone (map, areas, light, terrain, weather, clock), the creatures it
// makes from the client's registered kinds ("Character", "Monster", "NPC", "Mercenary") and owns, the
// ground items, function entities, doors, effects, magics and the weapon-trace service.
//
// Contract with the creatures and their callers:
// - A creature is findable from the moment its Create call returns until it is removed. Its record is
//   copied: Init gets a copy the World owns, which it may write.
// - Every frame Update calls each creature's Update; Render calls every Render, then every
//   RenderOverlay. Creatures may call back into the World from inside them.
// - A removal asked for the creature whose Update (or Render) is running waits until that call returns;
//   every other removal is immediate. DeleteCreature is that request. A monster or mercenary whose
//   Update returns 0 is removed after it; a character stays until RemoveCharacter, Clear or a full load.
// - A character's mercenary is removed before its owner.
// - Clear, a full LoadMap and LoadIndoorMap remove every creature, ground item and running effect
//   first, also when the load then fails; so does the World's own release.
// - Before a creature, ground item, function entity or door goes, the removal listener hears of it,
//   while the object is still alive: whoever keeps pointers to World objects across frames clears them
//   there. The World itself knows nothing of its users.
#pragma once
#include <vector>
#include "Common/Component.h"
#include "Common/Interface/Creature.h"
#include "Common/Interface/Effect.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class Scene;
class Camera;
class Light;
class Shadow;
class ItemInfoMgr;

// A walker's cell as World::GetStepHeight left it, kept by the walker and read and written only by the
// World: which zone, cell and layer it was, the layer found there and what the height is made of.
struct StepCell {
    uint32_t dwZone = 0;    // the zone's serial, 0 for none
    int x = 0, y = 0;
    BYTE btLayer = 0;       // the layer asked
    BYTE btFound = 0;
    bool bGround = false;   // the ground between afCorner's heights, else the floor at afCorner[0]
    bool bByPoint = false;  // the point in the cell decides the layer: nothing is kept
    float afCorner[4] = {}; // (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1)
};

// The outdoor terrain of the loaded zone.
class Terrain {
public:
    // The layer found by the last World::GetHeight.
    virtual BYTE GetLayer() = 0;
    virtual void ProjectShadow(Shadow* shadow, const Vector3& position) = 0;
    // Off for outdoor maps of kind 1; every full load turns it on again.
    virtual void SetEnabled(BOOL enabled) = 0;
    virtual void SetViewPosition(const Vector3& position) = 0;

    // For tests.
    virtual BOOL IsEnabled() = 0;
    virtual Vector3 GetViewPosition() = 0;

protected:
    virtual ~Terrain() = default;
};

// An item lying on the ground.
class GroundItem {
public:
    virtual DWORD GetId() = 0;
    virtual Vector3 GetPosition() = 0;
    virtual WORD GetType() = 0;
    // Shows the label for the frame in which it is called.
    virtual void ShowLabel(BOOL flag) = 0;

    virtual WORD GetValue() = 0;

protected:
    virtual ~GroundItem() = default;
};

// A function entity of the map (kind 1 is usable).
class FuncEntity {
public:
    virtual DWORD GetId() = 0;
    virtual int GetKind() = 0;
    virtual Vector3 GetPosition() = 0;
    // A speech balloon over the entity.
    virtual void Say(const char* text) = 0;
    virtual void ShowLabel(BOOL flag) = 0;

    // For tests: the last speech, "" before any.
    virtual const char* GetSpeech() = 0;

protected:
    virtual ~FuncEntity() = default;
};

// A door of the map; its value is the field of the door-use request.
class Door {
public:
    virtual DWORD GetValue() = 0;
    virtual Vector3 GetPosition() = 0;

protected:
    virtual ~Door() = default;
};

// A running magic. Creatures hold pointers only; End and Remove are safe however the World also ends it.
class Magic {
public:
    virtual DWORD GetId() = 0;
    virtual void End() = 0;
    virtual void Remove() = 0;

protected:
    virtual ~Magic() = default;
};

// The weapon traces of the characters, keyed by character id.
class TraceEffect {
public:
    virtual void Create(const char* name, DWORD id) = 0;
    virtual void Remove(DWORD id) = 0;
    virtual void SetTexture(DWORD id, const char* texture) = 0;
    virtual void AddSegment(DWORD id, const Vector3& a, const Vector3& b) = 0;
    virtual void Stop(DWORD id) = 0;

    // For tests: whether the id has a trace, its segments since the last Stop, its texture ("" none).
    virtual BOOL HasTrace(DWORD id) = 0;
    virtual int GetSegmentCount(DWORD id) = 0;
    virtual const char* GetTexture(DWORD id) = 0;

protected:
    virtual ~TraceEffect() = default;
};

// A polygon area in world cells, filled by the alternate (even-odd) rule. Made with new; AddArea takes it.
struct AreaRegion {
    std::vector<POINT> vecPoints;

    // Whether the cell's centre lies inside.
    bool Contains(int x, int y) const {
        const double px = x + 0.5, py = y + 0.5;
        bool inside = false;
        const size_t n = vecPoints.size();
        for (size_t i = 0, j = n ? n - 1 : 0; i < n; j = i++) {
            const double xi = vecPoints[i].x, yi = vecPoints[i].y, xj = vecPoints[j].x, yj = vecPoints[j].y;
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    }
};

// What the last World::Render drew, for tests.
struct WorldDrawCounts {
    int nGroundTiles = 0;
    int nWaterTiles = 0;
    int nObjects = 0;      // the zone's placed models
    int nItems = 0;        // ground items
    int nEntities = 0;     // function entities
    int nDoors = 0;
    int nEffectParts = 0;  // sparks, squares, decals and models of running effects and markers
    int nWeather = 0;      // rain streaks and snowflakes
    int nTraceParts = 0;
    int nLabels = 0;       // hover labels, names and speech balloons
    int nDamage = 0;       // floating damage numbers
    int nLights = 0;       // lights applied
};

// What the removal listener is told: exactly one pointer is set, to an object that is still alive.
struct WorldRemoval {
    ICreature* pCreature = nullptr;
    GroundItem* pItem = nullptr;
    FuncEntity* pEntity = nullptr;
    Door* pDoor = nullptr;
};
using WorldRemoveListener = void (*)(void* context, const WorldRemoval& removal);

class World : public IComponent {
public:
    // Binding: the start-up scene (borrowed, for drawing and picking) and the game scene's camera.
    virtual void Init(Scene* scene, Camera* camera) = 0;
    virtual void SetOption(int option) = 0;
    // Null stops the notices.
    virtual void SetRemoveListener(WorldRemoveListener listener, void* context) = 0;

    // The zone: "Map/<name>.map" (its format is the package's Zone.h). Before any zone and after a
    // failed load the ground is flat, at height 0 and walkable everywhere. Flag 0 is a full load: every
    // creature, ground item, effect, area, function entity and door goes first (also when the load then
    // fails), the terrain is on again, and the zone's function entities, doors and NPCs are made. Flag 1
    // makes the loaded zone's function entities, doors and NPCs again (after Clear); for another zone it
    // is a full load. 0, with a log line, when the zone file is missing or damaged.
    virtual BOOL LoadMap(const char* name, int flag) = 0;
    // An indoor zone ("bi_%04d", "ca_%04d"), loaded as a full LoadMap.
    virtual BOOL LoadIndoorMap(const char* name) = 0;
    // "Map/<file>" ("Light.txt", "indoor.txt"): the zone's day and night light, kept until the next one.
    virtual void LoadLight(const char* file) = 0;
    // Removes every creature, ground item, running effect and light made with CreateLight; keeps the
    // zone with its function entities and doors, its areas, light and terrain.
    virtual void Clear() = 0;
    virtual void SetMapId(WORD id) = 0;
    virtual void SetMapKind(BYTE kind) = 0;
    // Kept until the next full load.
    virtual void AddArea(AreaRegion* region, int id) = 0;
    // The id of the area under the cell (0 none); info gets {id, 0, 0}.
    virtual int GetArea(int x, int y, DWORD info[3]) = 0;
    // The world clock: hour (taken modulo 24), minute (modulo 60) and the real milliseconds one minute
    // of the clock lasts (0: the clock stands). The day light of outdoor zones follows it.
    virtual void SetClock(BYTE hour, BYTE minute, DWORD msPerMinute) = 0;
    // The minute of the day, 0 to 1439 (noon before any SetClock).
    virtual DWORD GetClock() = 0;
    virtual void SetValue(BYTE key, DWORD value) = 0;
    // 1 rain, 2 snow, any other value clear sky (outdoor zones only).
    virtual void SetWeather(BYTE weather) = 0;
    // The names of the ground items and function entities over them, while on.
    virtual void SetShowNames(BOOL show) = 0;

    // The frame: creatures, effects, missiles and the clock advance; then everything is drawn.
    virtual void Update(DWORD elapsed) = 0;
    virtual void Render() = 0;

    // The ground. Layers are floors (0 the ground); GetHeight uses the layer last set, and leaves the layer
    // it found for Terrain::GetLayer: where that layer has no floor, the one below; where the floor above
    // lies within a step, that one. Cells off the zone's grid are logged and count as closed.
    virtual void SetLayer(int layer) = 0;
    virtual float GetHeight(const Vector3* position) = 0;
    virtual Terrain* GetTerrain() = 0;
    virtual float GetWaterHeight() = 0;
    // A walker's step: SetLayer(layer), GetHeight(position), then the layer found (Terrain::GetLayer, or
    // `layer` without a terrain) set as the layer last set and left in *found. One call for what every
    // walker asks each frame; the World may keep in *cell what lets the next step in the same cell skip
    // the look-up (the answer stays the same).
    virtual float GetStepHeight(int layer, const Vector3* position, BYTE* found, StepCell* cell) {
        SetLayer(layer);
        const float height = GetHeight(position);
        Terrain* terrain = GetTerrain();
        *found = terrain ? terrain->GetLayer() : static_cast<BYTE>(layer);
        SetLayer(*found);
        return height;
    }
    // layer -1: the layer last set.
    virtual BOOL IsWalkable(int x, int y, int layer) = 0;
    // Nonzero when the step is blocked: by a closed cell on the way (on the layer last set), or by the
    // body of another living creature that it comes closer to.
    virtual BOOL CheckCollision(const Vector3& newPosition, const Vector3& oldPosition) = 0;
    virtual BOOL CheckCreatureCollision(ICreature* mover, const Vector3& newPosition, const Vector3& oldPosition) = 0;
    // Way points around closed cells from a point on the layer last set to the goal (the goal itself
    // last), in an array from GlobalMemory that the caller gives back there. Mounted (1), cells closed to
    // mounts are avoided. A count of 0 or less hands out no array (*points null).
    virtual int FindPath(const Vector3& from, const Vector3& goal, Vector3** points, int mounted) = 0;
    // The floor under the cursor counted from 1 (0 over no ground) for a creature on that layer at that
    // height, and the ground point.
    virtual int GetFloorIndex(BYTE layer, float z, int mouseX, int mouseY, Vector3* groundPoint) = 0;

    // Creatures. A Create call that fails (unknown kind, a failed Init) leaves nothing behind; one for an
    // id already held replaces the old creature.
    virtual void CreateCharacter(DWORD id, const InfoCharacter* record) = 0;
    virtual void CreateMonster(WORD id, const MonsterCreateInfo* record) = 0;
    virtual void CreateNpc(DWORD id, const NpcCreateInfo* record) = 0;
    // The mercenary carries its owner's id; the owner must already exist.
    virtual void CreateMercenary(DWORD ownerId, const MercenaryCreateInfo* record) = 0;
    // Characters only, the own one included (never a mercenary); null for an unknown id.
    virtual ICreature* FindCharacter(DWORD id) = 0;
    virtual ICreature* FindMonster(WORD id) = 0;
    virtual ICreature* FindNpc(DWORD id) = 0;
    virtual ICreature* FindMercenary(DWORD ownerId) = 0;
    // Every character in id order, null after the last; stable while the characters change.
    virtual ICreature* GetFirstCharacter() = 0;
    virtual ICreature* GetNextCharacter() = 0;
    // The NPCs densely from index 0 in id order, null after the last.
    virtual ICreature* GetNpc(int index) = 0;
    virtual void RemoveCharacter(DWORD id) = 0;
    virtual void RemoveMonster(WORD id) = 0;
    virtual void RemoveNpc(DWORD id) = 0;
    virtual void RemoveMercenary(DWORD ownerId) = 0;
    // kind is a CREATURE_ type; a monster's id is its low 16 bits. Deferred while that creature's own
    // Update runs.
    virtual void DeleteCreature(int kind, DWORD id) = 0;
    // ICreature::ChangeEquipment on that character; an unknown id is ignored.
    virtual void SetEquipment(DWORD id, WORD type, BOOL on) = 0;
    // The creature of that kind whose HitTest takes the ray, the nearest to the ray's origin; null none.
    virtual ICreature* PickCharacter(const Vector3& player, const Vector3& origin, const Vector3& direction) = 0;
    virtual ICreature* PickMonster(const Vector3& player, const Vector3& origin, const Vector3& direction) = 0;
    virtual ICreature* PickNpc(const Vector3& player, const Vector3& origin, const Vector3& direction) = 0;
    virtual int GetCreatureCount() = 0;

    // Ground items (z is the floor), function entities and doors.
    virtual void AddGroundItem(DWORD id, WORD type, int x, int y, int z, WORD value) = 0;
    virtual GroundItem* FindGroundItem(DWORD id) = 0;
    virtual GroundItem* FindNearestGroundItem(const Vector3* position) = 0;
    virtual GroundItem* PickGroundItem(const Vector3& player, const Vector3& origin, const Vector3& direction) = 0;
    virtual void RemoveGroundItem(DWORD id) = 0;
    virtual FuncEntity* FindFuncEntity(DWORD id) = 0;
    virtual FuncEntity* PickFuncEntity(const Vector3& player, const Vector3& origin, const Vector3& direction) = 0;
    virtual Door* PickDoor(const Vector3& player, const Vector3& origin, const Vector3& direction) = 0;

    // Effects, named as in "Effect/effects.txt" or as files below "Effect/" (the package's EffectFile.h).
    // A name without a readable file is logged once and plays nothing, apart from two: a missile of it
    // still flies, unseen, so that its hits land, and a marker effect of it is a plain ring.
    // A marker effect is cheap; the World owns it until ReleaseEffect (with the same name).
    virtual Effect* CreateEffect(const char* name) = 0;
    virtual void ReleaseEffect(Effect* effect, const char* name) = 0;
    // A named effect at a point: flag 0 plays once, flag 1 lasts until RemoveEffect. 0 is no handle.
    virtual DWORD SpawnEffect(const char* file, const Vector3& position, const Quaternion& rotation, int flag) = 0;
    // A handle whose effect has ended is harmless.
    virtual void RemoveEffect(DWORD handle) = 0;
    // From one creature to another (on one creature when both are the same). With flag 1 between two
    // creatures it is a missile: when it arrives, the sender's FlushHits shows the hits it deferred.
    virtual int PlayEffect(const char* name, ICreature* from, ICreature* to, int flag) = 0;
    virtual void PlayEffectAt(const char* name, const Vector3& position) = 0;
    virtual void PlaySkillEffect(const char* name, ICreature* attacker, ICreature* target) = 0;
    // A floating damage number; an alpha of 0 draws opaque.
    virtual void ShowDamage(WORD damage, const Vector3& position, DWORD colour, BYTE critical) = 0;
    // A "Light" the World owns (until Clear or a full load, after the creatures are gone) and applies
    // after the day light while drawing; null without the kind.
    virtual Light* CreateLight(int type) = 0;
    virtual TraceEffect* GetTraceEffect() = 0;
    // The shared item catalogue (the instance start-up made).
    virtual ItemInfoMgr* GetItemInfoMgr() = 0;

    // For tests: the running effects of a name (marker effects included), how many were ever started,
    // and the last damage number shown.
    virtual int CountEffects(const char* name) = 0;
    virtual int GetEffectStarts(const char* name) = 0;
    virtual WORD GetLastDamage() = 0;
    virtual WORD GetMapId() = 0;
    virtual BYTE GetMapKind() = 0;
    virtual BYTE GetWeather() = 0;
    virtual DWORD GetValue(BYTE key) = 0;
    // The day light as last applied: ambient and sun colours (RGB).
    virtual DWORD GetAmbientColour() = 0;
    virtual DWORD GetSunColour() = 0;
    virtual WorldDrawCounts GetDrawCounts() = 0;
    // The World's log lines so far, and the last one ("" before any).
    virtual int GetLogCount() = 0;
    virtual const char* GetLastLog() = 0;
    // For benchmarks: whether a full load learns the zone's paths (on from the start). Off, the zone's
    // first search learns them.
    virtual void SetLearnPathsOnLoad(BOOL on) = 0;
};
