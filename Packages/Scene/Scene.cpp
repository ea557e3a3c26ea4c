// The scene: frames and text through the window's renderer, and the view and ambient light that the
// renderer's 3D drawing uses.
// One instance is shared by everyone who makes "Scene".
#include "Common/Interface/Scene.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "Platform/Files.h"
#include "Platform/Render.h"
#include "Platform/System.h"
#include "Platform/Window.h"

namespace {

constexpr int FONT_PIXELS = 12;
constexpr DWORD CLEAR_COLOUR = 0xFF000000;
constexpr DWORD FRAME_RATE_COLOUR = 0xFFFFFF00;
constexpr DWORD FRAME_RATE_WINDOW_MS = 1000;
// Screen coordinates stay within this, so that callers may truncate them to int.
constexpr float SCREEN_LIMIT = 1.0e6f;

// A text drawn with alpha 0 would be invisible; the callers mean the RGB.
DWORD OpaqueIfClear(DWORD colour) { return (colour & 0xFF000000u) ? colour : colour | 0xFF000000u; }

// Each line of a text, without its line break; a text without one is one line.
template <class F>
void ForEachLine(std::string_view text, F each) {
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            each(text.substr(start));
            return;
        }
        if (!each(text.substr(start, end - start))) return;
        start = end + 1;
    }
}

// A row-vector point through a 4x4 matrix; false when the resulting w is not positive. The four columns
// at once: each lane sums the same products in the same order as one column on its own would.
using Float4 = float __attribute__((vector_size(16)));
Float4 Row(const Matrix4& m, int i) {
    Float4 row;
    std::memcpy(&row, m.m[i], sizeof row);
    return row;
}
bool Project(const Matrix4& m, const Vector3& p, float w, float out[4]) {
    const Float4 clip = p.x * Row(m, 0) + p.y * Row(m, 1) + p.z * Row(m, 2) + w * Row(m, 3);
    std::memcpy(out, &clip, sizeof clip);
    return out[3] > 1.0e-6f;
}

float Limit(float v) {
    if (!(v > -SCREEN_LIMIT)) return -SCREEN_LIMIT;  // also NaN
    return v < SCREEN_LIMIT ? v : SCREEN_LIMIT;
}

class CScene;
CScene* s_pInstance = nullptr;

class CScene final : public Scene {
public:
    CScene() {
        _ComponentReference(this);
        s_pInstance = this;
    }
    ~CScene() override {
        if (s_pInstance == this) s_pInstance = nullptr;
    }

