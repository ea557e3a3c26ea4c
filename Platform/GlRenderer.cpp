// The renderer's context and its state: the GL objects it makes and frees, the textures and meshes,
// the 3D state kept across frames, and the frame's begin, end and trim.
#include "Platform/GlRenderer.h"

namespace Platform::Gl {

// The renderer whose context is known to be current, which lets Current skip the switch. Whatever
// makes another context current must change or clear this.
GlRenderer* g_current = nullptr;
// Set between BeginFrame and Present, null otherwise.
GlRenderer* g_drawing = nullptr;
// Raised wherever g_drawing is assigned, so a caller that keeps the pointer can tell by comparing
// stamps that it is stale.
uint64_t g_drawingStamp = 1;

// The context must already be current when it is handed in, as GL calls begin at once. A failure
// does not throw but leaves m_valid false, and MakeGlRenderer tests for that.
GlRenderer::GlRenderer(std::unique_ptr<Internal::GlContext> context, SDL_Window* window, int width, int height)
    : m_context(std::move(context)), m_window(window), m_width(width), m_height(height) {
    g_current = this;
    Internal::PrepareCurrentContext();
    m_valid = MakeObjects();
    ResetFrame();
}

// GL names mean something only within their own context. If it cannot be made current nothing is
// deleted by name, since the same numbers could belong to another renderer's objects.
GlRenderer::~GlRenderer() {
    if (Current()) {
        // A line with a page below 0 has a texture of its own. The others lie on shared pages,
        // whose textures go once each in the next loop.
        for (auto& entry : m_text)
            if (entry.place.page < 0) glDeleteTextures(1, &entry.place.texture);
        for (TextPage& page : m_pages) glDeleteTextures(1, &page.name);
        m_textures.ForEach([](Texture& texture) { glDeleteTextures(1, &texture.name); });
        m_meshes.ForEach([](Mesh& mesh) { DeleteMesh(mesh); });
        // Textures and meshes freed since the last Present have left the tables above, but their
        // GL objects still exist.
        FreePending();
        glDeleteTextures(1, &m_white);
        glDeleteTextures(1, &m_colour);
        glDeleteTextures(2, m_paletteTextures);
        for (GLsync fence : m_paletteFences)
            if (fence) glDeleteSync(fence);
        glDeleteTextures(1, &m_worldTexture);
        glDeleteRenderbuffers(1, &m_depth);
        glDeleteFramebuffers(1, &m_framebuffer);
        GLuint buffers[] = {m_vertices2D.name, m_instances.name, m_paletteBuffers[0].name, m_paletteBuffers[1].name};
        glDeleteBuffers(4, buffers);
        glDeleteVertexArrays(1, &m_vao2D);
        glDeleteProgram(m_program2D);
        glDeleteProgram(m_program3D);
    }
    if (g_current == this) g_current = nullptr;
    if (g_drawing == this) g_drawing = nullptr;
    ++g_drawingStamp;
    // Last, because the deletions above need the context.
    m_context.reset();
}

// Draws nothing yet: it empties the recorded frame and keeps the clear colour, which Render uses
// at Present. An invalid renderer does not become the drawing one.
bool GlRenderer::BeginFrame(uint32_t clearArgb) {
    ResetFrame();
    m_clearArgb = clearArgb;
    if (m_valid) g_drawing = this;
    ++g_drawingStamp;
    return m_valid;
}

// Ends recording and carries the frame out. Freeing and trimming follow the rendering, because the
// draws still use those objects and buffers, and the reset comes last because Trim reads the sizes
// it clears.
void GlRenderer::Present() {
    if (g_drawing == this) g_drawing = nullptr;
    ++g_drawingStamp;
    if (!m_valid || !Current()) return;
    Render();
    // Placed behind the draws that read this side's palettes, so MapPalettes can ask whether the
    // GPU is done with them. The side's previous fence is replaced.
    GLsync& fence = m_paletteFences[m_paletteSide];
    if (fence) glDeleteSync(fence);
    fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    Show();
    ++m_frames;
    FreePending();
    Trim();
    CheckErrors("Present");
    ResetFrame();
}

TextureId GlRenderer::LoadBmp(const std::string& path, bool colourKeyBlack) {
    Internal::Pixels pixels;
    if (!Internal::LoadPicture(path, true, colourKeyBlack, &pixels)) return 0;
    return CreateTexture(pixels.width, pixels.height, pixels.argb.data());
}

TextureId GlRenderer::LoadPicture(const std::string& path, bool colourKeyBlack) {
    Internal::Pixels pixels;
    if (!Internal::LoadPicture(path, false, colourKeyBlack, &pixels)) return 0;
    return CreateTexture(pixels.width, pixels.height, pixels.argb.data());
}

// Without pixels the texture starts fully clear. A size outside 1 to m_maxTexture, or a context
// that is not to be had, gives 0.
TextureId GlRenderer::CreateTexture(int w, int h, const uint32_t* argbPixels) {
    if (w <= 0 || h <= 0 || w > m_maxTexture || h > m_maxTexture || !m_valid || !Current()) return 0;
    std::vector<uint32_t> clear;
    if (!argbPixels) clear.assign(static_cast<size_t>(w) * h, 0);
    GLuint name = UploadTexture(w, h, argbPixels ? argbPixels : clear.data());
    if (!name) return 0;
    // Only alpha strictly between 0 and 255 counts: 0x80FFFFFF makes the texture translucent,
    // while a cut-out picture of 0x00 and 0xFF does not. The search stops at the first such pixel.
    bool translucent = false;
    if (argbPixels)
        for (size_t i = 0, n = size_t(w) * size_t(h); i < n && !translucent; ++i) {
            const uint32_t alpha = argbPixels[i] >> 24;
            translucent = alpha != 0 && alpha != 0xFF;
        }
    ++m_memoEpoch;  // the memos know ids by what they named when drawn
    return m_textures.Add(Texture{name, w, h, translucent});
}

// The id stops working at once, but the GL texture lives until FreePending runs after the frame is
// drawn. Its name must be saved before Remove, as t points into the table.
void GlRenderer::FreeTexture(TextureId texture) {
    const Texture* t = m_textures.Find(texture);
    if (!t) return;
    m_pendingTextures.push_back(t->name);  // draws of this frame may still use it
    m_textures.Remove(texture);
    ++m_memoEpoch;  // the same
}

bool GlRenderer::TextureSize(TextureId texture, int* w, int* h) {
    const Texture* t = TextureOf(texture);
    if (!t) return false;
    if (w) *w = t->width;
    if (h) *h = t->height;
    return true;
}

// Gives the last presented frame, top row first, and not what has been recorded since, as drawing
// reaches the framebuffer only in Present. Before the first Present there is nothing to read and
// it fails.
bool GlRenderer::ReadPixels(std::vector<uint32_t>* pixels, int* w, int* h) {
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

bool GlRenderer::SaveBmp(const std::string& path, int bitsPerPixel) {
    Internal::Pixels frame;
    if (!ReadPixels(&frame.argb, &frame.width, &frame.height)) return false;
    return Internal::WriteBmp(path, frame, bitsPerPixel);
}

// Takes whole triangles only, and copies vertices and indices into GPU buffers recorded in one
// vertex array. Draws then need just the array and the index count.
MeshId GlRenderer::CreateMesh(const MeshVertex* vertices, int vertexCount, const uint32_t* indices, int indexCount) {
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3 || indexCount % 3 != 0 || !m_valid || !Current())
        return 0;
    // An index past the end would make the GPU read outside the vertex buffer.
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
    // Bone numbers go to the shader as integers, for use as indices. The weights below are scaled
    // instead, so 255 arrives as 1.0.
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, bones)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, weights)));
    glGenBuffers(1, &mesh.indices);
    // The index buffer binding belongs to the vertex array, so it must be made while mesh.vao is
    // bound and not undone before that is released.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint32_t)) * indexCount, indices, GL_STATIC_DRAW);
    // The per-draw attributes come from the frame's instance buffer.
    glBindBuffer(GL_ARRAY_BUFFER, m_instances.name);
    // These match the instance inputs of the 3D vertex shader. A divisor of 1 moves them on once
    // per instance instead of once per vertex; DrawRun sets where they read from.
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

