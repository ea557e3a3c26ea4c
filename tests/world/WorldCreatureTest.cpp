// The World's creatures: made by name, found, replaced and removed (deferred inside their own Update),
// the removal listener, picking on a ray, the loops under re-entrant calls, bodies in the way, and the
// zone's things under the cursor.
#include <cstring>

#include "WorldTestSupport.h"

namespace world_test {
namespace {

using WorldCreatureTest = WorldTest;

// One id serves several kinds here: character 5 and mercenary 5 live side by side, so each Find
// must look within its own kind as well as by id.
TEST_F(WorldCreatureTest, MakesFindsAndKeepsKindsApart) {
    InfoCharacter info;
    std::strcpy(info.szName, "Hero");
    info.wLook = 0;
    m_pWorld->CreateCharacter(5, &info);
    TestCreature* character = AsTest(m_pWorld->FindCharacter(5));
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->GetType(), CREATURE_CHARACTER);
    EXPECT_EQ(character->GetId(), 5u);
    EXPECT_EQ(character->m_pWorld, m_pWorld);
    // Init got a copy that the World owns: writing it leaves the caller's record alone.
    ASSERT_NE(character->m_pRecordGiven, nullptr);
    EXPECT_NE(character->m_pRecordGiven, static_cast<const void*>(&info));
    // The whole record is compared byte for byte, and before the write below, which changes the
    // copy and would make this fail.
    EXPECT_EQ(std::memcmp(character->m_pRecordGiven, &info, sizeof info), 0);
    // The const is cast away to write into what Init was given. If that were still the caller's
    // record, info.wLook would turn from 0 to 10373.
    const_cast<InfoCharacter*>(static_cast<const InfoCharacter*>(character->m_pRecordGiven))->wLook = 10373;
    EXPECT_EQ(info.wLook, 0);

    TestCreature* monster = MakeMonster(0x1234);
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(m_pWorld->FindMonster(0x1234), monster);

    MercenaryCreateInfo hired;
    m_pWorld->CreateMercenary(5, &hired);
    ICreature* mercenary = m_pWorld->FindMercenary(5);
    ASSERT_NE(mercenary, nullptr);
    EXPECT_EQ(mercenary->GetType(), CREATURE_MERCENARY);
    EXPECT_EQ(m_pWorld->FindCharacter(5), character);  // never the mercenary that carries the id

    NpcCreateInfo npc;
    m_pWorld->CreateNpc(301, &npc);
    // Made in the order 301, 300 but read back by index as 300, 301: the index follows the ids and
    // not the order of creation. Indexes outside the two, 2 and -1, give null.
    m_pWorld->CreateNpc(300, &npc);
    EXPECT_EQ(m_pWorld->GetNpc(0), m_pWorld->FindNpc(300));
    EXPECT_EQ(m_pWorld->GetNpc(1), m_pWorld->FindNpc(301));
    EXPECT_EQ(m_pWorld->GetNpc(2), nullptr);
    EXPECT_EQ(m_pWorld->GetNpc(-1), nullptr);

    EXPECT_EQ(m_pWorld->FindCharacter(6), nullptr);
    EXPECT_EQ(m_pWorld->FindMonster(5), nullptr);
    // One character, one monster, one mercenary and two NPCs; the mercenary counts although it
    // shares its id with the character.
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 5);
}

// Two ways for a creation to fail: the creature is made but its Init refuses, or no component
// offers its kind.
TEST_F(WorldCreatureTest, AFailedInitLeavesNothingBehind) {
    g_initResult = 0;
    EXPECT_EQ(MakeCharacter(5), nullptr);
    // Events read "what kind:id", with kind 1 for a character, 2 for a monster and 4 for a
    // mercenary. The object whose Init failed must still be destroyed, once, or it would leak.
    EXPECT_EQ(CountEvents("destroy 1:5"), 1);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);
    RemoveComponent(g_aTestCreatureKinds);  // unknown kinds make nothing
    // Init succeeds again from here, so the null below can come only from the kinds taken away.
    g_initResult = 1;
    EXPECT_EQ(MakeMonster(1), nullptr);
    // The list of kinds is global and outlasts this test; without putting it back, later tests
    // could make no creatures.
    AddComponent(g_aTestCreatureKinds);
}

