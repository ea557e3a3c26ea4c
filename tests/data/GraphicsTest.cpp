/*
 * Tests animations and sprites through the components of the Graphics package, with input files
 * that the data makers or the tests write into a work folder. Animations go from a text
 * description to a file, then through a manager's Load to a record whose handle leads to the
 * decoded data. The codec is also tested directly on bytes, without a manager. Sprites are drawn
 * between BeginScene and EndScene and judged by the pixels read back and by the rectangles they
 * report. That path needs the packages, video, window and scene set up in this order before the
 * sprite.
 */
#include <cstdlib>
#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Sprite.h"
#include "DataTest.h"
#include "Packages/Graphics/AnimationFile.h"
#include "Platform/Render.h"
#include "Platform/Window.h"

namespace {

using namespace DataTest;

// The bracketed line names the file to make. Frames 5 to 24 run at 25 a second. Bip01 has two
// keys, the second moved to (1, 2, 3) and turned a quarter about z; Spine1 has a single key, which
// covers the case without anything to interpolate.
const char* const WALK = "[Body/Animation/Walk.ani]\nframes 5 24\nfps 25\ntrack Bip01\nkey 5 0 0 0 0 0 0 1\n"
                         "key 24 1 2 3 0 0 0.7071 0.7071\ntrack Spine1\nkey 0 0 0 0 0 0 0 1\n";

// Holds two managers at once, so that the tests can tell what belongs to one manager (its records)
// from what both share (the animations behind the handles).
class AnimationMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_package.Loaded());
        ASSERT_TRUE(MakeAnimations(WALK)) << ReadFile("maker-errors.txt");
        m_pFirst = MakeComponentAs<AnimationMgr>("AnimationMgr");
        m_pSecond = MakeComponentAs<AnimationMgr>("AnimationMgr");
        ASSERT_NE(m_pFirst, nullptr);
        ASSERT_NE(m_pSecond, nullptr);
    }
    void TearDown() override {
        // One test releases the first manager itself and sets the pointer to null, so that it is
        // not released twice here.
        if (m_pFirst) m_pFirst->Release();
        if (m_pSecond) m_pSecond->Release();
    }

    WorkFolder m_folder{"vd-data"};
    PackageScope m_package{"Graphics"};
    AnimationMgr* m_pFirst = nullptr;
    AnimationMgr* m_pSecond = nullptr;
};

TEST_F(AnimationMgrTest, LoadGivesARecordOfTheCallersOwn) {
    AnimRecord* a = m_pFirst->Load("body/animation", "walk.ani");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->dwStartFrame, 5u);
    EXPECT_EQ(a->dwEndFrame, 24u);
    // Both ends count: 24 - 5 + 1.
    EXPECT_EQ(a->dwFrameCount, 20u);
    EXPECT_NE(a->dwHandle, 0u);
    // A backslash, a leading separator and other letter case still lead to the same file. Each
    // load makes a new record, but the handle stays that of the one animation.
    AnimRecord* b = m_pFirst->Load("Body\\Animation", "/Walk.ani");
    AnimRecord* c = m_pSecond->Load("Body/Animation", "Walk.ani");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->dwHandle, a->dwHandle);
    EXPECT_EQ(c->dwHandle, a->dwHandle);
    a->dwStartFrame = 1;  // a writer changes only its own record
    EXPECT_EQ(b->dwStartFrame, 5u);
    EXPECT_EQ(c->dwStartFrame, 5u);
    // Two records, a and b; c was loaded through the second manager and counts there.
    EXPECT_EQ(m_pFirst->GetRecordCount(), 2);
    m_pFirst->FreeRecord(b);
    // A record of another manager is ignored, as null is. Only b was freed, and c is still held by
    // the second manager.
    m_pFirst->FreeRecord(c);  // not this manager's
    m_pFirst->FreeRecord(nullptr);
    EXPECT_EQ(m_pFirst->GetRecordCount(), 1);
    EXPECT_EQ(m_pSecond->GetRecordCount(), 1);
}

