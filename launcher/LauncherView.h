// The launcher's view: shows the current screen, takes the mouse, and carries out the screens' actions
// (toggling screens, starting the video set-up or the client, quitting).
#pragma once
#include <memory>
#include <string>
#include "Platform/Http.h"
#include "Platform/WinTypes.h"
#include "launcher/ScreenManager.h"
#include "launcher/ServerList.h"
#include "launcher/StaticControl.h"
#include "launcher/WebBrowser.h"

class CLauncherScript;

class CLauncher_View {
public:
    struct Config {
        std::string baseUrl;        // empty: UpdateBaseUrl of the installation's setting
        std::string installFolder;  // empty: the current folder
        DWORD reportWaitMs = 1000;
        long long musicDllSize = -1;
        Platform::HttpOptions http;
        std::string scriptFile;     // player actions for tests (LauncherScript.h); empty: none
    };
    static constexpr UINT kRepaintTimerId = 1;
    static constexpr UINT kRepaintTimerMs = 300;
    static constexpr RECT kBrowserCreateRect{0, 0, 469, 284};
    static constexpr RECT kStaticRect{0, 0, 10, 10};
    static constexpr UINT kStaticId = 4000;
    static constexpr char kStaticText[] = "WEB";
    static constexpr int kWheelLines = 3;

    explicit CLauncher_View(Config config);
    ~CLauncher_View();

    // The window procedure's part for the view (all messages but the frame's own).
    LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The "WEB" control, browser, server list, screens (which start the patch worker) and the repaint
    // timer; without the control nothing else is made.
    void OnInitialUpdate(HWND hwnd);
    void OnDestroy();
    void OnDraw();

    BOOL CreateNoticeBrowser();
    void DestroyNoticeBrowser();
    void DoPatchAction(BYTE action);
    void DoServerAction(BYTE action);
    // Writes "si.tmp" with the selected server's index and starts the client.
    bool HandOff();

    // The base address the patches and the notice page come from.
    const std::string& BaseUrl() const { return m_config.baseUrl; }
    CScreenManager* Screens() const { return m_pScreens.get(); }
    const CServerList* ServerList() const { return m_pServerList.get(); }
    CWebBrowser* Browser() const { return m_pBrowser.get(); }
    const CStaticControl& StaticControl() const { return m_static; }
    HWND Window() const { return m_hWnd; }
    // For tests: how often the notice browser was made and destroyed, presses that dragged the window,
    // and whether the launcher has asked to quit.
    int BrowsersCreated() const { return m_nBrowsersCreated; }
    int BrowsersDestroyed() const { return m_nBrowsersDestroyed; }
    int DragRequests() const { return m_nDragRequests; }
    bool QuitRequested() const { return m_bQuitRequested; }

private:
    void OnLButtonDown(int x, int y, LPARAM lParam);
    void OnLButtonUp(int x, int y);
    void OnLButtonDblClk();
    void OnTimer();
    void OnMouseWheel(int x, int y, int delta);
    void Quit();

    Config m_config;
    HWND m_hWnd = nullptr;
    std::unique_ptr<CServerList> m_pServerList;
    std::unique_ptr<CScreenManager> m_pScreens;
    std::unique_ptr<CWebBrowser> m_pBrowser;
    CStaticControl m_static;
    std::unique_ptr<CLauncherScript> m_pScript;
    int m_nBrowsersCreated = 0;
    int m_nBrowsersDestroyed = 0;
    int m_nDragRequests = 0;
    bool m_bQuitRequested = false;
};
