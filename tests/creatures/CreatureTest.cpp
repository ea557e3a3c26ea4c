// The creature interface's slot order and the base creature's own behaviour.
#include <cmath>
#include <cstring>

#include "Common/GlobalMemory.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "CreatureTestSupport.h"
#include "support/Packages.h"
#include "support/Recorders.h"
#include "creatures/SelectCreature.h"
#include "creatures/Vehicle.h"

namespace creatures_test {
namespace {

// The staged packages, loaded once for the program.
[[maybe_unused]] ::testing::Environment* const s_pPackages =
    ::testing::AddGlobalTestEnvironment(new support::StagePackages({"Scene", "Graphics3D", "World"}));

// The vtable entry of a virtual member function (Itanium C++ ABI: the pointer holds 1 + the entry's
// byte offset). The destructor takes two entries there, so slot n > 1 is entry n + 1.
template <class M>
ptrdiff_t VtableEntry(M member) {
    // A member pointer holds two words here, the entry and the adjustment of this; only the first
    // is copied. With 8-byte pointers a value of 33 gives (33 - 1) / 8 = entry 4. A non-virtual
    // function would give a code address instead.
    static_assert(sizeof(M) == 2 * sizeof(ptrdiff_t));
    ptrdiff_t value = 0;
    std::memcpy(&value, &member, sizeof value);
    return (value - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

#define SLOT(name) VtableEntry(&ICreature::name)

TEST(CreatureInterface, SlotsFollowTheTableOrder) {
    EXPECT_EQ(VtableEntry(&IComponent::Release), 0);
    // The list is the expected order of the table. Inserting or moving a virtual method in
    // ICreature shifts every entry after it, and code compiled against this order would then call
    // the wrong method.
    const ptrdiff_t slots[] = {
        SLOT(Init), SLOT(ChangeEquipment), SLOT(Update), SLOT(Render), SLOT(RenderOverlay), SLOT(SetModel),
        SLOT(HitTest), SLOT(MoveTo), SLOT(SetPosition), SLOT(GetPosition), SLOT(GetDestination), SLOT(Rotate),
        SLOT(SetDirection), SLOT(GetDirection), SLOT(GetRotation), SLOT(GetType), SLOT(GetId), SLOT(GetName),
        SLOT(SetNameColor), SLOT(SetPartyMember), SLOT(SetChatText), SLOT(SetDrawMode), SLOT(SetNpcLink),
        SLOT(GetNpcLink), SLOT(SetState), SLOT(GetState), SLOT(SetWeapon), SLOT(SetMagicWeapon),
        SLOT(GetMagicWeapon), SLOT(WalkTo), SLOT(StartAttack), SLOT(Attack), SLOT(BeginCast), SLOT(CastMagic),
        SLOT(SetDamage), SLOT(ShowDamage), SLOT(GetDamageInfo), SLOT(SetHP), SLOT(GetHP), SLOT(GetSoundObject),
        SLOT(IsInView), SLOT(CanAttack), SLOT(IsDead), SLOT(SetTarget), SLOT(SetTargetMark), SLOT(MagicAttack),
        SLOT(AddMagic), SLOT(EndMagic), SLOT(AddMagicEffect), SLOT(RemoveMagicEffect), SLOT(Stand), SLOT(Walk),
        SLOT(Die), SLOT(SetTransparent), SLOT(HoldMotion), SLOT(IsTransparent), SLOT(IsMounted),
        SLOT(SetMercenary), SLOT(ClearMercenary), SLOT(SetLayer), SLOT(ApplyLayer), SLOT(GetLayer), SLOT(Mount),
        SLOT(Dismount), SLOT(SetSpeed), SLOT(SetMagicTarget), SLOT(GetWeaponClass), SLOT(GetBodyType),
        SLOT(SetChasing), SLOT(AddAttacker), SLOT(RemoveAttacker), SLOT(AddTarget), SLOT(RemoveTarget),
        SLOT(SetMotionGroup), SLOT(GetPartModel), SLOT(GetAnimTime), SLOT(SetAlpha), SLOT(SetColor), SLOT(Stop),
        SLOT(FlushHits), SLOT(CastSkill), SLOT(UseSkill), SLOT(HitTestModel), SLOT(GetSpeedFactor),
        SLOT(UpdateGround), SLOT(SetVisible), SLOT(SetAttackTime), SLOT(SetShopTitle), SLOT(GetShopTitle),
        SLOT(HasShopTitle), SLOT(SetGuild), SLOT(UpdateGuildColor), SLOT(SummonPet), SLOT(DismissPet),
        SLOT(SetPetName),
    };
    ASSERT_EQ(std::size(slots), 95u);  // slots 2 to 96
    // Release is entry 0 and the destructor takes entries 1 and 2, so slot 2 is entry 3: index 0
    // pairs with 3, and the last index, 94, with 97, which is slot 96.
    for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i], static_cast<ptrdiff_t>(i) + 3) << "slot " << i + 2;
}

using BaseCreature = WorldFixture;

TEST_F(BaseCreature, StartsWithTheDocumentedValues) {
    CTestCreature creature(CREATURE_MONSTER);
    EXPECT_EQ(creature.GetRefCount(), 1);
    EXPECT_EQ(creature.m_bDrawMode, 1);
    EXPECT_EQ(creature.m_bTransparent, 0);
    EXPECT_STREQ(creature.GetName(), "");
    EXPECT_EQ(creature.GetId(), 0u);
    EXPECT_EQ(creature.GetState(), 0);
    EXPECT_EQ(creature.GetWeaponClass(), 0);
    EXPECT_EQ(creature.GetLayer(), 0);
    EXPECT_EQ(creature.m_dwColor, 0xffffffffu);
    EXPECT_EQ(creature.m_dwMarkColor, 0u);
    EXPECT_EQ(creature.m_bMagicReady, 1);
    EXPECT_EQ(creature.m_bVisible, 1);
    EXPECT_EQ(creature.m_fSpeed, 0.0f);
    EXPECT_EQ(creature.GetPosition(), Vector3());
    EXPECT_EQ(creature.GetRotation(), Quaternion::Identity());
    // Both start at -1 so that the zeros below must have been written by GetHP.
    int hp = -1, maxHp = -1;
    creature.GetHP(&hp, &maxHp);
    EXPECT_EQ(hp, 0);
    EXPECT_EQ(maxHp, 0);
    EXPECT_FALSE(creature.IsMounted());
    EXPECT_FALSE(creature.IsDead());
    EXPECT_FALSE(creature.IsInView());
    EXPECT_TRUE(creature.CanAttack());
    EXPECT_EQ(creature.GetSpeedFactor(), 0.5f);
    EXPECT_EQ(creature.GetDamageInfo(), nullptr);
    EXPECT_EQ(creature.GetShopTitle(), nullptr);
    EXPECT_FALSE(creature.HasShopTitle());
    EXPECT_EQ(creature.GetPartModel(0), nullptr);
    // The qualified name skips the table and runs the base version, whatever CTestCreature
    // overrides.
    EXPECT_EQ(creature.CCreature::HitTest(nullptr, nullptr), 0);
    EXPECT_EQ(creature.HitTestModel(3), 0);
    EXPECT_EQ(creature.GetSoundObject(), nullptr);
    // The base returns 1 but writes neither output, so 7 and 8 survive.
    BYTE kind = 7, rule = 8;
    EXPECT_EQ(creature.GetMagicWeapon(&kind, &rule), 1);
    EXPECT_EQ(kind, 7);
    EXPECT_EQ(rule, 8);
    EXPECT_EQ(creature.SetMagicTarget(1, 2), 1);
    WORD a = 1, b = 2;
    BYTE c = 3, d = 4;
    creature.GetNpcLink(&a, &b, &c, &d);
    EXPECT_EQ(a + b + c + d, 10);
}

TEST(CreatureInterface, VisibleStatesHaveTheirNumbers) {
    const struct {
        int named;
        int number;
    } states[] = {{CREATURE_STAND, 0}, {CREATURE_MOVE, 1},         {CREATURE_ATTACK, 2}, {CREATURE_SKILL, 4},
                  {CREATURE_DEAD, 5},  {CREATURE_SKILL_ACTION, 6}, {CREATURE_HOLD, 14}};
    for (const auto& state : states) EXPECT_EQ(state.named, state.number);
}

TEST_F(BaseCreature, StateShortcutsGoThroughSetState) {
    struct Case {
        void (ICreature::*shortcut)();
        int state;
    } cases[] = {{&ICreature::StartAttack, CREATURE_ATTACK},
                 {&ICreature::Stand, CREATURE_STAND},
                 {&ICreature::Walk, CREATURE_MOVE},
                 {&ICreature::Die, CREATURE_DEAD}};
    for (const Case& c : cases) {
        CTestCreature creature(CREATURE_MONSTER);
        ICreature* asInterface = &creature;
        (asInterface->*c.shortcut)();
        ASSERT_EQ(creature.m_vecStates.size(), 1u);
        EXPECT_EQ(creature.m_vecStates[0], c.state);
        EXPECT_EQ(creature.GetState(), c.state);
        EXPECT_EQ(creature.IsDead(), c.state == CREATURE_DEAD);
    }
}

TEST_F(BaseCreature, AttackSkillAndDeathRestartTheMotion) {
    for (int state : {CREATURE_STAND, CREATURE_MOVE, CREATURE_ATTACK, CREATURE_SKILL, CREATURE_DEAD,
                      CREATURE_SKILL_ACTION, CREATURE_HOLD}) {
        CTestCreature creature(CREATURE_MONSTER);
        // Both values start non-zero so that a reset can be told from a motion that simply goes
        // on.
        creature.m_dwMotionTime = 900;
        creature.m_bMotionEffect = 1;
        creature.SetState(state);
        // Only these three begin their motion again; standing, moving, the skill action and
        // holding keep the time and the effect flag as they are.
        const bool restarts = state == CREATURE_ATTACK || state == CREATURE_SKILL || state == CREATURE_DEAD;
        EXPECT_EQ(creature.m_dwMotionTime, restarts ? 0u : 900u) << state;
        EXPECT_EQ(creature.m_bMotionEffect, restarts ? 0 : 1) << state;
        EXPECT_EQ(creature.GetAnimTime(), restarts ? 0 : 900);
    }
}

TEST_F(BaseCreature, InitSetsUpAndDestructionGivesBack) {
    auto* creature = new CTestCreature(CREATURE_MONSTER);
    ASSERT_EQ(creature->CCreature::Init(m_pWorld, 42, nullptr), 1);
    EXPECT_EQ(creature->GetId(), 0u);  // the derived Init stores the id
    EXPECT_EQ(creature->m_pWorld, m_pWorld);
    EXPECT_EQ(creature->m_pScene, g_pScene);
    ASSERT_NE(creature->m_pRectangle, nullptr);
    ASSERT_NE(creature->m_pMarkEffect, nullptr);
    EXPECT_STREQ(creature->m_pMarkEffect->GetName(), "mob_tageting.fxo");
    EXPECT_EQ(m_pWorld->CountEffects("mob_tageting.fxo"), 1);
    EXPECT_EQ(creature->m_bTargetMark, 0);
    Rectangle* rectangle = creature->m_pRectangle;
    EXPECT_EQ(rectangle->GetRefCount(), 1);
    // The extra reference raises the count from 1 to 2 and keeps the rectangle readable after the
    // creature is gone. The creature's destruction must then bring it back to 1.
    _ComponentReference(rectangle);
    creature->Release();
    EXPECT_EQ(rectangle->GetRefCount(), 1);
    rectangle->Release();
    // Destruction must also take the mark effect out of the world, or it would stay there without
    // its creature.
    EXPECT_EQ(m_pWorld->CountEffects("mob_tageting.fxo"), 0);
    EXPECT_EQ(m_dir.ErrLog(), "");
}

TEST_F(BaseCreature, InitLogsWhatIsMissingAndGoesOn) {
    g_pScene->Release();
    g_pScene = nullptr;
    // A factory that returns null makes a request for a Rectangle fail without touching the real
    // package.
    IComponent* (*none)() = [] { return static_cast<IComponent*>(nullptr); };
    const ComponentInfo noRectangle[] = {{"Rectangle", none}, {nullptr, nullptr}};
    AddComponent(noRectangle);
    CTestCreature creature(CREATURE_MONSTER);
    // Init goes on after each missing part and still returns 1, so callers must be ready for null
    // members afterwards. Each gap is logged once.
    EXPECT_EQ(creature.CCreature::Init(nullptr, 1, nullptr), 1);
    RemoveComponent(noRectangle);
    EXPECT_EQ(creature.m_pRectangle, nullptr);
    EXPECT_EQ(creature.m_pMarkEffect, nullptr);
    EXPECT_EQ(m_dir.CountAssert("m_pScene"), 1);
    EXPECT_EQ(m_dir.CountAssert("m_pRectangle"), 1);
    EXPECT_EQ(m_dir.CountAssert("m_pWorld"), 1);
}

TEST_F(BaseCreature, HitPointsKeepTheMaximumUnlessAPositiveOneComes) {
    struct Case {
        int hp, maxHp, wantHp, wantMax;
    } cases[] = {{50, 0, 50, 120}, {50, -1, 50, 120}, {30, 80, 30, 80}, {-5, 0, -5, 120}};
    for (const Case& c : cases) {
        CTestCreature creature(CREATURE_MONSTER);
        // Every case starts from 100 of 120. A maximum of 0 or -1 leaves the 120, 80 replaces it,
        // and hit points are stored as given, even -5.
        creature.SetHP(100, 120);
        creature.SetHP(c.hp, c.maxHp);
        int hp = 0, maxHp = 0;
        creature.GetHP(&hp, &maxHp);
        EXPECT_EQ(hp, c.wantHp);
        EXPECT_EQ(maxHp, c.wantMax);
    }
}

TEST_F(BaseCreature, MovingAndPlacing) {
    CTestCreature creature(CREATURE_MONSTER);
    const Vector3 start(3.0f, 4.0f, 1.0f), goal(10.0f, 12.0f, 2.0f);
    creature.SetPosition(&start);
    EXPECT_EQ(creature.GetPosition(), start);
    // Placing also moves the destination, so no older goal is left to walk to.
    EXPECT_EQ(creature.GetDestination(), start);
    creature.MoveTo(&goal);
    EXPECT_EQ(creature.GetPosition(), start);
    // MoveTo sets only the goal and the walking state; it does not move the creature itself.
    EXPECT_EQ(creature.GetDestination(), goal);
    ASSERT_EQ(creature.m_vecStates.size(), 1u);  // Walk, through the table
    EXPECT_EQ(creature.m_vecStates[0], 1);
    creature.SetSpeed(25);
    // The speed comes in tenths: 25 becomes 2.5.
    EXPECT_FLOAT_EQ(creature.m_fSpeed, 2.5f);
}

TEST_F(BaseCreature, DirectionFollowsUntilRotated) {
    CTestCreature creature(CREATURE_MONSTER);
    const Vector3 east(1.0f, 0.0f, 5.0f);
    // Scaled to unit length together with its height, (1, 0, 5) would give an x of about 0.2. The
    // expected 1 shows that the height is dropped before any such scaling.
    creature.SetDirection(&east);
    Vector3 d = creature.GetDirection();
    EXPECT_NEAR(d.x, 1.0f, 1e-5f);
    EXPECT_NEAR(d.y, 0.0f, 1e-5f);
    EXPECT_NEAR(d.z, 0.0f, 1e-5f);  // the height is dropped

    creature.Rotate(90);
    d = creature.GetDirection();
    EXPECT_NEAR(d.x, -1.0f, 1e-4f);
    EXPECT_NEAR(d.y, 0.0f, 1e-4f);
    const Vector3 north(0.0f, 1.0f, 0.0f);
    creature.SetDirection(&north);
    EXPECT_EQ(creature.GetDirection(), d);  // for the rest of its life
}

TEST_F(BaseCreature, TransparencyColoursAndGuardsTheDrawMode) {
    CTestCreature creature(CREATURE_CHARACTER);
    creature.SetTransparent(1);
    EXPECT_TRUE(creature.IsTransparent());
    // Alpha 0x64 is 100 of 255 and each colour channel 0x32 is 50, so the colour is dark and
    // translucent.
    EXPECT_EQ(creature.m_dwColor, 0x64323232u);
    creature.SetDrawMode(0);
    // A transparent creature ignores the request and keeps draw mode 1; the same call works at
    // once after SetTransparent(0).
    EXPECT_EQ(creature.m_bDrawMode, 1);
    creature.SetTransparent(0);
    EXPECT_EQ(creature.m_dwColor, 0xffffffffu);
    creature.SetDrawMode(0);
    EXPECT_EQ(creature.m_bDrawMode, 0);

    // Shown again after transparency: opaque for the draw mode, colours untouched.
    creature.SetTransparent(1);
    creature.SetVisible(1);
    EXPECT_EQ(creature.m_bTransparent, 0);
    EXPECT_EQ(creature.m_dwColor, 0x64323232u);
    creature.SetDrawMode(1);
    // The mode was left at 0 above, so reaching 1 proves that the guard is off although the colour
    // is still the translucent one.
    EXPECT_EQ(creature.m_bDrawMode, 1);

    creature.SetAlpha(0x80);
    creature.SetColor(0x12, 0x34, 0x56);
    // SetAlpha sets the top byte, and SetColor then fills the lower three in the order of its
    // arguments without touching it.
    EXPECT_EQ(creature.m_dwColor, 0x80123456u);
}

TEST_F(BaseCreature, TheOwnCharacterComingBackTellsTheGui) {
    support::CallLog log;
    RecordingUInterface gui(log);
    g_pGUI = &gui;
    g_dwMyID = 77;
    CTestCreature other(CREATURE_CHARACTER), own(CREATURE_CHARACTER);
    other.m_dwID = 5;
    own.m_dwID = 77;
    other.SetTransparent(0);
    EXPECT_TRUE(log.Lines().empty());
    own.SetTransparent(1);
    own.SetTransparent(0);
    // Only the creature whose id equals g_dwMyID reports, and only when it turns opaque; turning
    // transparent is silent.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"SetPlayerAlive(1)"});
    g_pGUI = nullptr;
    g_dwMyID = 0;
}

TEST_F(BaseCreature, DestructionClearsTheTargetBarOnlyForThePlayersMark) {
    support::CallLog log;
    RecordingUInterface gui(log);
    g_pGUI = &gui;
    {
        // The inner scope runs the destructors while the GUI is still registered; otherwise a
        // wrong call could not be seen.
        CTestCreature byOther(CREATURE_MONSTER), unmarked(CREATURE_MONSTER);
        byOther.SetTargetMark(0, 1);
        EXPECT_EQ(byOther.m_dwMarkColor, 0xffffff00u);
    }
    EXPECT_TRUE(log.Starting("SetTargetInfo(").empty());
    {
        CTestCreature byPlayer(CREATURE_MONSTER);
        // The first argument says whether the mark is the player's: 1 gives red, 0 gives yellow,
        // and only the red one clears the bar at destruction.
        byPlayer.SetTargetMark(1, 1);
        EXPECT_EQ(byPlayer.m_dwMarkColor, 0xffff0000u);
        EXPECT_EQ(byPlayer.m_bTargetMark, 1);
    }
    // Id 0, the maximum 100, 0 HP and no name.
    EXPECT_EQ(log.Starting("SetTargetInfo("), std::vector<std::string>{"SetTargetInfo(0,100,0,null)"});
    g_pGUI = nullptr;
}

TEST_F(BaseCreature, WeaponClassComesFromTheItemKind) {
    AddComponent(g_aTestItemInfoMgr);
    const int classes[10] = {0, 0, 1, 1, 3, 3, 2, 2, -1, -1};  // -1: unchanged
    for (WORD kind = 0; kind < 10; ++kind) {
        CTestCreature creature(CREATURE_CHARACTER);
        creature.m_pWorld = m_pWorld;
        // The class starts at 2 so that kinds 8 and 9 can show that they leave it alone.
        creature.m_nWeaponClass = 2;
        creature.SetWeapon(kind);
        EXPECT_EQ(creature.GetWeaponClass(), classes[kind] < 0 ? 2 : classes[kind]) << kind;
    }
    CTestCreature creature(CREATURE_CHARACTER);
    creature.m_pWorld = m_pWorld;
    creature.SetWeapon(500);
    // This lookup fails and is logged. A count of exactly 1 also shows that none of the kinds 0 to
    // 9 above logged the same message.
    EXPECT_EQ(m_dir.CountAssert("!\"\xbe\xc6\xc0\xcc\xc5\xdb \xb5\xa5\xc0\xcc\xc5\xcd \xbd\xc7\xc6\xd0\""), 1);
    creature.m_pWorld = nullptr;
    creature.SetWeapon(1);
    EXPECT_EQ(m_dir.CountAssert("m_pWorld"), 1);
    RemoveComponent(g_aTestItemInfoMgr);
}

TEST_F(BaseCreature, WeaponKindsWithoutACatalogueAreLogged) {
    IComponent* (*none)() = [] { return static_cast<IComponent*>(nullptr); };
    const ComponentInfo noCatalogue[] = {{"ItemInfoMgr", none}, {nullptr, nullptr}};
    AddComponent(noCatalogue);
    CTestCreature creature(CREATURE_CHARACTER);
    creature.m_pWorld = m_pWorld;
    creature.SetWeapon(1);
    RemoveComponent(noCatalogue);
    EXPECT_EQ(m_dir.CountAssert("!\"\xbe\xc6\xc0\xcc\xc5\xdb \xb8\xde\xb4\xcf\xc1\xae \xbd\xc7\xc6\xd0\""), 1);
    EXPECT_EQ(creature.GetWeaponClass(), 0);
}

// The mount's model and emitter (the stage has no mount models and the sound package is not loaded).
class MountModel : public StubModel {
public:
    MountModel() { _ComponentReference(this); }
    BOOL Load(const char*, const char*) override { return 1; }
};
class MountSound : public StubSoundObject3D {
public:
    MountSound() { _ComponentReference(this); }
};
IComponent* MakeMountModel() { return new MountModel; }
IComponent* MakeMountSound() { return new MountSound; }

TEST_F(BaseCreature, MountingStandsTheRiderOnItsCell) {
    const ComponentInfo mountParts[] = {{"Model", MakeMountModel}, {"SoundObject3D", MakeMountSound}, {nullptr, nullptr}};
    AddComponent(mountParts);
    g_pVehicleState = new CVehicleState;  // every set without motions
    CTestCreature creature(CREATURE_CHARACTER);
    creature.m_pWorld = m_pWorld;
    const Vector3 position(10.7f, 3.2f, 0.0f);
    creature.SetPosition(&position);
    // Walking first, so that the state 0 below can only come from mounting.
    creature.SetState(1);
    InfoVehicle info;
    info.wType = 2;
    creature.Mount(&info);
    ASSERT_TRUE(creature.IsMounted());
    ASSERT_NE(creature.m_pVehicle, nullptr);
    // Mount writes the cell back into info by cutting the fractions: 10.7 to 10 and 3.2 to 3. The
    // vehicle then stands at the cell's centre, 10 + 0.5 and 3 + 0.5.
    EXPECT_EQ(info.x, 10);
    EXPECT_EQ(info.y, 3);
    EXPECT_EQ(creature.m_pVehicle->m_vPosition, Vector3(10.5f, 3.5f, 0.0f));
    EXPECT_EQ(creature.GetState(), 0);
    EXPECT_EQ(creature.GetSpeedFactor(), 3.0f);

    // Mounted, only the physical weapon classes may attack.
    for (int weaponClass : {0, 1, 2, 3}) {
        creature.m_nWeaponClass = weaponClass;
        EXPECT_EQ(creature.CanAttack(), weaponClass < 2) << weaponClass;
    }
    creature.Dismount();
    EXPECT_FALSE(creature.IsMounted());
    EXPECT_EQ(creature.m_pVehicle, nullptr);
    // The weapon class is still 3 from the loop, which ruled out attacks while mounted; on foot it
    // no longer counts.
    EXPECT_TRUE(creature.CanAttack());
    EXPECT_EQ(m_dir.ErrLog(), "");
    delete g_pVehicleState;
    g_pVehicleState = nullptr;
    RemoveComponent(mountParts);
}

TEST_F(BaseCreature, AFailedMountLeavesTheRiderOnFoot) {
    const std::string failed = "!\"pVehicle \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0\"";
    // The count is taken before the creature exists and compared after it is destroyed, so
    // anything a failed mount leaves allocated shows up.
    const size_t blocks = GlobalMemory.GetLiveBlocks();
    {
        CTestCreature creature(CREATURE_CHARACTER);  // no World: the mount cannot stand anywhere
        creature.SetState(1);
        // A fresh InfoVehicle has type 0, which is logged by itself besides the failed mount.
        InfoVehicle info;
        creature.Mount(&info);
        EXPECT_FALSE(creature.IsMounted());
        EXPECT_EQ(creature.m_pVehicle, nullptr);
        EXPECT_EQ(creature.GetState(), 1);  // no Stand
        EXPECT_EQ(m_dir.CountAssert("infoVehicle.wType"), 1);
        EXPECT_EQ(m_dir.CountAssert(failed), 1);

        creature.m_pWorld = m_pWorld;
        info.wType = 1;
        // The next allocation fails, and -1 switches that off again right after the call; left on,
        // it would hit unrelated allocations.
        GlobalMemory.SetFailAfter(0);
        creature.Mount(&info);
        GlobalMemory.SetFailAfter(-1);
        EXPECT_FALSE(creature.IsMounted());
        EXPECT_EQ(m_dir.CountAssert("pVehicle"), 1);
        EXPECT_EQ(m_dir.CountAssert(failed), 2);
    }
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), blocks);
}

