#include "WorldTrade.h"

#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {

Fields DealRequestFields(uint32_t requester, uint32_t target) { return Fields().Dword(requester).Dword(target); }

Fields DealItemFields(uint32_t side, const TradeItem& item) {
    return Fields().Dword(side).Dword(item.item).Word(item.value).Byte(item.value1).Byte(item.value2);
}

Fields DealValueFields(uint32_t side, uint32_t value) { return Fields().Dword(side).Dword(value); }

Fields NameFlagFields(const std::string& name) { return Fields().String(name); }

Fields PersonalShopListFields(const std::vector<ShopItem>& items, int count) {
    Fields f;
    f.Word(static_cast<uint16_t>(count < 0 ? items.size() : static_cast<size_t>(count)));
    for (const ShopItem& i : items) f.Dword(i.value1).Dword(i.value2).Dword(i.value3).Byte(i.value4);
    return f;
}

Fields PersonalShopStateFields(uint32_t id, bool open, const std::string& title) {
    return Fields().Dword(id).Byte(open ? 1 : 0).String(title);
}

void TradePartner::AskToTrade() { m_server.Queue(GAME, SC_DEAL_REQUEST, DealRequestFields(m_partner, m_own)); }

void TradePartner::Asked() { m_server.Queue(GAME, SC_DEAL_REQUEST, DealRequestFields(m_own, m_partner)); }

void TradePartner::Open() { m_server.Queue(GAME, SC_DEAL_OPEN); }

void TradePartner::PutItem(const TradeItem& item) {
    m_server.Queue(GAME, SC_DEAL_ITEM, DealItemFields(m_partner, item));
}

void TradePartner::PutOwnItem(const TradeItem& item) {
    m_server.Queue(GAME, SC_DEAL_ITEM, DealItemFields(m_own, item));
}

void TradePartner::Value81(uint32_t value, bool own) {
    m_server.Queue(GAME, SC_DEAL_81, DealValueFields(own ? m_own : m_partner, value));
}

void TradePartner::Value83(uint32_t value, bool own) {
    m_server.Queue(GAME, SC_DEAL_83, DealValueFields(own ? m_own : m_partner, value));
}

void TradePartner::Submit() { m_server.Queue(GAME, SC_DEAL_SUBMIT); }

void TradePartner::Finish() { m_server.Queue(GAME, SC_DEAL_FINISH); }

void SendShopList(TestServer& server, const std::vector<ShopItem>& items) {
    server.Queue(GAME, SC_PERSONALSHOP_LIST, PersonalShopListFields(items));
}

void SendShopState(TestServer& server, uint32_t id, bool open, const std::string& title) {
    server.Queue(GAME, SC_PERSONALSHOP_STATE, PersonalShopStateFields(id, open, title));
}

void SendNameFlag(TestServer& server, const std::string& name, bool on) {
    server.Queue(GAME, on ? SC_NAME_FLAG_ON : SC_NAME_FLAG_OFF, NameFlagFields(name));
}

void InstallTradeReplies(TestServer& server) {
    World& world = server.GetWorld();
    // A look into the shop keeper's shop: its wares.
    server.SetReply(GAME, CS_PERSONALSHOP_OPEN, [&world](Session& session, const Request& request) {
        if (!world.Options().enabled) return;
        const uint32_t owner = request.Reader().Dword();
        for (const Walker& w : world.Walkers()) {
            if (!w.present) continue;
            if (w.id == owner) session.Send(SC_PERSONALSHOP_LIST, PersonalShopListFields(kShopWares));
            return;  // only the first walker keeps a shop
        }
    });
    world.AddMapLoadedListener([&world](Session& session) {
        if (!world.Options().enabled) return;
        for (const Walker& w : world.Walkers()) {
            if (!w.present) continue;
            // Those already about are there with their shops, right behind their appearance.
            session.Send(SC_PERSONALSHOP_STATE, PersonalShopStateFields(w.id, true, kShopTitle));
            session.Send(SC_NAME_FLAG_ON, NameFlagFields(w.name));
            return;
        }
    });
}

}  // namespace testserver
