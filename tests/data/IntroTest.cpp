#include "data/ActionMgr.h"
#include "DataTest.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "scenes/Intro.h"
#include "Platform/Text.h"
#include "frame/SceneFactory.h"
#include "data/Sword.h"

namespace {

using namespace DataTest;

// "비트맵 파일 로드 실패"
const std::string PICTURE_FAILED = "\xba\xf1\xc6\xae\xb8\xca \xc6\xc4\xc0\xcf \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
// "Trace Data 파일이 없습니다."
const std::string NO_TRACE_FILE = "Trace Data \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "Trace 정보 로드 실패"
const std::string TRACE_FAILED = "Trace \xc1\xa4\xba\xb8 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
// "Trace Effect 정도 로드 실패입니다."
const std::string TRACE_WARNING = "Trace Effect \xc1\xa4\xb5\xb5 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";
// "Creature State Load 실패"
const std::string STATE_FAILED = "Creature State Load \xbd\xc7\xc6\xd0";
// "Creature의 정보 로드 실패입니다."
const std::string STATE_ERROR = "Creature\xc0\xc7 \xc1\xa4\xba\xb8 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0\xc0\xd4\xb4\xcf\xb4\xd9.";
// Kept as raw CP949 bytes because the log lines are compared undecoded; only the texts of the
// message boxes go through Cp949ToUtf8. Both spaces after the colon belong to the compared text.
const std::string VEHICLE_NO_FILE = "Vehicle Motion Data :  \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9";

// What the stand-ins were asked to do, in order ("sprite.Draw(0,0)").
support::CallLog& s_log = support::Calls();

// State shared by the fake sprites. It lives outside the class because CreateFakeSprite takes no
// arguments and the test never holds the sprite itself; SetUp resets it, so nothing carries over
// between tests.
struct FakeSpriteState {
    bool loads = true;
    // Constructed minus destroyed sprites: 0 means that the intro has given back what it took.
    int live = 0;
    std::vector<DWORD> colours;
};
FakeSpriteState s_sprite;

// The picture: it loads as s_sprite says, and its colours are kept as numbers (not written to the log).
class FakeSprite : public RecordingSprite {
public:
    FakeSprite() : RecordingSprite(s_log, "sprite.") {
        _ComponentReference(this);
        ++s_sprite.live;
    }
    ~FakeSprite() override { --s_sprite.live; }
    // The call is logged before the outcome is chosen, so a refused picture still shows up in the
    // log.
    BOOL Load(const char* file, int width, int height, int flags) override {
        RecordingSprite::Load(file, width, height, flags);
        return s_sprite.loads;
    }
    void SetColour(DWORD colour) override { s_sprite.colours.push_back(colour); }
};
IComponent* CreateFakeSprite() { return new FakeSprite; }

// A frame that draws, in its required order: input first, then the draw between BeginScene and
// EndScene. Setting the colour leaves no entry here.
const std::vector<std::string> FRAME = {"input.Update()", "scene.BeginScene()", "sprite.Draw(0,0)", "scene.EndScene()"};
// The fade-out asks for the music again in every frame, after the input and before the scene
// opens.
const std::vector<std::string> FADE_OUT_FRAME = {"input.Update()", "music.Stop()", "music.Play(0,1)", "scene.BeginScene()",
                                                 "sprite.Draw(0,0)", "scene.EndScene()"};

class IntroTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_log.Clear();
        s_log.RecordDefault();
        s_sprite = FakeSpriteState{};
        // The intro draws only after a BeginScene that succeeds, so without this answer the frames
        // would stop before Draw.
        m_scene.Returns("BeginScene", 1);
        AddComponent(m_aSprite);
        // The screen size is global and outlives the test, so TearDown puts the old values back.
        m_savedWidth = g_nScreenWidth;
        m_savedHeight = g_nScreenHeight;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        g_pScene = &m_scene;
        g_pInput = &m_input;
        g_pMediaPlayer = &m_music;
        g_pSwordTrace = new CSwordTrace;
    }
    void TearDown() override {
        // The intro goes first, while the services and the sprite component are still in place,
        // since its destructor gives the picture back. Deleting null is harmless for tests that
        // never call Start.
        delete m_pIntro;
        RemoveComponent(m_aSprite);
        g_pScene = nullptr;
        g_pInput = nullptr;
        g_pMediaPlayer = nullptr;
        g_nScreenWidth = m_savedWidth;
        g_nScreenHeight = m_savedHeight;
        FreeGameData();
    }

    // The data LoadGameData reads, made by the makers.
    void MakeData(bool trace = true, bool vehicle = true) {
        if (trace) WriteFile("Equip/Trace.txt", "sword01.mod trace.bmp 0 0 0 0 1.5 0\n");
        ASSERT_TRUE(MakeMotionFile("table character\nsets 0 1\n", "Body/Character.pkz"));
        ASSERT_TRUE(MakeMotionFile("table monster\nmonster 1\n", "Monster/monster.pkz"));
        // Leaving this file out makes loading fail after the character and monster tables are
        // there, which the failed-load test relies on.
        if (vehicle) {
            ASSERT_TRUE(MakeMotionFile("table vehicle\nsets 0 1\n", "Vehicle/vehicle.pkz"));
        }
    }

    // Returns nothing because ASSERT macros need a void function; Init's result is kept in m_nInit
    // instead.
    void Start() {
        m_pIntro = static_cast<CIntro*>(CIntro::Create());
        ASSERT_NE(m_pIntro, nullptr);
        m_nInit = m_pIntro->Init();
    }
    // One frame; the calls it made.
    std::vector<std::string> Frame(DWORD elapsed, int* result = nullptr) {
        const size_t mark = s_log.Size();
        // m_strNext is kept between frames, so a test can fill it beforehand and see whether
        // Update clears it.
        const int r = m_pIntro->Update(elapsed, &m_strNext);
        if (result) *result = r;
        return s_log.Since(mark);
    }
    // The 0 for "no colour yet" cannot be mistaken for black, which the intro sets as 0xFF000000
    // with full alpha.
    DWORD LastColour() const { return s_sprite.colours.empty() ? 0 : s_sprite.colours.back(); }

    WorkFolder m_folder{"vd-data"};
    FakeAnimations m_animations;
    const ComponentInfo m_aSprite[2] = {{"Sprite", CreateFakeSprite}, {nullptr, nullptr}};
    RecordingScene m_scene{s_log, "scene."};
    RecordingInput m_input{s_log, "input."};
    RecordingMediaPlayer m_music{s_log, "music."};
    CIntro* m_pIntro = nullptr;
    // Starts at -1, so an Init that never ran differs from both its success (1) and its failure
    // (0).
    int m_nInit = -1;
    std::string m_strNext;
    int m_savedWidth = 0, m_savedHeight = 0;
};

