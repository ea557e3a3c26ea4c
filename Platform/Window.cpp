/*
 * Runs a Win32-style window and message system on top of SDL. Convert turns SDL events into
 * messages on one queue and keeps EventState; Take hands the messages out and keeps InputState,
 * after which DispatchMessage calls the window's procedure. Other threads may post to the queue,
 * or send a message and sleep until the main thread has run it. One mutex guards the shared State
 * and is not recursive, so code holding it must not call Find, Post or a window procedure.
 * InitVideo decides which thread is the main one.
 */
#include "Platform/Window.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/GlContext.h"
#include "Platform/Internal.h"
#include "Platform/Render.h"
#include "Platform/System.h"
#include "Platform/Text.h"

namespace Platform {
namespace {

struct Window {
    std::string className;
    WNDPROC proc = nullptr;
    bool doubleClicks = true;
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    std::string title;        // CP949
    // GetClientRect reports this size even when the SDL window is larger; ToClient scales mouse
    // positions to match.
    int width = 0, height = 0;  // the client size asked for
    bool fullScreen = false;
    // Set by SC_KEYMENU in DefWindowProc and cleared by Track at the next key or mouse button
    // press.
    bool systemMenu = false;
    // Set before WM_DESTROY is sent, so that a nested DestroyWindow fails and RendererSlotOf stops
    // giving out the slot.
    bool destroying = false;
    std::unique_ptr<Renderer> renderer;
};

struct Timer {
    HWND hwnd;
    uintptr_t id;
    UINT period;
    // A GetTickCount value, which wraps; compare it through Due.
    DWORD due;
};

// Lives on the stack of the sending thread, which sleeps until done is set under the mutex. After
// that the receiving side must not touch it again.
struct SentMessage {
    MSG msg;
    LRESULT result = 0;
    bool done = false;
};

// The key state as the events were turned into messages (modifier flags, Alt alone, drag), which runs
// ahead of InputState, the state of the messages handed out.
struct EventState {
    bool keys[256] = {};
    WPARAM buttons = 0;  // MK_ button flags
    int mouseX = 0, mouseY = 0;
    // True while the latest fresh key press was Alt and no mouse button has been pressed since.
    bool altAlone = false;
    HWND dragging = nullptr;
    // Pointer and window position at the start of the drag, in screen coordinates.
    int dragMouseX = 0, dragMouseY = 0, dragWindowX = 0, dragWindowY = 0;
    std::string composition;  // CP949
};

struct State {
    std::mutex mutex;  // guards everything below but `events`, which the main thread alone uses
    // Shared by threads in WaitMessage and in SendMessage, so signals go to all of them and each
    // checks its own condition.
    std::condition_variable changed;
    std::deque<MSG> queue;
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    std::map<std::string, WindowClass> classes;
    std::vector<Timer> timers;
    std::deque<SentMessage*> sent;
    InputState input;
    // Counts up and is not reused, so a handle kept after its window is gone finds nothing instead
    // of a newer window.
    uintptr_t nextHandle = 0x100;
    HWND focus = nullptr;
    EventState events;
};

// Never destroyed, so that no other static's destructor can find it gone.
State& S() {
    static State* state = new State;
    return *state;
}

// Atomic because other threads read it without the mutex, in OnMainThread and WakeMainThread.
std::atomic<bool> g_videoOn{false};
std::atomic<Uint32> g_wakeEvent{0};
std::thread::id g_mainThread;
int g_cursorCount = 0;

uintptr_t Handle(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }
HWND ToHwnd(uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

// Before InitVideo there is no main thread yet, so any thread passes.
bool OnMainThread() { return !g_videoOn || std::this_thread::get_id() == g_mainThread; }

// The pointer is used after the mutex is released. It stays valid when other windows come and go,
// since the map holds each Window by unique_ptr, but not beyond DestroyWindow for this one.
Window* Find(HWND hwnd) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.windows.find(Handle(hwnd));
    return it == s.windows.end() ? nullptr : it->second.get();
}

void WakeMainThread() {
    S().changed.notify_all();
    // The main thread sleeps inside SDL rather than on the condition variable, so it needs an SDL
    // event to wake. Convert ignores the event's type; its arrival is enough.
    if (g_videoOn && !OnMainThread() && g_wakeEvent) {
        SDL_Event wake{};
        wake.type = g_wakeEvent;
        SDL_PushEvent(&wake);
    }
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.queue.push_back(MSG{hwnd, message, wParam, lParam, GetTickCount()});
    }
    // Done after the lock is released, so that a woken thread does not at once block on the mutex.
    WakeMainThread();
}

// ---- events to messages

struct KeyInfo {
    WPARAM vk;
    int scan;
    bool extended;
};

// Maps an SDL scancode to the virtual key and set-1 scan code of Win32 messages. The table is
// built once, at the first call; a key not listed keeps vk 0, which OnKey drops.
const KeyInfo& KeyFor(SDL_Scancode code) {
    static const std::vector<KeyInfo> table = [] {
        std::vector<KeyInfo> t(SDL_NUM_SCANCODES, KeyInfo{0, 0, false});
        auto set = [&](SDL_Scancode c, WPARAM vk, int scan, bool ext = false) { t[c] = KeyInfo{vk, scan, ext}; };
        // Letters of a row have consecutive scan codes: in "QWERTYUIOP" the E is at index 2 and
        // gets 0x10 + 2 = 0x12.
        auto row = [&](const char* letters, int firstScan) {
            for (int i = 0; letters[i]; ++i)
                set(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letters[i] - 'A')), static_cast<WPARAM>(letters[i]),
                    firstScan + i);
        };
        row("QWERTYUIOP", 0x10);
        row("ASDFGHJKL", 0x1E);
        row("ZXCVBNM", 0x2C);
        // SDL places 0 after 9, as the scan codes do, but '0' comes before '1' in ASCII, so zero
        // is set apart.
        for (int i = 0; i < 9; ++i) set(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), '1' + i, 0x02 + i);
        set(SDL_SCANCODE_0, '0', 0x0B);
        for (int i = 0; i < 10; ++i) set(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), VK_F1 + i, 0x3B + i);
        set(SDL_SCANCODE_F11, VK_F1 + 10, 0x57);
        set(SDL_SCANCODE_F12, VK_F12, 0x58);
        set(SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01);
        set(SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C);
        set(SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D);
        set(SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E);
        set(SDL_SCANCODE_TAB, VK_TAB, 0x0F);
        set(SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A);
        set(SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B);
        set(SDL_SCANCODE_RETURN, VK_RETURN, 0x1C);
        set(SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D);
        set(SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27);
        set(SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28);
        set(SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29);
        set(SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A);
        set(SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B);
        set(SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B);
        set(SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33);
        set(SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34);
        set(SDL_SCANCODE_SLASH, VK_OEM_2, 0x35);
        set(SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36);
        set(SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37);
        set(SDL_SCANCODE_LALT, VK_MENU, 0x38);
        set(SDL_SCANCODE_SPACE, VK_SPACE, 0x39);
        set(SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A);
        set(SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45);
        set(SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46);
        // Listed in scan-code order, which runs along the pad from 7 to the decimal point: index 0
        // gets 0x47 and index 12 gets 0x53. The two arrays must stay in step.
        const SDL_Scancode keypad[] = {SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9, SDL_SCANCODE_KP_MINUS,
                                       SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_PLUS,
                                       SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0,
                                       SDL_SCANCODE_KP_PERIOD};
        const WPARAM keypadVk[] = {VK_NUMPAD0 + 7, VK_NUMPAD0 + 8, VK_NUMPAD0 + 9, VK_SUBTRACT, VK_NUMPAD0 + 4,
                                   VK_NUMPAD0 + 5, VK_NUMPAD0 + 6, VK_ADD, VK_NUMPAD0 + 1, VK_NUMPAD0 + 2,
                                   VK_NUMPAD0 + 3, VK_NUMPAD0, VK_DECIMAL};
        for (int i = 0; i < 13; ++i) set(keypad[i], keypadVk[i], 0x47 + i);
        set(SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56);
        set(SDL_SCANCODE_LANG2, VK_HANJA, 0x71);
        set(SDL_SCANCODE_LANG1, VK_HANGUL, 0x72);
        // Extended keys (E0 prefix).
        set(SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true);
        set(SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true);
        set(SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true);
        set(SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true);
        set(SDL_SCANCODE_RALT, VK_MENU, 0x38, true);
        set(SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, true);
        set(SDL_SCANCODE_HOME, VK_HOME, 0x47, true);
        set(SDL_SCANCODE_UP, VK_UP, 0x48, true);
        set(SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true);
        set(SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true);
        set(SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true);
        set(SDL_SCANCODE_END, VK_END, 0x4F, true);
        set(SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true);
        set(SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true);
        set(SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true);
        set(SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true);
        set(SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true);
        set(SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true);
        set(SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true);
        return t;
    }();
    static const KeyInfo none{0, 0, false};
    // The range test keeps a scancode outside the table from indexing past its end.
    return code >= 0 && code < SDL_NUM_SCANCODES ? table[code] : none;
}

