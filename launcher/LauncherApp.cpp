/*
 * Starts the launcher, runs its message loop and takes it down again. InitInstance takes the
 * instance lock, then video, audio, view and window, and gives up at the first failure except that
 * of audio. Run ends on the quit message and keeps its code, which ExitInstance returns. The
 * destructor calls ExitInstance as well; after an explicit call the pointers are empty and the
 * device flag is down, so nothing is closed twice.
 */
#include "launcher/LauncherApp.h"
#include <cstdio>
#include <string>
#include "Platform/Audio.h"
#include "Platform/Display.h"
#include "Platform/System.h"
#include "Platform/Window.h"
#include "launcher/LauncherTexts.h"

CLauncher_App::~CLauncher_App() { ExitInstance(); }

BOOL CLauncher_App::InitInstance(CLauncher_View::Config config) {
    std::string lockFile, lockError;
    switch (Platform::TryInstanceLock(LauncherText::kInstanceName, &lockFile, &lockError)) {
    case Platform::InstanceLock::Acquired: break;
    case Platform::InstanceLock::HeldElsewhere:
        Platform::MessageBox(nullptr, LauncherText::kAlreadyRunning, LauncherText::kProduct, MB_OK);
        return FALSE;
    case Platform::InstanceLock::Unavailable: {
        // Without the lock a second launcher could patch the same folder at the same time.
        std::fprintf(stderr, "Brakkel: the lock file %s cannot be opened: %s\n", lockFile.c_str(), lockError.c_str());
        char text[600];
        std::snprintf(text, sizeof text, LauncherText::kLockFailed, lockFile.c_str());
        Platform::MessageBox(nullptr, text, LauncherText::kProduct, MB_OK);
        return FALSE;
    }
    }
    if (!Platform::InitVideo()) {
        std::fprintf(stderr, "Brakkel: the windowing system cannot start\n");
        return FALSE;
    }
    // Set before the window is made, so that ExitInstance shuts the devices down even when that
    // fails.
    m_bDevices = true;
    Platform::OpenAudio();  // without a device the sounds are skipped
    m_pView = std::make_unique<CLauncher_View>(std::move(config));
    m_pFrame = std::make_unique<CMainFrame>(m_pView.get());
    HWND hwnd = m_pFrame->Create();
    if (!hwnd) {
        std::fprintf(stderr, "Brakkel: the window cannot be made\n");
        return FALSE;
    }
    m_pView->OnInitialUpdate(hwnd);
    Platform::ShowWindow(hwnd, SW_SHOWNORMAL);
    Platform::UpdateWindow(hwnd);
    return TRUE;
}

int CLauncher_App::Run() {
    MSG msg;
    for (;;) {
        // Empties the queue before waiting; whatever stands behind the quit message is not
        // dispatched.
        while (Platform::PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) {
                m_nExitCode = static_cast<int>(static_cast<intptr_t>(msg.wParam));
                return m_nExitCode;
            }
            Platform::TranslateMessage(&msg);
            Platform::DispatchMessage(&msg);
        }
        Platform::WaitMessage(100);
    }
}

int CLauncher_App::ExitInstance() {
    // The frame goes first because it was given a bare pointer to the view.
    m_pFrame.reset();  // destroys the window: the view releases the screens and the worker stops
    m_pView.reset();
    if (m_bDevices) {
        Platform::CloseAudio();
        Platform::ShutdownVideo();
        m_bDevices = false;
    }
    return m_nExitCode;
}