void GlRenderer::FreeMesh(MeshId mesh) {
    const Mesh* found = m_meshes.Find(mesh);
    if (!found) return;
    // Copied before Remove, since found points into the table. Draws already recorded in this
    // frame still use the mesh's vertex array.
    m_pendingMeshes.push_back(*found);
    m_meshes.Remove(mesh);
    ++m_memoEpoch;  // the same
}

// The product is in the order for row vectors, view first. An empty or reversed viewport means the
// whole picture, and a missing matrix leaves the old camera in place.
void GlRenderer::SetCamera3D(const float* view, const float* projection, const RECT& viewport) {
    if (!view || !projection) return;
    Multiply(view, projection, m_camera.viewProjection);
    m_camera.viewport = viewport;
    if (viewport.right <= viewport.left || viewport.bottom <= viewport.top)
        m_camera.viewport = RECT{0, 0, m_width, m_height};
    m_cameraChanged = true;
}

void GlRenderer::SetAmbient3D(uint32_t rgb) {
    // Must come first: it zeroes the ambient light the next line sets.
    DropDefaultLight();
    // The shifts are 16, 8 and 0, so red comes first: 0xFF8000 gives 1.0, about 0.5 and 0.
    for (int i = 0; i < 3; ++i) m_ambient[i] = float((rgb >> (16 - 8 * i)) & 0xFF) / 255.0f;
    m_lightingChanged = true;
}

