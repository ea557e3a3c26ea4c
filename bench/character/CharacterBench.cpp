// 500 player characters of the installation (the catalogue's parts in 16 looks, the motion table)
// walking back and forth across the town square of one World, all in view, the player among them (so
// that their names are drawn): the CPU time per frame of World::Update, of World::Render, which draws
// every character (Render, then RenderOverlay with its shadow and name), and of the renderer ordering and
// packing those draws at the frame's end, for 0 and for 500 characters. Headless on the offscreen driver;
// the software rasteriser's own work in the frame's end is left out, it measures Mesa.
// Each walker walks a way of its own and is at a point of its own of it, as a town's walkers are: they
// set out together, and once on their way each is given one update of a length of its own.
// The baseline, in the same frames: a bare loop that samples each walker's clip at its time into its
// skeleton's palette (BarePoses.h), which no client can skip. The goal: the crowd's share of the
// client's frame at most 1.5 times the loop.
// Every frame from the crowd's first counts (first use included). A shared machine's speed drifts by
// tens of percent over seconds: the empty town and the crowd are timed in rounds one right after the
// other, and each round's difference makes one figure. Every round after the first meets a World that a
// crowd has left, as a town's always is.
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <set>
#include <tuple>
#include <vector>

#include "Common/Component.h"
#include "Common/Interface/AnimationMgr.h"
#include "Platform/Render.h"
#include "bench/BarePoses.h"
#include "bench/TownCrowd.h"

namespace {

constexpr int CHARACTERS = 500, LOOKS = 16, ROUNDS = 5;
constexpr int STAGGER_FRAME = 10;  // every walker past the start of its walk
constexpr int FRAMES = STAGGER_FRAME + 40;
constexpr double GOAL = 1.5;  // the crowd's share of Update, drawing and packing against the bare loop

struct Timing {
    double update = 0, render = 0, prepare = 0, bare = 0;  // means over the frames, us
    int walking = -1;
    size_t poses = 0;  // the crowd's poses apart in the last frame
};

double Mean(const std::vector<double>& v) { return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / v.size(); }

}  // namespace

int main() {
    town::TownCrowd town;
    if (!town.Open("vd-character-bench")) return 1;
    Platform::Renderer* renderer = Platform::Renderer::ForWindow(town.window);
    AnimationMgr* clips = MakeComponentAs<AnimationMgr>("AnimationMgr");
    if (!renderer || !clips) return 1;
    bench::BarePoses bare;
    auto run = [&](int count) {
        town.Enter(count, 1, LOOKS, 0);
        std::vector<double> updates, renders, prepares, bares;
        Timing t;
        for (int f = 0; f < FRAMES; ++f) {
            town.Steer();
            if (f == STAGGER_FRAME) town.Stagger();
            const double cpu0 = town::CpuMicros();
            town.world->Update(town::FRAME_MS);
            const double cpu1 = town::CpuMicros();
            if (!town.scene->BeginScene()) return Timing{};
            town.world->Render();
            const double cpu2 = town::CpuMicros();
            town.scene->EndScene();
            updates.push_back(cpu1 - cpu0);
            renders.push_back(cpu2 - cpu1);
            prepares.push_back(renderer->LastFrameStats().prepareMicros);
            // The same poses, bare.
            const std::vector<bench::BarePoses::Body> bodies = town.Bodies<bench::BarePoses::Body>();
            if (!bare.Set(bodies, clips) || static_cast<int>(bare.Count()) != count) {
                std::fprintf(stderr, "character_bench: %zu of %d bodies posed bare\n", bare.Count(), count);
                return Timing{};
            }
            const double cpu3 = town::CpuMicros();
            bare.Run();
            bares.push_back(town::CpuMicros() - cpu3);
            if (f + 1 == FRAMES) {
                std::set<std::tuple<std::string, DWORD, float>> apart;
                for (const auto& b : bodies)
                    apart.insert({b.file, b.record.dwHandle, bench::BarePoses::LoopedFrame(b.record, b.time)});
                t.poses = apart.size();
            }
        }
        t.walking = town.Walking();
        town.Leave();
        t.update = Mean(updates), t.render = Mean(renders), t.prepare = Mean(prepares), t.bare = Mean(bares);
        return t;
    };
    std::vector<Timing> nones, alls;
    for (int r = 0; r < ROUNDS; ++r) {
        nones.push_back(run(0));
        alls.push_back(run(CHARACTERS));
        if (alls.back().walking < 0 || nones.back().walking < 0) return 1;
    }
    std::vector<double> client, baseline, ratios;
    for (int r = 0; r < ROUNDS; ++r) {
        const Timing &a = alls[r], &n = nones[r];
        client.push_back(a.update + a.render + a.prepare - n.update - n.render - n.prepare);
        baseline.push_back(a.bare);
        ratios.push_back(client.back() / a.bare);
    }
    std::printf("character_bench: %d characters in land0001 in %d looks, %zu poses apart and %d walking in the last "
                "frame, %dx%d offscreen, %d rounds of %d frames, load average %.1f\n",
                CHARACTERS, LOOKS, alls.back().poses, alls.back().walking, town::WIDTH, town::HEIGHT, ROUNDS, FRAMES,
                town::LoadAverage());
    const auto line = [&](const char* what, double Timing::*field) {
        std::vector<double> zero, full;
        for (int r = 0; r < ROUNDS; ++r) zero.push_back(nones[r].*field), full.push_back(alls[r].*field);
        std::printf("  %-22s frame(0) %7.1f us, frame(%d) %8.1f us, per character %.3f us\n", what, town::Median(zero),
                    CHARACTERS, town::Median(full), (town::Median(full) - town::Median(zero)) / CHARACTERS);
    };
    line("World::Update, CPU:", &Timing::update);
    line("World::Render, CPU:", &Timing::render);
    line("frame's packing, CPU:", &Timing::prepare);
    const double ratio = town::Median(ratios);
    std::printf("  project (the three): %.3f us a character; baseline (bare posing loop): %.3f us a character; "
                "ratio %.2f (rounds %.2f to %.2f), goal <= %.1f: %s\n",
                town::Median(client) / CHARACTERS, town::Median(baseline) / CHARACTERS, ratio,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()), GOAL,
                ratio <= GOAL ? "met" : "NOT met");
    clips->Release();
    return alls.back().walking > 0 ? 0 : 1;
}
