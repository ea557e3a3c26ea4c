// The test server's mounts, storage and party on their own: the bytes of the messages they write, the
// own mount and the storage list after the map is loaded (nothing while the world is off), and the
// party a test makes the own character join, with its statistics and leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Items.h"
#include "RecordingSession.h"
#include "GameReplies.h"
#include "World.h"
#include "net/GameProtocol.h"

namespace {

using testserver::Fields;
using testserver::GAME;
using worldplay::Bytes;
using worldplay::RecordingSession;
using worldplay::Sent;

// Takes ints so that masks, shifts and plain numbers can be listed without casts; each is narrowed
// to one byte, so only 0 to 255 comes out unchanged.
Bytes B(std::initializer_list<int> bytes) { return Bytes(bytes.begin(), bytes.end()); }
// Glues the parts end to end with nothing between them, so a whole message can be spelled out
// field by field; an empty part adds nothing.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Four bytes, lowest first: 1001 is 0x3E9 and becomes E9 03 00 00. The int casts are needed
// because a braced list of ints refuses an unsigned 32-bit value, and the top byte needs no mask
// since the shift leaves only eight bits.
Bytes D(uint32_t v) { return B({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}); }
// Two bytes, lowest first. The uint16_t is promoted to int before the mask and the shift, so no
// cast is needed here, and the shift leaves at most 255.
Bytes W(uint16_t v) { return B({v & 0xFF, v >> 8}); }
// Text goes as a two-byte length and then its characters, with no terminator: "Maren" is 05 00 and
// five letters. The length has to fit 16 bits.
Bytes S(const std::string& s) { return Join({W(uint16_t(s.size())), Bytes(s.begin(), s.end())}); }

// The expected bytes are put together by the helpers above and not by the writers under test. The
// tests below can then use the writers themselves for what they expect.
TEST(PartyWriters, MessagesAreWrittenInTheirFieldOrder) {
    EXPECT_EQ(testserver::MountFields(1000, 2, 45).Bytes(), Join({D(1000), W(2), B({45})}));
    // The count comes first, then each entry as word, dword and byte, and the gold last. The
    // second entry holds the highest value of each width, so a field written too narrow would
    // show.
    EXPECT_EQ(testserver::StorageListFields({{7, 1001, 3}, {65535, 0xFFFFFFFF, 255}}, 5000).Bytes(),
              Join({W(2), W(7), D(1001), B({3}), W(65535), D(0xFFFFFFFF), B({255}), D(5000)}));
    // An empty storage still sends its count and its gold, six zero bytes in all.
    EXPECT_EQ(testserver::StorageListFields({}, 0).Bytes(), Join({W(0), D(0)}));
    EXPECT_EQ(testserver::PartyMemberJoinFields({2001, "Maren", {1, 2, 3, 4}}).Bytes(),
              Join({D(2001), S("Maren"), D(1), D(2), D(3), D(4)}));
    EXPECT_EQ(testserver::PartyMemberLeaveFields(2001).Bytes(), D(2001));
    EXPECT_EQ(testserver::PartyMemberStatsFields({1, 2, 3, 4, 5}).Bytes(), Join({D(1), D(2), D(3), D(4), D(5)}));
}

// The world's own messages and the party's.
const std::vector<uint16_t> kParty = {SC_ENTER_WORLD, SC_CHARACTER_APPEAR, SC_MOUNT, SC_STORAGE_LIST,
                                      SC_PARTY_JOIN_RESULT, SC_PARTY_MEMBER_JOIN};

// A server that is not started, with the party's replies installed by hand and the test's messages kept
// with the session's; the world entered by one character with one walker.
class PartyServer : public ::testing::Test {
protected:
    // Messages the party sends by itself, without a request, go through this callback into the
    // same session that the replies write to, so one list holds both in the order they were sent.
    void SetUp() override {
        testserver::InstallGameReplies(m_server);
        m_party = &m_server.GetWorld().Party();
        m_party->SendThrough([this](uint16_t type, const Fields& fields) { m_session.Send(type, fields); });
    }
    // The options are changed before the entry, because the entry acts on them. A failed assertion
    // here ends only this helper and not the test that called it.
    void Enter(bool enabled = true) {
        m_server.GetWorld().Change([&](testserver::WorldOptions& o) {
            o.enabled = enabled;
            o.walkers = 1;
        });
        ASSERT_TRUE(m_server.GetWorld().ZoneReady());
        worldplay::EnterAndLoad(m_server.GetWorld(), m_session);
    }
    // What was sent since the last look.
    std::vector<Sent> Since() {
        // Copies what lies behind the mark and moves the mark to the end, so each message is
        // returned once. The mark is a position in the session's list: a test that clears that
        // list must not call this afterwards, or the mark would lie past the end.
        std::vector<Sent> out(m_session.sent.begin() + long(m_seen), m_session.sent.end());
        m_seen = m_session.sent.size();
        return out;
    }

