// The notice page as litehtml lays it out, drawn headless through the canvas: where its boxes lie, their
// colours on the screen, its pictures and backgrounds, italic text, the clip to the browser's rectangle,
// both character sets alike, and hostile pages refused or bounded; the notice browser against a loopback
// update server: busy while the pictures come, and the pointer over the page's links.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include "LauncherUiSupport.h"
#include "Platform/Cursor.h"
#include "Platform/Display.h"
#include "Platform/PictureHeader.h"
#include "Platform/Window.h"
#include "launcher/Canvas.h"
#include "launcher/NoticePage.h"
#include "launcher/NoticeText.h"
#include "launcher/WebBrowser.h"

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
        return Frame(dc);
    }
    // The canvas shown; the frame's pixels (none when it cannot be read).
    std::vector<uint32_t> Frame(CCanvas& dc) {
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

// Italic where the page asks for it, by element or by style, is drawn slanted, bold italic too.
TEST_F(NoticePageTest, ItalicTextIsDrawnSlanted) {
    auto shot = [&](const std::string& body) {
        CNoticePage page;
        EXPECT_TRUE(page.Load("<html><body><p>" + body + "</p></body></html>", m_pRenderer, kWidth, kHeight));
        return Shot(page);
    };
    const std::vector<uint32_t> upright = shot("Notice Illl"), italic = shot("<i>Notice Illl</i>");
    ASSERT_FALSE(upright.empty());
    EXPECT_FALSE(upright == italic);
    EXPECT_TRUE(italic == shot("<span style=\"font-style: italic\">Notice Illl</span>"));
    EXPECT_TRUE(italic == shot("<em>Notice Illl</em>"));
    const std::vector<uint32_t> bold = shot("<b>Notice Illl</b>"), boldItalic = shot("<b><i>Notice Illl</i></b>");
    EXPECT_FALSE(bold == boldItalic);
    EXPECT_FALSE(italic == boldItalic);
}

// Over a link the page asks for the pointing hand, elsewhere for the default pointer.
TEST_F(NoticePageTest, LinksAskForThePointingHand) {
    CNoticePage page;
    EXPECT_EQ("", page.CursorAt(5, 5));
    ASSERT_TRUE(page.Load("<body style=\"margin:0\"><p style=\"margin:0\"><a id=\"link\" href=\"x.html\">a link</a> "
                          "text</p><p style=\"margin:0;cursor:pointer\" id=\"styled\">styled</p></body>",
                          m_pRenderer, kWidth, kHeight));
    RECT link = Box(page, "#link"), styled = Box(page, "#styled");
    EXPECT_EQ("pointer", page.CursorAt(link.left + 2, link.top + 2));
    EXPECT_EQ("auto", page.CursorAt(link.right + 40, link.top + 2));
    EXPECT_EQ("pointer", page.CursorAt(styled.left + 2, styled.top + 2));
    EXPECT_EQ("auto", page.CursorAt(5, 250));
}

// A picture of four colours, one per pixel of a square of two, so that where each copy lies shows.
CNoticePicture FourColours() {
    return CNoticePicture{2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00}};
}

