// The target marker: drawing and looping the effect, following its creature and letting go of one the
// World removes (through the client's removal listener).
#include "Common/Interface/Effect.h"
#include "CreatureTestSupport.h"
#include "creatures/SelectCreature.h"

namespace creatures_test {
namespace {

// Sets up the marker as the client has it: a world, the removal listener and the global
// g_pSelectCreature that the tests and the listener's effects are seen through.
class TargetMarker : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Without this listener nothing would tell the marker and the pick globals about a
        // removal, and they would go on pointing at the removed object.
        m_pWorld->SetRemoveListener(OnWorldRemoval, nullptr);
        g_pSelectCreature = new CSelectCreature;
        ASSERT_TRUE(g_pSelectCreature->Init(m_pWorld));
    }
    void TearDown() override {
        // The marker holds an effect taken from the world, so it is deleted while the world still
        // exists. A test that has already deleted it leaves null here, which delete ignores.
        delete g_pSelectCreature;
        g_pSelectCreature = nullptr;
        WorldFixture::TearDown();
    }
    Effect* MarkerEffect() { return g_pSelectCreature->GetEffect(); }
};

TEST_F(TargetMarker, DrawsNothingWithoutASelection) {
    ASSERT_NE(MarkerEffect(), nullptr);
    EXPECT_EQ(g_pSelectCreature->Update(1000), 0);
    EXPECT_EQ(MarkerEffect()->GetRenderCount(), 0);
    // Time stands still without a target, although 1000 ms were passed in.
    EXPECT_EQ(g_pSelectCreature->GetTime(), 0u);
}

TEST_F(TargetMarker, FollowsTheCreatureAtThirtyFramesASecond) {
    CTestCreature* monster = MakeMonster(4);
    const Vector3 position(3.0f, 4.0f, 0.5f);
    monster->SetPosition(&position);
    g_pSelectCreature->SetTarget(monster, 2);
    EXPECT_EQ(g_pSelectCreature->GetTargetType(), 2);

    EXPECT_NE(g_pSelectCreature->Update(1000), 0);
    // 1000 ms x 30 / 1000 gives frame 30.
    EXPECT_EQ(MarkerEffect()->GetLastFrame(), 30u);
    EXPECT_EQ(MarkerEffect()->GetColour(), 0xffffffffu);
    EXPECT_EQ(MarkerEffect()->GetLastMatrix(), Matrix4::World(position, monster->GetRotation()));

    const Vector3 moved(8.0f, 1.0f, 0.0f);
    monster->SetPosition(&moved);
    monster->Rotate(45);
    g_pSelectCreature->Update(33);
    EXPECT_EQ(MarkerEffect()->GetLastFrame(), 30u);  // 1033 x 30 / 1000, the integer quotient
    // The matrix is built anew from the creature's current position and rotation in each of these
    // updates, not kept from the moment of selection.
    EXPECT_EQ(MarkerEffect()->GetLastMatrix(), Matrix4::World(moved, monster->GetRotation()));

    // A new selection keeps the running time.
    CTestCreature* other = MakeMonster(5);
    g_pSelectCreature->SetTarget(other, 2);
    g_pSelectCreature->Update(0);
    // 1000 + 33 + 0 ms: changing the target did not reset the clock.
    EXPECT_EQ(g_pSelectCreature->GetTime(), 1033u);
}

TEST_F(TargetMarker, LoopsWhenTheEffectEnds) {
    g_pSelectCreature->SetTarget(MakeMonster(4), 2);
    // The time at which the frames run out, in whole milliseconds; 45 frames at 30 a second would
    // give 1500.
    const DWORD endMs = MarkerEffect()->GetFrameCount() * 1000 / EFFECT_FRAMES_PER_SECOND;
    g_pSelectCreature->Update(endMs - 100);
    const int draws = MarkerEffect()->GetRenderCount();
    // The two steps add up to exactly the end, so reaching it is enough to start over; it need not
    // be passed.
    EXPECT_NE(g_pSelectCreature->Update(100), 0);
    EXPECT_EQ(MarkerEffect()->GetLastFrame(), 0u);  // drawn at frame 0 in the same update
    EXPECT_EQ(MarkerEffect()->GetRenderCount(), draws + 1);
    EXPECT_EQ(g_pSelectCreature->GetTime(), 0u);
}

TEST_F(TargetMarker, LetsGoOfARemovedCreature) {
    CTestCreature* monster = MakeMonster(4);
    CTestCreature* own = MakeCharacter(9);
    g_pSelectCreature->SetTarget(monster, 2);
    // The globals are filled by hand with the monster and its id 4, so that each one can be seen
    // to be cleared by the removal.
    g_pPickMonster = monster;
    g_pPlayer = own;
    g_pHelper = reinterpret_cast<CHelper*>(own);  // any non-null companion
    g_btTargetType = 2;
    g_dwTargetID = 4;

    m_pWorld->RemoveMonster(4);
    EXPECT_EQ(g_pSelectCreature->GetTarget(), nullptr);
    EXPECT_EQ(g_pPickMonster, nullptr);
    EXPECT_EQ(g_btTargetType, 0);
    EXPECT_EQ(g_dwTargetID, 0u);
    EXPECT_EQ(g_pSelectCreature->Update(16), 0);
    // Removing the monster leaves pointers to other creatures alone.
    EXPECT_EQ(g_pPlayer, own);

    g_pPickCharacter = own;
    // Clearing the world takes the own character too, so this time the player, the companion and
    // the picked character are let go.
    m_pWorld->Clear();
    EXPECT_EQ(g_pPlayer, nullptr);
    EXPECT_EQ(g_pHelper, nullptr);
    EXPECT_EQ(g_pPickCharacter, nullptr);
}

TEST_F(TargetMarker, ForgetsPicksOfItemsAndEntities) {
    m_pWorld->AddGroundItem(3, 1, 0, 0, 0, 0);
    g_pPickItem = m_pWorld->FindGroundItem(3);
    m_pWorld->RemoveGroundItem(3);
    EXPECT_EQ(g_pPickItem, nullptr);

    m_dir.Write("Map/land0001.map", "VDMAP 1\nentity 5 1 0 0\n");
    ASSERT_EQ(m_pWorld->LoadMap("land0001", 0), 1);
    g_pFuncEntity = m_pWorld->FindFuncEntity(5);
    ASSERT_NE(g_pFuncEntity, nullptr);
    // Loading the map again replaces its entities, so a pointer to the earlier entity 5 must not
    // survive the call.
    m_pWorld->LoadMap("land0001", 1);
    EXPECT_EQ(g_pFuncEntity, nullptr);
}

TEST_F(TargetMarker, GivesItsEffectBack) {
    EXPECT_EQ(m_pWorld->CountEffects("mob_tageting.fxo"), 1);
    ASSERT_TRUE(g_pSelectCreature->Init(m_pWorld));  // again: the old effect goes back
    EXPECT_EQ(m_pWorld->CountEffects("mob_tageting.fxo"), 1);
    delete g_pSelectCreature;
    // Set to null so that TearDown does not delete the marker a second time.
    g_pSelectCreature = nullptr;
    EXPECT_EQ(m_pWorld->CountEffects("mob_tageting.fxo"), 0);

    // A marker that never got a world: Init refuses null and logs one assertion naming pWorld, and
    // the object is then destroyed without an effect to give back.
    CSelectCreature marker;
    EXPECT_FALSE(marker.Init(nullptr));
    EXPECT_EQ(m_dir.CountAssert("pWorld"), 1);
}

}  // namespace
}  // namespace creatures_test