TEST_F(IntroTest, InitLoadsThePictureOfTheScreenWidthAndStartsTheMusic) {
    Start();
    EXPECT_EQ(m_nInit, 1);
    // The width is padded to four digits in the file name: 800 gives 0800 and 640 gives 0640.
    EXPECT_EQ(s_log.Lines(), (std::vector<std::string>{"sprite.Load(Interface/loading-d1-0800.bmp,800,600,0)",
                                                       "music.Stop()", "music.Play(0,1)"}));
    EXPECT_EQ(m_pIntro->GetState(), Intro::STATE_FADE_IN);
    EXPECT_EQ(m_pIntro->GetStateTime(), 0u);
    EXPECT_EQ(IntroPictureName(1024), "Interface/loading-d1-1024.bmp");
    EXPECT_EQ(IntroPictureName(640), "Interface/loading-d1-0640.bmp");
}

TEST_F(IntroTest, TheFadeInUsesTheTimeBeforeTheFrame) {
    Start();
    struct Step {
        DWORD elapsed;
        DWORD colour;  // set in this frame, from the time before it
        DWORD timeAfter;
    };
    // Each frame colours first and adds its time afterwards. The 800 ms frame starts at 200, so it
    // shows 200 x 0.17 = 34 = 0x22 and leaves the time at 1000; the next one shows 170 = 0xAA.
    const Step steps[] = {
        {0, 0xFF000000, 0},     {100, 0xFF000000, 100}, {100, 0xFF111111, 200},  // 100 x 0.17 = 17
        {800, 0xFF222222, 1000}, {200, 0xFFAAAAAA, 1200}, {300, 0xFFCCCCCC, 1500},
        {0, 0xFFFFFFFF, 1500},  // exactly 1500 ms is still the fade-in
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Frame(s.elapsed), FRAME);
        EXPECT_EQ(LastColour(), s.colour) << s.timeAfter;
        EXPECT_EQ(m_pIntro->GetStateTime(), s.timeAfter);
        EXPECT_EQ(m_pIntro->GetState(), Intro::STATE_FADE_IN);
    }
    EXPECT_EQ(Frame(1), FRAME);  // above 1500: the loading state begins with time 0
    EXPECT_EQ(m_pIntro->GetState(), Intro::STATE_LOADING);
    EXPECT_EQ(m_pIntro->GetStateTime(), 0u);
    EXPECT_TRUE(m_strNext.empty());
}

