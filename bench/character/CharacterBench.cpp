// 500 player characters of the installation (hair and face from the catalogue, the default parts, the
// motion table) walking back and forth across the town square of one World, all in view: the CPU time
// per frame of World::Update, of World::Render, which draws every character (Render, then RenderOverlay
// with its shadow and name), and of the renderer ordering and packing those draws at the frame's end,
// for 0 and for 500 characters, and the cost per character against the goal. Headless on the offscreen
// driver; the software rasteriser's own work in the frame's end is left out, it measures Mesa.
// The walkers set out one frame after another over the first second, as a town's walkers are never in
// step: each frame poses their walk at some thirty points of it, not at one.
// A shared machine's speed drifts by tens of percent over seconds: the empty town and the crowd are
// timed in rounds one right after the other, and each round's difference makes one figure. Every round
// after the first meets a World that a crowd has left, as a town's always is.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Platform/Render.h"
#include "bench/TownCrowd.h"

namespace {

constexpr int CHARACTERS = 500, FRAMES = 30, START_FRAMES = 30, WARM_UP = START_FRAMES + 3, ROUNDS = 5;
constexpr double GOAL_PER_CHARACTER_US = 1.2;  // World::Update, World::Render and the frame's packing of one walking character

struct Timing {
    double update, render, prepare;
    int walking;
};

}  // namespace

int main() {
    town::TownCrowd town;
    if (!town.Open("vd-character-bench")) return 1;
    Platform::Renderer* renderer = Platform::Renderer::ForWindow(town.window);
    if (!renderer) return 1;
    auto run = [&](int count) {
        town.Enter(count, START_FRAMES);
        std::vector<double> updates, renders, prepares;
        int walking = 0;
        for (int f = 0; f < FRAMES + WARM_UP; ++f) {
            town.Steer();
            const double cpu0 = town::CpuMicros();
            town.world->Update(town::FRAME_MS);
            const double cpu1 = town::CpuMicros();
            if (!town.scene->BeginScene()) return Timing{0, 0, 0, -1};
            town.world->Render();
            const double cpu2 = town::CpuMicros();
            town.scene->EndScene();
            walking = town.Walking();
            if (f >= WARM_UP) {  // every walker on its way, after the first frames have made what stays
                updates.push_back(cpu1 - cpu0);
                renders.push_back(cpu2 - cpu1);
                prepares.push_back(renderer->LastFrameStats().prepareMicros);
            }
        }
        town.Leave();
        return Timing{town::Median(updates), town::Median(renders), town::Median(prepares), walking};
    };
    std::vector<Timing> nones, alls;
    for (int r = 0; r < ROUNDS; ++r) {
        nones.push_back(run(0));
        alls.push_back(run(CHARACTERS));
        if (alls.back().walking < 0 || nones.back().walking < 0) return 1;
    }
    // A component's figures are the medians over the rounds; the whole's, the median of the rounds' own.
    const auto median = [](const std::vector<Timing>& rounds, double Timing::*what) {
        std::vector<double> v;
        for (const Timing& t : rounds) v.push_back(t.*what);
        return town::Median(v);
    };
    std::vector<double> perRound;
    for (int r = 0; r < ROUNDS; ++r)
        perRound.push_back((alls[r].update + alls[r].render + alls[r].prepare - nones[r].update - nones[r].render -
                            nones[r].prepare) /
                           CHARACTERS);
    const int walking = alls.back().walking;
    std::printf("character_bench: %d characters in land0001, %d walking in the last frame, %dx%d offscreen, %d rounds, "
                "load average %.1f\n",
                CHARACTERS, walking, town::WIDTH, town::HEIGHT, ROUNDS, town::LoadAverage());
    const auto line = [&](const char* what, double Timing::*field) {
        const double zero = median(nones, field), full = median(alls, field);
        std::printf("  %-22s frame(0) %7.1f us, frame(%d) %8.1f us, per character %.3f us\n", what, zero, CHARACTERS, full,
                    (full - zero) / CHARACTERS);
    };
    line("World::Update, CPU:", &Timing::update);
    line("World::Render, CPU:", &Timing::render);
    line("frame's packing, CPU:", &Timing::prepare);
    const double perCharacter = town::Median(perRound);
    std::printf("  all three, per character: %.3f us (rounds %.3f to %.3f), goal < %.1f us (ratio %.2f): %s\n",
                perCharacter, *std::min_element(perRound.begin(), perRound.end()),
                *std::max_element(perRound.begin(), perRound.end()), GOAL_PER_CHARACTER_US,
                perCharacter / GOAL_PER_CHARACTER_US, perCharacter < GOAL_PER_CHARACTER_US ? "met" : "NOT met");
    return walking > 0 ? 0 : 1;
}
