// The trade window's opening, the name flags and the personal shops: the messages that only hand their
// fields to the GUI, the own shop's title, its start and end with the action lock, another player's shop
// list (bounded by the message, whatever its count says) and the shop state of a character, which sets
// or clears its title and closes the shop window only when it is the shop being looked at.
#include "GameTradeFixture.h"

using namespace game_test;

namespace {

constexpr char SHOP_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
constexpr DWORD STRANGER = 2999;

std::vector<uint8_t> Bytes(const Fields& fields) { return fields.Bytes(); }

Fields ShopState(DWORD id, BYTE open, const std::string& title) { return Fields().Dword(id).Byte(open).String(title); }

// count, then the entries {D, D, D, B} of n = 1, 2, ...: n, 10n, 100n, n.
Fields ShopList(WORD count, int entries) {
    Fields f;
    f.Word(count);
    for (int n = 1; n <= entries; ++n) f.Dword(n).Dword(10 * n).Dword(100 * n).Byte(static_cast<uint8_t>(n));
    return f;
}

std::string ShopItem(int n) {
    return "AddPlayerShopItem(" + std::to_string(n) + "," + std::to_string(10 * n) + "," + std::to_string(100 * n) +
           "," + std::to_string(n) + ")";
}

}  // namespace

class GameShopTest : public TradeFixture {
protected:
    // The message exactly as given, without the zero bytes that fill a frame's last cipher block.
    std::vector<std::string> Deliver(WORD type, const Fields& fields) {
        const size_t mark = m_log.Size();
        DeliverFrame(*Game(), type, fields.Bytes());
        return m_log.Since(mark);
    }
    int ReaderLines() const { return static_cast<int>(Texts(MESSAGE_SOURCE).size()); }
};

TEST_F(GameShopTest, MessagesForTheGuiAloneHandOnTheirFieldsInOrder) {
    ExpectHandled({
        {SC_DEAL_OPEN, Fields(), {"ShowTradeWindow(1)"}},
        {SC_NAME_FLAG_ON, Fields().String("Maren"), {"SetNameFlag(Maren,1)"}},
        {SC_NAME_FLAG_OFF, Fields().String("Maren"), {"SetNameFlag(Maren,0)"}},
        {SC_NAME_FLAG_ON, Fields().String(""), {"SetNameFlag(,1)"}},
        {SC_MYSHOP_WINDOW, Fields(), {"ShowMyShop(1)"}},
        {SC_MYSHOP_204, Fields().Dword(7).Dword(0xFFFFFFFF), {"HandleMessage204(7,4294967295)"}},
        {SC_MYSHOP_206, Fields().Dword(8), {"HandleMessage206(8)"}},
        {SC_PERSONALSHOP_215, Fields().Dword(9), {"HandleMessage215(9)"}},
        {SC_MYSHOP_PRICE, Fields().Dword(123456), {"SetControlNumber(TXT_MYSHOP_PRICE,123456,0)"}},
        // The constant 0, not a field of the message.
        {SC_OP_256, Fields().Dword(99), {"HandleMessage256(0)"}},
        {SC_OP_260, Fields().Dword(1).Dword(2).Dword(3), {"HandleMessage260(1,2,3)"}},
        {SC_OP_261, Fields().Dword(0x80000000), {"HandleMessage261(2147483648)"}},
    });
    EXPECT_EQ(Texts(SHOP_SOURCE), std::vector<std::string>{});
    EXPECT_EQ(Texts(MESSAGE_SOURCE), std::vector<std::string>{});
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GameShopTest, AnOverlongNameOrTitleIsCutTo255BytesByTheReader) {
    const std::string name(300, 'n');
    g_pPlayer = &m_me;
    ExpectHandled({
        {SC_NAME_FLAG_ON, Fields().String(name), {"SetNameFlag(" + name.substr(0, 255) + ",1)"}},
        // The character keeps what fits its own room.
        {SC_MYSHOP_TITLE, Fields().String(name), {"me.SetShopTitle(" + name.substr(0, 255) + ")"}},
        {SC_PERSONALSHOP_STATE, ShopState(MAREN, 1, name),
         {"maren.SetShopTitle(" + name.substr(0, 255) + ")"}},
    });
    EXPECT_EQ(ReaderLines(), 3);
    EXPECT_EQ(Texts(SHOP_SOURCE), std::vector<std::string>{});
}