TEST_F(IntroTest, LoadsInOneFrameFadesOutAndHandsOverToLogin) {
    MakeData();
    Start();
    Frame(200);
    Frame(1400);  // 1600 > 1500
    ASSERT_EQ(m_pIntro->GetState(), Intro::STATE_LOADING);
    const size_t colours = s_sprite.colours.size();
    int result = 0;
    EXPECT_EQ(Frame(16, &result), FRAME);  // loading draws the picture as last coloured
    EXPECT_EQ(result, 1);
    // The count is unchanged, so the loading frame set no colour of its own.
    EXPECT_EQ(s_sprite.colours.size(), colours);
    EXPECT_EQ(m_pIntro->GetState(), Intro::STATE_FADE_OUT);
    EXPECT_EQ(m_pIntro->GetStateTime(), 16u);  // time 0 after loading, then this frame's time
    ASSERT_NE(g_pCharacterState, nullptr);
    ASSERT_NE(g_pMonsterState, nullptr);
    ASSERT_NE(g_pVehicleState, nullptr);
    EXPECT_EQ(g_pSwordTrace->GetCount(), 1u);

    struct Step {
        DWORD elapsed;
        DWORD colour;
    };
    // Fractions are cut off: 255 - 16 x 0.17 = 252.28 gives 252 = 0xFC. The times add up to 16 +
    // 200 + 1000 + 284 = 1500, which is not yet past the limit.
    const Step steps[] = {{200, 0xFFFCFCFC}, {1000, 0xFFDADADA}, {284, 0xFF303030}};  // 255 - 16/216/1216 x 0.17
    for (const Step& s : steps) {
        EXPECT_EQ(Frame(s.elapsed), FADE_OUT_FRAME);
        EXPECT_EQ(LastColour(), s.colour);
        EXPECT_EQ(m_pIntro->GetState(), Intro::STATE_FADE_OUT);
    }
    EXPECT_EQ(m_pIntro->GetStateTime(), 1500u);
    // Draws with the time before it, 1500, and then reaches 1510, which ends the fade-out.
    EXPECT_EQ(Frame(10), FADE_OUT_FRAME);
    EXPECT_EQ(LastColour(), 0xFF000000u);  // 255 - 1500 x 0.17
    EXPECT_EQ(m_pIntro->GetState(), Intro::STATE_HAND_OVER);
    EXPECT_TRUE(m_strNext.empty());

    // The hand-over frame draws nothing and names the login scene.
    EXPECT_EQ(Frame(50, &result), std::vector<std::string>{"input.Update()"});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_strNext, "Login");
    EXPECT_EQ(m_pIntro->GetState(), Intro::STATE_LOGIN);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(IntroTest, AFrameWhoseSceneCannotBeginDrawsNothing) {
    Start();
    m_scene.Returns("BeginScene", 0);
    EXPECT_EQ(Frame(10), (std::vector<std::string>{"input.Update()", "scene.BeginScene()"}));
    // Black instead of LastColour's 0 shows that the colour was set even though nothing was drawn.
    EXPECT_EQ(LastColour(), 0xFF000000u);
}

