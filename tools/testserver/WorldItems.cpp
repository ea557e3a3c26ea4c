#include "WorldItems.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "Items.h"
#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {
namespace {

using namespace items;

constexpr uint8_t kWeaponPosition = 1, kUpperPosition = 2;

uint32_t Signed(int32_t v) { return static_cast<uint32_t>(v); }

bool Within(int x1, int y1, int x2, int y2, int reach) { return std::abs(x1 - x2) <= reach && std::abs(y1 - y2) <= reach; }

// The servers whose replies hold their items; the replies own them, so an entry ends with its server.
std::mutex g_registryMutex;
std::map<const TestServer*, std::weak_ptr<WorldItems>> g_registry;

}  // namespace

ItemOptions ItemOptions::Default() {
    ItemOptions o;
    o.inventory = {
        {101, kSword, {kWeaponPosition, 0, 0, 0}, false},
        {102, kJacket, {kUpperPosition, 0, 0, 0}, true},
        {103, kHelmet, {0, 0, 0, 0}, false},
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

void WorldItems::SetOptions(const ItemOptions& options) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_options = options;
}

ItemOptions WorldItems::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

void WorldItems::OnMapLoaded(Session& session) {
    if (!m_world.Options().enabled) return;
    const PositionReport start = m_world.StartCell();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each entry starts afresh: the own items as the options give them, the ground items around the start.
    m_inventory = m_options.inventory;
    m_nextUid = kFirstPickedUid;
    session.Send(SC_INVENTORY_LIST, InventoryListFields(m_inventory));
    ++m_counts.lists;
    m_ground.clear();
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

void WorldItems::OnPickup(Session& session, const Request& request) {
    if (!m_world.Options().enabled) return;
    FieldReader r = request.Reader();
    const uint32_t id = r.Dword();
    const PositionReport start = m_world.StartCell();
    const std::vector<PositionReport> reports = m_world.Reports();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_ground.begin(), m_ground.end(), [id](const GroundItemSpot& s) { return s.id == id; });
    bool near = false;
    if (it != m_ground.end()) {
        near = Within(it->x, it->y, start.x, start.y, kPickupReach);
        if (!reports.empty()) near = near || Within(it->x, it->y, reports.back().x, reports.back().y, kPickupReach);
    }
    if (!r.Ok() || r.Left() != 0 || it == m_ground.end() || !near) {
        ++m_counts.refused;
        return;
    }
    OwnItem item;
    item.uid = m_nextUid++;
    item.type = it->type;
    m_ground.erase(it);
    m_inventory.push_back(item);
    session.Send(SC_GROUND_ITEM_DISAPPEAR, GroundItemDisappearFields(id));
    session.Send(SC_ITEM_ADD, ItemAddFields(item));
    ++m_counts.pickups;
}

std::vector<GroundItemSpot> WorldItems::Ground() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ground;
}

std::vector<OwnItem> WorldItems::Inventory() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inventory;
}

ItemCounts WorldItems::Counts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

void InstallItemReplies(TestServer& server) {
    auto items = std::make_shared<WorldItems>(server.GetWorld());
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        g_registry[&server] = items;
    }
    server.GetWorld().AddMapLoadedListener([items](Session& session) { items->OnMapLoaded(session); });
    server.SetReply(GAME, CS_PICKUP_ITEM, [items](Session& session, const Request& r) { items->OnPickup(session, r); });
}

std::shared_ptr<WorldItems> ItemsOf(TestServer& server) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = g_registry.find(&server);
    return it == g_registry.end() ? nullptr : it->second.lock();
}

}  // namespace testserver
