// The installation's zones, lights and effects as the map and world makers staged them: they load
// without a log line and hold what the game relies on.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <queue>
#include <random>

#include "Common/GlobalMemory.h"
#include "Packages/World/PathFinder.h"
#include "Packages/World/Zone.h"
#include "WorldTestSupport.h"

namespace world_test {
namespace {

class InstalledZones : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(support::LinkStageData(m_dir.Path(), {"Map", "Effect", "Object"}));
    }
    // The way points from one point to another on the layer given, freed again; 0 when none.
    int Path(const Vector3& from, const Vector3& to, int layer, int mounted = 0) {
        m_pWorld->SetLayer(layer);
        Vector3* points = nullptr;
        const int count = m_pWorld->FindPath(from, to, &points, mounted);
        if (points) GlobalMemory.Free(points);
        return count;
    }
    float Height(float x, float y, int layer) {
        m_pWorld->SetLayer(layer);
        const Vector3 p(x, y, 0.0f);
        return m_pWorld->GetHeight(&p);
    }
};

TEST_F(InstalledZones, TheTownHasRoadsHousesWithAnUpperFloorWaterAndItsPlaces) {
    // How long the town takes to load is measured by the World benchmark.
    ASSERT_EQ(m_pWorld->LoadMap("land0001", 0), 1) << m_pWorld->GetLastLog();
    EXPECT_EQ(m_pWorld->GetLogCount(), 0) << m_pWorld->GetLastLog();
    // The people of the town, its well and its door.
    for (DWORD id : {1u, 2u, 3u}) EXPECT_NE(m_pWorld->FindNpc(id), nullptr) << id;
    FuncEntity* well = m_pWorld->FindFuncEntity(1);
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->GetKind(), 1);
    Door* door = m_pWorld->PickDoor(Vector3(), Vector3(250.5f, 300.0f, 1.0f), Vector3(0, 1, 0));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetValue(), 1u);
    // Character 1000's hired hand comes with it.
    MakeCharacter(1000, 250, 250);
    EXPECT_NE(m_pWorld->FindMercenary(1000), nullptr);

    // From the square up the stairs onto the upper floor of the house north-west of it (at 3).
    const Vector3 square(250.5f, 250.5f, 0.0f);
    EXPECT_FLOAT_EQ(Height(234.5f, 268.5f, 1), 3.0f);
    EXPECT_FLOAT_EQ(Height(234.5f, 268.5f, 0), 0.0f);
    EXPECT_GT(Path(square, Vector3(234.5f, 268.5f, 3.0f), 0), 0);
    EXPECT_GT(Path(square, Vector3(234.5f, 268.5f, 0.0f), 0), 0);  // and into its ground floor
    // Mounted, a rider still gets round the town, but into no house.
    EXPECT_GT(Path(square, Vector3(120.5f, 250.5f, 0.0f), 0, 1), 0);
    EXPECT_EQ(Path(square, Vector3(234.5f, 268.5f, 0.0f), 0, 1), 0);
    // The lake: water over a sunk bed, the shore wadeable, the middle too deep.
    EXPECT_FLOAT_EQ(m_pWorld->GetWaterHeight(), -0.4f);
    EXPECT_LT(Height(352.5f, 160.5f, 0), -2.0f);
    EXPECT_FALSE(m_pWorld->IsWalkable(352, 160, 0));
    EXPECT_TRUE(m_pWorld->IsWalkable(313, 160, 0));
    EXPECT_LT(Height(313.5f, 160.5f, 0), -0.4f);
    EXPECT_EQ(Path(square, Vector3(352.5f, 160.5f, -2.0f), 0), 0);
    // The footbridge over it: up its ramp from the southern shore onto the deck between its railings, and
    // down onto the northern shore.
    EXPECT_NEAR(Height(352.5f, 160.5f, 1), 0.8f, 0.01f);
    EXPECT_TRUE(m_pWorld->IsWalkable(352, 160, 1));
    EXPECT_FALSE(m_pWorld->IsWalkable(350, 160, 1));  // the railings
    EXPECT_FALSE(m_pWorld->IsWalkable(354, 160, 1));
    const Vector3 south(352.5f, 110.5f, 0.0f), north(352.5f, 210.5f, 0.0f), deck(352.5f, 160.5f, 0.8f);
    EXPECT_GT(Path(south, deck, 0), 0);
    EXPECT_GT(Path(deck, north, 1), 0);
    EXPECT_EQ(Path(south, Vector3(351.5f, 160.5f, -2.5f), 0), 0);  // the water below stays too deep
    // A mounted rider may cross too.
    EXPECT_GT(Path(south, deck, 0, 1), 0);
}