// A null light switches the slot off. Numbers outside the slots are ignored and leave the default
// light as it is.
void GlRenderer::SetLight3D(int index, const Light3D* light) {
    if (index < 0 || index >= MAX_LIGHTS) return;
    DropDefaultLight();
    m_lightOn[index] = light != nullptr;
    if (light) m_lights[index] = *light;
    m_lightingChanged = true;
}

// The first light or ambient given by the caller clears the starting ones, so the two are not
// added together. Later calls do nothing, and so keep what the caller has set.
void GlRenderer::DropDefaultLight() {
    if (!std::exchange(m_defaultLight, false)) return;
    std::fill(std::begin(m_ambient), std::end(m_ambient), 0.0f);
    std::fill(std::begin(m_lightOn), std::end(m_lightOn), false);
}

// Switches contexts only when another renderer was used last. On false the caller must make no GL
// call, as it would land in the wrong context.
bool GlRenderer::Current() {
    if (g_current == this) return true;
    if (!m_context->MakeCurrent()) return false;
    g_current = this;
    return true;
}

bool GlRenderer::CheckErrors(const char* where) {
    bool any = false;
    // GL may hold several errors at once and gives one per call, so they are read until none is
    // left. Otherwise a later check would report an old one.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        Internal::CountGlError(where, e);
        any = true;
    }
    return any;
}

