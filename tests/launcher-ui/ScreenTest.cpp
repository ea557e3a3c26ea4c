// The launcher's window in this process: the patch and server-select screens, their buttons, tabs and
// rows, the notice page, the hand-off, and the composed frame against the skins.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include "LauncherUiSupport.h"
#include "Platform/Audio.h"
#include "Platform/Cursor.h"
#include "Platform/Files.h"
#include "Platform/Window.h"
#include "Platform/System.h"
#include "launcher/Element.h"
#include "launcher/LauncherTexts.h"
#include "launcher/LauncherView.h"
#include "launcher/MainFrame.h"
#include "tools/udt/UdtWriter.h"

using namespace LauncherTest;
using LauncherUi::WaitFor;

namespace {

// SetUp pads Music.dll to this size and MakeWindow passes the same number as the expected size, so
// the two uses must stay equal.
constexpr long long kMusicSize = 4096;
// Server indices count through all areas and pages in file order: Alpha 0, Beta 1, Gamma 2, Delta
// 3. The tests below expect these numbers.
constexpr char kTwoPages[] = "PAGE { AREA North { SERVER Alpha SERVER Beta } AREA South { SERVER Gamma } }\n"
                             "PAGE { AREA East { SERVER Delta } }\n";
constexpr char kNotice[] = "<html><head><meta charset=\"utf-8\"><title>t</title></head><body><h1>Notice</h1>"
                           "<p>Servers open at noon.</p></body></html>";

// Points inside the elements.
constexpr POINT kPatchStart{300, 547}, kPatchSetup{400, 547}, kPatchCancel{490, 547};
// The server screen's buttons have places of their own. Its start skin lies at 300,497, so this
// point is 30,8 inside it, while the patch screen's start skin lies at 269,540.
constexpr POINT kServerStart{330, 505}, kServerCancel{430, 505};
// Left of the patch panel (x from 148) and of the server list (x from 251), so it hits no element
// on either screen.
constexpr POINT kBackground{20, 300};
// Tabs start at 255,454 and repeat every 70 pixels: Tab(1) is 350,464, which is 25,10 inside the
// tab at 325,454.
POINT Tab(int i) { return POINT{280 + 70 * i, 464}; }
// Area rows start at 324,124 and repeat every 30 pixels: AreaRow(1) is 380,165, inside the row
// whose top is 154.
POINT AreaRow(int i) { return POINT{380, 135 + 30 * i}; }
// Server rows start at 544,192 with the same step of 30: ServerRow(1) is 600,230, inside the row
// whose top is 222.
POINT ServerRow(int i) { return POINT{600, 200 + 30 * i}; }

// Gives each test its own install folder, served folder and update server, then drives a real view
// by calling its window procedure. A test that needs other files or server rules must set them
// before Open, because opening starts the patch worker and the notice page.
class LauncherScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LauncherUi::CopyFromStage(m_install, {"Launcher"}));
        ASSERT_TRUE(WriteFile(m_install + "/Launcher/server.txt", LauncherUi::kExampleList));
        ASSERT_TRUE(WriteFile(m_install + "/sound/button.wav", SilentWav()));
        ASSERT_TRUE(WriteFile(m_install + "/sound/notify.wav", SilentWav()));
        // The archive needs just one entry, since what the launcher is told about it is its size.
        UdtMake::CUdtWriter music;
        music.Add(UdtMake::Entry{"Music/readme.txt", "music"});
        std::string archive = music.Finish();
        ASSERT_TRUE(UdtMake::PadArchive(&archive, kMusicSize));
        ASSERT_TRUE(WriteFile(m_install + "/Music.dll", archive));
        // With this empty patch list the update succeeds. Tests that need a failed update make the
        // server answer 404 for it instead.
        ASSERT_TRUE(WriteFile(m_served + "/patch1.txt", ""));
        ASSERT_TRUE(WriteFile(m_served + "/notice.html", kNotice));
        ASSERT_TRUE(m_server.Start(m_served, m_tmp / "server"));
        // The current folder belongs to the whole process, so it is remembered here and put back
        // in TearDown. Otherwise the next test would start in this one's install folder.
        m_before = Platform::CurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(m_install));
        ASSERT_TRUE(Platform::InitVideo());
    }
    // The frame goes before the view because it holds a plain pointer to it, and the server stops
    // last, after the view that talks to it is gone.
    void TearDown() override {
        m_pFrame.reset();
        m_pView.reset();
        MSG msg;
        // Messages this window left in the queue are thrown away, so that a later test in the same
        // process does not receive them.
        while (Platform::PeekMessage(&msg)) {
        }
        Platform::SetCurrentFolder(m_before);
        m_server.Stop();
    }

    // The frame and its view, before the view's initial update.
    void MakeWindow() {
        CLauncher_View::Config c;
        c.baseUrl = m_server.BaseUrl();
        c.installFolder = m_install;
        c.reportWaitMs = 10;
        c.musicDllSize = kMusicSize;
        // The view is made first and stays owned by the fixture; the frame gets a plain pointer.
        m_pView = std::make_unique<CLauncher_View>(c);
        m_pFrame = std::make_unique<CMainFrame>(m_pView.get());
        m_hWnd = m_pFrame->Create();
        ASSERT_NE(nullptr, m_hWnd);
    }
    // The screens exist from the initial update on, so the accessors below that go through
    // Screens() may be used after this and not before.
    void Open() {
        MakeWindow();
        m_pView->OnInitialUpdate(m_hWnd);
        ASSERT_NE(nullptr, Screens());
    }
    // Start and Setup take a press once the update has succeeded, so tests that click them begin
    // here. On a time-out the first status line is printed, which tells where the worker stood.
    void OpenUpdated() {
        Open();
        ASSERT_TRUE(WaitFor([&] { return Status().m_bSucceeded; }, 20000)) << Status().m_strStatus1;
    }
    void OpenServerScreen() {
        OpenUpdated();
        Click(kPatchStart);
        ASSERT_TRUE(Screens()->OnServerScreen());
    }

    // Null until the initial update has made the screens; Server(), Worker() and Status()
    // dereference it without a check.
    CScreenManager* Screens() const { return m_pView->Screens(); }
    CServerScreen* Server() const { return Screens()->ServerScreen(); }
    CPatchWorker* Worker() const { return Screens()->PatchScreen()->Worker(); }
    // Returns a copy, so each call shows the state at that moment and a test must call again after
    // every action.
    CPatchStatus Status() const { return Worker()->GetStatus(); }

    // Calls the window procedure directly instead of posting, so the effect of a message is
    // complete when Send returns and no message loop is needed. The left button is reported as
    // held for every message but the release.
    LRESULT Send(UINT msg, POINT p) { return m_pView->WindowProc(m_hWnd, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Press(POINT p) { Send(WM_LBUTTONDOWN, p); }
    void Release(POINT p) { Send(WM_LBUTTONUP, p); }
    void Click(POINT p) {
        Press(p);
        Release(p);
    }
    // Follows the order Windows uses: down, up, double-click, up. The second press arrives as the
    // double-click message in place of a second down, so the first click has already taken effect
    // when it comes.
    void DoubleClick(POINT p) {
        Click(p);
        Send(WM_LBUTTONDBLCLK, p);
        Release(p);
    }
    // Reads the whole frame back and picks one value, 0xAARRGGBB with row 0 at the top. Zero
    // stands for a failed read; it cannot be mistaken for an opaque pixel, whose top byte is FF.
    uint32_t Pixel(int x, int y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!Platform::Renderer::ForWindow(m_hWnd)->ReadPixels(&px, &w, &h)) return 0;
        return px[static_cast<size_t>(y) * w + x];
    }
    // The client runs as a separate process, so its record appears some time after the click. A
    // time-out is not reported here; the caller's comparison of the text has to show it.
    std::string HandOff() {
        WaitFor([&] { return Exists(m_install + "/handoff.txt"); }, 5000);
        return ReadFile(m_install + "/handoff.txt");
    }

    // Must stay ahead of m_install and m_served: members are initialised in the order of
    // declaration, and both paths are built from it.
    CTempFolder m_tmp;
    std::string m_install = m_tmp / "install";
    std::string m_served = m_tmp / "served";
    std::string m_before;
    CUpdateServer m_server;
    std::unique_ptr<CLauncher_View> m_pView;
    std::unique_ptr<CMainFrame> m_pFrame;
    HWND m_hWnd = nullptr;
};

