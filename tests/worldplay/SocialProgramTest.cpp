// The real client program in the town with the world's social messages: rain, the friend list and the own
// pet's state come right after the town is reported loaded, the cash shop's list a moment later. The
// friend window, the pet window and the cash shop show them, later changes of the same kinds follow,
// every message is taken without a log line of its handler, and the client goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "World.h"
#include "WorldSocial.h"
#include "WorldPlayFixture.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using testserver::GAME;
using worldplay::kEnterTown;

// The handlers' sources: a line of theirs would tell of a creature missing or a value out of range.
const char* const kSocialSources[] = {"GameClient\\Src\\game\\GameProcessPacket"};

// The names from the first'th on, as the GUI's trace joins a list's lines.
std::string Joined(const std::vector<std::string>& names, size_t first) {
    std::string out;
    for (size_t i = first; i < names.size(); ++i) out += (i > first ? "|" : "") + names[i];
    return out;
}

class SocialProgramTest : public worldplay::WorldPlayTest {
protected:
    void ExpectNoSocialLogLines() {
        const std::string log = m_client.Log();
        for (const char* source : kSocialSources)
            EXPECT_TRUE(support::LogTexts(log, source).empty()) << source << "\n" << log;
        // The pet was there to be named: the summon made it first.
        EXPECT_EQ(log.find("Have No the Pet"), std::string::npos) << log;
        for (const char* list : {"Friend list", "Cash shop entries", "Cash shop items"})
            EXPECT_EQ(log.find(std::string(list) + " ends after"), std::string::npos) << log;
    }
};

TEST_F(SocialProgramTest, ThePetWindowAndTheCashShopShowWhatTheWorldSentAndTheClientGoesOn) {
    ASSERT_TRUE(m_client.Start(m_address, kEnterTown));
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    const testserver::Social social;
    const uint32_t own = m_server.GetWorld().Own().id;
    // The own pet summoned, its experience over the maximum of its information, the friends listed, and
    // the shop opened once both of its lists were read.
    EXPECT_TRUE(m_client.WaitTrace("text BTN_PET_USE Pet Off", 60s)) << m_client.Trace() << m_client.Log();
    EXPECT_TRUE(m_client.WaitTrace("text TXT_PET_EXP " + std::to_string(social.pet.laterExp) + "/" +
                                   std::to_string(social.pet.expMax)))
        << m_client.Trace();
    EXPECT_TRUE(m_client.WaitTrace("lines SSTR_FRIEND_LIST " + Joined(social.friends, 0))) << m_client.Trace();
    // The shop's list as the answer to the player's request would bring it: no control of the layout asks.
    m_server.Queue(GAME, SC_CASH_SHOP_LIST, testserver::CashShopListFields(social.cashEntries, social.cashItems));
    EXPECT_TRUE(m_client.WaitTrace("lines SSTR_CASH_ENTRIES 101|102|103")) << m_client.Trace();
    EXPECT_TRUE(m_client.WaitTrace("lines SSTR_CASH_ITEMS 5001 1 300|5002 2 450")) << m_client.Trace();
    // Each ware shows by its name from the installed catalogue, with its count and price.
    EXPECT_TRUE(m_client.WaitTrace("shown SSTR_CASH_ITEMS Festival Elixir, 300 cash|Lantern of Vorlane x2, 450 cash"))
        << m_client.Trace();
    EXPECT_TRUE(m_client.WaitTrace("show DLG_CASH")) << m_client.Trace();

    // Later messages of the same kinds are taken as well: the pet dismissed and renamed, a friend removed
    // (and then one added), a bought item's effect on the own character and the weather cleared.
    m_server.Queue(GAME, SC_PET_RENAME, testserver::Fields().Dword(own).String("Rex"));
    m_server.Queue(GAME, SC_PET_DISMISS, testserver::Fields().Dword(own));
    m_server.Queue(GAME, SC_FRIEND_REMOVE, testserver::Fields().String(social.friends[0]));
    m_server.Queue(GAME, SC_CASH_EFFECT, testserver::Fields().Dword(own).Word(5));
    m_server.Queue(GAME, SC_WEATHER, testserver::WeatherFields(testserver::kClear));
    EXPECT_TRUE(m_client.WaitTrace("text EDT_PET_NAME Rex")) << m_client.Trace();
    EXPECT_TRUE(m_client.WaitTrace("text BTN_PET_USE Pet On")) << m_client.Trace();
    EXPECT_TRUE(m_client.WaitTrace("lines SSTR_FRIEND_LIST " + Joined(social.friends, 1))) << m_client.Trace();
    // And a friend added, at the end of the list.
    m_server.Queue(GAME, SC_FRIEND_ADD, testserver::Fields().String("Bran"));
    EXPECT_TRUE(m_client.WaitTrace("lines SSTR_FRIEND_LIST " + Joined(social.friends, 1) + "|Bran")) << m_client.Trace();

    // A keep-alive after all that: the client's frames went on through those messages.
    ASSERT_TRUE(Next(CS_KEEP_ALIVE, nullptr, nullptr, 60s)) << m_client.Log();
    ExpectNoSocialLogLines();
    ExpectRunsAndClosesCleanly();
}

}  // namespace
