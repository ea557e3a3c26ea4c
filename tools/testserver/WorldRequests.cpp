#include "WorldRequests.h"

#include <map>
#include <memory>
#include <mutex>

#include "Conversation.h"
#include "World.h"
#include "WorldChat.h"
#include "WorldTrade.h"
#include "net/GameProtocol.h"

namespace testserver {
namespace {

constexpr uint32_t kOwnIdBase = 1000;  // the own character's id is this plus its slot, as the record gives it

// Who entered the game and what it wears, as the requests leave it.
struct RequestState {
    std::mutex mutex;
    int slot = -1;
    std::map<uint8_t, uint32_t> worn;  // position -> item uid
    uint32_t tradePartner = 0;         // the walker the player trades with, 0 none
};

// What a walker offers in a trade the player asks for: a round shield.
constexpr TradeItem kWalkersOffer{2101, 1, 0, 0};

using Reply = std::function<void(Session&, const Request&)>;

// The answer runs only while the world is on.
void SetWorldReply(TestServer& server, uint16_t type, Reply reply) {
    World& world = server.GetWorld();
    server.SetReply(GAME, type, [&world, reply](Session& session, const Request& request) {
        if (world.Options().enabled) reply(session, request);
    });
}

bool InWorld(const World& world, const Character& own, const std::string& name) {
    if (own.Used() && name == own.name) return true;
    for (const Walker& w : world.Walkers())
        if (w.present && w.name == name) return true;
    return false;
}

}  // namespace

Fields EquipFields(uint32_t uid) { return Fields().Dword(uid); }

Fields ChatTab1Fields(const std::string& name, const std::string& text) { return Fields().String(name).String(text).Dword(0); }

void InstallWorldRequests(TestServer& server) {
    auto state = std::make_shared<RequestState>();
    Conversation& conversation = server.GetConversation();
    World& world = server.GetWorld();

    // The selection's own reply, with the slot kept for the name and id of the speaker.
    const ReplyFunction select = server.GetReply(GAME, CS_SELECT_CHARACTER);
    server.SetReply(GAME, CS_SELECT_CHARACTER, [state, select](Session& session, const Request& request) {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->slot = static_cast<int>(request.Reader().Dword());
            state->worn.clear();
            state->tradePartner = 0;
        }
        if (select) select(session, request);
    });
    auto own = [state, &conversation] {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->slot < 0 ? Character() : conversation.GetCharacter(state->slot);
    };
    auto ownId = [state] {
        std::lock_guard<std::mutex> lock(state->mutex);
        return kOwnIdBase + static_cast<uint32_t>(state->slot);
    };

    SetWorldReply(server, CS_CHAT, [ownId](Session& session, const Request& request) {
        session.Send(SC_CHAT, ChatFields(ownId(), request.Reader().String()));
    });
    SetWorldReply(server, CS_CHAT_TAB1, [own](Session& session, const Request& r) {
        session.Send(SC_CHAT_TAB1, ChatTab1Fields(own().name, r.Reader().String()));
    });
    const std::pair<uint16_t, uint16_t> channels[] = {
        {CS_CHAT_TAB3, SC_CHAT_TAB3}, {CS_CHAT_TAB4, SC_CHAT_TAB4}, {CS_CHAT_TAB5, SC_CHAT_TAB5}};
    for (const auto& [request, message] : channels)
        SetWorldReply(server, request, [own, message = message](Session& session, const Request& r) {
            session.Send(message, ChannelFields(own().name, r.Reader().String()));
        });

    SetWorldReply(server, CS_WHISPER, [own, &world](Session& session, const Request& request) {
        FieldReader r = request.Reader();
        const std::string target = r.String();
        const std::string text = r.String();
        const Character me = own();
        const bool delivered = InWorld(world, me, target);
        if (delivered && target == me.name) session.Send(SC_WHISPER, WhisperFields(me.name, text));
        session.Send(SC_WHISPER_RESULT, Fields().Byte(delivered ? 1 : 0));
    });

