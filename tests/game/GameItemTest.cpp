// Ground items, the inventory and equipment: ground items are made and removed through the World (one
// announced again is made anew, and a pick naming an item goes before the item does); inventory items go
// to the GUI; the own character is dressed with the types the GUI or the lists give; any character is
// dressed by its id, and only the own weapon becomes the scene's weapon. Lists stop where the message does.
#include "GameTestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr char ITEM_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
constexpr DWORD OWN_ID = 1000;
constexpr DWORD OTHER_ID = 2001;

// A ground item of the item World: "g<id>." lines for what is asked of it, its id answered.
class HeldItem : public RecordingGroundItem {
public:
    // Every line this item records lands in the log all the fakes share, so its order against the
    // World's and the GUI's lines can be checked.
    explicit HeldItem(DWORD id) : RecordingGroundItem(support::Calls(), "g" + std::to_string(id) + ".") {
        Returns("GetId", id);
    }
};

// The World of these tests: it keeps ground items by id (the listener hears of each before it goes,
// unless told not to, and notes whether the pick still named it then) and finds the own character and
// one other.
class ItemWorld : public FakeWorld {
public:
    // The base call writes the log line; the map then takes a new object. Erasing first is a no-op
    // for an unknown id, and for a held one it destroys the old item without counting or telling
    // the listener. The game must therefore ask for the removal itself, which is the extra
    // "world.RemoveGroundItem(7)" line the first test expects.
    void AddGroundItem(DWORD id, WORD type, int x, int y, int z, WORD value) override {
        FakeWorld::AddGroundItem(id, type, x, y, z, value);
        m_items.erase(id);
        m_items[id] = std::make_unique<HeldItem>(id);
    }
    // The base's answer is dropped; what counts is the map, null for an id it does not hold.
    GroundItem* FindGroundItem(DWORD id) override {
        FakeWorld::FindGroundItem(id);
        return Held(id);
    }
    // The order matters: log line, pick check, listener, erase. The removal handed to the listener
    // points at the item, so the item has to live until the listener returns. An id not held ends
    // after the base call, so the request is still in the log.
    void RemoveGroundItem(DWORD id) override {
        FakeWorld::RemoveGroundItem(id);
        auto it = m_items.find(id);
        if (it == m_items.end()) return;
        // Compared before the listener runs, so a pick that is dropped only in answer to the
        // listener still counts here. The tests want zero: the game has to let go of the item
        // before it asks for the removal.
        if (g_pPickItem == it->second.get()) ++m_nPickedAtRemoval;
        if (m_bTellsRemovals && m_pfnListener) {
            WorldRemoval removal;
            removal.pItem = it->second.get();
            m_pfnListener(m_pContext, removal);
        }
        m_items.erase(it);
    }
    // The base's answer goes first, so the own character wins; after it just OTHER_ID is known,
    // and any other id, such as 2002, gives null.
    ICreature* FindCharacter(DWORD id) override {
        if (ICreature* pOwn = FakeWorld::FindCharacter(id)) return pOwn;
        return id == OTHER_ID ? m_pOther : nullptr;
    }

    HeldItem* Held(DWORD id) const {
        const auto it = m_items.find(id);
        return it == m_items.end() ? nullptr : it->second.get();
    }

    // The map owns the items. Held and FindGroundItem give bare pointers that end with the entry,
    // at its removal or when its id is added again.
    std::map<DWORD, std::unique_ptr<HeldItem>> m_items;
    bool m_bTellsRemovals = true;
    int m_nPickedAtRemoval = 0;
    // Borrowed from the fixture, which sets it in SetUp; null until then.
    ICreature* m_pOther = nullptr;
};

// Set when the component is made, so a test reaches the very World the game uses. Nothing here
// deletes through it.
ItemWorld* g_pItemWorld = nullptr;
IComponent* MakeItemWorld() { return g_pItemWorld = new ItemWorld; }
const ComponentInfo g_aItemWorld[] = {{"World", MakeItemWorld}, {nullptr, nullptr}};

