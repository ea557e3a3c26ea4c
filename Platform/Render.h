// Drawing into a window: the one renderer every component draws through (the Scene begins and presents
// frames; models, the GUI and sprites draw in between). OpenGL 3.3 core underneath. Colours are 0xAARRGGBB.
//
// A frame's drawing is collected between BeginFrame and Present and carried out at Present: first the
// 3D draws with a depth buffer (opaque ones, then shadows, then blended ones in the order given), then
// everything 2D in the order given, over the 3D scene. Matrices are 16 floats, row by row, for row
// vectors (p x M: the translation sits in the last row), as Common's Matrix4 stores them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "Platform/WinTypes.h"

namespace Platform {

using TextureId = int;  // 0: none
using FontId = int;     // 0: none

struct Vertex2D { float x, y; uint32_t argb; float u, v; };

using MeshId = int;  // 0: none

// What a caller keeps of a line it draws every frame (a creature's name): measuring or drawing the same
// line through it finds the renderer's cached line without looking the text up. Empty at first; the
// renderer fills it, and checks it at each use, so any text, font or renderer may come with it.
struct TextRef {
    const void* line = nullptr;
    uint64_t epoch = 0;  // of the renderer's lines it was filled under
};

// A vertex of a mesh, skinned to up to four bones of the draw's palette: the weights are 255ths and sum
// to 255 (an unskinned vertex gives bone 0 all of it).
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t bones[4];
    uint8_t weights[4];
};

// A light of the 3D drawing. Directional lights shine along direction; point lights shine from
// position, losing the share attenuation of their light linearly up to range and nothing beyond it
// (range 0: no limit), what is left divided by 1 + falloff x distance. A directional light's ambient
// RGB adds to the scene's everywhere; a point light's lights every face within its range whichever way
// it faces, fading as its light does.
struct Light3D {
    bool directional = true;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, -1};
    uint32_t diffuse = 0xFFFFFF;
    uint32_t ambient = 0;
    float range = 0;
    float attenuation = 0;
    float falloff = 0;
};

enum DrawFlags : uint32_t {
    DRAW_HIGHLIGHT = 1,       // brighter: a creature under the cursor
    DRAW_UNLIT = 2,           // colour and texture as they are, without the lights
    DRAW_BLEND = 4,           // alpha-blended, after the opaque draws (also when the colour's alpha is not 255)
    DRAW_NO_DEPTH_WRITE = 8,  // tested against the depth buffer but leaves it as it is (billboards)
    DRAW_SHADOW = 16,         // a shadow: blended over what was drawn opaque, each pixel darkened once a frame
};

// One presented frame in a flat form that a plain program can draw again, for the render benchmarks:
// every triangle in the order drawn, 3D ones skinned and placed (their clip-space position over the
// whole target, world position and normal), 2D ones in clip space at the nearest depth; and what the
// renderer's own frame did for them.
struct FrameCapture {
    static constexpr uint32_t FLAG_2D = 1u << 30;  // beside the DrawFlags of a 3D vertex
    struct Vertex {
        float clip[4];
        float world[3];
        float normal[3];
        float uv[2];
        uint8_t rgba[4];
        uint32_t flags;
    };
    struct Lighting {
        float ambient[3];
        int count;
        float position[4][4];  // w 0: directional
        float direction[4][3];  // towards the light
        float colour[4][3];
        float fade[4][2];       // range, attenuation
        float lampAmbient[4][3];  // a point light's own ambient, which fades as its light does
        float falloff[4];
    };
    struct Texture {
        int width = 0, height = 0;
        std::vector<uint32_t> argb;
    };
    enum Pass { OPAQUE, SHADOW, BLEND, FLAT };
    // Vertices [first, first + count) of one pass, texture and lighting (-1 for 2D), blended or not.
    struct Run {
        int first, count, texture, lighting, pass;
        bool blends;
    };
    int width = 0, height = 0;
    uint32_t clearArgb = 0;
    std::vector<Vertex> vertices;
    std::vector<Run> runs;
    std::vector<Texture> textures;
    std::vector<Lighting> lightings;
};

