// A window of the headless windowing system for a test, with a procedure of the test's own.
#pragma once
#include <string>

#include "Platform/Window.h"

namespace support {

class TestWindow {
public:
    enum VideoAfter {
        SHUT_DOWN_VIDEO,  // the windowing system ends with the window
        KEEP_VIDEO,       // it stays on (fonts and renderers live until the program shuts it down)
    };
    // A window of that client size; its messages go to the procedure (the default one when null).
    explicit TestWindow(int width = 800, int height = 600, DWORD style = WS_CAPTION, WNDPROC proc = nullptr,
                        VideoAfter after = SHUT_DOWN_VIDEO);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Null when the window could not be made.
    HWND Handle() const { return m_hWnd; }
    // Hands out the waiting window messages as the main loop does.
    static void Pump();

private:
    std::string m_class;
    HWND m_hWnd = nullptr;
    VideoAfter m_after;
};

}  // namespace support
