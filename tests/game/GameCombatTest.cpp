// Attacks, hits and deaths: the attacker turns to its target and attacks, the hit waits in the one hit
// with its damage and links attacker and target, hit points follow the server, deaths go to the
// creatures and the own one to the GUI; the companion hears of the own character's targets. Messages
// cut short and creatures the World does not hold are taken without harm.
#include "GameCombatFixture.h"

#include <vector>

using namespace game_test;

namespace {

// The source name the handlers' log lines are looked up under; an empty list from Texts for it
// means that a test's messages logged nothing there.
constexpr char COMBAT_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
// Has to equal the id FightFixture gives m_player, or the rows that use it would name some other
// creature.
constexpr DWORD OWN = 1000;

// The word 0xBEEF between the ids and the kind shows up in no expected call. Kind 0 looks the
// target up among the characters, kind 1 among the monsters.
Fields Attack(DWORD target, DWORD attacker, BYTE kind, DWORD ms) {
    return Fields().Dword(target).Dword(attacker).Word(0xBEEF).Byte(kind).Dword(ms);
}
// The monster id is a word while the character id is a dword; damage and critical come back as the
// two arguments of SetDamage.
Fields HitMonster(WORD monster, DWORD character, WORD damage, BYTE critical) {
    return Fields().Word(monster).Dword(character).Word(damage).Byte(critical);
}
// The words 11 and 12 reach no expected call; ms comes back as the monster's SetAttackTime.
Fields HitCharacter(WORD monster, DWORD character, WORD damage, BYTE critical, DWORD ms) {
    return Fields().Word(monster).Dword(character).Word(damage).Byte(critical).Word(11).Word(12).Dword(ms);
}

class CombatTest : public FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        // The spots fix the directions expected below. From the own creature at (10,20) to the
        // wolf is (3,4), and to the character at (10,22) it is (0,2); the way back has the signs
        // turned.
        m_wolf = &Monster(7, Vector3(13.0f, 24.0f, 0.0f));
        m_wolf->Returns("GetName", "Wolf");
        // Hits are subtracted from this 100. The double's SetHP leaves the field as it is, so each
        // hit in a test starts from 100 again.
        m_wolf->m_nHP = m_wolf->m_nMaxHP = 100;
        m_other = &Character(5, Vector3(10.0f, 22.0f, 0.0f));
        m_other->Returns("GetName", "Tobin");
        m_log.Clear();
    }
    FightCreature* m_wolf = nullptr;
    FightCreature* m_other = nullptr;
};

}  // namespace

// Each row starts with the mark at 1. It falls to 0 only where the attack is carried out, even
// when the attacker is not the own character; a row with an unknown kind, attacker or monster
// makes no call and leaves it at 1.
TEST_F(CombatTest, AnAttackTurnsTheAttackerToItsTargetAndClearsTheSentRequestWhoeverAttacks) {
    WithHelper();
    ExpectSentCleared(SC_CHARACTER_ATTACK, {
        {"the own character at a monster",
         Attack(7, OWN, 1, 900),
         {"player.SetDirection({3,4,0})",
          "SetDirection(3,4)", "player.SetAttackTime(900)", "player.Attack(m7)",
          "helper.OnTarget(Wolf)"},
         true},
        {"a monster id's high bits are not looked at",
         Attack(0x00030007, OWN, 1, 0),
         {"player.SetDirection({3,4,0})",
          "SetDirection(3,4)", "player.SetAttackTime(0)", "player.Attack(m7)",
          "helper.OnTarget(Wolf)"},
         true},
        {"the own character at another",
         Attack(5, OWN, 0, 700),
         {"player.SetDirection({0,2,0})",
          "SetDirection(0,2)", "player.SetAttackTime(700)", "player.Attack(c5)",
          "helper.OnTarget(Tobin)"},
         true},
        // The companion hears only of the own character's targets.
        {"another at the own character",
         Attack(OWN, 5, 0, 800),
         {"c5.SetDirection({0,-2,0})",
          "SetDirection(0,-2)", "c5.SetAttackTime(800)", "c5.Attack(player)"},
         true},
        {"target kind 2", Attack(7, OWN, 2, 900), {}, false},
        {"target kind 255", Attack(7, OWN, 255, 900), {}, false},
        {"no such attacker", Attack(7, 77, 1, 900), {}, false},
        {"no such monster", Attack(9, OWN, 1, 900), {}, false},
    });
    // The rejected rows are silent too: a missing attacker or monster logs nothing here.
    EXPECT_EQ(Texts(COMBAT_SOURCE), std::vector<std::string>{});
}

