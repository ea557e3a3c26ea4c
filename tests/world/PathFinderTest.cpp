// Paths: around walls, never into a closed room, thinned to straight runs a walker can follow, on
// mounts and over layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cmath>
#include <queue>
#include <string>
#include <vector>

#include "Packages/World/PathFinder.h"
#include "Packages/World/Zone.h"

namespace world_test {
namespace {

using world::PathFinder;
using world::Zone;

Zone Parse(const std::string& text) {
    Zone zone;
    std::string error;
    EXPECT_TRUE(zone.Parse(text, &error)) << error;
    return zone;
}

Vector3 Centre(int x, int y) { return Vector3(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f); }

// Whether a walker can go along the way points one after another (each leg straight and open).
bool Walkable(const Zone& zone, Vector3 from, const std::vector<Vector3>& points, int layer = 0) {
    for (const Vector3& p : points) {
        int end = 0;
        if (!PathFinder::IsClear(zone, from, p, layer, false, &end)) return false;
        from = p;
        layer = end;
    }
    return true;
}

// Rows from y = 0: a wall across x = 4 from y = 0 to 6, open above it.
constexpr char WALL[] =
    "VDMAP 1\nsize 9 9\nrows 0\n"
    "....#....\n"
    "....#....\n"
    "....#....\n"
    "....#....\n"
    "....#....\n"
    "....#....\n"
    "....#....\n"
    ".........\n"
    ".........\n";

TEST(PathFinder, GoesAroundAWallAndEndsAtTheGoal) {
    const Zone zone = Parse(WALL);
    PathFinder finder;
    std::vector<Vector3> points;
    const Vector3 from = Centre(1, 1), goal(7.25f, 1.75f, 0.0f);
    ASSERT_TRUE(finder.Find(zone, from, 0, goal, false, &points));
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.back(), goal);
    EXPECT_TRUE(Walkable(zone, from, points));
    for (const Vector3& p : points) EXPECT_GE(p.y, 1.0f);
    // Thinned: a detour over the wall's end needs only its two corners and the goal.
    EXPECT_LE(points.size(), 3u);
    EXPECT_GT(finder.LastExpanded(), 0);
}

TEST(PathFinder, AStraightWayIsOnePoint) {
    const Zone zone = Parse("VDMAP 1\nsize 200 200\n");
    PathFinder finder;
    std::vector<Vector3> points;
    ASSERT_TRUE(finder.Find(zone, Centre(3, 3), 0, Centre(180, 150), false, &points));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], Centre(180, 150));
    ASSERT_TRUE(finder.Find(zone, Centre(3, 3), 0, Vector3(3.9f, 3.1f, 0.0f), false, &points));  // the same cell
    EXPECT_EQ(points.size(), 1u);
}

TEST(PathFinder, NoWayIntoAClosedRoomOrOntoAClosedCellOrOffTheGrid) {
    const Zone zone = Parse(
        "VDMAP 1\nsize 7 7\nrows 0\n"
        ".......\n"
        ".#####.\n"
        ".#...#.\n"
        ".#...#.\n"
        ".#####.\n"
        ".......\n"
        ".......\n");
    PathFinder finder;
    std::vector<Vector3> points{Vector3()};
    EXPECT_FALSE(finder.Find(zone, Centre(0, 0), 0, Centre(3, 3), false, &points));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(finder.LastExpanded(), 0);  // the room's region is apart: no search at all
    EXPECT_FALSE(finder.Find(zone, Centre(0, 0), 0, Centre(1, 1), false, &points));
    EXPECT_FALSE(finder.Find(zone, Centre(0, 0), 0, Centre(7, 0), false, &points));
    EXPECT_FALSE(finder.Find(zone, Vector3(-0.5f, 0.5f, 0.0f), 0, Centre(6, 6), false, &points));
    EXPECT_FALSE(finder.Find(zone, Vector3(NAN, 0.5f, 0.0f), 0, Centre(6, 6), false, &points));
    // From inside the room it finds its way out no more than in.
    EXPECT_FALSE(finder.Find(zone, Centre(3, 3), 0, Centre(6, 6), false, &points));
    EXPECT_TRUE(finder.Find(zone, Centre(2, 2), 0, Centre(4, 3), false, &points));
}

