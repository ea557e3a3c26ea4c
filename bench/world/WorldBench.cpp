// The World's hot paths beside their baselines: paths in the installed town and field and across a
// crowded zone (against a plain A*), one frame of a busy zone, and entering the town.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchStubs.h"
#include "Common/Component.h"
#include "Common/GlobalMemory.h"
#include "Common/Interface/World.h"
#include "Packages/World/PathFinder.h"
#include "Packages/World/Zone.h"
#include "Platform/Files.h"
#include "bench/SideBySide.h"

namespace {

constexpr int SIDE = 500;
constexpr double ONE_MS = 1.0e-3;
constexpr double LENGTH_GOAL = 1.1;  // a way at most a tenth longer than the shortest
constexpr double LEARNT_GOAL_MB = 8.0;  // what is learnt of a 500 x 500 zone
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// A deterministic zone: each cell closed with the chance given, the corners kept open.
world::Zone ObstacleZone(double closedShare) {
    world::Zone zone;
    zone.MakeGrid(SIDE, SIDE);
    uint32_t random = 12345;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            random = random * 1103515245u + 12345u;
            const bool corner = (x < 3 || x >= SIDE - 3) && (y < 3 || y >= SIDE - 3);
            if (!corner && static_cast<double>((random >> 8) & 0xFFFF) / 65536.0 < closedShare)
                zone.SetFlags(x, y, 0, world::CELL_FLOOR, 0.0f);
        }
    return zone;
}

// The baseline: a plain A* over the ground's cells, written here as a textbook has it (eight
// neighbours, no closed corner cut, the octile distance as the estimate, a binary heap), its arrays
// made on its first search. Its ways are the shortest, so it also gives the length to compare with.
class PlainAStar {
public:
    explicit PlainAStar(const world::Zone& zone) : m_zone(zone), m_w(zone.Width()), m_h(zone.Height()) {}
    // The shortest way's length in cells, or a negative number when there is none.
    double Find(int sx, int sy, int gx, int gy) {
        const size_t cells = static_cast<size_t>(m_w) * static_cast<size_t>(m_h);
        if (m_g.size() != cells) m_g.assign(cells, 0), m_stamp.assign(cells, 0), m_closed.assign(cells, 0);
        if (!Open(sx, sy) || !Open(gx, gy)) return -1.0;
        ++m_search;
        using Item = std::pair<uint32_t, int>;
        std::vector<Item> heap;
        auto later = [](const Item& a, const Item& b) { return a.first > b.first; };
        const int start = sy * m_w + sx, goal = gy * m_w + gx;
        Touch(start, 0);
        heap.push_back({Octile(sx, sy, gx, gy), start});
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const int at = heap.back().second;
            heap.pop_back();
            if (m_closed[static_cast<size_t>(at)] == m_search) continue;
            m_closed[static_cast<size_t>(at)] = m_search;
            if (at == goal) return m_g[static_cast<size_t>(at)] / 10.0;
            const int x = at % m_w, y = at / m_w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((!dx && !dy) || !Open(x + dx, y + dy) || (dx && dy && (!Open(x + dx, y) || !Open(x, y + dy)))) continue;
                    const int next = at + dy * m_w + dx;
                    const uint32_t g = m_g[static_cast<size_t>(at)] + ((dx && dy) ? 14u : 10u);
                    if (m_stamp[static_cast<size_t>(next)] == m_search && m_g[static_cast<size_t>(next)] <= g) continue;
                    Touch(next, g);
                    heap.push_back({g + Octile(x + dx, y + dy, gx, gy), next});
                    std::push_heap(heap.begin(), heap.end(), later);
                }
        }
        return -1.0;
    }
    bool Open(int x, int y) const { return m_zone.OnGrid(x, y) && (m_zone.Flags(x, y, 0) & world::CELL_WALK); }

private:
    static uint32_t Octile(int x, int y, int gx, int gy) {
        const uint32_t dx = static_cast<uint32_t>(std::abs(x - gx)), dy = static_cast<uint32_t>(std::abs(y - gy));
        return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
    }
    void Touch(int node, uint32_t g) {
        m_stamp[static_cast<size_t>(node)] = m_search;
        m_g[static_cast<size_t>(node)] = g;
    }
    const world::Zone& m_zone;
    int m_w, m_h;
    uint32_t m_search = 0;
    std::vector<uint32_t> m_g, m_stamp, m_closed;
};

