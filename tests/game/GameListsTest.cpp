// Every list the game scene reads by its count keeps what an honest server sent, also when its last
// entries are all zeros and lie in the frame's last block beside the cipher's padding: a castle without
// an owner, an empty friend name, a cash-shop value 0. Each message is the test server's frame, taken by
// the scene's own network step.
#include <string>
#include <vector>

#include "GameHandlerFixture.h"

using namespace game_test;

namespace {

class ListsTest : public HandlerFixture {
protected:
    void TearDown() override {
        g_mapIDState.clear();
        HandlerFixture::TearDown();
    }
};

// A storage entry in message order: value, item, byte.
Fields Storage(Fields f, WORD wValue, DWORD dwItem, BYTE btValue) { return f.Word(wValue).Dword(dwItem).Byte(btValue); }
Fields Inventory(Fields f, DWORD dwUid, WORD wType, BYTE b0, BYTE b1, BYTE b2, BYTE b3) {
    return f.Dword(dwUid).Word(wType).Byte(b0).Byte(b1).Byte(b2).Byte(b3);
}

}  // namespace

TEST_F(ListsTest, EveryListKeepsItsZeroEntriesSentLast) {
    ExpectHandled({
        {SC_CASTLE_LIST, Fields().Word(3).Dword(70).Dword(0).Dword(0),
         {"SetCastleListItem(0,70)", "SetCastleListItem(1,0)", "SetCastleListItem(2,0)",
          "ShowDialog(DLG_CASTLELIST,1,0)"}},
        {SC_FRIEND_LIST, Fields().Byte(3).String("Maren").String("Tobin").String(""),
         {"AddFriend(Maren)", "AddFriend(Tobin)", "AddFriend()"}},
        {SC_CASH_SHOP_LIST, Fields().Word(2).Dword(9).Dword(0).Word(0),
         {"ClearCashShop()", "AddCashShopEntry(9)", "AddCashShopEntry(0)", "ShowDialog(DLG_CASH,1,0)",
          "SelectTab(CHK_CASH_TAB,CASHITEM_IN_,1)"}},
        {SC_CASH_SHOP_LIST, Fields().Word(0).Word(2).Dword(1).Dword(2).Dword(3).Dword(0).Dword(0).Dword(0),
         {"ClearCashShop()", "AddCashShopItem(1,2,3)", "AddCashShopItem(0,0,0)", "ShowDialog(DLG_CASH,1,0)",
          "SelectTab(CHK_CASH_TAB,CASHITEM_IN_,1)"}},
        {SC_GUILD_MEMBER_LIST, Fields().Word(2).String("Marenka").Dword(3).Byte(1).String("").Dword(0).Byte(0),
         {"ClearGuildMembers()", "AddGuildMember(Marenka,1,3)", "AddGuildMember(,0,0)",
          "ShowDialog(DLG_GUILDMEMBERLIST,1,0)"}},
        // A zero entry here is longer than a block, so never the padding's alone; it is kept all the same.
        {SC_PARTY_BOARD,
         Fields()
             .Word(2)
             .String("Wolves").Dword(1).Dword(2).Dword(3).Dword(4).Dword(5)
             .String("").Dword(0).Dword(0).Dword(0).Dword(0).Dword(0),
         {"ShowDialog(DLG_PARTYBOARD,1,0)", "AddPartyBoardEntry(Wolves,1,2,3,4,5)", "AddPartyBoardEntry(,0,0,0,0,0)"}},
        {SC_NPC_LIST,
         Fields()
             .Byte(3)
             .Dword(41).Byte(1).Byte(2).Byte(3)
             .Dword(42).Byte(4).Byte(5).Byte(6)
             .Dword(0).Byte(0).Byte(0).Byte(0),
         {"AddNpcListItem(41,1,2,3)", "AddNpcListItem(42,4,5,6)", "AddNpcListItem(0,0,0,0)", "ShowNpcList(1)"}},
        {SC_ID_STATE_LIST, Fields().Word(2).Word(7).Byte(1).Word(0).Byte(0), {"SetIDState(7,1)", "SetIDState(0,0)"}},
        // No NPC is in view: each entry is looked for, then the map markers.
        {SC_NPC_LINK,
         Fields()
             .Byte(4)
             .Dword(5).Word(6).Word(7).Byte(8).Byte(9)
             .Dword(0).Word(0).Word(0).Byte(0).Byte(0)
             .Dword(0).Word(0).Word(0).Byte(0).Byte(0)
             .Dword(0).Word(0).Word(0).Byte(0).Byte(0),
         {}},
        {SC_PERSONALSHOP_LIST, Fields().Word(2).Dword(1).Dword(2).Dword(3).Byte(4).Dword(0).Dword(0).Dword(0).Byte(0),
         {"ShowPlayerShop(1)", "AddPlayerShopItem(1,2,3,4)", "AddPlayerShopItem(0,0,0,0)"}},
        {SC_SKILL_LIST, Fields().Byte(3).Word(11).Word(0).Word(0),
         {"AddSkill(11)", "AddSkill(0)", "AddSkill(0)", "Refresh()", "Refresh()"}},
        // The gold behind the list is 0 too.
        {SC_STORAGE_LIST, Storage(Storage(Storage(Fields().Word(3), 7, 9001, 3), 8, 9002, 4), 0, 0, 0).Dword(0),
         {"ClearStorage()", "AddStorageItem(9001,7,3)", "AddStorageItem(9002,8,4)", "AddStorageItem(0,0,0)",
          "SetControlNumber(TXT_STORAGE_GOLD,0,0)", "ShowStorage(1)"}},
        {SC_INVENTORY_LIST,
         Inventory(Inventory(Inventory(Inventory(Fields().Word(4), 31, 1001, 1, 2, 3, 4), 32, 1002, 0, 0, 0, 0), 33,
                             1003, 5, 6, 7, 8),
                   0, 0, 0, 0, 0, 0)
             .Byte(0),
         {"AddInventoryItem(31,1001,1,2,3,4,0)", "AddInventoryItem(32,1002,0,0,0,0,0)",
          "AddInventoryItem(33,1003,5,6,7,8,0)", "AddInventoryItem(0,0,0,0,0,0,0)"}},
        {SC_INVENTORY_LIST, Fields().Word(0).Byte(3).Dword(31).Word(1001).Dword(32).Word(1002).Dword(0).Word(0),
         {"EquipItem(31,1001)", "world.SetEquipment(1000,1001,1)", "EquipItem(32,1002)",
          "world.SetEquipment(1000,1002,1)", "EquipItem(0,0)", "world.SetEquipment(1000,0,1)"}},
        {SC_EQUIPMENT_LIST, Fields().Byte(2).Dword(41).Word(2101).Dword(0).Word(0),
         {"EquipItem(41,2101)", "world.SetEquipment(1000,2101,1)", "EquipItem(0,0)", "world.SetEquipment(1000,0,1)"}},
    });
    // Nothing was cut and nothing read past a message.
    for (const std::string& text : Texts()) EXPECT_EQ(text.find("ends after"), std::string::npos) << text;
    EXPECT_EQ(Texts(MESSAGE_SOURCE), std::vector<std::string>{});
    EXPECT_EQ(g_mapIDState.size(), 2u);
}
