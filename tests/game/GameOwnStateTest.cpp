// The own character's values: the character window's numbers, the job within its range, the action
// and click locks, the weight with its bar colour and percentage (safe for a maximum of 0 and for more
// than the maximum), the storage gold and the PK mode with its chat line and picture.
#include "GameCombatFixture.h"

#include <cstring>
#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr char OWN_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
// 잘못된 직업 번호
constexpr char BAD_JOB[] = "!\"\xc0\xdf\xb8\xf8\xb5\xc8 \xc1\xf7\xbe\xf7 \xb9\xf8\xc8\xa3\"";

// Negative weights go out as their two's complement bits, so -50 is sent as 0xFFFFFFCE and must be
// read back as a signed number.
Fields Weight(int current, int maximum) {
    return Fields().Dword(static_cast<DWORD>(current)).Dword(static_cast<DWORD>(maximum));
}
// The three calls one weight message makes, in their order. The bar takes the maximum before the
// current value, the reverse of SetWeight: 89 of 100 gives SetWeight(89,100) but
// SetProgress(PRO_INVEN_MG,100,89,...).
std::vector<std::string> WeightShown(int current, int maximum, DWORD colour, const std::string& text) {
    const std::string c = std::to_string(current), m = std::to_string(maximum);
    return {"SetWeight(" + c + "," + m + ")", "SetProgress(PRO_INVEN_MG," + m + "," + c + ",1," + std::to_string(colour) + ")",
            "SetControlText(TXT_INVEN_MG," + text + ",0)"};
}

class OwnStateTest : public FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        // This call does not come from the messages under test and would disturb the exact lists
        // of calls.
        m_log.Ignore({"player.SetChasing"});
    }
    // The catalogue answers every id with a record of that picture name.
    void PictureIs(const std::string& name) {
        std::memset(&m_picture, 0, sizeof m_picture);
        // Copies at most the field's size and adds no terminator. A shorter name is ended by the
        // zeros set before, while one that fills the field has no end mark.
        std::memcpy(m_picture.m_szPicture, name.data(), std::min(name.size(), sizeof m_picture.m_szPicture));
        // The catalogue hands out a pointer to the member, so a later PictureIs changes the record
        // it already answers with.
        m_services->items.Returns<const ItemInfo*>("GetItemInfo", &m_picture);
    }
    ItemInfo m_picture{};
};

}  // namespace

// 4000000000 is above the signed range and must appear unsigned, both in the control and in the
// kept value.
TEST_F(OwnStateTest, TheWindowsValuesAndTheGoldReachTheGui) {
    ExpectHandled({
        {SC_CINFO_CHA, Fields().Dword(4000000000u), {"SetControlNumber(TXT_CINFO_CHA,4000000000,0)"}},
        {SC_OP_146, Fields().Byte(200), {"HandleMessage146(200)"}},
        {SC_STORAGE_GOLD, Fields().Dword(123456), {"SetControlNumber(TXT_STORAGE_GOLD,123456,0)"}},
    });
    EXPECT_EQ(g_dwMyCha, 4000000000u);
}

TEST_F(OwnStateTest, AJobAboveSixteenIsOnlyLogged) {
    ExpectHandled({
        {SC_JOB, Fields().Byte(16), {"SetJob(16)"}},
        {SC_JOB, Fields().Byte(0), {"SetJob(0)"}},
        {SC_JOB, Fields().Byte(17), {}},
        {SC_JOB, Fields().Byte(255), {}},
    });
    // The last accepted job was 0, so this shows that 17 and 255 were refused before the kept job
    // was written.
    EXPECT_EQ(g_btMyJob, 0);
    EXPECT_EQ(Texts(OWN_SOURCE), (std::vector<std::string>{BAD_JOB, BAD_JOB}));
}