// A walker stepping north along the footbridge's middle from the lake's southern shore, as the own
// character's move step asks the World each frame: up the ramp onto the bridge's layer, over the water
// on the deck, and down onto the northern shore.
TEST_F(InstalledZones, AWalkerCrossesTheLakeOnTheFootbridgeStepByStep) {
    ASSERT_EQ(m_pWorld->LoadMap("land0001", 0), 1) << m_pWorld->GetLastLog();
    constexpr float kStep = 0.05f;  // a frame's step at walking speed
    Vector3 at(352.5f, 108.5f, 0.0f);
    BYTE layer = 0;
    StepCell cell;
    std::map<int, int> layerOfRow;
    for (int i = 0; i < 2400 && at.y < 212.0f; ++i) {
        Vector3 next(at.x, at.y + kStep, 0.0f);
        BYTE found = layer;
        next.z = m_pWorld->GetStepHeight(layer, &next, &found, &cell);
        ASSERT_TRUE(m_pWorld->IsWalkable(static_cast<int>(next.x), static_cast<int>(next.y), -1)) << next.y;
        ASSERT_LE(std::fabs(next.z - at.z), 0.6f) << "a step no walker takes at " << next.y;
        layer = found;
        at = next;
        layerOfRow[static_cast<int>(at.y)] = layer;
    }
    ASSERT_GE(at.y, 212.0f);
    EXPECT_EQ(layerOfRow[114], 0);  // the shore
    for (int y = 115; y <= 205; ++y) EXPECT_EQ(layerOfRow[y], 1) << y;  // the ramps and the deck
    EXPECT_EQ(layerOfRow[207], 0);
    EXPECT_NEAR(at.z, Height(at.x, at.y, 0), 0.01f) << "back on the ground";
    // A click on the deck is a walk for a walker on the bridge; the ground below it stays closed.
    EXPECT_TRUE(m_pWorld->IsWalkable(352, 160, 1));
    EXPECT_FALSE(m_pWorld->IsWalkable(352, 160, 0));
    EXPECT_TRUE(m_pWorld->IsWalkable(352, 117, 0));  // the ramp's top, clicked from the shore
}

TEST_F(InstalledZones, TheFieldIsOpenGroundWithObstaclesAcrossIt) {
    ASSERT_EQ(m_pWorld->LoadMap("land0002", 0), 1) << m_pWorld->GetLastLog();
    EXPECT_EQ(m_pWorld->GetLogCount(), 0) << m_pWorld->GetLastLog();
    EXPECT_NE(m_pWorld->FindNpc(10), nullptr);
    int closed = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x) closed += m_pWorld->IsWalkable(x, y, 0) ? 0 : 1;
    EXPECT_GT(closed, 1000);   // trees and rocks
    EXPECT_LT(closed, 25000);  // but open ground
    EXPECT_GT(Height(330.5f, 380.5f, 0), 5.0f);  // a hill
    // Its slopes are drawn in few tiles.
    m_pWorld->GetTerrain()->SetViewPosition(Vector3(330.5f, 380.5f, 8.0f));
    m_pWorld->Render();
    EXPECT_GT(m_pWorld->GetDrawCounts().nGroundTiles, 50);
    EXPECT_LT(m_pWorld->GetDrawCounts().nGroundTiles, 1500);
    EXPECT_GT(m_pWorld->GetDrawCounts().nObjects, 50);  // trees and rocks around
    EXPECT_GT(Path(Vector3(5.5f, 250.5f, 0), Vector3(490.5f, 30.5f, 0), 0), 1);
    EXPECT_GT(Path(Vector3(5.5f, 250.5f, 0), Vector3(380.5f, 250.5f, 0), 0), 0);  // into the monsters' area
}