struct Trip {
    int sx, sy, gx, gy;
    double shortest;
};

// Random pairs of open ground cells at least 100 cells apart with a way between them, then the
// corner-to-corner trip (the nearest open cells to two opposite corners).
std::vector<Trip> Trips(const world::Zone& zone, int count) {
    PlainAStar plain(zone);
    std::vector<Trip> trips;
    std::mt19937 random(2024);
    const int w = zone.Width(), h = zone.Height();
    for (int tries = 0; static_cast<int>(trips.size()) < count && tries < 100000; ++tries) {
        Trip t{static_cast<int>(random() % static_cast<unsigned>(w)), static_cast<int>(random() % static_cast<unsigned>(h)),
               static_cast<int>(random() % static_cast<unsigned>(w)), static_cast<int>(random() % static_cast<unsigned>(h)), 0.0};
        if (std::hypot(t.sx - t.gx, t.sy - t.gy) < 100.0 || !plain.Open(t.sx, t.sy) || !plain.Open(t.gx, t.gy)) continue;
        t.shortest = plain.Find(t.sx, t.sy, t.gx, t.gy);
        if (t.shortest > 0.0) trips.push_back(t);
    }
    auto nearest = [&](int cx, int cy) {
        for (int r = 0; r < 50; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (plain.Open(cx + dx, cy + dy)) return std::make_pair(cx + dx, cy + dy);
        return std::make_pair(cx, cy);
    };
    const auto [ax, ay] = nearest(1, 1);
    const auto [bx, by] = nearest(w - 2, h - 2);
    Trip corner{ax, ay, bx, by, plain.Find(ax, ay, bx, by)};
    if (corner.shortest > 0.0) trips.push_back(corner);
    return trips;
}

Vector3 Centre(const world::Zone& zone, int x, int y) {
    return Vector3(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, zone.CellHeight(x, y, 0));
}

double Length(Vector3 at, const Vector3* points, int count) {
    double length = 0.0;
    for (int i = 0; i < count; ++i) {
        length += std::hypot(points[i].x - at.x, points[i].y - at.y);
        at = points[i];
    }
    return length;
}

// What the path figures of one run come to.
struct PathFigures {
    double firstProject = 0, firstBaseline = 0;       // the first search after the load, worst of the runs
    double sumProject = 0, sumBaseline = 0;           // over the random pairs
    double worstProject = 0, cornerProject = 0, cornerBaseline = 0;
    double longest = 0;                               // the worst way's length against the shortest
    double worstCpu = 0, firstCpu = 0;                // in processor time: on a busy machine the wall
                                                      // clock also holds other programs' turns
    int pairs = 0, runs = 0;
    // Trip i of count (the first after the load, the random pairs, the corner trip last).
    void Add(size_t i, size_t count, double ours, double theirs, double cpu) {
        worstProject = std::max(worstProject, ours);
        worstCpu = std::max(worstCpu, cpu);
        if (i == 0) {
            firstCpu = std::max(firstCpu, cpu);
            firstProject = std::max(firstProject, ours);
            firstBaseline = std::max(firstBaseline, theirs);
        } else if (i + 1 == count) {
            cornerProject += ours;
            cornerBaseline += theirs;
        } else {
            sumProject += ours;
            sumBaseline += theirs;
            ++pairs;
        }
    }
    void Report(benchmark::State& state) const {
        state.counters["first_project_ms"] = firstProject * 1e3;
        state.counters["first_project_cpu_ms"] = firstCpu * 1e3;
        state.counters["first_baseline_ms"] = firstBaseline * 1e3;
        state.counters["first_ratio"] = firstBaseline > 0 ? firstProject / firstBaseline : 0;
        state.counters["pairs"] = pairs;
        state.counters["pair_project_us"] = pairs ? sumProject / pairs * 1e6 : 0;
        state.counters["pair_baseline_us"] = pairs ? sumBaseline / pairs * 1e6 : 0;
        state.counters["pair_ratio"] = sumBaseline > 0 ? sumProject / sumBaseline : 0;
        state.counters["corner_project_us"] = cornerProject * 1e6;
        state.counters["corner_baseline_us"] = cornerBaseline * 1e6;
        state.counters["corner_ratio"] = cornerBaseline > 0 ? cornerProject / cornerBaseline : 0;
        // The goal: no search over a millisecond of processor time, the first one included (the wall
        // clock's worst is shown beside it).
        state.counters["worst_project_ms"] = worstProject * 1e3;
        state.counters["worst_project_cpu_ms"] = worstCpu * 1e3;
        state.counters["goal_ms"] = ONE_MS * 1e3;
        state.counters["met"] = worstCpu <= ONE_MS ? 1 : 0;
        state.counters["met_wall"] = worstProject <= ONE_MS ? 1 : 0;
        state.counters["length_vs_shortest"] = longest;
        state.counters["length_goal"] = LENGTH_GOAL;
        state.counters["length_met"] = longest <= LENGTH_GOAL ? 1 : 0;
    }
};

// What the path finder keeps of a zone against its goal and, beside it, the searches' arrays its load
// allocates (a finder just learnt: nothing searched yet), which the load costs too.
void ReportLearnt(benchmark::State& state, const world::PathFinder& finder) {
    const double learnt = static_cast<double>(finder.LearntBytes()) / 1.0e6;
    const double search = static_cast<double>(finder.ScratchBytes()) / 1.0e6;
    state.counters["learnt_MB"] = learnt;
    state.counters["learnt_goal_MB"] = LEARNT_GOAL_MB;
    state.counters["learnt_met"] = learnt <= LEARNT_GOAL_MB ? 1 : 0;
    state.counters["load_search_MB"] = search;
    state.counters["load_MB"] = learnt + search;
}

// Entering an installed zone and walking about it: each run makes a World, loads the zone (the load is
// reported by the load benchmark), then times the first FindPath, every random pair and the corner
// trip, each on its own; the plain A* makes its arrays on its own first search too.
void PathsInAnInstalledZone(benchmark::State& state, const char* name) {
    const std::string old = Platform::CurrentFolder();
    Platform::SetCurrentFolder(VD_STAGE_DIR);
    world::Zone zone;
    std::string text, error;
    if (!Platform::ReadWholeFile(std::string("Map/") + name + ".map", &text) || !zone.Parse(text, &error)) {
        state.SkipWithError("the zone does not parse");
        return;
    }
    const std::vector<Trip> trips = Trips(zone, 60);
    PathFigures figures;
    for (auto _ : state) {
        World* world = MakeComponentAs<World>("World");
        if (!world || world->LoadMap(name, 0) != 1) {
            state.SkipWithError("the zone does not load");
            break;
        }
        PlainAStar plain(zone);
        world->SetLayer(0);
        for (size_t i = 0; i < trips.size(); ++i) {
            const Trip& t = trips[i];
            const Vector3 from = Centre(zone, t.sx, t.sy), to = Centre(zone, t.gx, t.gy);
            Vector3* points = nullptr;
            const std::clock_t cpu = std::clock();
            const Clock::time_point start = Clock::now();
            const int count = world->FindPath(from, to, &points, 0);
            const double ours = Seconds(start), ourCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
            const Clock::time_point startPlain = Clock::now();
            benchmark::DoNotOptimize(plain.Find(t.sx, t.sy, t.gx, t.gy));
            const double theirs = Seconds(startPlain);
            if (count <= 0) {
                state.SkipWithError("no way where the plain A* finds one");
                break;
            }
            figures.longest = std::max(figures.longest, Length(from, points, count) / t.shortest);
            GlobalMemory.Free(points);
            figures.Add(i, trips.size(), ours, theirs, ourCpu);
        }
        world->Release();
        ++figures.runs;
    }
    if (figures.runs) {
        figures.cornerProject /= figures.runs;
        figures.cornerBaseline /= figures.runs;
    }
    figures.Report(state);
    // What the World's path finder learnt of the zone in its load, learnt once more here to be weighed.
    world::PathFinder finder;
    const Clock::time_point startLearn = Clock::now();
    finder.Learn(zone);
    state.counters["learn_ms"] = Seconds(startLearn) * 1e3;
    ReportLearnt(state, finder);
    state.counters["layers"] = zone.LayerCount();
    Platform::SetCurrentFolder(old);
}
void BM_PathsInTheTown(benchmark::State& state) { PathsInAnInstalledZone(state, "land0001"); }
void BM_PathsInTheField(benchmark::State& state) { PathsInAnInstalledZone(state, "land0002"); }
BENCHMARK(BM_PathsInTheTown)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathsInTheField)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same over a 500 x 500 zone of open ground or with 30 % of its cells closed at random, on the
// path finder itself: what it learns of the zone (timed, and its size) and the searches after it.
void BM_PathsAcrossACrowdedZone(benchmark::State& state) {
    const world::Zone zone = ObstacleZone(static_cast<double>(state.range(0)) / 100.0);
    const std::vector<Trip> trips = Trips(zone, 100);
    PathFigures figures;
    double learn = 0.0;
    std::vector<Vector3> points;
    for (auto _ : state) {
        world::PathFinder finder;
        PlainAStar plain(zone);
        const Clock::time_point startLearn = Clock::now();
        finder.Learn(zone);
        learn = std::max(learn, Seconds(startLearn));
        ReportLearnt(state, finder);
        for (size_t i = 0; i < trips.size(); ++i) {
            const Trip& t = trips[i];
            const Vector3 from = Centre(zone, t.sx, t.sy);
            const std::clock_t cpu = std::clock();
            const Clock::time_point start = Clock::now();
            const bool way = finder.Find(zone, from, 0, Centre(zone, t.gx, t.gy), false, &points);
            const double ours = Seconds(start), ourCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
            const Clock::time_point startPlain = Clock::now();
            benchmark::DoNotOptimize(plain.Find(t.sx, t.sy, t.gx, t.gy));
            const double theirs = Seconds(startPlain);
            if (!way) {
                state.SkipWithError("no way where the plain A* finds one");
                return;
            }
            figures.longest = std::max(figures.longest, Length(from, points.data(), static_cast<int>(points.size())) / t.shortest);
            figures.Add(i, trips.size(), ours, theirs, ourCpu);
        }
        ++figures.runs;
    }
    if (figures.runs) {
        figures.cornerProject /= figures.runs;
        figures.cornerBaseline /= figures.runs;
    }
    figures.Report(state);
    state.counters["learn_ms"] = learn * 1e3;
}
BENCHMARK(BM_PathsAcrossACrowdedZone)->Arg(0)->Arg(30)->ArgName("closed%")->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FindPathIntoAClosedRoom(benchmark::State& state) {
    world::Zone zone = ObstacleZone(0.3);
    for (int i = 240; i <= 260; ++i) {
        zone.SetFlags(i, 240, 0, world::CELL_FLOOR, 0.0f);
        zone.SetFlags(i, 260, 0, world::CELL_FLOOR, 0.0f);
        zone.SetFlags(240, i, 0, world::CELL_FLOOR, 0.0f);
        zone.SetFlags(260, i, 0, world::CELL_FLOOR, 0.0f);
    }
    zone.SetFlags(250, 250, 0, world::CELL_FLOOR | world::CELL_WALK, 0.0f);
    world::PathFinder finder;
    finder.Learn(zone);
    PlainAStar plain(zone);
    std::vector<Vector3> points;
    const bench::Figures f = bench::SideBySide(
        state, 1, [&] { benchmark::DoNotOptimize(finder.Find(zone, Vector3(1.5f, 1.5f, 0), 0, Vector3(250.5f, 250.5f, 0), false, &points)); },
        [&] { benchmark::DoNotOptimize(plain.Find(1, 1, 250, 250)); });
    bench::Report(state, f);
}
BENCHMARK(BM_FindPathIntoAClosedRoom)->Unit(benchmark::kMicrosecond);

