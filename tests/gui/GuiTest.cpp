/*
 * Drives a CUInterface as the client and a player would, and checks what it shows and reports. A
 * typical test makes the GUI, picks a screen with SetMode, sends window messages through the
 * fixture's helpers, and then reads control state or takes the queued events. Events() empties the
 * queue, so each call returns just what was raised since the last one, and some tests call it
 * early for that reason. The screens come from the staged layouts, so the expected names and
 * positions depend on those files. The last tests run on a temporary copy of the layouts in which
 * single files are broken or removed.
 */
#include "GuiFixture.h"
#include "LookCatalogue.h"

#include <cstring>

namespace {

// CP949 bytes. Type sends text byte by byte as WM_CHAR, so each of these letters reaches the GUI
// as two messages.
const std::string kHan = "\xc7\xd1";   // 한
const std::string kGul = "\xb1\xdb";   // 글

}  // namespace

// Making the GUI focuses nothing. It is the switch to the login screen that shows its dialog and
// puts the focus in the first edit box.
TEST_F(GuiTest, LoginOpensWithTheIdFocused) {
    Make();
    EXPECT_FALSE(gui->HasKeyboardFocus());
    gui->SetMode("[LOGIN_MODE]");
    EXPECT_EQ(gui->GetMode(), "[LOGIN_MODE]");
    EXPECT_EQ(gui->GetVisibleDialogs(), std::vector<std::string>{"DLG_LOGIN"});
    EXPECT_EQ(gui->GetFocus(), "EDT_LOGIN_ID");
    EXPECT_TRUE(gui->HasKeyboardFocus());
}

// The login screen has two edit boxes, so the second Tab comes back to the first.
TEST_F(GuiTest, TabCyclesThroughTheEditBoxesAndWraps) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    // The second argument is the scan code, which Key places from bit 16 of lParam up.
    Key(VK_TAB, 15);
    EXPECT_EQ(gui->GetFocus(), "EDT_LOGIN_PW");
    Key(VK_TAB, 15);
    EXPECT_EQ(gui->GetFocus(), "EDT_LOGIN_ID");
    EXPECT_TRUE(Events().empty());  // keys typed into a focused edit raise no key events
}

TEST_F(GuiTest, TypingAsciiAndHangulAndBackspaceOverADoubleByteCharacter) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    Type("ab" + kHan + kGul);
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_ID"), ("ab" + kHan + kGul).c_str());
    // One Backspace takes both bytes of 글, leaving four of the six bytes typed.
    Key(VK_BACK, 14);
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_ID"), ("ab" + kHan).c_str());
    // The first of these takes 한 whole, the second the single byte b.
    Key(VK_BACK, 14);
    Key(VK_BACK, 14);
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_ID"), "a");
    // A trail byte in the ASCII range is taken with its lead byte, not as a letter of its own.
    Type("\xb0\x41");
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_ID"), "a\xb0\x41");
    // 0x41 alone would be the letter A. Removing only that byte would leave a lead byte without
    // its trail byte.
    Key(VK_BACK, 14);
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_ID"), "a");
}

TEST_F(GuiTest, MaximumLengthNeverSplitsACharacter) {
    Make();
    gui->SetMode("[LOGIN_MODE]");  // both boxes take 20 bytes
    // 19 x's leave room for one byte. 한 needs two and is dropped whole, y fills the twentieth
    // byte, and z no longer fits.
    Type(std::string(19, 'x') + kHan + "yz");
    EXPECT_EQ(std::string(gui->GetControlText("EDT_LOGIN_ID")), std::string(19, 'x') + "y");
    // Text set by the program keeps to the same limit: 21 bytes are cut to 19, not to 20, which
    // would split 한.
    gui->SetControlText("EDT_LOGIN_ID", (std::string(19, 'q') + kHan).c_str(), 0);
    EXPECT_EQ(std::string(gui->GetControlText("EDT_LOGIN_ID")), std::string(19, 'q'));
}

TEST_F(GuiTest, PasswordShowsStarsButGivesTheRealText) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    Key(VK_TAB, 15);
    Type("pw" + kHan);
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_PW"), ("pw" + kHan).c_str());
    // One star stands for one character, not one byte: "pw" and 한 are four bytes but three stars.
    // Text reads what the control shows, GetControlText what it holds.
    EXPECT_EQ(Text("EDT_LOGIN_PW"), "***");
}

