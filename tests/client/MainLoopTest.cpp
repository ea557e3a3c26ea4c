// The main loop with scenes of the test's own, the window procedure and the display-mode switch.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

#include "Common/GlobalMemory.h"
#include "Common/Random.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "frame/MainWindow.h"
#include "Platform/Display.h"
#include "Platform/Window.h"
#include "frame/SceneFactory.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/Recorders.h"

namespace {

// What the scenes and the loop's hooks did, in order.
std::vector<std::string> s_events;
// Clock readings that FakeTicks still has to hand out, oldest first. A test that leaves the queue
// empty gets a clock that stands at 0, so its scenes see an elapsed time of 0 in each frame.
std::deque<DWORD> s_ticks;
// The time FakeTime reports. The loop seeds the random generator from it when it switches scenes,
// so a test that sets it can predict the numbers drawn after a switch.
time_t s_now = 0;

// A scene whose frames follow a plan: each step gives Update's result and the next-scene name it writes.
struct Step {
    // The value Update returns: 0 ends the loop, and 1 lets it go on or switch to the scene named
    // in next.
    int result;
    const char* next;
};

// A scene that writes its Init, Update and destruction to s_events, so a test can compare the
// loop's whole behaviour with one list. The tests create it with new and hand it to RunMainLoop
// without deleting it; the ".delete" event shows that the loop took ownership.
class PlannedScene : public CSceneBase {
public:
    PlannedScene(std::string name, std::vector<Step> plan) : m_name(std::move(name)), m_plan(std::move(plan)) {}
    ~PlannedScene() override { s_events.push_back(m_name + ".delete"); }
    int Init() override {
        // Draws one number so that the event reveals which seed was in force when Init ran.
        s_events.push_back(m_name + ".init rand " + std::to_string(Common::rand()));
        return 1;
    }
    int Update(DWORD elapsed, std::string* next) override {
        // The suffix " pending" appears when the name string handed in is not empty, so a loop
        // that passed on an old scene name would change the event and fail the comparison.
        s_events.push_back(m_name + ".update " + std::to_string(elapsed) + (next->empty() ? "" : " pending"));
        // Frames past the end of the plan return 0, so a loop that runs longer than the test
        // expects still ends and shows its extra updates in the list.
        const Step step = m_frame < m_plan.size() ? m_plan[m_frame] : Step{0, ""};
        ++m_frame;
        *next = step.next;
        // Runs after the frame counter has gone up, so the callback gets 1 in the first frame. It
        // runs inside Update, which means a message it posts is waiting when the loop makes its
        // next pass.
        if (m_onUpdate) m_onUpdate(m_frame);
        return step.result;
    }
    std::function<void(size_t)> m_onUpdate;

private:
    std::string m_name;
    std::vector<Step> m_plan;
    size_t m_frame = 0;
};

// Returns the front reading and drops it, except for the last one, which stays and is repeated.
// With {1000, 1050} the calls give 1000, 1050, 1050 and so on, so later frames have an elapsed
// time of 0.
DWORD FakeTicks() {
    if (s_ticks.empty()) return 0;
    const DWORD now = s_ticks.front();
    if (s_ticks.size() > 1) s_ticks.pop_front();
    return now;
}
time_t FakeTime() { return s_now; }

// "B" runs two frames and ends; any other name has no scene.
CSceneBase* CreateTestScene(const std::string& name) {
    // Recorded before the lookup, so a request for a name without a scene leaves its event too.
    s_events.push_back("create " + name);
    if (name == "B") return new PlannedScene("B", {{1, ""}, {0, ""}});
    return nullptr;
}

// Replaces the loop's clock, time and scene factory, so the results do not depend on real time or
// on the program's own scenes.
MainLoopHooks TestHooks() { return MainLoopHooks{FakeTicks, FakeTime, CreateTestScene}; }

// Empties the message queue. It outlives a single test, and a close or quit left in it would end
// the next test's loop early.
void DrainMessages() {
    MSG msg;
    while (Platform::PeekMessage(&msg)) {
    }
}

// Gives each test empty events, a zero clock, an empty message queue and its own work folder for
// the error log, and checks afterwards that no memory block was left behind.
class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_events.clear();
        s_ticks.clear();
        s_now = 0;
        // The count is a baseline rather than an expected zero, because blocks may already be live
        // before the test begins.
        m_blocks = GlobalMemory.GetLiveBlocks();
        DrainMessages();
    }
    void TearDown() override {
        EXPECT_EQ(GlobalMemory.GetLiveBlocks(), m_blocks);
        DestroyMainWindow();
        DrainMessages();
    }
    std::string Log() { return support::NormaliseLog(m_folder.ErrLog()); }

    support::WorkFolder m_folder{"vd-client"};
    size_t m_blocks = 0;
};