// A creature that walks about as the client's do: its height and the next cell asked every frame.
class Walker : public StubICreature {
public:
    Walker() { _ComponentReference(this); }
    BOOL Init(World* world, DWORD id, const void*) override {
        m_pWorld = world;
        m_dwID = id;
        m_vPosition = Vector3(static_cast<float>(id % 400) + 50.5f, static_cast<float>(id / 400 * 7 % 400) + 50.5f, 0.0f);
        if (s_bStray) m_vPosition.x -= 1000.0f;
        return 1;
    }
    // Back and forth along its row, within the grid (or as far off it, for a stray).
    BOOL Update(DWORD elapsed) override {
        m_vPosition.x += m_fStep * static_cast<float>(elapsed);
        const float west = s_bStray ? -990.0f : 10.0f, east = s_bStray ? -510.0f : SIDE - 10.0f;
        if (m_vPosition.x > east || m_vPosition.x < west) m_fStep = -m_fStep;
        m_pWorld->SetLayer(0);
        m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
        m_pWorld->IsWalkable(static_cast<int>(std::floor(m_vPosition.x)), static_cast<int>(m_vPosition.y), -1);
        return 1;
    }
    static inline bool s_bStray = false;  // the next walkers start off the grid
    Vector3 GetPosition() override { return m_vPosition; }
    int GetType() override { return m_nType; }
    DWORD GetId() override { return m_dwID; }
    int m_nType = CREATURE_MONSTER;

private:
    World* m_pWorld = nullptr;
    DWORD m_dwID = 0;
    Vector3 m_vPosition;
    float m_fStep = 0.004f;  // cells per millisecond
};
IComponent* MakeCharacter() {
    auto* w = new Walker;
    w->m_nType = CREATURE_CHARACTER;
    return w;
}
IComponent* MakeMonster() { return new Walker; }
const ComponentInfo kKinds[] = {{"Character", MakeCharacter}, {"Monster", MakeMonster}, {nullptr, nullptr}};

