// NPCs and mercenaries in the World of the staged package: made by their kind names, picked through the
// NPC's HitTest, and a mercenary that follows its owner each frame and goes before it.
#include <cstring>

#include "NpcTestSupport.h"
#include "Common/ComponentRef.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/World.h"
#include "creatures/Mercenary.h"
#include "creatures/NPC.h"
#include "support/Packages.h"

namespace npcs_test {
namespace {

// Registering at namespace scope makes the call run during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const s_pPackages =
    ::testing::AddGlobalTestEnvironment(new support::StagePackages({"Scene", "Graphics3D", "World"}));

// Whether the mercenary's model was still alive when its owner went.
inline bool g_bMercenaryOutlivedOwner = false;

// A character standing on its record's cell.
class PlacedCharacter : public support::StandInCreature {
public:
    // The count of live models is read inside the destructor because only there can the order be
    // seen: once the removal has returned, both creatures are gone whichever went first.
    ~PlacedCharacter() override { g_bMercenaryOutlivedOwner = g_made.models.live > 0; }
    BOOL Init(World* pWorld, DWORD dwID, const void* pData) override {
        m_pWorld = pWorld;
        m_dwID = dwID;
        const auto* pInfo = static_cast<const InfoCharacter*>(pData);
        // The half unit puts the character in the middle of its cell: a record with cell 10, 10
        // stands at 10.5, 10.5.
        m_vPosition = Vector3(static_cast<float>(pInfo->nX) + 0.5f, static_cast<float>(pInfo->nY) + 0.5f, 0.0f);
        return 1;
    }
    void Place(const Vector3& position) { m_vPosition = position; }
};
IComponent* MakeCharacter() { return new PlacedCharacter; }

class WorldNpcTest : public NpcFixture {
protected:
    void SetUp() override {
        NpcFixture::SetUp();
        // The kinds are registered before the World exists and removed after it is released, so
        // their names hold for as long as it may make or keep creatures.
        AddComponent(m_creatureKinds);
        m_pWorld = MakeComponentAs<World>("World");
        ASSERT_NE(m_pWorld, nullptr);
    }
    void TearDown() override {
        // The pointer is null here when a test has released the World itself or when SetUp could
        // not make one.
        if (m_pWorld) m_pWorld->Release();
        m_pWorld = nullptr;
        RemoveComponent(m_creatureKinds);
        NpcFixture::TearDown();
        // The shared model maps can only be judged now, after the World has let go of its
        // creatures and the base fixture has finished.
        EXPECT_TRUE(gs_mapNpcModel.empty());
        EXPECT_TRUE(gs_mapMercenaryModel.empty());
    }
    PlacedCharacter* MakeOwner(DWORD id, int x, int y) {
        InfoCharacter info;
        info.nX = x;
        info.nY = y;
        m_pWorld->CreateCharacter(id, &info);
        // The cast holds because the name "Character" is bound to MakeCharacter, which makes
        // nothing but PlacedCharacter. A null from FindCharacter stays null.
        return static_cast<PlacedCharacter*>(m_pWorld->FindCharacter(id));
    }

