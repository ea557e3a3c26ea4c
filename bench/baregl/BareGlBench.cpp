// A frame of the town with 0, 50 and 500 walking characters in view, drawn by the client (World::Render
// and the renderer's frame, to the last pixel), beside a bare OpenGL program of this benchmark's own that
// draws the same triangles with the same per-pixel lighting: one frame of the renderer is captured
// (every triangle skinned and placed, its textures and lights) and replayed from one static buffer in
// one plain pass with one shader, opaque, grouped by texture. Both run in the renderer's GL context
// (headless on the offscreen driver: Mesa's software rasteriser) into framebuffers of the same kind.
// Times are the drawing thread's CPU (the rasteriser works in the calling thread), so that a loaded
// machine does not blur them. Two more replays of the same capture tell where the difference goes: the
// plain pass with blending on, and the renderer's own passes (opaque, shadows with their stencil,
// blended, 2D), blending and draw order; what the client spends beyond the latter is its vertex work
// (skinning from the frame's palettes, instancing), the uploads and the CPU of drawing.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Render.h"
#include "bench/TownCrowd.h"

namespace {

// With 15 timed frames the median is the eighth in sorted order, so a few slow frames at either
// end do not move it. The warm-up frames are drawn first and leave no figure.
constexpr int FRAMES = 15, WARM_UP = 4;
constexpr double GOAL_RATIO = 1.2;  // the client's frame against the bare program's

// The captured positions are already in clip space, so this stage transforms nothing and only
// hands the values on. The locations 0 to 5 must match the attribute pointers set in Replay::Make.
constexpr const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec4 aClip;
layout(location = 1) in vec3 aWorld;
layout(location = 2) in vec3 aNormal;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColour;
layout(location = 5) in uint aFlags;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
flat out uint vFlags;
void main() {
    vWorld = aWorld;
    vNormal = aNormal;
    vUv = aUv;
    vColour = aColour;
    vFlags = aFlags;
    gl_Position = aClip;
}
)";

// The renderer's lighting, term for term.
constexpr const char* FRAGMENT = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
flat in uint vFlags;
uniform sampler2D uTexture;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec4 uLightPosition[4];
uniform vec3 uLightDirection[4];
uniform vec3 uLightColour[4];
uniform vec2 uLightFade[4];
uniform float uCut;
out vec4 oColour;
void main() {
    vec4 c = texture(uTexture, vUv) * vColour;
    if (c.a < uCut) discard;
    if ((vFlags & 2u) == 0u) {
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
            }
            light += uLightColour[i] * max(dot(n, l), 0.0) * max(f, 0.0);
        }
        c.rgb *= min(light, vec3(1.0));
    }
    if ((vFlags & 1u) != 0u) c.rgb = min(c.rgb * 1.3 + vec3(0.15), vec3(1.0));
    oColour = c;
}
)";

// Returns the shader even when it does not compile, after printing the log. Linking a program with
// such a shader fails, so Make finds the error there and returns false.
GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        std::fprintf(stderr, "baregl: shader: %s\n", log);
    }
    return shader;
}

// One frame of the renderer drawn again by a program of its own.
class Replay {
public:
    // BARE and BARE_BLENDED draw the merged groups of m_grouped; RENDERER_PASSES draws the runs of
    // m_ordered and changes state between them.
    enum Kind { BARE, BARE_BLENDED, RENDERER_PASSES };