TEST_F(WorldCreatureTest, ARepeatedIdReplacesTheCreature) {
    TestCreature* first = MakeMonster(9);
    TestCreature* second = MakeMonster(9);
    ASSERT_NE(second, nullptr);
    // The destroy event proves the replacement. Comparing the two pointers would not, since memory
    // that was freed can be handed out again at the same address.
    EXPECT_EQ(CountEvents("destroy 2:9"), 1);
    EXPECT_EQ(m_pWorld->FindMonster(9), second);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 1);
    (void)first;
}

TEST_F(WorldCreatureTest, OutsideRemovalsAreImmediateAndHeardFirst) {
    RemovalLog log;
    m_pWorld->SetRemoveListener(RemovalLog::Listen, &log);
    MakeMonster(3);
    MakeCharacter(4);
    m_pWorld->RemoveMonster(3);
    EXPECT_EQ(m_pWorld->FindMonster(3), nullptr);
    m_pWorld->RemoveCharacter(4);
    m_pWorld->RemoveCharacter(4);  // unknown ids are harmless
    m_pWorld->RemoveMonster(77);
    // Character 4 is removed twice and monster 77 never existed, yet the listener hears exactly
    // two removals, in the order they were asked for.
    EXPECT_EQ(log.creatures, (std::vector<std::string>{"removed 2:3", "removed 1:4"}));
    // The listener is told before the creature is destroyed, so at that moment it can still look
    // at the object.
    EXPECT_LT(EventIndex("removed 2:3"), EventIndex("destroy 2:3"));
    EXPECT_GE(EventIndex("destroy 2:3"), 0);
    EXPECT_GE(EventIndex("destroy 1:4"), 0);
    // The log is a local while the World lives on after this body; a listener left set would be
    // called with a dangling pointer when later removals happen.
    m_pWorld->SetRemoveListener(nullptr, nullptr);
}

TEST_F(WorldCreatureTest, ADeletionAskedInsideItsOwnUpdateWaitsForTheReturn) {
    TestCreature* dying = MakeMonster(7);
    MakeMonster(8);
    // Starts as a non-null pointer, so the null expected below also proves that the callback ran
    // and looked.
    ICreature* seenInside = dying;
    g_onUpdate = [&](TestCreature& creature, DWORD) -> BOOL {
        if (creature.GetId() != 7) return 1;
        // 0x10007 & 0xFFFF is 7, so this names the monster that is being updated.
        m_pWorld->DeleteCreature(CREATURE_MONSTER, 0x10007);  // the low 16 bits name the monster
        seenInside = m_pWorld->FindMonster(7);
        creature.SetState(5);  // goes on using its fields
        // Returning 0 is itself a way to ask for removal, on top of DeleteCreature. Both requests
        // together must still end in a single destroy.
        return 0;
    };
    m_pWorld->Update(16);
    EXPECT_FALSE(g_destroyedInUpdate);
    EXPECT_EQ(seenInside, nullptr);  // hidden at once
    EXPECT_EQ(CountEvents("destroy 2:7"), 1);
    EXPECT_EQ(m_pWorld->FindMonster(7), nullptr);
    EXPECT_NE(m_pWorld->FindMonster(8), nullptr);
    EXPECT_EQ(CountEvents("update 2:8"), 1);  // the loop went on
}

// The counterpart of the deferred case: monster 2 is not inside any call of its own, so nothing
// has to wait for it.
TEST_F(WorldCreatureTest, ARemovalOfAnotherCreatureInsideAnUpdateIsImmediate) {
    MakeMonster(1);
    MakeMonster(2);
    bool destroyedDuringUpdate = false;
    g_onUpdate = [&](TestCreature& creature, DWORD) -> BOOL {
        if (creature.GetId() == 1) {
            m_pWorld->RemoveMonster(2);
            // Read inside the callback, since after Update returns an immediate and a deferred
            // removal would look the same.
            destroyedDuringUpdate = CountEvents("destroy 2:2") == 1;
        }
        return 1;
    };
    m_pWorld->Update(16);
    EXPECT_TRUE(destroyedDuringUpdate);
    // Monster 2 was still to come in this frame. The loop has to notice that it is gone instead of
    // following a stale pointer.
    EXPECT_EQ(CountEvents("update 2:2"), 0);
}

