// The patch screen: the notice page, two status lines and two bars while the patch worker runs, and the
// start, set-up and cancel buttons.
#pragma once
#include <memory>
#include <string>
#include "Platform/Http.h"
#include "launcher/BitmapImage.h"
#include "launcher/Canvas.h"
#include "launcher/PatchWorker.h"
#include "launcher/ProgressBar.h"
#include "launcher/Screen.h"

class CWebBrowser;

// The patch screen's actions.
enum : BYTE { PATCH_ACTION_START = 0, PATCH_ACTION_SETUP = 1, PATCH_ACTION_CANCEL = 2 };

class CPatchScreen : public CScreen {
public:
    struct Config {
        std::string baseUrl;        // empty: the installation's update server
        std::string installFolder;  // empty: the current folder
        DWORD reportWaitMs = 1000;  // how long each text stays before the next step
        long long musicDllSize = -1;
        Platform::HttpOptions http;
    };
    static constexpr RECT kStartRect{269, 540, 344, 554};
    static constexpr RECT kSetupRect{362, 540, 437, 554};
    static constexpr RECT kCancelRect{455, 540, 530, 554};
    static constexpr POINT kPatchBackAt{148, 81};
    static constexpr POINT kPatchAt{148, 412};
    static constexpr RECT kNoticeRect{167, 101, 167 + 469, 101 + 284};
    static constexpr POINT kFileBarAt{217, 446};
    static constexpr POINT kTotalBarAt{217, 489};
    static constexpr POINT kStatus1At{217, 425};
    static constexpr POINT kStatus2At{217, 468};

    explicit CPatchScreen(Config config);
    ~CPatchScreen() override;

    // Skins, font, bars, button states, the connecting text, and last the worker; 0 when it cannot start.
    BOOL Load() override;
    BOOL Draw() override;
    BOOL MouseDown(int x, int y) override;
    BYTE MouseUp(int x, int y) override;
    // Stops the worker if it still runs.
    void Release() override;

    // The notice browser drawn in its rectangle while it exists (null: none).
    void SetNoticeBrowser(const CWebBrowser* browser) { m_pBrowser = browser; }
    CPatchWorker* Worker() const { return m_pWorker.get(); }
    const CCanvas& Canvas() const { return m_dc; }

private:
    // The start and set-up buttons' release inside: the text, its wait and the button sound.
    void Acknowledge(const char* text);

    Config m_config;
    std::unique_ptr<CPatchWorker> m_pWorker;
    Platform::FontId m_hFont = 0;
    CCanvas m_dc;
    CBitmapImage m_mainBack, m_patchBack, m_patch;
    CStateSkins m_start, m_cancel, m_setup;
    CProgressBar m_fileBar, m_totalBar;
    const CWebBrowser* m_pBrowser = nullptr;
};