// Backgrounds drawn where the styles put them: repeated across the box (or only one way, or once at its
// position), cut at the box's edges; a picture that did not come leaves the box its colour.
TEST_F(NoticePageTest, BackgroundPicturesAreDrawnInTheirBoxes) {
    struct Case {
        const char* style;
        bool acrossX, acrossY;
        int x, y;  // where a copy's top-left lies in the box
        bool shown;
    };
    for (const Case& c : {Case{"background: #808080 url(four.bmp)", true, true, 0, 0, true},
                          Case{"background: #808080 url(four.bmp) repeat-x", true, false, 0, 0, true},
                          Case{"background: #808080 url(four.bmp) repeat-y 3px 0", false, true, 3, 0, true},
                          Case{"background: #808080 url(four.bmp) no-repeat 5px 4px", false, false, 5, 4, true},
                          Case{"background: #808080 url(four.bmp) -1px -3px", true, true, -1, -3, true},
                          Case{"background: #808080 url(missing.bmp)", true, true, 0, 0, false}}) {
        SCOPED_TRACE(c.style);
        CNoticePage page;
        page.SetPictures({{"four.bmp", FourColours()}});
        ASSERT_TRUE(page.Load(std::string("<body style=\"margin:0\"><div style=\"height:10px\"></div>"
                                          "<div id=\"box\" style=\"margin-left:20px;width:150px;height:100px;") +
                                  c.style + "\"></div></body>",
                              m_pRenderer, kWidth, kHeight));
        RECT box = Box(page, "#box");
        ASSERT_EQ(150, box.right - box.left);
        std::vector<uint32_t> px = Shot(page);
        ASSERT_FALSE(px.empty());
        const CNoticePicture four = FourColours();
        int wrong = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 150; ++x) {
                const int dx = x - c.x, dy = y - c.y;
                const bool covered = c.shown && (c.acrossX || (dx >= 0 && dx < 2)) && (c.acrossY || (dy >= 0 && dy < 2));
                const uint32_t want = covered ? four.argb[static_cast<size_t>(((dy % 2) + 2) % 2) * 2 + ((dx % 2) + 2) % 2]
                                              : 0xFF808080u;
                wrong += At(px, kRect.left + box.left + x, kRect.top + box.top + y) != want;
            }
        EXPECT_EQ(0, wrong);
        // Nothing of it outside the box.
        for (POINT p : {POINT{box.left - 1, box.top + 5}, POINT{box.right, box.top + 5}, POINT{box.left + 5, box.top - 1},
                        POINT{box.left + 5, box.bottom}})
            EXPECT_EQ(0xFFFFFFFFu, At(px, kRect.left + p.x, kRect.top + p.y)) << p.x << "," << p.y;
    }
}

// A picture repeated over a box larger than the rectangle is cut at the rectangle, and a tiny picture
// over a large box takes a bounded number of draws.
TEST_F(NoticePageTest, ARepeatedBackgroundStaysInTheRectangleInFewDraws) {
    CNoticePage page;
    page.SetPictures({{"dot.bmp", CNoticePicture{1, 1, {0xFF00FFFF}}}});
    ASSERT_TRUE(page.Load("<body style=\"margin:0\"><div style=\"height:3000px;background:url(dot.bmp)\"></div></body>",
                          m_pRenderer, kWidth, kHeight));
    CCanvas dc(m_pRenderer);
    dc.FillRect(kRect.left, kRect.top, kWidth, kHeight, 0xFFFFFFFF);
    page.Draw(dc, kRect, 100);
    EXPECT_LT(dc.OpCount(), 100u);
    std::vector<uint32_t> px = Frame(dc);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(0xFF00FFFFu, At(px, kRect.left, kRect.top));
    EXPECT_EQ(0xFF00FFFFu, At(px, kRect.right - 1, kRect.bottom - 1));
    EXPECT_EQ(0xFF000000u, At(px, kRect.right, kRect.bottom - 1));
    EXPECT_EQ(0xFF000000u, At(px, kRect.left, kRect.top - 1));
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

// The bounds lie on the work, not on the time a busy machine takes: a page too deep is refused before
// it is laid out, a big table's drawing costs what the window shows, and pictures are listed once each.
TEST_F(NoticePageTest, HostilePagesAreRefusedOrBounded) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<div style=\"background:url(d.png)\">";
    EXPECT_EQ(NoticeNestingDepth(deep), 100000);
    CNoticePage page;
    EXPECT_FALSE(page.Load(deep, m_pRenderer, kWidth, kHeight));
    EXPECT_FALSE(page.Loaded());
    EXPECT_TRUE(page.PicturesAsked().empty()) << "nothing of it was laid out";
    EXPECT_TRUE(NoticePictureSources(deep).empty());
    std::string limit;
    for (int i = 0; i < CNoticePage::kDeepestNesting - 2; ++i) limit += "<div>";
    EXPECT_TRUE(page.Load("<html><body>" + limit + "deep", m_pRenderer, kWidth, kHeight));
    // A big table: laid out, and each drawing of it bounded by the window.
    constexpr int kRows = 300, kColumns = 10;
    std::string table = "<table>";
    for (int r = 0; r < kRows; ++r) {
        table += "<tr>";
        for (int c = 0; c < kColumns; ++c) table += "<td>" + std::to_string(r * 10 + c) + "</td>";
        table += "</tr>";
    }
    EXPECT_TRUE(page.Load(table + "</table>", m_pRenderer, kWidth, kHeight));
    EXPECT_GT(page.Height(), 300);
    for (int scroll : {0, page.Height() - kHeight}) {
        CCanvas dc(m_pRenderer);
        page.Draw(dc, kRect, scroll);
        EXPECT_GT(dc.OpCount(), 0u) << scroll;
        // What the window shows, not the whole table.
        EXPECT_LE(dc.OpCount(), size_t{kRows * kColumns / 4}) << scroll;
    }
    EXPECT_FALSE(Shot(page).empty());
    // Thousands of pictures named: each listed once (only the first few are ever fetched).
    std::string many;
    for (int i = 0; i < 20000; ++i) many += "<p style=\"background:url(p" + std::to_string(i % 10000) + ".png)\">x</p>";
    EXPECT_EQ(10000u, NoticePictureSources(many).size());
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
        if (c.ok) {
            EXPECT_EQ(std::make_pair(c.w, c.h), std::make_pair(w, h));
        }
    }
}

