// The notice page laid out and drawn by litehtml: its styles, colours, boxes, tables and lists in the
// browser's rectangle, drawn through the launcher's canvas. Nothing of the page runs.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <litehtml.h>
#include "Platform/Render.h"
#include "launcher/Canvas.h"

// How deeply the page's tags open into each other, counted before parsing (void elements and
// self-closed tags do not nest).
int NoticeNestingDepth(const std::string& html);
// The addresses of the pictures the page (UTF-8) shows, as written (entities decoded), each once, in
// order: its <img> elements' and the backgrounds its styles give elements, as litehtml asks for them when
// the page is laid out width x height pixels. None for a page deeper than CNoticePage allows.
std::vector<std::string> NoticePictureSources(const std::string& utf8, int width = 469, int height = 284);

// A picture of the page, decoded.
struct CNoticePicture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    bool opaque = true;  // no see-through pixel
};

class CNoticePage final : public litehtml::document_container {
public:
    // Deeper pages are not laid out: layout walks the tree recursively.
    static constexpr int kDeepestNesting = 128;

    CNoticePage() = default;
    ~CNoticePage();
    CNoticePage(const CNoticePage&) = delete;
    CNoticePage& operator=(const CNoticePage&) = delete;

    // Lays the page (UTF-8) out width pixels wide with the renderer's fonts (null: every character half
    // as wide as the font is high, for the fuzzer); false when it is refused (too deeply nested) or
    // litehtml makes no document of it.
    bool Load(const std::string& utf8, Platform::Renderer* renderer, int width, int height);
    void Reset();
    // The pictures the page may show, by their addresses as written; those missing leave their boxes empty.
    void SetPictures(std::map<std::string, CNoticePicture> pictures);
    bool Loaded() const { return m_pDocument != nullptr; }
    int Height() const;
    // Draws the page into the rectangle, scrolled down by scrollY pixels, clipped to it.
    void Draw(CCanvas& dc, const RECT& rect, int scrollY);
    // The address of the link at (x, y) of the page (as written in it); empty when there is none.
    std::string LinkAt(int x, int y);
    // The pointer the page's styles give the point (x, y) of the page: "pointer" over links, "auto" where
    // nothing is said; empty when no page is loaded.
    std::string CursorAt(int x, int y);
    // The pictures litehtml has asked for since the last Load, each once, in order.
    const std::vector<std::string>& PicturesAsked() const { return m_asked; }
    // The first element matching the CSS selector, in page coordinates; false when none does.
    bool BoxOf(const std::string& selector, RECT* box) const;

    // ---- litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t* base) override { m_strBase = base ? base : ""; }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override {
        m_strClicked = url ? url : "";
    }
    void set_cursor(const litehtml::tchar_t* cursor) override { m_strCursor = cursor ? cursor : ""; }
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    // Style sheets of other files are not fetched.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "ko";
        culture = "KR";
    }

private:
    struct CFont {
        Platform::FontId id = 0;
        int height = 0;
        bool underline = false;
    };
    CCanvas* Canvas(litehtml::uint_ptr hdc) const { return reinterpret_cast<CCanvas*>(hdc); }
    const CFont* Font(litehtml::uint_ptr hFont) const;
    void Fill(litehtml::uint_ptr hdc, int x, int y, int w, int h, litehtml::web_color colour);
    RECT CurrentClip() const;
    void ApplyClip();
    // The picture's texture: the picture copied `across` times side by side and `down` times downwards.
    Platform::TextureId Texture(const std::string& src, const CNoticePicture& picture, int across, int down);

    Platform::Renderer* m_pRenderer = nullptr;
    std::shared_ptr<litehtml::context> m_pContext;
    litehtml::document::ptr m_pDocument;
    std::vector<CFont> m_fonts;  // a font's handle is its index plus one
    std::map<std::tuple<int, bool, bool>, Platform::FontId> m_opened;  // by size, bold, italic
    int m_nWidth = 0, m_nHeight = 0;
    RECT m_rect{};  // the rectangle of the current Draw
    CCanvas* m_pDc = nullptr;  // during Draw
    std::vector<RECT> m_clips;
    std::map<std::string, CNoticePicture> m_pictures;
    std::map<std::tuple<std::string, int, int>, Platform::TextureId> m_textures;  // by source and copies
    std::vector<std::string> m_asked;
    std::set<std::string> m_askedOnce;  // a page may name thousands
    uint64_t m_nSerial = 0;  // the renderer's the textures are
    std::string m_strBase, m_strClicked, m_strCursor;
};
