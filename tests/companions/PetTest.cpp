// The pet: loading by type, its name and label, and its attack on a target looked up by kind and id.
#include <memory>

#include "CompanionTestSupport.h"
#include "creatures/Pet.h"

namespace companions_test {
namespace {

class COpenPet : public CPet {
public:
    using CPet::m_dwAnimTime;
    using CPet::m_pAttackAni;
    using CPet::m_pStopAni;
};

// "펫 모델이 없습니다!", "펫01공격"
const std::string NO_PET_MODEL = "!\"\xc6\xea \xb8\xf0\xb5\xa8\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9!\"";
// The literal is split because a hex escape takes in as many hex digits as follow it: joined, the
// digits 0 and 1 would be read as part of the escape before them.
const std::string ATTACK_EFFECT = "\xc6\xea" "01\xb0\xf8\xb0\xdd";

class PetTest : public CompanionFixture {
protected:
    void SetUp() override {
        // Must come first, since the base SetUp resets g_made and would wipe the animation names
        // added below.
        CompanionFixture::SetUp();
        for (int type = 0; type < PET_TYPE_COUNT; ++type) {
            g_made.setAnimations.insert("Pet/Ani/pet_pst_00" + std::to_string(type) + ".ani");
            g_made.setAnimations.insert("Pet/Ani/pet_at_00" + std::to_string(type) + ".ani");
        }
        m_pTarget = new CStandIn(5, CREATURE_MONSTER);
        m_pTarget->Place(3, 0, 0);
        m_world.Add(m_pTarget);
    }
    void TearDown() override {
        // The pet goes before the base TearDown, which releases the animation manager that the
        // pet's records are returned to. The target may be gone already, as RemoveTarget releases
        // it and leaves null.
        m_pPet.reset();
        if (m_pTarget) m_pTarget->Release();
        CompanionFixture::TearDown();
    }
    // Ends the pet made before, so earlier references become invalid. The result of Load is not
    // checked here, because one test uses this function for a pet whose model fails to load.
    COpenPet& MakePet(BYTE btType = 0) {
        m_pPet = std::make_unique<COpenPet>();
        EXPECT_EQ(m_pPet->Init(&m_world, m_pOwner), 1);
        m_pPet->SetMoveSpeed(2.0f);
        m_pPet->Load(btType);
        return *m_pPet;
    }
    // Reads the model made last, so it speaks for the newest pet and may be called only while that
    // model lives; g_pLastModel is not cleared when the model ends.
    const AnimRecord* Playing() const { return g_pLastModel ? g_pLastModel->m_pAnimation : nullptr; }
    // Removes the target from the world, as the World does when the monster goes.
    void RemoveTarget() {
        // Remove reads kind and id from the creature and so has to run before Release may destroy
        // it. The null afterwards keeps TearDown from releasing it a second time.
        m_world.Remove(m_pTarget);
        m_pTarget->Release();
        m_pTarget = nullptr;
    }

