/*
 * Plays a small populated map to a client on the game server: walkers and monsters that appear,
 * roam and leave, plus the hooks of the themes such as party, fight and trade. An entry passes
 * through fixed stages: a character is selected, OnEnterGame loads the zone and places everyone,
 * OnMapLoaded shows them, and from then on Tick, driven by the server's timer, advances them step
 * by step. An entry belongs to one connection, and the world goes idle when that connection is
 * gone. State is shared between the server's thread and callers under m_mutex, which must already
 * be held when a method ending in Locked is called.
 */
#include "World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Conversation.h"
#include "Items.h"
#include "net/GameProtocol.h"
#include "Packages/World/Zone.h"
#include "Platform/Files.h"

namespace testserver {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNearestSearch = 60;  // how far an unwalkable start cell looks for walkable ground
// Directions tried per step by a walker or a roaming monster; when all of them are blocked it
// stays where it is until the next step.
constexpr int kMoveTries = 8;
// Random cells tried before a placement fails. The limit keeps a placement from looping forever
// where no cell is walkable, as when no zone is loaded.
constexpr int kPlaceTries = 200;

// The eight directions, east first, counter-clockwise.
constexpr int kDirections[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

using namespace items;

// The fixed looks and belongings of one walker. An empty guild gives guild id 0 in the appearance,
// and an empty shop gives no shop flag.
struct Look {
    const char* name;
    uint8_t body;
    uint16_t items[10];  // in the order of Walker::items
    uint16_t weapon;
    const char* guild;
    const char* shop;
};

// Row i becomes the walker with id kFirstWalkerId + i. Change() clamps the walker count to
// kMaxWalkers, so the index stays within the table; raising kMaxWalkers needs new rows too, since
// missing ones would hold null names that cannot be copied into a string.
constexpr Look kLooks[kMaxWalkers] = {
    {"Maren", 1, {kHair, kFaceB, 0, 0, kHands, 0, kJacket, kLeggings, 0, kFeet}, 0, "", kShopTitle},
    {"Tobin", 0, {kHair, kFaceA, 0, kSword, kHands, kHelmet, kShirt, kTrousers, kShield, kFeet}, kSword, "Wardens", ""},
    {"Ilsa", 1, {kHair, kFaceA, 0, 0, kHands, 0, kShirt, kTrousers, 0, kFeet}, 0, "", ""},
    {"Corvin", 0, {kHair, kFaceB, 0, 0, kHands, 0, kJacket, kLeggings, 0, kFeet}, 0, "Wardens", ""},
    {"Yara", 1, {kHair, kFaceB, 0, 0, kHands, kHelmet, kJacket, kTrousers, 0, kFeet}, 0, "", ""},
    {"Fenn", 0, {kHair, kFaceA, 0, 0, kHands, 0, kShirt, kLeggings, 0, kFeet}, 0, "", ""},
    {"Odile", 1, {kHair, kFaceA, 0, 0, kHands, 0, kShirt, kLeggings, 0, kFeet}, 0, "", ""},
    {"Bram", 0, {kHair, kFaceB, 0, kSword, kHands, 0, kJacket, kTrousers, 0, kFeet}, kSword, "", ""},
};

// Keeps the bit pattern, so -1 travels as 0xFFFFFFFF and a cast back to int32_t, as in
// OnMoveReport, restores it.
uint32_t Signed(int32_t v) { return static_cast<uint32_t>(v); }

// Cells between two cells along the eight directions.
int Gap(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

// The format must take exactly one unsigned value; "land%04u.map" with 7 gives "land0007.map".
// Results longer than 31 characters are cut off.
std::string FormatPath(const char* format, unsigned id) {
    char name[32];
    std::snprintf(name, sizeof name, format, id);
    return name;
}

}  // namespace

std::string WorldOptions::DefaultInstallation() {
#ifdef VD_TESTSERVER_STAGE
    return VD_TESTSERVER_STAGE;
#else
    return ".";
#endif
}

// A xorshift step: the same seed gives the same sequence, which makes placements and walks
// repeatable. State 1 becomes 8193 after the first two lines and 270369 after the third. A state
// of 0 would stay 0 forever, so it must never be the starting state.
uint32_t WalkRandom::Next() {
    uint32_t x = m_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_state = x;
    return x;
}

// The order of the calls is the message layout, 21 bytes in all. Note that warGuild2 goes before
// warGuild1.
Fields EnterWorldFields(const WorldOptions& o, int32_t x, int32_t y) {
    Fields f;
    f.Word(o.mapId).Dword(Signed(x)).Dword(Signed(y)).Byte(o.layer).Byte(o.mapKind).Byte(o.warFlag);
    f.Dword(o.warGuild2).Dword(o.warGuild1);
    return f;
}

// The order of the calls is the message layout. Strings vary in length, so a field left out or of
// the wrong width shifts everything behind it; an empty string still writes its zero count.
Fields AppearFields(const Walker& w, bool effect) {
    Fields f;
    f.Dword(w.id).String(w.name).Byte(w.body).Byte(effect ? 1 : 0).Dword(Signed(w.x)).Dword(Signed(w.y));
    for (uint16_t item : w.items) f.Word(item);
    f.Byte(0).Byte(w.layer).Word(w.weapon).Word(0).Byte(w.speed).Byte(0);
    f.String(w.guild).Word(0);         // guild name, guild value
    f.Byte(0).Byte(0);                 // not a ghost
    f.Byte(0).Dword(0).Dword(0);       // no held motion
    f.String("");
    f.Byte(0).Dword(0);                // the GUI list's values
    f.Byte(0).Byte(w.shop.empty() ? 0 : 1).String(w.shop);  // guild rank, the shop's title
    f.Dword(w.guild.empty() ? 0 : 1);  // guild id
    f.Byte(w.red).Byte(w.green).Byte(w.blue);
    return f;
}

Fields DisappearFields(uint32_t id, bool effect) { return Fields().Dword(id).Byte(effect ? 1 : 0); }

Fields MoveFields(uint32_t id, int32_t x, int32_t y, uint8_t layer) {
    return Fields().Dword(id).Dword(Signed(x)).Dword(Signed(y)).Byte(layer);
}

// Monster ids are a WORD, while the character messages carry a DWORD id.
Fields MonsterAppearFields(const Monster& m) {
    Fields f;
    f.Word(m.id).Word(m.type).Dword(Signed(m.x)).Dword(Signed(m.y)).Byte(m.speed).Byte(m.battleSpeed);
    f.Byte(m.battle ? 1 : 0).Dword(m.hp).Dword(m.maxHp).Byte(0);
    return f;
}

Fields MonsterIdFields(uint16_t id) { return Fields().Word(id); }

Fields MonsterMoveFields(uint16_t id, int32_t x, int32_t y) { return Fields().Word(id).Dword(Signed(x)).Dword(Signed(y)); }

Fields MonsterBattleFields(uint16_t id, bool battle) { return Fields().Word(id).Byte(battle ? 1 : 0); }

// A temporary Conversation supplies its character 0, so there is an own character even before
// anything was selected. Both functions may be empty; they are tested before each call.
World::World(std::function<void()> wake, QueueFunction queue)
    : m_wake(std::move(wake)), m_queue(std::move(queue)) {
    m_selected = Conversation().Own(0);
    m_own = m_selected;
}

World::~World() = default;

// Goes through Change() so that whole sets of options are clamped like single changes.
void World::SetOptions(const WorldOptions& options) {
    Change([&](WorldOptions& o) { o = options; });
}

WorldOptions World::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

bool World::Enabled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options.enabled;
}

// Sets both copies: m_selected is what OnEnterGame restores m_own from at each entry. The items
// are restocked after the lock is released.
void World::Select(const OwnCharacter& own) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_selected = own;
        m_own = own;
    }
    m_items.Restock();
}

