// Weather and effects on creatures: the weather goes to the World whatever its value (an unknown one
// logged), potion effects play on the own player, status and bought-item effects on the creature named
// (a missing one logged), a skill item is used on a character or monster target, and ghosts turn the own
// character see-through and others invisible. Unknown kinds and ids change nothing.
#include <map>
#include <string>
#include <vector>

#include "GameCombatFixture.h"
#include "support/Packages.h"

using namespace game_test;

namespace {

constexpr char EFFECT_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
// The text of the failed check as it is logged, with its exclamation mark and quotes; Count looks
// for it, so it has to follow the handler's wording to the letter.
constexpr char NOT_FOUND[] = "!\"Not Found the Creature!\"";
constexpr char WEATHER_CHECK[] = "btWeather >= 0 && btWeather < 3";

// 힐링포션N, 마나포션N, 스턴공격, 이동정지, 공격정지a, 캐쉬NNNN.
const std::string HEALING = "\xc8\xfa\xb8\xb5\xc6\xf7\xbc\xc7";
const std::string MANA = "\xb8\xb6\xb3\xaa\xc6\xf7\xbc\xc7";
const std::string STUN = "\xbd\xba\xc5\xcf\xb0\xf8\xb0\xdd";
const std::string HOLD = "\xc0\xcc\xb5\xbf\xc1\xa4\xc1\xf6";
// The "a" is joined on as a string of its own because a hex escape takes in every hex digit after
// it: written in one literal, it would become part of the last escape.
const std::string NO_ATTACK = std::string("\xb0\xf8\xb0\xdd\xc1\xa4\xc1\xf6") + "a";
// The number is passed as text because its leading zeros belong to the effect's name, as in
// "0032".
std::string Cash(const char* number) { return std::string("\xc4\xb3\xbd\xac") + number; }

// The name a creature double writes its lines under ("c7" for "c7."), or null.
std::string Who(ICreature* pCreature) {
    // The cast gives null both for a null pointer and for a creature that is no recorder; the next
    // line tells the two apart as "null" and "ptr".
    const auto* pRecorder = dynamic_cast<const support::Recorder*>(pCreature);
    if (!pRecorder) return pCreature ? "ptr" : "null";
    std::string prefix = pRecorder->Prefix();
    if (!prefix.empty() && prefix.back() == '.') prefix.pop_back();
    return prefix;
}

// A creature double that names the creature a skill item is used on.
class Creature : public TestCreature {
public:
    // The dot is added here and taken off again by Who, so "c7" writes its calls as "c7.UseSkill"
    // and is named plain "c7" as an argument.
    Creature(const std::string& name, DWORD id) : TestCreature(name + ".", id, Vector3(1.0f, 2.0f, 0.0f)) {}
    void UseSkill(ICreature* pTarget, WORD wItemID) override {
        Log().Add(Prefix() + "UseSkill", Prefix() + "UseSkill(" + Who(pTarget) + "," + std::to_string(wItemID) + ")");
    }
};

// The fight's World; an effect names the creatures at its ends.
class EffectWorld : public FightWorld {
public:
    // Writes both ends by name, so that an effect played on the wrong creature shows in the
    // expected line.
    int PlayEffect(const char* name, ICreature* from, ICreature* to, int flag) override {
        Log().Add("world.PlayEffect", "world.PlayEffect(" + std::string(name ? name : "null") + "," + Who(from) + "," +
                                          Who(to) + "," + std::to_string(flag) + ")");
        return 1;
    }
};

IComponent* MakeEffectWorld() { return new EffectWorld; }
// Puts EffectWorld in the place of the "World" component; the null entry ends the table.
const ComponentInfo g_aEffectWorld[] = {{"World", MakeEffectWorld}, {nullptr, nullptr}};

// The effects tested here start and end on the same creature with flag 1, so Played("x", "m9")
// gives "world.PlayEffect(x,m9,m9,1)".
std::string Played(const std::string& name, const char* on) {
    return "world.PlayEffect(" + name + "," + on + "," + on + ",1)";
}

// The scene with its own creature "me" (1000), the character "c7", "c8" and the monster "m9"; frames
// leave out their per-frame calls.
class EffectTest : public GameFixture {
protected:
    // The component and the own creature have to be in place before MakeGame, since the scene
    // takes its World and its player when it is made. The log is cleared last, so that the calls
    // of the set-up are not left in it.
    void SetUp() override {
        GameFixture::SetUp();
        AddComponent(g_aEffectWorld);
        if (m_bOwnCreature) g_pOwnCreature = &m_me;
        ASSERT_NE(MakeGame(), nullptr);
        // The cast is unchecked and holds only because MakeEffectWorld made this World.
        m_pWorld = static_cast<EffectWorld*>(Game()->GetWorld());
        ASSERT_NE(m_pWorld, nullptr);
        // The maps hold plain pointers to members of the fixture, which live until after TearDown.
        // The keys have to match the ids given to the creatures below.
        m_pWorld->m_mapCharacters = {{7, &m_c7}, {8, &m_c8}};
        m_pWorld->m_mapMonsters = {{9, &m_m9}};
        m_log.Ignore({"Update", "me.SetChasing", "SetPlayerPosition"});
        m_log.Clear();
    }
    void TearDown() override {
        GameFixture::TearDown();
        RemoveComponent(g_aEffectWorld);
    }