    CStandIn* m_pTarget = nullptr;
    std::unique_ptr<COpenPet> m_pPet;
};

TEST_F(PetTest, LoadsTheModelAndAnimationsOfItsType) {
    COpenPet& pet = MakePet(3);
    EXPECT_EQ(Log().Lines(), (std::vector<std::string>{"model.Load(Pet,pet_003.mod)", "anim.Load(Pet/Ani,pet_pst_003.ani)",
                                                       "anim.Load(Pet/Ani,pet_at_003.ani)", "model.SetAnimation(ptr)"}));
    EXPECT_EQ(pet.GetKind(), HELPER_PET);
    // The id is 10000 plus the type, here 10000 + 3.
    EXPECT_EQ(pet.GetId(), 10003);
    ASSERT_NE(pet.m_pStopAni, nullptr);
    ASSERT_NE(pet.m_pAttackAni, nullptr);
    // The manager double hands out records that start at frame 0, so the 1 was written by Load.
    // The end frame stays at 9 as delivered.
    EXPECT_EQ(pet.m_pStopAni->dwStartFrame, 1u);
    EXPECT_EQ(pet.m_pAttackAni->dwStartFrame, 1u);
    EXPECT_EQ(pet.m_pAttackAni->dwEndFrame, 9u);
    EXPECT_EQ(Playing(), pet.m_pStopAni);
    EXPECT_STREQ(pet.GetName(), "");
    EXPECT_TRUE(LogTexts().empty());

    COpenPet second;  // the manager is shared
    second.Load(1);
    EXPECT_EQ(g_nAnimationMgrs, 1);
    // Two pets with two records each. The count would be 2 if the second pet had made a manager of
    // its own.
    EXPECT_EQ(g_pAniMgr->GetRecordCount(), 4);
}

TEST_F(PetTest, AnEndedPetGivesBackItsModelAndRecordsButNotTheManager) {
    MakePet(2);
    support::Calls().Clear();
    m_pPet.reset();
    // The model goes first, so it no longer exists when the records it was playing are freed.
    EXPECT_EQ(Log().Lines(), (std::vector<std::string>{"model.Destroyed()", "anim.FreeRecord(ptr)", "anim.FreeRecord(ptr)"}));
    EXPECT_EQ(g_pAniMgr->GetRecordCount(), 0);
    support::Calls().Clear();
    CPet::ReleaseAnimationMgr();
    EXPECT_EQ(Log().Lines(), std::vector<std::string>{"anim.Destroyed()"});
    EXPECT_EQ(g_pAniMgr, nullptr);
}

TEST_F(PetTest, APetWhoseModelDoesNotLoadStaysButDrawsNothing) {
    g_made.bModelLoads = 0;
    COpenPet& pet = MakePet(7);
    // A type outside 0 to 4 is logged but not refused: the file name and the id are still built
    // from the 7.
    EXPECT_EQ(pet.GetId(), 10007);
    EXPECT_EQ(Log().Lines(), (std::vector<std::string>{"model.Load(Pet,pet_007.mod)", "model.Destroyed()"}));
    pet.Render();
    pet.Render();
    pet.Update(100);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"wType >= 0 && wType <= 4", NO_PET_MODEL, "!\"Model Is Null\"",
                                                    "!\"Model Is Null\""}));
    pet.Attack(m_pTarget);
    pet.Update(100);  // without a model its attack is over at once
    EXPECT_EQ(pet.GetState(), HELPER_IDLE);
}

TEST_F(PetTest, LoadFailsWithoutAModelAndOnlyLogsMissingAnimations) {
    g_made.bMakeModel = false;
    auto pet = std::make_unique<CPet>();
    EXPECT_EQ(pet->Load(0), 0);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"!\"Failed Allocate Model\""});

    g_made.bMakeModel = true;
    // Only the standing animation of type 1 can be found. Load still returns 1 and prepares the
    // record it has, so the attack record may be null in a loaded pet.
    g_made.setAnimations = {"Pet/Ani/pet_pst_001.ani"};
    auto other = std::make_unique<COpenPet>();
    EXPECT_EQ(other->Load(1), 1);
    EXPECT_EQ(LogTexts().back(), "m_pStopAni && m_pAttackAni");
    ASSERT_NE(other->m_pStopAni, nullptr);
    EXPECT_EQ(other->m_pStopAni->dwStartFrame, 1u);
    EXPECT_EQ(other->m_pAttackAni, nullptr);
}

TEST_F(PetTest, TakesNamesOfUpToSixteenBytes) {
    // The rows run on one pet and build on each other. A name of 17 bytes is not cut but refused,
    // and so is null; both leave the name of the row before. An empty string is accepted and
    // clears it.
    const struct {
        const char* szName;
        const char* szKept;
        const char* szLogged;
    } cases[] = {
        {"Rex", "Rex", nullptr},
        {"sixteen-letters!", "sixteen-letters!", nullptr},
        {"seventeen-letters", "sixteen-letters!", "!\"Over String Length\""},
        {nullptr, "sixteen-letters!", "szName"},
        {"", "", nullptr},
    };
    COpenPet& pet = MakePet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szKept);
        const size_t nLogged = LogTexts().size();
        pet.SetName(c.szName);
        EXPECT_STREQ(pet.GetName(), c.szKept);
        const std::vector<std::string> logged = LogTexts();
        EXPECT_EQ(logged.size(), nLogged + (c.szLogged ? 1 : 0));
        if (c.szLogged) {
            EXPECT_EQ(logged.back(), c.szLogged);
        }
    }
}

