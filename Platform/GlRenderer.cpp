// The OpenGL 3.3 renderer of a window. A frame's draws are collected and carried out at Present into a
// framebuffer of the renderer's own (colour, depth and stencil, rows stored from the top so that scissors,
// viewports and read-back use client-area rows as they are), which then goes to the window.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/GlContext.h"
#include "Platform/Log.h"
#include "Platform/Render.h"
#include "Platform/RenderInternal.h"
#include "Platform/Text.h"
#include "Platform/Window.h"

namespace Platform {
namespace {

// ---- shaders

constexpr const char* VERTEX_2D = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uSize;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPosition / uSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* FRAGMENT_2D = R"(#version 330 core
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 oColour;
void main() { oColour = texture(uTexture, vUv) * vColour; }
)";

// Matrices arrive row by row for row vectors; read as columns they are the transposes that column
// vectors need, so M x v here is v x M there.
constexpr const char* VERTEX_3D = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in uvec4 aBones;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in int iWorld;
layout(location = 9) in vec4 iColour;
layout(location = 10) in ivec2 iPaletteFlags;
uniform mat4 uViewProjection;
uniform samplerBuffer uPalette;
uniform samplerBuffer uWorlds;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
flat out int vFlags;
mat4 Bone(int i) {
    int at = (iPaletteFlags.x + i) * 4;
    return mat4(texelFetch(uPalette, at), texelFetch(uPalette, at + 1), texelFetch(uPalette, at + 2),
                texelFetch(uPalette, at + 3));
}
void main() {
    mat4 skin = Bone(int(aBones.x)) * aWeights.x;
    if (aWeights.y > 0.0) skin += Bone(int(aBones.y)) * aWeights.y;
    if (aWeights.z > 0.0) skin += Bone(int(aBones.z)) * aWeights.z;
    if (aWeights.w > 0.0) skin += Bone(int(aBones.w)) * aWeights.w;
    int w = iWorld * 4;
    mat4 world = mat4(texelFetch(uWorlds, w), texelFetch(uWorlds, w + 1), texelFetch(uWorlds, w + 2),
                      texelFetch(uWorlds, w + 3));
    vec4 p = world * (skin * vec4(aPosition, 1.0));
    vWorld = p.xyz / (p.w != 0.0 ? p.w : 1.0);
    vNormal = mat3(world) * (mat3(skin) * aNormal);
    vUv = aUv;
    vColour = iColour;
    vFlags = iPaletteFlags.y;
    gl_Position = uViewProjection * p;
    // Depth 0..1 of the projection to OpenGL's -1..1; rows from the top.
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
    gl_Position.y = -gl_Position.y;
}
)";

constexpr const char* FRAGMENT_3D = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
flat in int vFlags;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[4];
uniform vec3 uLightDirection[4];
uniform vec3 uLightColour[4];
uniform vec3 uLightAmbient[4];
uniform vec3 uLightFade[4];
uniform int uOpaque;
out vec4 oColour;
void main() {
    vec4 c = texture(uTexture, vUv) * vColour;
    // Nothing of a fully clear texel: not even the depth or a shadow's mark.
    if (c.a < 0.004 || (uOpaque != 0 && c.a < 0.5)) discard;
    if ((vFlags & 2) == 0) {
        float length2 = dot(vNormal, vNormal);
        vec3 n = length2 > 0.0 ? vNormal * inversesqrt(length2) : vec3(0.0, 0.0, 1.0);
        vec3 light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) {
            vec3 l = uLightDirection[i];
            float f = 1.0;
            if (uLightPosition[i].w != 0.0) {
                vec3 d = uLightPosition[i].xyz - vWorld;
                float distance = length(d);
                l = distance > 0.0001 ? d / distance : vec3(0.0, 0.0, 1.0);
                float range = uLightFade[i].x;
                if (range > 0.0) f = distance > range ? 0.0 : 1.0 - uLightFade[i].y * distance / range;
                f /= 1.0 + uLightFade[i].z * distance;
            }
            // A lamp's own ambient lights, as its light does, only what lies within its reach.
            light += (uLightColour[i] * max(dot(n, l), 0.0) + uLightAmbient[i]) * max(f, 0.0);
        }
        c.rgb *= min(light, vec3(1.0));
    }
    if ((vFlags & 1) != 0) c.rgb = min(c.rgb * 1.3 + vec3(0.15), vec3(1.0));
    oColour = c;
}
)";

// The info log of a shader or program that failed, to the log.
template <class GetLog>
void Report(const char* what, GLuint object, GetLog getLog) {
    char log[1024] = {};
    getLog(object, sizeof log - 1, nullptr, log);
    WriteLog("GL %s: %s", what, log);
}

GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    Report("shader", shader, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
}

GLuint Link(const char* vertex, const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            Report("program", program, glGetProgramInfoLog);
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

// ---- what a frame collects

struct Vertex2DGpu {
    float x, y, u, v;
    uint8_t rgba[4];
};

void ToRgba(uint32_t argb, uint8_t out[4]) {
    if constexpr (std::endian::native == std::endian::little) {
        // 0xAARRGGBB turned to the bytes R, G, B, A: a byte swap and a rotation.
        const uint32_t rgba = std::rotr(__builtin_bswap32(argb), 8);
        std::memcpy(out, &rgba, 4);
        return;
    }
    out[0] = static_cast<uint8_t>(argb >> 16);
    out[1] = static_cast<uint8_t>(argb >> 8);
    out[2] = static_cast<uint8_t>(argb);
    out[3] = static_cast<uint8_t>(argb >> 24);
}

// What a frame collects (its 2D vertices, its 3D draws and their world matrices), written in place by
// the draws: growing leaves the new room as it is, since every record added is written at once.
template <class T>
class FrameArray {
public:
    T* Append(size_t count) {
        if (m_capacity - m_size < count) Grow(m_size + count);
        T* at = m_data.get() + m_size;
        m_size += count;
        return at;
    }
    void push_back(const T& v) { *Append(1) = v; }
    // Gives back the last records of an Append that were not written.
    void Shrink(size_t size) { m_size = size; }
    void clear() { m_size = 0; }
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    size_t Room() const { return m_capacity - m_size; }
    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    const T& operator[](size_t i) const { return m_data[i]; }
    // Made again at twice the peak when much larger than it (see TrimVector).
    void Trim(size_t peak) {
        if (m_capacity <= 4 * peak + 64) return;
        Reallocate(2 * peak);
    }

private:
    void Grow(size_t least) { Reallocate(std::max(least, 2 * m_capacity)); }
    void Reallocate(size_t capacity) {
        std::unique_ptr<T[]> data(new T[capacity]);
        if (m_size) std::memcpy(data.get(), m_data.get(), m_size * sizeof(T));
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<T[]> m_data;
    size_t m_size = 0, m_capacity = 0;
};

using Vertices2D = FrameArray<Vertex2DGpu>;

struct Batch2D {
    GLuint texture;
    bool clipped;
    RECT clip;
    int first, count;
};

// A draw as the vertex shader reads it: its world matrix is one of the frame's, which lead the instance
// buffer (read as a buffer texture), once for all the meshes of a body.
struct Instance {
    int32_t world;
    uint8_t rgba[4];
    int32_t palette;
    int32_t flags;
};
static_assert(sizeof(Instance) == 16);

// Asks for the cache line at an offset from an address, to be written soon: the frame's records are
// written where the last frame's rasterising has driven them out of the cache. Any address will do.
inline void WillWrite(const void* base, size_t offset) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset), 1, 3);
}

Instance MakeInstance(uint32_t world, uint32_t argb, int palette, uint32_t flags) {
    Instance in;
    in.world = int32_t(world);
    ToRgba(argb, in.rgba);
    in.palette = palette;
    in.flags = static_cast<int32_t>(flags);
    return in;
}

// The draws of the frame being collected are written once, as the GPU reads them, straight into their
// group's blocks of the frame's pool, so that grouping them at the frame's end copies whole blocks and
// a crowd's draw is a single store of 16 bytes. A group's blocks grow with it: a crowd's group has a few
// blocks, a blended draw (a group of its own) one of one.
struct GroupFill {
    uint32_t at, end;  // the next slot of the group's last block in the pool, and the block's end
};
struct Block {
    uint32_t at, size;
    uint32_t next;  // the group's block after it
};
constexpr uint32_t FIRST_BLOCK = 8, LARGEST_BLOCK = 1024;

struct WorldMatrix {
    float m[16];
};

enum Pass { PASS_OPAQUE, PASS_SHADOW, PASS_BLEND, PASS_COUNT };

// Draws of one key are drawn together: opaque and shadow ones of a key form one group of the frame, in
// the order given; every blended draw is a group of its own.
struct GroupKey {
    int pass, camera, lighting;
    MeshId mesh;
    GLuint texture;
    bool operator==(const GroupKey& o) const {
        return pass == o.pass && camera == o.camera && lighting == o.lighting && mesh == o.mesh && texture == o.texture;
    }
    bool operator<(const GroupKey& o) const {
        if (pass != o.pass) return pass < o.pass;
        if (camera != o.camera) return camera < o.camera;
        if (lighting != o.lighting) return lighting < o.lighting;
        if (mesh != o.mesh) return mesh < o.mesh;
        return texture < o.texture;
    }
};

struct GroupKeyHash {
    size_t operator()(const GroupKey& k) const {
        const uint64_t a = (uint64_t(uint32_t(k.mesh)) << 32) | uint32_t(k.texture);
        const uint64_t b = (uint64_t(uint32_t(k.camera)) << 32) ^ (uint64_t(uint32_t(k.lighting)) << 2) ^ uint32_t(k.pass);
        const uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
        return size_t(h ^ (h >> 31));
    }
};

// A group of the frame being collected: its blocks, and its count and where its instances begin once
// they are grouped.
struct Group {
    GroupKey key;
    GLuint vao;  // kept by the group: a mesh freed in the frame is deleted only after it
    int indexCount;
    bool blends;  // what it draws mixes with what lies behind (an opaque draw of a texture all opaque or clear does not)
    uint32_t capacity, firstBlock, lastBlock;  // of its blocks, all full but the last
    size_t count, first;
};

struct Camera {
    float viewProjection[16];
    RECT viewport;
};

struct Lighting {
    float ambient[3];
    int count;
    float position[4][4];
    float direction[4][3];
    float colour[4][3];
    float fade[4][3];  // range, attenuation, falloff
    float lampAmbient[4][3];  // a point light's ambient, which fades with its light (a directional one's is in ambient)
};

struct Mesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    int indexCount = 0;
    // The groups it was last drawn in, opaque and shadow, with the texture as given, good while the
    // renderer's memo epoch is the one they were found in (the camera, the lights, the textures and the
    // frame's groups alike): the meshes of a crowd find their groups without a look-up.
    struct Memo {
        uint64_t epoch = 0;
        int group = -1;
        TextureId texture = 0;
    };
    Memo memos[2];
};

