// The main window and its message queue, in the shape of the Win32 calls the programs were written for.
// Events of the windowing system become window messages (WinTypes.h) that PeekMessage hands out one at a time.
#pragma once
#include <string>
#include "Platform/WinTypes.h"

namespace Platform {

struct WindowClass {
    const char* name = nullptr;
    WNDPROC proc = nullptr;
    int iconId = 0;  // resource id of the program's icon; 0 for none
};

// Initialises the windowing system once (SDL video and events). Idempotent; false when it cannot start.
bool InitVideo();
void ShutdownVideo();
// True when the windowing system runs without a screen (SDL's dummy driver): boxes go to standard error.
bool IsHeadless();

bool RegisterClass(const WindowClass& wc);
bool UnregisterClass(const char* name);
// The title is CP949. x, y, width and height are the window rectangle; the client area equals it here
// (decorations belong to the window manager), so AdjustWindowRect leaves a rectangle as it is.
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
bool IsFullScreenWindow(HWND hwnd);
int GetSystemMetrics(int index);       // SM_CXSCREEN, SM_CYSCREEN: the primary screen's size
bool GetWorkArea(RECT* rect);          // the primary screen's usable area
int ShowCursor(bool show);             // returns the new show count

// Message queue. PeekMessage removes and returns one waiting message (any window), pumping the
// windowing system's events first; false when none waits.
bool PeekMessage(MSG* msg);
// Turns key-downs of Enter, Tab, Backspace and Esc into WM_CHAR messages, as Win32's TranslateMessage does.
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // also from other threads
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The keyboard and mouse as the messages handed out so far left them (what a polled input device sees).
struct InputState {
    bool keys[256] = {};      // by set-1 scan code (Esc 1, A 30, left Alt 56, ...)
    int mouseX = 0, mouseY = 0;  // client-area pixels
    bool leftButton = false, rightButton = false, middleButton = false;
};
void GetInputState(InputState* state);

// Whether the default handling of an Alt press has opened the window's system menu (Win32 does so
// for a lone Alt unless the window procedure takes SC_KEYMENU).
bool IsSystemMenuActive(HWND hwnd);

// Timers: WM_TIMER with wParam = id every period while the window lives.
bool SetTimer(HWND hwnd, uintptr_t id, UINT periodMs);
bool KillTimer(HWND hwnd, uintptr_t id);

}  // namespace Platform
