// The real client program in the test server's town with its items and chat: the welcome, the notice,
// a channel line and a neighbour's greeting reach their tabs in their colours, a whisper shows its
// sender; the own inventory arrives with the map, and a click on an item lying beside the character
// picks it up, so that the server moves it off the ground into the inventory the GUI shows; an item of
// the inventory is worn with the second button and taken off again.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Items.h"
#include "World.h"
#include "WorldChat.h"
#include "WorldItems.h"
#include "WorldPlayFixture.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using support::RequestBytes;
using support::WireDword;
using testserver::GAME;
using worldplay::kEnterTown;

// An open stretch of the town's south road: nothing but ground for forty cells around.
constexpr int kOpenX = 250, kOpenY = 184;

class ItemsProgramTest : public worldplay::WorldPlayTest {
protected:
    void ChangeWorld(testserver::WorldOptions& o) override {
        o.walkers = 1;
        o.comeAndGo = 0;
        o.stepMs = 60000;  // the neighbour stands still
        o.startX = kOpenX;
        o.startY = kOpenY;
    }
    void AfterStart() override {
        m_items = &m_server.GetWorld().Items();
    }
    std::chrono::milliseconds RequestWait() const override { return 120s; }

    // The chat line in the trace with its colour right behind it (the two are written one after the other).
    bool WaitChat(const std::string& line, const char* colour) {
        return m_client.WaitTrace(line + "\nchatcolour " + colour);
    }
    void ExpectLogAfterClosing() override {
        const std::string log = m_client.Log();
        for (const char* text : {"0", "m_pWorld", "pCharacter", "g_pGUI"})
            EXPECT_EQ(support::CountLogText(log, text), 0) << text << "\n" << log;
        EXPECT_TRUE(support::LogTexts(log, "GameClient\\Src\\game\\GameProcessPacket").empty()) << log;
    }

    testserver::WorldItems* m_items = nullptr;
};

TEST_F(ItemsProgramTest, TheWelcomeTheNoticesAndANeighboursChatReachTheirTabsInTheirColours) {
    Run(kEnterTown);
    EXPECT_TRUE(WaitChat("chat 0 - Welcome to the world of new Vorlane", "ffffff00")) << m_client.Trace();
    EXPECT_TRUE(WaitChat("chat 0 - " + testserver::kNoticeLine, "ff00ff00")) << m_client.Trace();
    EXPECT_TRUE(WaitChat("chat 3 " + testserver::kChannelName + " " + testserver::kChannelLine, "ff00fff0"))
        << m_client.Trace();
    // The neighbour is shown before it speaks: its line carries its name.
    EXPECT_TRUE(WaitChat("chat 0 Maren " + testserver::kGreeting, "ffe0e0e0")) << m_client.Trace() << m_client.Log();
    // A person's whisper, then one from the notices' sender (공지).
    m_server.Queue(GAME, SC_WHISPER, testserver::WhisperFields("Tobin", "meet me at the well"));
    m_server.Queue(GAME, SC_WHISPER, testserver::WhisperFields("\xb0\xf8\xc1\xf6", "Maintenance at noon"));
    EXPECT_TRUE(WaitChat("chat 0 Tobin meet me at the well", "ffffa60c")) << m_client.Trace();
    EXPECT_TRUE(WaitChat("chat 0 \xea\xb3\xb5\xec\xa7\x80 Maintenance at noon", "ff00c0ff")) << m_client.Trace();
    // Only one welcome in this scene.
    m_server.Queue(GAME, SC_WELCOME);
    m_server.Queue(GAME, SC_CHAT, testserver::ChatFields(testserver::kFirstWalkerId, "and again"));
    EXPECT_TRUE(WaitChat("chat 0 Maren and again", "ffe0e0e0")) << m_client.Trace();
    const std::string trace = m_client.Trace();
    size_t welcomes = 0;
    for (size_t at = trace.find("Welcome to the world"); at != std::string::npos; at = trace.find("Welcome to the world", at + 1))
        ++welcomes;
    EXPECT_EQ(welcomes, 1u);
    ExpectRunsAndClosesCleanly();
}

