/*
 * Exercises a Win32-style window and message layer that runs on SDL, in headless mode. A test
 * pushes SDL events or posts messages, takes them out with PeekMessage, and checks either the
 * messages themselves or what RecordingProc stored in g_seen once the window procedure ran. The
 * fixture starts video, registers two classes and opens one window for each test, then empties the
 * queue and g_seen so that counts start from zero. Drain reads without dispatching, so tests that
 * need the window procedure dispatch in their own loop or call it through SendMessage.
 */
#include <gtest/gtest.h>
#include <SDL.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/Internal.h"
#include "Platform/System.h"
#include "Platform/Window.h"

using namespace Platform;

namespace {

// Filled when a window procedure runs, not when a message is queued, so a test that only drains
// the queue leaves posted messages out of it. It has no lock, and tests read it from the main
// thread.
std::vector<MSG> g_seen;

// Records before calling the default handling, so a message that DefWindowProc sends from inside
// this call lands behind the one that caused it. The close tests depend on that order.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    g_seen.push_back(MSG{hwnd, msg, wParam, lParam, 0});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Takes SC_KEYMENU itself, as the client's window procedure does.
LRESULT KeepMenuClosedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SYSCOMMAND && wParam == SC_KEYMENU) return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitVideo());
        // The tests push made-up input, so real input from a desktop would disturb the exact
        // message counts; the test stops here if video is not headless.
        ASSERT_TRUE(IsHeadless());
        RegisterClass(WindowClass{"Test Class", RecordingProc, 0});
        RegisterClass(WindowClass{"Closed Menu Class", KeepMenuClosedProc, 0});
        hwnd = CreateWindow("Test Class", "Test", WS_CAPTION | WS_SYSMENU, 10, 20, 320, 240);
        ASSERT_NE(hwnd, nullptr);
        // Opening the window may queue messages and run the procedure, so both records are
        // emptied, the queue first.
        Drain();
        g_seen.clear();
    }
    void TearDown() override {
        ShutdownVideo();
        UnregisterClass("Test Class");
        UnregisterClass("Closed Menu Class");
    }
    // Everything waiting, without dispatching.
    std::vector<MSG> Drain() {
        // SDL events turn into messages while PeekMessage runs, so draining also updates the state
        // that GetInputState and GetComposition report.
        std::vector<MSG> all;
        MSG m;
        while (PeekMessage(&m)) all.push_back(m);
        return all;
    }
    // Leaves windowID at 0, so the event names no window. The Alt test expects such keys at the
    // first window, and at the second one once that has been created.
    static SDL_Event Key(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = code;
        return e;
    }
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error. A failed ASSERT here leaves only this helper; the test itself goes on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    HWND hwnd = nullptr;
};

TEST_F(WindowTest, PostedMessagesComeOutInOrderAndQuitEndsIt) {
    EXPECT_TRUE(PostMessage(hwnd, WM_USER + 1, 11, 12));
    EXPECT_TRUE(PostMessage(hwnd, WM_USER + 2, 21, 22));
    PostQuitMessage(3);
    MSG m;
    std::vector<UINT> order;
    while (PeekMessage(&m)) {
        if (m.message == WM_QUIT) {
            // The quit message belongs to no window and carries the exit code 3 in wParam.
            EXPECT_EQ(m.hwnd, nullptr);
            EXPECT_EQ(m.wParam, 3u);
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
        order.push_back(m.message);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    // Only the two dispatched messages reached the procedure, as the loop breaks off before
    // dispatching WM_QUIT.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].wParam, 21u);
    EXPECT_EQ(g_seen[1].lParam, 22);
    // WM_QUIT is handed out once; after it the queue is empty again.
    EXPECT_FALSE(PeekMessage(&m));
    // A handle that belongs to no window is refused at posting time.
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x7777), WM_USER, 0, 0));
}

