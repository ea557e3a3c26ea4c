// The mercenary: made beside its owner with the name and model of its type, following the owner it looks
// up by id each frame, walking at its speed, culled by the camera, dying with its effect, never picked,
// and gone with its owner in the World.
#include <cstring>

#include "NpcTestSupport.h"
#include "frame/WinMain.h"
#include "creatures/Mercenary.h"

namespace npcs_test {
namespace {

// 주인이 없다 / 저팔계 / 사오정
constexpr char NO_OWNER[] = "!\"\xc1\xd6\xc0\xce\xc0\xcc \xbe\xf8\xb4\xd9\"";
constexpr char OGER_NAME[] = "\xc0\xfa\xc6\xc8\xb0\xe8";
constexpr char GLOBEFISH_NAME[] = "\xbb\xe7\xbf\xc0\xc1\xa4";

// The owner stands at the centre of cell (10, 20), where Make puts a mercenary by default, so the
// two start with no distance between them and a test creates the gap it needs by moving the owner.
class MercenaryTest : public NpcFixture {
protected:
    void SetUp() override {
        NpcFixture::SetUp();
        // This must come after the base SetUp, which answers 2.5. At height 0 the mercenary is
        // level with the owner, so the distances in the tests lie flat in x and y.
        m_world.Returns("GetHeight", 0.0f);
        m_world.Returns<ICreature*>("FindCharacter", &m_owner);
    }
    void TearDown() override {
        NpcFixture::TearDown();
        // Checked after the base TearDown because that releases the kept creatures; before it,
        // entries of living mercenaries would still be in the map.
        EXPECT_TRUE(gs_mapMercenaryModel.empty());
    }
    // The cell (10, 20) becomes the position (10.5, 20.5), wherever the owner is standing. Keep
    // takes the creature before Init runs, so one whose Init fails is still released at the end.
    CMercenary* Make(WORD type, int x = 10, int y = 20, BOOL expected = 1) {
        MercenaryCreateInfo info;
        info.wType = type;
        info.x = x;
        info.y = y;
        auto* pMercenary = Keep(static_cast<CMercenary*>(CMercenary::Create()));
        EXPECT_EQ(pMercenary->Init(&m_world, 77, &info), expected);
        return pMercenary;
    }
    OwnerCharacter m_owner{77, Vector3(10.5f, 20.5f, 0.0f)};
};

TEST_F(MercenaryTest, MadeBesideItsOwnerWithTheNameAndModelOfItsType) {
    m_world.Returns("GetHeight", 2.5f);
    // Must precede Make, since the look-up being checked happens inside Init.
    m_log.RecordQueries({"world.FindCharacter"});
    CMercenary* pMercenary = Make(1);
    EXPECT_EQ(pMercenary->GetType(), CREATURE_MERCENARY);
    EXPECT_EQ(pMercenary->GetId(), 77u);
    EXPECT_STREQ(pMercenary->GetName(), OGER_NAME);
    // The z of 2.5 is the ground height from the World, not the owner's z of 0.
    EXPECT_EQ(pMercenary->GetPosition(), Vector3(10.5f, 20.5f, 2.5f));
    EXPECT_TRUE(m_log.Has("world.FindCharacter(77)"));
    EXPECT_TRUE(m_log.Has("model.Load(Mercenary,oger.mod)"));
    EXPECT_TRUE(m_log.Has("model.LoadAnimation(Mercenary,oger.ani)"));
    EXPECT_TRUE(m_log.Has("shadow.SetType(1)"));
    EXPECT_TRUE(m_log.Has("shadow.Init(1)"));
    EXPECT_TRUE(pMercenary->IsDisplayed());
    EXPECT_EQ(m_owner.m_pMercenary, pMercenary);
    EXPECT_EQ(CMercenary::GetStateName(CREATURE_DEAD), std::string("\xbb\xe7\xb8\xc1"));
    EXPECT_EQ(CMercenary::GetStateName(3), nullptr);
    EXPECT_EQ(pMercenary->ChangeEquipment(1, 1), 1);
}

// Entries are keyed by type. Types 1 and 4 both load oger.mod, giving two loads, while types 0, 1
// and 4 give three entries. The second type 1 shares the first one's model, so that entry outlives
// pOne and goes with pAgain, leaving the two models of types 4 and 0.
TEST_F(MercenaryTest, TypesShareFilesButNotEntries) {
    CMercenary* pOne = Make(1);
    CMercenary* pFour = Make(4);
    CMercenary* pAgain = Make(1);
    CMercenary* pZero = Make(0);
    EXPECT_STREQ(pFour->GetName(), OGER_NAME);
    EXPECT_STREQ(pZero->GetName(), GLOBEFISH_NAME);
    EXPECT_EQ(m_log.Count("model.Load(Mercenary,oger.mod)"), 2);
    EXPECT_EQ(pOne->GetModel(), pAgain->GetModel());
    EXPECT_NE(pOne->GetModel(), pFour->GetModel());
    EXPECT_EQ(gs_mapMercenaryModel.size(), 3u);
    Remove(pOne);
    EXPECT_EQ(gs_mapMercenaryModel.count(1), 1u);
    Remove(pAgain);
    EXPECT_EQ(gs_mapMercenaryModel.count(1), 0u);
    EXPECT_EQ(g_made.models.live, 2);
}

TEST_F(MercenaryTest, FailsWithoutItsOwnerOrItsModel) {
    m_world.Returns<ICreature*>("FindCharacter", nullptr);
    Make(1, 10, 20, 0);
    EXPECT_EQ(CountAssert(NO_OWNER), 1);
    m_world.Returns<ICreature*>("FindCharacter", &m_owner);
    g_made.models.failingFiles.insert("Mercenary/orc_archer.mod");
    Make(2, 10, 20, 0);
    // The failed mercenaries are still held by the fixture here, so a count of 0 means the failing
    // Init itself let go of the model rather than leaving it to the destructor.
    EXPECT_EQ(g_made.models.live, 0);
    EXPECT_TRUE(gs_mapMercenaryModel.empty());
    g_made.shadowInit = 0;
    Make(1, 10, 20, 0);
    EXPECT_EQ(g_made.shadowsLive, 0);
    // A failed Init must not leave the owner pointing at a mercenary that never came to be.
    EXPECT_EQ(m_owner.m_pMercenary, nullptr);
}

TEST_F(MercenaryTest, FollowsItsOwnerOnlyWhenMoreThanFourUnitsBehind) {
    struct Case {
        float ownerX;
        bool follows;
    };
    // From x = 10.5 the gaps are 4.0, 4.01 and 4.5. Exactly 4 does not start a walk, and the last
    // case lies to the west, so the distance counts in either direction.
    for (const Case& c : {Case{14.5f, false}, Case{14.51f, true}, Case{6.0f, true}}) {
        CMercenary* pMercenary = Make(1);
        m_owner.Place(Vector3(c.ownerX, 20.5f, 0.0f));
        // With no time elapsed the mercenary decides whether to follow but covers no ground.
        EXPECT_EQ(pMercenary->Update(0), 1);
        EXPECT_EQ(pMercenary->GetState() == CREATURE_MOVE, c.follows) << c.ownerX;
        EXPECT_EQ(pMercenary->GetDestination() == m_owner.GetPosition(), c.follows) << c.ownerX;
        Remove(pMercenary);
    }
}

TEST_F(MercenaryTest, LooksItsOwnerUpEveryFrame) {
    m_log.RecordQueries({"world.FindCharacter"});
    CMercenary* pMercenary = Make(1);
    // Another character of the id now: the mercenary goes after it.
    OwnerCharacter newOwner(77, Vector3(10.5f, 40.5f, 0.0f));
    // newOwner is 20 units north, far enough to be followed. It is destroyed when the test body
    // ends, before TearDown releases the mercenary, so the look-up has to stop answering with it
    // before then.
    m_world.Returns<ICreature*>("FindCharacter", &newOwner);
    // Drops the look-up made by Init, so the one found below can only come from Update.
    m_log.Clear();
    pMercenary->Update(100);
    EXPECT_TRUE(m_log.Has("world.FindCharacter(77)"));
    EXPECT_EQ(pMercenary->GetDestination(), newOwner.GetPosition());
    // The owner gone: no following, and nothing of it is used.
    m_world.Returns<ICreature*>("FindCharacter", nullptr);
    const Vector3 before = pMercenary->GetDestination();
    EXPECT_EQ(pMercenary->Update(100), 1);
    EXPECT_EQ(pMercenary->GetDestination(), before);
    // A missing owner is logged as a failed assertion, yet Update still returned 1 and the
    // mercenary lives on.
    EXPECT_EQ(CountAssert("m_pOwnerChar"), 1);
}

TEST_F(MercenaryTest, WalksAtItsSpeedAndAJumpLandsOnTheDestination) {
    CMercenary* pMercenary = Make(1);
    m_owner.Place(Vector3(30.5f, 20.5f, 0.0f));  // 20 units east
    pMercenary->Update(0);
    ASSERT_EQ(pMercenary->GetState(), CREATURE_MOVE);
    pMercenary->Update(1000);
    // 4.2 units in 1000 ms: 10.5 + 4.2 = 14.7.
    EXPECT_NEAR(pMercenary->GetPosition().x, 14.7f, 1e-4f);
    // Facing east.
    EXPECT_NEAR(pMercenary->GetDirection().x, 1.0f, 1e-5f);
    // A step of 6.3 units in one frame lands on the destination.
    pMercenary->Update(1500);
    // Plain walking would end at 14.7 + 6.3 = 21.0, well short of 30.5, so it is the length of the
    // step that causes the jump, not reaching the goal.
    EXPECT_EQ(pMercenary->GetPosition(), Vector3(30.5f, 20.5f, 0.0f));
    // Arrived: it stands.
    pMercenary->Update(100);
    EXPECT_EQ(pMercenary->GetState(), CREATURE_STAND);
    // An order of its own.
    const Vector3 goal(32.5f, 20.5f, 0.0f);
    // The goal is 2 units away, under the following distance, so an explicit order does not depend
    // on that limit.
    EXPECT_EQ(pMercenary->WalkTo(&goal), 1);
    EXPECT_EQ(pMercenary->GetState(), CREATURE_MOVE);
    EXPECT_EQ(pMercenary->GetDestination(), goal);
}

TEST_F(MercenaryTest, TheCameraCullsItAndItsShadow) {
    g_made.projected = 1;
    CMercenary* pMercenary = Make(1);
    m_log.Clear();
    pMercenary->Update(10);
    EXPECT_TRUE(pMercenary->IsInView());
    EXPECT_TRUE(m_log.Has("shadow.AddCaster(ptr)"));
    pMercenary->Render();
    // The 10 is the motion time gathered by Update(10).
    EXPECT_TRUE(m_log.Has("model.Render(10,1,1)"));
    pMercenary->RenderOverlay();
    EXPECT_TRUE(m_log.Has("terrain.ProjectShadow(ptr,{10.5,20.5,0})"));
    // Out of the view: no casters, no drawing.
    m_scene.SeeOnlyEast();
    m_log.Clear();
    pMercenary->Update(10);
    // The model double still answers that it is visible, so this result comes from the scene's
    // frustum.
    EXPECT_FALSE(pMercenary->IsInView());
    pMercenary->Render();
    pMercenary->RenderOverlay();
    EXPECT_FALSE(m_log.Has("shadow.AddCaster(ptr)"));
    EXPECT_EQ(m_log.Starting("model.Render(").size(), 0u);
    EXPECT_EQ(m_log.Starting("shadow.Render(").size(), 0u);
    // A blob in view: the patch just above the feet.
    m_scene.m_frustum = Frustum();
    g_made.projected = 0;
    pMercenary->Update(10);
    pMercenary->RenderOverlay();
    EXPECT_EQ(g_made.lastShadowMatrix, Matrix4::World(Vector3(10.5f, 20.5f, 0.1f), pMercenary->GetRotation()));
}

TEST_F(MercenaryTest, DiesWithItsEffectAndStaysWhereItFell) {
    g_made.animationLength = 1300;
    CMercenary* pMercenary = Make(1);
    pMercenary->SetState(CREATURE_DEAD);
    m_owner.Place(Vector3(30.5f, 20.5f, 0.0f));  // far away: a dead mercenary does not follow
    std::vector<BOOL> results;
    // The elapsed time reaches 400, 800, 1200 and 1600 ms. The fourth update is the first past the
    // 1300 ms animation and returns 0, while the effect is spawned once over the four.
    for (int i = 0; i < 4; ++i) results.push_back(pMercenary->Update(400));
    EXPECT_EQ(results, (std::vector<BOOL>{1, 1, 1, 0}));
    EXPECT_EQ(pMercenary->GetState(), CREATURE_DEAD);
    EXPECT_EQ(pMercenary->GetPosition(), Vector3(10.5f, 20.5f, 0.0f));
    EXPECT_FALSE(pMercenary->IsDisplayed());
    EXPECT_EQ(m_log.Count("world.SpawnEffect(die.fxo,{10.5,20.5,0},{0,0,0,1},0)"), 1);
    EXPECT_EQ(pMercenary->GetDeathStage(), 2);
}

TEST_F(MercenaryTest, AnAttackEndsWithItsAnimation) {
    g_made.animationLength = 500;
    CMercenary* pMercenary = Make(1);
    pMercenary->SetState(CREATURE_ATTACK);
    pMercenary->Update(300);
    EXPECT_EQ(pMercenary->GetState(), CREATURE_ATTACK);
    pMercenary->Update(300);
    // 600 ms is past the 500 ms animation. The owner is at the same spot, so it stands instead of
    // setting off to follow.
    EXPECT_EQ(pMercenary->GetState(), CREATURE_STAND);
}

TEST_F(MercenaryTest, IsNeverPicked) {
    g_made.rayHits = 1;
    CMercenary* pMercenary = Make(1);
    pMercenary->Update(10);
    // Without this check, a 0 from HitTest could merely mean the mercenary was out of view. The
    // model double is set to report a hit, so the refusal is the mercenary's own.
    ASSERT_TRUE(pMercenary->IsInView());
    const Vector3 origin(10.5f, 10.0f, 1.0f), direction(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(pMercenary->HitTest(&origin, &direction), 0);
}

// The table ends at an entry with a null name. The creature is asked for its type without Init and
// released by hand, as the fixture does not keep it.
TEST_F(MercenaryTest, StartUpRegistersTheMercenaryKind) {
    for (const ComponentInfo* pInfo = g_apCreatureInfo; pInfo->name; ++pInfo) {
        if (std::strcmp(pInfo->name, "Mercenary") != 0) continue;
        IComponent* pComponent = pInfo->create();
        ASSERT_NE(pComponent, nullptr);
        EXPECT_EQ(static_cast<ICreature*>(pComponent)->GetType(), CREATURE_MERCENARY);
        pComponent->Release();
        return;
    }
    ADD_FAILURE() << "no Mercenary kind";
}

}  // namespace
}  // namespace npcs_test
