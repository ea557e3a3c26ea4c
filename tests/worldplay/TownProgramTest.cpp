// The real client program in the test server's town with its windows on: the NPCs the zone places get
// their links (the World holds every one of them), the NPC list, castle, tax and party board windows open,
// the own weight, guild and PK mode reach the character windows, and a walker's party invitation answered
// Yes sends the join request with the inviter's id.
#include <gtest/gtest.h>

#include "World.h"
#include "WorldPlayFixture.h"
#include "WorldTown.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using testserver::GAME;
using worldplay::kEnterTown;

class TownProgramTest : public worldplay::WorldPlayTest {
protected:
    void ChangeWorld(testserver::WorldOptions& o) override {
        o.walkers = 1;
        o.comeAndGo = 0;
        o.stepMs = 60000;  // the neighbour stands still
    }
    // The town comes with the server's replies.
    void AfterStart() override {
        m_town = &m_server.GetWorld().Town();
        m_town->Change([](testserver::TownOptions& o) { o.windows = true; });
    }
    std::chrono::milliseconds RequestWait() const override { return 120s; }
    void ExpectLogAfterClosing() override {
        const std::string log = m_client.Log();
        for (const char* text : {"0", "m_pWorld", "g_pGUI", "Link Failed", "Not Found The ItemInfo", "Not Found The Character"})
            EXPECT_EQ(support::CountLogText(log, text), 0) << text << "\n" << log;
        for (const char* source : {"GameClient\\Src\\game\\GameProcessPacket"})
            EXPECT_TRUE(support::LogTexts(log, source).empty()) << source << "\n" << log;
    }

    testserver::WorldTown* m_town = nullptr;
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
    EXPECT_EQ(support::RequestBytes(join), support::WireDword(maren.id));
    EXPECT_EQ(m_town->Invitations(), 1);
    ExpectRunsAndClosesCleanly();
}

}  // namespace