TEST_F(PetTest, AnAttackPlaysItsAnimationAndTwoEffects) {
    COpenPet& pet = MakePet();
    support::Calls().Clear();
    pet.Attack(m_pTarget);
    EXPECT_EQ(Log().Lines(), (std::vector<std::string>{"model.SetAnimation(ptr)", "world.PlayEffectAt(iceknight,{1,0,1.2})",
                                                       "world.PlayEffect(" + ATTACK_EFFECT + ",ptr,ptr,1)"}));
    // The log writes pointers as ptr, so it cannot tell the two animations apart; the model double
    // keeps the pointer itself for this check.
    EXPECT_EQ(Playing(), pet.m_pAttackAni);
    EXPECT_EQ(pet.GetState(), HELPER_ACTION);
    EXPECT_EQ(pet.m_dwAnimTime, 0u);
    EXPECT_EQ(pet.GetTarget(), m_pTarget);
}

struct AttackCase {
    const char* szWhat;
    int nOwnerStateFrom;  // the owner's state from that update on (0 first)
    int nOwnerState;
    int nEndingUpdate;    // 1 first
};

TEST_F(PetTest, TheAttackLastsWhileItsAnimationRunsAndTheOwnerAttacks) {
    // Time is compared before the update adds its own: ten updates of 100 ms reach 1000, and the
    // eleventh finds the animation over. In the other rows the attack ends in the very update that
    // first sees the new owner state.
    const AttackCase cases[] = {
        {"animation over", 0, CREATURE_ATTACK, 11},  // 1000 ms of animation in updates of 100 ms
        {"owner stops", 3, CREATURE_STAND, 4},
        {"owner stands from the start", 0, CREATURE_STAND, 1},
        {"owner dies", 5, CREATURE_DEAD, 6},
    };
    for (const AttackCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        COpenPet& pet = MakePet();
        m_pOwner->SetState(CREATURE_ATTACK);
        pet.Attack(m_pTarget);
        int nUpdate = 0;
        while (pet.GetState() == HELPER_ACTION && nUpdate < 50) {
            // nUpdate counts from 0 while nEndingUpdate counts from 1, so a change at 3 takes
            // effect in the fourth update.
            if (nUpdate == c.nOwnerStateFrom) m_pOwner->SetState(c.nOwnerState);
            pet.Update(100);
            ++nUpdate;
        }
        EXPECT_EQ(nUpdate, c.nEndingUpdate);
        EXPECT_EQ(pet.GetState(), HELPER_IDLE);
        EXPECT_EQ(pet.GetTarget(), nullptr);
        EXPECT_EQ(Playing(), pet.m_pStopAni);
    }
}

TEST_F(PetTest, ATargetThatLeavesTheWorldEndsTheAttackAndIsNeverUsedAgain) {
    for (const int nType : {CREATURE_MONSTER, CREATURE_CHARACTER}) {
        SCOPED_TRACE(nType);
        // The first round uses the monster from SetUp and leaves null behind; the second makes a
        // character with the same id 5. The world keeps the two kinds in separate maps, so the
        // look-up has to use the kind as well.
        if (!m_pTarget) {
            m_pTarget = new CStandIn(5, nType);
            m_pTarget->Place(3, 0, 0);
            m_world.Add(m_pTarget);
        }
        COpenPet& pet = MakePet();
        m_pOwner->SetState(CREATURE_ATTACK);
        pet.Attack(m_pTarget);
        pet.Update(100);
        ASSERT_EQ(pet.GetState(), HELPER_ACTION);
        EXPECT_EQ(pet.GetTarget(), m_pTarget);
        RemoveTarget();  // the creature is gone: any use of it would be caught by the sanitizers
        // Asked before the next Update, so the answer comes from a fresh look-up and not from
        // clean-up done by that update.
        EXPECT_EQ(pet.GetTarget(), nullptr);
        pet.Update(100);
        EXPECT_EQ(pet.GetState(), HELPER_IDLE);
        EXPECT_EQ(Playing(), pet.m_pStopAni);
        for (int i = 0; i < 5; ++i) pet.Update(100);
    }
}

TEST_F(PetTest, ItFacesItsTargetButKeepsItsFacingForATargetAtItsOwnPlace) {
    COpenPet& pet = MakePet();
    m_pOwner->SetState(CREATURE_ATTACK);
    // Same x and same height as the pet at (1, 0, 1.2), so the direction is purely along y and can
    // be compared exactly.
    m_pTarget->Place(1, 5, 1.2f);  // straight north of the pet
    pet.Attack(m_pTarget);
    pet.Update(100);
    EXPECT_EQ(pet.GetFacing(), Vector3(0, 1, 0).GetQuaternion());
    // The difference to the target is now the zero vector, which has no direction to turn to. The
    // facing of the update before must remain and the attack must go on.
    m_pTarget->Place(pet.GetPosition().x, pet.GetPosition().y, pet.GetPosition().z);
    pet.Update(100);
    EXPECT_EQ(pet.GetFacing(), Vector3(0, 1, 0).GetQuaternion());
    EXPECT_EQ(pet.GetState(), HELPER_ACTION);
}