// What the draws of a body (the meshes of one DrawMeshes, all opaque or all shadows) found of their
// groups, good in the renderer's memo epoch it was made in: a crowd's next body of the same meshes and
// textures takes them without a look-up per mesh.
constexpr int BODY_PARTS = 8;
constexpr int BODY_MEMO_BITS = 6;  // bodies memoised by the hash of their meshes and textures
struct BodyMemo {
    uint64_t epoch = 0;
    uint32_t count = 0;
    uint32_t shadow = 0;              // DRAW_SHADOW or 0
    uint64_t keys[BODY_PARTS] = {};  // each mesh and texture
    int32_t groups[BODY_PARTS] = {};  // -1: no such mesh
};

// Meshes and textures by id, found without hashing on every draw: ids count up from 1 and are never
// given again, so a slot stays empty once its object is freed (a few bytes per object ever made).
template <class T>
class IdTable {
public:
    int Add(const T& value) {
        m_slots.push_back(Slot{value, true});
        return static_cast<int>(m_slots.size());
    }
    T* Find(int id) {
        if (id <= 0) return nullptr;
        // By address: the count of slots would take a division.
        Slot* slot = m_slots.data() + (static_cast<size_t>(id) - 1);
        if (slot >= m_slots.data() + m_slots.size()) return nullptr;
        return slot->live ? &slot->value : nullptr;
    }
    const T* Find(int id) const { return const_cast<IdTable*>(this)->Find(id); }
    void Remove(int id) {
        if (Find(id)) m_slots[static_cast<size_t>(id) - 1] = Slot{};
    }
    template <class F>
    void ForEach(F f) {
        for (Slot& slot : m_slots)
            if (slot.live) f(slot.value);
    }

private:
    struct Slot {
        T value{};
        bool live = false;
    };
    std::vector<Slot> m_slots;
};

struct Texture {
    GLuint name = 0;
    int width = 0, height = 0;
    bool translucent = false;  // some texel neither opaque nor clear
};

// A line of text as the text caches know it: its font, whether its bytes are UTF-8 or CP949, and them;
// looked up by a view, so that finding a line makes no string.
struct TextKeyView {
    FontId font;
    bool utf8;
    std::string_view text;
    bool operator==(const TextKeyView& o) const { return font == o.font && utf8 == o.utf8 && text == o.text; }
};

struct TextKey {
    FontId font;
    bool utf8;
    std::string text;
    operator TextKeyView() const { return TextKeyView{font, utf8, text}; }
};

struct TextKeyHash {
    using is_transparent = void;
    size_t operator()(const TextKeyView& k) const {
        return std::hash<std::string_view>{}(k.text) ^ (size_t(uint32_t(k.font)) * 0x9E3779B97F4A7C15ull) ^ size_t(k.utf8);
    }
    size_t operator()(const TextKey& k) const { return (*this)(TextKeyView(k)); }
};

struct TextKeyEqual {
    using is_transparent = void;
    bool operator()(const TextKeyView& a, const TextKeyView& b) const { return a == b; }
};

// A buffer the frames stream their draws into. It grows to a frame's need at once; when the frames of a
// while have needed less than a quarter of it (a crowd has left), it is made again at twice their need,
// since the driver keeps a buffer's whole storage for as long as it is not made again.
struct StreamBuffer {
    GLuint name = 0;
    size_t capacity = 0;  // bytes of storage
    size_t peak = 0;      // the largest frame's need since the last trim
};

// Storage whose new elements are left as they come (the palettes' matrices are written in place
// right after they are made room for).
template <class T>
struct Unset : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = Unset<U>;
    };
    Unset() = default;
    template <class U>
    Unset(const Unset<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The same for the vectors a frame collects its draws in.
template <class T, class A>
void TrimVector(std::vector<T, A>& v, size_t peak) {
    if (v.capacity() <= 4 * peak + 64) return;
    std::vector<T, A> smaller;
    smaller.reserve(2 * peak);
    smaller.assign(v.begin(), v.end());
    v.swap(smaller);
}

double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void Multiply(const float* a, const float* b, float* out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
}

constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

GLuint UploadTexture(int w, int h, const uint32_t* argb) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
    return name;
}

// The renderer whose context is current, so that switching costs nothing while one window draws; and
// the one collecting a frame.
class GlRenderer;
GlRenderer* g_current = nullptr;
GlRenderer* g_drawing = nullptr;
// Changes with g_drawing and with the frame serial of every renderer (Renderer::DrawingStamp).
uint64_t g_drawingStamp = 1;

class GlRenderer final : public Renderer {
public:
    static constexpr size_t TEXT_CACHE_SIZE = 512;
    static constexpr size_t TEXT_CACHE_BYTES = size_t(16) << 20;  // of texels
    static constexpr size_t MEASURE_CACHE_SIZE = 4096;
    // Cached lines share pages of texels: the lines (and, through a white corner, the backs) of a
    // crowd's labels are then a few draws, not two each.
    static constexpr int TEXT_PAGE_SIZE = 1024;
    static constexpr size_t TEXT_PAGES = 4;
    static constexpr int TEXT_PAGE_LINE_WIDTH = 512, TEXT_PAGE_LINE_HEIGHT = 64;  // larger lines: a texture each
    static constexpr int WHITE_CORNER = 4;  // texels of the white square at a page's top left
    // How often the frame's buffers are fitted to the recent frames: every 60 frames, or every second when
    // frames are slow (the software rasteriser draws a crowd at a few frames a second).
    static constexpr uint64_t TRIM_FRAMES = 60;
    static constexpr uint64_t TRIM_MS = 1000;

    GlRenderer(std::unique_ptr<Internal::GlContext> context, SDL_Window* window, int width, int height)
        : m_context(std::move(context)), m_window(window), m_width(width), m_height(height) {
        g_current = this;
        Internal::PrepareCurrentContext();
        m_valid = MakeObjects();
        ResetFrame();
    }

    ~GlRenderer() override {
        if (Current()) {
            for (auto& entry : m_text)
                if (entry.place.page < 0) glDeleteTextures(1, &entry.place.texture);
            for (TextPage& page : m_pages) glDeleteTextures(1, &page.name);
            m_textures.ForEach([](Texture& texture) { glDeleteTextures(1, &texture.name); });
            m_meshes.ForEach([](Mesh& mesh) { DeleteMesh(mesh); });
            FreePending();
            glDeleteTextures(1, &m_white);
            glDeleteTextures(1, &m_colour);
            glDeleteTextures(1, &m_paletteTexture);
            glDeleteTextures(1, &m_worldTexture);
            glDeleteRenderbuffers(1, &m_depth);
            glDeleteFramebuffers(1, &m_framebuffer);
            GLuint buffers[] = {m_vertices2D.name, m_instances.name, m_paletteBuffer.name};
            glDeleteBuffers(3, buffers);
            glDeleteVertexArrays(1, &m_vao2D);
            glDeleteProgram(m_program2D);
            glDeleteProgram(m_program3D);
        }
        if (g_current == this) g_current = nullptr;
        if (g_drawing == this) g_drawing = nullptr;
        ++g_drawingStamp;
        m_context.reset();
    }

