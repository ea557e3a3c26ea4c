// The player character riding and with its companions: a mount linked to the character's action and
// unlinked again, a new mount replacing the old, a mount that cannot be made, the companion's height,
// the shop and guild titles with their bounds, the guild colour, and pets summoned, named and
// dismissed with the own companion pointer kept only for the own character.
#include <cstring>
#include <list>
#include <memory>
#include <set>
#include <string>

#include "ActionTestSupport.h"
#include "CharacterTestSupport.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/World.h"
#include "creatures/BodyMgr.h"
#include "creatures/Character.h"
#include "creatures/CharacterAction.h"
#include "creatures/Helper.h"
#include "creatures/Pet.h"
#include "creatures/Vehicle.h"
#include "creatures/VehicleAction.h"
#include "support/CreatureDoubles.h"

namespace actions_test {
namespace {

// SetUp copies this id into g_dwMyID before a test makes a character, so Make(OWN_ID) builds the
// own character and a different id, such as OTHER_ID, builds someone else.
constexpr DWORD OWN_ID = 7;
constexpr DWORD OTHER_ID = 9;
constexpr WORD STAFF = 20;

const std::string OVER_LENGTH = "!\"Over Length The ShopTitle\"";
const std::string NO_PET = "!\"Have No the Pet\"";

// The key is folder, slash, file, so the mount of type 1 is refused with "Vehicle/horse_1.mod".
// The set is at file scope because MakeModel takes no argument to hand it in.
std::set<std::string> g_failingFiles;  // "Folder/file" loads that fail
int g_nShadowsLive = 0;

class FailingModel : public LengthModel {
public:
    FailingModel() { Returns("LoadAnimation", 1); }
    BOOL Load(const char* folder, const char* file) override {
        // The base call is made first for its handling of the load; its result is dropped, and the
        // set alone decides between 0 and 1.
        LengthModel::Load(folder, file);
        return g_failingFiles.count(std::string(folder) + "/" + file) ? 0 : 1;
    }
};
IComponent* MakeModel() { return new FailingModel; }
IComponent* MakeShadow() { return new support::CountedShadow(g_nShadowsLive); }

// This Add hides the base's longer one: the second model name becomes null and the number before
// the weapon type 0, so an entry names just what these tests vary.
class Catalogue : public ItemCatalogue {
public:
    void Add(WORD id, WORD position, const char* model, BYTE weaponType = 0) {
        ItemCatalogue::Add(id, position, model, nullptr, 0, weaponType);
    }
};

// The mount a character rides, read through the base creature's member.
struct MountOf : CCharacter {
    // Naming the member through the derived struct passes the access check for a protected member,
    // and the resulting pointer to member still applies to a plain CCharacter. No MountOf object
    // is made or cast to.
    static CVehicle* Of(CCharacter* pCharacter) { return pCharacter->*(&MountOf::m_pVehicle); }
};

// The characters live in the MadeCharacters base, which is destroyed after the world, scene and
// catalogue declared here. TearDown therefore empties m_characters itself while those are still
// alive.
class CharacterMountTest : public ActionFixture, protected MadeCharacters {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        g_failingFiles.clear();
        // Registered from a member of this fixture, so TearDown has to take the list out again
        // before m_kinds is destroyed.
        AddComponent(m_kinds.list);
        UseStandardTables();
        UseMountedMoveRow();
        // The ground lies at 2.5 everywhere, which is why the walking goals below carry 2.5 as
        // their z.
        m_world.Returns("GetHeight", 2.5f);
        m_world.Returns("IsWalkable", 1);
        m_world.Returns<ItemInfoMgr*>("GetItemInfoMgr", &m_items);
        m_world.Returns<TraceEffect*>("GetTraceEffect", &m_trace);
        g_dwMyID = OWN_ID;
        // With the spirit guide off the own character starts without a companion, and a pet seen
        // later comes from SummonPet. TearDown puts the 1 back.
        g_bSpiritGuide = 0;
        g_pScene = &m_scene;
        // The parts a CharacterRecord wears must be in the catalogue before a character is made,
        // because Init refuses a part it cannot look up. One model name serves for the six of
        // them.
        for (WORD id : {LOOK, FACE, UPPER, PART2, PART1, PART0}) m_items.Add(id, 0, "ma_part_001.mod");
        m_items.Add(STAFF, 1, "staff.mod", 11);  // weapon index 15
    }
    // The rider's move row in the mounted block 3 (h22, h23, h24), the tables loaded again.
    void UseMountedMoveRow() {
        // UseStandardTables has already loaded both state tables. They are deleted and their
        // pointers cleared so that LoadTables below builds them again with the rows added here.
        delete g_pCharacterState;
        g_pCharacterState = nullptr;
        delete g_pVehicleState;
        g_pVehicleState = nullptr;
        // The three phases of row 2 take ranges that join without a gap, 0 to 9, 10 to 29 and 30
        // to 39. The last number of each is the key under which its length is stored below.
        m_character.Motion(0, -1, 3, 2, 0, {0, 9, 22});
        m_character.Motion(0, -1, 3, 2, 1, {10, 29, 23});
        m_character.Motion(0, -1, 3, 2, 2, {30, 39, 24});
        g_mapAnimationLength[22] = 200;
        g_mapAnimationLength[23] = 400;
        g_mapAnimationLength[24] = 300;
        LoadTables();
    }
    void TearDown() override {
        // The characters go first: the releases and the checks for leftovers below hold only once
        // nobody uses a model, a shadow or a companion.
        m_characters.clear();
        CPet::ReleaseAnimationMgr();
        // Bound boxes stay loaded while a character lives, so this call has its effect only after
        // the list above is empty.
        ReleaseBoundBoxModels();
        EXPECT_TRUE(gs_mapBodyModel.empty());
        EXPECT_EQ(g_nShadowsLive, 0);
        EXPECT_EQ(g_pHelper, nullptr);
        RemoveComponent(m_kinds.list);
        // The colour test writes this global array; zeroing it keeps its guilds out of the tests
        // that run later.
        for (DWORD& guild : g_adwColorGuild) guild = 0;
        g_dwMyID = 0;
        g_bSpiritGuide = 1;
        g_pScene = nullptr;
        g_pPlayer = nullptr;
        g_hPointerEffect = 0;
        ActionFixture::TearDown();
    }
    // A close weapon of 0 leaves the hands empty. The id also picks the name, "Me" for the own
    // character and "Bo" for others.
    CCharacter* Make(DWORD id, WORD wCloseWeapon = 0) {
        InfoCharacter info = CharacterRecord(id == OWN_ID ? "Me" : "Bo");
        info.wCloseWeapon = wCloseWeapon;
        return MakeFrom(&m_world, id, info);
    }
    // The rider kind is taken from the character itself, so the mount is asked for with the body
    // that will sit on it.
    static void Ride(CCharacter* pCharacter, WORD wType) {
        InfoVehicle info;
        info.wType = wType;
        info.nRiderKind = pCharacter->GetBodyType();
        pCharacter->Mount(&info);
    }