    // Call it once per Replay, with the renderer's context current. On false the object can still
    // be destroyed: the names not yet made are 0, which the delete calls ignore.
    bool Make(const Platform::FrameCapture& frame) {
        m_width = frame.width;
        m_height = frame.height;
        m_clear = frame.clearArgb;
        m_lightings = frame.lightings;
        GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX), fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT);
        m_program = glCreateProgram();
        glAttachShader(m_program, vs);
        glAttachShader(m_program, fs);
        glLinkProgram(m_program);
        // The shaders are attached to the program, so this only marks them: they go when the
        // program is deleted.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
        if (!linked) return false;
        // In the order of the U_ enumerators, since the loop below stores each location at its
        // index.
        const char* names[U_COUNT] = {"uAmbient", "uLightCount", "uLightPosition", "uLightDirection",
                                      "uLightColour", "uLightFade", "uCut"};
        for (int i = 0; i < U_COUNT; ++i) m_uniforms[i] = glGetUniformLocation(m_program, names[i]);
        glUseProgram(m_program);
        // A uniform is set on the program in use, hence the glUseProgram around it. Unit 0 is the
        // one Draw makes active.
        glUniform1i(glGetUniformLocation(m_program, "uTexture"), 0);
        glUseProgram(0);

        // The textures are made in the capture's order, because a run names its texture by its
        // index there.
        for (const Platform::FrameCapture::Texture& t : frame.textures) {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            // Only level 0 is uploaded. The default minifying filter wants mipmaps, and without
            // them the texture would be incomplete and not sample its picture.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         t.argb.data());
            m_textures.push_back(name);
        }

        // The renderer's order first, then the same vertices grouped by lights and texture, 2D last in order.
        std::vector<Platform::FrameCapture::Vertex> vertices = frame.vertices;
        // These runs index the first part of the buffer, where the captured vertices stay where
        // they were.
        for (const auto& run : frame.runs)
            m_ordered.push_back(Group{run.first, run.count, run.texture, run.lighting, run.pass, run.blends});
        std::vector<Platform::FrameCapture::Run> runs = frame.runs;
        // The sort must be stable: two 2D runs compare as equal and so keep their order, in which
        // later ones cover earlier ones. The other runs go by lighting first, then by texture.
        std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
            const bool flatA = a.pass == Platform::FrameCapture::FLAT, flatB = b.pass == Platform::FrameCapture::FLAT;
            if (flatA != flatB) return flatB;
            if (flatA) return false;
            return a.lighting != b.lighting ? a.lighting < b.lighting : a.texture < b.texture;
        });
        // Each run is copied to the end of the buffer in sorted order, so neighbours of one
        // lighting and texture lie together and become one draw. With 900 captured vertices in
        // three runs of 300, textures 1, 2, 1 and one lighting, the copies start at 900, 1200 and
        // 1500, and the groups are 900 to 1499 with texture 1 and 1500 to 1799 with texture 2.
        for (const auto& run : runs) {
            const int first = static_cast<int>(vertices.size());
            vertices.insert(vertices.end(), frame.vertices.begin() + run.first, frame.vertices.begin() + run.first + run.count);
            Group* last = m_grouped.empty() ? nullptr : &m_grouped.back();
            // Opaque, shadow and blended runs count as one pass here, so that they can merge; 2D
            // runs keep theirs and do not merge with the rest.
            const int pass = run.pass == Platform::FrameCapture::FLAT ? run.pass : Platform::FrameCapture::OPAQUE;
            if (last && last->texture == run.texture && last->lighting == run.lighting && last->pass == pass)
                last->count += run.count;
            else
                m_grouped.push_back(Group{first, run.count, run.texture, run.lighting, pass, true});
        }
        // Counted from the capture, not from the buffer, which holds its vertices twice.
        m_triangles = static_cast<int>(frame.vertices.size() / 3);

        using V = Platform::FrameCapture::Vertex;
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
        // Uploaded once, so a replayed frame spends nothing on moving vertices.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(V)), vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(V);
        // With a buffer bound to GL_ARRAY_BUFFER the pointer argument is read as a byte offset
        // into it.
        auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
        for (GLuint a = 0; a < 6; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(V, clip)));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(V, world)));
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(V, normal)));
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(V, uv)));
        // Normalised: a byte of 255 reaches the shader as 1.0.
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(V, rgba)));
        glVertexAttribIPointer(5, 1, GL_UNSIGNED_INT, stride, at(offsetof(V, flags)));
        glBindVertexArray(0);

        // A target of the renderer's kind: colour texture, depth and stencil.
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glGenTextures(1, &m_colour);
        glBindTexture(GL_TEXTURE_2D, m_colour);
        // No data is passed: this only reserves the storage that the frame is drawn into.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colour, 0);
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_width, m_height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        // Checked while the framebuffer is still bound, as the call looks at the bound one.
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // An error still pending from GL calls before Make would also give false here.
        return complete && glGetError() == GL_NO_ERROR;
    }

    ~Replay() {
        // Without a program Make has created nothing, so a Replay that was never made issues no GL
        // call. Otherwise the context must still be current.
        if (!m_program) return;
        glDeleteTextures(GLsizei(m_textures.size()), m_textures.data());
        glDeleteTextures(1, &m_colour);
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteBuffers(1, &m_buffer);
        glDeleteVertexArrays(1, &m_vao);
        glDeleteProgram(m_program);
    }

    // One frame, to its last pixel; leaves the state as the renderer expects to find it.
    void Draw(Kind kind) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glViewport(0, 0, m_width, m_height);
        // glClear obeys the scissor box and the write masks, so all three are set before it. A
        // depth mask left off, as a shadow pass sets it, would keep the old depths.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        // The colour is 0xAARRGGBB: 0xFF336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1.
        glClearColor(float((m_clear >> 16) & 0xFF) / 255.0f, float((m_clear >> 8) & 0xFF) / 255.0f,
                     float(m_clear & 0xFF) / 255.0f, float(m_clear >> 24) / 255.0f);
        glClearDepth(1.0);
        glClearStencil(0);
        // Only the shadow pass tests the stencil, so the two bare kinds are spared clearing it.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (kind == RENDERER_PASSES ? GL_STENCIL_BUFFER_BIT : 0));
        if (kind == BARE) glDisable(GL_BLEND);
        else glEnable(GL_BLEND);
        // Alpha has factors of its own, so that the target's alpha grows with what covers it
        // instead of being scaled by the source alpha twice.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        // Equal depth passes, so a later triangle at the same depth is drawn over the earlier one.
        glDepthFunc(GL_LEQUAL);
        glUseProgram(m_program);
        glBindVertexArray(m_vao);
        glActiveTexture(GL_TEXTURE0);
        // The bare kinds keep this cut for the whole frame; for RENDERER_PASSES, BeginPass sets it
        // anew for each pass.
        glUniform1f(m_uniforms[U_CUT], 0.5f);
        // Uniforms keep their values from one Draw to the next. Starting at -2, which is neither
        // an index nor the -1 for unlit, makes the first group set its lighting even when it is
        // unlit.
        int lighting = -2, pass = -1;
        // Must agree with the blend state set above, since the loop switches it only where a group
        // differs from this value.
        bool blending = kind != BARE;
        for (const Group& g : kind == RENDERER_PASSES ? m_ordered : m_grouped) {
            if (kind == RENDERER_PASSES && g.pass != pass) BeginPass(pass = g.pass);
            if (kind == RENDERER_PASSES && g.blends != blending) {
                if ((blending = g.blends)) glEnable(GL_BLEND);
                else glDisable(GL_BLEND);
            }
            // The index is stored as it is used, so groups in a row with the same lighting upload
            // it once.
            if (g.lighting != lighting && g.lighting >= 0) Light(m_lightings[size_t(lighting = g.lighting)]);
            // With no lights the shader's loop does not run, but uAmbient keeps its last value;
            // vertices with flag 2 skip the lighting altogether.
            if (g.lighting < 0 && lighting != -1) {
                glUniform1i(m_uniforms[U_LIGHT_COUNT], 0);
                lighting = -1;
            }
            glBindTexture(GL_TEXTURE_2D, m_textures[size_t(g.texture)]);
            glDrawArrays(GL_TRIANGLES, g.first, g.count);
        }
        // GL may put the drawing off. Waiting here brings the rasterising within the caller's two
        // clock readings.
        glFinish();
        glBindVertexArray(0);
        glUseProgram(0);
        // These also serve the next Draw, which does not itself turn off the stencil test or the
        // polygon offset before a bare kind.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glEnable(GL_BLEND);
    }

    // The last frame drawn, as 0xAARRGGBB rows from the top.
    std::vector<uint32_t> Pixels() const {
        // This format and type pack each pixel into one word as 0xAARRGGBB, the layout SaveBmp
        // takes.
        std::vector<uint32_t> pixels(size_t(m_width) * size_t(m_height));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return pixels;
    }

    int Triangles() const { return m_triangles; }
    // The number of draw calls of the two bare kinds; RENDERER_PASSES makes one for each captured
    // run.
    size_t Groups() const { return m_grouped.size(); }

