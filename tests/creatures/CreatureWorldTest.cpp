// The World: creatures made by name, found, removed (deferred inside their own Update), the removal
// listener, the zone's ground and the effects.
#include <algorithm>
#include <cstring>

#include "Common/GlobalMemory.h"
#include "CreatureTestSupport.h"

namespace creatures_test {
namespace {

using CreatureWorldTest = WorldFixture;

// Records every removal notice, checking that the creature is still alive when it is told.
struct RemovalLog {
    std::vector<std::string> creatures;
    std::vector<DWORD> items;
    int entities = 0;
    int doors = 0;
    static void Listen(void* context, const WorldRemoval& removal) {
        auto* log = static_cast<RemovalLog*>(context);
        if (removal.pCreature) {
            CTestCreature* creature = AsTest(removal.pCreature);
            log->creatures.push_back(EventName("removed", creature->GetType(), creature->GetId()));
            g_vecEvents.push_back(log->creatures.back());
        }
        if (removal.pItem) log->items.push_back(removal.pItem->GetId());
        if (removal.pEntity) ++log->entities;
        if (removal.pDoor) ++log->doors;
    }
};

TEST_F(CreatureWorldTest, MakesFindsAndKeepsKindsApart) {
    InfoCharacter info;
    std::strcpy(info.szName, "Hero");
    info.wLook = 0;
    m_pWorld->CreateCharacter(5, &info);
    CTestCreature* character = AsTest(m_pWorld->FindCharacter(5));
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->GetType(), CREATURE_CHARACTER);
    EXPECT_EQ(character->GetId(), 5u);
    EXPECT_EQ(character->m_pWorld, m_pWorld);
    // Init got a copy that the World owns: writing it leaves the caller's record alone.
    ASSERT_NE(character->m_pRecordGiven, nullptr);
    EXPECT_NE(character->m_pRecordGiven, static_cast<const void*>(&info));
    EXPECT_EQ(std::memcmp(character->m_pRecordGiven, &info, sizeof info), 0);
    const_cast<InfoCharacter*>(static_cast<const InfoCharacter*>(character->m_pRecordGiven))->wLook = 10373;
    EXPECT_EQ(info.wLook, 0);

    CTestCreature* monster = MakeMonster(0x1234);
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
    m_pWorld->CreateNpc(300, &npc);
    EXPECT_EQ(m_pWorld->GetNpc(0), m_pWorld->FindNpc(300));
    EXPECT_EQ(m_pWorld->GetNpc(1), m_pWorld->FindNpc(301));
    EXPECT_EQ(m_pWorld->GetNpc(2), nullptr);
    EXPECT_EQ(m_pWorld->GetNpc(-1), nullptr);

    EXPECT_EQ(m_pWorld->FindCharacter(6), nullptr);
    EXPECT_EQ(m_pWorld->FindMonster(5), nullptr);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 5);
}

TEST_F(CreatureWorldTest, AFailedInitLeavesNothingBehind) {
    g_bInitResult = 0;
    EXPECT_EQ(MakeCharacter(5), nullptr);
    EXPECT_EQ(CountEvents("destroy 1:5"), 1);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);
    RemoveComponent(g_aTestCreatureKinds);  // unknown kinds make nothing
    g_bInitResult = 1;
    EXPECT_EQ(MakeMonster(1), nullptr);
    AddComponent(g_aTestCreatureKinds);
}

TEST_F(CreatureWorldTest, ARepeatedIdReplacesTheCreature) {
    CTestCreature* first = MakeMonster(9);
    CTestCreature* second = MakeMonster(9);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CountEvents("destroy 2:9"), 1);
    EXPECT_EQ(m_pWorld->FindMonster(9), second);
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 1);
    (void)first;
}

