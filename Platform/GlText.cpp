// The text lines: measured and rasterised once, kept in pages of texels, the least recently drawn going first.
#include "Platform/GlRenderer.h"

namespace Platform::Gl {

FontId GlRenderer::OpenFont(int pixelSize, bool bold, bool italic) {
    return Internal::OpenFont(pixelSize, bold, italic);
}

// CachedText gives null for an empty text, an invalid renderer or a line that cannot be
// rasterised, and DrawCachedText then draws nothing.
void GlRenderer::DrawText(FontId font, int x, int y, std::string_view textCp949, uint32_t argb) {
    DrawCachedText(CachedText(font, textCp949, false), x, y, argb);
}

void GlRenderer::MeasureText(FontId font, std::string_view textCp949, int* w, int* h) {
    Measured(LineOf(font, textCp949, false), w, h);
}

void GlRenderer::DrawText(FontId font, int x, int y, std::string_view textCp949, uint32_t argb, TextRef* ref) {
    // Both are tested here because the CachedText that takes an entry, unlike the one that takes a
    // text, does not test them.
    if (textCp949.empty() || !m_valid) return;
    DrawCachedText(CachedText(KeptLine(font, textCp949, ref)), x, y, argb);
}

void GlRenderer::MeasureText(FontId font, std::string_view textCp949, int* w, int* h, TextRef* ref) {
    Measured(KeptLine(font, textCp949, ref), w, h);
}

// An empty text still gets its box, and a box without width or height leaves just the text.
void GlRenderer::DrawTextOnFill(FontId font, int x, int y, std::string_view textCp949, uint32_t argb,
                                TextRef* ref, int backX, int backY, int backW, int backH, uint32_t backArgb) {
    const bool fills = backW > 0 && backH > 0;
    // The fill's white as it is before the line is looked up: a new line may open a page.
    const GLuint white = fills ? WhiteTexture() : 0;
    const TextEntry* entry = textCp949.empty() || !m_valid ? nullptr : CachedText(KeptLine(font, textCp949, ref));
    const float x0 = float(backX), y0 = float(backY), x1 = float(backX) + float(backW), y1 = float(backY) + float(backH);
    const float u0 = WhiteU0(white), u1 = WhiteU1(white);
    // Two quads of six vertices go in at once when the line lies on the page that also holds the
    // fill's white. Otherwise they go one by one, the box first so that the text lands on top.
    if (fills && entry && entry->place.texture == white && m_vertices.Room() >= 12 && JoinsLastBatch(white)) {
        // A crowd's labels: the back and the line join the page's batch together.
        m_batches.back().count += 12;
        Vertex2DGpu* at = m_vertices.Append(12);
        WriteQuad(at, x0, y0, x1, y1, u0, u0, u1, u1, backArgb);
        const TextPlace& t = entry->place;
        WriteQuad(at + 6, float(x), float(y), float(x + t.width), float(y + t.height), t.u0, t.v0, t.u1, t.v1, argb);
        return;
    }
    if (fills) Quad(white, x0, y0, x1, y1, u0, u0, u1, u1, backArgb);
    DrawCachedText(entry, x, y, argb);
}

void GlRenderer::DrawTextUtf8(FontId font, int x, int y, std::string_view textUtf8, uint32_t argb) {
    DrawCachedText(CachedText(font, textUtf8, true), x, y, argb);
}

void GlRenderer::MeasureTextUtf8(FontId font, std::string_view textUtf8, int* w, int* h) {
    Measured(LineOf(font, textUtf8, true), w, h);
}

void GlRenderer::DrawCachedText(const TextEntry* entry, int x, int y, uint32_t argb) {
    if (!entry) return;
    const TextPlace& t = entry->place;
    Quad(t.texture, float(x), float(y), float(x + t.width), float(y + t.height), t.u0, t.v0, t.u1, t.v1, argb);
}

// The encoding is part of the key because the same bytes can mean different text in CP949 and
// UTF-8. An undrawn entry lasts until the next ForgetMeasures, so its reference must not be held
// beyond that.
GlRenderer::LineEntry& GlRenderer::LineOf(FontId font, std::string_view text, bool utf8) {
    if (m_lastLine && m_lastLine->first.font == font && m_lastLine->first.utf8 == utf8 && m_lastLine->first.text == text)
        return *m_lastLine;
    auto found = m_lines.find(TextKeyView{font, utf8, text});
    if (found == m_lines.end()) {
        // Forgetting comes before the insert, so that the new entry survives it.
        if (m_lines.size() >= MEASURE_CACHE_SIZE) ForgetMeasures();
        found = m_lines.emplace(TextKey{font, utf8, std::string(text)}, Line{}).first;
    }
    m_lastLine = &*found;
    return *found;
}

// The caller's ref saves the map lookup. Its pointer is followed just when the epochs match, since
// ForgetMeasures erases entries and changes the epoch. Font and text are still compared, as the
// same ref may come back with another line.
GlRenderer::LineEntry& GlRenderer::KeptLine(FontId font, std::string_view text, TextRef* ref) {
    if (ref && ref->epoch == m_linesEpoch) {
        LineEntry* kept = static_cast<LineEntry*>(const_cast<void*>(ref->line));
        if (kept->first.font == font && !kept->first.utf8 && kept->first.text == text) {
            m_lastLine = kept;
            return *kept;
        }
    }
    LineEntry& entry = LineOf(font, text, false);
    if (ref) *ref = TextRef{&entry, m_linesEpoch};
    return entry;
}

// Drawn entries stay because m_text points back at them. The new epoch makes the refs filled
// before it stale, and m_lastLine is cleared because its entry may be erased.
void GlRenderer::ForgetMeasures() {
    m_lastLine = nullptr;
    m_linesEpoch = s_nextLinesEpoch++;
    for (auto at = m_lines.begin(); at != m_lines.end();) {
        at->second.measured = false;
        at = at->second.drawn ? std::next(at) : m_lines.erase(at);
    }
}

const GlRenderer::TextEntry* GlRenderer::CachedText(FontId font, std::string_view text, bool utf8) {
    if (text.empty() || !m_valid) return nullptr;
    return CachedText(LineOf(font, text, utf8));
}

// m_text runs from the most to the least recently drawn. A hit moves to the front by splice, which
// keeps the iterators held in the lines valid.
const GlRenderer::TextEntry* GlRenderer::CachedText(LineEntry& entry) {
    Line& line = entry.second;
    if (line.drawn) {
        m_text.splice(m_text.begin(), m_text, line.text);
        line.text->frame = m_frames;
        return &*line.text;
    }
    const std::string_view text = entry.first.text;
    const FontId font = entry.first.font;
    const bool utf8 = entry.first.utf8;
    Internal::Pixels pixels;
    // On failure nothing is stored, so the next draw tries again. This comes before the eviction,
    // so that a line that cannot be made pushes no other out.
    if (!Internal::RenderText(font, utf8 ? std::string(text) : Cp949ToUtf8(text), &pixels) || pixels.width > m_maxTexture ||
        pixels.height > m_maxTexture || !Current())
        return nullptr;
    const size_t bytes = pixels.argb.size() * sizeof(uint32_t);
    // In the loop below, at frame 10 a last line drawn in frame 9 is spared by the count (9 + 1 <
    // 10 is false), while one drawn in frame 8 may go. The byte bound spares no frame.
    ++m_linesMade;
    // Past the count, only lines the last two frames did not draw go: a crowd with more labels than
    // that would otherwise rasterise every one of them again each frame. The texels stay bounded.
    while (!m_text.empty() && ((m_text.size() >= TEXT_CACHE_SIZE && m_text.back().frame + 1 < m_frames) ||
                               m_textBytes + bytes > TEXT_CACHE_BYTES))
        DropLastText();
    m_textBytes += bytes;
    m_text.push_front(TextEntry{&entry, PlaceText(pixels), m_frames});
    line.text = m_text.begin();
    line.drawn = true;
    return &m_text.front();
}

// When no page takes the line it gets a texture of its own, and page and the texture coordinates
// keep their initial values. DropLastText tells such a line by its negative page.
GlRenderer::TextPlace GlRenderer::PlaceText(const Internal::Pixels& pixels) {
    TextPlace p;
    p.width = pixels.width;
    p.height = pixels.height;
    if (!FindRoom(&p)) {
        p.texture = UploadTexture(pixels.width, pixels.height, pixels.argb.data());
        return p;
    }
    p.texture = m_pages[size_t(p.page)].name;
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.width, p.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    pixels.argb.data());
    // Texel positions become fractions of the page: were it 1024 wide, x 256 and width 64 would
    // give u from 0.25 to 0.3125.
    const float texel = 1.0f / TEXT_PAGE_SIZE;
    p.u0 = float(p.x) * texel;
    p.v0 = float(p.y) * texel;
    p.u1 = float(p.x + p.width) * texel;
    p.v1 = float(p.y + p.height) * texel;
    return p;
}

