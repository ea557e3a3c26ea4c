/*
 * Lays out an HTML notice with litehtml and paints it on the launcher's canvas. The page object is
 * litehtml's container: while a document is loaded, drawn or given mouse input, litehtml calls
 * back into it for fonts, text widths, picture sizes, clips and painting. Load therefore sets the
 * renderer, the page size and the lists before it creates the document, and the other calls give
 * empty results without one. Fonts and textures are cached per renderer, and the clip stack and
 * canvas pointer matter only during Draw.
 */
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

// Repeated backgrounds: a copy is drawn at least this wide and high where the picture allows it, copies
// of a picture are made up to this side, and a box takes at most this many draws.
constexpr int kLeastTile = 64;
constexpr int kLargestTiledSide = 1024;
constexpr int kMostTiles = 256;
// Larger is no size a notice's picture is drawn at (and would overflow the canvas's coordinates).
constexpr int kLargestDrawnSide = 1 << 16;

// These elements have no end tag, so counting them as opened would raise the depth for good.
constexpr const char* kVoidElements[] = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                         "meta", "param", "source", "track", "wbr", "basefont", "frame"};

// Alpha goes in the top byte: alpha 255 with red 1, green 2 and blue 3 gives 0xFF010203.
uint32_t Argb(litehtml::web_color c) {
    return (uint32_t{c.alpha} << 24) | (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The descent is what the rounded ascent leaves, so the two add up to the height: 12 gives 9 and
// 3. Spaces are drawn only for underlined fonts, where draw_text must carry the line on between
// the words.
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

// Scans the tags without building a tree, so that Load can refuse a page before litehtml sees it.
// "<div><p>a</p><br></div>" gives 2: div 1, p 2, back to 1, br skipped, back to 0. An element
// whose end tag is left out goes on counting, so "<p>a<p>b" gives 2 as well.
int NoticeNestingDepth(const std::string& html) {
    int depth = 0, deepest = 0;
    const size_t n = html.size();
    for (size_t i = 0; i < n; ++i) {
        if (html[i] != '<' || i + 1 >= n) continue;
        if (html.compare(i, 4, "<!--") == 0) {
            size_t end = html.find("-->", i + 4);
            if (end == std::string::npos) break;
            // Stops on the comment's last character; the loop's own step then moves past it.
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
            // A stray end tag must not take the depth below zero, or later start tags would count
            // too little.
            depth = std::max(0, depth - 1);
        } else {
            deepest = std::max(deepest, ++depth);
            // Their content is text, not tags.
            if (name == "script" || name == "style" || name == "textarea" || name == "title") {
                size_t end = html.find("</", close);
                if (end == std::string::npos) break;
                // One before the "</", so that the loop's step lands on it and the end tag is
                // counted like the others.
                i = end - 1;
            }
        }
    }
    return deepest;
}

// A trial load without a renderer: text widths are estimated and nothing is drawn, but litehtml
// still asks for the pictures through load_image. A page that Load refuses gives an empty list.
std::vector<std::string> NoticePictureSources(const std::string& utf8, int width, int height) {
    CNoticePage page;
    if (!page.Load(utf8, nullptr, width, height)) return {};
    return page.PicturesAsked();
}

// The document keeps a pointer to this container and hands its fonts back through it when it goes,
// so it is released while the other members still exist.
CNoticePage::~CNoticePage() { m_pDocument.reset(); }

// The pictures' textures stay with their renderer (which may be gone by now) until a later Load on it.
void CNoticePage::Reset() { m_pDocument.reset(); }

// The old layout used the old pictures' sizes, so the document is dropped, and nothing is drawn
// until the next Load. That Load also empties the texture cache, which is keyed by source and
// would otherwise go on showing the old pixels.
void CNoticePage::SetPictures(std::map<std::string, CNoticePicture> pictures) {
    m_pDocument.reset();
    m_pictures = std::move(pictures);
}

// An unknown picture, or a null source, counts as 0 x 0.
void CNoticePage::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) {
    auto it = src ? m_pictures.find(src) : m_pictures.end();
    sz.width = it == m_pictures.end() ? 0 : it->second.width;
    sz.height = it == m_pictures.end() ? 0 : it->second.height;
}

void CNoticePage::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) {
    // The set filters out repeats, while the vector keeps the order in which the sources were
    // first asked for.
    if (src && *src && m_askedOnce.insert(src).second) m_asked.push_back(src);
}