TEST_F(WorldCreatureTest, ADoneMonsterOrMercenaryGoesAndACharacterStays) {
    MakeCharacter(1);
    MakeMonster(2);
    MercenaryCreateInfo hired;
    m_pWorld->CreateMercenary(1, &hired);
    // A return of 0 from Update means the creature is done. The World acts on that for monsters
    // and mercenaries, while a character goes only when it is removed by name or with everything
    // else.
    g_onUpdate = [](TestCreature&, DWORD) -> BOOL { return 0; };
    m_pWorld->Update(16);
    EXPECT_NE(m_pWorld->FindCharacter(1), nullptr);
    EXPECT_EQ(m_pWorld->FindMonster(2), nullptr);
    EXPECT_EQ(m_pWorld->FindMercenary(1), nullptr);
}

// The order is checked on both paths that take an owner away, removing the one character and
// clearing the World, so that a mercenary is never left with a destroyed owner.
TEST_F(WorldCreatureTest, AMercenaryGoesBeforeItsOwner) {
    MakeCharacter(1);
    MercenaryCreateInfo hired;
    m_pWorld->CreateMercenary(1, &hired);
    m_pWorld->RemoveCharacter(1);
    // Checked first so that a mercenary that was never destroyed cannot slip through the
    // comparison of positions below.
    ASSERT_GE(EventIndex("destroy 4:1"), 0);
    EXPECT_LT(EventIndex("destroy 4:1"), EventIndex("destroy 1:1"));

    MakeCharacter(2);
    m_pWorld->CreateMercenary(2, &hired);
    m_pWorld->Clear();
    EXPECT_LT(EventIndex("destroy 4:2"), EventIndex("destroy 1:2"));
}

TEST_F(WorldCreatureTest, ClearAndFullLoadsRemoveEverythingThatMoves) {
    RemovalLog log;
    m_pWorld->SetRemoveListener(RemovalLog::Listen, &log);
    // The entity line gives id 70, kind 1 and cell 1,1; the door line gives id 9 and cell 2,2. The
    // checks below rely on these numbers.
    m_dir.Write("Map/land0002.map", "VDMAP 1\nsize 4 4\nwater 1.5\nentity 70 1 1 1\ndoor 9 2 2\n");
    ASSERT_EQ(m_pWorld->LoadMap("land0002", 0), 1);
    MakeCharacter(1);
    MakeMonster(2);
    m_pWorld->AddGroundItem(100, 5, 1, 1, 0, 3);
    m_pWorld->SpawnEffect("pointer.fxo", Vector3(), Quaternion(), 1);
    m_pWorld->Clear();
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);
    EXPECT_EQ(log.creatures.size(), 2u);
    // Ground items go with the creatures and are reported to the listener too, by their own id.
    EXPECT_EQ(log.items, std::vector<DWORD>{100});
    EXPECT_EQ(m_pWorld->FindGroundItem(100), nullptr);
    EXPECT_EQ(m_pWorld->CountEffects("pointer.fxo"), 0);
    // The map stays, with its entities and doors.
    EXPECT_EQ(m_pWorld->GetWaterHeight(), 1.5f);
    EXPECT_EQ(log.entities + log.doors, 0);
    FuncEntity* entity = m_pWorld->FindFuncEntity(70);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetKind(), 1);
    // An entity stands in the middle of its cell: cell 1,1 gives 1.5, 1.5.
    EXPECT_EQ(entity->GetPosition(), Vector3(1.5f, 1.5f, 0.0f));
    // Flag 1 makes them again.
    m_pWorld->LoadMap("land0002", 1);
    // The listener was set before the first load and had heard of no entity by now, so this 1 is
    // the old entity 70 going before its successor is made.
    EXPECT_EQ(log.entities, 1);
    EXPECT_EQ(log.doors, 1);
    ASSERT_NE(m_pWorld->FindFuncEntity(70), nullptr);
    // The ray starts 10 up and points straight down on the middle of cell 2,2, where the door
    // stands.
    EXPECT_NE(m_pWorld->PickDoor(Vector3(), Vector3(2.5f, 2.5f, 10.0f), Vector3(0, 0, -1)), nullptr);

    // A failed full load removes the creatures all the same, and leaves flat ground.
    MakeMonster(3);
    // The size lacks its second number, so the file exists but cannot be parsed.
    m_dir.Write("Map/bad.map", "VDMAP 1\nsize 2\n");
    EXPECT_EQ(m_pWorld->LoadMap("bad", 0), 0);
    EXPECT_EQ(m_pWorld->FindMonster(3), nullptr);
    // The old map's entities go as well; the World does not fall back to the map it had.
    EXPECT_EQ(m_pWorld->FindFuncEntity(70), nullptr);
    const Vector3 p(1.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_pWorld->GetHeight(&p), 0.0f);
    m_pWorld->SetRemoveListener(nullptr, nullptr);
}

