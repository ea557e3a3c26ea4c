// The World's hot paths: FindPath across a whole zone, one frame of a busy zone, and loading the town.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchStubs.h"
#include "Common/Component.h"
#include "Common/Interface/World.h"
#include "Packages/World/PathFinder.h"
#include "Packages/World/Zone.h"
#include "Platform/Files.h"

namespace {

constexpr int SIDE = 500;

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

void BM_FindPathAcrossTheZone(benchmark::State& state) {
    const world::Zone zone = ObstacleZone(static_cast<double>(state.range(0)) / 100.0);
    world::PathFinder finder;
    std::vector<Vector3> points;
    const Vector3 from(1.5f, 1.5f, 0.0f), to(SIDE - 1.5f, SIDE - 1.5f, 0.0f);
    if (!finder.Find(zone, from, 0, to, false, &points)) {  // also learns the zone's regions, once
        state.SkipWithError("no way across");
        return;
    }
    for (auto _ : state) {
        finder.Find(zone, from, 0, to, false, &points);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["expanded"] = finder.LastExpanded();
    state.counters["points"] = static_cast<double>(points.size());
    // The way's length in cells, against the straight line's 705.
    double length = 0.0;
    Vector3 at = from;
    for (const Vector3& p : points) {
        length += (Vector3(p.x, p.y, 0.0f) - Vector3(at.x, at.y, 0.0f)).Length();
        at = p;
    }
    state.counters["length"] = length;
}
BENCHMARK(BM_FindPathAcrossTheZone)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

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
    std::vector<Vector3> points;
    finder.Find(zone, Vector3(1.5f, 1.5f, 0), 0, Vector3(250.5f, 250.5f, 0), false, &points);
    for (auto _ : state) benchmark::DoNotOptimize(finder.Find(zone, Vector3(1.5f, 1.5f, 0), 0, Vector3(250.5f, 250.5f, 0), false, &points));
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
        return 1;
    }
    BOOL Update(DWORD elapsed) override {
        m_vPosition.x += 0.001f * static_cast<float>(elapsed);
        m_pWorld->SetLayer(0);
        m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
        m_pWorld->IsWalkable(static_cast<int>(m_vPosition.x), static_cast<int>(m_vPosition.y), -1);
        return 1;
    }
    Vector3 GetPosition() override { return m_vPosition; }
    int GetType() override { return m_nType; }
    DWORD GetId() override { return m_dwID; }
    int m_nType = CREATURE_MONSTER;

private:
    World* m_pWorld = nullptr;
    DWORD m_dwID = 0;
    Vector3 m_vPosition;
};
IComponent* MakeCharacter() {
    auto* w = new Walker;
    w->m_nType = CREATURE_CHARACTER;
    return w;
}
IComponent* MakeMonster() { return new Walker; }
const ComponentInfo kKinds[] = {{"Character", MakeCharacter}, {"Monster", MakeMonster}, {nullptr, nullptr}};

void BM_WorldUpdate(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vd-world-bench";
    std::filesystem::create_directories(folder / "Map");
    std::filesystem::create_directories(folder / "Effect");
    const std::string old = Platform::CurrentFolder();
    Platform::SetCurrentFolder(folder.string());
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
    SetComponentPackageFolder((std::string(VD_STAGE_DIR) + "/Packages").c_str());
    if (!LoadComponentPackage("World")) {
        state.SkipWithError("the World package does not load");
        return;
    }
    AddComponent(kKinds);
    World* world = MakeComponentAs<World>("World");
    world->LoadMap("bench", 0);
    const int creatures = static_cast<int>(state.range(0)), effects = static_cast<int>(state.range(1));
    for (int i = 0; i < creatures; ++i) {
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
    for (auto _ : state) world->Update(16);
    state.counters["creatures"] = world->GetCreatureCount();
    state.counters["effects"] = world->CountEffects("bench.fxo");
    world->Release();
    RemoveComponent(kKinds);
    UnloadComponentPackage("World");
    Platform::SetCurrentFolder(old);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WorldUpdate)->Args({500, 200})->Unit(benchmark::kMicrosecond);

// A full load of the installation's town (its 500 x 500 cells, houses, bridge, trees and places), as
// entering it does.
void BM_LoadTheInstalledTown(benchmark::State& state) {
    const std::string old = Platform::CurrentFolder();
    Platform::SetCurrentFolder(VD_STAGE_DIR);
    SetComponentPackageFolder((std::string(VD_STAGE_DIR) + "/Packages").c_str());
    if (!LoadComponentPackage("World")) {
        state.SkipWithError("the World package does not load");
        return;
    }
    World* world = MakeComponentAs<World>("World");
    for (auto _ : state)
        if (world->LoadMap("land0001", 0) != 1) state.SkipWithError("the town does not load");
    world->Release();
    UnloadComponentPackage("World");
    Platform::SetCurrentFolder(old);
}
BENCHMARK(BM_LoadTheInstalledTown)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
