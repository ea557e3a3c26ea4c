// The installation's humanoid as the data makers wrote it into the stage: every body part on one
// skeleton with the bones the creatures hold weapons by, and clips that move what their names say.
#include <algorithm>
#include <cstdio>

#include "Humanoid.h"
#include "ModelFixture.h"

namespace render_test {
namespace {

class InstallationModels : public ModelDraw {
protected:
    void SetUp() override {
        ModelDraw::SetUp();
        if (HasFatalFailure()) return;
        m_stage = support::StageFolder();
    }
    AnimRecord* Clip(const char* file) { return m_pAnimations->Load((m_stage + "/Body/Animation").c_str(), file); }
    // Where a bone's downward axis points at a time of a clip.
    Vector3 Down(AnimRecord* clip, const char* bone, DWORD time) {
        m_pModel->SetAnimation(clip);
        return m_pModel->GetBoneMatrix(bone, time).TransformNormal(Vector3(0, 0, -1));
    }
    std::string m_stage;
};

TEST_F(InstallationModels, EveryBodyPartOfBothSexesLoadsOnTheSharedSkeleton) {
    const char* bones[] = {"Bip01", "Bip01 Spine1", "Bip01 R Finger0", "Bip01 L Finger0", "Bip01 Head", "Bip01 L Foot"};
    for (const char* sex : {"m", "w"})
        for (int p = 0; p < humanoid::PART_COUNT; ++p)
            for (int look = 1; look <= 4; ++look) {
                char name[64];
                std::snprintf(name, sizeof name, "High/%s_%s_%d.mod", sex, humanoid::PartName(static_cast<humanoid::Part>(p)), look);
                ASSERT_EQ(m_pModel->Load((m_stage + "/Body").c_str(), name), 1) << name;
                m_pModel->SetAnimation(nullptr);
                for (const char* bone : bones)
                    EXPECT_NE(m_pModel->GetBoneMatrix(bone, 0), Matrix4::Identity()) << name << " " << bone;
                const Vector3 size = m_pModel->GetBoundBox();
                EXPECT_GT(size.x, 0.05f) << name;
                EXPECT_LT(size.y, 1.9f) << name;
            }
    // The right hand hangs at the right side, a little above the knee.
    const Vector3 hand = m_pModel->GetBoneMatrix("Bip01 R Finger0", 0).GetTranslation();
    EXPECT_GT(hand.x, 0.1f);
    EXPECT_GT(hand.z, 0.6f);
    EXPECT_LT(hand.z, 1.0f);
}

// The front is +y, where walking, attacks and casts go: the nose and the toes stand out there and the
// hair falls behind, so a character turned towards the camera shows its face.
TEST(HumanoidParts, TheHeadFacesWhereTheBodyGoes) {
    auto extent = [](humanoid::Part part, float gltf::Vec3::*axis, bool highest) {
        float best = highest ? -10.0f : 10.0f;
        for (const humanoid::Piece& p : humanoid::PartPieces(part, 1, false))
            best = highest ? std::max(best, p.hi.*axis) : std::min(best, p.lo.*axis);
        return best;
    };
    EXPECT_GT(extent(humanoid::FACE, &gltf::Vec3::y, true), 0.12f);     // the nose
    EXPECT_GT(extent(humanoid::BOOTS, &gltf::Vec3::y, true), 0.15f);    // the toes
    EXPECT_LT(extent(humanoid::HAIR, &gltf::Vec3::y, false), -0.12f);   // the hair at the back
    EXPECT_LT(extent(humanoid::HAIR, &gltf::Vec3::y, true), 0.1f);      // and not over the face
}

TEST_F(InstallationModels, ClipsMoveWhatTheirNamesSay) {
    ASSERT_EQ(m_pModel->Load((m_stage + "/Body").c_str(), "High/m_pants_1.mod"), 1);
    AnimRecord* walk = Clip("walk.ani");
    AnimRecord* attack = Clip("attack01.ani");
    AnimRecord* die = Clip("die.ani");
    AnimRecord* stand = Clip("stand.ani");
    ASSERT_TRUE(walk && attack && die && stand);
    // A walk swings the legs forward and back, in turn.
    const Vector3 left0 = Down(walk, "Bip01 L Thigh", 0), leftHalf = Down(walk, "Bip01 L Thigh", 400);
    EXPECT_GT(left0.y, 0.3f);
    EXPECT_LT(leftHalf.y, -0.3f);
    EXPECT_LT(Down(walk, "Bip01 R Thigh", 0).y, -0.3f);
    // An attack raises the right arm, then swings it down in front.
    EXPECT_GT(Down(attack, "Bip01 R UpperArm", 333).z, 0.5f);
    EXPECT_GT(Down(attack, "Bip01 R UpperArm", 666).y, 0.3f);
    // Death lays the body down: the head ends near the ground.
    m_pModel->SetAnimation(die);
    EXPECT_LT(m_pModel->GetBoneMatrix("Bip01 Head", 1300).GetTranslation().z, 0.5f);
    // Standing keeps the legs under the body.
    EXPECT_LT(Down(stand, "Bip01 L Thigh", 500).z, -0.95f);
}

}  // namespace
}  // namespace render_test
