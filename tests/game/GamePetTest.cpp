// The pet messages: the own pet's information and experience for the pet window (the experience over the
// maximum last given), a character's pet summoned, dismissed and renamed through the character (the pet
// window's controls only for the own one), the own pet's power bar, and the own companion sent at the
// target named. Unknown owners and targets change nothing (a rename logs), and the five dropped types
// read nothing.
#include <string>
#include <vector>

#include "GameCombatFixture.h"
#include "creatures/Helper.h"

using namespace game_test;

namespace {

constexpr char PET_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
// The exclamation mark and the inner quotes belong to the logged text, so they must stay for the
// counts to match.
constexpr char NO_OWNER[] = "!\"Do Not Exist the Character\"";

// The companion double: whom it is sent at.
class RecordingHelper : public CHelper {
public:
    // The target is noted by its recorder's prefix, such as "c7.", in the order of the calls. A
    // null target or one that is no recorder is noted as "?", so a wrong call still shows up in
    // the comparison.
    void Attack(ICreature* pTarget) override {
        const auto* pRecorder = dynamic_cast<const support::Recorder*>(pTarget);
        m_vecTargets.push_back(pRecorder ? pRecorder->Prefix() : "?");
    }
    std::vector<std::string> m_vecTargets;
};

// The fight's scene: its own creature "player." (1000), here with the character "c7." and the monster "m9.".
class PetMessageTest : public FightFixture {
protected:
    // The experience and its maximum are globals that outlive a test, so both start from zero
    // here; the test of experience before any information relies on it.
    void SetUp() override {
        FightFixture::SetUp();
        g_dwMyPetExp = g_dwMyPetMaxExp = 0;
        Character(7, Vector3(3.0f, 4.0f, 0.0f));
        Monster(9, Vector3(5.0f, 6.0f, 0.0f));
        m_log.Ignore({"SetPlayerPosition"});
    }
    void TearDown() override {
        FightFixture::TearDown();
        g_dwMyPetExp = g_dwMyPetMaxExp = 0;
    }
};

// Builds the message in its wire order, with the name after the fifth value although the GUI call
// takes it first. The seven words 11 to 17 all differ, so two swapped fields would fail the
// comparison.
Fields PetInfo(const std::string& name, DWORD exp, DWORD expMax) {
    Fields f;
    f.Byte(3).Dword(1200).Dword(exp).Dword(expMax).Word(7).String(name);
    for (WORD w = 11; w <= 17; ++w) f.Word(w);
    return f;
}
Fields Owner(DWORD id) { return Fields().Dword(id); }
Fields Summon(DWORD owner, BYTE type, const std::string& name) { return Fields().Dword(owner).Byte(type).String(name); }
// The leading value matches neither creature placed here, so a handler that took it for the
// target's id would miss both.
Fields Target(DWORD id, BYTE kind) { return Fields().Dword(0xDEADBEEF).Dword(id).Byte(kind); }

}  // namespace

// The rows depend on their order, since each experience message is shown over the maximum from the
// information before it. The experience text and bar print signed numbers: 0xFFFFFFFF appears as
// -1 and a maximum of 0x80000000 as -2147483648, while the pet window's call prints the same
// maximum as 2147483648.
TEST_F(PetMessageTest, TheOwnPetsInformationGoesToTheGuiNameFirstAndItsExperienceIsShownOverTheMaximum) {
    ExpectHandled({
        {SC_PET_INFO, PetInfo("Pip", 40, 100), {"SetPetInfo(Pip,3,1200,40,100,7,11,12,13,14,15,16,17)"}},
        {SC_PET_EXP,
         Fields().Dword(45),
         {"SetControlText(TXT_PET_EXP,45/100,0)", "SetProgress(PRO_PET_EXP,100,45,1,0)"}},
        {SC_PET_EXP,
         Fields().Dword(0xFFFFFFFF),
         {"SetControlText(TXT_PET_EXP,-1/100,0)", "SetProgress(PRO_PET_EXP,100,-1,1,0)"}},
        {SC_PET_INFO, PetInfo("", 0, 0x80000000), {"SetPetInfo(,3,1200,0,2147483648,7,11,12,13,14,15,16,17)"}},
        {SC_PET_EXP,
         Fields().Dword(5),
         {"SetControlText(TXT_PET_EXP,5/-2147483648,0)", "SetProgress(PRO_PET_EXP,-2147483648,5,1,0)"}},
    });
    // The globals keep the unsigned values whatever the text shows, and the last experience
    // message has replaced the 0 that came with the information.
    EXPECT_EQ(g_dwMyPetExp, 5u);
    EXPECT_EQ(g_dwMyPetMaxExp, 0x80000000u);
}

TEST_F(PetMessageTest, ExperienceBeforeAnyInformationIsShownOverZero) {
    ExpectHandled({
        {SC_PET_EXP, Fields().Dword(12), {"SetControlText(TXT_PET_EXP,12/0,0)", "SetProgress(PRO_PET_EXP,0,12,1,0)"}},
    });
}