TEST_F(BaseCreature, MagicMapsKeepTheFirstAndEndWhatTheyHold) {
    support::CallLog log;
    // The prefixes tell the recorders apart in the shared log, and GetId supplies the key of the
    // map, so first and duplicate collide on 7.
    RecordingMagic first(log, "first."), duplicate(log, "duplicate."), effect(log, "effect."), spare(log, "spare.");
    first.Returns("GetId", 7);
    duplicate.Returns("GetId", 7);
    effect.Returns("GetId", 9);
    spare.Returns("GetId", 11);
    auto* creature = new CTestCreature(CREATURE_MONSTER);
    creature->AddMagic(&first);
    creature->AddMagic(&duplicate);
    EXPECT_EQ(creature->m_mapMagic.at(7), &first);
    EXPECT_EQ(m_dir.CountAssert("!\"\xc0\xcc\xb9\xcc \xb5\xee\xb7\xcf\xb5\xc7\xbe\xee \xc0\xd6\xb4\xc2 \xb8\xb6\xb9\xfd\xc0\xbb "
                                "\xc3\xdf\xb0\xa1\xc7\xcf\xb7\xc1 \xc7\xd5\xb4\xcf\xb4\xd9.\""),
              1);

    // Cleared by hand so that the 1 below can only come from EndMagic(99), which logs the unknown
    // id as well.
    creature->m_bMagicReady = 0;
    creature->EndMagic(99);
    EXPECT_EQ(creature->m_bMagicReady, 1);  // also for an id it does not hold
    EXPECT_EQ(m_dir.CountAssert("!\"\xb5\xee\xb7\xcf\xb5\xc7\xbe\xee \xc0\xd6\xc1\xf6\xbe\xca\xc0\xba \xb8\xb6\xb9\xfd\xc0\xbb "
                                "\xb3\xa1\xb3\xbb\xb7\xc1 \xc7\xd5\xb4\xcf\xb4\xd9.\""),
              1);
    creature->EndMagic(7);
    EXPECT_EQ(log.Count("first.End()"), 1);
    EXPECT_TRUE(creature->m_mapMagic.empty());

    creature->AddMagicEffect(&effect);
    creature->AddMagicEffect(&effect);
    EXPECT_EQ(m_dir.CountAssert("!\"\xc0\xcc\xb9\xcc \xc0\xd6\xb4\xc2 \xb8\xb6\xb9\xfd\xc0\xd4\xb4\xcf\xb4\xd9.\""), 1);
    creature->RemoveMagicEffect(9);
    EXPECT_EQ(log.Count("effect.Remove()"), 1);
    // The second removal finds nothing: it is logged and must not reach the effect again, or the
    // final count of 2 would be 3.
    creature->RemoveMagicEffect(9);
    EXPECT_EQ(m_dir.CountAssert("!\"\xb5\xee\xb7\xcf\xb5\xc7\xbe\xee \xc0\xd6\xc1\xf6 \xbe\xca\xb4\xc2 \xb8\xb6\xb9\xfd\xc0\xd4\xb4\xcf\xb4\xd9.\""), 1);

    // What it still holds at its end is ended and removed.
    creature->AddMagic(&spare);
    creature->AddMagicEffect(&effect);
    creature->Release();
    EXPECT_EQ(log.Count("spare.End()"), 1);
    EXPECT_EQ(log.Count("effect.Remove()"), 2);
    // duplicate never entered the map, so the creature has no business ending it. The 1 is the End
    // of first, from EndMagic(7).
    EXPECT_EQ(log.Count("first.End()") + log.Count("duplicate.End()"), 1);
}