OwnCharacter World::Own() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_own;
}

void World::Queue(uint16_t type, const Fields& fields) const {
    if (m_queue) m_queue(type, fields);
}

// Enabled() takes and releases the lock before the reply runs, so the reply may lock the world
// itself. While the world is disabled the request gets no answer. The entry captures this, so the
// world must outlive its use.
void World::Answer(TestServer& server, uint16_t type, ReplyFunction reply) {
    server.SetReply(GAME, type, [this, reply = std::move(reply)](Session& session, const Request& request) {
        if (Enabled()) reply(session, request);
    });
}

// A later SetReply for the same request type replaces the earlier one, so the order of the theme
// installs matters wherever two of them register the same type.
void World::Install(TestServer& server) {
    server.GetConversation().SetOnSelect([this](const OwnCharacter& own) { Select(own); });
    server.GetConversation().SetOnEnter([this](Session& session) { OnEnterGame(session); });
    server.SetReply(GAME, CS_MAP_LOADED, [this](Session& session, const Request&) {
        OnMapLoaded(session, std::chrono::steady_clock::now());
    });
    server.SetReply(GAME, kMoveReport, [this](Session& session, const Request& request) { OnMoveReport(session, request); });
    server.SetTimer(GAME, [this](Session* open) { return Tick(open, std::chrono::steady_clock::now()); });
    m_party.Install(server);
    m_fight.Install(server);
    m_social.Install(server);
    m_items.Install(server);
    m_chat.Install(server);
    m_trade.Install(server);
    m_town.Install(server);
}

