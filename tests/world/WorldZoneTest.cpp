// The World's zone: what loads, reloads and Clear keep and remove, the ground by layer, walking, paths
// handed out, and the floor under the cursor.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Common/GlobalMemory.h"
#include "WorldTestSupport.h"

namespace world_test {
namespace {

using WorldZone = WorldTest;

// A 10 x 10 zone: a closed house with walls round (2..6, 2..6), an upper floor at 3 over it walled the
// same, stairs inside from (3, 3) up along +y, water, two NPCs, a mercenary for character 5, an entity,
// a door and a block.
constexpr char TOWN[] =
    "VDMAP 1\n"
    "size 10 10\n"
    "water -0.5\n"
    "wall 0 2 2 6 2\n"
    "wall 0 2 6 6 6\n"
    "wall 0 2 2 2 6\n"
    "wall 0 6 2 6 6\n"
    "floor 1 2 2 6 6 3\n"
    "wall 1 2 2 6 2\n"
    "wall 1 2 6 6 6\n"
    "wall 1 2 2 2 6\n"
    "wall 1 6 2 6 6\n"
    "stairs 1 3 3 3 5 0.5 1.5 +y\n"
    "block 9 9\n"
    "entity 70 1 8 1 0 Well\n"
    "door 9 4 2\n"
    "npc 301 1 8 90\n"
    "npc 300 8 8 0\n"
    "mercenary 5 12 1 1\n";

TEST_F(WorldZone, AFullLoadReplacesEverythingAndMakesTheZonesPlaces) {
    ASSERT_TRUE(LoadZone("land0001", TOWN));
    EXPECT_NE(m_pWorld->FindFuncEntity(70), nullptr);
    ASSERT_NE(m_pWorld->FindNpc(300), nullptr);
    TestCreature* npc = AsTest(m_pWorld->FindNpc(301));
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->GetPosition(), Vector3(1.5f, 8.5f, 0.0f));
    EXPECT_EQ(npc->m_fFacing, 90.0f);
    EXPECT_EQ(m_pWorld->GetNpc(0), m_pWorld->FindNpc(300));
    EXPECT_EQ(m_pWorld->FindMercenary(5), nullptr);  // until its owner exists

    // The owner appears: its mercenary is placed with its type, and carries the owner's id.
    TestCreature* owner = MakeCharacter(5, 1, 2);
    ASSERT_NE(owner, nullptr);
    TestCreature* mercenary = AsTest(m_pWorld->FindMercenary(5));
    ASSERT_NE(mercenary, nullptr);
    EXPECT_EQ(mercenary->m_wType, 12);
    EXPECT_EQ(mercenary->m_pOwner, owner);
    EXPECT_EQ(m_pWorld->FindCharacter(5), owner);
    MakeMonster(7);
    m_pWorld->AddGroundItem(100, 5, 1, 1, 0, 3);
    m_pWorld->SpawnEffect("selfloading.fxo", Vector3(), Quaternion(), 0);
    auto* area = new AreaRegion;
    area->vecPoints = {{0, 0}, {4, 0}, {0, 4}};
    m_pWorld->AddArea(area, 9);
    m_pWorld->GetTerrain()->SetEnabled(0);

    // The next full load: nothing of the old zone remains, even when it fails.
    EXPECT_EQ(m_pWorld->LoadMap("land0404", 0), 0);
    EXPECT_NE(std::string(m_pWorld->GetLastLog()).find("Map/land0404.map"), std::string::npos);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);
    EXPECT_EQ(m_pWorld->FindCharacter(5), nullptr);
    EXPECT_EQ(m_pWorld->FindGroundItem(100), nullptr);
    EXPECT_EQ(m_pWorld->FindFuncEntity(70), nullptr);
    DWORD info[3] = {};
    EXPECT_EQ(m_pWorld->GetArea(1, 1, info), 0);
    EXPECT_TRUE(m_pWorld->GetTerrain()->IsEnabled());
    EXPECT_LT(EventIndex("destroy 4:5"), EventIndex("destroy 1:5"));
    // ... and leaves an empty, safe world: flat and open.
    const Vector3 p(3.5f, 3.5f, 0.0f);
    EXPECT_EQ(m_pWorld->GetHeight(&p), 0.0f);
    EXPECT_TRUE(m_pWorld->IsWalkable(2, 2, -1));
    EXPECT_LT(m_pWorld->GetWaterHeight(), -100.0f);
    m_pWorld->Update(16);
    m_pWorld->Render();
}

