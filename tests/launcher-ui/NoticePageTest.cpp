// The notice page as litehtml lays it out, drawn headless through the canvas: where its boxes lie, their
// colours on the screen, the clip to the browser's rectangle, both character sets alike, and hostile
// pages refused or bounded.
#include <gtest/gtest.h>
#include <chrono>
#include "Platform/Display.h"
#include "Platform/PictureHeader.h"
#include "Platform/Window.h"
#include "launcher/Canvas.h"
#include "launcher/NoticePage.h"
#include "launcher/NoticeText.h"

namespace {

constexpr RECT kRect{167, 101, 167 + 469, 101 + 284};
constexpr int kWidth = 469, kHeight = 284;
// "공지" in CP949 and in UTF-8.
constexpr char kHangulCp949[] = "\xb0\xf8\xc1\xf6";
constexpr char kHangulUtf8[] = "\xea\xb3\xb5\xec\xa7\x80";

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Platform::DefWindowProc(hwnd, msg, wParam, lParam); }

class NoticePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::InitVideo());
        Platform::RegisterClass(Platform::WindowClass{"VDNoticePageTest", Proc, 0});
        m_hWnd = Platform::CreateWindow("VDNoticePageTest", "notice", WS_POPUP, 0, 0, 800, 600);
        ASSERT_NE(nullptr, m_hWnd);
        m_pRenderer = Platform::Renderer::ForWindow(m_hWnd);
        ASSERT_NE(nullptr, m_pRenderer);
    }
    void TearDown() override {
        if (m_hWnd) Platform::DestroyWindow(m_hWnd);
    }
    // The page drawn in the browser's rectangle on a black window; the frame's pixels.
    std::vector<uint32_t> Shot(CNoticePage& page, int scroll = 0) {
        CCanvas dc(m_pRenderer);
        dc.FillRect(kRect.left, kRect.top, kWidth, kHeight, 0xFFFFFFFF);
        page.Draw(dc, kRect, scroll);
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!dc.Show() || !m_pRenderer->ReadPixels(&px, &w, &h) || w != 800) return {};
        return px;
    }
    static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[static_cast<size_t>(y) * 800 + x]; }
    RECT Box(const CNoticePage& page, const char* selector) {
        RECT r{};
        EXPECT_TRUE(page.BoxOf(selector, &r)) << selector;
        return r;
    }

    HWND m_hWnd = nullptr;
    Platform::Renderer* m_pRenderer = nullptr;
};

constexpr char kPage[] =
    "<html><head><title>t</title><style>#box { background: #ff0000; width: 100px; height: 30px; "
    "border: 2px solid #0000ff; }</style></head><body><h1 id=\"head\">Notice</h1>"
    "<table id=\"table\"><tr><td id=\"a\">one</td><td id=\"b\">two</td></tr><tr><td>three</td><td>four</td></tr>"
    "</table><div id=\"box\"></div><ul><li id=\"item\">first</li></ul><p id=\"hangul\">";

