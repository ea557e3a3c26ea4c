// A small writer of glTF 2.0 binary files (".glb" content, which the game's ".mod" models and ".ani"
// clips hold): nodes, meshes skinned to one skin (or fixed to their node), materials of a colour and an
// optional picture (stored as PNG), and animations of node translations and rotations; and models made
// of boxes.
//
// Everything is given in glTF's own space (y up, the front +z). The game's space (z up, the front +y)
// turns into it with FromGame, which is its own inverse.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace gltf {

// Coordinates start at 0, so an unset translation leaves a node at its parent's origin.
struct Vec3 {
    float x = 0, y = 0, z = 0;
};
// The default is the identity rotation (w = 1). Mat::From uses the components as they stand, so
// they need to be of unit length.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// A point or direction of the game's space in glTF's (and back).
inline Vec3 FromGame(const Vec3& v) { return {-v.x, v.z, v.y}; }
// A rotation of the game's space in glTF's: the axis turns with the space.
inline Quat FromGame(const Quat& q) { return {-q.x, q.z, q.y, q.w}; }

// The axis need not be of unit length, since the half-angle sine is divided by its length: axis
// {0, 0, 2} with an angle of pi gives n = 2, s = 0.5 and so z = 1, w = 0. A zero axis takes s = 0
// rather than dividing by zero.
inline Quat AxisAngle(const Vec3& axis, float angle) {
    const float n = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    const float s = n > 0 ? std::sin(angle * 0.5f) / n : 0.0f;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

struct Vertex {
    Vec3 position;
    Vec3 normal;
    float uv[2] = {0, 0};
    uint8_t joints[4] = {0, 0, 0, 0};  // indexes into Document::skinJoints
    // The default puts the full weight on joints[0], so a vertex bound to one joint needs only
    // that index set. Write stores weights as given and does not normalise them.
    float weights[4] = {1, 0, 0, 0};
};

struct Picture {
    int width = 0, height = 0;
    // One 0xAARRGGBB value per pixel, width * height of them; Png indexes the list without
    // checking its length.
    std::vector<uint32_t> argb;  // rows from the top
    std::string file;            // when set, the picture's file as it is instead (foreign or damaged ones)
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    float colour[4] = {1, 1, 1, 1};  // RGBA
    // Any negative value means no picture; Write gives up on an index past the end of the list.
    int picture = -1;                // index into Document::pictures
    bool skinned = false;            // to the document's skin; otherwise fixed to its node
};

struct Node {
    std::string name;
    // Index into Document::nodes; a negative value makes the node a root of the scene.
    int parent = -1;
    Vec3 translation;
    Quat rotation;
    int mesh = -1;
};

// Moves one node over time. Only the value list chosen by rotation is written, and it must have
// exactly as many entries as times, or Write returns "".
struct Channel {
    int node = 0;
    bool rotation = false;     // else the translation
    std::vector<float> times;  // seconds, ascending
    std::vector<Vec3> translations;
    std::vector<Quat> rotations;
};

struct Animation {
    std::string name;
    std::vector<Channel> channels;
};

struct Document {
    // This order lets Write compute all scene matrices in one forward pass; a node whose parent
    // index is not below its own makes Write return "".
    std::vector<Node> nodes;  // parents before their children
    std::vector<Mesh> meshes;
    std::vector<Picture> pictures;
    std::vector<int> skinJoints;  // nodes; the inverse bind matrices follow from the nodes' poses
    std::vector<Animation> animations;

    // Returns the new node's index, to be used as a parent or to set its mesh afterwards, as it
    // starts with none. The parent is not checked here but in Write.
    int AddNode(const std::string& name, int parent, const Vec3& translation = {}, const Quat& rotation = {}) {
        nodes.push_back(Node{name, parent, translation, rotation, -1});
        return static_cast<int>(nodes.size()) - 1;
    }
};

namespace detail {

// Low byte first, as the glTF binary container wants it: 0x0A0B0C0D becomes 0D 0C 0B 0A.
inline void Put32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// High byte first, the order PNG and the zlib checksum use.
inline void PutBig32(std::string* out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The CRC that PNG chunks carry, worked out bit by bit without a table. It covers the bytes from
// the given offset to the end, so a chunk can be summed in place right after it is appended.
inline uint32_t Crc32(const std::string& bytes, size_t from) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG of RGBA rows in stored (uncompressed) deflate blocks.
inline std::string Png(const Picture& picture) {
    std::string raw;
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < picture.width; ++x) {
            // The cast comes before the multiplication, so the index is computed in size_t and not
            // in int.
            const uint32_t p = picture.argb[static_cast<size_t>(y) * picture.width + x];
            // Reorders ARGB to PNG's red, green, blue, alpha: 0x80112233 is stored as 11 22 33 80.
            raw.push_back(static_cast<char>((p >> 16) & 0xFF));
            raw.push_back(static_cast<char>((p >> 8) & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
            raw.push_back(static_cast<char>((p >> 24) & 0xFF));
        }
    }
    // The zlib stream PNG expects: a two-byte header, the deflate blocks, then the checksum of the
    // uncompressed bytes.
    std::string z = "\x78\x01";
    // The two running sums of Adler-32. Both stay below 65521, so each fits its 16-bit half when
    // they are joined after the blocks.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits, so the rows are cut at 65535 bytes: 100000 bytes become
    // blocks of 65535 and 34465. The at == 0 test lets empty data through once, since the stream
    // still needs one final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        // The length is repeated with its bits inverted, which the deflate format requires of a
        // stored block.
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
        at += n;
        if (last) break;
    }
    PutBig32(&z, (b << 16) | a);
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length field counts the data alone while the CRC covers type and data, so start is taken
    // after the length has been written.
    auto chunk = [&](const char* type, const std::string& data) {
        PutBig32(&png, static_cast<uint32_t>(data.size()));
        const size_t start = png.size();
        png.append(type, 4);
        png += data;
        PutBig32(&png, Crc32(png, start));
    };
    std::string header;
    PutBig32(&header, static_cast<uint32_t>(picture.width));
    PutBig32(&header, static_cast<uint32_t>(picture.height));
    // The explicit length keeps the zero bytes, at which a plain string literal would end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
    chunk("IHDR", header);
    chunk("IDAT", z);
    chunk("IEND", "");
    return png;
}

// Nine significant digits are enough to read the same float back. JSON has no infinity or NaN, so
// these turn into 0.
inline std::string Number(float v) {
    if (!std::isfinite(v)) v = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

inline std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The comparison below is made unsigned so that bytes from 0x80 up, as in UTF-8 names,
            // pass through unchanged instead of counting as control characters.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Column-major 4x4 of a translation and rotation, and their products and inverses.
struct Mat {
    // Element (row, column) is m[column * 4 + row], so the translation sits in m[12] to m[14].
    float m[16];
    // Expects a unit quaternion. A quarter turn about z has z = w = 0.7071, so zz = wz = 0.5 and
    // the first column becomes (0, 1, 0): x turns into y.
    static Mat From(const Vec3& t, const Quat& q) {
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        return {{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0, 2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0,
                 2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0, t.x, t.y, t.z, 1}};
    }
    // The product applies b first and then this matrix, which is why a node's scene matrix is its
    // parent's times its own.
    Mat operator*(const Mat& b) const {
        Mat r{};
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * b.m[c * 4 + k];
                r.m[c * 4 + row] = s;
            }
        return r;
    }
    // Of a rigid transform: the transposed rotation and the turned-back translation.
    Mat RigidInverse() const {
        Mat r{};
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) r.m[c * 4 + row] = m[row * 4 + c];
        // Must follow the transposing loop, since it multiplies by the rotation already stored in
        // r.
        for (int row = 0; row < 3; ++row)
            r.m[12 + row] = -(r.m[row] * m[12] + r.m[4 + row] * m[13] + r.m[8 + row] * m[14]);
        r.m[15] = 1;
        return r;
    }
};

// Gathers the binary chunk and the JSON of the views and accessors that describe it. The indexes
// it hands out are positions in its lists, so entries are only ever appended.
class Builder {
public:
    int View(const void* data, size_t size, int target) {
        while (m_bin.size() % 4) m_bin.push_back(0);
        // Taken after the padding, so every view starts at a multiple of four: after a view of 5
        // bytes the next starts at 8. The padding is not part of either view's length.
        const size_t offset = m_bin.size();
        m_bin.append(static_cast<const char*>(data), size);
        std::string view = "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" + std::to_string(size);
        // A target of 0 leaves the property out, as for pictures, matrices and animation data,
        // which are not vertex or index buffers.
        if (target) view += ",\"target\":" + std::to_string(target);
        m_views.push_back(view + "}");
        return static_cast<int>(m_views.size()) - 1;
    }
    // Makes a view of its own for the data, which must be tightly packed: count * components *
    // componentSize bytes are read from it.
    int Accessor(const void* data, size_t count, int components, int componentType, size_t componentSize,
                 const char* type, int target, bool bounds = false) {
        const int view = View(data, count * components * componentSize, target);
        std::string a = "{\"bufferView\":" + std::to_string(view) + ",\"componentType\":" + std::to_string(componentType) +
                        ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"";
        // glTF demands these limits for positions and for animation times. The count must be above
        // 0 because the search starts from the first element.
        if (bounds && componentType == 5126 && count > 0) {
            const float* f = static_cast<const float*>(data);
            std::string lo = "[", hi = "[";
            for (int c = 0; c < components; ++c) {
                float mn = f[c], mx = f[c];
                for (size_t i = 0; i < count; ++i) {
                    mn = std::min(mn, f[i * components + c]);
                    mx = std::max(mx, f[i * components + c]);
                }
                lo += (c ? "," : "") + Number(mn);
                hi += (c ? "," : "") + Number(mx);
            }
            a += ",\"min\":" + lo + "],\"max\":" + hi + "]";
        }
        m_accessors.push_back(a + "}");
        return static_cast<int>(m_accessors.size()) - 1;
    }
    std::string Views() const { return Join(m_views); }
    std::string Accessors() const { return Join(m_accessors); }
    const std::string& Bin() const { return m_bin; }

    static std::string Join(const std::vector<std::string>& items) {
        std::string out;
        for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
        return out;
    }

private:
    std::string m_bin;
    std::vector<std::string> m_views, m_accessors;
};

}  // namespace detail

