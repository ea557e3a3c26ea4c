// The player character in a fight: the pending weapon the update applies, the attack decision by the
// magic weapon, close and ranged swings, magic and skill casts with the requests they send (read off a
// socket pair), the hits it lands and shows, its death with the spirit guide, and bad calls that only log.
#include <cstring>
#include <list>
#include <memory>

#include "ActionTestSupport.h"
#include "CharacterTestSupport.h"
#include "support/CreatureDoubles.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "creatures/BodyMgr.h"
#include "creatures/Character.h"
#include "creatures/CharacterAction.h"
#include "creatures/SelectCreature.h"
#include "data/Skill.h"
#include "game/Game.h"
#include "net/Client.h"
#include "net/GameProtocol.h"
#include "net/Requests.h"
#include "support/ClientFixture.h"
#include "support/Frames.h"

namespace actions_test {
namespace {

using support::Fields;

// 대상이 어딨냐구 / 없는 마법 / 없는 아이템 / 없는 스킬 데이터 / 없는 아이템(스킬), as assertion lines
const std::string NO_ATTACK_TARGET = "!\"\xb4\xeb\xbb\xf3\xc0\xcc \xbe\xee\xb5\xf8\xb3\xc4\xb1\xb8\"";
const std::string NO_MAGIC = "!\"\xbe\xf8\xb4\xc2 \xb8\xb6\xb9\xfd\"";
const std::string NO_ITEM = "!\"\xbe\xf8\xb4\xc2 \xbe\xc6\xc0\xcc\xc5\xdb\"";
const std::string NO_SKILL_DATA = "!\"\xbe\xf8\xb4\xc2 \xbd\xba\xc5\xb3 \xb5\xa5\xc0\xcc\xc5\xcd\"";
const std::string NO_SKILL_ITEM = "!\"\xbe\xf8\xb4\xc2 \xbe\xc6\xc0\xcc\xc5\xdb(\xbd\xba\xc5\xb3)\"";
// 크리티컬 / 자신타격 / 단궁기본
const std::string CRITICAL = "\xc5\xa9\xb8\xae\xc6\xbc\xc4\xc3";
const std::string OWN_HIT = "\xc0\xda\xbd\xc5\xc5\xb8\xb0\xdd";
const std::string MISSILE = "\xb4\xdc\xb1\xc3\xb1\xe2\xba\xbb";

// Make gives OWN_ID to the player's own character, because SetUp puts the same id in g_dwMyID. A
// character made under OTHER_ID acts on the server's word and sends no requests in these tests.
constexpr DWORD OWN_ID = 7;
constexpr DWORD OTHER_ID = 9;
constexpr DWORD MONSTER_ID = 50;

// A request as it leaves the client: WORD size, WORD type, the fields.
std::vector<uint8_t> Request(uint16_t type, const Fields& fields) {
    // The size counts its own four header bytes as well: a DWORD and a BYTE are 5 bytes of fields,
    // so the first word is 9.
    const std::vector<uint8_t>& bytes = fields.Bytes();
    return Fields().Word(static_cast<uint16_t>(4 + bytes.size())).Word(type).Raw(bytes.data(), bytes.size()).Bytes();
}

// Models load, and so does the spirit guide's animation.
class LoadingModel : public LengthModel {
public:
    LoadingModel() { Returns("LoadAnimation", 1); }
};
int g_nShadowsLive = 0;
IComponent* MakeModel() { return new LoadingModel; }
IComponent* MakeShadow() { return new support::CountedShadow(g_nShadowsLive); }

// Items with their weapon kinds and skill data.
class Armoury : public ItemCatalogue {
public:
    ItemInfo& Add(WORD id, WORD position, const char* model, BYTE weaponType = 0) {
        return ItemCatalogue::Add(id, position, model, nullptr, 0, weaponType);
    }
    void Weapon(WORD id, WORD kind) {
        ItemData& data = m_data[id];
        std::memset(&data, 0, sizeof data);
        data.m_wID = id;
        data.m_wKind = kind;
    }
    void Skill(WORD id, const char* name, BYTE target) {
        ItemInfo& info = Add(id, 0, "skill.mod");
        std::strncpy(info.m_szSkillName, name, sizeof info.m_szSkillName - 1);
        // The item keeps a pointer to this entry. A std::map never moves its entries when others
        // are added, so the pointer holds as more skills come in; a vector would break it.
        ItemSkillData& skill = m_skills[id];
        std::memset(&skill, 0, sizeof skill);
        skill.m_btTarget = target;
        const ItemSkillData* pSkill = &skill;
        std::memcpy(reinterpret_cast<BYTE*>(&info) + offsetof(ItemInfo, m_pSkillData), &pSkill, sizeof pSkill);
    }
    // Null for an id that was given no weapon data, which is how item 4999 comes out in the
    // bare-hands test.
    const ItemData* GetItemData(DWORD id) override {
        auto it = m_data.find(static_cast<WORD>(id));
        return it == m_data.end() ? nullptr : &it->second;
    }

private:
    std::map<WORD, ItemData> m_data;
    std::map<WORD, ItemSkillData> m_skills;
};

constexpr WORD SWORD = 20, BOW = 21;
// Weapons by weapon kind: close combat, ranged, and the magic classes 2 and 3.
constexpr WORD CLOSE_ITEM = 3001, RANGED_ITEM = 3002, MAGIC2_ITEM = 3003, MAGIC3_ITEM = 3004;
// The target rules, as set up below: Fire is for others, Heal for oneself, Bless for either.
constexpr WORD FIRE = 600, HEAL = 601, BLESS = 602, NO_DATA = 603;

// Joins real characters to a recording world, GUI, trace and monster, and a real client to the
// server's end of a connection. Calls on the doubles land in m_log, requests in Sent(). The
// target, the own id, the hit points and the player are globals, so SetUp sets what a character
// reads and TearDown puts them back for the next test.
class CharacterCombatTest : public ActionFixture, protected MadeCharacters {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        AddComponent(m_kinds.list);
        UseStandardTables();
        m_world.Returns("GetHeight", 2.5f);
        m_world.Returns<ItemInfoMgr*>("GetItemInfoMgr", &m_items);
        m_world.Returns<TraceEffect*>("GetTraceEffect", &m_trace);
        m_world.Returns<ICreature*>("FindMonster", &m_monster);
        m_world.Returns("PlayEffect", 1);
        m_monster.Returns("GetType", CREATURE_MONSTER);
        m_monster.Returns("GetId", MONSTER_ID);
        // On the same row and height as the characters, which stand at (10.5, 20.5, 2.5), so the
        // direction to the monster is exactly (1, 0, 0).
        m_monster.Returns("GetPosition", Vector3(14.5f, 20.5f, 2.5f));
        g_dwMyID = OWN_ID;
        g_bSpiritGuide = 0;
        g_pGUI = &m_gui;
        g_pdwMyHP = m_adwHP;
        g_pClient = new CClient;
        m_server = std::make_unique<support::ServerEnd>(*g_pClient);
        ASSERT_TRUE(m_server->Ok());
        // The game scene sets the attack request; without the scene the test sets the same one.
        SetAttackRequest(SendTargetAttack);
        SetUpItems();
    }
    void SetUpItems() {
        m_items.Add(LOOK, 0, "ma_look_1.mod");
        m_items.Add(FACE, 0, "ma_face03_1.mod");
        m_items.Add(UPPER, 3, "ma_up_001.mod");
        m_items.Add(PART2, 4, "ma_p2.mod");
        m_items.Add(PART1, 7, "ma_p1.mod");
        m_items.Add(PART0, 8, "ma_p0.mod");
        m_items.Add(SWORD, 1, "sword.mod", 4);  // weapon index 6
        m_items.Add(BOW, 2, "bow.mod", 9);      // weapon index 5
        // The kind decides the class an update gives the character: 0 is class 0, 2 is class 1, 6
        // is class 2 and 4 is class 3. The last three ids repeat the kinds 0, 2 and 6 but also
        // change the motion.
        const std::pair<WORD, WORD> kinds[] = {{CLOSE_ITEM, 0}, {RANGED_ITEM, 2}, {MAGIC2_ITEM, 6},
                                               {MAGIC3_ITEM, 4}, {10101, 0},     {10102, 2},
                                               {2550, 6}};
        for (const auto& [id, kind] : kinds) m_items.Weapon(id, kind);
        m_items.Skill(FIRE, "Fire", 0);
        m_items.Skill(HEAL, "Heal", 1);
        m_items.Skill(BLESS, "Bless", 2);
        // Known to the catalogue but without skill data, unlike id 999, which is not there at all;
        // the two fail at different steps of a lookup.
        m_items.Add(NO_DATA, 0, "none.mod");
    }
    void TearDown() override {
        SetAttackRequest(nullptr);
        // Characters go first, while the world, GUI and client they use still exist. Only then can
        // the box models be released and the body map be expected empty, and only after that are
        // the component kinds withdrawn.
        m_characters.clear();
        ReleaseBoundBoxModels();
        EXPECT_TRUE(gs_mapBodyModel.empty());
        RemoveComponent(m_kinds.list);
        delete g_pSelectCreature;
        g_pSelectCreature = nullptr;
        m_server.reset();
        delete g_pClient;
        g_pClient = nullptr;
        g_pGUI = nullptr;
        g_pdwMyHP = nullptr;
        g_dwMyID = 0;
        g_bSpiritGuide = 1;
        g_btTargetType = 0;
        g_dwTargetID = 0;
        g_hPointerEffect = 0;
        g_pPlayer = nullptr;
        ActionFixture::TearDown();
    }
    // The caller does not own the result: the character lives until Remove or TearDown ends it.
    // The own one also becomes g_pPlayer, which a skill cast without a marked creature falls back
    // on.
    CCharacter* Make(DWORD id) {
        InfoCharacter info = CharacterRecord(id == OWN_ID ? "Me" : "Bo");
        info.wCloseWeapon = SWORD;
        info.wRangeWeapon = BOW;
        CCharacter* pCharacter = MakeFrom(&m_world, id, info);
        if (id == OWN_ID) g_pPlayer = pCharacter;
        return pCharacter;
    }
    // The weapon of that item applied by one update.
    static void Hold(CCharacter* pCharacter, WORD wItem) {
        // SetWeapon only notes the item; the update applies it and clears the current target. A
        // test that needs a target therefore sets g_btTargetType and g_dwTargetID after Hold, not
        // before.
        pCharacter->SetWeapon(wItem);
        pCharacter->Update(10);
    }
    // Each call takes what has arrived since the last one, so a second call right after shows that
    // nothing more was sent.
    std::vector<uint8_t> Sent() { return m_server->Received(); }

