// The player character built from its record: the six body parts and the equipment shared through the
// body-model cache, the face digit, the weapon on its slot, the shadows and the light, equipment changes,
// failures that leave a half-built character, and what its end clears.
#include <array>
#include <bit>
#include <cstring>
#include <list>
#include <memory>
#include <set>

#include "ActionTestSupport.h"
#include "CharacterTestSupport.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/World.h"
#include "frame/WinMain.h"
#include "creatures/BodyMgr.h"
#include "creatures/Character.h"
#include "creatures/CharacterAction.h"
#include "support/CreatureDoubles.h"

namespace actions_test {
namespace {

// 등록되지 않았다 / 없는 근거리 무기 / 모델 로드실패
constexpr char NOT_REGISTERED[] = "\xb5\xee\xb7\xcf\xb5\xc7\xc1\xf6 \xbe\xca\xbe\xd2\xb4\xd9";
constexpr char NO_CLOSE_WEAPON[] = "\xbe\xf8\xb4\xc2 \xb1\xd9\xb0\xc5\xb8\xae \xb9\xab\xb1\xe2";
constexpr char EQUIP_LOAD_FAILED[] = "\xb8\xf0\xb5\xa8 \xb7\xce\xb5\xe5\xbd\xc7\xc6\xd0";
// ma_p1.mod - 캐릭터 모델 로딩 실패
constexpr char BODY_LOAD_FAILED[] = "ma_p1.mod - \xc4\xb3\xb8\xaf\xc5\xcd \xb8\xf0\xb5\xa8 \xb7\xce\xb5\xf9 \xbd\xc7\xc6\xd0";

// What the model and shadow doubles report back. It is global because the factory functions take
// no arguments, and SetUp overwrites it as a whole for each test.
struct Made {
    support::ModelCount models;
    int shadowsLive = 0;
    Matrix4 lastWorld;  // the last world matrix a model was given
};
Made g_made;

class CharacterModel : public support::CountedModel<LengthModel> {
public:
    // The model keeps counting in g_made.models. SetUp assigns a fresh Made to the same object and
    // does not replace it, so the place counted in stays valid.
    CharacterModel() : CountedModel(g_made.models) {}
    void SetWorldMatrix(const Matrix4& world) override {
        LengthModel::SetWorldMatrix(world);
        g_made.lastWorld = world;
    }
};
IComponent* MakeModel() { return new CharacterModel; }
IComponent* MakeShadow() { return new support::CountedShadow(g_made.shadowsLive); }

// An item catalogue of records the test writes.
class Catalogue : public ItemCatalogue {
public:
    void Remove(WORD id) { m_items.erase(id); }
};

// A World that may block cells and hand out a path from GlobalMemory, as the real one does.
class PathWorld : public RecordingWorld {
public:
    PathWorld() : RecordingWorld(support::Calls(), "world.") {}
    // The base is asked first in both cases, which lets it see the call. Its scripted answer
    // counts until Block is first used; from then on a cell is walkable unless it was blocked.
    BOOL IsWalkable(int x, int y, int layer) override {
        const BOOL scripted = RecordingWorld::IsWalkable(x, y, layer);
        return m_bCells ? !m_blocked.count({x, y}) : scripted;
    }
    // With no path set the answer is 0 and no buffer is handed out. Otherwise the points are
    // copied into GlobalMemory, so the caller has to give the buffer back there and the test's own
    // vector stays untouched.
    int FindPath(const Vector3& from, const Vector3& goal, Vector3** points, int mounted) override {
        RecordingWorld::FindPath(from, goal, points, mounted);
        if (m_path.empty()) return 0;
        *points = static_cast<Vector3*>(GlobalMemory.Alloc(m_path.size() * sizeof(Vector3)));
        std::copy(m_path.begin(), m_path.end(), *points);
        return static_cast<int>(m_path.size());
    }
    // Blocking one cell opens the rest: a test that calls this need not script IsWalkable as well.
    void Block(int x, int y) {
        m_bCells = true;
        m_blocked.insert({x, y});
    }
    std::vector<Vector3> m_path;

private:
    bool m_bCells = false;
    std::set<std::pair<int, int>> m_blocked;
};

using support::TextScene;

constexpr WORD SWORD = 20, BOW = 21, HELMET = 22, SHIELD = 23, ARMOUR = 24, AXE = 25;

// The world, light and catalogue are members here while the characters sit in a base class that is
// destroyed later, so TearDown releases the characters by hand before these go.
class CharacterTest : public ActionFixture, protected MadeCharacters {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        // Reset before a model or shadow exists, since a reset later on would lose the live counts
        // that TearDown checks.
        g_made = Made{};
        AddComponent(m_kinds.list);
        UseStandardTables();
        // Walkability is not scripted here. The tests that walk set it or block cells themselves,
        // because it is what several of them vary.
        m_world.Returns("GetHeight", 2.5f);
        m_world.Returns<ItemInfoMgr*>("GetItemInfoMgr", &m_items);
        m_world.Returns<TraceEffect*>("GetTraceEffect", &m_trace);
        m_world.Returns<Light*>("CreateLight", &m_light);
        g_dwMyID = 7;
        g_bSpiritGuide = 0;
        SetUpItems();
    }
    // Kept apart from SetUp because the test of bad records overwrites entries and calls this
    // again to restore them.
    void SetUpItems() {
        m_items.Add(LOOK, 0, "ma_look_1.mod");
        m_items.Add(FACE, 0, "ma_face03_1.mod", "fe_face05_1.mod");
        // The X stands where the face digit goes. The male face name holds 03 and the female 05,
        // so the upper part loads as ma_up3_001.mod or fe_up5_001.mod.
        m_items.Add(UPPER, 3, "ma_upX_001.mod", "fe_upX_001.mod", 1);
        m_items.Add(PART2, 4, "ma_p2.mod");
        m_items.Add(PART1, 7, "ma_p1.mod");
        m_items.Add(PART0, 8, "ma_p0.mod");
        // The defaults for positions 3, 4, 7 and 8. They are worn when the record holds 0 for the
        // part and when the part is taken off.
        m_items.Add(10092, 3, "ma_def_up.mod");
        m_items.Add(10093, 4, "ma_def_p2.mod");
        m_items.Add(10091, 7, "ma_def_p1.mod");
        m_items.Add(10094, 8, "ma_def_p0.mod");
        // The last number is the weapon type, from which the character's action picks its weapon
        // index: type 4 gives index 6.
        m_items.Add(SWORD, 1, "Sword_A.mod", nullptr, 0, 4);
        m_items.Add(AXE, 1, "axe.mod", nullptr, 0, 37);
        m_items.Add(BOW, 2, "bow.mod", nullptr, 0, 9);
        m_items.Add(HELMET, 5, "helmet.mod");
        m_items.Add(SHIELD, 9, "shield.mod");
        m_items.Add(ARMOUR, 3, "ma_armour.mod");
    }
    void TearDown() override {
        // Releasing the characters comes before everything else, since the counts and shared
        // pointers below return to nothing only when the last holder has gone.
        m_characters.clear();
        ReleaseBoundBoxModels();
        EXPECT_TRUE(gs_mapBodyModel.empty());
        // Counted after ReleaseBoundBoxModels, as the bound box is a live model too and would
        // otherwise remain in the count.
        EXPECT_EQ(g_made.models.live, 0);
        EXPECT_EQ(g_made.shadowsLive, 0);
        EXPECT_EQ(g_pMyShadow, nullptr);
        EXPECT_EQ(g_pCharacterShadow, nullptr);
        RemoveComponent(m_kinds.list);
        g_dwMyID = 0;
        g_bSpiritGuide = 1;
        // The castle war flag and both guild ids change what a character wears and may change, so
        // none of them may reach the next test.
        g_bWarCastle = 0;
        g_dwWarGuild1 = g_dwWarGuild2 = 0;
        g_hPointerEffect = 0;
        g_pScene = nullptr;
        g_pPlayer = nullptr;
        ActionFixture::TearDown();
    }
    static InfoCharacter Record(const char* name = "Arin") { return CharacterRecord(name); }
    // The expected value is the result Init should give: 0 builds a character that stopped
    // halfway, which the caller still receives and has to release.
    CCharacter* Make(DWORD id, InfoCharacter info, BOOL expected = 1) { return MakeFrom(&m_world, id, info, expected); }

