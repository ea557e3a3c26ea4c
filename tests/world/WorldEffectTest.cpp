// The World's effects: missiles and their magics, handles, named effects from files and the index,
// marker effects, lights, weather, weapon traces, damage numbers, and what a frame draws.
#include "WorldTestSupport.h"

namespace world_test {
namespace {

using WorldEffects = WorldTest;

// The events of the magics: flushes and the magic calls, in order.
std::vector<std::string> MagicEvents() {
    std::vector<std::string> events;
    for (const std::string& e : g_events)
        if (e.rfind("flush", 0) == 0 || e.rfind("endmagic", 0) == 0 || e.rfind("removemagic", 0) == 0) events.push_back(e);
    return events;
}

TEST_F(WorldEffects, AMissilesArrivalFlushesTheSendersHits) {
    m_dir.Write("Effect/arrow.fxo", "VDFX 1\nspeed 10\nparticles 3 0xFFFFFFFF 0.1 0 0 0 1000\n");
    TestCreature* archer = MakeCharacter(1);
    TestCreature* target = MakeMonster(2, 20, 0);  // 20 units away: two seconds at 10 a second
    ASSERT_EQ(m_pWorld->PlayEffect("arrow", archer, target, 1), 1);
    EXPECT_EQ(m_pWorld->CountEffects("arrow"), 1);
    m_pWorld->Update(1990);
    EXPECT_EQ(archer->m_nFlushes, 0);
    m_pWorld->Update(10);
    EXPECT_EQ(archer->m_nFlushes, 1);
    EXPECT_EQ(target->m_nFlushes, 0);
    EXPECT_EQ(m_pWorld->CountEffects("arrow"), 0);
    // A missile of an effect without a file still flies, unseen, at the usual 15 a second.
    const int logs = m_pWorld->GetLogCount();
    ASSERT_EQ(m_pWorld->PlayEffect("bolt", archer, target, 1), 1);
    EXPECT_EQ(m_pWorld->GetLogCount(), logs + 1);
    m_pWorld->Update(1300);
    EXPECT_EQ(archer->m_nFlushes, 1);
    m_pWorld->Update(100);
    EXPECT_EQ(archer->m_nFlushes, 2);
    // A target gone meanwhile still gets the missile where it was last.
    m_pWorld->PlayEffect("arrow", archer, target, 1);
    m_pWorld->RemoveMonster(2);
    m_pWorld->Update(2000);
    EXPECT_EQ(archer->m_nFlushes, 3);
}

TEST_F(WorldEffects, AMagicEndsOnItsCasterAndLeavesItsTargetHoweverEitherGoes) {
    TestCreature* caster = MakeCharacter(1);
    TestCreature* target = MakeMonster(2, 29, 0);
    ASSERT_EQ(m_pWorld->PlayEffect("fire", caster, target, 1), 1);
    ASSERT_EQ(caster->m_mapMagic.size(), 1u);
    ASSERT_EQ(target->m_mapMagicEffect.size(), 1u);
    const std::string magic = " #" + std::to_string(caster->m_mapMagic.begin()->first);
    m_pWorld->Update(3000);
    EXPECT_EQ(MagicEvents(), (std::vector<std::string>{"flush 1:1", "endmagic 1:1" + magic, "removemagic 2:2" + magic}));
    EXPECT_TRUE(caster->m_mapMagic.empty());
    EXPECT_TRUE(target->m_mapMagicEffect.empty());

    // The caster goes first: its own end ends the magic, the arrival only takes it off the target.
    g_events.clear();
    m_pWorld->PlayEffect("fire", caster, target, 1);
    const std::string second = " #" + std::to_string(caster->m_mapMagic.begin()->first);
    m_pWorld->RemoveCharacter(1);
    m_pWorld->Update(3000);
    EXPECT_EQ(MagicEvents(), std::vector<std::string>{"removemagic 2:2" + second});

    // Both go with the zone, or with the World, while it flies: nothing is called on them after.
    caster = MakeCharacter(1);
    m_pWorld->PlayEffect("fire", caster, target, 1);
    m_pWorld->Clear();
    m_pWorld->Update(3000);
    caster = MakeCharacter(1);
    target = MakeMonster(2, 29, 0);
    m_pWorld->PlayEffect("fire", caster, target, 1);
    m_pWorld->Release();
    m_pWorld = nullptr;
    EXPECT_EQ(CountEvents("destroy 1:1"), 3);
}

TEST_F(WorldEffects, AHandleRemovedTwiceOrAfterItsEndIsHarmless) {
    m_dir.Write("Effect/pointer.fxo", "VDFX 1\nlength 400\ndecal 0xFF00FF00 0.5 90 0 400\n");
    m_dir.Write("Effect/die.fxo", "VDFX 1\nlength 600\n");
    const DWORD lasting = m_pWorld->SpawnEffect("pointer.fxo", Vector3(1, 1, 0), Quaternion(), 1);
    const DWORD once = m_pWorld->SpawnEffect("die.fxo", Vector3(), Quaternion(), 0);
    ASSERT_NE(lasting, 0u);
    ASSERT_NE(once, 0u);
    EXPECT_NE(lasting, once);
    m_pWorld->Update(599);
    EXPECT_EQ(m_pWorld->CountEffects("die.fxo"), 1);
    m_pWorld->Update(1);
    EXPECT_EQ(m_pWorld->CountEffects("die.fxo"), 0);
    EXPECT_EQ(m_pWorld->GetEffectStarts("die.fxo"), 1);
    m_pWorld->RemoveEffect(once);  // already over
    m_pWorld->Update(10000);
    EXPECT_EQ(m_pWorld->CountEffects("pointer.fxo"), 1);  // lasts, playing again and again
    m_pWorld->RemoveEffect(lasting);
    m_pWorld->RemoveEffect(lasting);
    m_pWorld->RemoveEffect(0);
    m_pWorld->RemoveEffect(0xFFFFFFFF);
    EXPECT_EQ(m_pWorld->CountEffects("pointer.fxo"), 0);
    EXPECT_EQ(m_pWorld->GetEffectStarts("pointer.fxo"), 1);
    // A handle is never reused.
    EXPECT_GT(m_pWorld->SpawnEffect("pointer.fxo", Vector3(), Quaternion(), 1), once);
}

TEST_F(WorldEffects, UnknownAndDamagedEffectsAreLoggedOnceAndNotPlayed) {
    TestCreature* hero = MakeCharacter(1);
    m_dir.Write("Effect/broken.fxo", "VDFX 1\nparticles 999 0xFFFFFFFF 1 1 1 0 100\n");
    m_dir.Write("Effect/truncated.fxo", "VDFX");
    const int logs = m_pWorld->GetLogCount();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_pWorld->SpawnEffect("nowhere.fxo", Vector3(), Quaternion(), 0), 0u);
        EXPECT_EQ(m_pWorld->SpawnEffect("broken.fxo", Vector3(), Quaternion(), 1), 0u);
        EXPECT_EQ(m_pWorld->PlayEffect("truncated", hero, hero, 1), 0);
        m_pWorld->PlayEffectAt("../../etc/passwd", Vector3());
        m_pWorld->PlaySkillEffect("nowhere.fxo", hero, hero);
    }
    EXPECT_EQ(m_pWorld->GetLogCount(), logs + 5);  // the index, then each name once
    EXPECT_EQ(m_pWorld->CountEffects("broken.fxo"), 0);
    EXPECT_EQ(m_pWorld->SpawnEffect(nullptr, Vector3(), Quaternion(), 0), 0u);
    EXPECT_EQ(m_pWorld->SpawnEffect("", Vector3(), Quaternion(), 0), 0u);
    EXPECT_EQ(m_pWorld->PlayEffect(nullptr, hero, hero, 1), 0);
}

