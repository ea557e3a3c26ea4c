// The World's creatures: picking on a ray, the loops under re-entrant calls, bodies in the way, and
// the zone's things under the cursor.
#include "WorldTestSupport.h"

namespace world_test {
namespace {

using WorldCreatureTest = WorldTest;

TEST_F(WorldCreatureTest, APickOnARayThroughTwoCreaturesGivesTheNearer) {
    TestCreature* near = MakeMonster(1);
    TestCreature* far = MakeMonster(2);
    TestCreature* character = MakeCharacter(3);
    // Created far first: the order of creation or of ids must not decide.
    const Vector3 a(5, 0, 0), b(2, 0, 0), c(3, 0, 0);
    far->SetPosition(&a);
    near->SetPosition(&b);
    character->SetPosition(&c);
    near->m_bHit = far->m_bHit = character->m_bHit = true;
    const Vector3 origin(-1, 0, 0), direction(2, 0, 0);
    EXPECT_EQ(m_pWorld->PickMonster(origin, origin, direction), near);
    near->m_bHit = false;
    EXPECT_EQ(m_pWorld->PickMonster(origin, origin, direction), far);
    EXPECT_EQ(m_pWorld->PickCharacter(origin, origin, direction), character);
    EXPECT_EQ(m_pWorld->PickNpc(origin, origin, direction), nullptr);
}

TEST_F(WorldCreatureTest, ThingsOfTheZoneArePickedNearestFirst) {
    ASSERT_TRUE(LoadZone("land0001", "VDMAP 1\nsize 20 4\nentity 1 1 4 1\nentity 2 1 9 1\ndoor 7 6 1\ndoor 8 12 1\n"));
    m_pWorld->AddGroundItem(10, 1, 14, 1, 0, 0);
    m_pWorld->AddGroundItem(11, 1, 8, 1, 0, 0);
    const Vector3 origin(0.0f, 1.5f, 0.4f), along(1.0f, 0.0f, 0.0f), player;
    ASSERT_NE(m_pWorld->PickFuncEntity(player, origin, along), nullptr);
    EXPECT_EQ(m_pWorld->PickFuncEntity(player, origin, along)->GetId(), 1u);
    EXPECT_EQ(m_pWorld->PickFuncEntity(player, Vector3(20.0f, 1.5f, 0.4f), Vector3(-1, 0, 0))->GetId(), 2u);
    ASSERT_NE(m_pWorld->PickDoor(player, Vector3(0.0f, 1.5f, 1.0f), along), nullptr);
    EXPECT_EQ(m_pWorld->PickDoor(player, Vector3(0.0f, 1.5f, 1.0f), along)->GetValue(), 7u);
    ASSERT_NE(m_pWorld->PickGroundItem(player, Vector3(0.0f, 1.5f, 0.3f), along), nullptr);
    EXPECT_EQ(m_pWorld->PickGroundItem(player, Vector3(0.0f, 1.5f, 0.3f), along)->GetId(), 11u);
    // Behind the ray's origin nothing is picked; a ray that passes by picks nothing.
    EXPECT_EQ(m_pWorld->PickDoor(player, Vector3(19.0f, 1.5f, 1.0f), along), nullptr);
    EXPECT_EQ(m_pWorld->PickGroundItem(player, Vector3(0.0f, 3.5f, 0.3f), along), nullptr);
    EXPECT_EQ(m_pWorld->PickFuncEntity(player, origin, Vector3()), nullptr);
}

TEST_F(WorldCreatureTest, ARemovalDuringTheCreaturesOwnUpdateWaitsForItsReturn) {
    TestCreature* dying = MakeMonster(7);
    MakeMonster(8);
    ICreature* seenInside = dying;
    g_onUpdate = [&](TestCreature& creature, DWORD) -> BOOL {
        if (creature.GetId() != 7) return 1;
        m_pWorld->RemoveMonster(7);        // outside the deferral asked for by DeleteCreature, too
        m_pWorld->DeleteCreature(CREATURE_MONSTER, 7);
        seenInside = m_pWorld->FindMonster(7);
        creature.SetState(CREATURE_DEAD);  // goes on using its fields
        return 1;
    };
    m_pWorld->Update(16);
    EXPECT_FALSE(g_destroyedInUpdate);
    EXPECT_EQ(seenInside, nullptr);
    EXPECT_EQ(CountEvents("destroy 2:7"), 1);
    EXPECT_EQ(CountEvents("update 2:8"), 1);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 1);
}

TEST_F(WorldCreatureTest, ACreatureCalledInsideAnotherCallStaysUntilEveryCallReturns) {
    // 1's Update dresses 2, whose ChangeEquipment removes 1 and 2: both must outlive the calls they are in.
    TestCreature* first = MakeCharacter(1);
    TestCreature* second = MakeCharacter(2);
    second->m_onEquip = [&] {
        m_pWorld->RemoveCharacter(1);
        m_pWorld->RemoveCharacter(2);
    };
    bool aliveAfterEquip = false;
    g_onUpdate = [&](TestCreature& creature, DWORD) -> BOOL {
        if (creature.GetId() != 1) return 1;
        m_pWorld->SetEquipment(2, 55, 1);
        aliveAfterEquip = CountEvents("destroy 1:1") == 0;
        return 1;
    };
    m_pWorld->Update(16);
    EXPECT_TRUE(aliveAfterEquip);
    EXPECT_FALSE(g_destroyedInUpdate);
    EXPECT_EQ(CountEvents("destroy 1:1"), 1);
    EXPECT_EQ(CountEvents("destroy 1:2"), 1);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);
    (void)first;
}

