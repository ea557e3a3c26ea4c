/*
 * Runs render tests on a hidden window and reads the drawn pixels back to the CPU. Each test gets
 * its own window, renderer and camera from SetUp; it builds quads, presents a frame, calls Frame
 * to fetch it, then checks colours at the points ScreenOf projects.
 */
#include "RenderSupport.h"

#include <cstdlib>

namespace render_test {
namespace {

// Before anything starts SDL: the headless driver that carries OpenGL, and GL debug output.
struct OffscreenDriver {
    // Runs during static initialisation, so the variables are set before SetUp starts video, and
    // replace values already in the environment.
    OffscreenDriver() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("VD_GL_DEBUG", "1", 1);
    }
} g_offscreen;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Platform::DefWindowProc(hwnd, msg, wParam, lParam); }

}  // namespace

const uint32_t QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};

uint32_t Rgb(const std::vector<uint32_t>& frame, int width, int x, int y) {
    // An index past the end gives a value with its top byte set, which no masked pixel can equal.
    const size_t at = static_cast<size_t>(y) * width + x;
    return at < frame.size() ? frame[at] & 0xFFFFFF : 0xDEADBEEF;
}

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

int Brightness(uint32_t rgb) { return Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0); }

std::vector<Platform::MeshVertex> Quad(float x0, float z0, float x1, float z1, float y, uint8_t bone) {
    std::vector<Platform::MeshVertex> v(4);
    const float corners[4][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    for (int i = 0; i < 4; ++i) {
        v[i].position[0] = corners[i][0];
        v[i].position[1] = y;
        v[i].position[2] = corners[i][1];
        // The face looks towards -y, where the fixture's camera stands, so a smaller y is nearer.
        v[i].normal[1] = -1;
        v[i].uv[0] = i == 1 || i == 2 ? 1.0f : 0.0f;
        v[i].uv[1] = i >= 2 ? 0.0f : 1.0f;
        v[i].bones[0] = bone;
        // The full weight is on one bone; tests that blend bones overwrite this.
        v[i].weights[0] = 255;
    }
    return v;
}

void RenderFixture::SetUp() {
    ASSERT_TRUE(Platform::InitVideo());
    ASSERT_STREQ(std::getenv("SDL_VIDEODRIVER"), "offscreen");
    Platform::RegisterClass(Platform::WindowClass{"VDRenderTest", Proc, 0});
    m_hWnd = Platform::CreateWindow("VDRenderTest", "render", WS_POPUP, 0, 0, W, H);
    ASSERT_NE(m_hWnd, nullptr);
    r = Platform::Renderer::ForWindow(m_hWnd);
    ASSERT_NE(r, nullptr);
    m_view = Matrix4::LookAt(Vector3(0, -10, 0), Vector3(0, 0, 0), Vector3(0, 0, 1));
    m_projection = Matrix4::Perspective(0.8f, static_cast<float>(W) / H, 1.0f, 100.0f);
    r->SetCamera3D(&m_view.m[0][0], &m_projection.m[0][0], RECT{0, 0, W, H});
    // Taken last, so TearDown counts only errors raised after setup.
    m_errorsBefore = Platform::GraphicsErrorCount();
}

void RenderFixture::TearDown() {
    EXPECT_EQ(Platform::GraphicsErrorCount(), m_errorsBefore) << "GL errors were reported";
    if (m_hWnd) Platform::DestroyWindow(m_hWnd);
    Platform::UnregisterClass("VDRenderTest");
    Platform::ShutdownVideo();
}

std::vector<uint32_t> RenderFixture::Frame() {
    int w = 0, h = 0;
    m_frame.clear();
    EXPECT_TRUE(r->ReadPixels(&m_frame, &w, &h));
    return m_frame;
}

uint32_t RenderFixture::Pixel(int x, int y) {
    // Reads back only when nothing is held: after another Present, call Frame first or the old
    // picture is sampled.
    if (m_frame.empty()) Frame();
    return Rgb(m_frame, W, x, y);
}

void RenderFixture::ScreenOf(const Vector3& world, int* x, int* y) const {
    // View first, then projection. NDC y points up but rows count down, hence the flip: (0, 0)
    // lands on (W / 2, H / 2).
    const Vector3 ndc = (m_view * m_projection).TransformCoord(world);
    *x = static_cast<int>((ndc.x + 1.0f) * 0.5f * W);
    *y = static_cast<int>((1.0f - ndc.y) * 0.5f * H);
}

Platform::MeshId RenderFixture::Mesh(const std::vector<Platform::MeshVertex>& vertices) {
    // The indices reach vertex 3, so at least four vertices are needed, in Quad's corner order.
    return r->CreateMesh(vertices.data(), static_cast<int>(vertices.size()), QUAD_INDICES, 6);
}

}  // namespace render_test