// Indices into EventState::keys, formed as in KeyIndex: the right-hand Ctrl and Alt are extended
// keys, so 0x1D becomes 0x9D and 0x38 becomes 0xB8.
constexpr int KEY_LSHIFT = 0x2A, KEY_RSHIFT = 0x36, KEY_LCTRL = 0x1D, KEY_RCTRL = 0x9D, KEY_LALT = 0x38,
              KEY_RALT = 0xB8;

// The window an event belongs to; events without a known window (pushed ones) go to the focus window.
HWND WindowForId(Uint32 sdlId) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    HWND last = nullptr;
    for (auto& [handle, w] : s.windows) {
        if (sdlId != 0 && w->sdlId == sdlId) return ToHwnd(handle);
        last = ToHwnd(handle);
    }
    if (s.focus && s.windows.count(Handle(s.focus))) return s.focus;
    // Reached when no window has the focus. The map is ordered by handle and handles rise, so this
    // is the newest window, or null when there is none.
    return last;
}

WPARAM MouseFlags() {
    EventState& e = S().events;
    // Built from EventState and not InputState, so the flags fit the moment of the event even
    // while older messages still wait in the queue.
    WPARAM flags = e.buttons;
    if (e.keys[KEY_LSHIFT] || e.keys[KEY_RSHIFT]) flags |= MK_SHIFT;
    if (e.keys[KEY_LCTRL] || e.keys[KEY_RCTRL]) flags |= MK_CONTROL;
    return flags;
}