// Tells whether a quit message was queued, and takes everything out of the queue while looking.
// PeekMessage stands in the loop condition, so reading goes on after a quit is found; a second
// call gives false unless a new quit was posted.
bool QuitWaiting() {
    MSG msg;
    bool quit = false;
    while (Platform::PeekMessage(&msg)) quit = quit || msg.message == WM_QUIT;
    return quit;
}

}  // namespace

TEST(SceneRecords, NamesMatchExactly) {
    CSceneBase* intro = CreateScene("Intro");
    EXPECT_NE(intro, nullptr);
    delete intro;
    for (const char* name : {"intro", "Intro ", "INTRO", "", "World", "Select"})
        EXPECT_EQ(CreateScene(name), nullptr) << name;
}

// The eight readings give one start and seven frames. 6050 - 1050 = 5000 is cut to 200, while 6249
// - 6050 = 199 passes unchanged. The jump to 0xFFFFFFF0 is cut as well, and the wrap gives 0x10 -
// 0xFFFFFFF0 = 0x20, which is 32 in unsigned arithmetic.
TEST_F(MainLoopTest, ElapsedTimeIsUnsignedAndCappedAt200) {
    // The first tick is the loop's start; a 5-second stall counts as 200, and the counter may wrap.
    s_ticks = {1000, 1000, 1050, 6050, 6249, 6449, 0xFFFFFFF0u, 0x10};
    auto* scene = new PlannedScene("A", {{1, ""}, {1, ""}, {1, ""}, {1, ""}, {1, ""}, {1, ""}, {0, ""}});
    EXPECT_EQ(RunMainLoop(scene, TestHooks()), 0u);
    EXPECT_EQ(s_events, (std::vector<std::string>{"A.update 0", "A.update 50", "A.update 200", "A.update 199",
                                                  "A.update 200", "A.update 200", "A.update 32", "A.delete"}));
}

TEST_F(MainLoopTest, UpdateReturningZeroEndsWithoutTheSwitch) {
    // The step both ends the loop and names a scene. The missing "create B" event shows that the
    // result 0 is looked at before the name.
    auto* scene = new PlannedScene("A", {{0, "B"}});
    RunMainLoop(scene, TestHooks());
    EXPECT_EQ(s_events, (std::vector<std::string>{"A.update 0", "A.delete"}));
}

TEST_F(MainLoopTest, ASwitchDeletesFirstThenReseedsMakesAndInitialises) {
    s_now = 424242;
    // Takes the number that this seed yields first, then seeds with 1 so that the generator stands
    // elsewhere. B's Init can then show the expected number because the loop seeded again from
    // FakeTime.
    Common::srand(static_cast<unsigned>(s_now));
    const int expected = Common::rand();
    Common::srand(1);
    auto* scene = new PlannedScene("A", {{1, ""}, {1, "B"}});
    RunMainLoop(scene, TestHooks());
    EXPECT_EQ(s_events, (std::vector<std::string>{"A.update 0", "A.update 0", "A.delete", "create B",
                                                  "B.init rand " + std::to_string(expected), "B.update 0",
                                                  "B.update 0", "B.delete"}));
}

TEST_F(MainLoopTest, ANullSceneAfterASwitchIsLoggedAndEndsTheLoop) {
    // The factory returns null for this name. The old scene is already gone by then, so the loop
    // has nothing to return to; it writes the assertion line and stops.
    RunMainLoop(new PlannedScene("A", {{1, "Nowhere"}}), TestHooks());
    EXPECT_EQ(s_events, (std::vector<std::string>{"A.update 0", "A.delete", "create Nowhere"}));
    EXPECT_EQ(Log(), "[GameClient\\Src\\base\\SceneBase/L][T] NULL != pScene\n");
}

