// The sprite component "Sprite": one picture (BMP, or uncompressed or run-length TGA) drawn in screen
// pixels at the size it was loaded with, modulated by a colour. It draws into the shared "Scene"'s
// renderer, between Scene::BeginScene and Scene::EndScene.
#pragma once
#include "Common/Component.h"
#include "Platform/WinTypes.h"

class Sprite : public IComponent {
public:
    enum { LOAD_COLOURKEY_BLACK = 1 };  // flags of Load: black pixels are transparent

    // Loads the picture (letter case ignored) to be drawn width x height pixels (0 or less: the picture's
    // own size); replaces any picture loaded before. Nonzero on success; 0 leaves the sprite empty.
    virtual BOOL Load(const char* file, int width, int height, int flags) = 0;
    // The modulation colour 0xAARRGGBB of the next draws (0xFFFFFFFF until set).
    virtual void SetColour(DWORD colour) = 0;
    // The whole picture with its top-left corner at (x, y).
    virtual void Draw(int x, int y) = 0;
    // The source rectangle (in the loaded size's pixels) at (x, y), unscaled.
    virtual void DrawRegion(int x, int y, int sourceX, int sourceY, int sourceWidth, int sourceHeight) = 0;
    // The source rectangle stretched to width x height at (x, y).
    virtual void DrawStretched(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                               int sourceHeight) = 0;
    // Source rectangles are clipped to the picture, and the destination shrinks with them; a draw whose
    // clipped source is empty draws nothing.

    // For tests: what was loaded, the colour, and the draws so far with the last one's clipped rectangles
    // (source in the loaded size's pixels, destination in screen pixels).
    virtual BOOL IsLoaded() = 0;
    virtual const char* GetFileName() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual DWORD GetColour() = 0;
    virtual int GetDrawCount() = 0;
    virtual RECT GetLastSource() = 0;
    virtual RECT GetLastDestination() = 0;
};