TEST_F(GameShopTest, TheOwnShopsTitleGoesToTheOwnPlayerAndWithoutOneIsOnlyLogged) {
    g_pPlayer = nullptr;  // no own player in the world
    ExpectHandled({{SC_MYSHOP_TITLE, Fields().String("Fine goods"), {}}});
    EXPECT_EQ(Texts(SHOP_SOURCE), std::vector<std::string>{"g_pPlayer"});
    g_pPlayer = &m_me;
    ExpectHandled({
        {SC_MYSHOP_TITLE, Fields().String("Fine goods"), {"me.SetShopTitle(Fine goods)"}},
        {SC_MYSHOP_TITLE, Fields().String(""), {"me.SetShopTitle()"}},
    });
    EXPECT_EQ(Texts(SHOP_SOURCE), std::vector<std::string>{"g_pPlayer"});
}

TEST_F(GameShopTest, TheShopsStartAndEndSetTheButtonAndTheActionLockWhateverItWasBefore) {
    int& lock = CGameTestAccess::ActionLock(*Game());
    lock = 1;  // as SC_ACTION_LOCK leaves it
    ExpectHandled({{SC_MYSHOP_BEGIN, Fields(), {"SetControlText(BTN_MYSHOP_BEGIN,End,0)"}}});
    EXPECT_EQ(lock, 1);
    ExpectHandled({{SC_MYSHOP_END, Fields(), {"SetControlText(BTN_MYSHOP_BEGIN,StartSaling,0)", "ShowMyShop(0)"}}});
    EXPECT_EQ(lock, 0);
    ExpectHandled({{SC_MYSHOP_BEGIN, Fields(), {"SetControlText(BTN_MYSHOP_BEGIN,End,0)"}}});
    EXPECT_EQ(lock, 1);
    lock = 1;
    ExpectHandled({{SC_MYSHOP_END, Fields(), {"SetControlText(BTN_MYSHOP_BEGIN,StartSaling,0)", "ShowMyShop(0)"}}});
    EXPECT_EQ(lock, 0);
}

TEST_F(GameShopTest, AShopListOpensTheWindowAndAddsItsEntriesInOrderAlsoWhenEmpty) {
    const size_t lines = Texts().size();
    EXPECT_EQ(Deliver(SC_PERSONALSHOP_LIST, ShopList(0, 0)), std::vector<std::string>{"ShowPlayerShop(1)"});
    EXPECT_EQ(Deliver(SC_PERSONALSHOP_LIST, ShopList(3, 3)),
              (std::vector<std::string>{"ShowPlayerShop(1)", ShopItem(1), ShopItem(2), ShopItem(3)}));
    EXPECT_EQ(Deliver(SC_PERSONALSHOP_LIST,
                      Fields().Word(1).Dword(0xFFFFFFFF).Dword(0x80000000).Dword(0).Byte(255)),
              (std::vector<std::string>{"ShowPlayerShop(1)", "AddPlayerShopItem(4294967295,2147483648,0,255)"}));
    EXPECT_EQ(Texts().size(), lines);
}

