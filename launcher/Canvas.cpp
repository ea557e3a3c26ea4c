/*
 * Records what a launcher screen draws and replays it in order over the background. Each call
 * becomes an operation with its full place and its visible bounds, and an opaque one first removes
 * the older operations it hides, which keeps the list short. The order of the list is the painting
 * order, so later operations lie on top.
 */
#include "launcher/Canvas.h"
#include <algorithm>
#include "launcher/LauncherLook.h"

namespace {

// Far more than the screens ever keep; only a skin set that never repaints its texts could reach it.
constexpr size_t kMostOps = 4096;

// Cuts the rectangle to the window. One that lies wholly outside comes back inverted, such as 810
// to 850 becoming 810 to 800, and Empty recognises that.
RECT Clipped(RECT r) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, LauncherLook::kWindowWidth);
    r.bottom = std::min<LONG>(r.bottom, LauncherLook::kWindowHeight);
    return r;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

}  // namespace

void CCanvas::SetClip(const RECT* clip) {
    m_bClip = clip != nullptr;
    if (clip) m_clip = *clip;
}

void CCanvas::Add(Op op) {
    // Only bounds is cut; place keeps the full rectangle, because Show draws from its corner and
    // at its size.
    op.bounds = Clipped(op.place);
    if (m_bClip) {
        op.clipped = true;
        op.bounds = RECT{std::max(op.bounds.left, m_clip.left), std::max(op.bounds.top, m_clip.top),
                         std::min(op.bounds.right, m_clip.right), std::min(op.bounds.bottom, m_clip.bottom)};
    }
    if (Empty(op.bounds)) return;
    // At the limit the oldest operation, the lowest in the painting order, makes room.
    if (m_ops.size() >= kMostOps) m_ops.erase(m_ops.begin());
    m_ops.push_back(std::move(op));
}

void CCanvas::AddOpaque(Op op) {
    // The cover is only what will really be painted, so under a clip the older operations that
    // reach outside it stay.
    RECT cover = Clipped(op.place);
    if (m_bClip)
        cover = RECT{std::max(cover.left, m_clip.left), std::max(cover.top, m_clip.top),
                     std::min(cover.right, m_clip.right), std::min(cover.bottom, m_clip.bottom)};
    // A fill from 0 to 40 leaves a text from 10 to 50, since part of it still shows. An empty
    // cover removes nothing, because bounds in the list are never empty.
    std::erase_if(m_ops, [&](const Op& old) { return Inside(old.bounds, cover); });
    Add(std::move(op));
}

void CCanvas::DrawBitmap(Platform::TextureId texture, int x, int y, int width, int height, bool opaque) {
    if (!texture || width <= 0 || height <= 0) return;
    Op op{Kind::Bitmap, RECT{x, y, x + width, y + height}, {}};
    // Only the id is kept, so the texture must live as long as the operation is in the list.
    op.texture = texture;
    if (opaque) AddOpaque(std::move(op));
    else Add(std::move(op));
}

void CCanvas::FillRect(int x, int y, int width, int height, uint32_t argb) {
    if (width <= 0 || height <= 0) return;
    Op op{Kind::Fill, RECT{x, y, x + width, y + height}, {}};
    op.argb = argb;
    AddOpaque(std::move(op));
}

void CCanvas::DrawText(Platform::FontId font, int x, int y, const std::string& textCp949, uint32_t argb) {
    AddText(Kind::Text, font, x, y, textCp949, argb);
}

void CCanvas::DrawTextUtf8(Platform::FontId font, int x, int y, const std::string& textUtf8, uint32_t argb) {
    AddText(Kind::TextUtf8, font, x, y, textUtf8, argb);
}

void CCanvas::AddText(Kind kind, Platform::FontId font, int x, int y, const std::string& text, uint32_t argb) {
    if (!m_pRenderer || !font || text.empty()) return;
    int w = 0, h = 0;
    if (kind == Kind::TextUtf8) m_pRenderer->MeasureTextUtf8(font, text, &w, &h);
    else m_pRenderer->MeasureText(font, text, &w, &h);
    Op op{kind, RECT{x, y, x + w, y + h}, {}, 0, font, argb, text};
    // The same text again at the same place adds nothing that still shows.
    std::erase_if(m_ops, [&](const Op& old) {
        return old.kind == kind && old.font == font && old.argb == argb && old.text == text && old.place.left == x &&
               old.place.top == y;
    });
    Add(std::move(op));
}

bool CCanvas::Show() {
    if (!m_pRenderer || !m_pRenderer->BeginFrame(0xFF000000)) return false;
    if (m_background) {
        int w = 0, h = 0;
        m_pRenderer->TextureSize(m_background, &w, &h);
        RECT dst{0, 0, w, h};
        m_pRenderer->DrawTexture(m_background, nullptr, &dst);
    }
    for (const Op& op : m_ops) {
        const RECT& p = op.place;
        // The clip is set and lifted for each operation, so it cannot reach the next one.
        if (op.clipped) m_pRenderer->SetClip(&op.bounds);
        switch (op.kind) {
        case Kind::Bitmap: m_pRenderer->DrawTexture(op.texture, nullptr, &p); break;
        case Kind::Fill: m_pRenderer->FillRect(p.left, p.top, p.right - p.left, p.bottom - p.top, op.argb); break;
        case Kind::Text: m_pRenderer->DrawText(op.font, p.left, p.top, op.text, op.argb); break;
        case Kind::TextUtf8: m_pRenderer->DrawTextUtf8(op.font, p.left, p.top, op.text, op.argb); break;
        }
        if (op.clipped) m_pRenderer->SetClip(nullptr);
    }
    m_pRenderer->Present();
    return true;
}