TEST_F(OwnStateTest, TheActionLockTakesTheByteAsItCame) {
    // A reference into the scene, so the checks read the live value and the loop can set it
    // beforehand.
    int& lock = CGameTestAccess::ActionLock(*Game());
    for (BYTE value : {2, 0, 1, 255, 0}) {
        // Starts from a different value each time, so a handler that did nothing would fail. The 2
        // and 255 show that the byte is not reduced to 0 or 1.
        lock = value ? 0 : 1;  // a lock set by the own shop is cleared too
        Handle(SC_ACTION_LOCK, Fields().Byte(value));
        EXPECT_EQ(lock, value);
    }
}

// Mode 1 locks and puts the player into state 0, even when the lock is already set. Mode 2 only
// unlocks. Any other mode leaves both the lock and the player as they were, without a log line.
TEST_F(OwnStateTest, TheClickLockStandsThePlayerAtOnceAndOnlyItsTwoModesCount) {
    struct Case {
        BYTE mode;
        BYTE lockBefore, lockAfter;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {1, 0, 1, {"player.SetState(0)"}},
        {1, 1, 1, {"player.SetState(0)"}},
        {2, 1, 0, {}},
        {0, 1, 1, {}},
        {3, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        g_bClickLock = c.lockBefore;
        EXPECT_EQ(Handle(SC_CLICK_LOCK, Fields().Byte(c.mode)), c.calls);
        EXPECT_EQ(g_bClickLock, c.lockAfter);
    }
    EXPECT_TRUE(Texts(OWN_SOURCE).empty());
}

TEST_F(OwnStateTest, AClickLockWithoutAPlayerIsLogged) {
    g_pPlayer = nullptr;
    EXPECT_EQ(Handle(SC_CLICK_LOCK, Fields().Byte(1)), (std::vector<std::string>{}));
    // Without a player, mode 1 does not leave the lock set, so clicks are not blocked by a message
    // that could not be carried out.
    EXPECT_EQ(g_bClickLock, 0);
    EXPECT_EQ(Texts(OWN_SOURCE), (std::vector<std::string>{"!\"Empty Player\""}));
}

// The percentage is cut to a whole number, and the colour follows it: green up to 89, orange from
// 90 to 99, red at 100. The pair 2000000000 of 2000000001 would overflow 32 bits when multiplied
// by 100. It must still give 99% and orange, not a rounded 100%.
TEST_F(OwnStateTest, TheWeightBarTakesItsColourFromThePercentage) {
    constexpr DWORD GREEN = 0xff0ac80a, ORANGE = 0xff960a0a, RED = 0xffc80000;
    ExpectHandled({
        {SC_WEIGHT, Weight(89, 100), WeightShown(89, 100, GREEN, "89%")},
        {SC_WEIGHT, Weight(90, 100), WeightShown(90, 100, ORANGE, "90%")},
        {SC_WEIGHT, Weight(99, 100), WeightShown(99, 100, ORANGE, "99%")},
        {SC_WEIGHT, Weight(100, 100), WeightShown(100, 100, RED, "100%")},
        {SC_WEIGHT, Weight(1, 3), WeightShown(1, 3, GREEN, "33%")},
        // Exact: no floating-point step shows 29 of 100 as 28.
        {SC_WEIGHT, Weight(29, 100), WeightShown(29, 100, GREEN, "29%")},
        {SC_WEIGHT, Weight(2000000000, 2000000001), WeightShown(2000000000, 2000000001, ORANGE, "99%")},
        {SC_WEIGHT, Weight(-50, 100), WeightShown(-50, 100, GREEN, "-50%")},
        // A maximum of 0 or less has no share.
        {SC_WEIGHT, Weight(0, 0), WeightShown(0, 0, GREEN, "0%")},
        {SC_WEIGHT, Weight(-10, -5), WeightShown(-10, -5, GREEN, "0%")},
    });
    EXPECT_TRUE(Texts(OWN_SOURCE).empty());
}

// Both values are replaced by 100 when the current weight is the larger, so 150 of 100 and 5 of 0
// look the same. The second shows that this comparison comes before the rule that a maximum of 0
// has no share.
TEST_F(OwnStateTest, AWeightAboveTheMaximumIsLoggedAndShownFull) {
    ExpectHandled({
        {SC_WEIGHT, Weight(150, 100), WeightShown(100, 100, 0xffc80000, "100%")},
        {SC_WEIGHT, Weight(5, 0), WeightShown(100, 100, 0xffc80000, "100%")},
    });
    EXPECT_EQ(Texts(OWN_SOURCE), (std::vector<std::string>(2, "nMaxWeight >= nCurrWeight")));
}

TEST_F(OwnStateTest, ThePkModeAddsItsLineAndShowsItsPicture) {
    // One record answers for every id, so the same picture is expected in all four modes.
    PictureIs("pk_guild.bmp");
    struct Case {
        BYTE mode;
        const char* text;
        int item;
    };
    const Case cases[] = {
        {0, "Can not PK", 10452},
        {1, "Can Pk, but G/E would reduce", 10453},
        {2, "Guild PK", 10454},
        {3, "Party PK", 10455},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The chat line comes before the picture, and the record's bare file name gets the folder
        // "Item/" in front.
        EXPECT_EQ(Handle(SC_PK_MODE, Fields().Byte(c.mode)),
                  (std::vector<std::string>{std::string("AddChatLine(,") + c.text + ",0,0,0)",
                                            "SetControlImage(PIC_CHAR_PKMODE,Item/pk_guild.bmp)"}));
        EXPECT_EQ(g_btPKMode, c.mode);
    }
    EXPECT_TRUE(Texts(OWN_SOURCE).empty());
}

TEST_F(OwnStateTest, AnUnknownPkModeChangesNothing) {
    // A known mode other than the default, so that an overwrite by the 4 or a reset to 0 would be
    // seen.
    g_btPKMode = 2;
    EXPECT_EQ(Handle(SC_PK_MODE, Fields().Byte(4)), (std::vector<std::string>{}));
    EXPECT_EQ(g_btPKMode, 2);
    EXPECT_EQ(Texts(OWN_SOURCE), (std::vector<std::string>{"0"}));
}

// PictureIs is not called here, so the lookup finds no record. The mode and its chat line are
// already done by then, and only the picture is left out.
TEST_F(OwnStateTest, APkModeWithoutItsCatalogueRecordKeepsTheModeAndLogs) {
    EXPECT_EQ(Handle(SC_PK_MODE, Fields().Byte(3)),
              (std::vector<std::string>{"AddChatLine(,Party PK,0,0,0)"}));
    EXPECT_EQ(g_btPKMode, 3);
    EXPECT_EQ(Texts(OWN_SOURCE), (std::vector<std::string>{"!\"Not Found The ItemInfo\""}));
}

TEST_F(OwnStateTest, ALongPictureNameIsShownWhole) {
    // Up to the record's room, unterminated.
    const std::string name(sizeof(ItemInfo::m_szPicture), 'p');
    PictureIs(name);
    Handle(SC_PK_MODE, Fields().Byte(1));
    EXPECT_EQ(m_log.Starting("SetControlImage("),
              (std::vector<std::string>{"SetControlImage(PIC_CHAR_PKMODE,Item/" + name + ")"}));
}

TEST_F(OwnStateTest, MessagesCutShortAreLoggedAndTakenSafely) {
    // Every field cut is logged by the readers.
    PictureIs("pk_none.bmp");
    ExpectCutMessagesLogged(*Game(),
                            {{SC_CINFO_CHA, Fields().Dword(7).Bytes()},
                             {SC_OP_146, Fields().Byte(1).Bytes()},
                             {SC_JOB, Fields().Byte(3).Bytes()},
                             {SC_ACTION_LOCK, Fields().Byte(1).Bytes()},
                             {SC_CLICK_LOCK, Fields().Byte(2).Bytes()},
                             {SC_WEIGHT, Weight(10, 100).Bytes()},
                             {SC_STORAGE_GOLD, Fields().Dword(5).Bytes()},
                             {SC_PK_MODE, Fields().Byte(0).Bytes()}},
                            [] {}, [this] { return ReaderLines(); });
}
