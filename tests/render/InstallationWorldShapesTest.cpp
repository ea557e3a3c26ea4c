// The World's shapes and the selection stage's models as the makers staged them, glTF like every model: the
// unit cube of the ground and the effects, the block of the houses, the door, the pedestal, the ground
// item a player knows for a chest, and the stage's cut models that their clips move.
#include <cstdio>

#include "ModelFixture.h"

namespace render_test {
namespace {

using InstallationWorldShapes = StagedModelDraw;

TEST_F(InstallationWorldShapes, EveryShapeHasTheSizeTheWorldDrawsItAt) {
    const struct {
        const char* folder;
        const char* file;
        Vector3 size;  // width, height, depth
    } shapes[] = {
        {"Map", "unit.mod", {1, 1, 1}},
        {"Object", "block.mod", {1, 1, 1}},
        {"Object", "door.mod", {1.2f, 2.2f, 0.4f}},
        {"Object", "entity.mod", {0.9f, 1.1f, 0.9f}},
        {"Object", "item.mod", {0.42f, 0.29f, 0.325f}},
    };
    for (const auto& s : shapes) {
        ASSERT_EQ(m_pModel->Load(In(s.folder).c_str(), s.file), 1) << s.file;
        const Vector3 size = m_pModel->GetBoundBox();
        EXPECT_NEAR(size.x, s.size.x, 0.011f) << s.file;
        EXPECT_NEAR(size.y, s.size.y, 0.011f) << s.file;
        EXPECT_NEAR(size.z, s.size.z, 0.011f) << s.file;
    }
}

// Wood under a darker lid, iron bands and a brass lock: not one box of one colour.
TEST_F(InstallationWorldShapes, AGroundItemIsAChestOfWoodIronAndBrass) {
    ASSERT_EQ(m_pModel->Load(In("Object").c_str(), "item.mod"), 1);
    m_pModel->SetWorldMatrix(Matrix4::Scaling(Vector3(6, 6, 6)));
    DrawAt(0);
    int wood = 0, iron = 0, brass = 0;
    for (uint32_t p : m_frame) {
        const int r = Channel(p, 16), g = Channel(p, 8), b = Channel(p, 0);
        if (r + g + b < 0x30) continue;  // the background
        if (r > g + 0x18 && g > b + 0x10 && b < 0x60) ++(r > 0xC0 && g > 0x90 ? brass : wood);
        else if (std::abs(r - g) < 0x10 && std::abs(g - b) < 0x10) ++iron;
    }
    EXPECT_GT(wood, 200);
    EXPECT_GT(iron, 20);
    EXPECT_GT(brass, 4);
}

TEST_F(InstallationWorldShapes, TheStagesCutModelsMoveWithTheirClips) {
    for (const char* name : {"cut1_1", "cut_de_1", "stage_door"}) {
        const std::string model = std::string(name) + ".mod", clip = std::string(name) + ".ani";
        ASSERT_EQ(m_pModel->Load(In("Object").c_str(), model.c_str()), 1) << name;
        ASSERT_EQ(m_pModel->LoadAnimation(In("Object").c_str(), clip.c_str()), 1) << name;
        EXPECT_NE(m_pModel->GetBoneMatrix("Bip01", 0), m_pModel->GetBoneMatrix("Bip01", 1000)) << name;
    }
}

}  // namespace
}  // namespace render_test
