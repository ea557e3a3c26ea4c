// The fishing game drawn by the staged Graphics package from the pictures the data makers staged: the
// float's source rectangle runs past the picture and is clipped, and missing pictures only log.
#include <gtest/gtest.h>

#include <memory>

#include "Common/Interface/Scene.h"
#include "Common/Interface/Sprite.h"
#include "FishingSupport.h"
#include "base/Global.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/Packages.h"
#include "support/Window.h"

namespace {

using namespace fishing_test;
using support::WorkFolder;

// Runs CMiniGame with sprites of the Graphics package and reads back the rectangles its float last
// drew. SetUp builds the scene, the globals and the world; a test then settles whether pictures
// exist before StartGame loads them, and Draw puts one Render inside a scene. The offset that
// Update moves becomes the top of the float's source rectangle, and rows outside the picture are
// cut from source and destination alike.
constexpr DWORD MY_ID = 7;

class FloatDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_graphics.Loaded());
        ASSERT_TRUE(m_scenePackage.Loaded());
        ASSERT_NE(m_window.Handle(), nullptr);
        m_pScene = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(m_pScene, nullptr);
        ASSERT_EQ(m_pScene->Init(m_window.Handle(), 800, 600, 0, 0), 1);
        g_pScene = m_pScene;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        g_dwMyID = MY_ID;
        m_world.m_characters = {{MY_ID, &m_me}};
    }
    // Runs even when an ASSERT ended SetUp early, hence the null check. The game goes first, while
    // its packages, window and scene still exist, and g_pScene is cleared before the scene it
    // points to is released.
    void TearDown() override {
        m_pGame.reset();
        g_pScene = nullptr;
        g_dwMyID = 0;
        if (m_pScene) m_pScene->Release();
    }
    // Kept out of SetUp because Init loads the pictures: the Interface folder has to be linked
    // before this call.
    void StartGame() {
        m_pGame = std::make_unique<CMiniGame>();
        m_pGame->Init(&m_world);
        m_pGame->OnStart(MY_ID);
    }
    void Draw() {
        ASSERT_NE(m_pScene->BeginScene(), 0);
        m_pGame->Render();
        m_pScene->EndScene();
    }

    WorkFolder m_folder{"vd-fishing"};
    support::PackageScope m_graphics{"Graphics"};
    support::PackageScope m_scenePackage{"Scene"};
    support::TestWindow m_window{800, 600};
    Scene* m_pScene = nullptr;
    FakeWorld m_world;
    FakeCreature m_me{"me.", Vector3(0, 0, 0)};
    std::unique_ptr<CMiniGame> m_pGame;
};

TEST_F(FloatDrawingTest, TheFloatsSourceIsClippedToThePicture) {
    ASSERT_TRUE(support::LinkStageData(m_folder.Path(), {"Interface"}));
    StartGame();
    Sprite* pFloat = CMiniGameTestAccess::FloatSprite(*m_pGame);
    ASSERT_NE(pFloat, nullptr);
    EXPECT_EQ(pFloat->GetWidth(), 172);
    EXPECT_EQ(pFloat->GetHeight(), 129);
    EXPECT_EQ(support::LogTexts(m_folder.ErrLog(), SOURCE), std::vector<std::string>{});
    struct Case {
        BYTE pattern;
        int steps;
        int offset;
        // Both are the rectangles after clipping. At offset -110, source rows -110 to 19 become 0
        // to 19 and the destination top moves from 417 to 527. At offset 20, rows 20 to 149 end at
        // 129, which leaves 109 rows, 417 to 526.
        RECT source, destination;
    };
    // Pattern 8 sinks the float 110 rows in its first segment, pattern 3 lifts it 20 in its first two.
    const Case cases[] = {
        {8, 10, -110, {0, 0, 10, 19}, {705, 527, 715, 546}},
        {3, 20, 20, {0, 20, 10, 129}, {705, 417, 715, 526}},
    };
    Draw();  // at rest the whole float
    RECT s = pFloat->GetLastSource();
    EXPECT_EQ((std::vector<LONG>{s.left, s.top, s.right, s.bottom}), (std::vector<LONG>{0, 0, 10, 129}));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.pattern));
        m_pGame->SetPattern(MY_ID, c.pattern);
        m_pGame->Update(34);  // the switch
        for (int i = 0; i < c.steps; ++i) m_pGame->Update(34);
        ASSERT_EQ(m_pGame->GetFloatOffset(), c.offset);
        // Counted before drawing, so the rectangles read below come from this frame's single draw.
        const int drawn = pFloat->GetDrawCount();
        Draw();
        EXPECT_EQ(pFloat->GetDrawCount(), drawn + 1);
        s = pFloat->GetLastSource();
        const RECT d = pFloat->GetLastDestination();
        EXPECT_EQ((std::vector<LONG>{s.left, s.top, s.right, s.bottom}),
                  (std::vector<LONG>{c.source.left, c.source.top, c.source.right, c.source.bottom}));
        EXPECT_EQ((std::vector<LONG>{d.left, d.top, d.right, d.bottom}),
                  (std::vector<LONG>{c.destination.left, c.destination.top, c.destination.right,
                                     c.destination.bottom}));
    }
}

TEST_F(FloatDrawingTest, MissingPicturesOnlyLog) {
    StartGame();  // no Interface folder here
    // The first picture that fails stops the loading, so no float is made and one text is logged,
    // not four.
    EXPECT_EQ(CMiniGameTestAccess::FloatSprite(*m_pGame), nullptr);
    EXPECT_EQ(support::LogTexts(m_folder.ErrLog(), SOURCE),
              std::vector<std::string>{"!\"\xba\xf1\xc6\xae\xb8\xca \xc6\xc4\xc0\xcf \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0\""});
    // Nothing to compare here: a frame and a drawing have to get through without sprites.
    m_pGame->Update(34);
    Draw();
}

}  // namespace
