// The notice browser: shows the update server's notice page in its rectangle of the patch screen.
// It fetches the page and shows it laid out by litehtml (NoticePage.h), or its text (NoticeText.h) when
// litehtml refuses the page; nothing of the page runs.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "Platform/Cursor.h"
#include "Platform/Http.h"
#include "Platform/WinTypes.h"
#include "launcher/Canvas.h"
#include "launcher/NoticePage.h"
#include "launcher/NoticeText.h"

class CWebBrowser {
public:
    CWebBrowser() = default;
    ~CWebBrowser();  // stops a fetch that still runs
    CWebBrowser(const CWebBrowser&) = delete;
    CWebBrowser& operator=(const CWebBrowser&) = delete;

    BOOL Create(const RECT& rect);
    void MoveWindow(int x, int y, int width, int height);
    // Starts fetching the page; the previous page goes.
    void Navigate(const std::string& url, const Platform::HttpOptions& options = {});
    // True while the page is loading.
    bool GetBusy() const;
    // The page's current image: a blank page while it loads, then its text from the top (less the lines
    // scrolled past).
    void Draw(CCanvas& dc) const;
    // A click at (x, y) of the window: a link under it is followed, on the update server's host in the
    // browser, to another host in the system's browser; "javascript:" links do nothing. False when the
    // point is outside the rectangle.
    bool Click(int x, int y);
    // Moves the text by whole lines (positive: further down the page).
    void Scroll(int lines);
    // The pointer at (x, y) of the window: a hand over a link of the page, the arrow elsewhere.
    void MouseMove(int x, int y);
    // The pointer the browser last asked for.
    Platform::CursorShape Cursor() const { return m_cursor; }

    int ScrolledLines() const { return m_nScroll; }
    const RECT& Rect() const { return m_rect; }
    const std::string& Url() const { return m_strUrl; }
    bool Failed() const;
    std::vector<CNoticeBlock> Blocks() const;
    // The page as litehtml laid it out on the last Draw (not Loaded when the text is shown instead).
    const CNoticePage& Page() const { return m_page; }
    // How far the page is drawn scrolled down, in pixels.
    int ScrolledPixels() const;
    // The lines as last laid out by Draw, for tests.
    const std::vector<std::string>& Lines() const { return m_lines; }

    // The page announces no size of its own: its transfer is cut off here.
    static constexpr size_t kLargestPage = 1 << 20;
    // The page's pictures: how many are fetched, the bytes of each, and the pixels one may have (its
    // header is read before it is decoded).
    static constexpr size_t kMostPictures = 32;
    static constexpr size_t kLargestPicture = 4 << 20;
    static constexpr long long kMostPicturePixels = 2048 * 2048;
    static constexpr uint32_t kPageColour = 0xFFFFFFFF;
    static constexpr uint32_t kInkColour = 0xFF000000;
    static constexpr uint32_t kNoteColour = 0xFF808080;
    static constexpr int kMargin = 8;

private:
    struct CLoad;
    void Stop();
    void Layout(Platform::Renderer* renderer) const;
    void ShowCursor(Platform::CursorShape shape);

    RECT m_rect{};
    std::string m_strUrl;
    Platform::HttpOptions m_options;
    std::shared_ptr<CLoad> m_pLoad;
    std::thread m_thread;
    int m_nScroll = 0;
    Platform::CursorShape m_cursor = Platform::CursorShape::Arrow;
    POINT m_mouse{};  // where the pointer last moved to, once it has
    bool m_bMouse = false;
    // Laid out on the window's thread, where the fonts are.
    mutable bool m_bLaidOut = false;
    mutable std::vector<std::string> m_lines;
    mutable std::vector<Platform::FontId> m_lineFonts;
    mutable std::vector<int> m_lineTops;
    mutable int m_nLineHeight = 0;
    mutable bool m_bFailed = false;
    mutable Platform::FontId m_hFont = 0, m_hHeadingFont = 0;
    mutable CNoticePage m_page;
};
