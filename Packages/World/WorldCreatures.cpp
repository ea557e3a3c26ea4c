// The world's creatures, made by name and owned; its ground items, function entities and doors; picking.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "CWorld.h"
#include "Common/Interface/Scene.h"

namespace world {
namespace {

constexpr float ITEM_PICK_RADIUS = 0.6f;
constexpr float OBJECT_PICK_RADIUS = 0.8f;
constexpr float BODY_DISTANCE = 0.8f;  // two bodies closer than this collide
constexpr float FLOOR_APART = 2.0f;    // bodies this far apart in height stand on different floors
constexpr DWORD SPEECH_MS = 4000;
constexpr uint32_t LABEL_COLOUR = 0xFFFFFFFF;
// Facings are kept in degrees and the quaternion takes radians: 90 becomes about 1.5708.
constexpr float DEGREES = 3.14159265f / 180.0f;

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

// How far along the ray the point lies, when the ray passes within radius of it (in front of its origin).
bool RayHitsSphere(const Vector3& origin, const Vector3& direction, const Vector3& centre, float radius, float* along) {
    // With unit length the dot product below is a distance in world units. Origin (0,0,0),
    // direction (2,0,0), centre (5,0.5,0) and radius 0.6 give along = 5 and a remainder of 0.5;
    // 0.25 <= 0.36 is a hit.
    const Vector3 d = direction.Normalized();
    if (d == Vector3()) return false;
    const Vector3 toCentre = centre - origin;
    *along = toCentre.Dot(d);
    // A centre slightly behind the origin still counts, up to one radius, so along can be negative
    // on a hit.
    if (*along < -radius) return false;
    return (toCentre - d * *along).LengthSq() <= radius * radius;
}

// Takes a container of raw or smart pointers and gives back a plain pointer that owns nothing, or
// null when the ray meets nothing. lift raises the sphere's centre above the object's position,
// which lies on the floor.
template <class Objects>
auto PickNearest(Objects& objects, const Vector3& origin, const Vector3& direction, float radius, float lift)
    -> decltype(&**objects.begin()) {
    decltype(&**objects.begin()) nearest = nullptr;
    float best = 0.0f;
    for (auto& object : objects) {
        float along = 0.0f;
        if (!RayHitsSphere(origin, direction, object->GetPosition() + Vector3(0.0f, 0.0f, lift), radius, &along)) continue;
        // The first hit is taken by the null test, not by best, because a valid distance may be
        // zero or negative. On a tie the earlier object stays.
        if (!nearest || along < best) {
            nearest = &*object;
            best = along;
        }
    }
    return nearest;
}

// The objects of a map keyed by id, as a list of pointers for PickNearest.
template <class Map>
auto Values(Map& map) {
    // These pointers own nothing and hold only until an object is removed from the map, so the
    // list is made anew for each pick.
    std::vector<typename Map::mapped_type::pointer> out;
    for (auto& [id, object] : map) out.push_back(object.get());
    return out;
}

}  // namespace

// ---- Bookkeeping: entries by serial (creation order), looked up per type by id.

std::vector<uint64_t> CWorld::Snapshot() const {
    // Serials rather than pointers: a caller can look each one up again with Entry and gets null
    // for a creature removed meanwhile.
    std::vector<uint64_t> order;
    order.reserve(m_vecOrder.size());
    for (const auto& [serial, entry] : m_vecOrder) order.push_back(serial);
    return order;
}

CreatureEntry* CWorld::Entry(uint64_t serial) {
    auto it = m_entryOf.find(serial);
    return it == m_entryOf.end() ? nullptr : it->second;
}

uint64_t CWorld::Serial(int type, DWORD id) const {
    // The range test keeps a wrong type from indexing outside m_index. Zero means "no creature" to
    // the callers, so no entry may ever be given serial 0.
    if (type < CREATURE_CHARACTER || type > CREATURE_MERCENARY) return 0;
    auto it = m_index[type].find(id);
    return it == m_index[type].end() ? 0 : it->second;
}

ICreature* CWorld::Find(int type, DWORD id) {
    CreatureEntry* entry = Entry(Serial(type, id));
    // A doomed entry may still be in the tables while a call to its creature runs; it counts as
    // gone here.
    return entry && !entry->bDoomed ? entry->pCreature : nullptr;
}

// ---- The frame

uint64_t CWorld::TakeWalk(Walk& walk) const {
    // A copy, so creatures made or removed during the walk do not disturb the iteration. The
    // copied entry pointers can go stale, however, so the count of erasures so far goes with them.
    walk.assign(m_vecOrder.begin(), m_vecOrder.end());
    return m_qwErased;
}

void CWorld::UpdateCreatures(DWORD elapsed) {
    // Updating and drawing have a walk buffer each, so a Render called from within a creature's
    // Update does not overwrite the list being walked. A creature made during this pass gets its
    // first Update in the next one.
    const uint64_t erased = TakeWalk(m_vecUpdateWalk);
    WalkLiving<BODY_HOT>(m_vecUpdateWalk, erased, [&](CreatureEntry* entry) {
        const BOOL alive = CallEntry(entry, [&](ICreature* creature) { return creature->Update(elapsed); });
        // A zero from Update dooms only monsters and mercenaries; characters and NPCs stay until
        // something removes them by id or clears the World.
        if (!alive && (entry->nType == CREATURE_MONSTER || entry->nType == CREATURE_MERCENARY)) entry->bDoomed = true;
    });
}

// Every Render before any overlay, so that the labels lie over the geometry; both passes walk the
// creatures there were when the frame's drawing began.
void CWorld::RenderCreatures() {
    // Both passes use the count taken here, so a creature erased during the first pass is also
    // noticed in the second.
    const uint64_t erased = TakeWalk(m_vecRenderWalk);
    const Walk& walk = m_vecRenderWalk;
    WalkLiving<BODY_HOT>(walk, erased, [&](CreatureEntry* entry) {
        CallEntry(entry, [](ICreature* creature) {
            creature->Render();
            return 0;
        });
    });
    WalkLiving<OVERLAY_HOT>(walk, erased, [&](CreatureEntry* entry) {
        CallEntry(entry, [](ICreature* creature) {
            creature->RenderOverlay();
            return 0;
        });
    });
}

// ---- Making and removing

void CWorld::CreateCharacter(DWORD id, const InfoCharacter* record) {
    MakeCreature(CREATURE_CHARACTER, id, record, sizeof *record);
    // The lookup fails when Init refused the character, and then its mercenaries are not placed
    // either.
    if (Find(CREATURE_CHARACTER, id)) PlaceMercenaries(id);
}
void CWorld::CreateMonster(WORD id, const MonsterCreateInfo* record) { MakeCreature(CREATURE_MONSTER, id, record, sizeof *record); }
void CWorld::CreateNpc(DWORD id, const NpcCreateInfo* record) { MakeCreature(CREATURE_NPC, id, record, sizeof *record); }
void CWorld::CreateMercenary(DWORD ownerId, const MercenaryCreateInfo* record) {
    MakeCreature(CREATURE_MERCENARY, ownerId, record, sizeof *record);
}

void CWorld::MakeCreature(int type, DWORD id, const void* record, size_t size) {
    // Monsters are kept under the low 16 bits of their id: 0x12345 is stored as 0x2345.
    if (type == CREATURE_MONSTER) id &= 0xFFFF;
    // An older creature of this id goes before the new one is made, so it is lost even if the
    // making fails. If it is in the middle of a call it is only unindexed, which already frees the
    // id.
    Remove(type, id);
    ICreature* creature = static_cast<ICreature*>(MakeComponent(CreatureKindName(type)));
    if (!creature) return;
    CreatureEntry entry;
    entry.pCreature = creature;
    entry.nType = type;
    entry.dwID = id;
    // The entry keeps its own bytes of the record, so the caller's may go after this call. A null
    // record leaves them empty and reaches Init as null.
    if (record) {
        const auto* bytes = static_cast<const unsigned char*>(record);
        entry.record.assign(bytes, bytes + size);
    }
    // Not findable until Init succeeds.
    if (!creature->Init(this, id, entry.record.empty() ? nullptr : entry.record.data())) {
        // The listener hears nothing of this creature, as it was never entered in the tables.
        creature->Release();
        return;
    }
    Remove(type, id);  // its Init may have made one of the same id
    const uint64_t serial = ++m_lastSerial;
    // m_entryOf and m_vecOrder both keep this address, so m_mapCreature must be a container that
    // leaves its elements in place when others come or go.
    CreatureEntry* made = &m_mapCreature.emplace(serial, std::move(entry)).first->second;
    m_entryOf[serial] = made;
    m_vecOrder.emplace_back(serial, made);  // serials only grow: the order stays sorted
    m_index[type][id] = serial;
}

// A mercenary of the zone comes with its owner character.
void CWorld::PlaceMercenaries(DWORD ownerId) {
    for (const ZoneMercenary& place : m_zone.Mercenaries()) {
        // A mercenary is keyed by its owner's id, so an owner has one at a time: the first place
        // that yields a creature wins and later ones are passed over.
        if (place.dwOwner != ownerId || Find(CREATURE_MERCENARY, ownerId)) continue;
        MercenaryCreateInfo info;
        info.wType = place.wType;
        info.x = place.x;
        info.y = place.y;
        CreateMercenary(ownerId, &info);
    }
}

// MakeCreature replaces an NPC of the same id, so ReloadPlaces can call this without removing the
// old ones. NPCs whose ids the zone does not list are left alone.
void CWorld::PlaceNpcs() {
    for (const ZoneNpc& place : m_zone.Npcs()) {
        NpcCreateInfo info;
        const Vector3 p = CellCentre(place.x, place.y, place.nLayer);
        info.x = p.x;
        info.y = p.y;
        info.z = p.z;
        info.fFacing = place.fFacing;
        CreateNpc(place.dwID, &info);
    }
}

void CWorld::Remove(int type, DWORD id) {
    const uint64_t serial = Serial(type, id);
    if (serial) RemoveEntry(serial);
}

// Immediate, unless the World is calling the creature: then it is hidden now and goes after the call.
void CWorld::RemoveEntry(uint64_t serial) {
    CreatureEntry* entry = Entry(serial);
    if (!entry) return;
    // A mercenary does not outlive its owner. Its removal runs the listener, which may remove this
    // character too, hence the second lookup before the entry is used again.
    if (entry->nType == CREATURE_CHARACTER) Remove(CREATURE_MERCENARY, entry->dwID);
    entry = Entry(serial);
    if (!entry) return;
    // The creature's own code is on the stack, so releasing it now could destroy the object under
    // a running method. Unindexing at once lets a new creature take the id in the meantime.
    if (entry->nCalls > 0) {
        if (!entry->bDoomed) {
            entry->bDoomed = true;
            Unindex(*entry, serial);
        }
        return;
    }
    if (!entry->bDoomed) Unindex(*entry, serial);
    entry->bDoomed = true;
    ICreature* creature = entry->pCreature;
    WorldRemoval removal;
    removal.pCreature = creature;
    // The creature is already doomed and out of the index, so a Find by the listener misses it,
    // yet the pointer stays valid until the Release at the end.
    Notify(removal);
    m_entryOf.erase(serial);
    // With 100 entries left the table shrinks once it has more than 656 buckets; the 256 keeps
    // small tables from being rebuilt again and again.
    if (m_entryOf.bucket_count() > 4 * m_entryOf.size() + 256) m_entryOf.rehash(0);  // a crowd has gone
    // The binary search relies on m_vecOrder being sorted by serial, which holds because
    // MakeCreature appends growing serials and erasing keeps the order.
    const auto at = std::lower_bound(m_vecOrder.begin(), m_vecOrder.end(), serial,
                                     [](const auto& known, uint64_t s) { return known.first < s; });
    if (at != m_vecOrder.end() && at->first == serial) m_vecOrder.erase(at);
    m_mapCreature.erase(serial);
    // Raised with each erased entry and handed out by TakeWalk: a count that has changed since
    // means that pointers in a walk may dangle.
    ++m_qwErased;
    // Last, when no table holds the creature any more, so whatever its destructor calls on the
    // World cannot reach it through them.
    creature->Release();
}

void CWorld::Unindex(const CreatureEntry& entry, uint64_t serial) {
    auto& index = m_index[entry.nType];
    auto it = index.find(entry.dwID);
    // The id may already belong to a newer creature; comparing serials keeps that one's index
    // entry.
    if (it != index.end() && it->second == serial) index.erase(it);
}

void CWorld::RemoveAllCreatures() {
    for (int type : {CREATURE_MERCENARY, CREATURE_CHARACTER, CREATURE_MONSTER, CREATURE_NPC}) {
        // Serials are gathered first because RemoveEntry erases from the map being read. One that
        // disappears before its turn is skipped by the null test in RemoveEntry.
        std::vector<uint64_t> serials;
        for (const auto& [serial, entry] : m_mapCreature)
            if (entry.nType == type) serials.push_back(serial);
        for (uint64_t serial : serials) RemoveEntry(serial);
    }
}

int CWorld::GetCreatureCount() {
    int count = 0;
    // Doomed entries stay in the map while a call to them runs, so the map's size would count too
    // many.
    for (const auto& [serial, entry] : m_mapCreature) count += entry.bDoomed ? 0 : 1;
    return count;
}

// ---- Lookups

ICreature* CWorld::GetFirstCharacter() {
    m_bCharacterCursor = false;
    return NextCharacterFrom(m_index[CREATURE_CHARACTER].begin());
}

ICreature* CWorld::GetNextCharacter() {
    if (!m_bCharacterCursor) return nullptr;
    // The cursor is an id, not an iterator, so removals between calls do no harm. With characters
    // 3, 7 and 9 and the cursor at 7, the next is 9 even if 7 has gone.
    return NextCharacterFrom(m_index[CREATURE_CHARACTER].upper_bound(m_dwCharacterCursor));
}

ICreature* CWorld::NextCharacterFrom(std::map<DWORD, uint64_t>::const_iterator it) {
    for (; it != m_index[CREATURE_CHARACTER].end(); ++it) {
        CreatureEntry* entry = Entry(it->second);
        if (!entry || entry->bDoomed) continue;
        m_bCharacterCursor = true;
        m_dwCharacterCursor = it->first;
        return entry->pCreature;
    }
    // Past the last character the cursor is dropped, so GetNextCharacter returns null until
    // GetFirstCharacter starts again.
    m_bCharacterCursor = false;
    return nullptr;
}

ICreature* CWorld::GetNpc(int index) {
    if (index < 0) return nullptr;
    // The index counts living NPCs in ascending id order, so it shifts when one goes: with ids 10
    // and 20, index 1 means 20 until 10 is removed, then index 0 does.
    for (const auto& [id, serial] : m_index[CREATURE_NPC]) {
        CreatureEntry* entry = Entry(serial);
        if (!entry || entry->bDoomed) continue;
        if (index-- == 0) return entry->pCreature;
    }
    return nullptr;
}

void CWorld::SetEquipment(DWORD id, WORD type, BOOL on) {
    const uint64_t serial = Serial(CREATURE_CHARACTER, id);
    if (serial) CallLiving(serial, [&](ICreature* creature) { creature->ChangeEquipment(type, on); });
}

// The creature of that kind whose HitTest takes the ray, nearest the ray's origin along it.
ICreature* CWorld::Pick(int type, const Vector3& origin, const Vector3& direction) {
    ICreature* nearest = nullptr;
    float best = 0.0f;
    // HitTest runs creature code that may make or remove creatures, so the index is copied first
    // and the entry is looked up again after the call.
    std::vector<uint64_t> serials;
    for (const auto& [id, serial] : m_index[type]) serials.push_back(serial);
    const Vector3 unit = direction.Normalized();
    for (uint64_t serial : serials) {
        CreatureEntry* entry = Entry(serial);
        if (!entry || entry->bDoomed) continue;
        const BOOL hit = Call(serial, [&](ICreature* creature) { return creature->HitTest(&origin, &direction); });
        entry = Entry(serial);
        if (!hit || !entry || entry->bDoomed) continue;
        const float along = (entry->pCreature->GetPosition() - origin).Dot(unit);
        if (!nearest || along < best) {
            nearest = entry->pCreature;
            best = along;
        }
    }
    return nearest;
}

// Bodies: another living creature within reach of the new position, unless the step leads away from it.
BOOL CWorld::CheckCreatureCollision(ICreature* mover, const Vector3& newPosition, const Vector3& oldPosition) {
    // Without this a NaN would fail the comparisons below and the step would pass as free.
    if (!std::isfinite(newPosition.x) || !std::isfinite(newPosition.y) || !std::isfinite(newPosition.z)) return 1;
    const int moverType = mover ? mover->GetType() : 0;
    const DWORD moverId = mover ? mover->GetId() : 0;
    for (uint64_t serial : Snapshot()) {
        CreatureEntry* entry = Entry(serial);
        if (!entry || entry->bDoomed || entry->pCreature == mover) continue;
        // A character and its own mercenary walk through each other.
        const bool pair = entry->dwID == moverId &&
                          ((moverType == CREATURE_CHARACTER && entry->nType == CREATURE_MERCENARY) ||
                           (moverType == CREATURE_MERCENARY && entry->nType == CREATURE_CHARACTER));
        if (pair) continue;
        ICreature* other = entry->pCreature;
        if (other->GetState() == CREATURE_DEAD) continue;
        const Vector3 p = other->GetPosition();
        if (std::fabs(p.z - newPosition.z) > FLOOR_APART) continue;
        const float dx = p.x - newPosition.x, dy = p.y - newPosition.y;
        const float ox = p.x - oldPosition.x, oy = p.y - oldPosition.y;
        const float now = dx * dx + dy * dy, before = ox * ox + oy * oy;
        // From 1.0 to 0.7 away the step is blocked: 0.49 is under 0.64 and under 1.0. From 0.5 to
        // 0.6 it is allowed, so two bodies that already overlap can walk apart.
        if (now < BODY_DISTANCE * BODY_DISTANCE && now < before) return 1;
    }
    return 0;
}

void CWorld::Notify(const WorldRemoval& removal) {
    if (m_pListener) m_pListener(m_pListenerContext, removal);
}

// ---- Ground items, function entities and doors

Vector3 CWorld::CellCentre(int x, int y, int layer) const {
    Vector3 position(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f);
    const int standing = m_zone.StandingLayer(x, y, layer);
    // The lowest layer follows the ground, so its height is read at the cell's centre; an upper
    // floor has one height for the cell. Cell 3,7 gives the point 3.5,7.5.
    position.z = standing == 0 || standing >= m_zone.LayerCount() ? m_zone.GroundHeight(position.x, position.y)
                                                                  : m_zone.CellHeight(x, y, standing);
    return position;
}

void CWorld::AddGroundItem(DWORD id, WORD type, int x, int y, int z, WORD value) {
    // Removing first tells the listener about the old item of this id; assigning over it below
    // would destroy it unannounced.
    RemoveGroundItem(id);
    // z is the floor the item lies on; an item off the grid lies on its nearest edge.
    if (!OnGrid(x, y, "AddGroundItem") && m_zone.IsBounded()) {
        // On a grid 64 cells wide, x = 70 becomes 63 and x = -3 becomes 0. Without a bounded grid
        // there is no edge, and the cell is used as given.
        x = std::clamp(x, 0, m_zone.Width() - 1);
        y = std::clamp(y, 0, m_zone.Height() - 1);
    }
    m_mapItem[id] = std::make_unique<CGroundItem>(id, type, CellCentre(x, y, std::clamp(z, 0, ZONE_LAYERS - 1)), value);
}

GroundItem* CWorld::FindGroundItem(DWORD id) {
    auto it = m_mapItem.find(id);
    return it == m_mapItem.end() ? nullptr : it->second.get();
}

GroundItem* CWorld::FindNearestGroundItem(const Vector3* position) {
    if (!position) return nullptr;
    GroundItem* nearest = nullptr;
    float best = 0.0f;
    for (auto& [id, item] : m_mapItem) {
        const Vector3 d = item->GetPosition() - *position;
        // Squared distance over the ground only: height is left out, so an item on another floor
        // can be the nearest.
        const float distance = d.x * d.x + d.y * d.y;
        if (!nearest || distance < best) {
            nearest = item.get();
            best = distance;
        }
    }
    return nearest;
}

GroundItem* CWorld::PickGroundItem(const Vector3& player, const Vector3& origin, const Vector3& direction) {
    auto items = Values(m_mapItem);
    return PickNearest(items, origin, direction, ITEM_PICK_RADIUS, ITEM_PICK_RADIUS * 0.5f);
}

void CWorld::RemoveGroundItem(DWORD id) {
    auto it = m_mapItem.find(id);
    if (it == m_mapItem.end()) return;
    // The item leaves the map before the listener runs, so a lookup by id no longer finds it, but
    // it lives until this method returns.
    std::unique_ptr<CGroundItem> item = std::move(it->second);
    m_mapItem.erase(it);
    WorldRemoval removal;
    removal.pItem = item.get();
    Notify(removal);
}

// Starts from the front each time instead of keeping an iterator, because the listener may change
// the map during a removal.
void CWorld::RemoveGroundItems() {
    while (!m_mapItem.empty()) RemoveGroundItem(m_mapItem.begin()->first);
}

FuncEntity* CWorld::FindFuncEntity(DWORD id) {
    auto it = m_mapEntity.find(id);
    return it == m_mapEntity.end() ? nullptr : it->second.get();
}

FuncEntity* CWorld::PickFuncEntity(const Vector3& player, const Vector3& origin, const Vector3& direction) {
    auto entities = Values(m_mapEntity);
    return PickNearest(entities, origin, direction, OBJECT_PICK_RADIUS, OBJECT_PICK_RADIUS * 0.5f);
}

Door* CWorld::PickDoor(const Vector3& player, const Vector3& origin, const Vector3& direction) {
    // The sphere's centre is 1.0 above the door's foot, so with radius 0.8 it spans heights from
    // 0.2 to 1.8.
    return PickNearest(m_vecDoor, origin, direction, OBJECT_PICK_RADIUS, 1.0f);
}

void CWorld::RemoveMapObjects() {
    while (!m_mapEntity.empty()) {
        // As with ground items, the object is taken out of its container first and destroyed only
        // after the listener has been told.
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

// Call it only after RemoveMapObjects, as LoadMap and ReloadPlaces do: doors are appended and
// would double, and an entity of a known id would be replaced without a notice.
void CWorld::MakeMapObjects() {
    for (const ZoneEntity& e : m_zone.Entities())
        m_mapEntity[e.dwID] = std::make_unique<CFuncEntity>(e.dwID, e.nKind, CellCentre(e.x, e.y, e.nLayer), e.strName);
    for (const ZoneDoor& d : m_zone.Doors())
        m_vecDoor.push_back(std::make_unique<CDoor>(d.dwValue, CellCentre(d.x, d.y, d.nLayer), d.fFacing));
}

std::string CWorld::ItemName(WORD type) {
    ItemInfoMgr* catalogue = GetItemInfoMgr();
    const ItemInfo* info = catalogue ? catalogue->GetItemInfo(type) : nullptr;
    // strnlen stops at the array's end, so a name that fills it without a terminator is not read
    // past. An item type the catalogue lacks is shown by its number.
    return info ? std::string(info->m_szName, strnlen(info->m_szName, sizeof info->m_szName)) : std::to_string(type);
}

ItemInfoMgr* CWorld::GetItemInfoMgr() {
    // Made at first use; while the making fails, each call tries again.
    if (!m_pItemInfoMgr) m_pItemInfoMgr.Reset(MakeComponentAs<ItemInfoMgr>("ItemInfoMgr"));
    return m_pItemInfoMgr.Get();
}

// The things of the zone, with the labels renewed this frame (or all names while they are shown).
void CWorld::DrawPlaces() {
    WorldDrawCounts& counts = m_painter.Counts();
    for (auto& door : m_vecDoor)
        if (m_painter.IsNear(door->GetPosition()))
            m_painter.DrawModel("Object", "door.mod", "", Matrix4::World(door->GetPosition(), Quaternion::RotationZ(door->Facing() * DEGREES)),
                                0xFFFFFFFF, 0, &counts.nDoors);
    for (auto& [id, entity] : m_mapEntity) {
        // Take comes before the distance test and left of the ||, so it runs for far entities too
        // and also while all names are shown.
        const bool label = entity->m_label.Take() || m_bShowNames;
        if (!m_painter.IsNear(entity->GetPosition())) continue;
        m_painter.DrawModel("Object", "entity.mod", "", Matrix4::Translation(entity->GetPosition()), 0xFFFFFFFF, 0,
                            &counts.nEntities);
        if (label) m_painter.DrawLabel(entity->GetPosition() + Vector3(0.0f, 0.0f, 1.8f), entity->Name(), LABEL_COLOUR);
        if (*entity->GetSpeech() && entity->m_dwSpeechAge < SPEECH_MS)
            m_painter.DrawLabel(entity->GetPosition() + Vector3(0.0f, 0.0f, 2.4f), entity->GetSpeech(), LABEL_COLOUR);
    }
    for (auto& [id, item] : m_mapItem) {
        const bool label = item->m_label.Take() || m_bShowNames;
        if (!m_painter.IsNear(item->GetPosition())) continue;
        // This matrix serves only the fallback shape, drawn when DrawModel returns false; the
        // model itself is placed unscaled at the item's position.
        const Matrix4 world = Matrix4::Scaling(Vector3(0.3f, 0.3f, 0.3f)) * Matrix4::Translation(item->GetPosition() + Vector3(0.0f, 0.0f, 0.15f));
        if (!m_painter.DrawModel("Object", "item.mod", "", Matrix4::Translation(item->GetPosition()), 0xFFFFFFFF, 0, &counts.nItems))
            m_painter.DrawShape(world, 0xFFE0C040, &counts.nItems);
        if (label) m_painter.DrawLabel(item->GetPosition() + Vector3(0.0f, 0.0f, 0.8f), ItemName(item->GetType()), LABEL_COLOUR);
    }
}

}  // namespace world