// The shortest way's length from one ground cell to another, found here without the path finder: A*
// over (cell, layer) as a walker on foot moves (eight neighbours, onto the layer it stands on there, no
// closed corner cut), the straight steps 1 long, the diagonal ones the square root of 2. Negative: none.
double ShortestWay(const world::Zone& zone, int sx, int sy, int gx, int gy) {
    const int w = zone.Width(), h = zone.Height(), layers = zone.LayerCount();
    const double root2 = std::sqrt(2.0);
    auto estimate = [&](int x, int y) {
        const double dx = std::abs(x - gx), dy = std::abs(y - gy);
        return std::max(dx, dy) + (root2 - 1.0) * std::min(dx, dy);
    };
    auto enter = [&](int x, int y, int layer, int* onto) {
        if (!zone.OnGrid(x, y)) return false;
        int standing = zone.StandingLayer(x, y, layer);
        if (standing >= layers) standing = 0;
        *onto = standing;
        return (zone.Flags(x, y, standing) & world::CELL_WALK) != 0;
    };
    std::vector<double> best(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(layers), 1e30);
    auto index = [&](int x, int y, int l) { return (static_cast<size_t>(l) * static_cast<size_t>(h) + static_cast<size_t>(y)) * static_cast<size_t>(w) + static_cast<size_t>(x); };
    using Item = std::pair<double, size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    best[index(sx, sy, 0)] = 0.0;
    open.push({estimate(sx, sy), index(sx, sy, 0)});
    while (!open.empty()) {
        const size_t at = open.top().second;
        open.pop();
        const int x = static_cast<int>(at % static_cast<size_t>(w)), y = static_cast<int>(at / static_cast<size_t>(w) % static_cast<size_t>(h));
        const int l = static_cast<int>(at / (static_cast<size_t>(w) * static_cast<size_t>(h)));
        if (x == gx && y == gy && l == 0) return best[at];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int onto = 0, side = 0;
                if ((!dx && !dy) || !enter(x + dx, y + dy, l, &onto)) continue;
                if (dx && dy && (!enter(x + dx, y, l, &side) || !enter(x, y + dy, l, &side))) continue;
                const double g = best[at] + ((dx && dy) ? root2 : 1.0);
                const size_t next = index(x + dx, y + dy, onto);
                if (g + 1e-9 >= best[next]) continue;
                best[next] = g;
                open.push({g + estimate(x + dx, y + dy), next});
            }
    }
    return -1.0;
}

// Random pairs of ground cells at least 100 apart, as a player clicks across the zone: the World's way
// between them is open leg by leg and at most a tenth longer than the shortest.
class InstalledZoneWays : public InstalledZones, public testing::WithParamInterface<const char*> {};

TEST_P(InstalledZoneWays, AreOpenAndWithinATenthOfTheShortest) {
    const std::string name = GetParam();
    ASSERT_EQ(m_pWorld->LoadMap(name.c_str(), 0), 1) << m_pWorld->GetLastLog();
    world::Zone zone;
    std::string error;
    ASSERT_TRUE(zone.Parse(support::ReadFile(m_dir / ("Map/" + name + ".map")), &error)) << error;
    auto ground = [&](int x, int y) { return (zone.Flags(x, y, 0) & world::CELL_WALK) && zone.StandingLayer(x, y, 0) == 0; };
    std::mt19937 random(33);
    int pairs = 0;
    for (int tries = 0; pairs < 30 && tries < 10000; ++tries) {
        const int sx = static_cast<int>(random() % 500), sy = static_cast<int>(random() % 500);
        const int gx = static_cast<int>(random() % 500), gy = static_cast<int>(random() % 500);
        if (std::hypot(sx - gx, sy - gy) < 100.0 || !ground(sx, sy) || !ground(gx, gy)) continue;
        const double shortest = ShortestWay(zone, sx, sy, gx, gy);
        const Vector3 from(static_cast<float>(sx) + 0.5f, static_cast<float>(sy) + 0.5f, zone.CellHeight(sx, sy, 0));
        const Vector3 to(static_cast<float>(gx) + 0.5f, static_cast<float>(gy) + 0.5f, zone.CellHeight(gx, gy, 0));
        m_pWorld->SetLayer(0);
        Vector3* points = nullptr;
        const int count = m_pWorld->FindPath(from, to, &points, 0);
        const std::string trip = std::to_string(sx) + "," + std::to_string(sy) + " to " + std::to_string(gx) + "," + std::to_string(gy);
        ASSERT_EQ(count > 0, shortest >= 0.0) << trip;
        if (count <= 0) continue;
        ++pairs;
        double length = 0.0;
        Vector3 at = from;
        int layer = 0;
        for (int i = 0; i < count; ++i) {
            int end = 0;
            EXPECT_TRUE(world::PathFinder::IsClear(zone, at, points[i], layer, false, &end)) << trip << ", leg " << i;
            length += std::hypot(points[i].x - at.x, points[i].y - at.y);
            at = points[i];
            layer = end;
        }
        GlobalMemory.Free(points);
        EXPECT_EQ(static_cast<int>(std::floor(at.x)), gx) << trip;
        EXPECT_EQ(static_cast<int>(std::floor(at.y)), gy) << trip;
        EXPECT_LE(length, shortest * 1.1 + 1e-3) << trip;
    }
    EXPECT_EQ(pairs, 30);
}
INSTANTIATE_TEST_SUITE_P(TheTownAndTheField, InstalledZoneWays, testing::Values("land0001", "land0002"));