// The document as a glTF binary file; "" when it refers to what it lacks.
inline std::string Write(const Document& doc) {
    using detail::Builder;
    using detail::Number;
    Builder b;
    for (size_t i = 0; i < doc.nodes.size(); ++i)
        if (doc.nodes[i].parent >= static_cast<int>(i) ||
            (doc.nodes[i].mesh >= static_cast<int>(doc.meshes.size())))
            return "";
    // The bind pose: each node's matrix in the scene.
    std::vector<detail::Mat> world(doc.nodes.size());
    // The check above guarantees that a parent's index is lower, so its matrix is ready when the
    // child needs it.
    for (size_t i = 0; i < doc.nodes.size(); ++i) {
        const Node& n = doc.nodes[i];
        const detail::Mat local = detail::Mat::From(n.translation, n.rotation);
        world[i] = n.parent < 0 ? local : world[n.parent] * local;
    }

    std::vector<std::string> meshes, materials, images, textures;
    for (size_t i = 0; i < doc.pictures.size(); ++i) {
        // A given file is embedded byte for byte without inspection; width, height and argb are
        // then ignored.
        const std::string png = doc.pictures[i].file.empty() ? detail::Png(doc.pictures[i]) : doc.pictures[i].file;
        const int view = b.View(png.data(), png.size(), 0);
        images.push_back("{\"bufferView\":" + std::to_string(view) + ",\"mimeType\":\"image/png\"}");
        // One image and one texture per picture, in the same order, so Mesh::picture serves
        // directly as the texture index.
        textures.push_back("{\"source\":" + std::to_string(i) + ",\"sampler\":0}");
    }
    for (const Mesh& m : doc.meshes) {
        if (m.picture >= static_cast<int>(doc.pictures.size())) return "";
        std::vector<float> positions, normals, uvs, weights;
        std::vector<uint8_t> joints;
        for (const Vertex& v : m.vertices) {
            positions.insert(positions.end(), {v.position.x, v.position.y, v.position.z});
            normals.insert(normals.end(), {v.normal.x, v.normal.y, v.normal.z});
            uvs.insert(uvs.end(), {v.uv[0], v.uv[1]});
            for (int k = 0; k < 4; ++k) {
                // Only joints that carry weight in a skinned mesh are checked, so unused slots may
                // hold any number.
                if (m.skinned && v.weights[k] > 0 && v.joints[k] >= doc.skinJoints.size()) return "";
                joints.push_back(v.joints[k]);
                weights.push_back(v.weights[k]);
            }
        }
        for (uint32_t index : m.indices)
            if (index >= m.vertices.size()) return "";
        const size_t n = m.vertices.size();
        // The numbers are glTF's codes: 5126 float, 5125 unsigned 32-bit, 5121 unsigned byte;
        // 34962 marks vertex data and 34963 triangle indexes.
        std::string attributes = "\"POSITION\":" + std::to_string(b.Accessor(positions.data(), n, 3, 5126, 4, "VEC3", 34962, true)) +
                                 ",\"NORMAL\":" + std::to_string(b.Accessor(normals.data(), n, 3, 5126, 4, "VEC3", 34962)) +
                                 ",\"TEXCOORD_0\":" + std::to_string(b.Accessor(uvs.data(), n, 2, 5126, 4, "VEC2", 34962));
        if (m.skinned)
            attributes += ",\"JOINTS_0\":" + std::to_string(b.Accessor(joints.data(), n, 4, 5121, 1, "VEC4", 34962)) +
                          ",\"WEIGHTS_0\":" + std::to_string(b.Accessor(weights.data(), n, 4, 5126, 4, "VEC4", 34962));
        const int indices = b.Accessor(m.indices.data(), m.indices.size(), 1, 5125, 4, "SCALAR", 34963);
        std::string material = "{\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + Number(m.colour[0]) + "," +
                               Number(m.colour[1]) + "," + Number(m.colour[2]) + "," + Number(m.colour[3]) + "]";
        if (m.picture >= 0) material += ",\"baseColorTexture\":{\"index\":" + std::to_string(m.picture) + "}";
        // Written out because glTF would otherwise take the metallic factor as 1.
        material += ",\"metallicFactor\":0,\"roughnessFactor\":1}";
        // glTF ignores alpha unless a mode is set, so the colour's alpha below 1 switches blending
        // on; the picture's own alpha does not.
        if (m.colour[3] < 1.0f) material += ",\"alphaMode\":\"BLEND\"";
        materials.push_back(material + "}");
        meshes.push_back("{\"primitives\":[{\"attributes\":{" + attributes + "},\"indices\":" + std::to_string(indices) +
                         ",\"material\":" + std::to_string(materials.size() - 1) + "}]}");
    }

    std::string skins;
    if (!doc.skinJoints.empty()) {
        std::vector<float> inverse;
        std::string joints;
        for (size_t j = 0; j < doc.skinJoints.size(); ++j) {
            const int node = doc.skinJoints[j];
            if (node < 0 || node >= static_cast<int>(doc.nodes.size())) return "";
            // Undoes the joint's bind pose, so a vertex stays where it was modelled while the
            // nodes keep their starting poses.
            const detail::Mat inv = world[node].RigidInverse();
            inverse.insert(inverse.end(), inv.m, inv.m + 16);
            joints += (j ? "," : "") + std::to_string(node);
        }
        const int matrices = b.Accessor(inverse.data(), doc.skinJoints.size(), 16, 5126, 4, "MAT4", 0);
        skins = "[{\"joints\":[" + joints + "],\"inverseBindMatrices\":" + std::to_string(matrices) + "}]";
    }

    std::vector<std::string> nodes;
    std::string roots;
    for (size_t i = 0; i < doc.nodes.size(); ++i) {
        const Node& n = doc.nodes[i];
        std::string node = "{\"name\":" + detail::Quoted(n.name) + ",\"translation\":[" + Number(n.translation.x) + "," +
                           Number(n.translation.y) + "," + Number(n.translation.z) + "],\"rotation\":[" +
                           Number(n.rotation.x) + "," + Number(n.rotation.y) + "," + Number(n.rotation.z) + "," +
                           Number(n.rotation.w) + "]";
        std::string children;
        // Children can only come later in the list, so the search starts behind the node.
        for (size_t c = i + 1; c < doc.nodes.size(); ++c)
            if (doc.nodes[c].parent == static_cast<int>(i)) children += (children.empty() ? "" : ",") + std::to_string(c);
        if (!children.empty()) node += ",\"children\":[" + children + "]";
        if (n.mesh >= 0) {
            node += ",\"mesh\":" + std::to_string(n.mesh);
            if (doc.meshes[n.mesh].skinned) {
                // A skinned mesh without any skin joints makes the document invalid.
                if (skins.empty()) return "";
                node += ",\"skin\":0";
            }
        }
        nodes.push_back(node + "}");
        if (n.parent < 0) roots += (roots.empty() ? "" : ",") + std::to_string(i);
    }

    std::vector<std::string> animations;
    for (const Animation& a : doc.animations) {
        std::vector<std::string> channels, samplers;
        for (const Channel& c : a.channels) {
            const size_t count = c.times.size();
            // An empty channel is refused, as is one whose values do not pair up with its times.
            if (c.node < 0 || c.node >= static_cast<int>(doc.nodes.size()) || count == 0 ||
                (c.rotation ? c.rotations.size() : c.translations.size()) != count)
                return "";
            const int input = b.Accessor(c.times.data(), count, 1, 5126, 4, "SCALAR", 0, true);
            std::vector<float> values;
            if (c.rotation)
                for (const Quat& q : c.rotations) values.insert(values.end(), {q.x, q.y, q.z, q.w});
            else
                for (const Vec3& t : c.translations) values.insert(values.end(), {t.x, t.y, t.z});
            const int output = b.Accessor(values.data(), count, c.rotation ? 4 : 3, 5126, 4, c.rotation ? "VEC4" : "VEC3", 0);
            samplers.push_back("{\"input\":" + std::to_string(input) + ",\"output\":" + std::to_string(output) +
                               ",\"interpolation\":\"LINEAR\"}");
            // Each channel has its own sampler, pushed just before, so the last index is the right
            // one.
            channels.push_back("{\"sampler\":" + std::to_string(samplers.size() - 1) + ",\"target\":{\"node\":" +
                               std::to_string(c.node) + ",\"path\":\"" + (c.rotation ? "rotation" : "translation") + "\"}}");
        }
        animations.push_back("{\"name\":" + detail::Quoted(a.name) + ",\"channels\":[" + Builder::Join(channels) +
                             "],\"samplers\":[" + Builder::Join(samplers) + "]}");
    }

    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"Vorlane data makers\"},\"scene\":0,"
                       "\"scenes\":[{\"nodes\":[" + roots + "]}],\"nodes\":[" + Builder::Join(nodes) + "]";
    if (!meshes.empty()) json += ",\"meshes\":[" + Builder::Join(meshes) + "],\"materials\":[" + Builder::Join(materials) + "]";
    if (!images.empty())
        json += ",\"images\":[" + Builder::Join(images) + "],\"textures\":[" + Builder::Join(textures) +
                "],\"samplers\":[{\"magFilter\":9728,\"minFilter\":9728}]";
    if (!skins.empty()) json += ",\"skins\":" + skins;
    if (!animations.empty()) json += ",\"animations\":[" + Builder::Join(animations) + "]";
    // Both chunks must be multiples of four bytes long: zeros fill this one, spaces the JSON. The
    // padding comes before the sizes are written, so they include it.
    std::string bin = b.Bin();
    while (bin.size() % 4) bin.push_back(0);
    if (!bin.empty()) json += ",\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}],\"bufferViews\":[" + b.Views() + "]";
    if (!b.Accessors().empty()) json += ",\"accessors\":[" + b.Accessors() + "]";
    json += "}";
    while (json.size() % 4) json.push_back(' ');

    std::string out = "glTF";
    detail::Put32(&out, 2);
    // The whole file: a 12-byte header and 8 bytes before each chunk. With 200 bytes of JSON and
    // 64 of data this is 12 + 8 + 200 + 8 + 64 = 292.
    detail::Put32(&out, static_cast<uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    detail::Put32(&out, static_cast<uint32_t>(json.size()));
    detail::Put32(&out, 0x4E4F534Au);  // "JSON"
    out += json;
    if (!bin.empty()) {
        detail::Put32(&out, static_cast<uint32_t>(bin.size()));
        detail::Put32(&out, 0x004E4942u);  // "BIN"
        out += bin;
    }
    return out;
}

// A box of the game's space (lo to hi) as 24 vertices with flat normals and 12 triangles, in glTF's
// space, all on one joint when skinned.
inline void AddGameBox(Mesh* mesh, const Vec3& lo, const Vec3& hi, uint8_t joint = 0) {
    struct Face {
        // Corner numbers are bit masks: bit 0 picks hi.x, bit 1 hi.y, bit 2 hi.z, so corner 6 is
        // (lo.x, hi.y, hi.z). Corners are repeated for each face because its vertices need that
        // face's normal.
        int corner[4];
        Vec3 normal;
    };
    static const Face faces[6] = {
        {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}}, {{0, 4, 5, 1}, {0, -1, 0}},
        {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}},
    };
    static const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (const Face& f : faces) {
        // Offsets the indexes so that boxes can be added to a mesh that already has some: a second
        // box starts at 24.
        const uint32_t first = static_cast<uint32_t>(mesh->vertices.size());
        for (int k = 0; k < 4; ++k) {
            const int c = f.corner[k];
            Vertex v;
            v.position = FromGame(Vec3{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z});
            v.normal = FromGame(f.normal);
            v.uv[0] = uvs[k][0];
            v.uv[1] = uvs[k][1];
            // The other three slots keep their zero weights, so the box follows this joint
            // rigidly.
            v.joints[0] = joint;
            mesh->vertices.push_back(v);
        }
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->indices.push_back(first + k);
    }
}