    const CharacterKinds m_kinds{MakeModel, MakeShadow};
    RecordingWorld m_world{support::Calls(), "world."};
    RecordingTraceEffect m_trace{support::Calls(), "trace."};
    RecordingUInterface m_gui{support::Calls(), "gui."};
    RecordingICreature m_monster{support::Calls(), "monster."};
    Armoury m_items;
    // Current hit points, then the maximum. g_pdwMyHP points here, and the GUI is told them the
    // other way round: SetHP(200,80).
    DWORD m_adwHP[2] = {80, 200};
    std::unique_ptr<support::ServerEnd> m_server;
};

TEST_F(CharacterCombatTest, ThePendingWeaponIsAppliedByTheUpdateWithItsClassMagicAndMotion) {
    struct Case {
        WORD wItem;
        int nClass;
        BOOL bMagicPending;
        WORD wWeaponIndex;  // the motion's weapon index, from 0
    };
    const Case cases[] = {
        {CLOSE_ITEM, 0, 0, 0},  // no motion change
        {RANGED_ITEM, 1, 0, 0},
        {MAGIC2_ITEM, 2, 1, 0},
        {MAGIC3_ITEM, 3, 1, 0},
        {10101, 0, 0, 6},  // the close-combat weapon's motion
        {10102, 1, 0, 5},  // the ranged weapon's
        {2550, 2, 1, 6},   // a magic item: the close-combat motion, magic on
    };
    CCharacter* pCharacter = Make(OWN_ID);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wItem);
        // One character runs through all the cases, so the index is put back to 0; otherwise an
        // item that leaves the motion alone would show the index of the case before.
        pCharacter->GetAction()->SetWeapon(0);
        g_btTargetType = 2;
        g_dwTargetID = MONSTER_ID;
        pCharacter->SetWeapon(c.wItem);
        EXPECT_EQ(pCharacter->GetWeaponItem(), c.wItem);
        pCharacter->Update(10);
        EXPECT_EQ(pCharacter->GetWeaponItem(), -1);
        EXPECT_EQ(pCharacter->GetWeaponClass(), c.nClass);
        EXPECT_EQ(pCharacter->IsMagicPending(), c.bMagicPending);
        EXPECT_EQ(pCharacter->GetAction()->m_wWeaponIndex, c.wWeaponIndex);
        EXPECT_EQ(g_btTargetType, 0);
        EXPECT_EQ(g_dwTargetID, 0u);
    }
    // While a magic is not re-armed the weapon waits one update.
    pCharacter->MagicAttack(MONSTER_ID, 0, 1, 0);
    pCharacter->SetWeapon(RANGED_ITEM);
    pCharacter->Update(10);
    EXPECT_EQ(pCharacter->GetWeaponItem(), RANGED_ITEM);
    pCharacter->Update(10);
    EXPECT_EQ(pCharacter->GetWeaponItem(), -1);
    EXPECT_EQ(pCharacter->GetWeaponClass(), 1);
}

