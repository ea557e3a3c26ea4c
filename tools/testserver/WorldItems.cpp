/*
 * Keeps the own character's inventory, worn items and the items on the ground, and answers the
 * requests that change them. The inventory itself belongs to the world's OwnCharacter and is
 * changed through ChangeOwn, while the ground list, the next uid, the options and the counts are
 * kept here under m_mutex. That mutex is never held during a call into the world, so the two locks
 * don't nest; keep it so when adding code. An entry starts with SendFirst, which lays out the
 * ground anew; a pick-up then moves an item from there through Give and Carry into the inventory,
 * and the three equipment requests share Dress.
 */
#include "WorldItems.h"

#include <algorithm>
#include <cstdlib>

#include "Items.h"
#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {
namespace {

using namespace items;

// Keeps the bits of a negative coordinate: -2 is written as 0xFFFFFFFE.
uint32_t Signed(int32_t v) { return static_cast<uint32_t>(v); }

bool Within(int x1, int y1, int x2, int y2, int reach) { return std::abs(x1 - x2) <= reach && std::abs(y1 - y2) <= reach; }

}  // namespace

// What a wear change reports out of ChangeOwn, so that Dress can send the messages afterwards. A
// zero in on means that nothing was put on.
struct WorldItems::Dressing {
    bool answered = false;
    std::vector<uint32_t> off;
    uint32_t on = 0;
    uint32_t own = 0;
    uint16_t weaponBefore = 0, weaponAfter = 0;
};

// Of the three items only the jacket starts worn. The first byte of each item holds its place,
// which OnWear rewrites.
ItemOptions ItemOptions::Default() {
    ItemOptions o;
    o.inventory = {
        {101, kSword, {PlaceOf(kSword), 0, 0, 0}, false},
        {102, kJacket, {PlaceOf(kJacket), 0, 0, 0}, true},
        {103, kHelmet, {PlaceOf(kHelmet), 0, 0, 0}, false},
    };
    // Beside the start cell, in four directions.
    o.ground = {{2, 0, kShield}, {0, 2, kHelmet}, {-2, 0, kSword}, {0, -2, kLeggings}};
    return o;
}

Fields GroundItemAppearFields(const GroundItemSpot& item) {
    Fields f;
    f.Dword(item.id).Word(item.type).Dword(Signed(item.x)).Dword(Signed(item.y)).Dword(Signed(item.z)).Word(item.value);
    return f;
}

Fields GroundItemDisappearFields(uint32_t id) { return Fields().Dword(id); }

Fields ItemAddFields(const OwnItem& item) {
    Fields f;
    f.Dword(item.uid).Dword(item.type);
    for (uint8_t b : item.bytes) f.Byte(b);
    return f;
}

Fields ItemRemoveFields(uint32_t uid) { return Fields().Dword(uid); }

// Writes the types as 16-bit words, unlike ItemAddFields. The worn items are counted first because
// their number stands before their entries.
Fields InventoryListFields(const std::vector<OwnItem>& items) {
    Fields f;
    f.Word(static_cast<uint16_t>(items.size()));
    for (const OwnItem& item : items) {
        f.Dword(item.uid).Word(static_cast<uint16_t>(item.type));
        for (uint8_t b : item.bytes) f.Byte(b);
    }
    const auto worn = std::count_if(items.begin(), items.end(), [](const OwnItem& i) { return i.worn; });
    f.Byte(static_cast<uint8_t>(worn));
    for (const OwnItem& item : items)
        if (item.worn) f.Dword(item.uid).Word(static_cast<uint16_t>(item.type));
    return f;
}

Fields EquipFields(uint32_t uid) { return Fields().Dword(uid); }

Fields CharacterWeaponFields(uint32_t character, uint16_t weapon) { return Fields().Dword(character).Word(weapon); }

// The inner block releases m_mutex before Restock, which locks it again through Options(); holding
// it across the call would deadlock.
void WorldItems::SetOptions(const ItemOptions& options) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_options = options;
    }
    Restock();
}

ItemOptions WorldItems::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