TEST_F(WindowTest, TranslateMakesCharactersOfEnterTabBackspaceAndEsc) {
    struct Case {
        WPARAM vk;
        int ch;  // -1: no character
    } cases[] = {{VK_RETURN, '\r'}, {VK_TAB, '\t'}, {VK_BACK, '\b'}, {VK_ESCAPE, 0x1B}, {'A', -1}, {VK_F1, -1}};
    for (const Case& c : cases) {
        // Each case uses the same lParam, so the character can only follow from the virtual key.
        // The WM_USER posted behind the key shows where the character goes: for VK_RETURN the
        // order is key, WM_CHAR with '\r', WM_USER, while for 'A' the WM_USER follows directly.
        PostMessage(hwnd, WM_KEYDOWN, c.vk, 0x1C0001);
        PostMessage(hwnd, WM_USER, 0, 0);
        MSG m;
        ASSERT_TRUE(PeekMessage(&m));
        // The return value tells whether a character was made, so it is false for 'A' and VK_F1.
        // Letters arrive as text input instead, which has its own test below.
        EXPECT_EQ(TranslateMessage(&m), c.ch >= 0);
        ASSERT_TRUE(PeekMessage(&m));
        if (c.ch >= 0) {
            EXPECT_EQ(m.message, WM_CHAR);  // right behind its key, ahead of what was queued
            EXPECT_EQ(m.wParam, static_cast<WPARAM>(c.ch));
            ASSERT_TRUE(PeekMessage(&m));
        }
        EXPECT_EQ(m.message, WM_USER);
    }
}

TEST_F(WindowTest, KeysCarryVirtualKeysAndSetOneScanCodes) {
    // Some scan codes occur twice and differ only in the extended flag: keypad 8 and the up arrow
    // are both 0x48, and left and right Ctrl are both 29, written 0x1D for the right one.
    struct Case {
        SDL_Scancode code;
        WPARAM vk;
        int scan;
        bool extended;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 1, false}, {SDL_SCANCODE_1, '1', 2, false},
        {SDL_SCANCODE_0, '0', 11, false},          {SDL_SCANCODE_TAB, VK_TAB, 15, false},
        {SDL_SCANCODE_Q, 'Q', 16, false},          {SDL_SCANCODE_P, 'P', 25, false},
        {SDL_SCANCODE_RETURN, VK_RETURN, 28, false}, {SDL_SCANCODE_LCTRL, VK_CONTROL, 29, false},
        {SDL_SCANCODE_A, 'A', 30, false},          {SDL_SCANCODE_L, 'L', 38, false},
        {SDL_SCANCODE_GRAVE, VK_OEM_3, 41, false}, {SDL_SCANCODE_LSHIFT, VK_SHIFT, 42, false},
        {SDL_SCANCODE_Z, 'Z', 44, false},          {SDL_SCANCODE_M, 'M', 50, false},
        {SDL_SCANCODE_SPACE, VK_SPACE, 57, false}, {SDL_SCANCODE_F1, VK_F1, 59, false},
        {SDL_SCANCODE_F10, VK_F1 + 9, 68, false},  {SDL_SCANCODE_F12, VK_F12, 0x58, false},
        {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48, false}, {SDL_SCANCODE_UP, VK_UP, 0x48, true},
        {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},  {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
        {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    };
    for (const Case& c : cases) {
        Push(Key(c.code, true));
        Push(Key(c.code, false));
        MSG down, up, none;
        ASSERT_TRUE(PeekMessage(&down));
        // The state is read between the two PeekMessage calls because it follows the messages
        // taken out, not the events pushed. Both events are already waiting here, yet the key must
        // still count as held.
        InputState held;
        GetInputState(&held);
        ASSERT_TRUE(PeekMessage(&up));
        InputState released;
        GetInputState(&released);
        EXPECT_FALSE(PeekMessage(&none));
        EXPECT_EQ(down.message, WM_KEYDOWN);
        EXPECT_EQ(down.hwnd, hwnd);
        EXPECT_EQ(down.wParam, c.vk) << c.scan;
        EXPECT_EQ(KeyScanCode(down.lParam), c.scan);
        EXPECT_EQ(KeyExtended(down.lParam), c.extended);
        EXPECT_EQ(up.message, WM_KEYUP);
        EXPECT_EQ(KeyScanCode(up.lParam), c.scan);
        // Bit 31 of lParam marks a release. The cast to an unsigned type keeps the sign of lParam
        // out of the test.
        EXPECT_NE(static_cast<uintptr_t>(up.lParam) & (1u << 31), 0u);
        // Extended keys sit in the upper half of the table: the up arrow is 0x48 | 0x80 = 0xC8,
        // while keypad 8 stays at 0x48, so holding one does not show as the other.
        int index = c.scan | (c.extended ? 0x80 : 0);
        EXPECT_TRUE(held.keys[index]) << c.scan;
        EXPECT_FALSE(released.keys[index]);
    }
}

TEST_F(WindowTest, LoneAltOpensTheSystemMenuOnlyThroughTheDefaultProcedure) {
    // Presses and releases Alt alone, dispatches what comes out and returns the message numbers.
    // Dispatching matters, since the menu state depends on what the window's procedure does with
    // WM_SYSCOMMAND.
    auto pressAlt = [&](HWND target) {
        Push(Key(SDL_SCANCODE_LALT, true));
        Push(Key(SDL_SCANCODE_LALT, false));
        std::vector<UINT> messages;
        MSG m;
        while (PeekMessage(&m)) {
            EXPECT_EQ(m.hwnd, target);
            messages.push_back(m.message);
            DispatchMessage(&m);
        }
        return messages;
    };
    EXPECT_EQ(pressAlt(hwnd), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCOMMAND}));
    EXPECT_EQ(g_seen.back().wParam, SC_KEYMENU);
    EXPECT_TRUE(IsSystemMenuActive(hwnd));

    HWND keeper = CreateWindow("Closed Menu Class", "Keeper", WS_CAPTION, 0, 0, 100, 100);
    ASSERT_NE(keeper, nullptr);
    Drain();
    // The same three messages arrive as for the first window; the menu stays closed because
    // KeepMenuClosedProc returns 0 for SC_KEYMENU and so keeps it from DefWindowProc.
    EXPECT_EQ(pressAlt(keeper), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCOMMAND}));
    EXPECT_FALSE(IsSystemMenuActive(keeper));

    // Alt with another key is a chord: keys come as system keys and no menu is asked for.
    Push(Key(SDL_SCANCODE_LALT, true));
    // X goes down and up while Alt is held, which gives two system key presses and two releases.
    // The missing WM_SYSCOMMAND is the point: the other key cancels the menu request that a lone
    // Alt makes.
    Push(Key(SDL_SCANCODE_X, true));
    Push(Key(SDL_SCANCODE_X, false));
    Push(Key(SDL_SCANCODE_LALT, false));
    std::vector<UINT> messages;
    for (const MSG& m : Drain()) messages.push_back(m.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYUP}));
}

