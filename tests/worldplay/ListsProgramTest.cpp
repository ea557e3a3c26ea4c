// The real client program in the town, sent the same list twice and then a shorter one: the party board,
// the castle list and the NPC list each show the last list sent, every entry once; the friend list, which
// adds to what the window holds, shows a name sent again only once.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "World.h"
#include "WorldSocial.h"
#include "WorldPlayFixture.h"
#include "net/GameProtocol.h"

namespace {

using namespace std::chrono_literals;
using testserver::GAME;
using worldplay::kEnterTown;

testserver::Fields Board(const std::vector<std::string>& titles) {
    testserver::Fields f;
    f.Word(static_cast<uint16_t>(titles.size()));
    for (const std::string& t : titles) f.String(t).Dword(1).Dword(2).Dword(3).Dword(4).Dword(5);
    return f;
}

testserver::Fields Castles(const std::vector<uint32_t>& values) {
    testserver::Fields f;
    f.Word(static_cast<uint16_t>(values.size()));
    for (uint32_t v : values) f.Dword(v);
    return f;
}

testserver::Fields NpcList(const std::vector<uint32_t>& entries) {
    testserver::Fields f;
    f.Byte(static_cast<uint8_t>(entries.size()));
    for (uint32_t e : entries) f.Dword(e).Byte(1).Byte(2).Byte(3);
    return f;
}

// The lists the trace gave the control, in order (each "lines <control> a|b|c" line's part after the name).
std::vector<std::string> TracedLists(const std::string& trace, const std::string& control) {
    std::vector<std::string> out;
    std::istringstream lines(trace);
    const std::string prefix = "lines " + control + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

using ListsProgramTest = worldplay::WorldPlayTest;

}  // namespace

TEST_F(ListsProgramTest, TheSameListTwiceAndAShorterOneShowEachEntryOnce) {
    ASSERT_TRUE(m_client.Start(m_address, kEnterTown));
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    const testserver::Social social;
    const std::string friends = social.friends[0] + "|" + social.friends[1] + "|" + social.friends[2];
    ASSERT_TRUE(m_client.WaitTrace("lines SSTR_FRIEND_LIST " + friends, 60s)) << m_client.Trace();

    const std::vector<std::string> board = {"Wolves", "Caves", "Lake"};
    m_server.Queue(GAME, SC_PARTY_BOARD, Board(board));
    m_server.Queue(GAME, SC_PARTY_BOARD, Board(board));
    m_server.Queue(GAME, SC_PARTY_BOARD, Board({"Ruins"}));
    m_server.Queue(GAME, SC_CASTLE_LIST, Castles({70, 80, 90}));
    m_server.Queue(GAME, SC_CASTLE_LIST, Castles({50}));
    m_server.Queue(GAME, SC_NPC_LIST, NpcList({11, 12}));
    m_server.Queue(GAME, SC_NPC_LIST, NpcList({11, 12}));
    m_server.Queue(GAME, SC_NPC_LIST, NpcList({13}));
    // The friend list again, with one name more: the names held already are not shown twice.
    m_server.Queue(GAME, SC_FRIEND_LIST,
                   testserver::Fields().Byte(4).String(social.friends[0]).String(social.friends[1])
                       .String(social.friends[2]).String("Bran"));

    EXPECT_TRUE(m_client.WaitTrace("lines SSTR_PARTYBOARD_LIST Ruins 1 2 3 4 5")) << m_client.Trace();
    EXPECT_TRUE(m_client.WaitTrace("lines SSTR_CASTLE_LIST 0 50")) << m_client.Trace();
    EXPECT_TRUE(m_client.WaitTrace("lines SSTR_NPCLIST_LIST 13 1 2 3")) << m_client.Trace();
    EXPECT_TRUE(m_client.WaitTrace("lines SSTR_FRIEND_LIST " + friends + "|Bran")) << m_client.Trace();
    ASSERT_TRUE(Next(CS_KEEP_ALIVE, nullptr, nullptr, 60s)) << m_client.Log();

    const std::string trace = m_client.Trace();
    // The board never showed more than one board's entries, and it ends with the last one.
    const std::vector<std::string> boards = TracedLists(trace, "SSTR_PARTYBOARD_LIST");
    ASSERT_FALSE(boards.empty()) << trace;
    for (const std::string& shown : boards) EXPECT_LE(std::count(shown.begin(), shown.end(), '|'), 2) << shown;
    EXPECT_EQ(boards.back(), "Ruins 1 2 3 4 5");
    EXPECT_EQ(TracedLists(trace, "SSTR_CASTLE_LIST").back(), "0 50");
    EXPECT_EQ(TracedLists(trace, "SSTR_NPCLIST_LIST").back(), "13 1 2 3");
    EXPECT_EQ(TracedLists(trace, "SSTR_FRIEND_LIST").back(), friends + "|Bran");
    ExpectRunsAndClosesCleanly();
}