// Needs the context current. Any false result leaves the renderer invalid, and the destructor
// clears up what was made so far.
bool GlRenderer::MakeObjects() {
    m_program2D = Link2D();
    m_program3D = Link3D();
    if (!m_program2D || !m_program3D) return false;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTexture);
    GLint maxRenderbuffer = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    // The colour is a texture and the depth a renderbuffer of the same size, so the picture must
    // fit both limits.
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
    // The stencil bits are what keeps shadows from darkening a pixel twice (see BeginPass).
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_width, m_height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // New storage has undefined contents; this makes the picture black until the first frame.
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
    // Gives the buffer some storage from the start and records its size, which Reserve compares
    // with before growing it.
    glBufferData(GL_ARRAY_BUFFER, sizeof IDENTITY, IDENTITY, GL_DYNAMIC_DRAW);
    m_instances.capacity = sizeof IDENTITY;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Two palette buffers, so a frame can write one while the GPU may still read the other.
    for (int side = 0; side < 2; ++side) {
        StreamBuffer& palettes = m_paletteBuffers[side];
        glGenBuffers(1, &palettes.name);
        glBindBuffer(GL_TEXTURE_BUFFER, palettes.name);
        glBufferData(GL_TEXTURE_BUFFER, sizeof IDENTITY, IDENTITY, GL_STREAM_DRAW);
        palettes.capacity = sizeof IDENTITY;
        glGenTextures(1, &m_paletteTextures[side]);
        glBindTexture(GL_TEXTURE_BUFFER, m_paletteTextures[side]);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, palettes.name);
    }
    glGenTextures(1, &m_worldTexture);
    glBindTexture(GL_TEXTURE_BUFFER, m_worldTexture);
    // The texture is tied to the buffer object and not to its present storage, so Reserve and
    // TrimBuffer may reallocate without this being repeated. It views the instance buffer because
    // Pack3D puts the world matrices at its start.
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, m_instances.name);

    // Sampler numbers are kept in the program in use, so each program is selected before its own
    // are set. They last, and the passes only have to bind textures to the same units.
    glUseProgram(m_program2D);
    glUniform1i(glGetUniformLocation(m_program2D, "uTexture"), 0);
    glUseProgram(m_program3D);
    glUniform1i(glGetUniformLocation(m_program3D, "uTexture"), 0);
    glUniform1i(glGetUniformLocation(m_program3D, "uPalette"), 1);
    glUniform1i(glGetUniformLocation(m_program3D, "uWorlds"), 2);
    // The order must be that of the U_ constants, which index m_uniforms. A name out of place
    // would send values to the wrong uniform.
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
    // Brought to length 1, as the shader does not normalise directions: the length is about 0.986,
    // giving roughly -0.41, 0.51 and -0.76.
    const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) key.direction[i] = d[i] / n;
    // 0x8C is 140 of 255, about 0.55. With the ambient 0.45 a face turned straight to the light
    // comes to about full brightness without being cut off.
    key.diffuse = 0x8C8C8C;
    m_lights[0] = key;
    m_lightOn[0] = true;
    RECT all{0, 0, m_width, m_height};
    SetCamera3D(IDENTITY, IDENTITY, all);
    return !CheckErrors("MakeObjects");
}

void GlRenderer::DeleteMesh(Mesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vao);
    GLuint buffers[] = {mesh.vertices, mesh.indices};
    glDeleteBuffers(2, buffers);
}

// Must run after the draws that may use these objects have been issued. GL itself keeps a deleted
// object until the commands already given are done with it.
void GlRenderer::FreePending() {
    if (!m_pendingTextures.empty()) glDeleteTextures(GLsizei(m_pendingTextures.size()), m_pendingTextures.data());
    m_pendingTextures.clear();
    for (const TextPlace& place : m_pendingPlaces) ReleasePlace(place);
    m_pendingPlaces.clear();
    for (Mesh& mesh : m_pendingMeshes) DeleteMesh(mesh);
    m_pendingMeshes.clear();
}