    const CharacterKinds m_kinds{MakeModel, MakeShadow};
    PathWorld m_world;
    RecordingTraceEffect m_trace{support::Calls(), "trace."};
    RecordingLight m_light{support::Calls(), "light."};
    Catalogue m_items;
};

TEST_F(CharacterTest, BuiltFromItsRecordWithPartsFaceDigitAndWeapon) {
    InfoCharacter info = Record();
    info.wPart2 = 0;  // gets its default, written into the record
    info.wCloseWeapon = SWORD;
    info.wHelmet = HELMET;
    info.btLayer = 2;
    CCharacter* pCharacter = Make(9, info);
    // The default is read from the stored record, because Make takes info by value and the local
    // copy keeps its 0.
    EXPECT_EQ(m_records.back().wPart2, 10093);
    EXPECT_EQ(pCharacter->GetType(), CREATURE_CHARACTER);
    EXPECT_FALSE(pCharacter->IsPlayer());
    EXPECT_EQ(std::string(pCharacter->GetName()), "Arin");
    EXPECT_EQ(pCharacter->GetFaceDigit(), '3');
    // Listed by part index, which runs the other way from the catalogue's order: 0 to 2 are the
    // numbered parts, 3 the upper body, 4 the face and 5 the look.
    const char* parts[6] = {"ma_p0.mod", "ma_p1.mod", "ma_def_p2.mod", "ma_up3_001.mod", "ma_face03_1.mod",
                            "ma_look_1.mod"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pCharacter->GetPartName(i), parts[i]) << i;
        EXPECT_NE(pCharacter->GetModel(i), nullptr) << i;
        EXPECT_TRUE(m_log.Has(std::string("model.Load(Body,High/") + parts[i] + ")")) << i;
    }
    EXPECT_TRUE(m_log.Has("model.Load(Equip,/Sword_A.mod)"));
    EXPECT_EQ(pCharacter->GetEquipName(0), "Sword_A.mod");
    // Behind the six body parts the model slots go on with 6 for the close weapon, 7 for the
    // ranged one and 8 for the helmet. No bow was given, so 7 stays empty.
    EXPECT_NE(pCharacter->GetModel(6), nullptr);
    EXPECT_EQ(pCharacter->GetModel(7), nullptr);
    EXPECT_NE(pCharacter->GetModel(8), nullptr);
    EXPECT_EQ(pCharacter->GetHands(), 1);
    EXPECT_EQ(pCharacter->GetCloseWeaponType(), 4);
    EXPECT_TRUE(m_log.Has("model.Load(Body,charBound.mod)"));
    EXPECT_NE(pCharacter->GetBoundBox(), nullptr);
    EXPECT_TRUE(m_log.Has("world.SetLayer(2)"));
    EXPECT_TRUE(m_log.Has("trace.Create(\xb0\xcb\xc8\xe7,9)"));
    // Characters other than the own one share this single shadow, and they get no light.
    EXPECT_EQ(pCharacter->GetShadow(), g_pCharacterShadow);
    EXPECT_EQ(pCharacter->GetLight(), nullptr);
    EXPECT_FLOAT_EQ(pCharacter->GetPosition().x, 10.5f);
    EXPECT_FLOAT_EQ(pCharacter->GetPosition().y, 20.5f);
    EXPECT_FLOAT_EQ(pCharacter->GetPosition().z, 2.5f);
    EXPECT_EQ(pCharacter->GetPartModel(3), pCharacter->GetModel(3));
    EXPECT_EQ(pCharacter->GetPartModel(7), nullptr);
    // The catalogue keeps its own spelling of the weapon name.
    EXPECT_STREQ(m_items.GetItemInfo(SWORD)->m_szMaleModel, "Sword_A.mod");
}

TEST_F(CharacterTest, FemaleBodyTakesTheFemaleNamesAndTheOwnCharacterItsLightAndShadow) {
    InfoCharacter info = Record();
    // Kind 1 selects the second model name of an item, and with it the digit of the female face,
    // 5.
    info.btKind = 1;
    CCharacter* pCharacter = Make(7, info);
    EXPECT_TRUE(pCharacter->IsPlayer());
    EXPECT_EQ(pCharacter->GetFaceDigit(), '5');
    EXPECT_EQ(pCharacter->GetPartName(3), "fe_up5_001.mod");
    EXPECT_EQ(pCharacter->GetBodyType(), 1);
    EXPECT_EQ(pCharacter->GetShadow(), g_pMyShadow);
    EXPECT_NE(g_pMyShadow, nullptr);
    EXPECT_EQ(pCharacter->GetLight(), &m_light);
    for (const char* line : {"light.SetPointType()", "light.SetRange(140)", "light.SetAttenuation(0.6)",
                             "light.SetAmbient(4294967295)", "light.SetPosition({10.5,20.5,2.5})"})
        EXPECT_TRUE(m_log.Has(line)) << line;
}

TEST_F(CharacterTest, CharactersShareModelsAndTheLastHolderUnloadsThem) {
    CCharacter* pFirst = Make(9, Record());
    // Measured, not written down as a number, so that the bound box and whatever else the first
    // character loads are included.
    const int modelsAfterFirst = g_made.models.live;
    CCharacter* pSecond = Make(10, Record("Bren"));
    EXPECT_EQ(g_made.models.live, modelsAfterFirst);  // nothing loaded twice
    EXPECT_EQ(pFirst->GetModel(3), pSecond->GetModel(3));
    EXPECT_EQ(pFirst->GetBoundBox(), pSecond->GetBoundBox());
    EXPECT_EQ(pFirst->GetShadow(), pSecond->GetShadow());
    // One entry for each body part. The second character found the same six names in the cache and
    // took a share in them.
    EXPECT_EQ(gs_mapBodyModel.size(), 6u);
    Remove(pFirst);
    // The first holder's end only gives back its share; the entries remain because the second
    // character still uses them.
    EXPECT_EQ(gs_mapBodyModel.size(), 6u);
    EXPECT_NE(g_pCharacterShadow, nullptr);
    // The bound boxes stay while a character lives.
    ReleaseBoundBoxModels();
    EXPECT_EQ(gs_mapBoundBoxModel.size(), 1u);
    Remove(pSecond);
    EXPECT_TRUE(gs_mapBodyModel.empty());
    EXPECT_EQ(g_pCharacterShadow, nullptr);
    ReleaseBoundBoxModels();
    EXPECT_TRUE(gs_mapBoundBoxModel.empty());
}

