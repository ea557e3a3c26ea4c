// The real client program in the test server's town lights the world by the world clock: told noon at
// the entry and midnight later, the screen captured at each shows the ground and the sky darker at
// midnight.
#include <gtest/gtest.h>

#include <map>

#include "Captures.h"
#include "World.h"
#include "WorldChat.h"
#include "WorldParty.h"
#include "WorldPlayFixture.h"
#include "WorldTown.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using testserver::GAME;
using worldplay::kEnterTown;
using worldplay::Shot;

// The mean brightness (the three colours' mean) of the rows from top to bottom.
double Brightness(const Shot& s, int top, int bottom) {
    double sum = 0;
    size_t n = 0;
    for (int y = std::max(0, top); y < std::min(s.height, bottom); ++y)
        for (int x = 0; x < s.width; ++x, ++n)
            for (int shift : {0, 8, 16}) sum += (s.At(x, y) >> shift & 0xFF) / 3.0;
    return n ? sum / double(n) : 0;
}

class SkyProgramTest : public worldplay::WorldPlayTest {
protected:
    // Nobody walks into one capture and not the other.
    void ChangeWorld(testserver::WorldOptions& o) override { o.walkers = 0; }
    // No window over the world; noon at the entry.
    void AfterStart() override {
        testserver::WorldParty& parties = m_server.GetWorld().Party();
        testserver::PartyOptions party = parties.Options();
        party.sendStorage = false;
        parties.SetOptions(party);
        m_server.GetWorld().Town().Change([](testserver::TownOptions& o) {
            o.hour = 12;
            o.minute = 0;
        });
    }
};

}  // namespace

TEST_F(SkyProgramTest, TheGroundAndTheSkyAreDarkerAtMidnightThanAtNoon) {
    // A capture at noon; told by the server's whisper that the clock says midnight, another.
    const std::string night = "midnight";
    Run(kEnterTown + "sleep 1500\nkey SCAN41\nwait line CHAT_LINES Tobin: " + night + "\nsleep 500\nkey SCAN41\n");
    const std::string folder = m_client.Root() + "/Capture";
    const auto ended = [this] { return Ended(); };
    ASSERT_FALSE(worldplay::WaitShots(folder, 1, ended).empty()) << m_client.Log();
    // The clock first, then the whisper: the messages are handled in their order.
    m_server.Queue(GAME, SC_OP_64, testserver::ClockFields(0, 0, 1000));
    m_server.Queue(GAME, SC_WHISPER, testserver::WhisperFields("Tobin", night));
    const std::map<std::string, Shot> shots = worldplay::WaitShots(folder, 2, ended);
    ASSERT_EQ(shots.size(), 2u) << m_client.Log();
    const Shot& noon = shots.begin()->second;
    const Shot& midnight = std::next(shots.begin())->second;
    ASSERT_EQ(noon.width, midnight.width);
    ASSERT_EQ(noon.height, midnight.height);

    // The sky in the top quarter, over the menu bar; the ground in the middle band, where the own
    // character stands and the windows leave it open.
    const int h = noon.height;
    const double skyNoon = Brightness(noon, 30, h / 4), skyNight = Brightness(midnight, 30, h / 4);
    const double groundNoon = Brightness(noon, h * 2 / 5, h * 3 / 5), groundNight = Brightness(midnight, h * 2 / 5, h * 3 / 5);
    EXPECT_GT(skyNoon - skyNight, 10.0) << skyNoon << " " << skyNight;
    EXPECT_GT(groundNoon - groundNight, 10.0) << groundNoon << " " << groundNight;

    const std::string log = m_client.Log();
    EXPECT_TRUE(support::LogTexts(log, "GameClient\\Src\\game\\GameProcessPacket").empty()) << log;
    ExpectRunsAndClosesCleanly();
}
