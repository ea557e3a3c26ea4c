// The billboard: a picture's frames (side by side in it) on a quad that faces the scene's camera, drawn
// blended after the opaque scene without hiding what lies behind it.
#include "Graphics3D.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>
#include <string>
#include <vector>
#include "Common/Interface/Billboard.h"
#include "Common/PackageLog.h"
#include "KeywordText.h"
#include "Platform/Files.h"
#include "Platform/Render.h"
#include "SceneAccess.h"

namespace graphics3d {
namespace {

constexpr char HEADER[] = "VDBBS";
constexpr int VERSION = 1;
constexpr int MAX_FRAMES = 64;
constexpr DWORD MAX_FRAME_MS = 60000;
constexpr const char* FALLBACK_FOLDER = "May/";

// The defaults stand for lines a file leaves out: a file with just a picture gives one frame of
// 100 ms at size 1 by 1.
struct BillboardFile {
    std::string picture;  // beside the file
    int frames = 1;
    DWORD frameMs = 100;
    float width = 1.0f, height = 1.0f;
    DWORD colour = 0xFFFFFFFF;
};

// Fills a local record and copies it at the end, so *out keeps its old content when a line is
// refused.
bool Parse(const std::string& text, BillboardFile* out) {
    BillboardFile file;
    const bool read = ReadKeywordText(text, HEADER, VERSION, [&](const std::string& keyword, std::istream& fields) {
        if (keyword == "picture") return static_cast<bool>(fields >> file.picture);
        // These limits carry Update: a frame time above zero can be divided by, and the longest
        // cycle, 64 * 60000 = 3840000 ms, fits a DWORD.
        if (keyword == "frames")
            return (fields >> file.frames >> file.frameMs) && file.frames >= 1 && file.frames <= MAX_FRAMES &&
                   file.frameMs > 0 && file.frameMs <= MAX_FRAME_MS;
        if (keyword == "size")
            return (fields >> file.width >> file.height) && file.width > 0 && file.height > 0 && file.width <= 1000 &&
                   file.height <= 1000;
        if (keyword == "colour") {
            unsigned long colour = 0;
            // The digits are hexadecimal, so "ff" reads as 255.
            if (!(fields >> std::hex >> colour)) return false;
            file.colour = static_cast<DWORD>(colour);
        }
        // Unknown keywords are passed over, not refused.
        return true;
    });
    if (!read || file.picture.empty()) return false;
    *out = file;
    return true;
}

// Compares the last four characters in lower case, so "A.TGA" counts. The cast to unsigned char is
// needed because tolower is undefined for negative values.
bool EndsWithTga(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tga";
}

class CBillboard : public Billboard {
public:
    CBillboard() { _ComponentReference(this); }
    ~CBillboard() override { Drop(); }

    BOOL Load(const char* name) override {
        Drop();
        if (!name || !*name) return 0;
        std::string path = name;
        // The name is tried as given first, then under the fallback folder.
        if (!Platform::FileExists(path)) path = FALLBACK_FOLDER + path;
        std::string text;
        BillboardFile file;
        const bool read = Platform::ReadWholeFile(path, &text);
        if (!read || !Parse(text, &file)) {
            WritePackageLogOnce(("Billboard " + path).c_str(), "Billboard: cannot load %s: %s", name,
                                read ? "not a billboard" : "cannot read the file");
            return 0;
        }
        const size_t slash = path.find_last_of("/\\");
        // Built from the path that was really read, so a billboard found in the fallback folder
        // takes its picture from there too.
        m_strPicture = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + file.picture;
        m_file = file;
        m_bLoaded = true;
        m_nFrame = 0;
        m_dwTime = 0;
        SceneAccess scene;
        // With a renderer at hand a bad picture fails the load at once. Without one the load
        // succeeds and the first Render uploads the picture.
        if (Platform::Renderer* renderer = scene.GetRenderer()) {
            if (!Upload(renderer)) {
                WritePackageLogOnce(("Billboard " + m_strPicture).c_str(), "Billboard: cannot load %s: its picture %s",
                                    name, m_strPicture.c_str());
                Drop();
                return 0;
            }
        }
        return 1;
    }

    void Update(DWORD elapsed) override {
        if (!m_bLoaded) return;
        // The clock wraps at the end of the cycle: with 4 frames of 100 ms, 350 + 120 = 470
        // becomes 70, which is frame 0. The frame thus stays below the frame count and can index
        // m_vecMeshes.
        m_dwTime = (m_dwTime + elapsed) % (m_file.frameMs * static_cast<DWORD>(m_file.frames));
        m_nFrame = static_cast<int>(m_dwTime / m_file.frameMs);
    }