    int Init(HWND window, int width, int height, int bpp, BOOL fullScreen) override {
        m_hWnd = window;
        m_pDrawing = nullptr;
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer) {
            m_hWnd = nullptr;
            return 0;
        }
        m_nWidth = renderer->Width() > 0 ? renderer->Width() : width;
        m_nHeight = renderer->Height() > 0 ? renderer->Height() : height;
        m_nBpp = bpp;
        m_bFullScreen = fullScreen;
        m_rcViewport = RECT{0, 0, m_nWidth, m_nHeight};
        m_font = renderer->OpenFont(FONT_PIXELS);
        m_qwTextSerial = s_qwNextTextSerial++;
        int w = 0;
        m_nLineHeight = FONT_PIXELS;
        if (m_font) renderer->MeasureText(m_font, "Ag", &w, &m_nLineHeight);
        if (m_nLineHeight <= 0) m_nLineHeight = FONT_PIXELS;
        if (m_bCamera) SendCamera(renderer);
        if (m_bAmbient) SendAmbient(renderer);
        return 1;
    }

    int BeginScene() override {
        Platform::Renderer* renderer = GetRenderer();
        m_bInFrame = renderer && renderer->BeginFrame(std::exchange(m_dwBackground, CLEAR_COLOUR));
        m_pDrawing = m_bInFrame ? renderer : nullptr;
        m_qwDrawingSerial = m_bInFrame ? renderer->Serial() : 0;
        m_qwDrawingStamp = m_bInFrame ? Platform::Renderer::DrawingStamp() : 0;
        return m_bInFrame ? 1 : 0;
    }

    void SetBackground(DWORD colour) override { m_dwBackground = 0xFF000000u | colour; }

    void EndScene() override {
        Platform::Renderer* renderer = GetRenderer();
        if (!m_bInFrame || !renderer) return;
        m_bInFrame = false;
        m_pDrawing = nullptr;
        if (m_bShowFrameRate) {
            char text[32];
            std::snprintf(text, sizeof text, "FPS %.1f", static_cast<double>(GetFrameRate()));
            DrawText(4, 4, FRAME_RATE_COLOUR, text);
        }
        renderer->Present();
        m_dqFrameTicks.push_back(Platform::GetTickCount());
        DropOldFrames(m_dqFrameTicks.back());
    }

    void DrawText(int x, int y, DWORD colour, const char* text) override {
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer || !m_font || !text || !*text) return;
        renderer->DrawText(m_font, x, y, text, OpaqueIfClear(colour));
    }

    void DrawKeptText(int x, int y, DWORD colour, const char* text, Platform::TextRef* kept) override {
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer || !m_font || !text || !*text) return;
        renderer->DrawText(m_font, x, y, text, OpaqueIfClear(colour), kept);
    }

    // The rectangle counts the back that the renderer fills here, with the line, in one call.
    void DrawKeptLabel(Rectangle* rectangle, const LabelBack& back, int x, int y, DWORD colour, std::string_view text,
                       Platform::TextRef* kept) override {
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer || !m_font || text.empty() || !rectangle ||
            !rectangle->CountDraw(back.x, back.y, back.w, back.h, back.colour)) {
            Scene::DrawKeptLabel(rectangle, back, x, y, colour, text, kept);
            return;
        }
        renderer->DrawTextOnFill(m_font, x, y, text, OpaqueIfClear(colour), kept, back.x, back.y, back.w, back.h,
                                 back.colour);
    }

    void DrawTextBox(int x, int y, int w, int h, DWORD colour, const char* text) override {
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer || !m_font || !text || w <= 0 || h <= 0) return;
        RECT box{x, y, x + w, y + h};
        renderer->SetClip(&box);
        int lineY = y;
        ForEachLine(text, [&](std::string_view line) {
            if (lineY >= y + h) return false;
            if (!line.empty()) renderer->DrawText(m_font, x, lineY, line, OpaqueIfClear(colour));
            lineY += LineHeight(renderer, line);
            return true;
        });
        renderer->SetClip(nullptr);
    }

    // Renewed with the font and whenever another renderer measures.
    uint64_t TextSerial() override {
        if (m_pDrawing && m_font && Platform::Renderer::DrawingStamp() == m_qwDrawingStamp &&
            m_qwDrawingSerial == m_qwTextRenderer)
            return m_qwTextSerial;  // within the frame, for the renderer last measured with
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer || !m_font) return 0;
        if (renderer->Serial() != m_qwTextRenderer) {
            m_qwTextRenderer = renderer->Serial();
            m_qwTextSerial = s_qwNextTextSerial++;
        }
        return m_qwTextSerial;
    }

    TextExtent GetTextExtent(const char* text) override { return Extent(text, nullptr); }
    TextExtent GetKeptTextExtent(const char* text, Platform::TextRef* kept) override { return Extent(text, kept); }

    TextExtent Extent(const char* text, Platform::TextRef* kept) {
        TextExtent extent{0, 0};
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer || !m_font || !text || !*text) return extent;
        const std::string_view whole(text);
        if (whole.find('\n') == std::string_view::npos) {  // a name or a title: one line
            int w = 0, h = 0;
            renderer->MeasureText(m_font, whole, &w, &h, kept);
            extent.cx = std::max(w, 0);
            extent.cy = h > 0 ? h : m_nLineHeight;
            return extent;
        }
        ForEachLine(whole, [&](std::string_view line) {
            int w = 0, h = 0;
            if (!line.empty()) renderer->MeasureText(m_font, line, &w, &h);
            if (w > extent.cx) extent.cx = w;
            extent.cy += h > 0 ? h : m_nLineHeight;
            return true;
        });
        return extent;
    }

    float GetFrameRate() override {
        DropOldFrames(Platform::GetTickCount());
        if (m_dqFrameTicks.size() < 2) return 0.0f;
        DWORD span = m_dqFrameTicks.back() - m_dqFrameTicks.front();
        if (span == 0) return 0.0f;
        return static_cast<float>(m_dqFrameTicks.size() - 1) * 1000.0f / static_cast<float>(span);
    }

    void ShowFrameRate(BOOL show) override { m_bShowFrameRate = show ? 1 : 0; }
    void SetOption(BYTE option) override { m_btOption = option; }
    void SetAmbientLight(float r, float g, float b) override {
        m_afAmbient[0] = r;
        m_afAmbient[1] = g;
        m_afAmbient[2] = b;
        m_bAmbient = true;
        if (Platform::Renderer* renderer = GetRenderer()) SendAmbient(renderer);
    }

    void SetViewProjection(const Matrix4& view, const Matrix4& projection, const RECT& viewport) override {
        m_matView = view;
        m_matProjection = projection;
        m_matViewProjection = view * projection;
        bool ok = false;
        m_matInverse = m_matViewProjection.Inverse(&ok);
        m_bInverse = ok;
        if (viewport.right > viewport.left && viewport.bottom > viewport.top) m_rcViewport = viewport;
        m_frustum.Set(view, projection);
        m_frustum.m_matShadow = m_matShadow;
        m_bCamera = true;
        if (Platform::Renderer* renderer = GetRenderer()) SendCamera(renderer);
    }

    const Matrix4& GetViewMatrix() override { return m_matView; }
    const Matrix4& GetProjectionMatrix() override { return m_matProjection; }
    RECT GetViewport() override { return m_rcViewport; }

    Vector3 WorldToScreen(const Vector3& world) override {
        float clip[4];
        // Behind the eye: far off the screen.
        if (!Project(m_matViewProjection, world, 1.0f, clip)) return Vector3(-SCREEN_LIMIT, -SCREEN_LIMIT, -1.0f);
        float vw = static_cast<float>(m_rcViewport.right - m_rcViewport.left);
        float vh = static_cast<float>(m_rcViewport.bottom - m_rcViewport.top);
        float sx = static_cast<float>(m_rcViewport.left) + (clip[0] / clip[3] + 1.0f) * 0.5f * vw;
        float sy = static_cast<float>(m_rcViewport.top) + (1.0f - clip[1] / clip[3]) * 0.5f * vh;
        return Vector3(Limit(sx), Limit(sy), clip[2] / clip[3]);
    }

    void GetPickRay(int mouseX, int mouseY, Vector3* origin, Vector3* direction) override {
        float vw = static_cast<float>(m_rcViewport.right - m_rcViewport.left);
        float vh = static_cast<float>(m_rcViewport.bottom - m_rcViewport.top);
        float nx = vw > 0 ? (static_cast<float>(mouseX - m_rcViewport.left) / vw) * 2.0f - 1.0f : 0.0f;
        float ny = vh > 0 ? 1.0f - (static_cast<float>(mouseY - m_rcViewport.top) / vh) * 2.0f : 0.0f;
        Vector3 nearPoint(nx, ny, 0.0f), farPoint(nx, ny, 1.0f);
        float a[4], b[4];
        if (m_bInverse && Unproject(nearPoint, a) && Unproject(farPoint, b)) {
            nearPoint = Vector3(a[0] / a[3], a[1] / a[3], a[2] / a[3]);
            farPoint = Vector3(b[0] / b[3], b[1] / b[3], b[2] / b[3]);
        }
        Vector3 d = (farPoint - nearPoint).Normalized();
        if (d == Vector3()) d = Vector3(0.0f, 0.0f, 1.0f);
        if (origin) *origin = nearPoint;
        if (direction) *direction = d;
    }

    const Frustum* GetFrustum() override { return m_bCamera ? &m_frustum : &m_frustumAll; }

    void SetShadowMatrix(const Matrix4& shadow) override {
        m_matShadow = shadow;
        m_frustum.m_matShadow = shadow;
        m_frustumAll.m_matShadow = shadow;
    }

    int SaveScreenshot(const char* path, const Platform::LocalTime& time) override {
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer || !path || !*path || Platform::FileExists(path)) return 0;
        std::filesystem::path folder = std::filesystem::path(Platform::ResolvePath(path)).parent_path();
        if (!folder.empty() && !Platform::MakeFolders(folder.string())) return 0;
        // Written under a temporary name and moved into place without replacing anything.
        const std::string temp = Platform::ResolvePath(path) + ".tmp";
        if (!renderer->SaveBmp(temp)) {
            Platform::DeleteFile(temp);
            return 0;
        }
        if (!Platform::RenameNoReplace(temp, path)) {
            Platform::DeleteFile(temp);
            return 0;
        }
        return 1;
    }

    HWND GetWindow() override { return m_hWnd; }

    // Looked up for each use: the window may be destroyed before the scene ends.
    Platform::Renderer* GetRenderer() override {
        // Within its frame the scene's renderer is the one drawing: the labels of a crowd ask for it
        // many times a frame, without looking the window up each time. While the drawing stamp stays as
        // the frame began, the renderer drawing is still the one begun.
        if (m_pDrawing && Platform::Renderer::DrawingStamp() == m_qwDrawingStamp) return m_pDrawing;
        if (m_pDrawing && Platform::Renderer::Drawing() == m_pDrawing && m_pDrawing->Serial() == m_qwDrawingSerial)
            return m_pDrawing;
        if (!m_hWnd || !Platform::IsWindow(m_hWnd)) return nullptr;
        return Platform::Renderer::ForWindow(m_hWnd);
    }

    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }
    BYTE GetOption() override { return m_btOption; }
    void GetAmbientLight(float* r, float* g, float* b) override {
        if (r) *r = m_afAmbient[0];
        if (g) *g = m_afAmbient[1];
        if (b) *b = m_afAmbient[2];
    }
    BOOL IsFrameRateShown() override { return m_bShowFrameRate; }

