// The OpenGL 3.3 renderer of a window, as its files share it: what a frame collects, and the renderer
// itself. A frame's draws are collected and carried out at Present into a framebuffer of the renderer's own
// (colour, depth and stencil, rows stored from the top so that scissors, viewports and read-back use
// client-area rows as they are), which then goes to the window.
#pragma once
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


namespace Platform::Gl {

// ---- what a frame collects

struct Vertex2DGpu {
    float x, y, u, v;
    uint8_t rgba[4];
};

inline void ToRgba(uint32_t argb, uint8_t out[4]) {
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

inline Instance MakeInstance(uint32_t world, uint32_t argb, int palette, uint32_t flags) {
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
inline constexpr uint32_t FIRST_BLOCK = 8, LARGEST_BLOCK = 1024;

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
inline constexpr int BODY_PARTS = 8;
inline constexpr int BODY_MEMO_BITS = 6;  // bodies memoised by the hash of their meshes and textures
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

inline double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

inline void Multiply(const float* a, const float* b, float* out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
}

inline constexpr float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

inline GLuint UploadTexture(int w, int h, const uint32_t* argb) {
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

// The two programs the passes draw with; 0 when one does not compile or link.
GLuint Link2D();
GLuint Link3D();

// The renderer whose context is current, so that switching costs nothing while one window draws; and
// the one collecting a frame.
class GlRenderer;
extern GlRenderer* g_current;
extern GlRenderer* g_drawing;
// Changes with g_drawing and with the frame serial of every renderer (Renderer::DrawingStamp).
extern uint64_t g_drawingStamp;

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

    GlRenderer(std::unique_ptr<Internal::GlContext> context, SDL_Window* window, int width, int height);
    ~GlRenderer() override;
    bool Valid() const { return m_valid; }
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    bool BeginFrame(uint32_t clearArgb) override;
    void Present() override;
    uint64_t FramesPresented() const override { return m_frames; }

    // ---- 2D

    void FillRect(int x, int y, int w, int h, uint32_t argb) override;

    // In a text page, the middle of its white corner (texels are sampled at their nearest).
    float WhiteU0(GLuint white) const { return white == m_white ? 0.0f : 0.5f * WHITE_CORNER / TEXT_PAGE_SIZE; }
    float WhiteU1(GLuint white) const { return white == m_white ? 1.0f : WhiteU0(white); }
    void DrawRect(int x, int y, int w, int h, uint32_t argb) override;

    // Every pixel of the line (Bresenham), both ends included, as runs along its longer axis.
    void DrawLine(int x0, int y0, int x1, int y1, uint32_t argb) override;
    void DrawTriangles(const std::vector<Vertex2D>& vertices, TextureId texture) override;
    void SetClip(const RECT* rect) override;
    TextureId LoadBmp(const std::string& path, bool colourKeyBlack) override;
    TextureId LoadPicture(const std::string& path, bool colourKeyBlack) override;
    TextureId CreateTexture(int w, int h, const uint32_t* argbPixels) override;
    void FreeTexture(TextureId texture) override;
    bool TextureSize(TextureId texture, int* w, int* h) override;
    void DrawTexture(TextureId texture, const RECT* src, const RECT* dst, uint32_t argb) override;
    FontId OpenFont(int pixelSize, bool bold, bool italic) override;
    void DrawText(FontId font, int x, int y, std::string_view textCp949, uint32_t argb) override;
    void MeasureText(FontId font, std::string_view textCp949, int* w, int* h) override;
    void DrawText(FontId font, int x, int y, std::string_view textCp949, uint32_t argb, TextRef* ref) override;
    void MeasureText(FontId font, std::string_view textCp949, int* w, int* h, TextRef* ref) override;

    void DrawTextOnFill(FontId font, int x, int y, std::string_view textCp949, uint32_t argb, TextRef* ref, int backX,
                        int backY, int backW, int backH, uint32_t backArgb) override;

    void DrawTextUtf8(FontId font, int x, int y, std::string_view textUtf8, uint32_t argb) override;
    void MeasureTextUtf8(FontId font, std::string_view textUtf8, int* w, int* h) override;
    bool ReadPixels(std::vector<uint32_t>* pixels, int* w, int* h) override;
    bool SaveBmp(const std::string& path, int bitsPerPixel) override;

    // ---- 3D

    MeshId CreateMesh(const MeshVertex* vertices, int vertexCount, const uint32_t* indices, int indexCount) override;
    void FreeMesh(MeshId mesh) override;
    void SetCamera3D(const float* view, const float* projection, const RECT& viewport) override;
    void SetAmbient3D(uint32_t rgb) override;
    void SetLight3D(int index, const Light3D* light) override;

    // The first light or ambient given replaces the light the renderer began with, all of it.
    void DropDefaultLight();
    int AddPalette(const float* matrices, int count) override;
    int NewPalette(int count, float** matrices) override;

    void DrawMesh(MeshId mesh, const float* world, int palette, uint32_t argb, TextureId texture,
                  uint32_t flags) override;

    void DrawMeshes(const float* world, int palette, uint32_t flags, const MeshPart* parts, int count) override;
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

    bool Current();

    // True when errors were found (and counted).
    bool CheckErrors(const char* where);
    bool MakeObjects();
    static void DeleteMesh(Mesh& mesh);
    void FreePending();

    // Every TRIM_FRAMES frames or TRIM_MS: buffers and vectors much larger than the recent frames needed are made
    // again to fit them, so that what a crowd took comes back once it has gone.
    void Trim();
    static void TrimBuffer(GLenum target, StreamBuffer& buffer, size_t least);
    void ResetFrame();
    Lighting CurrentLighting() const;

    // The camera and lights given since the last draw become the frame's current ones.
    [[gnu::noinline]] void KeepStates();

    // Whether draws at the world matrix with the palette can be made: then the matrix is the frame's
    // last, and the frame's camera and lights are the current ones.
    [[gnu::always_inline]] bool BeginDraws(const float* world, int palette);

    // Draws of the meshes (unknown ones left out) at one of the frame's world matrices; the one mesh of a
    // single draw may come found, and the group of each draw (-1: no such mesh) may be asked for.
    // Inlined in the callers: a crowd's draws are mostly a memo's check and a store each, with what they
    // share (the pass their flags choose, the memo they read) worked out once.
    [[gnu::always_inline]] void AddDraws(const MeshPart* parts, int count, uint32_t world, int palette, uint32_t flags,
                                         Mesh* found1 = nullptr, int32_t* groups = nullptr);

    // The draw's instance into the group's last block, or a new one. The caller keeps the fills' and the
    // pool's storage in registers (an instance's bytes could be anything's to the compiler): a new block
    // gives them again.
    [[gnu::always_inline]] void Put(int group, const Instance& in, GroupFill*& fills, Instance*& pool);

    // A new last block of the group: of one draw for a blended one, else of as many as the group has,
    // within bounds.
    [[gnu::noinline]] GroupFill* NextBlock(int g);

    // The draws collected so far, of every group.
    size_t DrawsCollected() const;
    static uint64_t BodyKey(const MeshPart& part);
    static bool SameBody(const BodyMemo& body, const MeshPart* parts, int count);

    // The group of a draw its mesh's memo does not know; remembered by the memo.
    [[gnu::noinline]] int FindGroup(MeshId mesh, Mesh& found, TextureId texture, int pass);

    // The frame's group of the key.
    int GroupOf(const GroupKey& key, const Mesh& mesh, bool blends);

    // A group of no draws yet, and no blocks.
    int NewGroup(const GroupKey& key, const Mesh& mesh, bool blends);

    // Most draws join the batch before them (a crowd's labels are one): that is decided here, the rare
    // new batch out of line.
    void Batch(GLuint texture, int vertexCount);

    bool JoinsLastBatch(GLuint texture) const {
        if (m_batches.empty()) return false;
        const Batch2D& last = m_batches.back();
        const bool sameClip =
            last.clipped == m_clipped && (!m_clipped || std::memcmp(&last.clip, &m_clip, sizeof m_clip) == 0);
        return last.texture == texture && sameClip;
    }

    [[gnu::noinline]] void NewBatch(GLuint texture, int vertexCount);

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
                                   float u1, float v1, uint32_t argb);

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

    const Texture* TextureOf(TextureId id) const;

    // The GUI draws the same texts every frame: rendered lines are kept, the least recently used go first.
    void DrawCachedText(const TextEntry* entry, int x, int y, uint32_t argb);

    // The white of 2D fills: a text page's corner, the last draw's page when it was one (a label's back
    // joins the text before it).
    GLuint WhiteTexture() const;

    // A line's entry, found by one look-up; the last one is kept aside, since a label or a GUI text is
    // measured and then drawn. A full table starts again, but for the lines that have texels.
    LineEntry& LineOf(FontId font, std::string_view text, bool utf8);

    // A CP949 line through what the caller kept of it: its entry when that is still this renderer's and
    // of this font and text, else the one looked up, kept for the next time.
    LineEntry& KeptLine(FontId font, std::string_view text, TextRef* ref);

    // Entries are erased: what callers kept of them is stale from here on.
    void ForgetMeasures();

    // A line's texels, made once: the text is converted to UTF-8 only when it is not cached yet.
    const TextEntry* CachedText(FontId font, std::string_view text, bool utf8);

    // The same for an entry of a line that is not empty, on a valid renderer.
    const TextEntry* CachedText(LineEntry& entry);

    // Into a text page when one has room, else into a texture of its own.
    TextPlace PlaceText(const Internal::Pixels& pixels);

    // The least tall fitting shelf of the first page with room (a shelf much taller than the line only when
    // it is empty), or a new shelf, or a new page.
    bool FindRoom(TextPlace* p);

    // Only the white corner is set: every other texel drawn is a line's, written when it is placed.
    void NewPage();

    // After the frame that may still draw it; the empty shelves at a page's bottom go.
    void ReleasePlace(const TextPlace& p);

    // The size of a line, measured once: the GUI and the creatures' labels measure the same lines every
    // frame.
    void Measured(LineEntry& entry, int* w, int* h);
    void DropLastText();

    // ---- carrying out the frame

    void Render();

    // The frame's draws ordered into their groups and, with the world matrices and palettes, given to
    // the GPU. Apart, so that its cost can be measured.
    [[gnu::noinline]] void Pack3D();
    void Render3D();

    // The GL state between the draws of Render3D.
    struct RunState {
        int camera = -1, lighting = -1, pass = -1;
        bool depthWrite = true, blending = true;
    };

    // The instances [first, end) of the grouped frame, all of the group's key, in one instanced draw.
    void DrawRun(const Group& g, size_t first, size_t end, bool writes);

    // Into the buffer (bound to target afterwards), which grows at once and shrinks only in Trim: storage
    // made anew every frame is not given back soon enough by the software rasteriser.
    static void Upload(GLenum target, StreamBuffer& buffer, const void* data, size_t size);

    // The buffer bound to target with room for size bytes.
    static void Reserve(GLenum target, StreamBuffer& buffer, size_t size);

    // The instance buffer's first size bytes to be written anew (bound), growing it as Upload does; null
    // when the driver gives no mapping.
    char* MapInstances(size_t size);

    // Room for more floats of palettes: the frame's first palette maps the buffer's storage; a full
    // one gives what it holds back to m_palette, which then grows.
    [[gnu::noinline]] void PaletteRoom(size_t more);
    bool MapPalettes(size_t floats);
    // The palettes to the GPU: the mapping closed, or m_palette uploaded.
    void FinishPalettes();
    // The mapping closed, the palettes left as they are: for a frame that draws none of them.
    void ClosePalettes();
    void UnmapPalettes();
    StreamBuffer& PaletteBuffer() { return m_paletteBuffers[m_paletteSide]; }
    void BeginPass(int pass);
    void ApplyLighting(const Lighting& l);
    void Render2D();

    // ---- capturing a frame for the benchmarks

    struct MeshCopy {
        std::vector<MeshVertex> vertices;
        std::vector<uint32_t> indices;
    };

    const MeshCopy& CapturedMesh(MeshId id, GLuint vao);
    int CapturedTexture(GLuint name);
    int CapturedLighting(int index);

    // The instances [first, end) of the grouped frame as the vertex shader places them.
    void Capture3D(const Group& head, size_t first, size_t end);
    void Capture2D(const Batch2D& b);

    // The frame into the window: drawn into its own framebuffer (scaled to it, rows turned), or, for a
    // window without a context of its own, copied into its surface. Nothing for a window nobody sees.
    void Show();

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
    StreamBuffer m_vertices2D, m_instances;
    // Palettes go to the first of two buffers when the GPU has done with its last frame (its storage
    // then is still in the cache), else to the second: mapping one waits on no frame being drawn.
    StreamBuffer m_paletteBuffers[2];
    GLuint m_paletteTextures[2] = {};
    GLsync m_paletteFences[2] = {};  // after the last frame that drew each
    int m_paletteSide = 0;  // the frame's
    GLuint m_worldTexture = 0;  // reads the instance buffer's world matrices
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
    // The frame's palettes are written straight into the palette buffer's storage, mapped at the
    // frame's first one, so that Present has none to copy; into m_palette (uploaded at Present) when
    // the GL maps nothing, for a capture, and from a frame that outgrew the storage on.
    enum PaletteStore { PALETTES_UNSET, PALETTES_MAPPED, PALETTES_VECTOR };
    PaletteStore m_paletteStore = PALETTES_UNSET;
    float* m_paletteRoom = nullptr;  // the storage being written
    size_t m_paletteSize = 0, m_paletteCapacity = 0;  // floats in it, and its room
    bool m_mapsPalettes = true;  // false once a mapping lost its storage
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

}  // namespace Platform::Gl
