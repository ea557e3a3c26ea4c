// The cash shop list empties the shop before anything is read, adds its two lists in message order (the
// first whole before the second), then opens the shop on tab 1; a count beyond the entries sent stops at
// the message's end. The two GUI values reach the GUI as the message orders them.
#include <string>
#include <vector>

#include "GameHandlerFixture.h"

using namespace game_test;

namespace {

struct Item {
    DWORD v1, v2, v3;
};

Fields CashList(const std::vector<DWORD>& entries, const std::vector<Item>& items) {
    Fields f;
    f.Word(static_cast<uint16_t>(entries.size()));
    for (DWORD value : entries) f.Dword(value);
    f.Word(static_cast<uint16_t>(items.size()));
    for (const Item& item : items) f.Dword(item.v1).Dword(item.v2).Dword(item.v3);
    return f;
}

// The calls of a list: cleared, its lines, then the shop opened on tab 1.
std::vector<std::string> Shop(const std::vector<std::string>& lines) {
    std::vector<std::string> calls = {"ClearCashShop()"};
    calls.insert(calls.end(), lines.begin(), lines.end());
    calls.push_back("ShowDialog(DLG_CASH,1,0)");
    calls.push_back("SelectTab(CHK_CASH_TAB,CASHITEM_IN_,1)");
    return calls;
}

class CashTest : public HandlerFixture {};

}  // namespace

TEST_F(CashTest, TheListIsAddedInMessageOrderAndTheShopOpensOnTabOne) {
    ExpectHandled({
        {SC_CASH_SHOP_LIST, CashList({}, {}), Shop({})},
        {SC_CASH_SHOP_LIST, CashList({101, 0xFFFFFFFF, 0}, {{5001, 1, 300}, {5002, 2, 450}}),
         Shop({"AddCashShopEntry(101)", "AddCashShopEntry(4294967295)", "AddCashShopEntry(0)",
               "AddCashShopItem(5001,1,300)", "AddCashShopItem(5002,2,450)"})},
        {SC_CASH_SHOP_LIST, CashList({}, {{1, 2, 3}}), Shop({"AddCashShopItem(1,2,3)"})},
        {SC_CASH_SHOP_LIST, CashList({9}, {}), Shop({"AddCashShopEntry(9)"})},
    });
    EXPECT_EQ(Texts(MESSAGE_SOURCE), std::vector<std::string>{});
}

TEST_F(CashTest, ACountBeyondTheEntriesSentStopsAtTheMessagesEnd) {
    const size_t lines = Texts().size();
    // The first list takes the frame's padding as its zero entries; the second count lies past the end.
    EXPECT_EQ(Deliver(SC_CASH_SHOP_LIST, Fields().Word(3).Dword(7)),
              Shop({"AddCashShopEntry(7)", "AddCashShopEntry(0)", "AddCashShopEntry(0)"}));
    EXPECT_EQ(Count("m_nReadPos + sizeof( WORD ) <= *m_pwSize", MESSAGE_SOURCE), 1);
    // The second one runs out after a whole entry and the padding's one zero entry.
    EXPECT_EQ(Deliver(SC_CASH_SHOP_LIST, Fields().Word(0).Word(0xFFFF).Dword(1).Dword(2).Dword(3)),
              Shop({"AddCashShopItem(1,2,3)", "AddCashShopItem(0,0,0)"}));
    EXPECT_EQ(Count("Cash shop items ends after 2 of 65535 entries"), 1);
    // A count past a whole block of entries takes none of an earlier message.
    EXPECT_EQ(Deliver(SC_CASH_SHOP_LIST, Fields().Word(4).Dword(1).Dword(2).Dword(3)),
              Shop({"AddCashShopEntry(1)", "AddCashShopEntry(2)", "AddCashShopEntry(3)"}));
    EXPECT_EQ(Count("Cash shop entries ends after 3 of 4 entries"), 1);
    EXPECT_EQ(Count("m_nReadPos + sizeof( WORD ) <= *m_pwSize", MESSAGE_SOURCE), 2);
    // A whole list logs nothing more.
    EXPECT_EQ(Deliver(SC_CASH_SHOP_LIST, CashList({4}, {{5, 6, 7}})),
              Shop({"AddCashShopEntry(4)", "AddCashShopItem(5,6,7)"}));
    EXPECT_EQ(Texts().size(), lines + 4);
}

TEST_F(CashTest, TheTwoGuiValuesKeepTheMessageOrder) {
    ExpectHandled({
        {SC_CASH_242, Fields().Dword(12345), {"HandleMessage242(12345)"}},
        {SC_CASH_242, Fields().Dword(0xFFFFFFFF), {"HandleMessage242(4294967295)"}},
        {SC_OP_246, Fields().Dword(1).Dword(2), {"HandleMessage246(1,2)"}},
        {SC_OP_246, Fields().Dword(0).Dword(0x80000000), {"HandleMessage246(0,2147483648)"}},
    });
}
