#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <tuple>

#include "Platform/Files.h"
#include "Platform/Render.h"
#include "Platform/Window.h"
#include "support/Folders.h"
#include "support/Window.h"

using namespace Platform;
using support::TempFolder;

namespace {

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<support::TestWindow>(W, H);
        hwnd = m_window->Handle();
        ASSERT_NE(hwnd, nullptr);
        r = Renderer::ForWindow(hwnd);
        ASSERT_NE(r, nullptr);
    }
    void TearDown() override { m_window.reset(); }
    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(r->ReadPixels(&pixels, &w, &h));
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
        return pixels;
    }
    static constexpr int W = 96, H = 64;
    std::unique_ptr<support::TestWindow> m_window;
    HWND hwnd = nullptr;
    Renderer* r = nullptr;
};

TEST_F(RenderTest, FillAndReadBackThePresentedFrame) {
    EXPECT_EQ(r, Renderer::ForWindow(hwnd));  // one renderer per window
    EXPECT_EQ(r->Width(), W);
    EXPECT_EQ(r->Height(), H);
    std::vector<uint32_t> none;
    int w, h;
    EXPECT_FALSE(r->ReadPixels(&none, &w, &h));  // nothing presented yet
    ASSERT_TRUE(r->BeginFrame(0xFF102030));
    r->FillRect(10, 10, 5, 5, 0xFFFF0000);
    r->DrawLine(0, 40, W - 1, 40, 0xFF00FF00);
    r->Present();
    EXPECT_EQ(r->FramesPresented(), 1u);
    // The next frame, drawn but not presented, does not show in the read-back.
    r->BeginFrame(0xFFFFFFFF);
    std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(pixels[0], 0xFF102030u);
    EXPECT_EQ(pixels[12 * W + 12], 0xFFFF0000u);
    EXPECT_EQ(pixels[15 * W + 15], 0xFF102030u);
    EXPECT_EQ(pixels[40 * W + 50], 0xFF00FF00u);
    r->Present();
    EXPECT_EQ(Frame()[0], 0xFFFFFFFFu);
}

TEST_F(RenderTest, ClipLimitsDrawing) {
    r->BeginFrame(0xFF000000);
    RECT clip{0, 0, 10, 10};
    r->SetClip(&clip);
    r->FillRect(0, 0, W, H, 0xFF0000FF);
    r->SetClip(nullptr);
    r->Present();
    std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(pixels[5 * W + 5], 0xFF0000FFu);
    EXPECT_EQ(pixels[20 * W + 20], 0xFF000000u);
}

TEST_F(RenderTest, TexturesAreTintedAndTrianglesColoured) {
    std::vector<uint32_t> white(8 * 8, 0xFFFFFFFF);
    TextureId t = r->CreateTexture(8, 8, white.data());
    ASSERT_NE(t, 0);
    int tw = 0, th = 0;
    EXPECT_TRUE(r->TextureSize(t, &tw, &th));
    EXPECT_EQ(tw, 8);
    r->BeginFrame(0xFF000000);
    RECT dst{0, 0, 16, 16};
    r->DrawTexture(t, nullptr, &dst, 0xFF00FF00);
    RECT half{4, 0, 12, 8};  // half outside the texture: only the inner half is drawn, unstretched
    RECT dst2{40, 0, 56, 8};
    r->DrawTexture(t, &half, &dst2, 0xFFFF0000);
    std::vector<Vertex2D> triangle = {{50, 30, 0xFF0000FF, 0, 0}, {90, 30, 0xFF0000FF, 0, 0}, {50, 60, 0xFF0000FF, 0, 0}};
    r->DrawTriangles(triangle);
    RECT faint{0, 50, 8, 58};
    r->DrawTexture(t, nullptr, &faint, 0x80FFFFFF);  // half alpha over black
    r->Present();
    std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(pixels[8 * W + 8], 0xFF00FF00u);
    EXPECT_EQ(pixels[20 * W + 20], 0xFF000000u);
    EXPECT_EQ(pixels[4 * W + 40], 0xFFFF0000u);
    EXPECT_EQ(pixels[4 * W + 47], 0xFFFF0000u);
    EXPECT_EQ(pixels[4 * W + 49], 0xFF000000u);
    EXPECT_EQ(pixels[35 * W + 55], 0xFF0000FFu);
    EXPECT_EQ(pixels[58 * W + 88], 0xFF000000u);
    uint32_t grey = pixels[54 * W + 4] & 0xFF;
    EXPECT_GE(grey, 0x7Eu);
    EXPECT_LE(grey, 0x81u);
    r->FreeTexture(t);
    EXPECT_FALSE(r->TextureSize(t, &tw, &th));
}

