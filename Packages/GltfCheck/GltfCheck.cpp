/*
 * Decides whether the bytes of a binary glTF 2.0 file keep to a narrow, self-contained part of the
 * format. CheckGltf splits the container into its JSON and binary chunks, Parser turns the JSON
 * into a tree of Json nodes, and Checker walks that tree. The checks for views, accessors, skins
 * and nodes leave tables behind that later checks index, so their order matters. The first failure
 * ends the work. Nothing is converted or kept: the tree and the tables live only as long as the
 * call.
 */
#include "Packages/GltfCheck/GltfCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace Graphics {
namespace {

constexpr uint32_t CHUNK_JSON = 0x4E4F534A, CHUNK_BIN = 0x004E4942;
// Bounds the recursion of Value, and with it that of NoExtensions over the finished tree, so deep
// nesting can't use up the stack. The root has depth 0.
constexpr int MAX_DEPTH = 64;
// 16777216 elements. With a stride of at most 252 the byte sums in Accessor stay near 4.2 billion,
// which a double holds exactly.
constexpr double MAX_COUNT = 1 << 24;

// ---- a JSON tree

struct Json {
    enum Kind { NONE, NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT } kind = NONE;
    double number = 0;
    std::string text;
    std::vector<Json> items;   // an array's, or an object's values
    std::vector<std::string> keys;  // an object's names, one per value

    // Gives null for a missing name and also for a node that isn't an object, so lookups can be
    // chained with one null test. Of two equal names the first is found.
    const Json* Member(const char* name) const {
        if (kind != OBJECT) return nullptr;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == name) return &items[i];
        return nullptr;
    }
};

// A recursive-descent reader with one cursor, m_at. After a false the cursor and the output are
// left half done, so the caller must drop both.
class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    bool Document(Json* out) {
        if (!Value(out, 0)) return false;
        Space();
        // Only blanks may follow the value: "{} " passes and "{} x" doesn't.
        return m_at == m_text.size();
    }

