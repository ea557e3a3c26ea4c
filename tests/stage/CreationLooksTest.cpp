// Character creation as the player sees it, drawn by the real renderer: the staged GUI's creation form
// and item catalogue dress the character on the creation stage. Each choice's arrows change how it
// looks, a woman is built otherwise than a man, a face changes the face and not the hair, the zoom frames
// the head, and highlighting the empty slot takes the camera to its empty place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/UInterface.h"
#include "Platform/Render.h"
#include "Platform/Window.h"
#include "base/Global.h"
#include "scenes/SelectCharProduce.h"
#include "scenes/SelectCharacter.h"
#include "support/CallLog.h"
#include "support/Folders.h"
#include "support/Packages.h"
#include "support/Recorders.h"
#include "support/Window.h"

namespace {

// Before anything starts SDL: the headless driver that carries OpenGL.
const bool s_bOffscreen = [] { return setenv("SDL_VIDEODRIVER", "offscreen", 1) == 0; }();

// The stage's own packages are loaded by the stage tests; these are the GUI's and its catalogue's.
const auto* const s_pGuiPackages =
    ::testing::AddGlobalTestEnvironment(new support::StagePackages({"ItemInfoMgr", "UInterface"}));

const Vector3 CREATE_HOME(0.153f, -15.601f, 0.02f);
const Vector3 SLOT_HOME[3] = {{2.344f, 0.604f, 4.011f}, {0.207f, 0.604f, 4.011f}, {-1.93f, 0.604f, 4.011f}};

// A box of the character in its own space (x across, z up) as the screen shows it.
struct Region {
    float x0, z0, x1, z1;
};
constexpr Region HEAD{-0.2f, 1.45f, 0.2f, 1.9f};
constexpr Region FACE{-0.07f, 1.53f, 0.07f, 1.68f};
constexpr Region HAIR_TOP{-0.09f, 1.74f, 0.09f, 1.765f};
constexpr Region TORSO{-0.25f, 1.1f, 0.25f, 1.42f};
constexpr Region LEGS{-0.22f, 0.2f, 0.22f, 0.95f};

class CreationLooks : public ::testing::Test {
protected:
    static constexpr int W = 800, H = 600;

    void SetUp() override {
        ASSERT_TRUE(s_bOffscreen);
        ASSERT_TRUE(support::LinkStageData(m_folder.Path(), {"Object", "Body", "Item", "GUI"}));
        support::Calls().Clear();
        g_pMediaPlayer = &m_music;
        g_nScreenWidth = W;
        g_nScreenHeight = H;
        m_window = std::make_unique<support::TestWindow>(W, H, WS_POPUP);
        ASSERT_NE(m_window->Handle(), nullptr);
        m_pScene = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(m_pScene, nullptr);
        ASSERT_EQ(m_pScene->Init(m_window->Handle(), W, H, 0, 0), 1);
        g_pScene = m_pScene;
        m_pItems = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
        ASSERT_NE(m_pItems, nullptr);
        ASSERT_EQ(m_pItems->Load("Item/ItemInfo.dat"), 1);
        m_pGui = MakeComponentAs<UInterface>("UInterface");
        ASSERT_NE(m_pGui, nullptr);
        ASSERT_EQ(m_pGui->Create(W, H, 1), 1);
        ASSERT_EQ(m_pGui->SetDevice(m_window->Handle(), nullptr), 1);
        g_pGUI = m_pGui;
        m_pStage.reset(static_cast<CSelectCharacter*>(CSelectCharacter::Create()));
        ASSERT_EQ(m_pStage->Init(), 1);
    }
    void TearDown() override {
        m_pStage.reset();
        g_pGUI = nullptr;
        if (m_pGui) m_pGui->Release();
        if (m_pItems) m_pItems->Release();
        g_pScene = nullptr;
        if (m_pScene) m_pScene->Release();
        g_pMediaPlayer = nullptr;
    }