    // A trade the player asks of a walker: it agrees at once and puts its shield in; what the player puts
    // in is confirmed; when the player submits, the walker has submitted too, and the player's yes ends
    // the trade; a cancel from the player ends it as well.
    SetWorldReply(server, CS_DEAL_REQUEST, [state, ownId, &world](Session& session, const Request& request) {
        const uint32_t target = request.Reader().Dword();
        bool there = false;
        for (const Walker& w : world.Walkers()) there = there || (w.present && w.id == target);
        if (!there) return;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->tradePartner) return;
            state->tradePartner = target;
        }
        session.Send(SC_DEAL_REQUEST, DealRequestFields(ownId(), target));
        session.Send(SC_DEAL_OPEN);
        session.Send(SC_DEAL_ITEM, DealItemFields(target, kWalkersOffer));
    });
    auto trading = [state] {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->tradePartner != 0;
    };
    auto endTrade = [state] {
        std::lock_guard<std::mutex> lock(state->mutex);
        const bool was = state->tradePartner != 0;
        state->tradePartner = 0;
        return was;
    };
    SetWorldReply(server, CS_DEAL_79, [trading, ownId](Session& session, const Request& request) {
        if (trading()) session.Send(SC_DEAL_ITEM, DealItemFields(ownId(), TradeItem{request.Reader().Dword(), 1, 0, 0}));
    });
    SetWorldReply(server, CS_DEAL_SUBMIT, [trading](Session& session, const Request&) {
        if (trading()) session.Send(SC_DEAL_SUBMIT);
    });
    for (uint16_t type : {CS_DEAL_SUBMIT_YES, CS_DEAL_CANCEL})
        SetWorldReply(server, type, [endTrade](Session& session, const Request&) {
            if (endTrade()) session.Send(SC_DEAL_FINISH);
        });

    // A friend is taken when the name is someone of the world; a removal is always answered.
    SetWorldReply(server, CS_FRIEND_ADD, [own, &world](Session& session, const Request& request) {
        const std::string name = request.Reader().String();
        if (!name.empty() && name != own().name && InWorld(world, own(), name))
            session.Send(SC_FRIEND_ADD, Fields().String(name));
    });
    SetWorldReply(server, CS_FRIEND_REMOVE, [](Session& session, const Request& request) {
        session.Send(SC_FRIEND_REMOVE, Fields().String(request.Reader().String()));
    });
    // Friend chat reaches the friend, who is not the player: nothing comes back but the line itself.
    SetWorldReply(server, CS_FRIEND_CHAT, [own](Session& session, const Request& request) {
        FieldReader r = request.Reader();
        r.String();  // the friend's name
        session.Send(SC_FRIEND_CHAT, Fields().String(own().name).String(r.String()));
    });

    SetWorldReply(server, CS_OP_46, [state](Session& session, const Request& request) {
        FieldReader r = request.Reader();
        const uint32_t uid = r.Dword();
        const uint8_t position = r.Byte();
        uint32_t before = 0;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            auto found = state->worn.find(position);
            if (found != state->worn.end() && found->second != uid) before = found->second;
            state->worn[position] = uid;
        }
        if (before) session.Send(SC_UNEQUIP, EquipFields(before));
        session.Send(SC_EQUIP, EquipFields(uid));
    });
    // The equipment window takes an item off by its number and place.
    SetWorldReply(server, CS_OP_111, [state](Session& session, const Request& request) {
        FieldReader r = request.Reader();
        const uint32_t uid = r.Dword();
        const uint8_t position = r.Byte();
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            auto found = state->worn.find(position);
            if (found != state->worn.end() && found->second == uid) state->worn.erase(found);
        }
        session.Send(SC_UNEQUIP, EquipFields(uid));
    });
    SetWorldReply(server, CS_OP_50, [state](Session& session, const Request& request) {
        const uint8_t position = request.Reader().Byte();
        uint32_t uid = 0;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            auto found = state->worn.find(position);
            if (found == state->worn.end()) return;
            uid = found->second;
            state->worn.erase(found);
        }
        session.Send(SC_UNEQUIP, EquipFields(uid));
    });

    const std::pair<uint16_t, uint16_t> shop[] = {
        {CS_MYSHOP_OPEN, SC_MYSHOP_WINDOW}, {CS_MYSHOP_BEGIN, SC_MYSHOP_BEGIN}, {CS_MYSHOP_END, SC_MYSHOP_END}};
    for (const auto& [request, message] : shop)
        SetWorldReply(server, request, [message = message](Session& session, const Request&) { session.Send(message); });
    SetWorldReply(server, CS_MYSHOP_TITLE, [](Session& session, const Request& request) {
        session.Send(SC_MYSHOP_TITLE, Fields().String(request.Reader().String()));
    });
    SetWorldReply(server, CS_PERSONALSHOP_213, [](Session& session, const Request& request) {
        FieldReader r = request.Reader();
        r.Dword();  // the owner
        session.Send(SC_PERSONALSHOP_215, EquipFields(r.Dword()));
    });
}

}  // namespace testserver
