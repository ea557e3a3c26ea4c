// The storage's messages: the list empties the window, adds its entries in message order with the item
// double word first, shows the gold and opens the window; single entries are added and removed; a
// count larger than the message stops at its end.
#include "GameHandlerFixture.h"

#include <string>
#include <vector>

using namespace game_test;

namespace {

Fields Entry(Fields f, WORD value, DWORD item, BYTE b) { return f.Word(value).Dword(item).Byte(b); }

class StorageTest : public HandlerFixture {};

}  // namespace

TEST_F(StorageTest, TheThreeTypesHaveTheirHandlers) {
    for (WORD type : {SC_STORAGE_LIST, SC_STORAGE_ITEM_ADD, SC_STORAGE_ITEM_REMOVE})
        EXPECT_TRUE(Game()->HasHandler(type)) << type;
}

TEST_F(StorageTest, TheListFillsTheWindowInMessageOrderThenShowsTheGoldAndOpensIt) {
    ExpectHandled({
        {SC_STORAGE_LIST, Entry(Entry(Fields().Word(2), 7, 9001, 3), 65535, 0xFFFFFFFF, 255).Dword(5000),
         {"ClearStorage()", "AddStorageItem(9001,7,3)", "AddStorageItem(4294967295,65535,255)",
          "SetControlNumber(TXT_STORAGE_GOLD,5000,0)", "ShowStorage(1)"}},
        {SC_STORAGE_LIST, Fields().Word(0).Dword(77),
         {"ClearStorage()", "SetControlNumber(TXT_STORAGE_GOLD,77,0)", "ShowStorage(1)"}},
        {SC_STORAGE_ITEM_ADD, Entry(Fields(), 12, 9003, 1), {"AddStorageItem(9003,12,1)"}},
        {SC_STORAGE_ITEM_REMOVE, Fields().Dword(9001), {"RemoveStorageItem(9001)"}},
    });
}

TEST_F(StorageTest, ACountLargerThanTheMessageStopsAtItsEnd) {
    // The rest of the frame, its padding, holds no whole entry; the gold behind the list reads 0.
    EXPECT_EQ(Deliver(SC_STORAGE_LIST, Entry(Fields().Word(40000), 7, 9001, 3)),
              (std::vector<std::string>{"ClearStorage()", "AddStorageItem(9001,7,3)",
                                        "SetControlNumber(TXT_STORAGE_GOLD,0,0)", "ShowStorage(1)"}));
    EXPECT_EQ(Count("Storage list ends after 1 of 40000 entries"), 1);
    EXPECT_EQ(Texts(MESSAGE_SOURCE), std::vector<std::string>{"m_nReadPos + sizeof( DWORD ) <= *m_pwSize"});
}

TEST_F(StorageTest, MessagesCutShortAreLoggedByTheReaders) {
    ExpectCutMessagesLogged(*Game(),
                            {{SC_STORAGE_ITEM_ADD, Entry(Fields(), 1, 2, 3).Bytes()},
                             {SC_STORAGE_ITEM_REMOVE, Fields().Dword(9).Bytes()}},
                            [] {}, [this] { return static_cast<int>(Texts(MESSAGE_SOURCE).size()); });
}