// 아이템 데이터 실패, as an assertion line
const std::string NO_ITEM_DATA = "!\"\xbe\xc6\xc0\xcc\xc5\xdb \xb5\xa5\xc0\xcc\xc5\xcd \xbd\xc7\xc6\xd0\"";

TEST_F(CharacterCombatTest, NoWeaponIsBareHandsWithoutALineAlsoAfterAMagicWeapon) {
    CCharacter* pCharacter = Make(OWN_ID);
    Hold(pCharacter, MAGIC2_ITEM);
    ASSERT_EQ(pCharacter->GetWeaponClass(), 2);
    ClearErrLog();
    // Item 0 has no data, yet it is a valid choice: the class falls back to 0 and the pending
    // magic is dropped, with nothing logged.
    Hold(pCharacter, 0);
    EXPECT_EQ(pCharacter->GetWeaponClass(), 0);
    EXPECT_EQ(pCharacter->IsMagicPending(), 0);
    Hold(pCharacter, RANGED_ITEM);
    Hold(pCharacter, 0);
    EXPECT_EQ(pCharacter->GetWeaponClass(), 0);
    EXPECT_EQ(m_folder.ErrLog(), "");

    // A real item the catalogue lacks is still logged, and the class stays.
    Hold(pCharacter, MAGIC3_ITEM);
    Hold(pCharacter, 4999);
    EXPECT_EQ(pCharacter->GetWeaponClass(), 3);
    EXPECT_EQ(CountLog(NO_ITEM_DATA), 1);
}