private:
    void SendCamera(Platform::Renderer* renderer) const {
        renderer->SetCamera3D(&m_matView.m[0][0], &m_matProjection.m[0][0], m_rcViewport);
    }
    void SendAmbient(Platform::Renderer* renderer) const {
        uint32_t rgb = 0;
        for (float c : m_afAmbient) rgb = (rgb << 8) | static_cast<uint32_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
        renderer->SetAmbient3D(rgb);
    }

    bool Unproject(const Vector3& ndc, float out[4]) const { return Project(m_matInverse, ndc, 1.0f, out); }

    int LineHeight(Platform::Renderer* renderer, std::string_view line) const {
        int w = 0, h = 0;
        if (!line.empty()) renderer->MeasureText(m_font, line, &w, &h);
        return h > 0 ? h : m_nLineHeight;
    }

    void DropOldFrames(DWORD now) {
        while (!m_dqFrameTicks.empty() && now - m_dqFrameTicks.front() > FRAME_RATE_WINDOW_MS)
            m_dqFrameTicks.pop_front();
    }

    HWND m_hWnd = nullptr;
    int m_nWidth = 0, m_nHeight = 0, m_nBpp = 0;
    BOOL m_bFullScreen = 0;
    Platform::FontId m_font = 0;
    int m_nLineHeight = FONT_PIXELS;
    static inline uint64_t s_qwNextTextSerial = 1;
    uint64_t m_qwTextSerial = 0, m_qwTextRenderer = 0;  // and the Serial() of the renderer it is for
    bool m_bInFrame = false;
    Platform::Renderer* m_pDrawing = nullptr;  // of the frame begun, while it is being drawn
    uint64_t m_qwDrawingSerial = 0;
    uint64_t m_qwDrawingStamp = 0;  // Renderer::DrawingStamp() once the frame had begun
    DWORD m_dwBackground = CLEAR_COLOUR;  // for the next frame
    std::deque<DWORD> m_dqFrameTicks;
    BOOL m_bShowFrameRate = 0;
    BYTE m_btOption = 0;
    float m_afAmbient[3] = {0.0f, 0.0f, 0.0f};

    Matrix4 m_matView, m_matProjection, m_matViewProjection, m_matInverse, m_matShadow;
    bool m_bInverse = true;
    bool m_bCamera = false;
    bool m_bAmbient = false;
    RECT m_rcViewport{0, 0, 0, 0};
    Frustum m_frustum;
    Frustum m_frustumAll;
};

// Made again while it lives, the scene is the same instance with one more reference.
IComponent* CreateScene() {
    if (s_pInstance) {
        _ComponentReference(s_pInstance);
        return s_pInstance;
    }
    return new (std::nothrow) CScene;
}

// References that callers never gave back must not keep the scene past its package.
void UnloadScene() {
    delete s_pInstance;
}

const ComponentInfo s_aComponents[] = {
    {"Scene", CreateScene},
    {nullptr, nullptr},
};

}  // namespace

VD_DEFINE_PACKAGE(s_aComponents, UnloadScene)