TEST(NoticePictureTest, ThePagesPictureSourcesAreFound) {
    EXPECT_EQ((std::vector<std::string>{"a.png", "b c.gif", "d?x=1&y=2", "e.jpg"}),
              NoticePictureSources("<IMG SRC=\"a.png\"><img alt=x src='b c.gif'><img src = d?x=1&amp;y=2>"
                                   "<img datasrc=no src=e.jpg><img src=\"a.png\"><img alt=none><p src=no>"));
}

// Backgrounds count as the styles give them to elements: in a style element or attribute, in the
// shorthand or not, quoted or not; a rule that matches nothing asks for nothing.
TEST(NoticePictureTest, BackgroundPicturesOfTheStylesAreFound) {
    struct Case {
        const char* html;
        std::vector<std::string> sources;
    };
    for (const Case& c : {
             Case{"<div style=\"background-image: url(tile.png)\">x</div>", {"tile.png"}},
             Case{"<style>body { background: #fff url('pics/back.gif') repeat-x; }</style><p>x</p>", {"pics/back.gif"}},
             Case{"<style>.none { background-image: url(none.png) } p { background-image: url(\"p.bmp\") }</style>"
                  "<p>a</p><p>b</p><img src=p.bmp>",
                  {"p.bmp"}},
             Case{"<div style=\"background:url(a.png)\"><img src=b.png></div>", {"a.png", "b.png"}},
             Case{"<div style=\"background-image: none\">x</div><p>url(text.png)</p>", {}},
         }) {
        EXPECT_EQ(c.sources, NoticePictureSources(c.html)) << c.html;
    }
    std::string deep = "<div style=\"background:url(deep.png)\">";
    for (int i = 0; i < CNoticePage::kDeepestNesting + 1; ++i) deep += "<div>";
    EXPECT_EQ(std::vector<std::string>{}, NoticePictureSources(deep));
}

// The sample update server's page (tools/play-launcher.sh): every picture it shows is made by its picture
// maker and reads as a picture, and its page on the same server is there.
TEST(NoticeSampleTest, ThePlayPagesPicturesAreMadeAndItsSecondPageIsThere) {
    const std::string folder = std::string(std::getenv("VD_SOURCE")) + "/tools/play-notice";
    LauncherTest::CTempFolder out;
    ASSERT_EQ(0, LauncherTest::Run(out.Path(), LauncherTest::Quote(VD_PYTHON3) + " " +
                                                   LauncherTest::Quote(folder + "/pictures.py") + " ."));
    const std::vector<std::string> sources = NoticePictureSources(NoticeToUtf8(LauncherTest::ReadFile(folder + "/notice.html")));
    EXPECT_EQ((std::vector<std::string>{"paper.bmp", "stripe.bmp", "crest.bmp"}), sources);
    for (const std::string& src : sources) {
        const std::string bytes = LauncherTest::ReadFile(out / src);
        int w = 0, h = 0;
        EXPECT_TRUE(Platform::PictureSize(bytes.data(), bytes.size(), &w, &h)) << src;
    }
    EXPECT_NE(std::string::npos, LauncherTest::ReadFile(folder + "/notice.html").find("href=\"news.html\""));
    EXPECT_FALSE(LauncherTest::ReadFile(folder + "/news.html").empty());
}