TEST(PathFinder, NeverCutsTheCornerOfAClosedCell) {
    // Two closed cells touching at a corner leave no diagonal way between them.
    const Zone zone = Parse("VDMAP 1\nsize 2 2\nrows 0\n.#\n#.\n");
    PathFinder finder;
    std::vector<Vector3> points;
    EXPECT_FALSE(finder.Find(zone, Centre(0, 0), 0, Centre(1, 1), false, &points));
    int end = 0;
    EXPECT_FALSE(PathFinder::IsClear(zone, Centre(0, 0), Centre(1, 1), 0, false, &end));
}

TEST(PathFinder, AMountedWalkerKeepsOutOfCellsClosedToMounts) {
    const Zone zone = Parse(
        "VDMAP 1\nsize 5 3\nrows 0\n"
        ".....\n"
        "..m..\n"
        "..#..\n");
    PathFinder finder;
    std::vector<Vector3> points;
    ASSERT_TRUE(finder.Find(zone, Centre(0, 1), 0, Centre(4, 1), false, &points));
    EXPECT_EQ(points.size(), 1u);  // straight through on foot
    ASSERT_TRUE(finder.Find(zone, Centre(0, 1), 0, Centre(4, 1), true, &points));
    EXPECT_GE(points.size(), 2u);  // around it, over the top row
    for (const Vector3& p : points) EXPECT_FALSE(static_cast<int>(p.x) == 2 && static_cast<int>(p.y) == 1);
    int end = 0;
    Vector3 from = Centre(0, 1);
    for (const Vector3& p : points) {
        EXPECT_TRUE(PathFinder::IsClear(zone, from, p, 0, true, &end)) << p.x << "," << p.y;
        from = p;
    }
    EXPECT_FALSE(finder.Find(zone, Centre(0, 1), 0, Centre(2, 1), true, &points));
}

TEST(PathFinder, UpTheStairsOntoTheFloorAbove) {
    // The ground is walled round the yard's top row; the floor at 2 over it is reached by stairs.
    const Zone zone = Parse(
        "VDMAP 1\nsize 6 3\nrows 0\n"
        "......\n"
        "......\n"
        "######\n"
        "stairs 1 0 0 3 0 0.5 2 +x\n"
        "floor 1 3 1 5 2 2\n");
    PathFinder finder;
    std::vector<Vector3> points;
    const Vector3 goal(4.5f, 2.5f, 2.0f);  // on the floor above the closed row
    ASSERT_TRUE(finder.Find(zone, Centre(0, 1), 0, goal, false, &points));
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back().x, goal.x);
    EXPECT_EQ(points.back().z, 2.0f);
    EXPECT_TRUE(Walkable(zone, Centre(0, 1), points));
    // The goal's height chooses the layer: on the ground the top row is closed.
    EXPECT_FALSE(finder.Find(zone, Centre(0, 1), 0, Vector3(4.5f, 2.5f, 0.0f), false, &points));
}

TEST(PathFinder, AnUnboundedZoneGoesStraightToAWalkableGoal) {
    const Zone zone = Parse("VDMAP 1\nblock 5 5\n");
    PathFinder finder;
    std::vector<Vector3> points;
    ASSERT_TRUE(finder.Find(zone, Vector3(-300.0f, 2.0f, 0.0f), 0, Vector3(900.5f, 4.5f, 1.0f), false, &points));
    EXPECT_EQ(points, std::vector<Vector3>{Vector3(900.5f, 4.5f, 1.0f)});
    EXPECT_FALSE(finder.Find(zone, Vector3(), 0, Centre(5, 5), false, &points));
}

TEST(PathFinder, ALongMazeIsFoundAndEveryLegIsOpen) {
    // A serpentine: walls across the zone with a gap at alternating ends.
    std::string text = "VDMAP 1\nsize 60 41\nrows 0\n";
    for (int y = 0; y < 41; ++y) {
        std::string row(60, '.');
        if (y % 4 == 2) {
            row.assign(60, '#');
            row[(y / 4) % 2 ? 0 : 59] = '.';
        }
        text += row + "\n";
    }
    const Zone zone = Parse(text);
    PathFinder finder;
    std::vector<Vector3> points;
    ASSERT_TRUE(finder.Find(zone, Centre(30, 0), 0, Centre(30, 40), false, &points));
    EXPECT_TRUE(Walkable(zone, Centre(30, 0), points));
    EXPECT_GE(points.size(), 10u);  // at least one turn per gap
    EXPECT_LT(points.size(), 60u);  // but not a point per cell
}

