// The scene component "Scene": frames, text and the camera's view of the window. One instance is shared:
// making "Scene" again yields the instance that start-up made and initialised.
#pragma once
#include <string_view>
#include "Common/Component.h"
#include "Common/Interface/Rectangle.h"
#include "Common/Math3D.h"
#include "Platform/System.h"
#include "Platform/WinTypes.h"

namespace Platform {
class Renderer;
struct TextRef;
}

// A text's size in pixels as DrawText gives it.
struct TextExtent {
    int cx;
    int cy;
};

// The filled box behind a label's line, in screen pixels.
struct LabelBack {
    int x, y, w, h;
    DWORD colour;
};

class Scene : public IComponent {
public:
    // Binds to the window's renderer; nonzero when the window has one. bpp may be 0 (the window's own).
    virtual int Init(HWND window, int width, int height, int bpp, BOOL fullScreen) = 0;
    // Begins a frame and clears it; 0 means nothing is drawn this frame and EndScene is not called.
    virtual int BeginScene() = 0;
    // Ends the frame (the frame-rate overlay last) and presents it.
    virtual void EndScene() = 0;
    // The colour (RGB) the next frame begins with, behind everything drawn: the World's sky. A frame that
    // sets none is followed by a black one, so the sky goes with the World.
    virtual void SetBackground(DWORD colour) { (void)colour; }

    // One line of CP949 text, top-left at (x, y), drawn as plain text.
    virtual void DrawText(int x, int y, DWORD colour, const char* text) = 0;
    // Text inside a box, one line per "\n"-separated piece, clipped to the box.
    virtual void DrawTextBox(int x, int y, int w, int h, DWORD colour, const char* text) = 0;
    // The size DrawText gives the text (lines split at "\n": the widest line, the lines' heights summed).
    virtual TextExtent GetTextExtent(const char* text) = 0;
    // The same for a line drawn every frame (a creature's name) through what the caller keeps of it
    // (empty at first): the renderer's cached line is then found without looking the text up. Any text
    // may come with it.
    virtual void DrawKeptText(int x, int y, DWORD colour, const char* text, Platform::TextRef* kept) {
        (void)kept;
        DrawText(x, y, colour, text);
    }
    // A kept line over its back (a name tag): the back through the rectangle's Draw, then the line, the
    // same two draws in that order. text's data ends with a NUL.
    virtual void DrawKeptLabel(Rectangle* rectangle, const LabelBack& back, int x, int y, DWORD colour,
                               std::string_view text, Platform::TextRef* kept) {
        if (rectangle) rectangle->Draw(back.x, back.y, back.w, back.h, back.colour);
        DrawKeptText(x, y, colour, text.data(), kept);
    }
    virtual TextExtent GetKeptTextExtent(const char* text, Platform::TextRef* kept) {
        (void)kept;
        return GetTextExtent(text);
    }
    // Stays the same while GetTextExtent gives every text the same size (one font, measured alike), so
    // that a caller may keep a text's size with it; 0: keep nothing.
    virtual uint64_t TextSerial() { return 0; }

    // Frames per second over the last second.
    virtual float GetFrameRate() = 0;
    virtual void ShowFrameRate(BOOL show) = 0;
    virtual void SetOption(BYTE option) = 0;
    virtual void SetAmbientLight(float r, float g, float b) = 0;

    // The camera last applied: row-vector view and projection matrices (a point p maps to p x view x
    // projection; visible depth 0..1) and the viewport in client-area pixels. Before any camera both are
    // the identity and the viewport is the whole window.
    virtual void SetViewProjection(const Matrix4& view, const Matrix4& projection, const RECT& viewport) = 0;
    virtual const Matrix4& GetViewMatrix() = 0;
    virtual const Matrix4& GetProjectionMatrix() = 0;
    virtual RECT GetViewport() = 0;
    // Screen pixels in x and y (depth 0..1 in z) of a world point for the camera last applied.
    virtual Vector3 WorldToScreen(const Vector3& world) = 0;
    // The world ray under a client-area pixel: origin on the near plane, unit direction.
    virtual void GetPickRay(int mouseX, int mouseY, Vector3* origin, Vector3* direction) = 0;
    // The view frustum of the camera last applied, carrying the shadow matrix last set. Before any
    // camera it holds everything.
    virtual const Frustum* GetFrustum() = 0;
    // The matrix for projected shadows that the frustum carries (the identity until set).
    virtual void SetShadowMatrix(const Matrix4& shadow) = 0;

    // Writes the last presented frame as a BMP file, creating its folder; never replaces an existing
    // file. Nonzero when written.
    virtual int SaveScreenshot(const char* path, const Platform::LocalTime& time) = 0;

    // For the components that draw into the scene and for tests.
    virtual HWND GetWindow() = 0;
    virtual Platform::Renderer* GetRenderer() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual BYTE GetOption() = 0;
    virtual void GetAmbientLight(float* r, float* g, float* b) = 0;
    virtual BOOL IsFrameRateShown() = 0;
};