TEST_F(CreatureWorldTest, OutsideRemovalsAreImmediateAndHeardFirst) {
    RemovalLog log;
    m_pWorld->SetRemoveListener(RemovalLog::Listen, &log);
    MakeMonster(3);
    MakeCharacter(4);
    m_pWorld->RemoveMonster(3);
    EXPECT_EQ(m_pWorld->FindMonster(3), nullptr);
    m_pWorld->RemoveCharacter(4);
    m_pWorld->RemoveCharacter(4);  // unknown ids are harmless
    m_pWorld->RemoveMonster(77);
    EXPECT_EQ(log.creatures, (std::vector<std::string>{"removed 2:3", "removed 1:4"}));
    EXPECT_LT(EventIndex("removed 2:3"), EventIndex("destroy 2:3"));
    EXPECT_GE(EventIndex("destroy 2:3"), 0);
    EXPECT_GE(EventIndex("destroy 1:4"), 0);
    m_pWorld->SetRemoveListener(nullptr, nullptr);
}

TEST_F(CreatureWorldTest, ADeletionAskedInsideItsOwnUpdateWaitsForTheReturn) {
    CTestCreature* dying = MakeMonster(7);
    MakeMonster(8);
    ICreature* seenInside = dying;
    g_onUpdate = [&](CTestCreature& creature, DWORD) -> BOOL {
        if (creature.GetId() != 7) return 1;
        m_pWorld->DeleteCreature(CREATURE_MONSTER, 0x10007);  // the low 16 bits name the monster
        seenInside = m_pWorld->FindMonster(7);
        creature.SetState(5);  // goes on using its fields
        return 0;
    };
    m_pWorld->Update(16);
    EXPECT_FALSE(g_bDestroyedInUpdate);
    EXPECT_EQ(seenInside, nullptr);  // hidden at once
    EXPECT_EQ(CountEvents("destroy 2:7"), 1);
    EXPECT_EQ(m_pWorld->FindMonster(7), nullptr);
    EXPECT_NE(m_pWorld->FindMonster(8), nullptr);
    EXPECT_EQ(CountEvents("update 2:8"), 1);  // the loop went on
}

TEST_F(CreatureWorldTest, ARemovalOfAnotherCreatureInsideAnUpdateIsImmediate) {
    MakeMonster(1);
    MakeMonster(2);
    bool destroyedDuringUpdate = false;
    g_onUpdate = [&](CTestCreature& creature, DWORD) -> BOOL {
        if (creature.GetId() == 1) {
            m_pWorld->RemoveMonster(2);
            destroyedDuringUpdate = CountEvents("destroy 2:2") == 1;
        }
        return 1;
    };
    m_pWorld->Update(16);
    EXPECT_TRUE(destroyedDuringUpdate);
    EXPECT_EQ(CountEvents("update 2:2"), 0);
}

TEST_F(CreatureWorldTest, ADoneMonsterOrMercenaryGoesAndACharacterStays) {
    MakeCharacter(1);
    MakeMonster(2);
    MercenaryCreateInfo hired;
    m_pWorld->CreateMercenary(1, &hired);
    g_onUpdate = [](CTestCreature&, DWORD) -> BOOL { return 0; };
    m_pWorld->Update(16);
    EXPECT_NE(m_pWorld->FindCharacter(1), nullptr);
    EXPECT_EQ(m_pWorld->FindMonster(2), nullptr);
    EXPECT_EQ(m_pWorld->FindMercenary(1), nullptr);
}

TEST_F(CreatureWorldTest, AMercenaryGoesBeforeItsOwner) {
    MakeCharacter(1);
    MercenaryCreateInfo hired;
    m_pWorld->CreateMercenary(1, &hired);
    m_pWorld->RemoveCharacter(1);
    ASSERT_GE(EventIndex("destroy 4:1"), 0);
    EXPECT_LT(EventIndex("destroy 4:1"), EventIndex("destroy 1:1"));

    MakeCharacter(2);
    m_pWorld->CreateMercenary(2, &hired);
    m_pWorld->Clear();
    EXPECT_LT(EventIndex("destroy 4:2"), EventIndex("destroy 1:2"));
}