bool GlRenderer::FindRoom(TextPlace* p) {
    if (p->width <= 0 || p->height <= 0 || p->width > TEXT_PAGE_LINE_WIDTH || p->height > TEXT_PAGE_LINE_HEIGHT ||
        m_maxTexture < TEXT_PAGE_SIZE)
        return false;
    for (size_t i = 0; i < TEXT_PAGES; ++i) {
        if (i == m_pages.size()) NewPage();
        TextPage& page = m_pages[i];
        Shelf* best = nullptr;
        for (Shelf& shelf : page.shelves) {
            // A shelf in use may be at most half as tall again as the line, to limit wasted
            // texels: height 18 takes a line of 12 (36 <= 36) but not of 11 (36 > 33). An empty
            // shelf takes any line that fits, and the lowest candidate wins.
            const bool fits = shelf.height >= p->height && shelf.x + p->width <= TEXT_PAGE_SIZE &&
                              (shelf.live == 0 || 2 * shelf.height <= 3 * p->height);
            if (fits && (!best || shelf.height < best->height)) best = &shelf;
        }
        if (!best && page.nextY + p->height <= TEXT_PAGE_SIZE) {
            page.shelves.push_back(Shelf{page.nextY, p->height, 0, 0});
            page.nextY += p->height;
            best = &page.shelves.back();
        }
        if (!best) continue;
        p->page = int(i);
        p->shelf = int(best - page.shelves.data());
        p->x = best->x;
        p->y = best->y;
        best->x += p->width;
        ++best->live;
        return true;
    }
    return false;
}