private:
    // The first vertex and the count are in vertices of the shared buffer; texture and lighting
    // are indices into m_textures and m_lightings, and a negative lighting means unlit.
    struct Group {
        int first, count, texture, lighting, pass;
        bool blends;
    };
    // Keep in step with the names in Make; U_COUNT gives the size of both arrays.
    enum { U_AMBIENT, U_LIGHT_COUNT, U_LIGHT_POSITION, U_LIGHT_DIRECTION, U_LIGHT_COLOUR, U_LIGHT_FADE, U_CUT, U_COUNT };

    // The renderer's state for each of its passes.
    void BeginPass(int pass) {
        // Undoes what a shadow pass sets, so that the pass after it does not inherit it. The depth
        // test is not among these: once a 2D pass turns it off, it stays off until the next Draw.
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        // Opaque triangles drop what is less than half covered. Elsewhere 0.004 drops next to
        // nothing: an alpha of 1/255 (0.0039) goes, 2/255 (0.0078) stays.
        glUniform1f(m_uniforms[U_CUT], pass == Platform::FrameCapture::OPAQUE ? 0.5f : 0.004f);
        if (pass == Platform::FrameCapture::SHADOW) {
            glEnable(GL_STENCIL_TEST);
            // A pixel takes a shadow only while its stencil is 0, and the first one drawn raises
            // it to 1. Overlapping shadows therefore darken it once. This needs the stencil
            // cleared at the start of Draw.
            glStencilFunc(GL_EQUAL, 0, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pulls the shadow slightly towards the viewer, so that it passes the depth test
            // against the ground it lies on.
            glPolygonOffset(-1.0f, -2.0f);
            // Shadows are tested against the depths but leave none of their own, so they hide
            // nothing drawn later.
            glDepthMask(GL_FALSE);
        }
        if (pass == Platform::FrameCapture::FLAT) glDisable(GL_DEPTH_TEST);
    }

    // The count must not exceed 4, the size of the shader's arrays, because its loop runs up to
    // uLightCount.
    void Light(const Platform::FrameCapture::Lighting& l) {
        glUniform3fv(m_uniforms[U_AMBIENT], 1, l.ambient);
        glUniform1i(m_uniforms[U_LIGHT_COUNT], l.count);
        if (l.count == 0) return;
        glUniform4fv(m_uniforms[U_LIGHT_POSITION], l.count, &l.position[0][0]);
        glUniform3fv(m_uniforms[U_LIGHT_DIRECTION], l.count, &l.direction[0][0]);
        glUniform3fv(m_uniforms[U_LIGHT_COLOUR], l.count, &l.colour[0][0]);
        // The range, then the loss over it: with range 10 and loss 0.5, a light at distance 4
        // counts 1 - 0.5 * 4 / 10 = 0.8, and beyond 10 nothing. A range of 0 means no fading.
        glUniform2fv(m_uniforms[U_LIGHT_FADE], l.count, &l.fade[0][0]);
    }

    int m_width = 0, m_height = 0, m_triangles = 0;
    uint32_t m_clear = 0;
    std::vector<Platform::FrameCapture::Lighting> m_lightings;
    GLuint m_program = 0, m_vao = 0, m_buffer = 0, m_framebuffer = 0, m_colour = 0, m_depth = 0;
    GLint m_uniforms[U_COUNT] = {};
    std::vector<GLuint> m_textures;
    // Both lists point into the one buffer: m_ordered into the captured vertices, m_grouped into
    // the sorted copy behind them.
    std::vector<Group> m_ordered, m_grouped;
};