TEST_F(WorldCreatureTest, LoopsSurviveCreaturesMadeAndZonesClearedInsideThem) {
    MakeMonster(1);
    MakeMonster(2);
    int made = 0;
    g_onUpdate = [&](TestCreature& creature, DWORD) -> BOOL {
        if (creature.GetId() == 1 && made++ == 0) {
            MakeMonster(3);       // not updated in this frame
            m_pWorld->Update(5);  // a nested frame is refused
            m_pWorld->Clear();    // everything else goes at once, itself after its return
        }
        return 1;
    };
    m_pWorld->Update(16);
    EXPECT_EQ(CountEvents("update 2:1"), 1);
    EXPECT_EQ(CountEvents("update 2:2"), 0);
    EXPECT_EQ(CountEvents("update 2:3"), 0);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);
    EXPECT_FALSE(g_destroyedInUpdate);
    EXPECT_NE(std::string(m_pWorld->GetLastLog()).find("inside Update"), std::string::npos);
    MakeMonster(4);
    MakeMonster(5);
    g_onUpdate = nullptr;
    m_pWorld->Render();
    EXPECT_EQ(CountEvents("render 2:4") + CountEvents("render 2:5"), 2);
}

TEST_F(WorldCreatureTest, BodiesBlockAStepTowardsThemButNotAwayFromThem) {
    TestCreature* mover = MakeCharacter(1);
    TestCreature* other = MakeMonster(2);
    TestCreature* dead = MakeMonster(3);
    const Vector3 at(5.0f, 5.0f, 0.0f), grave(8.0f, 5.0f, 0.0f);
    other->SetPosition(&at);
    dead->SetPosition(&grave);
    dead->SetState(CREATURE_DEAD);
    struct Case {
        Vector3 from, to;
        BOOL blocked;
    } cases[] = {
        {{3.5f, 5.0f, 0}, {4.5f, 5.0f, 0}, 1},  // into its body
        {{4.6f, 5.0f, 0}, {4.3f, 5.0f, 0}, 0},  // out of it
        {{3.0f, 5.0f, 0}, {3.9f, 5.0f, 0}, 0},  // not yet near
        {{3.5f, 5.0f, 0}, {4.5f, 5.0f, 5}, 0},  // on another floor
        {{7.5f, 5.0f, 0}, {7.9f, 5.0f, 0}, 0},  // the dead do not block
    };
    for (const Case& c : cases) EXPECT_EQ(m_pWorld->CheckCreatureCollision(mover, c.to, c.from), c.blocked) << c.to.x;
    // Itself and its own mercenary never block it.
    const Vector3 own(1.0f, 1.0f, 0.0f);
    mover->SetPosition(&own);
    MercenaryCreateInfo hired;
    hired.x = 1;
    hired.y = 1;
    m_pWorld->CreateMercenary(1, &hired);
    ASSERT_NE(m_pWorld->FindMercenary(1), nullptr);
    EXPECT_EQ(m_pWorld->CheckCreatureCollision(mover, Vector3(1.4f, 1.5f, 0.0f), Vector3(0.5f, 0.5f, 0.0f)), 0);
    EXPECT_EQ(m_pWorld->CheckCreatureCollision(m_pWorld->FindMercenary(1), Vector3(1.1f, 1.1f, 0.0f), Vector3(3.0f, 3.0f, 0.0f)), 0);
    EXPECT_EQ(m_pWorld->CheckCreatureCollision(nullptr, Vector3(5.1f, 5.0f, 0.0f), Vector3(9.0f, 9.0f, 0.0f)), 1);
}

