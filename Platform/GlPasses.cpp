// Carrying out a frame at Present: the shaders, the 3D passes over the grouped draws, the 2D batches, and
// the frame into the window.
#include "Platform/GlRenderer.h"

namespace Platform::Gl {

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

// The vertex colour multiplies the texel, so a white texel leaves it as it is. The result keeps
// colour and alpha apart (not premultiplied), which is what the blend factors set in Render
// expect.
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

// Bit 2 of vFlags skips the lighting, bit 1 brightens afterwards: a channel of 0.5 becomes 0.5 *
// 1.3 + 0.15 = 0.8. A light whose position has w = 0 shines along uLightDirection; otherwise it is
// a lamp that fades with distance. With a fade of range 10, slope 1 and no further falloff, a
// point 5 away gets 1 - 1 * 5 / 10 = 0.5 of it, and one beyond 10 gets nothing. The summed light
// is capped at 1, so lighting alone does not lift a texel above its own colour.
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
    // Zeroed first, so that the log line prints an empty text if the call writes nothing. A longer
    // message is cut to fit.
    char log[1024] = {};
    getLog(object, sizeof log - 1, nullptr, log);
    WriteLog("GL %s: %s", what, log);
}

// Gives a shader the caller must delete, or 0 after the reason has been logged and the failed
// object freed.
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

// Both stages are compiled before either is tested, so a run with two broken shaders logs both.
// The result is 0 on any failure, and nothing is left behind then.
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
    // A shader attached to a program is only marked here and lives until that program is deleted.
    // The program therefore stays usable and is the one thing left to free.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

}  // namespace

// MakeObjects takes a 0 from either of these as failure and stops before it looks up uniforms.
GLuint Link2D() { return Link(VERTEX_2D, FRAGMENT_2D); }
GLuint Link3D() { return Link(VERTEX_3D, FRAGMENT_3D); }

// Draws the whole recorded frame into the renderer's own framebuffer: the 3D groups first, then
// the 2D batches over them. Present calls it once the context is current, and Show afterwards
// takes the picture from that framebuffer.
void GlRenderer::Render() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_width, m_height);
    // glClear obeys the scissor box and the write masks, so a state left by earlier drawing would
    // leave part of the old frame standing. These must be set before the clear.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // The colour comes as ARGB: 0xFF336699 gives red 0.2, green 0.4, blue 0.6 and alpha 1.0.
    glClearColor(float((m_clearArgb >> 16) & 0xFF) / 255.0f, float((m_clearArgb >> 8) & 0xFF) / 255.0f,
                 float(m_clearArgb & 0xFF) / 255.0f, float(m_clearArgb >> 24) / 255.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage. A half-clear pixel over an opaque
    // one gives 0.5 + 1 * 0.5 = 1; with the colour factors it would be 0.5 * 0.5 + 0.5 = 0.75, and
    // the picture would grow holes in its alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_stats = FrameStats{};
    // This counter runs on between renders, so it is moved in after the stats are reset and starts
    // again from zero.
    m_stats.linesMade = std::exchange(m_linesMade, 0);
    if (m_capture) {
        *m_capture = FrameCapture{};
        m_capture->width = m_width;
        m_capture->height = m_height;
        m_capture->clearArgb = m_clearArgb;
    }
    // Palettes may have been mapped although no group was made. Render3D unmaps them by way of
    // Pack3D and FinishPalettes; without groups it has to be done here.
    if (!m_groups.empty()) Render3D();
    else ClosePalettes();
    if (!m_batches.empty()) Render2D();
    if (m_capture) {
        // A capture lasts one frame. Letting go of the pointer keeps later frames from writing
        // into the caller's object.
        m_capture = nullptr;
        m_capturedMeshes.clear();
        m_capturedTextures.clear();
    }
}