TEST_F(WorldZone, ClearRemovesWhatMovesAndAReloadMakesThePlacesAgain) {
    ASSERT_TRUE(LoadZone("land0001", TOWN));
    auto* area = new AreaRegion;
    area->vecPoints = {{0, 0}, {4, 0}, {0, 4}};
    m_pWorld->AddArea(area, 9);
    MakeCharacter(5);
    m_pWorld->AddGroundItem(100, 5, 1, 1, 0, 3);
    m_dir.Write("Effect/pointer.fxo", "VDFX 1\n");
    m_pWorld->SpawnEffect("pointer.fxo", Vector3(), Quaternion(), 1);
    Light* light = m_pWorld->CreateLight(4);
    m_pWorld->GetTerrain()->SetEnabled(0);

    m_pWorld->Clear();
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);  // the NPCs too
    EXPECT_EQ(m_pWorld->FindGroundItem(100), nullptr);
    EXPECT_EQ(m_pWorld->CountEffects("pointer.fxo"), 0);
    // Kept: the zone, its entities and doors, areas, light and terrain state.
    FuncEntity* entity = m_pWorld->FindFuncEntity(70);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(m_pWorld->GetWaterHeight(), -0.5f);
    DWORD info[3] = {};
    EXPECT_EQ(m_pWorld->GetArea(1, 1, info), 9);
    EXPECT_FALSE(m_pWorld->GetTerrain()->IsEnabled());
    EXPECT_FALSE(m_pWorld->IsWalkable(2, 4, -1));
    (void)light;

    // Flag 1: the same zone's places again, nothing read.
    m_dir.Write("Map/land0001.map", "damaged");
    EXPECT_EQ(m_pWorld->LoadMap("land0001", 1), 1);
    EXPECT_NE(m_pWorld->FindFuncEntity(70), nullptr);
    EXPECT_NE(m_pWorld->FindNpc(301), nullptr);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 2);
    EXPECT_EQ(m_pWorld->GetArea(1, 1, info), 9);
    // Flag 1 of another zone is a full load.
    EXPECT_EQ(m_pWorld->LoadMap("land0002", 1), 0);
    EXPECT_EQ(m_pWorld->FindFuncEntity(70), nullptr);
}

TEST_F(WorldZone, AnIndoorZoneLoadsAsAFullLoad) {
    MakeCharacter(5);
    ASSERT_TRUE(LoadZone("bi_0003", "VDMAP 1\nsize 4 4\nnpc 20 1 1 0\n"));
    EXPECT_EQ(m_pWorld->LoadIndoorMap("bi_0003"), 1);
    EXPECT_EQ(m_pWorld->FindCharacter(5), nullptr);
    EXPECT_NE(m_pWorld->FindNpc(20), nullptr);
    for (const char* bad : {"", "../land0001", "bi 0003", "a/b"}) EXPECT_EQ(m_pWorld->LoadIndoorMap(bad), 0) << bad;
    EXPECT_EQ(m_pWorld->LoadIndoorMap(nullptr), 0);
}

TEST_F(WorldZone, HeightsAndLayersOfTheGroundAndTheFloorAbove) {
    ASSERT_TRUE(LoadZone("land0001", TOWN));
    struct Case {
        float x, y;
        int layer;
        float height;
        int found;
    } cases[] = {
        {4.5f, 4.5f, 0, 0.0f, 0},  // inside, under the upper floor
        {4.5f, 4.5f, 1, 3.0f, 1},  // on it
        {8.5f, 8.5f, 1, 0.0f, 0},  // off the floor: the ground
        {3.5f, 3.5f, 0, 0.5f, 1},  // the foot of the stairs takes the walker up
        {3.5f, 5.5f, 1, 1.5f, 1},
        {8.5f, 8.5f, 3, 0.0f, 3},  // a layer the zone lacks
    };
    for (const Case& c : cases) {
        m_pWorld->SetLayer(c.layer);
        const Vector3 p(c.x, c.y, 0.0f);
        EXPECT_FLOAT_EQ(m_pWorld->GetHeight(&p), c.height) << c.x << "," << c.y << " on " << c.layer;
        EXPECT_EQ(m_pWorld->GetTerrain()->GetLayer(), c.found) << c.x << "," << c.y << " on " << c.layer;
    }
    // Walkable on the layer last set (-1) or the one given.
    m_pWorld->SetLayer(1);
    EXPECT_TRUE(m_pWorld->IsWalkable(4, 4, -1));
    EXPECT_FALSE(m_pWorld->IsWalkable(4, 2, -1));  // the upper floor's wall
    EXPECT_FALSE(m_pWorld->IsWalkable(4, 2, 0));   // the ground's wall
    EXPECT_TRUE(m_pWorld->IsWalkable(1, 1, 0));
    EXPECT_FALSE(m_pWorld->IsWalkable(9, 9, 0));
    EXPECT_EQ(m_pWorld->GetWaterHeight(), -0.5f);
}

