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
        ++m_nDrawCount;
        m_rcLast = RECT{x, y, x + w, y + h};
        m_dwLastColour = colour;
        if (w <= 0 || h <= 0) return;
        Scene* frameScene = nullptr;
        Platform::Renderer* renderer = FrameOfScene(&frameScene);
        SceneAccess scene(renderer == nullptr);
        if (!renderer) renderer = scene.GetRenderer();
        if (renderer) renderer->FillRect(x, y, w, h, colour);
    }

    int GetDrawCount() override { return m_nDrawCount; }
    RECT GetLastRect() override { return m_rcLast; }
    DWORD GetLastColour() override { return m_dwLastColour; }

private:
    int m_nDrawCount = 0;
    RECT m_rcLast{0, 0, 0, 0};
    DWORD m_dwLastColour = 0;
};

}  // namespace

IComponent* CreateRectangle() { return new (std::nothrow) CRectangle; }

}  // namespace graphics3d