// What the renderer did for the last presented frame.
struct FrameStats {
    int drawCalls = 0, passes = 0, stateChanges = 0;  // state changes: bindings and uniforms between draws
    size_t uploadBytes = 0;                            // of the frame's instances, palettes and 2D vertices
    double prepareMicros = 0;                          // thread CPU of ordering and packing the draws for GL
    int linesMade = 0;                                 // lines of text rasterised because no cached one was there
};

class Renderer {
public:
    // The window's renderer, made on first use; null when the window has none.
    static Renderer* ForWindow(HWND hwnd);
    // The renderer whose frame is being collected (the last BeginFrame not yet presented); null between
    // frames. Cheap: for the draws of a frame.
    static Renderer* Drawing();
    // Changes whenever Drawing() or that renderer's FrameSerial() may have changed: what was found of the
    // frame being collected stays good while it stays the same. Cheaper than asking both.
    static uint64_t DrawingStamp();

    virtual ~Renderer() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Every frame begins with a clear: what was drawn before it is not kept.
    virtual bool BeginFrame(uint32_t clearArgb) = 0;
    virtual void Present() = 0;
    virtual uint64_t FramesPresented() const = 0;

    virtual void FillRect(int x, int y, int w, int h, uint32_t argb) = 0;
    virtual void DrawRect(int x, int y, int w, int h, uint32_t argb) = 0;
    virtual void DrawLine(int x0, int y0, int x1, int y1, uint32_t argb) = 0;
    // Triangles with per-vertex colours (and texture coordinates when a texture is given).
    virtual void DrawTriangles(const std::vector<Vertex2D>& vertices, TextureId texture = 0) = 0;
    virtual void SetClip(const RECT* rect) = 0;  // null: the whole target

    // A BMP file (through the resolver); 0 when it cannot be read.
    virtual TextureId LoadBmp(const std::string& path, bool colourKeyBlack = false) = 0;
    virtual TextureId CreateTexture(int w, int h, const uint32_t* argbPixels) = 0;
    virtual void FreeTexture(TextureId texture) = 0;
    virtual bool TextureSize(TextureId texture, int* w, int* h) = 0;
    // Draws src (null: all of it, clipped to the texture) into dst (null: the whole target), tinted by argb.
    virtual void DrawTexture(TextureId texture, const RECT* src, const RECT* dst, uint32_t argb = 0xFFFFFFFF) = 0;

    // A Korean-capable sans font found through fontconfig at a pixel size (NanumGothic when installed);
    // italic is the upright face slanted.
    virtual FontId OpenFont(int pixelSize, bool bold = false, bool italic = false) = 0;
    // CP949 text, one line, top-left at (x, y). Rendered lines are cached, so drawing the same text
    // every frame costs one copy; measuring a line and then drawing it costs one look-up.
    virtual void DrawText(FontId font, int x, int y, std::string_view textCp949, uint32_t argb) = 0;
    virtual void MeasureText(FontId font, std::string_view textCp949, int* w, int* h) = 0;
    // The same through what the caller keeps of the line (see TextRef).
    virtual void DrawText(FontId font, int x, int y, std::string_view textCp949, uint32_t argb, TextRef* ref) = 0;
    virtual void MeasureText(FontId font, std::string_view textCp949, int* w, int* h, TextRef* ref) = 0;
    // A label: FillRect(backX, backY, backW, backH, backArgb) and then DrawText(..., ref), as those two draws.
    virtual void DrawTextOnFill(FontId font, int x, int y, std::string_view textCp949, uint32_t argb, TextRef* ref,
                                int backX, int backY, int backW, int backH, uint32_t backArgb) = 0;
    // The same for UTF-8 text (pages from outside), which may hold characters CP949 has not.
    virtual void DrawTextUtf8(FontId font, int x, int y, std::string_view textUtf8, uint32_t argb) = 0;
    virtual void MeasureTextUtf8(FontId font, std::string_view textUtf8, int* w, int* h) = 0;