TEST_F(PetTest, FarFromItsOwnerAnAttackingPetFliesBackWithItsTarget) {
    for (const int nOwnerState : {CREATURE_ATTACK, CREATURE_STAND}) {
        SCOPED_TRACE(nOwnerState);
        COpenPet& pet = MakePet();  // at (1, 0, 1.2)
        m_pOwner->SetState(nOwnerState);
        pet.Attack(m_pTarget);
        // Across, 3.4 is below the follow limit of 4. In space it is the root of 3.4 x 3.4 + 1.2 x
        // 1.2 = 13, about 3.6. A larger gap would test following instead of the flight back.
        m_pOwner->Place(-2.4f, 0, 0);  // 3.4 across, 3.6 in space: no follow yet, but past the leash
        pet.Update(100);
        if (nOwnerState == CREATURE_ATTACK) {
            EXPECT_EQ(pet.GetState(), HELPER_FLY);
            EXPECT_EQ(pet.GetTarget(), m_pTarget);
            EXPECT_EQ(Playing(), pet.m_pAttackAni);
        } else {
            EXPECT_EQ(pet.GetState(), HELPER_IDLE);  // the same step ends the flight
            EXPECT_EQ(pet.GetTarget(), nullptr);
            EXPECT_EQ(Playing(), pet.m_pStopAni);
        }
        // The next round places its pet beside the owner, so the owner has to be back at the
        // origin for the distances to hold.
        m_pOwner->Place(0, 0, 0);
    }
}

TEST_F(PetTest, ItsLabelIsItsNameCentredAboveIt) {
    // x is the screen x less half the text width, the half rounded down: 41 gives 20 and -3 gives
    // -2, so 100 becomes 102. y lies 75 higher on the screen. Fractions are cut toward zero after
    // the subtraction: 50.5 - 75 = -24.5 gives -24, where cutting first would give -25.
    const struct {
        Vector3 vScreen;
        TextExtent extent;
        std::string strRect;
        std::string strText;
    } cases[] = {
        {{400.7f, 300.9f, 0.5f}, {41, 12}, "rect.Draw(380,225,41,12,1258291200)", "scene.DrawText(380,225,4291940817,Rex)"},
        {{-10.5f, 50.5f, 0.5f}, {41, 12}, "rect.Draw(-30,-24,41,12,1258291200)", "scene.DrawText(-30,-24,4291940817,Rex)"},
        {{100, 100, 0}, {-3, 12}, "rect.Draw(102,25,-3,12,1258291200)", "scene.DrawText(102,25,4291940817,Rex)"},
    };
    COpenPet& pet = MakePet();
    pet.SetName("Rex");
    RecordingRectangle rect(support::Calls(), "rect.");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strRect);
        support::Calls().Clear();
        m_scene.Returns("WorldToScreen", c.vScreen);
        m_scene.Returns("GetTextExtent", c.extent);
        pet.DrawLabel(&rect);
        // The rectangle is drawn before the text, so the name lies on top of its background.
        EXPECT_EQ(Log().Lines(),
                  (std::vector<std::string>{"scene.WorldToScreen({1,0,1.2})", c.strRect, c.strText}));
    }
    support::Calls().Clear();
    // Without a rectangle the label is given up before the position is even projected: the call
    // log stays empty and only the error log gets an entry.
    pet.DrawLabel(nullptr);
    EXPECT_EQ(Log().Lines(), std::vector<std::string>{});
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"pRectangle"});
}

TEST_F(PetTest, ItFollowsItsOwnerLikeEveryCompanionAndNeverTalks) {
    COpenPet& pet = MakePet();
    m_pOwner->Place(11, 0, 0);
    pet.Update(1000);
    EXPECT_EQ(pet.GetState(), HELPER_FOLLOW);
    EXPECT_FLOAT_EQ(pet.GetPosition().x, 5.0f);  // two steps of 2 units
    // Ten seconds of updates and renders, twice the time after which a spirit makes its talk
    // check.
    for (int i = 0; i < 100; ++i) {
        pet.Update(100);
        pet.Render();
    }
    EXPECT_TRUE(Log().Starting("gui.").empty());
}

}  // namespace
}  // namespace companions_test