    void Render(const Vector3& position) override {
        if (!m_bLoaded) return;
        SceneAccess scene;
        Platform::Renderer* renderer = scene.GetRenderer();
        if (!renderer || !Upload(renderer)) return;
        // The camera's right and up in the world, from the columns of its view matrix.
        const Matrix4& view = scene.Get()->GetViewMatrix();
        const Vector3 right = Vector3(view.m[0][0], view.m[1][0], view.m[2][0]).Normalized();
        const Vector3 up = Vector3(view.m[0][1], view.m[1][1], view.m[2][1]).Normalized();
        const Vector3 forward = Vector3(view.m[0][2], view.m[1][2], view.m[2][2]).Normalized();
        // The quad spans -0.5 to 0.5 along x and z, so the full width goes on the right axis and
        // the full height on the up axis. Forward takes the y row, which turns the quad's -y
        // normal back against it.
        const Vector3 r = right * m_file.width, u = up * m_file.height;
        const Matrix4 world{r.x, r.y, r.z, 0, forward.x, forward.y, forward.z, 0, u.x, u.y, u.z, 0,
                            position.x, position.y, position.z, 1};
        renderer->DrawMesh(m_vecMeshes[m_nFrame], &world.m[0][0], 0, m_file.colour, m_texture,
                           Platform::DRAW_BLEND | Platform::DRAW_UNLIT | Platform::DRAW_NO_DEPTH_WRITE);
    }

    int GetFrame() override { return m_nFrame; }
    int GetFrameCount() override { return m_bLoaded ? m_file.frames : 0; }

private:
    // The picture and a quad per frame on the renderer, made again for a new one.
    bool Upload(Platform::Renderer* renderer) {
        // The serial is noted before the picture is loaded, so a picture that failed is not tried
        // again each frame, but only for another renderer or after Drop.
        if (m_qwSerial == renderer->Serial()) return m_texture != 0;
        m_qwSerial = renderer->Serial();
        // These ids belonged to another renderer, so they are forgotten and not freed.
        m_vecMeshes.clear();
        // The second argument asks for the black colour key; TGA pictures go without it.
        m_texture = renderer->LoadPicture(m_strPicture, !EndsWithTga(m_strPicture));
        if (!m_texture) return false;
        for (int k = 0; k < m_file.frames; ++k) {
            Platform::MeshVertex v[4] = {};
            const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            for (int i = 0; i < 4; ++i) {
                v[i].position[0] = corners[i][0];
                v[i].position[2] = corners[i][1];
                v[i].normal[1] = -1;
                // Frame k takes its own slice of the picture: frame 1 of 4 runs from u 0.25 to
                // 0.5. The upper corners get v 0, the lower ones 1.
                v[i].uv[0] = (static_cast<float>(k) + corners[i][0] + 0.5f) / static_cast<float>(m_file.frames);
                v[i].uv[1] = 0.5f - corners[i][1];
                // Full weight on bone 0; the other bones and weights are zero from the
                // initialiser.
                v[i].weights[0] = 255;
            }
            const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
            m_vecMeshes.push_back(renderer->CreateMesh(v, 4, indices, 6));
        }
        return true;
    }

    void Drop() {
        SceneAccess scene;
        Platform::Renderer* renderer = scene.GetRenderer();
        // The ids mean something just to the renderer that made them, so another one must not be
        // asked to free them.
        if (renderer && renderer->Serial() == m_qwSerial) {
            for (Platform::MeshId mesh : m_vecMeshes) renderer->FreeMesh(mesh);
            if (m_texture) renderer->FreeTexture(m_texture);
        }
        m_vecMeshes.clear();
        m_texture = 0;
        // Forgetting the serial makes the next Upload load the new picture even on the same
        // renderer.
        m_qwSerial = 0;
        m_bLoaded = false;
    }

    BillboardFile m_file;
    std::string m_strPicture;
    bool m_bLoaded = false;
    int m_nFrame = 0;
    DWORD m_dwTime = 0;
    uint64_t m_qwSerial = 0;
    Platform::TextureId m_texture = 0;
    std::vector<Platform::MeshId> m_vecMeshes;
};

}  // namespace

IComponent* CreateBillboard() { return new (std::nothrow) CBillboard; }

}  // namespace graphics3d
