// The game test server's world: once a character enters the game, SC_ENTER_WORLD puts it into a zone
// (by default the town, map 1, on walkable ground south of its square); the client's CS_MAP_LOADED is
// answered with a few other characters (SC_CHARACTER_APPEAR) that then walk about on the zone's walkable
// ground cells (SC_CHARACTER_MOVE, one step a period), and now and then one leaves (DISAPPEAR) and comes
// back elsewhere (APPEAR). The first walker keeps a shop (WorldTrade.h): each of its appearances carries
// the shop's title and is followed by its name flag (SC_NAME_FLAG_ON). The client's position reports
// (CS_MOVE) are recorded and accepted.
//
// Walkability comes from the zone file the map maker wrote (read with the World's zone reader); without
// a readable zone there are no walkers. The walkers' choices follow a seeded generator of our own, so a
// seed gives the same walk everywhere.
//
// Monsters (none unless asked) stand on walkable ground cells of their area (SC_MONSTER_APPEAR after
// CS_MAP_LOADED) and wander a cell a step (SC_MONSTER_MOVE); when the own character (its last position
// report, else its start cell) comes within their sight they switch to battle (SC_MONSTER_BATTLE) and
// chase it, and switch back once it is twice as far. KillMonster takes one away (SC_MONSTER_DISAPPEAR).
//
// The world holds the own character (OwnCharacter.h) that the selection took into the game, and its
// themes, a file each, each with the first messages it sends after CS_MAP_LOADED and the requests it
// answers: the party (mounts, storage), the fight (WorldFight.h), the social side, the items, the chat,
// the trades and shops, and the town. The world sends its own answer to the first CS_MAP_LOADED of an
// entry (the appearances), then each theme's first messages in that order; nothing of the themes while
// it is off.
//
// The world runs on the server's thread (replies and its timer); every call here is safe from any thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OwnCharacter.h"
#include "TestServer.h"
#include "WorldChat.h"
#include "WorldFight.h"
#include "WorldItems.h"
#include "WorldParty.h"
#include "WorldSocial.h"
#include "WorldTown.h"
#include "WorldTrade.h"

namespace world {
class Zone;
}

namespace testserver {

// The client's position report: D cell x, D cell y, B layer.
constexpr uint16_t kMoveReport = 11;
constexpr uint16_t kTownMapId = 1;
constexpr int kMaxWalkers = 8;
constexpr uint32_t kFirstWalkerId = 2001;
constexpr int kMaxMonsters = 8;
constexpr uint16_t kFirstMonsterId = 3001;
constexpr uint16_t kWolf = 1, kDireWolf = 2;  // types of the installation's monster table
constexpr int kMonsterOffset = 10;

struct WorldOptions {
    bool enabled = false;      // off: entering the game sends no world entry
    uint16_t mapId = kTownMapId;
    uint8_t mapKind = 0;       // 0 and 1 outdoor, 2 and above indoor
    int startX = 250, startY = 240;  // the own character's cell; an unwalkable one moves to the nearest walkable
    uint8_t layer = 0;
    uint8_t warFlag = 0;
    uint32_t warGuild1 = 0, warGuild2 = 0;
    // The zone that walkability comes from; empty: "<installation>/Map/land%04d.map" of the map id
    // ("bi_%04d.map" for kind 2, "ca_%04d.map" for kind 3).
    std::string zoneFile;
    std::string installation = DefaultInstallation();
    int walkers = 3;           // 0 to kMaxWalkers
    int stepMs = 1000;         // the walkers' step period
    int stride = 3;            // at most this many cells a step, along one of the eight directions
    int roam = 12;             // the walkers keep within this many cells of the start cell (each way)
    int comeAndGo = 8;         // every that many steps one walker leaves for half as many; 0: they stay
    bool walkersStill = false; // they stand where they are (and still come and go): a target for a click
    uint32_t seed = 1;
    int monsters = 0;          // 0 to kMaxMonsters
    uint16_t monsterType = kWolf;
    // The monsters' area: its centre (-1: kMonsterOffset cells south of the start cell) and how far
    // from it they stand and wander, each way.
    int monsterX = -1, monsterY = -1;
    int monsterRadius = 4;
    int monsterSight = 4;      // cells at which they notice the own character
    bool monstersStill = false;  // at peace they stand where they are (a target that stays put for a click)

