// The real client program in the test server's town shows a creature under the mouse brighter, a
// monster with its name label over it, and once the mouse has gone the creature looks as before: the
// screen captured while and after the mouse rests on a wolf and then on an NPC shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "Captures.h"
#include "RecordingSession.h"
#include "World.h"
#include "WorldParty.h"
#include "WorldPlayFixture.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using worldplay::kEnterTown;
using worldplay::OnScreen;
using worldplay::ScreenPoint;
using worldplay::Shot;

// The town's start, a wolf that stands still a few cells east, and the zone's first NPC north-west of
// the start (the town's zone places it at 246, 246), near enough to be picked.
constexpr int kStartX = 250, kStartY = 240;
const Vector3 kOwn(kStartX + 0.5f, kStartY + 0.5f, 0.0f);
const Vector3 kNpc(246.5f, 246.5f, 0.8f);

// The mean difference of the three colours over the pixels around a point: from its left and right by
// half a width, from above it (where a label goes) to below it.
double Difference(const Shot& a, const Shot& b, ScreenPoint at) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, at.y - 90); y < std::min(a.height, at.y + 30); ++y)
        for (int x = std::max(0, at.x - 45); x < std::min(a.width, at.x + 45); ++x, ++n)
            for (int shift : {0, 8, 16}) sum += std::abs(int(a.At(x, y) >> shift & 0xFF) - int(b.At(x, y) >> shift & 0xFF));
    return n ? sum / n : 0;
}

// The mean brightness (the three colours' mean) over the same pixels: the hover look lifts it, while a
// creature's own motion between two shots moves pixels about without lifting it.
double Brightness(const Shot& a, ScreenPoint at) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(0, at.y - 90); y < std::min(a.height, at.y + 30); ++y)
        for (int x = std::max(0, at.x - 45); x < std::min(a.width, at.x + 45); ++x, ++n)
            for (int shift : {0, 8, 16}) sum += (a.At(x, y) >> shift & 0xFF) / 3.0;
    return n ? sum / n : 0;
}

class HoverProgramTest : public worldplay::WorldPlayTest {
protected:
    void ChangeWorld(testserver::WorldOptions& o) override {
        worldplay::StartBesideAStillWolf(o, kStartX, kStartY, kStartX + 4, kStartY);
        // Nobody walks past the NPC between two captures that must look alike.
        o.walkers = 0;
    }
    // No window over the world.
    void AfterStart() override {
        testserver::WorldParty& parties = m_server.GetWorld().Party();
        testserver::PartyOptions party = parties.Options();
        party.sendStorage = false;
        parties.SetOptions(party);
    }
    // Where the server puts the wolf: a twin world with the same options makes the same seeded choice.
    testserver::Monster Wolf() {
        testserver::World twin;
        twin.SetOptions(m_server.GetWorld().Options());
        worldplay::RecordingSession session;
        twin.OnEnterGame(session);
        const std::vector<testserver::Monster> wolves = twin.Monsters();
        return wolves.empty() ? testserver::Monster{} : wolves[0];
    }
};

}  // namespace

TEST_F(HoverProgramTest, AWolfAndAnNpcLookAsBeforeOnceTheMouseHasLeftThem) {
    const testserver::Monster wolf = Wolf();
    ASSERT_NE(wolf.id, 0);
    const ScreenPoint wolfAt = OnScreen(kOwn, Vector3(float(wolf.x), float(wolf.y), 0.5f));
    const ScreenPoint npcAt = OnScreen(kOwn, kNpc);
    // The open ground in front of the own character.
    const ScreenPoint away = OnScreen(kOwn, kOwn + Vector3(1.5f, -3.0f, 0.0f));
    // The mouse rests at a point for eight frames, twice the picking's four, then the screen is captured
    // (one script action a frame).
    const auto restThenCapture = [](ScreenPoint p) {
        std::string lines;
        for (int i = 0; i < 8; ++i) lines += "moveat " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
        return lines + "key SCAN41\n";
    };
    Run(kEnterTown + "sleep 1500\n" + restThenCapture(wolfAt) + restThenCapture(away) + restThenCapture(npcAt) +
        restThenCapture(away));

    const std::string folder = m_client.Root() + "/Capture";
    std::map<std::string, Shot> shots = worldplay::WaitShots(folder, 4, [this] { return Ended(); });
    ASSERT_EQ(shots.size(), 4u) << m_client.Log();
    std::vector<Shot> s;
    for (auto& [name, shot] : shots) s.push_back(std::move(shot));

    // The shots: the wolf under the mouse, nothing, the NPC, nothing. The wolf under the mouse, brighter
    // and labelled, differs from it after far more than two shots of it as before differ.
    const double wolfHovered = Difference(s[0], s[1], wolfAt), wolfNoise = Difference(s[1], s[3], wolfAt);
    EXPECT_GT(wolfHovered, 4.0) << wolfAt.x << "," << wolfAt.y;
    EXPECT_LT(wolfNoise, wolfHovered / 4) << wolfHovered;
    // The NPC, brighter under the mouse, is brighter than after; its label shows all the while, and its
    // own looping motion moves pixels between any two shots, so brightness, not pixels, tells it.
    const double npcLift = Brightness(s[2], npcAt) - Brightness(s[3], npcAt);
    const double npcDrift = std::abs(Brightness(s[0], npcAt) - Brightness(s[1], npcAt));
    EXPECT_GT(npcLift, 2.0) << npcAt.x << "," << npcAt.y;
    EXPECT_LT(npcDrift, npcLift / 2) << npcLift;
    const std::string log = m_client.Log();
    for (const char* source : {"GameClient\\Src\\creatures\\Monster", "GameClient\\Src\\creatures\\NPC",
                               "GameClient\\Src\\game\\Game"})
        EXPECT_TRUE(support::LogTexts(log, source).empty()) << source << "\n" << log;
    ExpectRunsAndClosesCleanly();
}
