// A minute in the town as a player spends it: the real client enters, others walk about, come and go, and
// the mouse wanders over them the whole time (real mouse-move messages, no click). Afterwards the error
// log holds no line that was written frame after frame: a text the client writes each frame while
// something is under the mouse shows up hundreds of times in a minute, one written per message or event
// a few dozen times at most.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "WorldPlayFixture.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using worldplay::kEnterTown;

// The open south road: nothing but ground around the start.
constexpr int kStartX = 250, kStartY = 184;
constexpr int kRoam = 1;  // the walkers keep beside the own character, so that the sweep finds them often
constexpr auto kStay = 60s;
// At 30 frames a second or more, a line a frame while a walker is under the mouse (a few seconds of the
// minute) comes hundreds of times. What the client logs once per message of the server stays far below:
// in a minute the world sends twenty steps of each walker, and about eight comings and goings. Twenty lets every
// such line through and catches any that is written each frame for a second or longer.
constexpr int kMostRepeats = 20;

// The lines of the log without their time stamps and source lines, counted.
std::map<std::string, int> CountLines(const std::string& log) {
    std::map<std::string, int> counts;
    std::istringstream in(support::NormaliseLog(log));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) ++counts[line];
    return counts;
}

class TownMinuteProgramTest : public worldplay::WorldPlayTest {
protected:
    void ChangeWorld(testserver::WorldOptions& o) override {
        o.walkers = 3;
        o.roam = kRoam;
        o.stepMs = 3000;
        o.stride = 1;
        o.comeAndGo = 4;
        o.startX = kStartX;
        o.startY = kStartY;
    }
    std::chrono::milliseconds RequestWait() const override { return 120s; }

    // The mouse over every cell the walkers may stand on, at the height of their chests (where one that
    // has just come stands, and where one that walked there does), again and again: over a minute of it.
    static std::string Sweep() {
        const Vector3 own(kStartX + 0.5f, kStartY + 0.5f, 0.0f);
        std::string once;
        for (int dy = -kRoam; dy <= kRoam; ++dy)
            for (int dx = -kRoam; dx <= kRoam; ++dx) {
                if (!dx && !dy) continue;
                for (float within : {0.0f, 0.5f}) {
                    const Vector3 chest(float(kStartX + dx) + within, float(kStartY + dy) + within, 1.0f);
                    const worldplay::ScreenPoint at = worldplay::OnScreen(own, chest);
                    once += "moveat " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nsleep 200\n";
                }
            }
        std::string script;
        for (int i = 0; i < 30; ++i) script += once;
        return script;
    }
};

TEST_F(TownMinuteProgramTest, AMinuteAmongWalkersUnderTheMouseWritesNoLineFrameAfterFrame) {
    Run(kEnterTown + Sweep());
    ASSERT_TRUE(Next(CS_MAP_LOADED)) << m_client.Trace() << m_client.Log();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kStay && !Ended()) std::this_thread::sleep_for(500ms);
    EXPECT_GT(m_server.GetWorld().Counts().moves, 20) << "the others walked";
    ExpectRunsAndClosesCleanly();
    const std::string log = m_client.Log();
    for (const auto& [line, count] : CountLines(log))
        EXPECT_LE(count, kMostRepeats) << count << " times: " << line << "\n" << support::NormaliseLog(log).substr(0, 4000);
}

}  // namespace