// The function runs with m_mutex held, so it must not call World methods that lock, or it would
// deadlock. Clamping afterwards means the rest of the code can rely on the ranges: stepMs is at
// least 10, and roam and monsterRadius are at least 1. The wake comes after the unlock and gives
// the timer a pass with the new values.
void World::Change(const std::function<void(WorldOptions&)>& change) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change(m_options);
        m_options.walkers = std::clamp(m_options.walkers, 0, kMaxWalkers);
        m_options.stepMs = std::max(m_options.stepMs, 10);
        m_options.stride = std::clamp(m_options.stride, 1, 10);
        m_options.roam = std::max(m_options.roam, 1);
        m_options.comeAndGo = std::max(m_options.comeAndGo, 0);
        m_options.monsters = std::clamp(m_options.monsters, 0, kMaxMonsters);
        m_options.monsterRadius = std::max(m_options.monsterRadius, 1);
        m_options.monsterSight = std::max(m_options.monsterSight, 1);
        // Another zone is read at the next entry.
        if (ZonePathLocked() != m_zonePath) m_zoneTried = false;
    }
    if (m_wake) m_wake();
}

// An explicit zoneFile wins over everything else. Otherwise the map kind picks the name: map 7 of
// kind 2 is "bi_0007.map" in the installation's Map folder, and of any kind but 2 and 3
// "land0007.map".
std::string World::ZonePathLocked() const {
    if (!m_options.zoneFile.empty()) return m_options.zoneFile;
    const char* format = m_options.mapKind == 2 ? "bi_%04u.map" : m_options.mapKind == 3 ? "ca_%04u.map" : "land%04u.map";
    return m_options.installation + "/Map/" + FormatPath(format, m_options.mapId);
}

// Tries each path once and remembers a failure as well, so repeated entries neither read the file
// nor print the message again. The old zone is dropped first; after a failure m_zone is null, no
// cell counts as ground, and nobody is placed.
void World::LoadZoneLocked() {
    const std::string path = ZonePathLocked();
    if (m_zoneTried && path == m_zonePath) return;
    m_zoneTried = true;
    m_zonePath = path;
    m_zoneError.clear();
    m_zone.reset();
    std::string text;
    auto zone = std::make_unique<world::Zone>();
    if (!Platform::ReadWholeFile(path, &text)) {
        m_zoneError = "cannot read " + path;
    } else if (!zone->Parse(text, &m_zoneError)) {
        m_zoneError = path + ": " + m_zoneError;
    } else {
        m_zone = std::move(zone);
        return;
    }
    std::fprintf(stderr, "testserver: world: %s; no walkers\n", m_zoneError.c_str());
}

bool World::GroundLocked(int x, int y) const {
    // Walkers keep to the ground layer: no stairs up, no upper floors.
    return m_zone && m_zone->OnGrid(x, y) && m_zone->IsWalkable(x, y, 0, false) && m_zone->StandingLayer(x, y, 0) == 0;
}

// Limits walkers to a square around the start cell: with roam 3 and a start at x 100, columns 97
// to 103. The cheap range test comes before the zone lookup.
bool World::WalkableLocked(int x, int y) const {
    return std::abs(x - m_start.x) <= m_options.roam && std::abs(y - m_start.y) <= m_options.roam && GroundLocked(x, y);
}

bool World::Walkable(int x, int y) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return WalkableLocked(x, y);
}