TEST_F(WorldEffects, TheIndexNamesTheFilesOfTheGamesEffectNames) {
    // "레벨업" (level up), as the game's code page writes it.
    const std::string levelUp = "\xb7\xb9\xba\xa7\xbe\xf7";
    m_dir.Write("Effect/effects.txt", "# file name\nlevelup.fxo " + levelUp + "\n");
    m_dir.Write("Effect/levelup.fxo", "VDFX 1\nlength 1500\nparticles 8 0xFFFFE080 0.1 2 1 0 1500\n");
    TestCreature* hero = MakeCharacter(1);
    EXPECT_EQ(m_pWorld->PlayEffect(levelUp.c_str(), hero, hero, 1), 1);
    EXPECT_TRUE(hero->m_mapMagic.empty());  // on one creature: no magic
    m_pWorld->Update(1499);
    EXPECT_EQ(m_pWorld->CountEffects(levelUp.c_str()), 1);
    m_dir.Write("Map/unit.mod", UNIT_SHAPE);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nEffectParts, 8);
    m_pWorld->Update(1);
    EXPECT_EQ(m_pWorld->CountEffects(levelUp.c_str()), 0);
}

TEST_F(WorldEffects, ADamagedIndexIsLoggedAndTheEffectsGoByTheirFileNames) {
    struct Case {
        std::string index;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {"Effect/effects.txt: names no effect"}},
        {"# only a comment\n\n", {"Effect/effects.txt: names no effect"}},
        {"../x.fxo bad\nlonely\n", {"Effect/effects.txt: 2 lines skipped", "Effect/effects.txt: names no effect"}},
        {std::string((1 << 20) + 1, 'x'), {"Effect/effects.txt: larger than 1048576 bytes, not read"}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        m_dir.Write("Effect/effects.txt", c.index);
        m_dir.Write("Effect/spark.fxo", "VDFX 1\nlength 500\nparticles 2 0xFFFFFFFF 0.1 0 0 0 500\n");
        std::vector<std::string> lines;
        const int logs = m_pWorld->GetLogCount();
        EXPECT_NE(m_pWorld->SpawnEffect("spark.fxo", Vector3(), Quaternion(), 0), 0u);
        EXPECT_EQ(m_pWorld->GetLogCount(), logs + static_cast<int>(c.lines.size())) << c.index.substr(0, 40);
        EXPECT_EQ(m_pWorld->GetLastLog(), c.lines.back()) << c.index.substr(0, 40);
    }
}