    // The last presented frame as 0xAARRGGBB pixels, row by row, for tests and screenshots.
    virtual bool ReadPixels(std::vector<uint32_t>* pixels, int* w, int* h) = 0;
    // The last presented frame as a BMP file of 24 or 32 bits per pixel (through the resolver).
    virtual bool SaveBmp(const std::string& path, int bitsPerPixel = 24) = 0;

    // A BMP or TGA picture (SDL_image, through the resolver); 0 when it is missing or damaged.
    virtual TextureId LoadPicture(const std::string& path, bool colourKeyBlack = false) = 0;

    // ---- 3D
    static constexpr int MAX_LIGHTS = 4;
    static constexpr int MAX_BONES = 128;  // per palette

    // A mesh of triangles (three indexes each); 0 when it cannot be made.
    virtual MeshId CreateMesh(const MeshVertex* vertices, int vertexCount, const uint32_t* indices, int indexCount) = 0;
    virtual void FreeMesh(MeshId mesh) = 0;
    // The camera of the draws that follow (kept across frames): a point maps to p x view x projection,
    // visible depth 0 to 1; the viewport in client-area pixels.
    virtual void SetCamera3D(const float* view, const float* projection, const RECT& viewport) = 0;
    // The lights of the draws that follow (kept across frames): an ambient RGB, and up to MAX_LIGHTS
    // lights (null switches one off). Until the first of these calls the renderer has a light of its
    // own (a grey ambient and a soft light from above); the first call replaces all of it.
    virtual void SetAmbient3D(uint32_t rgb) = 0;
    virtual void SetLight3D(int index, const Light3D* light) = 0;
    // Bone matrices (count x 16 floats, each in the model's space) for this frame's draws; the result
    // names them until Present. Palette 0 is the identity of one bone. -1 when count is out of range.
    virtual int AddPalette(const float* matrices, int count) = 0;
    // The same with the matrices written in place: *matrices gets room for count x 16 floats, which
    // the caller fills before it calls the renderer again. The room is fetched into the cache as it is
    // handed out: work done between this call and the writing hides the fetching.
    virtual int NewPalette(int count, float** matrices) = 0;
    // Draws the mesh at the world matrix with a palette of this frame, modulated by argb (and by the
    // texture when one is given).
    virtual void DrawMesh(MeshId mesh, const float* world, int palette, uint32_t argb, TextureId texture,
                          uint32_t flags) = 0;
    // One mesh of DrawMeshes: its texture (0: none) and colour.
    struct MeshPart {
        MeshId mesh;
        TextureId texture;
        uint32_t argb;
    };
    // The meshes in turn as DrawMesh draws each, all at one world matrix with one palette and flags (the
    // meshes of a body): the matrix is kept once for them all.
    virtual void DrawMeshes(const float* world, int palette, uint32_t flags, const MeshPart* parts, int count) = 0;
    // The mesh draws collected so far in this frame.
    virtual int MeshDrawsThisFrame() const = 0;
    // Unique in the process: meshes and textures belong to one renderer, and a window made again gets a
    // new one.
    virtual uint64_t Serial() const = 0;
    // Changes whenever the frame being collected starts afresh (BeginFrame, Present): palettes of an
    // earlier value are gone.
    virtual uint64_t FrameSerial() const = 0;
    // The next presented frame is also written into *out, which must live until then (null: none). Slow:
    // for measurements only.
    virtual void CaptureNextFrame(FrameCapture* out) = 0;
    virtual FrameStats LastFrameStats() const = 0;
};

// A picture file's bytes in any form SDL_image reads (PNG, BMP, TGA with the hint "tga"...) as ARGB rows
// from the top; false when they are not a picture. Any thread.
bool DecodePicture(const void* bytes, size_t size, std::vector<uint32_t>* argb, int* width, int* height,
                   const char* typeHint = nullptr);
// Gives back what the picture library keeps for the calling thread (its error text, for one); a thread of
// ours that decoded pictures calls it as its last step, since nothing ends that state with the thread.
void EndPictureThread();

// OpenGL errors and debug messages of kind "error" since the start, over every renderer (counted when
// debug output is on: VD_GL_DEBUG=1, or headless unless VD_GL_DEBUG=0).
uint64_t GraphicsErrorCount();

}  // namespace Platform