TEST_F(CharacterTest, BadRecordsFailInitWithTheirLineAndEndCleanly) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture. They change the record
        // and the catalogue they are given and reach the failing files through g_made.
        void (*prepare)(InfoCharacter&, Catalogue&);
        BOOL result;
        const char* line;  // in the error log, null for none to look for
    };
    const Case cases[] = {
        {"unknown look", [](InfoCharacter& i, Catalogue&) { i.wLook = 999; }, 0, NOT_REGISTERED},
        {"unknown sword", [](InfoCharacter& i, Catalogue&) { i.wCloseWeapon = 999; }, 0, NO_CLOSE_WEAPON},
        // A body part that cannot be loaded stays empty; the character goes on without it.
        {"missing part model", [](InfoCharacter&, Catalogue&) { g_made.models.failingFiles.insert("Body/High/ma_p1.mod"); },
         1, BODY_LOAD_FAILED},
        {"missing weapon model",
         [](InfoCharacter& i, Catalogue&) {
             i.wCloseWeapon = SWORD;
             // The double slash is right for this key: equipment loads from the folder Equip with
             // a file name that itself begins with a slash.
             g_made.models.failingFiles.insert("Equip//Sword_A.mod");
         },
         0, EQUIP_LOAD_FAILED},
        {"short names", [](InfoCharacter&, Catalogue& c) { c.Add(FACE, 0, "f.mod"); c.Add(UPPER, 3, "u", "u", 1); },
         1, nullptr},
    };
    for (const Case& c : cases) {
        // A new work folder for each case gives it an error log of its own, so a line found there
        // cannot stem from the case before.
        support::WorkFolder folder("vd-character");
        InfoCharacter info = Record();
        c.prepare(info, m_items);
        CCharacter* pCharacter = Make(9, info, c.result);
        if (c.line) EXPECT_TRUE(folder.ErrLog().find(c.line) != std::string::npos) << c.what;
        // Also done when Init has failed. A half-built character must be able to end, and the
        // empty cache afterwards shows that the parts it had already loaded were given back.
        Remove(pCharacter);
        EXPECT_TRUE(gs_mapBodyModel.empty()) << c.what;
        // The failing file and the short names of a case must not carry over to the next one, so
        // both are put right before the loop goes on.
        g_made.models.failingFiles.clear();
        SetUpItems();
    }
}

TEST_F(CharacterTest, ACharacterThatFailedBeforeItsShadowLeavesTheSharedShadowToTheOthers) {
    CCharacter* pHolder = Make(9, Record());
    ASSERT_EQ(pHolder->GetShadow(), g_pCharacterShadow);
    InfoCharacter broken = Record("Gone");
    broken.wLook = 999;  // not in the catalogue: Init stops before the shadow
    CCharacter* pBroken = Make(10, broken, 0);
    // Without a shadow of its own the broken character has no share to give back; its end must not
    // touch the one pHolder still uses.
    EXPECT_EQ(pBroken->GetShadow(), nullptr);
    Remove(pBroken);
    EXPECT_EQ(pHolder->GetShadow(), g_pCharacterShadow);
    EXPECT_EQ(g_made.shadowsLive, 1);
    // The same for the own character's shadow.
    CCharacter* pOwn = Make(7, Record("Own"));
    ASSERT_NE(g_pMyShadow, nullptr);
    // The broken character has the own id while the real own character is alive, so its end could
    // reach g_pMyShadow if it went by the id alone.
    Remove(Make(7, broken, 0));
    EXPECT_EQ(pOwn->GetShadow(), g_pMyShadow);
    // One shadow for the others and one for the own character.
    EXPECT_EQ(g_made.shadowsLive, 2);
}

TEST_F(CharacterTest, EquipmentChanges) {
    InfoCharacter info = Record();
    info.wCloseWeapon = SWORD;
    CCharacter* pCharacter = Make(9, info);
    // A body part: the old model goes back, the new one is loaded.
    EXPECT_EQ(pCharacter->ChangeEquipment(ARMOUR, 1), 1);
    // The second argument of ChangeEquipment is 1 to put on and 0 to take off.
    EXPECT_EQ(pCharacter->GetPartName(3), "ma_armour.mod");
    // This character was the only holder of the old upper part, so returning it also removes the
    // cache entry.
    EXPECT_EQ(gs_mapBodyModel.count("ma_up3_001.mod"), 0u);
    // Taken off: the default part.
    EXPECT_EQ(pCharacter->ChangeEquipment(ARMOUR, 0), 1);
    EXPECT_EQ(pCharacter->GetPartName(3), "ma_def_up.mod");
    // The weapon off and a bow on.
    EXPECT_EQ(pCharacter->ChangeEquipment(SWORD, 0), 1);
    EXPECT_EQ(pCharacter->GetModel(6), nullptr);
    // The cache uses the name as the catalogue spells it, capital letters included.
    EXPECT_EQ(gs_mapBodyModel.count("Sword_A.mod"), 0u);
    EXPECT_EQ(pCharacter->ChangeEquipment(BOW, 1), 1);
    EXPECT_NE(pCharacter->GetModel(7), nullptr);
    EXPECT_EQ(pCharacter->GetRangeWeaponType(), 9);
    EXPECT_EQ(pCharacter->GetMissile(), "\xb4\xdc\xb1\xc3\xb1\xe2\xba\xbb");
    // An id outside the catalogue is refused with 0.
    EXPECT_EQ(pCharacter->ChangeEquipment(999, 1), 0);
    // During a castle war body parts stay.
    g_bWarCastle = 1;
    // The answer is still 1: a change passed over because of the war counts as handled, and the
    // default part from the take-off stays on.
    EXPECT_EQ(pCharacter->ChangeEquipment(ARMOUR, 1), 1);
    EXPECT_EQ(pCharacter->GetPartName(3), "ma_def_up.mod");
}

TEST_F(CharacterTest, TakingOffTheHeldWeaponBaresTheHandsExceptForType37) {
    InfoCharacter info = Record();
    info.wCloseWeapon = SWORD;  // type 4: weapon index 6
    CCharacter* pSwordsman = Make(9, info);
    ASSERT_EQ(pSwordsman->GetAction()->m_wWeaponIndex, 6);
    EXPECT_EQ(pSwordsman->ChangeEquipment(SWORD, 0), 1);
    // Index 0 is the bare hands.
    EXPECT_EQ(pSwordsman->GetAction()->m_wWeaponIndex, 0);

    info.wCloseWeapon = AXE;  // type 37
    CCharacter* pAxeman = Make(10, info);
    pAxeman->GetAction()->SetWeapon(11);  // a motion the take-off would leave for bare hands
    // Type 11 gives index 15, which is not the 0 of bare hands. If the take-off did reset the
    // index, the check after it would see the change.
    ASSERT_EQ(pAxeman->GetAction()->m_wWeaponIndex, 15);
    EXPECT_EQ(pAxeman->ChangeEquipment(AXE, 0), 1);
    EXPECT_EQ(pAxeman->GetAction()->m_wWeaponIndex, 15);
    // Its model is given back all the same.
    EXPECT_EQ(pAxeman->GetModel(6), nullptr);
    EXPECT_EQ(gs_mapBodyModel.count("axe.mod"), 0u);
}