// Draws from the roam square, 7 by 7 cells for roam 3. On failure the outputs are left untouched.
// Other walkers are not considered, so two may share a cell.
bool World::RandomCellLocked(int32_t* x, int32_t* y) {
    const int span = 2 * m_options.roam + 1;
    for (int i = 0; i < kPlaceTries; ++i) {
        const int cx = m_start.x - m_options.roam + m_random.Below(span);
        const int cy = m_start.y - m_options.roam + m_random.Below(span);
        // Not on the own character's cell, so nobody arrives inside it.
        if ((cx != m_start.x || cy != m_start.y) && WalkableLocked(cx, cy)) {
            *x = cx;
            *y = cy;
            return true;
        }
    }
    return false;
}

// The lock is released while the themes are reset and taken again for the world's own state. The
// options may change in between, hence the second test of enabled. Reseeding at each entry makes
// the same options on the same zone give the same placements.
void World::OnEnterGame(Session& session) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_options.enabled) return;
        m_own = m_selected;
    }
    // Each entry starts afresh: the themes first, so that the entry finds them ready.
    m_items.Restock();
    m_party.OnEnter();
    m_fight.OnEnter();
    m_trade.OnEnter();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_options.enabled) return;
    LoadZoneLocked();
    m_random = WalkRandom(m_options.seed);
    m_start = {m_options.startX, m_options.startY, m_options.layer};
    if (m_zone && !GroundLocked(m_start.x, m_start.y)) {
        // The nearest walkable cell, ring by ring.
        bool found = false;
        // Ring r looks only at cells exactly r away, because the nearer ones were already
        // rejected: for r = 2 that is 16 of 25 cells. Testing found in all three loops stops the
        // search before the moved m_start could be used as the centre again. With nothing in range
        // the start stays as configured.
        for (int r = 1; r <= kNearestSearch && !found; ++r)
            for (int dy = -r; dy <= r && !found; ++dy)
                for (int dx = -r; dx <= r && !found; ++dx)
                    if (std::max(std::abs(dx), std::abs(dy)) == r && GroundLocked(m_start.x + dx, m_start.y + dy)) {
                        m_start.x += dx;
                        m_start.y += dy;
                        found = true;
                    }
    }
    m_walkers.clear();
    for (int i = 0; i < m_options.walkers; ++i) {
        const Look& look = kLooks[i];
        Walker w;
        w.id = kFirstWalkerId + static_cast<uint32_t>(i);
        w.name = look.name;
        w.body = look.body;
        std::copy(std::begin(look.items), std::end(look.items), w.items);
        w.weapon = look.weapon;
        w.guild = look.guild;
        w.shop = look.shop;
        w.present = RandomCellLocked(&w.x, &w.y);
        // A walker without a cell is left out for the whole entry, not retried later.
        if (w.present) m_walkers.push_back(w);
    }
    // Marks where this entry's reports begin and must come before the monsters are placed, since
    // placing asks for the own cell. With 5 reports stored from before, the start cell counts
    // until the sixth arrives.
    m_entryReports = m_reports.size();
    PlaceMonstersLocked();
    m_entered = true;
    m_loaded = false;
    m_connection = session.Connection();
    m_counts.steps = 0;
    ++m_counts.entries;
    session.Send(SC_ENTER_WORLD, EnterWorldFields(m_options, m_start.x, m_start.y));
}

// Counts every such request, but only the first one on the entry's own connection shows the world;
// a repeat would make everybody appear twice.
void World::OnMapLoaded(Session& session, Clock::time_point now) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_counts.mapLoaded;
        if (!m_entered || m_loaded || session.Connection() != m_connection) return;
        m_loaded = true;
        // Those already about are simply there; only later arrivals come with the effect.
        for (const Walker& w : m_walkers) AppearLocked(session, w, false);
        for (const Monster& m : m_monsters) {
            session.Send(SC_MONSTER_APPEAR, MonsterAppearFields(m));
            ++m_counts.monsterAppears;
        }
        m_nextStep = now + std::chrono::milliseconds(m_options.stepMs);
        if (!m_options.enabled) return;
    }
    // The themes' first messages, outside the world's lock, in this one order.
    m_party.SendFirst(session);
    m_fight.SendFirst(session);
    m_social.SendFirst(session);
    m_items.SendFirst(session);
    m_chat.SendFirst(session);
    m_trade.SendFirst(session);
    m_town.SendFirst(session);
}