TEST_F(AnimationMgrTest, AHandleGivesTheAnimationOnEveryManager) {
    AnimRecord* a = m_pFirst->Load("Body/Animation", "Walk.ani");
    ASSERT_NE(a, nullptr);
    // Copied out first, because the record belongs to the first manager and cannot be read after
    // its release.
    const DWORD handle = a->dwHandle;
    m_pFirst->Release();
    m_pFirst = nullptr;
    // The second manager never loaded this file and the first is gone, so the animation does not
    // depend on the manager that brought it in.
    const AnimationData* data = m_pSecond->GetAnimation(handle);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->strPath, "Body/Animation/Walk.ani");
    EXPECT_EQ(data->dwFramesPerSecond, 25u);
    ASSERT_EQ(data->vecTracks.size(), 2u);
    EXPECT_EQ(data->vecTracks[0].strBone, "Bip01");
    ASSERT_EQ(data->vecTracks[0].vecKeys.size(), 2u);
    // Key frames keep the numbers of the file; they are not counted from the start frame, which
    // would make this 19.
    EXPECT_EQ(data->vecTracks[0].vecKeys[1].dwFrame, 24u);
    EXPECT_EQ(data->vecTracks[0].vecKeys[1].vPosition, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(data->vecTracks[0].vecKeys[1].qRotation.w, 0.7071f);
    EXPECT_EQ(data->vecTracks[1].strBone, "Spine1");
    // Each track comes with the arcs between its keys.
    ASSERT_EQ(data->vecTracks[0].vecArcs.size(), 1u);
    // The arc's angle is half of the turn, as measured between quaternions: a quarter turn has w =
    // cos 45° = 0.7071, which gives pi / 4 and not pi / 2.
    EXPECT_NEAR(data->vecTracks[0].vecArcs[0].fAngle, 3.14159265f / 4, 1e-4f);
    EXPECT_TRUE(data->vecTracks[1].vecArcs.empty());
    EXPECT_EQ(m_pSecond->GetAnimation(0), nullptr);
    // A handle that was never given out yields null, just as 0 does.
    EXPECT_EQ(m_pSecond->GetAnimation(handle + 1000), nullptr);
}

TEST_F(AnimationMgrTest, MissingAndDamagedFilesGiveNoRecord) {
    const std::string good = ReadFile("Body/Animation/Walk.ani");
    // One byte too few and, in the next file, one byte too many: the length has to fit the content
    // exactly in both directions.
    WriteFile("Bad/short.ani", good.substr(0, good.size() - 1));
    WriteFile("Bad/long.ani", good + "x");
    WriteFile("Bad/text.ani", "not an animation");
    for (const char* file : {"short.ani", "long.ani", "text.ani", "none.ani", ""})
        EXPECT_EQ(m_pFirst->Load("Bad", file), nullptr) << file;
    EXPECT_EQ(m_pFirst->Load("Bad", nullptr), nullptr);
    // Five names and the null one. Even a call without a usable name counts as a load and as a
    // failed one.
    EXPECT_EQ(m_pFirst->GetLoadCount(), 6);
    EXPECT_EQ(m_pFirst->GetFailedLoadCount(), 6);
    EXPECT_EQ(m_pFirst->GetRecordCount(), 0);
}

TEST(AnimationFileTest, DecodeRefusesWhatPassesTheLimits) {
    AnimationData a{"", 0, 10, 30, {AnimTrack{"Bip01", {AnimKey{0, {}, {}}, AnimKey{10, {}, {}}}}}};
    AnimationData out{};
    // The unchanged animation must decode first; otherwise the refusals below would prove nothing
    // about the single change in each case.
    ASSERT_TRUE(AnimationFile::Decode(AnimationFile::Encode(a), &out));
    EXPECT_EQ(out.dwEndFrame, 10u);
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*change)(AnimationData*);
    };
    // Encode writes these values without refusing them, so the bytes reach Decode and the check is
    // made there. Names of 64 letters, 1001 frames a second and 257 tracks are refused. The added
    // tracks are copies of the good one, so that only their number is wrong.
    const Case cases[] = {
        {"end before start", [](AnimationData* d) { d->dwStartFrame = 11; }},
        {"no frame rate", [](AnimationData* d) { d->dwFramesPerSecond = 0; }},
        {"frame rate", [](AnimationData* d) { d->dwFramesPerSecond = 1001; }},
        {"empty bone name", [](AnimationData* d) { d->vecTracks[0].strBone.clear(); }},
        {"long bone name", [](AnimationData* d) { d->vecTracks[0].strBone.assign(64, 'b'); }},
        {"no keys", [](AnimationData* d) { d->vecTracks[0].vecKeys.clear(); }},
        {"keys not ascending", [](AnimationData* d) { d->vecTracks[0].vecKeys[1].dwFrame = 0; }},
        {"too many tracks", [](AnimationData* d) { d->vecTracks.resize(257, d->vecTracks[0]); }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one change from hiding the effect of another.
        AnimationData changed = a;
        c.change(&changed);
        EXPECT_FALSE(AnimationFile::Decode(AnimationFile::Encode(changed), &out)) << c.what;
    }
    std::string bytes = AnimationFile::Encode(a);
    // Only the version differs; all the other bytes are those of a file that decodes.
    bytes[4] = 2;  // version
    EXPECT_FALSE(AnimationFile::Decode(bytes, &out));
}

