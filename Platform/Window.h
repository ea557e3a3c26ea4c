// The main window and its message queue, in the shape of the Win32 calls the programs were written for.
// Events of the windowing system become window messages (WinTypes.h) that PeekMessage hands out one at a time.
#pragma once
#include <cstdint>
#include <string>
#include "Platform/WinTypes.h"

namespace Platform {

struct WindowClass {
    const char* name = nullptr;
    WNDPROC proc = nullptr;
    int iconId = 0;  // resource id of the program's icon; 0 for none
    // Win32's CS_DBLCLKS: a quick second press gives WM_LBUTTONDBLCLK (WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
    // false gives a plain button-down instead, as a class of style 0 does.
    bool doubleClicks = true;
};

// Windows and the queue belong to the thread that initialised the windowing system; other threads may
// only PostMessage and SendMessage.
// Initialises the windowing system once (SDL video and events). Idempotent; false when it cannot start.
bool InitVideo();
void ShutdownVideo();
// True when the windowing system runs without a screen (SDL's dummy driver): boxes go to standard error.
bool IsHeadless();

bool RegisterClass(const WindowClass& wc);
bool UnregisterClass(const char* name);
// The title is CP949. x, y, width and height are the window rectangle; the client area equals it here
// (decorations belong to the window manager), so AdjustWindowRect leaves a rectangle as it is.
// WS_POPUP makes a borderless window, or a full-screen one in the applied display mode (ApplyDisplayMode);
// other styles a normal window that cannot be resized. WS_VISIBLE shows it at once. The window procedure
// gets WM_CREATE before CreateWindow returns (-1 refuses the window). Text input starts with the window.
HWND CreateWindow(const char* className, const char* titleCp949, DWORD style, int x, int y, int width, int height);
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);
bool AdjustWindowRect(RECT* rect, DWORD style, bool menu);
bool ShowWindow(HWND hwnd, int cmdShow);
bool UpdateWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
bool GetClientRect(HWND hwnd, RECT* rect);
bool GetWindowRect(HWND hwnd, RECT* rect);
bool SetWindowPos(HWND hwnd, int x, int y);
std::string GetWindowTitle(HWND hwnd);  // CP949
bool SetWindowTitle(HWND hwnd, const char* titleCp949);
bool IsFullScreenWindow(HWND hwnd);
int GetSystemMetrics(int index);       // SM_CXSCREEN, SM_CYSCREEN: the primary screen; SM_C?FULLSCREEN: work area
bool GetWorkArea(RECT* rect);          // the primary screen's usable area
int ShowCursor(bool show);             // returns the new show count

// Message queue. PeekMessage removes and returns one waiting message (any window), pumping the
// windowing system's events first; false when none waits. Posted and input messages come in order;
// WM_TIMER only when nothing else waits. Mouse messages (the wheel too) carry client-area coordinates in
// lParam and MK_ flags in wParam; moves coalesce. Typed text comes as WM_CHAR, one CP949 byte each
// (characters CP949 lacks are left out). A lone Alt press and release posts WM_SYSCOMMAND SC_KEYMENU.
// The window manager's close request is WM_CLOSE; focus changes are WM_ACTIVATEAPP (wParam 1 or 0).
bool PeekMessage(MSG* msg);
// What the input method is composing (CP949, "" when nothing), as of the last WM_IME_COMPOSITION; text
// it hands over comes as WM_CHAR and ends the composition. Main thread.
std::string GetComposition();
// Where the input method's candidate window goes: the caret's rectangle in the focused window's client area.
void SetTextInputRect(const RECT& caret);
// Waits until a message is waiting (posted, from the windowing system or a due timer) or the time is up;
// true when one waits. For loops that need not run back to back.
bool WaitMessage(DWORD timeoutMs);
// Turns key-downs of Enter, Tab, Backspace and Esc into WM_CHAR messages, as Win32's TranslateMessage does.
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Calls the window procedure at once. From another thread it waits until the window's thread has
// handled the message inside its PeekMessage/WaitMessage (0 when the window goes away first).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // also from other threads
void PostQuitMessage(int exitCode);
// WM_CLOSE destroys the window, SC_CLOSE sends WM_CLOSE, SC_KEYMENU opens the system menu (see
// IsSystemMenuActive), WM_NCLBUTTONDOWN with HTCAPTION drags the window until the left button is released;
// everything else returns 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The keyboard and mouse as the messages handed out so far left them (what a polled input device sees).
struct InputState {
    bool keys[256] = {};      // by KeyIndex: set-1 scan code (Esc 1, A 30, left Alt 56), extended keys + 0x80
    int mouseX = 0, mouseY = 0;  // client-area pixels
    bool leftButton = false, rightButton = false, middleButton = false;
    // Presses counted as they are handed out (wrapping), so that a poller sees a press that was already
    // released again before it looked: a quick tap inside one frame.
    uint8_t keyPresses[256] = {};
    uint8_t leftPresses = 0, rightPresses = 0, middlePresses = 0;
};
void GetInputState(InputState* state);

// Whether the default handling of an Alt press has opened the window's system menu (Win32 does so
// for a lone Alt unless the window procedure takes SC_KEYMENU). The next key press or click closes it.
bool IsSystemMenuActive(HWND hwnd);

// Timers: WM_TIMER with wParam = id every period while the window lives.
bool SetTimer(HWND hwnd, uintptr_t id, UINT periodMs);
bool KillTimer(HWND hwnd, uintptr_t id);

}  // namespace Platform
