// The world's mounts, storage and parties: CS_STORAGE_OPEN is answered with the own storage list
// (SC_STORAGE_LIST, which opens the storage window). Items move between the storage and the own
// inventory: CS_STORAGE_125 {D item} takes the stored item out (SC_STORAGE_ITEM_REMOVE {D item}, then
// SC_ITEM_ADD of the item under that uid), CS_STORAGE_124 {D uid} stores a carried item the own character
// does not wear (SC_ITEM_REMOVE {D uid}, then SC_STORAGE_ITEM_ADD {W its type; D uid; B 1}); anything else
// is refused with nothing sent. Each entry starts from the options' storage. After the first CS_MAP_LOADED of an entry, as the
// options ask, the own character gets on its mount (SC_MOUNT) and the storage list goes out. Tests mount and
// dismount the own character at will, and make it join a walker's party (the join result, both members
// with their values, their statistics) and leave it again. Nothing goes out while the world is off.
// Every call is safe from any thread; the test's messages go out on the game connection.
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

constexpr uint16_t kHorse = 1;       // the mount kinds 1 to 3 are the installation's horses
constexpr uint8_t kPartyJoined = 2;  // SC_PARTY_JOIN_RESULT: "Join the party succesful"

// One entry of the storage: the item's type (the word the GUI shows), the item double word that names it
// (the item's uid once it is carried), the GUI's byte (here the count).
struct StorageEntry {
    uint16_t value = 0;
    uint32_t item = 0;
    uint8_t b = 0;
};

struct PartyMember {
    uint32_t id = 0;
    std::string name;
    std::array<uint32_t, 4> values{};  // as SC_PARTY_MEMBER_JOIN carries them
};

struct PartyOptions {
    // The own mount after map loaded, 0: on foot. On foot by default: the installation's character motion
    // table has no mounted rows yet, and a rider without them cannot walk.
    uint16_t entryMount = 0;
    uint8_t mountSpeed = 30;       // tenths of a cell a second while mounted
    // The storage list after map loaded too; off by default, since its window opens over the world.
    bool sendStorage = false;
    std::vector<StorageEntry> storage;
    uint32_t storageGold = 0;
    static PartyOptions Default();
};

struct PartyCounts {
    int mounts = 0;      // SC_MOUNT sent (getting on or off)
    int storageLists = 0;
    int joins = 0;       // SC_PARTY_MEMBER_JOIN sent
    int leaves = 0;      // SC_PARTY_MEMBER_LEAVE sent
};

// The messages as the world writes them.
Fields MountFields(uint32_t id, uint16_t kind, uint8_t speed);
Fields StorageListFields(const std::vector<StorageEntry>& entries, uint32_t gold);
Fields StorageItemFields(const StorageEntry& entry);
Fields PartyMemberJoinFields(const PartyMember& member);
Fields PartyMemberLeaveFields(uint32_t id);
Fields PartyMemberStatsFields(const std::array<uint32_t, 5>& values);

class WorldParty {
public:
    explicit WorldParty(World& world);

    void SetOptions(const PartyOptions& options);
    PartyOptions Options() const;

    // An entry starts on foot, out of any party.
    void OnEnter();
    void SendFirst(Session& session);
    void OnStorageOpen(Session& session);
    void OnStorageOut(Session& session, const Request& request);
    void OnStorageIn(Session& session, const Request& request);
    void Install(TestServer& server);
    // Where the test's messages below go; by default the world's queue (the server's game connection).
    void SendThrough(std::function<void(uint16_t type, const Fields& fields)> send);

    // The own character gets on (kind 1 to 3 a horse) or off (kind 0); false while the world is off.
    bool Mount(uint16_t kind, uint8_t speed);
    // One storage entry added or taken out (SC_STORAGE_ITEM_ADD, SC_STORAGE_ITEM_REMOVE); false while the
    // world is off.
    bool AddStorageItem(const StorageEntry& entry);
    bool RemoveStorageItem(uint32_t item);
    // The storage list (the options' gold), as CS_STORAGE_OPEN gets it; false while the world is off.
    bool SendStorageList();
    // The own character joins the party of a walker in the world: the join result, the walker and then
    // the own character as members. False while the world is off, for a walker not there, or while the
    // own character is in a party.
    bool JoinWalkersParty(uint32_t walkerId);
    // A member's statistics (SC_PARTY_MEMBER_STATS, its id first); false for one not in the party.
    bool SendMemberStats(uint32_t id, const std::array<uint32_t, 4>& values);
    // A member leaves; the own character leaving ends the party. False for one not in the party.
    bool Leave(uint32_t id);

    // What tests look at.
    std::vector<PartyMember> Members() const;  // in joining order
    uint16_t OwnMount() const;                 // the kind last sent, 0 on foot
    std::vector<StorageEntry> Storage() const; // what is stored now
    PartyCounts Counts() const;

private:
    using Messages = std::vector<std::pair<uint16_t, Fields>>;
    void Queue(const Messages& messages);
    // The options' list, counted.
    Fields TakeStorageList();

    World& m_world;
    std::function<void(uint16_t, const Fields&)> m_send;  // set before any test's message, then only read
    mutable std::mutex m_mutex;
    PartyOptions m_options = PartyOptions::Default();
    std::vector<StorageEntry> m_storage = m_options.storage;
    std::vector<PartyMember> m_members;
    uint16_t m_ownMount = 0;
    PartyCounts m_counts;
};


}  // namespace testserver