// ---- sprites, drawn into a headless window through the shared scene

// The fonts the scene opens end with the windowing system, once the tests are done.
class VideoEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Platform::ShutdownVideo(); }
};
const auto* const s_pVideoEnvironment = ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

constexpr int WIDTH = 320, HEIGHT = 240;
constexpr const char* CLASS_NAME = "VDDataSpriteTest";

LRESULT TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Platform::DefWindowProc(hwnd, msg, wParam, lParam);
}

// A 32-bit TGA of four pixels (blue, green / red, white from the top), uncompressed or run-length.
std::string FourPixelTga(bool runLength) {
    // The fixed TGA header has 18 bytes. The fields not set below stay zero, among them the high
    // bytes of width and height.
    std::string t(18, '\0');
    // Image type 2 is uncompressed true colour, and 10 is the same with run-length packets.
    t[2] = runLength ? 10 : 2;
    t[12] = 2;
    t[14] = 2;
    t[16] = 32;
    // The low four bits give 8 bits of alpha; the cleared bit 5 puts the first stored row at the
    // bottom.
    t[17] = 0x08;  // bottom row first
    const uint32_t bottom[2] = {0xFFFF0000, 0xFFFFFFFF}, top[2] = {0xFF0000FF, 0xFF00FF00};
    // TGA stores blue, green, red, alpha: 0xFFFF0000, opaque red, becomes the bytes 00 00 FF FF.
    auto pixel = [&](uint32_t argb) {
        t.push_back(static_cast<char>(argb & 0xFF));
        t.push_back(static_cast<char>((argb >> 8) & 0xFF));
        t.push_back(static_cast<char>((argb >> 16) & 0xFF));
        t.push_back(static_cast<char>(argb >> 24));
    };
    // A clear top bit marks a raw packet, and the low seven bits hold the pixel count less one, so
    // 1 stands for two pixels. Each row gets a packet of its own.
    if (runLength) t.push_back(static_cast<char>(0x01));  // a raw packet of two
    pixel(bottom[0]);
    pixel(bottom[1]);
    if (runLength) t.push_back(static_cast<char>(0x01));
    pixel(top[0]);
    pixel(top[1]);
    return t;
}

// Draws into a real but headless window. Pictures are made afresh for each test in its work
// folder, and TearDown undoes SetUp from the sprite back to the window class.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_graphics.Loaded());
        ASSERT_TRUE(m_scenePackage.Loaded());
        ASSERT_TRUE(Platform::InitVideo());
        Platform::WindowClass wc;
        wc.name = CLASS_NAME;
        wc.proc = TestWindowProc;
        Platform::RegisterClass(wc);
        m_hWnd = Platform::CreateWindow(CLASS_NAME, "sprite", WS_POPUP, 0, 0, WIDTH, HEIGHT);
        ASSERT_NE(m_hWnd, nullptr);
        m_pScene = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(m_pScene, nullptr);
        ASSERT_EQ(m_pScene->Init(m_hWnd, WIDTH, HEIGHT, 0, 0), 1);
        // The second and third pictures have sizes that are no powers of two, and the clipping
        // test relies on exactly these: 344 x 65 and 172 x 129.
        ASSERT_TRUE(MakePictures("picture white.bmp 64 48 0xffffff 0xffffff\n"
                                 "picture water.bmp 344 65 0x204080 0x204080\n"
                                 "picture float.bmp 172 129 0xffffff 0xffffff\n"))
            << ReadFile("maker-errors.txt");
        m_pSprite = MakeComponentAs<Sprite>("Sprite");
        ASSERT_NE(m_pSprite, nullptr);
    }
    void TearDown() override {
        if (m_pSprite) m_pSprite->Release();
        if (m_pScene) m_pScene->Release();
        if (m_hWnd) Platform::DestroyWindow(m_hWnd);
        Platform::UnregisterClass(CLASS_NAME);
    }

    // Draws one frame and gives the pixel at (x, y) of what was presented.
    uint32_t DrawAndRead(void (*draw)(Sprite*), int x, int y) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that gives one.
        EXPECT_NE(m_pScene->BeginScene(), 0);
        draw(m_pSprite);
        m_pScene->EndScene();
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        // The marker matches no colour the tests expect, so a failed read or a point outside the
        // window fails the comparison.
        if (!m_pScene->GetRenderer()->ReadPixels(&pixels, &w, &h) || x >= w || y >= h) return 0xDEADBEEF;
        // Pixels lie row by row from the top, and the mask removes alpha. The cast makes the index
        // arithmetic run in size_t.
        return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
    }
    // Compares red, green and blue one by one and allows a difference of 3 in each for rounding:
    // 0x7F7F7F passes for 0x808080.
    static bool Near(uint32_t rgb, uint32_t expected) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = (rgb >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
            if (a - b > 3 || b - a > 3) return false;
        }
        return true;
    }
    static void ExpectRect(const RECT& r, LONG l, LONG t, LONG right, LONG b) {
        EXPECT_EQ(r.left, l);
        EXPECT_EQ(r.top, t);
        EXPECT_EQ(r.right, right);
        EXPECT_EQ(r.bottom, b);
    }

    WorkFolder m_folder{"vd-data"};
    PackageScope m_graphics{"Graphics"};
    PackageScope m_scenePackage{"Scene"};
    HWND m_hWnd = nullptr;
    Scene* m_pScene = nullptr;
    Sprite* m_pSprite = nullptr;
};

