// The installation's clips of the plain format and of held models, played on the models they are made
// for: monsters stay on their legs (each size with its own clips) and lie on their side when they die,
// the sword of a battle attack stays in the right hand through its own motion, and the rider sits on the
// horse's back.
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "ModelFixture.h"
#include "data/CharacterState.h"

namespace render_test {
namespace {

class InstallationClips : public ModelDraw {
protected:
    void SetUp() override {
        ModelDraw::SetUp();
        if (HasFatalFailure()) return;
        m_stage = support::StageFolder();
    }
    void TearDown() override {
        if (m_pSecond) m_pSecond->Release();
        ModelDraw::TearDown();
    }
    std::string In(const char* folder) const { return m_stage + "/" + folder; }
    AnimRecord* Load(const char* folder, const std::string& file) {
        return m_pAnimations->Load(In(folder).c_str(), file.c_str());
    }
    float RootHeight(DWORD time) { return m_pModel->GetBoneMatrix("Bip01", time).GetTranslation().z; }

    std::string m_stage;
    Model* m_pSecond = nullptr;
};

TEST_F(InstallationClips, EachMonsterStaysOnItsLegsAndLiesDownWhenItDies) {
    const struct {
        const char* stem;
        float size;
    } monsters[] = {{"wolf", 1.0f}, {"direwolf", 1.4f}};
    for (const auto& m : monsters) {
        SCOPED_TRACE(m.stem);
        ASSERT_EQ(m_pModel->Load(In("Monster").c_str(), (std::string(m.stem) + ".mod").c_str()), 1);
        m_pModel->SetAnimation(nullptr);
        const float bound = RootHeight(0);
        EXPECT_NEAR(bound, 0.55f * m.size, 0.01f);
        for (const char* motion : {"stand", "walk", "attack"}) {
            AnimRecord* clip = Load("Monster/Animation", std::string(m.stem) + "_" + motion + ".ani");
            ASSERT_NE(clip, nullptr) << motion;
            m_pModel->SetAnimation(clip);
            for (DWORD t = 0; t <= 600; t += 50) {
                EXPECT_GT(RootHeight(t), bound * 0.95f) << motion << " at " << t;
                EXPECT_LT(RootHeight(t), bound * 1.25f) << motion << " at " << t;
            }
            m_pAnimations->FreeRecord(clip);
        }
        AnimRecord* die = Load("Monster/Animation", std::string(m.stem) + "_die.ani");
        ASSERT_NE(die, nullptr);
        m_pModel->SetAnimation(die);
        EXPECT_NEAR(RootHeight(0), bound, 0.01f);
        EXPECT_NEAR(RootHeight(1300), 0.2f * m.size, 0.02f);
        // On its side: the body's up axis lies flat.
        EXPECT_LT(std::fabs(m_pModel->GetBoneMatrix("Bip01", 1300).TransformNormal(Vector3(0, 0, 1)).z), 0.1f);
        m_pAnimations->FreeRecord(die);
        m_pModel->SetAnimation(nullptr);
    }
}

TEST_F(InstallationClips, TheSwordOfABattleAttackStaysInTheRightHandThroughItsOwnMotion) {
    ASSERT_EQ(m_pModel->Load(In("Body").c_str(), "High/m_body_1.mod"), 1);
    m_pSecond = MakeComponentAs<Model>("Model");
    ASSERT_NE(m_pSecond, nullptr);
    ASSERT_EQ(m_pSecond->Load(In("Equip").c_str(), "wp_sw_a001.mod"), 1);
    // Without a motion of its own the sword hangs from its grip at the model's origin.
    EXPECT_EQ(m_pSecond->GetBoneMatrix("Bip01", 0).GetTranslation(), Vector3());
    AnimRecord* body = Load("Body/Animation", "attack01.ani");
    AnimRecord* sword = Load("Body/Weapon", "sword_attack01.ani");
    ASSERT_TRUE(body && sword);
    EXPECT_EQ(body->dwEndFrame, sword->dwEndFrame);
    m_pModel->SetAnimation(body);
    m_pSecond->SetAnimation(sword);
    for (DWORD t = 0; t <= 1000; t += 100) {
        SCOPED_TRACE(t);
        const Matrix4 hand = m_pModel->GetBoneMatrix("Bip01 R Finger0", t);
        const Matrix4 grip = m_pSecond->GetBoneMatrix("Bip01", t);
        const Vector3 d = grip.GetTranslation() - hand.GetTranslation();
        EXPECT_LT(d.Length(), 0.02f);
        // The blade points where the hand's forward axis does.
        const Vector3 blade = grip.TransformNormal(Vector3(0, 1, 0)), along = hand.TransformNormal(Vector3(0, 1, 0));
        EXPECT_GT(blade.Dot(along), 0.99f);
    }
    // The hand is raised high in the middle of the swing, so the sword is not at the feet.
    EXPECT_GT(m_pSecond->GetBoneMatrix("Bip01", 333).GetTranslation().z, 1.3f);
}

TEST_F(InstallationClips, TheRiderSitsOnTheHorsesBack) {
    // The character table's mounted blocks (2 at peace, 3 in battle) seat the rider too.
    {
        support::InFolder stage(m_stage);
        CCharacterState table;
        ASSERT_EQ(table.Load("Body/Character.pkz"), 1);
        for (int kind : {0, 1}) {
            const MotionSet* set = table.GetMotionSet(kind, 0);
            ASSERT_NE(set, nullptr) << kind;
            for (int block : {2, 3})
                for (int row : {0, 1, 2}) {
                    // Standing and the hold play the first phase, moving loops in the second.
                    const Motion& motion = set->aBlock[block].aRow[row].aPhase[row == 2 ? 1 : 0];
                    EXPECT_TRUE(motion.dwPresent && motion.dwBodyAnimation) << kind << " " << block << " " << row;
                }
        }
    }
    ASSERT_EQ(m_pModel->Load(In("Vehicle").c_str(), "horse_1.mod"), 1);
    // The beast's body reaches 0.7 of its size up, its root sits at 0.55.
    m_pModel->SetAnimation(nullptr);
    const float back = RootHeight(0) * 0.7f / 0.55f;
    EXPECT_NEAR(back, 1.68f, 0.01f);
    ASSERT_EQ(m_pModel->Load(In("Body").c_str(), "High/m_body_1.mod"), 1);
    for (const auto& [folder, clip] : {std::pair<const char*, const char*>{"Vehicle/Animation", "rider_stand.ani"},
                                       {"Vehicle/Animation", "rider_run.ani"},
                                       {"Body/Animation", "ride.ani"},
                                       {"Body/Animation", "gallop.ani"}}) {
        AnimRecord* ride = Load(folder, clip);
        ASSERT_NE(ride, nullptr) << clip;
        m_pModel->SetAnimation(ride);
        const float pelvis = m_pModel->GetBoneMatrix("Bip01 Pelvis", 0).GetTranslation().z;
        EXPECT_GT(pelvis, back - 0.1f) << clip;
        EXPECT_LT(pelvis, back + 0.3f) << clip;
        // The thighs reach forward and apart, astride.
        const Vector3 thigh = m_pModel->GetBoneMatrix("Bip01 L Thigh", 0).TransformNormal(Vector3(0, 0, -1));
        EXPECT_GT(thigh.y, 0.2f) << clip;
        m_pAnimations->FreeRecord(ride);
    }
    m_pModel->SetAnimation(nullptr);
}

}  // namespace
}  // namespace render_test