// The shortest way's length over the ground's cells (eight neighbours, no closed corner cut), found
// here without the path finder: Dijkstra over the zone's flags.
double ShortestLength(const Zone& zone, int sx, int sy, int gx, int gy, bool mounted = false) {
    const int w = zone.Width(), h = zone.Height();
    std::vector<double> best(static_cast<size_t>(w * h), 1e30);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    auto open_ = [&](int x, int y) {
        if (!zone.OnGrid(x, y)) return false;
        const uint8_t flags = zone.Flags(x, y, 0);
        return (flags & world::CELL_WALK) && !(mounted && (flags & world::CELL_NO_MOUNT));
    };
    best[static_cast<size_t>(sy * w + sx)] = 0;
    open.push({0.0, sy * w + sx});
    while (!open.empty()) {
        const auto [d, at] = open.top();
        open.pop();
        if (d > best[static_cast<size_t>(at)]) continue;
        const int x = at % w, y = at / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((!dx && !dy) || !open_(x + dx, y + dy) || (dx && dy && (!open_(x + dx, y) || !open_(x, y + dy)))) continue;
                const double next = d + ((dx && dy) ? std::sqrt(2.0) : 1.0);
                const size_t n = static_cast<size_t>((y + dy) * w + x + dx);
                if (next < best[n]) best[n] = next, open.push({next, static_cast<int>(n)});
            }
    }
    return best[static_cast<size_t>(gy * w + gx)];
}

TEST(PathFinder, WaysAcrossACrowdedZoneAreNearlyTheShortest) {
    Zone zone;
    zone.MakeGrid(120, 120);
    uint32_t random = 99;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            random = random * 1103515245u + 12345u;
            if ((random >> 16) % 100 < 28 && (x > 1 || y > 1) && (x < 118 || y < 118)) zone.SetFlags(x, y, 0, world::CELL_FLOOR, 0.0f);
        }
    PathFinder finder;
    std::vector<Vector3> points;
    const struct {
        int sx, sy, gx, gy;
    } trips[] = {{0, 0, 119, 119}, {0, 0, 119, 1}, {60, 0, 60, 119}, {1, 1, 30, 100}};
    int found = 0;
    for (const auto& t : trips) {
        if (!(zone.Flags(t.gx, t.gy, 0) & world::CELL_WALK) || !(zone.Flags(t.sx, t.sy, 0) & world::CELL_WALK)) continue;
        const double shortest = ShortestLength(zone, t.sx, t.sy, t.gx, t.gy);
        const bool way = finder.Find(zone, Centre(t.sx, t.sy), 0, Centre(t.gx, t.gy), false, &points);
        EXPECT_EQ(way, shortest < 1e29) << t.gx << "," << t.gy;
        if (!way) continue;
        ++found;
        EXPECT_TRUE(Walkable(zone, Centre(t.sx, t.sy), points));
        double length = 0.0;
        Vector3 at = Centre(t.sx, t.sy);
        for (const Vector3& p : points) {
            length += std::hypot(p.x - at.x, p.y - at.y);
            at = p;
        }
        EXPECT_LE(length, shortest * 1.1 + 1e-3) << t.gx << "," << t.gy;  // a tenth longer at the most
    }
    EXPECT_GE(found, 2);
}


