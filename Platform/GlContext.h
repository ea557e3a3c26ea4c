// OpenGL contexts of the renderer; not for use outside Platform/.
#pragma once
#include <cstdint>
#include <memory>

struct SDL_Window;

namespace Platform {
namespace Internal {

class GlContext {
public:
    virtual ~GlContext() = default;
    // Makes the context current on this thread; false when it cannot be.
    virtual bool MakeCurrent() = 0;
    // True when the context draws into the window itself (Swap shows the default framebuffer).
    virtual bool OnScreen() const = 0;
    virtual void Swap() = 0;
};

// Sets SDL's attributes for the windows that follow (3.3 core profile, double buffered).
void PrepareGlWindows();
// Whether windows of the running video driver can carry an OpenGL context (the dummy driver's cannot).
bool GlWindowsPossible();
// A 3.3 core context for the window: the window's own when it was made for OpenGL, else a context
// without any surface (EGL on Mesa's surfaceless platform) that draws only into framebuffers of its own.
// Null when neither can be made. With debug output on, errors are counted and logged.
std::unique_ptr<GlContext> MakeGlContext(SDL_Window* window);
// Whether debug output is asked for: VD_GL_DEBUG=1, or headless unless VD_GL_DEBUG=0.
bool GlDebugWanted();
// For a context just made current: keeps the driver loaded and turns on debug output when asked
// (and the context has KHR_debug).
void PrepareCurrentContext();
// Counts an error found with glGetError.
void CountGlError(const char* where, unsigned code);

}  // namespace Internal
}  // namespace Platform