TEST_F(CharacterTest, SpecialBodyIgnoresEquipmentChanges) {
    InfoCharacter info = Record();
    // Kind 2 is a special body. It takes the female model names, as the upper part below shows,
    // and answers a change of equipment with 1 while leaving everything as it was.
    info.btKind = 2;
    CCharacter* pCharacter = Make(9, info);
    EXPECT_TRUE(pCharacter->IsSpecialBody());
    EXPECT_EQ(pCharacter->ChangeEquipment(ARMOUR, 1), 1);
    EXPECT_EQ(pCharacter->GetPartName(3), "fe_up5_001.mod");
}

TEST_F(CharacterTest, WarGuildMembersWearTheGarmentAndSmallHeads) {
    g_bWarCastle = 1;
    // Belonging to one of the two war guilds is enough, and the first one stays 0 here.
    g_dwWarGuild2 = 44;
    InfoCharacter info = Record();
    info.dwGuildID = 44;
    m_items.Add(LOOK, 0, "ma_look_1.mod");
    CCharacter* pCharacter = Make(9, info);
    EXPECT_EQ(pCharacter->GetPartName(3), "ma_sg_f002_1.mod");
    // The small head is the ordinary file name with -s put in front of its extension, for the look
    // and the face alike.
    EXPECT_EQ(pCharacter->GetPartName(5), "ma_look_1-s.mod");
    EXPECT_EQ(pCharacter->GetPartName(4), "ma_face03_1-s.mod");
    // Part 0 carries no model while the garment is worn.
    EXPECT_EQ(pCharacter->GetModel(0), nullptr);
}

TEST_F(CharacterTest, TheEndClearsEveryPointerAndOnlyTheOwnCharacterItsMarker) {
    CCharacter* pOther = Make(9, Record());
    CCharacter* pOwn = Make(7, Record("Me"));
    g_pPlayer = pOwn;
    g_pPickCharacter = pOther;
    g_btTargetType = 1;
    g_dwTargetID = 9;
    // A made-up handle for the marker effect. It must outlive the end of the other character and
    // be taken out of the world with exactly this number when the own one ends.
    g_hPointerEffect = 55;
    Remove(pOther);
    // The other character was both picked and targeted, under its id 9, and its end clears the two
    // so that no pointer or id to it remains.
    EXPECT_EQ(g_pPickCharacter, nullptr);
    EXPECT_EQ(g_btTargetType, 0);
    EXPECT_EQ(g_dwTargetID, 0u);
    EXPECT_EQ(g_hPointerEffect, 55u);
    EXPECT_TRUE(m_log.Has("trace.Remove(9)"));
    Remove(pOwn);
    EXPECT_EQ(g_pPlayer, nullptr);
    EXPECT_EQ(g_hPointerEffect, 0u);
    EXPECT_TRUE(m_log.Has("world.RemoveEffect(55)"));
}

TEST_F(CharacterTest, AWalkGoesAtItsSpeedAndEndsOnTheGoal) {
    m_world.Returns("IsWalkable", 1);
    CCharacter* pCharacter = Make(7, Record());  // 2.5 units a second
    const Vector3 goal(14.5f, 20.5f, 2.5f);  // on the ground
    EXPECT_EQ(pCharacter->WalkTo(&goal), 1);
    std::vector<float> xs;
    // The goal is 4 units off, which takes 1600 ms or four updates. One more at the start takes up
    // the order, and the sixth leaves time to stand.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pCharacter->Update(400), 1);
        xs.push_back(pCharacter->GetPosition().x);
    }
    // The first update turns the order into the move state; then one unit for every 400 ms.
    EXPECT_NEAR(xs[1] - xs[0], 1.0f, 1e-4f);
    EXPECT_NEAR(xs.back(), 14.5f, 1e-4f);
    // The way runs along x, so y must not move at all.
    EXPECT_FLOAT_EQ(pCharacter->GetPosition().y, 20.5f);
    EXPECT_NEAR(pCharacter->GetDirection().x, 1.0f, 1e-4f);
    EXPECT_EQ(pCharacter->GetState(), CREATURE_STAND);
    EXPECT_FLOAT_EQ(pCharacter->GetPosition().z, 2.5f);
}

// Walkers updated one after another fetch ahead for each other; what they do stays what a walker
// alone does, step for step and bit for bit, also when one of them goes or comes between frames.
TEST_F(CharacterTest, WalkersInACrowdGoAsAWalkerAloneAndOneGoingOrComingLeavesTheOthersSound) {
    m_world.Returns("IsWalkable", 1);
    struct Walked {
        Vector3 position;
        Quaternion rotation;
        int state;
        int motionTime;
    };
    // Compares the values as 32-bit words. An ordinary float comparison would treat 0 and -0 as
    // equal, and a tolerance would hide a rounding difference between the two ways of updating.
    const auto Bits = [](const auto& value) { return std::bit_cast<std::array<uint32_t, sizeof value / 4>>(value); };
    const auto walked = [](CCharacter* c) {
        return Walked{c->GetPosition(), c->GetRotation(), c->GetState(), c->GetAnimTime()};
    };
    const Vector3 goal(14.5f, 20.5f, 2.5f);
    // Short and long steps are mixed on purpose. Together they make 2369 ms, more than the 1600 ms
    // the 4 units need, so the list covers the start, the walk and the standing after arrival.
    const DWORD steps[] = {16, 33, 33, 7, 50, 33, 100, 33, 33, 250, 33, 16, 400, 33, 33, 400, 400, 400, 33, 33};  // to the goal
    std::vector<Walked> alone;
    {
        CCharacter* pAlone = Make(1, Record());
        pAlone->WalkTo(&goal);
        for (const DWORD step : steps) {
            pAlone->Update(step);
            alone.push_back(walked(pAlone));
        }
        // The lone walker is gone before the crowd is made, so its run had no neighbour and the
        // crowd has no extra one.
        Remove(pAlone);
    }
    // These two guard the reference itself: it must have arrived at the end and still be walking
    // in frame 10, after 621 ms, or the comparison would cover less than it claims.
    ASSERT_EQ(alone.back().state, CREATURE_STAND);
    ASSERT_EQ(alone[10].state, CREATURE_MOVE);
    std::vector<CCharacter*> crowd;
    for (DWORD id = 2; id <= 5; ++id) crowd.push_back(Make(id, Record()));
    for (CCharacter* c : crowd) c->WalkTo(&goal);
    CCharacter* pNewcomer = nullptr;
    for (size_t frame = 0; frame < std::size(steps); ++frame) {
        if (frame == 4) {  // the last one updated and one in the middle go
            // Of the ids 2 to 5, number 5 goes and then number 3, which leaves 2 and 4. Each
            // pointer is taken out of the list at once, because Remove ends the character it
            // points to.
            Remove(crowd.back());
            crowd.pop_back();
            Remove(crowd[1]);
            crowd.erase(crowd.begin() + 1);
        }
        for (CCharacter* c : crowd) {
            c->Update(steps[frame]);
            // The newcomer starts late and has no order to walk, so there is no recorded run to
            // hold it against. It is updated only to be a changed neighbour.
            if (c == pNewcomer) continue;
            const Walked now = walked(c), then = alone[frame];
            EXPECT_EQ(Bits(now.position), Bits(then.position)) << "frame " << frame;
            EXPECT_EQ(Bits(now.rotation), Bits(then.rotation)) << "frame " << frame;
            EXPECT_EQ(now.state, then.state) << "frame " << frame;
            EXPECT_EQ(now.motionTime, then.motionTime) << "frame " << frame;
        }
        if (frame == 8) {  // one comes, updated before the others from now on
            pNewcomer = Make(6, Record());
            crowd.insert(crowd.begin(), pNewcomer);
        }
    }
}

