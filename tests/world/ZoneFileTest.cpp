// The zone file: what each line makes, which layer a walker stands on, and every damaged form refused.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "Packages/World/Zone.h"

namespace world_test {
namespace {

using world::CELL_FLOOR;
using world::CELL_NO_MOUNT;
using world::CELL_WALK;
using world::Zone;

// A 6 x 4 house: ground walls round a room, an upper floor at 3 over it reached by stairs from the
// ground, and a bridge over the water at 2.
constexpr char HOUSE[] =
    "VDMAP 1\n"
    "size 6 4\n"
    "water 0.5\n"
    "rows 0\n"
    "......\n"
    ".####.\n"
    ".#..#.\n"
    ".####.\n"
    "floor 1 1 1 4 3 3\n"
    "wall 1 1 3 4 3\n"
    "stairs 1 0 0 3 0 0.5 2 +x\n"
    "nomount 0 5 0 5 3\n"
    "ground 0 0 2 1 0x808080\n"
    "object house.mod 2.5 2.5 - 90 2\n"
    "object block.mod 1 0.5 0.25 0 4 0.5 3 0x8A6A40\n"
    "entity 70 1 0 0 0 Well\n"
    "door 9 3 1 0 180\n"
    "npc 301 5 3 45 1\n"
    "mercenary 5 12 4 0\n"
    "lamp 1 1 4 0xFFE0A0 12\n";

TEST(ZoneFile, EachLineMakesWhatItSays) {
    Zone zone;
    std::string error;
    ASSERT_TRUE(zone.Parse(HOUSE, &error)) << error;
    EXPECT_TRUE(zone.IsBounded());
    EXPECT_EQ(zone.Width(), 6);
    EXPECT_EQ(zone.Height(), 4);
    EXPECT_EQ(zone.LayerCount(), 2);
    EXPECT_EQ(zone.WaterHeight(), 0.5f);
    EXPECT_EQ(zone.Flags(0, 0, 0), CELL_FLOOR | CELL_WALK);
    EXPECT_EQ(zone.Flags(1, 1, 0), CELL_FLOOR);  // a wall
    EXPECT_EQ(zone.Flags(5, 2, 0), CELL_FLOOR | CELL_WALK | CELL_NO_MOUNT);
    EXPECT_EQ(zone.Flags(2, 2, 1), CELL_FLOOR | CELL_WALK);
    EXPECT_EQ(zone.Flags(2, 3, 1), CELL_FLOOR);  // the upper floor's wall
    EXPECT_EQ(zone.Flags(5, 0, 1), 0);           // no floor there
    EXPECT_EQ(zone.CellHeight(2, 2, 1), 3.0f);
    EXPECT_FLOAT_EQ(zone.CellHeight(0, 0, 1), 0.5f);  // the stairs, step by step
    EXPECT_FLOAT_EQ(zone.CellHeight(1, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(zone.CellHeight(3, 0, 1), 2.0f);
    EXPECT_EQ(zone.GroundColour(1, 1), 0xFF808080u);
    EXPECT_EQ(zone.GroundColour(4, 3), world::DEFAULT_GROUND_COLOUR);

    ASSERT_EQ(zone.Objects().size(), 2u);
    EXPECT_EQ(zone.Objects()[0].strFile, "house.mod");
    EXPECT_TRUE(zone.Objects()[0].bOnGround);
    EXPECT_EQ(zone.Objects()[0].fFacing, 90.0f);
    EXPECT_EQ(zone.Objects()[0].vScale, Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(zone.Objects()[0].dwTint, 0xFFFFFFFFu);
    EXPECT_EQ(zone.Objects()[1].vScale, Vector3(4.0f, 0.5f, 3.0f));
    EXPECT_EQ(zone.Objects()[1].dwTint, 0xFF8A6A40u);
    EXPECT_EQ(zone.Objects()[1].vPosition, Vector3(1.0f, 0.5f, 0.25f));
    ASSERT_EQ(zone.Entities().size(), 1u);
    EXPECT_EQ(zone.Entities()[0].dwID, 70u);
    EXPECT_EQ(zone.Entities()[0].strName, "Well");
    ASSERT_EQ(zone.Doors().size(), 1u);
    EXPECT_EQ(zone.Doors()[0].dwValue, 9u);
    EXPECT_EQ(zone.Doors()[0].fFacing, 180.0f);
    ASSERT_EQ(zone.Npcs().size(), 1u);
    EXPECT_EQ(zone.Npcs()[0].nLayer, 1);
    ASSERT_EQ(zone.Mercenaries().size(), 1u);
    EXPECT_EQ(zone.Mercenaries()[0].wType, 12);
    ASSERT_EQ(zone.Lamps().size(), 1u);
    EXPECT_EQ(zone.Lamps()[0].dwColour, 0xFFFFE0A0u);
}

TEST(ZoneFile, HeightsOnTwoLayers) {
    Zone zone;
    std::string error;
    ASSERT_TRUE(zone.Parse("VDMAP 1\nsize 2 2\nheights 0 0 0\n0 2 4\n0 4 8\nfloor 1 0 0 1 0 6\n", &error)) << error;
    EXPECT_FLOAT_EQ(zone.GroundHeight(1.5f, 1.5f), 4.5f);
    EXPECT_FLOAT_EQ(zone.GroundHeight(0.5f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(zone.GroundHeight(-3.0f, 9.0f), 0.0f);  // off the grid: the nearest edge
    EXPECT_EQ(zone.CellHeight(0, 0, 1), 6.0f);
    EXPECT_FLOAT_EQ(zone.CellHeight(0, 1, 1), 1.5f);  // no floor there: the ground at the centre
}

// Which layer a walker on a layer stands on at a cell.
TEST(ZoneFile, AWalkerKeepsItsFloorFallsOffItsEdgeAndClimbsStairs) {
    Zone zone;
    ASSERT_TRUE(zone.Parse(HOUSE, nullptr));
    struct Case {
        int x, y, layer, standing;
    } cases[] = {
        {2, 2, 0, 0},  // under the upper floor: it lies far above
        {2, 2, 1, 1},  // on it
        {5, 2, 1, 0},  // off its edge: down to the ground
        {0, 0, 0, 1},  // the foot of the stairs lies within a step
        {3, 0, 1, 1},  // up the stairs
        {5, 1, 3, 3},  // a layer the zone does not have stays
    };
    for (const Case& c : cases) EXPECT_EQ(zone.StandingLayer(c.x, c.y, c.layer), c.standing) << c.x << "," << c.y << " on " << c.layer;
    EXPECT_TRUE(zone.IsWalkable(2, 2, 0, false));
    EXPECT_FALSE(zone.IsWalkable(1, 1, 0, false));
    EXPECT_TRUE(zone.IsWalkable(5, 2, 0, false));
    EXPECT_FALSE(zone.IsWalkable(5, 2, 0, true));  // not mounted
    EXPECT_FALSE(zone.IsWalkable(6, 0, 0, false));
    EXPECT_FALSE(zone.IsWalkable(-1, 0, 0, false));
}

// The height a walker stands at in a cell, as every frame asks it, against the same from the checked
// forms: the ground at the point, the floor of its layer, the layer it stands on and that floor.
TEST(ZoneFile, AWalkersHeightInACellIsTheGroundOrTheFloorItStandsOn) {
    // Four layers over sloping ground: floors within a step of each other, one far above, and cells
    // where a middle layer has no floor.
    constexpr char LAYERS[] =
        "VDMAP 1\n"
        "size 4 2\n"
        "heights 0 0.2 0.4 0.6 0.8 0 0.3 0.6 0.9 1.2 0 0.1 0.2 0.3 0.4\n"
        "floor 1 0 0 3 1 0.5\n"
        "floor 2 1 0 2 1 1.0\n"
        "floor 3 2 0 3 0 5\n"
        "floor 3 0 1 0 1 1.4\n";
    for (const char* text : {HOUSE, LAYERS, "VDMAP 1\nsize 3 2\nheights 0 1 2 3 1 2 3 4 2 3 4 5\n"}) {
        Zone zone;
        std::string error;
        ASSERT_TRUE(zone.Parse(text, &error)) << error;
        for (int y = 0; y < zone.Height(); ++y)
            for (int x = 0; x < zone.Width(); ++x)
                for (const float fx : {0.0f, 0.25f, 0.5f, 0.99f})
                    for (const float fy : {0.0f, 0.7f})
                        for (int layer = -1; layer <= 4; ++layer) {
                            const float px = static_cast<float>(x) + fx, py = static_cast<float>(y) + fy;
                            const float ground = zone.GroundHeight(px, py);
                            const bool onFloor = layer > 0 && layer < zone.LayerCount() && (zone.Flags(x, y, layer) & CELL_FLOOR);
                            const int standing = zone.StandingLayer(x, y, layer, onFloor ? zone.CellHeight(x, y, layer) : ground);
                            const float height = standing == 0 || standing >= zone.LayerCount() ? ground : zone.CellHeight(x, y, standing);
                            int found = -9;
                            EXPECT_EQ(zone.HeightInCell(x, y, px, py, layer, &found), height)
                                << px << "," << py << " on " << layer << " of " << zone.LayerCount();
                            EXPECT_EQ(found, standing) << px << "," << py << " on " << layer << " of " << zone.LayerCount();
                        }
    }
}

TEST(ZoneFile, AZoneWithoutASizeIsFlatOpenAndUnbounded) {
    Zone zone;
    ASSERT_TRUE(zone.Parse("VDMAP 1\nblock -4 7\nentity 5 1 -20 3000\n", nullptr));
    EXPECT_FALSE(zone.IsBounded());
    EXPECT_TRUE(zone.OnGrid(100000, -5));
    EXPECT_TRUE(zone.IsWalkable(1000, 1000, 0, false));
    EXPECT_FALSE(zone.IsWalkable(-4, 7, 0, false));
    EXPECT_EQ(zone.GroundHeight(55.0f, 9.0f), 0.0f);
    EXPECT_EQ(zone.StandingLayer(3, 3, 2), 2);
}

TEST(ZoneFile, NumbersAreReadAlikeInEveryLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    Zone zone;
    const bool ok = zone.Parse("VDMAP 1\nsize 1 1\nheights 0.5 0.5 0.5 0.5\nwater 0.25\n", nullptr);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(zone.GroundHeight(0.5f, 0.5f), 0.5f);
    EXPECT_EQ(zone.WaterHeight(), 0.25f);
}

TEST(ZoneFile, DamagedZonesAreRefusedWithTheirLine) {
    const char* texts[] = {
        "",
        "VDMAP 2\n",
        "VDMAP\n",
        "VDMAP 1 1\n",
        "NOTAMAP 1\n",
        "VDMAP 1\nsize 501 4\n",
        "VDMAP 1\nsize 0 4\n",
        "VDMAP 1\nsize 4 4\nsize 4 4\n",
        "VDMAP 1\nsize 2 2\nheights 1 2\n",
        "VDMAP 1\nsize 1 1\nheights 0 0 0 0 0\n",
        "VDMAP 1\nsize 1 1\nheights 0 0 0 nan\n",
        "VDMAP 1\nsize 1 1\nheights 0 0 0 1e30\n",
        "VDMAP 1\nheights 0\n",
        "VDMAP 1\nsize 2 2\nrows 0\n..\n.\n",
        "VDMAP 1\nsize 2 2\nrows 0\n..\n.x\n",
        "VDMAP 1\nsize 2 2\nrows 0\n..\n",
        "VDMAP 1\nsize 2 2\nrows 0\n--\n..\n",
        "VDMAP 1\nsize 2 2\nrows 4\n..\n..\n",
        "VDMAP 1\nsize 2 2\nfloor 0 0 0 1 1 3\n",
        "VDMAP 1\nsize 2 2\nfloor 1 0 0 2 1 3\n",
        "VDMAP 1\nsize 2 2\nfloor 1 0 0 1 1\n",
        "VDMAP 1\nsize 2 2\nstairs 1 0 0 1 1 0 1 up\n",
        "VDMAP 1\nsize 2 2\nwall 1 0 -1 1 1\n",
        "VDMAP 1\nfloor 1 0 0 1 1 3\n",
        "VDMAP 1\nsize 2 2\nground 0 0 1 1 808080\n",
        "VDMAP 1\nsize 2 2\nblock 2 0\n",
        "VDMAP 1\nsize 2 2\nentity 5 1 2 0\n",
        "VDMAP 1\nentity 5 1 9 9\nsize 2 2\n",
        "VDMAP 1\nsize 2 2\ndoor 9 0 0 4\n",
        "VDMAP 1\nsize 2 2\nnpc 1 0 0\n",
        "VDMAP 1\nsize 2 2\nmercenary 5 70000 0 0\n",
        "VDMAP 1\nobject ../secret 0 0 - 0\n",
        "VDMAP 1\nobject /etc/passwd 0 0 - 0\n",
        "VDMAP 1\nobject a.mod 0 0 - 0 0\n",
        "VDMAP 1\nobject a.mod 0 0 - 0 1 1\n",
        "VDMAP 1\nobject a.mod 0 0 - 0 1 1 1 1\n",
        "VDMAP 1\nobject a.mod 0 0 - 0 0xZZ\n",
        "VDMAP 1\nlamp 0 0 0 0xFFFFFF 0\n",
        "VDMAP 1\nwater\n",
        "VDMAP 1\nwobble 3\n",
    };
    for (const char* text : texts) {
        Zone zone;
        std::string error;
        EXPECT_FALSE(zone.Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // What a failed read leaves is the flat, open zone.
        EXPECT_FALSE(zone.IsBounded()) << text;
        EXPECT_TRUE(zone.Objects().empty() && zone.Entities().empty()) << text;
    }
    Zone zone;
    std::string error;
    EXPECT_FALSE(zone.Parse("VDMAP 1\n# fine\nsize 2 2\n\nfloor 1 0 0 1 1\n", &error));
    EXPECT_EQ(error.rfind("line 5: ", 0), 0u) << error;
}

TEST(ZoneFile, CommentsBlankLinesAndLineEndsOfEitherKind) {
    Zone zone;
    ASSERT_TRUE(zone.Parse("VDMAP 1\r\n# a comment\r\n\r\nsize 2 1  # the grid\r\nrows 0\r\n.#\r\n", nullptr));
    EXPECT_TRUE(zone.IsWalkable(0, 0, 0, false));
    EXPECT_FALSE(zone.IsWalkable(1, 0, 0, false));
}

}  // namespace
}  // namespace world_test