TEST_F(LauncherScreenTest, TheWindowIsABorderlessTitledFrameOnThePatchScreen) {
    Open();
    EXPECT_EQ(LauncherText::kFrameTitle, Platform::GetWindowTitle(m_hWnd));
    RECT client;
    ASSERT_TRUE(Platform::GetClientRect(m_hWnd, &client));
    EXPECT_EQ(800, client.right);
    EXPECT_EQ(600, client.bottom);
    RECT r = CMainFrame::PreCreateWindow(), work{};
    ASSERT_TRUE(Platform::GetWorkArea(&work));
    // The window is centred in the work area, not the whole screen. With a work area of 1920 x
    // 1040 at 0,0 it would lie at 560,220.
    EXPECT_EQ(work.left + (work.right - work.left - 800) / 2, r.left);
    EXPECT_EQ(work.top + (work.bottom - work.top - 600) / 2, r.top);
    EXPECT_FALSE(Screens()->OnServerScreen());
    EXPECT_EQ(Screens()->PatchScreen(), Screens()->Current());
    EXPECT_EQ(1, m_pView->BrowsersCreated());
    const CStaticControl& web = m_pView->StaticControl();
    ASSERT_TRUE(web.IsCreated());
    EXPECT_EQ("WEB", web.Text());
    EXPECT_TRUE(web.IsVisible());
    EXPECT_EQ(m_hWnd, web.Parent());
    EXPECT_EQ(4000u, web.Id());
    EXPECT_EQ((std::vector<LONG>{0, 0, 10, 10}), (std::vector<LONG>{web.Rect().left, web.Rect().top, web.Rect().right, web.Rect().bottom}));
}