TEST_F(RenderTest, HangulTextChangesPixels) {
    FontId font = r->OpenFont(16);
    ASSERT_NE(font, 0);
    EXPECT_EQ(r->OpenFont(16), font);
    EXPECT_NE(r->OpenFont(16, true), font);
    int w = 0, h = 0;
    r->MeasureText(font, "\xb0\xa1\xb3\xaa\xb4\xd9", &w, &h);  // "가나다"
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 10);
    int w1 = 0;
    r->MeasureText(font, "\xb0\xa1", &w1, &h);
    EXPECT_LT(w1, w);
    for (int frame = 0; frame < 2; ++frame) {  // the second frame draws from the cache
        r->BeginFrame(0xFF000000);
        r->DrawText(font, 4, 4, "\xb0\xa1\xb3\xaa\xb4\xd9", 0xFFFFFF00);
        r->Present();
        std::vector<uint32_t> pixels = Frame();
        int lit = 0;
        std::set<uint32_t> colours;
        for (uint32_t p : pixels)
            if (p != 0xFF000000u) ++lit, colours.insert(p & 0xFF);
        EXPECT_GT(lit, 40);
        EXPECT_EQ(colours, std::set<uint32_t>{0});  // tinted yellow: no blue anywhere
    }
}

// Lines are measured once and kept: the answers stay those of the line, its font and its encoding,
// also once many other lines have been measured since.
TEST_F(RenderTest, MeasuredLinesKeepTheirSizesPerFontAndEncoding) {
    const FontId small = r->OpenFont(12), large = r->OpenFont(24);
    ASSERT_NE(small, 0);
    ASSERT_NE(large, 0);
    auto cp949 = [&](FontId font, const std::string& text) {
        int w = -1, h = -1;
        r->MeasureText(font, text, &w, &h);
        return std::pair{w, h};
    };
    auto utf8 = [&](FontId font, const std::string& text) {
        int w = -1, h = -1;
        r->MeasureTextUtf8(font, text, &w, &h);
        return std::pair{w, h};
    };
    const std::string hangul = "\xb0\xa1\xb3\xaa", hangulUtf8 = "\xea\xb0\x80\xeb\x82\x98";  // "가나"
    const auto first = std::vector{cp949(small, "Walker12"), cp949(large, "Walker12"), cp949(small, hangul),
                                   utf8(small, hangulUtf8), utf8(small, hangul), cp949(small, "")};
    EXPECT_LT(first[0].first, first[1].first);    // the font counts
    EXPECT_EQ(first[2], first[3]);                 // the same characters in either encoding
    EXPECT_NE(first[2].first, first[4].first);     // the same bytes read as UTF-8 are other characters
    EXPECT_EQ(first[5].first, 0);                  // an empty line: no width, the font's height
    EXPECT_GT(first[5].second, 10);
    int w = 0;
    r->MeasureText(small, "Walker12", &w, nullptr);  // either answer alone
    EXPECT_EQ(w, first[0].first);
    for (int i = 0; i < 5000; ++i) cp949(small, "Line " + std::to_string(i));
    const auto again = std::vector{cp949(small, "Walker12"), cp949(large, "Walker12"), cp949(small, hangul),
                                   utf8(small, hangulUtf8), utf8(small, hangul), cp949(small, "")};
    EXPECT_EQ(again, first);
    EXPECT_LT(cp949(small, "Line 1").first, cp949(small, "Line 1000").first);
}

