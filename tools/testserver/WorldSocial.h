// The world's social side. After the first CS_MAP_LOADED of an entry: the weather of the zone (rain), the
// character's friend list and, for a character that has a pet, its pet's state (its information,
// summoned, its power and experience), in that order. The cash shop's list answers the player's CS_CASH_SHOP_REQUEST: it opens the shop over
// the middle of the screen, which would take the clicks meant for the world if it came unasked. Friends:
// CS_FRIEND_ADD {S name} as SC_FRIEND_ADD {S name} for a character of the world (not oneself),
// CS_FRIEND_REMOVE as SC_FRIEND_REMOVE, CS_FRIEND_CHAT {S friend; S text} as SC_FRIEND_CHAT {S own name;
// S text}. Nothing goes out while the world is off.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "TestServer.h"

namespace testserver {

class World;

constexpr uint8_t kClear = 0, kRain = 1, kSnow = 2;

// The own pet as SC_PET_INFO gives it.
struct SocialPet {
    uint8_t level = 3;
    uint32_t value = 1200;
    uint32_t exp = 40, expMax = 100;
    uint16_t values[8] = {7, 11, 12, 13, 14, 15, 16, 17};  // value 1 before the name, 2 to 8 behind it
    std::string name = "Pip";
    uint8_t type = 1;       // the installation has pets 0 to 4
    uint16_t power = 750;   // of 1000
    uint32_t laterExp = 45; // the experience SC_PET_EXP brings after the information
};

struct CashItem {
    uint32_t v1 = 0, v2 = 0, v3 = 0;
};

// What an entering character is told; the pet is the own character's.
struct Social {
    uint8_t weather = kRain;
    std::vector<std::string> friends = {"Maren", "Tobin", "Odile"};
    SocialPet pet;
    std::vector<uint32_t> cashEntries = {101, 102, 103};
    std::vector<CashItem> cashItems = {{5001, 1, 300}, {5002, 2, 450}};
};

// The messages as the world writes them.
Fields WeatherFields(uint8_t weather);
Fields FriendListFields(const std::vector<std::string>& names);
Fields PetInfoFields(const SocialPet& pet);
Fields PetSummonFields(uint32_t owner, uint8_t type, const std::string& name);
Fields PetPowerFields(uint32_t owner, uint16_t power);
Fields PetExpFields(uint32_t exp);
Fields CashShopListFields(const std::vector<uint32_t>& entries, const std::vector<CashItem>& items);

class WorldSocial {
public:
    explicit WorldSocial(World& world) : m_world(world) {}
    void SetOptions(const Social& social);
    Social Options() const;
    void Change(const std::function<void(Social&)>& change);

    void SendFirst(Session& session);
    void OnCashShopRequest(Session& session, const Request& request);
    void Install(TestServer& server);

private:
    World& m_world;
    mutable std::mutex m_mutex;
    Social m_social;
};

}  // namespace testserver
