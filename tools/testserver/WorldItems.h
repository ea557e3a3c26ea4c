// The world's items and the own equipment. After the first CS_MAP_LOADED of an entry: the own inventory
// with its worn items (SC_INVENTORY_LIST), the own held weapon (SC_CHARACTER_WEAPON, 0 for bare hands)
// and a few items on the ground around the own character's start cell (SC_GROUND_ITEM_APPEAR).
// A CS_PICKUP_ITEM for a ground item within reach of the own character (its last position report, else
// its start cell) takes it off the ground (SC_GROUND_ITEM_DISAPPEAR) into the inventory under a new uid
// (SC_ITEM_ADD); any other pick-up is refused with nothing sent.
// Equipment, this server's reading of the three requests, on the own character's inventory:
// - CS_OP_46 {D item uid; B place} wears the item there, answered SC_EQUIP {D uid}, after SC_UNEQUIP
//   {D uid} of another item worn there;
// - CS_OP_50 {B place} takes off what is worn there, answered SC_UNEQUIP {D uid} (nothing when nothing is);
// - CS_OP_111 {D item uid; B place} takes that item off, answered SC_UNEQUIP {D uid} (nothing when it is
//   not worn);
// and whenever the held weapon changes with them, SC_CHARACTER_WEAPON {D own id; W its item type}. An item
// the inventory does not hold is not worn. Nothing goes out while the world is off. Every call is safe
// from any thread.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "OwnCharacter.h"
#include "TestServer.h"

namespace testserver {

class World;

constexpr uint32_t kFirstGroundItemId = 5001;
constexpr uint32_t kFirstPickedUid = 9001;  // uids of picked-up items, in pick-up order
constexpr int kPickupReach = 3;             // cells each way

struct GroundItemSpot {
    uint32_t id = 0;
    uint16_t type = 0;
    int32_t x = 0, y = 0, z = 0;  // cell and floor
    uint16_t value = 0;
};

// Where the ground items lie relative to the start cell, and of what type.
struct GroundItemPlace {
    int dx = 0, dy = 0;
    uint16_t type = 0;
};

struct ItemOptions {
    std::vector<OwnItem> inventory;         // what the own character carries at each entry
    std::vector<GroundItemPlace> ground;    // ids from kFirstGroundItemId in this order
    static ItemOptions Default();
};

struct ItemCounts {
    int lists = 0;        // SC_INVENTORY_LIST sent
    int grounded = 0;     // SC_GROUND_ITEM_APPEAR sent
    int pickups = 0;      // CS_PICKUP_ITEM answered with the item
    int refused = 0;      // CS_PICKUP_ITEM for an item not there, out of reach or malformed
    int weapons = 0;      // SC_CHARACTER_WEAPON sent
};

// The messages as the world writes them.
Fields GroundItemAppearFields(const GroundItemSpot& item);
Fields GroundItemDisappearFields(uint32_t id);
Fields ItemAddFields(const OwnItem& item);  // the type as a D
Fields ItemRemoveFields(uint32_t uid);
Fields InventoryListFields(const std::vector<OwnItem>& items);  // worn ones repeated in the worn part
// SC_EQUIP and SC_UNEQUIP: D item uid.
Fields EquipFields(uint32_t uid);
Fields CharacterWeaponFields(uint32_t character, uint16_t weapon);

class WorldItems {
public:
    explicit WorldItems(World& world) : m_world(world) {}

    void SetOptions(const ItemOptions& options);
    ItemOptions Options() const;

    // The own character carries what the options give (at the selection and each entry).
    void Restock();
    void SendFirst(Session& session);
    void OnPickup(Session& session, const Request& request);
    void OnWear(Session& session, const Request& request);
    void OnTakeOffAt(Session& session, const Request& request);
    void OnTakeOff(Session& session, const Request& request);
    void Install(TestServer& server);

    // The own character carries one more item (SC_ITEM_ADD): one of that type under a new uid, or that
    // item itself.
    OwnItem Give(Session& session, uint16_t type);
    void Carry(Session& session, const OwnItem& item);
    // It hands over a carried item it does not wear (SC_ITEM_REMOVE); false, with nothing sent, for one
    // it does not carry or wears.
    bool HandOver(Session& session, uint32_t uid, OwnItem* item);

    // What tests look at.
    std::vector<GroundItemSpot> Ground() const;  // on the ground now
    std::vector<OwnItem> Inventory() const;      // the own items now
    ItemCounts Counts() const;

private:
    struct Dressing;
    // Changes what the own character wears under the world's lock (false: nothing to change, no answer)
    // and answers what changed: the items taken off, the one put on, the weapon.
    void Dress(Session& session, const std::function<bool(OwnCharacter&, Dressing&)>& change);

    World& m_world;
    mutable std::mutex m_mutex;
    ItemOptions m_options = ItemOptions::Default();
    std::vector<GroundItemSpot> m_ground;
    uint32_t m_nextUid = kFirstPickedUid;
    ItemCounts m_counts;
};

}  // namespace testserver
