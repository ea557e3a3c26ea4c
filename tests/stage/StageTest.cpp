// The selection stage with the staged packages and data: the camera producers' states, timings and
// fields of view, the ".act" and ".fov" readers, the slots' body models and animation ranges, and the
// rotations the stage combines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "scenes/CharacterSlot.h"
#include "Common/Component.h"
#include "Common/Interface/Camera.h"
#include "Common/Interface/Light.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Scene.h"
#include "base/Global.h"
#include "Platform/Window.h"
#include "scenes/SelectCharProduce.h"
#include "scenes/SelectCharacter.h"
#include "support/CallLog.h"
#include "support/Folders.h"
#include "support/Packages.h"
#include "support/PlayerGui.h"
#include "support/Window.h"

namespace fs = std::filesystem;

namespace {

constexpr float PI = 3.14159265f;

// The stage's packages, loaded once for the program.
const auto* const s_pPackages =
    ::testing::AddGlobalTestEnvironment(new support::StagePackages({"Scene", "Graphics", "Graphics3D", "Camera"}));

// Each test runs in a folder of its own that sees the stage's data (its error log stays there); the
// music player's calls are written with "music.".
class StageTest : public ::testing::Test {
protected:
    // A fatal ASSERT here skips the test body, but TearDown still runs. The screen size is set
    // back to 800 x 600 for each test because one test changes the width. The global player points
    // at a member of this fixture, so it is valid only until TearDown.
    void SetUp() override {
        support::Calls().Clear();
        support::Calls().RecordDefault();
        ASSERT_TRUE(support::LinkStageData(m_folder.Path(), {"Object", "Body"}));
        g_pMediaPlayer = &m_music;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        m_pCamera = MakeComponentAs<Camera>("Camera");
        ASSERT_NE(m_pCamera, nullptr);
    }
    // Runs even when SetUp stopped early, so the camera may still be null. The player pointer is
    // cleared because m_music dies with the fixture.
    void TearDown() override {
        if (m_pCamera) m_pCamera->Release();
        g_pMediaPlayer = nullptr;
    }
    std::string ErrorLog() const { return m_folder.ErrLog(); }
    // The reader's result is dropped, and the tests index the returned table directly. They rely
    // on the staged files holding enough entries, which TheStageDataHoldsEveryStateTheProducersUse
    // checks.
    std::vector<DWORD> Fov(const char* file) const {
        std::vector<DWORD> table;
        CSelectCharProduce::ReadFovTable(file, &table);
        return table;
    }

    support::WorkFolder m_folder{"vd-stage"};
    support::CallLog& m_log = support::Calls();
    // Has to stay below m_log: members are initialised in declaration order, and this one is built
    // from that reference.
    RecordingMediaPlayer m_music{m_log, "music."};
    // Held from SetUp to TearDown, which releases it. The producers under test are handed this
    // same camera, so its position and field of view show what they did.
    Camera* m_pCamera = nullptr;
};

// The tolerance applies to each axis on its own, not to the distance between the two points.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST_F(StageTest, ActionLinesGiveFramesByStateAndTheFirstOfAKeyStays) {
    CProduceModel model;
    // Only a line whose first word is exactly [ACTION] counts, though blanks may come before it.
    // Key 4 is lost because "note" precedes the tag, key 6 because the tag differs, and key 5
    // because a number is lacking. Keys 3 and 8 remain.
    model.ReadActions("[ACTION] 3 10 40\n"
                      "[ACTION] 3 50 60\n"
                      "note [ACTION] 4 1 2\n"
                      "[ACTIONS] 6 1 2\n"
                      "[ACTION] 5 7\n"
                      "  [ACTION] 8 0 0\n");
    ASSERT_EQ(model.m_mapAction.size(), 2u);
    const AnimRecord& three = model.m_mapAction.at(3).record;
    EXPECT_EQ(three.dwStartFrame, 10u);
    EXPECT_EQ(three.dwEndFrame, 40u);
    // Both end frames count: 40 - 10 + 1 = 31. By the same rule the range 0 to 0 of key 8 is one
    // frame, not none.
    EXPECT_EQ(three.dwFrameCount, 31u);
    EXPECT_EQ(model.m_mapAction.at(8).record.dwFrameCount, 1u);
    // The short line is logged and skipped.
    EXPECT_NE(ErrorLog().find("sscanf \xbf\xc0\xb7\xf9"), std::string::npos) << ErrorLog();
}

TEST_F(StageTest, FovWordsAreReadToTheEndAndCutAtSevenCharacters) {
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read. Blanks, tabs and line ends all separate words. The nine-digit word gives 1234567, and
    // its last two digits are dropped rather than becoming an entry of their own. The final 7
    // counts without a line end after it.
    std::ofstream("a.fov") << "45 40\n\t123456789   7";
    EXPECT_EQ(Fov("a.fov"), (std::vector<DWORD>{45, 40, 1234567, 7}));
    std::vector<DWORD> none;
    EXPECT_FALSE(CSelectCharProduce::ReadFovTable("missing.fov", &none));
}

