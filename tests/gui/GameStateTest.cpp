// The game screen's state parts on their own (a toolkit without screens), the GUI component's routing of
// each probe name to its part, and what the parts put into the controls of a layout.
#include <gtest/gtest.h>

#include <functional>

#include "CUInterface.h"
#include "GuiFixture.h"
#include "LookCatalogue.h"

using namespace gui;

namespace {

using Lines = std::vector<std::string>;

// A name the part does not know fails the test without stopping it, because EXPECT_TRUE is not
// fatal. The caller then compares whatever is in the list, normally nothing, and the streamed name
// tells which list was asked for.
Lines ListOf(const GameState& state, const char* name) {
    Lines out;
    EXPECT_TRUE(state.List(name, &out)) << name;
    return out;
}

std::string ValueOf(const GameState& state, const char* name) {
    std::string out;
    return state.Value(name, &out) ? out : "<none>";
}

}  // namespace

// ---- GetControlText never gives null ----

TEST(GuiToolkit, TextOfAToolkitWithoutScreensIsEmpty) {
    Toolkit kit;
    // The cast is needed because the element type is deduced from the list: a bare nullptr would
    // deduce std::nullptr_t beside const char* and the loop would not compile.
    for (const char* name : {"EDT_LOGIN_ID", "SSTR_GUILDMEMBERLIST_LIST", "", static_cast<const char*>(nullptr)}) {
        const char* text = kit.TextOf(name);
        // A null pointer ends the test here, so the comparison below works on a real string. The
        // message swaps in the word "null" for the null name, which cannot be printed as text.
        ASSERT_NE(text, nullptr) << (name ? name : "null");
        EXPECT_STREQ(text, "");
    }
}

TEST_F(GuiTest, GetControlTextIsNeverNull) {
    // One row is a mode to enter, a preparation step, the control to ask for and the text expected
    // back. An empty expectation still demands a non-null pointer, since the null check runs for
    // each row.
    struct Case {
        const char* what;
        const char* mode;
        std::function<void(gui::CUInterface&)> setup;
        const char* control;
        const char* expected;
    };
    // Rows that need nothing beyond their mode share this empty step, so the loop can call setup
    // without testing for an unset std::function, which would throw.
    const auto none = [](gui::CUInterface&) {};
    const Case cases[] = {
        {"unknown edit", "[LOGIN_MODE]", none, "EDT_NOT_THERE", ""},
        {"unknown list", "[GAME_MODE]", none, "SSTR_NOT_THERE", ""},
        {"null name", "[LOGIN_MODE]", none, nullptr, ""},
        {"empty name", "[LOGIN_MODE]", none, "", ""},
        {"a dialog's name", "[LOGIN_MODE]", none, "DLG_LOGIN", ""},
        {"empty edit", "[LOGIN_MODE]", none, "EDT_LOGIN_ID", ""},
        {"nothing highlighted", "[CHARSELECT_MODE]", none, "TXT_CHARSELINFO_NAME", ""},
        {"empty list", "[GAME_MODE]", [](gui::CUInterface& g) { g.ClearGuildMembers(); },
         "SSTR_GUILDMEMBERLIST_LIST", ""},
        {"list without a selection", "[GAME_MODE]",
         [](gui::CUInterface& g) {
             // Two members are added but no line is pressed, so the list has contents and no
             // selection. The text of a list is its selected line, not its contents, hence the
             // empty expectation.
             g.AddGuildMember("Ann", 1, 2);
             g.AddGuildMember("Bob", 1, 2);
         },
         "SSTR_GUILDMEMBERLIST_LIST", ""},
        {"list lines set as text", "[GAME_MODE]",
         [](gui::CUInterface& g) { g.SetControlText("SSTR_GUILDMEMBERLIST_LIST", "Ann\nBob", 0); },
         "SSTR_GUILDMEMBERLIST_LIST", ""},
        {"a set text", "[GAME_MODE]", [](gui::CUInterface& g) { g.SetControlText("TXT_MAPNAME", "Vorlane", 0); },
         "TXT_MAPNAME", "Vorlane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh component for each row keeps members, texts and mode of one case out of the
        // next. The order is make, set the mode, prepare, then ask.
        Make();
        gui->SetMode(c.mode);
        c.setup(*gui);
        const char* text = gui->GetControlText(c.control);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.expected);
        // The text is compared before this point, while the component that returned it still
        // exists. Both pointers are cleared so that nothing refers to the released component when
        // the next row calls Make.
        g_pTestGui = nullptr;
        gui->Release();
        gui = nullptr;
    }
}

// Selects a line with the mouse and then empties the list under it. The selection must go together
// with the lines: neither the old "Bob" nor a null pointer may be returned afterwards.
TEST_F(GuiTest, AListThatLosesItsSelectedLineGivesEmptyText) {
    Make();
    gui->SetMode("[GAME_MODE]");
    gui->AddGuildMember("Ann", 1, 2);
    gui->AddGuildMember("Bob", 1, 2);
    gui->ShowDialog("DLG_GUILDMEMBERLIST", 1, 0);
    RECT r{};
    ASSERT_TRUE(gui->GetControlRect("SSTR_GUILDMEMBERLIST_LIST", &r));
    // The point is 10 to the right of the list's left edge and 26 below its top, which falls on
    // the second line. A change to the line height or the list's padding can move it onto another
    // line, and the "Bob" check would then fail.
    POINT second{r.left + 10, r.top + 2 + 24};
    Press(second);
    // A click is a press followed by a release at the same point. The selection is looked at after
    // both.
    Release(second);
    EXPECT_STREQ(gui->GetControlText("SSTR_GUILDMEMBERLIST_LIST"), "Bob");
    gui->ClearGuildMembers();
    const char* text = gui->GetControlText("SSTR_GUILDMEMBERLIST_LIST");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
}