TEST_F(MainLoopTest, ClosingTheWindowEndsTheLoopAtTheNextPass) {
    ASSERT_TRUE(CreateMainWindow(nullptr, SW_SHOWNORMAL, 800, 600, FALSE));
    DrainMessages();
    // The plan holds more steps than should run, so a loop that missed the close would show
    // further updates.
    auto* scene = new PlannedScene("A", {{1, ""}, {1, ""}, {1, ""}, {1, ""}});
    scene->m_onUpdate = [](size_t frame) {
        if (frame == 1) Platform::PostMessage(g_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(RunMainLoop(scene, TestHooks()), 0u);
    // The close is taken in the pass after the first frame and the quit in the next one.
    EXPECT_EQ(s_events, (std::vector<std::string>{"A.update 0", "A.delete"}));
    EXPECT_TRUE(Platform::IsWindow(g_hWnd));  // destroyed by shutdown, not by the close
}

TEST_F(MainLoopTest, TheExitCodeIsTheQuitMessagesParameter) {
    // The second step would show as another update if the loop ran a frame before it took the quit
    // from the queue.
    auto* scene = new PlannedScene("A", {{1, ""}, {1, ""}});
    scene->m_onUpdate = [](size_t frame) {
        if (frame == 1) Platform::PostQuitMessage(7);
    };
    EXPECT_EQ(RunMainLoop(scene, TestHooks()), 7u);
    EXPECT_EQ(s_events, (std::vector<std::string>{"A.update 0", "A.delete"}));
}

TEST_F(MainLoopTest, TheWindowIsCentredWithTheAskedClientArea) {
    ASSERT_TRUE(CreateMainWindow(nullptr, SW_HIDE, 800, 600, FALSE));
    RECT client{}, window{};
    ASSERT_TRUE(Platform::GetClientRect(g_hWnd, &client));
    ASSERT_TRUE(Platform::GetWindowRect(g_hWnd, &window));
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
    // The whole window, not its client area, is centred, with integer division. A window 816 wide
    // on a screen 1920 wide would start at (1920 - 816) / 2 = 552.
    EXPECT_EQ(window.left, (Platform::GetSystemMetrics(SM_CXSCREEN) - (window.right - window.left)) / 2);
    EXPECT_EQ(window.top, (Platform::GetSystemMetrics(SM_CYSCREEN) - (window.bottom - window.top)) / 2);
    EXPECT_EQ(Platform::GetWindowTitle(g_hWnd), "Vorlane Dararo");
    EXPECT_FALSE(Platform::IsFullScreenWindow(g_hWnd));
    DestroyMainWindow();
    EXPECT_EQ(g_hWnd, nullptr);
    // The class goes with the window, so a second start-up in one process can make it again.
    ASSERT_TRUE(CreateMainWindow(nullptr, SW_SHOWNORMAL, 640, 480, FALSE));
}

TEST_F(MainLoopTest, AFullScreenWindowSitsAtTheOrigin) {
    setenv("VD_DISPLAY_MODES", "1024x768x32,800x600x32", 1);
    // The mode is switched before the window is made, and the request is one of the two modes
    // listed above, so no fallback is involved.
    SetDisplayMode(1, 800, 600, 32);
    ASSERT_TRUE(CreateMainWindow(nullptr, SW_HIDE, 800, 600, TRUE));
    RECT window{};
    ASSERT_TRUE(Platform::GetWindowRect(g_hWnd, &window));
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_TRUE(Platform::IsFullScreenWindow(g_hWnd));
    // Leaves the full-screen mode again. The display mode and the environment variable belong to
    // the process, and TearDown resets neither.
    SetDisplayMode(0, 0, 0, 0);
    unsetenv("VD_DISPLAY_MODES");
}

TEST_F(MainLoopTest, TheWindowProcedureOffersEveryMessageToTheGuiFirst) {
    ASSERT_TRUE(CreateMainWindow(nullptr, SW_SHOWNORMAL, 800, 600, FALSE));
    DrainMessages();
    support::CallLog log;
    RecordingInput input(log, "input.");
    RecordingUInterface gui(log);
    // WndProc reaches both services through these global pointers. The recorders write to one
    // shared log, which is what lets the test check that the GUI comes before the input.
    g_pInput = &input;
    g_pGUI = &gui;

    // A negative delta arrives as its 16 bits; the bits above the high word are not part of it.
    const WPARAM down = static_cast<WPARAM>(static_cast<WORD>(-120)) << 16;
    // Puts 120 in the high word and extra bits from bit 40 upward. Taking just bits 16 to 31 gives
    // 120; the -120 above becomes 65536 - 120 = 65416, which is the unsigned value AddWheel is
    // expected to get.
    const WPARAM up = (static_cast<WPARAM>(120) << 16) | (static_cast<WPARAM>(0xAB) << 40);
    EXPECT_EQ(WndProc(g_hWnd, WM_MOUSEWHEEL, down | MK_LBUTTON, 0), 0);
    EXPECT_EQ(WndProc(g_hWnd, WM_MOUSEWHEEL, up, 0), 0);
    EXPECT_EQ(WndProc(g_hWnd, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(QuitWaiting());
    EXPECT_EQ(WndProc(g_hWnd, WM_ACTIVATEAPP, 1, 0), 0);

    // A consumed message goes no further.
    gui.Returns("HandleWindowMessage", 1);
    // With the GUI returning 1, the log gains the offer but no AddWheel line, and the close that
    // follows queues no quit.
    EXPECT_EQ(WndProc(g_hWnd, WM_MOUSEWHEEL, down, 0), 0);
    EXPECT_EQ(WndProc(g_hWnd, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(QuitWaiting());
    const auto offered = [](UINT message, WPARAM wParam) {
        return support::CallLine("HandleWindowMessage", g_hWnd, message, wParam, 0);
    };
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               offered(WM_MOUSEWHEEL, down | MK_LBUTTON), "input.AddWheel(65416)",
                               offered(WM_MOUSEWHEEL, up), "input.AddWheel(120)", offered(WM_CLOSE, 0),
                               offered(WM_ACTIVATEAPP, 1), offered(WM_MOUSEWHEEL, down), offered(WM_CLOSE, 0)}));
    // The recorders are locals, while the window lasts until TearDown destroys it. Clearing the
    // pointers keeps WndProc from calling objects that are gone.
    g_pInput = nullptr;
    g_pGUI = nullptr;
}

TEST_F(MainLoopTest, AltScreenSaverAndMonitorPowerCommandsAreSwallowed) {
    ASSERT_TRUE(CreateMainWindow(nullptr, SW_SHOWNORMAL, 800, 600, FALSE));
    DrainMessages();
    // For these commands a result of 0 is not enough, so the loop also checks that no menu opened
    // and no quit was queued.
    for (WPARAM command : {SC_KEYMENU, SC_SCREENSAVE, SC_MONITORPOWER}) {
        EXPECT_EQ(WndProc(g_hWnd, WM_SYSCOMMAND, command, 0), 0);
        EXPECT_FALSE(Platform::IsSystemMenuActive(g_hWnd));
        EXPECT_FALSE(QuitWaiting());
    }
    // Other commands take the default way: closing from the system menu ends the loop.
    WndProc(g_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(QuitWaiting());
    // The default handling would have opened the menu.
    Platform::DefWindowProc(g_hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
    // The counterpart to the loop above: it proves that IsSystemMenuActive can become true, so the
    // false results there mean something.
    EXPECT_TRUE(Platform::IsSystemMenuActive(g_hWnd));
}

TEST_F(MainLoopTest, DisplayModesFallBackTo800x600AtTheSameDepth) {
    setenv("VD_DISPLAY_MODES", "1024x768x32,1024x768x16,800x600x16,800x600x32", 1);
    // Reads back the mode in force as text. SetDisplayMode returns 1 in every case here, even when
    // both attempts are refused, so its result alone would not tell them apart.
    const auto applied = [] {
        const Platform::DisplayMode m = Platform::GetAppliedDisplayMode();
        return std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bitsPerPixel);
    };
    EXPECT_EQ(SetDisplayMode(1, 0, 0, 32), 1);
    EXPECT_EQ(applied(), "1024x768x32");
    EXPECT_EQ(SetDisplayMode(1, 1024, 768, 16), 1);
    EXPECT_EQ(applied(), "1024x768x16");
    // 1280x1024 is not in the list. The fallback keeps the asked depth, so it takes 800x600x16
    // although 800x600x32 is listed as well.
    EXPECT_EQ(SetDisplayMode(1, 1280, 1024, 16), 1);
    EXPECT_EQ(applied(), "800x600x16");
    EXPECT_EQ(SetDisplayMode(1, 1280, 1024, 8), 1);  // refused twice: the mode stays
    EXPECT_EQ(applied(), "800x600x16");
    EXPECT_EQ(SetDisplayMode(0, 0, 0, 0), 1);
    EXPECT_EQ(applied(), "0x0x0");
    // Four lines for five calls: each request is logged with the size asked for, not the one
    // applied, and leaving full-screen mode logs nothing.
    EXPECT_EQ(Log(),
              "[T] 0 x 0 x 32\n[T] 1024 x 768 x 16\n[T] 1280 x 1024 x 16\n[T] 1280 x 1024 x 8\n");
    unsetenv("VD_DISPLAY_MODES");
}