TEST_F(GameShopTest, AShopListsCountCannotRunPastTheMessage) {
    struct Case {
        const char* name;
        Fields fields;
        std::vector<std::string> calls;
        std::string ends;  // the log line of a list that ends early, "" none
    };
    // The second entry cut short by 5 bytes: the cipher's padding completes it with zeros. Cut to its
    // first bytes so that the frame ends inside it, it is not taken.
    std::vector<uint8_t> cut = Bytes(ShopList(2, 2));
    cut.resize(cut.size() - 5);
    std::vector<uint8_t> cutToItsEnd = Bytes(ShopList(3, 3));
    cutToItsEnd.resize(30);  // with the type, two whole blocks
    const Case cases[] = {
        {"the highest count, no entries", ShopList(0xFFFF, 0), {"ShowPlayerShop(1)"},
         "Personal shop list ends after 0 of 65535 entries"},
        {"five counted, two there", ShopList(5, 2), {"ShowPlayerShop(1)", ShopItem(1), ShopItem(2)},
         "Personal shop list ends after 2 of 5 entries"},
        {"a short last entry", Fields().Raw(cut.data(), cut.size()),
         {"ShowPlayerShop(1)", ShopItem(1), "AddPlayerShopItem(2,20,0,0)"}, ""},
        {"an entry the frame ends in", Fields().Raw(cutToItsEnd.data(), cutToItsEnd.size()),
         {"ShowPlayerShop(1)", ShopItem(1), ShopItem(2)}, "Personal shop list ends after 2 of 3 entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = Texts();
        EXPECT_EQ(Deliver(SC_PERSONALSHOP_LIST, c.fields), c.calls);
        if (!c.ends.empty()) {
            EXPECT_EQ(Count(c.ends), 1);
            EXPECT_EQ(Texts().size(), before.size() + 1);
        } else {
            EXPECT_EQ(Texts().size(), before.size());
        }
    }
}

TEST_F(GameShopTest, AShopStateSetsOrClearsTheCharactersTitleAndAnUnknownCharacterIsOnlyLogged) {
    ExpectHandled({
        {SC_PERSONALSHOP_STATE, ShopState(MAREN, 1, "Swords"),
         {"maren.SetShopTitle(Swords)"}},
        {SC_PERSONALSHOP_STATE, ShopState(MAREN, 255, "Shields"),
         {"maren.SetShopTitle(Shields)"}},
        // Closed: the title field is not used, and no shop was looked at, so no window closes.
        {SC_PERSONALSHOP_STATE, ShopState(MAREN, 0, "ignored"), {"maren.SetShopTitle()"}},
        {SC_PERSONALSHOP_STATE, ShopState(OWN_ID, 1, "Mine"), {"me.SetShopTitle(Mine)"}},
        {SC_PERSONALSHOP_STATE, ShopState(STRANGER, 1, "Swords"), {}},
        {SC_PERSONALSHOP_STATE, ShopState(STRANGER, 0, ""), {}},
    });
    EXPECT_EQ(Texts(SHOP_SOURCE),
              (std::vector<std::string>{"!\"Not Found The Character\"", "!\"Not Found The Character\""}));
}

namespace {

// A zone with "bram." to select, whose shop the player asks to see through the GUI's event.
class GameViewedShopTest : public EventFixture {
protected:
    // The player looks into the shop of the id, with Bram selected showing a title.
    void LookIntoShopOf(DWORD id) {
        Select(&m_bram);
        m_bram.Returns("GetShopTitle", "Cheap");
        ASSERT_EQ(Event(GUIEVENT_VIEW_PLAYER_SHOP, id), Request(CS_PERSONALSHOP_OPEN, Fields().Dword(id)));
    }
    // The lines of one shop state message.
    std::vector<std::string> State(DWORD id, BYTE open) {
        m_log.Clear();
        return Handle(SC_PERSONALSHOP_STATE, ShopState(id, open, "Cheap"));
    }
    static bool Closes(const std::vector<std::string>& lines) {
        return std::count(lines.begin(), lines.end(), "ShowPlayerShop(0)") == 1;
    }
};

}  // namespace

TEST_F(GameViewedShopTest, OnlyTheShopBeingLookedAtClosesItsWindowWhenItCloses) {
    TestCreature other{"other.", 8, Vector3(104.5f, 200.5f, 0.0f)};
    g_pPickWorld->m_mapCharacters[8] = &other;
    // Nothing asked for yet: no shop is the one being looked at.
    EXPECT_FALSE(Closes(State(BRAM, 0)));
    LookIntoShopOf(BRAM);
    EXPECT_FALSE(Closes(State(8, 0)));
    EXPECT_FALSE(Closes(State(BRAM, 1)));
    const std::vector<std::string> closed = State(BRAM, 0);
    EXPECT_TRUE(Closes(closed));
    EXPECT_TRUE(std::count(closed.begin(), closed.end(), "bram.SetShopTitle()") == 1);
    // Another shop looked into afterwards: Bram's closing no longer touches the window.
    LookIntoShopOf(8);
    EXPECT_FALSE(Closes(State(BRAM, 0)));
    EXPECT_TRUE(Closes(State(8, 0)));
    EXPECT_EQ(Texts(SHOP_SOURCE), std::vector<std::string>{});
}