// Window coordinates to the client pixels the program drew (a full-screen window may be larger).
void ToClient(HWND hwnd, int* x, int* y) {
    Window* w = Find(hwnd);
    if (!w || !w->sdl) return;
    int actualW = 0, actualH = 0;
    SDL_GetWindowSize(w->sdl, &actualW, &actualH);
    // For a window asked for at 800 wide and shown at 1600, x 400 becomes 400 * 800 / 1600 = 200.
    // Multiplying first keeps the integer division from losing precision.
    if (actualW > 0 && actualW != w->width) *x = *x * w->width / actualW;
    if (actualH > 0 && actualH != w->height) *y = *y * w->height / actualH;
}

void PostMouseMove(HWND hwnd, WPARAM flags, LPARAM pos) {
    State& s = S();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        // Moves coalesce as in Win32: only the latest position waits.
        if (!s.queue.empty() && s.queue.back().message == WM_MOUSEMOVE && s.queue.back().hwnd == hwnd) {
            // Looking at the last message alone preserves order: a move after a click is queued
            // behind it instead of changing the position from before it.
            s.queue.back().wParam = flags;
            s.queue.back().lParam = pos;
            return;
        }
    }
    Post(hwnd, WM_MOUSEMOVE, flags, pos);
}

void EndDrag() {
    EventState& e = S().events;
    if (!e.dragging) return;
    e.dragging = nullptr;
    // Gives back the capture that DefWindowProc took when the drag began.
    SDL_CaptureMouse(SDL_FALSE);
}

