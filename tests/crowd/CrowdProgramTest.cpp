// The real client program in the test server's town while a crowd comes and goes: 5000 characters appear
// in one burst around the own character, stay in view for a while and all leave, three rounds. Once they
// have gone, the program's live heap does not climb from round to round (what stays after the first
// round is held once, not per crowd). The figures of each round are printed, with the last round's
// against the start (the goal: within 20 %). VD_CROWD_PRELOAD names one more library to preload into the
// client, e.g. heaptrack's libheaptrack_preload.so with DUMP_HEAPTRACK_OUTPUT=FILE, to see what holds the heap.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "World.h"
#include "net/GameProtocol.h"
#include "support/Wait.h"
#include "tests/worldplay/WorldPlayFixture.h"

namespace {

using namespace std::chrono_literals;
using testserver::GAME;

constexpr int kCrowd = 5000, kRounds = 3, kSide = 71;
constexpr WORD kHair = 10011, kFace = 10001;

struct Heap {
    size_t live = 0, resident = 0;
};

class CrowdProgramTest : public worldplay::WorldPlayTest {
protected:
    void BeforeStart() override {
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's allocator keeps its own books
        m_probe = m_client.Root() + "/heap.txt";
        std::string preload = VD_HEAP_PROBE_LIB;
        if (const char* extra = std::getenv("VD_CROWD_PRELOAD")) preload = std::string(extra) + ":" + preload;
        ::setenv("LD_PRELOAD", preload.c_str(), 1);
        ::setenv("VD_HEAP_PROBE", m_probe.c_str(), 1);
#endif
    }
    void TearDown() override {
        ::unsetenv("LD_PRELOAD");
        ::unsetenv("VD_HEAP_PROBE");
        WorldPlayTest::TearDown();
    }
    std::chrono::milliseconds RequestWait() const override { return 180s; }

    bool Probed() const { return !m_probe.empty(); }
    Heap Read() const {
        Heap h;
        std::ifstream in(m_probe);
        std::string live, resident;
        in >> live >> h.live >> resident >> h.resident;
        return h;
    }
    // Once the live heap has held within 1 % for five seconds (the frames after a burst have settled: a
    // frame with the crowd takes seconds on the software rasteriser).
    Heap Settled() const {
        std::this_thread::sleep_for(10s);
        if (!Probed()) return Heap();
        Heap last = Read();
        auto steadySince = std::chrono::steady_clock::now();
        const auto until = steadySince + 90s;
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(200ms);
            const Heap now = Read();
            const double change = last.live ? std::abs(double(now.live) - double(last.live)) / double(last.live) : 1.0;
            if (change > 0.01) {
                last = now;
                steadySince = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - steadySince >= 5s) {
                return now;
            }
        }
        return last;
    }

    std::string m_probe;
};

double Mb(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

TEST_F(CrowdProgramTest, TheHeapComesBackAfterEachCrowdLeaves) {
    Run(worldplay::kEnterTown);
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.mapLoaded >= 1; })) << m_client.Log();
    std::this_thread::sleep_for(5s);  // the town's first frames
    const Heap before = Settled();
    std::printf("crowd: before the first round: live heap %.1f MB, resident %.1f MB\n", Mb(before.live), Mb(before.resident));
    std::fflush(stdout);
    const testserver::PositionReport start = m_server.GetWorld().StartCell();
    Heap after[kRounds];
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kCrowd; ++i) {
            testserver::Walker w;
            w.id = 100000 + static_cast<uint32_t>(round * kCrowd + i);
            w.name = "Crowd" + std::to_string(i);
            w.body = static_cast<uint8_t>(i % 2);
            w.x = start.x - kSide / 2 + i % kSide;
            w.y = start.y - kSide / 2 + i / kSide;
            w.items[0] = kHair;
            w.items[1] = kFace;
            m_server.Queue(GAME, SC_CHARACTER_APPEAR, testserver::AppearFields(w, false));
        }
        std::this_thread::sleep_for(10s);  // in view
        const Heap crowded = Probed() ? Read() : Heap();
        for (int i = 0; i < kCrowd; ++i)
            m_server.Queue(GAME, SC_CHARACTER_DISAPPEAR,
                           testserver::DisappearFields(100000 + static_cast<uint32_t>(round * kCrowd + i), false));
        after[round] = Settled();
        ASSERT_FALSE(Ended()) << m_client.Output() << m_client.Log();
        std::printf("crowd: round %d: with the crowd live heap %.1f MB; after it left live heap %.1f MB, resident %.1f MB\n",
                    round + 1, Mb(crowded.live), Mb(after[round].live), Mb(after[round].resident));
        std::fflush(stdout);
    }
    if (Probed()) {
        const double ratio = double(after[kRounds - 1].live) / double(before.live);
        std::printf("crowd: after %d rounds the live heap is %.2f of its start (goal <= 1.20: %s)\n", kRounds, ratio,
                    ratio <= 1.2 ? "met" : "NOT met");
        for (int round = 1; round < kRounds; ++round)
            EXPECT_LE(double(after[round].live), double(after[0].live) * 1.05) << "round " << round + 1;
    }
    ExpectRunsAndClosesCleanly();
}

}  // namespace
