// The game screen as the player sees and works it: the installation's layout, filled from what the game
// hands the GUI, and the events that the player's clicks, drags and keys raise.
#include <algorithm>
#include <functional>

#include "GuiFixture.h"
#include "support/Wait.h"

namespace {

const std::string kAnnyeong = "\xbe\xc8\xb3\xe7";  // 안녕

class GameScreenTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        Make();
        gui->SetMode("[GAME_MODE]");
        Events();
    }

    GuiControlState State(const char* control) {
        GuiControlState s;
        EXPECT_TRUE(gui->GetControl(control, &s)) << control;
        return s;
    }
    // The centre of a shown grid's cell, as the layout places it.
    POINT Cell(const char* grid, int cell) {
        POINT p{};
        EXPECT_TRUE(gui->GetCellCentre(grid, cell, &p)) << grid << " " << cell;
        return p;
    }
    void Drag(POINT from, POINT to) {
        Press(from);
        Release(to);
    }
    void RightClick(POINT p) {
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        Send(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // The events of the given codes, in order, as "name code p1 p2".
    std::vector<std::string> EventsOf(std::initializer_list<int> codes) {
        std::vector<std::string> out;
        for (const Ev& e : Events())
            if (std::find(codes.begin(), codes.end(), e.code) != codes.end())
                out.push_back(e.name + " " + std::to_string(e.code) + " " + std::to_string(e.p1) + " " +
                              std::to_string(e.p2));
        return out;
    }
    bool Shown(const char* dialog) { return gui->IsDialogOpen(dialog) != 0; }
};

using Lines = std::vector<std::string>;

}  // namespace

// ---- Heads-up display ----

TEST_F(GameScreenTest, TheStatusShowsNameBarsAndTheClassExperience) {
    gui->SetPlayerName("Ann");
    gui->SetHP(200, 150);
    gui->SetMP(80, 20);
    gui->SetClassExp(2, 1000, 250, 1);
    gui->SetClassExp(4, 1000, 250, 1);  // no such class: nothing
    EXPECT_EQ(Text("TXT_PLAYER_NAME"), "Ann");
    EXPECT_EQ(State("PRO_HP").maximum, 200);
    EXPECT_EQ(State("PRO_HP").current, 150);
    EXPECT_EQ(Text("TXT_HP"), "150 / 200");
    EXPECT_EQ(State("PRO_MP").current, 20);
    EXPECT_EQ(Text("TXT_MP"), "20 / 80");
    EXPECT_EQ(State("PRO_CLASSEXP2").maximum, 1000);
    EXPECT_EQ(State("PRO_CLASSEXP2").current, 250);
    EXPECT_EQ(State("PRO_CLASSEXP3").current, 0);
    // Experience past an int's range is shown as its share.
    gui->SetClassExp(0, 0xFFFFFFFFu, 0x80000000u, 1);
    GuiControlState exp0 = State("PRO_CLASSEXP0");
    EXPECT_GT(exp0.maximum, 0);
    EXPECT_NEAR(static_cast<double>(exp0.current) / exp0.maximum, 0.5, 0.001);
    for (const char* d : {"DLG_STATUS", "DLG_EXPBAR", "DLG_CHAT", "DLG_MENUBAR"}) EXPECT_TRUE(Shown(d)) << d;
}

TEST_F(GameScreenTest, TheTargetBarShowsIdNameAndHitPointsUntilCleared) {
    EXPECT_FALSE(Shown("DLG_TARGET"));
    gui->SetTargetInfo(42, 120, 30, "Wolf");
    EXPECT_TRUE(Shown("DLG_TARGET"));
    EXPECT_EQ(Text("TXT_TARGET_NAME"), "Wolf");
    EXPECT_EQ(Text("TXT_TARGET_ID"), "#42");
    EXPECT_EQ(Text("TXT_TARGET_HP"), "30 / 120");
    EXPECT_EQ(State("PRO_TARGET_HP").current, 30);
    // The bar and the death dialog follow the state across a hidden screen.
    gui->SetPlayerAlive(0);
    gui->SetMode("[NONE_MODE]");
    gui->SetMode("[GAME_MODE]");
    EXPECT_TRUE(Shown("DLG_TARGET"));
    EXPECT_TRUE(Shown("DLG_DEATH"));
    gui->SetTargetInfo(0, 100, 0, nullptr);
    EXPECT_FALSE(Shown("DLG_TARGET"));
    EXPECT_EQ(Text("TXT_TARGET_HP"), "");
}

// ---- Chat ----