    bool Valid() const { return m_valid; }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }

    bool BeginFrame(uint32_t clearArgb) override {
        ResetFrame();
        m_clearArgb = clearArgb;
        if (m_valid) g_drawing = this;
        ++g_drawingStamp;
        return m_valid;
    }

    void Present() override {
        if (g_drawing == this) g_drawing = nullptr;
        ++g_drawingStamp;
        if (!m_valid || !Current()) return;
        Render();
        Show();
        ++m_frames;
        FreePending();
        Trim();
        CheckErrors("Present");
        ResetFrame();
    }

    uint64_t FramesPresented() const override { return m_frames; }

    // ---- 2D

    void FillRect(int x, int y, int w, int h, uint32_t argb) override {
        if (w <= 0 || h <= 0) return;
        const GLuint white = WhiteTexture();
        const float u0 = WhiteU0(white), u1 = WhiteU1(white);
        Quad(white, float(x), float(y), float(x) + float(w), float(y) + float(h), u0, u0, u1, u1, argb);
    }

    // In a text page, the middle of its white corner (texels are sampled at their nearest).
    float WhiteU0(GLuint white) const { return white == m_white ? 0.0f : 0.5f * WHITE_CORNER / TEXT_PAGE_SIZE; }
    float WhiteU1(GLuint white) const { return white == m_white ? 1.0f : WhiteU0(white); }

    void DrawRect(int x, int y, int w, int h, uint32_t argb) override {
        if (w <= 0 || h <= 0) return;
        FillRect(x, y, w, 1, argb);
        if (h > 1) FillRect(x, y + h - 1, w, 1, argb);
        if (h > 2) {
            FillRect(x, y + 1, 1, h - 2, argb);
            if (w > 1) FillRect(x + w - 1, y + 1, 1, h - 2, argb);
        }
    }

    // Every pixel of the line (Bresenham), both ends included, as runs along its longer axis.
    void DrawLine(int x0, int y0, int x1, int y1, uint32_t argb) override {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        const bool steep = -dy > dx;
        int err = dx + dy, x = x0, y = y0, runX = x0, runY = y0;
        auto run = [&]() { FillRect(std::min(runX, x), std::min(runY, y), std::abs(x - runX) + 1, std::abs(y - runY) + 1, argb); };
        while (x != x1 || y != y1) {
            const int e2 = 2 * err;
            int nx = x, ny = y;
            if (e2 >= dy) {
                err += dy;
                nx += sx;
            }
            if (e2 <= dx) {
                err += dx;
                ny += sy;
            }
            if (steep ? nx != runX : ny != runY) {
                run();
                runX = nx;
                runY = ny;
            }
            x = nx;
            y = ny;
        }
        run();
    }

    void DrawTriangles(const std::vector<Vertex2D>& vertices, TextureId texture) override {
        const size_t count = vertices.size() - vertices.size() % 3;
        if (count == 0) return;
        const Texture* t = TextureOf(texture);
        Batch(t ? t->name : m_white, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            const Vertex2D& v = vertices[i];
            Vertex2DGpu g{v.x, v.y, t ? v.u : 0.0f, t ? v.v : 0.0f, {}};
            ToRgba(v.argb, g.rgba);
            m_vertices.push_back(g);
        }
    }

    void SetClip(const RECT* rect) override {
        m_clipped = rect != nullptr;
        if (rect) m_clip = *rect;
    }

    TextureId LoadBmp(const std::string& path, bool colourKeyBlack) override {
        Internal::Pixels pixels;
        if (!Internal::LoadPicture(path, true, colourKeyBlack, &pixels)) return 0;
        return CreateTexture(pixels.width, pixels.height, pixels.argb.data());
    }

    TextureId LoadPicture(const std::string& path, bool colourKeyBlack) override {
        Internal::Pixels pixels;
        if (!Internal::LoadPicture(path, false, colourKeyBlack, &pixels)) return 0;
        return CreateTexture(pixels.width, pixels.height, pixels.argb.data());
    }

    TextureId CreateTexture(int w, int h, const uint32_t* argbPixels) override {
        if (w <= 0 || h <= 0 || w > m_maxTexture || h > m_maxTexture || !m_valid || !Current()) return 0;
        std::vector<uint32_t> clear;
        if (!argbPixels) clear.assign(static_cast<size_t>(w) * h, 0);
        GLuint name = UploadTexture(w, h, argbPixels ? argbPixels : clear.data());
        if (!name) return 0;
        bool translucent = false;
        if (argbPixels)
            for (size_t i = 0, n = size_t(w) * size_t(h); i < n && !translucent; ++i) {
                const uint32_t alpha = argbPixels[i] >> 24;
                translucent = alpha != 0 && alpha != 0xFF;
            }
        ++m_memoEpoch;  // the memos know ids by what they named when drawn
        return m_textures.Add(Texture{name, w, h, translucent});
    }

    void FreeTexture(TextureId texture) override {
        const Texture* t = m_textures.Find(texture);
        if (!t) return;
        m_pendingTextures.push_back(t->name);  // draws of this frame may still use it
        m_textures.Remove(texture);
        ++m_memoEpoch;  // the same
    }

    bool TextureSize(TextureId texture, int* w, int* h) override {
        const Texture* t = TextureOf(texture);
        if (!t) return false;
        if (w) *w = t->width;
        if (h) *h = t->height;
        return true;
    }

    void DrawTexture(TextureId texture, const RECT* src, const RECT* dst, uint32_t argb) override {
        const Texture* t = TextureOf(texture);
        if (!t) return;
        const RECT whole{0, 0, t->width, t->height};
        const RECT from = src ? *src : whole;
        const float toX = dst ? float(dst->left) : 0.0f, toY = dst ? float(dst->top) : 0.0f;
        const float toW = dst ? float(dst->right - dst->left) : float(m_width);
        const float toH = dst ? float(dst->bottom - dst->top) : float(m_height);
        const long fw = long(from.right) - from.left, fh = long(from.bottom) - from.top;
        if (fw <= 0 || fh <= 0) return;
        // The source clipped to the texture, the destination's edges moved with it.
        const RECT c{std::max(from.left, whole.left), std::max(from.top, whole.top), std::min(from.right, whole.right),
                     std::min(from.bottom, whole.bottom)};
        if (c.right <= c.left || c.bottom <= c.top) return;
        const float sx = toW / float(fw), sy = toH / float(fh);
        const float x0 = toX + float(c.left - from.left) * sx, y0 = toY + float(c.top - from.top) * sy;
        const float x1 = x0 + float(c.right - c.left) * sx, y1 = y0 + float(c.bottom - c.top) * sy;
        Quad(t->name, x0, y0, x1, y1, float(c.left) / t->width, float(c.top) / t->height, float(c.right) / t->width,
             float(c.bottom) / t->height, argb);
    }

    FontId OpenFont(int pixelSize, bool bold, bool italic) override {
        return Internal::OpenFont(pixelSize, bold, italic);
    }

    void DrawText(FontId font, int x, int y, std::string_view textCp949, uint32_t argb) override {
        DrawCachedText(CachedText(font, textCp949, false), x, y, argb);
    }

    void MeasureText(FontId font, std::string_view textCp949, int* w, int* h) override {
        Measured(LineOf(font, textCp949, false), w, h);
    }

    void DrawText(FontId font, int x, int y, std::string_view textCp949, uint32_t argb, TextRef* ref) override {
        if (textCp949.empty() || !m_valid) return;
        DrawCachedText(CachedText(KeptLine(font, textCp949, ref)), x, y, argb);
    }

    void MeasureText(FontId font, std::string_view textCp949, int* w, int* h, TextRef* ref) override {
        Measured(KeptLine(font, textCp949, ref), w, h);
    }

    void DrawTextOnFill(FontId font, int x, int y, std::string_view textCp949, uint32_t argb, TextRef* ref, int backX,
                        int backY, int backW, int backH, uint32_t backArgb) override {
        const bool fills = backW > 0 && backH > 0;
        // The fill's white as it is before the line is looked up: a new line may open a page.
        const GLuint white = fills ? WhiteTexture() : 0;
        const TextEntry* entry = textCp949.empty() || !m_valid ? nullptr : CachedText(KeptLine(font, textCp949, ref));
        const float x0 = float(backX), y0 = float(backY), x1 = float(backX) + float(backW), y1 = float(backY) + float(backH);
        const float u0 = WhiteU0(white), u1 = WhiteU1(white);
        if (fills && entry && entry->place.texture == white && m_vertices.Room() >= 12 && JoinsLastBatch(white)) {
            // A crowd's labels: the back and the line join the page's batch together.
            m_batches.back().count += 12;
            Vertex2DGpu* at = m_vertices.Append(12);
            WriteQuad(at, x0, y0, x1, y1, u0, u0, u1, u1, backArgb);
            const TextPlace& t = entry->place;
            WriteQuad(at + 6, float(x), float(y), float(x + t.width), float(y + t.height), t.u0, t.v0, t.u1, t.v1, argb);
            return;
        }
        if (fills) Quad(white, x0, y0, x1, y1, u0, u0, u1, u1, backArgb);
        DrawCachedText(entry, x, y, argb);
    }

    void DrawTextUtf8(FontId font, int x, int y, std::string_view textUtf8, uint32_t argb) override {
        DrawCachedText(CachedText(font, textUtf8, true), x, y, argb);
    }

    void MeasureTextUtf8(FontId font, std::string_view textUtf8, int* w, int* h) override {
        Measured(LineOf(font, textUtf8, true), w, h);
    }

    bool ReadPixels(std::vector<uint32_t>* pixels, int* w, int* h) override {
        if (!pixels || m_frames == 0 || !m_valid || !Current()) return false;
        pixels->assign(static_cast<size_t>(m_width) * m_height, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
        for (uint32_t& p : *pixels) p |= 0xFF000000;  // the screen has no transparency
        if (w) *w = m_width;
        if (h) *h = m_height;
        return !CheckErrors("ReadPixels");
    }

    bool SaveBmp(const std::string& path, int bitsPerPixel) override {
        Internal::Pixels frame;
        if (!ReadPixels(&frame.argb, &frame.width, &frame.height)) return false;
        return Internal::WriteBmp(path, frame, bitsPerPixel);
    }

    // ---- 3D

    MeshId CreateMesh(const MeshVertex* vertices, int vertexCount, const uint32_t* indices, int indexCount) override {
        if (!vertices || !indices || vertexCount <= 0 || indexCount < 3 || indexCount % 3 != 0 || !m_valid || !Current())
            return 0;
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= static_cast<uint32_t>(vertexCount)) return 0;
        Mesh mesh;
        mesh.indexCount = indexCount;
        glGenVertexArrays(1, &mesh.vao);
        glBindVertexArray(mesh.vao);
        glGenBuffers(1, &mesh.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(MeshVertex)) * vertexCount, vertices, GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribIPointer(3, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, bones)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, weights)));
        glGenBuffers(1, &mesh.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint32_t)) * indexCount, indices, GL_STATIC_DRAW);
        // The per-draw attributes come from the frame's instance buffer.
        glBindBuffer(GL_ARRAY_BUFFER, m_instances.name);
        for (GLuint a : {5, 9, 10}) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        if (CheckErrors("CreateMesh")) {
            DeleteMesh(mesh);
            return 0;
        }
        ++m_memoEpoch;  // the bodies' memos know ids by what they named when drawn
        return m_meshes.Add(mesh);
    }

    void FreeMesh(MeshId mesh) override {
        const Mesh* found = m_meshes.Find(mesh);
        if (!found) return;
        m_pendingMeshes.push_back(*found);
        m_meshes.Remove(mesh);
        ++m_memoEpoch;  // the same
    }

    void SetCamera3D(const float* view, const float* projection, const RECT& viewport) override {
        if (!view || !projection) return;
        Multiply(view, projection, m_camera.viewProjection);
        m_camera.viewport = viewport;
        if (viewport.right <= viewport.left || viewport.bottom <= viewport.top)
            m_camera.viewport = RECT{0, 0, m_width, m_height};
        m_cameraChanged = true;
    }

    void SetAmbient3D(uint32_t rgb) override {
        DropDefaultLight();
        for (int i = 0; i < 3; ++i) m_ambient[i] = float((rgb >> (16 - 8 * i)) & 0xFF) / 255.0f;
        m_lightingChanged = true;
    }

    void SetLight3D(int index, const Light3D* light) override {
        if (index < 0 || index >= MAX_LIGHTS) return;
        DropDefaultLight();
        m_lightOn[index] = light != nullptr;
        if (light) m_lights[index] = *light;
        m_lightingChanged = true;
    }

    // The first light or ambient given replaces the light the renderer began with, all of it.
    void DropDefaultLight() {
        if (!std::exchange(m_defaultLight, false)) return;
        std::fill(std::begin(m_ambient), std::end(m_ambient), 0.0f);
        std::fill(std::begin(m_lightOn), std::end(m_lightOn), false);
    }

    int AddPalette(const float* matrices, int count) override {
        float* room = nullptr;
        const int first = matrices ? NewPalette(count, &room) : -1;
        if (first >= 0) std::copy_n(matrices, 16 * size_t(count), room);
        return first;
    }

    int NewPalette(int count, float** matrices) override {
        if (!matrices || count <= 0 || count > MAX_BONES) return -1;
        const size_t first = m_palette.size();
        m_palette.resize(first + 16 * size_t(count));
        float* room = m_palette.data() + first;
        // Its lines are asked for now, to be written: a caller that works the matrices out before it
        // writes them finds the lines there, rather than waiting on each as it writes.
        for (size_t at = 0; at <= 16 * sizeof(float) * size_t(count); at += 64) WillWrite(room, at);
        *matrices = room;
        return static_cast<int>(first / 16);
    }

    void DrawMesh(MeshId mesh, const float* world, int palette, uint32_t argb, TextureId texture,
                  uint32_t flags) override {
        Mesh* found = m_meshes.Find(mesh);
        if (!found || !BeginDraws(world, palette)) return;
        const MeshPart part{mesh, texture, argb};
        AddDraws(&part, 1, uint32_t(m_worlds.size() - 1), palette, flags, found);
    }

    void DrawMeshes(const float* world, int palette, uint32_t flags, const MeshPart* parts, int count) override {
        if (!parts || count <= 0 || !BeginDraws(world, palette)) return;
        const uint32_t at = uint32_t(m_worlds.size() - 1);
        if (count < 2 || count > BODY_PARTS || (flags & (DRAW_SHADOW | DRAW_BLEND)) == DRAW_BLEND) {
            AddDraws(parts, count, at, palette, flags);
            return;
        }
        // The body's meshes and textures, and whether every draw is opaque or a shadow (no draw a group
        // of its own): a body of the same found in this epoch has its groups.
        uint64_t hash = uint64_t(count) ^ (flags & DRAW_SHADOW);
        uint32_t alpha = (flags & DRAW_SHADOW) ? 0xFF000000u : 0xFFFFFFFFu;
        for (const MeshPart& part : std::span(parts, size_t(count))) {
            hash = (hash ^ BodyKey(part)) * 0x9E3779B97F4A7C15ull;
            alpha &= part.argb;
        }
        BodyMemo& body = m_bodies[hash >> (64 - BODY_MEMO_BITS)];
        const uint32_t shadow = flags & DRAW_SHADOW;
        if (body.epoch == m_memoEpoch && body.count == uint32_t(count) && body.shadow == shadow &&
            alpha >= 0xFF000000u && SameBody(body, parts, count)) {
            bool any = false;
            GroupFill* fills = m_fills.data();
            Instance* pool = m_pool.data();
            for (int i = 0; i < count; ++i) {
                const int32_t group = body.groups[i];
                if (group < 0) continue;  // no such mesh
                Put(group, MakeInstance(at, parts[i].argb, palette, flags), fills, pool);
                any = true;
            }
            if (flags & DRAW_NO_DEPTH_WRITE) [[unlikely]]
                m_anyKeepsDepth |= any;
            return;
        }
        int32_t groups[BODY_PARTS];
        AddDraws(parts, count, at, palette, flags, nullptr, groups);
        body.epoch = 0;
        if (alpha < 0xFF000000u) return;  // some draw a group of its own
        // What the draws just found, for the next body of the same.
        for (int i = 0; i < count; ++i) {
            body.keys[i] = BodyKey(parts[i]);
            body.groups[i] = groups[i];
        }
        body.count = uint32_t(count);
        body.shadow = shadow;
        body.epoch = m_memoEpoch;
    }

    int MeshDrawsThisFrame() const override { return static_cast<int>(DrawsCollected()); }
    uint64_t Serial() const override { return m_serial; }
    uint64_t FrameSerial() const override { return m_frameSerial; }
    void CaptureNextFrame(FrameCapture* out) override { m_capture = out; }
    FrameStats LastFrameStats() const override { return m_stats; }