// Twenty bytes: id 4, type 2, three coordinates of 4, value 2. The coordinates are signed and
// travel as their bit pattern, so -4 is sent as 0xFFFFFFFC and has to come back as -4.
Fields OnGround(DWORD id, WORD type, int x, int y, int z, WORD value) {
    return Fields().Dword(id).Word(type).Dword(static_cast<DWORD>(x)).Dword(static_cast<DWORD>(y)).Dword(
        static_cast<DWORD>(z)).Word(value);
}

// One inventory entry in message order, 10 bytes on the wire; the type is a word here, while
// SC_ITEM_ADD sends it as a dword.
struct Item {
    DWORD uid;
    WORD type;
    BYTE b1, b2, b3, b4;
};
// One worn entry, 6 bytes on the wire: the uid and the type to dress with.
struct Worn {
    DWORD uid;
    WORD type;
};

// The two counts differ in width: a word before the items, a byte before the worn ones. One item
// and one worn entry make 2 + 10 + 1 + 6 = 19 bytes. The casts cut larger sizes, so a test that
// wants a count that does not match its entries writes the fields by hand.
Fields InventoryList(const std::vector<Item>& items, const std::vector<Worn>& worn) {
    Fields f;
    f.Word(static_cast<WORD>(items.size()));
    for (const Item& i : items) f.Dword(i.uid).Word(i.type).Byte(i.b1).Byte(i.b2).Byte(i.b3).Byte(i.b4);
    f.Byte(static_cast<BYTE>(worn.size()));
    for (const Worn& w : worn) f.Dword(w.uid).Word(w.type);
    return f;
}

// The log line of a SetEquipment call; on is 1 for putting on and 0 for taking off.
std::string Dressed(DWORD id, int type, int on) {
    return "world.SetEquipment(" + std::to_string(id) + "," + std::to_string(type) + "," + std::to_string(on) + ")";
}

class ItemTest : public GameFixture {
protected:
    // The component table and the own creature are in place before MakeGame, since the game makes
    // its World from the registered components. The asserts stop the test before m_pOther would be
    // set through a null World.
    void SetUp() override {
        GameFixture::SetUp();
        AddComponent(g_aItemWorld);
        g_pOwnCreature = &m_player;
        ASSERT_NE(MakeGame(), nullptr);
        ASSERT_NE(g_pItemWorld, nullptr);
        g_pItemWorld->m_pOther = &m_other;
        // Calls made by the frame loop and the scene are left out, so that an expected list holds
        // just what a message caused; the Clear below drops what making the game logged.
        m_log.Ignore({"PollEvent", "Update", "Render", "BeginScene", "EndScene", "scene.",
                      "camera.", "input.", "world.Render", "world.SetLayer", "player.SetChasing"});
        m_log.Clear();
    }
    // The pick points into an item the World owns, so it is dropped before the base takes the game
    // down. The table and the World pointer go after that, when the game no longer needs them.
    void TearDown() override {
        g_pPickItem = nullptr;
        GameFixture::TearDown();
        RemoveComponent(g_aItemWorld);
        g_pItemWorld = nullptr;
    }
    // Counts over the whole log of the test, not since the last call, so a test with several cut
    // lists compares it with a running total.
    int ListLines() const {
        int n = 0;
        for (const std::string& text : Texts())
            if (text.find(" ends after ") != std::string::npos) ++n;
        return n;
    }

    // The different prefixes, "player." and "c2001.", show in the log which of the two creatures
    // was called.
    TestCreature m_player{"player.", OWN_ID, Vector3(100.5f, 200.5f, 0.0f)};
    TestCreature m_other{"c2001.", OTHER_ID, Vector3(102.5f, 200.5f, 0.0f)};
};

}  // namespace