    // Read during SetUp, so a derived fixture has to change it before it calls EffectTest::SetUp.
    bool m_bOwnCreature = true;
    EffectWorld* m_pWorld = nullptr;
    Creature m_me{"me", 1000};
    Creature m_c7{"c7", 7}, m_c8{"c8", 8}, m_m9{"m9", 9};
};

// Kind 0 takes the target for a character id, kind 1 for a monster id; the user is looked up among
// the characters, the own one included.
Fields UseOn(WORD item, DWORD user, DWORD target, BYTE kind) {
    return Fields().Word(item).Dword(user).Dword(target).Byte(kind);
}
// The layout shared by the monster status and the bought-item messages: a dword id, then a word
// for the kind.
Fields IdKind(DWORD id, WORD kind) { return Fields().Dword(id).Word(kind); }

}  // namespace

// Values 0 to 2 pass without a log line; 3 is the first one outside. An unknown value is still
// handed to the World unchanged, so the check only reports and does not stop it.
TEST_F(EffectTest, TheWeatherGoesToTheWorldAndAnUnknownOneIsLoggedFirst) {
    ExpectHandled({
        {SC_WEATHER, Fields().Byte(0), {"world.SetWeather(0)"}},
        {SC_WEATHER, Fields().Byte(1), {"world.SetWeather(1)"}},
        {SC_WEATHER, Fields().Byte(2), {"world.SetWeather(2)"}},
    });
    EXPECT_EQ(Texts(EFFECT_SOURCE), std::vector<std::string>{});
    ExpectHandled({
        {SC_WEATHER, Fields().Byte(5), {"world.SetWeather(5)"}},
        {SC_WEATHER, Fields().Byte(3), {"world.SetWeather(3)"}},
    });
    // One line for each of the two unknown values, 5 and 3.
    EXPECT_EQ(Count(WEATHER_CHECK, EFFECT_SOURCE), 2);
}

// Kinds 1 to 3 are healing and 4 to 6 mana, whose number starts again at 1: kind 5 plays mana 2.
// The neighbours 0 and 7 and the largest word play nothing.
TEST_F(EffectTest, PotionEffectsPlayOnTheOwnPlayer) {
    ExpectHandled({
        {SC_POTION_EFFECT, Fields().Word(1), {Played(HEALING + "1", "me")}},
        {SC_POTION_EFFECT, Fields().Word(2), {Played(HEALING + "2", "me")}},
        {SC_POTION_EFFECT, Fields().Word(3), {Played(HEALING + "3", "me")}},
        {SC_POTION_EFFECT, Fields().Word(4), {Played(MANA + "1", "me")}},
        {SC_POTION_EFFECT, Fields().Word(5), {Played(MANA + "2", "me")}},
        {SC_POTION_EFFECT, Fields().Word(6), {Played(MANA + "3", "me")}},
        {SC_POTION_EFFECT, Fields().Word(0), {}},
        {SC_POTION_EFFECT, Fields().Word(7), {}},
        {SC_POTION_EFFECT, Fields().Word(0xFFFF), {}},
    });
}