TEST_F(WorldEffects, MarkerEffectsLoopAndARingStandsInForAMissingFile) {
    Effect* ring = m_pWorld->CreateEffect("mob_tageting.fxo");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetFrameCount(), 60u);
    EXPECT_STREQ(ring->GetName(), "mob_tageting.fxo");
    m_dir.Write("Effect/mark.fxo", "VDFX 1\nlength 500\ndecal 0xFFFF0000 0.8 0 0 500\n");
    Effect* mark = m_pWorld->CreateEffect("mark.fxo");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetFrameCount(), 15u);
    m_dir.Write("Map/unit.mod", UNIT_SHAPE);
    mark->SetColour(0xFFFFFF00);
    EXPECT_EQ(mark->Render(14, Matrix4::Translation(Vector3(2, 2, 0)), 0), 1);
    EXPECT_EQ(mark->Render(15, Matrix4(), 0), 0);
    EXPECT_EQ(mark->GetRenderCount(), 1);
    EXPECT_EQ(mark->GetLastFrame(), 14u);
    EXPECT_EQ(mark->GetColour(), 0xFFFFFF00u);
    EXPECT_EQ(m_pWorld->CountEffects("mark.fxo"), 1);
    m_pWorld->ReleaseEffect(mark, "mark.fxo");
    m_pWorld->ReleaseEffect(ring, "mob_tageting.fxo");
    EXPECT_EQ(m_pWorld->CountEffects("mark.fxo") + m_pWorld->CountEffects("mob_tageting.fxo"), 0);
    EXPECT_EQ(m_pWorld->CreateEffect(""), nullptr);
}

TEST_F(WorldEffects, LightsMadeForCreaturesAreAppliedAfterTheDayLight) {
    Light* light = m_pWorld->CreateLight(4);
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->IsDirectional());
    light->SetPosition(Vector3(3, 3, 1));
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nLights, 2);
    EXPECT_EQ(light->GetApplyCount(), 1);
    ASSERT_TRUE(LoadZone("land0001", "VDMAP 1\nsize 8 8\nlamp 2 2 3 0xFFE0A0 10\nlamp 60 60 3 0xFFE0A0 10\n"));
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nLights, 2);  // the day light and the near lamp; the creature's went with the load
}

