// Capturing a frame for the benchmarks: the meshes, textures, lightings and draws it holds.
#include "Platform/GlRenderer.h"

namespace Platform::Gl {

// Turns a recorded frame into plain data that needs no GL to read. Capture3D and Capture2D each
// append finished vertices and one run to m_capture, and the run names its texture and lighting by
// index. Meshes and textures are read back from GL once per vertex array or texture name and then
// found in m_capturedMeshes and m_capturedTextures, so draws that share them share one copy.
// Skinning, world transform and projection are worked out here on the CPU. All of it needs
// m_capture set and the GL context current.
const GlRenderer::MeshCopy& GlRenderer::CapturedMesh(MeshId id, GLuint vao) {
    auto [at, made] = m_capturedMeshes.try_emplace(vao);
    if (!made) return at->second;
    const Mesh* mesh = nullptr;
    if (const Mesh* found = m_meshes.Find(id); found && found->vao == vao) mesh = found;
    for (const Mesh& m : m_pendingMeshes)
        if (m.vao == vao) mesh = &m;
    if (!mesh) return at->second;
    GLint bytes = 0;
    // The copy target is used because binding an index buffer to its usual target would change the
    // vertex array that is bound.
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

// Returns the texture's index in m_capture->textures. The index is taken from the list's size
// before the push, so nothing else may be added to the list between the two steps.
int GlRenderer::CapturedTexture(GLuint name) {
    auto [at, made] = m_capturedTextures.try_emplace(name, int(m_capture->textures.size()));
    if (!made) return at->second;
    FrameCapture::Texture t;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.height);
    t.argb.resize(size_t(t.width) * size_t(t.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // This format packs each texel into one 32-bit value with alpha in the top byte, then red,
    // green and blue, whatever the machine's byte order.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, t.argb.data());
    m_capture->textures.push_back(std::move(t));
    return at->second;
}

// A lighting keeps the index it has in m_lightings, so the list is first filled with empty entries
// up to it. Capturing index 2 first leaves 0 and 1 empty until a run uses them.
int GlRenderer::CapturedLighting(int index) {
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
        // The third fade value is the falloff, which CurrentLighting stores there beside range and
        // attenuation.
        c.falloff[i] = l.fade[i][2];
    }
    std::memcpy(c.lampAmbient, l.lampAmbient, sizeof c.lampAmbient);
    return index;
}

void GlRenderer::Capture3D(const Group& head, size_t first, size_t end) {
    const Camera& camera = m_cameras[size_t(head.key.camera)];
    FrameCapture::Run run{int(m_capture->vertices.size()), 0, CapturedTexture(head.key.texture),
                          CapturedLighting(head.key.lighting), head.key.pass, head.blends};
    const MeshCopy& mesh = CapturedMesh(head.key.mesh, head.vao);
    // The viewport's clip space into the whole target's.
    const float vw = float(camera.viewport.right - camera.viewport.left) / float(m_width);
    // With a target 800 wide and a viewport from 400 to 800, vw is 0.5 and vx is 1 + 0.5 - 1 =
    // 0.5, so x from -1 to 1 lands on 0 to 1.
    const float vh = float(camera.viewport.bottom - camera.viewport.top) / float(m_height);
    const float vx = float(2 * camera.viewport.left) / float(m_width) + vw - 1.0f;
    const float vy = float(2 * camera.viewport.top) / float(m_height) + vh - 1.0f;
    for (size_t i = first; i < end; ++i) {
        const Instance& in = m_instanceData[i];
        const float* world = m_worlds[size_t(in.world)].m;
        for (uint32_t index : mesh.indices) {
            // An index past the mesh's vertices is passed over, which is why run.count is counted
            // up vertex by vertex instead of worked out beforehand.
            if (index >= mesh.vertices.size()) continue;
            const MeshVertex& v = mesh.vertices[index];
            float skin[16] = {};
            for (int b = 0; b < 4; ++b) {
                const float w = float(v.weights[b]) / 255.0f;
                if (b > 0 && w <= 0.0f) continue;
                const size_t at = size_t(in.palette + v.bones[b]) * 16;
                // Weights are bytes, 255 standing for 1. A bone outside the recorded palette adds
                // a zero matrix rather than reading beyond it.
                for (int k = 0; k < 16; ++k) skin[k] += (at + 16 <= m_paletteSize ? m_palette[at + k] : 0.0f) * w;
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
            // With w at 0 the translation column drops out, as a normal must turn with the bone
            // but not move with it.
            apply(skin, v.normal, 0.0f, sn, 3);
            apply(world, sn, 0.0f, wn, 3);
            FrameCapture::Vertex out{};
            const float* m = camera.viewProjection;
            for (int r = 0; r < 4; ++r) out.clip[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * p[3];
            // Depth from 0 to w becomes -w to w: a z of 0 gives -w, and a z of w stays w.
            out.clip[2] = out.clip[2] * 2.0f - out.clip[3];
            // Turned over before the viewport is applied, because vy is measured with the top edge
            // at -1.
            out.clip[1] = -out.clip[1];
            out.clip[0] = out.clip[0] * vw + out.clip[3] * vx;
            out.clip[1] = out.clip[1] * vh + out.clip[3] * vy;
            // Guards the division below; a w of 0 leaves the position undivided.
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

// The batch's vertices are already triangles in target pixels, so they are copied one for one. The
// run has no lighting, hence -1.
void GlRenderer::Capture2D(const Batch2D& b) {
    FrameCapture::Run run{int(m_capture->vertices.size()), b.count, CapturedTexture(b.texture), -1, FrameCapture::FLAT, true};
    for (int i = b.first; i < b.first + b.count; ++i) {
        const Vertex2DGpu& v = m_vertices[size_t(i)];
        FrameCapture::Vertex out{};
        // On a target 800 wide, x of 0, 400 and 800 becomes -1, 0 and 1; y likewise has the top at
        // -1, as in Capture3D.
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

}  // namespace Platform::Gl
