#include "launcher/NoticePage.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include "Platform/Text.h"
#include "launcher/LauncherLook.h"

namespace {

// litehtml makes every element inline unless a style sheet says otherwise: a browser's defaults.
constexpr char kDefaultStyles[] = R"(
html, address, blockquote, body, center, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4,
h5, h6, hr, noframes, ol, p, ul, pre, menu, dir { display: block; }
head, script, style, title, meta, link, noscript, template { display: none; }
body { margin: 8px; color: black; font-size: 12px; }
p, blockquote, ul, ol, dl, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote { margin-left: 40px; margin-right: 40px; }
center { text-align: center; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4 { font-size: 1em; margin: 1.12em 0; font-weight: bold; }
h5 { font-size: .83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: .75em; margin: 1.67em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre, code, tt, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
ul, ol, menu, dir { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul { list-style-type: circle; }
ul ul ul { list-style-type: square; }
li { display: list-item; }
dd { margin-left: 40px; }
hr { border: 1px inset gray; margin: .5em auto; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
img { display: inline-block; }
a:link, a { color: #0000ee; text-decoration: underline; cursor: pointer; }
)";

constexpr const char* kVoidElements[] = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                         "meta", "param", "source", "track", "wbr", "basefont", "frame"};

uint32_t Argb(litehtml::web_color c) {
    return (uint32_t{c.alpha} << 24) | (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

litehtml::font_metrics Metrics(int h, bool underline) {
    litehtml::font_metrics fm;
    fm.height = h;
    fm.ascent = h * 4 / 5;
    fm.descent = h - fm.ascent;
    fm.x_height = h / 2;
    fm.draw_spaces = underline;
    return fm;
}

}  // namespace

int NoticeNestingDepth(const std::string& html) {
    int depth = 0, deepest = 0;
    const size_t n = html.size();
    for (size_t i = 0; i < n; ++i) {
        if (html[i] != '<' || i + 1 >= n) continue;
        if (html.compare(i, 4, "<!--") == 0) {
            size_t end = html.find("-->", i + 4);
            if (end == std::string::npos) break;
            i = end + 2;
            continue;
        }
        bool closing = html[i + 1] == '/';
        size_t j = i + (closing ? 2 : 1);
        if (j >= n || !std::isalpha(static_cast<unsigned char>(html[j]))) continue;
        size_t nameEnd = j;
        while (nameEnd < n && std::isalnum(static_cast<unsigned char>(html[nameEnd]))) ++nameEnd;
        std::string name = html.substr(j, nameEnd - j);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        size_t close = html.find('>', nameEnd);
        if (close == std::string::npos) break;
        bool selfClosed = html[close - 1] == '/';
        i = close;
        bool isVoid = std::any_of(std::begin(kVoidElements), std::end(kVoidElements),
                                  [&](const char* v) { return name == v; });
        if (isVoid || selfClosed) continue;
        if (closing) {
            depth = std::max(0, depth - 1);
        } else {
            deepest = std::max(deepest, ++depth);
            // Their content is text, not tags.
            if (name == "script" || name == "style" || name == "textarea" || name == "title") {
                size_t end = html.find("</", close);
                if (end == std::string::npos) break;
                i = end - 1;
            }
        }
    }
    return deepest;
}

std::vector<std::string> NoticePictureSources(const std::string& html) {
    std::string lower = html;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> sources;
    for (size_t at = lower.find("<img"); at != std::string::npos; at = lower.find("<img", at + 4)) {
        size_t end = lower.find('>', at);
        if (end == std::string::npos) break;
        size_t src = lower.find("src", at + 4);
        while (src != std::string::npos && src < end && !std::isspace(static_cast<unsigned char>(lower[src - 1])))
            src = lower.find("src", src + 3);
        if (src == std::string::npos || src >= end) continue;
        size_t i = src + 3;
        while (i < end && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
        if (i >= end || lower[i] != '=') continue;
        ++i;
        while (i < end && std::isspace(static_cast<unsigned char>(lower[i]))) ++i;
        std::string value;
        if (i < end && (html[i] == '"' || html[i] == '\'')) {
            size_t close = html.find(html[i], i + 1);
            if (close == std::string::npos) break;
            value = html.substr(i + 1, close - i - 1);
        } else {
            size_t stop = i;
            while (stop < end && !std::isspace(static_cast<unsigned char>(html[stop]))) ++stop;
            value = html.substr(i, stop - i);
        }
        for (size_t amp = value.find("&amp;"); amp != std::string::npos; amp = value.find("&amp;", amp + 1))
            value.replace(amp, 5, "&");
        if (!value.empty() && std::find(sources.begin(), sources.end(), value) == sources.end()) sources.push_back(value);
    }
    return sources;
}

CNoticePage::~CNoticePage() { m_pDocument.reset(); }

// The pictures' textures stay with their renderer (which may be gone by now) until a later Load on it.
void CNoticePage::Reset() { m_pDocument.reset(); }

void CNoticePage::SetPictures(std::map<std::string, CNoticePicture> pictures) {
    m_pDocument.reset();
    m_pictures = std::move(pictures);
}

void CNoticePage::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) {
    auto it = src ? m_pictures.find(src) : m_pictures.end();
    sz.width = it == m_pictures.end() ? 0 : it->second.width;
    sz.height = it == m_pictures.end() ? 0 : it->second.height;
}

bool CNoticePage::Load(const std::string& utf8, Platform::Renderer* renderer, int width, int height) {
    m_pDocument.reset();
    if (renderer && m_pRenderer == renderer && renderer->Serial() == m_nSerial)
        for (auto& [src, texture] : m_textures) renderer->FreeTexture(texture);
    m_textures.clear();
    if (renderer && (renderer != m_pRenderer || renderer->Serial() != m_nSerial)) {
        m_opened.clear();  // fonts of another renderer
        m_fonts.clear();
    }
    if (renderer) m_nSerial = renderer->Serial();
    m_pRenderer = renderer;
    m_nWidth = width;
    m_nHeight = height;
    if (NoticeNestingDepth(utf8) > kDeepestNesting) return false;
    if (!m_pContext) {
        m_pContext = std::make_shared<litehtml::context>();
        m_pContext->load_master_stylesheet(kDefaultStyles);
    }
    m_pDocument = litehtml::document::createFromUTF8(utf8.c_str(), this, m_pContext.get());
    if (!m_pDocument) return false;
    m_pDocument->render(width);
    return true;
}

int CNoticePage::Height() const { return m_pDocument ? m_pDocument->height() : 0; }

void CNoticePage::Draw(CCanvas& dc, const RECT& rect, int scrollY) {
    if (!m_pDocument) return;
    m_rect = rect;
    m_pDc = &dc;
    m_clips.clear();
    ApplyClip();
    litehtml::position clip(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    m_pDocument->draw(reinterpret_cast<litehtml::uint_ptr>(&dc), rect.left, rect.top - scrollY, &clip);
    dc.SetClip(nullptr);
    m_pDc = nullptr;
}

void CNoticePage::ApplyClip() {
    if (!m_pDc) return;
    RECT clip = m_rect;
    for (const RECT& r : m_clips) clip = Intersect(clip, r);
    m_pDc->SetClip(&clip);
}

std::string CNoticePage::LinkAt(int x, int y) {
    if (!m_pDocument) return {};
    m_strClicked.clear();
    litehtml::position::vector redraw;
    m_pDocument->on_mouse_over(x, y, x, y, redraw);
    m_pDocument->on_lbutton_down(x, y, x, y, redraw);
    m_pDocument->on_lbutton_up(x, y, x, y, redraw);
    return m_strClicked;
}

bool CNoticePage::BoxOf(const std::string& selector, RECT* box) const {
    if (!m_pDocument || !m_pDocument->root()) return false;
    litehtml::element::ptr el = m_pDocument->root()->select_one(selector);
    if (!el) return false;
    litehtml::position p = el->get_placement();
    *box = RECT{p.x, p.y, p.x + p.width, p.y + p.height};
    return true;
}

const CNoticePage::CFont* CNoticePage::Font(litehtml::uint_ptr hFont) const {
    size_t i = static_cast<size_t>(hFont);
    return i >= 1 && i <= m_fonts.size() ? &m_fonts[i - 1] : nullptr;
}

litehtml::uint_ptr CNoticePage::create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style,
                                            unsigned int decoration, litehtml::font_metrics* fm) {
    size = std::clamp(size, 6, 96);
    bool bold = weight >= 600;
    int w = 0, h = 0;
    Platform::FontId id = 0;
    if (m_pRenderer) {
        Platform::FontId& opened = m_opened[{size, bold}];
        if (!opened) opened = m_pRenderer->OpenFont(size, bold);
        id = opened;
        m_pRenderer->MeasureText(id, "x", &w, &h);
    }
    if (h <= 0) h = size;
    CFont font{id, h, (decoration & litehtml::font_decoration_underline) != 0};
    // litehtml asks for a font per styled element: one list of them, however many it asks for.
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].id == font.id && m_fonts[i].height == font.height && m_fonts[i].underline == font.underline) {
            if (fm) *fm = Metrics(h, font.underline);
            return static_cast<litehtml::uint_ptr>(i + 1);
        }
    m_fonts.push_back(font);
    if (fm) *fm = Metrics(h, font.underline);
    return static_cast<litehtml::uint_ptr>(m_fonts.size());
}

int CNoticePage::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    const CFont* font = Font(hFont);
    if (!font || !text) return 0;
    if (!m_pRenderer) return static_cast<int>(std::strlen(text)) * font->height / 2;
    int w = 0;
    m_pRenderer->MeasureTextUtf8(font->id, text, &w, nullptr);
    return w;
}

void CNoticePage::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                            litehtml::web_color color, const litehtml::position& pos) {
    const CFont* font = Font(hFont);
    if (!font || !text || !m_pRenderer) return;
    if (std::strspn(text, " ") != std::strlen(text)) Canvas(hdc)->DrawTextUtf8(font->id, pos.x, pos.y, text, Argb(color));
    if (font->underline) Fill(hdc, pos.x, pos.y + font->height - 1, pos.width, 1, color);
}

int CNoticePage::get_default_font_size() const { return LauncherLook::kFontHeight; }

void CNoticePage::Fill(litehtml::uint_ptr hdc, int x, int y, int w, int h, litehtml::web_color colour) {
    if (colour.alpha == 0 || w <= 0 || h <= 0) return;
    Canvas(hdc)->FillRect(x, y, w, h, Argb(colour));
}

void CNoticePage::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    const litehtml::position& p = marker.pos;
    switch (marker.marker_type) {
    case litehtml::list_style_type_none: break;
    case litehtml::list_style_type_disc:
    case litehtml::list_style_type_square: Fill(hdc, p.x, p.y, p.width, p.height, marker.color); break;
    case litehtml::list_style_type_circle:
        Fill(hdc, p.x, p.y, p.width, 1, marker.color);
        Fill(hdc, p.x, p.y + p.height - 1, p.width, 1, marker.color);
        Fill(hdc, p.x, p.y, 1, p.height, marker.color);
        Fill(hdc, p.x + p.width - 1, p.y, 1, p.height, marker.color);
        break;
    default: {
        // Numbered: the number and a full stop, right-aligned before the item.
        const CFont* font = Font(marker.font);
        if (!font || !m_pRenderer) break;
        std::string number = std::to_string(marker.index) + ".";
        int w = 0;
        m_pRenderer->MeasureText(font->id, number, &w, nullptr);
        Canvas(hdc)->DrawText(font->id, p.x + p.width - w, p.y + p.height - font->height, number, Argb(marker.color));
        break;
    }
    }
}

