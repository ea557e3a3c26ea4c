// The world's town life: once the client reports the first zone of an entry loaded (and while the world
// is enabled), the world clock (SC_OP_64, midday), the function links of the zone's NPCs (SC_NPC_LINK, the
// NPCs as the zone file places them), the own character's values as a server gives them at entry
// (SC_WEIGHT, SC_PK_MODE, the action and click locks released), the own guild (SC_GUILD_INFO), the name
// colours of the walkers about (SC_NAME_COLOR) and the guilds the titles take their colour from
// (SC_COLOR_GUILD). With the town's windows on (TownOptions::windows, off unless asked: they open over the
// world and a box with buttons holds the player's clicks) it goes on with the messages that open windows:
// the NPC list (SC_NPC_LIST), the castles (SC_CASTLE_LIST), the tax (SC_TAX), a party board entry
// (SC_PARTY_BOARD) and, once per server and when a walker is about, a party invitation from the first
// walker (SC_PARTY_INVITE). The NPC list, id state, guild member list and PK mode requests are answered
// too: an NPC's trade (CS_NPC_LIST_REQUEST {W its link}) with that NPC's wares (SC_NPC_LIST {D item type;
// B 1; B price in tens of gold; B 0} each; any other link with the list of the zone's NPCs), and a buy
// of one of them (CS_OP_68 {W link; D item type; B count}) with the item in the own inventory (SC_ITEM_ADD,
// once for each of the count, at most kMostBought). Nothing goes out while the world is off. Every call is safe from any thread.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "TestServer.h"

namespace testserver {

class World;
struct WorldOptions;

// What a link message gives an NPC: its two dialog links, the link byte and the function kind (1 to 6).
struct NpcLink {
    uint16_t link1 = 0, link2 = 0;
    uint8_t linkByte = 0, function = 0;
};
// An entry of the NPC list window; the client hands its values to the GUI unchanged.
struct NpcListEntry {
    uint32_t value = 0;
    uint8_t b1 = 0, b2 = 0, b3 = 0;
};
struct NpcLinkEntry {
    uint32_t npc = 0;
    NpcLink link;
};
struct IdState {
    uint16_t id = 0;
    uint8_t state = 0;
};
struct PartyBoardEntry {
    std::string title;
    uint32_t values[5] = {};
};
struct GuildMember {
    std::string name;
    uint32_t value = 0;
    uint8_t rank = 0;
};

constexpr uint8_t kClickLock = 1, kClickUnlock = 2;
constexpr int kMostBought = 10;  // items one buy hands over

// What an entering character is told, in the order of the header's comment.
struct TownOptions {
    uint8_t hour = 12, minute = 0;
    uint32_t msPerMinute = 1000;
    // The links of the zone's NPCs, in the zone's order; NPCs beyond the list get none. The first two
    // offer a service (a mini-map marker each), the third only a second link (no marker).
    std::vector<NpcLink> links = {{5, 0, 0, 1}, {0, 0, 2, 2}, {0, 7, 0, 0}};
    int32_t weight = 45, maxWeight = 100;
    uint8_t pkMode = 0;
    std::string guild = "Wardens";  // the guild walkers of the world wear too
    uint32_t guildId = 1;
    uint16_t guildValue = 3;
    uint8_t guildRank = 1;
    std::vector<GuildMember> members = {{"Tobin", 12, 2}, {"Corvin", 8, 1}};
    std::vector<uint32_t> castles = {1};
    int32_t tax = 10;
    std::array<uint32_t, 6> colourGuilds = {2, 0, 0, 0, 0, 1};
    PartyBoardEntry board = {"Wolf hunt at the south gate", {1, 4, 10, 20, 2001}};
    // What the NPCs with a trade sell, by the link of their trade (the first NPC's link 1).
    std::vector<std::pair<uint16_t, std::vector<NpcListEntry>>> wares = {
        {5, {{1001, 1, 30, 0}, {2101, 1, 20, 0}, {2201, 1, 25, 0}}}};
    bool windows = false;
    bool invite = true;  // with the windows
};

// The messages as the world writes them.
Fields ClockFields(uint8_t hour, uint8_t minute, uint32_t msPerMinute);
Fields NpcListFields(const std::vector<NpcListEntry>& entries);
Fields NpcLinkFields(const std::vector<NpcLinkEntry>& entries);
Fields IdStateListFields(const std::vector<IdState>& states);
Fields WeightFields(int32_t current, int32_t maximum);
Fields GuildInfoFields(uint32_t character, const std::string& guild, uint16_t value, uint8_t rank, uint32_t guildId);
Fields GuildMemberListFields(const std::vector<GuildMember>& members);
Fields NameColorFields(uint32_t character, uint8_t red, uint8_t green, uint8_t blue);
Fields CastleListFields(const std::vector<uint32_t>& castles);
Fields TaxFields(int32_t rate);
Fields ColorGuildFields(const std::array<uint32_t, 6>& guilds);
Fields PartyBoardFields(const std::vector<PartyBoardEntry>& entries);
Fields PartyInviteFields(uint32_t inviter);

// The NPC ids of the world's zone, in the zone file's order (none when it cannot be read).
std::vector<uint32_t> ZoneNpcIds(const WorldOptions& options);
// The list window's entries and the links for those NPCs: each NPC's id, then its function kind and
// both link values' low bytes.
std::vector<NpcListEntry> TownNpcList(const std::vector<uint32_t>& npcs, const TownOptions& town);
std::vector<NpcLinkEntry> TownNpcLinks(const std::vector<uint32_t>& npcs, const TownOptions& town);

// The town's messages behind a first CS_MAP_LOADED, and its request answers.
class WorldTown {
public:
    explicit WorldTown(World& world, TownOptions options = TownOptions())
        : m_world(world), m_options(std::move(options)) {}
    TownOptions Options() const;
    void Change(const std::function<void(TownOptions&)>& change);
    // The header's messages on the session; the invitation only the first time.
    void SendFirst(Session& session);
    void Install(TestServer& server);
    void OnNpcListRequest(Session& session, const Request& request);
    void OnIdStateRequest(Session& session, const Request& request);
    void OnGuildMemberListRequest(Session& session, const Request& request);
    void OnPkModeRequest(Session& session, const Request& request);
    void OnBuy(Session& session, const Request& request);
    int Invitations() const;

private:
    World& m_world;
    mutable std::mutex m_mutex;
    TownOptions m_options;
    int m_invitations = 0;
};


}  // namespace testserver