TEST_F(CombatTest, ADeadAttackerNeitherTurnsNorAttacksAndTheSameSpotFacesNorth) {
    // Only this character is dead. The wolf it aims at is alive, so the empty call list comes from
    // the attacker's state, and the own creature can still attack further down.
    m_other->Returns("GetState", CREATURE_DEAD);
    AttackSent() = 1;
    EXPECT_EQ(Handle(SC_CHARACTER_ATTACK, Attack(7, 5, 1, 900)),
              (std::vector<std::string>{}));
    EXPECT_EQ(AttackSent(), 1);

    // Now attacker and target share one spot and their difference is (0,0,0), which gives no
    // direction; (0,1) is expected in its place.
    m_wolf->Place(Vector3(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(Handle(SC_CHARACTER_ATTACK, Attack(7, OWN, 1, 900)),
              (std::vector<std::string>{
                                        "player.SetDirection({0,1,0})", "SetDirection(0,1)", "player.SetAttackTime(900)",
                                        "player.Attack(m7)"}));
    EXPECT_EQ(AttackSent(), 0);
}

// The damage is read as an unsigned word: 65535 gives 100 - 65535 = -65435, where a signed reading
// of -1 would have raised the hit points to 101. If either the monster or the character is
// missing, nothing is called at all.
TEST_F(CombatTest, AHitOnAMonsterWaitsInItAndLinksBothAndItsHitPointsMayFallBelowZero) {
    ExpectHandled({
        // 100 hit points less 130: -30, the maximum kept.
        {SC_CHARACTER_HIT_MONSTER, HitMonster(7, OWN, 130, 1),
         {"m7.SetDamage(130,1)", "player.AddTarget(m7)",
          "m7.AddAttacker(player)", "m7.SetHP(-30,0)"}},
        {SC_CHARACTER_HIT_MONSTER, HitMonster(7, 5, 65535, 0),
         {"m7.SetDamage(65535,0)", "c5.AddTarget(m7)",
          "m7.AddAttacker(c5)", "m7.SetHP(-65435,0)"}},
        {SC_CHARACTER_HIT_MONSTER, HitMonster(9, OWN, 10, 0), {}},
        {SC_CHARACTER_HIT_MONSTER, HitMonster(7, 77, 10, 0), {}},
    });
    // With the companion, the own character's hit names the monster to it; another's does not.
    WithHelper();
    const std::vector<std::string> own = Handle(SC_CHARACTER_HIT_MONSTER, HitMonster(7, OWN, 5, 0));
    // back() on an empty vector is undefined, so the test stops here if the hit made no calls.
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back(), "helper.OnTarget(Wolf)");
    // 100 - 5 = 95. With SetHP as the last line, no helper line followed it.
    EXPECT_EQ(Handle(SC_CHARACTER_HIT_MONSTER, HitMonster(7, 5, 5, 0)).back(), "m7.SetHP(95,0)");
}

// The direction is target minus monster: (10-13, 20-24) = (-3,-4) for the own character and
// (10-13, 22-24) = (-3,-2) for the other. Damage and the links between the two are expected for
// the own character alone. The attack time is set after Attack here, while a character's attack
// sets it before.
TEST_F(CombatTest, AMonstersHitOnTheOwnCharacterIsShownAndLinkedWhileOnAnotherItOnlyAttacks) {
    ExpectHandled({
        {SC_MONSTER_HIT_CHARACTER, HitCharacter(7, OWN, 25, 1, 1200),
         {"m7.SetDirection({-3,-4,0})",
          "player.SetDamage(25,1)", "m7.Attack(player)", "m7.AddTarget(player)", "player.AddAttacker(m7)",
          "m7.SetAttackTime(1200)"}},
        {SC_MONSTER_HIT_CHARACTER, HitCharacter(7, 5, 25, 0, 600),
         {"m7.SetDirection({-3,-2,0})",
          "m7.Attack(c5)", "m7.SetAttackTime(600)"}},
        {SC_MONSTER_HIT_CHARACTER, HitCharacter(9, OWN, 25, 0, 600), {}},
        {SC_MONSTER_HIT_CHARACTER, HitCharacter(7, 77, 25, 0, 600), {}},
    });
    // The same monster and character made calls in the first row, so the empty list now comes from
    // the wolf's state. It stays dead from here on, which is why this step is last.
    m_wolf->Returns("GetState", CREATURE_DEAD);
    EXPECT_EQ(Handle(SC_MONSTER_HIT_CHARACTER, HitCharacter(7, OWN, 25, 0, 600)),
              (std::vector<std::string>{}));
}

// Hit points are read as signed 32-bit values, so 0xFFFFFFF6 arrives as -10.
TEST_F(CombatTest, HitPointsAndDeathsGoToTheCreaturesAndTheOwnDeathToTheGuiEvenWithoutItsCreature) {
    ExpectHandled({
        {SC_MONSTER_HP, Fields().Word(7).Dword(40).Dword(120), {"m7.SetHP(40,120)"}},
        {SC_MONSTER_HP, Fields().Word(7).Dword(0xFFFFFFF6).Dword(0), {"m7.SetHP(-10,0)"}},
        {SC_MONSTER_HP, Fields().Word(9).Dword(40).Dword(120), {}},
        {SC_MONSTER_DIE, Fields().Word(7), {"m7.Die()"}},
        {SC_MONSTER_DIE, Fields().Word(9), {}},
        {SC_CHARACTER_DIE, Fields().Dword(5), {"c5.Die()"}},
        {SC_CHARACTER_DIE, Fields().Dword(77), {}},
        {SC_CHARACTER_DIE, Fields().Dword(OWN), {"player.Die()", "SetPlayerAlive(0)"}},
    });
    // Two rows name the missing monster 9 but one line is expected, so only one of those two
    // messages logs it. The missing character 77 logs nothing.
    EXPECT_EQ(Texts(COMBAT_SOURCE), std::vector<std::string>{"pMonster"});
    // The World holds the own creature no more.
    g_pOwnCreature = nullptr;
    // The own death is told by the id in the message, not by finding the creature: Die is left
    // out, the call to the GUI stays.
    EXPECT_EQ(Handle(SC_CHARACTER_DIE, Fields().Dword(OWN)),
              (std::vector<std::string>{"SetPlayerAlive(0)"}));
}

TEST_F(CombatTest, TheTargetsHitPointsGoToItOnlyWhileTheTargetIsAMonster) {
    // Gives id 5 to a monster as well as to the character from SetUp, so that a lookup by id alone
    // would reach the wrong one.
    Monster(5, Vector3(1.0f, 1.0f, 0.0f));
    struct Case {
        const char* name;
        BYTE type;
        DWORD id;
        std::vector<std::string> calls;
    };
    // The target id is cut to its low 16 bits for a monster: 0x10007 becomes 7. The last row has a
    // valid monster id but type 0, so the type decides.
    const Case cases[] = {
        {"monster 7", 2, 7, {"m7.SetHP(55,0)"}},
        {"monster 7 by a wide id", 2, 0x10007, {"m7.SetHP(55,0)"}},
        {"a monster not held", 2, 9, {}},
        // Character 5's hit points are not those of monster 5.
        {"character 5", 1, 5, {}},
        {"no target", 0, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_btTargetType = c.type;
        g_dwTargetID = c.id;
        // Handled alone: a frame would chase the target.
        EXPECT_EQ(Deliver(SC_TARGET_HP, Fields().Dword(55).Bytes()), c.calls);
    }
    // The target is a global and outlives the test; left set, it would be a target for later
    // frames and tests.
    g_btTargetType = 0;
    EXPECT_EQ(Texts(COMBAT_SOURCE), std::vector<std::string>{});
}

// 255 has to come out as 255.0, not as the -1 a signed byte would give; 0 is taken as it is.
TEST_F(CombatTest, TheAttackRangeIsTheBytesValue) {
    for (BYTE range : {BYTE{2}, BYTE{0}, BYTE{255}}) {
        SCOPED_TRACE(range);
        EXPECT_EQ(Handle(SC_ATTACK_RANGE, Fields().Byte(range)), std::vector<std::string>{});
        EXPECT_EQ(CGameTestAccess::AttackRange(*Game()), static_cast<float>(range));
    }
}

TEST_F(CombatTest, EveryShortenedMessageIsLoggedByItsReaderAndHandledWithoutHarm) {
    // Makes the wolf the target, so that SC_TARGET_HP in the list below has a monster to go to.
    g_btTargetType = 2;
    g_dwTargetID = 7;
    const std::vector<WholeMessage> messages = {
        {SC_MONSTER_HP, Fields().Word(7).Dword(40).Dword(120).Bytes()},
        {SC_CHARACTER_HIT_MONSTER, HitMonster(7, OWN, 130, 1).Bytes()},
        {SC_MONSTER_HIT_CHARACTER, HitCharacter(7, OWN, 25, 1, 1200).Bytes()},
        {SC_CHARACTER_DIE, Fields().Dword(5).Bytes()},
        {SC_MONSTER_DIE, Fields().Word(7).Bytes()},
        {SC_TARGET_HP, Fields().Dword(55).Bytes()},
        {SC_CHARACTER_ATTACK, Attack(7, OWN, 1, 900).Bytes()},
        {SC_ATTACK_RANGE, Fields().Byte(3).Bytes()},
    };
    // The last argument counts the reader's own log lines, by which a cut message is seen to be
    // logged.
    ExpectCutMessagesLogged(*Game(), messages, [] {}, [this] { return ReaderLines(); });
}
