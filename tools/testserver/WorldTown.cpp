/*
 * Builds the messages that tell an entering character about the town, and answers later requests
 * about NPCs, wares, ids, guild members and the PK mode. SendFirst copies the options, pairs the
 * zone's NPC ids with the configured links by position, and sends the bodies that the Fields
 * functions make of plain values. Install hooks the request handlers into the server. The options
 * and the invitation count share m_mutex, while the ids of the last zone sit in a cache with a
 * lock of its own.
 */
#include "WorldTown.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "Packages/World/Zone.h"
#include "Platform/Files.h"
#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {
namespace {

constexpr uint8_t kLastPkMode = 3;
constexpr uint8_t kKnownIdState = 1;

// Keeps the bits of a negative number for a Dword field: -1 goes out as 0xFFFFFFFF.
uint32_t Signed(int32_t v) { return static_cast<uint32_t>(v); }

// Counts of the messages: a list longer than its count can name is cut to it.
template <class T>
uint16_t WordCount(const std::vector<T>& list) {
    // The writers loop to this count and not to the list's size, so the count in a message matches
    // the entries behind it.
    return static_cast<uint16_t>(list.size() < 0xFFFF ? list.size() : 0xFFFF);
}
template <class T>
uint8_t ByteCount(const std::vector<T>& list) {
    // 300 entries give 255, where a bare cast would announce only 44 of them.
    return static_cast<uint8_t>(list.size() < 0xFF ? list.size() : 0xFF);
}

// The zone file the world reads walkability from, as World.h names it.
std::string ZonePath(const WorldOptions& o) {
    if (!o.zoneFile.empty()) return o.zoneFile;
    // Kind 2 with map 7 gives bi_0007.map; a kind other than 2 and 3 takes the land name.
    const char* format = o.mapKind == 2 ? "bi_%04u.map" : o.mapKind == 3 ? "ca_%04u.map" : "land%04u.map";
    char name[32];
    std::snprintf(name, sizeof name, format, unsigned{o.mapId});
    return o.installation + "/Map/" + name;
}

}  // namespace

Fields ClockFields(uint8_t hour, uint8_t minute, uint32_t msPerMinute) {
    return Fields().Byte(hour).Byte(minute).Dword(msPerMinute);
}

Fields NpcListFields(const std::vector<NpcListEntry>& entries) {
    Fields f;
    const uint8_t count = ByteCount(entries);
    f.Byte(count);
    for (size_t i = 0; i < count; ++i) f.Dword(entries[i].value).Byte(entries[i].b1).Byte(entries[i].b2).Byte(entries[i].b3);
    return f;
}

Fields NpcLinkFields(const std::vector<NpcLinkEntry>& entries) {
    Fields f;
    const uint8_t count = ByteCount(entries);
    f.Byte(count);
    for (size_t i = 0; i < count; ++i) {
        const NpcLink& l = entries[i].link;
        f.Dword(entries[i].npc).Word(l.link1).Word(l.link2).Byte(l.linkByte).Byte(l.function);
    }
    return f;
}

Fields IdStateListFields(const std::vector<IdState>& states) {
    Fields f;
    const uint16_t count = WordCount(states);
    f.Word(count);
    for (size_t i = 0; i < count; ++i) f.Word(states[i].id).Byte(states[i].state);
    return f;
}

Fields WeightFields(int32_t current, int32_t maximum) { return Fields().Dword(Signed(current)).Dword(Signed(maximum)); }

Fields GuildInfoFields(uint32_t character, const std::string& guild, uint16_t value, uint8_t rank, uint32_t guildId) {
    return Fields().Dword(character).String(guild).Word(value).Byte(rank).Dword(guildId);
}

Fields GuildMemberListFields(const std::vector<GuildMember>& members) {
    Fields f;
    const uint16_t count = WordCount(members);
    f.Word(count);
    for (size_t i = 0; i < count; ++i) f.String(members[i].name).Dword(members[i].value).Byte(members[i].rank);
    return f;
}

Fields NameColorFields(uint32_t character, uint8_t red, uint8_t green, uint8_t blue) {
    return Fields().Dword(character).Byte(red).Byte(green).Byte(blue);
}

Fields CastleListFields(const std::vector<uint32_t>& castles) {
    Fields f;
    const uint16_t count = WordCount(castles);
    f.Word(count);
    for (size_t i = 0; i < count; ++i) f.Dword(castles[i]);
    return f;
}

Fields TaxFields(int32_t rate) { return Fields().Dword(Signed(rate)); }