TEST_F(StageTest, TheStageDataHoldsEveryStateTheProducersUse) {
    struct Case {
        const char* camera;
        const char* fov;
        std::vector<int> keys;
        size_t fovEntries;
    };
    // The keys must match exactly, while the field-of-view count is a minimum. The two need not be
    // equal: the creation camera has states 2 and 3 but needs three entries, since its entry is
    // chosen apart from its state.
    const Case cases[] = {{Produce::SELECT_CAMERA, Produce::SELECT_FOV, {1, 2, 3, 4, 5, 6, 7}, 7},
                          {Produce::MAKE_CAMERA, Produce::MAKE_FOV, {2, 3}, 3},
                          {Produce::WALK_CAMERA, Produce::WALK_FOV, {0, 1, 2, 3, 4, 5}, 6}};
    for (const Case& c : cases) {
        CProduceModel model;
        ASSERT_TRUE(model.Load(Produce::FOLDER, c.camera)) << c.camera;
        std::vector<int> keys;
        for (const auto& [key, action] : model.m_mapAction) {
            keys.push_back(key);
            EXPECT_NE(action.record.dwHandle, 0u);
            // The actions point at the one animation the model holds, so they are of use only as
            // long as that model is.
            EXPECT_EQ(action.pAnimation, model.m_pAnimation);
        }
        EXPECT_EQ(keys, c.keys) << c.camera;
        EXPECT_GE(Fov(c.fov).size(), c.fovEntries) << c.fov;
    }
    // The walk's pieces go through the same loader as the cameras, so a piece lacking its ".act"
    // file would fail here too.
    for (const char* piece : Produce::WALK_MODELS) {
        CProduceModel model;
        EXPECT_TRUE(model.Load(Produce::FOLDER, piece)) << piece;
    }
}

TEST_F(StageTest, AProduceModelWithoutItsActFileDoesNotLoad) {
    CProduceModel model;
    EXPECT_FALSE(model.Load(Produce::FOLDER, "stage_always_01"));  // a model without actions
    EXPECT_NE(ErrorLog().find("\xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9."), std::string::npos);
}

TEST_F(StageTest, TheSelectionCameraMovesToASlotAndBack) {
    const std::vector<DWORD> fov = Fov(Produce::SELECT_FOV);
    CSelectCameraProduce produce;
    ASSERT_TRUE(produce.Init(Produce::SELECT_CAMERA, m_pCamera));
    EXPECT_EQ(produce.GetMode(), Produce::MODE_SELECT);
    EXPECT_EQ(produce.GetState(), 1);
    EXPECT_FLOAT_EQ(m_pCamera->GetFov(), static_cast<float>(fov[0]));
    EXPECT_FLOAT_EQ(m_pCamera->GetNearPlane(), 0.7f);

    // SetView works from these two fields, so both are set before the call. Slot 1 with the view
    // on gives state 4, whose field of view is entry 3 of the table, one below the state number.
    produce.m_btSlot = 1;
    produce.m_bView = 1;
    produce.SetView();
    EXPECT_EQ(produce.GetState(), 4);
    EXPECT_FLOAT_EQ(m_pCamera->GetFov(), static_cast<float>(fov[3]));
    // 31 frames at 30 a second: active through 1000 ms, done at 1100 ms; the camera ends at the slot.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(produce.Update(100), 1);
    EXPECT_TRUE(produce.IsActive());
    ExpectNear(m_pCamera->GetPosition(), Vector3(0.207f, -1.8f, 5.5f));
    // The update that ends the motion still returns 1, so the return value does not tell that the
    // camera has arrived; IsActive does.
    EXPECT_EQ(produce.Update(100), 1);
    EXPECT_FALSE(produce.IsActive());
    EXPECT_EQ(produce.m_btSlot, 1);

    produce.m_bView = 0;
    produce.SetView();
    EXPECT_EQ(produce.GetState(), 5);
    while (produce.IsActive()) produce.Update(100);
    // Moving in keeps the slot number, but moving out clears it once the motion is over. Until
    // then the slot is still needed to choose the way back.
    EXPECT_EQ(produce.m_btSlot, Produce::NO_SLOT);
    ExpectNear(m_pCamera->GetPosition(), Vector3(0.2f, -5.5f, 6.2f), 0.05f);
}

TEST_F(StageTest, TheOverviewShowsTheThreeSlotsSideBySideFromEastToWestOnScreen) {
    support::TestWindow testWindow(800, 600, WS_POPUP);
    HWND window = testWindow.Handle();
    ASSERT_NE(window, nullptr);
    Scene* scene = MakeComponentAs<Scene>("Scene");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->Init(window, 800, 600, 0, 0), 1);
    CSelectCameraProduce produce;
    ASSERT_TRUE(produce.Init(Produce::SELECT_CAMERA, m_pCamera));
    produce.Update(10);
    const RECT view = scene->GetViewport();
    // Larger than any screen position, so the first slot passes the comparison and each later one
    // must lie further left.
    float previousX = 1.0e9f;
    for (const Vector3& home : {Vector3(2.344f, 0.604f, 4.011f), Vector3(0.207f, 0.604f, 4.011f), Vector3(-1.93f, 0.604f, 4.011f)}) {
        // The point tested is 0.9 above the slot's standing position, so that the body and not
        // just the ground under it has to be in view. A depth between 0 and 1 puts it between the
        // near and far planes.
        const Vector3 screen = scene->WorldToScreen(home + Vector3(0, 0, 0.9f));
        EXPECT_GT(screen.z, 0.0f);
        EXPECT_LT(screen.z, 1.0f);
        EXPECT_GT(screen.x, static_cast<float>(view.left));
        EXPECT_LT(screen.x, static_cast<float>(view.right));
        EXPECT_GT(screen.y, static_cast<float>(view.top));
        EXPECT_LT(screen.y, static_cast<float>(view.bottom));
        EXPECT_LT(screen.x, previousX);  // slot 0 (east) on the right
        previousX = screen.x;
    }
    scene->Release();
}

