/*
 * Joins the launcher's window to its screens, its notice page and its script. Messages enter at
 * WindowProc; a mouse press or release goes to the screens first, and one they do not take may go
 * to the notice page. A release comes back as an action byte, which DoPatchAction or
 * DoServerAction turns into a change of screen, a started program or the end. The view owns the
 * notice browser and only lends it to the patch screen, so the two are kept in step whenever it is
 * made or destroyed. A timer repaints and steps the script.
 */
#include "launcher/LauncherView.h"
#include <cstdio>
#include "Platform/Display.h"
#include "Platform/Files.h"
#include "Platform/System.h"
#include "Platform/Window.h"
#include "Settings.h"
#include "launcher/Element.h"
#include "launcher/LauncherMessages.h"
#include "launcher/LauncherScript.h"
#include "launcher/LauncherTexts.h"
#include "launcher/LauncherWindow.h"
#include "launcher/PatchWorker.h"

// Set by OnInitialUpdate and cleared by OnDestroy. Skins find their renderer through it, so they
// can be loaded only in between.
HWND g_hViewWnd = nullptr;

Platform::Renderer* ViewRenderer() { return g_hViewWnd ? Platform::Renderer::ForWindow(g_hViewWnd) : nullptr; }

namespace {

void Box(const char* text) { Platform::MessageBox(g_hViewWnd, text, LauncherText::kProduct, MB_OK); }

void StartFailedBox(const char* program) {
    char text[256];
    std::snprintf(text, sizeof text, LauncherText::kStartFailed, Platform::ExecutableName(program).c_str());
    Box(text);
}

}  // namespace

CLauncher_View::CLauncher_View(Config config) : m_config(std::move(config)) {
    if (m_config.baseUrl.empty()) m_config.baseUrl = UpdateBaseUrl(Settings::kUpdateHost);
}

// OnDestroy also runs on WM_DESTROY, so its steps must bear being repeated.
CLauncher_View::~CLauncher_View() { OnDestroy(); }

void CLauncher_View::OnInitialUpdate(HWND hwnd) {
    m_hWnd = hwnd;
    // Must come before the screens load, because CBitmapImage::Load fails while ViewRenderer gives
    // null.
    g_hViewWnd = hwnd;
    // After a failure here there are no screens and no repaint timer, which is one reason why the
    // message handlers test m_pScreens.
    if (!m_static.Create(kStaticText, true, kStaticRect, hwnd, kStaticId)) {
        Box(LauncherText::kStaticFailed);
        return;
    }
    CreateNoticeBrowser();
    m_pServerList = std::make_unique<CServerList>();
    m_pServerList->Load();

    CPatchScreen::Config pc;
    pc.baseUrl = m_config.baseUrl;
    pc.installFolder = m_config.installFolder;
    pc.reportWaitMs = m_config.reportWaitMs;
    pc.musicDllSize = m_config.musicDllSize;
    pc.http = m_config.http;
    m_pScreens = std::make_unique<CScreenManager>(pc, m_pServerList.get());
    bool loaded = m_pScreens->Load();
    // The browser was made before the screens existed, so CreateNoticeBrowser could not hand it
    // over itself.
    if (CPatchScreen* patch = m_pScreens->PatchScreen()) patch->SetNoticeBrowser(m_pBrowser.get());
    if (loaded)
        Platform::SetTimer(hwnd, kRepaintTimerId, kRepaintTimerMs);
    else
        Box(LauncherText::kRenderFailed);

    if (!m_config.scriptFile.empty()) {
        m_pScript = std::make_unique<CLauncherScript>();
        if (!m_pScript->Load(m_config.scriptFile)) std::fprintf(stderr, "%s: cannot be read\n", m_config.scriptFile.c_str());
    }
}

void CLauncher_View::OnDestroy() {
    // The screens end before the server list they show.
    m_pScreens.reset();
    m_pServerList.reset();
    if (m_hWnd) Platform::KillTimer(m_hWnd, kRepaintTimerId);
    // The screens are already gone here, so there is no patch screen left that could hold the
    // pointer.
    if (m_pBrowser) DestroyNoticeBrowser();
    m_static.DestroyWindow();
    m_pScript.reset();
    // Clears the global only if it still names this view's window.
    if (g_hViewWnd == m_hWnd) g_hViewWnd = nullptr;
    m_hWnd = nullptr;
}

void CLauncher_View::OnDraw() {
    if (m_pScreens) m_pScreens->Draw();
}

BOOL CLauncher_View::CreateNoticeBrowser() {
    if (m_pBrowser) DestroyNoticeBrowser();
    auto browser = std::make_unique<CWebBrowser>();
    if (!browser->Create(kBrowserCreateRect)) {
        Box(LauncherText::kBrowserFailed);
        return FALSE;
    }
    const RECT& at = CPatchScreen::kNoticeRect;
    browser->MoveWindow(at.left, at.top, at.right - at.left, at.bottom - at.top);
    browser->Navigate(m_config.baseUrl + kNoticePage, m_config.http);
    // One short pause for a page that is still loading, not a wait until it is done.
    if (browser->GetBusy()) Platform::Sleep(200);
    // The browser is taken over only after Create has succeeded; after a failure m_pBrowser stays
    // empty and the launcher goes on without the page.
    m_pBrowser = std::move(browser);
    ++m_nBrowsersCreated;
    if (m_pScreens && m_pScreens->PatchScreen()) m_pScreens->PatchScreen()->SetNoticeBrowser(m_pBrowser.get());
    return TRUE;
}

void CLauncher_View::DestroyNoticeBrowser() {
    // The patch screen must let go of the pointer before the browser is destroyed.
    if (m_pScreens && m_pScreens->PatchScreen()) m_pScreens->PatchScreen()->SetNoticeBrowser(nullptr);
    if (!m_pBrowser) return;
    m_pBrowser.reset();
    ++m_nBrowsersDestroyed;
}