TEST_F(GuiTest, EnterInAnEditRaisesEditEnter) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    Type("user");
    Key(VK_TAB, 15);
    Type("pass");
    Key(VK_RETURN, 28);
    auto events = Events();
    // Typing and Tab raise nothing, so Enter's event is the only one, and it carries the name of
    // the box that had the focus.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "EDT_LOGIN_PW");
    EXPECT_EQ(events[0].code, GUIEVENT_EDIT_ENTER);
}

TEST_F(GuiTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    // Press on one button and release on another: neither of them counts as clicked.
    Press(Centre("BTN_LOGIN_YES"));
    Release(Centre("BTN_LOGIN_NO"));
    EXPECT_TRUE(Events().empty());
    Press(Centre("BTN_LOGIN_NO"));
    EXPECT_TRUE(Events().empty());  // nothing before the release
    Release(Centre("BTN_LOGIN_NO"));
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "BTN_LOGIN_NO");
    EXPECT_EQ(events[0].code, GUIEVENT_BUTTON_CLICK);
    // A finished click has p2 0. A held repeating button sends 1 while it is down.
    EXPECT_EQ(events[0].p2, 0u);
}

TEST_F(GuiTest, ClickingAnEditGivesItTheFocus) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    Press(Centre("EDT_LOGIN_PW"));
    Release(Centre("EDT_LOGIN_PW"));
    EXPECT_EQ(gui->GetFocus(), "EDT_LOGIN_PW");
    // A click beside every dialog is not the GUI's.
    EXPECT_EQ(Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)), 0);
    // The result tells whether the GUI took the message: 0 beside the dialogs, 1 on one. Centre
    // works here because GetControlRect finds dialogs by name as well as controls.
    EXPECT_EQ(Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Centre("DLG_LOGIN").x, Centre("DLG_LOGIN").y)), 1);
}

// p2 carries the state after the click: the box starts unticked, so the first click gives 1 and
// the second 0.
TEST_F(GuiTest, CheckBoxesToggleAndGiveTheirState) {
    Make();
    gui->SetMode("[CHARCREATE_MODE]");
    Click("CHK_CHARNEWVIEW_ZOOM");
    Click("CHK_CHARNEWVIEW_ZOOM");
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "CHK_CHARNEWVIEW_ZOOM");
    EXPECT_EQ(events[0].p2, 1u);
    EXPECT_EQ(events[1].p2, 0u);
}

// The press, two updates and the release give three events in all: two with p2 1 while the button
// is held, then one with p2 0. The last still carries the button's name although the mouse was
// released elsewhere, so a listener can tell what has ended.
TEST_F(GuiTest, HeldButtonsRepeatAndEndWithTheClick) {
    Make();
    gui->SetMode("[CHARCREATE_MODE]");
    Press(Centre("BTN_CHARNEWVIEW_L"));
    gui->Update(100);
    gui->Update(200);
    Release({5, 5});  // released anywhere: the holding ends
    auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    for (const auto& e : events) EXPECT_EQ(e.name, "BTN_CHARNEWVIEW_L");
    EXPECT_EQ(events[0].p2, 1u);
    EXPECT_EQ(events[1].p2, 1u);
    EXPECT_EQ(events[2].p2, 0u);
}

TEST_F(GuiTest, KeysRaiseKeyEventsOnlyWithoutAFocusedEdit) {
    Make();
    gui->SetMode("[CHARSELECT_MODE]");
    // lParam is built by hand: the repeat count 1, the scan code from bit 16, and in the next line
    // bit 30, which says the key was already down.
    EXPECT_EQ(Send(WM_KEYDOWN, VK_ESCAPE, 1 | (1 << 16)), 0);  // not consumed: scenes and Input see it
    EXPECT_EQ(Send(WM_KEYDOWN, VK_ESCAPE, 1 | (1 << 16) | (1 << 30)), 0);  // a repeat raises nothing more
    // The Alt key arrives as a WM_SYS message and must still count as a key event. Bits 30 and 31
    // mark a release; LPARAM{3} keeps the shift from overflowing a 32-bit int.
    EXPECT_EQ(Send(WM_SYSKEYUP, VK_MENU, 1 | (56 << 16) | (LPARAM{3} << 30)), 0);
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].code, GUIEVENT_KEY_DOWN);
    // p1 is the scan code, not the virtual key: 1 for Esc here and 56 for Alt below.
    EXPECT_EQ(events[0].p1, 1u);
    EXPECT_EQ(events[1].code, GUIEVENT_KEY_UP);
    EXPECT_EQ(events[1].p1, 56u);
    gui->SetMode("[LOGIN_MODE]");
    // The login screen has focused its id box, so the same kind of message is now consumed and
    // raises no key event.
    EXPECT_NE(Send(WM_KEYDOWN, 'A', 1 | (30 << 16)), 0);
    EXPECT_TRUE(Events().empty());
}