TEST_F(CharacterCombatTest, TheAttackDecisionFollowsTheMagicWeaponRule) {
    // REFUSED leaves no mark, trace or request, while NOTHING_BUT_MARKED passes the rule, marks
    // and traces the target, and still casts nothing.
    enum Outcome { REFUSED, SWING, SHOT, MAGIC_ON_TARGET, MAGIC_ON_SELF, NOTHING_BUT_MARKED };
    struct Case {
        const char* what;
        WORD wWeapon;
        BYTE btKind;
        BYTE btRule;
        bool bSelf;
        Outcome outcome;
    };
    // Read btRule as the magic weapon's target rule: 0 for another creature, 1 for oneself only, 2
    // for either, while 5 is unknown and refused.
    const Case cases[] = {
        {"close combat", CLOSE_ITEM, 0, 0, false, SWING},
        {"close combat on oneself", CLOSE_ITEM, 0, 0, true, REFUSED},
        {"ranged", RANGED_ITEM, 0, 0, false, SHOT},
        {"magic at another", MAGIC2_ITEM, 0, 0, false, MAGIC_ON_TARGET},
        {"magic of a kind that casts nothing", MAGIC2_ITEM, 3, 0, false, NOTHING_BUT_MARKED},
        {"self magic at another", MAGIC2_ITEM, 0, 1, false, REFUSED},
        {"self magic", MAGIC2_ITEM, 0, 1, true, MAGIC_ON_SELF},
        {"any-target magic on oneself", MAGIC3_ITEM, 1, 2, true, MAGIC_ON_SELF},
        {"any-target magic at another", MAGIC3_ITEM, 1, 2, false, MAGIC_ON_TARGET},
        {"unknown rule", MAGIC3_ITEM, 0, 5, false, REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new character for each case, removed at its end, because target, trace and armed magic
        // would otherwise carry over.
        CCharacter* pCharacter = Make(OWN_ID);
        Hold(pCharacter, c.wWeapon);
        pCharacter->SetMagicWeapon(c.btKind, c.btRule);
        ICreature* pTarget = c.bSelf ? static_cast<ICreature*>(pCharacter) : &m_monster;
        m_log.Clear();
        pCharacter->Attack(pTarget);
        const std::vector<uint8_t> sent = Sent();
        // A swing or shot shows in the action only: Attack itself sends nothing for them, since
        // their request goes out when the swing ends. A magic is the reverse, a request at once
        // and no attack state.
        const bool bAttacking = pCharacter->GetAction()->m_wState == ACTION_ATTACK;
        EXPECT_EQ(bAttacking, c.outcome == SWING || c.outcome == SHOT);
        if (bAttacking) EXPECT_EQ(pCharacter->GetAction()->m_bRanged, c.outcome == SHOT);
        if (c.outcome == MAGIC_ON_TARGET)
            EXPECT_EQ(sent, Request(CS_MAGIC_ATTACK, Fields().Dword(MONSTER_ID).Byte(1)));
        else if (c.outcome == MAGIC_ON_SELF)
            EXPECT_EQ(sent, Request(CS_MAGIC_ATTACK, Fields().Dword(OWN_ID).Byte(0)));
        else
            EXPECT_TRUE(sent.empty());
        // A refused attack leaves marker and trace alone.
        EXPECT_EQ(pCharacter->GetAttackTargetID(), c.outcome == REFUSED ? 0u : pTarget->GetId());
        EXPECT_EQ(pCharacter->IsTracing(), c.outcome != REFUSED);
        EXPECT_EQ(m_log.Has("monster.SetTargetMark(1,1)"), c.outcome != REFUSED && !c.bSelf);
        Remove(pCharacter);
    }
}

TEST_F(CharacterCombatTest, ACloseSwingMarksItsTargetOnceAndAskForTheNextBlow) {
    g_mapAnimationLength[7] = 1000;  // the wind-up
    // Where the next blow goes: the request at the end of the swing carries this id.
    g_btTargetType = 2;
    g_dwTargetID = MONSTER_ID;
    CCharacter* pCharacter = Make(OWN_ID);
    pCharacter->Attack(&m_monster);
    EXPECT_EQ(pCharacter->GetState(), CREATURE_ATTACK);
    EXPECT_EQ(pCharacter->GetAttackTargetType(), CREATURE_MONSTER);
    m_log.Clear();
    std::vector<int> marks;
    for (int i = 0; i < 20 && pCharacter->GetState() == CREATURE_ATTACK; ++i) {
        pCharacter->Update(100);
        marks.push_back(m_log.Count("monster.SetTargetMark(1,1)"));
    }
    // At 733 ms of the swing, and only then.
    ASSERT_GE(marks.size(), 9u);
    // marks[i] is the count after (i + 1) * 100 ms: 700 ms is short of 733, 800 ms is past it. The
    // last entry is still 1, so the mark is not repeated.
    EXPECT_EQ(marks[6], 0);
    EXPECT_EQ(marks[7], 1);
    EXPECT_EQ(marks.back(), 1);
    EXPECT_EQ(pCharacter->GetState(), CREATURE_STAND);
    EXPECT_EQ(Sent(), Request(CS_ATTACK_MONSTER, Fields().Dword(MONSTER_ID)));

    // A move ordered during the swing ends it without a new request.
    pCharacter->Attack(&m_monster);
    const Vector3 goal(12.5f, 20.5f, 2.5f);
    pCharacter->WalkTo(&goal);
    for (int i = 0; i < 20 && pCharacter->GetState() == CREATURE_ATTACK; ++i) pCharacter->Update(100);
    EXPECT_NE(pCharacter->GetState(), CREATURE_ATTACK);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CharacterCombatTest, ARangedSwingFliesItsMissileOnceAtOneSecond) {
    g_mapAnimationLength[7] = 1200;
    CCharacter* pCharacter = Make(OWN_ID);
    Hold(pCharacter, RANGED_ITEM);  // which clears the target
    g_btTargetType = 2;
    g_dwTargetID = MONSTER_ID;
    pCharacter->Attack(&m_monster);
    EXPECT_EQ(pCharacter->GetAction()->m_bRanged, 1);
    const std::string shot = "world.PlayEffect(" + MISSILE + ",ptr,ptr,1)";
    m_log.Clear();
    std::vector<int> shots;
    for (int i = 0; i < 25 && pCharacter->GetState() == CREATURE_ATTACK; ++i) {
        pCharacter->Update(100);
        shots.push_back(m_log.Count(shot));
    }
    ASSERT_GE(shots.size(), 11u);
    // shots[9] is the count at 1000 ms and shots[10] at 1100 ms: reaching one second is not
    // enough, the missile flies with the first update past it.
    EXPECT_EQ(shots[9], 0);
    EXPECT_EQ(shots[10], 1);
    EXPECT_EQ(shots.back(), 1);
    EXPECT_EQ(Sent(), Request(CS_ATTACK_MONSTER, Fields().Dword(MONSTER_ID)));
}

TEST_F(CharacterCombatTest, AMountedCharacterWithAMagicWeaponNeitherAttacksNorArmsAMagic) {
    CCharacter* pOwn = Make(OWN_ID);
    Hold(pOwn, MAGIC2_ITEM);
    // On foot this weapon would cast at the monster, as the attack table shows for kind 0 and rule
    // 0, so the refusals below come from the mount alone.
    pOwn->SetMagicWeapon(0, 0);
    InfoVehicle vehicle;
    vehicle.wType = 2;
    pOwn->Mount(&vehicle);
    ASSERT_TRUE(pOwn->IsMounted());
    EXPECT_EQ(pOwn->CanAttack(), 0);
    pOwn->Attack(&m_monster);
    EXPECT_EQ(pOwn->GetAttackTargetID(), 0u);
    pOwn->MagicAttack(MONSTER_ID, 1, 1, 1);
    EXPECT_FALSE(pOwn->IsMagicReady());
    EXPECT_EQ(pOwn->GetMagicTarget(), 0u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CharacterCombatTest, AnotherCharacterSwingsOnTheServersWord) {
    CCharacter* pOther = Make(OTHER_ID);
    pOther->SetAttackTime(1200);
    pOther->Attack(&m_monster);
    EXPECT_EQ(pOther->GetAction()->m_wState, ACTION_ATTACK);
    EXPECT_EQ(pOther->GetAction()->m_dwAttackTime, 1200u);
    EXPECT_TRUE(m_log.Has("monster.SetTargetMark(0,1)"));
    for (int i = 0; i < 30 && pOther->GetState() == CREATURE_ATTACK; ++i) pOther->Update(100);
    EXPECT_EQ(pOther->GetState(), CREATURE_STAND);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CharacterCombatTest, AMagicSendsItsHitOnceASecondIntoTheCastOnlyFromTheOwnCharacter) {
    for (DWORD id : {OWN_ID, OTHER_ID}) {
        SCOPED_TRACE(id);
        CCharacter* pCharacter = Make(id);
        // The last 0 leaves the magic pending without a request, so the second call, though it
        // ends in 1, is ignored.
        pCharacter->MagicAttack(MONSTER_ID, 1, 1, 0);
        pCharacter->MagicAttack(MONSTER_ID, 1, 1, 1);  // not yet re-armed: nothing
        EXPECT_TRUE(Sent().empty());
        m_log.Clear();
        pCharacter->CastMagic(FIRE, 0, &m_monster, 0);
        EXPECT_TRUE(m_log.Has("world.PlayEffect(FireA,ptr,ptr,1)"));
        std::vector<size_t> sizes;
        for (int i = 0; i < 30; ++i) {
            pCharacter->Update(100);
            // Sent() empties the stream at each pass, so a size other than 0 belongs to this
            // update alone.
            sizes.push_back(Sent().size());
            // A STAND in the first three passes is not taken for the end, so a cast that has yet
            // to take over the state is not cut short.
            if (pCharacter->GetState() == CREATURE_STAND && i > 2) break;
        }
        EXPECT_EQ(pCharacter->GetState(), CREATURE_STAND);
        EXPECT_FALSE(pCharacter->IsMagicPending());
        int nSent = 0;
        for (size_t n : sizes) nSent += n ? 1 : 0;
        EXPECT_EQ(nSent, id == OWN_ID ? 1 : 0);
        Remove(pCharacter);
    }
    // The hit's bytes.
    CCharacter* pOwn = Make(OWN_ID);
    // The id differs from that of the monster given to CastMagic, which shows that the hit carries
    // MagicAttack's target. Its four unequal bytes also bring out a wrong byte order.
    pOwn->MagicAttack(0x01020304, 1, 1, 0);
    pOwn->CastMagic(FIRE, 0, &m_monster, 0);
    std::vector<uint8_t> sent;
    for (int i = 0; i < 30 && sent.empty(); ++i) {
        pOwn->Update(100);
        sent = Sent();
    }
    EXPECT_EQ(sent, Request(CS_MAGIC_HIT, Fields().Dword(0x01020304).Dword(1)));
    EXPECT_EQ(sent.size(), 12u);
}

TEST_F(CharacterCombatTest, TheMagicAttackRequestIsNineBytes) {
    CCharacter* pOwn = Make(OWN_ID);
    pOwn->MagicAttack(0x0A0B0C0D, 1, 1, 1);
    const std::vector<uint8_t> sent = Sent();
    EXPECT_EQ(sent, Request(CS_MAGIC_ATTACK, Fields().Dword(0x0A0B0C0D).Byte(1)));
    EXPECT_EQ(sent.size(), 9u);
    EXPECT_EQ(pOwn->GetMagicTarget(), 0x0A0B0C0Du);
    EXPECT_TRUE(pOwn->IsMagicPending());
    // Once the request is out the magic is pending and no longer ready; EndMagic(1) makes it ready
    // again, as a later test shows.
    EXPECT_FALSE(pOwn->IsMagicReady());
}

TEST_F(CharacterCombatTest, ACastOnTheServersWordPlaysTheBEffectAndTheMagicTargetDefersTheHit) {
    CCharacter* pOther = Make(OTHER_ID);
    // Gives the character the monster as attack target. SetMagicTarget then defers the hit on that
    // creature, although the id it is given, 77, is another.
    pOther->Attack(&m_monster);
    m_log.Clear();
    EXPECT_EQ(pOther->SetMagicTarget(77, 0), 1);
    EXPECT_TRUE(m_log.Has("monster.ShowDamage(1,0)"));
    EXPECT_EQ(pOther->GetMagicTarget(), 77u);
    // The last argument picks the effect: 0 adds A to the skill's name, as in the cast tested
    // before, and 1 adds B.
    pOther->CastMagic(FIRE, 0, &m_monster, 1);
    EXPECT_TRUE(m_log.Has("world.PlayEffect(FireB,ptr,ptr,1)"));
    EXPECT_EQ(pOther->GetAction()->m_wNextState, ACTION_SKILL);
}

TEST_F(CharacterCombatTest, ASkillCastAimsAtTheMarkedCreatureByItsRule) {
    RecordingICreature npc(support::Calls(), "npc.");
    npc.Returns("GetType", CREATURE_NPC);
    npc.Returns("GetId", 3);
    CCharacter* pOwn = Make(OWN_ID);
    CCharacter* pOther = Make(OTHER_ID);
    g_pSelectCreature = new CSelectCreature;
    struct Case {
        const char* what;
        ICreature* pMarked;
        WORD wSkill;
        DWORD dwTarget;     // 0: nothing sent
        BYTE btMonster;
        const char* szChat;  // the refusal, or null
    };
    // A marked monster is the aim for Fire but not for Heal. With nothing or an NPC marked, Heal
    // goes to the own character, while Fire without a mark and Bless on an NPC are refused, each
    // with its own chat line. The BYTE at the end of the request is 1 only for a monster.
    const Case cases[] = {
        {"monster, other-target skill", &m_monster, FIRE, MONSTER_ID, 1, nullptr},
        {"monster, self skill", &m_monster, HEAL, 0, 0, "Can not cast to the target"},
        {"nothing marked, other-target skill", nullptr, FIRE, 0, 0, "Can not cast to the target"},
        {"nothing marked, self skill", nullptr, HEAL, OWN_ID, 0, nullptr},
        {"an NPC, self skill", &npc, HEAL, OWN_ID, 0, nullptr},
        {"an NPC, any-target skill", &npc, BLESS, 0, 0, "No cast target"},
        {"another character, any-target skill", pOther, BLESS, OTHER_ID, 0, nullptr},
        {"oneself, any-target skill", pOwn, BLESS, OWN_ID, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_pSelectCreature->SetTarget(c.pMarked, 2);
        m_log.Clear();
        pOwn->CastSkill(c.wSkill);
        const std::vector<uint8_t> sent = Sent();
        if (c.dwTarget) {
            EXPECT_EQ(sent, Request(CS_SKILL_CAST, Fields().Word(c.wSkill).Dword(c.dwTarget).Byte(c.btMonster)));
            EXPECT_EQ(sent.size(), 11u);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        if (c.szChat)
            EXPECT_TRUE(m_log.Has(std::string("gui.AddChatLine(,") + c.szChat + ",4294967040,0,0)"));
        else
            EXPECT_TRUE(m_log.Starting("gui.AddChatLine(").empty());
    }
    // Casting while a skill plays is refused.
    pOwn->SetState(CREATURE_SKILL_ACTION);
    pOwn->CastSkill(FIRE);
    EXPECT_TRUE(m_log.Has("gui.AddChatLine(,Skill is in casting,4294967040,0,0)"));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CharacterCombatTest, OneFailedSkillLookupLocksTheSkills) {
    for (WORD wBad : {WORD{999}, NO_DATA}) {
        SCOPED_TRACE(wBad);
        CCharacter* pOwn = Make(OWN_ID);
        pOwn->CastSkill(wBad);
        EXPECT_TRUE(pOwn->IsSkillError());
        EXPECT_EQ(CountLog(wBad == NO_DATA ? NO_SKILL_DATA : NO_ITEM), 1);
        m_log.Clear();
        // Heal is a valid skill that would go to the own character, so a refusal here can only
        // come from the lock left by the failed lookup.
        pOwn->CastSkill(HEAL);
        EXPECT_TRUE(m_log.Has("gui.AddChatLine(,You are a pig of hacker,4294967040,0,0)"));
        EXPECT_TRUE(Sent().empty());
        Remove(pOwn);
        // The lock belongs to the character, and Remove ends it, while the error log is shared;
        // clearing it keeps the expected count at 1 for the second id.
        ClearErrLog();
    }
}

TEST_F(CharacterCombatTest, WithoutTargetMarkerOrOwnCreatureASkillCastOnlyLogs) {
    CCharacter* pOwn = Make(OWN_ID);
    ASSERT_EQ(g_pSelectCreature, nullptr);
    pOwn->CastSkill(HEAL);  // no marker: the own character
    EXPECT_EQ(CountLog("g_pSelectCreature"), 1);
    EXPECT_EQ(Sent(), Request(CS_SKILL_CAST, Fields().Word(HEAL).Dword(OWN_ID).Byte(0)));
    // Now the fallback is gone as well: the character still exists, but no aim can be found and
    // nothing is sent.
    g_pPlayer = nullptr;
    pOwn->CastSkill(HEAL);
    EXPECT_EQ(CountLog("g_pPlayer"), 1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CharacterCombatTest, AUsedSkillPlaysItsAnimationAndFacesTheTarget) {
    // The table is read from this file, so it has to be written before Init. The male action h9 is
    // the handle that shows as the last number of the played record, {1,0,1,9}.
    ASSERT_TRUE(m_folder.Write(SkillFile::FILE_NAME, "[SKILL]\n[NAME] Fire\n[WEAPON] 1\n[EFFECT] fire.fxo\n"
                                                     "[MALE_ACTION] h9\n[FEMALE_ACTION] h10\n[/SKILL]\nEnd\n"));
    ASSERT_TRUE(g_Skill.Init(&m_world));
    CCharacter* pOwn = Make(OWN_ID);
    pOwn->UseSkill(&m_monster, FIRE);
    EXPECT_EQ(pOwn->GetAction()->m_wState, ACTION_PLAY);
    EXPECT_EQ(RecordText(pOwn->GetAction()->m_pAction), "{1,0,1,9}");
    EXPECT_EQ(pOwn->GetState(), CREATURE_SKILL_ACTION);
    EXPECT_NEAR(pOwn->GetDirection().x, 1.0f, 1e-4f);
    EXPECT_FALSE(pOwn->IsSkillError());

    // A skill the table does not know locks the skills; the character still turns, to (0, 1, 0) for a
    // target where it stands.
    CCharacter* pOther = Make(OTHER_ID);
    pOther->UseSkill(&m_monster, BLESS);
    EXPECT_TRUE(pOther->IsSkillError());
    EXPECT_NEAR(pOther->GetDirection().x, 1.0f, 1e-4f);
    m_monster.Returns("GetPosition", pOther->GetPosition());
    pOther->UseSkill(&m_monster, BLESS);
    EXPECT_NEAR(pOther->GetDirection().y, 1.0f, 1e-4f);
    // g_Skill is a global, so its table would otherwise reach the tests that run after this one.
    g_Skill.Clear();
}

TEST_F(CharacterCombatTest, FlushHitsLandsThePendingHitsOnceAndTheMagicsEndDoesToo) {
    // The monster is a double and keeps no damage of its own, so it hands out this one: 25,
    // critical. The same numbers come back in SetDamage(25,1).
    DamageInfo damage{25, 1, &m_monster};
    m_monster.Returns<const DamageInfo*>("GetDamageInfo", &damage);
    CCharacter* pOwn = Make(OWN_ID);
    Hold(pOwn, CLOSE_ITEM);  // no magic pending
    m_log.Clear();
    pOwn->AddTarget(&m_monster);
    EXPECT_TRUE(m_log.Has("monster.ShowDamage(1,0)"));
    EXPECT_EQ(pOwn->GetTargets().size(), 1u);
    m_log.Clear();
    pOwn->FlushHits();
    // ShowDamage(1,0) only defers a hit; ShowDamage(0,0) shows it, after SetDamage has put the
    // numbers in place.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"monster.SetDamage(25,1)", "monster.ShowDamage(0,0)"}));
    m_log.Clear();
    pOwn->FlushHits();
    EXPECT_TRUE(m_log.Starting("monster.SetDamage(").empty());

    pOwn->AddTarget(&m_monster);
    m_log.Clear();
    // Ending the magic lands the waiting hit too and, with 1, makes the magic ready again.
    pOwn->EndMagic(1);
    EXPECT_TRUE(m_log.Has("monster.SetDamage(25,1)"));
    EXPECT_TRUE(pOwn->IsMagicReady());

    // A target without a pending hit is listed by the character but lands nothing.
    RecordingICreature empty(support::Calls(), "empty.");
    // Has no damage info to give, so AddTarget logs pDamage and stores no hit, but still lists the
    // creature; that is why both RemoveTarget calls below find their target.
    empty.Returns("GetId", 60);
    pOwn->AddTarget(&empty);
    EXPECT_EQ(CountLog("pDamage"), 1);
    m_log.Clear();
    pOwn->FlushHits();
    EXPECT_TRUE(m_log.Starting("empty.SetDamage(").empty());
    pOwn->RemoveTarget(&empty);
    pOwn->RemoveTarget(&m_monster);
    EXPECT_TRUE(pOwn->GetTargets().empty());
}

TEST_F(CharacterCombatTest, AHitShowsItsEffectsAndDamageAndTheOwnHpReachesTheGui) {
    CCharacter* pOther = Make(OTHER_ID);
    pOther->SetDamage(120, 1);
    EXPECT_EQ(pOther->GetDamageInfo()->wDamage, 120);
    EXPECT_EQ(pOther->GetDamageInfo()->btCritical, 1);
    EXPECT_EQ(pOther->GetDamageInfo()->pCreature, pOther);
    m_log.Clear();
    pOther->ShowDamage(1, 0);  // deferred: nothing yet
    EXPECT_TRUE(pOther->IsHitDeferred());
    EXPECT_TRUE(m_log.Lines().empty());
    pOther->ShowDamage(0, 0);
    // The critical effect comes first, then the number 120 at the character's position. The own,
    // uncritical hit below plays the own-hit effect in its place.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"world.PlayEffect(" + CRITICAL + ",ptr,ptr,0)",
                                                       "world.ShowDamage(120,{10.5,20.5,2.5},16711680,1)"}));

    CCharacter* pOwn = Make(OWN_ID);
    pOwn->SetDamage(30, 0);
    m_log.Clear();
    pOwn->ShowDamage(0, 0);
    // The GUI gets the values g_pdwMyHP points to, so 80 stays 80: the 30 is only shown here and
    // is not subtracted.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"gui.SetHP(200,80)", "world.PlayEffect(" + OWN_HIT + ",ptr,ptr,0)",
                                                       "world.ShowDamage(30,{10.5,20.5,2.5},16711680,0)"}));

    // More hit points reach the GUI at once; fewer wait for their hit.
    pOwn->SetHP(100, 200);
    m_log.Clear();
    pOwn->SetHP(150, 200);
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"gui.SetHP(200,150)"}));
    m_log.Clear();
    // 150 to 90 is a loss, so the GUI is not told yet, though GetHP below already returns 90. The
    // other character's 500 does not reach the GUI either, which shows the own hit points only.
    pOwn->SetHP(90, 200);
    pOther->SetHP(500, 600);
    EXPECT_TRUE(m_log.Lines().empty());
    int nHP = 0, nMaxHP = 0;
    pOwn->GetHP(&nHP, &nMaxHP);
    EXPECT_EQ(nHP, 90);
    EXPECT_EQ(nMaxHP, 200);
}