// What the path finder learnt of a zone goes with it: a zone replaced at once, or left for no zone, or
// the World released right after a load, leaves nothing behind that a later search or the release meets.
TEST_F(InstalledZones, AZoneReplacedRightAfterItsLoadLeavesNoWaysBehind) {
    const Vector3 square(250.5f, 250.5f, 0.0f), west(5.5f, 250.5f, 0.0f), east(490.5f, 30.5f, 0.0f);
    ASSERT_EQ(m_pWorld->LoadMap("land0001", 0), 1);
    ASSERT_EQ(m_pWorld->LoadMap("land0002", 0), 1);
    EXPECT_GT(Path(west, east, 0), 0);
    EXPECT_EQ(m_pWorld->LoadMap("no_such_zone", 0), 0);
    EXPECT_EQ(Path(west, east, 0), 1);  // no zone: open ground, straight to the goal
    ASSERT_EQ(m_pWorld->LoadMap("land0001", 0), 1);
    EXPECT_GT(Path(square, Vector3(234.5f, 268.5f, 3.0f), 0), 0);
    EXPECT_EQ(Path(square, Vector3(352.5f, 160.5f, -2.0f), 0), 0);
    World* other = MakeComponentAs<World>("World");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->LoadMap("land0002", 0), 1);
    other->Release();
}

// A load that leaves the paths to the first search (as the benchmarks load the town beside the
// client's load) gives the same ways, point for point.
TEST_F(InstalledZones, WaysLearntOnTheFirstSearchAreThoseLearntAtTheLoad) {
    World* lazy = MakeComponentAs<World>("World");
    ASSERT_NE(lazy, nullptr);
    lazy->SetLearnPathsOnLoad(0);
    ASSERT_EQ(lazy->LoadMap("land0001", 0), 1);
    ASSERT_EQ(m_pWorld->LoadMap("land0001", 0), 1);
    const Vector3 trips[][2] = {{{250.5f, 250.5f, 0.0f}, {234.5f, 268.5f, 3.0f}},
                                {{5.5f, 250.5f, 0.0f}, {490.5f, 30.5f, 0.0f}},
                                {{40.5f, 460.5f, 0.0f}, {470.5f, 470.5f, 0.0f}}};
    for (const auto& trip : trips) {
        Vector3* learnt = nullptr;
        Vector3* late = nullptr;
        m_pWorld->SetLayer(0);
        lazy->SetLayer(0);
        const int count = m_pWorld->FindPath(trip[0], trip[1], &learnt, 0);
        ASSERT_EQ(lazy->FindPath(trip[0], trip[1], &late, 0), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(late[i].x, learnt[i].x);
            EXPECT_EQ(late[i].y, learnt[i].y);
        }
        if (learnt) GlobalMemory.Free(learnt);
        if (late) GlobalMemory.Free(late);
    }
    lazy->Release();
}

TEST_F(InstalledZones, TheIndoorZoneIsAClosedRoom) {
    m_pWorld->SetMapKind(2);
    ASSERT_EQ(m_pWorld->LoadIndoorMap("bi_0003"), 1) << m_pWorld->GetLastLog();
    EXPECT_EQ(m_pWorld->GetLogCount(), 0) << m_pWorld->GetLastLog();
    EXPECT_NE(m_pWorld->FindNpc(20), nullptr);
    EXPECT_NE(m_pWorld->FindFuncEntity(3), nullptr);
    EXPECT_NE(m_pWorld->PickDoor(Vector3(), Vector3(20.5f, 4.0f, 1.0f), Vector3(0, -1, 0)), nullptr);
    EXPECT_GT(Path(Vector3(20.5f, 2.5f, 0), Vector3(33.5f, 26.5f, 0), 0), 0);  // round the counter
    for (int x = 0; x < 40; ++x) EXPECT_FALSE(m_pWorld->IsWalkable(x, 0, 0)) << x;
}

