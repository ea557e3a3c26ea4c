// Skill casts and the skill list: the caster turns to its target and casts (with the flag 1 in the first
// form, 0 and no value in the second), a cast on oneself faces north, the second form clears the sent
// attack request; the magic rule goes to the own creature once it exists; the skill list reaches the GUI
// and stops where the message ends.
#include "GameCombatFixture.h"

#include <vector>

using namespace game_test;

namespace {

constexpr char SKILL_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
constexpr DWORD OWN = 1000;
// !"없는 대상"
const std::string NO_SUCH_TARGET = "!\"\xbe\xf8\xb4\xc2 \xb4\xeb\xbb\xf3\"";

Fields Cast(WORD skill, DWORD caster, DWORD target, BYTE kind, WORD value) {
    return Fields().Word(skill).Dword(caster).Dword(target).Byte(kind).Word(value);
}
Fields Cast2(DWORD caster, WORD skill, DWORD target, BYTE kind) {
    return Fields().Dword(caster).Word(skill).Dword(target).Byte(kind);
}

class GameSkillTest : public FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        Monster(7, Vector3(13.0f, 24.0f, 0.0f));
        Character(5, Vector3(10.0f, 22.0f, 0.0f));
        m_log.Clear();
    }
};

class GameSkillWithoutPlayerTest : public GameSkillTest {
protected:
    bool WithOwnCreature() const override { return false; }
};

}  // namespace

TEST_F(GameSkillTest, ACastTurnsTheCasterToItsTargetAndCastsWithTheFlagOne) {
    ExpectHandled({
        {SC_SKILL_CAST, Cast(2501, 5, 7, 1, 9),
         {"c5.SetDirection({3,2,0})", "c5.BeginCast()",
          "c5.CastMagic(2501,9,m7,1)"}},
        {SC_SKILL_CAST, Cast(2501, 5, 0x00020007, 1, 65535),
         {"c5.SetDirection({3,2,0})", "c5.BeginCast()",
          "c5.CastMagic(2501,65535,m7,1)"}},
        {SC_SKILL_CAST, Cast(2502, 5, OWN, 0, 1),
         {"c5.SetDirection({0,-2,0})", "c5.BeginCast()",
          "c5.CastMagic(2502,1,player,1)"}},
        // On oneself: the target is the caster, looked up once, facing the default way.
        {SC_SKILL_CAST, Cast(2503, OWN, OWN, 0, 0),
         {"player.SetDirection({0,1,0})", "player.BeginCast()",
          "player.CastMagic(2503,0,player,1)"}},
        {SC_SKILL_CAST, Cast(2501, 5, 9, 1, 0), {}},
        {SC_SKILL_CAST, Cast(2501, 77, 7, 1, 0), {}},
        {SC_SKILL_CAST, Cast(2501, 5, 7, 2, 0), {}},
        {SC_SKILL_CAST, Cast(2501, 5, 7, 255, 0), {}},
    });
    EXPECT_EQ(Texts(SKILL_SOURCE), (std::vector<std::string>{"pOwner", NO_SUCH_TARGET, NO_SUCH_TARGET}));
}

TEST_F(GameSkillTest, TheSecondFormCastsWithoutValueAndFlagAndClearsTheSentRequestWhenTheTargetIsThere) {
    ExpectSentCleared(SC_SKILL_CAST2, {
        {"at a monster",
         Cast2(5, 2601, 7, 1),
         {"c5.SetMagicTarget(7,2601)", "c5.CastMagic(2601,0,m7,0)",
          "c5.SetDirection({3,2,0})"},
         true},
        {"any nonzero kind is a monster",
         Cast2(5, 2601, 7, 200),
         {"c5.SetMagicTarget(7,2601)", "c5.CastMagic(2601,0,m7,0)",
          "c5.SetDirection({3,2,0})"},
         true},
        {"at a character",
         Cast2(5, 2602, OWN, 0),
         {"c5.SetMagicTarget(1000,2602)",
          "c5.CastMagic(2602,0,player,0)", "c5.SetDirection({0,-2,0})"},
         true},
        {"a caster not held", Cast2(77, 2601, 7, 1), {}, true},
        {"a target not held", Cast2(5, 2601, 9, 1), {}, false},
    });
    EXPECT_EQ(Texts(SKILL_SOURCE), std::vector<std::string>{});
}