// ---- The parts on their own ----

namespace {

// No catalogue is made here: the parts show numbers.
ItemNames& Names() {
    static ItemNames names;
    return names;
}

// The trade part needs an inventory to be constructed with, and that part is handed out of the
// lambda that makes it, so a local inventory there would be gone too early. Here the toolkit is
// declared first, which means it is built before the inventory and destroyed after it. The result
// is const, so no test can put items into the shared one.
const GameInventory& NoInventory() {
    static Toolkit kit;
    static const GameInventory inventory(kit, Names());
    return inventory;
}

}  // namespace

// Equip and Unequip answer with the type of the held item even when its position cannot be worn.
// For a uid that is not held, Equip gives back the type passed in and Unequip gives 0. With uid
// 555 and type 77, the answers are 77 and then 0.
TEST(GuiInventory, EquipAndUnequipGiveTheInventoryType) {
    struct Case {
        const char* what;
        BYTE position;     // the item's first byte
        DWORD equipUid;    // the uid asked for
        WORD typePassed;
        int equipResult, unequipResult;
        int worn;          // the position that then holds the type (0 none)
    };
    const Case cases[] = {
        {"worn in position 1", 1, 100, 0, 10385, 10385, 1},
        {"worn in position 9", 9, 100, 7, 10385, 10385, 9},
        {"not an equipment position", 0, 100, 0, 10385, 10385, 0},
        {"position past 9", 10, 100, 0, 10385, 10385, 0},
        {"unknown uid: the type passed", 1, 555, 77, 77, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Toolkit kit;
        GameInventory inventory(kit, Names());
        inventory.Add(100, 10385, c.position, 0, 0, 0);
        EXPECT_EQ(inventory.Equip(c.equipUid, c.typePassed), c.equipResult);
        // Positions 0 and 10 are read as well, one step outside the wearable 1 to 9. The "&& p"
        // matters for rows with worn 0: without it, p = 0 would equal worn and 10385 would be
        // expected at position 0.
        for (int p = 0; p <= 10; ++p) EXPECT_EQ(inventory.Equipped(p), p == c.worn && p ? 10385 : 0) << p;
        // Unequip is called even where nothing was put on, and still returns 10385 for a held uid:
        // its answer says which item was meant, not whether it was worn.
        EXPECT_EQ(inventory.Unequip(c.equipUid), c.unequipResult);
        for (int p = 0; p <= 10; ++p) EXPECT_EQ(inventory.Equipped(p), 0) << p;
    }
}

// A slot is free while fewer than 40 items are held. Room is the wider question: it is also there
// when the asked type is already held, so a full inventory can still take more of that type.
TEST(GuiInventory, SlotsAndRoomForStackableItems) {
    struct Case {
        size_t items;  // items of types 1, 2, ... held
        WORD asked;
        BOOL emptySlot, room;
    };
    // With 40 items the types held are 1 to 40. Type 10095 is not among them and finds no room,
    // while type 7 is held and fits although no slot is empty.
    const Case cases[] = {
        {0, 10095, 1, 1},
        {39, 10095, 1, 1},
        {40, 10095, 0, 0},
        {40, 7, 0, 1},  // a type held still fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        Toolkit kit;
        GameInventory inventory(kit, Names());
        // Uids run from 1000 and types from 1, so item i has uid 1000 + i and type 1 + i. The
        // repeated uid 1000 below matters most in the 39 row: if it counted as another item the
        // total would be 40 and the empty slot would be gone.
        for (size_t i = 0; i < c.items; ++i) inventory.Add(1000 + static_cast<DWORD>(i), 1 + static_cast<DWORD>(i), 0, 0, 0, 0);
        inventory.Add(1000, 1, 0, 0, 0, 0);  // the same uid again is no new item
        inventory.Remove(99999);             // an unknown uid is harmless
        EXPECT_EQ(inventory.HasEmptySlot(), c.emptySlot);
        EXPECT_EQ(inventory.HasRoomFor(c.asked), c.room);
    }
}

// Adding a held uid again overwrites its data but keeps its worn state. Type 300 becomes 301 and
// the trailing numbers become 1 2 4, while the last column, the worn mark, stays 1.
TEST(GuiInventory, AnItemAddedAgainKeepsBeingWorn) {
    Toolkit kit;
    GameInventory inventory(kit, Names());
    inventory.Add(5, 300, 3, 0, 0, 0);
    inventory.Equip(5, 0);
    inventory.Add(5, 301, 3, 1, 2, 4);
    EXPECT_EQ(ListOf(inventory, "inventory"), Lines{"5 301 3 1 2 4 1"});
    // Entries follow the same rule with their own key: the second entry for 8 replaces the first,
    // and removing 9, which was not added, changes nothing.
    inventory.AddEntry(8, 2, 0, 0, 0, 0);
    inventory.AddEntry(8, 3, 0, 0, 0, 0);
    inventory.RemoveEntry(9);
    EXPECT_EQ(ListOf(inventory, "itementries"), Lines{"8 3 0 0 0 0"});
}

// Each lambda builds one part, drives it and hands it back as a GameState, so a single loop can
// read any of them by list name. The expected order is part of the check: some lists keep the
// order of first insertion, others sort by id.
TEST(GuiStateLists, KeysNamesAndIdsAreHeldOnce) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<GameState>(Toolkit&)> act;
        const char* list;
        Lines expected;
    };
    const Case cases[] = {
        {"friends: a name twice, an unknown removal",
         [](Toolkit& k) {
             auto f = std::make_unique<GameFriends>(k);
             f->Add("Bob");
             f->Add("Bob");
             f->Add("Ann");
             // A null name is ignored and adds no line, just as the second "Bob" adds none.
             f->Add(nullptr);
             f->Remove("Nobody");
             return f;
         },
         "friends", {"Bob", "Ann"}},
        {"characters: a repeated appear replaces",
         [](Toolkit& k) {
             auto c = std::make_unique<GameCharacters>(k);
             c->Add(5, "Ann", 1, 2);
             c->Add(5, "Ann", 3, 4);
             // Added last but expected first: characters are listed by id, so 2 comes before 5.
             // The repeated 5 shows the later numbers, 3 4, on a single line.
             c->Add(2, "Cy", 0, 0);
             return c;
         },
         "characters", {"2 Cy 0 0", "5 Ann 3 4"}},
        {"name flags: on twice, then off",
         [](Toolkit& k) {
             auto c = std::make_unique<GameCharacters>(k);
             c->SetNameFlag("Ann", 1);
             c->SetNameFlag("Bob", 1);
             c->SetNameFlag("Ann", 1);
             // A flag of 0 takes the name out of the list instead of keeping it with a 0, unlike
             // the id states further down.
             c->SetNameFlag("Bob", 0);
             return c;
         },
         "nameflags", {"Ann"}},
        {"party: by id, a member again replaces",
         [](Toolkit& k) {
             auto p = std::make_unique<GameParty>(k, Names());
             p->AddMember(9, "Cy", 1, 2, 3, 4);
             p->AddMember(3, "Di", 0, 0, 0, 0);
             // Member 9 is replaced whole, so all four numbers are the new ones. The list is
             // sorted by id, which puts 3 first although 9 was added before it.
             p->AddMember(9, "Cy", 5, 6, 7, 8);
             p->RemoveMember(42);
             return p;
         },
         "party", {"3 Di 0 0 0 0", "9 Cy 5 6 7 8"}},
        {"castles: one value per index, bounds",
         [](Toolkit& k) {
             auto g = std::make_unique<GameGuild>(k);
             g->SetCastle(1, 10);
             g->SetCastle(0, 5);
             // The second value for index 1 overwrites the first in place. Index 1 therefore stays
             // ahead of index 0, in the order they were first set, and reads 11.
             g->SetCastle(1, 11);
             // An index of -1 and, on the next line, one of 64 are both dropped, so neither adds a
             // line to the list.
             g->SetCastle(-1, 1);
             g->SetCastle(64, 1);
             return g;
         },
         "castles", {"1 11", "0 5"}},
        {"storage: an item again replaces, removal by item",
         [](Toolkit& k) {
             auto s = std::make_unique<GameStorage>(k, Names());
             s->Add(7, 1, 2);
             s->Add(8, 1, 2);
             s->Add(7, 3, 4);
             s->Remove(8);
             // Server storage is a separate list, so this item must not show up under "storage".
             s->AddServer(1, 1, 1);
             return s;
         },
         "storage", {"7 3 4"}},
        {"trade: hiding the window ends the trade",
         [](Toolkit& k) {
             auto t = std::make_unique<GameTrade>(k, Names(), NoInventory());
             t->AddItem(1, 2, 3, 4, 1);
             // Hiding drops the item already there. The part still accepts items while hidden, so
             // the next one starts a new list and is the only line left.
             t->Show(0);
             t->AddItem(5, 6, 7, 8, 0);
             return t;
         },
         "trade", {"5 6 7 8 0"}},
        {"player shop: showing starts the list anew",
         [](Toolkit& k) {
             auto s = std::make_unique<GameShops>(k, Names());
             s->AddPlayerShopItem(1, 2, 3, 4);
             // The item added before the window is shown is discarded at this call. Items of a
             // shop therefore have to be added after showing it.
             s->ShowPlayerShop(1);
             s->AddPlayerShopItem(5, 6, 7, 8);
             return s;
         },
         "playershop", {"5 6 7 8"}},
        {"skills: an id once",
         [](Toolkit& k) {
             auto p = std::make_unique<GamePlayer>(k, Names());
             p->AddSkill(3);
             p->AddSkill(1);
             p->AddSkill(3);
             return p;
         },
         "skills", {"3", "1"}},
        {"markers: a cell once, dropped with a new mini-map",
         [](Toolkit& k) {
             auto w = std::make_unique<GameWorld>(k);
             w->SetMiniMap(3);
             w->AddMarker(1, 2);
             w->AddMarker(1, 2);
             // Changing from mini-map 3 to 4 discards the marker at 1 2. Setting 4 again later is
             // no change, so 5 6 survives beside 7 8.
             w->SetMiniMap(4);
             w->AddMarker(5, 6);
             w->SetMiniMap(4);  // the same mini-map keeps them
             w->AddMarker(7, 8);
             return w;
         },
         "markers", {"5 6", "7 8"}},
        {"id states: one per id",
         [](Toolkit& k) {
             auto s = std::make_unique<GameIdStates>(k);
             s->Set(70000, 2);
             s->Set(4, 1);
             // State 0 is kept as a value, and the entry holds its first place in the list. The id
             // 70000 does not fit in 16 bits: cut down, it would appear as 4464.
             s->Set(70000, 0);
             return s;
         },
         "idstates", {"70000 0", "4 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Toolkit kit;
        // The part returned by act is a temporary that lives until the end of this statement, long
        // enough for ListOf to copy its lines. The toolkit is declared before it and so outlives
        // it.
        EXPECT_EQ(ListOf(*c.act(kit), c.list), c.expected);
    }
}

TEST(GuiStateValues, IndexedSettersIgnoreWhatIsOutOfBounds) {
    Toolkit kit;
    GamePlayer player(kit, Names());
    GameGuild guild(kit);
    struct Case {
        std::function<void()> act;
        // Held by reference, so the row reads the same object its lambda changes. The parts are
        // declared above the table and shared by the rows.
        const GameState& part;
        const char* value;
        std::string expected;
    };
    const Case cases[] = {
        {[&] { player.SetTypeValue(2, 7); }, player, "typevalue2", "7"},
        {[&] { player.SetTypeValue(3, 8); }, player, "typevalue3", "<none>"},
        {[&] { player.SetTypeValue(-1, 8); }, player, "typevalue-1", "<none>"},
        {[&] { player.SetClassExp(3, 100, 50, 1); }, player, "classexp3", "100 50 1"},
        {[&] { player.SetClassExp(4, 100, 50, 1); }, player, "classexp4", "<none>"},
        {[&] { guild.SetWarInfo(5, "A", 1, 2, "B", 3, 4); }, guild, "warguild5", "A 1 2 B 3 4"},
        {[&] { guild.SetWarInfo(6, "A", 1, 2, "B", 3, 4); }, guild, "warguild6", "<none>"},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(ValueOf(c.part, c.value), c.expected) << c.value;
    }
}

// Before any line is entered the answer is null. An empty line is an entry too and gives "", so
// callers have to test the pointer and not just the length.
TEST(GuiChat, NoEnteredLineDiffersFromAnEmptyOne) {
    Toolkit kit;
    GameChat chat(kit);
    EXPECT_EQ(chat.EnteredText(), nullptr);
    chat.OnLineEntered("EDT_CHAT_INPUT", "");
    ASSERT_NE(chat.EnteredText(), nullptr);
    EXPECT_STREQ(chat.EnteredText(), "");
    chat.OnLineEntered("EDT_CHAT_INPUT", "hi");
    EXPECT_STREQ(chat.EnteredText(), "hi");
    // PollEvent writes the name into the caller's array, which therefore has to be
    // GUI_EVENT_NAME_SIZE long.
    char name[GUI_EVENT_NAME_SIZE];
    int code = 0;
    DWORD p1 = 1, p2 = 1;
    ASSERT_TRUE(kit.PollEvent(name, &code, &p1, &p2));
    EXPECT_STREQ(name, "EDT_CHAT_INPUT");
    EXPECT_EQ(code, GUIEVENT_CHAT_ENTER);
    struct Case {
        const char* set;
        const char* expected;  // null: no whisper target
    };
    // For a whisper target, empty and null both mean that there is none, and both read back as
    // null. The empty one follows "Dee" so that there is a target to clear. The last row checks
    // that bytes above 0x7f come back unchanged.
    const Case targets[] = {{"Dee", "Dee"}, {"", nullptr}, {nullptr, nullptr}, {"\xc7\xd1", "\xc7\xd1"}};
    for (const Case& c : targets) {
        chat.SetWhisperTarget(c.set);
        if (c.expected) EXPECT_STREQ(chat.WhisperTarget(), c.expected);
        else EXPECT_EQ(chat.WhisperTarget(), nullptr);
    }
}

// 601 lines go in and 500 are kept, so the oldest 101 are dropped: the line from "Ann" and the
// numbers 0 to 99. That leaves 100 at the front and 599 at the back.
TEST(GuiChat, LinesAreKeptLiterallyAndBounded) {
    Toolkit kit;
    GameChat chat(kit);
    chat.AddLine("Ann", "100%s", 0, 1);
    for (int i = 0; i < 600; ++i) chat.AddLine("", std::to_string(i), 0xff00ff00, 0);
    std::vector<GuiChatLine> lines = chat.Lines();
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_EQ(lines.front().text, "100");
    EXPECT_EQ(lines.back().text, "599");
    EXPECT_EQ(lines.back().colour, 0xff00ff00u);
}

// A highlighted slot counts as selected only while it is empty; otherwise the first empty slot is
// taken, and -1 says that all three are used. Button names count from 1 and slots from 0, so
// BTN_CHARACTER3 selects slot 2.
TEST(GuiCharacterList, TheSelectedSlotIsTheHighlightedEmptyOneOrTheFirstEmpty) {
    struct Case {
        bool used[3];
        const char* click;  // "" none
        int selected;
    };
    const Case cases[] = {
        {{false, false, false}, "", 0},
        {{true, false, false}, "", 1},
        {{true, true, true}, "", -1},
        {{false, false, false}, "BTN_CHARACTER3", 2},
        {{false, true, false}, "BTN_CHARACTER2", 0},  // a used slot highlighted: the first empty one
        {{true, false, false}, "BTN_CHARNEW_OK", 1},  // not a slot button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        Toolkit kit;
        CharacterList list(kit);
        // The slot index is the last argument of SetSlot. Slots not marked used are left
        // untouched, as a new list has them empty.
        for (BYTE i = 0; i < 3; ++i)
            if (c.used[i]) list.SetSlot("X", 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, i);
        // rfind with position 0 finds a match only at the very start, so this is a prefix test.
        // OnClick must return true for a slot button and false for the empty name and for
        // BTN_CHARNEW_OK.
        EXPECT_EQ(list.OnClick(c.click), std::string(c.click).rfind("BTN_CHARACTER", 0) == 0);
        EXPECT_EQ(list.SelectedSlot(), c.selected);
    }
}

// The six looks are item ids of the catalogue, named by kind and coloured by the face's digit the way the
// game's character names them; 0 in the last four wears the default part.
TEST(GuiCharacterList, PartsComeFromTheSlotOrTheCreationForm) {
    // Names can be found only while this object exists, so it is declared ahead of the GetParts
    // calls and stays for the whole test.
    ScopedLookCatalogue catalogue;
    Toolkit kit;
    CharacterList list(kit);
    CreationForm form(kit);
    // The six looks start at 10011. With face 10002, hair 10011 is named a201, whereas the next
    // test gets a001 for it with an unknown face. The two zeros among the last four give the a000
    // parts.
    list.SetSlot("Bob", 10, 1, 2, 3, 4, 1, 10011, 10002, 2001, 0, 0, 10094, 5, 1);
    // This slot spells out ids for the last four looks, and they give the same a000 parts that a 0
    // gives. The 0 before the looks is the kind, so its names start with m where Bob's start with
    // f.
    list.SetSlot("Cid", 10, 1, 2, 3, 4, 0, 10012, 10002, 10092, 10093, 10091, 10094, 5, 2);
    // The form is moved off its first choices so that its looks can be recognised: the face goes
    // to the second choice and the pants wrap back to the last. Slot 0, which is empty, and slot
    // 7, which does not exist, must both show these looks.
    form.OnClick("BTN_CHARNEW_FACE_R");
    form.OnClick("BTN_CHARNEW_PANTS_L");
    struct Case {
        int slot;
        int used, kind;
        const char* names[6];
    };
    const Case cases[] = {
        {1, 1, 1, {"fe_hr_a201_1.mod", "fe_fc_a002_1.mod", "fe_up_b001_1.mod", "fe_lo_a000_1.mod", "fe_hd_a000_1.mod",
                   "fe_ft_a000_1.mod"}},
        {2, 1, 0, {"mb_hr_a002_1.mod", "ma_fc_a002_1.mod", "ma_up_a000_1.mod", "ma_lo_a000_1.mod", "ma_hd_a000_1.mod",
                   "ma_ft_a000_1.mod"}},
        {0, 0, 0, {"ma_hr_a201_1.mod", "ma_fc_a002_1.mod", "ma_up_a000_1.mod", "ma_lo_a002_1.mod", "ma_hd_a000_1.mod",
                   "ma_ft_a000_1.mod"}},
        {7, 0, 0, {"ma_hr_a201_1.mod", "ma_fc_a002_1.mod", "ma_up_a000_1.mod", "ma_lo_a002_1.mod", "ma_hd_a000_1.mod",
                   "ma_ft_a000_1.mod"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        // Starting at -1, which matches neither 0 nor 1, makes an output that GetParts failed to
        // write show up as a mismatch.
        int used = -1, kind = -1;
        char names[6][64];
        list.GetParts(c.slot, form, &used, &kind, names);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(kind, c.kind);
        for (int i = 0; i < 6; ++i) EXPECT_STREQ(names[i], c.names[i]);
    }
    list.RemoveSlot(1);
    EXPECT_FALSE(list.Slot(1).used);
    // Index 3 is one past the last slot. Asking for it must give an unused slot, not a read beyond
    // the three.
    EXPECT_FALSE(list.Slot(3).used);
}

// A look the catalogue does not know (such as a small model number) names nothing, and a face it does
// not know leaves the digit alone; without any catalogue every name is empty.
TEST(GuiCharacterList, LooksOutsideTheCatalogueNameNothing) {
    Toolkit kit;
    CharacterList list(kit);
    CreationForm form(kit);
    // Hair 10011 and the last look, 10094, are known; face 2 and the looks 1 and 9999 are not. The
    // 0 is not an unknown look: it names the default part, so the fourth name is filled while the
    // second, third and fifth are empty.
    list.SetSlot("Old", 1, 0, 0, 0, 0, 0, 10011, 2, 1, 0, 9999, 10094, 0, 0);
    // Declared outside the inner block because it is used again after the catalogue is gone.
    char names[6][64];
    {
        ScopedLookCatalogue catalogue;
        // Null is accepted for the used and kind outputs when the caller wants just the names.
        list.GetParts(0, form, nullptr, nullptr, names);
        const char* expected[6] = {"ma_hr_a001_1.mod", "", "", "ma_lo_a000_1.mod", "", "ma_ft_a000_1.mod"};
        for (int i = 0; i < 6; ++i) EXPECT_STREQ(names[i], expected[i]) << i;
        list.GetParts(0, form, nullptr, nullptr, names);  // logged once, named the same again
        for (int i = 0; i < 6; ++i) EXPECT_STREQ(names[i], expected[i]) << i;
    }
    // The array still holds the names from the block above, so finding "" shows that GetParts
    // writes empty strings and does not simply leave the buffer alone.
    list.GetParts(0, form, nullptr, nullptr, names);
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(names[i], "") << i;
}

// Hair, face, coat and pants have three choices each and the kind has two. Going left from 1 gives
// 3, and going left twice on the pants gives 2. The expected ids are listed separately because a
// choice number is no offset: pants choice 1 is 10093 and choice 2 is 10131.
TEST(GuiCreationForm, ChoicesWrapAtBothEnds) {
    struct Case {
        std::vector<const char*> clicks;
        const char* creation;  // kind hair face coat pants, the choice numbers
        std::vector<WORD> looks;
    };
    // The ids of the first choices, in the order hair, face, coat, pants, followed by two that no
    // click here changes. The kind does not affect them either, so the rows that change only the
    // kind expect this same list.
    const std::vector<WORD> first = {10011, 10001, 10092, 10093, 10091, 10094};
    const Case cases[] = {
        {{}, "0 1 1 1 1", first},
        {{"BTN_CHARNEW_SEX_L"}, "1 1 1 1 1", first},
        {{"BTN_CHARNEW_SEX_R", "BTN_CHARNEW_SEX_R"}, "0 1 1 1 1", first},
        {{"BTN_CHARNEW_HAIR_L"}, "0 3 1 1 1", {10013, 10001, 10092, 10093, 10091, 10094}},  // wraps to the last
        {{"BTN_CHARNEW_HAIR_R"}, "0 2 1 1 1", {10012, 10001, 10092, 10093, 10091, 10094}},
        {{"BTN_CHARNEW_FACE_R"}, "0 1 2 1 1", {10011, 10002, 10092, 10093, 10091, 10094}},
        {{"BTN_CHARNEW_FACE_L"}, "0 1 3 1 1", {10011, 10003, 10092, 10093, 10091, 10094}},
        {{"BTN_CHARNEW_FACE_R", "BTN_CHARNEW_FACE_R", "BTN_CHARNEW_FACE_R"}, "0 1 1 1 1", first},
        {{"BTN_CHARNEW_COAT_R", "BTN_CHARNEW_COAT_R"}, "0 1 1 3 1", {10011, 10001, 10122, 10093, 10091, 10094}},
        {{"BTN_CHARNEW_PANTS_L", "BTN_CHARNEW_PANTS_L"}, "0 1 1 1 2", {10011, 10001, 10092, 10131, 10091, 10094}},
        {{"BTN_CHARACTER1"}, "0 1 1 1 1", first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.creation);
        Toolkit kit;
        CreationForm form(kit);
        // All clicks of a row go to one form in order. A name that is not one of its buttons, such
        // as BTN_CHARACTER1, must change nothing.
        for (const char* click : c.clicks) form.OnClick(click);
        EXPECT_EQ(ValueOf(form, "creation"), c.creation);
        // Looks fills a plain array of six, which is copied into a vector below so that one
        // comparison covers and prints all of them.
        WORD looks[6];
        form.Looks(looks);
        EXPECT_EQ(std::vector<WORD>(looks, looks + 6), c.looks);
    }
}

// ---- The component routes each operation to its part ----

TEST(GuiRouting, EachProbeValueComesFromItsPart) {
    struct Case {
        std::function<void(UInterface&)> act;
        const char* value;
        const char* expected;
    };
    // Some values are not a plain echo of the arguments. The name tag's colour is printed in
    // decimal, 0xff0000c2 as 4278190274; the camera pointer shows as 1; the NPC dialog leaves out
    // its middle argument. Rows with an empty action check what a new component starts with, and
    // an unknown name gives an empty string.
    const Case cases[] = {
        {[](UInterface& g) { g.SetHP(200, 120); }, "hp", "200 120"},
        {[](UInterface& g) { g.SetMP(50, 5); }, "mp", "50 5"},
        {[](UInterface& g) { g.SetTargetInfo(42, 100, 50, "Wolf"); }, "target", "42 100 50 Wolf"},
        {[](UInterface& g) { g.SetJob(16); }, "job", "16"},
        {[](UInterface& g) { g.SetMapID(7); }, "mapid", "7"},
        {[](UInterface& g) { g.SetMiniMap(3); }, "minimap", "3"},
        {[](UInterface& g) { g.SetPlayerName("Neo"); }, "player", "Neo"},
        {[](UInterface& g) { g.SetPlayerPosition(10, 20); }, "position", "10 20"},
        {[](UInterface& g) { g.SetPlayerAlive(0); }, "alive", "0"},
        {[](UInterface& g) { g.SetWeight(30, 100); }, "weight", "30 100"},
        {[](UInterface& g) { g.SetCursor("CURSOR_TALK"); }, "cursor", "CURSOR_TALK"},
        {[](UInterface& g) { g.SetWhisperTarget("Dee"); }, "whispertarget", "Dee"},
        {[](UInterface& g) { g.SetWhisperSender("Eve"); }, "whispersender", "Eve"},
        {[](UInterface& g) { g.SetDirection(0, 1); }, "direction", "0 1"},
        {[](UInterface& g) { g.SetInfo1(11); }, "info1", "11"},
        {[](UInterface& g) { g.SetInfo2(12); }, "info2", "12"},
        {[](UInterface& g) { g.SetWeaponItem(10385); }, "weapon", "10385"},
        {[](UInterface& g) { g.ShowNameTag("Door", 0xff0000c2); }, "nametag", "Door 4278190274"},
        {[](UInterface& g) { g.SetSoundSettings(1, 500, 0, 1000); }, "sound", "1 500 0 1000"},
        {[](UInterface& g) { g.SetPetInfo("Rex", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12); }, "pet",
         "Rex 1 2 3 4 5 6 7 8 9 10 11 12"},
        {[](UInterface& g) { g.OpenNpcDialog(7, 0, 3); }, "npcdialog", "7 3"},
        {[](UInterface& g) { g.SetNpcLink1(4); }, "npclink1", "4"},
        {[](UInterface& g) { g.SetNpcLink2(5); }, "npclink2", "5"},
        {[](UInterface& g) { g.ShowMyShop(1); }, "myshop", "1"},
        {[](UInterface& g) { g.ShowPlayerShop(1); }, "playershopshown", "1"},
        {[](UInterface& g) { g.ShowStorage(1); }, "storageshown", "1"},
        {[](UInterface& g) { g.ShowNpcList(0); }, "npclistshown", "0"},
        {[](UInterface& g) { g.ShowTradeWindow(1); }, "tradeshown", "1"},
        {[](UInterface& g) { g.SelectTab("CHK_CASH_TAB", "CASHITEM_IN_", 1); }, "tab", "CHK_CASH_TAB CASHITEM_IN_ 1"},
        {[](UInterface& g) { g.SetCamera(&g); }, "camera", "1"},
        {[](UInterface& g) { g.AnswerIDState(1, 2, 3); }, "idanswer", "1 2 3"},
        {[](UInterface& g) { g.HandleEvent401(1, 2); }, "event401", "1 2"},
        {[](UInterface& g) { g.HandleEvent409(9); }, "event409", "9"},
        {[](UInterface& g) { g.HandleEvent416(4, 6); }, "event416", "4 6"},
        {[](UInterface& g) { g.HandleMessage81(5, 1); }, "msg81", "5 1"},
        {[](UInterface& g) { g.HandleMessage98(1, 2, 3, 4); }, "msg98", "1 2 3 4"},
        {[](UInterface& g) { g.HandleMessage115(1, 2); }, "msg115", "1 2"},
        {[](UInterface& g) { g.HandleMessage146(3); }, "msg146", "3"},
        {[](UInterface& g) { g.HandleMessage158(4); }, "msg158", "4"},
        {[](UInterface& g) { g.HandleMessage165(1, 2, "hi"); }, "msg165", "1 2 hi"},
        {[](UInterface& g) { g.HandleMessage246(1, 2); }, "msg246", "1 2"},
        {[](UInterface& g) { g.HandleMessage261(6); }, "msg261", "6"},
        {[](UInterface& g) { g.SetClassExp(0, 9, 8, 0); }, "classexp0", "9 8 0"},
        {[](UInterface& g) { g.SetWarGuildInfo(0, "A", 1, 2, "B", 3, 4); }, "warguild0", "A 1 2 B 3 4"},
        {[](UInterface&) {}, "creation", "0 1 1 1 1"},
        {[](UInterface&) {}, "selectedslot", "0"},
        {[](UInterface&) {}, "highlightedslot", "-1"},
        {[](UInterface&) {}, "chattext", ""},
        {[](UInterface&) {}, "no such value", ""},
    };
    for (const Case& c : cases) {
        // The variable has the same name as the namespace, yet gui::CUInterface still resolves,
        // because lookup of a name before :: ignores variables. A new component per row means that
        // a value cannot be left over from an earlier one. It is given up through Release, not
        // delete.
        auto* gui = new gui::CUInterface();
        c.act(*gui);
        EXPECT_EQ(gui->GetValue(c.value), c.expected) << c.value;
        gui->Release();
    }
}

TEST(GuiRouting, EachProbeListComesFromItsPart) {
    struct Case {
        std::function<void(UInterface&)> act;
        const char* list;
        Lines expected;
    };
    // The last column of the inventory line is the worn mark, 0 here because nothing was equipped;
    // it is not the seventh argument, which is 1. An unknown list name gives an empty list even
    // though the row has just added a friend.
    const Case cases[] = {
        {[](UInterface& g) { g.AddFriend("Bob"); }, "friends", {"Bob"}},
        {[](UInterface& g) { g.AddCharacter(5, "Ann", 1, 2); }, "characters", {"5 Ann 1 2"}},
        {[](UInterface& g) { g.AddPartyMember(9, "Cy", 1, 2, 3, 4); }, "party", {"9 Cy 1 2 3 4"}},
        {[](UInterface& g) { g.AddGuildMember("Ann", 1, 2); }, "guild", {"Ann 1 2"}},
        {[](UInterface& g) { g.AddInventoryItem(100, 10385, 1, 2, 3, 4, 1); }, "inventory", {"100 10385 1 2 3 4 0"}},
        {[](UInterface& g) { g.AddStorageItem(7, 8, 9); }, "storage", {"7 8 9"}},
        {[](UInterface& g) { g.AddServerStorageItem(7, 8, 9); }, "serverstorage", {"7 8 9"}},
        {[](UInterface& g) { g.AddTradeItem(1, 2, 3, 4, 1); }, "trade", {"1 2 3 4 1"}},
        {[](UInterface& g) { g.AddSkill(33); }, "skills", {"33"}},
        {[](UInterface& g) { g.AddMapMarker(1, 2); }, "markers", {"1 2"}},
        {[](UInterface& g) { g.AddNpcListItem(1, 2, 3, 4); }, "npclist", {"1 2 3 4"}},
        {[](UInterface& g) { g.AddPartyBoardEntry("T", 1, 2, 3, 4, 5); }, "partyboard", {"T 1 2 3 4 5"}},
        {[](UInterface& g) { g.AddPlayerShopItem(1, 2, 3, 4); }, "playershop", {"1 2 3 4"}},
        {[](UInterface& g) { g.AddCashShopEntry(6); }, "cashentries", {"6"}},
        {[](UInterface& g) { g.AddCashShopItem(1, 2, 3); }, "cashitems", {"1 2 3"}},
        {[](UInterface& g) { g.SetCastleListItem(2, 9); }, "castles", {"2 9"}},
        {[](UInterface& g) { g.SetIDState(4, 2); }, "idstates", {"4 2"}},
        {[](UInterface& g) { g.SetNameFlag("Ann", 1); }, "nameflags", {"Ann"}},
        {[](UInterface& g) { g.StartTimer("TIMER_GHOST", 300); }, "timers", {"TIMER_GHOST 300"}},
        {[](UInterface& g) { g.AddItemEntry(1, 2, 3, 4, 5, 6, 0); }, "itementries", {"1 2 3 4 5 6"}},
        {[](UInterface& g) { g.AddFriend("Bob"); }, "no such list", {}},
    };
    for (const Case& c : cases) {
        auto* gui = new gui::CUInterface();
        // Reading the list before acting proves that it starts empty, so the lines found
        // afterwards come from the row's own call.
        EXPECT_TRUE(gui->GetList(c.list).empty()) << c.list << " before";
        c.act(*gui);
        EXPECT_EQ(gui->GetList(c.list), c.expected) << c.list;
        gui->Release();
    }
}

// ---- What the parts put into a layout's controls ----

class GuiStateLayoutTest : public GuiTest {
protected:
    // Supplies the layout for GuiTest. It writes through dir, a member of this class, so it must
    // not be called until the fixture is fully constructed.
    std::string Folder() override {
        // These modes get a file with a design line and no dialogs, which is enough since the test
        // below works in game mode.
        for (const char* mode : {"LOGIN", "CHARSELECT", "CHARCREATE", "NONE"})
            dir.Write(std::string("GUI/") + mode + "_MODE.ui", "design 800 600\n");
        // Control names have to match those the parts write to, as a part finds its control by
        // name. DLG_TARGET starts hidden, so seeing it later shows that setting a target opened
        // it.
        dir.Write("GUI/GAME_MODE.ui",
                  "dialog DLG_STATUS 0 0 400 300\n"
                  "  text TXT_PLAYER_NAME 0 0 100 20\n"
                  "  text TXT_POSITION 0 20 100 20\n"
                  "  progress PRO_HP 0 40 100 10\n"
                  "  text TXT_HP 0 50 100 20\n"
                  "  progress PRO_WEIGHT 0 70 100 10\n"
                  "  list SSTR_FRIEND_LIST 0 80 100 100\n"
                  "  list SSTR_GUILDMEMBERLIST_LIST 100 80 100 100\n"
                  "end\n"
                  "dialog DLG_TARGET 0 300 200 40 hidden\n"
                  "  text TXT_TARGET_NAME 0 0 100 20\n"
                  "  progress PRO_TARGET_HP 0 20 100 10\n"
                  "end\n");
        return dir.Path();
    }
    TempFolder dir{"vd-gui"};
};

TEST_F(GuiStateLayoutTest, PartsShowWhatTheyHoldInTheirControls) {
    testing::internal::CaptureStderr();  // the other modes have no layout here
    Make();
    // The captured text is thrown away, but the call is still needed: it ends the capture, so
    // later error output is printed again.
    testing::internal::GetCapturedStderr();
    gui->SetMode("[GAME_MODE]");
    struct Case {
        std::function<void(UInterface&)> act;
        const char* control;
        std::string text;
        int maximum, current;  // bars; -1 not looked at
        Lines lines;
    };
    // Argument order differs between setters. SetHP takes the maximum first, so 200, 120 shows as
    // "120 / 200" and fills the bar to 120 of 200, while SetWeight takes the current value first,
    // so 30, 100 gives a maximum of 100 and a current of 30. The guild list shows names without
    // the numbers.
    const Case cases[] = {
        {[](UInterface& g) { g.SetPlayerName("Neo"); }, "TXT_PLAYER_NAME", "Neo", -1, -1, {}},
        {[](UInterface& g) { g.SetPlayerPosition(3, 4); }, "TXT_POSITION", "3 4", -1, -1, {}},
        {[](UInterface& g) { g.SetHP(200, 120); }, "TXT_HP", "120 / 200", -1, -1, {}},
        {[](UInterface& g) { g.SetHP(200, 120); }, "PRO_HP", "", 200, 120, {}},
        {[](UInterface& g) { g.SetWeight(30, 100); }, "PRO_WEIGHT", "", 100, 30, {}},
        {[](UInterface& g) { g.SetTargetInfo(42, 90, 45, "Wolf"); }, "PRO_TARGET_HP", "", 90, 45, {}},
        {[](UInterface& g) {
             g.AddFriend("Bob");
             g.AddFriend("Ann");
             g.RemoveFriend("Bob");
         },
         "SSTR_FRIEND_LIST", "", -1, -1, {"Ann"}},
        {[](UInterface& g) {
             g.AddGuildMember("Ann", 1, 2);
             g.AddGuildMember("Bob", 3, 4);
         },
         "SSTR_GUILDMEMBERLIST_LIST", "", -1, -1, {"Ann", "Bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The rows share one component, so what they set adds up. The target row leaves target 42
        // in place, which the checks after the loop rely on.
        c.act(*gui);
        GuiControlState s;
        ASSERT_TRUE(gui->GetControl(c.control, &s));
        EXPECT_EQ(s.text, c.text);
        // Rows with -1 are not bars, and their maximum and current are left unchecked. Text and
        // lines are compared in every row, so a bar must also have neither.
        if (c.maximum >= 0) {
            EXPECT_EQ(s.maximum, c.maximum);
            EXPECT_EQ(s.current, c.current);
        }
        EXPECT_EQ(s.lines, c.lines);
    }
    // The target bar is in view while there is a target, and raises no dialog event.
    EXPECT_TRUE(Visible("DLG_TARGET"));
    // The id 0 means no target and hides the dialog, even though a maximum of 100 is passed along.
    // The name may be null here.
    gui->SetTargetInfo(0, 100, 0, nullptr);
    EXPECT_FALSE(Visible("DLG_TARGET"));
    for (const Ev& e : Events()) EXPECT_NE(e.code, GUIEVENT_DIALOG_VISIBLE) << e.name;
}
