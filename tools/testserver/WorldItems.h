// The world's items: after the first CS_MAP_LOADED of an entry the own inventory with its worn items
// (SC_INVENTORY_LIST) and a few items on the ground around the own character's start cell
// (SC_GROUND_ITEM_APPEAR). A CS_PICKUP_ITEM for a ground item within reach of the own character (its last
// position report, else its start cell) takes it off the ground (SC_GROUND_ITEM_DISAPPEAR) into the
// inventory under a new uid (SC_ITEM_ADD); any other pick-up is refused with nothing sent. Nothing goes
// out while the world is off. Every call is safe from any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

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

struct OwnItem {
    uint32_t uid = 0;
    uint32_t type = 0;
    uint8_t bytes[4] = {};  // the GUI's four bytes; the first is the equipment position when worn
    bool worn = false;
};

// Where the ground items lie relative to the start cell, and of what type.
struct GroundItemPlace {
    int dx = 0, dy = 0;
    uint16_t type = 0;
};

struct ItemOptions {
    std::vector<OwnItem> inventory;         // the list after map loaded (worn ones also in its worn part)
    std::vector<GroundItemPlace> ground;    // ids from kFirstGroundItemId in this order
    static ItemOptions Default();
};

struct ItemCounts {
    int lists = 0;        // SC_INVENTORY_LIST sent
    int grounded = 0;     // SC_GROUND_ITEM_APPEAR sent
    int pickups = 0;      // CS_PICKUP_ITEM answered with the item
    int refused = 0;      // CS_PICKUP_ITEM for an item not there, out of reach or malformed
};

// The messages as the world writes them.
Fields GroundItemAppearFields(const GroundItemSpot& item);
Fields GroundItemDisappearFields(uint32_t id);
Fields ItemAddFields(const OwnItem& item);  // the type as a D
Fields InventoryListFields(const std::vector<OwnItem>& items);  // worn ones repeated in the worn part

class WorldItems {
public:
    explicit WorldItems(World& world) : m_world(world) {}

    void SetOptions(const ItemOptions& options);
    ItemOptions Options() const;

    void OnMapLoaded(Session& session);
    void OnPickup(Session& session, const Request& request);

    // What tests look at.
    std::vector<GroundItemSpot> Ground() const;  // on the ground now
    std::vector<OwnItem> Inventory() const;      // the own items now
    ItemCounts Counts() const;

private:
    World& m_world;
    mutable std::mutex m_mutex;
    ItemOptions m_options = ItemOptions::Default();
    std::vector<GroundItemSpot> m_ground;
    std::vector<OwnItem> m_inventory;
    uint32_t m_nextUid = kFirstPickedUid;
    ItemCounts m_counts;
};

// Adds CS_PICKUP_ITEM to the reply table and the items' map-loaded messages to the world.
void InstallItemReplies(TestServer& server);
// The items of a server with its replies installed; null otherwise.
std::shared_ptr<WorldItems> ItemsOf(TestServer& server);

}  // namespace testserver