TEST_F(WorldEffects, RainAndSnowFallOutdoorsOnly) {
    m_dir.Write("Map/unit.mod", UNIT_SHAPE);
    struct Case {
        BYTE weather, kind;
        bool falls;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 1, true}, {1, 2, false}, {2, 3, false}, {3, 0, false}, {255, 0, false}};
    for (const Case& c : cases) {
        m_pWorld->SetMapKind(c.kind);
        m_pWorld->SetWeather(c.weather);
        EXPECT_EQ(m_pWorld->GetWeather(), c.weather);
        m_pWorld->Update(16);
        m_pWorld->Render();
        EXPECT_EQ(m_pWorld->GetDrawCounts().nWeather > 0, c.falls) << int(c.weather) << " on kind " << int(c.kind);
    }
}

TEST_F(WorldEffects, WeaponTracesFadeAfterTheSwing) {
    m_dir.Write("Map/unit.mod", UNIT_SHAPE);
    TraceEffect* traces = m_pWorld->GetTraceEffect();
    ASSERT_NE(traces, nullptr);
    traces->Create("\xb0\xcb\xc8\xe7", 5);
    traces->SetTexture(5, "trace01.bmp");
    for (int i = 0; i < 30; ++i) traces->AddSegment(5, Vector3(0, 0, 1), Vector3(1, static_cast<float>(i) * 0.1f, 1));
    traces->AddSegment(6, Vector3(), Vector3(1, 1, 1));  // no trace: ignored
    EXPECT_EQ(traces->GetSegmentCount(5), 30);
    EXPECT_STREQ(traces->GetTexture(5), "trace01.bmp");
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nTraceParts, 24 + 23);  // the newest segments and the tip between them
    traces->Stop(5);
    EXPECT_EQ(traces->GetSegmentCount(5), 0);
    m_pWorld->Update(200);
    m_pWorld->Render();
    EXPECT_GT(m_pWorld->GetDrawCounts().nTraceParts, 0);  // still fading
    m_pWorld->Update(200);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nTraceParts, 0);
    traces->Remove(5);
    EXPECT_FALSE(traces->HasTrace(5));
    EXPECT_STREQ(traces->GetTexture(5), "");
}

// The traces of a crowd that swings nothing are skipped by the update: one made again or removed must
// leave the segments of the others ageing.
TEST_F(WorldEffects, TracesMadeAgainOrRemovedLeaveTheOthersFading) {
    m_dir.Write("Map/unit.mod", UNIT_SHAPE);
    TraceEffect* traces = m_pWorld->GetTraceEffect();
    ASSERT_NE(traces, nullptr);
    const auto parts = [&] {
        m_pWorld->Render();
        return m_pWorld->GetDrawCounts().nTraceParts;
    };
    traces->Create("a", 5);
    traces->Create("b", 7);
    for (DWORD id : {5u, 7u})
        for (int i = 0; i < 2; ++i) traces->AddSegment(id, Vector3(0, 0, 1), Vector3(1, static_cast<float>(i), 1));
    traces->Remove(5);
    m_pWorld->Update(200);
    EXPECT_GT(parts(), 0);
    m_pWorld->Update(200);
    EXPECT_EQ(parts(), 0);
    traces->Create("a", 5);
    traces->AddSegment(5, Vector3(0, 0, 1), Vector3(1, 0, 1));
    traces->Create("a", 5);  // made again: its segments go
    traces->AddSegment(7, Vector3(0, 0, 1), Vector3(1, 0, 1));
    EXPECT_GT(parts(), 0);
    m_pWorld->Update(400);
    EXPECT_EQ(parts(), 0);
}