TEST_F(BaseCreature, GroundFollowingUsesTheCreaturesLayer) {
    m_dir.Write("Map/land0001.map", "VDMAP 1\nsize 2 2\nheights\n0 0 0\n0 2 4\n0 4 8\n");
    ASSERT_EQ(m_pWorld->LoadMap("land0001", 0), 1);
    CTestCreature creature(CREATURE_MONSTER);
    creature.m_pWorld = m_pWorld;
    creature.SetLayer(3);
    const Vector3 position(1.5f, 1.5f, 99.0f);
    creature.SetPosition(&position);
    // The nine heights are 2 * x * y at the cell corners. The point lies in the middle of the cell
    // with corners 2, 4, 4 and 8, and (2 + 4 + 4 + 8) / 4 = 4.5.
    EXPECT_FLOAT_EQ(creature.UpdateGround(), 4.5f);
    EXPECT_EQ(creature.GetPosition().z, 99.0f);  // the caller stores the height
    EXPECT_EQ(creature.GetLayer(), 3);
    // The terrain itself is left on layer 3, so code that needs another layer must set it before
    // asking for a height.
    EXPECT_EQ(m_pWorld->GetTerrain()->GetLayer(), 3);
}

TEST_F(BaseCreature, HidingDropsTheMarkerAndTheCurrentTarget) {
    CTestCreature* monster = MakeMonster(12);
    CTestCreature* other = MakeMonster(13);
    ASSERT_NE(monster, nullptr);
    g_pSelectCreature = new CSelectCreature;
    ASSERT_TRUE(g_pSelectCreature->Init(m_pWorld));
    g_pSelectCreature->SetTarget(monster, 2);
    // The globals are set by hand to match the selection: type 2 and id 12, the id MakeMonster was
    // given.
    g_btTargetType = 2;
    g_dwTargetID = 12;
    monster->m_bTargetMark = 1;

    other->SetVisible(0);  // another creature changes nothing
    EXPECT_EQ(g_pSelectCreature->GetTarget(), monster);
    EXPECT_EQ(g_dwTargetID, 12u);

    // Hiding the selected creature has to clear every place checked here that names it: the
    // selector's pointer, the target type and id, and its own mark.
    monster->SetVisible(0);
    EXPECT_EQ(g_pSelectCreature->GetTarget(), nullptr);
    EXPECT_EQ(g_btTargetType, 0);
    EXPECT_EQ(g_dwTargetID, 0u);
    EXPECT_EQ(monster->m_bTargetMark, 0);
    EXPECT_EQ(monster->m_bTransparent, 1);
    EXPECT_EQ(monster->m_bVisible, 0);
    delete g_pSelectCreature;
    g_pSelectCreature = nullptr;
}

TEST_F(BaseCreature, ModelsAreBorrowedAndANullOneIsLogged) {
    CTestCreature creature(CREATURE_MONSTER);
    Model* model = MakeComponentAs<Model>("Model");
    ASSERT_NE(model, nullptr);
    creature.SetModel(model);
    // The count stays at 1, so the creature holds a bare pointer and the model's owner must keep
    // it alive as long as it is used.
    EXPECT_EQ(model->GetRefCount(), 1);
    creature.SetModel(nullptr);
    EXPECT_EQ(m_dir.CountAssert("pModel"), 1);
    model->Release();
}

}  // namespace
}  // namespace creatures_test