// The last argument of MessageBox picks the buttons: 1 gives OK, 2 gives YES and NO. An answer
// arrives as a button click named BTN_MSG_, the box's id, _ and the button, so id DELETE answered
// with NO gives BTN_MSG_DELETE_NO.
TEST_F(GuiTest, MessageBoxesAndTheirAnswers) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    gui->MessageBox("Server disconnected", "DISCONNECT", 1);
    ASSERT_EQ(gui->GetBoxes().size(), 1u);
    EXPECT_EQ(gui->GetBoxes()[0].kind, 1);
    // The box takes the input: typing does not reach the edit under it, Enter answers it.
    Type("x");
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_ID"), "");
    Key(VK_RETURN, 28);
    EXPECT_TRUE(gui->GetBoxes().empty());
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "BTN_MSG_DISCONNECT_OK");
    EXPECT_EQ(events[0].code, GUIEVENT_BUTTON_CLICK);

    gui->MessageBox("Are you sure to delect?Bob ?", "DELETE", 2);
    // Esc answers NO on a two-button box, as Enter answered OK above.
    Key(VK_ESCAPE, 1);
    gui->MessageBox("Apply a trade \n Accept?", "DEALREQUEST", 2);
    POINT yes;
    ASSERT_TRUE(gui->GetBoxButtonCentre("DEALREQUEST", "YES", &yes));
    POINT none;
    // A box of kind 2 has no OK button, so the lookup fails and returns false.
    EXPECT_FALSE(gui->GetBoxButtonCentre("DEALREQUEST", "OK", &none));
    Press(yes);
    Release(yes);
    events = Events();
    // The queue was not read between the two boxes, so both answers are here, in the order they
    // were given.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "BTN_MSG_DELETE_NO");
    EXPECT_EQ(events[1].name, "BTN_MSG_DEALREQUEST_YES");
}

TEST_F(GuiTest, NewestBoxTakesTheInputAndBoxesWithoutIdAnswerNothing) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    gui->MessageBox("first", "A", 1);
    gui->MessageBox("second", "B", 1);
    POINT p;
    // A lies under B and does not take input, so its button cannot be located until B is answered.
    EXPECT_FALSE(gui->GetBoxButtonCentre("A", "OK", &p));
    // The first Enter closes B and the second then reaches A.
    Key(VK_RETURN, 28);
    Key(VK_RETURN, 28);
    gui->MessageBox("The name has exist", nullptr, 1);
    Key(VK_RETURN, 28);
    auto events = Events();
    // Three boxes were answered but only two events came: the one with a null id closes without
    // raising any.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "BTN_MSG_B_OK");
    EXPECT_EQ(events[1].name, "BTN_MSG_A_OK");
    EXPECT_TRUE(gui->GetBoxes().empty());
}

// Kind 0 is a notice without buttons. It must not hold up typing or clicks, since there would be
// no way to answer it, and the next box of any kind takes its place instead of stacking on it.
TEST_F(GuiTest, ABoxWithoutButtonsLeavesTheFormUsableAndGivesWayToTheNext) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    gui->MessageBox("Now logging\xa1\xad", nullptr, 0);
    Type("ok");
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_ID"), "ok");
    Click("BTN_LOGIN_YES");
    // Only the click on YES counts; the letters typed before it raise no event.
    EXPECT_EQ(Events().size(), 1u);
    gui->MessageBox("Password error", nullptr, 0);
    ASSERT_EQ(gui->GetBoxes().size(), 1u);
    EXPECT_EQ(gui->GetBoxes()[0].text, "Password error");
    // A box with a button also replaces the notice, so one box remains and not two.
    gui->MessageBox("Please enter your ID", "ID", 1);
    ASSERT_EQ(gui->GetBoxes().size(), 1u);
    EXPECT_EQ(gui->GetBoxes()[0].id, "ID");
}