    const ComponentInfo m_creatureKinds[4] = {
        {"Character", MakeCharacter}, {"NPC", CNPC::Create}, {"Mercenary", CMercenary::Create}, {nullptr, nullptr}};
    World* m_pWorld = nullptr;
};

TEST_F(WorldNpcTest, NpcsArePickedThroughTheirModel) {
    NpcCreateInfo info;
    info.x = 5.0f;
    info.y = 5.0f;
    m_pWorld->CreateNpc(3, &info);
    ICreature* pNpc = m_pWorld->FindNpc(3);
    ASSERT_NE(pNpc, nullptr);
    EXPECT_EQ(pNpc->GetType(), CREATURE_NPC);
    m_pWorld->Update(10);
    // The ray starts at y 0 and runs along +y at x 5, so it passes over the NPC's place at 5, 5.
    const Vector3 origin(5.0f, 0.0f, 1.0f), direction(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_pWorld->PickNpc(Vector3(), origin, direction), nullptr);
    g_made.rayHits = 1;
    EXPECT_EQ(m_pWorld->PickNpc(Vector3(), origin, direction), pNpc);
    m_pWorld->RemoveNpc(3);
    EXPECT_EQ(m_pWorld->FindNpc(3), nullptr);
}

TEST_F(WorldNpcTest, AMercenaryFollowsItsOwnerAndGoesBeforeIt) {
    MercenaryCreateInfo hired;
    hired.wType = 2;
    hired.x = 10;
    hired.y = 10;
    m_pWorld->CreateMercenary(9, &hired);  // no owner yet: nothing made
    EXPECT_EQ(m_pWorld->FindMercenary(9), nullptr);
    PlacedCharacter* pOwner = MakeOwner(9, 10, 10);
    ASSERT_NE(pOwner, nullptr);
    m_pWorld->CreateMercenary(9, &hired);
    ICreature* pMercenary = m_pWorld->FindMercenary(9);
    ASSERT_NE(pMercenary, nullptr);
    // The owner jumps ten units away, from x 10.5 to 20.5. Five updates of 100 need only set the
    // mercenary going, so the checks ask for some progress and the moving state, not for arrival.
    pOwner->Place(Vector3(20.5f, 10.5f, 0.0f));
    for (int i = 0; i < 5; ++i) m_pWorld->Update(100);
    EXPECT_GT(pMercenary->GetPosition().x, 10.5f);
    EXPECT_EQ(pMercenary->GetState(), CREATURE_MOVE);
    // A mercenary is found under its owner's id, so 9 names both, and removing the character has
    // to take the mercenary along.
    m_pWorld->RemoveCharacter(9);
    EXPECT_EQ(m_pWorld->FindMercenary(9), nullptr);
    EXPECT_FALSE(g_bMercenaryOutlivedOwner);
    EXPECT_EQ(g_made.models.live, 0);
}

TEST_F(WorldNpcTest, BothBorrowTheSharedSceneAndTakeNoReferenceOfIt) {
    ComponentRef<Scene> scene(MakeComponentAs<Scene>("Scene"));
    ASSERT_TRUE(scene);
    g_pScene = scene.Get();
    // The baseline already includes the reference held by the local ComponentRef, so any later
    // difference comes from the creatures.
    const int32_t references = scene->GetRefCount();
    NpcCreateInfo info;
    m_pWorld->CreateNpc(1, &info);
    MakeOwner(4, 1, 1);
    MercenaryCreateInfo hired;
    m_pWorld->CreateMercenary(4, &hired);
    ASSERT_NE(m_pWorld->FindMercenary(4), nullptr);
    // Updating and drawing are repeated so that a reference taken per frame would show as a
    // growing count.
    for (int i = 0; i < 3; ++i) {
        m_pWorld->Update(100);
        for (ICreature* p : {m_pWorld->FindNpc(1), m_pWorld->FindMercenary(4)}) {
            p->Render();
            p->RenderOverlay();
        }
    }
    EXPECT_EQ(scene->GetRefCount(), references);
    // The World is released early to compare the count once the creatures are gone: one that
    // released a scene it had never referenced would lower it. Clearing the pointer keeps TearDown
    // from releasing the World again.
    m_pWorld->Release();
    m_pWorld = nullptr;
    EXPECT_EQ(scene->GetRefCount(), references);
    // The global goes back to the fixture's scene before the local reference ends; otherwise it
    // would point at a scene that nothing here keeps alive.
    g_pScene = &m_scene;
}

// The installation's figures of the zones' NPCs and of the three mercenary types load with the real model
// component, with their clips; NPC 1 has its sound script.
TEST(InstalledCreatures, ModelsClipsAndSoundScriptsLoad) {
    support::InFolder stage(support::StageFolder());
    // The stem is a string of its own, so it does not depend on how long the result of
    // GetModelName stays valid.
    struct File {
        const char* folder;
        std::string stem;
    };
    std::vector<File> files;
    for (DWORD id : {1u, 2u, 3u, 10u, 20u}) files.push_back({"NPC", CNPC::GetModelName(id)});
    for (const char* stem : g_aszMercenaryModel) files.push_back({"Mercenary", stem});
    for (const File& file : files) {
        // Each file gets a new model, so a clip length or box cannot be left over from the file
        // before.
        ComponentRef<Model> model(MakeComponentAs<Model>("Model"));
        ASSERT_TRUE(model);
        EXPECT_EQ(model->Load(file.folder, (file.stem + ".mod").c_str()), 1) << file.stem;
        EXPECT_EQ(model->LoadAnimation(file.folder, (file.stem + ".ani").c_str()), 1) << file.stem;
        EXPECT_GT(model->GetAnimationLength(), 0u) << file.stem;
        EXPECT_GT(model->GetBoundBox().y, 1.0f) << file.stem;
    }
    NpcSoundScript script;
    EXPECT_EQ(ReadNpcSoundScript("NPC/cn_0001.snd", &script), 1);
    EXPECT_STREQ(script.szWave, "notify.wav");
    // The wave named by the script must itself be in the stage's Sound folder, or the script would
    // load and have nothing to play.
    EXPECT_FALSE(support::ReadFile(support::StageFolder() + "/Sound/notify.wav").empty());
}

}  // namespace
}  // namespace npcs_test