TEST_F(LauncherScreenTest, WithoutTheWebStaticControlNothingElseIsMade) {
    // Open cannot be used here, as it asserts that the screens were made.
    MakeWindow();
    // The window is gone before the view's initial update, so the control has no parent.
    ASSERT_TRUE(Platform::DestroyWindow(m_hWnd));
    testing::internal::CaptureStderr();
    m_pView->OnInitialUpdate(m_hWnd);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("[Vorlane Dararo] Could NOT Create WEB STATIC Control")) << err;
    // The absence of this second message shows that the initial update stopped at the control and
    // did not go on to the renderer.
    EXPECT_EQ(std::string::npos, err.find("Could NOT Start Render")) << err;
    EXPECT_FALSE(m_pView->StaticControl().IsCreated());
    EXPECT_EQ(nullptr, m_pView->Browser());
    EXPECT_EQ(0, m_pView->BrowsersCreated());
    EXPECT_EQ(nullptr, m_pView->ServerList());
    EXPECT_EQ(nullptr, Screens());
    // Gives a request started by mistake time to reach the server; without the wait the empty list
    // would prove nothing.
    Platform::Sleep(300);
    EXPECT_TRUE(m_server.Requests().empty());  // neither the notice page nor a worker asked
}

TEST_F(LauncherScreenTest, BeforeAnUpdateSucceedsOnlyCancelTakesAPress) {
    // The rule must be in place before Open, which starts the worker.
    m_server.SetRules(R"({"patch1.txt": {"status": 404}})");
    Open();
    // Once the worker has stopped it no longer changes the status, so the states checked below
    // come from the clicks alone.
    ASSERT_TRUE(WaitFor([&] { return !Worker()->IsRunning(); }, 20000));
    EXPECT_EQ(PatchText::kFailed, Status().m_strStatus1);
    EXPECT_EQ(STATE_DISABLED, Status().m_nStartState);
    EXPECT_EQ(STATE_DISABLED, Status().m_nSetupState);

    // A press on a disabled button, like one on the background, drags the window.
    Press(kPatchStart);
    Press(kPatchSetup);
    Press(kBackground);
    EXPECT_EQ(3, m_pView->DragRequests());
    Release(kPatchStart);
    EXPECT_FALSE(Screens()->OnServerScreen());

    Press(kPatchCancel);
    EXPECT_EQ(STATE_PRESSED, Status().m_nCancelState);
    EXPECT_EQ(3, m_pView->DragRequests());
    Release(kBackground);  // moved off the button: reset without an action
    EXPECT_EQ(STATE_NORMAL, Status().m_nCancelState);
    EXPECT_FALSE(m_pView->QuitRequested());

    // Cancel acts on the release over the button. It replaces the failure text with the cancel
    // text although the worker had already ended.
    Click(kPatchCancel);
    EXPECT_TRUE(m_pView->QuitRequested());
    EXPECT_EQ(PatchText::kCanceled, Status().m_strStatus1);
    EXPECT_EQ(STATE_NORMAL, Status().m_nCancelState);
    EXPECT_NE(std::string::npos, Platform::LastPlayedSound().find("sound/button.wav"));
}

TEST_F(LauncherScreenTest, AfterTheUpdateStartLeadsToTheServerScreen) {
    OpenUpdated();
    EXPECT_EQ(STATE_NORMAL, Status().m_nStartState);
    EXPECT_EQ(STATE_NORMAL, Status().m_nSetupState);
    Press(kPatchStart);
    EXPECT_EQ(STATE_PRESSED, Status().m_nStartState);
    Release(kBackground);
    EXPECT_EQ(STATE_NORMAL, Status().m_nStartState);
    EXPECT_FALSE(Screens()->OnServerScreen());

    Click(kPatchStart);
    EXPECT_TRUE(Screens()->OnServerScreen());
    EXPECT_EQ(LauncherText::kStartGame, Status().m_strStatus1);
    // Switching to the server screen destroys the notice browser, so pointers to it taken earlier
    // are no longer valid.
    EXPECT_EQ(nullptr, m_pView->Browser());
    EXPECT_FALSE(m_pView->QuitRequested());
}

TEST_F(LauncherScreenTest, StartCancelStartMakesTheNoticeTwiceAndRunsTheWorkerOnce) {
    OpenUpdated();
    Click(kPatchStart);
    Click(kServerCancel);
    EXPECT_FALSE(Screens()->OnServerScreen());
    ASSERT_NE(nullptr, m_pView->Browser());
    Click(kPatchStart);
    EXPECT_TRUE(Screens()->OnServerScreen());
    // Open makes the first browser and Cancel the second; each of the two Start clicks destroys
    // the one then present, which gives 2 and 2.
    EXPECT_EQ(2, m_pView->BrowsersCreated());
    EXPECT_EQ(2, m_pView->BrowsersDestroyed());
    std::vector<std::string> requests = m_server.Requests();
    EXPECT_EQ(1, std::count(requests.begin(), requests.end(), "/update/patch1.txt"));
    EXPECT_EQ(2, std::count(requests.begin(), requests.end(), "/update/notice.html"));
    std::vector<std::string> reports = Worker()->GetReports();
    // The connecting text is reported once per run, so a count of 1 shows that returning to the
    // patch screen did not start the worker again.
    EXPECT_EQ(1, std::count(reports.begin(), reports.end(), std::string(PatchText::kConnecting)));
}