TEST_F(WindowTest, WheelDeltaIsTheSignedHighWord) {
    // One notch is 120 units in the high word of wParam. One notch back is -120, which as 16 bits
    // is 0x10000 - 120 = 0xFF88.
    struct Case {
        int notches;
        WORD high;
    } cases[] = {{-1, 0xFF88}, {1, 120}, {2, 240}, {-3, static_cast<WORD>(-360)}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = c.notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(e);
        MSG m;
        ASSERT_TRUE(PeekMessage(&m));
        EXPECT_EQ(m.message, WM_MOUSEWHEEL);
        EXPECT_EQ(HIWORD(m.wParam), c.high);
        // HIWORD is unsigned, so 0xFF88 reads as 65416 until the cast to int16_t turns it back
        // into -120.
        EXPECT_EQ(static_cast<int16_t>(HIWORD(m.wParam)), c.notches * 120);
    }
}

TEST_F(WindowTest, MouseButtonsDoubleClicksAndPosition) {
    // The click count comes from SDL: clicks set to 2 on a press is what asks for a double click,
    // not the time between two events.
    auto button = [&](Uint8 which, bool down, int clicks, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.x = x;
        e.button.y = y;
        Push(e);
    };
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 5;
    move.motion.y = 6;
    Push(move);
    move.motion.x = 40;
    move.motion.y = 50;
    Push(move);  // moves coalesce into one message
    button(SDL_BUTTON_LEFT, true, 1, 40, 50);
    button(SDL_BUTTON_LEFT, false, 1, 40, 50);
    button(SDL_BUTTON_LEFT, true, 2, 41, 51);
    button(SDL_BUTTON_RIGHT, true, 1, 42, 52);
    std::vector<MSG> all = Drain();
    // Six events went in, two moves and four button events; the moves merge into one message that
    // keeps the later position, 40 and 50.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(all[0].lParam, MAKELPARAM(40, 50));
    EXPECT_EQ(all[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(all[1].wParam, MK_LBUTTON);
    EXPECT_EQ(all[2].message, WM_LBUTTONUP);
    // wParam lists the buttons held after the event, so it is 0 once the left button is up.
    EXPECT_EQ(all[2].wParam, 0u);
    EXPECT_EQ(all[3].message, WM_LBUTTONDBLCLK);
    EXPECT_EQ(GET_X_LPARAM(all[3].lParam), 41);
    EXPECT_EQ(GET_Y_LPARAM(all[3].lParam), 51);
    EXPECT_EQ(all[4].message, WM_RBUTTONDOWN);
    // The second left press was not released, so the right press reports both buttons.
    EXPECT_EQ(all[4].wParam, MK_LBUTTON | MK_RBUTTON);
    InputState state;
    GetInputState(&state);
    // No move event went to 42, 52; the position comes from the last button press, so button
    // events update it as well.
    EXPECT_EQ(state.mouseX, 42);
    EXPECT_EQ(state.mouseY, 52);
    EXPECT_TRUE(state.leftButton);
    EXPECT_TRUE(state.rightButton);
    EXPECT_FALSE(state.middleButton);
}

TEST_F(WindowTest, ClassWithoutDoubleClicksGetsPlainPresses) {
    WindowClass plain{"Plain Class", RecordingProc, 0};
    // The fixture's classes leave this field at its default, and their windows do get double
    // clicks.
    plain.doubleClicks = false;
    RegisterClass(plain);
    HWND single = CreateWindow("Plain Class", "plain", WS_CAPTION, 0, 0, 100, 100);
    ASSERT_NE(single, nullptr);
    Drain();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 2;
    // With two windows open, each press names its target by SDL's window id. Both carry clicks =
    // 2, so the differing messages can only come from the window class.
    e.button.windowID = SDL_GetWindowID(Internal::SdlWindowOf(single));
    Push(e);
    e.button.windowID = SDL_GetWindowID(Internal::SdlWindowOf(hwnd));
    Push(e);
    std::vector<MSG> all = Drain();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].hwnd, single);
    EXPECT_EQ(all[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(all[1].hwnd, hwnd);
    EXPECT_EQ(all[1].message, WM_LBUTTONDBLCLK);
    UnregisterClass("Plain Class");
}

TEST_F(WindowTest, CaptionDragTakesTheMouseUntilRelease) {
    auto button = [&](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = 30;
        e.button.y = 40;
        Push(e);
    };
    button(true);
    MSG m;
    // Taking the press out of the queue marks the left button as held, which the drag started
    // below needs.
    ASSERT_TRUE(PeekMessage(&m));
    ASSERT_EQ(m.message, WM_LBUTTONDOWN);
    // What the launcher does with a press on its background: the window follows the mouse.
    DefWindowProc(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, m.lParam);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 60;
    move.motion.y = 70;
    Push(move);
    button(false);
    EXPECT_TRUE(Drain().empty());  // the drag took the moves and the release
    button(true);
    button(false);
    std::vector<MSG> after = Drain();
    // The release ended the drag, so the next click arrives whole, with no message left over from
    // the swallowed move.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].message, WM_LBUTTONUP);
    // Without the button held there is nothing to drag.
    DefWindowProc(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    Push(move);
    // The button is up, so the call started no drag and the move comes through as an ordinary
    // message.
    EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(WindowTest, TypedTextBecomesCp949Characters) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // "a가" and an emoji that CP949 lacks, which is left out.
    SDL_strlcpy(e.text.text, "a\xea\xb0\x80\xf0\x9f\x98\x80", sizeof e.text.text);
    Push(e);
    std::vector<WPARAM> chars;
    for (const MSG& m : Drain()) {
        EXPECT_EQ(m.message, WM_CHAR);
        chars.push_back(m.wParam);
    }
    // Each byte gets its own WM_CHAR: 'a' gives one, and the Hangul syllable gives its lead byte
    // 0xB0 and then 0xA1. The emoji gives none at all, unlike Utf8ToCp949, which puts a '?' in its
    // place.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0xB0, 0xA1}));
}

TEST_F(WindowTest, TheInputMethodsCompositionIsAnnouncedAndEndsWithTheTextItHandsOver) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, "\xe3\x85\x8e", sizeof e.edit.text);  // the first jamo of "한"
    Push(e);
    SDL_strlcpy(e.edit.text, "\xed\x95\x9c", sizeof e.edit.text);  // "한", still being composed
    Push(e);
    Push(e);  // the same again announces nothing
    std::vector<MSG> composing = Drain();
    // Three editing events give two messages, because the third repeats the text already being
    // composed.
    ASSERT_EQ(composing.size(), 2u);
    EXPECT_EQ(composing[0].message, WM_IME_COMPOSITION);
    // The message only announces a change; the text is fetched separately, in CP949, where the
    // syllable is the bytes 0xC7 0xD1.
    EXPECT_EQ(GetComposition(), "\xc7\xd1");
    SDL_Event done{};
    done.type = SDL_TEXTINPUT;
    SDL_strlcpy(done.text.text, "\xed\x95\x9c", sizeof done.text.text);
    Push(done);
    std::vector<WPARAM> chars;
    for (const MSG& m : Drain()) chars.push_back(m.wParam);
    // The finished text arrives as characters alone, with no further composition message, and it
    // empties the composition.
    EXPECT_EQ(chars, (std::vector<WPARAM>{0xC7, 0xD1}));
    EXPECT_EQ(GetComposition(), "");
    SetTextInputRect(RECT{10, 20, 12, 40});  // told to the windowing system; nothing to read back
}

TEST_F(WindowTest, CloseRequestFocusAndDestroy) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(e);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(e);
    MSG m;
    std::vector<UINT> messages;
    while (PeekMessage(&m)) {
        // For WM_ACTIVATEAPP the list holds wParam instead of the message number, so that losing
        // focus (0) and gaining it (1) can be told apart in the expected {0, 1, WM_CLOSE}.
        if (m.message == WM_ACTIVATEAPP) messages.push_back(static_cast<UINT>(m.wParam));
        else messages.push_back(m.message);
        DispatchMessage(&m);
    }
    EXPECT_EQ(messages, (std::vector<UINT>{0, 1, WM_CLOSE}));
    // The default handling of WM_CLOSE destroyed the window, which got WM_DESTROY first.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(g_seen.back().message, WM_DESTROY);
}