// Puts the groups in drawing order, gives each a contiguous range of one instance array, and fills
// the GPU buffers. Render3D relies on what is left here: m_groupOrder, each group's first and
// count, m_instanceBase and, when depthRuns is set, m_sortedKeeps.
void GlRenderer::Pack3D() {
    // Opaque and shadow groups by camera, lights, mesh and texture (in that order), blended draws after
    // them in their order; the instances of each group in the order given.
    std::vector<int>& order = m_groupOrder;
    order.clear();
    for (size_t g = 0; g < m_groups.size(); ++g)
        if (m_groups[g].key.pass != PASS_BLEND) order.push_back(int(g));
    // At this point the list holds no blended group, so the sort cannot disturb their order.
    // Blended draws must keep it because their result depends on what already lies beneath.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return m_groups[size_t(a)].key < m_groups[size_t(b)].key; });
    for (size_t g = 0; g < m_groups.size(); ++g)
        if (m_groups[g].key.pass == PASS_BLEND) order.push_back(int(g));
    // A running sum places the groups end to end: counts of 3, 5 and 2 give first = 0, 3 and 8,
    // and a total of 10.
    size_t at = 0;
    for (int g : order) {
        Group& group = m_groups[size_t(g)];
        const GroupFill& fill = m_fills[size_t(g)];
        // Capacity counts the slots of all the group's blocks, and fill.end - fill.at the ones
        // still unused in the last. A capacity of 24 with 5 unused means 19 instances.
        group.count = group.capacity - (fill.end - fill.at);
        group.first = at;
        at += group.count;
    }
    const size_t count = at;
    m_drawCount = count;
    // When this is false Render3D takes each run as writing depth and does not look at
    // m_sortedKeeps, so its old contents do no harm.
    const bool depthRuns = m_anyKeepsDepth;
    if (depthRuns) m_sortedKeeps.resize(count);
    // Each group's blocks in turn: whole runs of instances to copy.
    const auto gather = [&](Instance* out) {
        // May run twice in one frame, when the mapped storage is lost. It only reads the pool and
        // writes the same flags again, so the second pass gives the same result.
        const Instance* pool = m_pool.data();
        for (int g : order) {
            const Group& group = m_groups[size_t(g)];
            size_t to = group.first, left = group.count;
            // The count ends the walk, not the link, so the unused tail of the last block is not
            // copied and its next is not followed. For 19 instances in blocks of 8 and 16 it
            // copies 8, then 11.
            for (uint32_t b = group.firstBlock; left > 0; b = m_blocks[b].next) {
                const Instance* from = pool + m_blocks[b].at;
                const size_t n = std::min<size_t>(left, m_blocks[b].size);
                std::copy_n(from, n, out + to);
                // The flags are read from the pool and not from out, which may be memory mapped
                // for writing only.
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
    // The matrices must come first: m_worldTexture views the buffer from its start, and the shader
    // finds world n at texel 4n. Ten matrices of 64 bytes put the first instance at byte 640, and
    // DrawRun adds this base to its attribute offsets.
    m_instanceBase = worldBytes;
    bool stored = false;
    if (!m_capture)
        if (char* mapped = MapInstances(size)) {
            std::memcpy(mapped, m_worlds.data(), worldBytes);
            gather(reinterpret_cast<Instance*>(mapped + worldBytes));
            // A false result means the contents are undefined, so everything is written again by
            // the path below.
            stored = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
        }
    if (!stored) {
        m_instanceData.resize(count);
        gather(m_instanceData.data());
        // Besides making room this binds the buffer, which the two writes after it need. The
        // instances stay in m_instanceData, where ordinary memory can be read by a capture.
        Reserve(GL_ARRAY_BUFFER, m_instances, size);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(worldBytes), m_worlds.data());
        glBufferSubData(GL_ARRAY_BUFFER, GLsizeiptr(worldBytes), GLsizeiptr(count * sizeof(Instance)),
                        m_instanceData.data());
    }
    // Must come before the first draw: until here the palettes are either still mapped or not yet
    // on the GPU.
    FinishPalettes();
    m_stats.uploadBytes += size + m_paletteSize * sizeof(float);
}

// Walks the groups in the order Pack3D left and cuts them into ranges of instances that can share
// one draw call. The state changes themselves are left to DrawRun.
void GlRenderer::Render3D() {
    const double cpu0 = ThreadCpuMicros();
    Pack3D();
    m_stats.prepareMicros += ThreadCpuMicros() - cpu0;

    const std::vector<int>& order = m_groupOrder;
    const bool depthRuns = m_anyKeepsDepth;
    glUseProgram(m_program3D);
    // The units match the sampler numbers set in MakeObjects: 1 for palettes, 2 for worlds. Unit 0
    // is made active last because DrawRun binds the mesh's texture without choosing a unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, m_paletteTextures[m_paletteSide]);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_BUFFER, m_worldTexture);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Camera and lighting numbers are indices into lists that are emptied each frame, so number 0
    // may now mean another camera. What was remembered from the last frame must not be compared
    // with.
    m_runState = RunState{};
    for (size_t k = 0; k < order.size();) {
        // Blended draws of one key one after another go together.
        const Group& head = m_groups[size_t(order[k])];
        // Joining works because Pack3D laid neighbours in the order end to end: ranges 0 to 3 and
        // 3 to 4 with the same key become one draw of 0 to 4. The inner loop also steps past the
        // head, so k moves on even when nothing joins.
        size_t end = head.first + head.count;
        for (++k; k < order.size() && head.key.pass == PASS_BLEND; ++k) {
            const Group& next = m_groups[size_t(order[k])];
            if (!(next.key == head.key)) break;
            end = next.first + next.count;
        }
        // Within them, a change of writing the depth buffer or not begins a new draw.
        for (size_t first = head.first; first < end;) {
            // Without depth runs the whole range is one draw. Otherwise the range is cut where the
            // flag changes, not sorted by it, so the order holds: flags 0, 0, 1, 0 give the draws
            // 0 to 2, 2 to 3 and 3 to 4.
            size_t last = end;
            const bool writes = !depthRuns || !m_sortedKeeps[first];
            if (depthRuns)
                for (last = first + 1; last < end && !m_sortedKeeps[last] == writes;) ++last;
            DrawRun(head, first, last, writes);
            first = last;
        }
    }
    // Render2D sets none of this itself. A depth or stencil test left on could reject its quads,
    // blending left off would make them solid, and the last camera's viewport would squeeze them
    // into part of the picture.
    glBindVertexArray(0);
    glEnable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glViewport(0, 0, m_width, m_height);
}

// Draws the instances from first up to but not including end, with the mesh and texture of the
// group. m_runState mirrors what GL is set to, so calls are made only for what differs; a state
// changed elsewhere during the 3D pass has to be recorded there too. The pass is handled first
// because BeginPass sets the depth mask.
void GlRenderer::DrawRun(const Group& g, size_t first, size_t end, bool writes) {
    RunState& s = m_runState;
    const GroupKey& key = g.key;
    if (key.pass != s.pass) {
        s.pass = key.pass;
        BeginPass(s.pass);
        // Records the mask BeginPass has just left, so that the test below compares with the
        // truth.
        s.depthWrite = s.pass != PASS_SHADOW;
        ++m_stats.passes;
    }
    // A shadow does not write depth, whatever its instances ask for.
    const bool wantWrite = s.pass != PASS_SHADOW && writes;
    if (wantWrite != s.depthWrite) {
        glDepthMask(wantWrite ? GL_TRUE : GL_FALSE);
        s.depthWrite = wantWrite;
        ++m_stats.stateChanges;
    }
    // The picture's top is row 0 of the framebuffer, so the viewport's top serves as GL's lower
    // edge without being turned over.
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
    // The draw call used has no first instance, so the attributes are pointed at the run's start
    // instead. The pointers are stored in the mesh's vertex array, and must be set again for each
    // run, since the same mesh may be drawn from another place next.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instances.name);
    const size_t base = m_instanceBase + first * sizeof(Instance);
    glVertexAttribIPointer(5, 1, GL_INT, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, world)));
    glVertexAttribPointer(9, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, rgba)));
    // Reads two integers in a row, so flags must directly follow palette in Instance. The shader
    // takes them as iPaletteFlags.x, counted in matrices, and iPaletteFlags.y. The integer form of
    // the call is needed for an ivec2 input.
    glVertexAttribIPointer(10, 2, GL_INT, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, palette)));
    glBindTexture(GL_TEXTURE_2D, key.texture);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(end - first));
}