TEST_F(CharacterTest, AnotherCharacterFollowsTheGroundAcrossALayerChange) {
    RecordingTerrain terrain(support::Calls(), "terrain.");
    m_world.Returns<Terrain*>("GetTerrain", &terrain);
    CCharacter* pCharacter = Make(9, Record());
    const Vector3 goal(20.5f, 20.5f, 2.5f);
    pCharacter->WalkTo(&goal);
    // The first update takes up the order and the second walks on layer 0, so the change below
    // meets a character in motion.
    pCharacter->Update(400);
    pCharacter->Update(400);
    EXPECT_EQ(pCharacter->GetLayer(), 0);
    // Height and layer change together, as on stepping onto another floor. One update has to take
    // over both, or the character would stand at the wrong height for its layer.
    m_world.Returns("GetHeight", 6.0f);
    terrain.Returns("GetLayer", 2);
    pCharacter->Update(400);
    EXPECT_EQ(pCharacter->GetLayer(), 2);
    EXPECT_FLOAT_EQ(pCharacter->GetPosition().z, 6.0f);
}

TEST_F(CharacterTest, AnUnwalkableStepStopsTheOwnCharacterWhereItIs) {
    m_world.Returns("IsWalkable", 0);
    CCharacter* pCharacter = Make(7, Record());
    const Vector3 goal(14.5f, 20.5f, 2.5f);  // on the ground
    pCharacter->WalkTo(&goal);
    for (int i = 0; i < 3; ++i) pCharacter->Update(400);
    EXPECT_FLOAT_EQ(pCharacter->GetPosition().x, 10.5f);
    // The destination is pulled back to the place where the character stands, so no order is left
    // that would push it against the cell again.
    EXPECT_FLOAT_EQ(pCharacter->GetDestination().x, 10.5f);
}

TEST_F(CharacterTest, TheCharacterKindMakesACharacter) {
    // The table ends with an entry whose name is null; the search stops there when the kind is not
    // found, and the assertion below reports it.
    const ComponentInfo* pInfo = g_apCreatureInfo;
    while (pInfo->name && std::strcmp(pInfo->name, "Character") != 0) ++pInfo;
    ASSERT_NE(pInfo->name, nullptr);
    IComponent* pComponent = pInfo->create();
    auto* pCharacter = dynamic_cast<CCharacter*>(pComponent);
    ASSERT_NE(pCharacter, nullptr);
    InfoCharacter info = Record();
    EXPECT_EQ(pCharacter->Init(&m_world, 9, &info), 1);
    // This character was not made through MakeFrom and is in no list, so the test has to release
    // it itself.
    pCharacter->Release();
}

TEST_F(CharacterTest, ABlockedStepWalksRoundAlongTheWorldsPathOnce) {
    // Path queries are left out of the log unless asked for, and the count of them is what this
    // test rests on.
    m_log.RecordQueries({"world.FindPath"});
    // The straight way runs from 10.5 to 14.5 at y 20.5 and so crosses this cell after one and a
    // half units.
    m_world.Block(12, 20);
    // The detour passes the blocked cell at y 21.5 and comes back to the goal. The points carry z
    // 0, though the ground is at 2.5.
    m_world.m_path = {{11.5f, 21.5f, 0.0f}, {13.5f, 21.5f, 0.0f}, {14.5f, 20.5f, 0.0f}};
    m_world.Returns("SpawnEffect", 55);
    CCharacter* pCharacter = Make(7, Record());
    const Vector3 goal(14.5f, 20.5f, 2.5f);
    pCharacter->WalkTo(&goal);
    // The marker is spawned at the goal but 0.3 higher, 2.8 instead of 2.5.
    EXPECT_TRUE(m_log.Has("world.SpawnEffect(pointer.fxo,{14.5,20.5,2.8},{0,0,0,1},1)"));
    for (int i = 0; i < 40; ++i) pCharacter->Update(200);
    EXPECT_NEAR(pCharacter->GetPosition().x, 14.5f, 1e-4f);
    EXPECT_NEAR(pCharacter->GetPosition().y, 20.5f, 1e-4f);
    // A single query for the whole walk: the way points are followed to the end without asking for
    // a new path at each of them.
    EXPECT_EQ(m_log.Starting("world.FindPath(").size(), 1u);
    EXPECT_EQ(pCharacter->GetPathLength(), 0u);
    EXPECT_EQ(pCharacter->GetState(), CREATURE_STAND);
    // Arrived: the marker goes with the stand.
    EXPECT_EQ(g_hPointerEffect, 0u);
}

TEST_F(CharacterTest, WithoutAPathTheNextBlockedStepStops) {
    m_log.RecordQueries({"world.FindPath"});
    // The next cell on the way is blocked and m_path is left empty, so the one query is answered
    // with no points.
    m_world.Block(11, 20);
    CCharacter* pCharacter = Make(7, Record());
    const Vector3 goal(14.5f, 20.5f, 2.5f);
    pCharacter->WalkTo(&goal);
    for (int i = 0; i < 10; ++i) pCharacter->Update(200);
    // The second blocked step ends the walk. Asking again would repeat the same query for as long
    // as the cell stays blocked.
    EXPECT_EQ(m_log.Starting("world.FindPath(").size(), 1u);
    EXPECT_LT(pCharacter->GetPosition().x, 11.0f);
    EXPECT_EQ(pCharacter->GetState(), CREATURE_STAND);
}

TEST_F(CharacterTest, AWayPointOnTheSpotIsPassedOverAndTheWalkGoesOn) {
    m_log.RecordQueries({"world.FindPath"});
    m_world.Block(11, 20);
    // The first way point is where the character stands when its step is blocked.
    m_world.m_path = {{10.5f, 20.5f, 0.0f}, {10.5f, 21.5f, 0.0f}, {14.5f, 21.5f, 0.0f}};
    CCharacter* pCharacter = Make(7, Record());
    const Vector3 goal(14.5f, 20.5f, 2.5f);
    // The path begins with a leg of length zero, which has no direction to walk in, so it has to
    // be skipped for the next point.
    pCharacter->WalkTo(&goal);
    for (int i = 0; i < 40; ++i) pCharacter->Update(200);
    EXPECT_EQ(m_log.Starting("world.FindPath(").size(), 1u);
    EXPECT_NEAR(pCharacter->GetPosition().x, 14.5f, 1e-4f);
    // The walk ends at y 21.5, the last point of the path, although the order was for 20.5.
    EXPECT_NEAR(pCharacter->GetPosition().y, 21.5f, 1e-4f);
    EXPECT_EQ(pCharacter->GetPathLength(), 0u);
    EXPECT_EQ(pCharacter->GetState(), CREATURE_STAND);
}