void OnKey(const SDL_KeyboardEvent& key) {
    EventState& e = S().events;
    const KeyInfo& info = KeyFor(key.keysym.scancode);
    if (info.vk == 0) return;
    HWND hwnd = WindowForId(key.windowID);
    if (!hwnd) return;
    bool down = key.type == SDL_KEYDOWN;
    int index = info.scan | (info.extended ? 0x80 : 0);
    bool isAlt = info.vk == VK_MENU;
    // Read before this event changes the key table, so altHeld and ctrlHeld describe the other
    // keys as they stood, and Alt's own release still finds itself held.
    bool altHeld = e.keys[KEY_LALT] || e.keys[KEY_RALT];
    bool ctrlHeld = e.keys[KEY_LCTRL] || e.keys[KEY_RCTRL];
    e.keys[index] = down;
    // With Ctrl held as well, Alt combinations are sent as ordinary keys and not as system keys.
    bool sys = (isAlt || altHeld) && !ctrlHeld;
    // Bit 0 is a repeat count of 1. Pressing the up arrow, scan 0x48 and extended, gives
    // 0x01480001; bits 30 and 31 make its release 0xC1480001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(info.scan) << 16) | (info.extended ? (LPARAM{1} << 24) : 0);
    // Bit 29 says that Alt is down, so it is left out for the release of Alt itself.
    if (sys && (down || !isAlt)) lParam |= LPARAM{1} << 29;
    if (!down || key.repeat) lParam |= LPARAM{1} << 30;
    if (!down) lParam |= static_cast<LPARAM>(1u << 31);
    UINT message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Post(hwnd, message, info.vk, lParam);
    // Another key pressed while Alt is down clears the mark, so Alt+F4 does not also ask for the
    // menu. Auto-repeat leaves it alone.
    if (down && !key.repeat) e.altAlone = isAlt;
    if (!down && isAlt) {
        // A lone Alt press and release asks for the system menu, as in Win32.
        if (e.altAlone && !ctrlHeld) Post(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        e.altAlone = false;
    }
}

void OnMouseButton(const SDL_MouseButtonEvent& button) {
    EventState& e = S().events;
    // Mouse events that SDL makes up from touches are ignored here, in the motion handler and in
    // the wheel handler.
    if (button.which == SDL_TOUCH_MOUSEID) return;
    HWND hwnd = WindowForId(button.windowID);
    if (!hwnd) return;
    bool down = button.type == SDL_MOUSEBUTTONDOWN;
    WPARAM flag;
    UINT downMsg, upMsg, doubleMsg;
    switch (button.button) {
    case SDL_BUTTON_LEFT: flag = MK_LBUTTON, downMsg = WM_LBUTTONDOWN, upMsg = WM_LBUTTONUP, doubleMsg = WM_LBUTTONDBLCLK; break;
    case SDL_BUTTON_RIGHT: flag = MK_RBUTTON, downMsg = WM_RBUTTONDOWN, upMsg = WM_RBUTTONUP, doubleMsg = WM_RBUTTONDBLCLK; break;
    case SDL_BUTTON_MIDDLE: flag = MK_MBUTTON, downMsg = WM_MBUTTONDOWN, upMsg = WM_MBUTTONUP, doubleMsg = WM_MBUTTONDBLCLK; break;
    default: return;
    }
    // Updated before MouseFlags is read, so a press message contains its own button and a release
    // message no longer does, as in Win32.
    if (down) {
        e.buttons |= flag;
        e.altAlone = false;
    } else {
        e.buttons &= ~flag;
    }
    // The release that ends a window drag belongs to the drag, as Win32's move loop takes it.
    if (!down && flag == MK_LBUTTON && e.dragging) {
        EndDrag();
        return;
    }
    int x = button.x, y = button.y;
    ToClient(hwnd, &x, &y);
    e.mouseX = x;
    e.mouseY = y;
    Window* w = Find(hwnd);
    // SDL keeps counting fast clicks, while Win32 pairs them: clicks 1 to 4 arrive as down,
    // double, down, double. A class without doubleClicks gets plain presses.
    bool isDouble = w && w->doubleClicks && button.clicks >= 2 && button.clicks % 2 == 0;
    UINT message = down ? (isDouble ? doubleMsg : downMsg) : upMsg;
    Post(hwnd, message, MouseFlags(), MAKELPARAM(x, y));
}

void OnMouseMotion(const SDL_MouseMotionEvent& motion) {
    EventState& e = S().events;
    if (motion.which == SDL_TOUCH_MOUSEID) return;
    if (e.dragging) {
        Window* w = Find(e.dragging);
        if (!w) {
            EndDrag();
            return;
        }
        int gx = 0, gy = 0;
        // Screen coordinates are needed because the window moves under the pointer, which would
        // shift positions relative to it. A window at 100, grabbed at 150 with the pointer now at
        // 170, moves to 100 + 170 - 150 = 120.
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_SetWindowPosition(w->sdl, e.dragWindowX + gx - e.dragMouseX, e.dragWindowY + gy - e.dragMouseY);
        return;
    }
    HWND hwnd = WindowForId(motion.windowID);
    if (!hwnd) return;
    int x = motion.x, y = motion.y;
    ToClient(hwnd, &x, &y);
    e.mouseX = x;
    e.mouseY = y;
    PostMouseMove(hwnd, MouseFlags(), MAKELPARAM(x, y));
}

void OnMouseWheel(const SDL_MouseWheelEvent& wheel) {
    if (wheel.which == SDL_TOUCH_MOUSEID || wheel.y == 0) return;
    HWND hwnd = WindowForId(wheel.windowID);
    if (!hwnd) return;
    int delta = wheel.y * 120;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
    // The delta has to fit the signed 16 bits of the high word; beyond that it would change sign.
    if (delta > 32767) delta = 32767;
    if (delta < -32768) delta = -32768;
    // One notch down is -120, stored as 0xFF88 in the high word. The cast to uint16_t keeps the
    // sign bits out of the rest of wParam.
    WPARAM wParam = (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) | MouseFlags();
    EventState& e = S().events;
    // The position is the last one recorded by a motion or button event, already in client pixels.
    Post(hwnd, WM_MOUSEWHEEL, wParam, MAKELPARAM(e.mouseX, e.mouseY));
}

void OnTextEditing(const SDL_TextEditingEvent& edit) {
    HWND hwnd = WindowForId(edit.windowID);
    if (!hwnd) return;
    std::string composition = Internal::Utf8ToCp949Dropping(edit.text);
    // An unchanged composition posts nothing, which spares the program a needless redraw.
    if (composition == S().events.composition) return;
    S().events.composition = std::move(composition);
    Post(hwnd, WM_IME_COMPOSITION, 0, 0);
}

void OnTextInput(const SDL_TextInputEvent& text) {
    HWND hwnd = WindowForId(text.windowID);
    if (!hwnd) return;
    S().events.composition.clear();  // handed over
    // A double-byte character is posted as two WM_CHAR messages, lead byte first. The cast to
    // unsigned char keeps bytes from 0x80 up from being sign-extended in wParam.
    for (char c : Internal::Utf8ToCp949Dropping(text.text))
        Post(hwnd, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void OnWindowEvent(const SDL_WindowEvent& event) {
    HWND hwnd = WindowForId(event.windowID);
    if (!hwnd) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: Post(hwnd, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Post(hwnd, WM_ACTIVATEAPP, 1, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The button release may go to another program once the focus is lost, so the drag is
        // ended here.
        EndDrag();
        Post(hwnd, WM_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED: {
        State& s = S();
        {
            std::lock_guard<std::mutex> guard(s.mutex);
            // One waiting WM_PAINT per window is enough, since it is handled after this exposure
            // anyway.
            for (const MSG& m : s.queue)
                if (m.message == WM_PAINT && m.hwnd == hwnd) return;
        }
        Post(hwnd, WM_PAINT, 0, 0);
        break;
    }
    default: break;
    }
}

void Convert(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: {
        // A signal or the session ending: every window is asked to close.
        std::vector<HWND> all;
        {
            State& s = S();
            std::lock_guard<std::mutex> guard(s.mutex);
            // Handles are copied first because Post takes the same mutex.
            for (auto& entry : s.windows) all.push_back(ToHwnd(entry.first));
        }
        for (HWND hwnd : all) Post(hwnd, WM_CLOSE, 0, 0);
        // With no window left to answer WM_CLOSE, the message loop is ended directly.
        if (all.empty()) PostQuitMessage(0);
        break;
    }
    case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: OnKey(event.key); break;
    case SDL_TEXTINPUT: OnTextInput(event.text); break;
    case SDL_TEXTEDITING: OnTextEditing(event.edit); break;
    case SDL_MOUSEMOTION: OnMouseMotion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: OnMouseButton(event.button); break;
    case SDL_MOUSEWHEEL: OnMouseWheel(event.wheel); break;
    default: break;
    }
}

void PumpEvents() {
    // SDL wants its events pumped on the thread that started video, and the handlers use
    // EventState without a lock. On other threads this does nothing.
    if (!g_videoOn || !OnMainThread()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Convert(event);
}

// Messages sent from other threads run here, on the window's thread, as Win32 runs them inside its peek.
void DeliverSentMessages() {
    State& s = S();
    for (;;) {
        SentMessage* sent;
        {
            std::lock_guard<std::mutex> guard(s.mutex);
            if (s.sent.empty()) return;
            sent = s.sent.front();
            s.sent.pop_front();
        }
        Window* w = Find(sent->msg.hwnd);
        // Called without the mutex, because the procedure may itself post, create or destroy
        // windows. A window that has gone in the meantime answers 0.
        LRESULT result = w && w->proc ? w->proc(sent->msg.hwnd, sent->msg.message, sent->msg.wParam, sent->msg.lParam) : 0;
        {
            std::lock_guard<std::mutex> guard(s.mutex);
            sent->result = result;
            // Once the mutex is released the sender may return and its SentMessage vanish, so sent
            // is not used after this block.
            sent->done = true;
        }
        s.changed.notify_all();
    }
}

// Releases the threads waiting on messages sent to the window (all windows when hwnd is null).
void ReleaseSentMessages(HWND hwnd) {
    State& s = S();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        for (auto it = s.sent.begin(); it != s.sent.end();) {
            if (!hwnd || (*it)->msg.hwnd == hwnd) {
                (*it)->done = true;
                // Taken off the list under the same lock that sets done, so DeliverSentMessages
                // cannot pick up an entry whose sender has left. The result stays 0.
                it = s.sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    s.changed.notify_all();
}

// The signed difference survives the tick count's wrap: with due 0xFFFFFFFB and now 5 it is 10, so
// the timer is due. This holds for distances below 2^31 ms.
bool Due(DWORD now, DWORD due) { return static_cast<int32_t>(now - due) >= 0; }

// With the lock held: the next message, a posted one first, then a due timer.
bool TakeLocked(State& s, MSG* msg) {
    if (!s.queue.empty()) {
        *msg = s.queue.front();
        s.queue.pop_front();
        return true;
    }
    DWORD now = GetTickCount();
    Timer* next = nullptr;
    for (Timer& t : s.timers)
        if (Due(now, t.due) && (!next || static_cast<int32_t>(t.due - next->due) < 0)) next = &t;
    if (!next) return false;
    *msg = MSG{next->hwnd, WM_TIMER, next->id, 0, now};
    // Counted from now and not from the old due time, so missed periods do not pile up: a 50 ms
    // timer due at 1000 and taken at 1130 fires once and is next due at 1180.
    next->due = now + next->period;
    return true;
}

// The input state follows the messages handed out.
void Track(State& s, const MSG& msg) {
    InputState& in = s.input;
    UINT m = msg.message;
    auto closeMenu = [&] {
        // Looks in the map directly, since the caller holds the mutex and Find would lock it
        // again.
        auto it = s.windows.find(Handle(msg.hwnd));
        if (it != s.windows.end()) it->second->systemMenu = false;
    };
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        const int key = KeyIndex(msg.lParam);
        // The count rises only on the change from up to down, so a program polling it can notice a
        // tap that began and ended between two looks.
        if (!in.keys[key]) ++in.keyPresses[key];  // auto-repeat is no new press
        in.keys[key] = true;
        closeMenu();
    } else if (m == WM_KEYUP || m == WM_SYSKEYUP) {
        in.keys[KeyIndex(msg.lParam)] = false;
    } else if (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) {
        in.mouseX = GET_X_LPARAM(msg.lParam);
        in.mouseY = GET_Y_LPARAM(msg.lParam);
        in.leftButton = (msg.wParam & MK_LBUTTON) != 0;
        in.rightButton = (msg.wParam & MK_RBUTTON) != 0;
        in.middleButton = (msg.wParam & MK_MBUTTON) != 0;
        if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) ++in.leftPresses;
        if (m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK) ++in.rightPresses;
        if (m == WM_MBUTTONDOWN || m == WM_MBUTTONDBLCLK) ++in.middlePresses;
        if (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
            m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK)
            closeMenu();
    } else if (m == WM_ACTIVATEAPP && msg.wParam == 0) {
        in = InputState{};
    }
}

bool Take(MSG* msg) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (!TakeLocked(s, msg)) return false;
    // Same lock as the removal, so another thread never sees the message gone but the input state
    // not yet updated.
    Track(s, *msg);
    return true;
}

}  // namespace

// ---- video

bool InitVideo() {
    if (g_videoOn) return true;
    // Without this, closing the last window would make SDL send SDL_QUIT, which Convert turns into
    // WM_QUIT; the program decides for itself when to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Lets the click that activates a window also reach it as a mouse press.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    Uint32 wake = SDL_RegisterEvents(1);
    // SDL reports failure as the largest Uint32; 0 stands for no wake event here.
    g_wakeEvent = wake == static_cast<Uint32>(-1) ? 0 : wake;
    // Stored before g_videoOn becomes true, because OnMainThread reads the thread id only after
    // seeing that flag.
    g_mainThread = std::this_thread::get_id();
    g_videoOn = true;
    return true;
}

void ShutdownVideo() {
    if (!g_videoOn) return;
    State& s = S();
    std::vector<HWND> all;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        for (auto& entry : s.windows) all.push_back(ToHwnd(entry.first));
    }
    // Windows go first, while SDL and the fonts and cursors their procedures may use are still
    // there. The handles were copied because DestroyWindow changes the map and takes the mutex.
    for (HWND hwnd : all) DestroyWindow(hwnd);
    ReleaseSentMessages(nullptr);
    Internal::ShutdownFonts();
    Internal::ShutdownCursors();
    SDL_StopTextInput();
    g_videoOn = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // SDL_Quit would also stop subsystems started elsewhere, so it waits until none is running.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.events = EventState{};
        s.input = InputState{};
    }
}

bool IsHeadless() {
    auto headless = [](const char* driver) {
        return driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
    };
    // Once video runs, the driver SDL chose decides; before that, only the environment can tell.
    if (g_videoOn) return headless(SDL_GetCurrentVideoDriver());
    return headless(std::getenv("SDL_VIDEODRIVER"));
}

// ---- windows

bool RegisterClass(const WindowClass& wc) {
    if (!wc.name || !wc.proc) return false;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    // emplace does not replace an existing entry, so registering the same name twice fails and
    // keeps the first class.
    return s.classes.emplace(wc.name, wc).second;
}

bool UnregisterClass(const char* name) {
    if (!name) return false;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.classes.erase(name) > 0;
}

HWND CreateWindow(const char* className, const char* titleCp949, DWORD style, int x, int y, int width, int height) {
    if (!className || width <= 0 || height <= 0 || !InitVideo()) return nullptr;
    State& s = S();
    WindowClass wc;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        auto it = s.classes.find(className);
        if (it == s.classes.end()) return nullptr;
        // A copy, so the class may be unregistered while the window is being made; the window
        // keeps its own procedure pointer.
        wc = it->second;
    }
    WNDPROC proc = wc.proc;
    auto w = std::make_unique<Window>();
    w->className = className;
    w->proc = proc;
    w->doubleClicks = wc.doubleClicks;
    w->title = titleCp949 ? titleCp949 : "";
    w->width = width;
    w->height = height;
    int modeW = 0, modeH = 0, modeBpp = 0;
    bool popup = (style & WS_POPUP) != 0;
    // A popup becomes full-screen only while a full-screen mode is applied; otherwise it is a
    // borderless window.
    w->fullScreen = popup && Internal::AppliedFullScreenMode(&modeW, &modeH, &modeBpp);
    Uint32 flags = SDL_WINDOW_HIDDEN | (popup && !w->fullScreen ? SDL_WINDOW_BORDERLESS : 0);
    // The renderer draws with OpenGL: the window carries a context where the driver can give one, and
    // the renderer falls back to a context of its own without a surface where it cannot.
    if (Internal::GlWindowsPossible()) {
        Internal::PrepareGlWindows();
        w->sdl = SDL_CreateWindow(Cp949ToUtf8(w->title).c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
    }
    // Second try without OpenGL, both when the driver offers none and when creating the OpenGL
    // window failed.
    if (!w->sdl) w->sdl = SDL_CreateWindow(Cp949ToUtf8(w->title).c_str(), x, y, width, height, flags);
    if (!w->sdl) return nullptr;
    w->sdlId = SDL_GetWindowID(w->sdl);
    if (w->fullScreen) {
        SDL_DisplayMode want{0, modeW, modeH, 0, nullptr};
        SDL_DisplayMode closest;
        int display = SDL_GetWindowDisplayIndex(w->sdl);
        if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &want, &closest)) {
            SDL_SetWindowDisplayMode(w->sdl, &closest);
            SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN);
        } else {
            SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);  // drawn scaled to the screen
        }
    }
    HWND hwnd;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        hwnd = ToHwnd(s.nextHandle++);
        // Entered before WM_CREATE is sent, so the procedure can already use its handle with the
        // other functions.
        s.windows[Handle(hwnd)] = std::move(w);
        s.focus = hwnd;
    }
    // A result of -1 refuses the window, as in Win32. DestroyWindow then cleans up, so the
    // procedure also receives WM_DESTROY.
    if (proc(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOWNORMAL);
    // SDL delivers typed characters and compositions only while text input is on, and WM_CHAR for
    // printable text depends on them.
    SDL_StartTextInput();
    return hwnd;
}