TEST_F(LauncherScreenTest, SetupStartsTheVideoSettingsProgramAndQuits) {
    // The script touches a relative name, so the file turns up in the install folder only if the
    // program was started with that as its current folder.
    ASSERT_TRUE(LauncherUi::WriteExecutable(m_install + "/Ulvasco", "#!/bin/sh\ntouch ulvasco-ran\n"));
    OpenUpdated();
    Click(kPatchSetup);
    EXPECT_TRUE(m_pView->QuitRequested());
    EXPECT_EQ(LauncherText::kVideoSetup, Status().m_strStatus1);
    EXPECT_TRUE(WaitFor([&] { return Exists(m_install + "/ulvasco-ran"); }, 5000));
}

TEST_F(LauncherScreenTest, AMissingVideoSettingsProgramIsNamedBeforeQuitting) {
    OpenUpdated();
    // Capturing starts after the update, so the text holds what the click itself wrote.
    testing::internal::CaptureStderr();
    Click(kPatchSetup);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("[Vorlane Dararo] Could NOT Start Ulvasco")) << err;
    EXPECT_TRUE(m_pView->QuitRequested());
}

TEST_F(LauncherScreenTest, TabsFollowThePagesAndAPageClearsTheSelection) {
    // Replaces the list from SetUp, and has to come before the window reads it.
    ASSERT_TRUE(WriteFile(m_install + "/Launcher/server.txt", kTwoPages));
    OpenServerScreen();
    EXPECT_EQ(2, Server()->PageCount());
    // 1 is the current page's tab, 0 a tab with another page to go to, and 2 a tab without a page.
    // Two pages leave tabs 2 and 3 without one.
    EXPECT_EQ((std::vector<int>{1, 0, 2, 2}),
              (std::vector<int>{Server()->TabState(0), Server()->TabState(1), Server()->TabState(2), Server()->TabState(3)}));
    int drags = m_pView->DragRequests();
    Press(Tab(2));
    // A press that no element takes starts a window drag, so the drag count tells whether the tab
    // accepted it.
    EXPECT_EQ(drags + 1, m_pView->DragRequests());
    Press(Tab(0));  // the current page's tab is not taken either
    EXPECT_EQ(drags + 2, m_pView->DragRequests());

    Click(AreaRow(0));
    Click(ServerRow(1));
    EXPECT_EQ(1, g_nSelectedServer);
    // The start button's state is worked out while drawing, not when a row is clicked, so a
    // repaint must come between choosing a server and pressing Start.
    m_pView->OnDraw();
    EXPECT_EQ(STATE_NORMAL, Server()->StartState());

    Click(Tab(1));
    EXPECT_EQ(1, Server()->CurrentPage());
    EXPECT_EQ(1, Server()->AreaCount());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 2}),
              (std::vector<int>{Server()->TabState(0), Server()->TabState(1), Server()->TabState(2), Server()->TabState(3)}));
    EXPECT_EQ(-1, g_nSelectedServer);
    EXPECT_FALSE(Server()->ListShown());
    EXPECT_EQ(STATE_NORMAL, Server()->StartState());  // until the next repaint
    m_pView->OnDraw();
    EXPECT_EQ(STATE_DISABLED, Server()->StartState());
    // A disabled button ignores the press: the state stays disabled and does not turn to pressed.
    Press(kServerStart);
    EXPECT_EQ(STATE_DISABLED, Server()->StartState());

    Click(AreaRow(0));
    Click(ServerRow(0));
    EXPECT_EQ(3, g_nSelectedServer);  // Delta comes after the three servers of page 0
}

TEST_F(LauncherScreenTest, SouthThenGammaHandsIndexTwoToTheClient) {
    ASSERT_TRUE(LauncherUi::WriteRecordingClient(m_install));
    OpenServerScreen();
    Click(AreaRow(1));
    ASSERT_TRUE(Server()->ListShown());
    EXPECT_EQ("South", Server()->ListBox()->Area()->m_strName);
    Click(ServerRow(0));
    // Gamma is row 0 of its own area, yet the selected index is 2, because Alpha and Beta of the
    // area before it are counted first.
    EXPECT_EQ(2, g_nSelectedServer);
    Click(kServerStart);  // not yet: the start button waits for a repaint
    EXPECT_FALSE(m_pView->QuitRequested());
    m_pView->OnDraw();
    Press(kServerStart);
    EXPECT_EQ(STATE_PRESSED, Server()->StartState());
    Release(kServerStart);
    EXPECT_TRUE(m_pView->QuitRequested());
    // The index file holds the number as four bytes, lowest first, so 2 reads 02000000.
    EXPECT_EQ("args=NOCHECK\ncwd=" + m_install + "\nsi=02000000\n", HandOff());
}

