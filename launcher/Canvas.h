// A screen's copy of its background, which every frame is composed on: what an element draws stays
// there until something opaque is drawn over it, as on a memory bitmap that is never cleared.
// The renderer clears each frame, so the canvas keeps the drawing operations that still show and
// replays them over the background.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/Render.h"

class CCanvas {
public:
    explicit CCanvas(Platform::Renderer* renderer = nullptr) : m_pRenderer(renderer) {}
    void Attach(Platform::Renderer* renderer) { m_pRenderer = renderer; }
    Platform::Renderer* Renderer() const { return m_pRenderer; }

    // The bitmap the canvas starts from (0: black).
    void SetBackground(Platform::TextureId texture) { m_background = texture; }
    // A copy of the whole texture, top-left at (x, y). An opaque one hides what lay beneath; one with
    // see-through pixels is blended over it, which stays.
    void DrawBitmap(Platform::TextureId texture, int x, int y, int width, int height, bool opaque = true);
    void FillRect(int x, int y, int width, int height, uint32_t argb);
    // One line of CP949 text with a transparent background.
    void DrawText(Platform::FontId font, int x, int y, const std::string& textCp949, uint32_t argb);
    // The same for UTF-8 text (the notice page), which may hold characters CP949 has not.
    void DrawTextUtf8(Platform::FontId font, int x, int y, const std::string& textUtf8, uint32_t argb);
    // What is drawn after it shows only inside the rectangle (null: anywhere).
    void SetClip(const RECT* clip);
    // Shows the composed canvas in the window.
    bool Show();
    // Forgets everything drawn on the background.
    void Clear() { m_ops.clear(); }
    size_t OpCount() const { return m_ops.size(); }

private:
    enum class Kind { Bitmap, Fill, Text, TextUtf8 };
    struct Op {
        Kind kind;
        RECT place;   // where it is drawn
        RECT bounds;  // the part of it on the canvas
        Platform::TextureId texture = 0;
        Platform::FontId font = 0;
        uint32_t argb = 0;
        std::string text;
        bool clipped = false;  // shown only within bounds
    };
    void AddText(Kind kind, Platform::FontId font, int x, int y, const std::string& text, uint32_t argb);
    void AddOpaque(Op op);
    void Add(Op op);

    Platform::Renderer* m_pRenderer;
    Platform::TextureId m_background = 0;
    bool m_bClip = false;
    RECT m_clip{};
    std::vector<Op> m_ops;
};