TEST_F(PetMessageTest, ASummonedPetIsMadeAndNamedByItsOwnerAndOnlyTheOwnTurnsThePetButton) {
    ExpectHandled({
        {SC_PET_SUMMON,
         Summon(1000, 1, "Pip"),
         {"player.SummonPet(1,0)", "player.SetPetName(Pip,0)",
          "SetControlText(BTN_PET_USE,Pet Off,0)"}},
        {SC_PET_SUMMON, Summon(7, 4, "Rex"), {"c7.SummonPet(4,0)", "c7.SetPetName(Rex,0)"}},
        {SC_PET_SUMMON, Summon(99, 1, "Nobody"), {}},
        {SC_PET_DISMISS,
         Owner(1000),
         {"player.DismissPet()", "SetControlText(BTN_PET_USE,Pet On,0)"}},
        {SC_PET_DISMISS, Owner(7), {"c7.DismissPet()"}},
        {SC_PET_DISMISS, Owner(99), {}},
    });
    // An owner the scene lacks, 99 here, is passed over without a log line, unlike in a rename.
    EXPECT_EQ(Texts(PET_SOURCE), std::vector<std::string>{});
}

TEST_F(PetMessageTest, ARenameNamesTheOwnersPetAndAMissingOwnerIsLogged) {
    const std::string longName(300, 'p');
    ExpectHandled({
        {SC_PET_RENAME,
         Fields().Dword(1000).String("Rex"),
         {"player.SetPetName(Rex,0)", "SetControlText(EDT_PET_NAME,Rex,0)"}},
        {SC_PET_RENAME,
         Fields().Dword(1000).String(""),
         {"player.SetPetName(,0)", "SetControlText(EDT_PET_NAME,,0)"}},
        {SC_PET_RENAME,
         Fields().Dword(7).String(longName),
         {"c7.SetPetName(" + longName.substr(0, 255) + ",0)"}},
    });
    // Checked before the unknown owner is tried, so the single line counted afterwards can only
    // come from that rename.
    EXPECT_EQ(Count(NO_OWNER, PET_SOURCE), 0);
    ExpectHandled({{SC_PET_RENAME, Fields().Dword(99).String("Rex"), {}}});
    EXPECT_EQ(Count(NO_OWNER, PET_SOURCE), 1);
}

// The bar runs to 1000, yet 65535 is handed on unclamped.
TEST_F(PetMessageTest, OnlyTheOwnPetsPowerMovesTheBar) {
    ExpectHandled({
        {SC_PET_POWER, Fields().Dword(1000).Word(750), {"SetProgress(PRO_PET_POW,1000,750,1,0)"}},
        {SC_PET_POWER, Fields().Dword(1000).Word(0xFFFF), {"SetProgress(PRO_PET_POW,1000,65535,1,0)"}},
        {SC_PET_POWER, Fields().Dword(7).Word(500), {}},
        {SC_PET_POWER, Fields().Dword(99).Word(500), {}},
    });
}

TEST_F(PetMessageTest, TheOwnCompanionIsSentAtACharacterOrMonsterTarget) {
    RecordingHelper helper;
    g_pHelper = &helper;
    // The companion's calls go to its own list and not to the log, so even the rows that send it
    // expect no lines. Id 0x30009 reaches monster 9, its low word. The last two rows name an
    // existing id under the wrong kind and send nobody.
    ExpectHandled({
        {SC_PET_TARGET, Target(7, 0), {}},
        {SC_PET_TARGET, Target(0x30009, 1), {}},
        // Every kind but a character names a monster.
        {SC_PET_TARGET, Target(9, 2), {}},
        {SC_PET_TARGET, Target(9, 0), {}},
        {SC_PET_TARGET, Target(7, 1), {}},
    });
    EXPECT_EQ(helper.m_vecTargets, (std::vector<std::string>{"c7.", "m9.", "m9."}));
    // The companion is a local, so the global must let go of it before the test ends; the same
    // message without a companion must then add no target.
    g_pHelper = nullptr;
    ExpectHandled({{SC_PET_TARGET, Target(7, 0), {}}});
    EXPECT_EQ(helper.m_vecTargets.size(), 3u);
}

TEST_F(PetMessageTest, TheFiveDroppedTypesReadNothingWhateverTheirLength) {
    for (WORD type : {SC_IGNORED_173, SC_IGNORED_175, SC_IGNORED_179, SC_IGNORED_180, SC_IGNORED_182}) {
        SCOPED_TRACE(type);
        for (const Fields& fields :
             {Fields(), Fields().Dword(1000).Byte(1).String("Pip"), Fields().Raw(std::string(200, 'x').data(), 200)}) {
            EXPECT_EQ(Deliver(type, fields.Bytes()), std::vector<std::string>{});
            // Position 4 is just behind the length and type words, so nothing of the body was
            // read.
            EXPECT_EQ(CGameTestAccess::MessageOf(*Game()).GetReadPos(), 4);
        }
    }
    EXPECT_EQ(Texts(MESSAGE_SOURCE), std::vector<std::string>{});
}