// The id makes the event name BTN_MSG_ + 100 L's + _OK, which is 111 characters and has to be cut
// to 63 and a terminating zero.
TEST_F(GuiTest, EventsComeFirstInFirstOutWithBoundedNames) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    std::string longId(100, 'L');
    gui->MessageBox("x", longId.c_str(), 1);
    Click("BTN_LOGIN_NO");  // under the box: not taken
    Key(VK_RETURN, 28);
    Click("BTN_LOGIN_NO");
    Click("BTN_LOGIN_YES");
    // Eight bytes more than PollEvent may use, filled with '#' so that a write past the limit
    // would show.
    char name[GUI_EVENT_NAME_SIZE + 8];
    std::memset(name, '#', sizeof name);
    int code = 0;
    DWORD p1 = 9, p2 = 9;
    ASSERT_TRUE(gui->PollEvent(name, &code, &p1, &p2));
    EXPECT_EQ(std::strlen(name), GUI_EVENT_NAME_SIZE - 1);
    EXPECT_EQ(name[GUI_EVENT_NAME_SIZE], '#');  // nothing written past the 64 bytes
    EXPECT_EQ(std::string(name, 8), "BTN_MSG_");
    ASSERT_TRUE(gui->PollEvent(name, &code, &p1, &p2));
    EXPECT_STREQ(name, "BTN_LOGIN_NO");
    gui->Update(16);  // events stay queued across frames
    ASSERT_TRUE(gui->PollEvent(name, &code, &p1, &p2));
    EXPECT_STREQ(name, "BTN_LOGIN_YES");
    // An empty queue returns false, which is what ends the loop in Events().
    EXPECT_FALSE(gui->PollEvent(name, &code, &p1, &p2));
}

TEST_F(GuiTest, ControlTextsOfUnknownControlsAndLists) {
    Make();
    gui->SetMode("[GAME_MODE]");
    // A name that is not on the screen gives an empty string and not null, so callers can use the
    // result without a check.
    ASSERT_NE(gui->GetControlText("EDT_NOT_THERE"), nullptr);
    EXPECT_STREQ(gui->GetControlText("EDT_NOT_THERE"), "");
    EXPECT_STREQ(gui->GetControlText("TXT_NOT_THERE"), "");
    ASSERT_NE(gui->GetControlText("SSTR_GUILDMEMBERLIST_LIST"), nullptr);
    EXPECT_STREQ(gui->GetControlText("SSTR_GUILDMEMBERLIST_LIST"), "");  // no line selected
    gui->ClearGuildMembers();
    gui->AddGuildMember("Ann", 1, 2);
    gui->AddGuildMember("Bob", 1, 2);
    // The list can be clicked only while its dialog is shown.
    gui->ShowDialog("DLG_GUILDMEMBERLIST", 1, 0);
    RECT r{};
    ASSERT_TRUE(gui->GetControlRect("SSTR_GUILDMEMBERLIST_LIST", &r));
    Click("SSTR_GUILDMEMBERLIST_LIST");  // the centre is below the lines: nothing chosen
    ASSERT_NE(gui->GetControlText("SSTR_GUILDMEMBERLIST_LIST"), nullptr);
    EXPECT_STREQ(gui->GetControlText("SSTR_GUILDMEMBERLIST_LIST"), "");
    // This point falls in the second line. Lines stand in the order the members were added, so it
    // is Bob's.
    POINT second{r.left + 10, r.top + 2 + 24};
    Press(second);
    Release(second);
    ASSERT_NE(gui->GetControlText("SSTR_GUILDMEMBERLIST_LIST"), nullptr);
    EXPECT_STREQ(gui->GetControlText("SSTR_GUILDMEMBERLIST_LIST"), "Bob");
    gui->SetControlText("TXT_MAPNAME", "Vorlane", 0);
    EXPECT_STREQ(gui->GetControlText("TXT_MAPNAME"), "Vorlane");
    // The number is stored as plain decimal text and reads back like any other text.
    gui->SetControlNumber("TXT_STORAGE_GOLD", 1234, 0);
    EXPECT_STREQ(gui->GetControlText("TXT_STORAGE_GOLD"), "1234");
}

// Setting the mode already shown keeps the typed text and the focus, so repeating the call does
// not rebuild the screen. Moving to a screen without a focused edit box gives the keyboard back.
TEST_F(GuiTest, ModesSwitchAndNoneModeHidesEverything) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    Type("keep");
    gui->SetMode("[LOGIN_MODE]");  // again: harmless
    EXPECT_EQ(gui->GetFocus(), "EDT_LOGIN_ID");
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_ID"), "keep");
    gui->SetMode("[CHARSELECT_MODE]");
    EXPECT_TRUE(Visible("BTN_CHARACTER1"));
    EXPECT_FALSE(gui->HasKeyboardFocus());
    // Raised before the switch to show that boxes belong to the GUI and not to a screen: they
    // outlast a mode change, and it takes an answer or Reset to remove them.
    gui->MessageBox("Server disconnected", "ERROR", 1);
    gui->SetMode("[NONE_MODE]");
    EXPECT_TRUE(gui->GetVisibleDialogs().empty());
    EXPECT_FALSE(Visible("BTN_CHARACTER1"));
    EXPECT_EQ(gui->GetBoxes().size(), 1u);  // boxes stay answerable
    // Update returns 1 while the GUI holds the mouse. A step of 0 asks without letting time pass.
    EXPECT_EQ(gui->Update(0), 1);            // and hold the mouse
    gui->Reset();
    EXPECT_TRUE(gui->GetBoxes().empty());
    EXPECT_EQ(gui->Update(0), 0);
}