bool DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->destroying) return false;
    w->destroying = true;
    // The window is still in the map here, so the procedure can use its handle for the last time.
    if (w->proc) w->proc(hwnd, WM_DESTROY, 0, 0);
    State& s = S();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        // Removed after WM_DESTROY, so timers and messages that the handler itself created for
        // this window go as well.
        std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
        std::erase_if(s.queue, [&](const MSG& m) { return m.hwnd == hwnd; });
        if (s.focus == hwnd) s.focus = nullptr;
    }
    ReleaseSentMessages(hwnd);
    if (s.events.dragging == hwnd) EndDrag();
    w->renderer.reset();  // the renderer goes before its window
    if (w->sdl) SDL_DestroyWindow(w->sdl);
    std::unique_ptr<Window> gone;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        auto it = s.windows.find(Handle(hwnd));
        // Moved out so that the Window is destroyed after the mutex is released, at the end of the
        // function.
        gone = std::move(it->second);
        s.windows.erase(it);
    }
    return true;
}

bool IsWindow(HWND hwnd) { return Find(hwnd) != nullptr; }

bool AdjustWindowRect(RECT* rect, DWORD style, bool menu) { return rect != nullptr; }

bool ShowWindow(HWND hwnd, int cmdShow) {
    Window* w = Find(hwnd);
    if (!w) return false;
    // The result is the earlier visibility and not success, as in Win32, so false can also mean
    // that the window was hidden.
    bool wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
    if (cmdShow == SW_HIDE) {
        SDL_HideWindow(w->sdl);
    } else {
        SDL_ShowWindow(w->sdl);
        SDL_RaiseWindow(w->sdl);
    }
    return wasVisible;
}