// A frame of a busy zone: 500 walkers and 200 running effects. Argument 2 puts the walkers off the
// grid, where every call they make is refused (and logged once): that must cost no more than on it.
// The baseline is the walkers' own updates in a plain loop, which any World must pay.
void BM_WorldUpdate(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "vd-world-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::filesystem::create_directories(std::filesystem::path(folder) / "Map");
    std::filesystem::create_directories(std::filesystem::path(folder) / "Effect");
    const std::string old = Platform::CurrentFolder();
    Platform::SetCurrentFolder(folder);
    std::string zone = "VDMAP 1\nsize 500 500\nheights\n";
    for (int y = 0; y <= SIDE; ++y) {
        for (int x = 0; x <= SIDE; ++x) zone += (x + y) % 7 ? "0 " : "0.5 ";
        zone += "\n";
    }
    std::vector<std::pair<const char*, std::string>> files = {
        {"Map/bench.map", zone}, {"Effect/bench.fxo", "VDFX 1\nlength 1000\nparticles 16 0xFFFFFFFF 0.1 1 1 0 1000\n"}};
    for (const auto& [name, text] : files) {
        FILE* f = Platform::OpenFile(name, "wb");
        if (f) std::fwrite(text.data(), 1, text.size(), f), std::fclose(f);
    }
    AddComponent(kKinds);
    World* world = MakeComponentAs<World>("World");
    world->LoadMap("bench", 0);
    const int creatures = static_cast<int>(state.range(0)), effects = static_cast<int>(state.range(1));
    Walker::s_bStray = state.range(2) != 0;
    std::vector<std::unique_ptr<Walker>> bare;
    for (int i = 0; i < creatures; ++i) {
        bare.push_back(std::make_unique<Walker>());
        bare.back()->Init(world, static_cast<DWORD>(i + 1), nullptr);
        if (i % 5 == 0) {
            InfoCharacter info;
            world->CreateCharacter(static_cast<DWORD>(i + 1), &info);
        } else {
            MonsterCreateInfo info;
            world->CreateMonster(static_cast<WORD>(i + 1), &info);
        }
    }
    for (int i = 0; i < effects; ++i)
        world->SpawnEffect("bench.fxo", Vector3(static_cast<float>(i % 50) * 3.0f, static_cast<float>(i / 50) * 3.0f, 0.0f), Quaternion(), 1);
    const bench::Figures f = bench::SideBySide(
        state, 4, [&] { world->Update(16); },
        [&] {
            for (auto& w : bare) w->Update(16);
        });
    bench::Report(state, f);
    state.counters["creatures"] = world->GetCreatureCount();
    state.counters["effects"] = world->CountEffects("bench.fxo");
    state.counters["log_lines"] = world->GetLogCount();
    world->Release();
    RemoveComponent(kKinds);
    Walker::s_bStray = false;
    Platform::SetCurrentFolder(old);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WorldUpdate)->Args({500, 200, 0})->Args({500, 200, 1})->ArgNames({"walkers", "effects", "stray"})->Unit(benchmark::kMicrosecond);