TEST_F(LauncherScreenTest, AnAreaReleasedOutsideStaysHighlightedUntilAReleaseInsideIt) {
    OpenServerScreen();
    Press(AreaRow(0));
    Release(kBackground);
    // Unlike the buttons, which fall back to normal, an area keeps its highlight after a release
    // elsewhere. The later release inside it then shows the list, although that press began on the
    // background.
    EXPECT_EQ(STATE_PRESSED, Server()->AreaState(0));
    EXPECT_FALSE(Server()->ListShown());
    Press(kBackground);
    Release(AreaRow(0));
    EXPECT_TRUE(Server()->ListShown());
    EXPECT_EQ("North", Server()->ListBox()->Area()->m_strName);
    // A pressed server row released outside selects nothing.
    Press(ServerRow(1));
    Release(kBackground);
    EXPECT_EQ(-1, g_nSelectedServer);
    // An empty row of the list is pressed like the others and selects nothing.
    Click(ServerRow(5));
    EXPECT_EQ(-1, g_nSelectedServer);
}

TEST_F(LauncherScreenTest, ADoubleClickStartsTheGameOnlyWithAServerSelected) {
    ASSERT_TRUE(LauncherUi::WriteRecordingClient(m_install));
    OpenServerScreen();
    // With no server selected, a double-click neither quits nor writes the index file.
    DoubleClick(kBackground);
    EXPECT_FALSE(m_pView->QuitRequested());
    EXPECT_FALSE(Exists(m_install + "/si.tmp"));
    Click(AreaRow(0));
    // The first click of the pair selects server 1 and the double-click starts the game at once,
    // with no repaint and no use of the start button.
    DoubleClick(ServerRow(1));
    EXPECT_TRUE(m_pView->QuitRequested());
    EXPECT_EQ("args=NOCHECK\ncwd=" + m_install + "\nsi=01000000\n", HandOff());
    // Nothing more happens once the launcher has handed over.
    ASSERT_TRUE(WaitFor([&] { return !LauncherUi::ProgramRunsIn(m_install, "VorlaneDararo"); }, 10000));
    ASSERT_TRUE(Platform::DeleteFile(m_install + "/handoff.txt"));
    DoubleClick(ServerRow(0));
    EXPECT_TRUE(WaitFor([&] { return !LauncherUi::ProgramRunsIn(m_install, "VorlaneDararo"); }, 10000));
    EXPECT_FALSE(Exists(m_install + "/handoff.txt"));
}

TEST_F(LauncherScreenTest, ServersPastTheClientsTableAreDisabled) {
    // Areas A, B and C get the indices 0 to 9, 10 to 19 and 20 to 21, which puts the border of the
    // table between B and C.
    std::string list = "PAGE { AREA A {";
    for (int i = 0; i < 10; ++i) list += " SERVER a" + std::to_string(i);
    list += " } AREA B {";
    for (int i = 0; i < 10; ++i) list += " SERVER b" + std::to_string(i);
    list += " } AREA C { SERVER c0 SERVER c1 } }";
    ASSERT_TRUE(WriteFile(m_install + "/Launcher/server.txt", list));
    OpenServerScreen();
    Click(AreaRow(1));
    Click(ServerRow(9));
    // Row 9 of area B is 10 + 9 = 19, the last index that can still be chosen; both rows of area
    // C, 20 and 21, are disabled.
    EXPECT_EQ(19, g_nSelectedServer);
    Click(AreaRow(2));
    EXPECT_EQ(STATE_DISABLED, Server()->ListBox()->RowState(0));
    EXPECT_EQ(STATE_DISABLED, Server()->ListBox()->RowState(1));
    int drags = m_pView->DragRequests();
    Click(ServerRow(0));
    // The disabled row does not take the press, so it becomes a window drag, and the earlier
    // choice of 19 does not remain either.
    EXPECT_EQ(drags + 1, m_pView->DragRequests());
    EXPECT_EQ(-1, g_nSelectedServer);
}

TEST_F(LauncherScreenTest, WithoutAServerFileTheScreenHasNoPagesOrAreas) {
    ASSERT_TRUE(Platform::DeleteFile(m_install + "/Launcher/server.txt"));
    // The message is written while the window opens, so capturing has to start before that.
    testing::internal::CaptureStderr();
    OpenUpdated();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("[ERROR] DOES NOT EXIST SERVERFILE")) << err;
    Click(kPatchStart);
    ASSERT_TRUE(Screens()->OnServerScreen());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(STATE_DISABLED, Server()->TabState(i));
    EXPECT_EQ(0, Server()->AreaCount());
    // Drawing must still succeed with no page, tab or area to show.
    EXPECT_TRUE(Screens()->Draw());
}

TEST_F(LauncherScreenTest, AServerIndexFileThatCannotBeWrittenStartsNoClient) {
    ASSERT_TRUE(LauncherUi::WriteRecordingClient(m_install));
    // A folder with the index file's name makes opening that file for writing fail.
    std::filesystem::create_directory(m_install + "/si.tmp");
    OpenServerScreen();
    Click(AreaRow(0));
    Click(ServerRow(0));
    m_pView->OnDraw();
    testing::internal::CaptureStderr();
    Click(kServerStart);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("[Vorlane Dararo] Server Index Error")) << err;
    // The launcher quits even though the index could not be written and no client was started.
    EXPECT_TRUE(m_pView->QuitRequested());
    EXPECT_TRUE(WaitFor([&] { return !LauncherUi::ProgramRunsIn(m_install, "VorlaneDararo"); }, 10000));
    EXPECT_FALSE(Exists(m_install + "/handoff.txt"));
}

