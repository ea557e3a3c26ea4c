// The installation's companions as the data makers wrote them into the stage, named as the client asks
// for them: the spirit guide ("May/co_0001.mod", its clip, billboard and talk script), the pets by type
// ("Pet/pet_00<type>.mod" with "Pet/Ani/pet_pst_00<type>.ani" and "pet_at_00<type>.ani") and the mounts
// by type ("Vehicle/horse_<type>.mod", moved by the clips the vehicle motion table names).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Common/Interface/Billboard.h"
#include "ModelFixture.h"
#include "creatures/TalkScript.h"
#include "data/VehicleState.h"

namespace render_test {
namespace {

float Largest(const Vector3& v) { return std::max({v.x, v.y, v.z}); }

class InstallationCompanions : public StagedModelDraw {
protected:
    // The clip keeps the root bone at its model's height above the ground and moves it by a later time.
    void ExpectRootMoves(const char* what, float height, DWORD later) {
        const Matrix4 first = m_pModel->GetBoneMatrix("Bip01", 0);
        EXPECT_NEAR(first.GetTranslation().z, height, 0.01f) << what;
        EXPECT_NE(m_pModel->GetBoneMatrix("Bip01", later), first) << what;
    }
};

TEST_F(InstallationCompanions, TheSpiritGuideIsASmallFloatingModelWithItsClipBillboardAndTalk) {
    ASSERT_EQ(m_pModel->Load(In("May").c_str(), "co_0001.mod"), 1);
    ASSERT_EQ(m_pModel->LoadAnimation(In("May").c_str(), "co_0001.ani"), 1);
    const float size = Largest(m_pModel->GetBoundBox());
    EXPECT_GT(size, 0.2f);
    EXPECT_LT(size, 1.0f);
    ExpectRootMoves("co_0001.ani", 1.2f, 666);  // it floats

    Billboard* board = MakeComponentAs<Billboard>("Billboard");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->Load(In("May/may.bbs").c_str()), 1);
    EXPECT_EQ(board->GetFrameCount(), 1);
    const Vector3 place(0, 0, 1.0f);
    ASSERT_NE(m_pScene->BeginScene(), 0);
    board->Render(place);
    m_pScene->EndScene();
    Frame();
    const uint32_t glow = At(place);
    EXPECT_GT(Channel(glow, 16) + Channel(glow, 8) + Channel(glow, 0), 0x180) << std::hex << glow;
    board->Release();

    CTalkScript talk;
    ASSERT_TRUE(talk.Load(In("May/Talk.txt").c_str()));
    EXPECT_NE(std::strstr(talk.GetSlot(TALK_STOP).aszLine[0], "I am here."), nullptr);
}

TEST_F(InstallationCompanions, EveryPetTypeHasASmallModelAndItsRestAndAttackClips) {
    for (int type = 0; type <= 4; ++type) {
        char model[32], stop[32], attack[32];
        std::snprintf(model, sizeof model, "pet_00%d.mod", type);
        std::snprintf(stop, sizeof stop, "pet_pst_00%d.ani", type);
        std::snprintf(attack, sizeof attack, "pet_at_00%d.ani", type);
        ASSERT_EQ(m_pModel->Load(In("Pet").c_str(), model), 1) << model;
        const float size = Largest(m_pModel->GetBoundBox());
        EXPECT_GT(size, 0.2f) << model;
        EXPECT_LT(size, 1.0f) << model;
        m_pModel->SetAnimation(nullptr);
        const float root = m_pModel->GetBoneMatrix("Bip01", 0).GetTranslation().z;  // as bound
        EXPECT_GT(root, 0.2f) << model;  // on its legs
        for (const char* clip : {stop, attack}) {
            AnimRecord* record = m_pAnimations->Load(In("Pet/Ani").c_str(), clip);
            ASSERT_NE(record, nullptr) << clip;
            m_pModel->SetAnimation(record);
            ExpectRootMoves(clip, root, 266);
            m_pModel->SetAnimation(nullptr);
            m_pAnimations->FreeRecord(record);
        }
    }
}

TEST_F(InstallationCompanions, EveryMountTypeIsAHorseTheVehicleTableMoves) {
    support::InFolder stage(m_stage);  // the table names its clips below the installation
    CVehicleState table;
    ASSERT_EQ(table.Load("Vehicle/vehicle.pkz"), 1);
    for (int type = 1; type <= 3; ++type) {
        const std::string model = "horse_" + std::to_string(type) + ".mod";
        ASSERT_EQ(m_pModel->Load("Vehicle", model.c_str()), 1) << model;
        EXPECT_GT(Largest(m_pModel->GetBoundBox()), 1.5f) << model;  // big enough to ride
        // The stand and run rows (phase 1) of the sets the table fills, and the single set's stand.
        const int motions[][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 1}, {2, 0, 0}};
        for (const auto& [kind, index, row] : motions) {
            std::unique_ptr<AnimRecord> motion = table.GetMotionRecord(kind, static_cast<WORD>(index), 0, row, 1);
            ASSERT_TRUE(motion && motion->dwHandle) << model << " " << kind << " " << index << " " << row;
            m_pModel->SetAnimation(motion.get());
            ExpectRootMoves(model.c_str(), 1.32f, 333);
            m_pModel->SetAnimation(nullptr);
        }
    }
}

}  // namespace
}  // namespace render_test