private:
    // Where a cached line's texels are: in a text page (page, shelf) or a texture of its own (page -1).
    struct TextPlace {
        GLuint texture = 0;
        int page = -1, shelf = -1;
        int x = 0, y = 0, width = 0, height = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    };
    struct Line;
    using LineEntry = std::pair<const TextKey, Line>;
    struct TextEntry {
        LineEntry* line;  // in m_lines, which keeps its entries in place
        TextPlace place;
        uint64_t frame;  // the last one it was drawn in
    };
    // What is known of a line: its size once measured, its texels once drawn.
    struct Line {
        int width = 0, height = 0;
        bool measured = false;
        bool drawn = false;
        std::list<TextEntry>::iterator text;  // when drawn
    };
    // A page of lines in rows (shelves) of one height each; a shelf is used again once it is empty.
    struct Shelf {
        int y, height, x, live;
    };
    struct TextPage {
        GLuint name = 0;
        int nextY = WHITE_CORNER;
        std::vector<Shelf> shelves;
    };

    bool Current() {
        if (g_current == this) return true;
        if (!m_context->MakeCurrent()) return false;
        g_current = this;
        return true;
    }

    // True when errors were found (and counted).
    bool CheckErrors(const char* where) {
        bool any = false;
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            Internal::CountGlError(where, e);
            any = true;
        }
        return any;
    }

    bool MakeObjects() {
        m_program2D = Link(VERTEX_2D, FRAGMENT_2D);
        m_program3D = Link(VERTEX_3D, FRAGMENT_3D);
        if (!m_program2D || !m_program3D) return false;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTexture);
        GLint maxRenderbuffer = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
        if (m_width <= 0 || m_height <= 0 || m_width > m_maxTexture || m_height > m_maxTexture ||
            m_width > maxRenderbuffer || m_height > maxRenderbuffer)
            return false;

        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glGenTextures(1, &m_colour);
        glBindTexture(GL_TEXTURE_2D, m_colour);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colour, 0);
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_width, m_height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        const uint32_t white = 0xFFFFFFFF;
        m_white = UploadTexture(1, 1, &white);

        glGenVertexArrays(1, &m_vao2D);
        glBindVertexArray(m_vao2D);
        glGenBuffers(1, &m_vertices2D.name);
        glBindBuffer(GL_ARRAY_BUFFER, m_vertices2D.name);
        const GLsizei stride = sizeof(Vertex2DGpu);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2DGpu, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2DGpu, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex2DGpu, rgba)));
        glBindVertexArray(0);

        glGenBuffers(1, &m_instances.name);
        glBindBuffer(GL_ARRAY_BUFFER, m_instances.name);
        glBufferData(GL_ARRAY_BUFFER, sizeof IDENTITY, IDENTITY, GL_DYNAMIC_DRAW);
        m_instances.capacity = sizeof IDENTITY;
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glGenBuffers(1, &m_paletteBuffer.name);
        glBindBuffer(GL_TEXTURE_BUFFER, m_paletteBuffer.name);
        glBufferData(GL_TEXTURE_BUFFER, sizeof IDENTITY, IDENTITY, GL_STREAM_DRAW);
        m_paletteBuffer.capacity = sizeof IDENTITY;
        glGenTextures(1, &m_paletteTexture);
        glBindTexture(GL_TEXTURE_BUFFER, m_paletteTexture);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, m_paletteBuffer.name);
        glGenTextures(1, &m_worldTexture);
        glBindTexture(GL_TEXTURE_BUFFER, m_worldTexture);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, m_instances.name);

        glUseProgram(m_program2D);
        glUniform1i(glGetUniformLocation(m_program2D, "uTexture"), 0);
        glUseProgram(m_program3D);
        glUniform1i(glGetUniformLocation(m_program3D, "uTexture"), 0);
        glUniform1i(glGetUniformLocation(m_program3D, "uPalette"), 1);
        glUniform1i(glGetUniformLocation(m_program3D, "uWorlds"), 2);
        const char* names[U_COUNT] = {"uViewProjection", "uAmbient",      "uLightCount", "uLightPosition",
                                      "uLightDirection", "uLightColour",  "uLightFade",  "uOpaque",
                                      "uLightAmbient"};
        for (int i = 0; i < U_COUNT; ++i) m_uniforms[i] = glGetUniformLocation(m_program3D, names[i]);
        m_uSize = glGetUniformLocation(m_program2D, "uSize");
        glUseProgram(0);

        // Until a light is given: a soft light from above in front of the view's default side.
        m_ambient[0] = m_ambient[1] = m_ambient[2] = 0.45f;
        Light3D key;
        const float d[3] = {-0.4f, 0.5f, -0.75f};
        const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i) key.direction[i] = d[i] / n;
        key.diffuse = 0x8C8C8C;
        m_lights[0] = key;
        m_lightOn[0] = true;
        RECT all{0, 0, m_width, m_height};
        SetCamera3D(IDENTITY, IDENTITY, all);
        return !CheckErrors("MakeObjects");
    }

    static void DeleteMesh(Mesh& mesh) {
        glDeleteVertexArrays(1, &mesh.vao);
        GLuint buffers[] = {mesh.vertices, mesh.indices};
        glDeleteBuffers(2, buffers);
    }

    void FreePending() {
        if (!m_pendingTextures.empty()) glDeleteTextures(GLsizei(m_pendingTextures.size()), m_pendingTextures.data());
        m_pendingTextures.clear();
        for (const TextPlace& place : m_pendingPlaces) ReleasePlace(place);
        m_pendingPlaces.clear();
        for (Mesh& mesh : m_pendingMeshes) DeleteMesh(mesh);
        m_pendingMeshes.clear();
    }

    // Every TRIM_FRAMES frames or TRIM_MS: buffers and vectors much larger than the recent frames needed are made
    // again to fit them, so that what a crowd took comes back once it has gone.
    void Trim() {
        m_peaks[0] = std::max(m_peaks[0], m_vertices.size());
        m_peaks[1] = std::max(m_peaks[1], m_batches.size());
        m_peaks[2] = std::max(m_peaks[2], m_drawCount);
        m_peaks[5] = std::max(m_peaks[5], m_pool.size());
        m_peaks[6] = std::max(m_peaks[6], m_blocks.size());
        m_peaks[3] = std::max(m_peaks[3], m_palette.size());
        m_peaks[4] = std::max(m_peaks[4], m_worlds.size());
        const uint64_t now = SDL_GetTicks64();
        if (m_frames - m_trimFrame < TRIM_FRAMES && now - m_trimTicks < TRIM_MS) return;
        // Lines not drawn since the last trim (the names of a crowd that has gone) give their textures back.
        while (!m_text.empty() && m_text.back().frame < m_trimFrame) DropLastText();
        m_trimFrame = m_frames;
        m_trimTicks = now;
        TrimBuffer(GL_ARRAY_BUFFER, m_vertices2D, 0);
        TrimBuffer(GL_ARRAY_BUFFER, m_instances, 0);
        TrimBuffer(GL_TEXTURE_BUFFER, m_paletteBuffer, sizeof IDENTITY);
        m_vertices.Trim(m_peaks[0]);
        TrimVector(m_batches, m_peaks[1]);
        m_pool.Trim(m_peaks[5]);
        TrimVector(m_blocks, m_peaks[6]);
        TrimVector(m_instanceData, m_peaks[2]);
        TrimVector(m_sortedKeeps, m_peaks[2]);
        TrimVector(m_palette, m_peaks[3]);
        m_worlds.Trim(m_peaks[4]);
        for (size_t& peak : m_peaks) peak = 0;
    }

    static void TrimBuffer(GLenum target, StreamBuffer& buffer, size_t least) {
        const size_t peak = std::max(buffer.peak, least);
        buffer.peak = 0;
        if (buffer.capacity <= 4 * peak || buffer.capacity <= 65536) return;
        buffer.capacity = 2 * peak;
        glBindBuffer(target, buffer.name);
        glBufferData(target, GLsizeiptr(buffer.capacity), nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(target, 0);
    }

    void ResetFrame() {
        ++m_frameSerial;
        ++g_drawingStamp;
        ++m_memoEpoch;
        m_vertices.clear();
        m_batches.clear();
        m_pool.clear();
        m_blocks.clear();
        m_fills.clear();
        m_drawCount = 0;
        m_worlds.clear();
        m_anyKeepsDepth = false;
        m_cameras.clear();
        m_lightings.clear();
        m_groups.clear();
        m_groupIndex.clear();
        m_cameraChanged = m_lightingChanged = true;
        m_palette.assign(IDENTITY, IDENTITY + 16);
        m_clipped = false;
    }

    Lighting CurrentLighting() const {
        Lighting l{};
        for (int i = 0; i < 3; ++i) l.ambient[i] = m_ambient[i];
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            if (!m_lightOn[i]) continue;
            const Light3D& s = m_lights[i];
            const int k = l.count++;
            for (int c = 0; c < 3; ++c) {
                const float ambient = float((s.ambient >> (16 - 8 * c)) & 0xFF) / 255.0f;
                if (s.directional)
                    l.ambient[c] = std::min(1.0f, l.ambient[c] + ambient);
                else
                    l.lampAmbient[k][c] = ambient;
                l.position[k][c] = s.position[c];
                l.colour[k][c] = float((s.diffuse >> (16 - 8 * c)) & 0xFF) / 255.0f;
            }
            l.position[k][3] = s.directional ? 0.0f : 1.0f;
            // Towards the light, for the shading.
            const float n = std::sqrt(s.direction[0] * s.direction[0] + s.direction[1] * s.direction[1] +
                                      s.direction[2] * s.direction[2]);
            for (int c = 0; c < 3; ++c) l.direction[k][c] = n > 0.0f ? -s.direction[c] / n : (c == 2 ? 1.0f : 0.0f);
            l.fade[k][0] = s.range;
            l.fade[k][1] = s.attenuation;
            l.fade[k][2] = s.directional ? 0.0f : std::max(0.0f, s.falloff);
        }
        return l;
    }

    // The camera and lights given since the last draw become the frame's current ones.
    [[gnu::noinline]] void KeepStates() {
        if (m_cameraChanged) {
            m_cameras.push_back(m_camera);
            m_cameraChanged = false;
            ++m_memoEpoch;
        }
        if (m_lightingChanged) {
            m_lightings.push_back(CurrentLighting());
            m_lightingChanged = false;
            ++m_memoEpoch;
        }
    }

    // Whether draws at the world matrix with the palette can be made: then the matrix is the frame's
    // last, and the frame's camera and lights are the current ones.
    [[gnu::always_inline]] bool BeginDraws(const float* world, int palette) {
        if (!world || palette < 0 || palette >= static_cast<int>(m_palette.size() / 16)) return false;
        if (m_cameraChanged || m_lightingChanged) [[unlikely]]
            KeepStates();
        WorldMatrix* at = m_worlds.Append(1);
        std::memcpy(at->m, world, sizeof(WorldMatrix::m));
        WillWrite(at, 4 * sizeof(WorldMatrix));  // the world matrices' stream of a crowd, ahead of it
        return true;
    }

    // Draws of the meshes (unknown ones left out) at one of the frame's world matrices; the one mesh of a
    // single draw may come found, and the group of each draw (-1: no such mesh) may be asked for.
    // Inlined in the callers: a crowd's draws are mostly a memo's check and a store each, with what they
    // share (the pass their flags choose, the memo they read) worked out once.
    [[gnu::always_inline]] void AddDraws(const MeshPart* parts, int count, uint32_t world, int palette, uint32_t flags,
                                         Mesh* found1 = nullptr, int32_t* groups = nullptr) {
        const int memo = (flags & DRAW_SHADOW) ? 1 : 0;
        // A memo holds for a draw of its texture in the epoch unless the draw blends, which is a group of
        // its own: a shadow whatever its colour, else one asked to blend (no epoch is that one) or whose
        // colour is not opaque (its alpha below the floor).
        const uint64_t epoch = (flags & (DRAW_SHADOW | DRAW_BLEND)) == DRAW_BLEND ? ~uint64_t(0) : m_memoEpoch;
        const uint32_t alphaOr = (flags & DRAW_SHADOW) ? 0xFF000000u : 0u;
        bool any = false;
        GroupFill* fills = m_fills.data();
        Instance* pool = m_pool.data();
        for (const MeshPart& part : std::span(parts, size_t(count))) {
            Mesh* found = found1 ? found1 : m_meshes.Find(part.mesh);
            int group = -1;
            if (found) {
                const Mesh::Memo& m = found->memos[memo];
                if (m.epoch == epoch && m.texture == part.texture && (part.argb | alphaOr) >= 0xFF000000u) {
                    group = m.group;
                } else {
                    const int pass = (flags & DRAW_SHADOW)                                          ? PASS_SHADOW
                                     : ((flags & DRAW_BLEND) || (part.argb >> 24) != 0xFF) ? PASS_BLEND
                                                                                            : PASS_OPAQUE;
                    group = FindGroup(part.mesh, *found, part.texture, pass);
                    fills = m_fills.data();
                }
                Put(group, MakeInstance(world, part.argb, palette, flags), fills, pool);
                any = true;
            }
            if (groups) *groups++ = group;
        }
        if (flags & DRAW_NO_DEPTH_WRITE) [[unlikely]]
            m_anyKeepsDepth |= any;
    }

    // The draw's instance into the group's last block, or a new one. The caller keeps the fills' and the
    // pool's storage in registers (an instance's bytes could be anything's to the compiler): a new block
    // gives them again.
    [[gnu::always_inline]] void Put(int group, const Instance& in, GroupFill*& fills, Instance*& pool) {
        GroupFill* fill = fills + group;
        if (fill->at == fill->end) [[unlikely]] {
            fill = NextBlock(group);
            fills = m_fills.data();
            pool = m_pool.data();
        }
        WillWrite(pool + fill->at, 8 * sizeof(Instance));  // and each group's
        pool[fill->at++] = in;
    }

    // A new last block of the group: of one draw for a blended one, else of as many as the group has,
    // within bounds.
    [[gnu::noinline]] GroupFill* NextBlock(int g) {
        Group& group = m_groups[size_t(g)];
        const uint32_t size =
            group.key.pass == PASS_BLEND ? 1 : std::clamp<uint32_t>(group.capacity, FIRST_BLOCK, LARGEST_BLOCK);
        const uint32_t at = uint32_t(m_pool.size()), block = uint32_t(m_blocks.size());
        m_pool.Append(size);
        m_blocks.push_back(Block{at, size, 0});
        if (group.capacity > 0) m_blocks[group.lastBlock].next = block;
        else group.firstBlock = block;
        group.lastBlock = block;
        group.capacity += size;
        m_fills[size_t(g)] = GroupFill{at, at + size};
        return &m_fills[size_t(g)];
    }

    // The draws collected so far, of every group.
    size_t DrawsCollected() const {
        size_t n = 0;
        for (size_t g = 0; g < m_groups.size(); ++g) n += m_groups[g].capacity - (m_fills[g].end - m_fills[g].at);
        return n;
    }

    static uint64_t BodyKey(const MeshPart& part) {
        return uint64_t(uint32_t(part.mesh)) | (uint64_t(uint32_t(part.texture)) << 32);
    }

    static bool SameBody(const BodyMemo& body, const MeshPart* parts, int count) {
        for (int i = 0; i < count; ++i)
            if (body.keys[i] != BodyKey(parts[i])) return false;
        return true;
    }

    // The group of a draw its mesh's memo does not know; remembered by the memo.
    [[gnu::noinline]] int FindGroup(MeshId mesh, Mesh& found, TextureId texture, int pass) {
        const Texture* t = TextureOf(texture);
        const GroupKey key{pass, static_cast<int>(m_cameras.size()) - 1, static_cast<int>(m_lightings.size()) - 1, mesh,
                           t ? t->name : m_white};
        // An opaque draw keeps only texels of alpha 1 (the clearer ones are discarded), which blending
        // would leave as they are, unless its texture has some in between.
        const bool blends = pass != PASS_OPAQUE || (t && t->translucent);
        if (pass == PASS_BLEND) return NewGroup(key, found, blends);
        const int group = GroupOf(key, found, blends);
        found.memos[pass == PASS_SHADOW] = Mesh::Memo{m_memoEpoch, group, texture};
        return group;
    }

    // The frame's group of the key.
    int GroupOf(const GroupKey& key, const Mesh& mesh, bool blends) {
        auto [it, made] = m_groupIndex.try_emplace(key, int(m_groups.size()));
        if (made) NewGroup(key, mesh, blends);
        return it->second;
    }

    // A group of no draws yet, and no blocks.
    int NewGroup(const GroupKey& key, const Mesh& mesh, bool blends) {
        m_groups.push_back(Group{key, mesh.vao, mesh.indexCount, blends, 0, 0, 0, 0, 0});
        m_fills.push_back(GroupFill{0, 0});
        return int(m_groups.size()) - 1;
    }

    // Most draws join the batch before them (a crowd's labels are one): that is decided here, the rare
    // new batch out of line.
    void Batch(GLuint texture, int vertexCount) {
        if (JoinsLastBatch(texture)) m_batches.back().count += vertexCount;
        else NewBatch(texture, vertexCount);
    }

    bool JoinsLastBatch(GLuint texture) const {
        if (m_batches.empty()) return false;
        const Batch2D& last = m_batches.back();
        const bool sameClip =
            last.clipped == m_clipped && (!m_clipped || std::memcmp(&last.clip, &m_clip, sizeof m_clip) == 0);
        return last.texture == texture && sameClip;
    }

    [[gnu::noinline]] void NewBatch(GLuint texture, int vertexCount) {
        m_batches.push_back(Batch2D{texture, m_clipped, m_clip, static_cast<int>(m_vertices.size()), vertexCount});
    }

    // The common quad calls nothing, so that its arguments stay in registers: it joins the last batch
    // and fits in the room the vertices have.
    void Quad(GLuint texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              uint32_t argb) {
        if (m_vertices.Room() >= 6 && JoinsLastBatch(texture)) {
            m_batches.back().count += 6;
            WriteQuad(m_vertices.Append(6), x0, y0, x1, y1, u0, v0, u1, v1, argb);
            return;
        }
        NewQuad(texture, x0, y0, x1, y1, u0, v0, u1, v1, argb);
    }

    [[gnu::noinline]] void NewQuad(GLuint texture, float x0, float y0, float x1, float y1, float u0, float v0,
                                   float u1, float v1, uint32_t argb) {
        Batch(texture, 6);
        WriteQuad(m_vertices.Append(6), x0, y0, x1, y1, u0, v0, u1, v1, argb);
    }

    static void WriteQuad(Vertex2DGpu* at, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                          float v1, uint32_t argb) {
        Vertex2DGpu a{x0, y0, u0, v0, {}};
        ToRgba(argb, a.rgba);
        Vertex2DGpu b = a, c = a, d = a;
        b.x = x1;
        b.u = u1;
        c.x = x1;
        c.y = y1;
        c.u = u1;
        c.v = v1;
        d.y = y1;
        d.v = v1;
        at[0] = a;
        at[1] = b;
        at[2] = c;
        at[3] = a;
        at[4] = c;
        at[5] = d;
    }

    const Texture* TextureOf(TextureId id) const {
        return m_textures.Find(id);
    }

    // The GUI draws the same texts every frame: rendered lines are kept, the least recently used go first.
    void DrawCachedText(const TextEntry* entry, int x, int y, uint32_t argb) {
        if (!entry) return;
        const TextPlace& t = entry->place;
        Quad(t.texture, float(x), float(y), float(x + t.width), float(y + t.height), t.u0, t.v0, t.u1, t.v1, argb);
    }

    // The white of 2D fills: a text page's corner, the last draw's page when it was one (a label's back
    // joins the text before it).
    GLuint WhiteTexture() const {
        if (m_pages.empty()) return m_white;
        if (!m_batches.empty())
            for (const TextPage& page : m_pages)
                if (page.name == m_batches.back().texture) return page.name;
        return m_pages.front().name;
    }

    // A line's entry, found by one look-up; the last one is kept aside, since a label or a GUI text is
    // measured and then drawn. A full table starts again, but for the lines that have texels.
    LineEntry& LineOf(FontId font, std::string_view text, bool utf8) {
        if (m_lastLine && m_lastLine->first.font == font && m_lastLine->first.utf8 == utf8 && m_lastLine->first.text == text)
            return *m_lastLine;
        auto found = m_lines.find(TextKeyView{font, utf8, text});
        if (found == m_lines.end()) {
            if (m_lines.size() >= MEASURE_CACHE_SIZE) ForgetMeasures();
            found = m_lines.emplace(TextKey{font, utf8, std::string(text)}, Line{}).first;
        }
        m_lastLine = &*found;
        return *found;
    }

    // A CP949 line through what the caller kept of it: its entry when that is still this renderer's and
    // of this font and text, else the one looked up, kept for the next time.
    LineEntry& KeptLine(FontId font, std::string_view text, TextRef* ref) {
        if (ref && ref->epoch == m_linesEpoch) {
            LineEntry* kept = static_cast<LineEntry*>(const_cast<void*>(ref->line));
            if (kept->first.font == font && !kept->first.utf8 && kept->first.text == text) {
                m_lastLine = kept;
                return *kept;
            }
        }
        LineEntry& entry = LineOf(font, text, false);
        if (ref) *ref = TextRef{&entry, m_linesEpoch};
        return entry;
    }

    // Entries are erased: what callers kept of them is stale from here on.
    void ForgetMeasures() {
        m_lastLine = nullptr;
        m_linesEpoch = s_nextLinesEpoch++;
        for (auto at = m_lines.begin(); at != m_lines.end();) {
            at->second.measured = false;
            at = at->second.drawn ? std::next(at) : m_lines.erase(at);
        }
    }

    // A line's texels, made once: the text is converted to UTF-8 only when it is not cached yet.
    const TextEntry* CachedText(FontId font, std::string_view text, bool utf8) {
        if (text.empty() || !m_valid) return nullptr;
        return CachedText(LineOf(font, text, utf8));
    }

    // The same for an entry of a line that is not empty, on a valid renderer.
    const TextEntry* CachedText(LineEntry& entry) {
        Line& line = entry.second;
        if (line.drawn) {
            m_text.splice(m_text.begin(), m_text, line.text);
            line.text->frame = m_frames;
            return &*line.text;
        }
        const std::string_view text = entry.first.text;
        const FontId font = entry.first.font;
        const bool utf8 = entry.first.utf8;
        Internal::Pixels pixels;
        if (!Internal::RenderText(font, utf8 ? std::string(text) : Cp949ToUtf8(text), &pixels) || pixels.width > m_maxTexture ||
            pixels.height > m_maxTexture || !Current())
            return nullptr;
        const size_t bytes = pixels.argb.size() * sizeof(uint32_t);
        ++m_linesMade;
        // Past the count, only lines the last two frames did not draw go: a crowd with more labels than
        // that would otherwise rasterise every one of them again each frame. The texels stay bounded.
        while (!m_text.empty() && ((m_text.size() >= TEXT_CACHE_SIZE && m_text.back().frame + 1 < m_frames) ||
                                   m_textBytes + bytes > TEXT_CACHE_BYTES))
            DropLastText();
        m_textBytes += bytes;
        m_text.push_front(TextEntry{&entry, PlaceText(pixels), m_frames});
        line.text = m_text.begin();
        line.drawn = true;
        return &m_text.front();
    }

    // Into a text page when one has room, else into a texture of its own.
    TextPlace PlaceText(const Internal::Pixels& pixels) {
        TextPlace p;
        p.width = pixels.width;
        p.height = pixels.height;
        if (!FindRoom(&p)) {
            p.texture = UploadTexture(pixels.width, pixels.height, pixels.argb.data());
            return p;
        }
        p.texture = m_pages[size_t(p.page)].name;
        glBindTexture(GL_TEXTURE_2D, p.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.width, p.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        pixels.argb.data());
        const float texel = 1.0f / TEXT_PAGE_SIZE;
        p.u0 = float(p.x) * texel;
        p.v0 = float(p.y) * texel;
        p.u1 = float(p.x + p.width) * texel;
        p.v1 = float(p.y + p.height) * texel;
        return p;
    }

    // The least tall fitting shelf of the first page with room (a shelf much taller than the line only when
    // it is empty), or a new shelf, or a new page.
    bool FindRoom(TextPlace* p) {
        if (p->width <= 0 || p->height <= 0 || p->width > TEXT_PAGE_LINE_WIDTH || p->height > TEXT_PAGE_LINE_HEIGHT ||
            m_maxTexture < TEXT_PAGE_SIZE)
            return false;
        for (size_t i = 0; i < TEXT_PAGES; ++i) {
            if (i == m_pages.size()) NewPage();
            TextPage& page = m_pages[i];
            Shelf* best = nullptr;
            for (Shelf& shelf : page.shelves) {
                const bool fits = shelf.height >= p->height && shelf.x + p->width <= TEXT_PAGE_SIZE &&
                                  (shelf.live == 0 || 2 * shelf.height <= 3 * p->height);
                if (fits && (!best || shelf.height < best->height)) best = &shelf;
            }
            if (!best && page.nextY + p->height <= TEXT_PAGE_SIZE) {
                page.shelves.push_back(Shelf{page.nextY, p->height, 0, 0});
                page.nextY += p->height;
                best = &page.shelves.back();
            }
            if (!best) continue;
            p->page = int(i);
            p->shelf = int(best - page.shelves.data());
            p->x = best->x;
            p->y = best->y;
            best->x += p->width;
            ++best->live;
            return true;
        }
        return false;
    }

    // Only the white corner is set: every other texel drawn is a line's, written when it is placed.
    void NewPage() {
        const std::vector<uint32_t> white(size_t(WHITE_CORNER) * WHITE_CORNER, 0xFFFFFFFFu);
        const GLuint name = UploadTexture(TEXT_PAGE_SIZE, TEXT_PAGE_SIZE, nullptr);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, WHITE_CORNER, WHITE_CORNER, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        white.data());
        m_pages.push_back(TextPage{name});
    }

    // After the frame that may still draw it; the empty shelves at a page's bottom go.
    void ReleasePlace(const TextPlace& p) {
        TextPage& page = m_pages[size_t(p.page)];
        Shelf& shelf = page.shelves[size_t(p.shelf)];
        if (--shelf.live == 0) shelf.x = 0;
        while (!page.shelves.empty() && page.shelves.back().live == 0) {
            page.nextY = page.shelves.back().y;
            page.shelves.pop_back();
        }
    }

    // The size of a line, measured once: the GUI and the creatures' labels measure the same lines every
    // frame.
    void Measured(LineEntry& entry, int* w, int* h) {
        Line& line = entry.second;
        if (!line.measured) {
            const std::string_view text = entry.first.text;
            const FontId font = entry.first.font;
            const bool utf8 = entry.first.utf8;
            line.width = line.height = 0;
            Internal::MeasureText(font, utf8 ? std::string(text) : Cp949ToUtf8(text), &line.width, &line.height);
            line.measured = true;
        }
        if (w) *w = line.width;
        if (h) *h = line.height;
    }

    void DropLastText() {
        TextEntry& last = m_text.back();
        m_textBytes -= size_t(last.place.width) * size_t(last.place.height) * sizeof(uint32_t);
        if (last.place.page < 0) m_pendingTextures.push_back(last.place.texture);
        else m_pendingPlaces.push_back(last.place);  // draws of this frame may still use its texels
        last.line->second.drawn = false;
        m_text.pop_back();
    }

    // ---- carrying out the frame

    void Render() {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glViewport(0, 0, m_width, m_height);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(float((m_clearArgb >> 16) & 0xFF) / 255.0f, float((m_clearArgb >> 8) & 0xFF) / 255.0f,
                     float(m_clearArgb & 0xFF) / 255.0f, float(m_clearArgb >> 24) / 255.0f);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        m_stats = FrameStats{};
        m_stats.linesMade = std::exchange(m_linesMade, 0);
        if (m_capture) {
            *m_capture = FrameCapture{};
            m_capture->width = m_width;
            m_capture->height = m_height;
            m_capture->clearArgb = m_clearArgb;
        }
        if (!m_groups.empty()) Render3D();
        if (!m_batches.empty()) Render2D();
        if (m_capture) {
            m_capture = nullptr;
            m_capturedMeshes.clear();
            m_capturedTextures.clear();
        }
    }

    // The frame's draws ordered into their groups and, with the world matrices and palettes, given to
    // the GPU. Apart, so that its cost can be measured.
    [[gnu::noinline]] void Pack3D() {
        // Opaque and shadow groups by camera, lights, mesh and texture (in that order), blended draws after
        // them in their order; the instances of each group in the order given.
        std::vector<int>& order = m_groupOrder;
        order.clear();
        for (size_t g = 0; g < m_groups.size(); ++g)
            if (m_groups[g].key.pass != PASS_BLEND) order.push_back(int(g));
        std::sort(order.begin(), order.end(), [&](int a, int b) { return m_groups[size_t(a)].key < m_groups[size_t(b)].key; });
        for (size_t g = 0; g < m_groups.size(); ++g)
            if (m_groups[g].key.pass == PASS_BLEND) order.push_back(int(g));
        size_t at = 0;
        for (int g : order) {
            Group& group = m_groups[size_t(g)];
            const GroupFill& fill = m_fills[size_t(g)];
            group.count = group.capacity - (fill.end - fill.at);
            group.first = at;
            at += group.count;
        }
        const size_t count = at;
        m_drawCount = count;
        const bool depthRuns = m_anyKeepsDepth;
        if (depthRuns) m_sortedKeeps.resize(count);
        // Each group's blocks in turn: whole runs of instances to copy.
        const auto gather = [&](Instance* out) {
            const Instance* pool = m_pool.data();
            for (int g : order) {
                const Group& group = m_groups[size_t(g)];
                size_t to = group.first, left = group.count;
                for (uint32_t b = group.firstBlock; left > 0; b = m_blocks[b].next) {
                    const Instance* from = pool + m_blocks[b].at;
                    const size_t n = std::min<size_t>(left, m_blocks[b].size);
                    std::copy_n(from, n, out + to);
                    if (depthRuns)
                        for (size_t k = 0; k < n; ++k) m_sortedKeeps[to + k] = (from[k].flags & DRAW_NO_DEPTH_WRITE) != 0;
                    to += n;
                    left -= n;
                }
            }
        };
        // The world matrices, then the grouped instances, go straight into the buffer's storage (no copy of
        // them to make), but for a capture, which reads them, and when the storage was lost while mapped.
        const size_t worldBytes = m_worlds.size() * sizeof(WorldMatrix), size = worldBytes + count * sizeof(Instance);
        m_instanceBase = worldBytes;
        bool stored = false;
        if (!m_capture)
            if (char* mapped = MapInstances(size)) {
                std::memcpy(mapped, m_worlds.data(), worldBytes);
                gather(reinterpret_cast<Instance*>(mapped + worldBytes));
                stored = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
            }
        if (!stored) {
            m_instanceData.resize(count);
            gather(m_instanceData.data());
            Reserve(GL_ARRAY_BUFFER, m_instances, size);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(worldBytes), m_worlds.data());
            glBufferSubData(GL_ARRAY_BUFFER, GLsizeiptr(worldBytes), GLsizeiptr(count * sizeof(Instance)),
                            m_instanceData.data());
        }
        Upload(GL_TEXTURE_BUFFER, m_paletteBuffer, m_palette.data(), m_palette.size() * sizeof(float));
        m_stats.uploadBytes += size + m_palette.size() * sizeof(float);
    }

    void Render3D() {
        const double cpu0 = ThreadCpuMicros();
        Pack3D();
        m_stats.prepareMicros += ThreadCpuMicros() - cpu0;

        const std::vector<int>& order = m_groupOrder;
        const bool depthRuns = m_anyKeepsDepth;
        glUseProgram(m_program3D);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_BUFFER, m_paletteTexture);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_BUFFER, m_worldTexture);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        m_runState = RunState{};
        for (size_t k = 0; k < order.size();) {
            // Blended draws of one key one after another go together.
            const Group& head = m_groups[size_t(order[k])];
            size_t end = head.first + head.count;
            for (++k; k < order.size() && head.key.pass == PASS_BLEND; ++k) {
                const Group& next = m_groups[size_t(order[k])];
                if (!(next.key == head.key)) break;
                end = next.first + next.count;
            }
            // Within them, a change of writing the depth buffer or not begins a new draw.
            for (size_t first = head.first; first < end;) {
                size_t last = end;
                const bool writes = !depthRuns || !m_sortedKeeps[first];
                if (depthRuns)
                    for (last = first + 1; last < end && !m_sortedKeeps[last] == writes;) ++last;
                DrawRun(head, first, last, writes);
                first = last;
            }
        }
        glBindVertexArray(0);
        glEnable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glViewport(0, 0, m_width, m_height);
    }

    // The GL state between the draws of Render3D.
    struct RunState {
        int camera = -1, lighting = -1, pass = -1;
        bool depthWrite = true, blending = true;
    };

    // The instances [first, end) of the grouped frame, all of the group's key, in one instanced draw.
    void DrawRun(const Group& g, size_t first, size_t end, bool writes) {
        RunState& s = m_runState;
        const GroupKey& key = g.key;
        if (key.pass != s.pass) {
            s.pass = key.pass;
            BeginPass(s.pass);
            s.depthWrite = s.pass != PASS_SHADOW;
            ++m_stats.passes;
        }
        const bool wantWrite = s.pass != PASS_SHADOW && writes;
        if (wantWrite != s.depthWrite) {
            glDepthMask(wantWrite ? GL_TRUE : GL_FALSE);
            s.depthWrite = wantWrite;
            ++m_stats.stateChanges;
        }
        if (key.camera != s.camera) {
            ++m_stats.stateChanges;
            s.camera = key.camera;
            const Camera& c = m_cameras[size_t(s.camera)];
            glUniformMatrix4fv(m_uniforms[U_VIEW_PROJECTION], 1, GL_FALSE, c.viewProjection);
            glViewport(c.viewport.left, c.viewport.top, c.viewport.right - c.viewport.left,
                       c.viewport.bottom - c.viewport.top);
        }
        if (key.lighting != s.lighting) {
            ++m_stats.stateChanges;
            s.lighting = key.lighting;
            ApplyLighting(m_lightings[size_t(s.lighting)]);
        }
        if (g.blends != s.blending) {
            s.blending = g.blends;
            if (s.blending) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            ++m_stats.stateChanges;
        }
        if (m_capture) Capture3D(g, first, end);
        m_stats.stateChanges += 3;  // the mesh, its instances, the texture
        ++m_stats.drawCalls;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_instances.name);
        const size_t base = m_instanceBase + first * sizeof(Instance);
        glVertexAttribIPointer(5, 1, GL_INT, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, world)));
        glVertexAttribPointer(9, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, rgba)));
        glVertexAttribIPointer(10, 2, GL_INT, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, palette)));
        glBindTexture(GL_TEXTURE_2D, key.texture);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(end - first));
    }

    // Into the buffer (bound to target afterwards), which grows at once and shrinks only in Trim: storage
    // made anew every frame is not given back soon enough by the software rasteriser.
    static void Upload(GLenum target, StreamBuffer& buffer, const void* data, size_t size) {
        Reserve(target, buffer, size);
        glBufferSubData(target, 0, GLsizeiptr(size), data);
    }

    // The buffer bound to target with room for size bytes.
    static void Reserve(GLenum target, StreamBuffer& buffer, size_t size) {
        glBindBuffer(target, buffer.name);
        buffer.peak = std::max(buffer.peak, size);
        if (size > buffer.capacity) {
            buffer.capacity = std::max<size_t>(size, buffer.capacity * 2);
            glBufferData(target, GLsizeiptr(buffer.capacity), nullptr, GL_DYNAMIC_DRAW);
        }
    }

    // The instance buffer's first size bytes to be written anew (bound), growing it as Upload does; null
    // when the driver gives no mapping.
    char* MapInstances(size_t size) {
        Reserve(GL_ARRAY_BUFFER, m_instances, size);
        return static_cast<char*>(
            glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(size), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    }

    void BeginPass(int pass) {
        glUniform1i(m_uniforms[U_OPAQUE], pass == PASS_OPAQUE ? 1 : 0);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        if (pass == PASS_SHADOW) {
            // Over the ground just drawn, never twice on one pixel, never over what stands in front.
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, 0, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -2.0f);
            glDepthMask(GL_FALSE);
        }
    }

    void ApplyLighting(const Lighting& l) {
        glUniform3fv(m_uniforms[U_AMBIENT], 1, l.ambient);
        glUniform1i(m_uniforms[U_LIGHT_COUNT], l.count);
        if (l.count == 0) return;
        glUniform4fv(m_uniforms[U_LIGHT_POSITION], l.count, &l.position[0][0]);
        glUniform3fv(m_uniforms[U_LIGHT_DIRECTION], l.count, &l.direction[0][0]);
        glUniform3fv(m_uniforms[U_LIGHT_COLOUR], l.count, &l.colour[0][0]);
        glUniform3fv(m_uniforms[U_LIGHT_FADE], l.count, &l.fade[0][0]);
        glUniform3fv(m_uniforms[U_LIGHT_AMBIENT], l.count, &l.lampAmbient[0][0]);
    }

    void Render2D() {
        glUseProgram(m_program2D);
        glUniform2f(m_uSize, float(m_width), float(m_height));
        glBindVertexArray(m_vao2D);
        const double cpu0 = ThreadCpuMicros();
        Upload(GL_ARRAY_BUFFER, m_vertices2D, m_vertices.data(), m_vertices.size() * sizeof(Vertex2DGpu));
        m_stats.uploadBytes += m_vertices.size() * sizeof(Vertex2DGpu);
        m_stats.prepareMicros += ThreadCpuMicros() - cpu0;
        ++m_stats.passes;
        glActiveTexture(GL_TEXTURE0);
        bool scissor = false;
        for (const Batch2D& b : m_batches) {
            if (m_capture) Capture2D(b);
            m_stats.stateChanges += 1 + (b.clipped || scissor);
            ++m_stats.drawCalls;
            if (b.clipped) {
                if (!scissor) glEnable(GL_SCISSOR_TEST);
                scissor = true;
                const LONG w = std::max<LONG>(0, b.clip.right - b.clip.left);
                const LONG h = std::max<LONG>(0, b.clip.bottom - b.clip.top);
                glScissor(b.clip.left, b.clip.top, w, h);
            } else if (scissor) {
                glDisable(GL_SCISSOR_TEST);
                scissor = false;
            }
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glDrawArrays(GL_TRIANGLES, b.first, b.count);
        }
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }

    // ---- capturing a frame for the benchmarks

    struct MeshCopy {
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
    };

    const MeshCopy& CapturedMesh(MeshId id, GLuint vao) {
        auto [at, made] = m_capturedMeshes.try_emplace(vao);
        if (!made) return at->second;
        const Mesh* mesh = nullptr;
        if (const Mesh* found = m_meshes.Find(id); found && found->vao == vao) mesh = found;
        for (const Mesh& m : m_pendingMeshes)
            if (m.vao == vao) mesh = &m;
        if (!mesh) return at->second;
        GLint bytes = 0;
        glBindBuffer(GL_COPY_READ_BUFFER, mesh->vertices);
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &bytes);
        at->second.vertices.resize(size_t(bytes) / sizeof(MeshVertex));
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, bytes, at->second.vertices.data());
        glBindBuffer(GL_COPY_READ_BUFFER, mesh->indices);
        glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &bytes);
        at->second.indices.resize(size_t(bytes) / sizeof(uint32_t));
        glGetBufferSubData(GL_COPY_READ_BUFFER, 0, bytes, at->second.indices.data());
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return at->second;
    }

    int CapturedTexture(GLuint name) {
        auto [at, made] = m_capturedTextures.try_emplace(name, int(m_capture->textures.size()));
        if (!made) return at->second;
        FrameCapture::Texture t;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.height);
        t.argb.resize(size_t(t.width) * size_t(t.height));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, t.argb.data());
        m_capture->textures.push_back(std::move(t));
        return at->second;
    }

    int CapturedLighting(int index) {
        const Lighting& l = m_lightings[index];
        while (int(m_capture->lightings.size()) <= index) m_capture->lightings.push_back({});
        FrameCapture::Lighting& c = m_capture->lightings[index];
        std::memcpy(c.ambient, l.ambient, sizeof c.ambient);
        c.count = l.count;
        std::memcpy(c.position, l.position, sizeof c.position);
        std::memcpy(c.direction, l.direction, sizeof c.direction);
        std::memcpy(c.colour, l.colour, sizeof c.colour);
        for (int i = 0; i < MAX_LIGHTS; ++i) {
            c.fade[i][0] = l.fade[i][0];
            c.fade[i][1] = l.fade[i][1];
            c.falloff[i] = l.fade[i][2];
        }
        std::memcpy(c.lampAmbient, l.lampAmbient, sizeof c.lampAmbient);
        return index;
    }

    // The instances [first, end) of the grouped frame as the vertex shader places them.
    void Capture3D(const Group& head, size_t first, size_t end) {
        const Camera& camera = m_cameras[size_t(head.key.camera)];
        FrameCapture::Run run{int(m_capture->vertices.size()), 0, CapturedTexture(head.key.texture),
                              CapturedLighting(head.key.lighting), head.key.pass, head.blends};
        const MeshCopy& mesh = CapturedMesh(head.key.mesh, head.vao);
        // The viewport's clip space into the whole target's.
        const float vw = float(camera.viewport.right - camera.viewport.left) / float(m_width);
        const float vh = float(camera.viewport.bottom - camera.viewport.top) / float(m_height);
        const float vx = float(2 * camera.viewport.left) / float(m_width) + vw - 1.0f;
        const float vy = float(2 * camera.viewport.top) / float(m_height) + vh - 1.0f;
        for (size_t i = first; i < end; ++i) {
            const Instance& in = m_instanceData[i];
            const float* world = m_worlds[size_t(in.world)].m;
            for (uint32_t index : mesh.indices) {
                if (index >= mesh.vertices.size()) continue;
                const MeshVertex& v = mesh.vertices[index];
                float skin[16] = {};
                for (int b = 0; b < 4; ++b) {
                    const float w = float(v.weights[b]) / 255.0f;
                    if (b > 0 && w <= 0.0f) continue;
                    const size_t at = size_t(in.palette + v.bones[b]) * 16;
                    for (int k = 0; k < 16; ++k) skin[k] += (at + 16 <= m_palette.size() ? m_palette[at + k] : 0.0f) * w;
                }
                // Columns as the shader reads them: M x v there is v x M here.
                auto apply = [](const float* m, const float* p, float w, float* out, int n) {
                    for (int r = 0; r < n; ++r)
                        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + (w != 0.0f ? m[12 + r] * w : 0.0f);
                };
                float s[4], p[4], sn[3], wn[3];
                const float position[3] = {v.position[0], v.position[1], v.position[2]};
                apply(skin, position, 1.0f, s, 4);
                p[0] = world[0] * s[0] + world[4] * s[1] + world[8] * s[2] + world[12] * s[3];
                p[1] = world[1] * s[0] + world[5] * s[1] + world[9] * s[2] + world[13] * s[3];
                p[2] = world[2] * s[0] + world[6] * s[1] + world[10] * s[2] + world[14] * s[3];
                p[3] = world[3] * s[0] + world[7] * s[1] + world[11] * s[2] + world[15] * s[3];
                apply(skin, v.normal, 0.0f, sn, 3);
                apply(world, sn, 0.0f, wn, 3);
                FrameCapture::Vertex out{};
                const float* m = camera.viewProjection;
                for (int r = 0; r < 4; ++r) out.clip[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * p[3];
                out.clip[2] = out.clip[2] * 2.0f - out.clip[3];
                out.clip[1] = -out.clip[1];
                out.clip[0] = out.clip[0] * vw + out.clip[3] * vx;
                out.clip[1] = out.clip[1] * vh + out.clip[3] * vy;
                const float pw = p[3] != 0.0f ? p[3] : 1.0f;
                for (int c = 0; c < 3; ++c) {
                    out.world[c] = p[c] / pw;
                    out.normal[c] = wn[c];
                }
                out.uv[0] = v.uv[0];
                out.uv[1] = v.uv[1];
                std::memcpy(out.rgba, in.rgba, 4);
                out.flags = uint32_t(in.flags);
                m_capture->vertices.push_back(out);
                ++run.count;
            }
        }
        m_capture->runs.push_back(run);
    }

    void Capture2D(const Batch2D& b) {
        FrameCapture::Run run{int(m_capture->vertices.size()), b.count, CapturedTexture(b.texture), -1, FrameCapture::FLAT, true};
        for (int i = b.first; i < b.first + b.count; ++i) {
            const Vertex2DGpu& v = m_vertices[size_t(i)];
            FrameCapture::Vertex out{};
            out.clip[0] = v.x / float(m_width) * 2.0f - 1.0f;
            out.clip[1] = v.y / float(m_height) * 2.0f - 1.0f;
            out.clip[2] = -1.0f;
            out.clip[3] = 1.0f;
            out.uv[0] = v.u;
            out.uv[1] = v.v;
            std::memcpy(out.rgba, v.rgba, 4);
            out.flags = FrameCapture::FLAG_2D | DRAW_UNLIT;
            m_capture->vertices.push_back(out);
        }
        m_capture->runs.push_back(run);
    }

    // The frame into the window: drawn into its own framebuffer (scaled to it, rows turned), or, for a
    // window without a context of its own, copied into its surface. Nothing for a window nobody sees.
    void Show() {
        if (IsHeadless()) {
            // Nothing swaps: the frame's work is sent off here, not piled up until a read.
            glFlush();
            return;
        }
        if (m_context->OnScreen()) {
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(m_window, &dw, &dh);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            const bool same = dw == m_width && dh == m_height;
            glBlitFramebuffer(0, 0, m_width, m_height, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
            m_context->Swap();
            glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
            return;
        }
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        if (!target) return;
        std::vector<uint32_t> pixels(static_cast<size_t>(m_width) * m_height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), m_width, m_height, 32, m_width * 4,
                                                                SDL_PIXELFORMAT_ARGB8888);
        if (!frame) return;
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(frame, nullptr, target, nullptr);
        SDL_FreeSurface(frame);
        SDL_UpdateWindowSurface(m_window);
    }

    static inline uint64_t s_nextSerial = 1;
    const uint64_t m_serial = s_nextSerial++;
    std::unique_ptr<Internal::GlContext> m_context;
    SDL_Window* m_window;
    int m_width, m_height;
    bool m_valid = false;
    GLint m_maxTexture = 0;
    uint64_t m_frames = 0, m_frameSerial = 0;
    uint64_t m_memoEpoch = 1;  // meshes' group memos of another are stale
    uint64_t m_trimFrame = 0, m_trimTicks = 0;  // of the last trim
    uint32_t m_clearArgb = 0xFF000000;

    GLuint m_framebuffer = 0, m_colour = 0, m_depth = 0, m_white = 0;
    GLuint m_program2D = 0, m_program3D = 0, m_vao2D = 0;
    StreamBuffer m_vertices2D, m_instances, m_paletteBuffer;
    GLuint m_paletteTexture = 0, m_worldTexture = 0;  // the second reads the instance buffer's world matrices
    size_t m_instanceBase = 0;  // where the frame's instances begin in their buffer, after its world matrices
    GLint m_uSize = -1;
    size_t m_peaks[7] = {};  // the frame vectors' largest sizes since the last trim
    enum {
        U_VIEW_PROJECTION, U_AMBIENT, U_LIGHT_COUNT, U_LIGHT_POSITION, U_LIGHT_DIRECTION, U_LIGHT_COLOUR, U_LIGHT_FADE,
        U_OPAQUE, U_LIGHT_AMBIENT, U_COUNT
    };
    GLint m_uniforms[U_COUNT] = {};

    IdTable<Texture> m_textures;
    IdTable<Mesh> m_meshes;
    std::vector<GLuint> m_pendingTextures;
    std::vector<Mesh> m_pendingMeshes;
    std::list<TextEntry> m_text;  // the most recently drawn first
    size_t m_textBytes = 0;       // of the cached lines' texels
    int m_linesMade = 0;          // rasterised since the last frame was carried out
    std::unordered_map<TextKey, Line, TextKeyHash, TextKeyEqual> m_lines;
    LineEntry* m_lastLine = nullptr;  // the line looked up last
    // Renewed whenever entries of m_lines are erased; unique in the process, so that what was kept of
    // another renderer's lines is never taken for this one's.
    static inline uint64_t s_nextLinesEpoch = 1;
    uint64_t m_linesEpoch = s_nextLinesEpoch++;
    std::vector<TextPage> m_pages;
    std::vector<TextPlace> m_pendingPlaces;

    // The frame being collected.
    Vertices2D m_vertices;
    std::vector<Batch2D> m_batches;
    bool m_clipped = false;
    RECT m_clip{0, 0, 0, 0};
    FrameArray<Instance> m_pool;    // the groups' blocks of draws, each block's in the order given
    std::vector<Block> m_blocks;
    std::vector<GroupFill> m_fills;  // of each group, apart from the groups so that a crowd's draws touch few lines
    size_t m_drawCount = 0;          // once grouped
    FrameArray<WorldMatrix> m_worlds;
    bool m_anyKeepsDepth = false;  // some draw of the frame leaves the depth buffer as it is
    std::vector<Camera> m_cameras;
    std::vector<Lighting> m_lightings;
    std::vector<float, Unset<float>> m_palette;
    std::vector<Instance> m_instanceData;  // grouped as drawn; kept between frames
    std::vector<uint8_t> m_sortedKeeps;    // whether each leaves the depth buffer as it is, when some do
    std::vector<Group> m_groups;
    BodyMemo m_bodies[1 << BODY_MEMO_BITS];
    std::vector<int> m_groupOrder;
    RunState m_runState;
    std::unordered_map<GroupKey, int, GroupKeyHash> m_groupIndex;

    // What the last frame did, and the capture asked for the next one.
    FrameStats m_stats;
    FrameCapture* m_capture = nullptr;
    std::unordered_map<GLuint, MeshCopy> m_capturedMeshes;
    std::unordered_map<GLuint, int> m_capturedTextures;

    // The 3D state, kept across frames.
    Camera m_camera{};
    bool m_cameraChanged = true;
    float m_ambient[3] = {0, 0, 0};
    Light3D m_lights[MAX_LIGHTS];
    bool m_lightOn[MAX_LIGHTS] = {};
    bool m_defaultLight = true;  // the lights are still those MakeObjects set
    bool m_lightingChanged = true;
};

}  // namespace

Renderer* Renderer::Drawing() { return g_drawing; }
uint64_t Renderer::DrawingStamp() { return g_drawingStamp; }

namespace Internal {

std::unique_ptr<Renderer> MakeGlRenderer(SDL_Window* window, int width, int height) {
    std::unique_ptr<GlContext> context = MakeGlContext(window);
    if (!context) return nullptr;
    g_current = nullptr;
    auto renderer = std::make_unique<GlRenderer>(std::move(context), window, width, height);
    if (!renderer->Valid()) return nullptr;
    return renderer;
}

}  // namespace Internal
}  // namespace Platform