bool UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return false;
    // Calls the procedure directly, so the painting is finished on return and runs ahead of queued
    // messages.
    w->proc(hwnd, WM_PAINT, 0, 0);
    return true;
}

HWND SetFocus(HWND hwnd) {
    State& s = S();
    Window* w = Find(hwnd);
    HWND previous;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        previous = s.focus;
        if (w) s.focus = hwnd;
    }
    // SDL is asked only for a visible window. For a hidden one just the stored focus changes,
    // which WindowForId uses for events without a known window.
    if (w && (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN)) SDL_SetWindowInputFocus(w->sdl);
    return previous;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return false;
    *rect = RECT{0, 0, w->width, w->height};
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return false;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    // SDL's actual size, which can differ from the client size asked for in full screen.
    SDL_GetWindowSize(w->sdl, &width, &height);
    *rect = RECT{x, y, x + width, y + height};
    return true;
}

bool SetWindowPos(HWND hwnd, int x, int y) {
    Window* w = Find(hwnd);
    if (!w) return false;
    SDL_SetWindowPosition(w->sdl, x, y);
    return true;
}

std::string GetWindowTitle(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->title : std::string();
}

bool SetWindowTitle(HWND hwnd, const char* titleCp949) {
    Window* w = Find(hwnd);
    if (!w) return false;
    w->title = titleCp949 ? titleCp949 : "";
    SDL_SetWindowTitle(w->sdl, Cp949ToUtf8(w->title).c_str());
    return true;
}