namespace {
class EffectWithoutPlayerTest : public EffectTest {
protected:
    // The flag goes first because the base SetUp makes the scene; set afterwards, it would come
    // too late.
    void SetUp() override {
        m_bOwnCreature = false;
        EffectTest::SetUp();
    }
};
}  // namespace

TEST_F(EffectWithoutPlayerTest, APotionEffectBeforeTheOwnCreatureExistsPlaysNothing) {
    ASSERT_EQ(Game()->GetPlayer(), nullptr);
    ExpectHandled({{SC_POTION_EFFECT, Fields().Word(1), {}}});
    // A missing own player is passed over in silence, unlike a missing monster or character in the
    // effect tests below.
    EXPECT_EQ(Texts(EFFECT_SOURCE), std::vector<std::string>{});
}

// 0x10009 is cut to 9 and finds "m9". In the last two rows first the user 99 and then the monster
// 10 is missing, and either one is enough to stop the use.
TEST_F(EffectTest, ASkillItemIsUsedOnACharacterOrMonsterTargetWhenBothAreThere) {
    ExpectHandled({
        {SC_USE_ON_TARGET,
         UseOn(55, 7, 8, 0),
         {"c7.UseSkill(c8,55)"}},
        // A monster id keeps its low 16 bits.
        {SC_USE_ON_TARGET,
         UseOn(56, 1000, 0x10009, 1),
         {"me.UseSkill(m9,56)"}},
        // Kinds past the monster name no target, whatever the ids.
        {SC_USE_ON_TARGET, UseOn(57, 7, 8, 2), {}},
        {SC_USE_ON_TARGET, UseOn(57, 7, 9, 255), {}},
        {SC_USE_ON_TARGET, UseOn(58, 99, 8, 0), {}},
        {SC_USE_ON_TARGET, UseOn(58, 7, 10, 1), {}},
    });
}

// Any byte but 0 means a ghost, as the 200 shows. The two calls run in opposite senses: a ghost
// gives SetTransparent(1) on the own character but SetVisible(0) on another.
TEST_F(EffectTest, AGhostTurnsTheOwnCharacterSeeThroughAndOthersInvisible) {
    ExpectHandled({
        {SC_CHARACTER_GHOST, Fields().Dword(1000).Byte(1), {"me.SetTransparent(1)"}},
        {SC_CHARACTER_GHOST, Fields().Dword(1000).Byte(0), {"me.SetTransparent(0)"}},
        {SC_CHARACTER_GHOST, Fields().Dword(7).Byte(1), {"c7.SetVisible(0)"}},
        {SC_CHARACTER_GHOST, Fields().Dword(7).Byte(200), {"c7.SetVisible(0)"}},
        {SC_CHARACTER_GHOST, Fields().Dword(7).Byte(0), {"c7.SetVisible(1)"}},
        {SC_CHARACTER_GHOST, Fields().Dword(99).Byte(1), {}},
    });
    EXPECT_EQ(Texts(EFFECT_SOURCE), std::vector<std::string>{});
}

// The id comes as a dword but only its low 16 bits count: 0x7FFF0009 finds monster 9. Kinds 0 and
// 4 play nothing and, with the monster there, log nothing.
TEST_F(EffectTest, StatusEffectsPlayOnTheMonsterAndAMissingOneIsLogged) {
    ExpectHandled({
        {SC_MONSTER_STATUS_EFFECT, IdKind(9, 1), {Played(STUN, "m9")}},
        {SC_MONSTER_STATUS_EFFECT, IdKind(0x7FFF0009, 2), {Played(HOLD, "m9")}},
        {SC_MONSTER_STATUS_EFFECT, IdKind(9, 3), {Played(NO_ATTACK, "m9")}},
        {SC_MONSTER_STATUS_EFFECT, IdKind(9, 0), {}},
        {SC_MONSTER_STATUS_EFFECT, IdKind(9, 4), {}},
    });
    EXPECT_EQ(Texts(EFFECT_SOURCE), std::vector<std::string>{});
    // Handled after the check for an empty log, so that the one line counted next can only come
    // from the missing monster 10.
    ExpectHandled({{SC_MONSTER_STATUS_EFFECT, IdKind(10, 1), {}}});
    EXPECT_EQ(Count(NOT_FOUND, EFFECT_SOURCE), 1);
}

