/*
 * Makes the launcher's window and routes its messages. Create stores the frame in a file-wide
 * pointer before the window exists, because the window procedure is static and finds the frame,
 * and through it the view, only there. Once the window is destroyed, the program is told to quit.
 */
#include "launcher/MainFrame.h"
#include "Platform/Window.h"
#include "launcher/LauncherLook.h"
#include "launcher/LauncherTexts.h"
#include "launcher/LauncherView.h"

namespace {
CMainFrame* g_pFrame = nullptr;  // the one frame, for the window procedure
}

CMainFrame::~CMainFrame() {
    if (m_hWnd && Platform::IsWindow(m_hWnd)) Platform::DestroyWindow(m_hWnd);
    if (g_pFrame == this) g_pFrame = nullptr;
    Platform::UnregisterClass(kClassName);
}

RECT CMainFrame::PreCreateWindow() {
    using namespace LauncherLook;
    RECT work{0, 0, kWindowWidth, kWindowHeight};
    Platform::GetWorkArea(&work);
    // A work area of 1920 x 1040 starting at 0,0 puts the 800 x 600 window at 560,220.
    int x = work.left + (work.right - work.left - kWindowWidth) / 2;
    int y = work.top + (work.bottom - work.top - kWindowHeight) / 2;
    return RECT{x, y, x + kWindowWidth, y + kWindowHeight};
}

HWND CMainFrame::Create() {
    g_pFrame = this;
    Platform::UnregisterClass(kClassName);
    Platform::WindowClass wc;
    wc.name = kClassName;
    wc.proc = WindowProc;
    wc.doubleClicks = true;  // the view's class takes double clicks
    if (!Platform::RegisterClass(wc)) return nullptr;
    RECT r = PreCreateWindow();
    m_hWnd = Platform::CreateWindow(kClassName, "", kStyle, r.left, r.top, r.right - r.left, r.bottom - r.top);
    return m_hWnd;
}

void CMainFrame::OnCreate(HWND hwnd) {
    m_hWnd = hwnd;
    Platform::SetWindowTitle(hwnd, LauncherText::kFrameTitle);
}

LRESULT CMainFrame::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CMainFrame* frame = g_pFrame;
    if (!frame) return Platform::DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_CREATE) {
        frame->OnCreate(hwnd);
        return 0;
    }
    LRESULT result = frame->m_pView ? frame->m_pView->WindowProc(hwnd, msg, wParam, lParam)
                                    : Platform::DefWindowProc(hwnd, msg, wParam, lParam);
    // The main window gone ends the program.
    if (msg == WM_DESTROY) {
        // The view has already had the message by now. Clearing the handle keeps the destructor
        // from destroying the window a second time.
        frame->m_hWnd = nullptr;
        Platform::PostQuitMessage(0);
    }
    return result;
}