// Notes the most each store has held and now and then gives memory back. It has to run before
// ResetFrame, which empties the stores measured here.
void GlRenderer::Trim() {
    m_peaks[0] = std::max(m_peaks[0], m_vertices.size());
    m_peaks[1] = std::max(m_peaks[1], m_batches.size());
    m_peaks[2] = std::max(m_peaks[2], m_drawCount);
    m_peaks[5] = std::max(m_peaks[5], m_pool.size());
    m_peaks[6] = std::max(m_peaks[6], m_blocks.size());
    m_peaks[3] = std::max(m_peaks[3], m_paletteSize);
    m_peaks[4] = std::max(m_peaks[4], m_worlds.size());
    const uint64_t now = SDL_GetTicks64();
    // Goes on as soon as either limit, frames or time, is reached. The loop below stops at the
    // first line drawn recently, so it needs the least recently drawn at the back of m_text.
    if (m_frames - m_trimFrame < TRIM_FRAMES && now - m_trimTicks < TRIM_MS) return;
    // Lines not drawn since the last trim (the names of a crowd that has gone) give their textures back.
    while (!m_text.empty() && m_text.back().frame < m_trimFrame) DropLastText();
    m_trimFrame = m_frames;
    m_trimTicks = now;
    TrimBuffer(GL_ARRAY_BUFFER, m_vertices2D, 0);
    TrimBuffer(GL_ARRAY_BUFFER, m_instances, 0);
    // The identity's size is the least kept, since even a frame without palettes uploads it.
    for (StreamBuffer& palettes : m_paletteBuffers) TrimBuffer(GL_TEXTURE_BUFFER, palettes, sizeof IDENTITY);
    m_vertices.Trim(m_peaks[0]);
    TrimVector(m_batches, m_peaks[1]);
    m_pool.Trim(m_peaks[5]);
    TrimVector(m_blocks, m_peaks[6]);
    TrimVector(m_instanceData, m_peaks[2]);
    TrimVector(m_sortedKeeps, m_peaks[2]);
    m_palette.clear();  // its floats are the frame's room (see ResetFrame)
    TrimVector(m_palette, m_peaks[3]);
    m_worlds.Trim(m_peaks[4]);
    for (size_t& peak : m_peaks) peak = 0;
}

// Shrinks only storage above 64 KiB and more than four times the peak, down to twice the peak: at
// a peak of 20000, 200000 bytes become 40000, while at 60000 they stay. The gap between the two
// factors keeps a buffer from shrinking and growing in turn. The contents are lost, so nothing yet
// to be drawn may be in it.
void GlRenderer::TrimBuffer(GLenum target, StreamBuffer& buffer, size_t least) {
    const size_t peak = std::max(buffer.peak, least);
    buffer.peak = 0;
    if (buffer.capacity <= 4 * peak || buffer.capacity <= 65536) return;
    buffer.capacity = 2 * peak;
    glBindBuffer(target, buffer.name);
    glBufferData(target, GLsizeiptr(buffer.capacity), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(target, 0);
}

// Empties what was recorded and raises the serials, so that anything remembered from the last
// frame no longer matches. The camera and light settings themselves carry over.
void GlRenderer::ResetFrame() {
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
    // The lists of cameras and lightings were just emptied, so the current settings must be
    // entered again before a draw can refer to them.
    m_cameraChanged = m_lightingChanged = true;
    // The palettes begin with the identity, in m_palette until the frame's first palette maps the buffer.
    ClosePalettes();
    m_paletteStore = PALETTES_UNSET;
    m_palette.resize(std::max<size_t>(m_palette.capacity(), 16));
    std::copy_n(IDENTITY, 16, m_palette.data());
    m_paletteRoom = m_palette.data();
    // Size and capacity both at 16 leave no free room, so the frame's first palette finds the
    // store full.
    m_paletteSize = m_paletteCapacity = 16;
    m_clipped = false;
}

}  // namespace Platform::Gl

namespace Platform {


Renderer* Renderer::Drawing() { return Gl::g_drawing; }
// Rises at every change of frame as well as of renderer, so an equal stamp means that what Drawing
// gave before still holds.
uint64_t Renderer::DrawingStamp() { return Gl::g_drawingStamp; }

namespace Internal {

std::unique_ptr<Renderer> MakeGlRenderer(SDL_Window* window, int width, int height) {
    std::unique_ptr<GlContext> context = MakeGlContext(window);
    if (!context) return nullptr;
    // The new context has taken the place of the one this stood for. Left as it was, the older
    // renderer would believe itself current and call into the wrong context.
    Gl::g_current = nullptr;
    auto renderer = std::make_unique<Gl::GlRenderer>(std::move(context), window, width, height);
    // Returning destroys the renderer, which frees whatever it had made along with the context.
    if (!renderer->Valid()) return nullptr;
    return renderer;
}

}  // namespace Internal
}  // namespace Platform
