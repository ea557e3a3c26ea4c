// The own levels, experience, hit points and mana: the shared globals follow the server and the GUI's
// character window shows them; a class level-up redraws all four bars, plays its effect on the own
// creature and tells the companion; a class byte outside the four classes is dropped; hit points and
// maxima wait for the own creature before they reach the GUI.
#include "GameCombatFixture.h"

#include <algorithm>
#include <iterator>
#include <vector>

using namespace game_test;

namespace {

constexpr char LEVEL_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
// !"내가 없다"
const std::string NO_PLAYER = "!\"\xb3\xbb\xb0\xa1 \xbe\xf8\xb4\xd9\"";
constexpr char GREEN[] = "4278255360";  // 0xff00ff00

// The maximum stands once in the message but is meant for all four classes; level and experience
// are those of cls alone.
Fields LevelUp(BYTE cls, WORD level, DWORD maximum, DWORD exp) {
    return Fields().Byte(cls).Word(level).Dword(maximum).Dword(exp);
}
// A loss travels as the bit pattern of a negative number, so 0xFFFFFFEC is -20.
Fields ClassValue(BYTE cls, DWORD value) { return Fields().Byte(cls).Dword(value); }

class LevelTest : public FightFixture {
protected:
    // The levels add up to 14 and the experience is 10, 20, 30 and 40, each of 500. As the four
    // differ, a bar drawn with another class's value shows up in the log.
    void SetUp() override {
        FightFixture::SetUp();
        const WORD levels[4] = {9, 5, 0, 0};
        std::copy(std::begin(levels), std::end(levels), g_awMyClassLevel);
        for (int c = 0; c < 4; ++c) g_aMyClassExp[c] = {static_cast<DWORD>(10 * (c + 1)), 500};
    }
};

// The same start values with no own creature, for messages that come before it exists.
class LevelWithoutPlayerTest : public LevelTest {
protected:
    bool WithOwnCreature() const override { return false; }
};

}  // namespace

// Class 0 goes from 9 to 10, so the total shown is 10 + 5 + 0 + 0 = 15. All four bars are redrawn
// because the new maximum of 1000 holds for each, but only class 0 takes the message's experience;
// the others keep 20, 30 and 40. The final 0 of SetClassExp sets this redraw apart from a gain or
// a set, which pass 1.
TEST_F(LevelTest, AClassLevelUpSetsEveryMaximumRedrawsAllBarsPlaysItsEffectAndTellsTheCompanion) {
    WithHelper();
    EXPECT_EQ(Handle(SC_CLASS_LEVEL_UP, LevelUp(0, 10, 1000, 5)),
              (std::vector<std::string>{
                  "SetClassExp(0,1000,5,0)", "SetClassExp(1,1000,20,0)", "SetClassExp(2,1000,30,0)",
                  "SetClassExp(3,1000,40,0)", "world.PlayEffect(Close class level up,player,player,1)",
                  "helper.OnChat(_SHORT_SKILL_UP_)", "SetControlNumber(TXT_CINFO_SK1,10,0)",
                  "SetControlNumber(TXT_CINFO_SK2,5,0)", "SetControlNumber(TXT_CINFO_SK3,0,0)",
                  "SetControlNumber(TXT_CINFO_SK4,0,0)", "SetControlNumber(TXT_CINFO_TOTAL,15,0)",
                  "SetControlNumber(TXT_TOT_TOTLEVEL,15,0)", "SetProgress(PRO_CINFO_TOTAL,400,15,0,0)"}));
    EXPECT_EQ(g_awMyClassLevel[0], 10);
    // The maxima of all four have changed, the experience just for the class that rose.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g_aMyClassExp[c].dwExpMax, 1000u) << c;
    EXPECT_EQ(g_aMyClassExp[0].dwExp, 5u);
    EXPECT_EQ(g_aMyClassExp[1].dwExp, 20u);
}