// A scene without its picture would run over a black window: Init ends with the error box and the first
// frame ends the program, drawing nothing and naming no next scene.
TEST_F(IntroTest, WithoutItsPictureInitEndsWithTheBoxAndTheFirstFrameEndsTheProgram) {
    const std::string box = "[Error message] " + Platform::Cp949ToUtf8(ErrLog::ErrorBoxText(Intro::INIT_FAILED));
    const struct {
        const char* name;
        bool sprite;
        std::vector<std::string> lines;
        std::vector<std::string> calls;
    } cases[] = {
        {"no picture", true, {Assert("scenes/Intro", PICTURE_FAILED)},
         {"sprite.Load(Interface/loading-d1-0800.bmp,800,600,0)"}},
        {"no sprite", false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete m_pIntro;
        m_pIntro = nullptr;
        ClearLog();
        s_log.Clear();
        s_sprite.loads = false;
        // With the component gone no sprite can be made, so neither a Load call nor a log line is
        // expected, only the box.
        if (!c.sprite) RemoveComponent(m_aSprite);
        testing::internal::CaptureStderr();
        Start();
        const std::string boxes = testing::internal::GetCapturedStderr();
        // Registered again at once, so that TearDown has the table to remove.
        if (!c.sprite) AddComponent(m_aSprite);
        EXPECT_EQ(m_nInit, 0);
        EXPECT_NE(boxes.find(box), std::string::npos) << boxes;
        EXPECT_EQ(s_sprite.live, 0);  // the sprite was given back
        EXPECT_EQ(m_pIntro->GetPicture(), nullptr);
        EXPECT_EQ(LogLines(), c.lines);
        EXPECT_EQ(s_log.Lines(), c.calls) << "no music";
        // Filled in, with result set to 1 below, so that the checks prove Update itself clears the
        // name and returns 0.
        m_strNext = "Login";
        int result = 1;
        EXPECT_TRUE(Frame(100, &result).empty());
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(m_strNext.empty());
    }
}

TEST_F(IntroTest, TheDestructorGivesThePictureBack) {
    Start();
    EXPECT_EQ(s_sprite.live, 1);
    delete m_pIntro;
    m_pIntro = nullptr;
    EXPECT_EQ(s_sprite.live, 0);
}

TEST_F(IntroTest, WithoutServicesNothingIsCalledThroughNull) {
    g_pScene = nullptr;
    g_pInput = nullptr;
    g_pMediaPlayer = nullptr;
    Start();
    EXPECT_EQ(m_nInit, 1);
    // Start's picture load lies before Frame's mark; with no scene to open, the sprite is not
    // drawn either.
    EXPECT_TRUE(Frame(100).empty());
}

TEST_F(IntroTest, AFailedLoadEndsTheProgramAfterTheErrorBox) {
    MakeData(true, false);
    Start();
    // One frame of 1501 ms passes the 1500 ms limit, so the next frame is the loading one.
    Frame(1501);
    m_strNext = "Something";
    testing::internal::CaptureStderr();
    int result = 1;
    Frame(10, &result);
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(m_strNext.empty());
    EXPECT_NE(boxes.find("[Error message] " + Platform::Cp949ToUtf8(ErrLog::ErrorBoxText(STATE_ERROR.c_str()))),
              std::string::npos)
        << boxes;
    // The tables made so far stay for shutdown to free.
    EXPECT_NE(g_pCharacterState, nullptr);
    EXPECT_NE(g_pMonsterState, nullptr);
    // The vehicle table object exists although its file was missing; a non-null pointer alone does
    // not mean loaded data.
    EXPECT_NE(g_pVehicleState, nullptr);
    EXPECT_NE(g_pCharacterState->GetMotionSet(0, 0), nullptr);
    // The loader logs the cause first, then the intro logs the failed step.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Assert("data/ActionMgr", VEHICLE_NO_FILE), Assert("scenes/Intro", STATE_FAILED)}));
}

TEST_F(IntroTest, MissingTraceDataIsAWarningAndLoadingGoesOn) {
    MakeData(false, true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGameData(), 1);
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_NE(boxes.find("[Warning message] " + Platform::Cp949ToUtf8(ErrLog::WarningBoxText(TRACE_WARNING.c_str()))),
              std::string::npos)
        << boxes;
    EXPECT_EQ(boxes.find("[Error message]"), std::string::npos);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Assert("data/Sword", NO_TRACE_FILE), Assert("scenes/Intro", TRACE_FAILED)}));

    // Without the table the warning comes alone.
    ClearLog();
    // Set to null after the delete, so that LoadGameData meets a missing table and not a dangling
    // pointer.
    delete g_pSwordTrace;
    g_pSwordTrace = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadGameData(), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[Warning message]"), std::string::npos);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("scenes/Intro", TRACE_FAILED)});
}