bool CNoticePage::Load(const std::string& utf8, Platform::Renderer* renderer, int width, int height) {
    m_pDocument.reset();
    m_asked.clear();
    m_askedOnce.clear();
    // Texture ids mean something only to the renderer that made them. The serial is compared as
    // well as the pointer, since a new renderer can be placed at the address of one that has gone.
    if (renderer && m_pRenderer == renderer && renderer->Serial() == m_nSerial)
        for (auto& [src, texture] : m_textures) renderer->FreeTexture(texture);
    m_textures.clear();
    if (renderer && (renderer != m_pRenderer || renderer->Serial() != m_nSerial)) {
        m_opened.clear();  // fonts of another renderer
        m_fonts.clear();
    }
    // Updated only after both comparisons above, which need the values of the previous Load.
    if (renderer) m_nSerial = renderer->Serial();
    m_pRenderer = renderer;
    m_nWidth = width;
    m_nHeight = height;
    // litehtml works through nested elements by recursion, so the depth is limited before it
    // parses. The old document is already gone here, so a refused page leaves nothing to draw and
    // a height of 0.
    if (NoticeNestingDepth(utf8) > kDeepestNesting) return false;
    // The context holds the parsed default styles and is kept, so later loads don't parse them
    // again.
    if (!m_pContext) {
        m_pContext = std::make_shared<litehtml::context>();
        m_pContext->load_master_stylesheet(kDefaultStyles);
    }
    // Parsing already calls back for fonts and pictures, which is why the renderer, the size and
    // the cleared lists had to be in place first.
    m_pDocument = litehtml::document::createFromUTF8(utf8.c_str(), this, m_pContext.get());
    if (!m_pDocument) return false;
    m_pDocument->render(width);
    return true;
}

int CNoticePage::Height() const { return m_pDocument ? m_pDocument->height() : 0; }

// litehtml's clip callbacks find the canvas and the outer rectangle in members that are set here.
// Scrolling only moves the origin: with rect.top 100 and scrollY 30 the page's top is drawn at y
// 70, and the clip hides what lies above 100. Afterwards the canvas is left without a clip and its
// pointer is dropped.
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

// Worked out afresh from the whole stack, so taking off the last clip brings back the one before
// it. The result can be inside out when the clips don't overlap.
RECT CNoticePage::CurrentClip() const {
    RECT clip = m_rect;
    for (const RECT& r : m_clips) clip = Intersect(clip, r);
    return clip;
}

void CNoticePage::ApplyClip() {
    if (!m_pDc) return;
    RECT clip = CurrentClip();
    m_pDc->SetClip(&clip);
}

// Takes page coordinates, not window ones, so the caller takes off the rectangle's corner and adds
// the scroll: with rect.top 100 and scrollY 30, window y 150 is page y 80. The member is cleared
// first so that an earlier answer isn't returned.
std::string CNoticePage::CursorAt(int x, int y) {
    if (!m_pDocument) return {};
    m_strCursor.clear();
    litehtml::position::vector redraw;
    m_pDocument->on_mouse_over(x, y, x, y, redraw);
    return m_strCursor;
}

// Plays a whole click to litehtml, in page coordinates as for CursorAt. The move has to come
// first, because the press and release act on the element that litehtml holds to be under the
// mouse. The result stays empty when no link is reported.
std::string CNoticePage::LinkAt(int x, int y) {
    if (!m_pDocument) return {};
    m_strClicked.clear();
    litehtml::position::vector redraw;
    m_pDocument->on_mouse_over(x, y, x, y, redraw);
    m_pDocument->on_lbutton_down(x, y, x, y, redraw);
    m_pDocument->on_lbutton_up(x, y, x, y, redraw);
    return m_strClicked;
}

// The box is in page coordinates and is left untouched when false is returned.
bool CNoticePage::BoxOf(const std::string& selector, RECT* box) const {
    if (!m_pDocument || !m_pDocument->root()) return false;
    litehtml::element::ptr el = m_pDocument->root()->select_one(selector);
    if (!el) return false;
    litehtml::position p = el->get_placement();
    *box = RECT{p.x, p.y, p.x + p.width, p.y + p.height};
    return true;
}