TEST_F(LevelTest, EachClassHasItsEffectAndCompanionWord) {
    WithHelper();
    struct Case {
        BYTE cls;
        const char* effect;
        const char* word;
    };
    const Case cases[] = {
        {0, "Close class level up", "_SHORT_SKILL_UP_"},
        {1, "Range class level up", "_LONG_SKILL_UP_"},
        {2, "Dark magic class level up", "_BMAGIC_UP_"},
        {3, "White maguc class level up", "_WMAGIC_UP_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        // The bars and the window lines are the same for every class and are checked above; here
        // the effect and the companion's word have to match the class and come in this order.
        EXPECT_TRUE(support::InOrder(Handle(SC_CLASS_LEVEL_UP, LevelUp(c.cls, 3, 100, 1)),
                                     {std::string("world.PlayEffect(") + c.effect + ",player,player,1)",
                                      std::string("helper.OnChat(") + c.word + ")"}));
        EXPECT_EQ(g_awMyClassLevel[c.cls], 3);
    }
    EXPECT_EQ(Texts(LEVEL_SOURCE), std::vector<std::string>{});
}

TEST_F(LevelTest, WithoutACompanionALevelUpStillPlaysItsEffect) {
    const std::vector<std::string> calls = Handle(SC_CLASS_LEVEL_UP, LevelUp(1, 6, 800, 0));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "world.PlayEffect(Range class level up,player,player,1)"), 1);
    // Four bars, one effect and seven window lines. With a companion there would be one more, its
    // OnChat line.
    EXPECT_EQ(calls.size(), 4u + 1u + 7u);
}

// The companion is there but stays silent: its word hangs on the own creature just as the effect
// does. The level is stored even so, and the total becomes 9 + 7 = 16.
TEST_F(LevelWithoutPlayerTest, WithoutTheOwnCreatureALevelUpOnlyRedrawsTheWindow) {
    WithHelper();
    const std::vector<std::string> calls = Handle(SC_CLASS_LEVEL_UP, LevelUp(1, 7, 800, 0));
    EXPECT_EQ(calls.size(), 4u + 7u);
    EXPECT_EQ(calls.back(), "SetProgress(PRO_CINFO_TOTAL,400,16,0,0)");
    EXPECT_EQ(g_awMyClassLevel[1], 7);
}

TEST_F(LevelTest, GainsAndSetsRedrawOneBarAndAGainIsTold) {
    // A gain is added and told in the chat, a set replaces and is not told. Class 2 goes from 30
    // to 530, past its maximum of 500, and is not capped. Class 0 loses 20 of its 10: the stored
    // value wraps to 4294967286, while the chat line shows -20. Class 3 first gains to 47 and is
    // then set to 123.
    ExpectHandled({
        {SC_CLASS_EXP, ClassValue(2, 500),
         {"SetClassExp(2,500,530,1)", std::string("AddChatLine(,Dark Magic Exp:500,") + GREEN + ",0,0)"}},
        {SC_CLASS_EXP, ClassValue(0, 0xFFFFFFEC),
         {"SetClassExp(0,500,4294967286,1)", std::string("AddChatLine(,Close Attack Exp:-20,") + GREEN + ",0,0)"}},
        {SC_CLASS_EXP, ClassValue(1, 1),
         {"SetClassExp(1,500,21,1)", std::string("AddChatLine(,Range Attack Exp:1,") + GREEN + ",0,0)"}},
        {SC_CLASS_EXP, ClassValue(3, 7),
         {"SetClassExp(3,500,47,1)", std::string("AddChatLine(,White Magic Exp:7,") + GREEN + ",0,0)"}},
        {SC_CLASS_EXP_SET, ClassValue(3, 123), {"SetClassExp(3,500,123,1)"}},
    });
    EXPECT_EQ(g_aMyClassExp[2].dwExp, 530u);
    EXPECT_EQ(g_aMyClassExp[3].dwExp, 123u);
}

TEST_F(LevelTest, AClassOutsideTheFourIsLoggedAndItsMessageDropped) {
    // Kept to compare with afterwards, since a dropped message must leave all four classes as they
    // were.
    ClassExp before[4];
    std::copy(std::begin(g_aMyClassExp), std::end(g_aMyClassExp), before);
    // The first value past the classes and the largest a byte can hold. The class is used as an
    // index into arrays of four, so either would reach outside them if it got through.
    for (BYTE cls : {BYTE{4}, BYTE{255}}) {
        SCOPED_TRACE(cls);
        WithHelper();
        ExpectHandled({
            {SC_CLASS_LEVEL_UP, LevelUp(cls, 99, 7, 7), {}},
            {SC_CLASS_EXP, ClassValue(cls, 7), {}},
            {SC_CLASS_EXP_SET, ClassValue(cls, 7), {}},
        });
    }
    // Three messages for each of the two values.
    EXPECT_EQ(Count("btClass < NUM_CLASS", LEVEL_SOURCE), 6);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(g_aMyClassExp[c].dwExp, before[c].dwExp);
        EXPECT_EQ(g_aMyClassExp[c].dwExpMax, before[c].dwExpMax);
    }
    // Still the 9 from SetUp, not the 99 of the dropped level-up.
    EXPECT_EQ(g_awMyClassLevel[0], 9);
}

