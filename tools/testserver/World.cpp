#include "World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Items.h"
#include "net/GameProtocol.h"
#include "Packages/World/Zone.h"
#include "Platform/Files.h"

namespace testserver {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNearestSearch = 60;  // how far an unwalkable start cell looks for walkable ground
constexpr int kMoveTries = 8;
constexpr int kPlaceTries = 200;

// The eight directions, east first, counter-clockwise.
constexpr int kDirections[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

using namespace items;

struct Look {
    const char* name;
    uint8_t body;
    uint16_t items[10];  // in the order of Walker::items
    uint16_t weapon;
    const char* guild;
};

constexpr Look kLooks[kMaxWalkers] = {
    {"Maren", 1, {kHair, kFaceB, 0, 0, kHands, 0, kJacket, kLeggings, 0, kFeet}, 0, ""},
    {"Tobin", 0, {kHair, kFaceA, 0, kSword, kHands, kHelmet, kShirt, kTrousers, kShield, kFeet}, kSword, "Wardens"},
    {"Ilsa", 1, {kHair, kFaceA, 0, 0, kHands, 0, kShirt, kTrousers, 0, kFeet}, 0, ""},
    {"Corvin", 0, {kHair, kFaceB, 0, 0, kHands, 0, kJacket, kLeggings, 0, kFeet}, 0, "Wardens"},
    {"Yara", 1, {kHair, kFaceB, 0, 0, kHands, kHelmet, kJacket, kTrousers, 0, kFeet}, 0, ""},
    {"Fenn", 0, {kHair, kFaceA, 0, 0, kHands, 0, kShirt, kLeggings, 0, kFeet}, 0, ""},
    {"Odile", 1, {kHair, kFaceA, 0, 0, kHands, 0, kShirt, kLeggings, 0, kFeet}, 0, ""},
    {"Bram", 0, {kHair, kFaceB, 0, kSword, kHands, 0, kJacket, kTrousers, 0, kFeet}, kSword, ""},
};

uint32_t Signed(int32_t v) { return static_cast<uint32_t>(v); }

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

uint32_t WalkRandom::Next() {
    uint32_t x = m_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_state = x;
    return x;
}

Fields EnterWorldFields(const WorldOptions& o, int32_t x, int32_t y) {
    Fields f;
    f.Word(o.mapId).Dword(Signed(x)).Dword(Signed(y)).Byte(o.layer).Byte(o.mapKind).Byte(o.warFlag);
    f.Dword(o.warGuild2).Dword(o.warGuild1);
    return f;
}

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
    f.Byte(0).Byte(0).String("");      // guild rank, no shop title
    f.Dword(w.guild.empty() ? 0 : 1);  // guild id
    f.Byte(w.red).Byte(w.green).Byte(w.blue);
    return f;
}

Fields DisappearFields(uint32_t id, bool effect) { return Fields().Dword(id).Byte(effect ? 1 : 0); }

Fields MoveFields(uint32_t id, int32_t x, int32_t y, uint8_t layer) {
    return Fields().Dword(id).Dword(Signed(x)).Dword(Signed(y)).Byte(layer);
}

World::World(std::function<void()> wake) : m_wake(std::move(wake)) {}

World::~World() = default;

void World::SetOptions(const WorldOptions& options) {
    Change([&](WorldOptions& o) { o = options; });
}

WorldOptions World::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

void World::Change(const std::function<void(WorldOptions&)>& change) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        change(m_options);
        m_options.walkers = std::clamp(m_options.walkers, 0, kMaxWalkers);
        m_options.stepMs = std::max(m_options.stepMs, 10);
        m_options.stride = std::clamp(m_options.stride, 1, 10);
        m_options.roam = std::max(m_options.roam, 1);
        m_options.comeAndGo = std::max(m_options.comeAndGo, 0);
        // Another zone is read at the next entry.
        if (ZonePathLocked() != m_zonePath) m_zoneTried = false;
    }
    if (m_wake) m_wake();
}