TEST_F(CharacterCombatTest, TheOwnCharactersDeathTellsTheSpiritGuide) {
    ASSERT_TRUE(m_folder.Write("May/Talk.txt", "[LEVEL] 0\n[DEAD]\n\"dead 0\"\n\"dead 1\"\n[/DEAD]\n[/LEVEL]\n"));
    // Has to come before Make, since the character gets its helper while it is made.
    g_bSpiritGuide = 1;
    CCharacter* pOwn = Make(OWN_ID);
    ASSERT_NE(pOwn->GetHelper(), nullptr);
    pOwn->Attack(&m_monster);
    EXPECT_TRUE(pOwn->IsTracing());
    m_log.Clear();
    pOwn->Die();
    EXPECT_EQ(m_log.Starting("gui.AddChatLine(Spirit,dead ").size(), 1u);
    EXPECT_FALSE(pOwn->IsTracing());
    EXPECT_EQ(pOwn->GetState(), CREATURE_DEAD);
    EXPECT_FALSE(pOwn->IsDead());  // the action reports it with its next step
    pOwn->Update(10);
    EXPECT_TRUE(pOwn->IsDead());

    // Another character dies without a word.
    CCharacter* pOther = Make(OTHER_ID);
    m_log.Clear();
    pOther->Die();
    EXPECT_TRUE(m_log.Starting("gui.AddChatLine(").empty());
    // Stop brings even a dying character back to STAND.
    pOther->Stop();
    EXPECT_EQ(pOther->GetState(), CREATURE_STAND);
}