TEST_F(NoticePageTest, BoxesLieWhereTheStylesPutThem) {
    CNoticePage page;
    ASSERT_TRUE(page.Load(std::string(kPage) + kHangulUtf8 + "</p></body></html>", m_pRenderer, kWidth, kHeight));
    RECT head = Box(page, "#head"), table = Box(page, "#table"), a = Box(page, "#a"), b = Box(page, "#b");
    RECT box = Box(page, "#box"), item = Box(page, "#item"), hangul = Box(page, "#hangul");
    // The body's margin; the heading a whole line wide, its margin of .67em of 24 pixels collapsed with
    // the body's above it.
    EXPECT_EQ(8, head.left);
    EXPECT_EQ(16, head.top);
    EXPECT_EQ(kWidth - 16, head.right - head.left);
    // The table under the heading, its cells side by side in a row.
    EXPECT_GE(table.top, head.bottom);
    EXPECT_EQ(a.top, b.top);
    EXPECT_GT(b.left, a.right - 1);
    // The box: its content size, its border around it, under the table.
    EXPECT_EQ(10, box.left);
    EXPECT_EQ(100, box.right - box.left);
    EXPECT_EQ(30, box.bottom - box.top);
    EXPECT_GE(box.top, table.bottom + 2);
    // The list item indented by the list's padding; the Hangul paragraph after it.
    EXPECT_EQ(8 + 40, item.left);
    EXPECT_GT(hangul.top, item.bottom);
    EXPECT_GT(hangul.bottom - hangul.top, 0);

    std::vector<uint32_t> px = Shot(page);
    ASSERT_FALSE(px.empty());
    auto on = [&](const RECT& r, int dx, int dy) { return At(px, kRect.left + r.left + dx, kRect.top + r.top + dy); };
    EXPECT_EQ(0xFFFF0000u, on(box, 50, 15));   // the background
    EXPECT_EQ(0xFF0000FFu, on(box, -1, 15));   // the left border
    EXPECT_EQ(0xFF0000FFu, on(box, 50, 30));   // the bottom border
    EXPECT_EQ(0xFFFFFFFFu, on(box, 110, 15));  // the page beside it
    // Ink of the heading and of the Hangul text.
    for (const RECT* r : {&head, &hangul}) {
        bool ink = false;
        for (int x = 0; x < 60 && !ink; ++x)
            for (int y = 0; y < r->bottom - r->top && !ink; ++y) ink = on(*r, x, y) != 0xFFFFFFFFu;
        EXPECT_TRUE(ink);
    }
}

TEST_F(NoticePageTest, DrawingStaysInTheRectangleAndScrolls) {
    CNoticePage page;
    ASSERT_TRUE(page.Load("<body style=\"margin:0\"><div style=\"background:#00ff00;height:1000px\"></div>"
                          "<div style=\"background:#ff0000;height:50px\"></div></body>",
                          m_pRenderer, kWidth, kHeight));
    EXPECT_EQ(1050, page.Height());
    std::vector<uint32_t> px = Shot(page);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(0xFF00FF00u, At(px, kRect.left + 5, kRect.bottom - 1));
    EXPECT_EQ(0xFF000000u, At(px, kRect.left + 5, kRect.bottom));  // cut at the rectangle
    px = Shot(page, 1050 - kHeight);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(0xFFFF0000u, At(px, kRect.left + 5, kRect.bottom - 1));
    EXPECT_EQ(0xFF00FF00u, At(px, kRect.left + 5, kRect.top));
    EXPECT_EQ(0xFF000000u, At(px, kRect.left + 5, kRect.top - 1));
}

// The page's bytes are converted by their declared charset before layout: the same page in CP949 and in
// UTF-8 is drawn alike.
TEST_F(NoticePageTest, ACp949PageAndAUtf8PageShowTheSameGlyphs) {
    std::string cp949 = std::string("<html><head><meta charset=\"euc-kr\"></head><body><h2>") + kHangulCp949 +
                        "</h2><p>" + kHangulCp949 + " notice</p></body></html>";
    std::string utf8 = std::string("<html><head><meta charset=\"utf-8\"></head><body><h2>") + kHangulUtf8 +
                       "</h2><p>" + kHangulUtf8 + " notice</p></body></html>";
    CNoticePage a, b;
    ASSERT_TRUE(a.Load(NoticeToUtf8(cp949), m_pRenderer, kWidth, kHeight));
    ASSERT_TRUE(b.Load(NoticeToUtf8(utf8), m_pRenderer, kWidth, kHeight));
    std::vector<uint32_t> first = Shot(a), second = Shot(b);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
    size_t ink = 0;
    for (int y = kRect.top; y < kRect.bottom; ++y)
        for (int x = kRect.left; x < kRect.right; ++x) ink += At(first, x, y) != 0xFFFFFFFFu;
    EXPECT_GT(ink, 50u);
}