// No detaching of the listener here: the log is still in scope when Release removes the creatures,
// and hearing those removals is the point.
TEST_F(WorldCreatureTest, ReleasingTheWorldRemovesItsCreatures) {
    RemovalLog log;
    m_pWorld->SetRemoveListener(RemovalLog::Listen, &log);
    MakeCharacter(1)->SetTargetMark(0, 1);
    MakeMonster(2);
    m_pWorld->Release();
    // Cleared so that nothing later reaches the World through a pointer that has been released.
    m_pWorld = nullptr;
    EXPECT_EQ(log.creatures.size(), 2u);
    EXPECT_EQ(CountEvents("destroy 1:1") + CountEvents("destroy 2:2"), 2);
}

TEST_F(WorldCreatureTest, EveryRenderComesBeforeAnyOverlay) {
    MakeMonster(1);
    MakeCharacter(2);
    // Drops the events from making the creatures, so the list below holds this one Render and can
    // be compared whole.
    g_events.clear();
    m_pWorld->Render();
    // Two full passes in the same order. With a single pass, the second creature's body could be
    // drawn over the first one's overlay.
    EXPECT_EQ(g_events, (std::vector<std::string>{"render 2:1", "render 1:2", "overlay 2:1", "overlay 1:2"}));
}

TEST_F(WorldCreatureTest, EquipmentGoesToThatCharacter) {
    TestCreature* character = MakeCharacter(8);
    m_pWorld->SetEquipment(8, 1234, 1);
    m_pWorld->SetEquipment(9, 55, 1);  // unknown: ignored
    EXPECT_EQ(character->m_wEquipment, 1234);
}

TEST_F(WorldCreatureTest, APickOnARayThroughTwoCreaturesGivesTheNearer) {
    TestCreature* near = MakeMonster(1);
    TestCreature* far = MakeMonster(2);
    TestCreature* character = MakeCharacter(3);
    // Created far first: the order of creation or of ids must not decide.
    const Vector3 a(5, 0, 0), b(2, 0, 0), c(3, 0, 0);
    far->SetPosition(&a);
    near->SetPosition(&b);
    character->SetPosition(&c);
    // All three report a hit, so among the monsters only the distance decides: from x = -1 the one
    // at 2 is 3 away and the one at 5 is 6 away.
    near->m_bHit = far->m_bHit = character->m_bHit = true;
    // The direction has length 2 on purpose: callers need not pass a unit vector.
    const Vector3 origin(-1, 0, 0), direction(2, 0, 0);
    EXPECT_EQ(m_pWorld->PickMonster(origin, origin, direction), near);
    near->m_bHit = false;
    EXPECT_EQ(m_pWorld->PickMonster(origin, origin, direction), far);
    // The character at x = 3 lies between the two monsters, yet it neither hid the far one nor was
    // returned for it: each pick looks at one kind only.
    EXPECT_EQ(m_pWorld->PickCharacter(origin, origin, direction), character);
    EXPECT_EQ(m_pWorld->PickNpc(origin, origin, direction), nullptr);
}