TEST_F(WindowTest, SysCloseSendsClose) {
    // SendMessage calls the procedure directly, so no loop is needed. The calls nest:
    // WM_SYSCOMMAND is recorded first, its default handling sends WM_CLOSE, and that one's default
    // handling destroys the window, which gives indexes 0, 1 and 2.
    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_GE(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[1].message, WM_CLOSE);
    EXPECT_EQ(g_seen[2].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, TimersDeliverWmTimerUntilKilled) {
    ASSERT_TRUE(SetTimer(hwnd, 7, 10));
    // This timer is not due for a minute, far beyond the loop's limit of ten seconds. It shows
    // that each timer keeps its own interval, and that killing timer 7 leaves nothing else to
    // deliver soon.
    ASSERT_TRUE(SetTimer(hwnd, 9, 60000));
    int ticks = 0;
    DWORD start = GetTickCount();
    while (ticks < 3 && GetTickCount() - start < 10000) {
        MSG m;
        // WaitMessage returns false when its time runs out, so a slow tick just leads to another
        // round until the deadline.
        if (WaitMessage(100) && PeekMessage(&m)) {
            ASSERT_EQ(m.message, WM_TIMER);
            EXPECT_EQ(m.hwnd, hwnd);
            EXPECT_EQ(m.wParam, 7u);
            ++ticks;
        }
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(KillTimer(hwnd, 7));
    // A second kill finds no such timer and reports false.
    EXPECT_FALSE(KillTimer(hwnd, 7));
    // Waits three periods of the killed timer, so a tick would be due by now if it were still
    // running.
    Sleep(30);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m));
    EXPECT_FALSE(WaitMessage(20));
}