TEST_F(ItemsProgramTest, AnItemBesideTheCharacterIsPickedUpIntoTheInventory) {
    // Items on every cell around the start but the start itself, so that a click just in front of the
    // character lands on one whichever way the camera looks.
    testserver::ItemOptions options = testserver::ItemOptions::Default();
    options.ground.clear();
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            if (dx || dy) options.ground.push_back({dx, dy, testserver::items::kShield});
    m_items->SetOptions(options);
    // The first click may walk when the cursor has not rested on the item yet; a later one picks it up.
    std::string clicks;
    for (int i = 0; i < 30; ++i) clicks += "clickat 400 330\nsleep 700\n";
    // No window opens over the world as the map comes, so the clicks reach it.
    Run(kEnterTown + clicks);
    // The own inventory came with the map.
    EXPECT_TRUE(m_client.WaitTrace("inventory add 101 1001 1 0 0 0", 120s)) << m_client.Trace();
    EXPECT_TRUE(m_client.WaitTrace("inventory add 102 2001 3 0 0 0")) << m_client.Trace();
    testserver::Request pickup;
    ASSERT_TRUE(Next(CS_PICKUP_ITEM, &pickup)) << m_client.Trace() << m_client.Log();
    ASSERT_EQ(pickup.size, 8);
    testserver::FieldReader read(pickup.fields);
    const uint32_t id = read.Dword();
    EXPECT_EQ(RequestBytes(pickup), WireDword(id));
    EXPECT_GE(id, testserver::kFirstGroundItemId);
    EXPECT_LT(id, testserver::kFirstGroundItemId + options.ground.size());
    // The server took it off the ground into the inventory, and the GUI holds it.
    ASSERT_TRUE(support::WaitFor([&] { return m_items->Counts().pickups >= 1; }, 30s));
    const std::vector<testserver::GroundItemSpot> ground = m_items->Ground();
    EXPECT_TRUE(std::none_of(ground.begin(), ground.end(), [&](const auto& s) { return s.id == id; }));
    std::ostringstream added;
    added << "inventory add " << testserver::kFirstPickedUid << " " << testserver::items::kShield << " "
          << int(testserver::kShieldPlace) << " 0 0 0";
    EXPECT_TRUE(m_client.WaitTrace(added.str())) << m_client.Trace();
    ExpectRunsAndClosesCleanly();
}

TEST_F(ItemsProgramTest, AnItemOfTheInventoryIsWornWithTheSecondButtonAndTakenOffAgain) {
    Run(kEnterTown +
        "key I\n"
        "wait visible GRID_INVEN\n"
        "wait line GRID_INVEN 1001\n"
        "rightcell GRID_INVEN 0\n"
        "wait line GRID_EQUIP 1001\n"
        "rightcell GRID_EQUIP 0\n");
    // The sword (uid 101) to its place, the first; the server answers, and the equipment shows it.
    testserver::Request wear;
    ASSERT_TRUE(Next(CS_OP_46, &wear)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(wear.size, 9);
    EXPECT_EQ(RequestBytes(wear), WireDword(101) + std::string(1, '\1'));
    EXPECT_TRUE(m_client.WaitTrace("lines GRID_EQUIP 1001||2001")) << m_client.Trace();
    // Each worn item shown by its name from the installed catalogue.
    EXPECT_TRUE(m_client.WaitTrace("shown GRID_EQUIP Short Sword||Leather Jacket")) << m_client.Trace();
    // Taken off by its place: back among the carried items.
    testserver::Request off;
    ASSERT_TRUE(Next(CS_OP_111, &off)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(off.size, 9);
    EXPECT_EQ(RequestBytes(off), WireDword(101) + std::string(1, '\1'));
    EXPECT_TRUE(support::WaitFor(
        [&] {
            const std::string trace = m_client.Trace();
            return trace.rfind("lines GRID_EQUIP ||2001") > trace.find("lines GRID_EQUIP 1001||2001") &&
                   trace.rfind("lines GRID_EQUIP ||2001") != std::string::npos;
        },
        60s))
        << m_client.Trace();
    ExpectRunsAndClosesCleanly();
}

}  // namespace