std::string World::ZonePathLocked() const {
    if (!m_options.zoneFile.empty()) return m_options.zoneFile;
    const char* format = m_options.mapKind == 2 ? "bi_%04u.map" : m_options.mapKind == 3 ? "ca_%04u.map" : "land%04u.map";
    return m_options.installation + "/Map/" + FormatPath(format, m_options.mapId);
}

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

bool World::WalkableLocked(int x, int y) const {
    return std::abs(x - m_start.x) <= m_options.roam && std::abs(y - m_start.y) <= m_options.roam && GroundLocked(x, y);
}

bool World::Walkable(int x, int y) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return WalkableLocked(x, y);
}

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

void World::OnEnterGame(Session& session) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_options.enabled) return;
    LoadZoneLocked();
    m_random = WalkRandom(m_options.seed);
    m_start = {m_options.startX, m_options.startY, m_options.layer};
    if (m_zone && !GroundLocked(m_start.x, m_start.y)) {
        // The nearest walkable cell, ring by ring.
        bool found = false;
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
        w.present = RandomCellLocked(&w.x, &w.y);
        if (w.present) m_walkers.push_back(w);
    }
    m_entered = true;
    m_loaded = false;
    m_connection = session.Connection();
    m_counts.steps = 0;
    ++m_counts.entries;
    session.Send(SC_ENTER_WORLD, EnterWorldFields(m_options, m_start.x, m_start.y));
}

void World::OnMapLoaded(Session& session, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.mapLoaded;
    if (!m_entered || m_loaded || session.Connection() != m_connection) return;
    m_loaded = true;
    // Those already about are simply there; only later arrivals come with the effect.
    for (const Walker& w : m_walkers) {
        session.Send(SC_CHARACTER_APPEAR, AppearFields(w, false));
        ++m_counts.appears;
    }
    m_nextStep = now + std::chrono::milliseconds(m_options.stepMs);
}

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

void World::StepLocked(Session& session) {
    const int step = ++m_counts.steps;
    for (Walker& w : m_walkers) {
        if (w.present || step < w.awayUntil) continue;
        if (!RandomCellLocked(&w.x, &w.y)) continue;
        w.present = true;
        session.Send(SC_CHARACTER_APPEAR, AppearFields(w, true));
        ++m_counts.appears;
    }
    for (Walker& w : m_walkers) {
        if (!w.present || !MoveLocked(w)) continue;
        session.Send(SC_CHARACTER_MOVE, MoveFields(w.id, w.x, w.y, w.layer));
        ++m_counts.moves;
    }
    const int every = m_options.comeAndGo;
    if (every > 0 && !m_walkers.empty() && step % every == 0) {
        Walker& w = m_walkers[static_cast<size_t>(step / every - 1) % m_walkers.size()];
        if (w.present) {
            w.present = false;
            w.awayUntil = step + std::max(1, every / 2);
            session.Send(SC_CHARACTER_DISAPPEAR, DisappearFields(w.id, true));
            ++m_counts.disappears;
        }
    }
}

int World::Tick(Session* open, Clock::time_point now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_entered) return -1;
    if (!open || open->Connection() != m_connection) {
        // The game's connection is gone: the world waits for the next entry.
        m_entered = false;
        m_loaded = false;
        return -1;
    }
    if (!m_options.enabled || !m_loaded || m_walkers.empty()) return -1;
    const auto period = std::chrono::milliseconds(m_options.stepMs);
    if (now >= m_nextStep) {
        StepLocked(*open);
        // A late pass takes one step, not a burst of them.
        m_nextStep = std::max(m_nextStep + period, now + period / 2);
    }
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

PositionReport World::StartCell() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_start;
}

bool World::ZoneReady(std::string* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    LoadZoneLocked();
    if (error) *error = m_zoneError;
    return m_zone != nullptr;
}

}  // namespace testserver
