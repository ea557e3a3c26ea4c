#include "launcher/WebBrowser.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>
#include "Platform/Files.h"
#include "launcher/LauncherLook.h"
#include "launcher/LauncherTexts.h"

namespace {
constexpr int kHeadingFontHeight = 14;
constexpr int kParagraphGap = 6;

std::string TemporaryFile() {
    std::random_device rd;
    char name[64];
    std::snprintf(name, sizeof name, "brakkel-notice-%08x%08x.html", rd(), rd());
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    return ((ec ? std::filesystem::path("/tmp") : folder) / name).string();
}
}  // namespace

struct CWebBrowser::CLoad {
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;  // guards what follows
    bool busy = true;
    bool failed = false;
    bool changed = false;
    std::vector<CNoticeBlock> blocks;

    void Run(const std::string& url, Platform::HttpOptions options) {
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
        if (ok) parsed = NoticeBlocks(page);
        else if (!stop.load()) std::fprintf(stderr, "%s: %s\n", url.c_str(), result.error.c_str());
        std::lock_guard<std::mutex> lock(mutex);
        blocks = std::move(parsed);
        failed = !ok;
        busy = false;
        changed = true;
    }
};

CWebBrowser::~CWebBrowser() { Stop(); }

BOOL CWebBrowser::Create(const RECT& rect) {
    m_rect = rect;
    return TRUE;
}

void CWebBrowser::MoveWindow(int x, int y, int width, int height) { m_rect = RECT{x, y, x + width, y + height}; }

void CWebBrowser::Stop() {
    if (m_pLoad) m_pLoad->stop = true;
    if (m_thread.joinable()) m_thread.join();  // the transfer polls its cancel every 100 ms
}

void CWebBrowser::Navigate(const std::string& url, const Platform::HttpOptions& options) {
    Stop();
    m_strUrl = url;
    m_nScroll = 0;
    m_bLaidOut = false;
    m_lines.clear();
    auto load = std::make_shared<CLoad>();
    m_pLoad = load;
    try {
        m_thread = std::thread([load, url, options] { load->Run(url, options); });
    } catch (const std::system_error&) {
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
    std::lock_guard<std::mutex> lock(m_pLoad->mutex);
    return m_pLoad->blocks;
}

void CWebBrowser::Scroll(int lines) {
    m_nScroll = std::max(0, m_nScroll + lines);
    if (m_bLaidOut) m_nScroll = std::min<int>(m_nScroll, std::max<int>(0, static_cast<int>(m_lines.size()) - 1));
}

void CWebBrowser::Layout(Platform::Renderer* renderer) const {
    if (!renderer) return;
    std::vector<CNoticeBlock> blocks;
    {
        std::lock_guard<std::mutex> lock(m_pLoad->mutex);
        if (m_pLoad->busy || (!m_pLoad->changed && m_bLaidOut)) return;
        m_pLoad->changed = false;
        blocks = m_pLoad->blocks;
        m_bFailed = m_pLoad->failed;
    }
    if (!m_hFont) m_hFont = renderer->OpenFont(LauncherLook::kFontHeight);
    if (!m_hHeadingFont) m_hHeadingFont = renderer->OpenFont(kHeadingFontHeight, true);
    m_lines.clear();
    m_lineFonts.clear();
    m_lineTops.clear();
    m_bLaidOut = true;
    if (m_bFailed) blocks = {CNoticeBlock{LauncherText::kNoticeFailed, false, false}};
    const int width = (m_rect.right - m_rect.left) - 2 * kMargin;
    int top = 0;
    for (const CNoticeBlock& b : blocks) {
        Platform::FontId font = b.m_bHeading ? m_hHeadingFont : m_hFont;
        int lineHeight = 0;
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
    if (!m_bLaidOut || m_lines.empty()) return;
    size_t first = std::min<size_t>(static_cast<size_t>(m_nScroll), m_lines.size() - 1);
    for (size_t i = first; i < m_lines.size(); ++i) {
        int y = r.top + kMargin + m_lineTops[i] - m_lineTops[first];
        if (y + m_nLineHeight > r.bottom - kMargin / 2) break;  // the rest is further down the page
        dc.DrawText(m_lineFonts[i], r.left + kMargin, y, m_lines[i], m_bFailed ? kNoteColour : kInkColour);
    }
}