// A crowd of traces where a few hold segments: each frame draws the bars of those few, whatever was made,
// swung, made again or removed before it.
TEST_F(WorldEffects, ACrowdsTracesDrawTheSegmentsOfThoseThatSwung) {
    m_dir.Write("Map/unit.mod", UNIT_SHAPE);
    TraceEffect* traces = m_pWorld->GetTraceEffect();
    ASSERT_NE(traces, nullptr);
    for (DWORD id = 1; id <= 40; ++id) traces->Create("t", id);
    const auto swing = [&](DWORD id, int segments) {
        for (int i = 0; i < segments; ++i)
            traces->AddSegment(id, Vector3(0, 0, 1), Vector3(1, static_cast<float>(i) * 0.1f + 0.01f * id, 1));
    };
    const auto parts = [&] {
        m_pWorld->Render();
        return m_pWorld->GetDrawCounts().nTraceParts;
    };
    // k segments draw k bars and k - 1 between them.
    swing(31, 3);
    swing(4, 2);
    swing(17, 1);
    EXPECT_EQ(parts(), 5 + 3 + 1);
    m_pWorld->Update(200);
    EXPECT_EQ(parts(), 9);
    swing(4, 2);  // 4 holds four now, two of them new
    EXPECT_EQ(parts(), 5 + 7 + 1);
    m_pWorld->Update(200);  // the first swings fade out; 4's new two stay
    EXPECT_EQ(parts(), 3);
    traces->Create("t", 4);  // made again: its segments go
    EXPECT_EQ(parts(), 0);
    swing(40, 30);  // the newest 24 stay
    swing(1, 1);
    EXPECT_EQ(parts(), 47 + 1);
    traces->Remove(40);
    EXPECT_EQ(parts(), 1);
    m_pWorld->Update(400);
    EXPECT_EQ(parts(), 0);
    swing(2, 2);
    traces->Remove(2);
    EXPECT_FALSE(traces->HasTrace(2));
    traces->Create("t", 2);
    swing(2, 2);
    EXPECT_EQ(parts(), 3);
}

TEST_F(WorldEffects, DamageNumbersFloatForASecondInTheirColour) {
    m_pWorld->ShowDamage(321, Vector3(1, 1, 0), 0xff0000, 1);
    m_pWorld->ShowDamage(7, Vector3(1, 1, 0), 0xffffffff, 0);
    EXPECT_EQ(m_pWorld->GetLastDamage(), 7);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nDamage, 2);
    EXPECT_EQ(m_scene.m_vecTexts, (std::vector<std::string>{"321!", "7"}));
    m_pWorld->Update(1000);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nDamage, 0);
}

TEST_F(WorldEffects, AFrameDrawsTheGroundWaterObjectsAndThingsNearTheView) {
    m_dir.Write("Map/unit.mod", UNIT_SHAPE);
    m_dir.Write("Object/tree.mod", gltf::BoxFile({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 3}, 0xFF208020));
    m_dir.Write("Object/door.mod", UNIT_SHAPE);
    // 100 x 100 cells of flat ground at 1 with a pit under the water level; trees near and far.
    std::string text = "VDMAP 1\nsize 100 100\nwater 0.5\nheights\n";
    for (int y = 0; y <= 100; ++y) {
        for (int x = 0; x <= 100; ++x) text += x >= 10 && x <= 12 && y >= 10 && y <= 12 ? "0 " : "1 ";
        text += "\n";
    }
    text += "object tree.mod 5 5 - 0\nobject tree.mod 90 90 - 0\nobject missing.mod 6 6 - 0\ndoor 3 4 4\n";
    ASSERT_TRUE(LoadZone("land0001", text));
    m_pWorld->GetTerrain()->SetViewPosition(Vector3(5, 5, 1));
    m_pWorld->Render();
    const WorldDrawCounts near = m_pWorld->GetDrawCounts();
    EXPECT_GT(near.nGroundTiles, 0);
    EXPECT_LT(near.nGroundTiles, 400);  // flat runs merged
    EXPECT_EQ(near.nWaterTiles, 1);     // the pond's cells in one tile
    EXPECT_EQ(near.nObjects, 1);        // the far tree is out of view; the missing model is logged
    EXPECT_EQ(near.nDoors, 1);
    // The terrain switched off draws no ground; a full load switches it on again.
    m_pWorld->GetTerrain()->SetEnabled(0);
    m_pWorld->Render();
    EXPECT_EQ(m_pWorld->GetDrawCounts().nGroundTiles, 0);
    m_pWorld->GetTerrain()->SetViewPosition(Vector3(90, 90, 1));
    m_pWorld->LoadMap("land0001", 0);
    m_pWorld->Render();
    EXPECT_GT(m_pWorld->GetDrawCounts().nGroundTiles, 0);
    EXPECT_EQ(m_pWorld->GetDrawCounts().nObjects, 1);
    EXPECT_EQ(m_pWorld->GetDrawCounts().nDoors, 0);
}

}  // namespace
}  // namespace world_test