// A box standing upright, turned about z: its middle, half its sides along its own x and y, its heights.
struct UprightBox {
    float x, y, hx, hy, degrees, z0, z1;
};

// Whether two such boxes share room (touching is not).
bool Overlap(const UprightBox& a, const UprightBox& b) {
    if (a.z1 <= b.z0 + 1e-3f || b.z1 <= a.z0 + 1e-3f) return false;
    const float ta = a.degrees * 3.14159265f / 180.0f, tb = b.degrees * 3.14159265f / 180.0f;
    const float axes[4][2] = {{std::cos(ta), std::sin(ta)}, {-std::sin(ta), std::cos(ta)},
                              {std::cos(tb), std::sin(tb)}, {-std::sin(tb), std::cos(tb)}};
    const float dx = b.x - a.x, dy = b.y - a.y;
    for (const auto& u : axes) {
        const float reachA = a.hx * std::fabs(axes[0][0] * u[0] + axes[0][1] * u[1]) + a.hy * std::fabs(axes[1][0] * u[0] + axes[1][1] * u[1]);
        const float reachB = b.hx * std::fabs(axes[2][0] * u[0] + axes[2][1] * u[1]) + b.hy * std::fabs(axes[3][0] * u[0] + axes[3][1] * u[1]);
        if (std::fabs(dx * u[0] + dy * u[1]) >= reachA + reachB - 1e-3f) return false;
    }
    return true;
}

// Each door of the installed zones stands clear of the blocks they are built of, with open room before
// one face of its leaf and a cell there to stand on, its middle under the open sky (no roof between it
// and the camera above): a player sees the door where its name is shown.
class InstalledZoneDoors : public InstalledZones, public testing::WithParamInterface<const char*> {};

TEST_P(InstalledZoneDoors, StandClearOfTheWallsAndCanBeSeen) {
    const std::string name = GetParam();
    world::Zone zone;
    std::string error;
    ASSERT_TRUE(zone.Parse(support::ReadFile(m_dir / ("Map/" + name + ".map")), &error)) << error;
    ASSERT_FALSE(zone.Doors().empty());
    std::vector<UprightBox> blocks;
    for (const world::ZoneObject& o : zone.Objects()) {
        if (o.strFile != "block.mod") continue;
        const float z = o.bOnGround ? zone.GroundHeight(o.vPosition.x, o.vPosition.y) : o.vPosition.z;
        blocks.push_back({o.vPosition.x, o.vPosition.y, 0.5f * o.vScale.x, 0.5f * o.vScale.y, o.fFacing, z, z + o.vScale.z});
    }
    for (const world::ZoneDoor& door : zone.Doors()) {
        SCOPED_TRACE("door " + std::to_string(door.dwValue));
        const float x = static_cast<float>(door.x) + 0.5f, y = static_cast<float>(door.y) + 0.5f;
        const float z = zone.CellHeight(door.x, door.y, door.nLayer);
        // The leaf of "Object/door.mod" (as the world maker builds it) and the room a step deep before either face.
        const UprightBox leaf{x, y, 0.48f, 0.08f, door.fFacing, z, z + 2.05f};
        for (const UprightBox& block : blocks)
            EXPECT_FALSE(Overlap(leaf, block)) << "a block at " << block.x << "," << block.y;
        const float t = door.fFacing * 3.14159265f / 180.0f, nx = -std::sin(t), ny = std::cos(t);
        int seen = 0;
        for (const float side : {1.0f, -1.0f}) {
            const UprightBox before{x + side * nx * 0.58f, y + side * ny * 0.58f, 0.45f, 0.5f, door.fFacing, z + 0.1f, z + 2.0f};
            const bool open = std::none_of(blocks.begin(), blocks.end(), [&](const UprightBox& b) { return Overlap(before, b); });
            const int cx = static_cast<int>(std::floor(x + side * nx)), cy = static_cast<int>(std::floor(y + side * ny));
            const UprightBox sky{static_cast<float>(cx) + 0.5f, static_cast<float>(cy) + 0.5f, 0.25f, 0.25f, 0.0f, z + 0.1f, z + 100.0f};
            const bool under = std::any_of(blocks.begin(), blocks.end(), [&](const UprightBox& b) { return Overlap(sky, b); });
            seen += open && !under && zone.OnGrid(cx, cy) && (zone.Flags(cx, cy, door.nLayer) & world::CELL_WALK) ? 1 : 0;
        }
        EXPECT_GE(seen, 1);
    }
}
INSTANTIATE_TEST_SUITE_P(TheTownAndTheCellar, InstalledZoneDoors, testing::Values("land0001", "bi_0003"));

