#include "GuiFixture.h"

#include "Platform/System.h"

namespace {

class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : m_name(name) { setenv(name, value.c_str(), 1); }
    ~EnvVar() { unsetenv(m_name); }

private:
    const char* m_name;
};

}  // namespace

TEST_F(GuiTest, TraceRecordsEveryVisibleChange) {
    TempFolder dir{"vd-gui"};
    EnvVar trace("VD_GUI_TRACE", dir / "trace.txt");
    Make();
    gui->SetMode("[LOGIN_MODE]");
    Type("a\xc7\xd1");
    Key(VK_TAB, 15);
    Type("pw");
    gui->MessageBox("Apply a trade \n Accept?", nullptr, 1);
    Key(VK_RETURN, 28);
    gui->MessageBox("Server disconnected", "DISCONNECT", 1);
    Key(VK_RETURN, 28);
    gui->SetMode("[NONE_MODE]");
    gui->SetCharacterSlot("Bob", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);  // before its screen is in view
    gui->SetMode("[CHARSELECT_MODE]");
    const std::vector<std::string> expected = {
        "mode [LOGIN_MODE]",
        "show DLG_LOGIN",
        "focus EDT_LOGIN_ID",
        "text EDT_LOGIN_ID a",
        "text EDT_LOGIN_ID a\xed\x95\x9c",  // UTF-8 in the trace
        "focus EDT_LOGIN_PW",
        "text EDT_LOGIN_PW *",
        "text EDT_LOGIN_PW **",  // never the password itself
        "box - 1 Apply a trade \\n Accept?",
        "boxclose -",
        "box DISCONNECT 1 Server disconnected",
        "boxclose DISCONNECT",
        "event BTN_MSG_DISCONNECT_OK 201 0 0",
        "hide DLG_LOGIN",
        "mode [NONE_MODE]",
        "focus -",
        "mode [CHARSELECT_MODE]",
        "show DLG_CHARSELINFO",
        "show DLG_CHARSELECT_SLOT",
        "text BTN_CHARACTER2 Bob",
        "show DLG_CHARSELECT_MENU",
    };
    EXPECT_EQ(support::ReadLines(dir / "trace.txt"), expected);
}

// The script acts through posted window messages, which the loop below hands out as the client's
// main loop does; the GUI sees them through the window procedure.
TEST_F(GuiTest, ScriptDrivesALoginThroughPostedMessages) {
    TempFolder dir{"vd-gui"};
    dir.Write("script.txt",
              "# log in\n"
              "wait mode [LOGIN_MODE]\n"
              "click EDT_LOGIN_PW\n"
              "wait focus EDT_LOGIN_PW\n"
              "click EDT_LOGIN_ID\n"
              "type user\xed\x95\x9c\n"
              "key TAB\n"
              "type secret\n"
              "wait text EDT_LOGIN_PW ******\n"
              "key ENTER\n"
              "wait event EDT_LOGIN_PW\n"
              "wait box ID\n"
              "sleep 20\n"
              "answer ID OK\n"
              "wait nobox\n"
              "click BTN_LOGIN_YES\n"
              "bogus command\n");
    EnvVar script("VD_GUI_SCRIPT", dir / "script.txt");
    EnvVar trace("VD_GUI_TRACE", dir / "trace.txt");
    testing::internal::CaptureStderr();
    Make();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("line 17"), std::string::npos);
    std::vector<Ev> events;
    DWORD start = Platform::GetTickCount();
    bool boxShown = false;
    for (int frame = 0; frame < 2000 && Platform::GetTickCount() - start < 10000; ++frame) {
        Pump();
        gui->Update(16);
        if (frame == 3) gui->SetMode("[LOGIN_MODE]");
        for (const Ev& e : Events()) events.push_back(e);
        if (!boxShown && !events.empty() && events.back().code == GUIEVENT_EDIT_ENTER) {
            gui->MessageBox("Please enter your ID", "ID", 1);
            boxShown = true;
        }
        if (events.size() >= 3) break;
        Platform::Sleep(1);
    }
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "EDT_LOGIN_PW");
    EXPECT_EQ(events[0].code, GUIEVENT_EDIT_ENTER);
    EXPECT_EQ(events[1].name, "BTN_MSG_ID_OK");
    EXPECT_EQ(events[2].name, "BTN_LOGIN_YES");
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_ID"), "user\xc7\xd1");
    EXPECT_STREQ(gui->GetControlText("EDT_LOGIN_PW"), "secret");
    EXPECT_NE(ReadFile(dir / "trace.txt").find("event BTN_LOGIN_YES 201 0 0"), std::string::npos);
}

// A list message's entries reach their control once, at the frame's update or when its window comes into
// view, whichever is first; the trace tells the lines as the window shows them.
TEST_F(GuiTest, AListMessageIsTracedOnceAsItsWindowShowsIt) {
    TempFolder dir{"vd-gui"};
    EnvVar trace("VD_GUI_TRACE", dir / "trace.txt");
    Make();
    gui->SetMode("[GAME_MODE]");
    // The party board opens first, then its entries come.
    gui->ShowDialog("DLG_PARTYBOARD", 1, 0);
    for (const char* title : {"A", "B", "C"}) gui->AddPartyBoardEntry(title, 1, 2, 3, 4, 5);
    gui->Update(16);
    // The storage's entries come first, then its window: the grid holds their items.
    gui->ClearStorage();
    for (WORD count : {5, 6, 7}) gui->AddStorageItem(count, 100u + count, 1);
    gui->ShowStorage(1);
    gui->Update(16);
    std::vector<std::string> seen;
    for (const std::string& line : support::ReadLines(dir / "trace.txt"))
        for (const char* prefix : {"lines SSTR_PARTYBOARD_LIST", "show DLG_PARTYBOARD", "lines GRID_STORAGE",
                                   "show DLG_STORAGE"})
            if (line.rfind(prefix, 0) == 0) seen.push_back(line);
    const std::vector<std::string> expected = {
        "show DLG_PARTYBOARD",
        "lines SSTR_PARTYBOARD_LIST A 1 2 3 4 5|B 1 2 3 4 5|C 1 2 3 4 5",
        "lines GRID_STORAGE 105|106|107",
        "show DLG_STORAGE",
        "lines GRID_STORAGE 105|106|107",  // what the window shows as it comes into view
    };
    EXPECT_EQ(seen, expected);
    GuiControlState board;
    ASSERT_TRUE(gui->GetControl("SSTR_PARTYBOARD_LIST", &board));
    EXPECT_EQ(board.lines, (std::vector<std::string>{"A 1 2 3 4 5", "B 1 2 3 4 5", "C 1 2 3 4 5"}));
}