// Replaces the whole inventory, so items picked up before are gone and their uids can start again
// from kFirstPickedUid without a clash among picked-up items.
void WorldItems::Restock() {
    const std::vector<OwnItem> inventory = Options().inventory;
    m_world.ChangeOwn([&](OwnCharacter& own) { own.inventory = inventory; });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nextUid = kFirstPickedUid;
}

// Takes the start cell and the character from the world before locking m_mutex, which keeps the
// two locks apart.
void WorldItems::SendFirst(Session& session) {
    const PositionReport start = m_world.StartCell();
    const OwnCharacter own = m_world.Own();
    std::lock_guard<std::mutex> lock(m_mutex);
    session.Send(SC_INVENTORY_LIST, InventoryListFields(own.inventory));
    ++m_counts.lists;
    // What it holds in its hand, so that the attacks it may make are known from the start.
    session.Send(SC_CHARACTER_WEAPON, CharacterWeaponFields(own.id, own.Weapon()));
    ++m_counts.weapons;
    // The ground items around the start, afresh each entry.
    m_ground.clear();
    // Ids start over at each entry, in the order of the options. With the start at (10,10), the
    // default first place (2,0) becomes item 5001 at (12,10).
    uint32_t id = kFirstGroundItemId;
    for (const GroundItemPlace& place : m_options.ground) {
        GroundItemSpot spot;
        spot.id = id++;
        spot.type = place.type;
        spot.x = start.x + place.dx;
        spot.y = start.y + place.dy;
        spot.z = start.layer;
        m_ground.push_back(spot);
        session.Send(SC_GROUND_ITEM_APPEAR, GroundItemAppearFields(spot));
        ++m_counts.grounded;
    }
}

// Works on copies of the world's positions, then does search, check and removal under one lock, so
// two requests for the same item can't both get it. The messages follow once the lock is released.
void WorldItems::OnPickup(Session& session, const Request& request) {
    if (!m_world.Enabled()) return;
    FieldReader r = request.Reader();
    const uint32_t id = r.Dword();
    const PositionReport start = m_world.StartCell();
    const std::vector<PositionReport> reports = m_world.Reports();
    uint16_t type = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_ground.begin(), m_ground.end(), [id](const GroundItemSpot& s) { return s.id == id; });
        bool near = false;
        if (it != m_ground.end()) {
            // Near means within 3 cells on both axes of either the start cell or the last reported
            // position; a gap of (3,3) still counts, (4,0) does not.
            near = Within(it->x, it->y, start.x, start.y, kPickupReach);
            if (!reports.empty()) near = near || Within(it->x, it->y, reports.back().x, reports.back().y, kPickupReach);
        }
        if (!r.Ok() || r.Left() != 0 || it == m_ground.end() || !near) {
            ++m_counts.refused;
            return;
        }
        // The type is copied before the erase, which makes the iterator invalid.
        type = it->type;
        m_ground.erase(it);
        ++m_counts.pickups;
    }
    session.Send(SC_GROUND_ITEM_DISAPPEAR, GroundItemDisappearFields(id));
    Give(session, type);
}

OwnItem WorldItems::Give(Session& session, uint16_t type) {
    OwnItem item;
    {
        // The lock covers only the uid, so it is free again before Carry calls into the world.
        // Uids run 9001, 9002 and so on until the next Restock.
        std::lock_guard<std::mutex> lock(m_mutex);
        item.uid = m_nextUid++;
    }
    item.type = type;
    item.bytes[0] = PlaceOf(type);
    Carry(session, item);
    return item;
}

void WorldItems::Carry(Session& session, const OwnItem& item) {
    m_world.ChangeOwn([&](OwnCharacter& own) { own.inventory.push_back(item); });
    session.Send(SC_ITEM_ADD, ItemAddFields(item));
}

// Fills item only on success, copying it before the erase; on false the caller's item is
// unchanged.
bool WorldItems::HandOver(Session& session, uint32_t uid, OwnItem* item) {
    const bool handed = m_world.ChangeOwn([&](OwnCharacter& own) {
        const auto it = std::find_if(own.inventory.begin(), own.inventory.end(),
                                     [uid](const OwnItem& i) { return i.uid == uid && !i.worn; });
        if (it == own.inventory.end()) return false;
        *item = *it;
        own.inventory.erase(it);
        return true;
    });
    if (handed) session.Send(SC_ITEM_REMOVE, ItemRemoveFields(uid));
    return handed;
}