// A character CP949 has not (the em dash of "&mdash;") is drawn as itself, not as the "?" a round trip
// through CP949 would leave.
TEST_F(NoticePageTest, CharactersOutsideCp949AreDrawnAsThemselves) {
    auto shot = [&](const char* text) {
        CNoticePage page;
        EXPECT_TRUE(page.Load(std::string("<html><body><p>a") + text + "b</p></body></html>", m_pRenderer, kWidth,
                              kHeight));
        return Shot(page);
    };
    const std::vector<uint32_t> dash = shot("&mdash;"), literal = shot("\xe2\x80\x94"), question = shot("?");
    ASSERT_FALSE(dash.empty());
    EXPECT_TRUE(dash == literal);
    EXPECT_FALSE(dash == question);
}

TEST(NoticeNestingTest, DepthCountsOpenTagsOnly) {
    struct Case {
        const char* html;
        int depth;
    };
    for (const Case& c : {Case{"", 0}, Case{"text", 0}, Case{"<p>a</p><p>b</p>", 1}, Case{"<div><div><b>x</b></div></div>", 3},
                          Case{"<br><img src=a><hr/><meta charset=x>", 0}, Case{"<div/><span />", 0},
                          Case{"<!-- <div><div> --><p>", 1}, Case{"<script><div><div></script>", 1},
                          Case{"a < b <3 </>", 0}, Case{"<DIV><Div>", 2}, Case{"<div", 0}}) {
        EXPECT_EQ(c.depth, NoticeNestingDepth(c.html)) << c.html;
    }
}

TEST_F(NoticePageTest, HostilePagesAreRefusedOrBounded) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<div>";
    CNoticePage page;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(page.Load(deep, m_pRenderer, kWidth, kHeight));
    EXPECT_FALSE(page.Loaded());
    std::string limit;
    for (int i = 0; i < CNoticePage::kDeepestNesting - 2; ++i) limit += "<div>";
    EXPECT_TRUE(page.Load("<html><body>" + limit + "deep", m_pRenderer, kWidth, kHeight));
    // A big table: laid out, in bounded time.
    std::string table = "<table>";
    for (int r = 0; r < 300; ++r) {
        table += "<tr>";
        for (int c = 0; c < 10; ++c) table += "<td>" + std::to_string(r * 10 + c) + "</td>";
        table += "</tr>";
    }
    EXPECT_TRUE(page.Load(table + "</table>", m_pRenderer, kWidth, kHeight));
    EXPECT_GT(page.Height(), 300);
    EXPECT_FALSE(Shot(page).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Sizes come from the headers alone, so that a picture claiming to be huge is refused before decoding.
TEST(NoticePictureTest, SizesAreReadFromTheHeaders) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        bool ok;
        int w, h;
    };
    const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\0\0\x07"s;
    const std::string jpeg = "\xff\xd8\xff\xe0\0\x04\0\0\xff\xc0\0\x11\x08\0\x05\0\x0a\x03"s;
    for (const Case& c : {Case{png, true, 100000, 7}, Case{png.substr(0, 20), false, 0, 0},
                          Case{"GIF89a\x10\0\x20\0"s, true, 16, 32}, Case{"GIF87a\x10"s, false, 0, 0},
                          Case{"BM"s + std::string(12, '\0') + "\x28\0\0\0\x03\0\0\0\xfe\xff\xff\xff"s, true, 3, 2},
                          Case{jpeg, true, 10, 5}, Case{jpeg.substr(0, 10), false, 0, 0}, Case{"text", false, 0, 0},
                          Case{"", false, 0, 0}}) {
        int w = 0, h = 0;
        EXPECT_EQ(c.ok, Platform::PictureSize(c.bytes.data(), c.bytes.size(), &w, &h)) << c.bytes.size();
        if (c.ok) EXPECT_EQ(std::make_pair(c.w, c.h), std::make_pair(w, h));
    }
}

TEST(NoticePictureTest, ThePagesPictureSourcesAreFound) {
    EXPECT_EQ((std::vector<std::string>{"a.png", "b c.gif", "d?x=1&y=2", "e.jpg"}),
              NoticePictureSources("<IMG SRC=\"a.png\"><img alt=x src='b c.gif'><img src = d?x=1&amp;y=2>"
                                   "<img datasrc=no src=e.jpg><img src=\"a.png\"><img alt=none><p src=no>"));
}

}  // namespace