private:
    void Space() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }
    bool Literal(const char* word) {
        const size_t n = std::strlen(word);
        // compare cuts the range at the end of the text, so a word broken off there simply doesn't
        // match. What follows the word is left to the caller: "truex" fails when a comma, a close
        // or the end is expected.
        if (m_text.compare(m_at, n, word) != 0) return false;
        m_at += n;
        return true;
    }
    // Appends to out without clearing it, so out must come in empty. The cursor has to stand on
    // the opening quote and ends up behind the closing one.
    bool String(std::string* out) {
        if (m_at >= m_text.size() || m_text[m_at] != '"') return false;
        ++m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') return true;
            // JSON allows no raw control characters in a string. The cast keeps UTF-8 bytes of
            // 0x80 and above from counting as negative and being refused here.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            if (m_at >= m_text.size()) return false;
            const char e = m_text[m_at++];
            switch (e) {
            case '"': case '\\': case '/': out->push_back(e); break;
            case 'b': out->push_back('\b'); break;
            case 'f': out->push_back('\f'); break;
            case 'n': out->push_back('\n'); break;
            case 'r': out->push_back('\r'); break;
            case 't': out->push_back('\t'); break;
            case 'u':
                // Names that matter here are plain ASCII: an escaped character is kept as a marker.
                if (m_at + 4 > m_text.size()) return false;
                for (int i = 0; i < 4; ++i)
                    if (!std::isxdigit(static_cast<unsigned char>(m_text[m_at + i]))) return false;
                m_at += 4;
                out->push_back('?');
                break;
            default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    // Walks over the number by hand before strtod sees it, because strtod would also take forms
    // such as "inf", hexadecimal or a leading plus, which JSON doesn't have.
    bool Number(double* out) {
        const size_t start = m_at;
        if (m_at < m_text.size() && m_text[m_at] == '-') ++m_at;
        auto digits = [&] {
            const size_t from = m_at;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') ++m_at;
            return m_at > from;
        };
        if (!digits()) return false;
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            ++m_at;
            if (!digits()) return false;
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-')) ++m_at;
            if (!digits()) return false;
        }
        // strtod needs a terminated string, and the view has no terminator of its own.
        const std::string number(m_text.substr(start, m_at - start));
        char* end = nullptr;
        *out = std::strtod(number.c_str(), &end);
        // A number too large for a double, such as 1e999, comes back as infinity and is refused,
        // so later checks can compare and round without special cases.
        return end && *end == '\0' && std::isfinite(*out);
    }
    bool Value(Json* out, int depth) {
        if (depth > MAX_DEPTH) return false;
        Space();
        if (m_at >= m_text.size()) return false;
        const char c = m_text[m_at];
        if (c == '{' || c == '[') {
            ++m_at;
            const bool object = c == '{';
            const char close = object ? '}' : ']';
            out->kind = object ? Json::OBJECT : Json::ARRAY;
            Space();
            // An empty list or object ends here; the loop below expects at least one element.
            if (m_at < m_text.size() && m_text[m_at] == close) return ++m_at, true;
            for (;;) {
                if (object) {
                    Space();
                    std::string key;
                    if (!String(&key)) return false;
                    Space();
                    if (m_at >= m_text.size() || m_text[m_at++] != ':') return false;
                    out->keys.push_back(std::move(key));
                }
                // The element is added first and filled in place. The pointer to it holds during
                // the inner call, since that call adds only to the element's own lists.
                out->items.emplace_back();
                if (!Value(&out->items.back(), depth + 1)) return false;
                Space();
                if (m_at >= m_text.size()) return false;
                // Without a comma the matching close must come next, so "[1}" fails. After a comma
                // another element is required: "[1,]" fails because "]" starts no value.
                if (m_text[m_at] != ',') return m_text[m_at++] == close;
                ++m_at;
            }
        }
        if (c == '"') {
            out->kind = Json::STRING;
            return String(&out->text);
        }
        if (Literal("true") || Literal("false")) {
            out->kind = Json::BOOLEAN;
            return true;
        }
        if (Literal("null")) {
            out->kind = Json::NUL;
            return true;
        }
        // What is none of the kinds above is tried as a number, so a broken word such as "nul" is
        // refused by Number for want of digits.
        out->kind = Json::NUMBER;
        return Number(&out->number);
    }

    std::string_view m_text;
    size_t m_at = 0;
};

// ---- the checks

uint32_t Read32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// A stride of 0 means that the view names none and its elements lie close together.
struct ViewInfo {
    size_t offset, length, stride;
};
// The offset counts from the start of the view, not of the buffer. The stride is already worked
// out and never 0, and component holds the glTF code, such as 5126 for float.
struct AccessorInfo {
    size_t view, offset, stride, count;
    int component;
    std::string type;
};

// Good for one Run, since the tables are added to and never cleared. The tree and the binary bytes
// are borrowed and must outlive the object.
class Checker {
public:
    Checker(const Json& root, std::string_view bin) : m_root(root), m_bin(bin) {}

    bool Run(std::string* reason) {
        // Set before the first check, because Fail writes through it. Skins comes before Nodes,
        // which looks up joint counts, and Nodes before Meshes, which compares joint numbers with
        // the skins found there.
        m_reason = reason;
        return NoExtensions(m_root) && Asset() && Buffers() && Views() && Accessors() && Images() && Textures() &&
               Materials() && Skins() && Nodes() && Meshes() && Scenes() && Animations();
    }

private:
    bool Fail(const std::string& why) {
        *m_reason = why;
        return false;
    }

