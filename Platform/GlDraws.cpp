// What a frame records: the 2D batches, and the 3D draws grouped by mesh, texture and pass as they come.
#include "Platform/GlRenderer.h"

namespace Platform::Gl {

// Records a frame's drawing for later. 2D shapes become triangles in m_vertices, cut into batches
// that hold one texture and one clip each. For 3D, a caller first records bone matrices with
// AddPalette or NewPalette, then passes the index it got to DrawMesh or DrawMeshes. These store
// one world matrix per call and put an instance per mesh into the group for its camera, lighting,
// mesh, texture and pass. Groups found once are remembered under m_memoEpoch, which moves on when
// the camera or lighting changes.
void GlRenderer::FillRect(int x, int y, int w, int h, uint32_t argb) {
    if (w <= 0 || h <= 0) return;
    const GLuint white = WhiteTexture();
    const float u0 = WhiteU0(white), u1 = WhiteU1(white);
    // Added as floats, so a large x and w cannot overflow an int.
    Quad(white, float(x), float(y), float(x) + float(w), float(y) + float(h), u0, u0, u1, u1, argb);
}

// No pixel is covered twice, which would show with a translucent colour. A 5 by 4 outline is two
// rows of 5 and two sides of 2, 14 pixels in all; a height or width of 1 gives a single line.
void GlRenderer::DrawRect(int x, int y, int w, int h, uint32_t argb) {
    if (w <= 0 || h <= 0) return;
    FillRect(x, y, w, 1, argb);
    if (h > 1) FillRect(x, y + h - 1, w, 1, argb);
    if (h > 2) {
        FillRect(x, y + 1, 1, h - 2, argb);
        if (w > 1) FillRect(x + w - 1, y + 1, 1, h - 2, argb);
    }
}

// Bresenham's line with both ends included, gathered into one rectangle per row, or per column
// when steep. From (0,0) to (4,2) it fills 1 pixel on row 0, 2 on row 1 and 2 on row 2.
void GlRenderer::DrawLine(int x0, int y0, int x1, int y1, uint32_t argb) {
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
        // The run is closed while x and y still stand on its last pixel; they move on only
        // afterwards.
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

// Vertices left over from an incomplete triangle are dropped, so 7 become 6. An unknown texture
// draws with the white one.
void GlRenderer::DrawTriangles(const std::vector<Vertex2D>& vertices, TextureId texture) {
    const size_t count = vertices.size() - vertices.size() % 3;
    if (count == 0) return;
    const Texture* t = TextureOf(texture);
    // Comes before the vertices are added, since a new batch takes the current size of m_vertices
    // as its start.
    Batch(t ? t->name : m_white, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        const Vertex2D& v = vertices[i];
        Vertex2DGpu g{v.x, v.y, t ? v.u : 0.0f, t ? v.v : 0.0f, {}};
        ToRgba(v.argb, g.rgba);
        m_vertices.push_back(g);
    }
}

// NewBatch copies the clip, so batches already recorded keep the one they had.
void GlRenderer::SetClip(const RECT* rect) {
    m_clipped = rect != nullptr;
    if (rect) m_clip = *rect;
}

// A null src means the whole texture and a null dst the whole target. An empty or reversed source
// draws nothing, which also keeps the scale below from dividing by zero.
void GlRenderer::DrawTexture(TextureId texture, const RECT* src, const RECT* dst, uint32_t argb) {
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
    // For a texture 64 wide, a source from -16 to 48 and a destination from 0 to 128, the scale is
    // 2. The source is cut to 0 to 48, and the quad runs from 32 to 128 instead of stretching to
    // fill.
    const float x0 = toX + float(c.left - from.left) * sx, y0 = toY + float(c.top - from.top) * sy;
    const float x1 = x0 + float(c.right - c.left) * sx, y1 = y0 + float(c.bottom - c.top) * sy;
    Quad(t->name, x0, y0, x1, y1, float(c.left) / t->width, float(c.top) / t->height, float(c.right) / t->width,
         float(c.bottom) / t->height, argb);
}

// Returns -1 for null matrices or a count NewPalette refuses; BeginDraws turns down a draw with
// that index.
int GlRenderer::AddPalette(const float* matrices, int count) {
    float* room = nullptr;
    const int first = matrices ? NewPalette(count, &room) : -1;
    if (first >= 0) std::copy_n(matrices, 16 * size_t(count), room);
    return first;
}

// Reserves room that the caller must fill, and returns its place counted in matrices, not floats:
// with 640 floats recorded, the next palette is number 40. The pointer may go stale at the next
// call, as growing can move the storage.
int GlRenderer::NewPalette(int count, float** matrices) {
    if (!matrices || count <= 0 || count > MAX_BONES) return -1;
    const size_t first = m_paletteSize, floats = 16 * size_t(count);
    if (m_paletteCapacity - first < floats) [[unlikely]]
        PaletteRoom(floats);
    float* room = m_paletteRoom + first;
    m_paletteSize = first + floats;
    // Its lines are asked for now, to be written: a caller that works the matrices out before it
    // writes them finds the lines there, rather than waiting on each as it writes.
    for (size_t at = 0; at <= 16 * sizeof(float) * size_t(count); at += 64) WillWrite(room, at);
    *matrices = room;
    return static_cast<int>(first / 16);
}

// The first call tries mapped GL storage and falls back to the vector. Mapped storage that runs
// out is given up for the vector, with its contents copied over so that palette indices handed out
// earlier still hold.
void GlRenderer::PaletteRoom(size_t more) {
    const size_t need = m_paletteSize + more;
    if (m_paletteStore == PALETTES_UNSET) {
        m_paletteStore = PALETTES_VECTOR;
        if (MapPalettes(need)) return;
    } else if (m_paletteStore == PALETTES_MAPPED) {
        // What the storage holds comes back, to be uploaded with the rest at Present.
        m_palette.resize(std::max(need, m_palette.capacity()));
        m_paletteStore = PALETTES_VECTOR;
        if (Current()) {
            // Unmapped first, because GL refuses to read back a buffer that is mapped in the
            // ordinary way.
            UnmapPalettes();
            glGetBufferSubData(GL_TEXTURE_BUFFER, 0, GLsizeiptr(m_paletteSize * sizeof(float)), m_palette.data());
        }
    }
    // Growing to the capacity already allocated costs no move, so all of it is put to use. The
    // pointer is taken again afterwards, since a larger resize may move the data.
    if (m_palette.size() < need) m_palette.resize(std::max(need, m_palette.capacity()));
    m_paletteRoom = m_palette.data();
    m_paletteCapacity = m_palette.size();
}

void GlRenderer::DrawMesh(MeshId mesh, const float* world, int palette, uint32_t argb, TextureId texture,
                          uint32_t flags) {
    Mesh* found = m_meshes.Find(mesh);
    // The mesh is looked up first, so an unknown one leaves no world matrix behind.
    if (!found || !BeginDraws(world, palette)) return;
    const MeshPart part{mesh, texture, argb};
    AddDraws(&part, 1, uint32_t(m_worlds.size() - 1), palette, flags, found);
}

// All parts share one world matrix and palette. A body of the same parts in the same order, drawn
// before in this epoch, takes its groups from m_bodies and skips the lookup for each part.
void GlRenderer::DrawMeshes(const float* world, int palette, uint32_t flags, const MeshPart* parts, int count) {
    if (!parts || count <= 0 || !BeginDraws(world, palette)) return;
    const uint32_t at = uint32_t(m_worlds.size() - 1);
    if (count < 2 || count > BODY_PARTS || (flags & (DRAW_SHADOW | DRAW_BLEND)) == DRAW_BLEND) {
        AddDraws(parts, count, at, palette, flags);
        return;
    }
    // The body's meshes and textures, and whether every draw is opaque or a shadow (no draw a group
    // of its own): a body of the same found in this epoch has its groups.
    uint64_t hash = uint64_t(count) ^ (flags & DRAW_SHADOW);
    // Stays at 0xFF000000 or above only if every part has full alpha: one part of 0x80FFFFFF
    // brings it down to 0x80FFFFFF, and the remembered groups are not used.
    uint32_t alpha = (flags & DRAW_SHADOW) ? 0xFF000000u : 0xFFFFFFFFu;
    for (const MeshPart& part : std::span(parts, size_t(count))) {
        hash = (hash ^ BodyKey(part)) * 0x9E3779B97F4A7C15ull;
        alpha &= part.argb;
    }
    // The top bits are taken because multiplying carries differences upwards. Different bodies can
    // land on one entry, so SameBody compares the keys themselves, and the later body replaces the
    // earlier.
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
    // Cleared until the keys and groups below are complete; the epoch is written last.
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

// Packs the lights that are on into the first slots. The ambient part of directional lights joins
// the scene's, held to at most 1, while other lights keep theirs apart in lampAmbient.
Lighting GlRenderer::CurrentLighting() const {
    Lighting l{};
    for (int i = 0; i < 3; ++i) l.ambient[i] = m_ambient[i];
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (!m_lightOn[i]) continue;
        const Light3D& s = m_lights[i];
        const int k = l.count++;
        for (int c = 0; c < 3; ++c) {
            // The shifts of 16, 8 and 0 pick red, green and blue, so 0x00FF8040 gives 1.0, about
            // 0.5 and about 0.25.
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
        // A direction of (0,-2,0) becomes (0,1,0). One without length becomes (0,0,1) instead of
        // dividing by zero.
        for (int c = 0; c < 3; ++c) l.direction[k][c] = n > 0.0f ? -s.direction[c] / n : (c == 2 ? 1.0f : 0.0f);
        l.fade[k][0] = s.range;
        l.fade[k][1] = s.attenuation;
        l.fade[k][2] = s.directional ? 0.0f : std::max(0.0f, s.falloff);
    }
    return l;
}

// States are stored only when a draw needs them, so several changes between two draws cost one
// entry. The epoch must move on, because remembered groups belong to the former camera or
// lighting.
void GlRenderer::KeepStates() {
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

// Refuses a null matrix or a palette index not yet recorded. On success the world matrix is the
// last in m_worlds, where the callers take its index, and the newest camera and lighting are the
// ones FindGroup will use.
inline bool GlRenderer::BeginDraws(const float* world, int palette) {
    if (!world || palette < 0 || size_t(palette) >= m_paletteSize / 16) return false;
    if (m_cameraChanged || m_lightingChanged) [[unlikely]]
        KeepStates();
    WorldMatrix* at = m_worlds.Append(1);
    std::memcpy(at->m, world, sizeof(WorldMatrix::m));
    WillWrite(at, 4 * sizeof(WorldMatrix));  // the world matrices' stream of a crowd, ahead of it
    return true;
}

// found1 spares the lookup when the caller has the mesh already. When groups is given, it receives
// one entry per part, -1 where the mesh does not exist.
inline void GlRenderer::AddDraws(const MeshPart* parts, int count, uint32_t world, int palette,
                                  uint32_t flags, Mesh* found1, int32_t* groups) {
    const int memo = (flags & DRAW_SHADOW) ? 1 : 0;
    // A memo holds for a draw of its texture in the epoch unless the draw blends, which is a group of
    // its own: a shadow whatever its colour, else one asked to blend (no epoch is that one) or whose
    // colour is not opaque (its alpha below the floor).
    const uint64_t epoch = (flags & (DRAW_SHADOW | DRAW_BLEND)) == DRAW_BLEND ? ~uint64_t(0) : m_memoEpoch;
    // A shadow of 0x40000000 is raised to 0xFF000000 and passes the test below, whereas an
    // ordinary draw of 0x80FFFFFF fails it and goes to FindGroup.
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
                // FindGroup may have added a group and so moved m_fills.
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

// A new group starts with at and end both 0, so its first draw also takes the path to NextBlock.
// That can move both arrays, hence the references through which the caller's pointers are renewed.
inline void GlRenderer::Put(int group, const Instance& in, GroupFill*& fills, Instance*& pool) {
    GroupFill* fill = fills + group;
    if (fill->at == fill->end) [[unlikely]] {
        fill = NextBlock(group);
        fills = m_fills.data();
        pool = m_pool.data();
    }
    WillWrite(pool + fill->at, 8 * sizeof(Instance));  // and each group's
    pool[fill->at++] = in;
}

// A block is as large as all the group's earlier ones together, within the two limits: with n for
// FIRST_BLOCK the sizes go n, n, 2n, 4n. Blended groups take a single place, as they hold one draw
// each.
GroupFill* GlRenderer::NextBlock(int g) {
    Group& group = m_groups[size_t(g)];
    const uint32_t size =
        group.key.pass == PASS_BLEND ? 1 : std::clamp<uint32_t>(group.capacity, FIRST_BLOCK, LARGEST_BLOCK);
    const uint32_t at = uint32_t(m_pool.size()), block = uint32_t(m_blocks.size());
    m_pool.Append(size);
    m_blocks.push_back(Block{at, size, 0});
    // A capacity of 0 means there is no last block to link from.
    if (group.capacity > 0) m_blocks[group.lastBlock].next = block;
    else group.firstBlock = block;
    group.lastBlock = block;
    group.capacity += size;
    m_fills[size_t(g)] = GroupFill{at, at + size};
    return &m_fills[size_t(g)];
}

// Blocks are filled to the end before the next is made, so only the last has free places: a
// capacity of 8 with 3 free counts as 5 draws.
size_t GlRenderer::DrawsCollected() const {
    size_t n = 0;
    for (size_t g = 0; g < m_groups.size(); ++g) n += m_groups[g].capacity - (m_fills[g].end - m_fills[g].at);
    return n;
}

// Mesh 5 with texture 2 gives 0x0000000200000005. The casts to unsigned keep a negative mesh id
// from spilling into the texture's half.
uint64_t GlRenderer::BodyKey(const MeshPart& part) {
    return uint64_t(uint32_t(part.mesh)) | (uint64_t(uint32_t(part.texture)) << 32);
}

// The caller must have compared the counts already. Order matters too, since groups[i] belongs to
// the part at place i.
bool GlRenderer::SameBody(const BodyMemo& body, const MeshPart* parts, int count) {
    for (int i = 0; i < count; ++i)
        if (body.keys[i] != BodyKey(parts[i])) return false;
    return true;
}

int GlRenderer::FindGroup(MeshId mesh, Mesh& found, TextureId texture, int pass) {
    const Texture* t = TextureOf(texture);
    const GroupKey key{pass, static_cast<int>(m_cameras.size()) - 1, static_cast<int>(m_lightings.size()) - 1, mesh,
                       t ? t->name : m_white};
    // An opaque draw keeps only texels of alpha 1 (the clearer ones are discarded), which blending
    // would leave as they are, unless its texture has some in between.
    const bool blends = pass != PASS_OPAQUE || (t && t->translucent);
    // Neither indexed nor remembered, so each blended draw gets a group of its own.
    if (pass == PASS_BLEND) return NewGroup(key, found, blends);
    const int group = GroupOf(key, found, blends);
    // A mesh remembers one texture for opaque draws and one for shadows. Drawn with two textures
    // in turn, it goes through m_groupIndex each time.
    found.memos[pass == PASS_SHADOW] = Mesh::Memo{m_memoEpoch, group, texture};
    return group;
}

int GlRenderer::GroupOf(const GroupKey& key, const Mesh& mesh, bool blends) {
    // The index is entered before the group exists and is right only because NewGroup appends at
    // exactly that place.
    auto [it, made] = m_groupIndex.try_emplace(key, int(m_groups.size()));
    if (made) NewGroup(key, mesh, blends);
    return it->second;
}

// m_groups and m_fills grow together, as one index serves both.
int GlRenderer::NewGroup(const GroupKey& key, const Mesh& mesh, bool blends) {
    m_groups.push_back(Group{key, mesh.vao, mesh.indexCount, blends, 0, 0, 0, 0, 0});
    m_fills.push_back(GroupFill{0, 0});
    return int(m_groups.size()) - 1;
}

// The caller must append exactly vertexCount vertices straight afterwards, or this batch and those
// after it would cover the wrong ones.
void GlRenderer::Batch(GLuint texture, int vertexCount) {
    if (JoinsLastBatch(texture)) m_batches.back().count += vertexCount;
    else NewBatch(texture, vertexCount);
}

void GlRenderer::NewBatch(GLuint texture, int vertexCount) {
    m_batches.push_back(Batch2D{texture, m_clipped, m_clip, static_cast<int>(m_vertices.size()), vertexCount});
}

void GlRenderer::NewQuad(GLuint texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                         float v1, uint32_t argb) {
    Batch(texture, 6);
    WriteQuad(m_vertices.Append(6), x0, y0, x1, y1, u0, v0, u1, v1, argb);
}

// Null for an unknown id: DrawTexture then draws nothing, while DrawTriangles and FindGroup use
// the white texture.
const Texture* GlRenderer::TextureOf(TextureId id) const {
    return m_textures.Find(id);
}

// Prefers the text page the last batch already uses, so that a fill between pieces of text need
// not change the texture. Without text pages the plain white texture serves.
GLuint GlRenderer::WhiteTexture() const {
    if (m_pages.empty()) return m_white;
    if (!m_batches.empty())
        for (const TextPage& page : m_pages)
            if (page.name == m_batches.back().texture) return page.name;
    return m_pages.front().name;
}

}  // namespace Platform::Gl
