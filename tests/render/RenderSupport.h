// What the render tests share: the offscreen driver with GL debug output, a window with its renderer,
// frames read back, and simple meshes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Common/Math3D.h"
#include "Platform/Render.h"
#include "Platform/Window.h"

namespace render_test {

// 0xRRGGBB of a pixel of the frame last presented.
uint32_t Rgb(const std::vector<uint32_t>& frame, int width, int x, int y);
int Channel(uint32_t rgb, int shift);
// Sum of the three channels: how bright a pixel is.
int Brightness(uint32_t rgb);

// A quad facing -y (towards a camera south of it) from (x0, z0) to (x1, z1) at depth y, all on one bone.
std::vector<Platform::MeshVertex> Quad(float x0, float z0, float x1, float z1, float y, uint8_t bone = 0);
extern const uint32_t QUAD_INDICES[6];

// A window of its own with its renderer, looking north at the origin from (0, -10, 0); no GL error may
// be reported while it lives.
class RenderFixture : public ::testing::Test {
protected:
    static constexpr int W = 160, H = 120;
    void SetUp() override;
    void TearDown() override;
    // The frame just presented.
    std::vector<uint32_t> Frame();
    uint32_t Pixel(int x, int y);
    // Client pixels of a world point for the fixture's camera.
    void ScreenOf(const Vector3& world, int* x, int* y) const;
    Platform::MeshId Mesh(const std::vector<Platform::MeshVertex>& vertices);

    HWND m_hWnd = nullptr;
    Platform::Renderer* r = nullptr;
    Matrix4 m_view, m_projection;
    uint64_t m_errorsBefore = 0;
    std::vector<uint32_t> m_frame;
};

}  // namespace render_test
