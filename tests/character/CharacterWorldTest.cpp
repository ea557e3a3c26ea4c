// The player character in the World of the staged package: a death is shown once when its motion is over,
// the dead character stays in the World until it is removed, and the order that stands it up again (the
// own character's click lock sets its state to standing) or a new world entry does.
#include "ActionTestSupport.h"
#include "CharacterTestSupport.h"
#include "Common/Interface/World.h"
#include "creatures/BodyMgr.h"
#include "creatures/CharacterAction.h"
#include "support/CreatureDoubles.h"
#include "support/Packages.h"

namespace actions_test {
namespace {

[[maybe_unused]] ::testing::Environment* const s_pPackages =
    ::testing::AddGlobalTestEnvironment(new support::StagePackages({"Scene", "Graphics3D", "World"}));

constexpr DWORD OWN_ID = 7, OTHER_ID = 9;
constexpr char DIE_EFFECT[] = "die.fxo";

// The catalogue the World hands its characters: the parts CharacterRecord wears.
class Wardrobe : public ItemCatalogue {
public:
    Wardrobe() {
        _ComponentReference(this);
        Add(LOOK, 0, "ma_look_1.mod");
        Add(FACE, 0, "ma_face03_1.mod");
        Add(UPPER, 3, "ma_up_001.mod");
        Add(PART2, 4, "ma_p2.mod");
        Add(PART1, 7, "ma_p1.mod");
        Add(PART0, 8, "ma_p0.mod");
    }
};

int g_nShadowsLive = 0;
IComponent* MakeModel() { return new LengthModel; }
IComponent* MakeShadow() { return new support::CountedShadow(g_nShadowsLive); }
IComponent* MakeWardrobe() { return new Wardrobe; }

class CharacterWorldTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        AddComponent(m_kinds.list);
        AddComponent(m_worldKinds);
        UseStandardTables();
        // An effect that lasts longer than the test, so that every spawn is counted.
        ASSERT_TRUE(m_folder.Write("Effect/die.fxo", "VDFX 1\nlength 60000\n"));
        g_dwMyID = OWN_ID;
        g_bSpiritGuide = 0;
        m_pWorld = MakeComponentAs<World>("World");
        ASSERT_NE(m_pWorld, nullptr);
        m_log.Ignore({"model.SetAnimation", "model.SetWorldMatrix", "model.SetTransform", "model.Render",
                      "model.SetFrame", "model.SetColour", "model.SetDrawn", "sound.SetPosition"});
    }
    void TearDown() override {
        if (m_pWorld) m_pWorld->Release();
        m_pWorld = nullptr;
        ReleaseBoundBoxModels();
        EXPECT_TRUE(gs_mapBodyModel.empty());
        RemoveComponent(m_worldKinds);
        RemoveComponent(m_kinds.list);
        g_dwMyID = 0;
        g_bSpiritGuide = 1;
        g_pPlayer = nullptr;
        ActionFixture::TearDown();
    }
    CCharacter* Enter(DWORD id) {
        InfoCharacter info = CharacterRecord(id == OWN_ID ? "Me" : "Bo");
        m_pWorld->CreateCharacter(id, &info);
        return static_cast<CCharacter*>(m_pWorld->FindCharacter(id));
    }
    // The World's frames for that long; "die.fxo" started meanwhile.
    int DeathsShownOver(DWORD dwMs, DWORD dwFrame = 50) {
        const int nBefore = m_pWorld->GetEffectStarts(DIE_EFFECT);
        for (DWORD t = 0; t < dwMs; t += dwFrame) m_pWorld->Update(dwFrame);
        return m_pWorld->GetEffectStarts(DIE_EFFECT) - nBefore;
    }

    const CharacterKinds m_kinds{MakeModel, MakeShadow};
    const ComponentInfo m_worldKinds[3] = {
        {"Character", CCharacter::Create}, {"ItemInfoMgr", MakeWardrobe}, {nullptr, nullptr}};
    World* m_pWorld = nullptr;
};

}  // namespace

TEST_F(CharacterWorldTest, ADeathIsShownOnceAndTheDeadCharacterStaysInTheWorld) {
    for (DWORD id : {OWN_ID, OTHER_ID}) {
        SCOPED_TRACE(id);
        CCharacter* pCharacter = Enter(id);
        ASSERT_NE(pCharacter, nullptr);
        m_pWorld->Update(50);
        pCharacter->Die();
        EXPECT_EQ(DeathsShownOver(10000), 1);
        EXPECT_EQ(m_pWorld->FindCharacter(id), pCharacter);
        EXPECT_TRUE(pCharacter->IsDead());
        EXPECT_EQ(pCharacter->GetState(), CREATURE_DEAD);
        // Its last frame holds: the death's last frame of h6.
        EXPECT_EQ(RecordText(pCharacter->GetAction()->GetAction()), "{9,9,1,6}");
        EXPECT_EQ(pCharacter->Update(50), 0);
        m_pWorld->RemoveCharacter(id);
        EXPECT_EQ(m_pWorld->FindCharacter(id), nullptr);
    }
}

TEST_F(CharacterWorldTest, TheClickLocksStandingOrANewEntryStandsTheDeadUpAgain) {
    CCharacter* pOwn = Enter(OWN_ID);
    ASSERT_NE(pOwn, nullptr);
    pOwn->Die();
    ASSERT_EQ(DeathsShownOver(2000), 1);

    // What the click lock's first mode does to the own character.
    pOwn->SetState(CREATURE_STAND);
    m_pWorld->Update(50);
    EXPECT_NE(pOwn->GetAction()->m_wState, ACTION_DIE);
    for (int i = 0; i < 20; ++i) m_pWorld->Update(50);
    EXPECT_FALSE(pOwn->IsDead());
    EXPECT_EQ(pOwn->GetState(), CREATURE_STAND);
    EXPECT_EQ(pOwn->GetAction()->m_wState, ACTION_STAND);
    EXPECT_EQ(pOwn->Update(50), 1);
    // It can die again, and that death is shown again.
    pOwn->Die();
    EXPECT_EQ(DeathsShownOver(2000), 1);

    // A new world entry makes the character anew, standing.
    pOwn = Enter(OWN_ID);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(DeathsShownOver(2000), 0);
    EXPECT_FALSE(pOwn->IsDead());
    EXPECT_EQ(pOwn->GetState(), CREATURE_STAND);
}

}  // namespace actions_test
