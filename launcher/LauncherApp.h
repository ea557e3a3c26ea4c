// The launcher program: one instance at a time, one window, its message loop.
#pragma once
#include <memory>
#include "Platform/WinTypes.h"
#include "launcher/LauncherView.h"
#include "launcher/MainFrame.h"

class CLauncher_App {
public:
    CLauncher_App() = default;
    ~CLauncher_App();

    // The single-instance check, the frame and the view (whose initial update starts the patch worker),
    // then the window shown. FALSE ends the program.
    BOOL InitInstance(CLauncher_View::Config config);
    // The message loop, until the quit message; its exit code.
    int Run();
    // Destroys the window (which releases the screens and stops the worker) and closes the devices.
    int ExitInstance();

    CLauncher_View* View() const { return m_pView.get(); }
    CMainFrame* Frame() const { return m_pFrame.get(); }

private:
    std::unique_ptr<CLauncher_View> m_pView;
    std::unique_ptr<CMainFrame> m_pFrame;
    bool m_bDevices = false;
    int m_nExitCode = 0;
};