TEST_F(GameScreenTest, ChatTabsChooseTheLinesShownAndTheChannelOfTheEnteredLine) {
    gui->AddChatLine("Bob", "hello all", 0xFFFFFFFF, 0, 0);
    gui->AddChatLine("Cid", "party line", 0xFFFF1414, 0, 1);
    gui->AddChatLine("", "guild news", 0xFF00FFF0, 0, 3);
    EXPECT_EQ(State("CHAT_LINES").lines, (Lines{"Bob: hello all", "Cid: party line", "guild news"}));
    struct Case {
        const char* tab;
        DWORD channel;
        Lines shown;
    };
    const Case cases[] = {
        {"CHK_CHAT_TAB1", 1, {"Cid: party line"}},
        {"CHK_CHAT_TAB3", 3, {"guild news"}},
        {"CHK_CHAT_TAB7", 7, {}},
        {"CHK_CHAT_TAB0", 0, {"Bob: hello all", "Cid: party line", "guild news"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        Click(c.tab);
        EXPECT_EQ(State("CHAT_LINES").lines, c.shown);
        for (const char* tab : {"CHK_CHAT_TAB0", "CHK_CHAT_TAB1", "CHK_CHAT_TAB3", "CHK_CHAT_TAB7"})
            EXPECT_EQ(State(tab).checked, std::string(tab) == c.tab) << tab;
        Events();
        Click("EDT_CHAT_INPUT");
        Type("hi " + kAnnyeong + "\r");
        EXPECT_EQ(EventsOf({GUIEVENT_CHAT_ENTER}),
                  (Lines{"EDT_CHAT_INPUT 211 0 " + std::to_string(c.channel)}));
        EXPECT_STREQ(gui->GetChatText(), ("hi " + kAnnyeong).c_str());
        // Enter gives the keys back to the scene.
        EXPECT_FALSE(gui->HasKeyboardFocus());
    }
}

TEST_F(GameScreenTest, TheWhisperButtonShowsTheTargetAndAnswersTheLastSender) {
    EXPECT_EQ(Text("BTN_CHAT_WHISPER"), "Whisper");
    gui->SetWhisperSender("Dan");
    EXPECT_EQ(gui->GetWhisperTarget(), nullptr);  // a sender is not a target by itself
    EXPECT_EQ(Text("TXT_WHISPER_SENDER"), "From Dan");
    Click("BTN_CHAT_WHISPER");
    EXPECT_STREQ(gui->GetWhisperTarget(), "Dan");
    EXPECT_EQ(Text("BTN_CHAT_WHISPER"), "To Dan");
    Click("BTN_CHAT_WHISPER");
    EXPECT_EQ(gui->GetWhisperTarget(), nullptr);
    gui->SetWhisperTarget("Eve");
    EXPECT_EQ(Text("BTN_CHAT_WHISPER"), "To Eve");
}

TEST_F(GameScreenTest, TheCompositionShowsAtTheCaretOfTheFocusedBoxUntilItArrives) {
    RECT caret{};
    EXPECT_FALSE(gui->GetCaretRect(&caret));
    Click("EDT_CHAT_INPUT");
    Type("ab");
    gui->SetComposition("\xc7\xd1");  // 한, still being composed
    EXPECT_EQ(gui->GetValue("composition"), "\xc7\xd1");
    Platform::Renderer* r = Platform::Renderer::ForWindow(hwnd);
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    gui->Render();
    r->Present();
    ASSERT_TRUE(gui->GetCaretRect(&caret));
    RECT edit{};
    ASSERT_TRUE(gui->GetControlRect("EDT_CHAT_INPUT", &edit));
    EXPECT_GT(caret.left, edit.left + 4);  // after the text and the composition
    EXPECT_LT(caret.right, edit.right);
    EXPECT_GE(caret.top, edit.top);
    EXPECT_LE(caret.bottom, edit.bottom);
    EXPECT_NE(gui->GetValue("caret"), "");
    // The composed character arrives as its bytes and the composition goes.
    Type("\xc7\xd1");
    EXPECT_EQ(gui->GetValue("composition"), "");
    EXPECT_STREQ(gui->GetControlText("EDT_CHAT_INPUT"), "ab\xc7\xd1");
}

// ---- Inventory and worn equipment ----

TEST_F(GameScreenTest, TheInventoryKeyAndButtonToggleTheWindowWhileNoBoxHasTheFocus) {
    EXPECT_FALSE(Shown("DLG_INVEN"));
    Key('I', 23);
    EXPECT_TRUE(Shown("DLG_INVEN"));
    Key('I', 23);
    EXPECT_FALSE(Shown("DLG_INVEN"));
    Click("BTN_MENU_INVEN");
    EXPECT_TRUE(Shown("DLG_INVEN"));
    // Typed into the chat, the key is a letter.
    Click("EDT_CHAT_INPUT");
    Key('I', 23);
    EXPECT_TRUE(Shown("DLG_INVEN"));
}

TEST_F(GameScreenTest, ItemsFillTheGridsAndClicksAndDragsRaiseTheItemRequests) {
    Click("BTN_MENU_INVEN");
    gui->AddInventoryItem(501, 1001, 1, 0, 0, 0, 0);   // a weapon, worn in position 1
    gui->AddInventoryItem(502, 10095, 0, 0, 0, 0, 1);  // a potion
    gui->AddInventoryItem(503, 2101, 5, 0, 0, 0, 0);   // a helmet
    gui->EquipItem(503, 2101);
    Lines inven = State("GRID_INVEN").lines;
    ASSERT_EQ(inven.size(), 40u);
    EXPECT_EQ(Lines(inven.begin(), inven.begin() + 3), (Lines{"1001", "10095", ""}));
    EXPECT_EQ(State("GRID_EQUIP").lines, (Lines{"", "", "", "", "2101", "", "", "", ""}));
    Events();

    struct Case {
        const char* what;
        std::function<void()> act;
        Lines events;
    };
    auto inv = [&](int cell) { return Cell("GRID_INVEN", cell); };
    auto worn = [&](int cell) { return Cell("GRID_EQUIP", cell); };
    const Case cases[] = {
        {"right click wears", [&] { RightClick(inv(0)); }, {"GRID_INVEN 304 501 1"}},
        {"dragged onto a worn place", [&] { Drag(inv(1), worn(8)); }, {"GRID_INVEN 304 502 9"}},
        {"worn, right click takes off", [&] { RightClick(worn(4)); }, {"GRID_EQUIP 310 503 5"}},
        {"worn, dragged into the inventory", [&] { Drag(worn(4), inv(20)); }, {"GRID_EQUIP 310 503 5"}},
        {"dragged out of every window", [&] { Drag(inv(0), POINT{400, 300}); }, {"GRID_INVEN 309 501 0"}},
        {"dragged within the inventory", [&] { Drag(inv(0), inv(5)); }, {}},
        {"an empty cell", [&] { Drag(inv(7), worn(0)); RightClick(inv(7)); }, {}},
        {"a click asks for nothing", [&] { Drag(inv(0), inv(0)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(EventsOf({GUIEVENT_REQUEST_46, GUIEVENT_REQUEST_111, GUIEVENT_REQUEST_73, GUIEVENT_REQUEST_45}),
                  c.events);
    }
    gui->UnequipItem(503, 0);
    gui->RemoveInventoryItem(501);
    inven = State("GRID_INVEN").lines;
    EXPECT_EQ(Lines(inven.begin(), inven.begin() + 3), (Lines{"10095", "2101", ""}));
    EXPECT_EQ(State("GRID_EQUIP").lines[4], "");
    gui->SetWeight(30, 100);
    EXPECT_EQ(Text("TXT_WEIGHT"), "Weight 30 / 100");
    // Worn without a place it stays among the others, and a right click takes it off.
    gui->AddInventoryItem(504, 3001, 0, 0, 0, 0, 1);
    gui->EquipItem(504, 0);
    inven = State("GRID_INVEN").lines;
    EXPECT_EQ(Lines(inven.begin(), inven.begin() + 4), (Lines{"10095", "2101", "3001", ""}));
    Events();
    RightClick(inv(2));
    EXPECT_EQ(EventsOf({GUIEVENT_REQUEST_46, GUIEVENT_REQUEST_111}), (Lines{"GRID_INVEN 310 504 0"}));
}

// ---- Death and NPC dialogs ----

TEST_F(GameScreenTest, TheDeathDialogOffersTheOptionsAndGoesWithLife) {
    EXPECT_FALSE(Shown("DLG_DEATH"));
    gui->SetPlayerAlive(0);
    EXPECT_TRUE(Shown("DLG_DEATH"));
    Click("BTN_DEATH_GHOST");
    EXPECT_EQ(EventsOf({GUIEVENT_DEATH_OPTION}), (Lines{"BTN_DEATH_GHOST 705 2 0"}));
    EXPECT_FALSE(Shown("DLG_DEATH"));
    // The ghost walks among the wolves: the target bar changing, a mode set again, bring back no dialog.
    gui->SetTargetInfo(7, 100, 60, "Wolf");
    gui->SetTargetInfo(7, 100, 50, "Wolf");
    gui->SetMode("[GAME_MODE]");
    EXPECT_FALSE(Shown("DLG_DEATH"));
    gui->SetTargetInfo(0, 100, 0, nullptr);
    EXPECT_FALSE(Shown("DLG_DEATH"));
    gui->SetPlayerAlive(0);  // the ghost time ran out while still dead
    Click("BTN_DEATH_TOWN");
    EXPECT_EQ(EventsOf({GUIEVENT_DEATH_OPTION}), (Lines{"BTN_DEATH_TOWN 705 1 0"}));
    gui->SetPlayerAlive(0);
    gui->SetPlayerAlive(1);
    EXPECT_FALSE(Shown("DLG_DEATH"));
}

TEST_F(GameScreenTest, TheNpcDialogShowsTheButtonsOfItsFlagsAndTheyRaiseTheirEvents) {
    struct Case {
        DWORD flags;
        Lines shown;
    };
    const Case cases[] = {
        {1, {}},
        {3 | 8, {"BTN_YOUME_1", "BTN_YOUME_3"}},
        {1 | 4 | 0x20 | 0x800, {"BTN_YOUME_2", "BTN_YOUME_5", "BTN_YOUME_9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Lines shown;
        for (int i = 1; i <= 9; ++i) {
            std::string b = "BTN_YOUME_" + std::to_string(i);
            gui->OpenNpcDialog(7, 0, c.flags);
            if (Visible(b.c_str())) shown.push_back(b);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(Visible("BTN_YOUME_CLOSE"));
    }
    gui->SetNpcLink1(12);
    gui->SetNpcLink2(34);
    gui->OpenNpcDialog(7, 0, 1 | 2 | 4 | 8 | 0x10);
    EXPECT_EQ(Text("TXT_YOUME_NAME"), "NPC 7");
    Events();
    for (const char* b : {"BTN_YOUME_1", "BTN_YOUME_2", "BTN_YOUME_3", "BTN_YOUME_4"}) Click(b);
    EXPECT_EQ(EventsOf({GUIEVENT_OPEN_NPC_LIST, GUIEVENT_OPEN_STORAGE, GUIEVENT_FORWARD_401}),
              (Lines{"BTN_YOUME_1 502 7 12", "BTN_YOUME_2 502 7 34", "BTN_YOUME_3 505 7 0", "BTN_YOUME_4 401 7 1"}));
    // The next NPC without links asks for no list of the last one's.
    gui->OpenNpcDialog(8, 0, 1 | 2);
    Click("BTN_YOUME_1");
    EXPECT_EQ(EventsOf({GUIEVENT_OPEN_NPC_LIST}), (Lines{"BTN_YOUME_1 502 8 0"}));
    gui->AddNpcListItem(5, 1, 2, 3);
    EXPECT_EQ(State("SSTR_NPCLIST_LIST").lines, (Lines{"5 1 2 3"}));
}

// The NPC list's Buy: one of the selected line's ware, with the link the list was asked with.
TEST_F(GameScreenTest, TheNpcListsBuyAsksForOneOfTheSelectedWare) {
    gui->SetNpcLink1(5);
    gui->OpenNpcDialog(7, 0, 1 | 2);
    Click("BTN_YOUME_1");
    gui->AddNpcListItem(1001, 1, 30, 0);
    gui->AddNpcListItem(2101, 1, 20, 0);
    gui->ShowNpcList(1);
    Events();
    Click("BTN_NPCLIST_BUY");  // nothing selected
    RECT list{};
    ASSERT_TRUE(gui->GetControlRect("SSTR_NPCLIST_LIST", &list));
    Press({list.left + 20, list.top + 4});
    Release({list.left + 20, list.top + 4});
    ASSERT_EQ(gui->GetControlText("SSTR_NPCLIST_LIST"), std::string("1001 1 30 0"));
    Click("BTN_NPCLIST_BUY");
    EXPECT_EQ(EventsOf({GUIEVENT_REQUEST_68}), (Lines{"BTN_NPCLIST_BUY 501 " + std::to_string(1001u << 16 | 5) + " 1"}));
}

// ---- Mini-map ----

TEST_F(GameScreenTest, TheMiniMapShowsItsMarkersOnceAndTheOwnCell) {
    gui->SetMiniMap(3);
    EXPECT_TRUE(Shown("DLG_MINIMAP"));
    gui->AddMapMarker(10, 20);
    gui->AddMapMarker(10, 20);
    gui->AddMapMarker(300, 40);
    gui->SetPlayerPosition(100, 200);
    EXPECT_EQ(State("MAP_MINIMAP").lines, (Lines{"10 20", "300 40"}));
    EXPECT_EQ(Text("MAP_MINIMAP"), "100 200");
    gui->SetMiniMap(4);  // another map: the markers go
    EXPECT_TRUE(State("MAP_MINIMAP").lines.empty());
    gui->SetMiniMap(0);
    EXPECT_FALSE(Shown("DLG_MINIMAP"));
}

// ---- Skills and quick slots ----

TEST_F(GameScreenTest, SkillsAndQuickSlotsCastByClickAndSlotsTakeDraggedSkills) {
    gui->AddSkill(11);
    gui->AddSkill(12);
    gui->AddSkill(11);
    Key('K', 37);
    ASSERT_TRUE(Shown("DLG_SKILL"));
    Lines skills = State("GRID_SKILL").lines;
    EXPECT_EQ(Lines(skills.begin(), skills.begin() + 3), (Lines{"11", "12", ""}));
    Events();
    Click("GRID_SKILL");  // the middle cell is empty
    Press(Cell("GRID_SKILL", 1));
    Release(Cell("GRID_SKILL", 1));
    EXPECT_EQ(EventsOf({GUIEVENT_CAST_SKILL}), (Lines{" 900 12 0"}));
    Drag(Cell("GRID_SKILL", 0), Cell("GRID_QUICKSLOT", 2));
    EXPECT_EQ(gui->GetList("quickslots"), (Lines{"0", "0", "11", "0", "0", "0", "0", "0"}));
    Drag(Cell("GRID_QUICKSLOT", 2), Cell("GRID_QUICKSLOT", 0));
    EXPECT_EQ(gui->GetList("quickslots"), (Lines{"11", "0", "0", "0", "0", "0", "0", "0"}));
    Press(Cell("GRID_QUICKSLOT", 0));
    Release(Cell("GRID_QUICKSLOT", 0));
    EXPECT_EQ(EventsOf({GUIEVENT_CAST_SKILL}), (Lines{" 900 11 0"}));
    Drag(Cell("GRID_QUICKSLOT", 0), POINT{400, 300});
    EXPECT_EQ(gui->GetList("quickslots"), Lines(8, "0"));
}

// ---- The other windows ----

TEST_F(GameScreenTest, ItemsDraggedBetweenInventoryStorageAndTradeRaiseTheirRequests) {
    gui->AddInventoryItem(501, 1001, 1, 0, 0, 0, 0);
    gui->ClearStorage();
    gui->AddStorageItem(601, 2101, 1);  // the stored item, its type, the count
    gui->AddStorageItem(602, 2201, 1);
    gui->ShowStorage(1);
    Click("BTN_MENU_INVEN");
    Lines stored = State("GRID_STORAGE").lines;
    EXPECT_EQ(Lines(stored.begin(), stored.begin() + 3), (Lines{"2101", "2201", ""}));
    Events();
    Drag(Cell("GRID_INVEN", 0), Cell("GRID_STORAGE", 5));
    Drag(Cell("GRID_STORAGE", 1), Cell("GRID_INVEN", 9));
    Drag(Cell("GRID_STORAGE", 0), POINT{780, 20});  // out of every window: nothing
    gui->ShowStorage(0);
    gui->ShowTradeWindow(1);
    Drag(Cell("GRID_INVEN", 0), Centre("SSTR_DEAL_MINE"));
    Drag(Cell("GRID_INVEN", 0), Centre("SSTR_DEAL_OTHER"));  // not the other side
    EXPECT_EQ(EventsOf({GUIEVENT_REQUEST_124, GUIEVENT_REQUEST_125, GUIEVENT_TRADE_ADD_ITEM, GUIEVENT_REQUEST_73}),
              (Lines{"GRID_INVEN 506 501 0", "GRID_STORAGE 507 602 0", "GRID_INVEN 551 501 0"}));
    // Another player's shop: the selected line's first value is bought.
    gui->ShowPlayerShop(1);
    gui->AddPlayerShopItem(900, 1, 2, 3);
    Click("BTN_PSHOP_BUY");  // nothing selected
    RECT list{};
    ASSERT_TRUE(gui->GetControlRect("SSTR_PSHOP_LIST", &list));
    Press({list.left + 20, list.top + 4});
    Release({list.left + 20, list.top + 4});
    Click("BTN_PSHOP_BUY");
    gui->SetControlText("SSTR_PSHOP_LIST", "not a number", 0);
    Press({list.left + 20, list.top + 4});
    Release({list.left + 20, list.top + 4});
    Click("BTN_PSHOP_BUY");
    EXPECT_EQ(EventsOf({GUIEVENT_REQUEST_213}), (Lines{"BTN_PSHOP_BUY 987 900 0"}));
}

TEST_F(GameScreenTest, TheCashShopsTabsAreChosenOneAtATime) {
    gui->ShowDialog("DLG_CASH", 1, 0);
    gui->SelectTab("CHK_CASH_TAB", "CASHITEM_IN_", 1);  // as the cash-shop list opens it
    Click("CHK_CASH_TAB2");
    EXPECT_EQ(gui->GetValue("tab"), "CHK_CASH_TAB CASHITEM_IN_ 2");
    EXPECT_FALSE(State("CHK_CASH_TAB1").checked);
    EXPECT_TRUE(State("CHK_CASH_TAB2").checked);
    Click("CHK_CASH_TAB2");  // the chosen tab stays chosen
    EXPECT_TRUE(State("CHK_CASH_TAB2").checked);
    gui->AddCashShopEntry(4);
    gui->AddCashShopItem(1, 2, 3);
    EXPECT_EQ(State("SSTR_CASH_ENTRIES").lines, (Lines{"4"}));
    EXPECT_EQ(State("SSTR_CASH_ITEMS").lines, (Lines{"1 2 3"}));
}

TEST_F(GameScreenTest, TheOptionsAskForTheSettingsAndRaiseSwitchesAndVolumes) {
    Key(VK_ESCAPE, 1);
    ASSERT_TRUE(Shown("DLG_EXIT"));
    Events();
    Click("BTN_EXIT_OPTIONS");
    EXPECT_TRUE(Shown("DLG_OPTION"));
    EXPECT_FALSE(Shown("DLG_EXIT"));
    EXPECT_EQ(EventsOf({GUIEVENT_GET_SOUND_SETTINGS}), (Lines{"BTN_EXIT_OPTIONS 703 0 0"}));
    gui->SetSoundSettings(1, 900, 0, 50);
    EXPECT_TRUE(State("CHK_OPTION_MUSIC").checked);
    EXPECT_FALSE(State("CHK_OPTION_SOUND").checked);
    for (const char* c : {"BTN_OPTION_MUSIC_UP", "BTN_OPTION_MUSIC_UP", "BTN_OPTION_SOUND_DOWN", "CHK_OPTION_SOUND",
                          "CHK_OPTION_MUSIC", "BTN_OPTION_CAMERA"})
        Click(c);
    EXPECT_EQ(EventsOf({GUIEVENT_SET_VOLUME, GUIEVENT_SOUND_SWITCH, GUIEVENT_MUSIC_SWITCH, GUIEVENT_CAMERA}),
              (Lines{"BTN_OPTION_MUSIC_UP 704 0 1000", "BTN_OPTION_MUSIC_UP 704 0 1000", "BTN_OPTION_SOUND_DOWN 704 1 0",
                     "CHK_OPTION_SOUND 701 0 1", "CHK_OPTION_MUSIC 700 0 0", "BTN_OPTION_CAMERA 750 0 0"}));
}

TEST_F(GameScreenTest, ListWindowsShowTheirStateAndTheirButtonsRaiseTheTableEvents) {
    gui->AddPartyMember(3, "Ann", 1, 2, 3, 4);
    gui->AddPartyMember(9, "Bob", 1, 2, 3, 4);
    gui->RemovePartyMember(3);
    EXPECT_EQ(State("SSTR_PARTY_LIST").lines, (Lines{"Bob"}));
    gui->AddFriend("Cid");
    gui->AddFriend("Dan");
    EXPECT_EQ(State("SSTR_FRIEND_LIST").lines, (Lines{"Cid", "Dan"}));
    gui->ShowTradeWindow(1);
    gui->AddTradeItem(1001, 1, 0, 0, 1);
    gui->AddTradeItem(2001, 2, 0, 0, 0);
    EXPECT_EQ(State("SSTR_DEAL_MINE").lines, (Lines{"1001 1 0 0"}));
    EXPECT_EQ(State("SSTR_DEAL_OTHER").lines, (Lines{"2001 2 0 0"}));
    Events();
    Key('P', 25);
    Click("BTN_PARTY_CREATE");
    Click("BTN_PARTY_INVITE");
    Click("BTN_PARTY_LEAVE");
    Key('P', 25);  // the party window lies over the trade
    Click("BTN_DEAL_SUBMIT");
    Click("BTN_DEAL_CANCEL");
    EXPECT_EQ(EventsOf({GUIEVENT_PARTY_CREATE, GUIEVENT_PARTY_INVITE, GUIEVENT_PARTY_LEAVE, GUIEVENT_TRADE_SUBMIT,
                        GUIEVENT_TRADE_CANCEL}),
              (Lines{"BTN_PARTY_CREATE 600 0 0", "BTN_PARTY_INVITE 608 0 0", "BTN_PARTY_LEAVE 605 0 0",
                     "BTN_DEAL_SUBMIT 553 0 0", "BTN_DEAL_CANCEL 555 0 0"}));
    gui->ShowTradeWindow(0);
    // Removing a friend goes by the whisper target: the selected friend becomes it first.
    Key('L', 38);
    ASSERT_TRUE(Shown("DLG_FRIEND"));
    Click("BTN_FRIEND_REMOVE");  // nothing selected: nothing
    EXPECT_TRUE(EventsOf({GUIEVENT_FRIEND_REMOVE}).empty());
    RECT list{};
    ASSERT_TRUE(gui->GetControlRect("SSTR_FRIEND_LIST", &list));
    Press({list.left + 20, list.top + 4});
    Release({list.left + 20, list.top + 4});
    Click("BTN_FRIEND_REMOVE");
    EXPECT_STREQ(gui->GetWhisperTarget(), "Cid");
    EXPECT_EQ(EventsOf({GUIEVENT_FRIEND_REMOVE}), (Lines{"BTN_FRIEND_REMOVE 802 0 0"}));
}

// Each list message the game hands over in its own order of calls: the window shows the last list
// sent, each entry once, also after the same list twice and after a shorter one.
TEST_F(GameScreenTest, ARefreshedListShowsTheLastListSentEachEntryOnce) {
    using Send = std::function<void(gui::CUInterface&, const Lines&)>;
    struct Case {
        const char* control;
        const char* probe;
        Send send;
        Lines first, shorter;  // as sent; the control shows the same
    };
    const Case cases[] = {
        // The board opens before its entries.
        {"SSTR_PARTYBOARD_LIST", "partyboard",
         [](gui::CUInterface& g, const Lines& entries) {
             g.ShowDialog("DLG_PARTYBOARD", 1, 0);
             for (const std::string& e : entries) g.AddPartyBoardEntry(e.c_str(), 1, 2, 3, 4, 5);
         },
         {"Wolves", "Caves", "Lake"}, {"Ruins"}},
        // The castles by index, then their dialog.
        {"SSTR_CASTLE_LIST", "castles",
         [](gui::CUInterface& g, const Lines& entries) {
             for (size_t i = 0; i < entries.size(); ++i)
                 g.SetCastleListItem(static_cast<int>(i), static_cast<DWORD>(std::stoul(gui::WordOf(entries[i], 1))));
             g.ShowDialog("DLG_CASTLELIST", 1, 0);
         },
         {"0 70", "1 80", "2 90"}, {"0 50"}},
        // The NPC's list, then its window.
        {"SSTR_NPCLIST_LIST", "npclist",
         [](gui::CUInterface& g, const Lines& entries) {
             for (const std::string& e : entries) g.AddNpcListItem(static_cast<DWORD>(std::stoul(e)), 1, 2, 3);
             g.ShowNpcList(1);
         },
         {"11", "12"}, {}},
    };
    const auto shown = [](const Case& c, const Lines& sent) {
        Lines out;
        for (const std::string& e : sent)
            out.push_back(c.probe == std::string("partyboard") ? e + " 1 2 3 4 5"
                          : c.probe == std::string("npclist")  ? e + " 1 2 3"
                                                               : e);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        for (const Lines* sent : {&c.first, &c.first, &c.shorter}) {
            c.send(*gui, *sent);
            gui->Update(16);
            EXPECT_EQ(State(c.control).lines, shown(c, *sent));
            EXPECT_EQ(gui->GetList(c.probe), shown(c, *sent));
        }
    }
    // The friend list adds to what the window holds: a name listed again is not shown twice.
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"Cid", "Dan"}) gui->AddFriend(name);
    gui->AddFriend("Eve");
    gui->Update(16);
    EXPECT_EQ(State("SSTR_FRIEND_LIST").lines, (Lines{"Cid", "Dan", "Eve"}));
}

// ---- The script runner on the game screen ----

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(m_name); }

private:
    const char* m_name;
};

}  // namespace

// The game screen's cells and lists are worked by script as a player would: clicks, right clicks and
// drags posted to the window, waiting on the rows the windows show.
TEST_F(GuiTest, AScriptWearsDropsAndCastsThroughTheCellsOfTheGameScreen) {
    TempFolder dir{"vd-gui"};
    dir.Write("script.txt",
              "wait mode [GAME_MODE]\n"
              "key I\n"
              "wait visible GRID_INVEN\n"
              "wait line GRID_INVEN 1001\n"
              "rightcell GRID_INVEN 0\n"
              "drag GRID_INVEN 1 GRID_EQUIP 8\n"
              "dragat GRID_INVEN 0 400 300\n"
              "key K\n"
              "wait line GRID_SKILL 11\n"
              "cell GRID_SKILL 0\n"
              "wait line SSTR_PSHOP_LIST 2101 1 150 0\n"
              "row SSTR_PSHOP_LIST 1\n"
              "click BTN_PSHOP_BUY\n");
    ScopedEnv script("VD_GUI_SCRIPT", dir / "script.txt");
    Make();
    gui->SetMode("[GAME_MODE]");
    gui->AddInventoryItem(501, 1001, 1, 0, 0, 0, 0);
    gui->AddInventoryItem(502, 10095, 0, 0, 0, 0, 1);
    gui->AddSkill(11);
    std::vector<std::string> seen;
    bool shop = false;
    const std::vector<int> wanted = {GUIEVENT_REQUEST_46, GUIEVENT_REQUEST_73, GUIEVENT_CAST_SKILL,
                                     GUIEVENT_REQUEST_213};
    ASSERT_TRUE(support::WaitFor([&] {
        Pump();
        gui->Update(16);
        for (const Ev& e : Events())
            if (std::find(wanted.begin(), wanted.end(), e.code) != wanted.end())
                seen.push_back(std::to_string(e.code) + " " + std::to_string(e.p1) + " " + std::to_string(e.p2));
        // Another player's shop opens once the drags are done (it would take their drop).
        if (seen.size() == 4 && !shop) {
            shop = true;
            gui->ShowPlayerShop(1);  // opened empty, then filled
            gui->AddPlayerShopItem(1001, 2, 300, 1);
            gui->AddPlayerShopItem(2101, 1, 150, 0);
        }
        return seen.size() >= 5;
    })) << seen.size() << " " << (seen.empty() ? "" : seen.back());
    // The shop's second line chosen and bought.
    EXPECT_EQ(seen, (std::vector<std::string>{"304 501 1", "304 502 9", "309 501 0", "900 11 0", "987 2101 0"}));
}

TEST_F(GuiTest, TheTraceTellsTheRowsOfTheGameScreensWindows) {
    TempFolder dir{"vd-gui"};
    ScopedEnv trace("VD_GUI_TRACE", dir / "trace.txt");
    Make();
    gui->AddFriend("Cid");  // before the screen is in view
    gui->SetMode("[GAME_MODE]");
    gui->AddInventoryItem(501, 1001, 1, 0, 0, 0, 0);
    gui->Update(16);  // a frame between the two: each frame's rows are told
    gui->AddInventoryItem(502, 10095, 0, 0, 0, 0, 1);
    gui->ShowDialog("DLG_FRIEND", 1, 0);
    std::vector<std::string> lines;
    for (const std::string& l : support::ReadLines(dir / "trace.txt"))
        if (l.rfind("lines ", 0) == 0 || l.rfind("show DLG_FRIEND", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{"lines GRID_INVEN 1001", "lines GRID_INVEN 1001|10095",
                                               "show DLG_FRIEND", "lines SSTR_FRIEND_LIST Cid"}));
}

TEST_F(GameScreenTest, TheWorldShowsThroughTheChatAndTheBarsButNotThroughTheirControls) {
    struct Case {
        const char* where;
        POINT at;
        int held;
    };
    RECT log{}, status{};
    ASSERT_TRUE(gui->GetControlRect("CHAT_LINES", &log));
    ASSERT_TRUE(gui->GetControlRect("DLG_STATUS", &status));
    const Case cases[] = {
        {"the chat lines", {(log.left + log.right) / 2, (log.top + log.bottom) / 2}, 0},
        {"the chat input", Centre("EDT_CHAT_INPUT"), 1},
        {"a chat tab", Centre("CHK_CHAT_TAB3"), 1},
        {"the experience strip", Centre("PRO_CLASSEXP1"), 0},
        {"a quick slot", Centre("GRID_QUICKSLOT"), 1},
        {"the framed status window", {status.left + 2, status.bottom - 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(Send(WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x, c.at.y)), c.held);
        EXPECT_EQ(gui->Update(0), c.held);
    }
}

// Every close button of the game screen, pressed and let go before the frame looks: the window goes,
// and the frame still hears that the GUI took the mouse, so the world under the button hears nothing.
// The frame after answers for what lies under the mouse then.
TEST_F(GameScreenTest, AClickThatClosesItsWindowHoldsTheMouseInTheFrameItFallsIn) {
    gui::Layout layout;
    std::string error;
    ASSERT_TRUE(gui::LoadLayoutFile(gui::LayoutFileOfMode("[GAME_MODE]"), &layout, &error)) << error;
    int closes = 0, overWorld = 0;
    for (const gui::DialogDef& dialog : layout.dialogs)
        for (const gui::ControlDef& button : dialog.controls) {
            if (button.kind != gui::Kind::Button || (button.closeDialog != "." && button.closeDialog != dialog.name))
                continue;
            SCOPED_TRACE(button.name);
            ++closes;
            // The screen as the layout gives it, with only this window opened over it.
            gui->SetMode("[NONE_MODE]");
            gui->SetMode("[GAME_MODE]");
            gui->ShowDialog(dialog.name.c_str(), 1, 0);
            ASSERT_TRUE(Shown(dialog.name.c_str()));
            const POINT at = Centre(button.name.c_str());
            gui->Update(16);
            Click(button.name.c_str());
            EXPECT_FALSE(Shown(dialog.name.c_str()));
            EXPECT_EQ(gui->Update(16), 1);
            const LRESULT under = Send(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
            if (!under) ++overWorld;
            EXPECT_EQ(gui->Update(16), under);
            Events();
        }
    EXPECT_GE(closes, 20);
    EXPECT_GE(overWorld, closes / 2) << "most close buttons lie over the world once their window has gone";
}

// A press that goes down on a window holds the mouse until it is let go, wherever that is; a release
// that falls on a window takes the frame too, and so does the answer to a box.
TEST_F(GameScreenTest, APressOnAWindowHoldsTheMouseUntilItsReleaseWhereverThatFalls) {
    const POINT world{400, 300};
    ASSERT_EQ(Send(WM_MOUSEMOVE, 0, MAKELPARAM(world.x, world.y)), 0);
    ASSERT_EQ(gui->Update(16), 0);
    gui->ShowDialog("DLG_INVEN", 1, 0);
    RECT inven{};
    ASSERT_TRUE(gui->GetControlRect("DLG_INVEN", &inven));
    const POINT frame{inven.left + 4, inven.top + 4};  // the window's own panel, no control

    struct Step {
        const char* what;
        UINT message;
        WPARAM buttons;
        POINT at;
        int held;  // what the frame after the message hears
    };
    const Step steps[] = {
        {"the first button down on the panel", WM_LBUTTONDOWN, MK_LBUTTON, frame, 1},
        {"dragged out over the world", WM_MOUSEMOVE, MK_LBUTTON, world, 1},
        {"let go over the world", WM_LBUTTONUP, 0, world, 1},
        {"the frame after", WM_MOUSEMOVE, 0, world, 0},
        {"the second button down on the panel", WM_RBUTTONDOWN, MK_RBUTTON, frame, 1},
        {"dragged out with it", WM_MOUSEMOVE, MK_RBUTTON, world, 1},
        {"and let go", WM_RBUTTONUP, 0, world, 1},
        {"the frame after that", WM_MOUSEMOVE, 0, world, 0},
        {"down over the world", WM_LBUTTONDOWN, MK_LBUTTON, world, 0},
        {"up on the panel", WM_LBUTTONUP, 0, frame, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        Send(s.message, s.buttons, MAKELPARAM(s.at.x, s.at.y));
        EXPECT_EQ(gui->Update(16), s.held);
    }

    // A box answered by a press and release in one frame.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(world.x, world.y));
    gui->ShowDialog("DLG_INVEN", 0, 0);
    gui->MessageBox("Not enough space", "NOTENOUGH", 1);
    POINT ok{};
    ASSERT_TRUE(gui->GetBoxButtonCentre("NOTENOUGH", "OK", &ok));
    Press(ok);
    Release(ok);
    EXPECT_TRUE(gui->GetBoxes().empty());
    EXPECT_EQ(gui->Update(16), 1);
    EXPECT_EQ(gui->Update(16), Send(WM_MOUSEMOVE, 0, MAKELPARAM(ok.x, ok.y)));
}

// ---- The layout statements of the game screen ----

TEST(GameScreenLayout, GridsMapsLogChannelsAndHotkeysParseAndBadValuesAreRefused) {
    struct Case {
        const char* control;
        const char* error;  // "" parses
    };
    const Case cases[] = {
        {"grid G 0 0 80 40 cols=4 rows=2 labels=\"a|b\"", ""},
        {"grid G 0 0 80 40 cols=4", "line 3: grid G without cols and rows"},
        {"grid G 0 0 80 40 cols=0 rows=2", "line 3: bad value of 'cols'"},
        {"grid G 0 0 80 40 cols=65 rows=2", "line 3: bad value of 'cols'"},
        {"map M 0 0 80 80 size=500", ""},
        {"map M 0 0 80 80 size=0", "line 3: bad value of 'size'"},
        {"chat C 0 0 80 80 channel=3", ""},
        {"chat C 0 0 80 80 channel=256", "line 3: bad value of 'channel'"},
        {"button B 0 0 80 20 key=23 toggle=D", ""},
        {"check K 0 0 80 20 key=0", "line 3: bad value of 'key'"},
        {"text T 0 0 80 20 key=23", "line 3: unknown option 'key'"},
        {"list L 0 0 80 20 cols=2", "line 3: unknown option 'cols'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        gui::Layout layout;
        std::string error;
        const std::string text = std::string("design 800 600\ndialog D 0 0 100 100\n  ") + c.control + "\nend\n";
        EXPECT_EQ(gui::ParseLayout(text, &layout, &error), *c.error == 0);
        EXPECT_EQ(error, c.error);
    }
    gui::Layout layout;
    std::string error;
    ASSERT_TRUE(gui::ParseLayout("dialog D 0 0 100 100\n grid G 0 0 80 40 cols=4 rows=2 labels=\"a|b\"\n"
                                 " map M 0 0 80 80 size=250\n chat C 0 0 9 9 channel=3\n button B 0 0 9 9 key=23\nend\n",
                                 &layout, &error))
        << error;
    const std::vector<gui::ControlDef>& c = layout.dialogs[0].controls;
    EXPECT_EQ(c[0].cols * c[0].rows, 8);
    EXPECT_EQ(c[0].lines, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c[1].extent, 250);
    EXPECT_EQ(c[2].channel, 3);
    EXPECT_EQ(c[3].hotkey, 23);
}

// ---- A new character ----

TEST_F(GameScreenTest, TheSelectionScenesResetForgetsTheGameScreenOfTheCharacterBefore) {
    gui->SetPlayerName("Ann");
    gui->SetTargetInfo(42, 100, 50, "Wolf");
    gui->AddInventoryItem(501, 1001, 0, 0, 0, 0, 0);
    gui->AddChatLine("Bob", "hi", 0xFFFFFFFF, 0, 0);
    gui->AddFriend("Cid");
    gui->AddSkill(11);
    Click("CHK_CHAT_TAB3");
    Key('I', 23);
    ASSERT_TRUE(Shown("DLG_INVEN"));
    gui->Reset();
    gui->SetMode("[CHARSELECT_MODE]");
    gui->SetMode("[GAME_MODE]");
    EXPECT_EQ(Text("TXT_PLAYER_NAME"), "");
    EXPECT_FALSE(Shown("DLG_TARGET"));
    EXPECT_FALSE(Shown("DLG_INVEN"));
    EXPECT_EQ(State("GRID_INVEN").lines, Lines(40));
    EXPECT_TRUE(gui->GetList("inventory").empty());
    EXPECT_TRUE(gui->GetChatLines().empty());
    EXPECT_FALSE(gui->IsFriend("Cid"));
    EXPECT_TRUE(State("SSTR_FRIEND_LIST").lines.empty());
    EXPECT_TRUE(gui->GetList("skills").empty());
    EXPECT_TRUE(State("CHK_CHAT_TAB0").checked);
    EXPECT_FALSE(State("CHK_CHAT_TAB3").checked);
    EXPECT_EQ(gui->GetValue("chatchannel"), "0");
    EXPECT_EQ(gui->GetChatText(), nullptr);
}

// ---- What the windows show: names, labels, places ----

namespace {

class ReadableGameScreenTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        m_catalogue = std::make_unique<InstalledCatalogue>();
    }
    void TearDown() override {
        GameScreenTest::TearDown();
        m_catalogue.reset();
    }
    // What a list's lines or a grid's cells show, without the empty cells at the end.
    Lines Shown(const char* control) {
        Lines shown = gui->GetList((std::string("shown ") + control).c_str());
        while (!shown.empty() && shown.back().empty()) shown.pop_back();
        return shown;
    }

private:
    std::unique_ptr<InstalledCatalogue> m_catalogue;
};

}  // namespace

// Every cell, list and slot that holds an item or a skill shows its name from the installed catalogue,
// with the count or price where there is one; the numbers stay what the cells hold.
TEST_F(ReadableGameScreenTest, ItemsAndSkillsShowTheirNamesWithCountAndPrice) {
    gui->AddInventoryItem(501, 1001, 1, 0, 0, 0, 0);
    gui->AddInventoryItem(502, 2001, 3, 0, 0, 0, 0);
    gui->AddInventoryItem(503, 10095, 0, 0, 0, 0, 0);
    gui->EquipItem(502, 0);
    gui->ClearStorage();
    gui->AddStorageItem(201, 1001, 1);  // the storage list of the test server: item, type, count
    gui->AddStorageItem(202, 2101, 3);
    gui->AddStorageItem(203, 2201, 1);
    gui->AddSkill(2501);
    gui->AddNpcListItem(1001, 1, 2, 3);
    gui->AddNpcListItem(2101, 0, 0, 7);
    gui->AddNpcListItem(4001, 0, 0, 7);  // not in the catalogue: its values
    gui->ClearCashShop();
    gui->AddCashShopEntry(101);
    gui->AddCashShopItem(5001, 1, 300);
    gui->AddCashShopItem(5002, 2, 450);
    gui->ShowDialog("DLG_PARTYBOARD", 1, 0);
    gui->AddPartyBoardEntry("Wolf hunt", 1, 4, 10, 20, 2001);
    gui->AddPartyBoardEntry("Stroll", 2, 3, 1, 99, 0);  // no reward
    gui->ShowNpcList(1);
    gui->ShowTradeWindow(1);
    gui->AddTradeItem(501, 1, 0, 0, 1);   // the own side names its inventory uid
    gui->AddTradeItem(2101, 2, 0, 0, 0);  // the partner's side its item
    gui->ShowPlayerShop(1);
    gui->AddPlayerShopItem(1001, 2, 300, 1);
    gui->ShowStorage(1);
    Key('K', 37);
    Drag(Cell("GRID_SKILL", 0), Cell("GRID_QUICKSLOT", 3));
    struct Case {
        const char* control;
        Lines shown;
    };
    const Case cases[] = {
        {"GRID_INVEN", {"Short Sword", "Red Potion"}},
        {"GRID_EQUIP", {"", "", "Leather Jacket"}},
        {"GRID_STORAGE", {"Short Sword", "Iron Helmet x3", "Round Shield"}},
        {"GRID_SKILL", {"Fire Bolt"}},
        {"GRID_QUICKSLOT", {"", "", "", "Fire Bolt"}},
        {"SSTR_NPCLIST_LIST", {"Short Sword, 120 gold", "Iron Helmet, 350 gold", "4001 0 0 7"}},
        {"SSTR_DEAL_MINE", {"Short Sword"}},
        {"SSTR_DEAL_OTHER", {"Iron Helmet x2"}},
        {"SSTR_PSHOP_LIST", {"Short Sword x2, 300 gold"}},
        {"SSTR_CASH_ENTRIES", {"Offer 101"}},
        {"SSTR_CASH_ITEMS", {"Festival Elixir, 300 cash", "Lantern of Vorlane x2, 450 cash"}},
        {"SSTR_PARTYBOARD_LIST", {"Wolf hunt: 1 of 4, levels 10-20, Leather Jacket", "Stroll: 2 of 3, levels 1-99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(Shown(c.control), c.shown);
    }
    // The cells still hold the numbers that events and scripts use.
    const Lines stored = State("GRID_STORAGE").lines;
    EXPECT_EQ(Lines(stored.begin(), stored.begin() + 3), (Lines{"1001", "2101", "2201"}));
    EXPECT_EQ(State("GRID_SKILL").lines[0], "2501");
}

// The equipment places carry the names a player knows them by.
TEST(GameScreenLayout, TheEquipmentPlacesAreNamedAsAPlayerKnowsThem) {
    support::InFolder here(StageFolder());
    gui::Layout layout;
    std::string error;
    ASSERT_TRUE(gui::LoadLayoutFile("GUI/GAME_MODE.ui", &layout, &error)) << error;
    const gui::ControlDef* equip = nullptr;
    for (const gui::DialogDef& d : layout.dialogs)
        for (const gui::ControlDef& c : d.controls)
            if (c.name == "GRID_EQUIP") equip = &c;
    ASSERT_NE(equip, nullptr);
    // Cell n - 1 is position n: close weapon, ranged weapon, upper body, lower body, helmet, -, hands,
    // feet, shield.
    EXPECT_EQ(equip->lines, (Lines{"Weapon", "Ranged", "Body", "Legs", "Head", "", "Hands", "Feet", "Shield"}));
}

// Every value the character window, the status and the selection's info panel show stands beside its
// label.
TEST_F(GameScreenTest, EveryValueOfTheCharacterWindowHasItsLabel) {
    gui->SetPlayerName("Ann");
    gui->SetHP(200, 150);
    gui->SetMP(80, 20);
    gui->SetPlayerPosition(3, 4);
    gui->SetJob(2);
    gui->SetControlNumber("TXT_CINFO_CHA", 0, 0);
    const DWORD levels[] = {1, 1, 7, 9};
    for (int i = 0; i < 4; ++i)
        gui->SetControlNumber(("TXT_CINFO_SK" + std::to_string(i + 1)).c_str(), levels[i], 0);
    gui->SetControlNumber("TXT_CINFO_TOTAL", 18, 0);
    gui->SetControlNumber("TXT_TOT_TOTLEVEL", 18, 0);
    gui->SetControlText("TXT_CINFO_GUILD", "Wolves", 0);
    Key('C', 46);
    ASSERT_TRUE(Shown("DLG_CINFO"));
    struct Case {
        const char* value;
        const char* label;
        const char* text;
    };
    const Case cases[] = {
        {"TXT_CINFO_NAME", "Name", "Ann"},
        {"TXT_CINFO_JOB", "Job", "2"},
        {"TXT_CINFO_CHA", "Charisma", "0"},
        {"TXT_CINFO_SK1", "Close Attack", "1"},
        {"TXT_CINFO_SK2", "Range Attack", "1"},
        {"TXT_CINFO_SK3", "Dark Magic", "7"},
        {"TXT_CINFO_SK4", "White Magic", "9"},
        {"TXT_CINFO_TOTAL", "Total level", "18"},
        {"TXT_CINFO_GUILD", "Guild", "Wolves"},
        {"TXT_TOT_TOTLEVEL", "Level", "18"},
        {"TXT_HP", "HP", "150 / 200"},
        {"TXT_MP", "MP", "20 / 80"},
        {"TXT_POSITION", "Cell", "3 4"},
    };
    // The value as shown, and its label: a shown text of the same dialog, on the value's row, left of it.
    const auto expectLabelled = [&](const Case& c) {
        SCOPED_TRACE(c.value);
        const GuiControlState value = State(c.value);
        EXPECT_TRUE(value.visible);
        EXPECT_EQ(value.text, c.text);
        bool labelled = false;
        for (const GuiControlState& l : gui->GetControls())
            labelled = labelled || (l.kind == GUICTRL_TEXT && l.visible && l.dialog == value.dialog &&
                                    l.text == c.label && l.rect.right <= value.rect.left &&
                                    l.rect.top < value.rect.bottom && value.rect.top < l.rect.bottom);
        EXPECT_TRUE(labelled) << c.label;
    };
    for (const Case& c : cases) expectLabelled(c);
    // The selection's info panel: the highlighted character's name, level and job, each labelled.
    gui->SetMode("[CHARSELECT_MODE]");
    gui->SetCharacterSlot("Bob", 18, 4, 5, 4, 5, 0, 0, 0, 0, 0, 0, 0, 3, 0);
    Click("BTN_CHARACTER1");
    const Case info[] = {{"TXT_CHARSELINFO_NAME", "Name", "Bob"},
                         {"TXT_CHARSELINFO_LEVEL", "Level", "18"},
                         {"TXT_CHARSELINFO_JOB", "Job", "3"}};
    for (const Case& c : info) expectLabelled(c);
}

// Each window opens at a place of its own: the windows that come together (and the heads-up display
// that is always there) are not covered by it, on the design's screen and on a larger one.
TEST_F(GameScreenTest, WindowsShownTogetherOpenWhereTheyCoverNoneOfTheOthers) {
    const auto overlap = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const char* const hud[] = {"DLG_STATUS", "DLG_TARGET", "DLG_MINIMAP", "DLG_CHAT",
                               "DLG_MENUBAR", "DLG_QUICKSLOT", "DLG_EXPBAR"};
    const char* const windows[] = {"DLG_CINFO", "DLG_INVEN", "DLG_SKILL", "DLG_PARTY", "DLG_FRIEND",
                                   "DLG_GUILD", "DLG_YOUANDME", "DLG_NPCLIST", "DLG_STORAGE", "DLG_DEAL",
                                   "DLG_PERSONALSHOP", "DLG_CREATEMYSHOP", "DLG_EXIT", "DLG_OPTION",
                                   "DLG_DEATH", "DLG_PARTYBOARD", "DLG_GUILDMEMBERLIST"};
    // The windows a player has open together: Character, Party and Guild side by side; the inventory
    // beside what items are dragged to and from; the NPC's dialog with its list, its storage and the
    // inventory; each list window beside the window it comes from.
    const std::pair<const char*, const char*> together[] = {
        {"DLG_CINFO", "DLG_PARTY"},       {"DLG_CINFO", "DLG_GUILD"},         {"DLG_PARTY", "DLG_GUILD"},
        {"DLG_CINFO", "DLG_INVEN"},       {"DLG_FRIEND", "DLG_PARTY"},        {"DLG_FRIEND", "DLG_CINFO"},
        {"DLG_STORAGE", "DLG_INVEN"},     {"DLG_DEAL", "DLG_INVEN"},          {"DLG_PERSONALSHOP", "DLG_INVEN"},
        {"DLG_CREATEMYSHOP", "DLG_INVEN"}, {"DLG_YOUANDME", "DLG_NPCLIST"},   {"DLG_YOUANDME", "DLG_INVEN"},
        {"DLG_YOUANDME", "DLG_STORAGE"},  {"DLG_NPCLIST", "DLG_INVEN"},       {"DLG_PARTY", "DLG_PARTYBOARD"},
        {"DLG_GUILD", "DLG_GUILDMEMBERLIST"},
    };
    struct Screen {
        int width, height;
    };
    for (const Screen screen : {Screen{800, 600}, Screen{1024, 768}}) {
        SCOPED_TRACE(screen.width);
        g_pTestGui = nullptr;
        gui->Release();
        Make(screen.width, screen.height);
        gui->SetMode("[GAME_MODE]");
        gui->SetMiniMap(1);
        gui->SetTargetInfo(7, 100, 50, "Wolf");
        const auto rect = [&](const char* dialog) {
            RECT r{};
            EXPECT_TRUE(gui->GetControlRect(dialog, &r)) << dialog;
            return r;
        };
        for (const char* w : windows)
            for (const char* h : hud) EXPECT_FALSE(overlap(rect(w), rect(h))) << w << " covers " << h;
        for (const auto& [a, b] : together) EXPECT_FALSE(overlap(rect(a), rect(b))) << a << " covers " << b;
    }
}