TEST_F(ItemTest, AGroundItemIsMadeWithTheMessagesValuesAndOneAnnouncedAgainIsMadeAnew) {
    // The second row holds the edges: -4 must stay signed, while the words 0xFFFF must arrive as
    // 65535 and not as -1. The third row announces id 7 again with other values, and the removal
    // has to come before the new item.
    ExpectHandled({
        {SC_GROUND_ITEM_APPEAR, OnGround(7, 501, 10, 20, 1, 3),
         {"world.AddGroundItem(7,501,10,20,1,3)"}},
        {SC_GROUND_ITEM_APPEAR, OnGround(8, 0xFFFF, -4, 499, 0, 0xFFFF),
         {"world.AddGroundItem(8,65535,-4,499,0,65535)"}},
        {SC_GROUND_ITEM_APPEAR, OnGround(7, 502, 11, 21, 0, 4),
         {"world.RemoveGroundItem(7)", "world.AddGroundItem(7,502,11,21,0,4)"}},
    });
    // Items 7 and 8: the third announcement replaced one and did not add another.
    EXPECT_EQ(g_pItemWorld->m_items.size(), 2u);
    EXPECT_EQ(Texts(ITEM_SOURCE), std::vector<std::string>{});
}

TEST_F(ItemTest, APickOnAnItemAnnouncedAgainOrLeavingGoesBeforeTheItemDoes) {
    struct Case {
        const char* name;
        bool appear;       // announced again, else it leaves
        bool tells;        // the World's listener hears of the removal
        DWORD picked;      // the item under the mouse
        bool pickKept;
    };
    const Case cases[] = {
        {"announced again, picked", true, true, 7, false},
        {"announced again, picked, unheard removal", true, false, 7, false},
        {"announced again, another picked", true, true, 8, true},
        {"leaves, picked", false, true, 7, false},
        {"leaves, picked, unheard removal", false, false, 7, false},
        {"leaves, another picked", false, true, 8, true},
    };
    // Both items are announced afresh in every round. Those left from the round before are
    // replaced, so the rounds do not depend on how the last one ended.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle(SC_GROUND_ITEM_APPEAR, OnGround(7, 501, 10, 20, 0, 0));
        Handle(SC_GROUND_ITEM_APPEAR, OnGround(8, 501, 11, 20, 0, 0));
        // Set after the two announcements, which may themselves remove old items; the same holds
        // for the counter below.
        g_pItemWorld->m_bTellsRemovals = c.tells;
        g_pItemWorld->m_nPickedAtRemoval = 0;
        // Fetched after the announcements, since they replace the objects and an earlier pointer
        // would be stale.
        HeldItem* pPicked = g_pItemWorld->Held(c.picked);
        g_pPickItem = pPicked;
        if (c.appear) Handle(SC_GROUND_ITEM_APPEAR, OnGround(7, 503, 10, 20, 0, 0));
        else Handle(SC_GROUND_ITEM_DISAPPEAR, Fields().Dword(7));
        // Zero also where the World keeps the removal to itself: the pick is cleared by the
        // message's handler and does not hang on the listener.
        EXPECT_EQ(g_pItemWorld->m_nPickedAtRemoval, 0);
        // With 8 picked, the pointer must be untouched, although item 7 beside it went.
        EXPECT_EQ(g_pPickItem, c.pickKept ? static_cast<GroundItem*>(pPicked) : nullptr);
        // Announced again, id 7 is held by a new object; after leaving it is not held at all.
        EXPECT_EQ(g_pItemWorld->Held(7) != nullptr, c.appear);
        g_pItemWorld->m_bTellsRemovals = true;
        g_pPickItem = nullptr;
    }
    EXPECT_EQ(Texts(ITEM_SOURCE), std::vector<std::string>{});
}