// The notice browser against a loopback update server, drawing in the same window.
class NoticeBrowserTest : public NoticePageTest {
protected:
    void SetUp() override {
        NoticePageTest::SetUp();
        ASSERT_TRUE(m_server.Start(m_tmp / "served", m_tmp / "server"));
        m_browser.Create(RECT{0, 0, kWidth, kHeight});
        m_browser.MoveWindow(kRect.left, kRect.top, kWidth, kHeight);
    }
    void TearDown() override {
        NoticePageTest::TearDown();
        m_server.Stop();
    }
    bool Serve(const std::string& name, const std::string& bytes) {
        return LauncherTest::WriteFile(m_tmp / ("served/" + name), bytes);
    }
    bool Requested(const std::string& name) const {
        for (const std::string& r : m_server.Requests())
            if (r == "/update/" + name) return true;
        return false;
    }
    // The browser drawn on a black window; the frame's pixels.
    std::vector<uint32_t> BrowserShot() {
        CCanvas dc(m_pRenderer);
        m_browser.Draw(dc);
        return Frame(dc);
    }
    // The pixel at (dx, dy) of the element's box, in the window.
    uint32_t On(const std::vector<uint32_t>& px, const char* selector, int dx, int dy) {
        RECT box{};
        EXPECT_TRUE(m_browser.Page().BoxOf(selector, &box)) << selector;
        return px[static_cast<size_t>(kRect.top + box.top + dy) * 800 + kRect.left + box.left + dx];
    }

    LauncherTest::CTempFolder m_tmp;
    LauncherTest::CUpdateServer m_server;
    CWebBrowser m_browser;
};

// While a picture is held back by the server the browser is busy and shows nothing of the page; once it
// is let go, the browser is idle and draws the <img> and the background pictures fetched relative to the
// page's address; a background that is missing leaves its box its colour.
TEST_F(NoticeBrowserTest, ItIsBusyUntilThePicturesAreInAndThenDrawsThem) {
    ASSERT_TRUE(Serve("red.bmp", LauncherUi::OneColourBmp(6, 4, 0xFF0000)));
    ASSERT_TRUE(Serve("blue.bmp", LauncherUi::OneColourBmp(3, 3, 0x0000FF)));
    ASSERT_TRUE(Serve("notice.html",
                      "<meta charset=utf-8><style>#tiled { background: #808080 url(./blue.bmp); height: 20px; }"
                      "</style><body style=\"margin:0\"><p style=\"margin:0\"><img id=\"red\" src=\"red.bmp\"></p>"
                      "<div id=\"tiled\"></div>"
                      "<div id=\"gone\" style=\"background: #00ff00 url(missing.bmp); height: 20px\"></div></body>"));
    m_server.SetRules(R"({"blue.bmp": {"hold": true}})");
    m_browser.Navigate(m_server.BaseUrl() + "notice.html");
    ASSERT_TRUE(LauncherUi::WaitFor([&] { return Requested("blue.bmp"); }, 20000));
    EXPECT_TRUE(m_browser.GetBusy());
    std::vector<uint32_t> px = BrowserShot();
    ASSERT_FALSE(px.empty());
    EXPECT_FALSE(m_browser.Page().Loaded());
    EXPECT_EQ(0xFFFFFFFFu, px[static_cast<size_t>(kRect.top) * 800 + kRect.left]);  // a blank page meanwhile
    EXPECT_TRUE(m_browser.GetBusy());

    m_server.SetRules("{}");
    ASSERT_TRUE(LauncherUi::WaitFor([&] { return !m_browser.GetBusy(); }, 20000));
    EXPECT_FALSE(m_browser.Failed());
    px = BrowserShot();
    ASSERT_FALSE(px.empty());
    ASSERT_TRUE(m_browser.Page().Loaded());
    EXPECT_TRUE(Requested("missing.bmp"));
    for (POINT p : {POINT{0, 0}, POINT{5, 3}}) EXPECT_EQ(0xFFFF0000u, On(px, "#red", p.x, p.y));
    for (POINT p : {POINT{0, 0}, POINT{4, 5}, POINT{400, 19}}) EXPECT_EQ(0xFF0000FFu, On(px, "#tiled", p.x, p.y));
    for (POINT p : {POINT{0, 0}, POINT{400, 19}}) EXPECT_EQ(0xFF00FF00u, On(px, "#gone", p.x, p.y));
}