TEST_F(WindowTest, ClientAreaIsTheSizeAsked) {
    RECT client, window;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    // The window rectangle equals the client area although the style has a caption, as this layer
    // does not count a frame.
    EXPECT_EQ(window.right - window.left, 320);
    EXPECT_EQ(window.bottom - window.top, 240);
    RECT adjusted{0, 0, 800, 600};
    // For the same reason the rectangle comes back unchanged, where one with room for a frame
    // would be larger than 800 by 600.
    ASSERT_TRUE(AdjustWindowRect(&adjusted, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, false));
    EXPECT_EQ(adjusted.right, 800);
    EXPECT_EQ(adjusted.bottom, 600);
    EXPECT_FALSE(IsFullScreenWindow(hwnd));
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYFULLSCREEN), 0);
}

TEST_F(WindowTest, TitleIsKeptInCp949) {
    HWND titled = CreateWindow("Test Class", "\xb0\xa1 Vorlane", WS_POPUP, 0, 0, 64, 64);
    ASSERT_NE(titled, nullptr);
    EXPECT_EQ(GetWindowTitle(titled), "\xb0\xa1 Vorlane");
    EXPECT_TRUE(SetWindowTitle(hwnd, "Vorlane Dararo Brakkel"));
    EXPECT_EQ(GetWindowTitle(hwnd), "Vorlane Dararo Brakkel");
    // The layer keeps titles in CP949 and converts for SDL: 0xB0 0xA1 becomes 0xEA 0xB0 0x80.
    EXPECT_STREQ(SDL_GetWindowTitle(Internal::SdlWindowOf(titled)), "\xea\xb0\x80 Vorlane");  // UTF-8 for SDL
    EXPECT_TRUE(DestroyWindow(titled));
    // The handle is no longer valid after the first call, so destroying it again reports failure.
    EXPECT_FALSE(DestroyWindow(titled));
}

