// The NPC built from its record: models by id through the shared cache, its shadow (projected or blob),
// the ray pick, the ambient sound of its script, the label the GUI names, the links, and what its end
// clears.
#include <cstring>

#include "NpcTestSupport.h"
#include "frame/WinMain.h"
#include "creatures/NPC.h"
#include "creatures/SelectCreature.h"

namespace npcs_test {
namespace {

// 그림자 초기화 실패
constexpr char SHADOW_INIT_FAILED[] = "\xb1\xd7\xb8\xb2\xc0\xda \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0";

class NpcTest : public NpcFixture {
protected:
    void SetUp() override {
        NpcFixture::SetUp();
        g_nNpcAniStart = 0;
    }
    void TearDown() override {
        NpcFixture::TearDown();
        EXPECT_TRUE(gs_mapNpcModel.empty());
        g_nNpcAniStart = 0;
    }
    CNPC* Make(DWORD id, BOOL expected = 1, float facing = 0.0f) {
        NpcCreateInfo info;
        info.x = 10.0f;
        info.y = 20.0f;
        info.z = 3.0f;
        info.fFacing = facing;
        auto* pNpc = Keep(static_cast<CNPC*>(CNPC::Create()));
        EXPECT_EQ(pNpc->Init(&m_world, id, &info), expected) << id;
        return pNpc;
    }
};

TEST_F(NpcTest, StandsWhereItsRecordPlacesItFacingItsDegrees) {
    CNPC* pNpc = Make(1, 1, 90.0f);
    EXPECT_EQ(pNpc->GetType(), CREATURE_NPC);
    EXPECT_EQ(pNpc->GetId(), 1u);
    EXPECT_STREQ(pNpc->GetName(), "");
    EXPECT_EQ(pNpc->GetPosition(), Vector3(10.0f, 20.0f, 3.0f));
    EXPECT_EQ(pNpc->GetDestination(), pNpc->GetPosition());
    // 90 degrees turns the default facing (0, 1, 0) to (-1, 0, 0).
    const Vector3 facing = pNpc->GetDirection();
    EXPECT_NEAR(facing.x, -1.0f, 1e-5f);
    EXPECT_NEAR(facing.y, 0.0f, 1e-5f);
    EXPECT_TRUE(m_log.Has("shadow.Init(0)"));
    EXPECT_EQ(pNpc->WalkTo(&facing), 0);
    EXPECT_EQ(pNpc->ChangeEquipment(5, 1), 1);
    EXPECT_EQ(pNpc->GetBodyType(), 0);
    EXPECT_EQ(pNpc->HitTestModel(0), 0);
}

TEST_F(NpcTest, ModelsComeByIdThroughTheCacheAndTheLastHolderErasesTheEntry) {
    CNPC* pFirst = Make(5);
    CNPC* pSecond = Make(5);
    CNPC* pOther = Make(105);  // the same files, an entry of its own
    EXPECT_EQ(CNPC::GetModelName(5), "cn_0005");
    EXPECT_EQ(CNPC::GetModelName(105), "cn_0005");
    EXPECT_EQ(CNPC::GetModelName(7), "cn_0007");
    EXPECT_EQ(m_log.Count("model.Load(NPC,cn_0005.mod)"), 2);
    EXPECT_EQ(m_log.Count("model.LoadAnimation(NPC,cn_0005.ani)"), 2);
    EXPECT_EQ(m_log.Count("model.ResetAnimation()"), 2);
    EXPECT_EQ(pFirst->GetModel(), pSecond->GetModel());
    EXPECT_NE(pFirst->GetModel(), pOther->GetModel());
    EXPECT_EQ(g_made.models.live, 2);
    ASSERT_EQ(gs_mapNpcModel.size(), 2u);
    EXPECT_EQ(gs_mapNpcModel.Find(5), pFirst->GetModel());
    EXPECT_EQ(pFirst->GetModel()->GetRefCount(), 2);
    Remove(pFirst);
    EXPECT_EQ(gs_mapNpcModel.count(5), 1u);
    EXPECT_EQ(g_made.models.live, 2);
    Remove(pSecond);
    EXPECT_EQ(gs_mapNpcModel.count(5), 0u);
    EXPECT_EQ(g_made.models.live, 1);
    Remove(pOther);
    EXPECT_TRUE(gs_mapNpcModel.empty());
}

TEST_F(NpcTest, FailuresLeaveNothingBehind) {
    // A missing model file fails without an assertion.
    g_made.models.failingFiles.insert("NPC/cn_0004.mod");
    Make(4, 0);
    EXPECT_TRUE(gs_mapNpcModel.empty());
    EXPECT_EQ(g_made.models.live, 0);
    EXPECT_EQ(m_folder.ErrLog(), "");
    // A shadow that cannot start.
    g_made.shadowInit = 0;
    Make(6, 0);
    // Logged as the NPC's own line.
    EXPECT_EQ(support::CountLogText(m_folder.ErrLog(), std::string("!\"") + SHADOW_INIT_FAILED + "\"",
                                    "GameClient\\Src\\creatures\\NPC"),
              1);
    EXPECT_EQ(g_made.shadowsLive, 0);
    // Without a record.
    auto* pNpc = Keep(static_cast<CNPC*>(CNPC::Create()));
    EXPECT_EQ(pNpc->Init(&m_world, 8, nullptr), 0);
    EXPECT_EQ(support::CountLogText(m_folder.ErrLog(), "pData"), 1);
    m_creatures.clear();
    EXPECT_TRUE(gs_mapNpcModel.empty());
    EXPECT_EQ(g_made.models.live, 0);
}

TEST_F(NpcTest, EachNpcStartsItsAnimationLaterAndPlaysItInView) {
    CNPC* pFirst = Make(1);
    CNPC* pSecond = Make(2);
    EXPECT_EQ(pFirst->GetMotionTime(), 0u);
    EXPECT_EQ(pSecond->GetMotionTime(), 1333u);
    EXPECT_EQ(g_nNpcAniStart, 2666);
    m_log.Clear();
    pFirst->Render();  // not updated yet: not in view
    EXPECT_FALSE(m_log.Has("model.Render(0,1,1)"));
    EXPECT_EQ(pFirst->Update(40), 1);
    EXPECT_TRUE(pFirst->IsInView());
    pFirst->SetDrawMode(0);
    pFirst->Render();
    EXPECT_TRUE(m_log.Has("model.Render(40,0,1)"));
    g_made.visible = 0;
    pFirst->Update(40);
    EXPECT_FALSE(pFirst->IsInView());
}

TEST_F(NpcTest, ShadowIsProjectedOrABlob) {
    CNPC* pNpc = Make(1);
    // Blob: no casters; the patch just above the feet.
    m_log.Clear();
    pNpc->Update(10);
    EXPECT_FALSE(m_log.Has("shadow.AddCaster(ptr)"));
    pNpc->RenderOverlay();
    EXPECT_FALSE(m_log.Has("terrain.ProjectShadow(ptr,{10,20,3})"));
    EXPECT_EQ(g_made.lastShadowMatrix, Matrix4::World(Vector3(10.0f, 20.0f, 3.1f), pNpc->GetRotation()));
    // Projected: the model as the caster, then the frustum's shadow matrix.
    g_made.projected = 1;
    m_scene.m_frustum.m_matShadow = Matrix4::World(Vector3(1.0f, 2.0f, 3.0f), Quaternion());
    m_log.Clear();
    pNpc->Update(10);
    for (const char* line : {"shadow.BeginCasters({10,20,3})", "shadow.AddCaster(ptr)", "shadow.EndCasters({10,20,3})",
                             "shadow.Update(20)"})
        EXPECT_TRUE(m_log.Has(line)) << line;
    pNpc->RenderOverlay();
    EXPECT_TRUE(m_log.Has("terrain.ProjectShadow(ptr,{10,20,3})"));
    EXPECT_EQ(g_made.lastShadowMatrix, m_scene.m_frustum.m_matShadow);
    // Out of view: neither.
    g_made.visible = 0;
    pNpc->Update(10);
    m_log.Clear();
    pNpc->RenderOverlay();
    EXPECT_EQ(m_log.Starting("shadow.Render(").size(), 0u);
}

TEST_F(NpcTest, TheRayPicksItThroughItsModel) {
    CNPC* pNpc = Make(1);
    const Vector3 origin(10.0f, 10.0f, 4.0f), direction(0.0f, 1.0f, 0.0f);
    g_made.rayHits = 1;
    EXPECT_EQ(pNpc->HitTest(&origin, &direction), 0);  // not in view before its update
    pNpc->Update(10);
    EXPECT_EQ(pNpc->HitTest(&origin, &direction), 1);
    EXPECT_TRUE(m_log.Has("model.IntersectRay({10,10,4},{0,1,0},0)"));
    EXPECT_EQ(pNpc->HitTest(nullptr, &direction), 0);
    g_made.rayHits = 0;
    EXPECT_EQ(pNpc->HitTest(&origin, &direction), 0);
    g_made.rayHits = 1;
    pNpc->SetVisible(0);  // transparent and hidden
    EXPECT_EQ(pNpc->HitTest(&origin, &direction), 0);
}

TEST_F(NpcTest, AmbientSoundFollowsItsScript) {
    ASSERT_TRUE(m_folder.Write("NPC/cn_0003.snd", "[WAVE] bird.wav\n[LIMIT] 5000\n[DISTANCE] 30\n"));
    ASSERT_TRUE(m_folder.Write("NPC/cn_0009.snd", "[WAVE] drum.wav\n"));
    CNPC* pBird = Make(3);
    CNPC* pDrum = Make(9);
    CNPC* pSilent = Make(1);  // no script
    CNPC* pSecond = Make(3);  // shares the model and reads no script
    EXPECT_STREQ(pBird->GetSoundScript().szWave, "bird.wav");
    EXPECT_STREQ(pSecond->GetSoundScript().szWave, "");
    m_log.Clear();
    std::vector<int> birdPlays, drumPlays;
    for (int i = 0; i < 8; ++i) {
        for (CNPC* p : {pBird, pDrum, pSilent, pSecond}) p->Update(1000);
        birdPlays.push_back(m_log.Count("sound.Play(bird.wav,1,30)"));
        drumPlays.push_back(m_log.Count("sound.Play(drum.wav,1,0)"));
    }
    // The period's sound at the first update and then once 5000 ms have passed since it started.
    EXPECT_EQ(birdPlays, (std::vector<int>{1, 1, 1, 1, 1, 2, 2, 2}));
    // Without a period, at every update.
    EXPECT_EQ(drumPlays, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(m_log.Starting("sound.Play(").size(), 10u);
    EXPECT_TRUE(m_log.Has("sound.SetPosition({10,20,3})"));
}

TEST_F(NpcTest, TheLabelShowsTheNameTheGuiGives) {
    m_log.RecordQueries({"gui.GetNpcName"});
    CNPC* pNpc = Make(2);
    pNpc->Update(10);
    // No name from the GUI: no label, the name as it was.
    m_log.Clear();
    pNpc->RenderOverlay();
    EXPECT_TRUE(m_log.Has("gui.GetNpcName(2)"));
    EXPECT_EQ(m_log.Starting("rect.Draw(").size(), 0u);
    EXPECT_STREQ(pNpc->GetName(), "");
    // "상인", 4 bytes of text and so 24 pixels wide, above the bound box.
    m_gui.Returns("GetNpcName", "\xbb\xf3\xc0\xce");
    m_log.Clear();
    pNpc->RenderOverlay();
    EXPECT_TRUE(m_log.Has("scene.WorldToScreen({10,20,4.7})"));
    EXPECT_TRUE(m_log.Has("rect.Draw(386,298,28,16,2516582400)"));
    EXPECT_TRUE(m_log.Has("scene.DrawText(388,300,2516647680,\xbb\xf3\xc0\xce)"));
    EXPECT_STREQ(pNpc->GetName(), "\xbb\xf3\xc0\xce");
    // The GUI's name lasts once the GUI forgets it.
    m_gui.Returns<const char*>("GetNpcName", nullptr);
    pNpc->RenderOverlay();
    EXPECT_STREQ(pNpc->GetName(), "\xbb\xf3\xc0\xce");
}

// The hover look lasts while the pick renews it every frame; the label, an NPC's always, stays.
TEST_F(NpcTest, TheHoverLookLastsOnlyWhileThePickRenewsIt) {
    CNPC* pNpc = Make(2);
    m_gui.Returns("GetNpcName", "\xbb\xf3\xc0\xce");
    const bool hovered[] = {false, true, true, false, false};
    int frame = 0;
    for (bool hover : hovered) {
        SCOPED_TRACE(frame++);
        pNpc->Update(10);
        if (hover) pNpc->SetDrawMode(0);
        EXPECT_EQ(pNpc->GetDrawMode(), hover ? 0 : 1);
        m_log.Clear();
        pNpc->Render();
        pNpc->RenderOverlay();
        const std::vector<std::string> renders = m_log.Starting("model.Render(");
        ASSERT_EQ(renders.size(), 1u);
        EXPECT_NE(renders[0].find(hover ? ",0,1)" : ",1,1)"), std::string::npos) << renders[0];
        EXPECT_EQ(m_log.Starting("scene.DrawText(").size(), 1u);
    }
}

TEST_F(NpcTest, LinksKeepTheLowByteOfTheirWords) {
    CNPC* pNpc = Make(1);
    WORD w0 = 1, w1 = 1;
    BYTE b2 = 1, b3 = 1;
    pNpc->GetNpcLink(&w0, &w1, &b2, &b3);
    EXPECT_EQ(std::vector<int>({w0, w1, b2, b3}), std::vector<int>({0, 0, 0, 0}));
    pNpc->SetNpcLink(300, 255, 7, 200);
    pNpc->GetNpcLink(&w0, &w1, &b2, &b3);
    EXPECT_EQ(std::vector<int>({w0, w1, b2, b3}), std::vector<int>({44, 255, 7, 200}));
    pNpc->GetNpcLink(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(NpcTest, ItsEndClearsThePickAndTheSelection) {
    CNPC* pNpc = Make(4);
    CNPC* pOther = Make(5);
    CSelectCreature select;
    g_pSelectCreature = &select;
    select.SetTarget(pNpc, 3);
    g_pPickNPC = pNpc;
    Remove(pNpc);
    EXPECT_EQ(g_pPickNPC, nullptr);
    EXPECT_EQ(select.GetTarget(), nullptr);
    // Another NPC's end leaves both alone.
    select.SetTarget(pOther, 3);
    g_pPickNPC = pOther;
    CNPC* pThird = Make(6);
    Remove(pThird);
    EXPECT_EQ(g_pPickNPC, pOther);
    EXPECT_EQ(select.GetTarget(), pOther);
    g_pSelectCreature = nullptr;
}

TEST_F(NpcTest, StartUpRegistersTheNpcKind) {
    for (const ComponentInfo* pInfo = g_apCreatureInfo; pInfo->name; ++pInfo) {
        if (std::strcmp(pInfo->name, "NPC") != 0) continue;
        IComponent* pComponent = pInfo->create();
        ASSERT_NE(pComponent, nullptr);
        EXPECT_EQ(static_cast<ICreature*>(pComponent)->GetType(), CREATURE_NPC);
        pComponent->Release();
        return;
    }
    ADD_FAILURE() << "no NPC kind";
}

}  // namespace
}  // namespace npcs_test