    const CharacterKinds m_kinds{MakeModel, MakeShadow};
    RecordingWorld m_world{support::Calls(), "world."};
    RecordingTraceEffect m_trace{support::Calls(), "trace."};
    support::TextScene m_scene;
    Catalogue m_items;
};

TEST_F(CharacterMountTest, MountingLinksTheActionsRaisesTheCompanionAndDismountingUndoesIt) {
    CCharacter* pOwn = Make(OWN_ID, STAFF);
    pOwn->SummonPet(0, 0);
    CHelper* pPet = pOwn->GetHelper();
    ASSERT_NE(pPet, nullptr);
    EXPECT_FLOAT_EQ(pPet->GetHeight(), 1.2f);
    // Cleared after the set-up steps, so the search for m_pVehicle at the end sees only lines
    // written while mounting, riding and dismounting.
    ClearErrLog();

    Ride(pOwn, 2);
    CVehicle* pVehicle = MountOf::Of(pOwn);
    ASSERT_NE(pVehicle, nullptr);
    EXPECT_TRUE(pOwn->IsMounted());
    CCharacterAction* pAction = pOwn->GetAction();
    ASSERT_EQ(pAction->m_pVehicleAction, pVehicle->GetActionMgr());
    // The mount plays the rider's body kind on the set of the rider's staff, in its block 1 + 2.
    EXPECT_EQ(pVehicle->GetActionMgr()->GetWeaponIndex(), 15);
    EXPECT_EQ(pVehicle->GetActionMgr()->GetKind(), 0);
    EXPECT_EQ(pAction->GetMode(), ACTION_MODE_MOUNTED + 1);
    EXPECT_EQ(pAction->m_wNextState, ACTION_STAND);
    EXPECT_FLOAT_EQ(pPet->GetHeight(), 1.9f);
    EXPECT_FLOAT_EQ(pOwn->GetSpeedFactor(), 3.0f);
    // The rider's rows and phases reach the mount.
    pAction->Attack();
    // The two rows are compared with each other and not with a number: what counts is that the
    // rider's attack was passed on to the mount.
    EXPECT_EQ(pVehicle->GetActionMgr()->GetRow(), pAction->GetRow());

    pOwn->Dismount();
    EXPECT_FALSE(pOwn->IsMounted());
    EXPECT_EQ(MountOf::Of(pOwn), nullptr);
    // The link must go together with the mount. Were it kept, the Stop and Update below would
    // reach an action whose mount is gone.
    EXPECT_EQ(pAction->m_pVehicleAction, nullptr);
    EXPECT_EQ(pAction->GetMode(), ACTION_MODE_PEACE);
    EXPECT_FLOAT_EQ(pPet->GetHeight(), 1.2f);
    pAction->Stop();  // no mount action is reached any more
    pOwn->Update(16);
    // Other log lines are allowed here; one that names m_pVehicle would mean that a step still
    // looked for the mount.
    for (const std::string& text : LogTexts()) EXPECT_EQ(text.find("m_pVehicle"), std::string::npos) << text;
}

// Each update hands the rider's motion time, at the rider's speed, to the mount's action as its clock.
TEST_F(CharacterMountTest, TheRidersClockReachesTheMountEveryUpdate) {
    CCharacter* pOwn = Make(OWN_ID);
    Ride(pOwn, 1);
    CVehicle* pVehicle = MountOf::Of(pOwn);
    ASSERT_NE(pVehicle, nullptr);
    CVehicleAction* pMountAction = pVehicle->GetActionMgr();
    ASSERT_NE(pMountAction, nullptr);
    CCharacterAction* pAction = pOwn->GetAction();
    // The goal is 20 units from the start at 10.5, so the walk is still under way through the 200
    // ms of updates below.
    const Vector3 goal(30.5f, 20.5f, 2.5f);
    pOwn->WalkTo(&goal);
    std::set<DWORD> clocks;
    for (DWORD elapsed : {20u, 30u, 40u, 50u, 60u}) {
        SCOPED_TRACE(elapsed);
        pOwn->Update(elapsed);
        // The product is formed in float and then cut, not rounded: a motion time of 33 at speed
        // 1.5 gives 49.5 and so a clock of 49.
        EXPECT_EQ(pMountAction->m_dwClock,
                  static_cast<DWORD>(static_cast<float>(pAction->GetMotionTime()) * pAction->GetSpeed()));
        clocks.insert(pMountAction->m_dwClock);
    }
    // Four different values out of five updates show that the clock runs. Without this, a motion
    // time stuck at one value would satisfy the comparison in the loop.
    EXPECT_GE(clocks.size(), 4u);
}

TEST_F(CharacterMountTest, ARiderWalksOnTheMountedMotionsAndTheMountFollowsItsRows) {
    CCharacter* pOwn = Make(OWN_ID);
    Ride(pOwn, 1);
    const Vector3 goal(20.5f, 20.5f, 2.5f);
    pOwn->WalkTo(&goal);
    for (int i = 0; i < 10; ++i) pOwn->Update(100);
    // A lower bound is enough for the middle of the walk, since the first update only turns the
    // order into the move state. The exact place is checked on arrival.
    EXPECT_GT(pOwn->GetPosition().x, 12.0f);
    EXPECT_EQ(pOwn->GetState(), CREATURE_MOVE);
    // Row 2 is the one UseMountedMoveRow filled in block 3, and the mount has to stand on the same
    // row.
    EXPECT_EQ(pOwn->GetAction()->GetRow(), 2);
    EXPECT_EQ(MountOf::Of(pOwn)->GetActionMgr()->GetRow(), 2);
    // Six more seconds cover the 10 units even at the walking pace of 2.5 units a second, which
    // would need 4 seconds.
    for (int i = 0; i < 60; ++i) pOwn->Update(100);
    EXPECT_FLOAT_EQ(pOwn->GetPosition().x, 20.5f);
    EXPECT_EQ(pOwn->GetState(), CREATURE_STAND);
    EXPECT_TRUE(pOwn->IsMounted());
}

TEST_F(CharacterMountTest, ANewMountReplacesTheOldAndTheActionFollowsIt) {
    CCharacter* pOther = Make(OTHER_ID);
    Ride(pOther, 1);
    // There is no Dismount in between: Mount itself has to give up the first mount and point the
    // action at the second.
    Ride(pOther, 3);
    CVehicle* pVehicle = MountOf::Of(pOther);
    ASSERT_NE(pVehicle, nullptr);
    EXPECT_EQ(pVehicle->GetType(), 3u);
    EXPECT_EQ(pOther->GetAction()->m_pVehicleAction, pVehicle->GetActionMgr());
    // Frames after the change drive the new mount only (the old one is gone).
    for (int i = 0; i < 3; ++i) pOther->Update(100);
    pOther->Render();
    // Dismounting on foot is harmless, and the mounted record of Init rides at once.
    pOther->Dismount();
    pOther->Dismount();
    EXPECT_EQ(pOther->GetAction()->GetMode(), ACTION_MODE_PEACE);
    InfoCharacter info = m_records.back();
    info.wVehicle = 1;
    // Init gets the record in m_records and not the local one, because the character lives until
    // TearDown, when the local is gone.
    m_records.push_back(info);
    auto* pRider = static_cast<CCharacter*>(CCharacter::Create());
    // Handed to the list before Init runs, so a failed assertion below still leaves the character
    // to be released in TearDown.
    m_characters.emplace_back(pRider);
    ASSERT_EQ(pRider->Init(&m_world, 11, &m_records.back()), 1);
    ASSERT_NE(MountOf::Of(pRider), nullptr);
    EXPECT_EQ(pRider->GetAction()->m_pVehicleAction, MountOf::Of(pRider)->GetActionMgr());
    EXPECT_EQ(pRider->GetAction()->GetMode(), ACTION_MODE_MOUNTED + 1);
}

TEST_F(CharacterMountTest, AMountThatCannotBeMadeLeavesTheCharacterOnFoot) {
    // The refusal is set before Ride, and the character itself is unaffected because its parts
    // load from another folder.
    g_failingFiles.insert("Vehicle/horse_1.mod");
    CCharacter* pOwn = Make(OWN_ID);
    ClearErrLog();
    Ride(pOwn, 1);
    EXPECT_EQ(MountOf::Of(pOwn), nullptr);
    EXPECT_FALSE(pOwn->IsMounted());
    EXPECT_EQ(pOwn->GetAction()->m_pVehicleAction, nullptr);
    EXPECT_EQ(pOwn->GetAction()->GetMode(), ACTION_MODE_PEACE);
    EXPECT_EQ(CountLog("m_pVehicle"), 1);
    pOwn->Update(16);
}

// Init mounts a record's mount, then links the mount's action to the rider's again: with the rider's
// kind and weapon index, and both steps name a mount that could not be made.
TEST_F(CharacterMountTest, ARiderMadeFromItsRecordLinksItsMountAgainAfterMounting) {
    InfoCharacter info = CharacterRecord("Rider");
    info.wVehicle = 1;
    // The staff gives the mount weapon index 15, a value that tells a link made with the rider's
    // weapon from one made with bare hands.
    info.wCloseWeapon = STAFF;
    CCharacter* pRider = MakeFrom(&m_world, OTHER_ID, info);
    CVehicle* pVehicle = MountOf::Of(pRider);
    ASSERT_NE(pVehicle, nullptr);
    ASSERT_NE(pVehicle->GetActionMgr(), nullptr);
    EXPECT_EQ(pRider->GetAction()->m_pVehicleAction, pVehicle->GetActionMgr());
    EXPECT_EQ(pVehicle->GetActionMgr()->GetWeaponIndex(), 15);
    EXPECT_EQ(pVehicle->GetActionMgr()->GetKind(), 0);

    g_failingFiles.insert("Vehicle/horse_2.mod");
    info.wVehicle = 2;
    ClearErrLog();
    CCharacter* pOnFoot = MakeFrom(&m_world, OWN_ID, info);
    EXPECT_EQ(MountOf::Of(pOnFoot), nullptr);
    EXPECT_EQ(pOnFoot->GetAction()->m_pVehicleAction, nullptr);
    // Two lines, against one when Ride alone fails: Init reports once while mounting and once
    // while linking again.
    EXPECT_EQ(CountLog("m_pVehicle"), 2);
}

TEST_F(CharacterMountTest, TheShopTitleKeepsAtMost31BytesAndNeverHalfACharacter) {
    struct Case {
        std::string title;
        std::string kept;
        bool logged;
    };
    const std::string hangul = "\xc7\xd1";  // 한
    // The limit is counted in bytes. 30 letters and a two-byte character make 32, and cutting at
    // 31 would leave its first half, so 30 are kept; 29 letters and the same character make 31 and
    // fit whole.
    const Case cases[] = {
        {std::string(31, 's'), std::string(31, 's'), false},
        {std::string(40, 's'), std::string(31, 's'), true},
        {std::string(30, 's') + hangul, std::string(30, 's'), true},
        {std::string(29, 's') + hangul, std::string(29, 's') + hangul, false},
        {"", "", false},
    };
    CCharacter* pOther = Make(OTHER_ID);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ClearErrLog();
        pOther->SetShopTitle(c.title.c_str());
        EXPECT_EQ(CountLog(OVER_LENGTH), c.logged ? 1 : 0);
        if (c.kept.empty()) {
            EXPECT_EQ(pOther->GetShopTitle(), nullptr);
            EXPECT_FALSE(pOther->HasShopTitle());
        } else {
            // An assertion and not an expectation, because the next line compares the pointer with
            // a std::string, which must not be done with null.
            ASSERT_NE(pOther->GetShopTitle(), nullptr);
            EXPECT_EQ(pOther->GetShopTitle(), c.kept);
            EXPECT_TRUE(pOther->HasShopTitle());
        }
    }
    pOther->SetShopTitle(nullptr);
    EXPECT_FALSE(pOther->HasShopTitle());
}

