// The World's ground: flat and open without a map, the heights, blocks and layers of one, damaged maps,
// paths, areas and ground items.
#include "Common/GlobalMemory.h"
#include "WorldTestSupport.h"

namespace world_test {
namespace {

using WorldGround = WorldTest;

// Nothing is loaded by SetUp, so the first height comes from a World with no map at all, and a
// point with a negative coordinate still gets 0.
TEST_F(WorldGround, WithoutAMapTheGroundIsFlatAndOpen) {
    const Vector3 anywhere(123.4f, -56.7f, 9.0f);
    EXPECT_EQ(m_pWorld->GetHeight(&anywhere), 0.0f);
    EXPECT_EQ(m_pWorld->LoadMap("land0404", 0), 0);  // no file: a failed load leaves flat ground
    EXPECT_EQ(m_pWorld->GetHeight(&anywhere), 0.0f);
    EXPECT_TRUE(m_pWorld->IsWalkable(1000, 1000, -1));
    EXPECT_LT(m_pWorld->GetWaterHeight(), -100.0f);
    EXPECT_EQ(m_pWorld->LoadMap(nullptr, 0), 0);
}

TEST_F(WorldGround, HeightsBlocksAndLayersComeFromTheMap) {
    m_dir.Write("map/LAND0003.MAP",
                "VDMAP 1\n# a slope\nsize 2 1\nheights\n0 2 4\n0 2 4\nblock 1 0\n");
    ASSERT_EQ(m_pWorld->LoadMap("land0003", 0), 1);  // letter case ignored
    struct Case {
        // Size 2 1 has 3 x 2 corner heights, and both rows read 0 2 4, so the height is 2 * x: 1.5
        // gives 3. The last point lies outside and takes the nearest edge, x = 2, hence 4.
        float x, y, height;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f}, {1.5f, 0.25f, 3.0f}, {2.0f, 1.0f, 4.0f}, {9.0f, -3.0f, 4.0f}};
    for (const Case& c : cases) {
        const Vector3 p(c.x, c.y, 0.0f);
        EXPECT_FLOAT_EQ(m_pWorld->GetHeight(&p), c.height) << c.x << "," << c.y;
    }
    EXPECT_TRUE(m_pWorld->IsWalkable(0, 0, -1));
    EXPECT_FALSE(m_pWorld->IsWalkable(1, 0, -1));
    // Two cells across are numbered 0 and 1; x = 2 is only the last corner, which has a height but
    // no cell.
    EXPECT_FALSE(m_pWorld->IsWalkable(2, 0, -1));  // off the grid
    EXPECT_FALSE(m_pWorld->IsWalkable(0, -1, -1));
    EXPECT_TRUE(m_pWorld->CheckCollision(Vector3(1.5f, 0.5f, 0.0f), Vector3()));
    m_pWorld->SetLayer(2);
    const Vector3 p(0.5f, 0.5f, 0.0f);
    // The layer is read after a height query because that query settles it; on this map without
    // floors, the 2 stays.
    m_pWorld->GetHeight(&p);
    EXPECT_EQ(m_pWorld->GetTerrain()->GetLayer(), 2);
}

TEST_F(WorldGround, DamagedMapsFail) {
    // Each text breaks one rule: for instance size 2 2 needs 3 x 3 = 9 heights and gets 2, while
    // the nan stands in an otherwise complete set of 4.
    for (const char* text : {"", "VDMAP 2\n", "NOTAMAP 1\n", "VDMAP 1\nsize 2 2\nheights\n1 2\n", "VDMAP 1\nsize 99999 2\n",
                             "VDMAP 1\nheights\n1\n", "VDMAP 1\nsize 1 1\nheights\n0 0 0 nan\n", "VDMAP 1\nwobble 3\n"}) {
        m_dir.Write("Map/broken.map", text);
        EXPECT_EQ(m_pWorld->LoadMap("broken", 0), 0) << text;
    }
}

TEST_F(WorldGround, PathsAreHandedOutOnlyWithAPoint) {
    m_dir.Write("Map/land0005.map", "VDMAP 1\nsize 4 4\nblock 3 3\n");
    ASSERT_EQ(m_pWorld->LoadMap("land0005", 0), 1);
    const size_t blocks = GlobalMemory.GetLiveBlocks();
    // A non-null start value shows that a failed search itself sets the pointer to null.
    Vector3* points = reinterpret_cast<Vector3*>(1);
    EXPECT_EQ(m_pWorld->FindPath(Vector3(0.5f, 0.5f, 0), Vector3(3.5f, 3.5f, 0), &points, 0), 0);
    EXPECT_EQ(points, nullptr);
    ASSERT_EQ(m_pWorld->FindPath(Vector3(0.5f, 0.5f, 0), Vector3(2.5f, 1.5f, 0), &points, 0), 1);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points[0], Vector3(2.5f, 1.5f, 0));
    GlobalMemory.Free(points);
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), blocks);
}

TEST_F(WorldGround, AreasAndGroundItems) {
    auto* region = new AreaRegion;
    region->vecPoints = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    m_pWorld->AddArea(region, 6);
    // The nines make visible that GetArea writes the entries, the zero included.
    DWORD info[3] = {9, 9, 9};
    EXPECT_EQ(m_pWorld->GetArea(1, 1, info), 6);
    EXPECT_EQ(info[0], 6u);
    EXPECT_EQ(info[1], 0u);
    EXPECT_EQ(m_pWorld->GetArea(5, 1, info), 0);

    RemovalLog log;
    m_pWorld->SetRemoveListener(RemovalLog::Listen, &log);
    m_pWorld->AddGroundItem(1, 10, 2, 3, 0, 7);
    m_pWorld->AddGroundItem(2, 11, 8, 8, 0, 1);
    GroundItem* item = m_pWorld->FindGroundItem(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetType(), 10);
    EXPECT_EQ(item->GetPosition(), Vector3(2.5f, 3.5f, 0.0f));
    const Vector3 player(7.0f, 7.0f, 0.0f);
    // Item 2 stands at (8.5, 8.5), about 2.1 from the player; item 1 is about 5.7 away.
    EXPECT_EQ(m_pWorld->FindNearestGroundItem(&player)->GetId(), 2u);
    EXPECT_EQ(m_pWorld->PickGroundItem(player, Vector3(2.5f, 3.5f, 10.0f), Vector3(0, 0, -1)), item);
    m_pWorld->AddGroundItem(1, 12, 0, 0, 0, 0);  // the same id again replaces it
    EXPECT_EQ(log.items, std::vector<DWORD>{1});
    m_pWorld->RemoveGroundItem(2);
    m_pWorld->RemoveGroundItem(2);
    EXPECT_EQ(log.items, (std::vector<DWORD>{1, 2}));
    // The log is a local, but the World lives until TearDown and still holds item 1, so the
    // listener must be unset before the log goes.
    m_pWorld->SetRemoveListener(nullptr, nullptr);
}

}  // namespace
}  // namespace world_test