TEST_F(CreatureWorldTest, ClearAndFullLoadsRemoveEverythingThatMoves) {
    RemovalLog log;
    m_pWorld->SetRemoveListener(RemovalLog::Listen, &log);
    m_dir.Write("Map/land0002.map", "VDMAP 1\nsize 4 4\nwater 1.5\nentity 70 1 1 1\ndoor 9 2 2\n");
    ASSERT_EQ(m_pWorld->LoadMap("land0002", 0), 1);
    MakeCharacter(1);
    MakeMonster(2);
    m_pWorld->AddGroundItem(100, 5, 1, 1, 0, 3);
    m_pWorld->SpawnEffect("pointer.fxo", Vector3(), Quaternion(), 1);
    m_pWorld->Clear();
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);
    EXPECT_EQ(log.creatures.size(), 2u);
    EXPECT_EQ(log.items, std::vector<DWORD>{100});
    EXPECT_EQ(m_pWorld->FindGroundItem(100), nullptr);
    EXPECT_EQ(m_pWorld->CountEffects("pointer.fxo"), 0);
    // The map stays, with its entities and doors.
    EXPECT_EQ(m_pWorld->GetWaterHeight(), 1.5f);
    EXPECT_EQ(log.entities + log.doors, 0);
    FuncEntity* entity = m_pWorld->FindFuncEntity(70);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetKind(), 1);
    EXPECT_EQ(entity->GetPosition(), Vector3(1.5f, 1.5f, 0.0f));
    // Flag 1 makes them again.
    m_pWorld->LoadMap("land0002", 1);
    EXPECT_EQ(log.entities, 1);
    EXPECT_EQ(log.doors, 1);
    ASSERT_NE(m_pWorld->FindFuncEntity(70), nullptr);
    EXPECT_NE(m_pWorld->PickDoor(Vector3(), Vector3(2.5f, 2.5f, 10.0f), Vector3(0, 0, -1)), nullptr);

    // A failed full load removes the creatures all the same, and leaves flat ground.
    MakeMonster(3);
    m_dir.Write("Map/bad.map", "VDMAP 1\nsize 2\n");
    EXPECT_EQ(m_pWorld->LoadMap("bad", 0), 0);
    EXPECT_EQ(m_pWorld->FindMonster(3), nullptr);
    EXPECT_EQ(m_pWorld->FindFuncEntity(70), nullptr);
    const Vector3 p(1.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_pWorld->GetHeight(&p), 0.0f);
    m_pWorld->SetRemoveListener(nullptr, nullptr);
}

TEST_F(CreatureWorldTest, ReleasingTheWorldRemovesItsCreatures) {
    RemovalLog log;
    m_pWorld->SetRemoveListener(RemovalLog::Listen, &log);
    MakeCharacter(1)->SetTargetMark(0, 1);
    MakeMonster(2);
    m_pWorld->Release();
    m_pWorld = nullptr;
    EXPECT_EQ(log.creatures.size(), 2u);
    EXPECT_EQ(CountEvents("destroy 1:1") + CountEvents("destroy 2:2"), 2);
}

TEST_F(CreatureWorldTest, CharactersAreVisitedInIdOrderWhileTheyChange) {
    for (DWORD id : {30u, 10u, 20u}) MakeCharacter(id);
    std::vector<DWORD> seen;
    for (ICreature* c = m_pWorld->GetFirstCharacter(); c; c = m_pWorld->GetNextCharacter()) {
        seen.push_back(c->GetId());
        if (c->GetId() == 10) m_pWorld->RemoveCharacter(20);
    }
    EXPECT_EQ(seen, (std::vector<DWORD>{10, 30}));
    EXPECT_EQ(m_pWorld->GetNextCharacter(), nullptr);
}

TEST_F(CreatureWorldTest, EveryRenderComesBeforeAnyOverlay) {
    MakeMonster(1);
    MakeCharacter(2);
    g_vecEvents.clear();
    m_pWorld->Render();
    EXPECT_EQ(g_vecEvents, (std::vector<std::string>{"render 2:1", "render 1:2", "overlay 2:1", "overlay 1:2"}));
}

