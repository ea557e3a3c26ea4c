/*
 * Keeps the own character's mount, stored items and party in memory and turns changes to them into
 * messages for the client. Requests and an entry's first messages are answered on the session
 * passed in, while a test's calls go out through m_send. Both paths share the same members under
 * m_mutex, but calls into the world and sends happen outside it, so a method settles its change
 * and copies what it needs under the lock, then sends. OnEnter has to run before SendFirst, since
 * it clears the mount that SendFirst records.
 */
#include "WorldParty.h"

#include <algorithm>
#include <map>
#include <utility>

#include "Items.h"
#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {
namespace {

// What a member's four values are to the GUI is its own matter: level, hit points, their maximum, job.
constexpr std::array<uint32_t, 4> kMemberValues = {5, 100, 100, 0};

}  // namespace

PartyOptions PartyOptions::Default() {
    PartyOptions o;
    // Type, uid and count: OnStorageOut finds an entry by the middle number, so these must differ
    // from each other.
    o.storage = {{items::kSword, 201, 1}, {items::kHelmet, 202, 1}, {items::kShield, 203, 1}};
    o.storageGold = 5000;
    return o;
}

Fields MountFields(uint32_t id, uint16_t kind, uint8_t speed) { return Fields().Dword(id).Word(kind).Byte(speed); }

Fields StorageItemFields(const StorageEntry& e) { return Fields().Word(e.value).Dword(e.item).Byte(e.b); }

// Word count, the entries, then the gold. The three default entries give 2 + 3 * 7 + 4 = 27 bytes;
// an empty storage still sends a count of 0 and the gold.
Fields StorageListFields(const std::vector<StorageEntry>& entries, uint32_t gold) {
    Fields f;
    f.Word(static_cast<uint16_t>(entries.size()));
    for (const StorageEntry& e : entries) {
        // Built by the same function as SC_STORAGE_ITEM_ADD, so an entry has one layout in both
        // messages.
        const std::vector<uint8_t> entry = StorageItemFields(e).Bytes();
        f.Raw(entry.data(), entry.size());
    }
    f.Dword(gold);
    return f;
}

Fields PartyMemberJoinFields(const PartyMember& m) {
    Fields f;
    f.Dword(m.id).String(m.name);
    for (uint32_t v : m.values) f.Dword(v);
    return f;
}

Fields PartyMemberLeaveFields(uint32_t id) { return Fields().Dword(id); }

// The first of the five values is the member's id, which SendMemberStats puts there.
Fields PartyMemberStatsFields(const std::array<uint32_t, 5>& values) {
    Fields f;
    for (uint32_t v : values) f.Dword(v);
    return f;
}

WorldParty::WorldParty(World& world) : m_world(world) {
    // Holds the world by reference, so the world must outlive this object.
    m_send = [&world](uint16_t type, const Fields& fields) { world.Queue(type, fields); };
}

// Takes no lock, so call it before another thread can send through m_send.
void WorldParty::SendThrough(std::function<void(uint16_t type, const Fields& fields)> send) { m_send = std::move(send); }

// Replaces the current storage at once, dropping what was moved in or out, but tells the client
// nothing. Mount, party and counts stay as they are.
void WorldParty::SetOptions(const PartyOptions& options) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_options = options;
    m_storage = options.storage;
}

PartyOptions WorldParty::Options() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_options;
}

// The counts are left alone, so they add up over several entries.
void WorldParty::OnEnter() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_members.clear();
    m_ownMount = 0;
    m_storage = m_options.storage;
}

void WorldParty::SendFirst(Session& session) {
    const uint32_t own = m_world.Own().id;
    Messages out;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded even when it is 0; only a real mount is sent and counted.
        m_ownMount = m_options.entryMount;
        if (m_options.entryMount) {
            out.push_back({SC_MOUNT, MountFields(own, m_options.entryMount, m_options.mountSpeed)});
            ++m_counts.mounts;
        }
        if (m_options.sendStorage) {
            out.push_back({SC_STORAGE_LIST, StorageListFields(m_storage, m_options.storageGold)});
            ++m_counts.storageLists;
        }
    }
    for (const auto& [type, fields] : out) session.Send(type, fields);
}

// Locks m_mutex itself, so a caller must not hold it: std::mutex is not recursive. The list is
// counted when it is built, just before it is sent.
Fields WorldParty::TakeStorageList() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts.storageLists;
    return StorageListFields(m_storage, m_options.storageGold);
}

void WorldParty::OnStorageOpen(Session& session) {
    if (m_world.Options().enabled) session.Send(SC_STORAGE_LIST, TakeStorageList());
}

void WorldParty::OnStorageOut(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    const uint32_t uid = r.Dword();
    if (!r.Ok() || !m_world.Options().enabled) return;
    StorageEntry entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_storage.begin(), m_storage.end(), [uid](const StorageEntry& e) { return e.item == uid; });
        if (it == m_storage.end()) return;
        // Copied before the erase, which invalidates the iterator. Finding and erasing under one
        // lock keeps two requests for the same uid from both getting the item.
        entry = *it;
        m_storage.erase(it);
    }
    session.Send(SC_STORAGE_ITEM_REMOVE, Fields().Dword(uid));
    OwnItem item;
    item.uid = uid;
    item.type = entry.value;
    item.bytes[0] = PlaceOf(entry.value);
    m_world.Items().Carry(session, item);
}