TEST_F(SpriteTest, DrawsThePictureAtItsLoadedSizeModulatedByItsColour) {
    // The file is 64 x 48; the size asked for becomes the sprite's size, so the picture is drawn
    // at twice its scale.
    ASSERT_EQ(m_pSprite->Load("WHITE.BMP", 128, 96, 0), 1);
    EXPECT_TRUE(m_pSprite->IsLoaded());
    EXPECT_STREQ(m_pSprite->GetFileName(), "WHITE.BMP");
    EXPECT_EQ(m_pSprite->GetWidth(), 128);
    EXPECT_EQ(m_pSprite->GetHeight(), 96);
    EXPECT_EQ(m_pSprite->GetColour(), 0xFFFFFFFFu);
    EXPECT_TRUE(Near(DrawAndRead([](Sprite* s) { s->Draw(10, 20); }, 100, 100), 0xFFFFFF));
    ExpectRect(m_pSprite->GetLastDestination(), 10, 20, 138, 116);
    // Source rectangles are in units of the loaded size, 128 x 96, and not in the file's own
    // pixels.
    ExpectRect(m_pSprite->GetLastSource(), 0, 0, 128, 96);
    EXPECT_EQ(DrawAndRead([](Sprite* s) { s->Draw(10, 20); }, 140, 100), 0u);  // beyond its width

    // The colour multiplies the picture channel by channel: white times 0x80 gives 0x80, and with
    // black nothing remains.
    m_pSprite->SetColour(0xFF808080);  // the fade's grey
    EXPECT_TRUE(Near(DrawAndRead([](Sprite* s) { s->Draw(0, 0); }, 50, 50), 0x808080));
    m_pSprite->SetColour(0xFF000000);
    EXPECT_EQ(DrawAndRead([](Sprite* s) { s->Draw(0, 0); }, 50, 50), 0u);
    m_pSprite->SetColour(0x80FFFFFF);  // half alpha over the black frame
    EXPECT_TRUE(Near(DrawAndRead([](Sprite* s) { s->Draw(0, 0); }, 50, 50), 0x808080));
    // One for each of the five frames above; changing the colour does not restart the count.
    EXPECT_EQ(m_pSprite->GetDrawCount(), 5);

    ASSERT_EQ(m_pSprite->Load("white.bmp", 0, 0, 0), 1);  // its own size
    EXPECT_EQ(m_pSprite->GetWidth(), 64);
    EXPECT_EQ(m_pSprite->GetHeight(), 48);
}