TEST_F(WorldCreatureTest, ThingsOfTheZoneArePickedNearestFirst) {
    ASSERT_TRUE(LoadZone("land0001", "VDMAP 1\nsize 20 4\nentity 1 1 4 1\nentity 2 1 9 1\ndoor 7 6 1\ndoor 8 12 1\n"));
    m_pWorld->AddGroundItem(10, 1, 14, 1, 0, 0);
    // Item 11 is added last and has the higher id but lies nearer, in column 8 against 14, so
    // neither ids nor the order of adding can give the right answer by chance.
    m_pWorld->AddGroundItem(11, 1, 8, 1, 0, 0);
    const Vector3 origin(0.0f, 1.5f, 0.4f), along(1.0f, 0.0f, 0.0f), player;
    ASSERT_NE(m_pWorld->PickFuncEntity(player, origin, along), nullptr);
    EXPECT_EQ(m_pWorld->PickFuncEntity(player, origin, along)->GetId(), 1u);
    // The same row seen from the other end: looking back from x = 20, entity 2 in column 9 comes
    // before entity 1 in column 4.
    EXPECT_EQ(m_pWorld->PickFuncEntity(player, Vector3(20.0f, 1.5f, 0.4f), Vector3(-1, 0, 0))->GetId(), 2u);
    ASSERT_NE(m_pWorld->PickDoor(player, Vector3(0.0f, 1.5f, 1.0f), along), nullptr);
    EXPECT_EQ(m_pWorld->PickDoor(player, Vector3(0.0f, 1.5f, 1.0f), along)->GetValue(), 7u);
    ASSERT_NE(m_pWorld->PickGroundItem(player, Vector3(0.0f, 1.5f, 0.3f), along), nullptr);
    EXPECT_EQ(m_pWorld->PickGroundItem(player, Vector3(0.0f, 1.5f, 0.3f), along)->GetId(), 11u);
    // Behind the ray's origin nothing is picked; a ray that passes by picks nothing.
    EXPECT_EQ(m_pWorld->PickDoor(player, Vector3(19.0f, 1.5f, 1.0f), along), nullptr);
    // The ray runs along y = 3.5 while the items lie in row 1.
    EXPECT_EQ(m_pWorld->PickGroundItem(player, Vector3(0.0f, 3.5f, 0.3f), along), nullptr);
    // A direction of zero length points nowhere and must give null, not the thing nearest to the
    // origin.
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
        // Returns 1, unlike the earlier deletion test, so the removal here rests on the requests
        // alone and not on the return value.
        return 1;
    };
    m_pWorld->Update(16);
    EXPECT_FALSE(g_destroyedInUpdate);
    EXPECT_EQ(seenInside, nullptr);
    // Asked for twice, through RemoveMonster and DeleteCreature, but destroyed once.
    EXPECT_EQ(CountEvents("destroy 2:7"), 1);
    EXPECT_EQ(CountEvents("update 2:8"), 1);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 1);
}

