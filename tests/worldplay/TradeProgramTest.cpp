// The real client program trading with a character of the test server's town and looking into its shop:
// the partner's request asks the player, the opened trade window names both sides and lists each side's
// items, the partner's submit asks again and the finish closes the window with its box; the shop-keeping
// walker's shop list opens the shop window with its items, its shop closing (not the one being looked at)
// leaves the window open, and its request while a trade window is open is refused with a cancel and a
// whisper.
#include <gtest/gtest.h>

#include "World.h"
#include "WorldPlayFixture.h"
#include "WorldTrade.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using testserver::GAME;
using worldplay::kEnterTown;

constexpr uint32_t kOwnId = 1000;  // the character of the first slot
constexpr uint32_t kMaren = testserver::kFirstWalkerId;
constexpr char kHandlerSource[] = "GameClient\\Src\\game\\GameProcessPacket";

class TradeProgramTest : public worldplay::WorldPlayTest {
protected:
    // One walker, who stays: the shop keeper and the partner.
    void ChangeWorld(testserver::WorldOptions& o) override {
        o.walkers = 1;
        o.comeAndGo = 0;
        o.startX = 250;
        o.startY = 184;
    }
    // Next for a request without fields.
    bool NextBare(uint16_t type) {
        testserver::Request r;
        if (!Next(type, &r)) return false;
        EXPECT_EQ(r.size, 4) << type;
        return true;
    }
    bool Traced(const std::string& line) { return m_client.WaitTrace(line, 90s); }
    // The trace's lines before that whole line (all of them when it is not there).
    std::string TraceBefore(const std::string& line) {
        const std::string trace = "\n" + m_client.Trace();
        return trace.substr(0, trace.find("\n" + line + "\n"));
    }
    // Every message reached a handler, and the trade and shop handlers found what they looked for.
    void ExpectEveryMessageHandled() {
        const std::string log = m_client.Log();
        EXPECT_EQ(support::CountLogText(log, "0"), 0) << log;
        EXPECT_TRUE(support::LogTexts(log, kHandlerSource).empty()) << log;
    }
};

TEST_F(TradeProgramTest, APartnersTradeAsksOpensTheWindowWithBothNamesAndTheFinishClosesIt) {
    Run(kEnterTown +
        "answer DEALREQUEST YES\n"
        "answer USERDEAL_REQUESTSUBMIT YES\n"
        "answer USERDEAL_FINISH OK\n");
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    testserver::TradePartner maren(m_server, kMaren, kOwnId);
    // Behind the walker's appearance on the same connection.
    maren.AskToTrade();
    ASSERT_TRUE(Traced("box DEALREQUEST 2 MarenApply a trade \\n Accept?")) << m_client.Trace() << m_client.Log();
    ASSERT_TRUE(Traced("boxclose DEALREQUEST")) << m_client.Trace();
    // The player's Yes goes to the server.
    ASSERT_TRUE(NextBare(CS_DEAL_ACCEPT)) << m_client.Log();

    maren.Open();
    ASSERT_TRUE(Traced("show DLG_DEAL")) << m_client.Trace() << m_client.Log();
    // The names set with the request, shown as the window comes into view.
    EXPECT_TRUE(Traced("text TXT_DEAL_NAME1 Aldric")) << m_client.Trace();
    EXPECT_TRUE(Traced("text TXT_DEAL_NAME2 Maren")) << m_client.Trace();
    // Each side's items in its own list of the window.
    maren.PutItem({1001, 1, 0, 0});
    maren.PutOwnItem({2101, 1, 0, 0});
    maren.PutItem({1101, 2, 3, 4});
    EXPECT_TRUE(Traced("lines SSTR_DEAL_OTHER 1001 1 0 0|1101 2 3 4")) << m_client.Trace();
    EXPECT_TRUE(Traced("lines SSTR_DEAL_MINE 2101 1 0 0")) << m_client.Trace();
    maren.Value81(500);
    maren.Submit();
    ASSERT_TRUE(Traced("box USERDEAL_REQUESTSUBMIT 2 Trade Submit")) << m_client.Trace();
    ASSERT_TRUE(Traced("boxclose USERDEAL_REQUESTSUBMIT")) << m_client.Trace();
    ASSERT_TRUE(NextBare(CS_DEAL_SUBMIT_YES)) << m_client.Log();

    maren.Finish();
    ASSERT_TRUE(Traced("hide DLG_DEAL")) << m_client.Trace();
    ASSERT_TRUE(Traced("box USERDEAL_FINISH 1 Trade finished")) << m_client.Trace();
    // The window was open until the finish and nothing else closed it.
    const std::string untilFinish = TraceBefore("hide DLG_DEAL");
    EXPECT_EQ(untilFinish.find("\nhide DLG_DEAL"), std::string::npos);
    EXPECT_NE(untilFinish.find("\nshow DLG_DEAL"), std::string::npos);
    ASSERT_TRUE(Traced("boxclose USERDEAL_FINISH")) << m_client.Trace();
    ExpectEveryMessageHandled();
    ExpectRunsAndClosesCleanly();
}

TEST_F(TradeProgramTest, TheShopKeepersListOpensItsWindowWhichItsClosingLeavesAndABusyPlayerRefusesATrade) {
    Run(kEnterTown);
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    testserver::SendShopList(m_server, {{1001, 2, 300, 1}, {2101, 1, 150, 0}});
    ASSERT_TRUE(Traced("show DLG_PERSONALSHOP")) << m_client.Trace() << m_client.Log();
    EXPECT_TRUE(Traced("lines SSTR_PSHOP_LIST 1001 2 300 1|2101 1 150 0")) << m_client.Trace();
    // The walker shuts its shop; the player never asked to look into it, so its window stays.
    testserver::SendShopState(m_server, kMaren, false);
    // A window of its own behind it, so that what came before has been handled.
    testserver::TradePartner(m_server, kMaren, kOwnId).Open();
    ASSERT_TRUE(Traced("show DLG_DEAL")) << m_client.Trace();
    EXPECT_EQ(TraceBefore("show DLG_DEAL").find("\nhide DLG_PERSONALSHOP"), std::string::npos) << m_client.Trace();
    // Busy in a trade: the walker's request is refused at once, the cancel first, then the whisper.
    testserver::TradePartner(m_server, kMaren, kOwnId).AskToTrade();
    ASSERT_TRUE(NextBare(CS_DEAL_CANCEL)) << m_client.Log();
    testserver::Request whisper;
    ASSERT_TRUE(Next(CS_WHISPER, &whisper)) << m_client.Log();
    EXPECT_EQ(support::RequestBytes(whisper),
              support::WireString("Maren") + support::WireString("The player is in another trade"));
    EXPECT_EQ(m_client.Trace().find("box DEALREQUEST"), std::string::npos) << m_client.Trace();
    // The walker's shop and name flag arrived behind its appearance: it was found.
    EXPECT_EQ(support::CountLogText(m_client.Log(), "!\"Not Found The Character\""), 0) << m_client.Log();
    ExpectEveryMessageHandled();
    ExpectRunsAndClosesCleanly();
}

}  // namespace