void CNoticePage::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    const litehtml::position& b = bg.clip_box;
    Fill(hdc, b.x, b.y, b.width, b.height, bg.color);
    if (bg.image.empty() || !m_pRenderer || !m_pDc) return;
    auto picture = m_pictures.find(bg.image);
    if (picture == m_pictures.end()) return;
    Platform::TextureId& texture = m_textures[bg.image];
    if (!texture)
        texture = m_pRenderer->CreateTexture(picture->second.width, picture->second.height, picture->second.argb.data());
    if (!texture) return;
    // Once, at its place, within the box.
    m_clips.push_back(RECT{b.x, b.y, b.x + b.width, b.y + b.height});
    ApplyClip();
    Canvas(hdc)->DrawBitmap(texture, bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
    m_clips.pop_back();
    ApplyClip();
}

void CNoticePage::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                               const litehtml::position& p, bool) {
    auto shown = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    };
    if (shown(borders.top)) Fill(hdc, p.x, p.y, p.width, borders.top.width, borders.top.color);
    if (shown(borders.bottom))
        Fill(hdc, p.x, p.y + p.height - borders.bottom.width, p.width, borders.bottom.width, borders.bottom.color);
    if (shown(borders.left)) Fill(hdc, p.x, p.y, borders.left.width, p.height, borders.left.color);
    if (shown(borders.right))
        Fill(hdc, p.x + p.width - borders.right.width, p.y, borders.right.width, p.height, borders.right.color);
}

void CNoticePage::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    if (text.empty()) return;
    auto ascii = [&](int (*f)(int)) {
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(f(static_cast<unsigned char>(c)));
    };
    if (tt == litehtml::text_transform_uppercase) ascii(std::toupper);
    else if (tt == litehtml::text_transform_lowercase) ascii(std::tolower);
    else if (tt == litehtml::text_transform_capitalize && static_cast<unsigned char>(text[0]) < 0x80)
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

void CNoticePage::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
    m_clips.push_back(RECT{pos.x, pos.y, pos.x + pos.width, pos.y + pos.height});
    ApplyClip();
}

void CNoticePage::del_clip() {
    if (!m_clips.empty()) m_clips.pop_back();
    ApplyClip();
}

void CNoticePage::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, m_nWidth, m_nHeight);
}

void CNoticePage::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_nWidth;
    media.height = media.device_height = m_nHeight;
    media.color = 8;
    media.resolution = 96;
}