TEST_F(WorldCreatureTest, CharactersAreVisitedStablyAndNeverAsMercenaries) {
    for (DWORD id : {30u, 10u, 20u}) MakeCharacter(id);
    MercenaryCreateInfo hired;
    m_pWorld->CreateMercenary(10, &hired);
    std::vector<DWORD> seen;
    for (ICreature* c = m_pWorld->GetFirstCharacter(); c; c = m_pWorld->GetNextCharacter()) {
        EXPECT_EQ(c->GetType(), CREATURE_CHARACTER);
        seen.push_back(c->GetId());
        if (c->GetId() == 10) {
            m_pWorld->RemoveCharacter(20);
            MakeCharacter(25);
        }
    }
    EXPECT_EQ(seen, (std::vector<DWORD>{10, 25, 30}));
    EXPECT_EQ(m_pWorld->FindCharacter(10)->GetType(), CREATURE_CHARACTER);
}

TEST_F(WorldCreatureTest, LabelsShowWhileRenewedAndNamesWhileShown) {
    m_dir.Write("Map/unit.mod", UNIT_SHAPE);
    ASSERT_TRUE(LoadZone("land0001", "VDMAP 1\nsize 8 8\nentity 70 1 2 2 0 Well\n"));
    m_pWorld->AddGroundItem(5, 77, 3, 3, 0, 1);
    m_pWorld->FindGroundItem(5)->ShowLabel(0);
    m_pWorld->FindFuncEntity(70)->ShowLabel(0);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nLabels, 2);
    EXPECT_EQ(m_scene.m_vecTexts, (std::vector<std::string>{"Well", "77"}));  // without a catalogue, the type
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nLabels, 0);  // not renewed: gone
    m_pWorld->SetShowNames(1);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nLabels, 2);
    m_pWorld->SetShowNames(0);
    // A speech balloon stays for a while.
    m_pWorld->FindFuncEntity(70)->Say("Hello");
    EXPECT_STREQ(m_pWorld->FindFuncEntity(70)->GetSpeech(), "Hello");
    m_scene.m_vecTexts.clear();
    m_pWorld->Render();
    EXPECT_EQ(m_scene.m_vecTexts, std::vector<std::string>{"Hello"});
    m_pWorld->Update(5000);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nLabels, 0);
    EXPECT_EQ(m_pWorld->GetDrawCounts().nItems, 1);
    EXPECT_EQ(m_pWorld->GetDrawCounts().nEntities, 0);  // "Object/entity.mod" is missing: logged, not drawn
}

}  // namespace
}  // namespace world_test