TEST_F(IntroTest, TheSceneIsMadeByName) {
    CSceneBase* scene = CreateScene("Intro");
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(dynamic_cast<CIntro*>(scene), nullptr);
    delete scene;
}

TEST_F(IntroTest, AFullRunTakesAboutThreeSecondsAtSixtyFramesASecond) {
    MakeData();
    Start();
    DWORD total = 0;
    int frames = 0;
    // The cap turns an intro that never hands over into a failed check instead of an endless loop.
    while (m_strNext.empty() && frames < 1000) {
        int result = 0;
        Frame(16, &result);
        ASSERT_EQ(result, 1);
        total += 16;
        ++frames;
    }
    EXPECT_EQ(m_strNext, "Login");
    // At 16 ms a frame: 94 frames of fade-in (1504), 1 of loading, 93 of fade-out (16 + 1488 =
    // 1504) and 1 hand-over make 189 frames, or 3024 ms.
    EXPECT_GE(total, 3000u);
    EXPECT_LE(total, 3100u);
}

// With the installation's music player the intro's Stop and Play of every fade-out frame never restart
// the music.
TEST_F(IntroTest, TheIntroMusicPlaysOnThroughTheFadeOut) {
    ASSERT_TRUE(support::LinkStageData(m_folder.Path(), {"Music"}));
    PackageScope sound("Sound");
    ASSERT_TRUE(sound.Loaded());
    MediaPlayer* player = MakeComponentAs<MediaPlayer>("MediaPlayer");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->Init(nullptr), 0);
    g_pMediaPlayer = player;
    MakeData();
    Start();
    while (m_pIntro->GetState() != Intro::STATE_HAND_OVER) Frame(16);
    // One start in all, the one from Init; kind 0 and track 1 below are the arguments of the
    // intro's Play(0,1).
    EXPECT_EQ(player->GetStartCount(), 1);
    EXPECT_EQ(player->GetLayerKind(MediaPlayer::LAYER_MAIN), 0);
    EXPECT_EQ(player->GetLayerTrack(MediaPlayer::LAYER_MAIN), 1);
    // Cleared before the release, so the intro that TearDown deletes later cannot reach a released
    // player.
    g_pMediaPlayer = nullptr;
    player->Release();
}

}  // namespace