TEST_F(LauncherScreenTest, TheComposedFramesShowTheSkins) {
    using LauncherUi::Skin;
    OpenUpdated();
    m_pView->OnDraw();
    struct Spot {
        const char* skin;
        int left, top, x, y;  // the skin's place and a point inside it
    };
    // Compares a skin's own pixel with the frame at the skin's place plus the same offset. Cancel
    // at 455,540 with the point 70,10, for example, is read at 525,550.
    auto check = [&](const std::vector<Spot>& spots) {
        for (const Spot& s : spots) {
            LauncherUi::CImage image = Skin(s.skin);
            // Also catches a skin that failed to load with no width, before At is asked for a
            // pixel outside the image.
            ASSERT_GT(image.width, s.x) << s.skin;
            EXPECT_EQ(image.At(s.x, s.y), Pixel(s.left + s.x, s.top + s.y)) << s.skin << " " << s.x << "," << s.y;
        }
    };
    check({{"mainback.skn", 0, 0, 20, 300}, {"mainback.skn", 0, 0, 400, 20}, {"mainback.skn", 0, 0, 790, 590},
           {"apback.skn", 148, 81, 3, 3}, {"apback.skn", 148, 81, 250, 314}, {"patch.skn", 148, 412, 5, 100},
           {"start0.skn", 269, 540, 3, 3}, {"setup0.skn", 362, 540, 37, 6}, {"cancel0.skn", 455, 540, 70, 10}});
    // The notice page lies in the browser's rectangle, its text on it.
    EXPECT_EQ(0xFFFFFFFFu, Pixel(167 + 2, 101 + 280));
    ASSERT_NE(nullptr, m_pView->Browser());
    EXPECT_EQ((std::vector<std::string>{"Notice", "Servers open at noon."}), m_pView->Browser()->Lines());
    bool ink = false;
    // The exact shape of the letters depends on the font, so one pixel that is not white within
    // the heading's area is enough.
    for (int x = 175; x < 260 && !ink; ++x)
        for (int y = 105; y < 125 && !ink; ++y) ink = Pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_TRUE(ink);
    // Status line 1 is drawn over the patch panel.
    LauncherUi::CImage patch = Skin("patch.skn");
    bool text = false;
    // The panel has a pattern of its own, so each pixel is compared with the skin beneath it:
    // frame 217,425 is 69,13 in the skin placed at 148,412.
    for (int x = 217; x < 320 && !text; ++x)
        for (int y = 425; y < 440 && !text; ++y) text = Pixel(x, y) != patch.At(x - 148, y - 412);
    EXPECT_TRUE(text);

    Click(kPatchStart);
    m_pView->OnDraw();
    // Start shows start2.skn, its disabled look, as no server is selected yet. The third tab
    // checked is tab 3, at 255 + 3 * 70 = 465.
    check({{"mainback.skn", 0, 0, 20, 300}, {"serverlist.skn", 251, 107, 3, 3}, {"serverlist2.skn", 533, 175, 100, 300},
           {"tap-sc-2.skn", 255, 454, 2, 2}, {"tap-sc-3.skn", 325, 454, 2, 2}, {"tap-sc-3.skn", 465, 454, 50, 18},
           {"but_l_1.skn", 324, 124, 2, 2}, {"but_l_1.skn", 324, 154, 120, 20}, {"start2.skn", 300, 497, 3, 3},
           {"cancel0.skn", 400, 497, 3, 3}});
    Click(AreaRow(0));
    Click(ServerRow(1));
    m_pView->OnDraw();
    // The chosen area and server rows change their skin, the row above the server keeps the plain
    // one, and Start now has its normal look.
    check({{"but_server_sel.skn", 324, 124, 2, 2}, {"but_l_1.skn", 544, 192, 2, 2}, {"but_server_sel.skn", 544, 222, 2, 2},
           {"start0.skn", 300, 497, 3, 3}});
}

TEST_F(LauncherScreenTest, AMissingSkinLeavesOnlyItsElementUndrawn) {
    ASSERT_TRUE(Platform::DeleteFile(m_install + "/Launcher/start2.skn"));
    // A failed update keeps Start disabled, so the deleted start2.skn is the very skin this screen
    // needs.
    m_server.SetRules(R"({"patch1.txt": {"status": 404}})");
    Open();
    m_pView->OnDraw();
    LauncherUi::CImage back = LauncherUi::Skin("mainback.skn");
    LauncherUi::CImage cancel = LauncherUi::Skin("cancel0.skn");
    // The point is 3,3 inside the start button at 269,540; with its skin gone the main background
    // shows through.
    EXPECT_EQ(back.At(272, 543), Pixel(272, 543));
    EXPECT_EQ(cancel.At(3, 3), Pixel(455 + 3, 540 + 3));
}

TEST_F(LauncherScreenTest, ANoticePageThatCannotBeFetchedSaysSo) {
    m_server.SetRules(R"({"notice.html": {"status": 500}})");
    Open();
    ASSERT_TRUE(WaitFor([&] { return !m_pView->Browser()->GetBusy(); }, 10000));
    m_pView->OnDraw();
    EXPECT_TRUE(m_pView->Browser()->Failed());
    EXPECT_EQ(std::vector<std::string>{LauncherText::kNoticeFailed}, m_pView->Browser()->Lines());
    // The address stays that of the page asked for, even though its content is the failure text.
    EXPECT_EQ(m_server.BaseUrl() + "notice.html", m_pView->Browser()->Url());
}