// Compares the held weapon before and after the change, and sends in a fixed order: items taken
// off, the item put on, then the weapon if it differs. A change callback that returns false must
// leave the character as it was, because nothing is then sent.
void WorldItems::Dress(Session& session, const std::function<bool(OwnCharacter&, Dressing&)>& change) {
    const Dressing d = m_world.ChangeOwn([&](OwnCharacter& own) {
        Dressing d;
        d.own = own.id;
        d.weaponBefore = own.Weapon();
        if (!change(own, d)) return d;
        d.answered = true;
        d.weaponAfter = own.Weapon();
        return d;
    });
    if (!d.answered) return;
    for (uint32_t uid : d.off) session.Send(SC_UNEQUIP, EquipFields(uid));
    if (d.on) session.Send(SC_EQUIP, EquipFields(d.on));
    // A change of jacket leaves the weapon equal, so it ends here with no weapon message.
    if (d.weaponAfter == d.weaponBefore) return;
    session.Send(SC_CHARACTER_WEAPON, CharacterWeaponFields(d.own, d.weaponAfter));
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.weapons;
}

// Wearing 101 at a place where 9001 is worn sends SC_UNEQUIP 9001, then SC_EQUIP 101. An item worn
// elsewhere simply moves to the new place.
void WorldItems::OnWear(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    const uint32_t uid = r.Dword();
    const uint8_t place = r.Byte();
    if (!r.Ok()) return;
    Dress(session, [&](OwnCharacter& own, Dressing& d) {
        OwnItem* item = own.Find(uid);
        if (!item) return false;
        // What was worn there comes off first; the same item again is only confirmed.
        for (OwnItem& worn : own.inventory)
            if (worn.worn && worn.bytes[0] == place && worn.uid != uid) {
                worn.worn = false;
                d.off.push_back(worn.uid);
            }
        item->worn = true;
        item->bytes[0] = place;
        d.on = uid;
        return true;
    });
}

void WorldItems::OnTakeOffAt(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    const uint8_t place = r.Byte();
    if (!r.Ok()) return;
    Dress(session, [&](OwnCharacter& own, Dressing& d) {
        OwnItem* item = own.Find(own.WornAt(place));
        if (!item) return false;
        item->worn = false;
        d.off.push_back(item->uid);
        return true;
    });
}

void WorldItems::OnTakeOff(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    const uint32_t uid = r.Dword();
    // Read although unused, so that the check below covers the whole request.
    r.Byte();  // its place, which the item's own says
    if (!r.Ok()) return;
    Dress(session, [&](OwnCharacter& own, Dressing& d) {
        OwnItem* item = own.Find(uid);
        if (!item || !item->worn) return false;
        item->worn = false;
        d.off.push_back(uid);
        return true;
    });
}

std::vector<GroundItemSpot> WorldItems::Ground() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ground;
}

std::vector<OwnItem> WorldItems::Inventory() const { return m_world.Own().inventory; }

ItemCounts WorldItems::Counts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

void WorldItems::Install(TestServer& server) {
    // Turns a member function into a handler. The inner lambda copies both this and the member
    // pointer, so it stays valid after Install returns, as long as this object lives.
    auto answer = [this](void (WorldItems::*reply)(Session&, const Request&)) {
        return [this, reply](Session& session, const Request& request) { (this->*reply)(session, request); };
    };
    server.SetReply(GAME, CS_PICKUP_ITEM, answer(&WorldItems::OnPickup));
    m_world.Answer(server, CS_OP_46, answer(&WorldItems::OnWear));
    m_world.Answer(server, CS_OP_50, answer(&WorldItems::OnTakeOffAt));
    m_world.Answer(server, CS_OP_111, answer(&WorldItems::OnTakeOff));
}

}  // namespace testserver