    // A list that is absent and one of the wrong kind both give null, so Count gives 0 and an
    // index into it can't pass.
    const Json* Array(const char* name) const {
        const Json* a = m_root.Member(name);
        return a && a->kind == Json::ARRAY ? a : nullptr;
    }
    size_t Count(const char* name) const {
        const Json* a = Array(name);
        return a ? a->items.size() : 0;
    }
    // A member that is absent, or a whole number in [0, limit).
    static bool Index(const Json* v, size_t limit, bool required, size_t* out = nullptr) {
        // An absent optional member passes and leaves out as it was, so callers start it at 0 and
        // ask Member again where the difference matters.
        if (!v) return !required;
        // With a limit of 3, 2 passes while 3, -1 and 1.5 fail. The comparison is made on the
        // double, before the cast, because casting a number that doesn't fit is undefined.
        if (v->kind != Json::NUMBER || v->number < 0 || v->number != std::floor(v->number) ||
            v->number >= static_cast<double>(limit))
            return false;
        if (out) *out = static_cast<size_t>(v->number);
        return true;
    }
    // Unlike Index, the upper bound belongs to the range and an absent member fails; callers test
    // for optional members themselves.
    static bool Whole(const Json* v, double low, double high, double* out) {
        if (!v || v->kind != Json::NUMBER || v->number != std::floor(v->number) || v->number < low || v->number > high)
            return false;
        *out = v->number;
        return true;
    }
    // An absent member passes; a present one must hold exactly n numbers.
    static bool Numbers(const Json* v, size_t n) {
        if (!v) return true;
        if (v->kind != Json::ARRAY || v->items.size() != n) return false;
        for (const Json& x : v->items)
            if (x.kind != Json::NUMBER) return false;
        return true;
    }
    // Runs one check over the entries of a top-level list; an absent list passes. Entries go in
    // order and the first failure stops the run, so a check that adds one row per entry builds a
    // table with the same indices as the JSON list: m_views[2] belongs to bufferViews[2].
    bool Members(const char* array, bool (Checker::*each)(const Json&, size_t)) {
        const Json* a = m_root.Member(array);
        if (!a) return true;
        if (a->kind != Json::ARRAY) return Fail(std::string(array) + " is not a list");
        for (size_t i = 0; i < a->items.size(); ++i) {
            if (a->items[i].kind != Json::OBJECT) return Fail(std::string(array) + " holds a non-object");
            if (!(this->*each)(a->items[i], i)) return false;
        }
        return true;
    }

    // Searches the whole tree, so an extension on a nested texture is found as well as one at the
    // root. An empty extensionsUsed list is let through, as it names nothing.
    bool NoExtensions(const Json& v) {
        for (size_t i = 0; i < v.keys.size(); ++i) {
            const std::string& key = v.keys[i];
            if (key == "extensions" || key == "extensionsRequired" ||
                (key == "extensionsUsed" && v.items[i].kind == Json::ARRAY && !v.items[i].items.empty()))
                return Fail("extensions");
        }
        // Covers the elements of arrays as well as the values of objects, as both lie in items.
        for (const Json& item : v.items)
            if (!NoExtensions(item)) return false;
        return true;
    }

    bool Asset() {
        if (m_root.kind != Json::OBJECT) return Fail("not an object");
        const Json* asset = m_root.Member("asset");
        const Json* version = asset ? asset->Member("version") : nullptr;
        // The text must be exactly "2.0"; a number 2.0 or a text "2.1" is refused.
        if (!version || version->kind != Json::STRING || version->text != "2.0") return Fail("not glTF 2.0");
        return true;
    }

    bool Buffers() {
        const size_t n = Count("buffers");
        if (n > 1) return Fail("more than one buffer");
        if (m_root.Member("buffers") && !Array("buffers")) return Fail("bad buffers");
        if (n == 1) {
            const Json& b = Array("buffers")->items[0];
            double length = 0;
            // The buffer may be shorter than the chunk, which leaves room for padding at its end,
            // but not longer. A uri would point to data outside the file. Without a binary chunk
            // m_bin is empty, so no length can pass.
            if (b.kind != Json::OBJECT || b.Member("uri") || !Whole(b.Member("byteLength"), 1, static_cast<double>(m_bin.size()), &length))
                return Fail("the buffer is not the file's own");
            // Never larger than m_bin, so a range that is checked against it also lies within the
            // bytes.
            m_bufferLength = static_cast<size_t>(length);
        }
        return true;
    }