TEST_F(GameSkillTest, TheMagicRuleGoesToTheOwnCreature) {
    ExpectHandled({
        {SC_OP_105, Fields().Byte(2), {"player.SetMagicWeapon(0,2)"}},
        {SC_OP_105, Fields().Byte(255), {"player.SetMagicWeapon(0,255)"}},
    });
    EXPECT_EQ(Texts(SKILL_SOURCE), std::vector<std::string>{});
}

TEST_F(GameSkillWithoutPlayerTest, TheMagicRuleBeforeTheOwnCreatureExistsIsOnlyLogged) {
    EXPECT_EQ(Handle(SC_OP_105, Fields().Byte(1)), std::vector<std::string>{});
    EXPECT_EQ(Texts(SKILL_SOURCE), std::vector<std::string>{"m_pPlayer"});
}

TEST_F(GameSkillTest, SkillsReachTheGuiAndTheListIsRefreshedOnceMoreWhenTheFirstRefreshFails) {
    ExpectHandled({
        {SC_SKILL_ADD, Fields().Word(4501), {"AddSkill(4501)"}},
        {SC_SKILL_LIST, Fields().Byte(3).Word(10).Word(65535).Word(10),
         {"AddSkill(10)", "AddSkill(65535)", "AddSkill(10)", "Refresh()", "Refresh()"}},
        {SC_SKILL_LIST, Fields().Byte(0), {"Refresh()", "Refresh()"}},
    });
    m_services->gui.Returns("Refresh", 1);
    EXPECT_EQ(Handle(SC_SKILL_LIST, Fields().Byte(1).Word(7)), (std::vector<std::string>{"AddSkill(7)", "Refresh()"}));
}

TEST_F(GameSkillTest, AListCountBeyondTheMessageStopsWhereTheMessageEnds) {
    m_services->gui.Returns("Refresh", 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> fields;
        std::vector<std::string> calls;
        int readerLines;  // a short last entry is still read, with its reader's line
        bool cut;         // the list's own line
    };
    const Case cases[] = {
        // The frame's padding gives four skills of zeros, and no more.
        {"200 named, two there", Fields().Byte(200).Word(11).Word(12).Bytes(),
         {"AddSkill(11)", "AddSkill(12)", "AddSkill(0)", "AddSkill(0)", "AddSkill(0)", "AddSkill(0)", "Refresh()"}, 0,
         true},
        // The frame's padding completes the half entry and gives the count 0.
        {"two named, one and a half there", Fields().Byte(2).Word(11).Byte(0x0C).Bytes(),
         {"AddSkill(11)", "AddSkill(12)", "Refresh()"}, 0, false},
        {"no count", {}, {"Refresh()"}, 0, false},
        {"255 named, none there", Fields().Byte(255).Bytes(),
         {"AddSkill(0)", "AddSkill(0)", "AddSkill(0)", "AddSkill(0)", "AddSkill(0)", "AddSkill(0)", "Refresh()"}, 0, true},
    };
    int lists = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = ReaderLines();
        EXPECT_EQ(Deliver(SC_SKILL_LIST, c.fields), c.calls);
        EXPECT_EQ(ReaderLines() - before, c.readerLines);
        lists += c.cut ? 1 : 0;
        EXPECT_EQ(Count("Skill list ends after 6 of 200 entries") + Count("Skill list ends after 6 of 255 entries"),
                  lists);
    }
}

TEST_F(GameSkillTest, EveryShortenedCastIsLoggedByItsReaderAndHandledWithoutHarm) {
    const std::vector<WholeMessage> messages = {
        {SC_SKILL_CAST, Cast(2501, 5, 7, 1, 9).Bytes()},
        {SC_SKILL_CAST2, Cast2(5, 2601, 7, 1).Bytes()},
        {SC_OP_105, Fields().Byte(2).Bytes()},
        {SC_SKILL_ADD, Fields().Word(4501).Bytes()},
    };
    ExpectCutMessagesLogged(*Game(), messages, [] {}, [this] { return ReaderLines(); });
}