// A valid report is exactly 9 bytes, two DWORDs and a byte. Shorter or longer ones are only
// counted, so the last stored report can serve as the own character's position.
void World::OnMoveReport(Session&, const Request& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    FieldReader r = request.Reader();
    PositionReport report;
    report.x = static_cast<int32_t>(r.Dword());
    report.y = static_cast<int32_t>(r.Dword());
    report.layer = r.Byte();
    if (!r.Ok() || r.Left() != 0) {
        ++m_counts.badReports;
        return;
    }
    m_reports.push_back(report);
}

// Picks a direction and a length and tests the path cell by cell; one blocked cell discards the
// whole attempt. From (10,10) along {1,1} the first step needs (11,11), (11,10) and (10,11) open.
// The walker's position changes only on success.
bool World::MoveLocked(Walker& w) {
    for (int attempt = 0; attempt < kMoveTries; ++attempt) {
        const int* d = kDirections[m_random.Below(8)];
        const int length = 1 + m_random.Below(m_options.stride);
        int x = w.x, y = w.y;
        bool open = true;
        for (int i = 0; i < length && open; ++i) {
            // A diagonal step needs both cells beside it open, so nobody slips between two corners.
            open = WalkableLocked(x + d[0], y + d[1]) && WalkableLocked(x + d[0], y) && WalkableLocked(x, y + d[1]);
            x += d[0];
            y += d[1];
        }
        if (!open) continue;
        w.x = x;
        w.y = y;
        return true;
    }
    return false;
}

void World::AppearLocked(Session& session, const Walker& w, bool effect) {
    session.Send(SC_CHARACTER_APPEAR, AppearFields(w, effect));
    ++m_counts.appears;
}

// One step of the whole world, numbered from 1 at each entry. Returning walkers are handled first
// and may already move in the same step; the fight comes last, after everyone has moved.
void World::StepLocked(Session& session) {
    const int step = ++m_counts.steps;
    for (Walker& w : m_walkers) {
        if (w.present || step < w.awayUntil) continue;
        // Without a free cell the walker stays away and tries again at the next step.
        if (!RandomCellLocked(&w.x, &w.y)) continue;
        w.present = true;
        AppearLocked(session, w, true);
        // A shop keeper comes back with its shop; the first appearances are followed by the trade's.
        if (!w.shop.empty()) session.Send(SC_NAME_FLAG_ON, NameFlagFields(w.name));
    }
    for (Walker& w : m_walkers) {
        if (!w.present || m_options.walkersStill || !MoveLocked(w)) continue;
        session.Send(SC_CHARACTER_MOVE, MoveFields(w.id, w.x, w.y, w.layer));
        ++m_counts.moves;
    }
    const int every = m_options.comeAndGo;
    if (every > 0 && !m_walkers.empty() && step % every == 0) {
        // Walkers leave in turn. With every = 4 and 3 walkers, steps 4, 8 and 12 take walkers 0, 1
        // and 2, and step 16 takes walker 0 again. The one leaving at step 4 may return from step
        // 6; the minimum of 1 keeps it away for a step even when every is 1.
        Walker& w = m_walkers[static_cast<size_t>(step / every - 1) % m_walkers.size()];
        if (w.present) {
            w.present = false;
            w.awayUntil = step + std::max(1, every / 2);
            session.Send(SC_CHARACTER_DISAPPEAR, DisappearFields(w.id, true));
            ++m_counts.disappears;
        }
    }
    StepMonstersLocked(session);
    m_fight.StepLocked(session, step);
}

// Needs m_start settled, because a negative monsterX or monsterY means a centre derived from it.
// Removals left over from an earlier entry are dropped. Monsters join the list one by one, so each
// placement sees those before it.
void World::PlaceMonstersLocked() {
    m_monsters.clear();
    m_killed.clear();
    m_monsterCentre = {m_options.monsterX >= 0 ? m_options.monsterX : m_start.x,
                       m_options.monsterY >= 0 ? m_options.monsterY : m_start.y - kMonsterOffset, 0};
    for (int i = 0; i < m_options.monsters; ++i) {
        Monster m;
        m.id = static_cast<uint16_t>(kFirstMonsterId + i);
        m.type = m_options.monsterType;
        if (PlaceMonsterLocked(m)) m_monsters.push_back(m);
    }
}