// A 10 x 10 zone of sloping ground (corner heights from 0.1 to 1.9) with the house's upper floor at 3,
// stairs from the ground up to it, a floor of layer 2 within a step of it and a bridge of layer 1 high
// over the ground: every way a walker's layer is found.
std::string SlopedTown(float lift) {
    std::string text = "VDMAP 1\nsize 10 10\nheights\n";
    for (int y = 0; y <= 10; ++y) {
        for (int x = 0; x <= 10; ++x)
            text += std::to_string(lift + 0.1f + 0.13f * static_cast<float>((x * 7 + y * 3) % 11) + 0.017f * static_cast<float>(x)) + " ";
        text += "\n";
    }
    return text +
           "floor 1 2 2 6 6 3\n"
           "stairs 1 3 3 3 5 0.5 2.7 +y\n"
           "floor 2 4 4 5 5 3.4\n"
           "floor 1 7 0 9 1 8\n"
           "wall 0 8 8 9 9\n";
}

// A walker's step asks the height and the layer in one call and keeps its cell: the same bits and the
// same layer as SetLayer, GetHeight and the terrain's layer, step by step along walks over the ground,
// the stairs, the floors and the grid's edges, on every layer, after the zone changes under the kept cell,
// and without a cell; it leaves the layer found as the one last set.
TEST_F(WorldZone, AStepsHeightIsTheHeightAndLayerAskedOneByOne) {
    struct Walk {
        Vector3 from, to;
    };
    const Walk walks[] = {{{0.5f, 0.5f, 0}, {9.5f, 9.5f, 0}}, {{3.5f, 2.2f, 0}, {3.5f, 7.5f, 0}},
                          {{1.0f, 4.5f, 0}, {8.9f, 4.5f, 0}}, {{-0.5f, 3.0f, 0}, {10.5f, 6.0f, 0}},
                          {{8.0f, 0.25f, 0}, {6.0f, 1.75f, 0}}, {{4.0f, 4.0f, 0}, {4.0f, 4.0f, 0}}};
    const auto compare = [&](const char* what, StepCell* cell) {
        for (const int start : {0, 1, 2, 3, 255})
            for (const Walk& walk : walks) {
                BYTE plainLayer = static_cast<BYTE>(start), stepLayer = static_cast<BYTE>(start);
                for (int i = 0; i <= 120; ++i) {
                    const float t = static_cast<float>(i) / 120.0f;
                    const Vector3 p = walk.from + (walk.to - walk.from) * t;
                    SCOPED_TRACE(testing::Message() << what << " " << p.x << "," << p.y << " from layer " << start);
                    m_pWorld->SetLayer(plainLayer);
                    const float height = m_pWorld->GetHeight(&p);
                    plainLayer = m_pWorld->GetTerrain()->GetLayer();
                    m_pWorld->SetLayer(plainLayer);
                    m_pWorld->SetLayer(0);
                    BYTE found = 99;
                    const float step = m_pWorld->GetStepHeight(stepLayer, &p, &found, cell);
                    stepLayer = found;
                    ASSERT_EQ(std::bit_cast<uint32_t>(step), std::bit_cast<uint32_t>(height));
                    ASSERT_EQ(found, plainLayer);
                    ASSERT_EQ(m_pWorld->GetTerrain()->GetLayer(), plainLayer);
                    // The layer found is the one last set: a height asked now stands on it.
                    const Vector3 here(4.5f, 4.5f, 0.0f);
                    m_pWorld->GetHeight(&here);
                    const BYTE again = m_pWorld->GetTerrain()->GetLayer();
                    m_pWorld->SetLayer(plainLayer);
                    m_pWorld->GetHeight(&here);
                    ASSERT_EQ(again, m_pWorld->GetTerrain()->GetLayer());
                }
            }
    };
    StepCell cell;
    for (const std::string& zone : {SlopedTown(0.0f), SlopedTown(0.35f), std::string(TOWN)}) {
        // The kept cell comes along from the zone before: the new zone's answers count.
        ASSERT_TRUE(LoadZone("land0001", zone));
        compare("kept", &cell);
        compare("none", nullptr);
        StepCell fresh;
        compare("fresh", &fresh);
    }
    const Vector3 off(NAN, 1.0f, 0.0f);
    BYTE found = 99;
    m_pWorld->SetLayer(2);
    const float height = m_pWorld->GetHeight(&off);
    EXPECT_EQ(std::bit_cast<uint32_t>(m_pWorld->GetStepHeight(2, &off, &found, &cell)), std::bit_cast<uint32_t>(height));
    EXPECT_EQ(found, m_pWorld->GetTerrain()->GetLayer());
}