TEST_F(CharacterMountTest, TheGuildTitleFollowsTheRankAndIsBounded) {
    struct Case {
        std::string guild;
        BYTE rank;
        std::string title;
    };
    // The rank's word follows the guild name after a space, then the whole is cut to 31 bytes: 28
    // letters and " Master" make 35, which leaves " Ma". A guild of one space counts as no name
    // for rank 1, yet rank 3 keeps it, hence two spaces before Master.
    const Case cases[] = {
        {"Wolves", 2, "Wolves Vice master"},
        {"Wolves", 3, "Wolves Master"},
        {"Wolves", 1, "Wolves"},
        {"Wolves", 0, "Wolves"},
        {" ", 1, ""},
        {" ", 3, "  Master"},
        {std::string(28, 'g'), 3, std::string(28, 'g') + " Ma"},
        {std::string(40, 'g'), 1, std::string(31, 'g')},
    };
    CCharacter* pOther = Make(OTHER_ID);
    // Each case gets its own id, from 51 upward, so a GetGuildID left over from the case before
    // would show.
    DWORD id = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guild + " " + std::to_string(c.rank));
        pOther->SetGuild(c.guild.c_str(), ++id, c.rank, 0);
        EXPECT_EQ(pOther->GetGuildTitle(), c.title);
        EXPECT_EQ(pOther->GetGuildID(), id);
    }
}