TEST_F(CharacterTest, AFollowedCharacterFurtherThanFiveUnitsIsWalkedToWhenALegEnds) {
    m_world.Returns("IsWalkable", 1);
    RecordingICreature followed(support::Calls(), "followed.");
    followed.Returns("GetId", 9);
    followed.Returns("GetPosition", Vector3(22.5f, 20.5f, 2.5f));
    // The followed character is looked up in the world, so the lookup must return the same double
    // that SetTarget was given.
    m_world.Returns<ICreature*>("FindCharacter", &followed);
    CCharacter* pCharacter = Make(7, Record());
    pCharacter->SetTarget(&followed);
    const Vector3 first(12.5f, 20.5f, 2.5f);  // ten units short of the followed character
    pCharacter->WalkTo(&first);
    // Eight seconds are enough for both legs: 2 units to the ordered goal and 10 more to the
    // followed character take 4.8 seconds.
    for (int i = 0; i < 40; ++i) pCharacter->Update(200);
    EXPECT_NEAR(pCharacter->GetPosition().x, 22.5f, 1e-4f);
    EXPECT_EQ(pCharacter->GetState(), CREATURE_STAND);
    // Within five units it stays where the leg ends.
    followed.Returns("GetPosition", Vector3(26.5f, 20.5f, 2.5f));
    const Vector3 near(23.5f, 20.5f, 2.5f);
    pCharacter->WalkTo(&near);
    for (int i = 0; i < 20; ++i) pCharacter->Update(200);
    EXPECT_NEAR(pCharacter->GetPosition().x, 23.5f, 1e-4f);
}

// The played-action step: once the action reports the skill state with its motion over, the character
// asks to stand (the trace stops with the stand).
TEST_F(CharacterTest, APlayedActionStepAsksToStandWhenTheSkillMotionIsOver) {
    CCharacter* pCharacter = Make(9, Record());
    CCharacterAction* pAction = pCharacter->GetAction();
    // SetSkill only queues the skill; ApplyNextState makes it the current action at once, without
    // waiting for an update.
    pAction->SetSkill(0, 0, 1);
    pAction->ApplyNextState();
    // Before the motion is over nothing is asked.
    pCharacter->SetState(CREATURE_SKILL_ACTION);
    m_log.Clear();
    EXPECT_EQ(pCharacter->Update(100), 1);
    EXPECT_EQ(m_log.Count("trace.Stop(9)"), 0);

    // The action is driven directly, so its motion runs out without the character noticing and
    // asking to stand too early. The limit of 40 rounds keeps a motion that does not end from
    // hanging the test.
    for (int i = 0; i < 40 && !pAction->m_bFinished; ++i) pAction->Update(100);
    ASSERT_EQ(pAction->m_bFinished, 1);
    ASSERT_EQ(pAction->m_wReportedState, CREATURE_SKILL);
    pCharacter->SetState(CREATURE_SKILL_ACTION);
    m_log.Clear();
    // No time passes in this update, so the stop can only come from the finished motion it finds.
    EXPECT_EQ(pCharacter->Update(0), 1);
    EXPECT_EQ(m_log.Count("trace.Stop(9)"), 1);
    EXPECT_EQ(pAction->m_wNextState, ACTION_STAND);
}

TEST_F(CharacterTest, ARefusedActionObjectFailsInitWithItsLine) {
    auto* pCharacter = static_cast<CCharacter*>(CCharacter::Create());
    ASSERT_NE(pCharacter, nullptr);
    InfoCharacter info = Record();
    // Set after Create, so that the object itself exists and the first allocation inside Init is
    // the one refused.
    GlobalMemory.SetFailAfter(0);
    const BOOL bResult = pCharacter->Init(&m_world, 9, &info);
    // Lifted straight after Init and before the checks, since an allocation refused later would
    // disturb something other than what is tested.
    GlobalMemory.SetFailAfter(-1);
    EXPECT_EQ(bResult, 0);
    EXPECT_EQ(pCharacter->GetAction(), nullptr);
    EXPECT_EQ(CountLog("m_pCharacterAction"), 1);
    // Without its action the character answers an update with 0 and does not go on.
    EXPECT_EQ(pCharacter->Update(16), 0);
    pCharacter->Release();
}

TEST_F(CharacterTest, TheChatBalloonBreaksLongTextsAndNeverSplitsADoubleByteCharacter) {
    TextScene scene;
    // Texts are measured through the scene, which must therefore be set before SetChatText. This
    // one counts 6 pixels a byte and 12 for the height, so "hello" gives 30 by 12.
    g_pScene = &scene;
    CCharacter* pCharacter = Make(9, Record());
    pCharacter->SetChatText("hello");
    EXPECT_EQ(pCharacter->GetChatText(), "hello");
    EXPECT_EQ(pCharacter->GetChatWidth(), 30);
    EXPECT_EQ(pCharacter->GetChatHeight(), 12);
    pCharacter->SetChatText("a");  // one byte: measured all the same
    EXPECT_EQ(pCharacter->GetChatWidth(), 6);

    // 34 bytes reach 204 pixels: 33 bytes a line, and a Hangul pair across the edge moves whole.
    std::string text(32, 'x');
    text += "\xc7\xd1";  // 한
    text += std::string(40, 'y');
    pCharacter->SetChatText(text.c_str());
    const std::string& shown = pCharacter->GetChatText();
    const size_t cut = shown.find('\n');
    ASSERT_NE(cut, std::string::npos);
    // A break after 33 bytes would fall between the two bytes of the pair, at positions 33 and 34.
    // The line is made one byte longer instead and holds 34.
    EXPECT_EQ(shown.substr(0, cut), std::string(32, 'x') + "\xc7\xd1");
    EXPECT_EQ(pCharacter->GetChatWidth(), 210);
    // Two breaks at 12 pixels each and the last line make 36: the 40 letters after the first line
    // do not fit on one line and are broken once more.
    EXPECT_EQ(pCharacter->GetChatHeight(), 12 * 2 + 12);
    std::string joined = shown;
    std::erase(joined, '\n');
    // With the breaks taken out the text is the one given, so breaking neither drops nor repeats a
    // byte.
    EXPECT_EQ(joined, text);
}