TEST_F(WorldZone, CellsOffTheGridAreLoggedOnceAndNeverUsed) {
    ASSERT_TRUE(LoadZone("land0001", TOWN));
    const int before = m_pWorld->GetLogCount();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(m_pWorld->IsWalkable(10, 0, -1));
        EXPECT_FALSE(m_pWorld->IsWalkable(-1, 5, 0));
        EXPECT_FALSE(m_pWorld->IsWalkable(0x7FFFFFFF, -0x7FFFFFFF, 2));
    }
    EXPECT_EQ(m_pWorld->GetLogCount(), before + 1);
    EXPECT_NE(std::string(m_pWorld->GetLastLog()).find("off the zone's grid"), std::string::npos);
    const Vector3 far(1.0e9f, -1.0e9f, 0.0f), nan(NAN, 1.0f, 0.0f), inf(INFINITY, 1.0f, 0.0f);
    for (const Vector3& p : {far, nan, inf}) {
        EXPECT_TRUE(std::isfinite(m_pWorld->GetHeight(&p)));
        EXPECT_TRUE(m_pWorld->CheckCollision(p, Vector3(1.5f, 1.5f, 0.0f)));
        Vector3* points = reinterpret_cast<Vector3*>(1);
        EXPECT_EQ(m_pWorld->FindPath(Vector3(1.5f, 1.5f, 0.0f), p, &points, 0), 0);
        EXPECT_EQ(points, nullptr);
    }
    EXPECT_EQ(m_pWorld->GetHeight(nullptr), 0.0f);
}

TEST_F(WorldZone, StepsAreBlockedByWallsOnTheWay) {
    ASSERT_TRUE(LoadZone("land0001", TOWN));
    m_pWorld->SetLayer(0);
    struct Case {
        Vector3 from, to;
        BOOL blocked;
    } cases[] = {
        {{1.5f, 1.5f, 0}, {1.9f, 1.6f, 0}, 0},
        {{1.5f, 4.5f, 0}, {2.5f, 4.5f, 0}, 1},  // into the west wall
        {{1.5f, 4.5f, 0}, {4.5f, 4.5f, 0}, 1},  // through it
        {{1.5f, 1.5f, 0}, {8.5f, 1.5f, 0}, 0},  // along the open row
        {{8.5f, 8.5f, 0}, {9.5f, 9.5f, 0}, 1},  // onto the block
        {{9.5f, 1.5f, 0}, {10.5f, 1.5f, 0}, 1}, // off the grid
    };
    for (const Case& c : cases) EXPECT_EQ(m_pWorld->CheckCollision(c.to, c.from), c.blocked) << c.to.x << "," << c.to.y;
}

TEST_F(WorldZone, PathsAreHandedOutFromGlobalMemoryOnlyWithPoints) {
    ASSERT_TRUE(LoadZone("land0001", TOWN));
    m_pWorld->SetLayer(0);
    const size_t blocks = GlobalMemory.GetLiveBlocks();
    Vector3* points = reinterpret_cast<Vector3*>(1);
    // Into the closed house: no way, no array.
    EXPECT_EQ(m_pWorld->FindPath(Vector3(1.5f, 1.5f, 0), Vector3(4.5f, 4.5f, 0), &points, 0), 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), blocks);
    // Around it: from the south-west to the north-east corner.
    const int count = m_pWorld->FindPath(Vector3(1.5f, 1.5f, 0), Vector3(7.5f, 8.5f, 0), &points, 0);
    ASSERT_GT(count, 1);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points[count - 1].x, 7.5f);
    EXPECT_EQ(points[count - 1].y, 8.5f);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(m_pWorld->IsWalkable(static_cast<int>(points[i].x), static_cast<int>(points[i].y), 0));
    GlobalMemory.Free(points);
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), blocks);
    // Refused memory hands out nothing either.
    GlobalMemory.SetFailAfter(0);
    points = reinterpret_cast<Vector3*>(1);
    EXPECT_EQ(m_pWorld->FindPath(Vector3(1.5f, 1.5f, 0), Vector3(7.5f, 8.5f, 0), &points, 0), 0);
    GlobalMemory.SetFailAfter(-1);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(m_pWorld->FindPath(Vector3(), Vector3(), nullptr, 0), 0);
}