TEST_F(ItemTest, ALeavingItemIsRemovedAlsoWhenTheWorldDoesNotHoldIt) {
    Handle(SC_GROUND_ITEM_APPEAR, OnGround(7, 501, 10, 20, 0, 0));
    m_log.Clear();
    // The second row asks for the same id once more: the handler passes the removal on without
    // looking whether the item is there. The last row shows the id stays unsigned.
    ExpectHandled({
        {SC_GROUND_ITEM_DISAPPEAR, Fields().Dword(7), {"world.RemoveGroundItem(7)"}},
        {SC_GROUND_ITEM_DISAPPEAR, Fields().Dword(7), {"world.RemoveGroundItem(7)"}},
        {SC_GROUND_ITEM_DISAPPEAR, Fields().Dword(0xFFFFFFFF), {"world.RemoveGroundItem(4294967295)"}},
    });
    EXPECT_TRUE(g_pItemWorld->m_items.empty());
}

TEST_F(ItemTest, InventoryItemsGoToTheGuiWithTheirFourBytesInMessageOrder) {
    // The type is a dword here: 70000 would not fit the word the inventory list uses. The closing
    // 1 marks a single added item; entries of a list carry 0 there. Removals go to the GUI also
    // for uid 12, which was not added.
    ExpectHandled({
        {SC_ITEM_ADD, Fields().Dword(11).Dword(70000).Byte(1).Byte(2).Byte(3).Byte(4),
         {"AddInventoryItem(11,70000,1,2,3,4,1)"}},
        {SC_ITEM_ADD, Fields().Dword(0xFFFFFFFF).Dword(2001).Byte(255).Byte(0).Byte(0).Byte(9),
         {"AddInventoryItem(4294967295,2001,255,0,0,9,1)"}},
        {SC_ITEM_REMOVE, Fields().Dword(11), {"RemoveInventoryItem(11)"}},
        {SC_ITEM_REMOVE, Fields().Dword(12), {"RemoveInventoryItem(12)"}},
    });
}

// The message brings just a uid, so the type has to come from the GUI's answer: uid 11 gives 2001,
// and that is what the World gets. The 0 beside the uid stands where a list entry passes its own
// type.
TEST_F(ItemTest, EquipAndUnequipDressTheOwnCharacterWithTheTypeTheGuiGives) {
    m_services->gui.Returns("EquipItem", 2001);
    m_services->gui.Returns("UnequipItem", 2002);
    ExpectHandled({
        {SC_EQUIP, Fields().Dword(11), {"EquipItem(11,0)", Dressed(OWN_ID, 2001, 1)}},
        {SC_UNEQUIP, Fields().Dword(12), {"UnequipItem(12,0)", Dressed(OWN_ID, 2002, 0)}},
    });
    // An item the GUI does not know: the World is given what the GUI answers.
    m_services->gui.Returns("EquipItem", 0);
    m_services->gui.Returns("UnequipItem", 0);
    ExpectHandled({
        {SC_EQUIP, Fields().Dword(99), {"EquipItem(99,0)", Dressed(OWN_ID, 0, 1)}},
        {SC_UNEQUIP, Fields().Dword(99), {"UnequipItem(99,0)", Dressed(OWN_ID, 0, 0)}},
    });
}

