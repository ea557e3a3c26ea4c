/*
 * Drives the scene against real windows and judges it mostly by the pixels, vertices and counters
 * of the frames it presents. Drawing has to happen between BeginScene and EndScene, and ReadPixels
 * then returns the frame just presented, which is why the tests draw, end and read in that order.
 * The scene is one shared, counted instance per loaded package, so a test that points it at
 * another window affects each holder. Several tests draw the same thing in two ways and demand
 * identical results, so that faster paths stay equal to the plain ones. Camera tests recompute the
 * projection by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include "Common/Interface/Rectangle.h"
#include "Common/Interface/Scene.h"
#include "Platform/Files.h"
#include "Platform/Render.h"
#include "Platform/Window.h"
#include "support/Folders.h"
#include "support/Packages.h"
#include "support/Window.h"

namespace {

using support::PackageScope;
using support::TempFolder;

constexpr int WIDTH = 320, HEIGHT = 240;

// Fonts and windows live until the windowing system shuts down, once at the end of the run.
class VideoEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Platform::ShutdownVideo(); }
};
// The initialiser registers the environment before the tests run, and the test framework then owns
// and deletes it. Nothing reads the variable, hence the attribute.
[[maybe_unused]] ::testing::Environment* const s_pVideoEnvironment =
    ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

// Gives each test a loaded package, a window and a scene initialised on it. They are made in that
// order and taken down in reverse.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_package.Loaded());
        // The window is told to leave the windowing system running when it ends, because the
        // shutdown belongs to the environment above and happens once.
        m_window = std::make_unique<support::TestWindow>(WIDTH, HEIGHT, WS_POPUP, nullptr,
                                                         support::TestWindow::KEEP_VIDEO);
        m_hWnd = m_window->Handle();
        ASSERT_NE(m_hWnd, nullptr);
        m_pScene = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(m_pScene, nullptr);
        ASSERT_EQ(m_pScene->Init(m_hWnd, WIDTH, HEIGHT, 0, 0), 1);
    }
    void TearDown() override {
        // The scene goes before the window it draws to; the package follows when the members are
        // destroyed.
        if (m_pScene) m_pScene->Release();
        m_window.reset();
    }

    Platform::Renderer* Renderer() { return m_pScene->GetRenderer(); }

    // Pixels of the last presented frame within the rectangle that are not the black background.
    int LitPixels(int x0, int y0, int x1, int y1) {
        // A failed read gives -1, which satisfies neither the checks for exactly 0 nor those for
        // more than 0, so it cannot pass as an empty screen.
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!Renderer()->ReadPixels(&pixels, &w, &h)) return -1;
        int lit = 0;
        // The rectangle is cut to the frame, and its right and bottom edges are excluded. Only the
        // colour bits are tested, so alpha alone does not count as lit.
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                if (pixels[static_cast<size_t>(y) * w + x] & 0x00FFFFFF) ++lit;
        return lit;
    }

    // Presents one frame, with an optional draw inside. It takes a plain function pointer, so the
    // lambdas passed in cannot capture; tests that need a value reach it through a static. A
    // failed assertion leaves only this helper and not the calling test.
    void Frame(void (*draw)(Scene*)) {
        ASSERT_NE(m_pScene->BeginScene(), 0);
        if (draw) draw(m_pScene);
        m_pScene->EndScene();
    }

    // Declared first and therefore destroyed last, after TearDown has released the scene.
    PackageScope m_package{"Scene"};
    std::unique_ptr<support::TestWindow> m_window;
    HWND m_hWnd = nullptr;
    Scene* m_pScene = nullptr;
};

TEST(SceneInit, FailsWithoutAWindow) {
    PackageScope package("Scene");
    ASSERT_TRUE(package.Loaded());
    Scene* scene = MakeComponentAs<Scene>("Scene");
    ASSERT_NE(scene, nullptr);
    // Init fails for a null window, and the calls after it have to cope with a scene that has no
    // renderer: they draw nothing and return zero.
    EXPECT_EQ(scene->Init(nullptr, 800, 600, 32, 0), 0);
    EXPECT_EQ(scene->BeginScene(), 0);
    scene->EndScene();
    scene->DrawText(0, 0, 0xFFFFFFFF, "x");
    EXPECT_EQ(scene->GetTextExtent("x").cx, 0);
    EXPECT_EQ(scene->SaveScreenshot("never.bmp", Platform::GetLocalTime()), 0);
    scene->Release();
}

TEST_F(SceneTest, BeginAndEndPresentAFrame) {
    const uint64_t before = Renderer()->FramesPresented();
    Frame(nullptr);
    EXPECT_EQ(Renderer()->FramesPresented(), before + 1);
    // Only a begun frame is presented, so the count must not move a second time.
    m_pScene->EndScene();  // without a begun frame: nothing
    EXPECT_EQ(Renderer()->FramesPresented(), before + 1);
}

TEST_F(SceneTest, SettingsAreKept) {
    m_pScene->SetOption(3);
    m_pScene->SetAmbientLight(0.8f, 0.7f, 0.6f);
    EXPECT_EQ(m_pScene->GetOption(), 3);
    float r, g, b;
    m_pScene->GetAmbientLight(&r, &g, &b);
    EXPECT_FLOAT_EQ(r, 0.8f);
    EXPECT_FLOAT_EQ(g, 0.7f);
    EXPECT_FLOAT_EQ(b, 0.6f);
    EXPECT_EQ(m_pScene->GetWidth(), WIDTH);
    EXPECT_EQ(m_pScene->GetHeight(), HEIGHT);
    EXPECT_EQ(m_pScene->GetWindow(), m_hWnd);
}

TEST_F(SceneTest, DrawTextDrawsPixels) {
    // An empty frame first shows that the background really is black, without which counting lit
    // pixels would prove nothing.
    Frame(nullptr);
    EXPECT_EQ(LitPixels(0, 0, WIDTH, HEIGHT), 0);
    // The percent signs have to reach the screen as characters; handed to a formatting function,
    // they would ask for arguments that are not there.
    Frame([](Scene* s) { s->DrawText(20, 20, 0xFFFFFFFF, "\xc7\xd1\xb1\xdb ABC %s%n"); });  // "한글", not a format
    EXPECT_GT(LitPixels(20, 20, WIDTH, 40), 0);
    EXPECT_EQ(LitPixels(0, 60, WIDTH, HEIGHT), 0);

    const TextExtent one = m_pScene->GetTextExtent("\xc7\xd1\xb1\xdb ABC");
    EXPECT_GT(one.cx, 10);
    EXPECT_GT(one.cy, 5);
    const TextExtent two = m_pScene->GetTextExtent("\xc7\xd1\xb1\xdb ABC\nA");
    // The width of several lines is that of the widest, so a short second line changes nothing.
    // The height may fall one pixel short of double: for a line of 16, two lines need at least 31.
    EXPECT_EQ(two.cx, one.cx);
    EXPECT_GE(two.cy, 2 * one.cy - 1);
    EXPECT_EQ(m_pScene->GetTextExtent("").cx, 0);
    EXPECT_EQ(m_pScene->GetTextExtent(nullptr).cx, 0);
}

// A label drawn through what its owner keeps of the line is the plain one, also once the owner is renamed.
TEST_F(SceneTest, KeptTextIsThePlainText) {
    // One kept reference serves the whole loop, so each text meets what the previous one left
    // behind.
    Platform::TextRef kept;
    // The repeated name tests finding a kept line again; the later ones test replacing it with a
    // Korean, a shorter, an empty and a two-line text.
    for (const char* text : {"Walker12", "Walker12", "\xc7\xd1\xb1\xdb", "Bo", "", "Two\nlines"}) {
        SCOPED_TRACE(text);
        const TextExtent plain = m_pScene->GetTextExtent(text);
        const TextExtent keptExtent = m_pScene->GetKeptTextExtent(text, &kept);
        EXPECT_EQ(keptExtent.cx, plain.cx);
        EXPECT_EQ(keptExtent.cy, plain.cy);
        static const char* s_text;
        // Assigned separately because a static's initialiser would run only on the first pass,
        // leaving later passes with the old text.
        s_text = text;
        Frame([](Scene* s) { s->DrawText(20, 20, 0xFF80FF80, s_text); });
        std::vector<uint32_t> plainPixels, keptPixels;
        int w = 0, h = 0;
        // The pixels have to be copied now, as the next frame replaces what ReadPixels returns.
        ASSERT_TRUE(Renderer()->ReadPixels(&plainPixels, &w, &h));
        static Platform::TextRef* s_kept;
        s_kept = &kept;
        Frame([](Scene* s) { s->DrawKeptText(20, 20, 0xFF80FF80, s_text, s_kept); });
        ASSERT_TRUE(Renderer()->ReadPixels(&keptPixels, &w, &h));
        EXPECT_EQ(keptPixels, plainPixels);
    }
}

// Within a frame the scene answers from what it found when the frame began: the same renderer and text
// serial as outside one, a new serial for another window's renderer, and nothing once the window is gone.
TEST_F(SceneTest, WithinAFrameTheRendererAndTextSerialAreThoseOfTheWindow) {
    const uint64_t serial = m_pScene->TextSerial();
    ASSERT_NE(serial, 0u);
    Platform::Renderer* const renderer = Platform::Renderer::ForWindow(m_hWnd);
    ASSERT_NE(renderer, nullptr);
    // Two frames with two questions each cover both the first answer in a frame and the repeated
    // one, which must agree.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_NE(m_pScene->BeginScene(), 0);
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_EQ(m_pScene->GetRenderer(), renderer);
            EXPECT_EQ(m_pScene->TextSerial(), serial);
        }
        m_pScene->EndScene();
        EXPECT_EQ(m_pScene->TextSerial(), serial);
    }

    auto other = std::make_unique<support::TestWindow>(WIDTH, HEIGHT, WS_POPUP, nullptr, support::TestWindow::KEEP_VIDEO);
    ASSERT_NE(other->Handle(), nullptr);
    // Calling Init again moves the same scene to the second window; the fixture's window stays
    // alive and is used again at the end.
    ASSERT_EQ(m_pScene->Init(other->Handle(), WIDTH, HEIGHT, 0, 0), 1);
    Platform::Renderer* const otherRenderer = Platform::Renderer::ForWindow(other->Handle());
    ASSERT_NE(m_pScene->BeginScene(), 0);
    EXPECT_EQ(m_pScene->GetRenderer(), otherRenderer);
    const uint64_t otherSerial = m_pScene->TextSerial();
    EXPECT_NE(otherSerial, 0u);
    // Text kept for one renderer is told apart by its serial, so the new renderer may not reuse
    // the old number.
    EXPECT_NE(otherSerial, serial);
    EXPECT_EQ(m_pScene->TextSerial(), otherSerial);
    other.reset();  // the window goes in the middle of the frame
    // Answers remembered from the start of the frame must not outlive the window, or callers would
    // receive a renderer that no longer exists.
    EXPECT_EQ(m_pScene->GetRenderer(), nullptr);
    EXPECT_EQ(m_pScene->TextSerial(), 0u);
    m_pScene->EndScene();
    // The second window is gone, so the scene is pointed back at the fixture's own before
    // TearDown.
    ASSERT_EQ(m_pScene->Init(m_hWnd, WIDTH, HEIGHT, 0, 0), 1);
}

// A rectangle that fills through the scene's renderer, as the package's does; it counts the draws that a
// scene carries out for it only when told to.
class BackRectangle : public Rectangle {
public:
    BackRectangle(Scene* scene, bool counts) : m_pScene(scene), m_bCounts(counts) {}
    // Counts before it looks at the size, so an empty rectangle draws nothing but still counts as
    // a draw, in step with CountDraw.
    void Draw(int x, int y, int w, int h, DWORD colour) override {
        Count(x, y, w, h, colour);
        if (w <= 0 || h <= 0) return;
        // The renderer is asked for on each draw and may be null, as when the scene's window has
        // gone.
        if (Platform::Renderer* renderer = m_pScene->GetRenderer()) renderer->FillRect(x, y, w, h, colour);
    }
    // Returning 1 means the draw is recorded and the scene may fill the area itself; 0 records
    // nothing and leaves the work to Draw. Recording in both would count the same draw twice.
    BOOL CountDraw(int x, int y, int w, int h, DWORD colour) override {
        if (!m_bCounts) return 0;
        ++m_nCounted;
        Count(x, y, w, h, colour);
        return 1;
    }
    int GetDrawCount() override { return m_nDraws; }
    RECT GetLastRect() override { return m_rcLast; }
    DWORD GetLastColour() override { return m_dwLast; }
    // Rises only in CountDraw, so a test can tell which of the two ways the scene took.
    int m_nCounted = 0;

private:
    void Count(int x, int y, int w, int h, DWORD colour) {
        ++m_nDraws;
        // Turns a size into edges: 18, 18, 60, 16 becomes left 18, top 18, right 78, bottom 34.
        m_rcLast = RECT{x, y, x + w, y + h};
        m_dwLast = colour;
    }
    // Borrowed and never released here; the scene has to outlive the rectangle.
    Scene* m_pScene;
    bool m_bCounts;
    int m_nDraws = 0;
    RECT m_rcLast{0, 0, 0, 0};
    DWORD m_dwLast = 0;
};

// A name tag drawn in one call is its back through the rectangle and then its line: the same 2D draws in
// the same order, the same pixels and the same draws counted as the two calls give, whether the scene
// fills the back itself or leaves it to the rectangle, for an empty line, an empty back or no rectangle.
TEST_F(SceneTest, ALabelIsItsBackAndThenItsLine) {
    struct Case {
        const char* what;
        const char* text;
        LabelBack back;
        DWORD colour;
        bool rectangle;
        bool counts;
        bool first;  // in the frame: no batch to join
    };
    // The cases cover both ways of filling the back and the edges of each input: no text, no
    // width, no rectangle, a place outside the window, and a label that opens the frame.
    const Case cases[] = {
        {"a name", "Walker12", {18, 18, 60, 16, 0x96000000}, 0xFFFFFFFF, true, true, false},
        {"a name first in the frame", "Walker12", {18, 18, 60, 16, 0x96000000}, 0xFFFFFFFF, true, true, true},
        {"a Korean name, clear colour", "\xc7\xd1\xb1\xdb", {40, 60, 30, 17, 0x96000000}, 0x00112233, true, true, false},
        {"a rectangle that draws for itself", "Walker12", {18, 18, 60, 16, 0x96000000}, 0xFF80FF80, true, false, false},
        {"an empty line", "", {18, 18, 60, 16, 0x96000000}, 0xFFFFFFFF, true, true, false},
        {"an empty back", "Bo", {18, 18, 0, 16, 0x96000000}, 0xFFFFFFFF, true, true, false},
        {"off the screen", "Bo", {-500, -500, 20, 16, 0xFF000000}, 0xFFFFFFFF, true, true, false},
        {"no rectangle", "Bo", {18, 18, 20, 16, 0x96000000}, 0xFFFFFFFF, false, true, false},
        {"a new line in a new page's room", "Brand-new line", {18, 18, 80, 16, 0x96000000}, 0xFFFFFFFF, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each way has its own rectangle and kept line, so neither gains from what the other has
        // already prepared or counted.
        BackRectangle twoCalls(m_pScene, c.counts), oneCall(m_pScene, c.counts);
        Platform::TextRef keptTwo, keptOne;
        Platform::FrameCapture captures[2];
        std::vector<uint32_t> pixels[2];
        for (int frame = 0; frame < 4; ++frame) {  // the kept line found again from the second frame on
            for (int turn = 0; turn < 2; ++turn) {
                // Index 0 is the two calls and index 1 the single call. In even frames the single
                // call goes first, in odd frames second, so neither always profits from text the
                // other has just set up.
                const int way = frame % 2 == 0 ? 1 - turn : turn;  // the one call meets a new line first
                // Only the last frame is captured, when both ways have settled on their kept
                // lines. The request has to come before BeginScene.
                if (frame == 3) Renderer()->CaptureNextFrame(&captures[way]);
                ASSERT_NE(m_pScene->BeginScene(), 0);
                // The text before gives the label a batch to join, unless the case asks for the
                // label to come first.
                if (!c.first) m_pScene->DrawText(4, 100, 0xFFFFFFFF, "before");
                const int x = c.back.x + 2, y = c.back.y + 2;
                if (way == 0) {
                    if (c.rectangle) twoCalls.Draw(c.back.x, c.back.y, c.back.w, c.back.h, c.back.colour);
                    m_pScene->DrawKeptText(x, y, c.colour, c.text, &keptTwo);
                } else {
                    m_pScene->DrawKeptLabel(c.rectangle ? &oneCall : nullptr, c.back, x, y, c.colour, c.text,
                                            &keptOne);
                }
                // Text drawn afterwards shows that the label leaves the drawing state as the two
                // calls do.
                m_pScene->DrawText(4, 120, 0xFFFFFFFF, "after");
                m_pScene->EndScene();
                int w = 0, h = 0;
                ASSERT_TRUE(Renderer()->ReadPixels(&pixels[way], &w, &h));
            }
            EXPECT_EQ(pixels[1], pixels[0]) << "frame " << frame;
        }
        // The sizes must agree before the bytes are compared, since the length comes from the
        // first capture and would otherwise run past a shorter second one.
        ASSERT_EQ(captures[1].vertices.size(), captures[0].vertices.size());
        EXPECT_EQ(std::memcmp(captures[1].vertices.data(), captures[0].vertices.data(),
                              captures[0].vertices.size() * sizeof(Platform::FrameCapture::Vertex)),
                  0);
        ASSERT_EQ(captures[1].runs.size(), captures[0].runs.size());
        // Runs show how the vertices were grouped and with which texture, so equal vertices split
        // into different batches would still fail.
        for (size_t i = 0; i < captures[0].runs.size(); ++i) {
            EXPECT_EQ(captures[1].runs[i].first, captures[0].runs[i].first);
            EXPECT_EQ(captures[1].runs[i].count, captures[0].runs[i].count);
            EXPECT_EQ(captures[1].runs[i].texture, captures[0].runs[i].texture);
        }
        EXPECT_EQ(oneCall.GetDrawCount(), twoCalls.GetDrawCount());
        const RECT lastOne = oneCall.GetLastRect(), lastTwo = twoCalls.GetLastRect();
        EXPECT_EQ(std::memcmp(&lastOne, &lastTwo, sizeof(RECT)), 0);
        EXPECT_EQ(oneCall.GetLastColour(), twoCalls.GetLastColour());
        // Four frames give one counted draw each, but only with a rectangle that counts and a line
        // that is not empty. In the other cases with a rectangle, its own Draw does the work and
        // this counter stays at 0.
        EXPECT_EQ(oneCall.m_nCounted, c.rectangle && c.counts && c.text[0] ? 4 : 0);
    }
}

TEST_F(SceneTest, TextBoxBreaksLinesAndClips) {
    const int line = m_pScene->GetTextExtent("A").cy;
    ASSERT_GT(line, 0);
    // The second line lies below the first; a third beyond the box's height is clipped away.
    Frame([](Scene* s) {
        // Measured again inside the lambda, because it cannot capture the height found above. The
        // box is exactly two lines high, which leaves no room for the third.
        const int h = s->GetTextExtent("A").cy;
        s->DrawTextBox(10, 100, 200, 2 * h, 0xFFFFFFFF, "WWWW\nWWWW\nWWWW");
    });
    EXPECT_GT(LitPixels(10, 100, 210, 100 + line), 0);
    EXPECT_GT(LitPixels(10, 100 + line, 210, 100 + 2 * line), 0);
    EXPECT_EQ(LitPixels(0, 100 + 2 * line, WIDTH, HEIGHT), 0);
    // Clipped to the box's width too.
    Frame([](Scene* s) { s->DrawTextBox(10, 10, 8, 40, 0xFFFFFFFF, "WWWWWWWWWWWW"); });
    // The box begins at 10 and is 8 wide, so column 18 is the first one outside it.
    EXPECT_EQ(LitPixels(18, 0, WIDTH, HEIGHT), 0);
}

TEST_F(SceneTest, FrameRateOverlay) {
    for (int i = 0; i < 5; ++i) {
        Frame(nullptr);
        // The pauses let measurable time pass between frames, so that a rate can be worked out.
        Platform::Sleep(5);
    }
    EXPECT_GT(m_pScene->GetFrameRate(), 0.0f);
    // The rate is measured even while the overlay is hidden, and nothing of it may reach the
    // picture until it is switched on.
    EXPECT_EQ(LitPixels(0, 0, WIDTH, HEIGHT), 0);
    m_pScene->ShowFrameRate(1);
    EXPECT_TRUE(m_pScene->IsFrameRateShown());
    Frame(nullptr);
    EXPECT_GT(LitPixels(0, 0, WIDTH, 30), 0);
    m_pScene->ShowFrameRate(0);
    Frame(nullptr);
    EXPECT_EQ(LitPixels(0, 0, WIDTH, HEIGHT), 0);
}

TEST_F(SceneTest, ScreenshotCreatesItsFolderAndNeverReplaces) {
    TempFolder temp;
    Frame([](Scene* s) { s->DrawText(5, 5, 0xFFFF0000, "capture"); });
    // The folder does not exist in the new temporary directory, so saving has to create it.
    const std::string path = temp / "Capture/Vorlane0000001.bmp";
    ASSERT_EQ(m_pScene->SaveScreenshot(path.c_str(), Platform::GetLocalTime()), 1);
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    // Loading the file through the renderer shows that it is a complete picture of the window's
    // size and not just a correct beginning. The texture is freed again once measured.
    const Platform::TextureId picture = Renderer()->LoadBmp(path);
    ASSERT_NE(picture, 0);
    int w = 0, h = 0;
    EXPECT_TRUE(Renderer()->TextureSize(picture, &w, &h));
    EXPECT_EQ(w, WIDTH);
    EXPECT_EQ(h, HEIGHT);
    Renderer()->FreeTexture(picture);

    const long long size = Platform::FileSize(path);
    Frame(nullptr);
    EXPECT_EQ(m_pScene->SaveScreenshot(path.c_str(), Platform::GetLocalTime()), 0);
    EXPECT_EQ(Platform::FileSize(path), size);
    // Neither a finished nor a refused save may leave its temporary file beside the picture.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A folder that cannot be made fails the call.
    std::ofstream(temp / "plain") << "x";
    // The parent is an ordinary file here, so a folder of that name cannot be created.
    EXPECT_EQ(m_pScene->SaveScreenshot((temp / "plain/Vorlane0000001.bmp").c_str(), Platform::GetLocalTime()), 0);
    EXPECT_EQ(m_pScene->SaveScreenshot("", Platform::GetLocalTime()), 0);
}

TEST_F(SceneTest, ViewBeforeAnyCamera) {
    // Before a camera is set, the world origin falls on the middle of the window, and the sphere
    // test below accepts even a place more than a thousand units away.
    const Vector3 centre = m_pScene->WorldToScreen(Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(centre.x, WIDTH / 2.0f);
    EXPECT_FLOAT_EQ(centre.y, HEIGHT / 2.0f);
    Vector3 origin, direction;
    m_pScene->GetPickRay(WIDTH / 2, HEIGHT / 2, &origin, &direction);
    EXPECT_NEAR(direction.Length(), 1.0f, 1e-5f);
    EXPECT_TRUE(m_pScene->GetFrustum()->CheckSphere(Vector3(1000, -500, 70), 1.0f));
}

TEST_F(SceneTest, ViewOfTheCameraLastApplied) {
    const Vector3 eye(0, -10, 5), at(0, 0, 1);
    const Matrix4 view = Matrix4::LookAt(eye, at, Vector3(0, 0, 1));
    const Matrix4 projection = Matrix4::Perspective(0.8f, float(WIDTH) / HEIGHT, 0.5f, 200.0f);
    // The eye is south of the target and above it, looking north and slightly down. The viewport
    // covers the whole window, so the target has to land in its middle, at 160 by 120.
    m_pScene->SetViewProjection(view, projection, RECT{0, 0, WIDTH, HEIGHT});
    EXPECT_EQ(m_pScene->GetViewMatrix(), view);
    EXPECT_EQ(m_pScene->GetProjectionMatrix(), projection);

    const Vector3 screen = m_pScene->WorldToScreen(at);
    EXPECT_NEAR(screen.x, WIDTH / 2.0f, 0.01f);
    EXPECT_NEAR(screen.y, HEIGHT / 2.0f, 0.01f);
    EXPECT_GT(screen.z, 0.0f);
    EXPECT_LT(screen.z, 1.0f);
    // Higher in the world is higher on the screen; behind the eye is far off it.
    EXPECT_LT(m_pScene->WorldToScreen(at + Vector3(0, 0, 1)).y, screen.y);
    EXPECT_LT(m_pScene->WorldToScreen(Vector3(0, -30, 5)).x, -1000.0f);

    Vector3 origin, direction;
    m_pScene->GetPickRay(WIDTH / 2, HEIGHT / 2, &origin, &direction);
    const Vector3 toTarget = (at - eye).Normalized();
    // The dot product of two unit vectors is 1 when they point the same way, so the ray through
    // the middle pixel must run towards the target.
    EXPECT_NEAR(direction.Dot(toTarget), 1.0f, 1e-3f);
    EXPECT_LT((origin - eye).Length(), 1.0f);  // on the near plane

    const Frustum* frustum = m_pScene->GetFrustum();
    EXPECT_TRUE(frustum->CheckSphere(at, 1.0f));
    EXPECT_FALSE(frustum->CheckSphere(Vector3(0, -30, 5), 1.0f));
    const Frustum copy = *frustum;  // callers copy the block
    EXPECT_TRUE(copy.CheckSphere(at, 1.0f));

    const Matrix4 shadow = Matrix4::Translation(Vector3(1, 2, 3));
    m_pScene->SetShadowMatrix(shadow);
    EXPECT_EQ(m_pScene->GetFrustum()->m_matShadow, shadow);
    // Applying a camera again must not reset the shadow matrix, which shares the frustum block but
    // is set by a separate call.
    m_pScene->SetViewProjection(view, projection, RECT{0, 0, WIDTH, HEIGHT});
    EXPECT_EQ(m_pScene->GetFrustum()->m_matShadow, shadow);
}

// Labels hang where the camera's matrices put them, to the last bit: the point through view x projection
// one column at a time, divided by w and spread over the viewport.
TEST_F(SceneTest, ScreenPointsAreTheMatricesOwnToTheLastBit) {
    struct Camera {
        Vector3 eye, at;
        float fov;
        RECT viewport;
    };
    // The second camera has an inset viewport, 280 wide and 215 high, starting at 10, 20. A
    // conversion that forgot the offset or used the window's size would fail there.
    const Camera cameras[] = {
        {Vector3(0, -10, 5), Vector3(0, 0, 1), 0.8f, RECT{0, 0, WIDTH, HEIGHT}},
        {Vector3(123.25f, 87.5f, 40), Vector3(130.1f, 95.3f, 2.2f), 0.6f, RECT{10, 20, WIDTH - 30, HEIGHT - 5}},
        {Vector3(-3.3f, 7.7f, 1.1f), Vector3(50, -20, 0.3f), 1.2f, RECT{0, 0, WIDTH, HEIGHT}},
    };
    const Vector3 points[] = {Vector3(0, 0, 1),           Vector3(0.37f, -1.9f, 2.41f), Vector3(128.6f, 93.1f, 3.7f),
                              Vector3(131.02f, 96.4f, 1.2f), Vector3(20, -5, 0.5f),        Vector3(-40, 70, 9),
                              Vector3(0, -30, 5)};
    // Gives a float's exact bits, so that values which differ only in the last place or in the
    // sign of zero count as different.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    for (const Camera& c : cameras) {
        const Matrix4 view = Matrix4::LookAt(c.eye, c.at, Vector3(0, 0, 1));
        const Matrix4 projection = Matrix4::Perspective(c.fov, float(WIDTH) / HEIGHT, 0.5f, 200.0f);
        m_pScene->SetViewProjection(view, projection, c.viewport);
        const Matrix4 m = view * projection;
        for (const Vector3& p : points) {
            float clip[4];
            // The order of the additions is part of the check: float sums round after each step,
            // so the same terms grouped differently can differ in the last bit.
            for (int j = 0; j < 4; ++j) clip[j] = p.x * m.m[0][j] + p.y * m.m[1][j] + p.z * m.m[2][j] + 1.0f * m.m[3][j];
            const Vector3 screen = m_pScene->WorldToScreen(p);
            // Points behind the eye or too close to divide by are marked with a depth of -1 and
            // their x and y are not checked. The negated comparison also catches a value that is
            // not a number.
            if (!(clip[3] > 1.0e-6f)) {
                EXPECT_EQ(screen.z, -1.0f);
                continue;
            }
            const float vw = float(c.viewport.right - c.viewport.left), vh = float(c.viewport.bottom - c.viewport.top);
            // Maps -1 to 1 onto the viewport: for the inset one, a value of 0 gives 10 + 0.5 * 280
            // = 150. The line for y subtracts from 1, because screen rows grow downwards.
            const float sx = float(c.viewport.left) + (clip[0] / clip[3] + 1.0f) * 0.5f * vw;
            const float sy = float(c.viewport.top) + (1.0f - clip[1] / clip[3]) * 0.5f * vh;
            EXPECT_EQ(bits(screen.x), bits(sx));
            EXPECT_EQ(bits(screen.y), bits(sy));
            EXPECT_EQ(bits(screen.z), bits(clip[2] / clip[3]));
        }
    }
}

TEST_F(SceneTest, MadeAgainItIsTheSameInitialisedInstance) {
    Scene* again = MakeComponentAs<Scene>("Scene");
    ASSERT_EQ(again, m_pScene);
    EXPECT_EQ(m_pScene->GetRefCount(), 2);
    EXPECT_EQ(again->GetWindow(), m_hWnd);
    // The second holder can draw without calling Init, as the window set by the first belongs to
    // the shared instance.
    EXPECT_NE(again->BeginScene(), 0);
    again->EndScene();
    again->Release();
    EXPECT_EQ(m_pScene->GetRefCount(), 1);
}

// Companions, NPCs and mercenaries make "Scene" and never give it back: it still ends with its package.
TEST(ScenePackage, EndsAtUnloadWhateverItsCount) {
    ASSERT_TRUE(Platform::InitVideo());
    {
        PackageScope package("Scene");
        ASSERT_TRUE(package.Loaded());
        Scene* first = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(first, nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(MakeComponent("Scene"), first);
        first->Release();
        // One reference from the first call and three from the loop make 4; a single Release
        // leaves 3 still held when the package unloads.
        EXPECT_EQ(first->GetRefCount(), 3);
    }
    EXPECT_EQ(MakeComponent("Scene"), nullptr);
    {
        PackageScope package("Scene");
        Scene* fresh = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(fresh, nullptr);
        // A count of 1 and no window show a new object and not the old one revived.
        EXPECT_EQ(fresh->GetRefCount(), 1);
        EXPECT_EQ(fresh->GetWindow(), nullptr);
        fresh->Release();  // ended at 0: the hook then finds nothing
    }
}

}  // namespace
