// The real client program in the test server's town with its windows on: the NPCs the zone places get
// their links (the World holds every one of them), the NPC list, castle, tax and party board windows open,
// the own weight, guild and PK mode reach the character windows, and a walker's party invitation answered
// Yes sends the join request with the inviter's id.
#include <gtest/gtest.h>

#include "World.h"
#include "WorldTown.h"
#include "net/GameProtocol.h"
#include "support/ClientRun.h"
#include "support/ErrLog.h"
#include "support/Servers.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using support::RequestBytes;
using support::WireDword;
using testserver::GAME;

const std::string kEnterTown = support::kLogInToSelection +
                               "click BTN_CHARACTER1\n"
                               "wait text TXT_CHARSELINFO_NAME Aldric\n"
                               "click BTN_CHARSELECT\n"
                               "wait mode [GAME_MODE]\n"
                               "wait text TXT_MAPNAME Vorlane\n";

class TownProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.GetWorld().Change([](testserver::WorldOptions& o) {
            o.enabled = true;
            o.walkers = 1;
            o.comeAndGo = 0;
            o.stepMs = 60000;  // the neighbour stands still
        });
        m_address = support::StartOnClientPorts(m_server);
        ASSERT_FALSE(m_address.empty());
        // The town comes with the server's replies.
        m_town = testserver::TownOf(m_server);
        ASSERT_NE(m_town, nullptr);
        m_town->Change([](testserver::TownOptions& o) { o.windows = true; });
    }
    void TearDown() override {
        const std::string out = m_client.Output();
        EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
        EXPECT_EQ(out.find("runtime error:"), std::string::npos) << out;
    }
    void Run(const std::string& guiScript) { ASSERT_TRUE(m_client.Start(m_address, guiScript)); }
    bool Ended() { return m_client.WaitExit(0ms); }
    // The next game request of that type, the others taken on the way; false once the client has ended.
    bool Next(uint16_t type, testserver::Request* found, std::chrono::milliseconds wait = 120s) {
        bool seen = false;
        support::WaitFor(
            [&] {
                testserver::Request r;
                while (m_server.WaitRequest(GAME, &r, 0))
                    if (r.type == type) {
                        *found = r;
                        return seen = true;
                    }
                return Ended();
            },
            wait);
        return seen;
    }
    void ExpectRunsAndClosesCleanly() {
        EXPECT_FALSE(Ended()) << "the client ended by itself\n" << m_client.Log();
        ASSERT_TRUE(m_client.Terminate());
        EXPECT_EQ(m_client.ExitCode(), 0);
        const std::string log = m_client.Log();
        for (const char* text : {"0", "m_pWorld", "g_pGUI", "Link Failed", "Not Found The ItemInfo", "Not Found The Character"})
            EXPECT_EQ(support::CountLogText(log, text), 0) << text << "\n" << log;
        for (const char* source : {"GameClient\\Src\\game\\GamePacketNpc", "GameClient\\Src\\game\\GamePacketPartyBoard",
                                   "GameClient\\Src\\game\\GamePacketOwnState", "GameClient\\Src\\game\\GamePacketGuild"})
            EXPECT_TRUE(support::LogTexts(log, source).empty()) << source << "\n" << log;
    }

    std::string m_address;
    testserver::TestServer m_server;
    std::shared_ptr<testserver::Town> m_town;
    support::ClientRun m_client;
};

TEST_F(TownProgramTest, TheTownsNpcsWindowsAndOwnValuesReachTheGame) {
    Run(kEnterTown);
    // The last window of the town's first messages: everything before it has been handled.
    ASSERT_TRUE(m_client.WaitTrace("show DLG_PARTYBOARD", 120s)) << m_client.Trace() << m_client.Log();
    for (const char* line : {"show DLG_NPCLIST", "show DLG_CASTLELIST", "show DLG_TEX", "text TXT_TEX_CURRENT 10 %",
                             "text TXT_TEX_NEXT 10 %", "text TXT_INVEN_MG 45%", "text TXT_CINFO_GUILD Wardens",
                             "chat 0 - Can not PK"})
        EXPECT_TRUE(m_client.WaitTrace(line)) << line << "\n" << m_client.Trace();
    // Every NPC of the town's zone is in the client's World and takes its links.
    const std::string log = m_client.Log();
    for (const char* line : {"NPC Link 1, 5, 0", "NPC Link 2, 0, 2", "NPC Link 3, 0, 0"})
        EXPECT_EQ(support::CountLogText(log, line), 1) << line << "\n" << log;
    ExpectRunsAndClosesCleanly();
}

TEST_F(TownProgramTest, APartyInvitationAnsweredYesAsksToJoinTheInviter) {
    Run(kEnterTown + "answer PARTYINVIT YES\n");
    const testserver::Walker maren = [&] {
        std::vector<testserver::Walker> walkers;
        support::WaitFor([&] { return !(walkers = m_server.GetWorld().Walkers()).empty() || Ended(); }, 120s);
        return walkers.empty() ? testserver::Walker() : walkers.front();
    }();
    ASSERT_NE(maren.id, 0u) << m_client.Log();
    EXPECT_TRUE(m_client.WaitTrace("box PARTYINVIT 2 " + maren.name + "You are invited to join the party \\n Agree?", 120s))
        << m_client.Trace();
    testserver::Request join;
    ASSERT_TRUE(Next(CS_PARTY_JOIN, &join)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(join.size, 8);
    EXPECT_EQ(RequestBytes(join), WireDword(maren.id));
    EXPECT_EQ(m_town->Invitations(), 1);
    ExpectRunsAndClosesCleanly();
}

}  // namespace
