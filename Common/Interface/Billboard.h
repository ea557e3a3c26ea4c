// The billboard component "Billboard": a picture that always faces the camera, animated through frames
// that lie side by side in the picture (the spirit companion's "may.bbs"). The file is text:
//
//   VDBBS 1
//   picture <file>              BMP (black is transparent) or TGA (with alpha), beside the .bbs file
//   frames <count> <ms each>    optional: 1 frame
//   size <width> <height>       world units, optional: 1 x 1
//   colour <AARRGGBB in hex>    optional: ffffffff
#pragma once
#include "Common/Component.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class Billboard : public IComponent {
public:
    // The file as named, else below "May"; nonzero when loaded.
    virtual BOOL Load(const char* file) = 0;
    // Draws it centred at the position, facing the scene's camera.
    virtual void Render(const Vector3& position) = 0;
    // Advances the frames by the milliseconds.
    virtual void Update(DWORD elapsed) = 0;

    // For tests.
    virtual int GetFrame() = 0;
    virtual int GetFrameCount() = 0;
};