TEST_F(WorldZone, TheFloorUnderTheCursorCountsFromOne) {
    ASSERT_TRUE(LoadZone("land0001", TOWN));
    Vector3 point;
    // Straight down over the house: a walker on the upper floor clicks it, one on the ground looks
    // through it to the ground floor.
    m_scene.m_vOrigin = Vector3(4.5f, 4.5f, 20.0f);
    m_scene.m_vDirection = Vector3(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(m_pWorld->GetFloorIndex(1, 3.0f, 0, 0, &point), 2);
    EXPECT_NEAR(point.z, 3.0f, 1e-4f);
    EXPECT_NEAR(point.x, 4.5f, 1e-4f);
    EXPECT_EQ(m_pWorld->GetFloorIndex(0, 0.0f, 0, 0, &point), 1);
    EXPECT_NEAR(point.z, 0.0f, 1e-4f);
    // A slanting ray meets the ground where it comes down.
    m_scene.m_vOrigin = Vector3(1.5f, 0.5f, 10.0f);
    m_scene.m_vDirection = Vector3(0.6f, 0.0f, -0.8f);
    EXPECT_EQ(m_pWorld->GetFloorIndex(0, 0.0f, 0, 0, &point), 1);
    EXPECT_NEAR(point.x, 9.0f, 0.05f);
    // Looking up, or over no ground: 0.
    m_scene.m_vDirection = Vector3(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(m_pWorld->GetFloorIndex(0, 0.0f, 0, 0, &point), 0);
    m_scene.m_vOrigin = Vector3(50.0f, 50.0f, 10.0f);
    m_scene.m_vDirection = Vector3(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(m_pWorld->GetFloorIndex(0, 0.0f, 0, 0, &point), 0);
}

TEST_F(WorldZone, TheLightFollowsTheClockOutdoorsAndStaysIndoors) {
    m_dir.Write("Map/Light.txt", "VDLIGHT 1\nday 0x808080 0xFFFFFF 0 0 -1\nnight 0x101020 0x202040 0 0 -1\n");
    m_dir.Write("Map/indoor.txt", "VDLIGHT 1\nday 0x505050 0xC0C0C0 0 1 -1\n");
    m_pWorld->LoadLight("Light.txt");
    m_pWorld->SetClock(12, 0, 0);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetAmbientColour(), 0x808080u);
    EXPECT_EQ(m_pWorld->GetSunColour(), 0xFFFFFFu);
    m_pWorld->SetClock(24 + 23, 0, 0);  // the hour is taken modulo 24
    EXPECT_EQ(m_pWorld->GetClock(), 23u * 60);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetAmbientColour(), 0x101020u);
    m_pWorld->SetClock(18, 0, 0);  // dusk: half way
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetAmbientColour(), 0x484850u);

    // The clock runs at the given pace: here a minute every 100 ms.
    m_pWorld->SetClock(23, 59, 100);
    m_pWorld->Update(150);
    EXPECT_EQ(m_pWorld->GetClock(), 0u);
    m_pWorld->Update(50);
    EXPECT_EQ(m_pWorld->GetClock(), 1u);

    m_pWorld->LoadLight("indoor.txt");
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetAmbientColour(), 0x505050u);
    // A missing or damaged file leaves the light as it was.
    m_dir.Write("Map/bad.txt", "VDLIGHT 1\nday 0x1 0x2\n");
    for (const char* file : {"bad.txt", "none.txt", "../Light.txt", ""}) {
        const int logs = m_pWorld->GetLogCount();
        m_pWorld->LoadLight(file);
        EXPECT_EQ(m_pWorld->GetLogCount(), logs + 1) << file;
    }
    m_pWorld->LoadLight(nullptr);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetAmbientColour(), 0x505050u);
}