// For slots 0 to 2 the state is 6 - 2 * slot, plus 1 when the view is off: slot 2 gives 2 going in
// and 3 coming out. Slot 255 gives the overview state 1 whatever the flag says. The producer is
// not initialised here, because the choice needs nothing but the two fields.
TEST_F(StageTest, TheViewStateFollowsTheSlotAndTheViewFlag) {
    CSelectCameraProduce produce;
    const struct {
        BYTE slot;
        int view;
        WORD state;
    } cases[] = {{0, 1, 6}, {0, 0, 7}, {1, 1, 4}, {1, 0, 5}, {2, 1, 2}, {2, 0, 3}, {255, 0, 1}, {255, 1, 1}};
    for (const auto& c : cases) {
        produce.m_btSlot = c.slot;
        produce.m_bView = c.view;
        EXPECT_EQ(produce.ViewState(), c.state) << int(c.slot) << " " << c.view;
    }
}

TEST_F(StageTest, TheWalkPlaysEveryStateWithItsMusicThenFinishes) {
    const std::vector<DWORD> fov = Fov(Produce::WALK_FOV);
    CCameraOnlyProduce walk;
    ASSERT_TRUE(walk.Init(Produce::WALK_CAMERA, m_pCamera));
    EXPECT_EQ(walk.GetBarHeight(), 105);
    std::vector<WORD> states;
    int frames = 0, result = 1;
    // The limit of 1000 updates ends the loop with a failed check, instead of a hang, should the
    // walk stop finishing.
    while (result && frames < 1000) {
        // The state is noted before the update, and only when it differs from the last one noted.
        // That is how state 6 gets into the list although the walk ends within its single update.
        if (states.empty() || states.back() != walk.GetState()) states.push_back(walk.GetState());
        result = walk.Update(100);
        ++frames;
        // True just for the update that passes from state 0 to state 1, since states.back() still
        // holds the state from before it. At that moment the camera has entry 0 of the table.
        if (walk.GetState() == 1 && states.back() == 0) {
            EXPECT_FLOAT_EQ(m_pCamera->GetFov(), static_cast<float>(fov[0]));
        }
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(states, (std::vector<WORD>{0, 1, 2, 3, 4, 5, 6}));
    // States 0 to 4 take 31 frames (11 updates each), state 5 two frames, and state 6 (past the
    // actions) plays the last range again before the walk ends.
    EXPECT_EQ(frames, 57);
    // One state takes 31 frames, about 1033 ms, which is 11 updates of 100 ms. Five such states
    // and one update each for states 5 and 6 give 5 * 11 + 1 + 1 = 57. Over that time the player
    // gets eleven identical Play calls and as many Stop calls.
    EXPECT_EQ(m_log.Starting("music.Play("), std::vector<std::string>(11, "music.Play(0,3)"));
    EXPECT_EQ(m_log.Count("music.Stop()"), 11);
    EXPECT_FALSE(walk.IsActive());
    // Zero is returned once, by the update that finishes the walk. A caller that misses it gets 1
    // from then on and cannot learn the end from the result.
    EXPECT_EQ(walk.Update(100), 1);  // finished: it does nothing more
    ExpectNear(m_pCamera->GetPosition(), Vector3(0.153f, -19.0f, 1.6f));
}

TEST_F(StageTest, TheLetterboxBarsAre105HighAt800WideElse133) {
    // The width is compared for equality with 800, not used as a limit: 640 is narrower and still
    // gets the taller bars. The width is set before each new producer is initialised.
    for (const auto& [width, height] : {std::pair{800, 105}, {1024, 133}, {640, 133}}) {
        g_nScreenWidth = width;
        CCameraOnlyProduce walk;
        ASSERT_TRUE(walk.Init(Produce::WALK_CAMERA, m_pCamera));
        EXPECT_EQ(walk.GetBarHeight(), height) << width;
    }
}

TEST_F(StageTest, TheCreationCameraStartsInItsNormalViewAndZooms) {
    const std::vector<DWORD> fov = Fov(Produce::MAKE_FOV);
    CMakeCameraProduce make;
    ASSERT_TRUE(make.Init(Produce::MAKE_CAMERA, m_pCamera));
    EXPECT_FLOAT_EQ(m_pCamera->GetFov(), static_cast<float>(fov[2]));
    EXPECT_TRUE(make.IsActive());
    // The field of view and the state are set by separate calls, so a caller that changes the view
    // has to make both. The normal view uses entry 2 and the zoomed one entry 1.
    make.SetFovEntry(Produce::MAKE_FOV_ZOOMED);
    make.SetState(Produce::MAKE_STATE_ZOOMED);
    EXPECT_FLOAT_EQ(m_pCamera->GetFov(), static_cast<float>(fov[1]));
    // Zooming is frames 0 to 20; at 600 ms (frame 18) the eye is nine tenths of the way in.
    for (int i = 0; i < 6; ++i) make.Update(100);
    ExpectNear(m_pCamera->GetPosition(), Vector3(0.153f, -17.56f, 1.645f));
    while (make.IsActive()) EXPECT_EQ(make.Update(100), 1);  // it never finishes by itself
    // A state past the table keeps the field of view.
    make.SetFovEntry(9);
    // Entry 9 is refused as a whole: the camera keeps its angle and the producer still reports the
    // zoomed entry.
    EXPECT_FLOAT_EQ(m_pCamera->GetFov(), static_cast<float>(fov[1]));
    EXPECT_EQ(make.GetFovEntry(), Produce::MAKE_FOV_ZOOMED);
}

TEST_F(StageTest, AProducerWithoutItsFovFileStaysInactive) {
    const fs::path objects = m_folder / "Object";
    // fs::remove does not follow a link and will not delete a folder that has files in it, so the
    // staged data behind this name is left alone. An empty folder of the test's own takes its
    // place.
    fs::remove(objects);
    fs::create_directory(objects);
    // Model, actions and animation are all supplied, so that Init gets past loading them and fails
    // on the field-of-view file alone.
    for (const char* ext : {".mod", ".act", ".ani"})
        fs::copy_file(support::StageFolder() + "/Object/stage_make_camera" + ext,
                      objects / (std::string("stage_make_camera") + ext));
    CMakeCameraProduce make;
    EXPECT_FALSE(make.Init(Produce::MAKE_CAMERA, m_pCamera));
    EXPECT_FALSE(make.IsActive());
    EXPECT_EQ(make.Update(100), 1);
    EXPECT_NE(ErrorLog().find("\xc6\xc4\xc0\xcf\xbf\xad\xb1\xe2 \xbd\xc7\xc6\xd0"), std::string::npos);
}

namespace {
// The order is hair, face, upper body, lower body, hands, feet. A slot stores them backwards,
// model i coming from name 5 - i: the feet are model 0, the upper body model 3 and the hair model
// 5.
const char kFemaleParts[NUM_SLOT_MODEL][64] = {"fe_hr_a101_1.mod", "fe_fc_a001_1.mod", "fe_up_a000_1.mod",
                                                "fe_lo_a000_1.mod", "fe_hd_a000_1.mod", "fe_ft_a000_1.mod"};
}

TEST_F(StageTest, ASlotLoadsItsSixPartsInReverseWithTheIntroOfItsKind) {
    CharacterSlot slot;
    slot.LoadModels(1, kFemaleParts);
    ASSERT_TRUE(slot.IsOccupied());
    for (int i = 0; i < NUM_SLOT_MODEL; ++i) {
        ASSERT_NE(slot.GetModel(i), nullptr) << i;
        EXPECT_EQ(std::string(slot.GetModel(i)->GetFileName()), std::string("Body/High/") + kFemaleParts[5 - i]);
        // The six models point at the slot's own record, so one change of range moves all the
        // parts together. The record must therefore stay at its address while the models are
        // loaded.
        EXPECT_EQ(slot.GetModel(i)->GetAnimation(), &slot.m_Animation);
    }
    EXPECT_EQ(slot.m_Animation.dwStartFrame, 1u);
    EXPECT_EQ(slot.m_Animation.dwEndFrame, 81u);
    EXPECT_NE(slot.m_Animation.dwHandle, 0u);

    char male[NUM_SLOT_MODEL][64];
    for (int i = 0; i < NUM_SLOT_MODEL; ++i) {
        std::string name = kFemaleParts[i];
        // The first two letters of a part name carry the kind, so swapping them turns the female
        // list into the matching male one.
        name.replace(0, 2, "ma");
        std::snprintf(male[i], sizeof male[i], "%s", name.c_str());
    }
    // Loads over an occupied slot with no release in between; the new kind replaces both the
    // models and the intro range.
    slot.LoadModels(0, male);
    EXPECT_TRUE(slot.IsOccupied());
    EXPECT_EQ(slot.m_Animation.dwStartFrame, 2u);
    EXPECT_EQ(slot.m_Animation.dwEndFrame, 75u);
    slot.ResetIntro();
    // For the male kind, loading gives end frame 75 and ResetIntro gives 76. The female intro ends
    // at 81 either way.
    EXPECT_EQ(slot.m_Animation.dwEndFrame, 76u);
}

TEST_F(StageTest, ASlotWithoutItsFourthModelIsNotOccupied) {
    char parts[NUM_SLOT_MODEL][64];
    std::memcpy(parts, kFemaleParts, sizeof parts);
    std::snprintf(parts[2], sizeof parts[2], "fe_up_z999_1.mod");  // model 3 comes from name 2; not staged
    CharacterSlot slot;
    slot.LoadModels(1, parts);
    // Whether a slot is occupied hangs on model 3, the upper body, alone. The other parts are
    // loaded even so, which is why ReleaseModels has to clear a slot that does not count as
    // occupied.
    EXPECT_FALSE(slot.IsOccupied());
    EXPECT_EQ(slot.GetModel(3), nullptr);
    EXPECT_NE(slot.GetModel(0), nullptr);
    EXPECT_NE(ErrorLog().find("\xb8\xf0\xb5\xa8 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0"), std::string::npos);
    slot.ReleaseModels();
    EXPECT_EQ(slot.GetModel(0), nullptr);
}

TEST_F(StageTest, ASlotDrawsItsPartsAtItsPoseAndTimeAndLoopsAfterTheGreeting) {
    CharacterSlot slot;
    slot.LoadModels(1, kFemaleParts);
    slot.m_vPosition = Vector3(0.207f, 0.604f, 4.011f);
    slot.Rotate('z', PI * 0.9555556f);
    slot.SetGreeting();
    slot.Render(40);
    const Matrix4 world = Matrix4::World(slot.m_vPosition, slot.m_qRotation);
    for (int i = 0; i < NUM_SLOT_MODEL; ++i) {
        // A render draws at the time reached so far and adds the elapsed time afterwards. The
        // first call therefore draws at 0 and leaves 40 for the next one.
        EXPECT_EQ(slot.GetModel(i)->GetLastRenderTime(), 0u);
        EXPECT_EQ(slot.GetModel(i)->GetRenderCount(), 1);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(slot.GetModel(i)->GetWorldMatrix().m[r][c], world.m[r][c]);
    }
    EXPECT_EQ(slot.m_dwTime, 40u);
    // The greeting (frames 81 to 231, played for as long as the loaded record) then the loop range.
    while (slot.m_Animation.dwStartFrame == 81) slot.Render(100);
    EXPECT_EQ(slot.m_Animation.dwStartFrame, 181u);
    EXPECT_EQ(slot.m_Animation.dwEndFrame, 231u);
    // The change of range comes at the start of a render: the time goes back to 0, the loop is
    // drawn, and then this call's 100 ms are added.
    EXPECT_EQ(slot.m_dwTime, 100u);
}

TEST_F(StageTest, ASlotsRangesMoveOnlyTheStartAndEndFramesOfItsRecord) {
    CharacterSlot slot;
    slot.LoadModels(1, kFemaleParts);
    ASSERT_TRUE(slot.IsOccupied());
    ComponentRef<AnimationMgr> manager(MakeComponentAs<AnimationMgr>("AnimationMgr"));
    ASSERT_NE(manager, nullptr);
    // The same record fetched straight from the manager serves as the reference for the fields
    // that a change of range must leave alone.
    const AnimRecord* loaded = manager->Load(Slot::ANIMATION_FOLDER, Slot::INTRO_FEMALE);
    ASSERT_NE(loaded, nullptr);
    // Start and end change with the range, while frame count and handle stay as loaded. So
    // dwFrameCount is not end - start + 1 after a change, and the playing time does not follow
    // from the two frames.
    const auto expectRange = [&](DWORD start, DWORD end) {
        EXPECT_EQ(slot.m_Animation.dwStartFrame, start);
        EXPECT_EQ(slot.m_Animation.dwEndFrame, end);
        EXPECT_EQ(slot.m_Animation.dwFrameCount, loaded->dwFrameCount);
        EXPECT_EQ(slot.m_Animation.dwHandle, loaded->dwHandle);
    };
    expectRange(1, 81);
    slot.SetGreeting();
    expectRange(81, 231);
    // Model 0 plays the record for its frame count, then the loop range follows.
    slot.Render(slot.GetModel(0)->GetAnimationLength());
    slot.Render(10);
    expectRange(181, 231);
    EXPECT_EQ(slot.m_dwTime, 10u);
    slot.ResetIntro();
    expectRange(1, 81);
}

TEST_F(StageTest, ACameraModelWithoutItsModelGivesTheIdentityAfterTheCheck) {
    // No Load has been called, so the model pointer is null. The call has to log that and still
    // return a usable matrix.
    CProduceModel model;
    EXPECT_EQ(model.AnimatedMatrix(), Matrix4::Identity());
    // A condition check, logged as its expression.
    EXPECT_NE(ErrorLog().find("] m_pModel\n"), std::string::npos) << ErrorLog();
    // The log must show the condition itself. The quoted form would come from an assertion on a
    // piece of text.
    EXPECT_EQ(ErrorLog().find("!\"m_pModel\""), std::string::npos);
}

TEST(StageRotation, StandingTurnsAreTurnsAboutZAfterTheBaseFacing) {
    const struct {
        float angle;
        float degrees;
    } cases[] = {{PI * 1.0277778f, 185.0f}, {PI * 0.9555556f, 172.0f}, {PI * 0.9444444f, 170.0f}, {PI * 1.1111111f, 200.0f}};
    for (const auto& c : cases) {
        CharacterSlot slot;
        slot.Rotate('z', c.angle);
        // A turn by an angle is stored as the sine and cosine of its half. For 200 degrees the
        // half is 100, so w is about -0.17: the sign must be kept and not flipped to the equal
        // turn with a positive w.
        const float half = c.degrees * PI / 360.0f;
        EXPECT_NEAR(slot.m_qRotation.x, 0.0f, 1e-5f);
        EXPECT_NEAR(slot.m_qRotation.y, 0.0f, 1e-5f);
        EXPECT_NEAR(slot.m_qRotation.z, std::sin(half), 1e-4f);
        EXPECT_NEAR(slot.m_qRotation.w, std::cos(half), 1e-4f);
        const float rad = c.degrees * PI / 180.0f;
        // The unturned facing is (0, 1, 0), and a turn about Z takes it to (-sin, cos, 0). At 172
        // degrees that is about (-0.139, -0.990, 0).
        ExpectNear(slot.m_qRotation.GetDirection(), Vector3(-std::sin(rad), std::cos(rad), 0.0f));
    }
    // 185 degrees: the slot faces (0.0872, -0.9962, 0), towards the camera.
    CharacterSlot slot0;
    slot0.Rotate('z', PI * 1.0277778f);
    ExpectNear(slot0.m_qRotation.GetDirection(), Vector3(0.08716f, -0.99619f, 0.0f));
}

TEST(StageRotation, QuaternionsCombineWithTheLeftFactorApplyingLast) {
    const Quaternion z = Quaternion::RotationZ(PI / 2), x = Quaternion::RotationX(PI / 2);
    // The turn about X goes first and lifts Y to Z, which the turn about Z leaves in place. In the
    // other order Y goes to -X, which the turn about X leaves in place.
    ExpectNear((z * x).Rotate(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    ExpectNear((x * z).Rotate(Vector3(0, 1, 0)), Vector3(-1, 0, 0));
    // Hamilton product of the two worked values.
    const Quaternion p = z * x;
    // With s and c the sine and cosine of 45 degrees, the product's parts are c * s, s * s, s * c
    // and c * c, each 0.5.
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);
    EXPECT_NEAR(p.z, 0.5f, 1e-5f);
    EXPECT_NEAR(p.w, 0.5f, 1e-5f);
    // A slot turned about X tips its facing up.
    CharacterSlot slot;
    slot.Rotate('x', PI / 2);
    ExpectNear(slot.m_qRotation.GetDirection(), Vector3(0, 0, 1));
    // The creation view: ten frames of turning left take 1 radian off, whatever the frame time.
    float angle = PI * 1.1111111f;
    for (int i = 0; i < 10; ++i) angle -= SelectCharacter::VIEW_TURN_STEP;
    EXPECT_NEAR(angle, PI * 1.1111111f - 1.0f, 1e-5f);
}

TEST(StageCuts, CutGroupsFollowTheProducerAndItsState) {
    // The values are positions in the scene's list of cut groups, so their order matters and the
    // names carry no numbers: CUT8 is 4 and CUT16 is 5.
    enum { CUT1, CUT2, CUT3, CUT4, CUT8, CUT16, CUT_DE };
    // In mode 1, states 1, 2, 8 and 16 have a group to themselves, 3 and 4 add theirs to CUT_DE,
    // and 5 and 7 draw nothing. The other states tried, and the other modes, fall back to CUT_DE
    // alone.
    const struct {
        BYTE mode, state;
        std::vector<int> groups;
    } cases[] = {{1, 1, {CUT1}},         {1, 2, {CUT2}},   {1, 3, {CUT_DE, CUT3}}, {1, 4, {CUT_DE, CUT4}},
                 {1, 5, {}},             {1, 7, {}},       {1, 6, {CUT_DE}},        {1, 8, {CUT8}},
                 {1, 16, {CUT16}},       {1, 0, {CUT_DE}}, {1, 9, {CUT_DE}},        {1, 15, {CUT_DE}},
                 {1, 17, {CUT_DE}},      {2, 1, {CUT_DE}}, {2, 5, {CUT_DE}},        {3, 3, {CUT_DE}}};
    for (const auto& c : cases) {
        // Two places are enough, as no case gives more than two groups. The function fills the
        // array from the front and returns how many entries count, which may be 0.
        int groups[2] = {};
        const int n = CSelectCharacter::CutGroupsOf(c.mode, c.state, groups);
        EXPECT_EQ(std::vector<int>(groups, groups + n), c.groups) << int(c.mode) << " " << int(c.state);
    }
}

TEST(StageLight, TheLightKeepsItsRgbAndFollowsItsSetters) {
    Light* light = MakeComponentAs<Light>("Light");
    ASSERT_NE(light, nullptr);
    light->SetDirectionalType();
    light->SetDiffuse(0xFFFFFFDA);
    light->SetAmbient(0x382E1E);
    light->SetDirection(Vector3(0, -1, -1));
    light->Apply(0);
    EXPECT_TRUE(light->IsDirectional());
    // Only the low 24 bits are kept: 0xFFFFFFDA comes back as 0xFFFFDA.
    EXPECT_EQ(light->GetDiffuse(), 0xFFFFDAu);
    EXPECT_EQ(light->GetAmbient(), 0x382E1Eu);
    EXPECT_EQ(light->GetApplyCount(), 1);
    light->Release();
}

namespace {

// The GUI of a stage test: the part names of three listed characters (slot 2 empty), and slot 2 for
// creation. Its calls go to the test's log.
class StageGui : public support::PlayerGui {
public:
    StageGui() { Returns("GetSelectedSlot", 2); }
    // The base version runs first and its answers are then overwritten. Slot 2 is reported as
    // unused but still gets names, so BuildSlot leaves it empty while BeginCreate can build the
    // new character from it. The two number pointers may be null; the name array may not.
    void GetCharacterParts(int slot, int* used, int* kind, char names[6][64]) override {
        PlayerGui::GetCharacterParts(slot, used, kind, names);
        if (used) *used = slot < 2;
        if (kind) *kind = slot == 1 ? 1 : m_nFormKind;
        // Catalogue-named parts of the staged bodies (hair, face, upper, lower, hands, feet), with a
        // hair digit, face and clothes that differ from slot to slot.
        const unsigned v = static_cast<unsigned>(slot) % 3;
        // Slot 2 has v = 2, which gives hr_a201, fc_a001, up_a000 and lo_b001. A mix-up between
        // slots thus shows in the file names.
        const std::string parts[6] = {"hr_a" + std::to_string(v) + "01", "fc_a00" + std::to_string(1 + v % 2),
                                      v == 1 ? "up_b001" : "up_a000", v == 2 ? "lo_b001" : "lo_a000",
                                      "hd_a000", "ft_a000"};
        const bool female = slot == 1 || (slot == 2 && m_nFormKind);
        for (int i = 0; i < 6; ++i) std::snprintf(names[i], 64, "%s_%s_1.mod", female ? "fe" : "ma", parts[i].c_str());
    }
    // Stands for the sex chosen on the creation form and decides whether slot 2's names are
    // female. Tests set it before the call that makes the scene read the form.
    int m_nFormKind = 0;
};

class StageSceneTest : public StageTest {
protected:
    // The base comes first, for the data folder and the player, and the GUI is in place before the
    // scene is created and initialised.
    void SetUp() override {
        StageTest::SetUp();
        g_pGUI = &m_gui;
        m_pScene.reset(static_cast<CSelectCharacter*>(CSelectCharacter::Create()));
        ASSERT_EQ(m_pScene->Init(), 1);
    }
    void TearDown() override {
        // The scene goes first, while the GUI and the player it may call still exist; then the
        // pointers are taken down in the reverse order of SetUp.
        m_pScene.reset();
        g_pGUI = nullptr;
        StageTest::TearDown();
    }
    // The GUI mode the scene set last.
    std::string Mode() const {
        const std::vector<std::string> modes = m_log.Starting("SetMode(");
        return modes.empty() ? "" : modes.back();
    }
    StageGui m_gui;
    std::unique_ptr<CSelectCharacter> m_pScene;
};

// Adds up the draws of the whole group since its models were loaded. Nothing resets the counts, so
// the tests compare running totals.
int RenderCount(const std::list<ComponentRef<Model>>& group) {
    int n = 0;
    for (Model* model : group) n += model->GetRenderCount();
    return n;
}

}  // namespace

TEST_F(StageSceneTest, TheStageHasItsLightModelsAndCutGroups) {
    Light* light = static_cast<Light*>(m_pScene->GetLight());
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->IsDirectional());
    EXPECT_EQ(light->GetDiffuse(), 0xFFFFDAu);
    EXPECT_EQ(light->GetAmbient(), 0x382E1Eu);
    EXPECT_EQ(light->GetSpecular(), 0xFFFFFFu);
    ExpectNear(light->GetPosition(), Vector3(0.0f, 10.0f, PI * 1.1111111f));
    ExpectNear(light->GetDirection(), Vector3(0.0f, -1.0f, -1.0f));
    ASSERT_NE(m_pScene->GetStageModel(), nullptr);
    EXPECT_STREQ(m_pScene->GetStageModel()->GetFileName(), "Object/stage_always_01.mod");
    // Listed in the order of the cut groups, from CUT1 to CUT_DE.
    const size_t sizes[SelectCharacter::NUM_CUT_GROUP] = {6, 7, 1, 1, 4, 1, 4};
    for (int i = 0; i < SelectCharacter::NUM_CUT_GROUP; ++i) EXPECT_EQ(m_pScene->GetCutGroup(i).size(), sizes[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(m_pScene->GetSlot(i)->IsOccupied());
}

TEST_F(StageSceneTest, TheListedSlotsStandAtTheirHomesWithTheirTurnsAndAreDrawnBySelection) {
    for (int i = 0; i < 3; ++i) m_pScene->BuildSlot(i, 0);
    EXPECT_TRUE(m_pScene->GetSlot(0)->IsOccupied());
    EXPECT_TRUE(m_pScene->GetSlot(1)->IsOccupied());
    EXPECT_FALSE(m_pScene->GetSlot(2)->IsOccupied());
    EXPECT_STREQ(m_pScene->GetSlot(1)->GetModel(0)->GetFileName(), "Body/High/fe_ft_a000_1.mod");
    EXPECT_TRUE(m_pScene->GetSlot(1)->IsFemale());
    m_pScene->SetProduce(Produce::MODE_SELECT);
    m_pScene->RenderSlots(20);
    const Vector3 homes[3] = {{2.344f, 0.604f, 4.011f}, {0.207f, 0.604f, 4.011f}, {-1.93f, 0.604f, 4.011f}};
    const float turns[3] = {185.0f, 172.0f, 170.0f};
    // Stops before slot 2, which is empty and so has no model to ask for its matrix.
    for (int i = 0; i < 2; ++i) {
        const CharacterSlot* slot = m_pScene->GetSlot(i);
        EXPECT_EQ(slot->m_vPosition, homes[i]);
        const Matrix4 world = slot->GetModel(3)->GetWorldMatrix();
        ExpectNear(world.GetTranslation(), homes[i]);
        const float rad = turns[i] * PI / 180.0f;
        // The matrix's second row is the facing: (0, 1, 0) turned by the standing turn.
        ExpectNear(Vector3(world.m[1][0], world.m[1][1], world.m[1][2]), Vector3(-std::sin(rad), std::cos(rad), 0.0f));
        EXPECT_EQ(slot->GetModel(3)->GetRenderCount(), 1);
    }
    // The walk draws no slot.
    m_pScene->SetProduce(Produce::MODE_WALK);
    m_pScene->RenderSlots(20);
    // The count is still 1 from the draw in selection mode, so the second RenderSlots added
    // nothing.
    EXPECT_EQ(m_pScene->GetSlot(0)->GetModel(3)->GetRenderCount(), 1);
}

TEST_F(StageSceneTest, CreationTurnsTheNewCharacterATenthOfARadianAFrame) {
    // Has to come before BeginCreate, which builds the new character from the form at once.
    m_gui.m_nFormKind = 1;
    m_pScene->BeginCreate();
    EXPECT_EQ(m_pScene->GetSelectedSlot(), 2);
    EXPECT_EQ(Mode(), "SetMode([NONE_MODE])");
    ASSERT_TRUE(m_pScene->GetSlot(2)->IsOccupied());
    EXPECT_EQ(m_pScene->GetSlot(2)->m_vPosition, Vector3(0.153f, -15.601f, 0.02f));
    EXPECT_STREQ(m_pScene->GetSlot(2)->GetModel(5)->GetFileName(), "Body/High/fe_hr_a201_1.mod");
    m_pScene->OnKeyDown(SelectCharacter::KEY_ESC);  // skips the walk
    ASSERT_EQ(m_pScene->GetProduce()->GetMode(), Produce::MODE_MAKE);
    EXPECT_EQ(Mode(), "SetMode([CHARCREATE_MODE])");
    // The second argument tells pressed (1) from released (0). The turn goes on with each drawn
    // frame until the release arrives.
    m_pScene->OnButtonClick("BTN_CHARNEWVIEW_L", 1);
    // Frames of 200 and 5 ms alternate, 1025 ms in all. Each takes off a tenth of a radian
    // whatever its length, so the angle goes from about 3.491 to 2.491.
    for (int i = 0; i < 10; ++i) m_pScene->RenderSlots(i % 2 ? 5 : 200);
    const float angle = PI * 1.1111111f - 1.0f;
    EXPECT_NEAR(m_pScene->GetCreateAngle(), angle, 1e-4f);
    const Quaternion q = m_pScene->GetSlot(2)->m_qRotation;
    EXPECT_NEAR(q.z, std::sin(angle / 2), 1e-4f);
    EXPECT_NEAR(q.w, std::cos(angle / 2), 1e-4f);
    m_pScene->OnButtonClick("BTN_CHARNEWVIEW_L", 0);  // released
    m_pScene->RenderSlots(16);
    EXPECT_NEAR(m_pScene->GetCreateAngle(), angle, 1e-4f);
    // A look button rebuilds the character from the form; cancel takes it away.
    m_gui.m_nFormKind = 0;
    m_pScene->OnButtonClick("BTN_CHARNEW_SEX_R", 0);
    EXPECT_STREQ(m_pScene->GetSlot(2)->GetModel(5)->GetFileName(), "Body/High/ma_hr_a201_1.mod");
    m_pScene->OnButtonClick("BTN_CHARNEW_CANCEL", 0);
    EXPECT_FALSE(m_pScene->GetSlot(2)->IsOccupied());
    EXPECT_EQ(m_pScene->GetProduce()->GetMode(), Produce::MODE_SELECT);
    EXPECT_EQ(m_pScene->GetSelectedSlot(), -1);
}

TEST_F(StageSceneTest, TheWalkDrawsItsCutGroupsByState) {
    m_pScene->SetProduce(Produce::MODE_WALK);
    enum { CUT1, CUT2, CUT3, CUT4, CUT8, CUT16, CUT_DE };
    m_pScene->RenderCutModels(3, 10);
    EXPECT_EQ(RenderCount(m_pScene->GetCutGroup(CUT_DE)), 4);
    EXPECT_EQ(RenderCount(m_pScene->GetCutGroup(CUT3)), 1);
    // States 5 and 7 draw no group, so the total of 4 from the call for state 3 must not grow.
    m_pScene->RenderCutModels(5, 10);
    m_pScene->RenderCutModels(7, 10);
    EXPECT_EQ(RenderCount(m_pScene->GetCutGroup(CUT_DE)), 4);
    m_pScene->RenderCutModels(1, 10);
    EXPECT_EQ(RenderCount(m_pScene->GetCutGroup(CUT1)), 6);
    for (Model* model : m_pScene->GetCutGroup(CUT1)) {
        EXPECT_EQ(model->GetLastRenderMode(), 0);
        // The models of a group are all drawn at the scene's one cut time, which keeps their
        // animations in step.
        EXPECT_EQ(model->GetLastRenderTime(), m_pScene->GetCutTime());
    }
}