// A picture of 0xAARRGGBB rows from the top as a 24-bit BMP file.
void SaveBmp(const std::string& path, const std::vector<uint32_t>& argb, int w, int h) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes, rounded up to 16.
    // The 54 bytes in front are the file header (14) and the info header (40).
    const uint32_t row = (uint32_t(w) * 3 + 3u) & ~3u, size = 54 + row * uint32_t(h);
    std::vector<uint8_t> file(size, 0);
    // Writes the low bytes of v, lowest first, as BMP wants its numbers whatever the machine's
    // byte order.
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(w), 4);
    // A positive height means that the file's rows run from the bottom up, which is why the loop
    // below writes row y at h - 1 - y.
    put(22, uint32_t(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // The three low bytes of 0xAARRGGBB, lowest first, are blue, green and red, the file's order;
    // alpha is dropped.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put(54 + size_t(h - 1 - y) * row + size_t(x) * 3, argb[size_t(y) * size_t(w) + size_t(x)], 3);
    // When the file cannot be opened, for instance because the folder does not exist, no picture
    // is written and the benchmark goes on.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
}

// Times are medians in microseconds, and clientEnd is a part of the client's frame, not an
// addition to it.
struct Figures {
    int characters = 0, triangles = 0;
    size_t groups = 0;
    double client = 0, clientEnd = 0, bare = 0, blended = 0, passes = 0;
    Platform::FrameStats stats;
};

}  // namespace

