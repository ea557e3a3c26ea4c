#include "Platform/GlContext.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Log.h"
#include "Platform/Render.h"
#include "Platform/Window.h"

namespace Platform {
namespace {

std::atomic<uint64_t> g_errors{0};

// Headless frames are drawn by the calling thread: the software rasteriser's own threads would keep
// hundreds of megabytes per window, and tests run many programs at once. A person's window, or a
// run that sets LP_NUM_THREADS itself, gets its choice.
void HeadlessDefaults() {
    if (IsHeadless()) setenv("LP_NUM_THREADS", "0", 0);
}

void GLAPIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                               const GLchar* message, const void* user) {
    if (type != GL_DEBUG_TYPE_ERROR) return;
    ++g_errors;
    // The same error may come every frame: each kind is written once.
    WriteLogOnce("gl debug " + std::to_string(source) + " " + std::to_string(id), "GL error: %.*s",
                 length > 0 ? static_cast<int>(length) : 512, message ? message : "");
}

// ---- a context of an SDL window made for OpenGL

class SdlGlContext final : public Internal::GlContext {
public:
    SdlGlContext(SDL_Window* window, SDL_GLContext context) : m_window(window), m_context(context) {}
    ~SdlGlContext() override {
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_window, m_context) == 0; }
    bool OnScreen() const override { return true; }
    void Swap() override { SDL_GL_SwapWindow(m_window); }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
};

// ---- a context without a surface (EGL), for windows that cannot carry one

struct EglDisplay {
    bool tried = false;
    EGLDisplay display = EGL_NO_DISPLAY;
};

EGLDisplay SurfacelessDisplay() {
    static EglDisplay d;
    if (d.tried) return d.display;
    d.tried = true;
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless") ||
        !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base"))
        return EGL_NO_DISPLAY;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return EGL_NO_DISPLAY;
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") ||
        !epoxy_has_egl_extension(display, "EGL_KHR_create_context")) {
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    d.display = display;
    return display;
}

class EglContext final : public Internal::GlContext {
public:
    EglContext(EGLDisplay display, EGLContext context) : m_display(display), m_context(context) {}
    ~EglContext() override {
        if (eglGetCurrentContext() == m_context) eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_context);
    }
    bool MakeCurrent() override {
        return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
    }
    bool OnScreen() const override { return false; }
    void Swap() override {}

private:
    EGLDisplay m_display;
    EGLContext m_context;
};

std::unique_ptr<Internal::GlContext> MakeEglContext() {
    HeadlessDefaults();
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) return nullptr;
    const EGLint flags = Internal::GlDebugWanted() ? EGL_CONTEXT_OPENGL_DEBUG_BIT_KHR : 0;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION_KHR,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION_KHR,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR,
                                 EGL_CONTEXT_FLAGS_KHR,
                                 flags,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return nullptr;
    auto made = std::make_unique<EglContext>(display, context);
    if (!made->MakeCurrent()) return nullptr;
    return made;
}

// The GL driver stays loaded once it was: drivers keep allocations and threads of their own to the
// process's end, and a driver unloaded and loaded again with each window costs its start-up anew.
// So do the device libraries SDL loads beside it: unloaded at SDL's shutdown, their thread storage is
// left behind in a table that the driver's own has grown.
void KeepDriverLoaded() {
    static bool kept = false;
    if (kept) return;
    kept = true;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "/dri/") || std::strstr(name, "libgallium") || std::strstr(name, "_mesa.so") ||
                         std::strstr(name, "libLLVM") || std::strstr(name, "libglapi") || std::strstr(name, "libudev") ||
                         std::strstr(name, "libdbus")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

uint64_t GraphicsErrorCount() { return g_errors.load(); }

namespace Internal {

bool GlDebugWanted() {
    const char* asked = std::getenv("VD_GL_DEBUG");
    if (asked && *asked) return std::strcmp(asked, "0") != 0;
    return IsHeadless();
}

void PrepareGlWindows() {
    HeadlessDefaults();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, GlDebugWanted() ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The frame is drawn into a framebuffer of the renderer's own, which has the depth and stencil.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool GlWindowsPossible() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, "dummy") != 0;
}

std::unique_ptr<GlContext> MakeGlContext(SDL_Window* window) {
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        PrepareGlWindows();
        if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
            auto made = std::make_unique<SdlGlContext>(window, context);
            if (made->MakeCurrent()) {
                // A person's window follows the screen's refresh; headless frames run as fast as they can.
                SDL_GL_SetSwapInterval(IsHeadless() ? 0 : 1);
                if (epoxy_gl_version() >= 33) return made;
            }
        }
    }
    std::unique_ptr<GlContext> made = MakeEglContext();
    if (made && epoxy_gl_version() < 33) made.reset();
    return made;
}

void PrepareCurrentContext() {
    KeepDriverLoaded();
    if (!GlDebugWanted() || !epoxy_has_gl_extension("GL_KHR_debug")) return;
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(OnDebugMessage, nullptr);
}

void CountGlError(const char* where, unsigned code) {
    ++g_errors;
    WriteLogOnce("gl " + std::to_string(code) + " " + (where ? where : ""), "GL error 0x%04x in %s", code,
                 where ? where : "");
}

}  // namespace Internal
}  // namespace Platform