TEST_F(InstalledZones, TheSettingsNameTheMapAndItsAreas) {
    const std::string town = support::ReadFile(m_dir / "Map/land0001.ini");
    EXPECT_NE(town.find("map_name Vorlane\n"), std::string::npos);
    EXPECT_NE(town.find("area_harbor 4 1 "), std::string::npos);
    EXPECT_NE(town.find("area_gull 4 2 "), std::string::npos);
    const std::string field = support::ReadFile(m_dir / "Map/land0002.ini");
    EXPECT_NE(field.find("map_name Field\n"), std::string::npos);
    EXPECT_NE(field.find("monster_area "), std::string::npos);
    EXPECT_NE(field.find("area_smallwind 4 3 "), std::string::npos);
    EXPECT_EQ(town.find('#'), std::string::npos);  // read word by word: no comments
}

TEST_F(InstalledZones, EveryEffectTheGamePlaysHasAFileAndTheLightsLoad) {
    m_pWorld->LoadLight("Light.txt");
    m_pWorld->LoadLight("indoor.txt");
    ASSERT_EQ(m_pWorld->LoadMap("bi_0003", 0), 1);
    TestCreature* hero = MakeCharacter(1, 5, 5);
    TestCreature* monster = MakeMonster(2, 9, 5);
    const char* spawned[] = {"die.fxo", "pamoon.fxo", "pointer.fxo", "loading.fxo", "selfloading.fxo", "slash.fxo", "heal.fxo"};
    for (const char* name : spawned) EXPECT_NE(m_pWorld->SpawnEffect(name, Vector3(), Quaternion(), 0), 0u) << name;
    Effect* marker = m_pWorld->CreateEffect("mob_tageting.fxo");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetFrameCount(), 60u);
    m_pWorld->ReleaseEffect(marker, "mob_tageting.fxo");
    const char* played[] = {
        "\xc5\xa9\xb8\xae\xc6\xbc\xc4\xc3", "\xc0\xda\xbd\xc5\xc5\xb8\xb0\xdd", "\xc5\xb8\xb0\xdd" "1", "\xc5\xb8\xb0\xdd" "2",
        "\xc5\xb8\xb0\xdd" "3", "\xb7\xb9\xba\xa7\xbe\xf7", "\xc6\xea" "01\xb0\xf8\xb0\xdd", "\xc8\xfa\xb8\xb5\xc6\xf7\xbc\xc7" "1",
        "\xb8\xb6\xb3\xaa\xc6\xf7\xbc\xc7" "3", "\xbd\xba\xc5\xcf\xb0\xf8\xb0\xdd", "\xc0\xcc\xb5\xbf\xc1\xa4\xc1\xf6",
        "\xb0\xf8\xb0\xdd\xc1\xa4\xc1\xf6" "a", "\xc4\xb3\xbd\xac" "0023", "\xc4\xb3\xbd\xac" "0073", "Close class level up",
        "White maguc class level up", "FireBoltA"};
    for (const char* name : played) EXPECT_EQ(m_pWorld->PlayEffect(name, hero, hero, 1), 1) << name;
    for (const char* name : {"iceknight", "\xb8\xde\xc0\xcc", "\xbf\xac\xb1\xe2"}) m_pWorld->PlayEffectAt(name, Vector3(3, 3, 0));
    EXPECT_EQ(m_pWorld->CountEffects("iceknight"), 1);
    // The missiles, which fly at their own speeds.
    for (const char* name : {"\xb1\xe2\xba\xbb\xc8\xad\xbb\xec", "\xb4\xdc\xb1\xc3\xb1\xe2\xba\xbb", "FireBoltB"})
        EXPECT_EQ(m_pWorld->PlayEffect(name, hero, monster, 1), 1) << name;
    m_pWorld->GetTerrain()->SetViewPosition(Vector3(5, 5, 0));
    m_pWorld->Render();
    EXPECT_GT(m_pWorld->GetDrawCounts().nEffectParts, 50);
    EXPECT_GT(m_pWorld->GetDrawCounts().nGroundTiles, 0);
    m_pWorld->Update(5000);
    EXPECT_EQ(hero->m_nFlushes, 3);
    EXPECT_EQ(m_pWorld->GetLogCount(), 0) << m_pWorld->GetLastLog();
}

}  // namespace
}  // namespace world_test