// A handle is the index in m_fonts plus one, so that 0 can mean no font. Handles outside the list
// give null.
const CNoticePage::CFont* CNoticePage::Font(litehtml::uint_ptr hFont) const {
    size_t i = static_cast<size_t>(hFont);
    return i >= 1 && i <= m_fonts.size() ? &m_fonts[i - 1] : nullptr;
}

// Two caches work here: m_opened keeps one renderer font for each size, bold and italic, and
// m_fonts keeps the entries that the handles point to. Underlining is part of the entry only, so
// plain and underlined text share an opened font. Without a renderer the id stays 0 and the
// requested size serves as the height.
litehtml::uint_ptr CNoticePage::create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style style,
                                            unsigned int decoration, litehtml::font_metrics* fm) {
    size = std::clamp(size, 6, 96);
    const bool bold = weight >= 600, italic = style == litehtml::fontStyleItalic;
    int w = 0, h = 0;
    Platform::FontId id = 0;
    if (m_pRenderer) {
        Platform::FontId& opened = m_opened[{size, bold, italic}];
        // A font that couldn't be opened stays 0 in the map and is tried again at the next
        // request.
        if (!opened) opened = m_pRenderer->OpenFont(size, bold, italic);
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
    // With no renderer to measure, each byte counts as half the font's height: four letters at
    // height 12 give 24.
    if (!m_pRenderer) return static_cast<int>(std::strlen(text)) * font->height / 2;
    int w = 0;
    m_pRenderer->MeasureTextUtf8(font->id, text, &w, nullptr);
    return w;
}

void CNoticePage::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                            litehtml::web_color color, const litehtml::position& pos) {
    const CFont* font = Font(hFont);
    if (!font || !text || !m_pRenderer) return;
    // Text made up only of spaces needs no drawing, but its underline below still does.
    if (std::strspn(text, " ") != std::strlen(text)) Canvas(hdc)->DrawTextUtf8(font->id, pos.x, pos.y, text, Argb(color));
    if (font->underline) Fill(hdc, pos.x, pos.y + font->height - 1, pos.width, 1, color);
}

int CNoticePage::get_default_font_size() const { return LauncherLook::kFontHeight; }

void CNoticePage::Fill(litehtml::uint_ptr hdc, int x, int y, int w, int h, litehtml::web_color colour) {
    if (colour.alpha == 0 || w <= 0 || h <= 0) return;
    Canvas(hdc)->FillRect(x, y, w, h, Argb(colour));
}

// Discs are drawn as filled boxes like squares, and circles as a box outline one pixel thick.
// Every type not named here gets a number, whose bottom edge lines up with the marker's.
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

