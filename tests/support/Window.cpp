/*
 * Makes a headless window under a numbered window class of its own, pumps waiting messages, and
 * undoes window and class on destruction, in that order.
 */
#include "support/Window.h"

namespace support {

namespace {
int s_nWindows = 0;
}  // namespace

TestWindow::TestWindow(int width, int height, DWORD style, WNDPROC proc, VideoAfter after)
    : m_class("Support Test Window " + std::to_string(++s_nWindows)), m_after(after) {
    if (!Platform::InitVideo()) return;
    Platform::RegisterClass(Platform::WindowClass{m_class.c_str(), proc ? proc : Platform::DefWindowProc, 0});
    m_hWnd = Platform::CreateWindow(m_class.c_str(), "test", style, 0, 0, width, height);
}

TestWindow::~TestWindow() {
    // A test may have destroyed the window itself, so the handle is checked for still naming one
    // before it is destroyed.
    if (m_hWnd && Platform::IsWindow(m_hWnd)) Platform::DestroyWindow(m_hWnd);
    Platform::UnregisterClass(m_class.c_str());
    if (m_after == SHUT_DOWN_VIDEO) Platform::ShutdownVideo();
}

void TestWindow::Pump() {
    MSG message;
    while (Platform::PeekMessage(&message)) {
        Platform::TranslateMessage(&message);
        Platform::DispatchMessage(&message);
    }
}

}  // namespace support