TEST_F(GuiTest, DialogsShowAndHide) {
    Make();
    gui->SetMode("[GAME_MODE]");
    EXPECT_FALSE(gui->IsDialogOpen("DLG_DEAL"));
    gui->ShowTradeWindow(1);
    EXPECT_TRUE(gui->IsDialogOpen("DLG_DEAL"));
    gui->OpenNpcDialog(7, 0, 3);
    EXPECT_TRUE(gui->IsDialogOpen("DLG_YOUANDME"));
    // Throws away what opening the dialogs queued, so that the count below covers the click alone.
    Events();
    Click("BTN_YOUME_CLOSE");  // its layout hides the dialog: the scene hears 210 with p2 0
    EXPECT_FALSE(gui->IsDialogOpen("DLG_YOUANDME"));
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "DLG_YOUANDME");
    EXPECT_EQ(events[1].code, GUIEVENT_DIALOG_VISIBLE);
    EXPECT_EQ(events[1].p2, 0u);
    // The chat input takes the focus only when asked for.
    EXPECT_FALSE(gui->HasKeyboardFocus());
    // Enter with nothing focused opens the chat input. It is sent as a bare WM_CHAR, without the
    // key-down message that Key would add.
    Type("\r");
    EXPECT_EQ(gui->GetFocus(), "EDT_CHAT_INPUT");
    // Null, not an empty string, until a line has been entered.
    EXPECT_EQ(gui->GetChatText(), nullptr);
    Type("hello\r");
    EXPECT_STREQ(gui->GetChatText(), "hello");
    // Entering a line moves it to GetChatText and empties the input for the next one.
    EXPECT_STREQ(gui->GetControlText("EDT_CHAT_INPUT"), "");
    events = Events();
    // The Enter that opened the input raised nothing; only the one that sent a line counts.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, GUIEVENT_CHAT_ENTER);
    Type("\x1b");
    EXPECT_FALSE(gui->HasKeyboardFocus());
}

TEST_F(GuiTest, CharacterSlotsShowAsTheSlotCaptions) {
    ScopedLookCatalogue catalogue;
    Make();
    gui->SetMode("[CHARSELECT_MODE]");
    gui->ClearCharacterList();
    // The last argument is the slot, counted from 0, so slot 1 appears on BTN_CHARACTER2. With
    // three slots, the 3 in the next call is one too many.
    gui->SetCharacterSlot("Bob", 10, 1, 2, 3, 4, 1, 10011, 10001, 10092, 10093, 10091, 10094, 5, 1);
    gui->SetCharacterSlot("Bad", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3);  // slot out of range: ignored
    EXPECT_EQ(Text("BTN_CHARACTER1"), "Empty");
    EXPECT_EQ(Text("BTN_CHARACTER2"), "Bob");
    // The info panel stays empty until a slot is clicked, even though one is filled.
    EXPECT_STREQ(gui->GetControlText("TXT_CHARSELINFO_NAME"), "");
    Click("BTN_CHARACTER2");
    EXPECT_STREQ(gui->GetControlText("TXT_CHARSELINFO_NAME"), "Bob");
    EXPECT_EQ(gui->GetSelectedSlot(), 0);  // the first empty slot, since slot 1 is taken
    int used = 0, kind = 0;
    char names[6][64];
    gui->GetCharacterParts(1, &used, &kind, names);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ(names[0], "fe_hr_a101_1.mod");  // coloured by the face's digit
    EXPECT_STREQ(names[5], "fe_ft_a000_1.mod");
    char name[256] = "Bob";
    // k starts at 9 and job at 0, values that differ from the expected ones, so the checks hold
    // only if the call writes them.
    BYTE k = 9, v[4], job = 0;
    WORD look[6] = {};
    gui->GetCharacterInfo(name, &k, look, &v[0], &v[1], &v[2], &v[3], &job);
    EXPECT_EQ(k, 1);
    // The first two look numbers come back as they were given to SetCharacterSlot.
    EXPECT_EQ(look[0], 10011);
    EXPECT_EQ(look[1], 10001);
    EXPECT_EQ(job, 5);
    // The removed character was the one on display, so its name has to go from the info panel as
    // well as from the slot button.
    gui->RemoveCharacterSlot(1);
    EXPECT_EQ(Text("BTN_CHARACTER2"), "Empty");
    EXPECT_STREQ(gui->GetControlText("TXT_CHARSELINFO_NAME"), "");
}