TEST_F(SpriteTest, SourceRectanglesAreClippedToThePicture) {
    ASSERT_EQ(m_pSprite->Load("water.bmp", 344, 65, 0), 1);
    EXPECT_TRUE(Near(DrawAndRead([](Sprite* s) { s->DrawRegion(0, 100, 300, 0, 172, 65); }, 20, 120), 0x204080));
    // Columns 300 to 472 were asked for, but the picture ends at 344. The destination shrinks by
    // the same amount, to 44 pixels, so nothing is stretched and x 60 stays black.
    ExpectRect(m_pSprite->GetLastSource(), 300, 0, 344, 65);
    ExpectRect(m_pSprite->GetLastDestination(), 0, 100, 44, 165);
    EXPECT_EQ(DrawAndRead([](Sprite* s) { s->DrawRegion(0, 100, 300, 0, 172, 65); }, 60, 120), 0u);

    ASSERT_EQ(m_pSprite->Load("float.bmp", 172, 129, 0), 1);
    // The float's source runs past the picture's bottom: only its first 29 rows are drawn, at the same scale.
    DrawAndRead([](Sprite* s) { s->DrawStretched(5, 5, 10, 258, 0, 100, 10, 129); }, 0, 0);
    ExpectRect(m_pSprite->GetLastSource(), 0, 100, 10, 129);
    // The scale is 258 / 129 = 2, so the 29 rows left become 58 and the bottom lies at 5 + 58 =
    // 63.
    ExpectRect(m_pSprite->GetLastDestination(), 5, 5, 15, 63);
    // Clipping at the left and top moves the destination's start. The scale is 2 across and 1
    // down, so the 5 columns cut off move it by 10 and the 10 rows cut off move it by 10 as well.
    DrawAndRead([](Sprite* s) { s->DrawStretched(0, 0, 20, 20, -5, -10, 10, 20); }, 0, 0);
    ExpectRect(m_pSprite->GetLastSource(), 0, 0, 5, 10);
    ExpectRect(m_pSprite->GetLastDestination(), 10, 10, 20, 20);
    const int drawn = m_pSprite->GetDrawCount();
    DrawAndRead([](Sprite* s) {
        s->DrawStretched(0, 0, 10, 10, 0, 200, 10, 129);  // wholly outside
        s->DrawRegion(0, 0, 0, 0, 0, 10);                 // empty
        // 2147483000 + 2000 is more than a 32-bit int holds, so a right edge summed that way would
        // wrap to a negative number. The region still has to count as outside.
        s->DrawStretched(0, 0, 10, 10, 2147483000, 0, 2000, 10);
    }, 0, 0);
    // Unlike the Rectangle component, a sprite does not count a draw of which nothing is left.
    EXPECT_EQ(m_pSprite->GetDrawCount(), drawn);
}

TEST_F(SpriteTest, LoadsTgaPictures) {
    for (bool runLength : {false, true}) {
        WriteFile("four.tga", FourPixelTga(runLength));
        // Two pixels stretched to 100 cover 50 each way, so the points at 25 and 75 lie in the
        // middle of each colour, away from the blended borders.
        ASSERT_EQ(m_pSprite->Load("four.tga", 100, 100, 0), 1) << runLength;
        auto draw = [](Sprite* s) { s->Draw(0, 0); };
        EXPECT_TRUE(Near(DrawAndRead(draw, 25, 25), 0x0000FF)) << runLength;
        EXPECT_TRUE(Near(DrawAndRead(draw, 75, 25), 0x00FF00)) << runLength;
        EXPECT_TRUE(Near(DrawAndRead(draw, 25, 75), 0xFF0000)) << runLength;
        EXPECT_TRUE(Near(DrawAndRead(draw, 75, 75), 0xFFFFFF)) << runLength;
    }
    std::string broken = FourPixelTga(false);
    // The header still promises four pixels, but the last one lacks a byte.
    broken.resize(broken.size() - 1);
    WriteFile("broken.tga", broken);
    EXPECT_EQ(m_pSprite->Load("broken.tga", 0, 0, 0), 0);
}

TEST_F(SpriteTest, AMissingPictureLeavesTheSpriteEmpty) {
    ASSERT_EQ(m_pSprite->Load("white.bmp", 0, 0, 0), 1);
    EXPECT_EQ(m_pSprite->Load("missing.bmp", 0, 0, 0), 0);
    // The failed load also gives up the picture loaded just before, rather than keep showing it.
    EXPECT_FALSE(m_pSprite->IsLoaded());
    EXPECT_EQ(m_pSprite->GetWidth(), 0);
    DrawAndRead([](Sprite* s) { s->Draw(0, 0); }, 0, 0);
    // Drawing an empty sprite is allowed; it does nothing and is not counted.
    EXPECT_EQ(m_pSprite->GetDrawCount(), 0);
    EXPECT_EQ(m_pSprite->Load(nullptr, 0, 0, 0), 0);
}

}  // namespace