TEST_F(CreatureWorldTest, PicksTheNearestCreatureOfTheKindOnTheRay) {
    CTestCreature* near = MakeMonster(1);
    CTestCreature* far = MakeMonster(2);
    CTestCreature* character = MakeCharacter(3);
    const Vector3 a(1, 0, 0), b(5, 0, 0);
    near->SetPosition(&a);
    far->SetPosition(&b);
    near->m_bHit = far->m_bHit = character->m_bHit = true;
    const Vector3 origin, direction(1, 0, 0);
    EXPECT_EQ(m_pWorld->PickMonster(origin, origin, direction), near);
    near->m_bHit = false;
    EXPECT_EQ(m_pWorld->PickMonster(origin, origin, direction), far);
    EXPECT_EQ(m_pWorld->PickNpc(origin, origin, direction), nullptr);
    EXPECT_EQ(m_pWorld->PickCharacter(origin, origin, direction), character);
}

TEST_F(CreatureWorldTest, EquipmentGoesToThatCharacter) {
    CTestCreature* character = MakeCharacter(8);
    m_pWorld->SetEquipment(8, 1234, 1);
    m_pWorld->SetEquipment(9, 55, 1);  // unknown: ignored
    EXPECT_EQ(character->m_wLastEquipment, 1234);
}

TEST_F(CreatureWorldTest, AMissileShowsItsSendersHitsOnArrival) {
    CTestCreature* archer = MakeCharacter(1);
    CTestCreature* target = MakeFarMonster(2);
    EXPECT_EQ(m_pWorld->PlayEffect("arrow", archer, target, 1), 1);
    m_pWorld->Update(1000);
    EXPECT_EQ(archer->m_nFlushes, 0);  // 30 units take two seconds
    m_pWorld->Update(1000);
    EXPECT_EQ(archer->m_nFlushes, 1);
    EXPECT_EQ(m_pWorld->CountEffects("arrow"), 0);

    // A sender gone before the arrival is not called.
    m_pWorld->PlayEffect("arrow", archer, target, 1);
    m_pWorld->RemoveCharacter(1);
    m_pWorld->Update(3000);
    EXPECT_EQ(m_pWorld->PlayEffect("hit", nullptr, target, 0), 0);
    EXPECT_EQ(m_pWorld->PlayEffect("hit", target, target, 0), 0);  // no file: nothing plays
    m_dir.Write("Effect/hit.fxo", "VDFX 1\n");
    EXPECT_EQ(m_pWorld->PlayEffect("hit.fxo", target, target, 0), 1);
}

// The events of the magics: flushes and the magic calls, in order.
std::vector<std::string> MagicEvents() {
    std::vector<std::string> events;
    for (const std::string& e : g_vecEvents)
        if (e.rfind("flush", 0) == 0 || e.rfind("endmagic", 0) == 0 || e.rfind("removemagic", 0) == 0) events.push_back(e);
    return events;
}

