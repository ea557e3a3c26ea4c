// Filled rectangles through the scene's renderer.
#include <new>
#include "Common/Interface/Rectangle.h"
#include "Graphics3D.h"
#include "Platform/Render.h"
#include "SceneAccess.h"

namespace graphics3d {
namespace {

class CRectangle : public Rectangle {
public:
    CRectangle() { _ComponentReference(this); }

    void Draw(int x, int y, int w, int h, DWORD colour) override {
        Count(x, y, w, h, colour);
        // Counting comes first, so a rectangle with no area still raises the draw count and
        // becomes the last one; only the fill is skipped.
        if (w <= 0 || h <= 0) return;
        Scene* frameScene = nullptr;
        if (Platform::Renderer* renderer = FrameOfScene(&frameScene)) {
            renderer->FillRect(x, y, w, h, colour);
            return;
        }
        FillOutsideFrame(x, y, w, h, colour);
    }

    // Records the draw as Draw does but fills nothing, and returns 1 whatever the size.
    BOOL CountDraw(int x, int y, int w, int h, DWORD colour) override {
        Count(x, y, w, h, colour);
        return 1;
    }

    int GetDrawCount() override { return m_nDrawCount; }
    RECT GetLastRect() override { return m_rcLast; }
    DWORD GetLastColour() override { return m_dwLastColour; }

private:
    void Count(int x, int y, int w, int h, DWORD colour) {
        ++m_nDrawCount;
        // Sizes become far edges: x 10 with w 5 gives left 10 and right 15.
        m_rcLast = RECT{x, y, x + w, y + h};
        m_dwLastColour = colour;
    }

    // Outside a frame of the scene's renderer: the scene looked up for this draw.
    [[gnu::noinline]] static void FillOutsideFrame(int x, int y, int w, int h, DWORD colour) {
        SceneAccess scene;
        // With no scene or no window the renderer is null and the fill is dropped, though Draw has
        // already counted it.
        if (Platform::Renderer* renderer = scene.GetRenderer()) renderer->FillRect(x, y, w, h, colour);
    }

    int m_nDrawCount = 0;
    RECT m_rcLast{0, 0, 0, 0};
    DWORD m_dwLastColour = 0;
};

}  // namespace

// A failed allocation gives null instead of throwing.
IComponent* CreateRectangle() { return new (std::nothrow) CRectangle; }

}  // namespace graphics3d