    static std::string DefaultInstallation();  // the build's staged installation
};

// Another character as the world shows it.
struct Walker {
    uint32_t id = 0;
    std::string name;
    uint8_t body = 0;  // 0 male, 1 female
    int32_t x = 0, y = 0;
    uint8_t layer = 0;
    // wLook, wFace, wRangeWeapon, wCloseWeapon, wPart1, wHelmet, wUpper, wPart2, wShield, wPart0
    uint16_t items[10] = {};
    uint16_t weapon = 0;  // the held weapon
    uint8_t speed = 30;   // tenths of a cell a second
    std::string guild;
    std::string shop;  // the title of the shop it keeps, empty for none
    uint8_t red = 255, green = 255, blue = 255;
    bool present = false;
    int awayUntil = 0;  // the step it comes back at, while it is away
};

// A monster as the world shows it.
struct Monster {
    uint16_t id = 0;
    uint16_t type = kWolf;
    int32_t x = 0, y = 0;
    uint8_t speed = 15, battleSpeed = 30;  // tenths of a cell a second
    bool battle = false;
    uint32_t hp = 100, maxHp = 100;
    bool dead = false;  // died, still lying there
    bool away = false;  // taken away after its death, to come back
    int goneAt = 0, backAt = 0;  // the steps it is taken away and comes back at
    int struckAt = 0;            // the step of its last strike
    bool provoked = false;       // attacked since it last appeared
};

struct PositionReport {
    int32_t x = 0, y = 0;
    uint8_t layer = 0;
    bool operator==(const PositionReport& o) const { return x == o.x && y == o.y && layer == o.layer; }
};

// What the world has sent and received since the server started.
struct WorldCounts {
    int entries = 0;      // SC_ENTER_WORLD sent
    int mapLoaded = 0;    // CS_MAP_LOADED received
    int steps = 0;        // walker steps of the current entry
    int appears = 0, disappears = 0, moves = 0;
    int badReports = 0;   // CS_MOVE requests that were not 9 bytes of fields
    int monsterAppears = 0, monsterMoves = 0, monsterBattles = 0, monsterDisappears = 0;
    int attacks = 0, refusedAttacks = 0;  // attack requests answered, and those refused
    int hits = 0, monsterDeaths = 0, monsterReturns = 0, strikes = 0, levelUps = 0;
};

// The messages as the world writes them.
Fields EnterWorldFields(const WorldOptions& options, int32_t x, int32_t y);
Fields AppearFields(const Walker& walker, bool effect);
Fields DisappearFields(uint32_t id, bool effect);
Fields MoveFields(uint32_t id, int32_t x, int32_t y, uint8_t layer);
Fields MonsterAppearFields(const Monster& monster);
Fields MonsterIdFields(uint16_t id);
Fields MonsterMoveFields(uint16_t id, int32_t x, int32_t y);
Fields MonsterBattleFields(uint16_t id, bool battle);
// The walkers' generator: xorshift32, the same on every platform.
class WalkRandom {
public:
    explicit WalkRandom(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next();
    int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }

private:
    uint32_t m_state;
};

// Messages a test has the world send on its own: queued on the server's game connection.
using QueueFunction = std::function<void(uint16_t type, const Fields& fields)>;

class World {
public:
    // wake: tells the server's thread that the options changed (it asks Tick again); queue: where the
    // themes' messages that a test asks for go (dropped without one).
    explicit World(std::function<void()> wake = {}, QueueFunction queue = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void SetOptions(const WorldOptions& options);
    WorldOptions Options() const;
    bool Enabled() const;
    // Changes some options in place.
    void Change(const std::function<void(WorldOptions&)>& change);

    // The own character: the selection keeps the record it sends (by default the first slot's default
    // character); each entry starts from it, with the items of the item options.
    void Select(const OwnCharacter& own);
    OwnCharacter Own() const;
    // Changes the own character in place; the result of the change.
    template <class F>
    auto ChangeOwn(F&& change) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return change(m_own);
    }

    // The themes.
    WorldParty& Party() { return m_party; }
    WorldFight& Fight() { return m_fight; }
    WorldSocial& Social() { return m_social; }
    WorldItems& Items() { return m_items; }
    WorldChat& Chat() { return m_chat; }
    WorldTrade& Trade() { return m_trade; }
    WorldTown& Town() { return m_town; }