TEST_F(CharacterMountTest, TheLastOfTheSixColourGuildsSetsTheGuildTitlesColour) {
    struct Case {
        DWORD guilds[6];
        DWORD colour;
    };
    // Only the sixth entry decides for guild 55: 0 gives the default, 55 itself one colour and
    // another guild a second one. The first five entries may hold 55 without any effect, as the
    // last case shows.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0xff00ffff},
        {{0, 0, 0, 0, 0, 55}, 0xffc00000},
        {{55, 0, 0, 0, 0, 56}, 0xff0000c0},
        {{55, 55, 55, 55, 55, 0}, 0xff00ffff},
    };
    CCharacter* pOther = Make(OTHER_ID);
    EXPECT_EQ(pOther->GetGuildColor(), 0xff00ffffu);
    for (const Case& c : cases) {
        // The array is filled before SetGuild, which works the colour out from it;
        // UpdateGuildColor afterwards must reach the same answer without a new guild.
        std::copy(std::begin(c.guilds), std::end(c.guilds), g_adwColorGuild);
        pOther->SetGuild("Wolves", 55, 1, 0);
        EXPECT_EQ(pOther->GetGuildColor(), c.colour) << c.guilds[0] << " .. " << c.guilds[5];
        pOther->UpdateGuildColor();
        EXPECT_EQ(pOther->GetGuildColor(), c.colour);
    }
}