bool World::PlaceMonsterLocked(Monster& m) {
    const int r = m_options.monsterRadius, span = 2 * r + 1;
    const PositionReport own = OwnCellLocked();
    for (int t = 0; t < kPlaceTries; ++t) {
        const int x = m_monsterCentre.x - r + m_random.Below(span), y = m_monsterCentre.y - r + m_random.Below(span);
        if ((x != own.x || y != own.y) && GroundLocked(x, y) && MonsterFreeLocked(m, x, y)) {
            m.x = x;
            m.y = y;
            return true;
        }
    }
    return false;
}

PositionReport World::OwnCellLocked() const {
    // Where the own character last said it was since this entry.
    return m_reports.size() > m_entryReports ? m_reports.back() : m_start;
}

// Monsters that are away do not block a cell, but dead ones that are not away still do.
bool World::MonsterFreeLocked(const Monster& self, int x, int y) const {
    for (const Monster& m : m_monsters)
        if (m.id != self.id && !m.away && m.x == x && m.y == y) return false;
    return true;
}

// Moves each living monster by the own character's last known cell: near it the monster fights and
// closes in, otherwise it roams its area. A change of battle state is sent before the move that
// follows from it.
void World::StepMonstersLocked(Session& session) {
    const PositionReport own = OwnCellLocked();
    const int sight = m_options.monsterSight, r = m_options.monsterRadius;
    const int reach = m_fight.Options().reach;
    for (Monster& m : m_monsters) {
        if (m.dead || m.away) continue;
        const int far = Gap(m.x, m.y, own.x, own.y);
        // One the own character attacked notices it as far as the attack reached.
        const int notice = m.provoked ? std::max(sight, reach) : sight;
        // The wider limit for leaving keeps a monster from flickering in and out of battle at the
        // edge: with notice 5 it starts at distance 5, holds on through 10 and gives up at 11.
        const bool battle = m.battle ? far <= 2 * notice : far <= notice;
        if (battle != m.battle) {
            m.battle = battle;
            session.Send(SC_MONSTER_BATTLE, MonsterBattleFields(m.id, battle));
            ++m_counts.monsterBattles;
        }
        int x = m.x, y = m.y;
        if (battle) {
            // Up to beside the own character, two cells a step, never onto it: each cell the open
            // neighbour nearest to it, so one in the way is walked round.
            for (int i = 0; i < 2; ++i) {
                const int gapNow = Gap(own.x, own.y, x, y);
                if (gapNow <= 1) break;
                int bestGap = gapNow, bestRound = 0, bx = x, by = y;
                for (const auto& d : kDirections) {
                    const int nx = x + d[0], ny = y + d[1];
                    const int gap = Gap(own.x, own.y, nx, ny);
                    const int round = (own.x - nx) * (own.x - nx) + (own.y - ny) * (own.y - ny);
                    // A neighbour must shorten the gap, and equal gaps are settled by squared
                    // distance. From (4,8) towards (10,10), (5,8) and (5,9) both leave a gap of 5,
                    // but 26 beats 29, so (5,9) wins; if it is blocked, (5,8) stands. The initial
                    // bestRound of 0 is never compared, since the first accepted neighbour always
                    // has a smaller gap than gapNow.
                    if (gap >= gapNow || gap > bestGap || (gap == bestGap && round >= bestRound)) continue;
                    if (!GroundLocked(nx, ny) || !GroundLocked(nx, y) || !GroundLocked(x, ny) || !MonsterFreeLocked(m, nx, ny))
                        continue;
                    bestGap = gap;
                    bestRound = round;
                    bx = nx;
                    by = ny;
                }
                if (bx == x && by == y) break;
                x = bx;
                y = by;
            }
        } else if (!m_options.monstersStill) {
            // A cell in one of the eight directions within the area; back towards it when a chase led out.
            const bool out = Gap(x, y, m_monsterCentre.x, m_monsterCentre.y) > r;
            for (int attempt = 0; attempt < kMoveTries; ++attempt) {
                int dx, dy;
                if (out) {
                    // The sign of the way back: centre 20 and x 26 give 0 - 1 = -1.
                    dx = (m_monsterCentre.x > x) - (m_monsterCentre.x < x);
                    dy = (m_monsterCentre.y > y) - (m_monsterCentre.y < y);
                } else {
                    const int* d = kDirections[m_random.Below(8)];
                    dx = d[0];
                    dy = d[1];
                }
                const int nx = x + dx, ny = y + dy;
                const bool inside = Gap(nx, ny, m_monsterCentre.x, m_monsterCentre.y) <= r;
                if ((inside || out) && GroundLocked(nx, ny) && GroundLocked(nx, y) && GroundLocked(x, ny) &&
                    MonsterFreeLocked(m, nx, ny) && (nx != own.x || ny != own.y)) {
                    x = nx;
                    y = ny;
                    break;
                }
                // The way back is a fixed direction, so another attempt would only test the same
                // cell again.
                if (out) break;
            }
        }
        if (x == m.x && y == m.y) continue;
        m.x = x;
        m.y = y;
        session.Send(SC_MONSTER_MOVE, MonsterMoveFields(m.id, x, y));
        ++m_counts.monsterMoves;
    }
}