TEST_F(LevelTest, AnyCharactersLevelUpShowsOnceTheOwnCreatureIsThere) {
    Character(5, Vector3(1.0f, 2.0f, 0.0f));
    // The effect plays on the character the id names, the own one being 1000. Id 77 names nobody,
    // so nothing plays.
    ExpectHandled({
        {SC_LEVEL_UP_EFFECT, Fields().Dword(5),
         {"world.PlayEffect(\xb7\xb9\xba\xa7\xbe\xf7,c5,c5,1)"}},
        {SC_LEVEL_UP_EFFECT, Fields().Dword(1000),
         {"world.PlayEffect(\xb7\xb9\xba\xa7\xbe\xf7,player,player,1)"}},
        {SC_LEVEL_UP_EFFECT, Fields().Dword(77), {}},
    });
}

// Character 5 is there and could show the effect; the missing own creature alone holds it back.
TEST_F(LevelWithoutPlayerTest, WithoutTheOwnCreatureNoLevelUpShows) {
    Character(5, Vector3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(Handle(SC_LEVEL_UP_EFFECT, Fields().Dword(5)), std::vector<std::string>{});
}

TEST_F(LevelTest, HitPointsGoToTheOwnCreatureAndManaToTheGui) {
    m_adwHP[0] = 150;
    m_adwHP[1] = 200;
    g_dwMyMaxMP = 300;
    // The creature takes the current value first, the GUI's SetMP the maximum first. 0xFFFFFFFF
    // reaches the creature as -1 but is stored unchanged.
    ExpectHandled({
        {SC_HP, Fields().Dword(120), {"player.SetHP(120,200)"}},
        {SC_HP, Fields().Dword(0xFFFFFFFF), {"player.SetHP(-1,200)"}},
        {SC_MP, Fields().Dword(80), {"SetMP(300,80)"}},
    });
    EXPECT_EQ(m_adwHP[0], 0xFFFFFFFFu);
    EXPECT_EQ(g_dwMyMP, 80u);
    EXPECT_EQ(Texts(LEVEL_SOURCE), std::vector<std::string>{});
}

TEST_F(LevelTest, ANewMaximumBelowTheCurrentValueLowersItAndOneAboveLeavesIt) {
    struct Case {
        const char* name;
        DWORD hp, mp, maxHp, maxMp;
        DWORD hpAfter, mpAfter;
    };
    // With maxima of 100 and 50, 150 becomes 100 and 90 becomes 50. With 400 and 300 nothing
    // rises: a higher maximum does not heal. In the last row 0x80000000 is -2147483648, below 150,
    // so it becomes the current value as well.
    const Case cases[] = {
        {"both lowered", 150, 90, 100, 50, 100, 50},
        {"both kept", 150, 90, 400, 300, 150, 90},
        {"equal", 150, 90, 150, 90, 150, 90},
        // Compared signed: a maximum past the int range is below every value.
        {"negative maximum", 150, 90, 0x80000000, 0xFFFFFFFF, 0x80000000, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are set again for each case, as the message before may have lowered them.
        m_adwHP[0] = c.hp;
        g_dwMyMP = c.mp;
        // The calls print signed numbers, so the expected text is made from int while the globals
        // are compared as DWORD.
        const std::string hp = std::to_string(static_cast<int>(c.hpAfter)), maxHp = std::to_string(static_cast<int>(c.maxHp));
        const std::string mp = std::to_string(static_cast<int>(c.mpAfter)), maxMp = std::to_string(static_cast<int>(c.maxMp));
        EXPECT_EQ(Handle(SC_MAX_HP_MP, Fields().Dword(c.maxHp).Dword(c.maxMp)),
                  (std::vector<std::string>{"player.SetHP(" + hp + "," + maxHp + ")", "SetMP(" + maxMp + "," + mp + ")",
                                            "SetHP(" + maxHp + "," + hp + ")"}));
        EXPECT_EQ(m_adwHP[0], c.hpAfter);
        EXPECT_EQ(m_adwHP[1], c.maxHp);
        EXPECT_EQ(g_dwMyMP, c.mpAfter);
        EXPECT_EQ(g_dwMyMaxMP, c.maxMp);
    }
}

TEST_F(LevelWithoutPlayerTest, BeforeTheOwnCreatureExistsHitPointsAreKeptAndLoggedAndManaStillShows) {
    m_adwHP[0] = 150;
    m_adwHP[1] = 200;
    g_dwMyMP = 90;
    // The values are followed although nothing can show them: 180 is stored, then cut to the new
    // maximum of 170, and mana 90 to 60. The maximum message shows no mana either; the later SC_MP
    // does, and its 60 proves that the maximum was kept.
    ExpectHandled({
        {SC_HP, Fields().Dword(180), {}},
        {SC_MAX_HP_MP, Fields().Dword(170).Dword(60), {}},
        {SC_MP, Fields().Dword(40), {"SetMP(60,40)"}},
    });
    EXPECT_EQ(m_adwHP[0], 170u);
    EXPECT_EQ(m_adwHP[1], 170u);
    EXPECT_EQ(g_dwMyMaxMP, 60u);
    // One line for each of the two hit point messages; the mana message needs no creature and logs
    // nothing.
    EXPECT_EQ(Texts(LEVEL_SOURCE), (std::vector<std::string>{NO_PLAYER, NO_PLAYER}));
}

// Without the pair there is nowhere to store, so both messages end at the check. The maximum
// message then passes no mana to the GUI either, though its second field is mana.
TEST_F(LevelTest, WithoutTheHitPointPairTheHitPointMessagesOnlyLog) {
    g_pdwMyHP = nullptr;
    ExpectHandled({
        {SC_HP, Fields().Dword(180), {}},
        {SC_MAX_HP_MP, Fields().Dword(170).Dword(60), {}},
    });
    EXPECT_EQ(Texts(LEVEL_SOURCE), (std::vector<std::string>{"g_pdwMyHP", "g_pdwMyHP"}));
}

TEST_F(LevelTest, TypedValuesAndTheTotalLevelGoToTheGuiAndAFourthIndexIsLoggedAndPassedOn) {
    // Indexes 3 and 255 fail the check below 3, yet the GUI still gets them: the check logs and
    // does not stop the message. The total level message holds level, experience and maximum in
    // this order, while SetProgress takes the maximum before the experience.
    ExpectHandled({
        {SC_TYPE_VALUE, Fields().Byte(1).Word(77), {"SetTypeValue(1,77)"}},
        {SC_TYPE_VALUE, Fields().Byte(3).Word(5), {"SetTypeValue(3,5)"}},
        {SC_TYPE_VALUE, Fields().Byte(255).Word(65535), {"SetTypeValue(255,65535)"}},
        {SC_TOTAL_LEVEL, Fields().Dword(33).Dword(120).Dword(500),
         {"SetProgress(PRO_CINFO_TOTAL,500,120,1,0)", "SetControlNumber(TXT_CINFO_TOTAL,33,0)",
          "SetControlNumber(TXT_TOT_TOTLEVEL,33,0)"}},
    });
    EXPECT_EQ(Texts(LEVEL_SOURCE),
              (std::vector<std::string>{"0 <= btType && btType < 3", "0 <= btType && btType < 3"}));
}

TEST_F(LevelTest, EveryShortenedMessageIsLoggedByItsReaderAndHandledWithoutHarm) {
    // The messages are given whole, with values that are valid elsewhere in these tests, so what
    // the reader logs comes from the shortening and not from the contents.
    const std::vector<WholeMessage> messages = {
        {SC_CLASS_LEVEL_UP, LevelUp(0, 10, 1000, 5).Bytes()},
        {SC_CLASS_EXP, ClassValue(2, 500).Bytes()},
        {SC_LEVEL_UP_EFFECT, Fields().Dword(1000).Bytes()},
        {SC_HP, Fields().Dword(120).Bytes()},
        {SC_MP, Fields().Dword(80).Bytes()},
        {SC_MAX_HP_MP, Fields().Dword(400).Dword(300).Bytes()},
        {SC_TYPE_VALUE, Fields().Byte(1).Word(77).Bytes()},
        {SC_TOTAL_LEVEL, Fields().Dword(33).Dword(120).Dword(500).Bytes()},
        {SC_CLASS_EXP_SET, ClassValue(3, 123).Bytes()},
    };
    ExpectCutMessagesLogged(*Game(), messages, [] {}, [this] { return ReaderLines(); });
}