TEST_F(CharacterMountTest, PetsAreSummonedReplacedAndDismissedAndOnlyTheOwnOneIsTheOwnCompanion) {
    CCharacter* pOwn = Make(OWN_ID);
    CCharacter* pOther = Make(OTHER_ID);
    // Type 3 shows up twice, as the id 10003, which is 10000 plus the type, and as 003 in the
    // model's file name.
    pOwn->SummonPet(3, 0);
    ASSERT_NE(pOwn->GetHelper(), nullptr);
    EXPECT_EQ(pOwn->GetHelper()->GetKind(), HELPER_PET);
    EXPECT_EQ(pOwn->GetHelper()->GetId(), 10003);
    EXPECT_EQ(g_pHelper, pOwn->GetHelper());
    EXPECT_TRUE(m_log.Has("model.Load(Pet,pet_003.mod)"));

    // Another player's pets come and go without touching the own companion.
    pOther->SummonPet(1, 0);
    ASSERT_NE(pOther->GetHelper(), nullptr);
    EXPECT_EQ(g_pHelper, pOwn->GetHelper());
    pOther->DismissPet();
    EXPECT_EQ(pOther->GetHelper(), nullptr);
    EXPECT_EQ(g_pHelper, pOwn->GetHelper());
    pOther->SummonPet(2, 0);
    // Here the character leaves with its pet still out, so its end has to release that pet without
    // clearing the own pointer.
    Remove(pOther);
    EXPECT_EQ(g_pHelper, pOwn->GetHelper());

    // Type 100 and above only takes the companion away.
    pOwn->SummonPet(100, 0);
    EXPECT_EQ(pOwn->GetHelper(), nullptr);
    EXPECT_EQ(g_pHelper, nullptr);
    pOwn->SummonPet(0, 0);
    pOwn->SummonPet(4, 0);  // replaces the first
    ASSERT_NE(pOwn->GetHelper(), nullptr);
    EXPECT_EQ(pOwn->GetHelper()->GetId(), 10004);
    EXPECT_EQ(g_pHelper, pOwn->GetHelper());
    pOwn->DismissPet();
    EXPECT_EQ(pOwn->GetHelper(), nullptr);
    EXPECT_EQ(g_pHelper, nullptr);
    // With no pet left the call has nothing to do and must simply return.
    pOwn->DismissPet();
}