    // The world's and every theme's answers in the server's reply table, the entry behind SC_ENTER_GAME,
    // the selection's record, and the world's timer.
    void Install(TestServer& server);
    // A reply that runs only while the world is on.
    void Answer(TestServer& server, uint16_t type, ReplyFunction reply);
    // What a test has a theme send (see QueueFunction).
    void Queue(uint16_t type, const Fields& fields) const;

    // The server's side, called with the connection that carries the game.
    void OnEnterGame(Session& session);
    void OnMapLoaded(Session& session, std::chrono::steady_clock::time_point now);
    void OnMoveReport(Session& session, const Request& request);
    // Runs the steps that are due; the milliseconds until the next one, < 0 when none is waiting.
    int Tick(Session* open, std::chrono::steady_clock::time_point now);

    // What tests look at.
    WorldCounts Counts() const;
    std::vector<PositionReport> Reports() const;
    std::vector<Walker> Walkers() const;
    std::vector<Monster> Monsters() const;  // those in the world now, the dead that still lie there too
    // Whether a character of the name is in the world: a walker there now, or the own one.
    bool HasCharacter(const std::string& name) const;
    bool HasWalker(uint32_t id) const;
    // Takes the monster away (SC_MONSTER_DISAPPEAR at the next tick); false when there is none of the id.
    bool KillMonster(uint16_t id);
    // The own character's cell of the last entry (after moving onto walkable ground).
    PositionReport StartCell() const;
    // Where the own character last said it was since the last entry, else its start cell.
    PositionReport OwnCell() const;
    // Whether the zone of the options can be read (it is read now when it was not yet); why not otherwise.
    bool ZoneReady(std::string* error = nullptr);
    // Whether a walker may stand on the cell: walkable ground of the zone, within the roam of the last
    // entry's start cell.
    bool Walkable(int x, int y) const;
    // Whether a monster may stand on the cell: walkable ground of the zone.
    bool Ground(int x, int y) const;

private:
    friend class WorldFight;  // the fight strikes, kills and brings back the world's monsters

    std::string ZonePathLocked() const;
    void LoadZoneLocked();
    bool WalkableLocked(int x, int y) const;
    bool GroundLocked(int x, int y) const;
    bool RandomCellLocked(int32_t* x, int32_t* y);
    void StepLocked(Session& session);
    bool MoveLocked(Walker& walker);
    void AppearLocked(Session& session, const Walker& walker, bool effect);
    void PlaceMonstersLocked();
    void StepMonstersLocked(Session& session);
    bool MonsterFreeLocked(const Monster& self, int x, int y) const;
    bool PlaceMonsterLocked(Monster& monster);
    PositionReport OwnCellLocked() const;
    // The game's connection of the entry, its map loaded, the world on.
    bool PlayingLocked(const Session& session) const;

    mutable std::mutex m_mutex;
    std::function<void()> m_wake;
    QueueFunction m_queue;
    WorldOptions m_options;
    std::unique_ptr<world::Zone> m_zone;
    std::string m_zonePath;   // the file m_zone was read from
    std::string m_zoneError;  // why it could not be read
    bool m_zoneTried = false;
    WalkRandom m_random{1};
    std::vector<Walker> m_walkers;
    std::vector<Monster> m_monsters;
    std::vector<uint16_t> m_killed;  // taken away, their disappearance not sent yet
    PositionReport m_monsterCentre;
    size_t m_entryReports = 0;  // the reports before the last entry
    PositionReport m_start;
    bool m_entered = false;
    bool m_loaded = false;
    int m_connection = 0;
    std::chrono::steady_clock::time_point m_nextStep;
    WorldCounts m_counts;
    std::vector<PositionReport> m_reports;
    OwnCharacter m_selected;  // as the selection sent it
    OwnCharacter m_own;       // as this entry has changed it

    // After the world's own state: they hold a reference to it.
    WorldParty m_party{*this};
    WorldFight m_fight{*this};
    WorldSocial m_social{*this};
    WorldItems m_items{*this};
    WorldChat m_chat{*this};
    WorldTrade m_trade{*this};
    WorldTown m_town{*this};
};

}  // namespace testserver