// Kinds and effect numbers do not run in step (kind 4 plays "0032", kind 5 "0002"), so each pair
// is written out. Kind 1 shares its effect with the monster status of the same number.
TEST_F(EffectTest, EveryBoughtItemKindPlaysItsEffectOnTheCharacter) {
    const std::map<WORD, std::string> effects = {
        {1, STUN},          {4, Cash("0032")},  {5, Cash("0002")},  {6, Cash("0003")},  {7, Cash("0006")},
        {8, Cash("0040")},  {9, Cash("0008")},  {10, Cash("0012")}, {11, Cash("0028")}, {12, Cash("0029")},
        {14, Cash("0021")}, {15, Cash("0022")}, {16, Cash("0023")}, {17, Cash("0024")}, {18, Cash("0025")},
        {19, Cash("0026")}, {20, Cash("0027")}, {21, Cash("0005")}, {22, Cash("0010")}, {23, Cash("0014")},
        {24, Cash("0015")}, {25, Cash("0016")}, {26, Cash("0017")}, {27, Cash("0018")}, {28, Cash("0019")},
        {29, Cash("0020")}, {30, Cash("0038")}, {31, Cash("0046")}, {32, Cash("0060")}, {33, Cash("0061")},
        {34, Cash("0062")}, {35, Cash("0063")}, {36, Cash("0064")}, {37, Cash("0065")}, {38, Cash("0066")},
        {39, Cash("0070")}, {40, Cash("0071")}, {41, Cash("0072")}, {42, Cash("0073")},
    };
    std::vector<support::HandlerCase> rows;
    // Runs two past the last known kind, 42. The kinds not in the map, 0, 2, 3, 13, 43 and 44, get
    // a row that expects no call, so a new kind has to be added to the map as well.
    for (WORD kind = 0; kind <= 44; ++kind) {
        std::vector<std::string> calls = {};
        const auto found = effects.find(kind);
        if (found != effects.end()) calls.push_back(Played(found->second, "c7"));
        rows.push_back({SC_CASH_EFFECT, IdKind(7, kind), calls});
    }
    rows.push_back({SC_CASH_EFFECT, IdKind(7, 0xFFFF), {}});
    ExpectHandled(rows);
    EXPECT_EQ(Texts(EFFECT_SOURCE), std::vector<std::string>{});
}

// Kind 13 has no effect, yet it logs when character 99 is missing: the creature is checked
// whatever the kind. With "c7" there, the same kind is silent.
TEST_F(EffectTest, ABoughtItemEffectOnAMissingCharacterIsLoggedEvenWithoutAnEffect) {
    ExpectHandled({
        {SC_CASH_EFFECT, IdKind(7, 13), {}},
    });
    EXPECT_EQ(Count(NOT_FOUND, EFFECT_SOURCE), 0);
    ExpectHandled({
        {SC_CASH_EFFECT, IdKind(99, 13), {}},
        {SC_CASH_EFFECT, IdKind(99, 1), {}},
    });
    EXPECT_EQ(Count(NOT_FOUND, EFFECT_SOURCE), 2);
}

using EffectPackageTest = GameFixture;

TEST_F(EffectPackageTest, TheWorldPackageTakesEveryWeatherTheServerSends) {
    // Has to come before MakeGame, so that the scene's World is made from the package and not from
    // a double.
    support::PackageScope worldPackage("World");
    ASSERT_TRUE(worldPackage.Loaded());
    ASSERT_NE(MakeGame(), nullptr);
    World* pWorld = Game()->GetWorld();
    ASSERT_NE(pWorld, nullptr);
    // Each value differs from the one before it, so a weather that was not taken over would show;
    // 7 is kept although it is outside the known range.
    for (BYTE weather : {1, 2, 0, 7}) {
        Handle(SC_WEATHER, Fields().Byte(weather));
        EXPECT_EQ(pWorld->GetWeather(), weather);
    }
    // No creature to play on: the effects are asked for and found to have none.
    Handle(SC_POTION_EFFECT, Fields().Word(1));
    Handle(SC_MONSTER_STATUS_EFFECT, IdKind(9, 1));
    // The one line is from the monster status effect; the potion effect without a player adds
    // none.
    EXPECT_EQ(Count(NOT_FOUND, EFFECT_SOURCE), 1);
    // Ends the scene while worldPackage still exists: the local goes at the end of this body,
    // before TearDown runs.
    EndGame();
}