Fields ColorGuildFields(const std::array<uint32_t, 6>& guilds) {
    Fields f;
    // The array's size is fixed by its type, so no count goes ahead, and places holding 0 are
    // written too.
    for (uint32_t guild : guilds) f.Dword(guild);
    return f;
}

Fields PartyBoardFields(const std::vector<PartyBoardEntry>& entries) {
    Fields f;
    const uint16_t count = WordCount(entries);
    f.Word(count);
    for (size_t i = 0; i < count; ++i) {
        f.String(entries[i].title);
        for (uint32_t value : entries[i].values) f.Dword(value);
    }
    return f;
}

Fields PartyInviteFields(uint32_t inviter) { return Fields().Dword(inviter); }

std::vector<uint32_t> ZoneNpcIds(const WorldOptions& options) {
    // The last zone read is kept: the town is read once, not at every entry.
    static std::mutex mutex;
    static std::string path;
    static std::vector<uint32_t> ids;
    // Held over the file read as well, so a second caller waits for the finished list.
    std::lock_guard<std::mutex> lock(mutex);
    const std::string wanted = ZonePath(options);
    if (wanted == path) return ids;
    // Noted before the read, so a failure is kept as well: the same path then gives the empty
    // list, with no new attempt or message, until another path has been asked for.
    path = wanted;
    ids.clear();
    std::string text, error;
    world::Zone zone;
    if (!Platform::ReadWholeFile(wanted, &text) || !zone.Parse(text, &error)) {
        std::fprintf(stderr, "testserver: town: cannot read the NPCs of %s %s\n", wanted.c_str(), error.c_str());
        return ids;
    }
    for (const world::ZoneNpc& npc : zone.Npcs()) ids.push_back(npc.dwID);
    return ids;
}

std::vector<NpcListEntry> TownNpcList(const std::vector<uint32_t>& npcs, const TownOptions& town) {
    std::vector<NpcListEntry> list;
    // The shorter list ends the pairing: with five NPCs and three links the last two NPCs get no
    // entry.
    for (size_t i = 0; i < npcs.size() && i < town.links.size(); ++i) {
        const NpcLink& l = town.links[i];
        // Only the low byte of a link fits: 0x0105 goes out as 5. The default first link {5, 0, 0,
        // 1} gives b1 1, b2 5 and b3 0.
        list.push_back({npcs[i], l.function, static_cast<uint8_t>(l.link1), static_cast<uint8_t>(l.link2)});
    }
    return list;
}

std::vector<NpcLinkEntry> TownNpcLinks(const std::vector<uint32_t>& npcs, const TownOptions& town) {
    std::vector<NpcLinkEntry> links;
    for (size_t i = 0; i < npcs.size() && i < town.links.size(); ++i) links.push_back({npcs[i], town.links[i]});
    return links;
}

// Callers get a copy and read it without the lock, so a Change meanwhile can't mix old and new
// values in what they send.
TownOptions WorldTown::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

// The callback runs with m_mutex held, so its edits appear as one step. It must not call Options,
// Invitations or Change on the same object: std::mutex is not recursive.
void WorldTown::Change(const std::function<void(TownOptions&)>& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    change(m_options);
}

int WorldTown::Invitations() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_invitations;
}

void WorldTown::SendFirst(Session& session) {
    const WorldOptions world = m_world.Options();
    if (!world.enabled) return;
    const TownOptions o = Options();
    const std::vector<uint32_t> npcs = ZoneNpcIds(world);
    session.Send(SC_OP_64, ClockFields(o.hour, o.minute, o.msPerMinute));
    session.Send(SC_NPC_LINK, NpcLinkFields(TownNpcLinks(npcs, o)));
    session.Send(SC_WEIGHT, WeightFields(o.weight, o.maxWeight));
    session.Send(SC_PK_MODE, Fields().Byte(o.pkMode));
    session.Send(SC_ACTION_LOCK, Fields().Byte(0));
    session.Send(SC_CLICK_LOCK, Fields().Byte(kClickUnlock));
    session.Send(SC_GUILD_INFO, GuildInfoFields(m_world.Own().id, o.guild, o.guildValue, o.guildRank, o.guildId));
    // Read once and used twice, so the invitation comes from a walker whose name colour has
    // already been sent.
    const std::vector<Walker> walkers = m_world.Walkers();
    for (const Walker& w : walkers)
        if (w.present) session.Send(SC_NAME_COLOR, NameColorFields(w.id, w.red, w.green, w.blue));
    session.Send(SC_COLOR_GUILD, ColorGuildFields(o.colourGuilds));
    if (!o.windows) return;
    session.Send(SC_NPC_LIST, NpcListFields(TownNpcList(npcs, o)));
    session.Send(SC_CASTLE_LIST, CastleListFields(o.castles));
    session.Send(SC_TAX, TaxFields(o.tax));
    session.Send(SC_PARTY_BOARD, PartyBoardFields({o.board}));
    if (!o.invite) return;
    for (const Walker& w : walkers) {
        if (!w.present) continue;
        // The test and the increment share one lock, so two sessions entering together can't both
        // pass. With no walker present the loop never gets here, and a later entry can still
        // invite.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_invitations > 0) return;
        ++m_invitations;
        session.Send(SC_PARTY_INVITE, PartyInviteFields(w.id));
        return;
    }
}