    // The player's click on a control, handled by the scene in its next frame.
    void Click(const char* control) {
        RECT r{};
        ASSERT_NE(m_pGui->GetProbe(), nullptr);
        ASSERT_TRUE(m_pGui->GetProbe()->GetControlRect(control, &r)) << control;
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        const HWND hwnd = m_window->Handle();
        m_pGui->HandleWindowMessage(hwnd, WM_MOUSEMOVE, 0, at);
        m_pGui->HandleWindowMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        m_pGui->HandleWindowMessage(hwnd, WM_LBUTTONUP, 0, at);
        Frame(0);
    }
    void Frame(DWORD elapsed) {
        std::string next;
        m_pStage->Update(elapsed, &next);
    }
    // Frames until the camera has stopped, then a few more: what the screen shows then, the character
    // always at the same point of its intro after its last rebuild.
    std::vector<uint32_t> Settle() {
        for (int i = 0; i < 100 && m_pStage->GetProduce() && m_pStage->GetProduce()->IsActive(); ++i) Frame(100);
        for (int i = 0; i < 3; ++i) Frame(0);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        Platform::Renderer* renderer = m_pScene->GetRenderer();
        EXPECT_NE(renderer, nullptr);
        if (renderer) EXPECT_TRUE(renderer->ReadPixels(&pixels, &w, &h));
        if (const char* keep = std::getenv("VD_KEEP_SHOT"); keep && *keep && renderer)
            renderer->SaveBmp(std::string(keep) + std::to_string(m_nShot++) + ".bmp");
        return pixels;
    }
    // The creation screen after the walk, skipped with Esc.
    std::vector<uint32_t> StartCreation() {
        m_pGui->SetMode("[CHARSELECT_MODE]");
        m_pStage->BeginCreate();
        m_pStage->OnKeyDown(SelectCharacter::KEY_ESC);
        EXPECT_EQ(m_pStage->GetProduce()->GetMode(), Produce::MODE_MAKE);
        return Settle();
    }
    // The screen rectangle of a region of the character on the creation spot, facing the camera.
    RECT ScreenOf(const Region& region) {
        RECT r{W, H, 0, 0};
        for (float x : {region.x0, region.x1})
            for (float z : {region.z0, region.z1}) {
                const Vector3 s = m_pScene->WorldToScreen(CREATE_HOME + Vector3(x, 0.0f, z));
                r.left = std::min<LONG>(r.left, static_cast<LONG>(s.x));
                r.right = std::max<LONG>(r.right, static_cast<LONG>(s.x) + 1);
                r.top = std::min<LONG>(r.top, static_cast<LONG>(s.y));
                r.bottom = std::max<LONG>(r.bottom, static_cast<LONG>(s.y) + 1);
            }
        r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
        r.right = std::min<LONG>(r.right, W), r.bottom = std::min<LONG>(r.bottom, H);
        return r;
    }
    // The share of the region's pixels that differ between two screens.
    double Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Region& region) {
        const RECT r = ScreenOf(region);
        int differ = 0, all = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x, ++all) {
                const size_t at = static_cast<size_t>(y) * W + static_cast<size_t>(x);
                differ += at < a.size() && at < b.size() && (a[at] & 0xFFFFFF) != (b[at] & 0xFFFFFF);
            }
        EXPECT_GT(all, 20) << "the region is hardly on screen";
        return all ? static_cast<double>(differ) / all : 0.0;
    }

    support::WorkFolder m_folder{"vd-creation-looks"};
    RecordingMediaPlayer m_music{support::Calls(), "music."};
    std::unique_ptr<support::TestWindow> m_window;
    Scene* m_pScene = nullptr;
    ItemInfoMgr* m_pItems = nullptr;
    UInterface* m_pGui = nullptr;
    std::unique_ptr<CSelectCharacter> m_pStage;
    int m_nShot = 0;
};

}  // namespace