TEST_F(CreatureWorldTest, AMissileIsAMagicThatEndsOnItsCasterThenLeavesItsTargetWhenItArrives) {
    CTestCreature* caster = MakeCharacter(1);
    CTestCreature* target = MakeFarMonster(2);
    ASSERT_EQ(m_pWorld->PlayEffect("fire", caster, target, 1), 1);
    ASSERT_EQ(caster->m_mapMagic.size(), 1u);
    ASSERT_EQ(target->m_mapMagicEffect.size(), 1u);
    const DWORD id = caster->m_mapMagic.begin()->first;
    EXPECT_EQ(target->m_mapMagicEffect.begin()->first, id);
    EXPECT_EQ(target->m_mapMagicEffect.begin()->second, caster->m_mapMagic.begin()->second);
    m_pWorld->Update(1000);
    EXPECT_TRUE(MagicEvents().empty());  // still flying
    caster->m_bMagicReady = 0;
    m_pWorld->Update(1000);
    const std::string magic = " #" + std::to_string(id);
    EXPECT_EQ(MagicEvents(), (std::vector<std::string>{"flush 1:1", "endmagic 1:1" + magic, "removemagic 2:2" + magic}));
    EXPECT_TRUE(caster->m_mapMagic.empty());
    EXPECT_TRUE(target->m_mapMagicEffect.empty());
    EXPECT_EQ(caster->m_bMagicReady, 1);
    EXPECT_EQ(m_dir.ErrLog(), "");

    // Effects on one creature, and hit effects, are no magics.
    m_pWorld->PlayEffect("level", caster, caster, 1);
    m_pWorld->PlayEffect("hit", caster, target, 0);
    EXPECT_TRUE(caster->m_mapMagic.empty());
    EXPECT_TRUE(target->m_mapMagicEffect.empty());
}

TEST_F(CreatureWorldTest, MagicsThatArriveTogetherEndInTheOrderTheyStarted) {
    CTestCreature* first = MakeCharacter(1);
    CTestCreature* second = MakeCharacter(3);
    CTestCreature* target = MakeMonster(2);
    const Vector3 near(1, 0, 0);
    target->SetPosition(&near);
    m_pWorld->PlayEffect("fire", second, target, 1);
    m_pWorld->PlayEffect("ice", first, target, 1);
    const std::string a = " #" + std::to_string(second->m_mapMagic.begin()->first);
    const std::string b = " #" + std::to_string(first->m_mapMagic.begin()->first);
    m_pWorld->Update(500);
    EXPECT_EQ(MagicEvents(), (std::vector<std::string>{"flush 1:3", "endmagic 1:3" + a, "removemagic 2:2" + a,
                                                       "flush 1:1", "endmagic 1:1" + b, "removemagic 2:2" + b}));
    EXPECT_EQ(m_dir.ErrLog(), "");
}

TEST_F(CreatureWorldTest, AMagicWhoseCreaturesWentFirstEndsOnlyOnThoseStillHoldingIt) {
    CTestCreature* caster = MakeCharacter(1);
    CTestCreature* target = MakeFarMonster(2);

    // The caster goes: its end ends the magic, the arrival only takes it off the target.
    m_pWorld->PlayEffect("fire", caster, target, 1);
    const std::string magic = " #" + std::to_string(caster->m_mapMagic.begin()->first);
    m_pWorld->RemoveCharacter(1);
    caster = MakeCharacter(1);  // the same id again: its hits show, but it holds no magic to end
    m_pWorld->Update(3000);
    EXPECT_EQ(MagicEvents(), (std::vector<std::string>{"flush 1:1", "removemagic 2:2" + magic}));
    EXPECT_TRUE(target->m_mapMagicEffect.empty());

    // The target goes: the arrival still ends the magic on the caster.
    g_vecEvents.clear();
    m_pWorld->PlayEffect("fire", caster, target, 1);
    const std::string second = " #" + std::to_string(caster->m_mapMagic.begin()->first);
    m_pWorld->RemoveMonster(2);
    m_pWorld->Update(3000);
    EXPECT_EQ(MagicEvents(), (std::vector<std::string>{"flush 1:1", "endmagic 1:1" + second}));
    EXPECT_TRUE(caster->m_mapMagic.empty());

    // Both go with the zone while it flies.
    target = MakeFarMonster(2);
    m_pWorld->PlayEffect("fire", caster, target, 1);
    m_pWorld->Clear();
    EXPECT_EQ(m_pWorld->GetCreatureCount(), 0);
    m_pWorld->Update(3000);
    EXPECT_EQ(m_dir.ErrLog(), "");
}