TEST_F(ItemTest, TheInventoryListAddsItsItemsThenWearsTheWornOnesWithTheMessagesTypes) {
    m_services->gui.Returns("EquipItem", 7777);  // not used: the list's own types dress the character
    // In the second row both items are added before 31 is worn, so the GUI knows an item by the
    // time it is told to equip it. Worn uids without an item entry, as in the first row, are
    // dressed all the same, and lists of zero entries cause no call.
    ExpectHandled({
        {SC_INVENTORY_LIST, InventoryList({}, {{21, 2001}, {22, 2002}}),
         {"EquipItem(21,2001)", Dressed(OWN_ID, 2001, 1), "EquipItem(22,2002)", Dressed(OWN_ID, 2002, 1)}},
        {SC_INVENTORY_LIST, InventoryList({{31, 1001, 6, 0, 1, 2}, {32, 0xFFFF, 0, 0, 0, 0}}, {{31, 1001}}),
         {"AddInventoryItem(31,1001,6,0,1,2,0)", "AddInventoryItem(32,65535,0,0,0,0,0)", "EquipItem(31,1001)",
          Dressed(OWN_ID, 1001, 1)}},
        {SC_INVENTORY_LIST, InventoryList({}, {}), {}},
        {SC_EQUIPMENT_LIST, Fields().Byte(2).Dword(41).Word(2101).Dword(42).Word(2201),
         {"EquipItem(41,2101)", Dressed(OWN_ID, 2101, 1), "EquipItem(42,2201)", Dressed(OWN_ID, 2201, 1)}},
        {SC_EQUIPMENT_LIST, Fields().Byte(0), {}},
    });
    // Counts that match their entries must not leave the line of a cut list.
    EXPECT_EQ(ListLines(), 0);
    EXPECT_EQ(Texts(ITEM_SOURCE), std::vector<std::string>{});
}

TEST_F(ItemTest, ListsStopWhereTheMessageEndsWithOneLogLine) {
    struct Case {
        const char* name;
        WORD type;
        Fields fields;
        std::vector<std::string> calls;
    };
    // What stops a list is the message, not its count. The worn case has 9 bytes of fields and
    // ends after its one entry; the equipment case has 7, and the padding behind them still gives
    // one entry of zeros, which is worn like a real one.
    const Case cases[] = {
        {"inventory count above its entries", SC_INVENTORY_LIST,
         Fields().Word(5).Dword(31).Word(1001).Byte(1).Byte(2).Byte(3).Byte(4),
         {"AddInventoryItem(31,1001,1,2,3,4,0)"}},
        // The frame's padding holds one entry of zeros, and no more.
        {"the largest inventory count, no entries", SC_INVENTORY_LIST, Fields().Word(0xFFFF),
         {"AddInventoryItem(0,0,0,0,0,0,0)"}},
        {"worn count above its entries", SC_INVENTORY_LIST,
         Fields().Word(0).Byte(200).Dword(21).Word(2001),
         {"EquipItem(21,2001)", Dressed(OWN_ID, 2001, 1)}},
        {"equipment count above its entries", SC_EQUIPMENT_LIST, Fields().Byte(255).Dword(41).Word(2101),
         {"EquipItem(41,2101)", Dressed(OWN_ID, 2101, 1), "EquipItem(0,0)", Dressed(OWN_ID, 0, 1)}},
    };
    // The log is not cleared between the cases, so the expected total grows by one for each: a
    // single line per cut list, even when the count is 0xFFFF.
    int lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mark = m_log.Size();
        DeliverFrame(*Game(), c.type, c.fields.Bytes());
        EXPECT_EQ(m_log.Since(mark), c.calls);
        EXPECT_EQ(ListLines(), ++lines);
    }
}

TEST_F(ItemTest, AShortLastEntryIsStillTakenAsTheMessageLeavesIt) {
    // The entry begins inside the message; its last bytes are read past its end.
    const size_t mark = m_log.Size();
    // The count says one entry, but just its uid follows: 1 + 4 bytes. The missing type reads as
    // 0, and that 0 is worn.
    DeliverFrame(*Game(), SC_EQUIPMENT_LIST, Fields().Byte(1).Dword(41).Bytes());
    EXPECT_EQ(m_log.Since(mark), (std::vector<std::string>{"EquipItem(41,0)", Dressed(OWN_ID, 0, 1)}));
    // A list counts as cut when an entry cannot begin, so this one leaves no line.
    EXPECT_EQ(ListLines(), 0);
}