// Entering the installation's town (its 500 x 500 cells, houses, bridge, trees and places) as the
// client does: a fresh World with the Model component at hand, so that every object's model is read,
// and what the path finder learns of the zone (its first search is timed by BM_PathsInTheTown). The baseline is what no load can skip: reading and
// parsing the zone file.
void BM_LoadTheInstalledTown(benchmark::State& state) {
    const std::string old = Platform::CurrentFolder();
    Platform::SetCurrentFolder(VD_STAGE_DIR);
    int logLines = -1;
    auto load = [&](bool learnPaths) {
        World* world = MakeComponentAs<World>("World");
        world->SetLearnPathsOnLoad(learnPaths);
        if (world->LoadMap("land0001", 0) != 1) state.SkipWithError("the town does not load");
        logLines = world->GetLogCount();
        world->Release();
    };
    auto parse = [&] {
        std::string text, error;
        world::Zone zone;
        if (!Platform::ReadWholeFile("Map/land0001.map", &text) || !zone.Parse(text, &error))
            state.SkipWithError("the town does not parse");
        benchmark::DoNotOptimize(zone.Width());
    };
    // The path finder's learning on its own, on the same zone, for the figure beside the loads.
    std::string text, error;
    world::Zone zone;
    Platform::ReadWholeFile("Map/land0001.map", &text);
    zone.Parse(text, &error);
    auto learn = [&] {
        world::PathFinder finder;
        finder.Learn(zone);
    };
    auto timed = [](auto&& what) {
        const Clock::time_point start = Clock::now();
        what();
        return Seconds(start);
    };
    // Each turn loads the town as the client does and as it did before the load learnt its paths, one
    // right after the other and in turns first, so that both meet the machine alike.
    std::vector<double> loads, plains, parses, learns, ratios;
    bool learningFirst = true;
    for (auto _ : state) {
        double l = 0, w = 0;
        if (learningFirst) {
            l = timed([&] { load(true); }), w = timed([&] { load(false); });
        } else {
            w = timed([&] { load(false); }), l = timed([&] { load(true); });
        }
        learningFirst = !learningFirst;
        loads.push_back(l);
        plains.push_back(w);
        ratios.push_back(w > 0.0 ? l / w : 0.0);
        parses.push_back(timed(parse));
        learns.push_back(timed(learn));
    }
    // Medians: one turn of another program's build in a run moves them little.
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    bench::Figures f;
    f.project = median(loads);
    f.baseline = median(parses);
    bench::Report(state, f, 0.0, 1.0e3, "_ms");
    state.counters["log_lines"] = logLines;  // 0: every model was found and read
    const double ratio = median(ratios);
    state.counters["learn_ms"] = median(learns) * 1e3;
    state.counters["without_paths_ms"] = median(plains) * 1e3;
    state.counters["vs_without_paths"] = ratio;
    state.counters["goal"] = 1.5;
    state.counters["met"] = ratio > 0.0 && ratio <= 1.5 ? 1 : 0;
    Platform::SetCurrentFolder(old);
}
BENCHMARK(BM_LoadTheInstalledTown)->Unit(benchmark::kMillisecond)->Iterations(10);

// The packages the World needs to load a zone wholly: the Model component comes from Graphics3D.
class Packages {
public:
    Packages() {
        SetComponentPackageFolder((std::string(VD_STAGE_DIR) + "/Packages").c_str());
        for (const char* name : {"Graphics3D", "World"})
            if (!LoadComponentPackage(name)) std::fprintf(stderr, "the %s package does not load\n", name);
    }
    ~Packages() {
        UnloadComponentPackage("World");
        UnloadComponentPackage("Graphics3D");
    }
};

}  // namespace

int main(int argc, char** argv) {
    Packages packages;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