TEST_F(CharacterMountTest, OnlyAPetIsNamed) {
    ASSERT_TRUE(m_folder.Write("May/Talk.txt", "[LEVEL] 0\n[STOP]\n\"here\"\n[/STOP]\n[/LEVEL]\n"));
    // Overrides the 0 of SetUp and must come before Make, since the own character receives its
    // spirit guide while it is being made.
    g_bSpiritGuide = 1;
    CCharacter* pOwn = Make(OWN_ID);
    ASSERT_NE(pOwn->GetHelper(), nullptr);
    ASSERT_EQ(pOwn->GetHelper()->GetKind(), HELPER_SPIRIT);
    ClearErrLog();
    pOwn->SetPetName("Rex", 0);  // the spirit guide keeps what it is
    // A spirit guide is passed over without a word in the log, unlike a character with no
    // companion at all, which is logged at the end of this test.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{});
    Ride(pOwn, 1);
    EXPECT_FLOAT_EQ(pOwn->GetHelper()->GetHeight(), 1.9f);  // every companion rides higher

    pOwn->SummonPet(0, 0);
    pOwn->SetPetName("Rex", 0);
    // The cast holds because SummonPet has just put a CPet in the spirit guide's place.
    EXPECT_STREQ(static_cast<CPet*>(pOwn->GetHelper())->GetName(), "Rex");
    pOwn->SetPetName(nullptr, 0);
    // A null name is ignored and the pet keeps the one it had.
    EXPECT_STREQ(static_cast<CPet*>(pOwn->GetHelper())->GetName(), "Rex");

    CCharacter* pOther = Make(OTHER_ID);
    ClearErrLog();
    pOther->SetPetName("Rex", 0);
    EXPECT_EQ(CountLog(NO_PET), 1);
}

}  // namespace
}  // namespace actions_test