bool IsFullScreenWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->fullScreen;
}

int GetSystemMetrics(int index) {
    if (!InitVideo()) return 0;
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
        return index == SM_CXSCREEN ? mode.w : mode.h;
    }
    if (index == SM_CXFULLSCREEN || index == SM_CYFULLSCREEN) {
        RECT area;
        if (!GetWorkArea(&area)) return 0;
        return index == SM_CXFULLSCREEN ? area.right - area.left : area.bottom - area.top;
    }
    return 0;
}

bool GetWorkArea(RECT* rect) {
    if (!rect || !InitVideo()) return false;
    SDL_Rect r;
    // If the usable area is unknown, the display's full bounds are taken instead.
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return false;
    *rect = RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    return true;
}

int ShowCursor(bool show) {
    // A counter as in Win32: after two hides it stands at -2 and the cursor returns only at the
    // second show, when it is back at 0.
    g_cursorCount += show ? 1 : -1;
    if (g_videoOn) SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

// ---- messages

std::string GetComposition() { return S().events.composition; }

void SetTextInputRect(const RECT& caret) {
    SDL_Rect r{caret.left, caret.top, caret.right - caret.left, caret.bottom - caret.top};
    SDL_SetTextInputRect(&r);
}

bool PeekMessage(MSG* msg) {
    if (!msg) return false;
    PumpEvents();
    // Runs before a queued message is taken, so messages sent from other threads overtake posted
    // ones.
    DeliverSentMessages();
    return Take(msg);
}

bool WaitMessage(DWORD timeoutMs) {
    State& s = S();
    DWORD start = GetTickCount();
    for (;;) {
        PumpEvents();
        DeliverSentMessages();
        DWORD now = GetTickCount();
        // Wraps when the time is already over, as 100 - 120 does, but then the test below returns
        // before the value is used.
        DWORD wait = timeoutMs - (now - start);
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            // The message stays in the queue; the caller fetches it with PeekMessage.
            if (!s.queue.empty()) return true;
            for (const Timer& t : s.timers) {
                if (Due(now, t.due)) return true;
                DWORD untilDue = t.due - now;
                if (untilDue < wait) wait = untilDue;
            }
            if (now - start >= timeoutMs) return false;
            if (!g_videoOn || !OnMainThread()) {
                // Wakes at a post, at the nearest timer or at the time-out; the loop then looks at
                // everything again.
                s.changed.wait_for(lock, std::chrono::milliseconds(wait));
                continue;
            }
        }
        SDL_Event event;
        // SDL takes the time as an int, so longer waits are cut to the largest one and the loop
        // goes on. An event received here is already off SDL's queue and must be converted at
        // once.
        if (SDL_WaitEventTimeout(&event, static_cast<int>(wait > 0x7FFFFFFF ? 0x7FFFFFFF : wait))) Convert(event);
    }
}

bool TranslateMessage(const MSG* msg) {
    // Handles just the four control keys below, which SDL does not report as text. Printable
    // characters arrive through OnTextInput, so translating them here would double them.
    if (!msg || msg->message != WM_KEYDOWN) return false;
    char c;
    switch (msg->wParam) {
    case VK_RETURN: c = '\r'; break;
    case VK_TAB: c = '\t'; break;
    case VK_BACK: c = '\b'; break;
    case VK_ESCAPE: c = 0x1B; break;
    default: return false;
    }
    // The character comes next, ahead of what was queued behind its key.
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.queue.push_front(MSG{msg->hwnd, WM_CHAR, static_cast<WPARAM>(c), msg->lParam, msg->time});
    return true;
}