void GlRenderer::Upload(GLenum target, StreamBuffer& buffer, const void* data, size_t size) {
    Reserve(target, buffer, size);
    glBufferSubData(target, 0, GLsizeiptr(size), data);
}

// Leaves the buffer bound to target, which the callers count on. Growing throws the old contents
// away, and at least doubles the storage so that a slowly rising size does not reallocate each
// frame: from a capacity of 64, a need of 100 gives 128 and a need of 200 gives 200. The peak is
// kept for TrimBuffer.
void GlRenderer::Reserve(GLenum target, StreamBuffer& buffer, size_t size) {
    glBindBuffer(target, buffer.name);
    buffer.peak = std::max(buffer.peak, size);
    if (size > buffer.capacity) {
        buffer.capacity = std::max<size_t>(size, buffer.capacity * 2);
        glBufferData(target, GLsizeiptr(buffer.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
}

// Invalidating tells the driver that the old contents are not wanted, so it need not wait for
// draws still reading them. Null means mapping failed, and Pack3D then uploads from a copy.
char* GlRenderer::MapInstances(size_t size) {
    Reserve(GL_ARRAY_BUFFER, m_instances, size);
    return static_cast<char*>(
        glMapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(size), GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
}

// Lets palettes be written straight into GPU storage. On false they stay in m_palette and
// FinishPalettes uploads them; a capture goes that way too, as it needs to read them.
bool GlRenderer::MapPalettes(size_t floats) {
    if (!m_mapsPalettes || m_capture || !m_valid || !Current()) return false;
    // The whole storage, which the last frames' palettes have fitted (see Trim), kept as it is: a
    // driver that gives an invalidated buffer new storage has the crowd's writes fault on fresh pages
    // (llvmpipe: dearer than the copy saved).
    const GLsync first = m_paletteFences[0];
    // A wait of zero only asks whether the GPU has finished with side 0, and side 1 is taken if it
    // has not. The mapping below is still synchronised, so if side 1 is busy as well the driver
    // waits.
    m_paletteSide = first && glClientWaitSync(first, 0, 0) == GL_TIMEOUT_EXPIRED ? 1 : 0;
    StreamBuffer& buffer = PaletteBuffer();
    Reserve(GL_TEXTURE_BUFFER, buffer, floats * sizeof(float));
    void* mapped = glMapBufferRange(GL_TEXTURE_BUFFER, 0, GLsizeiptr(buffer.capacity), GL_MAP_WRITE_BIT);
    if (!mapped) return false;
    m_paletteStore = PALETTES_MAPPED;
    m_paletteRoom = static_cast<float*>(mapped);
    // Counted in floats: 4096 bytes are 1024 floats, room for 64 matrices.
    m_paletteCapacity = buffer.capacity / sizeof(float);
    // The first matrix must be the identity in this store too; the one ResetFrame wrote is in
    // m_palette, which is no longer read.
    std::copy_n(IDENTITY, 16, m_paletteRoom);
    return true;
}

void GlRenderer::UnmapPalettes() {
    glBindBuffer(GL_TEXTURE_BUFFER, PaletteBuffer().name);
    if (glUnmapBuffer(GL_TEXTURE_BUFFER) == GL_TRUE) return;
    // Lost (the driver's event, not ours): the frame's skins are wrong; later frames upload.
    WriteLog("GL palettes lost while mapped");
    // From now on MapPalettes refuses, so palettes go through m_palette and an upload.
    m_mapsPalettes = false;
}

void GlRenderer::FinishPalettes() {
    const size_t bytes = m_paletteSize * sizeof(float);
    // A frame that stored no palette comes this way as well and uploads the identity alone, 16
    // floats or 64 bytes.
    if (m_paletteStore != PALETTES_MAPPED) {
        Upload(GL_TEXTURE_BUFFER, PaletteBuffer(), m_palette.data(), bytes);
        return;
    }
    // Reserve noted the size asked for when mapping, while the frame may have filled more of the
    // storage. Without this Trim could shrink the buffer below what is in use.
    PaletteBuffer().peak = std::max(PaletteBuffer().peak, bytes);
    ClosePalettes();
    if (m_capture) {
        // Asked for after the frame's first palette: what it reads comes back.
        m_palette.resize(std::max(m_paletteSize, m_palette.size()));
        // Reading back is an error while the buffer is mapped, hence after ClosePalettes, which
        // also leaves it bound.
        glGetBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(bytes), m_palette.data());
    }
}

// Does nothing unless the palettes are mapped, and clears that mark first, so Render,
// FinishPalettes and ResetFrame can each call it in the same frame.
void GlRenderer::ClosePalettes() {
    if (m_paletteStore != PALETTES_MAPPED) return;
    m_paletteStore = PALETTES_UNSET;
    if (Current()) UnmapPalettes();
}

// Sets the state a pass starts from. Everything a shadow pass turns on is turned off first, so the
// passes may follow in any order. The 3D program must be in use, since the uniform goes to the
// current one.
void GlRenderer::BeginPass(int pass) {
    glUniform1i(m_uniforms[U_OPAQUE], pass == PASS_OPAQUE ? 1 : 0);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    if (pass == PASS_SHADOW) {
        // Over the ground just drawn, never twice on one pixel, never over what stands in front.
        glEnable(GL_STENCIL_TEST);
        // Render cleared the stencil to 0. The first shadow fragment on a pixel passes and raises
        // it to 1, and the next finds 1 and fails. Only the third operation increments, so a
        // fragment rejected by depth leaves no mark.
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative values pull the shadow a little towards the viewer, so that it wins the depth
        // test against ground at nearly the same depth.
        glPolygonOffset(-1.0f, -2.0f);
        glDepthMask(GL_FALSE);
    }
}

// Entries past the count keep older values, which the shader does not reach because its loop stops
// at the count. The count must not exceed the four its arrays hold.
void GlRenderer::ApplyLighting(const Lighting& l) {
    glUniform3fv(m_uniforms[U_AMBIENT], 1, l.ambient);
    glUniform1i(m_uniforms[U_LIGHT_COUNT], l.count);
    if (l.count == 0) return;
    glUniform4fv(m_uniforms[U_LIGHT_POSITION], l.count, &l.position[0][0]);
    glUniform3fv(m_uniforms[U_LIGHT_DIRECTION], l.count, &l.direction[0][0]);
    glUniform3fv(m_uniforms[U_LIGHT_COLOUR], l.count, &l.colour[0][0]);
    glUniform3fv(m_uniforms[U_LIGHT_FADE], l.count, &l.fade[0][0]);
    glUniform3fv(m_uniforms[U_LIGHT_AMBIENT], l.count, &l.lampAmbient[0][0]);
}

// Uploads the vertices of all batches at once, then draws each batch's range in the order
// recorded, so later ones lie over earlier ones. Blending and the depth test are taken as Render
// and Render3D left them.
void GlRenderer::Render2D() {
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
        // One change for the texture, and one more when the scissor box is set or has to be turned
        // off.
        m_stats.stateChanges += 1 + (b.clipped || scissor);
        ++m_stats.drawCalls;
        if (b.clipped) {
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            // A negative size is an error in GL and would leave the previous box in force. Clamped
            // to 0, a turned-round or empty clip draws nothing.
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
    // The last batch may have been clipped, and the scissor box would also cut the clear and the
    // blit in Show.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

// Brings the finished frame to the window in one of three ways: only a flush when headless, a blit
// and swap when the context draws on screen, otherwise a read-back copied through SDL's window
// surface.
void GlRenderer::Show() {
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
        // The target's rows run from dh to 0, which turns the picture over: its top is row 0 here,
        // while a window's row 0 is at the bottom. At equal size the pixels are copied exactly;
        // otherwise they are smoothed.
        glBlitFramebuffer(0, 0, m_width, m_height, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        m_context->Swap();
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        return;
    }
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (!target) return;
    // The SDL surface made below does not copy this memory, so the vector must outlive it.
    std::vector<uint32_t> pixels(static_cast<size_t>(m_width) * m_height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    // This format packs each pixel as 0xAARRGGBB, the layout of SDL_PIXELFORMAT_ARGB8888. No
    // turning over is needed, as row 0 is already the top.
    glReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), m_width, m_height, 32, m_width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
    if (!frame) return;
    // Otherwise SDL would blend by the frame's alpha and let the window's old contents show
    // through.
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_BlitScaled(frame, nullptr, target, nullptr);
    SDL_FreeSurface(frame);
    SDL_UpdateWindowSurface(m_window);
}

}  // namespace Platform::Gl