namespace {
// The result points into the options given, so that copy must outlive it; both callers keep theirs
// in a local. Of two pairs with the same link the first counts.
const std::vector<NpcListEntry>* WaresOf(const TownOptions& o, uint16_t link) {
    for (const auto& [trade, wares] : o.wares)
        if (trade == link) return &wares;
    return nullptr;
}
}  // namespace

void WorldTown::OnNpcListRequest(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    const uint16_t link = r.Word();
    if (!m_world.Options().enabled) return;
    const TownOptions o = Options();
    // A request that can't be read counts as a link without wares and still gets the zone's list,
    // while OnBuy sends nothing in that case.
    const std::vector<NpcListEntry>* wares = r.Ok() ? WaresOf(o, link) : nullptr;
    session.Send(SC_NPC_LIST, NpcListFields(wares ? *wares : TownNpcList(ZoneNpcIds(m_world.Options()), o)));
}

// Only what the NPC of that trade sells is sold.
void WorldTown::OnBuy(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    const uint16_t link = r.Word();
    const uint32_t type = r.Dword();
    const int count = std::min<int>(r.Byte(), kMostBought);
    if (!r.Ok() || !m_world.Options().enabled) return;
    const TownOptions o = Options();
    const std::vector<NpcListEntry>* wares = WaresOf(o, link);
    // The type must be among the wares of this very link: with the default options link 5 sells
    // 1001, but not 1002.
    if (!wares || std::none_of(wares->begin(), wares->end(), [type](const NpcListEntry& e) { return e.value == type; }))
        return;
    for (int i = 0; i < count; ++i) m_world.Items().Give(session, static_cast<uint16_t>(type));
}

// Every id the client asks about is known, in the first state.
void WorldTown::OnIdStateRequest(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    r.Word();
    const uint16_t id = r.Word();
    if (!r.Ok() || !m_world.Options().enabled) return;
    session.Send(SC_ID_STATE_LIST, IdStateListFields({{id, kKnownIdState}}));
}

void WorldTown::OnGuildMemberListRequest(Session& session, const Request&) {
    if (!m_world.Options().enabled) return;
    session.Send(SC_GUILD_MEMBER_LIST, GuildMemberListFields(Options().members));
}

// The mode asked for is the mode given; one the game does not have is refused with nothing sent.
void WorldTown::OnPkModeRequest(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    const uint8_t mode = r.Byte();
    // The mode is echoed and not stored, so the next SendFirst still sends the pkMode of the
    // options.
    if (r.Ok() && mode <= kLastPkMode && m_world.Options().enabled) session.Send(SC_PK_MODE, Fields().Byte(mode));
}

void WorldTown::Install(TestServer& server) {
    // Wraps a member function as a reply. The inner lambda holds the function pointer by value,
    // since Install has returned when a request comes in, and this as a bare pointer, so the
    // WorldTown must exist as long as the server can call it.
    auto answer = [this](void (WorldTown::*reply)(Session&, const Request&)) {
        return [this, reply](Session& session, const Request& request) { (this->*reply)(session, request); };
    };
    server.SetReply(GAME, CS_NPC_LIST_REQUEST, answer(&WorldTown::OnNpcListRequest));
    server.SetReply(GAME, CS_ID_STATE_REQUEST, answer(&WorldTown::OnIdStateRequest));
    server.SetReply(GAME, CS_GUILD_MEMBER_LIST_REQUEST, answer(&WorldTown::OnGuildMemberListRequest));
    server.SetReply(GAME, CS_PK_MODE, answer(&WorldTown::OnPkModeRequest));
    server.SetReply(GAME, CS_OP_68, answer(&WorldTown::OnBuy));
}

}  // namespace testserver
