/*
 * Fetches a web page on a worker thread and shows it on the thread that calls Draw. Navigate ends
 * the previous load, makes a new CLoad and starts a thread in Run, which downloads the page and
 * its pictures and leaves the results in the CLoad under its mutex. Draw goes through Layout,
 * which takes a finished load over once, hands it to m_page and also wraps its text into lines.
 * Click and MouseMove look points up in m_page, moved by ScrolledPixels; a link within the page's
 * own origin leads back to Navigate.
 */
#include "launcher/WebBrowser.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include "Platform/Browser.h"
#include "Platform/Cursor.h"
#include "Platform/Files.h"
#include "Platform/PictureHeader.h"
#include "launcher/LauncherLook.h"
#include "launcher/LauncherTexts.h"

namespace {
constexpr int kHeadingFontHeight = 14;
constexpr int kParagraphGap = 6;

// Makes up a name from two random numbers, so that programs running side by side do not share a
// file. Nothing is created here; /tmp stands in when the system names no temporary folder.
std::string TemporaryFile() {
    std::random_device rd;
    char name[64];
    std::snprintf(name, sizeof name, "brakkel-notice-%08x%08x.html", rd(), rd());
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    return ((ec ? std::filesystem::path("/tmp") : folder) / name).string();
}
// "scheme://host[:port]" of an absolute address; empty for others.
std::string Origin(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    size_t end = url.find_first_of("/?#", scheme + 3);
    std::string origin = url.substr(0, end);
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

// True when only letters, digits, '+', '-' or '.' stand before the first colon: "mailto:x" has a
// scheme, "a/b:c" and ":x" have none.
bool HasScheme(const std::string& href) {
    size_t colon = href.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(href[i])) && href[i] != '+' && href[i] != '-' && href[i] != '.')
            return false;
    return true;
}

// A link's address made absolute against the page's.
std::string Resolve(const std::string& page, const std::string& href) {
    if (HasScheme(href)) return href;
    std::string origin = Origin(page);
    if (href.compare(0, 2, "//") == 0) return page.substr(0, page.find(':') + 1) + href;
    if (!href.empty() && href[0] == '/') return origin + href;
    // The query goes first, as a slash inside it would be taken for the end of the folder.
    std::string base = page.substr(0, page.find_first_of("?#"));
    size_t slash = base.rfind('/');
    if (slash == std::string::npos || slash < origin.size()) base = origin + "/";
    else base.resize(slash + 1);
    return base + href;
}

}  // namespace

// What one navigation shares between its worker and the window's thread. Both hold it by
// shared_ptr; stop is atomic and is read without the mutex.
struct CWebBrowser::CLoad {
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;  // guards what follows
    bool busy = true;
    bool failed = false;
    // Set with the results and cleared by Layout, which therefore copies and lays out a load once,
    // not on every Draw.
    bool changed = false;
    std::vector<CNoticeBlock> blocks;
    std::string utf8;  // the page, for litehtml
    std::map<std::string, CNoticePicture> pictures;

    // The body of an address, at most limit bytes; false when it fails or is longer.
    bool Fetch(const std::string& url, Platform::HttpOptions options, size_t limit, std::string* body) {
        // The options are a copy, so this cancel and limit apply to one transfer. The body is
        // gathered in memory by onBlock; the file is deleted whatever the outcome. After a failure
        // body may hold a part.
        options.cancel = [this] { return stop.load(); };
        options.maxBytes = static_cast<int64_t>(limit);
        auto onBlock = [&](const void* data, size_t size, int64_t) {
            body->append(static_cast<const char*>(data), size);
            return !stop.load();
        };
        std::string file = TemporaryFile();
        bool ok = Platform::HttpDownload(url, file, onBlock, nullptr, options);
        Platform::DeleteFile(file);
        return ok && !stop.load();
    }