int main() {
    // Declared first so that it is destroyed last: each Replay needs the GL context to delete its
    // objects.
    town::TownCrowd town;
    if (!town.Open("vd-baregl-bench")) return 1;
    Platform::Renderer* renderer = Platform::Renderer::ForWindow(town.window);
    if (!renderer) return 1;
    auto clientFrame = [&](double* end) {
        // Steering and the World's update come before the first clock reading: only drawing is
        // compared.
        town.Steer();
        town.world->Update(town::FRAME_MS);
        const double t0 = town::CpuMicros();
        if (!town.scene->BeginScene()) return -1.0;
        town.world->Render();
        const double t1 = town::CpuMicros();
        town.scene->EndScene();
        // Waits as Replay::Draw does, so that both sides are timed to the last pixel.
        glFinish();
        const double t2 = town::CpuMicros();
        if (end) *end = t2 - t1;
        return t2 - t0;
    };
    std::vector<Figures> all;
    // The empty town comes first and shows the cost of the scene without walkers.
    for (int count : {0, 50, 500}) {
        town.Enter(count);
        for (int f = 0; f < WARM_UP; ++f) clientFrame(nullptr);
        Platform::FrameCapture frame;
        // Must be asked for before the frame is drawn: the next clientFrame fills it.
        renderer->CaptureNextFrame(&frame);
        if (clientFrame(nullptr) < 0) return 1;
        Figures figures;
        figures.characters = count;
        // Read before further frames are drawn, so that the counts belong to the captured frame,
        // as the triangles do.
        figures.stats = renderer->LastFrameStats();
        Replay replay;
        if (!replay.Make(frame)) {
            std::fprintf(stderr, "baregl: the replay cannot be made\n");
            return 1;
        }
        figures.triangles = replay.Triangles();
        figures.groups = replay.Groups();
        replay.Draw(Replay::BARE);  // its first frame makes the driver's shader variants
        replay.Draw(Replay::BARE_BLENDED);
        replay.Draw(Replay::RENDERER_PASSES);
        std::vector<double> client, clientEnd, bare, blended, passes;
        // The replays repeat the captured frame while the client's crowd walks on, by 15 * 33 =
        // 495 ms over the loop.
        for (int f = 0; f < FRAMES; ++f) {  // side by side, frame after frame, so that load falls on both
            double end = 0;
            client.push_back(clientFrame(&end));
            clientEnd.push_back(end);
            double t = town::CpuMicros();
            replay.Draw(Replay::BARE);
            bare.push_back(town::CpuMicros() - t);
            t = town::CpuMicros();
            replay.Draw(Replay::BARE_BLENDED);
            blended.push_back(town::CpuMicros() - t);
            t = town::CpuMicros();
            replay.Draw(Replay::RENDERER_PASSES);
            passes.push_back(town::CpuMicros() - t);
        }
        // Done after the timing, so that saving pictures does not weigh on the figures.
        if (const char* shots = std::getenv("VD_BAREGL_SHOTS")) {  // a folder for the pictures of both, to compare
            const std::string stem = std::string(shots) + "/" + std::to_string(count);
            renderer->SaveBmp(stem + "-client.bmp");
            // The last kind drawn was RENDERER_PASSES, and Pixels reads whatever was drawn last.
            replay.Draw(Replay::BARE);
            SaveBmp(stem + "-bare.bmp", replay.Pixels(), town::WIDTH, town::HEIGHT);
        }
        figures.client = town::Median(client);
        figures.clientEnd = town::Median(clientEnd);
        figures.bare = town::Median(bare);
        figures.blended = town::Median(blended);
        figures.passes = town::Median(passes);
        all.push_back(figures);
        // Enter numbers its characters from 1 each time, so the old ones must go before the next
        // count.
        town.Leave();
    }
    // LP_NUM_THREADS is shown because the clock counts the calling thread alone: work done in
    // rasteriser threads would be absent from the times.
    std::printf("baregl_bench: land0001 at noon, %dx%d offscreen, software rasteriser (LP_NUM_THREADS=%s), load average %.1f\n",
                town::WIDTH, town::HEIGHT, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "-",
                town::LoadAverage());
    bool met = true;
    for (const Figures& f : all) {
        const double ratio = f.client / f.bare;
        // One count over the goal spoils the verdict: 23 ms against 20 ms is 1.15 and passes, 25
        // ms against 20 ms is 1.25 and does not.
        met &= ratio <= GOAL_RATIO;
        std::printf("  %3d characters: %d triangles; client frame %.2f ms (of it the frame's end %.2f ms), bare program %.2f ms"
                    " in %zu draws: ratio %.2f, goal <= %.1f: %s\n",
                    f.characters, f.triangles, f.client / 1000, f.clientEnd / 1000, f.bare / 1000, f.groups, ratio,
                    GOAL_RATIO, ratio <= GOAL_RATIO ? "met" : "NOT met");
        // The first and third differences add up to the client's whole excess: with bare 20,
        // passes 22 and client 25 ms they are +2 and +3. The figure in brackets is a comparison
        // apart.
        std::printf("      where the rest goes: the renderer's passes, blending and order %+.2f ms (blending everything"
                    " would be %+.2f ms); its skinning and instancing, uploads (%zu KB) and CPU %+.2f ms;"
                    " %d draws, %d passes, %d state changes\n",
                    (f.passes - f.bare) / 1000, (f.blended - f.bare) / 1000, f.stats.uploadBytes / 1024,
                    (f.client - f.passes) / 1000, f.stats.drawCalls, f.stats.passes, f.stats.stateChanges);
    }
    std::printf("  verdict: %s\n", met ? "the client's frame is within 1.2 times the bare program's at every count"
                                          : "NOT within 1.2 times the bare program's at every count");
    // The exit status tells only that the benchmark ran; a missed goal shows in the printed
    // verdict alone.
    return 0;
}