void CLauncher_View::Quit() {
    m_bQuitRequested = true;
    Platform::PostQuitMessage(0);
}

void CLauncher_View::DoPatchAction(BYTE action) {
    switch (action) {
    case PATCH_ACTION_START:
        m_pScreens->Toggle();
        // The page is shown on the patch screen only; SERVER_ACTION_CANCEL makes a new one on the
        // way back.
        DestroyNoticeBrowser();
        break;
    case PATCH_ACTION_SETUP:
        if (!Platform::StartProgram(kVideoSetupProgram, {})) StartFailedBox(kVideoSetupProgram);
        // The launcher ends whether or not the setup program started; after a failure the box has
        // already named it.
        Quit();
        break;
    case PATCH_ACTION_CANCEL: Quit(); break;
    default: break;
    }
}

void CLauncher_View::DoServerAction(BYTE action) {
    switch (action) {
    case SERVER_ACTION_CANCEL:
        m_pScreens->Toggle();
        CreateNoticeBrowser();
        break;
    case SERVER_ACTION_START:
        HandOff();
        Quit();
        break;
    default: break;
    }
}

// Writes the chosen server to the index file and then starts the client, in that order, so that
// the file is complete before the client runs.
bool CLauncher_View::HandOff() {
    std::FILE* f = Platform::OpenFile(kServerIndexFile, "wb");
    if (!f) {
        Box(LauncherText::kServerIndexError);
        return false;
    }
    const auto index = static_cast<uint32_t>(g_nSelectedServer);
    // Lowest byte first, whatever the byte order of the machine: server 258 is written as 2, 1, 0,
    // 0.
    const unsigned char bytes[4] = {static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8),
                                    static_cast<unsigned char>(index >> 16), static_cast<unsigned char>(index >> 24)};
    bool written = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
    // Buffered bytes may fail only on closing, so the close counts too. It stands first in the
    // condition, because otherwise a failed write would skip it and leave the file open.
    written = std::fclose(f) == 0 && written;
    if (!written) {
        // A short file would read as another index.
        Platform::DeleteFile(kServerIndexFile);
        Box(LauncherText::kServerIndexError);
        return false;
    }
    if (!Platform::StartProgram(kClientProgram, {kClientArgument})) {
        StartFailedBox(kClientProgram);
        return false;
    }
    return true;
}

void CLauncher_View::OnLButtonDown(int x, int y, LPARAM lParam) {
    if (m_pScreens && m_pScreens->MouseDown(x, y)) return;
    // A press on the notice page is the page's (its links), not a drag.
    if (m_pBrowser && m_pScreens && !m_pScreens->OnServerScreen() && PtInElement(m_pBrowser->Rect(), x, y)) return;
    // A press that no widget takes drags the whole window.
    ++m_nDragRequests;
    // The default handling of a press on the caption moves the window, so the press is passed on
    // as one.
    Platform::DefWindowProc(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
}

void CLauncher_View::OnLButtonUp(int x, int y) {
    if (!m_pScreens) return;
    // Read before MouseUp, so that the action is looked up for the screen on which the button was
    // released.
    bool serverScreen = m_pScreens->OnServerScreen();
    BYTE action = m_pScreens->MouseUp(x, y);
    // A release that no button takes may follow a link of the notice page.
    if (!serverScreen && action == NO_ACTION && m_pBrowser && m_pBrowser->Click(x, y)) return;
    if (serverScreen)
        DoServerAction(action);
    else
        DoPatchAction(action);
}

void CLauncher_View::OnLButtonDblClk() {
    // Does the same as the start button, but only with a server index of 0 or more.
    if (m_pScreens && m_pScreens->OnServerScreen() && g_nSelectedServer >= 0) DoServerAction(SERVER_ACTION_START);
}

void CLauncher_View::OnTimer() {
    // Painting comes first, so a "shot" in the script saves the frame just drawn.
    OnDraw();
    if (m_pScript) m_pScript->Step(*this);
}

void CLauncher_View::OnMouseWheel(int x, int y, int delta) {
    if (!m_pBrowser || !m_pScreens || m_pScreens->OnServerScreen()) return;
    if (!PtInElement(m_pBrowser->Rect(), x, y)) return;
    // Only the direction counts: a delta of 120 and one of 240 both scroll by kWheelLines.
    m_pBrowser->Scroll(delta > 0 ? -kWheelLines : kWheelLines);
}

LRESULT CLauncher_View::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Once the launcher has handed over or is quitting, the mouse does nothing more.
    bool mouse = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK;
    // Such messages can still be waiting in the queue when Quit is called, and a second release
    // could otherwise start another program.
    if (mouse && m_bQuitRequested) return 0;
    switch (msg) {
    case WM_LBUTTONDOWN: OnLButtonDown(x, y, lParam); return 0;
    case WM_LBUTTONUP: OnLButtonUp(x, y); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(); return 0;
    case WM_TIMER: OnTimer(); return 0;
    case WM_PAINT: OnDraw(); return 0;
    // HIWORD gives an unsigned value, so the cast brings back the sign: 0xFF88 becomes -120.
    case WM_MOUSEWHEEL: OnMouseWheel(x, y, static_cast<int16_t>(HIWORD(wParam))); return 0;
    case WM_MOUSEMOVE:  // the notice page's pointer: a hand over its links
        if (m_pBrowser && m_pScreens && !m_pScreens->OnServerScreen()) m_pBrowser->MouseMove(x, y);
        return Platform::DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_PATCH_STATUS:
    case WM_PATCH_DONE: return 0;  // the screens repaint on the timers
    default: return Platform::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