TEST_F(WindowTest, CursorShowCountWorksLikeWin32) {
    // The count starts at 0; each hide subtracts one and each show adds one, and the new count is
    // returned. Two hides need two shows, and the test ends back at 0.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_EQ(ShowCursor(true), 0);
}

TEST_F(WindowTest, PostMessageFromOtherThreads) {
    constexpr int THREADS = 4, EACH = 500;
    std::vector<std::thread> workers;
    // t is captured by value, because the loop changes it while earlier threads are already
    // running.
    for (int t = 0; t < THREADS; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) PostMessage(hwnd, WM_USER + t, static_cast<WPARAM>(i), 0);
        });
    int next[THREADS] = {};
    int received = 0;
    DWORD start = GetTickCount();
    // Reads while the workers are still posting, so posting and taking out overlap. The 20 second
    // limit turns a lost message into a failed count instead of an endless loop.
    while (received < THREADS * EACH && GetTickCount() - start < 20000) {
        MSG m;
        if (!PeekMessage(&m)) continue;
        int t = static_cast<int>(m.message - WM_USER);
        ASSERT_TRUE(t >= 0 && t < THREADS);
        // The message number names the thread and wParam counts up within it, so next[t] is the
        // value due from that thread. The order between different threads is left open.
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(next[t]));  // each thread's messages stay in order
        ++next[t];
        ++received;
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(received, THREADS * EACH);
}

TEST_F(WindowTest, SendMessageFromAWorkerRunsOnTheWindowsThread) {
    // -1 stands for no answer yet; it works as a marker because the expected answer is 0.
    std::atomic<LRESULT> result{-1};
    std::thread worker([&] { result = SendMessage(hwnd, WM_USER + 5, 1, 2); });
    DWORD start = GetTickCount();
    while (result == -1 && GetTickCount() - start < 10000) WaitMessage(10), Drain();
    // The join comes after the pumping loop: a worker waiting for this thread to handle its
    // message could not finish while this thread sat in join.
    worker.join();
    EXPECT_EQ(result, 0);  // DefWindowProc's answer
    ASSERT_FALSE(g_seen.empty());
    // Drain dispatches nothing, so the entry shows that a sent message reaches the procedure
    // without a DispatchMessage call in the loop.
    EXPECT_EQ(g_seen.back().message, WM_USER + 5u);
}

}  // namespace
