// A headless window with the GUI made from the staged installation's layouts, and helpers that act
// as the player through the GUI's window-message entry.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CUInterface.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Platform/Window.h"
#include "support/Folders.h"
#include "support/Packages.h"
#include "support/Window.h"

inline gui::CUInterface* g_pTestGui = nullptr;

inline LRESULT GuiTestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_pTestGui && g_pTestGui->HandleWindowMessage(hwnd, msg, wParam, lParam)) return 0;
    return Platform::DefWindowProc(hwnd, msg, wParam, lParam);
}

// The installed item catalogue, made and loaded as start-up makes it, for the scope (the GUI's names
// come from it). Made in the staged installation's folder, before the GUI.
class InstalledCatalogue {
public:
    InstalledCatalogue() : m_package("ItemInfoMgr") {
        m_pCatalogue = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
        EXPECT_NE(m_pCatalogue, nullptr);
        if (m_pCatalogue) EXPECT_EQ(m_pCatalogue->Init(), 1);
    }
    ~InstalledCatalogue() {
        if (m_pCatalogue) m_pCatalogue->Release();
    }
    InstalledCatalogue(const InstalledCatalogue&) = delete;
    InstalledCatalogue& operator=(const InstalledCatalogue&) = delete;

private:
    support::PackageScope m_package;
    ItemInfoMgr* m_pCatalogue = nullptr;
};

using support::ReadFile;
using support::StageFolder;
using support::TempFolder;

class GuiTest : public ::testing::Test {
protected:
    static constexpr int W = 800, H = 600;

    void SetUp() override {
        m_window = std::make_unique<support::TestWindow>(W, H, WS_CAPTION, GuiTestProc);
        hwnd = m_window->Handle();
        ASSERT_NE(hwnd, nullptr);
        m_in = std::make_unique<support::InFolder>(Folder());
    }
    void TearDown() override {
        g_pTestGui = nullptr;
        if (gui) gui->Release();
        gui = nullptr;
        m_in.reset();
        m_window.reset();
    }
    // The folder whose "GUI/" the GUI reads; the staged installation unless a test says otherwise.
    virtual std::string Folder() { return StageFolder(); }

    void Make(int width = W, int height = H) {
        gui = new gui::CUInterface();
        ASSERT_EQ(gui->Create(width, height, 1), 1);
        ASSERT_EQ(gui->SetDevice(hwnd, nullptr), 1);
        g_pTestGui = gui;
    }

    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return gui->HandleWindowMessage(hwnd, msg, w, l); }
    POINT Centre(const char* control) {
        RECT r{};
        EXPECT_TRUE(gui->GetControlRect(control, &r)) << control;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Press(POINT p) {
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    void Release(POINT p) {
        Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    void Click(const char* control) {
        POINT p = Centre(control);
        Press(p);
        Release(p);
    }
    void Type(const std::string& bytes) {
        for (unsigned char c : bytes) Send(WM_CHAR, c, 1);
    }
    // A key as the window gives it: down (then its character for Enter, Tab, Backspace, Esc) and up.
    LRESULT Key(WPARAM vk, int scan) {
        LRESULT down = Send(WM_KEYDOWN, vk, 1 | (static_cast<LPARAM>(scan) << 16));
        MSG m{hwnd, WM_KEYDOWN, vk, 1 | (static_cast<LPARAM>(scan) << 16), 0};
        if (Platform::TranslateMessage(&m)) Pump();
        Send(WM_KEYUP, vk, 1 | (static_cast<LPARAM>(scan) << 16) | (LPARAM{3} << 30));
        return down;
    }
    // Hands out waiting window messages as the main loop does.
    static void Pump() { support::TestWindow::Pump(); }

    struct Ev {
        std::string name;
        int code = 0;
        DWORD p1 = 0, p2 = 0;
    };
    std::vector<Ev> Events() {
        std::vector<Ev> out;
        char name[GUI_EVENT_NAME_SIZE];
        Ev e;
        while (gui->PollEvent(name, &e.code, &e.p1, &e.p2)) {
            e.name = name;
            out.push_back(e);
        }
        return out;
    }
    std::string Text(const char* control) {
        GuiControlState s;
        EXPECT_TRUE(gui->GetControl(control, &s)) << control;
        return s.text;
    }
    bool Visible(const char* control) {
        GuiControlState s;
        return gui->GetControl(control, &s) && s.visible;
    }

    HWND hwnd = nullptr;
    gui::CUInterface* gui = nullptr;

private:
    std::unique_ptr<support::TestWindow> m_window;
    std::unique_ptr<support::InFolder> m_in;
};