// No message type reaches the removal list: the scene's message holds it as a received one would.
TEST_F(ItemTest, TheRemovalListsCountIsSignedAndNeverReadsPastTheMessage) {
    // Puts the fields straight into the scene's packet, without a frame and its padding, so the
    // message ends exactly with the last field and no zero entry can follow. Two bytes go ahead of
    // the fields, so the count is not the first thing in the body.
    const auto removals = [&](const Fields& fields) {
        std::vector<uint8_t> body = {0, 0};
        body.insert(body.end(), fields.Bytes().begin(), fields.Bytes().end());
        Packet& message = CGameTestAccess::MessageOf(*Game());
        // Wiped so that bytes of the case before cannot pass for entries of this one.
        message.Wipe();
        message.TakeMessage(body.data(), static_cast<int>(body.size()));
        const size_t mark = m_log.Size();
        CGameTestAccess::ItemRemoveList(*Game());
        return m_log.Since(mark);
    };
    struct Case {
        const char* name;
        Fields fields;
        std::vector<std::string> calls;
    };
    // 0xFFFFFFFF is -1 and 0x80000000 the lowest int, so the loop does not start although ids
    // follow. Taken as unsigned, both would act like the last row, where 0x7FFFFFFF asks for
    // 2147483647 entries and stops after the two that are there.
    const Case cases[] = {
        {"two", Fields().Dword(2).Dword(11).Dword(12), {"RemoveItemEntry(11)", "RemoveItemEntry(12)"}},
        {"none", Fields().Dword(0).Dword(11), {}},
        {"a count of -1 names none", Fields().Dword(0xFFFFFFFF).Dword(11).Dword(12), {}},
        {"the lowest count names none", Fields().Dword(0x80000000).Dword(11), {}},
        {"the highest count takes what the message holds", Fields().Dword(0x7FFFFFFF).Dword(11).Dword(12),
         {"RemoveItemEntry(11)", "RemoveItemEntry(12)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(removals(c.fields), c.calls);
    }
}

TEST_F(ItemTest, AnyCharacterIsDressedByItsId) {
    // Any byte but 0 means on: 7 reaches the World as 1. Id 9999 belongs to no held character and
    // is passed on too, so the handler leaves the lookup to the World.
    ExpectHandled({
        {SC_CHARACTER_EQUIP, Fields().Dword(OTHER_ID).Word(2001).Byte(1), {Dressed(OTHER_ID, 2001, 1)}},
        {SC_CHARACTER_EQUIP, Fields().Dword(OTHER_ID).Word(2001).Byte(0), {Dressed(OTHER_ID, 2001, 0)}},
        {SC_CHARACTER_EQUIP, Fields().Dword(OWN_ID).Word(2101).Byte(7), {Dressed(OWN_ID, 2101, 1)}},
        {SC_CHARACTER_EQUIP, Fields().Dword(9999).Word(0).Byte(1), {Dressed(9999, 0, 1)}},
    });
}

TEST_F(ItemTest, OnlyTheOwnWeaponBecomesTheScenesWeaponAndTheGuisCopy) {
    // A reference into the game, so each check below reads the value as the last message left it.
    DWORD& weapon = CGameTestAccess::WeaponItem(*Game());
    struct Case {
        const char* name;
        DWORD id;
        WORD item;
        std::vector<std::string> calls;
        DWORD weaponAfter;
    };
    // The rows build on each other: the first sets 1001, and the next two must leave it alone
    // though their messages carry 1002 and 1003. For 2002 the World finds no character, so nothing
    // is called. The last row shows that 0 is stored like any weapon.
    const Case cases[] = {
        {"own", OWN_ID, 1001, {"player.SetWeapon(1001)", "SetWeaponItem(1001)"}, 1001},
        {"another held character", OTHER_ID, 1002, {"c2001.SetWeapon(1002)"}, 1001},
        {"a character not held", 2002, 1003, {}, 1001},
        {"own, bare hands", OWN_ID, 0, {"player.SetWeapon(0)", "SetWeaponItem(0)"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls = Handle(SC_CHARACTER_WEAPON, Fields().Dword(c.id).Word(c.item));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(weapon, c.weaponAfter);
    }
}
