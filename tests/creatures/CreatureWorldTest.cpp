// The World with the client's base creature: a missile shows its sender's hits on arrival, and a magic
// ends on its caster and leaves its target, whichever goes first (the World on its own is tested in
// tests/world).
#include <string>
#include <vector>

#include "CreatureTestSupport.h"

namespace creatures_test {
namespace {

using CreatureWorldTest = WorldFixture;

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

}  // namespace
}  // namespace creatures_test