    bool View(const Json& v, size_t) {
        double offset = 0, length = 0, stride = 0;
        if (!Index(v.Member("buffer"), Count("buffers"), true)) return Fail("a view without its buffer");
        if (v.Member("byteOffset") && !Whole(v.Member("byteOffset"), 0, static_cast<double>(m_bufferLength), &offset))
            return Fail("bad view offset");
        // With a buffer of 100 bytes and an offset of 60, a length of 40 passes and 41 fails. The
        // sum is taken in double, so it can't wrap round.
        if (!Whole(v.Member("byteLength"), 1, static_cast<double>(m_bufferLength), &length) || offset + length > m_bufferLength)
            return Fail("a view past its buffer");
        // The range is tested first, so the cast for the remainder works on a small whole number.
        if (v.Member("byteStride") && (!Whole(v.Member("byteStride"), 4, 252, &stride) || static_cast<int>(stride) % 4 != 0))
            return Fail("bad view stride");
        m_views.push_back(ViewInfo{static_cast<size_t>(offset), static_cast<size_t>(length), static_cast<size_t>(stride)});
        return true;
    }
    bool Views() { return Members("bufferViews", &Checker::View); }

    bool Accessor(const Json& a, size_t) {
        // The number of components in an element. With SIZES it gives the element's bytes.
        static const std::map<std::string, int> TYPES = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4},
                                                         {"MAT2", 4},   {"MAT3", 9}, {"MAT4", 16}};
        static const std::map<int, int> SIZES = {{5120, 1}, {5121, 1}, {5122, 2}, {5123, 2}, {5125, 4}, {5126, 4}};
        size_t view = 0;
        double component = 0, count = 0, offset = 0;
        // Sparse accessors are refused because their values would lie in further views that the
        // range test below doesn't look at.
        if (a.Member("sparse") || !Index(a.Member("bufferView"), m_views.size(), true, &view))
            return Fail("an accessor without its view");
        const Json* type = a.Member("type");
        if (!type || type->kind != Json::STRING || !TYPES.count(type->text)) return Fail("bad accessor type");
        // The range lets 5124 through, which has no row in SIZES, so the lookup is needed as well.
        if (!Whole(a.Member("componentType"), 5120, 5126, &component) || !SIZES.count(static_cast<int>(component)))
            return Fail("bad component type");
        // At least 1, so count - 1 below can't go negative.
        if (!Whole(a.Member("count"), 1, MAX_COUNT, &count)) return Fail("bad accessor count");
        if (a.Member("byteOffset") && !Whole(a.Member("byteOffset"), 0, static_cast<double>(m_bufferLength), &offset))
            return Fail("bad accessor offset");
        // VEC3 of 5126 gives 3 * 4 = 12 bytes.
        const size_t element = static_cast<size_t>(TYPES.at(type->text) * SIZES.at(static_cast<int>(component)));
        const ViewInfo& v = m_views[view];
        const size_t stride = v.stride ? v.stride : element;
        // The last element needs only its own bytes, not a full stride: 10 elements of 12 bytes at
        // a stride of 16 take 16 * 9 + 12 = 156, so a view of 156 bytes is enough. A stride below
        // the element's size would make elements overlap.
        if (stride < element ||
            static_cast<double>(offset) + static_cast<double>(stride) * (count - 1) + static_cast<double>(element) >
                static_cast<double>(v.length))
            return Fail("an accessor past its view");
        m_accessors.push_back(AccessorInfo{view, static_cast<size_t>(offset), stride, static_cast<size_t>(count),
                                           static_cast<int>(component), type->text});
        return true;
    }
    bool Accessors() { return Members("accessors", &Checker::Accessor); }

    bool Image(const Json& i, size_t) {
        // The picture must lie in a view of the file's own buffer. Only its stated kind is checked
        // after that, not its bytes.
        if (i.Member("uri") || !Index(i.Member("bufferView"), m_views.size(), true)) return Fail("a picture outside the file");
        const Json* mime = i.Member("mimeType");
        if (!mime || mime->kind != Json::STRING || (mime->text != "image/png" && mime->text != "image/jpeg"))
            return Fail("a picture of no known kind");
        return true;
    }
    bool Images() { return Members("images", &Checker::Image); }

    bool Texture(const Json& t, size_t) {
        // Both members may be absent. Images and samplers are counted in the JSON, so no table is
        // needed.
        if (!Index(t.Member("source"), Count("images"), false) || !Index(t.Member("sampler"), Count("samplers"), false))
            return Fail("a texture without its picture");
        return true;
    }
    bool Textures() { return Members("textures", &Checker::Texture); }

    // An absent reference passes. The limit of 1 for texCoord leaves 0 as the only set a material
    // may use.
    bool TextureRef(const Json* ref) {
        if (!ref) return true;
        if (ref->kind != Json::OBJECT || !Index(ref->Member("index"), Count("textures"), true) ||
            !Index(ref->Member("texCoord"), 1, false))
            return Fail("a material without its texture");
        return true;
    }
    bool Material(const Json& m, size_t) {
        const Json* pbr = m.Member("pbrMetallicRoughness");
        if (pbr && pbr->kind != Json::OBJECT) return Fail("bad material");
        if (pbr && (!TextureRef(pbr->Member("baseColorTexture")) || !TextureRef(pbr->Member("metallicRoughnessTexture")) ||
                    !Numbers(pbr->Member("baseColorFactor"), 4)))
            return false;
        return TextureRef(m.Member("normalTexture")) && TextureRef(m.Member("occlusionTexture")) &&
               TextureRef(m.Member("emissiveTexture"));
    }
    bool Materials() { return Members("materials", &Checker::Material); }

    bool Skin(const Json& s, size_t) {
        const Json* joints = s.Member("joints");
        size_t matrices = 0;
        // At least one joint and at most 256.
        if (!joints || joints->kind != Json::ARRAY || joints->items.empty() || joints->items.size() > 256)
            return Fail("a skin without joints");
        // Nodes hasn't run yet, so joints are compared with the length of the JSON list.
        for (const Json& j : joints->items)
            if (!Index(&j, Count("nodes"), true)) return Fail("a joint that is no node");
        // The matrices are required here: float MAT4, at least one per joint. More matrices than
        // joints are let through.
        if (!Index(s.Member("inverseBindMatrices"), m_accessors.size(), true, &matrices) ||
            m_accessors[matrices].type != "MAT4" || m_accessors[matrices].component != 5126 ||
            m_accessors[matrices].count < joints->items.size())
            return Fail("a skin without its matrices");
        if (!Index(s.Member("skeleton"), Count("nodes"), false)) return Fail("a skin of no skeleton");
        // The row number is the skin's index. Node passes the count on to Mesh by way of
        // m_meshSkins.
        m_skinJoints.push_back(joints->items.size());
        return true;
    }
    bool Skins() { return Members("skins", &Checker::Skin); }

    bool Node(const Json& n, size_t self) {
        size_t mesh = 0, skin = 0;
        // Meshes are counted in the JSON because they are checked after the nodes; skins already
        // have their table.
        if (!Index(n.Member("mesh"), Count("meshes"), false, &mesh) || !Index(n.Member("skin"), m_skinJoints.size(), false, &skin) ||
            !Index(n.Member("camera"), Count("cameras"), false))
            return Fail("a node of a missing mesh, skin or camera");
        if (!Numbers(n.Member("matrix"), 16) || !Numbers(n.Member("translation"), 3) ||
            !Numbers(n.Member("rotation"), 4) || !Numbers(n.Member("scale"), 3) || n.Member("weights"))
            return Fail("bad node transform");
        if (const Json* children = n.Member("children")) {
            if (children->kind != Json::ARRAY) return Fail("bad children");
            for (const Json& c : children->items) {
                size_t child = 0;
                // emplace doesn't replace an entry, so its false shows that the child already has
                // a parent or is listed twice.
                if (!Index(&c, Count("nodes"), true, &child) || child == self || !m_parents.emplace(child, self).second)
                    return Fail("a node with two parents or none");
            }
        }
        // Member is asked again because an absent index also leaves 0. A mesh can be drawn by
        // several nodes with different skins, hence one entry per node.
        if (n.Member("mesh") && n.Member("skin")) m_meshSkins.emplace(mesh, m_skinJoints[skin]);
        return true;
    }
    bool Nodes() {
        if (!Members("nodes", &Checker::Node)) return false;
        // No node is its own ancestor.
        for (const auto& [child, parent] : m_parents) {
            // Climbs from the parent towards the root. With 1 under 2 and 2 under 1, the climb
            // from child 1 starts at 2, reaches 1 and fails. The step limit ends a climb that runs
            // into a circle the child itself isn't part of.
            size_t at = parent, steps = 0;
            for (auto up = m_parents.find(at); up != m_parents.end(); up = m_parents.find(at)) {
                at = up->second;
                if (at == child || ++steps > m_parents.size()) return Fail("nodes in a circle");
            }
        }
        return true;
    }

    // The largest value of an unsigned integer accessor.
    bool Largest(const AccessorInfo& a, uint32_t* out) const {
        // Codes for unsigned 1, 2 and 4 byte integers; signed and float components give 0 and are
        // refused.
        const size_t width = a.component == 5121 ? 1 : a.component == 5123 ? 2 : a.component == 5125 ? 4 : 0;
        if (!width) return false;
        // SCALAR serves the indices and VEC4 the joints; other types aren't read.
        const size_t components = a.type == "SCALAR" ? 1 : a.type == "VEC4" ? 4 : 0;
        if (!components) return false;
        // Adds both offsets, since an accessor counts from its view and a view from the buffer.
        const size_t base = m_views[a.view].offset + a.offset;
        uint32_t largest = 0;
        for (size_t i = 0; i < a.count; ++i)
            for (size_t c = 0; c < components; ++c) {
                // Cleared for each value, because memcpy fills only its first width bytes. On a
                // little-endian machine these are the low ones.
                uint32_t v = 0;
                // There is no range test here: Accessor has shown that the last element ends
                // within its view, and View that the view ends within the buffer.
                std::memcpy(&v, m_bin.data() + base + i * a.stride + c * width, width);
                largest = std::max(largest, v);
            }
        *out = largest;
        return true;
    }

    bool Mesh(const Json& m, size_t self) {
        const Json* primitives = m.Member("primitives");
        // Weights belong to morph targets, which are refused here and at the primitive.
        if (!primitives || primitives->kind != Json::ARRAY || primitives->items.empty() || m.Member("weights"))
            return Fail("a mesh without primitives");
        for (const Json& p : primitives->items) {
            const Json* attributes = p.kind == Json::OBJECT ? p.Member("attributes") : nullptr;
            // Mode 4 is a list of triangles and also what an absent mode means, so only 4 is let
            // through.
            double mode = 4;
            if (!attributes || attributes->kind != Json::OBJECT || p.Member("targets") ||
                (p.Member("mode") && !Whole(p.Member("mode"), 4, 4, &mode)))
                return Fail("a primitive that is no list of triangles");
            if (!Index(p.Member("material"), Count("materials"), false)) return Fail("a primitive without its material");
            size_t position = 0;
            if (!Index(attributes->Member("POSITION"), m_accessors.size(), true, &position) ||
                m_accessors[position].type != "VEC3" || m_accessors[position].component != 5126)
                return Fail("a primitive without positions");
            // The yardstick for the primitive: the other attributes must have this count, and the
            // indices must stay below it.
            const size_t vertices = m_accessors[position].count;
            for (size_t k = 0; k < attributes->keys.size(); ++k) {
                const std::string& name = attributes->keys[k];
                const Json& value = attributes->items[k];
                size_t a = 0;
                if (!Index(&value, m_accessors.size(), true, &a) || m_accessors[a].count != vertices)
                    return Fail("an attribute of another length: " + name);
                const AccessorInfo& info = m_accessors[a];
                const bool real = info.component == 5126;
                const bool unit = real || info.component == 5121 || info.component == 5123;
                // Stays false until a branch accepts the name with its type, so an unknown name
                // such as TEXCOORD_2 is refused. JOINTS_0 and WEIGHTS_0 each ask for the other, as
                // one without the other can't be used. POSITION was tested above and passes by
                // name.
                bool fits = false;
                if (name == "NORMAL")
                    fits = real && info.type == "VEC3";
                else if (name == "TANGENT")
                    fits = real && info.type == "VEC4";
                else if (name == "TEXCOORD_0" || name == "TEXCOORD_1")
                    fits = unit && info.type == "VEC2";
                else if (name == "COLOR_0")
                    fits = unit && (info.type == "VEC3" || info.type == "VEC4");
                else if (name == "WEIGHTS_0")
                    fits = unit && info.type == "VEC4" && attributes->Member("JOINTS_0");
                else if (name == "JOINTS_0")
                    fits = (info.component == 5121 || info.component == 5123) && info.type == "VEC4" &&
                           attributes->Member("WEIGHTS_0");
                else
                    fits = name == "POSITION";
                if (!fits) return Fail("an attribute of no known kind: " + name);
                if (name == "JOINTS_0") {
                    uint32_t largest = 0;
                    if (!Largest(info, &largest)) return Fail("bad joints");
                    // Compares with each skin the mesh is drawn with: for a skin of 10 joints a
                    // largest value of 9 passes and 10 fails. A mesh drawn without a skin has no
                    // entries and nothing to compare.
                    for (auto [skin, end] = m_meshSkins.equal_range(self); skin != end; ++skin)
                        if (largest >= skin->second) return Fail("a joint past its skin");
                }
            }
            size_t indices = 0;
            if (p.Member("indices")) {
                uint32_t largest = 0;
                // Largest refuses components that aren't unsigned integers. With 24 vertices the
                // highest index may be 23, and the count must be a multiple of 3 to make whole
                // triangles.
                if (!Index(p.Member("indices"), m_accessors.size(), true, &indices) || m_accessors[indices].type != "SCALAR" ||
                    !Largest(m_accessors[indices], &largest) || largest >= vertices || m_accessors[indices].count % 3 != 0)
                    return Fail("indices past the vertices");
            } else if (vertices % 3 != 0) {
                return Fail("a triangle cut short");
            }
        }
        return true;
    }
    bool Meshes() { return Members("meshes", &Checker::Mesh); }

    bool Scene(const Json& s, size_t) {
        // A scene without nodes passes.
        if (const Json* nodes = s.Member("nodes")) {
            if (nodes->kind != Json::ARRAY) return Fail("bad scene");
            for (const Json& n : nodes->items)
                if (!Index(&n, Count("nodes"), true)) return Fail("a scene of missing nodes");
        }
        return true;
    }
    bool Scenes() {
        if (!Index(m_root.Member("scene"), Count("scenes"), false)) return Fail("no such scene");
        return Members("scenes", &Checker::Scene);
    }

    bool Animation(const Json& a, size_t) {
        const Json* channels = a.Member("channels");
        const Json* samplers = a.Member("samplers");
        if (!channels || channels->kind != Json::ARRAY || !samplers || samplers->kind != Json::ARRAY)
            return Fail("an animation without channels");
        // Samplers go before channels because the channel loop reads a sampler's output without
        // testing it again.
        for (const Json& s : samplers->items) {
            size_t input = 0, output = 0;
            if (s.kind != Json::OBJECT || !Index(s.Member("input"), m_accessors.size(), true, &input) ||
                !Index(s.Member("output"), m_accessors.size(), true, &output) || m_accessors[input].type != "SCALAR" ||
                m_accessors[input].component != 5126 || m_accessors[output].component != 5126)
                return Fail("an animation sampler without its keys");
            const Json* interpolation = s.Member("interpolation");
            const bool cubic = interpolation && interpolation->kind == Json::STRING && interpolation->text == "CUBICSPLINE";
            if (interpolation && (interpolation->kind != Json::STRING ||
                                  (interpolation->text != "LINEAR" && interpolation->text != "STEP" && !cubic)))
                return Fail("bad interpolation");
            // A cubic spline stores an in-tangent, a value and an out-tangent per key, so 10 keys
            // need 30 outputs; the other two kinds need 10.
            if (m_accessors[output].count != m_accessors[input].count * (cubic ? 3 : 1)) return Fail("keys without values");
        }
        for (const Json& c : channels->items) {
            const Json* target = c.kind == Json::OBJECT ? c.Member("target") : nullptr;
            const Json* path = target && target->kind == Json::OBJECT ? target->Member("path") : nullptr;
            size_t sampler = 0;
            // The order counts: target may be null and is tested before it is used for the node. A
            // channel that isn't an object already fails at its sampler.
            if (!Index(c.Member("sampler"), samplers->items.size(), true, &sampler) || !target ||
                !Index(target->Member("node"), Count("nodes"), true) || !path || path->kind != Json::STRING)
                return Fail("a channel without its node");
            const std::string& kind = path->text;
            // The empty text stands for a path that isn't taken, such as weights, and is refused
            // below.
            const std::string want = kind == "rotation" ? "VEC4" : (kind == "translation" || kind == "scale") ? "VEC3" : "";
            // Index accepted this member in the sampler loop, so it exists and is a whole number
            // within m_accessors.
            const size_t output = static_cast<size_t>(samplers->items[sampler].Member("output")->number);
            if (want.empty() || m_accessors[output].type != want) return Fail("a channel of another kind: " + kind);
        }
        return true;
    }
    bool Animations() { return Members("animations", &Checker::Animation); }

    const Json& m_root;
    std::string_view m_bin;
    std::string* m_reason = nullptr;
    size_t m_bufferLength = 0;
    std::vector<ViewInfo> m_views;
    std::vector<AccessorInfo> m_accessors;
    // Joints per skin, by skin index.
    std::vector<size_t> m_skinJoints;
    // Child to parent. One entry per child is what lets Node notice a second parent and Nodes
    // climb upwards.
    std::map<size_t, size_t> m_parents;
    std::multimap<size_t, size_t> m_meshSkins;  // mesh -> joints of a skin it is drawn with
};

}  // namespace