// The pointer over the page: a hand over a link (and not once the page has scrolled it away), the arrow
// over the rest of the page, outside the rectangle, on a new page and once the browser has gone.
TEST_F(NoticeBrowserTest, ThePointerIsAHandOverLinks) {
    std::string page = "<meta charset=utf-8><body style=\"margin:0\"><p style=\"margin:0\">"
                       "<a id=\"top\" href=\"next.html\">next page</a> plain text</p>";
    for (int i = 0; i < 40; ++i) page += "<p>line " + std::to_string(i) + "</p>";
    ASSERT_TRUE(Serve("notice.html", page + "</body>"));
    m_browser.Navigate(m_server.BaseUrl() + "notice.html");
    ASSERT_TRUE(LauncherUi::WaitFor([&] { return !m_browser.GetBusy(); }, 20000));
    m_browser.MouseMove(kRect.left + 3, kRect.top + 3);
    EXPECT_EQ(Platform::CursorShape::Arrow, m_browser.Cursor());  // nothing laid out yet
    ASSERT_FALSE(BrowserShot().empty());
    RECT link{};
    ASSERT_TRUE(m_browser.Page().BoxOf("#top", &link));
    const POINT onLink{kRect.left + link.left + 3, kRect.top + link.top + 3};
    struct Step {
        POINT at;
        Platform::CursorShape shape;
    };
    for (const Step& s : {Step{onLink, Platform::CursorShape::Hand},
                          Step{POINT{kRect.left + link.right + 60, onLink.y}, Platform::CursorShape::Arrow},
                          Step{onLink, Platform::CursorShape::Hand}, Step{POINT{kRect.left - 1, onLink.y}, Platform::CursorShape::Arrow},
                          Step{POINT{onLink.x, kRect.top + 200}, Platform::CursorShape::Arrow},
                          Step{onLink, Platform::CursorShape::Hand}}) {
        m_browser.MouseMove(s.at.x, s.at.y);
        EXPECT_EQ(s.shape, m_browser.Cursor()) << s.at.x << "," << s.at.y;
        EXPECT_EQ(s.shape, Platform::CursorShapeAsked());
    }
    // Scrolled down, the link has gone from under the pointer, which has not moved; scrolled back, it is
    // there again.
    m_browser.Scroll(5);
    EXPECT_EQ(Platform::CursorShape::Arrow, Platform::CursorShapeAsked());
    m_browser.Scroll(-5);
    EXPECT_EQ(Platform::CursorShape::Hand, Platform::CursorShapeAsked());
    // A new page starts with the arrow, and so does the screen once the browser has gone.
    m_browser.Navigate(m_server.BaseUrl() + "notice.html");
    EXPECT_EQ(Platform::CursorShape::Arrow, Platform::CursorShapeAsked());
    ASSERT_TRUE(LauncherUi::WaitFor([&] { return !m_browser.GetBusy(); }, 20000));
    ASSERT_FALSE(BrowserShot().empty());
    {
        CWebBrowser other;
        other.MoveWindow(kRect.left, kRect.top, 469, 284);
        other.Navigate(m_server.BaseUrl() + "notice.html");
        ASSERT_TRUE(LauncherUi::WaitFor([&] { return !other.GetBusy(); }, 20000));
        CCanvas dc(m_pRenderer);
        other.Draw(dc);
        other.MouseMove(onLink.x, onLink.y);
        EXPECT_EQ(Platform::CursorShape::Hand, Platform::CursorShapeAsked());
    }
    EXPECT_EQ(Platform::CursorShape::Arrow, Platform::CursorShapeAsked());
}

}  // namespace