// Behind the world the sky of the hour: the day colour from 7:00 to 17:00, the dusk colour at 6:00 and
// 18:00, the night colour from 19:00 to 5:00 and mixed between; greyed by rain and snow outdoors, and the
// day's at every hour indoors.
TEST_F(WorldZone, TheSkyFollowsTheDayLightThroughDawnAndDusk) {
    m_dir.Write("Map/Light.txt", "VDLIGHT 1\nday 0x808080 0xFFFFFF 0 0 -1\nnight 0x101020 0x202040 0 0 -1\n"
                                 "sky 0x80C0F0 0xE08040 0x000010\n");
    m_dir.Write("Map/indoor.txt", "VDLIGHT 1\nsky 0x201810 0x000000 0x000000\nday 0x505050 0xC0C0C0 0 1 -1\n");
    m_pWorld->LoadLight("Light.txt");
    const struct {
        BYTE hour, minute;
        DWORD sky;
    } hours[] = {
        {12, 0, 0x80C0F0}, {7, 0, 0x80C0F0}, {17, 0, 0x80C0F0},   // day
        {0, 0, 0x000010},  {19, 0, 0x000010}, {5, 0, 0x000010},   // night
        {6, 0, 0xE08040},  {18, 0, 0xE08040},                    // dawn and dusk
        {6, 30, 0xB0A098}, {17, 30, 0xB0A098},                   // half way from dusk to day
        {5, 30, 0x704028},                                       // half way from night to dawn
    };
    for (const auto& h : hours) {
        m_pWorld->SetClock(h.hour, h.minute, 0);
        m_pWorld->Render();
        EXPECT_EQ(m_scene.m_dwBackground, h.sky) << int(h.hour) << ":" << int(h.minute) << " " << std::hex << m_scene.m_dwBackground;
    }
    // Rain greys the sky towards its own brightness.
    m_pWorld->SetClock(12, 0, 0);
    m_pWorld->SetWeather(1);
    m_pWorld->Render();
    const DWORD rain = m_scene.m_dwBackground;
    EXPECT_LT((rain & 0xFF) - ((rain >> 16) & 0xFF), 0xF0u - 0x80u) << std::hex << rain;
    EXPECT_GT(rain & 0xFF, (rain >> 16) & 0xFF) << std::hex << rain;
    m_pWorld->SetWeather(0);
    // Indoors the day's sky at any hour.
    m_pWorld->LoadLight("indoor.txt");
    m_pWorld->SetClock(0, 0, 0);
    m_pWorld->Render();
    EXPECT_EQ(m_scene.m_dwBackground, 0x201810u);
    // A sky line that is not three colours refuses the file.
    m_dir.Write("Map/bad.txt", "VDLIGHT 1\nday 0x808080 0xFFFFFF 0 0 -1\nsky 0x80C0F0 0xE08040\n");
    const int logs = m_pWorld->GetLogCount();
    m_pWorld->LoadLight("bad.txt");
    EXPECT_EQ(m_pWorld->GetLogCount(), logs + 1);
    m_pWorld->Render();
    EXPECT_EQ(m_scene.m_dwBackground, 0x201810u);
}

TEST_F(WorldZone, ProjectedShadowsLieOnTheFloorUnderTheCreature) {
    ASSERT_TRUE(LoadZone("land0001", TOWN));
    m_dir.Write("Map/Light.txt", "VDLIGHT 1\nday 0x808080 0xFFFFFF 1 0 -1\n");
    m_pWorld->LoadLight("Light.txt");
    m_pWorld->GetTerrain()->ProjectShadow(nullptr, Vector3(4.5f, 4.5f, 3.0f));
    // A point 2 above the floor at 3 falls along the sun (1, 0, -1) onto it.
    const Vector3 shadow = Vector3(4.5f, 4.5f, 5.0f) * m_scene.m_matShadow;
    EXPECT_NEAR(shadow.z, 3.02f, 1e-4f);
    EXPECT_NEAR(shadow.x, 6.48f, 1e-3f);
    m_pWorld->GetTerrain()->ProjectShadow(nullptr, Vector3(4.5f, 4.5f, 0.0f));
    EXPECT_NEAR((Vector3(4.5f, 4.5f, 1.0f) * m_scene.m_matShadow).z, 0.02f, 1e-4f);
}

}  // namespace
}  // namespace world_test
