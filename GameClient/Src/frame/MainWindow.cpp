/*
 * Creates and destroys the main window, answers its messages and switches the display mode.
 * Creation registers the window class, sizes and places the frame, and sets g_hWnd last;
 * destruction undoes this in reverse. WndProc offers each message to the GUI first and handles a
 * few itself, leaving the rest to the default procedure. WM_CLOSE merely posts a quit message.
 */
#include "frame/MainWindow.h"

#include "Common/Interface/Input.h"
#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "Platform/Display.h"
#include "Platform/Window.h"

namespace {

constexpr char WINDOW_CLASS[] = "Saffrel Window Class";
constexpr char WINDOW_TITLE[] = "Vorlane Dararo";
constexpr int ICON_ID = 105;
// 윈도우 생성 실패! / 윈도우 생성 실패입니다.
constexpr char WINDOW_FAILED[] = "\xc0\xa9\xb5\xb5\xbf\xec \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0!";
constexpr char WINDOW_FAILED_BOX[] = "\xc0\xa9\xb5\xb5\xbf\xec \xbb\xfd\xbc\xba \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";

// Kept apart from g_hWnd because the class can be registered while window creation still fails;
// DestroyMainWindow then has a class to remove but no window.
bool s_bClassRegistered = false;

}  // namespace

BOOL CreateMainWindow(HINSTANCE hInstance, int nCmdShow, int width, int height, BOOL bFullScreen) {
    if (!s_bClassRegistered) {
        Platform::WindowClass wc;
        wc.name = WINDOW_CLASS;
        wc.proc = WndProc;
        wc.iconId = ICON_ID;
        if (!Platform::RegisterClass(wc)) {
            ShowErrorBox(WINDOW_FAILED_BOX);
            LOG_ASSERT_MSG(WINDOW_FAILED);
            return FALSE;
        }
        s_bClassRegistered = true;
    }

    // Windowed, the frame cannot be resized or maximised.
    const DWORD dwStyle = bFullScreen ? (WS_POPUP | WS_VISIBLE) : (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    // Starts as the client area and grows to the outer frame. Left and top can go negative, so the
    // size is the difference: -3 to 803 gives 806 for a client width of 800.
    RECT rect{0, 0, width, height};
    Platform::AdjustWindowRect(&rect, dwStyle, false);
    const int windowWidth = rect.right - rect.left;
    const int windowHeight = rect.bottom - rect.top;
    int x = 0;
    int y = 0;
    if (!bFullScreen) {
        // Centres the outer frame: 1920 - 806 leaves 1114, so x is 557. A window wider than the
        // screen gets a negative x and overhangs both sides equally.
        x = (Platform::GetSystemMetrics(SM_CXSCREEN) - windowWidth) / 2;
        y = (Platform::GetSystemMetrics(SM_CYSCREEN) - windowHeight) / 2;
    }

    HWND hWnd = Platform::CreateWindow(WINDOW_CLASS, WINDOW_TITLE, dwStyle, x, y, windowWidth, windowHeight);
    if (!hWnd) {
        LOG_ASSERT_MSG(WINDOW_FAILED);
        ShowErrorBox(WINDOW_FAILED_BOX);
        return FALSE;
    }
    Platform::ShowWindow(hWnd, SW_SHOWNORMAL);
    Platform::UpdateWindow(hWnd);
    Platform::SetFocus(hWnd);
    g_hWnd = hWnd;
    return TRUE;
}

void DestroyMainWindow() {
    if (g_hWnd) Platform::DestroyWindow(g_hWnd);
    g_hWnd = nullptr;
    // A later start-up in the same process registers the class again.
    if (s_bClassRegistered) Platform::UnregisterClass(WINDOW_CLASS);
    s_bClassRegistered = false;
}

LRESULT WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (g_pGUI && g_pGUI->HandleWindowMessage(hWnd, uMsg, wParam, lParam)) return 0;

    switch (uMsg) {
    case WM_CLOSE:
        // The window itself goes at shutdown.
        Platform::PostQuitMessage(0);
        // Returning here keeps the message from DefWindowProc, whose answer to WM_CLOSE would
        // destroy the window at once.
        return 0;
    case WM_ACTIVATEAPP:
        return 0;
    case WM_SYSCOMMAND:
        // Alt must not open the system menu; no screen saver or monitor power-saving during play.
        if (wParam == SC_KEYMENU || wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
        break;
    case WM_MOUSEWHEEL:
        // The wheel delta is signed, but it is passed on as its 16 raw bits: -120 arrives as
        // 65416.
        if (g_pInput) g_pInput->AddWheel(static_cast<WORD>(HIWORD(wParam)));
        break;
    default:
        break;
    }
    return Platform::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

int SetDisplayMode(BOOL bSet, int width, int height, int bpp) {
    if (!bSet) {
        Platform::RestoreDisplayMode();
        return 1;
    }
    WriteErrLog("%d x %d x %d", width, height, bpp);
    Platform::DisplayMode mode{width, height, bpp};
    if (!Platform::TestDisplayMode(mode)) {
        // The fallback keeps the requested depth. If it is refused as well, the current mode stays
        // and the result is still 1.
        mode = Platform::DisplayMode{800, 600, bpp};
        if (!Platform::TestDisplayMode(mode)) return 1;
    }
    Platform::ApplyDisplayMode(mode);
    return 1;
}