    void FetchPictures(const std::string& pageUrl, const std::string& html, const Platform::HttpOptions& options,
                       int width, int height) {
        // Downloads and decodes into a local map with the mutex free, so GetBusy and Blocks do not
        // wait for the network. A stop leaves without storing anything.
        std::vector<std::string> sources = NoticePictureSources(html, width, height);
        if (sources.size() > kMostPictures) sources.resize(kMostPictures);
        std::map<std::string, CNoticePicture> fetched;
        for (const std::string& src : sources) {
            if (stop.load()) return;
            std::string bytes;
            if (src.compare(0, 11, "javascript:") == 0 || !Fetch(Resolve(pageUrl, src), options, kLargestPicture, &bytes))
                continue;
            int w = 0, h = 0;
            // The size is checked before decoding, because a small file can unpack to a huge
            // picture. The product is taken in long long: 65536 x 65536 would overflow an int.
            // 4096 x 1024 just passes.
            if (!Platform::PictureSize(bytes.data(), bytes.size(), &w, &h) ||
                static_cast<long long>(w) * h > kMostPicturePixels) {
                std::fprintf(stderr, "%s: not shown\n", src.c_str());
                continue;
            }
            CNoticePicture picture;
            if (!Platform::DecodePicture(bytes.data(), bytes.size(), &picture.argb, &picture.width, &picture.height))
                continue;
            picture.opaque = std::all_of(picture.argb.begin(), picture.argb.end(),
                                         [](uint32_t argb) { return (argb >> 24) == 0xff; });
            // Keyed by the address as the page writes it, not by the resolved one.
            fetched.emplace(src, std::move(picture));
        }
        std::lock_guard<std::mutex> lock(mutex);
        pictures = std::move(fetched);
    }

    // The worker's whole job. The pictures are stored before busy is cleared, so a Layout that
    // finds the load finished finds them too.
    void Run(const std::string& url, Platform::HttpOptions options, int width, int height) {
        options.cancel = [this] { return stop.load(); };
        options.maxBytes = static_cast<int64_t>(kLargestPage);
        std::string page;
        auto onBlock = [&](const void* data, size_t size, int64_t) {
            page.append(static_cast<const char*>(data), size);
            return !stop.load();
        };
        std::string file = TemporaryFile();
        Platform::HttpResult result;
        bool ok = Platform::HttpDownload(url, file, onBlock, &result, options);
        Platform::DeleteFile(file);
        // A page cut at the size limit still shows what came (one announced longer is refused whole).
        if (!ok && result.tooLarge && !page.empty() && !stop.load()) ok = true;
        std::vector<CNoticeBlock> parsed;
        std::string text;
        if (ok) {
            parsed = NoticeBlocks(page);
            // The pictures are looked for in the same converted text that Layout later gives to
            // m_page.
            text = NoticeToUtf8(page);
            FetchPictures(url, text, options, width, height);
        }
        else if (!stop.load()) std::fprintf(stderr, "%s: %s\n", url.c_str(), result.error.c_str());
        // The results and the flags change under one lock; a reader sees either a load in progress
        // or a complete outcome, failed ones included.
        std::lock_guard<std::mutex> lock(mutex);
        blocks = std::move(parsed);
        utf8 = std::move(text);
        failed = !ok;
        busy = false;
        changed = true;
    }
};

CWebBrowser::~CWebBrowser() {
    // The thread must be joined before m_thread is destroyed: destroying a joinable std::thread
    // ends the program.
    Stop();
    ShowCursor(Platform::CursorShape::Arrow);  // the hand goes with the page
}

void CWebBrowser::ShowCursor(Platform::CursorShape shape) {
    if (shape == m_cursor) return;
    m_cursor = shape;
    Platform::SetCursorShape(shape);
}

void CWebBrowser::MouseMove(int x, int y) {
    // Kept for Scroll, which repeats the test when the page moves under a resting pointer.
    m_mouse = POINT{x, y};
    m_bMouse = true;
    const RECT& r = m_rect;
    bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    // From window to page coordinates: with the rectangle's top at 100 and 40 pixels scrolled, y
    // 130 is 70 on the page.
    bool link = inside && m_page.Loaded() && m_page.CursorAt(x - r.left, y - r.top + ScrolledPixels()) == "pointer";
    ShowCursor(link ? Platform::CursorShape::Hand : Platform::CursorShape::Arrow);
}