// Hair, face, coat and pants: two steps of the right arrow give three looks, each its own where the
// part is; a face changes the face and leaves the hair as it was.
TEST_F(CreationLooks, EveryChoiceHasThreeLooksOfItsOwn) {
    const struct {
        const char* button;
        Region part;
    } choices[] = {{"BTN_CHARNEW_HAIR_R", HEAD}, {"BTN_CHARNEW_FACE_R", FACE}, {"BTN_CHARNEW_COAT_R", TORSO},
                   {"BTN_CHARNEW_PANTS_R", LEGS}};
    std::vector<uint32_t> shot = StartCreation();
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.button);
        std::vector<std::vector<uint32_t>> looks{shot};
        for (int step = 0; step < 2; ++step) {
            Click(choice.button);
            looks.push_back(Settle());
        }
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j) EXPECT_GT(Differ(looks[i], looks[j], choice.part), 0.03) << i << " " << j;
        if (choice.part.z0 == FACE.z0)
            for (int i = 1; i < 3; ++i) EXPECT_LT(Differ(looks[0], looks[i], HAIR_TOP), 0.02) << "face " << i + 1;
        Click(choice.button);  // round to the first look again
        shot = Settle();
        EXPECT_LT(Differ(looks[0], shot, choice.part), 0.01);
    }
}

// A woman is not a narrower man: her skirt fills what lies between and beside the legs.
TEST_F(CreationLooks, AWomanIsBuiltOtherwiseThanAMan) {
    const std::vector<uint32_t> man = StartCreation();
    Click("BTN_CHARNEW_SEX_R");
    const std::vector<uint32_t> woman = Settle();
    EXPECT_GT(Differ(man, woman, Region{-0.2f, 0.55f, 0.2f, 0.9f}), 0.25);
}

// Zoomed in, the camera frames the head: the top of the hair and the chin are on screen, the head
// larger than in the normal view.
TEST_F(CreationLooks, TheZoomFramesTheHead) {
    StartCreation();
    const float normal = m_pScene->WorldToScreen(CREATE_HOME + Vector3(0, 0, 1.5f)).y -
                         m_pScene->WorldToScreen(CREATE_HOME + Vector3(0, 0, 1.8f)).y;
    m_pStage->OnButtonClick("CHK_CHARNEWVIEW_ZOOM", 1);
    Settle();
    const Vector3 top = m_pScene->WorldToScreen(CREATE_HOME + Vector3(0, 0, 1.86f));
    const Vector3 chin = m_pScene->WorldToScreen(CREATE_HOME + Vector3(0, 0, 1.5f));
    EXPECT_GT(top.y, H * 0.05f);
    EXPECT_LT(chin.y, H * 0.95f);
    EXPECT_GT(top.x, W * 0.2f);
    EXPECT_LT(top.x, W * 0.8f);
    EXPECT_GT(chin.y - top.y, normal * 1.5f);
}

// With a character looked at, highlighting the empty slot takes the camera to the empty place: it is in
// the middle of the screen and the character is not.
TEST_F(CreationLooks, TheEmptySlotsCameraShowsTheEmptyPlace) {
    m_pGui->SetMode("[CHARSELECT_MODE]");
    m_pGui->SetCharacterSlot("Aldric", 10, 1, 2, 3, 4, 0, 10011, 10001, 10092, 10093, 10091, 10094, 0, 0);
    for (int i = 0; i < 3; ++i) m_pStage->BuildSlot(i, 0);
    m_pStage->SetProduce(Produce::MODE_SELECT);
    Settle();
    Click("BTN_CHARACTER1");
    Settle();
    ASSERT_EQ(m_pStage->GetSelectedSlot(), 0);
    Click("BTN_CHARACTER3");
    Settle();
    auto offCentre = [&](const Vector3& home) {
        const Vector3 s = m_pScene->WorldToScreen(home + Vector3(0, 0, 0.9f));
        return std::abs(s.x - W / 2.0f) / W;
    };
    EXPECT_LT(offCentre(SLOT_HOME[2]), 0.15f);
    EXPECT_GT(offCentre(SLOT_HOME[0]), 0.4f);
    EXPECT_EQ(m_pStage->GetSelectedSlot(), 0);  // nothing is highlighted by it
}