TEST_F(GuiTest, TheCreationFormHoldsTheChoices) {
    ScopedLookCatalogue catalogue;
    Make();
    gui->SetMode("[CHARCREATE_MODE]");
    EXPECT_EQ(gui->GetFocus(), "EDT_CHARNEW_NAME");
    Type("Neo");
    // The sex is changed first, so the face step and the part names below are those of the female
    // figure.
    Click("BTN_CHARNEW_SEX_R");
    Click("BTN_CHARNEW_FACE_L");  // wraps to the last face
    EXPECT_EQ(Text("TXT_CHARNEW_SEX"), "Female");
    // Both start as the opposite of what is expected, so a call that wrote nothing would fail.
    int used = 1, kind = 0;
    char names[6][64];
    gui->GetCharacterParts(gui->GetSelectedSlot(), &used, &kind, names);
    // The slot is still free, yet its parts can be read: they follow the choices in the form.
    EXPECT_EQ(used, 0);
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ(names[0], "fe_hr_a301_1.mod");
    EXPECT_STREQ(names[1], "fe_fc_a003_1.mod");
    Click("BTN_CHARNEW_OK");
    auto events = Events();
    // Three clicks give three button events, and OK adds the creation event, which comes last.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].code, GUIEVENT_CREATE_CHARACTER);
    char name[256] = {};
    BYTE k = 0, v[4], job = 9;
    WORD look[6] = {};
    gui->GetCharacterInfo(name, &k, look, &v[0], &v[1], &v[2], &v[3], &job);
    EXPECT_STREQ(name, "Neo");
    EXPECT_EQ(k, 1);
    // 10003 is the last face, reached by stepping left from the first, and matches the a003 in the
    // part name above.
    EXPECT_EQ(look[1], 10003);
    EXPECT_EQ(job, 0);
}

// The lists are filled before any mode is set, so they do not depend on a screen being shown.
TEST_F(GuiTest, StateListsKeepTheirKeys) {
    Make();
    gui->AddCharacter(5, "Ann", 1, 2);
    // The same character again updates its entry: one line remains, with the newer 3 4.
    gui->AddCharacter(5, "Ann", 3, 4);
    EXPECT_EQ(gui->GetList("characters"), std::vector<std::string>{"5 Ann 3 4"});
    gui->RemoveCharacter(5, "Ann");
    EXPECT_TRUE(gui->GetList("characters").empty());
    gui->AddFriend("Bob");
    gui->AddFriend("Bob");
    EXPECT_EQ(gui->GetList("friends").size(), 1u);
    EXPECT_TRUE(gui->IsFriend("Bob"));
    // Removing a name that is not in the list changes nothing.
    gui->RemoveFriend("Nobody");
    gui->RemoveFriend("Bob");
    EXPECT_FALSE(gui->IsFriend("Bob"));
    gui->SetTypeValue(2, 7);
    // Index 3 is not accepted, so its value reads back empty while index 2 keeps its 7.
    gui->SetTypeValue(3, 8);
    EXPECT_EQ(gui->GetValue("typevalue2"), "7");
    EXPECT_EQ(gui->GetValue("typevalue3"), "");
    gui->AddPartyMember(9, "Cy", 1, 2, 3, 4);
    EXPECT_TRUE(gui->IsPartyMember(9));
    gui->ClearParty();
    EXPECT_FALSE(gui->IsPartyMember(9));
    gui->AddInventoryItem(100, 10385, 1, 0, 0, 0, 1);
    // The item is addressed by 100, the first argument it was added with, and the call returns its
    // second, 10385. An empty place reads as 0.
    EXPECT_EQ(gui->EquipItem(100, 0), 10385);
    EXPECT_EQ(gui->GetEquippedItem(1), 10385);
    EXPECT_EQ(gui->UnequipItem(100, 0), 10385);
    EXPECT_EQ(gui->GetEquippedItem(1), 0);
    gui->RemoveInventoryItem(12345);
    EXPECT_TRUE(gui->HasEmptyInventorySlot());
    gui->SetMiniMap(3);
    gui->AddMapMarker(1, 2);
    // A marker at the same point is kept once. Markers belong to the map being shown, so changing
    // it from 3 to 4 below drops them.
    gui->AddMapMarker(1, 2);
    EXPECT_EQ(gui->GetList("markers").size(), 1u);
    gui->SetMiniMap(4);
    EXPECT_TRUE(gui->GetList("markers").empty());
    // No target is null, not an empty string.
    EXPECT_EQ(gui->GetWhisperTarget(), nullptr);
    gui->SetWhisperTarget("Dee");
    EXPECT_STREQ(gui->GetWhisperTarget(), "Dee");
    EXPECT_TRUE(gui->IsLeadByte("\xc7\xd1"));
    EXPECT_FALSE(gui->IsLeadByte("A"));
    // The %s must come out unchanged: chat text is data and not a format string.
    gui->AddChatLine("Ann", std::string("100%s"), 0, 0, 1);
    ASSERT_EQ(gui->GetChatLines().size(), 1u);
    EXPECT_EQ(gui->GetChatLines()[0].text, "100%s");
    // The target's controls are part of the game screen, so the mode has to be set before Visible
    // can find them.
    gui->SetMode("[GAME_MODE]");
    gui->SetTargetInfo(42, 100, 50, "Wolf");
    EXPECT_TRUE(Visible("TXT_TARGET_NAME"));
    EXPECT_EQ(gui->GetValue("target"), "42 100 50 Wolf");
    // Id 0 means no target and hides the name; the null name that goes with it must be accepted.
    gui->SetTargetInfo(0, 100, 0, nullptr);
    EXPECT_FALSE(Visible("TXT_TARGET_NAME"));
}