TEST_F(LauncherScreenTest, TheWheelScrollsALongNoticeWhileThePointerIsOnIt) {
    std::string page = "<meta charset=utf-8>";
    for (int i = 0; i < 40; ++i) page += "<p>Line " + std::to_string(i) + "</p>";
    ASSERT_TRUE(WriteFile(m_served + "/notice.html", page));
    Open();
    ASSERT_TRUE(WaitFor([&] { return !m_pView->Browser()->GetBusy(); }, 10000));
    m_pView->OnDraw();
    ASSERT_EQ(40u, m_pView->Browser()->Lines().size());
    auto wheel = [&](int notches, POINT at) {
        // The wheel distance is a signed 16-bit number in the high word, 120 per notch. Going
        // through the 16-bit types keeps the sign from spreading: -1 notch is -120, or 0xFF88,
        // which gives 0xFF880000.
        WPARAM w = static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(notches * 120))) << 16;
        m_pView->WindowProc(m_hWnd, WM_MOUSEWHEEL, w, MAKELPARAM(at.x, at.y));
    };
    wheel(-1, POINT{300, 200});
    EXPECT_EQ(3, m_pView->Browser()->ScrolledLines());
    EXPECT_GT(m_pView->Browser()->ScrolledPixels(), 0);  // the laid-out page moves with it
    // One notch scrolled three lines; with the pointer off the page the same notch changes
    // nothing.
    wheel(-1, kBackground);
    EXPECT_EQ(3, m_pView->Browser()->ScrolledLines());
    for (int i = 0; i < 20; ++i) wheel(-1, POINT{300, 200});
    // Twenty more notches would reach 3 + 60 = 63, but scrolling stops at 39, the index of the
    // last of the 40 lines. Going back by 60 stops at 0 in the same way.
    EXPECT_EQ(39, m_pView->Browser()->ScrolledLines());
    for (int i = 0; i < 20; ++i) wheel(1, POINT{300, 200});
    EXPECT_EQ(0, m_pView->Browser()->ScrolledLines());
    m_pView->OnDraw();
}


// Links of the notice page: one on the update server's host loads in the browser, one to another host
// goes to the system's browser (a recording double of it), a "javascript:" one does nothing.
TEST_F(LauncherScreenTest, ALinkOfTheNoticeLoadsItsPageOrGoesToTheSystemsBrowser) {
    ASSERT_TRUE(WriteFile(m_served + "/notice.html",
                          "<meta charset=utf-8><p><a id=\"next\" href=\"second.html\">next</a></p>"
                          "<p><a id=\"away\" href=\"http://elsewhere.invalid/page\">away</a></p>"
                          "<p><a id=\"script\" href=\"javascript:alert(1)\">script</a></p>"));
    ASSERT_TRUE(WriteFile(m_served + "/second.html", "<meta charset=utf-8><h1 id=\"second\">Second</h1>"));
    const std::string opened = m_tmp / "opened.txt";
    const std::string opener = m_tmp / "opener.sh";
    // The script writes to a temporary name and then renames it, so the test cannot find the file
    // before its text is complete.
    ASSERT_TRUE(LauncherUi::WriteExecutable(opener, "#!/bin/sh\necho \"$*\" > " + opened + ".tmp && mv " + opened +
                                                        ".tmp " + opened + "\n"));
    // Set before the clicks, as the link to the other host must go to the script and not to a real
    // browser.
    setenv("VD_URL_OPENER", opener.c_str(), 1);
    Open();
    CWebBrowser* browser = m_pView->Browser();
    ASSERT_TRUE(WaitFor([&] { return !browser->GetBusy(); }, 10000));
    m_pView->OnDraw();
    ASSERT_TRUE(browser->Page().Loaded());
    // BoxOf answers in the page's own coordinates, so the browser's corner is added, and 2 more
    // pixels to land inside the box. EXPECT is used because an ASSERT cannot return from a
    // function that yields a value.
    auto linkPoint = [&](const char* selector) {
        RECT box{};
        EXPECT_TRUE(browser->Page().BoxOf(selector, &box)) << selector;
        return POINT{browser->Rect().left + box.left + 2, browser->Rect().top + box.top + 2};
    };
    const std::string first = m_server.BaseUrl() + "notice.html";
    Click(linkPoint("#script"));
    EXPECT_EQ(first, browser->Url());
    Click(linkPoint("#away"));
    EXPECT_TRUE(WaitFor([&] { return Exists(opened); }, 5000));
    EXPECT_EQ("http://elsewhere.invalid/page\n", ReadFile(opened));
    EXPECT_EQ(first, browser->Url());
    Click(linkPoint("#next"));
    unsetenv("VD_URL_OPENER");
    // The address changes with the click itself, while the page still has to be fetched, hence the
    // wait and the repaint before its box is looked up.
    EXPECT_EQ(m_server.BaseUrl() + "second.html", browser->Url());
    ASSERT_TRUE(WaitFor([&] { return !browser->GetBusy(); }, 10000));
    m_pView->OnDraw();
    RECT second{};
    EXPECT_TRUE(browser->Page().BoxOf("#second", &second));
    EXPECT_FALSE(browser->Failed());
}

