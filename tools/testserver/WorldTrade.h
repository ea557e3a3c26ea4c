// The game test server's trades and personal shops: another character on the other side of a trade
// (it asks the player, opens the window, puts items and values in, submits and ends the trade), the
// personal shops of others (their state and their item lists) and the name flags. Tests drive them
// through TradePartner and the Send functions; each message goes out on the game server's open
// connection, or on the next one accepted.
//
// While the world is enabled, its first walker keeps a shop titled kShopTitle, wherever it goes: after
// the first CS_MAP_LOADED of an entry it opens it (SC_PERSONALSHOP_STATE) and its name is flagged
// (SC_NAME_FLAG_ON), and each later appearance carries the title (World.h); a look into it while it is
// there (CS_PERSONALSHOP_OPEN {D its id}) is answered with kShopWares (SC_PERSONALSHOP_LIST). The world's
// answers, under the own character's id:
// - the own shop: CS_MYSHOP_OPEN as SC_MYSHOP_WINDOW, CS_MYSHOP_BEGIN as SC_MYSHOP_BEGIN, CS_MYSHOP_TITLE
//   {S title} as SC_MYSHOP_TITLE {S title}, CS_MYSHOP_END as SC_MYSHOP_END; a buy from another player's
//   shop, CS_PERSONALSHOP_213 {D owner; D item}, as SC_PERSONALSHOP_215 {D item};
// - a trade asked of a walker (CS_DEAL_REQUEST {D id}): SC_DEAL_REQUEST {D own; D walker}, SC_DEAL_OPEN and
//   the walker's shield (SC_DEAL_ITEM); the player's item (CS_DEAL_79 {D uid}) confirmed as SC_DEAL_ITEM
//   of the own side; CS_DEAL_SUBMIT as SC_DEAL_SUBMIT (the walker submits too); CS_DEAL_SUBMIT_YES or
//   CS_DEAL_CANCEL end it with SC_DEAL_FINISH. One trade at a time.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "TestServer.h"

namespace testserver {

constexpr char kShopTitle[] = "Swords and shields";

// An item of a trade: the item and three values that the client hands on unchanged.
struct TradeItem {
    uint32_t item = 0;
    uint16_t value = 0;
    uint8_t value1 = 0, value2 = 0;
};

// An entry of a personal shop's list; the client hands its values on unchanged.
struct ShopItem {
    uint32_t value1 = 0, value2 = 0, value3 = 0;
    uint8_t value4 = 0;
};

// The messages as the server writes them.
Fields DealRequestFields(uint32_t requester, uint32_t target);
Fields DealItemFields(uint32_t side, const TradeItem& item);
// SC_DEAL_81 and SC_DEAL_83: the side and its value.
Fields DealValueFields(uint32_t side, uint32_t value);
Fields NameFlagFields(const std::string& name);
// The count is the list's size unless given (a count the list does not fill, for a client's bounds).
Fields PersonalShopListFields(const std::vector<ShopItem>& items, int count = -1);
Fields PersonalShopStateFields(uint32_t id, bool open, const std::string& title);

// The other side of a trade with the player.
class TradePartner {
public:
    TradePartner(TestServer& server, uint32_t partnerId, uint32_t ownId)
        : m_server(server), m_partner(partnerId), m_own(ownId) {}

    // The partner asks the player to trade (SC_DEAL_REQUEST from the partner to the own character).
    void AskToTrade();
    // The player's own request as the server confirms it (from the own character to the partner).
    void Asked();
    // The trade begins: the window opens (SC_DEAL_OPEN).
    void Open();
    // SC_DEAL_ITEM on the partner's side, or on the player's (the server's word on what the player put in).
    void PutItem(const TradeItem& item);
    void PutOwnItem(const TradeItem& item);
    // SC_DEAL_81 and SC_DEAL_83 on either side.
    void Value81(uint32_t value, bool own = false);
    void Value83(uint32_t value, bool own = false);
    // The partner has submitted (SC_DEAL_SUBMIT); the trade is over (SC_DEAL_FINISH).
    void Submit();
    void Finish();

private:
    TestServer& m_server;
    uint32_t m_partner, m_own;
};

// What the shop keeping walker sells: a short sword and a round shield.
inline const std::vector<ShopItem> kShopWares = {{1001, 2, 300, 1}, {2101, 1, 150, 0}};

// A personal shop's items, as the answer to the player's look into it.
void SendShopList(TestServer& server, const std::vector<ShopItem>& items);
// A character's shop opens with a title, or closes.
void SendShopState(TestServer& server, uint32_t id, bool open, const std::string& title = "");
void SendNameFlag(TestServer& server, const std::string& name, bool on);

class World;

// The world's side of trades and shops.
class WorldTrade {
public:
    explicit WorldTrade(World& world) : m_world(world) {}
    // An entry starts out of any trade.
    void OnEnter();
    void SendFirst(Session& session);
    void Install(TestServer& server);
    // The walker the player trades with, 0 none.
    uint32_t Partner() const;

private:
    void OnShopLook(Session& session, const Request& request);
    void OnDealRequest(Session& session, const Request& request);
    bool Trading() const { return Partner() != 0; }
    bool EndTrade();

    World& m_world;
    mutable std::mutex m_mutex;
    uint32_t m_partner = 0;
};

}  // namespace testserver