TEST_F(CreatureWorldTest, EffectsLiveAsLongAsTheirKindSays) {
    m_dir.Write("Effect/die.fxo", "VDFX 1\nlength 1000\n");
    m_dir.Write("Effect/pointer.fxo", "VDFX 1\nlength 500\n");
    EXPECT_EQ(m_pWorld->SpawnEffect("missing.fxo", Vector3(), Quaternion(), 0), 0u);
    Effect* marker = m_pWorld->CreateEffect("mob_tageting.fxo");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(m_pWorld->CreateEffect(""), nullptr);
    const DWORD once = m_pWorld->SpawnEffect("die.fxo", Vector3(), Quaternion(), 0);
    const DWORD lasting = m_pWorld->SpawnEffect("pointer.fxo", Vector3(), Quaternion(), 1);
    EXPECT_NE(once, 0u);
    EXPECT_NE(lasting, once);
    m_pWorld->Update(999);
    EXPECT_EQ(m_pWorld->CountEffects("die.fxo"), 1);
    m_pWorld->Update(1);
    EXPECT_EQ(m_pWorld->CountEffects("die.fxo"), 0);
    EXPECT_EQ(m_pWorld->GetEffectStarts("die.fxo"), 1);
    m_pWorld->Update(60000);
    EXPECT_EQ(m_pWorld->CountEffects("pointer.fxo"), 1);
    m_pWorld->RemoveEffect(lasting);
    m_pWorld->RemoveEffect(lasting);  // gone already: harmless
    m_pWorld->RemoveEffect(0);
    EXPECT_EQ(m_pWorld->CountEffects("pointer.fxo"), 0);
    EXPECT_EQ(m_pWorld->CountEffects("mob_tageting.fxo"), 1);
    m_pWorld->ReleaseEffect(marker, "mob_tageting.fxo");
    EXPECT_EQ(m_pWorld->CountEffects("mob_tageting.fxo"), 0);
    m_pWorld->ShowDamage(321, Vector3(), 0xff0000, 1);
    EXPECT_EQ(m_pWorld->GetLastDamage(), 321);
}

using WorldGround = WorldFixture;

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
        float x, y, height;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f}, {1.5f, 0.25f, 3.0f}, {2.0f, 1.0f, 4.0f}, {9.0f, -3.0f, 4.0f}};
    for (const Case& c : cases) {
        const Vector3 p(c.x, c.y, 0.0f);
        EXPECT_FLOAT_EQ(m_pWorld->GetHeight(&p), c.height) << c.x << "," << c.y;
    }
    EXPECT_TRUE(m_pWorld->IsWalkable(0, 0, -1));
    EXPECT_FALSE(m_pWorld->IsWalkable(1, 0, -1));
    EXPECT_FALSE(m_pWorld->IsWalkable(2, 0, -1));  // off the grid
    EXPECT_FALSE(m_pWorld->IsWalkable(0, -1, -1));
    EXPECT_TRUE(m_pWorld->CheckCollision(Vector3(1.5f, 0.5f, 0.0f), Vector3()));
    m_pWorld->SetLayer(2);
    const Vector3 p(0.5f, 0.5f, 0.0f);
    m_pWorld->GetHeight(&p);
    EXPECT_EQ(m_pWorld->GetTerrain()->GetLayer(), 2);
}

TEST_F(WorldGround, DamagedMapsFail) {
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
    EXPECT_EQ(m_pWorld->FindNearestGroundItem(&player)->GetId(), 2u);
    EXPECT_EQ(m_pWorld->PickGroundItem(player, Vector3(2.5f, 3.5f, 10.0f), Vector3(0, 0, -1)), item);
    m_pWorld->AddGroundItem(1, 12, 0, 0, 0, 0);  // the same id again replaces it
    EXPECT_EQ(log.items, std::vector<DWORD>{1});
    m_pWorld->RemoveGroundItem(2);
    m_pWorld->RemoveGroundItem(2);
    EXPECT_EQ(log.items, (std::vector<DWORD>{1, 2}));
    m_pWorld->SetRemoveListener(nullptr, nullptr);
}

}  // namespace
}  // namespace creatures_test