bool CheckGltf(const std::string& bytes, std::string* reason) {
    // 20 bytes are the 12 of the file header and the 8 of the first chunk's header. The size is
    // tested first because the reads here and below rely on it. The length in the header must be
    // the whole size, so cut or lengthened content is refused.
    if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0 || Read32(bytes, 4) != 2 || Read32(bytes, 8) != bytes.size()) {
        *reason = "not glTF 2.0 binary content";
        return false;
    }
    const uint32_t jsonLength = Read32(bytes, 12);
    // The subtraction is on the side of the size, which is at least 20, so a huge length can't
    // wrap round.
    if (Read32(bytes, 16) != CHUNK_JSON || jsonLength > bytes.size() - 20) {
        *reason = "no JSON chunk";
        return false;
    }
    std::string_view bin;
    const size_t next = 20 + static_cast<size_t>(jsonLength);
    // The binary chunk may be absent; bin then stays empty.
    if (next < bytes.size()) {
        if (bytes.size() - next < 8) {
            *reason = "a cut chunk";
            return false;
        }
        const uint32_t binLength = Read32(bytes, next);
        // The chunk must reach exactly to the end, so nothing can follow it. With 100 bytes and a
        // JSON length of 40, next is 60 and the binary length must be 32.
        if (Read32(bytes, next + 4) != CHUNK_BIN || binLength != bytes.size() - next - 8) {
            *reason = "a chunk that is not the binary buffer";
            return false;
        }
        // A view into bytes, not a copy; it is used only during this call.
        bin = std::string_view(bytes).substr(next + 8, binLength);
    }
    Json root;
    if (!Parser(std::string_view(bytes).substr(20, jsonLength)).Document(&root)) {
        *reason = "bad JSON";
        return false;
    }
    return Checker(root, bin).Run(reason);
}

}  // namespace Graphics