TEST_F(GuiTest, TimersExpireOnceWithTheirName) {
    Make();
    gui->StartTimer("TIMER_GHOST", 10000);
    gui->Update(200);
    // The restart replaces the 9800 still to run with 300. After the next update 100 remain and
    // nothing is raised, the following one passes the end, and the last shows that the timer does
    // not fire again. Without the restart no event would come within these updates.
    gui->StartTimer("TIMER_GHOST", 300);  // a restart
    gui->Update(200);
    EXPECT_TRUE(Events().empty());
    gui->Update(200);
    gui->Update(200);
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "TIMER_GHOST");
    EXPECT_EQ(events[0].code, GUIEVENT_TIMER);
}

TEST_F(GuiTest, RenderDrawsTheScreenAndTheBoxes) {
    Make();
    gui->SetMode("[LOGIN_MODE]");
    gui->MessageBox("Hello\nthere", "X", 2);
    Platform::Renderer* r = Platform::Renderer::ForWindow(hwnd);
    ASSERT_NE(r, nullptr);
    // The frame starts as opaque black, so any other colour found below was drawn by the GUI.
    // Render has to come between BeginFrame and Present.
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    gui->Render();
    r->Present();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(r->ReadPixels(&pixels, &w, &h));
    POINT yes;
    ASSERT_TRUE(gui->GetBoxButtonCentre("X", "YES", &yes));
    // Pixels lie row by row, so a point is at y * width + x. The mask drops the alpha byte and
    // leaves the colour to be compared with black.
    EXPECT_NE(pixels[yes.y * w + yes.x] & 0xFFFFFF, 0u);
    POINT id = Centre("EDT_LOGIN_ID");
    EXPECT_NE(pixels[id.y * w + id.x], 0xFF000000u);
}

TEST_F(GuiTest, ScreensFollowTheScreenSize) {
    Make(1024, 768);
    gui->SetMode("[LOGIN_MODE]");
    RECT r{};
    ASSERT_TRUE(gui->GetControlRect("DLG_LOGIN", &r));
    // The layout is designed for 800 by 600 and this dialog stays centred: half of the extra 224
    // moves it from 250 to 362, and half of the extra 168 from 330 to 414.
    EXPECT_EQ(r.left, 250 + (1024 - 800) / 2);
    EXPECT_EQ(r.top, 330 + (768 - 600) / 2);
    gui->SetMode("[CHARSELECT_MODE]");
    ASSERT_TRUE(gui->GetControlRect("DLG_CHARSELINFO", &r));  // pinned to the top left
    EXPECT_EQ(r.left, 16);
    ASSERT_TRUE(gui->GetControlRect("DLG_CHARSELECT_MENU", &r));  // pinned to the bottom
    // A dialog pinned to the bottom moves by the whole extra height, from 526 to 694.
    EXPECT_EQ(r.top, 526 + 768 - 600);
}