void GlRenderer::NewPage() {
    const std::vector<uint32_t> white(size_t(WHITE_CORNER) * WHITE_CORNER, 0xFFFFFFFFu);
    const GLuint name = UploadTexture(TEXT_PAGE_SIZE, TEXT_PAGE_SIZE, nullptr);
    // This writes to the bound texture, so it counts on UploadTexture leaving the new page bound.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, WHITE_CORNER, WHITE_CORNER, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    white.data());
    m_pages.push_back(TextPage{name});
}

// Room comes back by the shelf, once its last line is gone. Only empty shelves at the end are
// removed, because places hold shelf indexes that a removal in the middle would shift. With
// shelves at 0, 20 and 36, emptying the last sets nextY back to 36.
void GlRenderer::ReleasePlace(const TextPlace& p) {
    TextPage& page = m_pages[size_t(p.page)];
    Shelf& shelf = page.shelves[size_t(p.shelf)];
    if (--shelf.live == 0) shelf.x = 0;
    while (!page.shelves.empty() && page.shelves.back().live == 0) {
        page.nextY = page.shelves.back().y;
        page.shelves.pop_back();
    }
}

void GlRenderer::Measured(LineEntry& entry, int* w, int* h) {
    Line& line = entry.second;
    if (!line.measured) {
        const std::string_view text = entry.first.text;
        const FontId font = entry.first.font;
        const bool utf8 = entry.first.utf8;
        // The result of the measuring is not checked, so the size starts at 0, and whatever comes
        // out is kept until ForgetMeasures.
        line.width = line.height = 0;
        Internal::MeasureText(font, utf8 ? std::string(text) : Cp949ToUtf8(text), &line.width, &line.height);
        line.measured = true;
    }
    if (w) *w = line.width;
    if (h) *h = line.height;
}

void GlRenderer::DropLastText() {
    TextEntry& last = m_text.back();
    m_textBytes -= size_t(last.place.width) * size_t(last.place.height) * sizeof(uint32_t);
    if (last.place.page < 0) m_pendingTextures.push_back(last.place.texture);
    else m_pendingPlaces.push_back(last.place);  // draws of this frame may still use its texels
    // The entry keeps its measure, but the next draw rasterises it again and ForgetMeasures may
    // now erase it. This must precede pop_back, which destroys last.
    last.line->second.drawn = false;
    m_text.pop_back();
}

}  // namespace Platform::Gl