// Zones of several sectors whose ways a search must get right on foot and mounted: open ground (whose
// sectors need no search inside them), walls across the sectors' edges with one gap, cells closed to
// mounts only, ground cells without floor, and crowds of closed cells. Every way is found where one exists, open leg by leg for
// its walker and at most a tenth longer than the shortest; where no cell is closed to mounts, the
// mounted way is the one on foot.
TEST(PathFinder, WaysOverManySectorsOnFootAndMountedAreOpenAndNearlyTheShortest) {
    constexpr int SIDE = 96;
    constexpr uint8_t CLOSED = world::CELL_FLOOR;
    constexpr uint8_t NO_MOUNT = world::CELL_FLOOR | world::CELL_WALK | world::CELL_NO_MOUNT;
    constexpr uint8_t NO_FLOOR = 0xFF;  // the cell's flags cleared
    const struct {
        const char* name;
        std::function<uint8_t(int x, int y, uint32_t random)> cell;  // 0: open
    } zones[] = {
        {"open ground", [](int, int, uint32_t) { return uint8_t{0}; }},
        {"a wall with one gap", [](int x, int y, uint32_t) { return x == 47 && y != 80 ? CLOSED : uint8_t{0}; }},
        {"a band closed to mounts with one gap",
         [](int x, int y, uint32_t) { return y >= 40 && y < 56 && x != 90 ? NO_MOUNT : uint8_t{0}; }},
        {"rooms with doors on the sectors' edges",
         [](int x, int y, uint32_t) {
             const bool wall = (x % 16 == 15 && y % 16 != 7) || (y % 16 == 0 && x % 16 != 3 && x % 16 != 12);
             return wall ? CLOSED : uint8_t{0};
         }},
        {"ground without floor in lines across the sectors",
         [](int x, int y, uint32_t) { return x % 20 == 9 && y % 24 != 5 ? NO_FLOOR : uint8_t{0}; }},
        {"a crowd with patches closed to mounts",
         [](int x, int y, uint32_t random) {
             if ((random >> 16) % 100 < 22) return CLOSED;
             return (x / 8 + y / 8) % 5 == 0 ? NO_MOUNT : uint8_t{0};
         }},
    };
    const struct {
        int sx, sy, gx, gy;
    } trips[] = {{0, 0, 95, 95}, {2, 90, 93, 3}, {10, 30, 80, 70}, {47, 2, 47, 93}, {5, 48, 90, 48}, {60, 60, 1, 1}, {30, 95, 31, 0}};
    for (const auto& z : zones) {
        Zone zone;
        zone.MakeGrid(SIDE, SIDE);
        uint32_t random = 7;
        bool noMount = false;
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x) {
                random = random * 1103515245u + 12345u;
                const uint8_t flags = z.cell(x, y, random);
                if (flags) zone.SetFlags(x, y, 0, flags == NO_FLOOR ? uint8_t{0} : flags, 0.0f);
                noMount = noMount || flags == NO_MOUNT;
            }
        for (const auto& t : trips)  // the trips' ends are open ground
            for (const auto& [x, y] : {std::make_pair(t.sx, t.sy), std::make_pair(t.gx, t.gy)})
                zone.SetFlags(x, y, 0, world::CELL_FLOOR | world::CELL_WALK, 0.0f);
        PathFinder finder;
        int found = 0;
        for (const auto& t : trips) {
            std::vector<Vector3> ways[2];
            for (const bool mounted : {false, true}) {
                const std::string trip = std::string(z.name) + (mounted ? ", mounted, " : ", on foot, ") + std::to_string(t.sx) + "," +
                                         std::to_string(t.sy) + " to " + std::to_string(t.gx) + "," + std::to_string(t.gy);
                const double shortest = ShortestLength(zone, t.sx, t.sy, t.gx, t.gy, mounted);
                std::vector<Vector3>& points = ways[mounted ? 1 : 0];
                const bool way = finder.Find(zone, Centre(t.sx, t.sy), 0, Centre(t.gx, t.gy), mounted, &points);
                EXPECT_EQ(way, shortest < 1e29) << trip;
                if (!way) continue;
                ++found;
                Vector3 at = Centre(t.sx, t.sy);
                double length = 0.0;
                for (const Vector3& p : points) {
                    int end = 0;
                    EXPECT_TRUE(PathFinder::IsClear(zone, at, p, 0, mounted, &end)) << trip << " at " << p.x << "," << p.y;
                    length += std::hypot(p.x - at.x, p.y - at.y);
                    at = p;
                }
                EXPECT_EQ(static_cast<int>(at.x), t.gx) << trip;
                EXPECT_EQ(static_cast<int>(at.y), t.gy) << trip;
                EXPECT_LE(length, shortest * 1.1 + 1e-3) << trip;
            }
            if (!noMount) {
                EXPECT_EQ(ways[0], ways[1]) << z.name;
            }
        }
        EXPECT_GE(found, 8) << z.name;  // most trips have a way
    }
}

}  // namespace
}  // namespace world_test