    testserver::TestServer m_server;
    testserver::WorldParty* m_party = nullptr;
    RecordingSession m_session;
    size_t m_seen = 0;
};

TEST_F(PartyServer, AfterTheMapIsLoadedTheOwnCharacterRidesAndItsStorageIsListed) {
    testserver::PartyOptions options = testserver::PartyOptions::Default();
    // Both defaults are off, so the mount and the list seen below come from the two options set
    // here.
    EXPECT_EQ(options.entryMount, 0);
    EXPECT_FALSE(options.sendStorage);
    options.entryMount = testserver::kHorse;
    options.sendStorage = true;
    m_party->SetOptions(options);
    Enter();
    const std::vector<Sent> sent = m_session.Among(kParty);
    ASSERT_EQ(worldplay::TypesOf(sent),
              (std::vector<uint16_t>{SC_ENTER_WORLD, SC_CHARACTER_APPEAR, SC_MOUNT, SC_STORAGE_LIST}));
    EXPECT_EQ(sent[2].fields, testserver::MountFields(1000, testserver::kHorse, options.mountSpeed).Bytes());
    EXPECT_EQ(sent[3].fields, testserver::StorageListFields(options.storage, options.storageGold).Bytes());
    EXPECT_EQ(options.storage.size(), 3u);
    EXPECT_EQ(m_party->OwnMount(), testserver::kHorse);
    EXPECT_EQ(m_party->Counts().mounts, 1);
    EXPECT_EQ(m_party->Counts().storageLists, 1);
}

TEST_F(PartyServer, ByDefaultTheEntryHasNeitherAndTheWorldOffSendsNothing) {
    Enter();
    EXPECT_EQ(worldplay::TypesOf(m_session.Among(kParty)), (std::vector<uint16_t>{SC_ENTER_WORLD, SC_CHARACTER_APPEAR}));
    EXPECT_EQ(m_party->OwnMount(), 0);

    testserver::PartyOptions options = testserver::PartyOptions::Default();
    options.entryMount = testserver::kHorse;
    options.sendStorage = true;
    // Both options are on for this entry, so the silence that follows comes from the world being
    // off and not from the defaults.
    m_party->SetOptions(options);
    m_session.sent.clear();
    Enter(false);
    EXPECT_TRUE(m_session.sent.empty());
    EXPECT_FALSE(m_party->Mount(1, 30));
    EXPECT_FALSE(m_party->JoinWalkersParty(testserver::kFirstWalkerId));
    EXPECT_TRUE(m_session.sent.empty());
}

TEST_F(PartyServer, AStorageOpenRequestIsAnsweredWithTheList) {
    Enter();
    // Drops the messages of the entry, so that the next look holds the answer alone.
    Since();
    testserver::Request open;
    open.type = CS_STORAGE_OPEN;
    open.size = 4;
    m_server.GetReply(GAME, CS_STORAGE_OPEN)(m_session, open);
    const testserver::PartyOptions options = testserver::PartyOptions::Default();
    EXPECT_EQ(Since(), (std::vector<Sent>{{SC_STORAGE_LIST,
                                           testserver::StorageListFields(options.storage, options.storageGold).Bytes()}}));
    ASSERT_TRUE(m_party->SendStorageList());
    EXPECT_EQ(Since().size(), 1u);
    // The answered request and the direct call each count as one list sent.
    EXPECT_EQ(m_party->Counts().storageLists, 2);
    Enter(false);
    m_server.GetReply(GAME, CS_STORAGE_OPEN)(m_session, open);
    EXPECT_FALSE(m_party->SendStorageList());
    EXPECT_TRUE(Since().empty());
}

// Items move between the storage and the own inventory, each way once; what is not there, is worn or is
// cut short is refused with nothing sent, and so is everything while the world is off.
TEST_F(PartyServer, AStoredItemIsTakenOutIntoTheInventoryAndACarriedOneIsStored) {
    Enter();
    Since();
    // Calls the installed reply directly and returns what it sent. Whatever was sent before must
    // have been looked at already, or it would be mixed into the answer.
    auto ask = [&](uint16_t type, const Fields& fields) {
        m_server.GetReply(GAME, type)(m_session, worldplay::RequestOf(type, fields.Bytes()));
        return Since();
    };
    const uint16_t sword = testserver::items::kSword, helmet = testserver::items::kHelmet;
    // The first stored item, the sword of uid 201.
    EXPECT_EQ(ask(CS_STORAGE_125, Fields().Dword(201)),
              (std::vector<Sent>{{SC_STORAGE_ITEM_REMOVE, D(201)},
                                 {SC_ITEM_ADD, Join({D(201), D(sword), B({testserver::kWeaponPlace, 0, 0, 0})})}}));
    EXPECT_NE(m_server.GetWorld().Own().Find(201), nullptr);
    // The carried helmet (103) in; the worn jacket (102) and a uid nobody carries stay where they are.
    EXPECT_EQ(ask(CS_STORAGE_124, Fields().Dword(103)),
              (std::vector<Sent>{{SC_ITEM_REMOVE, D(103)}, {SC_STORAGE_ITEM_ADD, Join({W(helmet), D(103), B({1})})}}));
    EXPECT_EQ(m_server.GetWorld().Own().Find(103), nullptr);
    const std::vector<testserver::StorageEntry> stored = m_party->Storage();
    ASSERT_EQ(stored.size(), 3u);
    // Uid 201 left from the front, so 202 moved up, and the helmet was appended at the end: three
    // entries again.
    EXPECT_EQ(stored[0].item, 202u);
    EXPECT_EQ(stored[2].item, 103u);
    // In turn: a uid already taken out, a request with no fields, the worn jacket, a uid nobody
    // carries, and two bytes where a uid needs four.
    for (const auto& [type, fields] : std::vector<std::pair<uint16_t, Fields>>{
             {CS_STORAGE_125, Fields().Dword(201)}, {CS_STORAGE_125, Fields()}, {CS_STORAGE_124, Fields().Dword(102)},
             {CS_STORAGE_124, Fields().Dword(4242)}, {CS_STORAGE_124, Fields().Word(1)}})
        EXPECT_TRUE(ask(type, fields).empty()) << type;
    // The list shows the storage as it is now; a new entry starts from the options' storage again.
    m_server.GetReply(GAME, CS_STORAGE_OPEN)(m_session, worldplay::RequestOf(CS_STORAGE_OPEN, {}));
    EXPECT_EQ(Since(), (std::vector<Sent>{{SC_STORAGE_LIST, testserver::StorageListFields(stored, 5000).Bytes()}}));
    Enter(false);
    // 202 is still stored at this point, so only the world being off can refuse it.
    EXPECT_TRUE(ask(CS_STORAGE_125, Fields().Dword(202)).empty());
    Enter();
    EXPECT_EQ(m_party->Storage().size(), testserver::PartyOptions::Default().storage.size());
}

TEST_F(PartyServer, TheOwnCharacterGetsOffAndOnAtATestsWord) {
    Enter();
    Since();
    // Getting off is a mount of 0, and it is sent as a message like any other.
    ASSERT_TRUE(m_party->Mount(0, 30));
    ASSERT_TRUE(m_party->Mount(3, 60));
    EXPECT_EQ(Since(), (std::vector<Sent>{{SC_MOUNT, testserver::MountFields(1000, 0, 30).Bytes()},
                                          {SC_MOUNT, testserver::MountFields(1000, 3, 60).Bytes()}}));
    EXPECT_EQ(m_party->OwnMount(), 3);
    ASSERT_TRUE(m_party->AddStorageItem({5, 4001, 2}));
    ASSERT_TRUE(m_party->RemoveStorageItem(1001));
    EXPECT_EQ(Since(), (std::vector<Sent>{{SC_STORAGE_ITEM_ADD, Join({W(5), D(4001), B({2})})},
                                          {SC_STORAGE_ITEM_REMOVE, D(1001)}}));
}

TEST_F(PartyServer, TheOwnCharacterJoinsAWalkersPartyHearsItsValuesAndLeaves) {
    Enter();
    Since();
    const std::vector<testserver::Walker> walkers = m_server.GetWorld().Walkers();
    ASSERT_EQ(walkers.size(), 1u);
    const testserver::Walker& walker = walkers[0];
    // There is only one walker, so the next id belongs to nobody and the join is refused.
    EXPECT_FALSE(m_party->JoinWalkersParty(walker.id + 1));
    ASSERT_TRUE(m_party->JoinWalkersParty(walker.id));
    const std::vector<Sent> joined = Since();
    ASSERT_EQ(joined.size(), 3u);
    // The result comes first, then one message for each member in the order of the member list:
    // the walker, then the own character.
    EXPECT_EQ(joined[0], (Sent{SC_PARTY_JOIN_RESULT, B({testserver::kPartyJoined})}));
    const std::vector<testserver::PartyMember> members = m_party->Members();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].id, walker.id);
    EXPECT_EQ(members[0].name, walker.name);
    EXPECT_EQ(members[1].id, 1000u);
    EXPECT_EQ(members[1].name, "Aldric");
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(joined[1 + i], (Sent{SC_PARTY_MEMBER_JOIN, testserver::PartyMemberJoinFields(members[i]).Bytes()}));
    EXPECT_FALSE(m_party->JoinWalkersParty(walker.id)) << "already in a party";

    ASSERT_TRUE(m_party->SendMemberStats(walker.id, {9, 8, 7, 6}));
    // Values for an id outside the party are refused, and the look below finds only the walker's
    // message.
    EXPECT_FALSE(m_party->SendMemberStats(4242, {9, 8, 7, 6}));
    EXPECT_EQ(Since(), (std::vector<Sent>{{SC_PARTY_MEMBER_STATS, Join({D(walker.id), D(9), D(8), D(7), D(6)})}}));

    ASSERT_TRUE(m_party->Leave(walker.id));
    EXPECT_FALSE(m_party->Leave(walker.id));
    ASSERT_TRUE(m_party->Leave(1000));
    EXPECT_EQ(Since(), (std::vector<Sent>{{SC_PARTY_MEMBER_LEAVE, D(walker.id)}, {SC_PARTY_MEMBER_LEAVE, D(1000)}}));
    EXPECT_TRUE(m_party->Members().empty());
    // Joins are counted by member: the one successful call so far brought in two, and each of them
    // left once.
    EXPECT_EQ(m_party->Counts().joins, 2);
    EXPECT_EQ(m_party->Counts().leaves, 2);
    // A new entry starts out of any party, and the party can be joined again.
    ASSERT_TRUE(m_party->JoinWalkersParty(walker.id));
    // The entry is made by hand in its two steps, entering and then loading the map, with the
    // options left as they are.
    m_server.GetWorld().OnEnterGame(m_session);
    m_server.GetWorld().OnMapLoaded(m_session, std::chrono::steady_clock::now());
    EXPECT_TRUE(m_party->Members().empty());
}

}  // namespace
