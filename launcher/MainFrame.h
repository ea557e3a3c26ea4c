// The launcher's frame: one borderless 800 x 600 window centred on the work area, holding the view.
#pragma once
#include "Platform/WinTypes.h"

class CLauncher_View;

class CMainFrame {
public:
    static constexpr char kClassName[] = "Brakkel";
    static constexpr DWORD kStyle = WS_POPUP;

    explicit CMainFrame(CLauncher_View* view) : m_pView(view) {}
    ~CMainFrame();

    // The window's rectangle: 800 x 600 in the middle of the work area.
    static RECT PreCreateWindow();
    // Registers the class and makes the window (hidden until shown); null on failure.
    HWND Create();
    HWND Window() const { return m_hWnd; }

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCreate(HWND hwnd);

    CLauncher_View* m_pView;
    HWND m_hWnd = nullptr;
};