TEST_F(WorldCreatureTest, ACreatureCalledInsideAnotherCallStaysUntilEveryCallReturns) {
    // 1's Update dresses 2, whose ChangeEquipment removes 1 and 2: both must outlive the calls they are in.
    TestCreature* first = MakeCharacter(1);
    TestCreature* second = MakeCharacter(2);
    // Runs inside the ChangeEquipment of 2, which itself runs inside the Update of 1, so both
    // creatures have a call on the stack when they are removed.
    second->m_onEquip = [&] {
        m_pWorld->RemoveCharacter(1);
        m_pWorld->RemoveCharacter(2);
    };
    bool aliveAfterEquip = false;
    g_onUpdate = [&](TestCreature& creature, DWORD) -> BOOL {
        if (creature.GetId() != 1) return 1;
        m_pWorld->SetEquipment(2, 55, 1);
        // Back from the inner call but still inside the Update of 1: the end of 2's call must not
        // destroy 1 early.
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
        // The counter lets this happen once only; if the nested Update were not refused, the
        // callback would otherwise call itself without end.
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
    // Clear hit all three monsters: 2 and the new 3 at once, 1 when its Update returned.
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);
    EXPECT_FALSE(g_destroyedInUpdate);
    // The refused frame is not silent: it leaves a message in the log that names the cause.
    EXPECT_NE(std::string(m_pWorld->GetLastLog()).find("inside Update"), std::string::npos);
    // The World must still work after being cleared from within its own loop, so new monsters are
    // made and drawn.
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
        // The body stands at 5,5. A step to x = 4.5 ends 0.5 from it and is blocked; one to 3.9
        // ends 1.1 away and is free. From 4.6 to 4.3 the distance grows from 0.4 to 0.7, which
        // must be allowed or a walker caught in a body could never leave.
        BOOL blocked;
    } cases[] = {
        {{3.5f, 5.0f, 0}, {4.5f, 5.0f, 0}, 1},  // into its body
        {{4.6f, 5.0f, 0}, {4.3f, 5.0f, 0}, 0},  // out of it
        {{3.0f, 5.0f, 0}, {3.9f, 5.0f, 0}, 0},  // not yet near
        {{3.5f, 5.0f, 0}, {4.5f, 5.0f, 5}, 0},  // on another floor
        {{7.5f, 5.0f, 0}, {7.9f, 5.0f, 0}, 0},  // the dead do not block
    };
    // Mind the order of the arguments: the destination comes before the start.
    for (const Case& c : cases) EXPECT_EQ(m_pWorld->CheckCreatureCollision(mover, c.to, c.from), c.blocked) << c.to.x;
    // Itself and its own mercenary never block it.
    const Vector3 own(1.0f, 1.0f, 0.0f);
    mover->SetPosition(&own);
    MercenaryCreateInfo hired;
    hired.x = 1;
    hired.y = 1;
    m_pWorld->CreateMercenary(1, &hired);
    // Needed because a null mover is accepted, as the last check shows: without the mercenary, the
    // check on its step would quietly test something else.
    ASSERT_NE(m_pWorld->FindMercenary(1), nullptr);
    EXPECT_EQ(m_pWorld->CheckCreatureCollision(mover, Vector3(1.4f, 1.5f, 0.0f), Vector3(0.5f, 0.5f, 0.0f)), 0);
    // The exception works both ways: the mercenary steps to within about 0.14 of its owner at 1,1
    // and is not blocked.
    EXPECT_EQ(m_pWorld->CheckCreatureCollision(m_pWorld->FindMercenary(1), Vector3(1.1f, 1.1f, 0.0f), Vector3(3.0f, 3.0f, 0.0f)), 0);
    // With no mover there is nobody to leave out, so the living monster at 5,5 blocks a step that
    // ends 0.1 from it.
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
            // Changes the set in the middle of the walk: 20, the next in line, goes and 25
            // appears. The walk goes on to the next higher id that exists now, giving 10, 25, 30.
            m_pWorld->RemoveCharacter(20);
            MakeCharacter(25);
        }
    }
    EXPECT_EQ(seen, (std::vector<DWORD>{10, 25, 30}));
    EXPECT_EQ(m_pWorld->GetNextCharacter(), nullptr);  // past the end it stays there
    // Mercenary 10 shares this id, and looking it up must still give the character.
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
    // Entities are labelled before ground items; "Well" is the name at the end of the map's entity
    // line, and 77 is the item's type, not its id 5.
    EXPECT_EQ(m_scene.m_vecTexts, (std::vector<std::string>{"Well", "77"}));  // without a catalogue, the type
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nLabels, 0);  // not renewed: gone
    m_pWorld->SetShowNames(1);
    // No ShowLabel was called again, so both labels come from the names switch alone.
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nLabels, 2);
    m_pWorld->SetShowNames(0);
    // A speech balloon stays for a while.
    m_pWorld->FindFuncEntity(70)->Say("Hello");
    EXPECT_STREQ(m_pWorld->FindFuncEntity(70)->GetSpeech(), "Hello");
    // The scene keeps gathering texts over the frames, so the earlier labels are dropped before
    // the balloon is compared.
    m_scene.m_vecTexts.clear();
    m_pWorld->Render();
    // The balloon needs no ShowLabel, and the entity's name does not come along with it.
    EXPECT_EQ(m_scene.m_vecTexts, std::vector<std::string>{"Hello"});
    // One long step is enough to outlast the balloon.
    m_pWorld->Update(5000);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nLabels, 0);
    EXPECT_EQ(m_pWorld->GetDrawCounts().nItems, 1);
    EXPECT_EQ(m_pWorld->GetDrawCounts().nEntities, 0);  // "Object/entity.mod" is missing: logged, not drawn
}

}  // namespace
}  // namespace world_test
