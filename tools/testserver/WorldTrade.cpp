/*
 * Plays the far side of trades and personal shops, in two ways. TradePartner and the Send
 * functions queue single messages on the server when their caller asks, and keep no state of the
 * trade. WorldTrade answers the client's requests itself: m_partner, guarded by m_mutex, holds the
 * walker of the running trade or 0; a deal request sets it, and a yes, a cancel or a new entry
 * clears it. Both ways share the Fields functions that lay out the message bodies.
 */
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
    // A given count is written as it is, while every item still follows: two items with count 5
    // announce five and carry two. A negative count stands for the list's size.
    f.Word(static_cast<uint16_t>(count < 0 ? items.size() : static_cast<size_t>(count)));
    for (const ShopItem& i : items) f.Dword(i.value1).Dword(i.value2).Dword(i.value3).Byte(i.value4);
    return f;
}

Fields PersonalShopStateFields(uint32_t id, bool open, const std::string& title) {
    return Fields().Dword(id).Byte(open ? 1 : 0).String(title);
}

void TradePartner::AskToTrade() { m_server.Queue(GAME, SC_DEAL_REQUEST, DealRequestFields(m_partner, m_own)); }

// The same message as in AskToTrade with the ids swapped: the order tells who asks, requester
// first.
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

namespace {
// What a walker offers in a trade the player asks for: a round shield.
constexpr TradeItem kWalkersOffer{2101, 1, 0, 0};
}  // namespace

void WorldTrade::OnEnter() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without this a trade left open in an earlier entry would make OnDealRequest ignore each new
    // one.
    m_partner = 0;
}

uint32_t WorldTrade::Partner() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_partner;
}

// Reads and clears under one lock, so when a yes and a cancel come together just one call returns
// true and a single SC_DEAL_FINISH goes out.
bool WorldTrade::EndTrade() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool was = m_partner != 0;
    m_partner = 0;
    return was;
}

void WorldTrade::SendFirst(Session& session) {
    for (const Walker& w : m_world.Walkers()) {
        if (!w.present || w.shop.empty()) continue;
        // Those already about are there with their shops, right behind their appearance.
        session.Send(SC_PERSONALSHOP_STATE, PersonalShopStateFields(w.id, true, w.shop));
        session.Send(SC_NAME_FLAG_ON, NameFlagFields(w.name));
    }
}

// A look into a shop keeper's shop, while it is there: its wares.
void WorldTrade::OnShopLook(Session& session, const Request& request) {
    const uint32_t owner = request.Reader().Dword();
    for (const Walker& w : m_world.Walkers())
        if (w.present && w.id == owner && !w.shop.empty()) session.Send(SC_PERSONALSHOP_LIST, PersonalShopListFields(kShopWares));
}

// A trade the player asks of a walker: it agrees at once and puts its shield in.
void WorldTrade::OnDealRequest(Session& session, const Request& request) {
    const uint32_t target = request.Reader().Dword();
    // Checked before m_partner is set, so an id that is no walker can't occupy the one trade.
    if (!m_world.HasWalker(target)) return;
    {
        // Testing and setting under one lock lets a single request win; a second one during a
        // trade gets no answer. The block ends the lock before the sends.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_partner) return;
        m_partner = target;
    }
    session.Send(SC_DEAL_REQUEST, DealRequestFields(m_world.Own().id, target));
    session.Send(SC_DEAL_OPEN);
    session.Send(SC_DEAL_ITEM, DealItemFields(target, kWalkersOffer));
}

void WorldTrade::Install(TestServer& server) {
    World& world = m_world;
    world.Answer(server, CS_PERSONALSHOP_OPEN, [this](Session& session, const Request& r) { OnShopLook(session, r); });
    world.Answer(server, CS_DEAL_REQUEST, [this](Session& session, const Request& r) { OnDealRequest(session, r); });
    // What the player puts in is confirmed; when the player submits, the walker has submitted too, and
    // the player's yes ends the trade; a cancel from the player ends it as well.
    world.Answer(server, CS_DEAL_79, [this, &world](Session& session, const Request& request) {
        // Outside a trade the item is dropped unanswered. The confirmation carries the uid the
        // client sent, on the own side, with the fixed values 1, 0 and 0.
        if (Trading())
            session.Send(SC_DEAL_ITEM, DealItemFields(world.Own().id, TradeItem{request.Reader().Dword(), 1, 0, 0}));
    });
    world.Answer(server, CS_DEAL_SUBMIT, [this](Session& session, const Request&) {
        // Submitting leaves m_partner set; the trade lasts until the yes or the cancel below.
        if (Trading()) session.Send(SC_DEAL_SUBMIT);
    });
    for (uint16_t type : {CS_DEAL_SUBMIT_YES, CS_DEAL_CANCEL})
        world.Answer(server, type, [this](Session& session, const Request&) {
            if (EndTrade()) session.Send(SC_DEAL_FINISH);
        });

    const std::pair<uint16_t, uint16_t> shop[] = {
        {CS_MYSHOP_OPEN, SC_MYSHOP_WINDOW}, {CS_MYSHOP_BEGIN, SC_MYSHOP_BEGIN}, {CS_MYSHOP_END, SC_MYSHOP_END}};
    // The capture makes its own copy of message, which the reply needs once the table and the loop
    // are gone.
    for (const auto& [request, message] : shop)
        world.Answer(server, request, [message = message](Session& session, const Request&) { session.Send(message); });
    world.Answer(server, CS_MYSHOP_TITLE, [](Session& session, const Request& request) {
        session.Send(SC_MYSHOP_TITLE, Fields().String(request.Reader().String()));
    });
    world.Answer(server, CS_PERSONALSHOP_213, [](Session& session, const Request& request) {
        // One reader serves both fields: the owner has to be read first to reach the item, which
        // is echoed.
        FieldReader r = request.Reader();
        r.Dword();  // the owner
        session.Send(SC_PERSONALSHOP_215, Fields().Dword(r.Dword()));
    });
}

}  // namespace testserver
