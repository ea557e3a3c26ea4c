// The real client program in the test server's town closes its windows by clicks on their close buttons,
// each click a press and a release that one frame takes together (an ordinary click at a few frames a
// second): every window goes, and none of the clicks reaches the ground under the button, so the own
// character stays on its cell until the chat line that ends the script.
#include <gtest/gtest.h>

#include <set>

#include "Conversation.h"
#include "World.h"
#include "WorldParty.h"
#include "WorldPlayFixture.h"
#include "WorldTown.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using worldplay::kEnterTown;

// The open south road: ground all round, so that a click that went through a window would walk.
constexpr int kOpenX = 250, kOpenY = 184;

const std::string kDone = "windows closed";

// The script's lines that open a window (by the player's button, or none when the server opens it),
// then close it by its close button and wait until it has gone. The server's windows lie over each
// other: the one shown last is closed first.
struct Window {
    const char* dialog;
    const char* opener;  // "" the server opens it
    const char* close;
};
const Window kWindows[] = {
    {"DLG_PARTYBOARD", "", "BTN_PARTYBOARD_CLOSE"},
    {"DLG_TEX", "", "BTN_TEX_CLOSE"},
    {"DLG_CASTLELIST", "", "BTN_CASTLELIST_CLOSE"},
    {"DLG_NPCLIST", "", "BTN_NPCLIST_CLOSE"},
    {"DLG_STORAGE", "", "BTN_STORAGE_CLOSE"},
    {"DLG_CINFO", "BTN_MENU_CHAR", "BTN_CINFO_CLOSE"},
    {"DLG_INVEN", "BTN_MENU_INVEN", "BTN_INVEN_CLOSE"},
    {"DLG_SKILL", "BTN_MENU_SKILL", "BTN_SKILL_CLOSE"},
    {"DLG_PARTY", "BTN_MENU_PARTY", "BTN_PARTY_CLOSE"},
    {"DLG_FRIEND", "BTN_MENU_FRIEND", "BTN_FRIEND_CLOSE"},
    {"DLG_GUILD", "BTN_MENU_GUILD", "BTN_GUILD_MEMBERS"},  // stays, under the member list
    {"DLG_GUILDMEMBERLIST", "", "BTN_GUILDMEMBERLIST_CLOSE"},
    {"DLG_GUILD", "", "BTN_GUILD_CLOSE"},
    {"DLG_EXIT", "BTN_MENU", "BTN_EXIT_OPTIONS"},  // goes, and the options come in its place
    {"DLG_OPTION", "", "BTN_OPTION_CLOSE"},
    {"DLG_EXIT", "BTN_MENU", "BTN_EXIT_BACK"},
};

class WindowsProgramTest : public worldplay::WorldPlayTest {
protected:
    // A character that can walk, so that a click on the ground would be seen.
    void BeforeStart() override { m_server.GetConversation().SetOwnSpeed(testserver::kWalkingSpeed); }
    void ChangeWorld(testserver::WorldOptions& o) override {
        o.startX = kOpenX;
        o.startY = kOpenY;
    }
    // The town's windows and the storage window, without the party invitation's box.
    void AfterStart() override {
        m_server.GetWorld().Town().Change([](testserver::TownOptions& o) {
            o.windows = true;
            o.invite = false;
        });
        testserver::WorldParty& parties = m_server.GetWorld().Party();
        testserver::PartyOptions party = parties.Options();
        party.sendStorage = true;
        parties.SetOptions(party);
    }
    std::chrono::milliseconds RequestWait() const override { return 150s; }
    void ExpectLogAfterClosing() override {
        const std::string log = m_client.Log();
        for (const char* source : {"GameClient\\Src\\game\\Game", "GameClient\\Src\\game\\GameProcessPacket"})
            EXPECT_TRUE(support::LogTexts(log, source).empty()) << source << "\n" << log;
    }
};

TEST_F(WindowsProgramTest, EveryWindowClosedByAClickInOneFrameGoesAndTheCharacterStays) {
    std::string script = kEnterTown + "wait visible DLG_PARTYBOARD\nwait visible DLG_STORAGE\n";
    for (const Window& w : kWindows) {
        if (*w.opener) script += std::string("click ") + w.opener + "\n";
        script += std::string("wait visible ") + w.dialog + "\nclick " + w.close + "\n";
    }
    // Long enough for a walk that a click had started to be reported, then the line that ends it all.
    script += "wait hidden DLG_EXIT\nsleep 2500\nclick EDT_CHAT_INPUT\nwait focus EDT_CHAT_INPUT\ntype " + kDone +
              "\nkey ENTER\n";
    Run(script);

    testserver::Request done;
    ASSERT_TRUE(Next(CS_CHAT, &done, [](const testserver::Request& r) {
        return support::RequestBytes(r) == support::WireString(kDone);
    })) << m_client.Trace() << m_client.Log();
    // Every window went, by its own click.
    const std::string trace = m_client.Trace();
    std::set<std::string> closed;
    for (const Window& w : kWindows)
        if (std::string(w.close) != "BTN_GUILD_MEMBERS") closed.insert(w.dialog);
    for (const std::string& dialog : closed)
        EXPECT_NE(trace.find("hide " + dialog + "\n"), std::string::npos) << dialog << "\n" << trace;
    // The position reports before the line name the start cell only: no click walked.
    int reports = 0;
    for (const testserver::Request& r : m_seen) {
        if (r.type != testserver::kMoveReport) continue;
        ++reports;
        EXPECT_EQ(support::RequestBytes(r), support::WireDword(kOpenX) + support::WireDword(kOpenY) + std::string(1, '\0'))
            << "report " << reports;
    }
    EXPECT_LE(reports, 1);
    EXPECT_EQ(m_server.GetWorld().Reports().size(), size_t(reports));
    ExpectRunsAndClosesCleanly();
}

}  // namespace
