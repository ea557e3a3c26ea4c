// The trade messages: a request shows the names and asks the player, or is refused with a cancel and a
// whisper while the player is busy in another window; the player's own request only names both sides;
// items and values go to the GUI with the side they belong to; the partner's submit asks the player;
// the finish closes an open trade window. Requests naming characters the World lacks, or two others,
// only log.
#include "GameTradeFixture.h"

using namespace game_test;

namespace {

constexpr char TRADE_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
constexpr DWORD TOBIN = 2002, STRANGER = 2999;
// 없는 캐릭터, 성립하지 않는 거래 요청이다
const std::string NO_SUCH_CHARACTER = "!\"\xbe\xf8\xb4\xc2 \xc4\xb3\xb8\xaf\xc5\xcd\"";
const std::string NOT_OUR_TRADE =
    "!\"\xbc\xba\xb8\xb3\xc7\xcf\xc1\xf6 \xbe\xca\xb4\xc2 \xb0\xc5\xb7\xa1 \xbf\xe4\xc3\xbb\xc0\xcc\xb4\xd9\"";
const std::string BUSY_WHISPER = "The player is in another trade";

Fields Pair(DWORD requester, DWORD target) { return Fields().Dword(requester).Dword(target); }

}  // namespace

class GameTradeTest : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        Put(m_tobin);
    }

    Person m_tobin{"tobin.", TOBIN, "Tobin"};
};

TEST_F(GameTradeTest, ARequestToThePlayerNamesBothSidesAndAsksWithTheRequestersName) {
    ExpectHandled({
        {SC_DEAL_REQUEST, Pair(MAREN, OWN_ID),
         {"SetControlText(TXT_DEAL_NAME2,Maren,0)", "SetControlText(TXT_DEAL_NAME1,Aldric,0)",
          "MessageBox(MarenApply a trade \n Accept?,DEALREQUEST,2)"}},
        // The player's own request, as the server confirms it: the names only.
        {SC_DEAL_REQUEST, Pair(OWN_ID, TOBIN),
         {"SetControlText(TXT_DEAL_NAME1,Aldric,0)",
          "SetControlText(TXT_DEAL_NAME2,Tobin,0)"}},
    });
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Texts(TRADE_SOURCE), std::vector<std::string>{});
}

TEST_F(GameTradeTest, WhileTheTradeOrTheShopWindowIsOpenARequestIsCancelledAndTheRequesterToldWithoutABox) {
    struct Case {
        const char* open;
        std::vector<std::string> asked;  // the dialogs asked about
    };
    const Case cases[] = {
        {"DLG_DEAL", {}},
        {"DLG_SHOPINVENTORY", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        m_gui.m_setOpen = {c.open};
        std::vector<std::string> expected;
        expected.insert(expected.end(), c.asked.begin(), c.asked.end());
        EXPECT_EQ(Handle(SC_DEAL_REQUEST, Pair(TOBIN, OWN_ID)), expected);
        // The 4-byte cancel first, then the whisper to the requester.
        const std::vector<uint8_t> cancel = Request(CS_DEAL_CANCEL);
        const std::vector<uint8_t> whisper = Request(CS_WHISPER, Fields().String("Tobin").String(BUSY_WHISPER));
        ASSERT_EQ(cancel.size(), 4u);
        ASSERT_EQ(whisper.size(), 4u + 2 + 5 + 2 + 30);
        EXPECT_EQ(Sent(), Concat(cancel, whisper));
    }
    EXPECT_EQ(Texts(TRADE_SOURCE), std::vector<std::string>{});
}

TEST_F(GameTradeTest, ARequestNamingAMissingCharacterOrTwoOthersOnlyLogs) {
    struct Case {
        const char* name;
        DWORD requester, target;
        std::string line;
    };
    const Case cases[] = {
        {"a stranger asks the player", STRANGER, OWN_ID, NO_SUCH_CHARACTER},
        {"the player asks a stranger", OWN_ID, STRANGER, NO_SUCH_CHARACTER},
        {"both unknown", STRANGER, STRANGER + 1, NO_SUCH_CHARACTER},
        {"two others", MAREN, TOBIN, NOT_OUR_TRADE},
        {"another asks itself", MAREN, MAREN, NOT_OUR_TRADE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Texts(TRADE_SOURCE).size();
        EXPECT_EQ(Handle(SC_DEAL_REQUEST, Pair(c.requester, c.target)),
                  std::vector<std::string>{});
        const std::vector<std::string> lines = Texts(TRADE_SOURCE);
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_EQ(lines.back(), c.line);
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GameTradeTest, ItemsAndValuesGoToTheGuiWithTheSideTheyBelongTo) {
    ExpectHandled({
        {SC_DEAL_ITEM, Fields().Dword(MAREN).Dword(0xA1B2C3D4).Word(0xFFFF).Byte(7).Byte(255),
         {"AddTradeItem(2712847316,65535,7,255,0)"}},
        {SC_DEAL_ITEM, Fields().Dword(OWN_ID).Dword(5).Word(1).Byte(0).Byte(2), {"AddTradeItem(5,1,0,2,1)"}},
        // Any other id is the partner's side; no look-up is made.
        {SC_DEAL_ITEM, Fields().Dword(STRANGER).Dword(6).Word(2).Byte(3).Byte(4), {"AddTradeItem(6,2,3,4,0)"}},
        {SC_DEAL_81, Fields().Dword(OWN_ID).Dword(1500), {"HandleMessage81(1500,1)"}},
        {SC_DEAL_81, Fields().Dword(MAREN).Dword(0xFFFFFFFF), {"HandleMessage81(4294967295,0)"}},
        {SC_DEAL_83, Fields().Dword(MAREN).Dword(12), {"HandleMessage83(12,0)"}},
        {SC_DEAL_83, Fields().Dword(OWN_ID).Dword(0), {"HandleMessage83(0,1)"}},
        {SC_DEAL_SUBMIT, Fields(), {"MessageBox(Trade Submit,USERDEAL_REQUESTSUBMIT,2)"}},
    });
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GameTradeTest, TheFinishClosesAnOpenTradeWindowWithItsBoxAndShowsNothingOtherwise) {
    ExpectHandled({{SC_DEAL_FINISH, Fields(), {}}});
    m_gui.m_setOpen = {"DLG_SHOPINVENTORY"};
    ExpectHandled({{SC_DEAL_FINISH, Fields(), {}}});
    m_gui.m_setOpen = {"DLG_DEAL"};
    ExpectHandled({{SC_DEAL_FINISH, Fields(),
                    {"ShowTradeWindow(0)", "MessageBox(Trade finished,USERDEAL_FINISH,1)"}}});
}

TEST_F(GameTradeTest, AnOverlongNameIsShownWholeInTheBoxAndWhisperedBackWhole) {
    const std::string name(79, 'n');  // the longest a character keeps
    Person longName("long.", 2100, name);
    Put(longName);
    ExpectHandled({{SC_DEAL_REQUEST, Pair(2100, OWN_ID),
                    {"SetControlText(TXT_DEAL_NAME2," + name + ",0)", "SetControlText(TXT_DEAL_NAME1,Aldric,0)",
                     "MessageBox(" + name + "Apply a trade \n Accept?,DEALREQUEST,2)"}}});
    m_gui.m_setOpen = {"DLG_DEAL"};
    Handle(SC_DEAL_REQUEST, Pair(2100, OWN_ID));
    EXPECT_EQ(Sent(), Concat(Request(CS_DEAL_CANCEL), Request(CS_WHISPER, Fields().String(name).String(BUSY_WHISPER))));
}