// The window's pointer moves reach the notice page: a hand over its link, the arrow elsewhere, and the
// arrow again once the server-select screen has replaced the page.
TEST_F(LauncherScreenTest, ThePointerIsAHandOverTheNoticesLinks) {
    ASSERT_TRUE(WriteFile(m_served + "/notice.html", "<meta charset=utf-8><p><a id=\"next\" href=\"x.html\">next</a></p>"));
    // The update must have succeeded because the test later leaves this screen with the start
    // button.
    OpenUpdated();
    CWebBrowser* browser = m_pView->Browser();
    ASSERT_TRUE(WaitFor([&] { return !browser->GetBusy(); }, 10000));
    m_pView->OnDraw();
    RECT box{};
    ASSERT_TRUE(browser->Page().BoxOf("#next", &box));
    // Kept as a plain point, so it can still be used after the click on Start, when the browser
    // pointer no longer can.
    const POINT link{browser->Rect().left + box.left + 2, browser->Rect().top + box.top + 2};
    Send(WM_MOUSEMOVE, link);
    EXPECT_EQ(Platform::CursorShape::Hand, Platform::CursorShapeAsked());
    Send(WM_MOUSEMOVE, kBackground);
    EXPECT_EQ(Platform::CursorShape::Arrow, Platform::CursorShapeAsked());
    Send(WM_MOUSEMOVE, link);
    EXPECT_EQ(Platform::CursorShape::Hand, Platform::CursorShapeAsked());
    Click(kPatchStart);
    ASSERT_TRUE(Screens()->OnServerScreen());
    // The arrow is back without any pointer move: leaving the page resets the hand by itself.
    EXPECT_EQ(Platform::CursorShape::Arrow, Platform::CursorShapeAsked());
    Send(WM_MOUSEMOVE, link);
    EXPECT_EQ(Platform::CursorShape::Arrow, Platform::CursorShapeAsked());
}

// Pictures come from the update server relative to the page's address and are drawn at their sizes; one
// whose header claims 100000 x 100000 pixels, and one that is missing, leave their boxes empty.
TEST_F(LauncherScreenTest, TheNoticesPicturesAreFetchedAndDrawnAtTheirSizes) {
    ASSERT_TRUE(WriteFile(m_served + "/red.bmp", LauncherUi::OneColourBmp(13, 7, 0xFF0000)));
    // The data is really 2 x 2 pixels of green; only the header makes the large claim.
    ASSERT_TRUE(WriteFile(m_served + "/huge.bmp", LauncherUi::OneColourBmp(2, 2, 0x00FF00, 100000, 100000)));
    ASSERT_TRUE(WriteFile(m_served + "/notice.html",
                          "<meta charset=utf-8><body style=\"margin:0\"><p style=\"margin:0\">"
                          "<img id=\"red\" src=\"./red.bmp\"></p>"
                          "<p><img id=\"huge\" src=\"huge.bmp\" width=\"10\" height=\"10\"></p>"
                          "<p><img id=\"none\" src=\"missing.png\" width=\"10\" height=\"10\"></p></body>"));
    Open();
    CWebBrowser* browser = m_pView->Browser();
    ASSERT_TRUE(WaitFor([&] { return !browser->GetBusy(); }, 10000));
    m_pView->OnDraw();
    ASSERT_TRUE(browser->Page().Loaded());
    // Page boxes are relative to this rectangle, so each point below is the browser's corner plus
    // the box's corner plus an offset inside the picture.
    const RECT& r = browser->Rect();
    RECT red{}, huge{}, none{};
    ASSERT_TRUE(browser->Page().BoxOf("#red", &red));
    ASSERT_TRUE(browser->Page().BoxOf("#huge", &huge));
    ASSERT_TRUE(browser->Page().BoxOf("#none", &none));
    EXPECT_EQ(13, red.right - red.left);
    EXPECT_EQ(7, red.bottom - red.top);
    // The first and last pixels and the middle of the 13 x 7 picture; the last is 12,6 since
    // counting starts at 0.
    for (POINT p : {POINT{0, 0}, POINT{12, 6}, POINT{6, 3}})
        EXPECT_EQ(0xFFFF0000u, Pixel(r.left + red.left + p.x, r.top + red.top + p.y)) << p.x << "," << p.y;
    // Column 13 is the first one past the picture, so white there shows it was not drawn wider
    // than its size.
    EXPECT_EQ(0xFFFFFFFFu, Pixel(r.left + red.left + 13, r.top + red.top + 1));
    // Both pictures were given a 10 x 10 box in the page, so there is a place to look at; white
    // means that nothing, not even the green, was drawn in it.
    EXPECT_EQ(0xFFFFFFFFu, Pixel(r.left + huge.left + 1, r.top + huge.top + 1));
    EXPECT_EQ(0xFFFFFFFFu, Pixel(r.left + none.left + 1, r.top + none.top + 1));
}

}  // namespace