// Labels of a crowd: each a filled back and a cached line over it. They are one draw together, and a
// line keeps its pixels while the cache turns over, also when it goes out of the cache within the frame
// that still draws it.
TEST_F(RenderTest, CachedLinesKeepTheirPixelsAsTheCacheTurnsOver) {
    const FontId font = r->OpenFont(12);
    ASSERT_NE(font, 0);
    auto label = [&](int x, int y, const std::string& text) {
        int w = 0, h = 0;
        r->MeasureText(font, text, &w, &h);
        r->FillRect(x - 2, y - 2, w + 4, h + 4, 0x80000000);
        r->DrawText(font, x, y, text, 0xFFFFFFFF);
    };
    auto others = [&](int from, int count) {  // off the target, but cached all the same
        for (int i = from; i < from + count; ++i) label(W + 10, 0, "Walker " + std::to_string(i));
    };
    ASSERT_TRUE(r->BeginFrame(0xFF203040));
    label(4, 4, "Walker0");
    label(4, 30, "\xb0\xa1\xb3\xaa\xb4\xd9");
    r->Present();
    const std::vector<uint32_t> first = Frame();
    int lit = 0;
    for (uint32_t p : first) lit += p != 0xFF203040u;
    EXPECT_GT(lit, 100);

    ASSERT_TRUE(r->BeginFrame(0xFF203040));
    others(0, 40);
    r->Present();
    EXPECT_EQ(r->LastFrameStats().drawCalls, 1);  // backs and lines alike

    ASSERT_TRUE(r->BeginFrame(0xFF203040));
    label(4, 4, "Walker0");
    label(4, 30, "\xb0\xa1\xb3\xaa\xb4\xd9");
    others(1000, 700);  // more lines than the cache keeps
    r->Present();
    EXPECT_EQ(Frame(), first);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(r->BeginFrame(0xFF203040));
        others(2000 + 400 * frame, 400);
        r->Present();
    }
    ASSERT_TRUE(r->BeginFrame(0xFF203040));
    label(4, 4, "Walker0");
    label(4, 30, "\xb0\xa1\xb3\xaa\xb4\xd9");
    r->Present();
    EXPECT_EQ(Frame(), first);
}

// A crowd with more labels than the cache counts draws each from the cache from its second frame on;
// lines left undrawn for two frames still make room as before.
TEST_F(RenderTest, ACrowdsLinesAreMadeOnceWhileTheyAreDrawn) {
    const FontId font = r->OpenFont(12);
    ASSERT_NE(font, 0);
    auto frame = [&](int from, int count) {
        EXPECT_TRUE(r->BeginFrame(0xFF203040));
        for (int i = from; i < from + count; ++i) r->DrawText(font, 0, 0, "Walker" + std::to_string(i), 0xFFFFFFFF);
        r->Present();
        return r->LastFrameStats().linesMade;
    };
    EXPECT_EQ(frame(0, 700), 700);
    EXPECT_EQ(frame(0, 700), 0);
    EXPECT_EQ(frame(0, 700), 0);
    EXPECT_EQ(frame(1000, 700), 700);  // the first crowd was drawn a frame ago: it stays
    EXPECT_EQ(frame(1000, 700), 0);
    EXPECT_EQ(frame(0, 1), 0);
    EXPECT_EQ(frame(5000, 10), 10);  // the first crowd, but for its line drawn a frame ago, now goes
    EXPECT_EQ(frame(0, 2), 1);
}