// Returns the milliseconds until the next step, or -1 when there is nothing to wait for; a later
// pass of the server's loop asks again.
int World::Tick(Session* open, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_entered) return -1;
    if (!open || open->Connection() != m_connection) {
        // The game's connection is gone: the world waits for the next entry.
        m_entered = false;
        m_loaded = false;
        return -1;
    }
    if (!m_options.enabled || !m_loaded) return -1;
    // Comes before the test for an empty world, so that the removal of the last monster is still
    // sent.
    if (!m_killed.empty()) {
        // A monster taken away goes at once, not at the next step.
        for (uint16_t id : m_killed) {
            open->Send(SC_MONSTER_DISAPPEAR, MonsterIdFields(id));
            ++m_counts.monsterDisappears;
        }
        m_killed.clear();
    }
    if (m_walkers.empty() && m_monsters.empty()) return -1;
    const auto period = std::chrono::milliseconds(m_options.stepMs);
    // With a period of 100 due at 1000, a pass at 1010 keeps the rhythm and sets 1100, while one
    // at 1500 sets 1550 instead of making up the missed steps.
    if (now >= m_nextStep) {
        StepLocked(*open);
        // A late pass takes one step, not a burst of them.
        m_nextStep = std::max(m_nextStep + period, now + period / 2);
    }
    // The cast drops fractions, so a remainder under a millisecond would become 0 and make the
    // server loop spin; hence at least 1.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_nextStep - now).count();
    return static_cast<int>(std::max<int64_t>(wait, 1));
}

WorldCounts World::Counts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

std::vector<PositionReport> World::Reports() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
}

std::vector<Walker> World::Walkers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_walkers;
}

// Dead monsters that are not away are still listed.
std::vector<Monster> World::Monsters() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Monster> here;
    for (const Monster& m : m_monsters)
        if (!m.away) here.push_back(m);
    return here;
}

// The test for an empty own name keeps an empty query from matching a character without a name.
// Walkers currently away do not count.
bool World::HasCharacter(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_own.name.empty() && name == m_own.name) return true;
    for (const Walker& w : m_walkers)
        if (w.present && w.name == name) return true;
    return false;
}

bool World::HasWalker(uint32_t id) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Walker& w : m_walkers)
        if (w.present && w.id == id) return true;
    return false;
}

PositionReport World::OwnCell() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return OwnCellLocked();
}

// True only from the map-loaded request until the entry ends, and only on the connection that
// entered.
bool World::PlayingLocked(const Session& session) const {
    return m_options.enabled && m_entered && m_loaded && session.Connection() == m_connection;
}

// The monster leaves the list at once, so a second call with the same id returns false. Its
// disappearance is only noted here and sent by Tick on the server's thread; the wake brings that
// pass on and comes after the unlock, because Tick takes the same lock.
bool World::KillMonster(uint16_t id) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_monsters.begin(), m_monsters.end(), [id](const Monster& m) { return m.id == id; });
        if (it == m_monsters.end()) return false;
        m_monsters.erase(it);
        // Only a client that was shown the monster hears of its going.
        if (m_loaded) m_killed.push_back(id);
    }
    if (m_wake) m_wake();
    return true;
}

bool World::Ground(int x, int y) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return GroundLocked(x, y);
}

PositionReport World::StartCell() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_start;
}

// Loads the zone if needed, so it can be asked before any entry, and the next entry reuses the
// result as long as the path stays the same.
bool World::ZoneReady(std::string* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    LoadZoneLocked();
    if (error) *error = m_zoneError;
    return m_zone != nullptr;
}

}  // namespace testserver