// A box of a model made of boxes, in the game's space, in one colour (0xAARRGGBB).
struct BoxPiece {
    // Opposite corners in any order; BoxModel sorts them per axis.
    Vec3 lo, hi;
    uint32_t colour;
};

// A model of boxes: one mesh per colour, each on a node of its own named prefix and its number, under a
// root node of that name when one is given (a clip that moves the root moves the whole model).
inline Document BoxModel(const std::vector<BoxPiece>& pieces, const std::string& prefix, const std::string& root = "") {
    Document doc;
    // Added first, so that the parent precedes the box nodes as Write requires.
    const int parent = root.empty() ? -1 : doc.AddNode(root, -1);
    std::vector<uint32_t> colours;
    std::vector<Mesh> meshes;
    for (const BoxPiece& p : pieces) {
        size_t i = 0;
        while (i < colours.size() && colours[i] != p.colour) ++i;
        if (i == colours.size()) {
            // i equals the old size here, so after both lists grow it points at the new mesh;
            // colours and meshes stay parallel.
            colours.push_back(p.colour);
            meshes.emplace_back();
            for (int c = 0; c < 4; ++c)
                meshes.back().colour[c] = static_cast<float>((p.colour >> (c == 3 ? 24 : 16 - 8 * c)) & 0xFF) / 255.0f;
        }
        // Sorted because AddGameBox ties each normal to lo or hi; swapped corners would leave the
        // normals pointing inwards.
        const Vec3 lo{std::fmin(p.lo.x, p.hi.x), std::fmin(p.lo.y, p.hi.y), std::fmin(p.lo.z, p.hi.z)};
        const Vec3 hi{std::fmax(p.lo.x, p.hi.x), std::fmax(p.lo.y, p.hi.y), std::fmax(p.lo.z, p.hi.z)};
        AddGameBox(&meshes[i], lo, hi);
    }
    for (size_t i = 0; i < meshes.size(); ++i) {
        doc.meshes.push_back(meshes[i]);
        // AddNode returns the new node's index, through which mesh i is attached; with the prefix
        // "box" the first node is "box0".
        doc.nodes[doc.AddNode(prefix + std::to_string(i), parent)].mesh = static_cast<int>(i);
    }
    return doc;
}

// The file of a model of one box (for stand-ins and fixtures).
inline std::string BoxFile(const Vec3& lo, const Vec3& hi, uint32_t colour = 0xFFFFFFFF) {
    // With no root name given, the file has the single node "box0" at the top of the scene.
    return Write(BoxModel({{lo, hi, colour}}, "box"));
}

}  // namespace gltf