TEST_F(GuiTest, CreateRefusesUnusableSizesAndSetDeviceAWindowlessHandle) {
    // Made by hand because Make insists on success. Held in the fixture's gui, it is still
    // released by TearDown.
    gui = new gui::CUInterface();
    EXPECT_EQ(gui->Create(0, 600, 1), 0);
    EXPECT_EQ(gui->Create(800, -1, 1), 0);
    // A refused size does not spoil the object: a later Create with a usable one succeeds.
    EXPECT_EQ(gui->Create(800, 600, 1), 1);
    EXPECT_EQ(gui->SetDevice(nullptr, nullptr), 0);
}

class GuiMissingLayoutTest : public GuiTest {
protected:
    // The staged layouts, with one file replaced (null text: removed).
    std::string Folder() override {
        // Called from SetUp, so the copy exists before the test body runs. It works once per test,
        // since copying onto existing files throws.
        std::filesystem::copy(StageFolder() + "/GUI", dir / "GUI");
        return dir.Path();
    }
    void Replace(const std::string& file, const char* text) {
        // Removing a file that is not there is no error. Null text leaves the file missing, while
        // "" leaves an empty one, and the two give different messages.
        std::filesystem::remove(dir / file);
        if (text) dir.Write(file, text);
    }
    // Destroyed with the test object, so the folder is still there when TearDown gives up its hold
    // on it.
    TempFolder dir{"vd-gui"};
};

// Create reads the layouts of all modes used here, so one bad file makes it fail even if that
// screen would not be shown. The reason goes to stderr with the file's name.
TEST_F(GuiMissingLayoutTest, AMissingBrokenOrEmptyLayoutFailsCreate) {
    const struct {
        const char* file;
        const char* text;
        const char* error;
    } cases[] = {
        {"GUI/LOGIN_MODE.ui", "dialog DLG_X 0 0 100 100\n frob\nend\n", "GUI: GUI/LOGIN_MODE.ui: line 2: unknown statement"},
        {"GUI/LOGIN_MODE.ui", "", "GUI: GUI/LOGIN_MODE.ui: no statement"},
        {"GUI/GAME_MODE.ui", "# only a comment\n\n", "GUI: GUI/GAME_MODE.ui: no statement"},
        {"GUI/CHARSELECT_MODE.ui", nullptr, "GUI: GUI/CHARSELECT_MODE.ui: cannot read the file"},
        {"GUI/NONE_MODE.ui", "dialog DLG_X 0 0 10 10\n", "GUI: GUI/NONE_MODE.ui: dialog DLG_X has no end"},
    };
    const std::string good = ReadFile(dir / "GUI/LOGIN_MODE.ui");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Replace(c.file, c.text);
        // A GUI of its own for each case, apart from the fixture's, and released even though
        // Create failed.
        gui::CUInterface* refused = new gui::CUInterface();
        testing::internal::CaptureStderr();
        EXPECT_EQ(refused->Create(W, H, 1), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        refused->Release();
        // Puts the installed file back so that the next case has one bad file only. A
        // LOGIN_MODE.ui left broken could make the GAME_MODE case fail with the wrong message.
        std::filesystem::copy(StageFolder() + "/" + c.file, dir / c.file,
                              std::filesystem::copy_options::overwrite_existing);
    }
    // The text read before the loop shows that the cases left the copy as it was.
    EXPECT_EQ(ReadFile(dir / "GUI/LOGIN_MODE.ui"), good);
}

// After a successful Create, a mode without a file is no longer fatal: SetMode reports it on
// stderr and shows an empty screen, and a known mode set afterwards works as usual.
TEST_F(GuiMissingLayoutTest, AModeWithoutALayoutSetAfterCreateShowsNothing) {
    Make();
    testing::internal::CaptureStderr();
    gui->SetMode("[UNKNOWN_MODE]");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("GUI: GUI/UNKNOWN_MODE.ui: cannot read the file"), std::string::npos) << err;
    EXPECT_TRUE(gui->GetVisibleDialogs().empty());
    Press({400, 480});  // nothing there to click
    Release({400, 480});
    gui->SetMode("[LOGIN_MODE]");
    EXPECT_EQ(gui->GetFocus(), "EDT_LOGIN_ID");
    EXPECT_TRUE(Events().empty());
}
