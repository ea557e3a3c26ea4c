// The rectangle component "Rectangle": alpha-blended filled rectangles in screen pixels, drawn into the
// scene's frame (between Scene::BeginScene and EndScene) over the 3D drawing.
#pragma once
#include "Common/Component.h"
#include "Platform/WinTypes.h"

class Rectangle : public IComponent {
public:
    virtual void Draw(int x, int y, int w, int h, DWORD colour) = 0;
    // Counts a draw that the caller carries out itself into the scene's frame (a label's back drawn with
    // its line), as Draw would count it; 0: not counted, so the caller draws through Draw instead.
    virtual BOOL CountDraw(int x, int y, int w, int h, DWORD colour) {
        (void)x, (void)y, (void)w, (void)h, (void)colour;
        return 0;
    }

    // For tests: the draws asked for and the last one.
    virtual int GetDrawCount() = 0;
    virtual RECT GetLastRect() = 0;  // left, top, right, bottom
    virtual DWORD GetLastColour() = 0;
};