TEST_F(CharacterTest, TheOverlayDrawsTheNameTagNearTheOwnCharacterAndTheBalloonForThreeSeconds) {
    TextScene scene;
    g_pScene = &scene;
    CCharacter* pOwn = Make(7, Record("Own"));
    g_pPlayer = pOwn;
    CCharacter* pOther = Make(9, Record("Bo"));
    // The drawing log writes colours in decimal, where this one appears as 4279312947.
    pOther->SetNameColor(0xff112233);
    pOther->SetChatText("hi");
    pOther->Update(100);
    m_log.Clear();
    // The background reaches 2 pixels beyond the text on each side: text at 394,301 and 12 wide
    // gives a rectangle at 392,299 and 16 wide.
    pOther->RenderOverlay();
    // Name "Bo": 12 x 12 at (400 - 6, 300 + 1); the balloon 12 x 12 above.
    EXPECT_TRUE(m_log.Has("rect.Draw(392,299,16,16,2516582400)"));
    EXPECT_TRUE(m_log.Has("scene.DrawText(394,301,4279312947,Bo)"));
    EXPECT_TRUE(m_log.Has("scene.DrawTextBox(394,279,12,12,4294967295,hi)"));

    // With the 100 ms before it this passes the three seconds of the balloon.
    pOther->Update(3000);
    // 30 units from the own character at 10.5, too far for a name tag. With both texts due to be
    // gone, nothing may be drawn.
    const Vector3 far(40.5f, 20.5f, 2.5f);
    pOther->SetPosition(&far);
    m_log.Clear();
    pOther->RenderOverlay();
    EXPECT_TRUE(m_log.Starting("scene.DrawText(").empty());
    EXPECT_TRUE(m_log.Starting("scene.DrawTextBox(").empty());
}

// The name tag's sizes are kept while their texts and the scene's text serial stay the same: a renamed
// guild, another font (a new serial) and a scene that keeps nothing (serial 0) are measured again.
TEST_F(CharacterTest, TheNameTagMeasuresItsLinesAgainOnlyWhenATextOrTheFontChanges) {
    class SerialScene : public TextScene {
    public:
        uint64_t TextSerial() override { return m_qwSerial; }
        TextExtent GetTextExtent(const char* text) override {
            // Called for the record alone: the test counts these queries, while the size returned
            // comes from m_nWidth.
            TextScene::GetTextExtent(text);
            return {m_nWidth * static_cast<int>(std::strlen(text)), 12};
        }
        uint64_t m_qwSerial = 5;
        int m_nWidth = 6;
    } scene;
    g_pScene = &scene;
    CCharacter* pOwn = Make(7, Record("Own"));
    g_pPlayer = pOwn;
    CCharacter* pOther = Make(9, Record("Bo"));
    pOther->Update(100);
    struct Step {
        const char* what;
        const char* guild;
        uint64_t serial;
        int width;
        // How many texts are measured in the step: 2 for name and guild, 1 when only the guild
        // changed, 0 when both sizes are still good.
        size_t measures;
        const char* nameBack;
        const char* guildBack;
    };
    // The rectangles follow from the width, centred on 400 with 2 pixels around: Guild is 30 wide
    // and gives 383 and 34, Guilds at 7 a letter is 42 and gives 377 and 46. Returning from serial
    // 0 to 6 measures again, because nothing from the steps in between was kept.
    const Step steps[] = {
        {"first", "Guild", 5, 6, 2, "rect.Draw(392,299,16,16,2516582400)", "rect.Draw(383,282,34,16,2516582400)"},
        {"the same again", "Guild", 5, 6, 0, "rect.Draw(392,299,16,16,2516582400)", "rect.Draw(383,282,34,16,2516582400)"},
        {"guild renamed", "Guilds", 5, 6, 1, "rect.Draw(392,299,16,16,2516582400)", "rect.Draw(380,282,40,16,2516582400)"},
        {"another font", "Guilds", 6, 7, 2, "rect.Draw(391,299,18,16,2516582400)", "rect.Draw(377,282,46,16,2516582400)"},
        {"a scene that keeps nothing", "Guilds", 0, 7, 2, "rect.Draw(391,299,18,16,2516582400)",
         "rect.Draw(377,282,46,16,2516582400)"},
        {"and again", "Guilds", 0, 7, 2, "rect.Draw(391,299,18,16,2516582400)", "rect.Draw(377,282,46,16,2516582400)"},
        {"keeping again", "Guilds", 6, 7, 2, "rect.Draw(391,299,18,16,2516582400)", "rect.Draw(377,282,46,16,2516582400)"},
        {"kept", "Guilds", 6, 7, 0, "rect.Draw(391,299,18,16,2516582400)", "rect.Draw(377,282,46,16,2516582400)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Called in every step, even with an unchanged name. Setting the same guild again must not
        // by itself cause a measurement.
        pOther->SetGuild(step.guild, 1, 0, 0);
        scene.m_qwSerial = step.serial;
        scene.m_nWidth = step.width;
        m_log.Clear();
        m_log.RecordQueries({"scene.GetTextExtent"});
        pOther->RenderOverlay();
        EXPECT_EQ(m_log.Starting("scene.GetTextExtent(").size(), step.measures);
        EXPECT_TRUE(m_log.Has(step.nameBack));
        EXPECT_TRUE(m_log.Has(step.guildBack));
        EXPECT_EQ(m_log.Starting(step.width == 6 ? "scene.DrawText(394,301," : "scene.DrawText(393,301,").size(), 1u);
    }
}

// The hover look lasts while the pick renews it every frame: the next update draws the character as before.
TEST_F(CharacterTest, TheHoverLookLastsOnlyWhileThePickRenewsIt) {
    TextScene scene;
    g_pScene = &scene;
    CCharacter* pCharacter = Make(9, Record());
    const bool hovered[] = {true, false, true, false};
    int frame = 0;
    for (bool hover : hovered) {
        SCOPED_TRACE(frame++);
        pCharacter->Update(100);
        // The mode is set after the update, as a pick in the same frame would do it. Set before,
        // it would already be undone when the character is drawn.
        if (hover) pCharacter->SetDrawMode(0);
        m_log.Clear();
        pCharacter->Render();
        const std::vector<std::string> renders = m_log.Starting("model.Render(");
        ASSERT_FALSE(renders.empty());
        // The last numbers but one in the logged line are the draw mode: 0 for the hover look, 1
        // as usual. Each model of the character has to agree.
        for (const std::string& line : renders) EXPECT_NE(line.find(hover ? ",0,1)" : ",1,1)"), std::string::npos) << line;
    }
}

TEST_F(CharacterTest, ItIsDrawnOnlyInViewWithItsWeaponOnTheRightHand) {
    m_log.RecordQueries({"model.GetBoneMatrix"});  // which bone carries the weapon
    TextScene scene;
    g_pScene = &scene;
    // The lambda is called on the spot, which lets the record with its sword be written as an
    // argument.
    CCharacter* pCharacter = Make(9, [] {
        InfoCharacter info = Record();
        info.wCloseWeapon = SWORD;
        return info;
    }());
    pCharacter->Update(100);
    m_log.Clear();
    pCharacter->Render();
    EXPECT_EQ(m_log.Starting("model.Render(").size(), 7u);  // six parts and the sword
    // The frame is set once for the whole character, though seven models are drawn with it.
    EXPECT_EQ(m_log.Starting("model.SetFrame(").size(), 1u);
    EXPECT_EQ(m_log.Starting("model.GetBoneMatrix(Bip01 R Finger0,").size(), 1u);

    // A one-handed weapon with a shield: the shield hangs on the back until the character first moves,
    // then it is held in the left hand.
    ASSERT_EQ(pCharacter->ChangeEquipment(SHIELD, 1), 1);
    m_log.Clear();
    pCharacter->Render();
    EXPECT_EQ(m_log.Starting("model.Render(").size(), 8u);
    EXPECT_EQ(m_log.Starting("model.GetBoneMatrix(Bip01 Spine1,").size(), 1u);
    EXPECT_TRUE(m_log.Starting("model.GetBoneMatrix(Bip01 L Finger0,").empty());
    m_world.Returns("IsWalkable", 1);
    const Vector3 goal(14.5f, 20.5f, 2.5f);
    pCharacter->WalkTo(&goal);
    // One update takes up the order and the next makes the step, after which m_bFirstStep is 0 and
    // the shield changes its place.
    pCharacter->Update(100);
    pCharacter->Update(100);
    ASSERT_EQ(pCharacter->GetAction()->m_bFirstStep, 0);
    m_log.Clear();
    pCharacter->Render();
    EXPECT_EQ(m_log.Starting("model.GetBoneMatrix(Bip01 L Finger0,").size(), 1u);
    EXPECT_TRUE(m_log.Starting("model.GetBoneMatrix(Bip01 Spine1,").empty());

    // A plane that leaves the character outside the view.
    scene.m_frustum.m_aPlane[0] = Plane{1.0f, 0.0f, 0.0f, -100.0f};
    // The view test is part of the update, so without this call Render would go by the old answer.
    pCharacter->Update(100);
    m_log.Clear();
    pCharacter->Render();
    EXPECT_TRUE(m_log.Starting("model.Render(").empty());
    EXPECT_EQ(pCharacter->IsInView(), 0);
}

// The hit test places the bound box where the character stood at its last view test in sight, though
// it has walked on since; once out of sight nothing is hit.
TEST_F(CharacterTest, HitTestTakesThePoseOfTheLastViewTestInSight) {
    TextScene scene;
    g_pScene = &scene;
    CCharacter* pCharacter = Make(9, Record());
    m_world.Returns("IsWalkable", 1);
    const Vector3 origin(0.0f, 0.0f, 10.0f), down(0.0f, 0.0f, -1.0f);
    for (int step = 0; step < 3; ++step) {
        const Vector3 goal(14.5f + 4.0f * step, 20.5f, 2.5f);
        pCharacter->WalkTo(&goal);
        // Two updates get the walk under way, so the third really moves the character off the pose
        // noted below.
        pCharacter->Update(100);
        pCharacter->Update(100);
        // Taken before the third update, because that one tests the view at this pose and moves on
        // afterwards.
        const Matrix4 viewed = Matrix4::World(pCharacter->GetPosition(), pCharacter->GetRotation());
        pCharacter->Update(100);  // the view test, then the step on
        ASSERT_EQ(pCharacter->IsInView(), 1);
        // If the character had not moved, the old and the new pose would be the same and the
        // comparison below would prove nothing.
        ASSERT_FALSE(pCharacter->GetPosition() == viewed.GetTranslation()) << step;
        m_log.Clear();
        pCharacter->HitTest(&origin, &down);
        EXPECT_EQ(m_log.Starting("model.SetWorldMatrix(").size(), 1u) << step;
        EXPECT_EQ(std::memcmp(&g_made.lastWorld, &viewed, sizeof viewed), 0) << step;
        // Asked again, the same pose.
        g_made.lastWorld = Matrix4();
        pCharacter->HitTest(&origin, &down);
        EXPECT_EQ(std::memcmp(&g_made.lastWorld, &viewed, sizeof viewed), 0) << step;
    }
    scene.m_frustum.m_aPlane[0] = Plane{1.0f, 0.0f, 0.0f, -100.0f};
    pCharacter->Update(100);
    m_log.Clear();
    EXPECT_EQ(pCharacter->HitTest(&origin, &down), 0);
    // Out of sight the answer comes before a model is touched, so not even the box is placed.
    EXPECT_TRUE(m_log.Starting("model.").empty());
}

}  // namespace
}  // namespace actions_test