BOOL CWebBrowser::Create(const RECT& rect) {
    m_rect = rect;
    return TRUE;
}

void CWebBrowser::MoveWindow(int x, int y, int width, int height) { m_rect = RECT{x, y, x + width, y + height}; }

void CWebBrowser::Stop() {
    // The flag goes up before the join, which would otherwise wait for the whole transfer. Calling
    // Stop again does no harm, as a joined thread is no longer joinable.
    if (m_pLoad) m_pLoad->stop = true;
    if (m_thread.joinable()) m_thread.join();  // the transfer polls its cancel every 100 ms
}

void CWebBrowser::Navigate(const std::string& url, const Platform::HttpOptions& options) {
    // Must come first: assigning to m_thread while it is still joinable would end the program.
    Stop();
    m_strUrl = url;
    m_options = options;
    m_nScroll = 0;
    m_bLaidOut = false;
    m_lines.clear();
    m_page.Reset();
    ShowCursor(Platform::CursorShape::Arrow);
    auto load = std::make_shared<CLoad>();
    m_pLoad = load;
    // Read here, since m_rect belongs to the window's thread and may change while the worker runs;
    // the lambda holds copies for the same reason.
    const int width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    try {
        m_thread = std::thread([load, url, options, width, height] {
            load->Run(url, options, width, height);
            Platform::EndPictureThread();
        });
    } catch (const std::system_error&) {
        // No thread could be started, so the load is marked finished and failed; left busy, it
        // would keep the page blank for good.
        std::lock_guard<std::mutex> lock(load->mutex);
        load->busy = false;
        load->failed = true;
        load->changed = true;
    }
}

bool CWebBrowser::GetBusy() const {
    if (!m_pLoad) return false;
    std::lock_guard<std::mutex> lock(m_pLoad->mutex);
    return m_pLoad->busy;
}

bool CWebBrowser::Failed() const {
    if (!m_pLoad) return false;
    std::lock_guard<std::mutex> lock(m_pLoad->mutex);
    return m_pLoad->failed;
}

std::vector<CNoticeBlock> CWebBrowser::Blocks() const {
    if (!m_pLoad) return {};
    // Returns a copy made under the lock, as the worker may still replace the blocks.
    std::lock_guard<std::mutex> lock(m_pLoad->mutex);
    return m_pLoad->blocks;
}

bool CWebBrowser::Click(int x, int y) {
    const RECT& r = m_rect;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
    std::string href = m_page.LinkAt(x - r.left, y - r.top + ScrolledPixels());
    while (!href.empty() && std::isspace(static_cast<unsigned char>(href.front()))) href.erase(0, 1);
    // A point without a link, or a link within the page, still counts as handled.
    if (href.empty() || href[0] == '#') return true;
    std::string scheme = HasScheme(href) ? href.substr(0, href.find(':')) : "";
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "javascript") return true;  // scripts do not run
    std::string target = Resolve(m_strUrl, href);
    std::string origin = Origin(target);
    // Scheme, host and port must all match: from an http page, an https link to the same host goes
    // to the system's browser, as does "mailto:", which has no origin.
    if (!origin.empty() && origin == Origin(m_strUrl)) Navigate(target, m_options);
    else if (!Platform::OpenInSystemBrowser(target)) std::fprintf(stderr, "%s: cannot be opened\n", target.c_str());
    return true;
}

void CWebBrowser::Scroll(int lines) {
    m_nScroll = std::max(0, m_nScroll + lines);
    // The last line stays reachable: with 10 lines, going 5 on from 8 stops at 9. Before the
    // layout the number of lines is unknown and only the lower bound holds.
    if (m_bLaidOut) m_nScroll = std::min<int>(m_nScroll, std::max<int>(0, static_cast<int>(m_lines.size()) - 1));
    if (m_bMouse) MouseMove(m_mouse.x, m_mouse.y);  // the page moved under the pointer
}