TEST_F(CharacterCombatTest, AttackersAndTargetsAreForgottenOnBothSides) {
    CCharacter* pOwn = Make(OWN_ID);
    pOwn->AddAttacker(&m_monster);
    // A second entry for the same attacker is ignored, so one RemoveAttacker is enough to forget
    // it.
    pOwn->AddAttacker(&m_monster);
    EXPECT_EQ(pOwn->GetAttackers().size(), 1u);
    pOwn->AddTarget(&m_monster);
    m_log.Clear();
    pOwn->ReleaseCombatLinks();
    // The links run both ways: an attacker holds this character as its target, and a target holds
    // it as its attacker. Each is told to drop its end and both lists are emptied, so neither side
    // keeps a pointer to the other.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"monster.RemoveTarget(ptr)", "monster.RemoveAttacker(ptr)"}));
    EXPECT_TRUE(pOwn->GetAttackers().empty());
    EXPECT_TRUE(pOwn->GetTargets().empty());
    pOwn->AddAttacker(&m_monster);
    pOwn->RemoveAttacker(&m_monster);
    EXPECT_TRUE(pOwn->GetAttackers().empty());
}

TEST_F(CharacterCombatTest, BadCallsLogTheirLineAndGoOn) {
    CCharacter* pOwn = Make(OWN_ID);
    struct Case {
        const char* what;
        // A plain function pointer, which the lambdas convert to because they capture nothing;
        // that is why character and monster come in as arguments.
        void (*call)(CCharacter*, ICreature*);
        std::string line;
    };
    // All cases run on one character. The unknown skill comes last and leaves the skills locked,
    // which the final check relies on.
    const Case cases[] = {
        {"attack nobody", [](CCharacter* p, ICreature*) { p->Attack(nullptr); }, NO_ATTACK_TARGET},
        {"cast at nobody", [](CCharacter* p, ICreature*) { p->CastMagic(FIRE, 0, nullptr, 0); }, "pTarget"},
        {"unknown magic", [](CCharacter* p, ICreature* m) { p->CastMagic(999, 0, m, 0); }, NO_MAGIC},
        {"target nobody", [](CCharacter* p, ICreature*) { p->AddTarget(nullptr); }, "pTarget"},
        {"attacked by nobody", [](CCharacter* p, ICreature*) { p->AddAttacker(nullptr); }, "pAttacker"},
        {"no mercenary", [](CCharacter* p, ICreature*) { p->SetMercenary(nullptr); }, "pCreature"},
        {"an attacker not listed", [](CCharacter* p, ICreature* m) { p->RemoveAttacker(m); },
         "!\"Remove Attackers : None \""},
        {"a target not listed", [](CCharacter* p, ICreature* m) { p->RemoveTarget(m); },
         "!\"RemoveTarget : Target Creature None\""},
        {"a skill on nobody", [](CCharacter* p, ICreature*) { p->UseSkill(nullptr, FIRE); }, "pTarget"},
        {"an unknown skill", [](CCharacter* p, ICreature* m) { p->UseSkill(m, 999); }, NO_SKILL_ITEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearErrLog();
        c.call(pOwn, &m_monster);
        EXPECT_EQ(CountLog(c.line), 1);
    }
    EXPECT_TRUE(Sent().empty());
    pOwn->RemoveAttacker(nullptr);
    pOwn->RemoveTarget(nullptr);
    EXPECT_TRUE(pOwn->IsSkillError());  // the unknown skill locked them
}

}  // namespace
}  // namespace actions_test
