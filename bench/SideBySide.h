// The project and its baseline timed side by side in one benchmark: each iteration runs a batch of one
// and a batch of the other (in turns first), so that both meet the same processor and caches. The
// counters give each one's time per call, their ratio (project / baseline: below 1 when the project is
// faster) and, where a goal is set, whether the ratio meets it.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace bench {

struct Figures {
    double project = 0.0, baseline = 0.0;  // seconds per call
};

template <class Project, class Baseline>
Figures SideBySide(benchmark::State& state, int batch, Project&& project, Baseline&& baseline) {
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, theirs{};
    int64_t calls = 0;
    bool projectFirst = true;
    for (auto _ : state) {
        auto run = [&](auto& what, Clock::duration* total) {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < batch; ++i) what();
            *total += Clock::now() - start;
        };
        if (projectFirst) {
            run(project, &ours);
            run(baseline, &theirs);
        } else {
            run(baseline, &theirs);
            run(project, &ours);
        }
        projectFirst = !projectFirst;
        calls += batch;
    }
    Figures f;
    if (calls == 0) return f;
    f.project = std::chrono::duration<double>(ours).count() / static_cast<double>(calls);
    f.baseline = std::chrono::duration<double>(theirs).count() / static_cast<double>(calls);
    return f;
}

// project_us, baseline_us, ratio; with a goal (a ratio not to exceed), goal and met (1 or 0).
inline void Report(benchmark::State& state, const Figures& f, double goal = 0.0, double unit = 1.0e6,
                   const char* suffix = "_us") {
    state.counters[std::string("project") + suffix] = f.project * unit;
    state.counters[std::string("baseline") + suffix] = f.baseline * unit;
    state.counters["ratio"] = f.baseline > 0.0 ? f.project / f.baseline : 0.0;
    if (goal > 0.0) {
        state.counters["goal"] = goal;
        state.counters["met"] = f.baseline > 0.0 && f.project / f.baseline <= goal ? 1.0 : 0.0;
    }
}

}  // namespace bench