void CWebBrowser::Layout(Platform::Renderer* renderer) const {
    if (!renderer) return;
    std::vector<CNoticeBlock> blocks;
    std::string utf8;
    {
        std::lock_guard<std::mutex> lock(m_pLoad->mutex);
        // Waits for the load to finish, then passes once per load. The copies below let the slow
        // layout run without the lock.
        if (m_pLoad->busy || (!m_pLoad->changed && m_bLaidOut)) return;
        m_pLoad->changed = false;
        blocks = m_pLoad->blocks;
        utf8 = m_pLoad->utf8;
        m_page.SetPictures(m_pLoad->pictures);
        m_bFailed = m_pLoad->failed;
    }
    if (!m_hFont) m_hFont = renderer->OpenFont(LauncherLook::kFontHeight);
    if (!m_hHeadingFont) m_hHeadingFont = renderer->OpenFont(kHeadingFontHeight, true);
    m_lines.clear();
    m_lineFonts.clear();
    m_lineTops.clear();
    m_bLaidOut = true;
    if (m_bFailed) blocks = {CNoticeBlock{LauncherText::kNoticeFailed, false, false}};
    if (m_bFailed || !renderer || !m_page.Load(utf8, renderer, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top))
        m_page.Reset();  // the text is shown
    // The text is wrapped even when m_page shows the page, because Scroll needs the number of
    // lines and ScrolledPixels the line height.
    const int width = (m_rect.right - m_rect.left) - 2 * kMargin;
    int top = 0;
    for (const CNoticeBlock& b : blocks) {
        Platform::FontId font = b.m_bHeading ? m_hHeadingFont : m_hFont;
        int lineHeight = 0;
        // An empty text is enough here, as only the height is asked for.
        renderer->MeasureText(font, "", nullptr, &lineHeight);
        if (b.m_bParagraph) top += kParagraphGap;
        auto measure = [&](const std::string& t) {
            int w = 0;
            renderer->MeasureText(font, t, &w, nullptr);
            return w;
        };
        for (std::string& line : WrapNoticeText(b.m_strText, width, measure)) {
            m_lines.push_back(std::move(line));
            m_lineFonts.push_back(font);
            m_lineTops.push_back(top);
            top += lineHeight;
        }
        m_nLineHeight = std::max(m_nLineHeight, lineHeight);
    }
}

void CWebBrowser::Draw(CCanvas& dc) const {
    const RECT& r = m_rect;
    dc.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, kPageColour);
    if (!m_pLoad) return;
    Layout(dc.Renderer());
    if (!m_bLaidOut) return;
    if (m_page.Loaded()) {
        m_page.Draw(dc, r, ScrolledPixels());
        return;
    }
    if (m_lines.empty()) return;
    // Limited again, since a scroll made before the layout had no upper bound.
    size_t first = std::min<size_t>(static_cast<size_t>(m_nScroll), m_lines.size() - 1);
    for (size_t i = first; i < m_lines.size(); ++i) {
        // Tops count from the start of the text; taking off the first line's puts it at the
        // margin. With tops 0, 14 and 34 and first 1, the third line is drawn 20 pixels below the
        // second.
        int y = r.top + kMargin + m_lineTops[i] - m_lineTops[first];
        if (y + m_nLineHeight > r.bottom - kMargin / 2) break;  // the rest is further down the page
        dc.DrawText(m_lineFonts[i], r.left + kMargin, y, m_lines[i], m_bFailed ? kNoteColour : kInkColour);
    }
}

int CWebBrowser::ScrolledPixels() const {
    if (!m_page.Loaded()) return 0;
    // Never negative, as std::clamp needs its bounds in order; a page shorter than the rectangle
    // does not scroll. A page of 500 in a rectangle of 200 stops at 300, even if 30 lines of 14
    // ask for 420.
    int most = std::max(0, m_page.Height() - static_cast<int>(m_rect.bottom - m_rect.top));
    return std::clamp(m_nScroll * std::max(1, m_nLineHeight), 0, most);
}