LRESULT DispatchMessage(const MSG* msg) {
    // A message without a window, such as WM_QUIT or a timer set with a null handle, belongs to
    // the loop and is not dispatched.
    if (!msg || !msg->hwnd) return 0;
    Window* w = Find(msg->hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // On the main thread the procedure is called directly; waiting for that same thread to deliver
    // the message would never end.
    if (OnMainThread()) {
        Window* w = Find(hwnd);
        return w && w->proc ? w->proc(hwnd, msg, wParam, lParam) : 0;
    }
    State& s = S();
    SentMessage sent{MSG{hwnd, msg, wParam, lParam, GetTickCount()}};
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        if (!s.windows.count(Handle(hwnd))) return 0;
        // sent stays on this stack, so the function may not return before done is set, either by
        // delivery or by ReleaseSentMessages when the window goes.
        s.sent.push_back(&sent);
    }
    WakeMainThread();
    std::unique_lock<std::mutex> lock(s.mutex);
    // The condition variable is also signalled for ordinary posts, so the wait checks done each
    // time.
    s.changed.wait(lock, [&] { return sent.done; });
    return sent.result;
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        // Checked under the lock that also guards the queue, so the window cannot be removed
        // between the check and the insertion. A null handle is allowed and reaches the loop
        // alone.
        if (hwnd && !s.windows.count(Handle(hwnd))) return false;
        s.queue.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount()});
    }
    WakeMainThread();
    return true;
}

void PostQuitMessage(int exitCode) {
    // Goes to the end of the queue, so messages posted earlier are still handled before the loop
    // sees it.
    Post(nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<uintptr_t>(static_cast<intptr_t>(exitCode))), 0);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // Win32 keeps the low four bits of the command for its own use, so they are masked off
        // before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        } else if ((wParam & 0xFFF0) == SC_KEYMENU) {
            if (Window* w = Find(hwnd)) w->systemMenu = true;
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION) {
            Window* w = Find(hwnd);
            EventState& e = S().events;
            // EventState runs ahead of the messages, so a button already released by now starts no
            // drag that nothing would end.
            if (!w || !(e.buttons & MK_LBUTTON)) return 0;
            e.dragging = hwnd;
            SDL_GetGlobalMouseState(&e.dragMouseX, &e.dragMouseY);
            SDL_GetWindowPosition(w->sdl, &e.dragWindowX, &e.dragWindowY);
            // Keeps motion and the final release coming while the pointer is outside the window;
            // EndDrag gives the capture back.
            SDL_CaptureMouse(SDL_TRUE);
        }
        return 0;
    default: return 0;
    }
}

void GetInputState(InputState* state) {
    if (!state) return;
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    *state = s.input;
}

bool IsSystemMenuActive(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->systemMenu;
}

bool SetTimer(HWND hwnd, uintptr_t id, UINT periodMs) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (hwnd && !s.windows.count(Handle(hwnd))) return false;
    // A period of 0 would be due again the moment it was taken and would keep the message loop
    // from ever sleeping.
    UINT period = periodMs < 1 ? 1 : periodMs;
    // The same window and id restart the existing timer with the new period instead of adding a
    // second one.
    for (Timer& t : s.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.due = GetTickCount() + period;
            return true;
        }
    }
    s.timers.push_back(Timer{hwnd, id, period, GetTickCount() + period});
    return true;
}

bool KillTimer(HWND hwnd, uintptr_t id) {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.mutex);
    size_t before = s.timers.size();
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    // Also drops a WM_TIMER of this id that was posted to the queue, so none arrives after the
    // timer is gone.
    std::erase_if(s.queue, [&](const MSG& m) { return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id; });
    return s.timers.size() != before;
}

namespace Internal {

SDL_Window* SdlWindowOf(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->sdl : nullptr;
}

bool AskedClientSize(HWND hwnd, int* width, int* height) {
    Window* w = Find(hwnd);
    if (!w) return false;
    *width = w->width;
    *height = w->height;
    return true;
}

// Gives the address of the window's own slot, so whoever fills it leaves ownership with the
// window. DestroyWindow empties the slot before the SDL window goes.
std::unique_ptr<Renderer>* RendererSlotOf(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !w->destroying ? &w->renderer : nullptr;
}

void OnDisplayModeChanged() {
    std::vector<Window*> full;
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.mutex);
        for (auto& entry : s.windows)
            if (entry.second->fullScreen) full.push_back(entry.second.get());
    }
    int w = 0, h = 0, bpp = 0;
    bool applied = AppliedFullScreenMode(&w, &h, &bpp);
    for (Window* window : full) {
        if (!applied) {
            SDL_SetWindowFullscreen(window->sdl, 0);
            // The window stays an ordinary one from here on, and later mode changes pass it by.
            window->fullScreen = false;
            continue;
        }
        SDL_DisplayMode want{0, w, h, 0, nullptr};
        SDL_DisplayMode closest;
        if (SDL_GetClosestDisplayMode(0, &want, &closest)) {
            // Full screen is left first and entered again afterwards, so that the window takes up
            // the new mode. Without a matching mode it stays as it is.
            SDL_SetWindowFullscreen(window->sdl, 0);
            SDL_SetWindowDisplayMode(window->sdl, &closest);
            SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN);
        }
    }
}

}  // namespace Internal
}  // namespace Platform