void WorldParty::OnStorageIn(Session& session, const Request& request) {
    FieldReader r = request.Reader();
    const uint32_t uid = r.Dword();
    OwnItem item;
    // HandOver comes last so that a request too short to read, or a world that is off, leaves the
    // inventory untouched.
    if (!r.Ok() || !m_world.Options().enabled || !m_world.Items().HandOver(session, uid, &item)) return;
    const StorageEntry entry{static_cast<uint16_t>(item.type), item.uid, 1};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_storage.push_back(entry);
    }
    session.Send(SC_STORAGE_ITEM_ADD, StorageItemFields(entry));
}

bool WorldParty::SendStorageList() {
    if (!m_world.Options().enabled) return false;
    Queue({{SC_STORAGE_LIST, TakeStorageList()}});
    return true;
}

// Outside the party's lock, so that the server's thread and a test's never wait for each other.
void WorldParty::Queue(const Messages& messages) {
    for (const auto& [type, fields] : messages) m_send(type, fields);
}

// Getting off (kind 0) is counted as well. The speed is only sent, not kept.
bool WorldParty::Mount(uint16_t kind, uint8_t speed) {
    if (!m_world.Enabled()) return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ownMount = kind;
        ++m_counts.mounts;
    }
    Queue({{SC_MOUNT, MountFields(m_world.Own().id, kind, speed)}});
    return true;
}

// An item number already stored is not refused: OnStorageOut then takes the first match,
// RemoveStorageItem all of them.
bool WorldParty::AddStorageItem(const StorageEntry& entry) {
    if (!m_world.Options().enabled) return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_storage.push_back(entry);
    }
    Queue({{SC_STORAGE_ITEM_ADD, StorageItemFields(entry)}});
    return true;
}

// A number that is not stored changes nothing here, yet the message still goes out and the result
// is true.
bool WorldParty::RemoveStorageItem(uint32_t item) {
    if (!m_world.Options().enabled) return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_storage.erase(std::remove_if(m_storage.begin(), m_storage.end(), [item](const StorageEntry& e) { return e.item == item; }),
                        m_storage.end());
    }
    Queue({{SC_STORAGE_ITEM_REMOVE, Fields().Dword(item)}});
    return true;
}

bool WorldParty::JoinWalkersParty(uint32_t walkerId) {
    if (!m_world.Enabled()) return false;
    // The iterator found below points into this local list, so the list has to live until the
    // walker's name is copied.
    const std::vector<Walker> walkers = m_world.Walkers();
    const auto walker = std::find_if(walkers.begin(), walkers.end(), [&](const Walker& w) { return w.id == walkerId; });
    if (walker == walkers.end()) return false;
    const OwnCharacter own = m_world.Own();
    Messages out = {{SC_PARTY_JOIN_RESULT, Fields().Byte(kPartyJoined)}};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The join result is already in the local list, but returning here drops it, so a refused
        // join sends nothing.
        if (!m_members.empty()) return false;
        // The order here is the order of the join messages. A successful join sends three messages
        // and raises the joins count by 2.
        m_members = {{walker->id, walker->name, kMemberValues}, {own.id, own.name, kMemberValues}};
        for (const PartyMember& member : m_members) {
            out.push_back({SC_PARTY_MEMBER_JOIN, PartyMemberJoinFields(member)});
            ++m_counts.joins;
        }
    }
    Queue(out);
    return true;
}

// The values are passed on but not stored, so Members() keeps showing those from the join.
bool WorldParty::SendMemberStats(uint32_t id, const std::array<uint32_t, 4>& values) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::none_of(m_members.begin(), m_members.end(), [&](const PartyMember& m) { return m.id == id; }))
            return false;
    }
    Queue({{SC_PARTY_MEMBER_STATS, PartyMemberStatsFields({id, values[0], values[1], values[2], values[3]})}});
    return true;
}

bool WorldParty::Leave(uint32_t id) {
    const uint32_t own = m_world.Own().id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto member =
            std::find_if(m_members.begin(), m_members.end(), [&](const PartyMember& m) { return m.id == id; });
        if (member == m_members.end()) return false;
        // With walker and own character as members, the walker leaving keeps the own one in a
        // party of one, and JoinWalkersParty still refuses until it leaves too. The own one
        // leaving empties the list, with a single message and a count of one.
        if (id == own)
            m_members.clear();
        else
            m_members.erase(member);
        ++m_counts.leaves;
    }
    Queue({{SC_PARTY_MEMBER_LEAVE, PartyMemberLeaveFields(id)}});
    return true;
}

std::vector<PartyMember> WorldParty::Members() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_members;
}

std::vector<StorageEntry> WorldParty::Storage() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storage;
}

uint16_t WorldParty::OwnMount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ownMount;
}

PartyCounts WorldParty::Counts() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counts;
}

// The replies capture this object, so it must live as long as the server may call them. They are
// set without a check of the world, which is why each handler tests that it is enabled.
void WorldParty::Install(TestServer& server) {
    server.SetReply(GAME, CS_STORAGE_OPEN, [this](Session& session, const Request&) { OnStorageOpen(session); });
    server.SetReply(GAME, CS_STORAGE_125, [this](Session& session, const Request& r) { OnStorageOut(session, r); });
    server.SetReply(GAME, CS_STORAGE_124, [this](Session& session, const Request& r) { OnStorageIn(session, r); });
}

}  // namespace testserver