// What a caller keeps of a line answers as the plain calls do for whatever text, font or renderer comes
// with it next: its line's, another's after a rename, another font's, and after the lines it was filled
// under were forgotten or it was filled by another window's renderer.
TEST_F(RenderTest, KeptLinesMeasureAndDrawAsThePlainOnes) {
    const FontId small = r->OpenFont(12), large = r->OpenFont(24);
    ASSERT_NE(small, 0);
    ASSERT_NE(large, 0);
    support::TestWindow otherWindow(W, H);
    Renderer* other = Renderer::ForWindow(otherWindow.Handle());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, r);
    const std::string hangul = "\xb0\xa1\xb3\xaa\xb4\xd9";  // "가나다"
    struct Case {
        const char* what;
        FontId font;
        std::string text;
        int forgetLines;      // measured before, more than the renderer keeps
        bool filledElsewhere; // the other renderer filled the kept line just before
        const char* measuredOnly = nullptr;  // a line measured through it, never drawn, before the forgetting
    };
    const Case cases[] = {
        {"first use", small, "Walker12", 0, false},
        {"the same again", small, "Walker12", 0, false},
        {"renamed", small, "Walker13", 0, false},
        {"renamed shorter", small, "W", 0, false},
        {"another font", large, "W", 0, false},
        {"hangul", small, hangul, 0, false},
        {"after the lines were forgotten", small, hangul, 5000, false},
        {"after its line, never drawn, was forgotten", small, "Walker14", 5000, false, "Measured only"},
        {"empty", small, "", 0, false},
        {"filled by another renderer", small, "Walker12", 0, true},
        {"back on this one", small, "Walker12", 0, false},
    };
    ASSERT_TRUE(r->BeginFrame(0xFF203040));  // a page of lines, which the backs join
    r->DrawText(small, 0, 0, "Page", 0xFFFFFFFF);
    r->Present();
    TextRef kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.measuredOnly) {
            int w = 0;
            r->MeasureText(small, c.measuredOnly, &w, nullptr, &kept);
        }
        for (int i = 0; i < c.forgetLines; ++i) {
            int w = 0;
            r->MeasureText(small, "Forget " + std::to_string(i), &w, nullptr);
        }
        if (c.filledElsewhere) {
            int w = 0, h = 0;
            other->MeasureText(large, "Elsewhere", &w, &h, &kept);
        }
        auto frame = [&](bool keep, FrameCapture* capture) {
            int w = -1, h = -1;
            EXPECT_TRUE(r->BeginFrame(0xFF203040));
            r->CaptureNextFrame(capture);
            if (keep) r->MeasureText(c.font, c.text, &w, &h, &kept);
            else r->MeasureText(c.font, c.text, &w, &h);
            r->FillRect(4, 4, w + 4, h + 4, 0x80000000);
            if (keep) r->DrawText(c.font, 6, 6, c.text, 0xFFFFFFFF, &kept);
            else r->DrawText(c.font, 6, 6, c.text, 0xFFFFFFFF);
            r->Present();
            return std::pair{w, h};
        };
        FrameCapture plainShot, keptShot;
        const auto plainSize = frame(false, &plainShot);
        const std::vector<uint32_t> plainPixels = Frame();
        const auto keptSize = frame(true, &keptShot);
        EXPECT_EQ(keptSize, plainSize);
        EXPECT_EQ(Frame(), plainPixels);
        ASSERT_EQ(keptShot.vertices.size(), plainShot.vertices.size());
        EXPECT_EQ(std::memcmp(keptShot.vertices.data(), plainShot.vertices.data(),
                              plainShot.vertices.size() * sizeof(FrameCapture::Vertex)), 0);
        ASSERT_EQ(keptShot.runs.size(), plainShot.runs.size());
        for (size_t i = 0; i < plainShot.runs.size(); ++i) {
            const FrameCapture::Run &a = keptShot.runs[i], &b = plainShot.runs[i];
            EXPECT_EQ(std::tie(a.first, a.count, a.texture, a.pass, a.blends),
                      std::tie(b.first, b.count, b.texture, b.pass, b.blends));
        }
        EXPECT_EQ(plainShot.vertices.size(), c.text.empty() ? 6u : 12u);
    }
}

TEST_F(RenderTest, BmpSaveAndLoadRoundTrip) {
    TempFolder dir;
    r->BeginFrame(0xFF000000);
    r->FillRect(0, 0, W / 2, H, 0xFF336699);
    r->FillRect(W / 2, 0, W / 2, H / 2, 0xFFCC8844);
    r->Present();
    std::vector<uint32_t> saved = Frame();
    ASSERT_TRUE(r->SaveBmp(dir / "Shot.bmp"));
    ASSERT_TRUE(r->SaveBmp(dir / "Shot32.bmp", 32));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir / "Shot.bmp", &bytes));
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(bytes[28])), 24);
    ASSERT_TRUE(ReadWholeFile(dir / "Shot32.bmp", &bytes));
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(bytes[28])), 32);

    TextureId t = r->LoadBmp(dir / "SHOT.BMP");  // through the resolver
    ASSERT_NE(t, 0);
    int tw = 0, th = 0;
    ASSERT_TRUE(r->TextureSize(t, &tw, &th));
    EXPECT_EQ(tw, W);
    EXPECT_EQ(th, H);
    r->BeginFrame(0xFFFFFFFF);
    r->DrawTexture(t, nullptr, nullptr);
    r->Present();
    EXPECT_EQ(Frame(), saved);

    // With the black key, the black quarter lets what is below show through.
    TextureId keyed = r->LoadBmp(dir / "shot.bmp", true);
    ASSERT_NE(keyed, 0);
    r->BeginFrame(0xFF00FF00);
    r->DrawTexture(keyed, nullptr, nullptr);
    r->Present();
    std::vector<uint32_t> pixels = Frame();
    EXPECT_EQ(pixels[(H - 1) * W + W - 1], 0xFF00FF00u);
    EXPECT_EQ(pixels[0], 0xFF336699u);
    EXPECT_EQ(r->LoadBmp(dir / "missing.bmp"), 0);
}

}  // namespace