namespace actions_test {
namespace {

// The view test of the update answers as the frustum's own sphere test does, for a camera's six planes
// and a half space, on their edges (a sphere touching a plane from outside is in view) and around them.
TEST_F(CharacterTest, TheViewTestAnswersAsTheFrustumsSphereTest) {
    TextScene scene;
    g_pScene = &scene;
    CCharacter* pCharacter = Make(9, Record());
    Frustum camera;
    // The eye is at y -10 looking along y with a 45 degree view, so the volume reaches from y -9
    // to y 90.
    camera.Set(Matrix4::LookAt({0, -10, 2}, {0, 0, 2}, {0, 0, 1}), Matrix4::Perspective(0.785398f, 4.0f / 3.0f, 1.0f, 100.0f));
    Frustum east;
    // Just the first plane is set and the others stay as constructed, which leaves the half space
    // from x 50 upward.
    east.m_aPlane[0] = Plane(1.0f, 0.0f, 0.0f, -50.0f);
    const struct {
        const char* name;
        Frustum frustum;
    } views[] = {{"none", Frustum{}}, {"camera", camera}, {"east", east}};
    // Picked by hand for the edges. A sphere of radius 1 at x 49 just touches the plane at 50 and
    // is in view, while 48.999 leaves it a thousandth outside; the others lie around the camera's
    // ends and side.
    std::vector<Vector3> points = {{49.0f, 3.0f, 0.0f}, {48.999f, 3.0f, 0.0f}, {50.0f, -7.0f, -1.0f}, {0, -20, 1}, {0, 89, 1}, {-15, 0, 1}};
    for (int i = 0; i < 400; ++i) {  // a fixed scatter over the camera's volume and past its edges
        // Gives a value from the start up to just below start plus span, in thousandths, and the
        // same one in each run. For i 0 and k 1 the remainder is 729, so x is -60 + 120 * 0.729 =
        // 27.48.
        const auto at = [i](int k, float span, float from) {
            return from + span * static_cast<float>((i * 7919 + k * 104729) % 1000) / 1000.0f;
        };
        points.push_back({at(1, 120.0f, -60.0f), at(2, 130.0f, -20.0f), at(3, 60.0f, -30.0f)});
    }
    for (const auto& view : views) {
        scene.m_frustum = view.frustum;
        int inView = 0;
        for (const Vector3& p : points) {
            pCharacter->SetPosition(&p);
            // An update of no time runs the view test at the new position without moving the
            // character from it.
            pCharacter->Update(0);
            // The sphere the character is tested with has its centre one unit above the feet and a
            // radius of 1, so it stands on the ground.
            const bool expected = view.frustum.CheckSphere(Vector3(p.x, p.y, p.z + 1.0f), 1.0f) != 0;
            EXPECT_EQ(pCharacter->IsInView() != 0, expected) << view.name << " " << p.x << "," << p.y << "," << p.z;
            inView += expected;
        }
        // Both answers must occur, or a test that gave the same one throughout could pass. The
        // view without planes is exempt from the second check, since nothing lies outside it.
        EXPECT_GT(inView, 0) << view.name;
        if (view.frustum.m_aPlane[0].a != 0.0f) EXPECT_LT(inView, static_cast<int>(points.size())) << view.name;
    }
}

}  // namespace
}  // namespace actions_test