// Returns the picture's texture, or one with several copies side by side, made at first use. The
// numbers of copies are part of the key, as one picture can be repeated differently in different
// boxes. The caller must have checked that the pixel array matches the width and height, since it
// is read without further tests.
Platform::TextureId CNoticePage::Texture(const std::string& src, const CNoticePicture& picture, int across, int down) {
    Platform::TextureId& texture = m_textures[{src, across, down}];
    if (texture) return texture;
    if (across == 1 && down == 1) return texture = m_pRenderer->CreateTexture(picture.width, picture.height, picture.argb.data());
    const int w = picture.width * across, h = picture.height * down;
    std::vector<uint32_t> tiled(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tiled[static_cast<size_t>(y) * w + x] =
                picture.argb[static_cast<size_t>(y % picture.height) * picture.width + x % picture.width];
    return texture = m_pRenderer->CreateTexture(w, h, tiled.data());
}

// Paints the colour first and then the picture over it, repeated along the axes the style asks
// for. The early returns all come before the box is pushed on the clip stack, so the push and the
// pop stay paired.
void CNoticePage::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    const litehtml::position& b = bg.clip_box;
    Fill(hdc, b.x, b.y, b.width, b.height, bg.color);
    if (bg.image.empty() || !m_pRenderer || !m_pDc) return;
    auto found = m_pictures.find(bg.image);
    const int tileW = bg.image_size.width, tileH = bg.image_size.height;
    if (found == m_pictures.end() || tileW <= 0 || tileH <= 0 || tileW > kLargestDrawnSide || tileH > kLargestDrawnSide)
        return;
    const CNoticePicture& picture = found->second;
    // Texture reads the pixels by these sizes, so an array of any other length would be read out
    // of bounds.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.argb.size() != static_cast<size_t>(picture.width) * picture.height)
        return;
    const bool acrossX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool acrossY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    // Keeps copies that stick out of the box from being seen outside it.
    m_clips.push_back(RECT{b.x, b.y, b.x + b.width, b.y + b.height});
    const RECT shown = CurrentClip();
    // A small picture repeated is drawn as a texture of several copies of it, so that a box takes a few
    // dozen draws, not one per copy.
    auto copies = [](bool repeated, int tile, int pixels) {
        // Rounds up to the copies needed for 64 drawn pixels: a tile of 20 gives 83 / 20 = 4, so
        // 80 wide. The upper limit counts the picture's own pixels: one 600 wide gets a single
        // copy, and the inner max keeps that 1 for pictures wider than 1024. Tiles of 64 or more
        // also get one.
        return repeated ? std::clamp((kLeastTile + tile - 1) / tile, 1, std::max(1, kLargestTiledSide / pixels)) : 1;
    };
    const int across = copies(acrossX, tileW, picture.width), down = copies(acrossY, tileH, picture.height);
    const int stepX = tileW * across, stepY = tileH * down;
    // The first copy at or before the shown part's edge, in step with the picture's position.
    auto first = [](bool repeated, long long position, long long edge, long long step) {
        // An unrepeated picture stays where it was placed. With step 50, position 10 and edge 130
        // the start is 110; with position 130 and edge 10 it is -20, since rounding up takes three
        // steps back. The next copy would start beyond the edge in both cases.
        if (!repeated) return position;
        if (position <= edge) return position + (edge - position) / step * step;
        return position - (position - edge + step - 1) / step * step;
    };
    const long long x0 = first(acrossX, bg.position_x, shown.left, stepX);
    const long long y0 = first(acrossY, bg.position_y, shown.top, stepY);
    // No texture is made for a box that is wholly clipped away.
    const Platform::TextureId texture = shown.right > shown.left && shown.bottom > shown.top
                                            ? Texture(bg.image, picture, across, down)
                                            : 0;
    if (texture) {
        ApplyClip();
        int drawn = 0;
        for (long long y = y0; y < shown.bottom && drawn < kMostTiles; y += stepY) {
            for (long long x = x0; x < shown.right && drawn < kMostTiles; x += stepX) {
                // Only a picture that isn't repeated along an axis can fail this, by lying wholly
                // before the shown part. The test also means that the coordinates cast to int
                // below are close to the visible area.
                if (x + stepX > shown.left && y + stepY > shown.top) {
                    Canvas(hdc)->DrawBitmap(texture, static_cast<int>(x), static_cast<int>(y), stepX, stepY,
                                            picture.opaque);
                    ++drawn;
                }
                if (!acrossX) break;
            }
            if (!acrossY) break;
        }
    }
    m_clips.pop_back();
    // Puts the enclosing clip back on the canvas for whatever litehtml draws next.
    ApplyClip();
}

// Every visible style is drawn as a solid bar and rounded corners are ignored. The sides come last
// and run the full height, so the corners take the colours of the left and right borders.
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

// Changes ASCII letters only. Bytes from 0x80 up belong to multi-byte UTF-8 characters, and
// changing them one at a time would break the text. Capitalizing looks at the first byte alone.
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

// Pairs with del_clip: litehtml's clips nest, and each one narrows those already on the stack. The
// rectangle's corners stay square whatever radius is given.
void CNoticePage::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
    m_clips.push_back(RECT{pos.x, pos.y, pos.x + pos.width, pos.y + pos.height});
    ApplyClip();
}

void CNoticePage::del_clip() {
    if (!m_clips.empty()) m_clips.pop_back();
    ApplyClip();
}

// The page's size is the one given to Load, not the rectangle passed to Draw, so a different size
// needs a new Load.
void CNoticePage::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, m_nWidth, m_nHeight);
}

// Answers the style sheets' media queries; the device is reported to be as large as the page
// itself.
void CNoticePage::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_nWidth;
    media.height = media.device_height = m_nHeight;
    media.color = 8;
    media.resolution = 96;
}
