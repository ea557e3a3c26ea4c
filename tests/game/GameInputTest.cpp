// The game scene's input step: the order of its parts in a frame, the camera's zoom and turning by mouse
// and keys, the whisper target and the screenshot key, the mouse step following the player, the picking
// cycle (one kind asked of the world per frame) with its range limits, and the click lock.
#include "GameTestSupport.h"

using namespace game_test;

namespace {

// Key numbers in the form the tests put into m_input.m_setKeys. They must equal the numbers the
// keyboard step looks for, or a key held in a test goes unseen.
constexpr int KEY_A = 30, KEY_D = 32, KEY_R = 19, KEY_F = 33, KEY_W = 17, KEY_S = 31;
constexpr int KEY_GRAVE = 41, KEY_LEFT_ALT = 56;

// The scene whose pick ray starts above the mouse position, at (x, y, 50), and points down.
class RayScene : public RecordingScene {
public:
    // Writes to the same shared log as the other doubles, with "scene." before its lines.
    RayScene() : RecordingScene(support::Calls(), "scene.") {}
    // Mouse (320, 240) gives origin {320,240,50} and direction {0,0,-1}, so the mouse position can
    // be read back from the logged arguments of a world pick.
    void GetPickRay(int mouseX, int mouseY, Vector3* origin, Vector3* direction) override {
        // The base call comes first: it keeps the call in the log, and whatever it may write to
        // the two outputs is then replaced by the ray below.
        RecordingScene::GetPickRay(mouseX, mouseY, origin, direction);
        *origin = Vector3(static_cast<float>(mouseX), static_cast<float>(mouseY), 50.0f);
        *direction = Vector3(0.0f, 0.0f, -1.0f);
    }
};

// The tests drive the input step as a whole through ProcessInput, or one part of it through
// UpdateCameraInput, ProcessKeyboard, ProcessMouse or a single Pick call. The doubles write their
// calls to one log, m_log, so order is checked by comparing line positions, and a part that must
// rest is checked by the absence of its lines.
class GameInputTest : public InputFixture {
protected:
    // The kinds the world was asked for since the mark: "character", "monster", "npc", "ground".
    std::set<std::string> KindsAsked(size_t mark) const {
        // A set, so several calls of one kind count once, and a frame without picks gives an empty
        // set.
        std::set<std::string> kinds;
        for (const std::string& line : m_log.Since(mark)) {
            // rfind with position 0 can match only at the start of the line, which makes it a
            // prefix test. The arguments after the parenthesis vary and are left out of the
            // comparison.
            if (line.rfind("world.PickCharacter(", 0) == 0) kinds.insert("character");
            if (line.rfind("world.PickMonster(", 0) == 0) kinds.insert("monster");
            if (line.rfind("world.PickNpc(", 0) == 0) kinds.insert("npc");
            // Items, function entities and doors share one step of the picking cycle, so their
            // three calls make one kind.
            if (line.rfind("world.PickGroundItem(", 0) == 0 || line.rfind("world.PickFuncEntity(", 0) == 0 ||
                line.rfind("world.PickDoor(", 0) == 0)
                kinds.insert("ground");
        }
        return kinds;
    }
    // Compares whole lines, arguments included, unlike the prefix match in KindsAsked. The mark is
    // an m_log.Size() taken before the frame, which lets a loop look at one frame without clearing
    // the log.
    int CountSince(size_t mark, const std::string& line) const {
        int n = 0;
        // The comparison adds 1 for an equal line and 0 otherwise.
        for (const std::string& l : m_log.Since(mark)) n += l == line;
        return n;
    }
    // The mouse step alone, without the device, camera, key and GUI parts that ProcessInput runs
    // before it. While the player lives and the view is not the NPC's, one call moves the picking
    // cycle on by one frame.
    void MouseFrame() { Game()->ProcessMouse(16); }
    // The position of the first line that begins with the text, -1 when there is none.
    int FirstStarting(const std::string& text) const {
        // Positions count from the log's beginning, not from a mark, so they compare directly with
        // m_log.Index. Clear the log first when a single frame is meant.
        const std::vector<std::string> lines = m_log.Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(text, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    // The full line expected when the player's area sound is set; the log writes the pointer
    // argument as "ptr".
    const std::string m_strAreaSound = "music.SetArea(" + std::to_string(PICK_AREA) + ",ptr)";
};

}  // namespace

// The four cases cover both switches in combination: focus in an edit box drops only the keys'
// step, and a GUI that took the mouse drops only the mouse step. The device, camera, event and GUI
// parts run in all four.
TEST_F(GameInputTest, AFrameRunsDeviceCameraEventKeysGuiAndMouseInThatOrder) {
    struct Case {
        int focus;     // an edit box has the keys
        int tookMouse; // the GUI's Update took the mouse
    };
    m_input.m_setKeys = {KEY_A};  // the keys' step turns the camera
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
        SCOPED_TRACE("focus " + std::to_string(c.focus) + " took the mouse " + std::to_string(c.tookMouse));
        m_services->gui.Returns("HasKeyboardFocus", c.focus);
        m_services->gui.Returns("Update", c.tookMouse);
        m_log.Clear();
        Game()->ProcessInput(16);
        const int device = m_log.Index("input.Update()");
        // With no wheel movement the follow mode still zooms, by 0, so this line marks the camera
        // part of the frame.
        const int camera = m_log.Index("camera.Zoom(0)");
        const int event = m_log.Index("PollEvent(ptr,ptr,ptr,ptr)");
        const int focus = m_log.Index("HasKeyboardFocus()");
        // 16 ms at 0.09 degrees per ms make 1.44; the same rate gives the 9 degrees of the tests
        // that pass 100 ms.
        const int keys = m_log.Index("camera.RotateYaw(-1.44)");
        const int gui = m_log.Index("Update(16)");
        // A world pick of whatever kind shows that the mouse step ran; which kind comes first is
        // left to the picking tests.
        const int mouse = FirstStarting("world.Pick");
        // Position 0: nothing may be logged before the device is read, since the later parts work
        // from its state.
        EXPECT_EQ(device, 0);
        EXPECT_LT(device, camera);
        EXPECT_LT(camera, event);
        EXPECT_LT(event, focus);
        EXPECT_LT(focus, gui);
        // A missing line has position -1, so this checks presence against the case before the
        // order is compared. Without the guard below, -1 would be compared as if it were a place
        // in the log.
        EXPECT_EQ(keys >= 0, c.focus == 0);
        if (keys >= 0) {
            EXPECT_TRUE(focus < keys && keys < gui);
        }
        EXPECT_EQ(mouse >= 0, c.tookMouse == 0);
        if (mouse >= 0) {
            EXPECT_LT(gui, mouse);
        }
        // One poll in the frame, whatever the focus and the GUI answered.
        EXPECT_EQ(m_log.Count("PollEvent(ptr,ptr,ptr,ptr)"), 1);
    }
}

// The wheel zooms 0.6 for 120 units, so 240 gives 1.2 and -120 gives -0.6. Distance 10 with a
// maximum of 10 is still in range and zooms normally. At 12 the wheel's 1.2 is replaced by a zoom
// of 5, and the minimum distance is not reset. Mode 3 does not zoom at all.
TEST_F(GameInputTest, TheWheelZoomsInTheFollowModeAndACameraBeyondItsLargestDistanceComesBack) {
    struct Case {
        int mode;
        float maxDistance, distance;
        int wheel;
        const char* zoom;  // the Zoom line, "" none
        int reset;
    };
    const Case cases[] = {
        {1, 10.0f, 5.0f, 240, "camera.Zoom(1.2)", 1},
        {1, 10.0f, 10.0f, -120, "camera.Zoom(-0.6)", 1},
        {1, 10.0f, 12.0f, 240, "camera.Zoom(5)", 0},
        {3, 10.0f, 5.0f, 240, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.distance));
        // Set for each case directly, since the mode decides whether a zoom line may appear.
        CGameTestAccess::CameraMode(*Game()) = c.mode;
        g_pFakeCamera->Returns("GetMaxDistance", c.maxDistance);
        g_pFakeCamera->Returns("GetDistance", c.distance);
        m_input.Returns("GetWheel", c.wheel);
        m_log.Clear();
        Game()->UpdateCameraInput(16);
        // The number of zoom lines is checked besides the text below, so a correction logged in
        // addition to the wheel's own zoom would fail. An empty string's first character is 0,
        // which makes *c.zoom false.
        EXPECT_EQ(m_log.Starting("camera.Zoom(").size(), *c.zoom ? 1u : 0u);
        if (*c.zoom) {
            EXPECT_TRUE(m_log.Has(c.zoom));
        }
        // The reset belongs to the ordinary zoom only: one for the two cases in range, none for
        // the way back or for mode 3.
        EXPECT_EQ(m_log.Count("camera.ResetMinDistance()"), c.reset);
        // The listener follows the camera every frame, in every mode.
        EXPECT_EQ(m_log.Count("sound.SetListener({0,0,0},{0,0,0})"), 1);
    }
}

// The turning bands are four pixels wide: x 0 to 3 and 796 to 799, y 0 to 3 and 596 to 599. The
// cases stand on both sides of a limit, such as 3 against 4 and 796 against 795. In a corner both
// turns happen, yaw before pitch.
TEST_F(GameInputTest, TheSecondButtonTurnsAtTheScreensEdgesAndTheThirdButtonDrags) {
    struct Case {
        int x, y;
        std::vector<std::string> turns;
    };
    // 100 ms: 9 degrees; the screen is 800 x 600.
    const Case cases[] = {
        {3, 300, {"camera.RotateYaw(-9)"}},
        {4, 300, {}},
        {796, 300, {"camera.RotateYaw(9)"}},
        {795, 300, {}},
        {400, 3, {"camera.RotatePitch(9)"}},
        {400, 596, {"camera.RotatePitch(-9)"}},
        {400, 595, {}},
        {0, 599, {"camera.RotateYaw(-9)", "camera.RotatePitch(-9)"}},
    };
    CGameTestAccess::CameraMode(*Game()) = 3;  // no zoom lines
    m_input.Returns("IsRightButtonDown", 1);
    m_input.Returns("IsMiddleButtonDown", 1);  // the second button wins
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        m_input.Returns("GetMouseX", c.x);
        m_input.Returns("GetMouseY", c.y);
        m_log.Clear();
        Game()->UpdateCameraInput(100);
        std::vector<std::string> turns = m_log.Starting("camera.Rotate");
        // The whole list is compared, so a drag line from the third button, which is also down,
        // would fail the case.
        EXPECT_EQ(turns, c.turns);
    }

    // The third button stays down from above, so releasing the second hands the turning to the
    // drag. The mouse still rests at (0, 599) from the last case, which shows that the edges turn
    // nothing without the second button.
    m_input.Returns("IsRightButtonDown", 0);
    m_input.Returns("GetMouseDX", 10);
    m_input.Returns("GetMouseDY", -5);
    m_log.Clear();
    Game()->UpdateCameraInput(100);
    // A movement of 10 across gives yaw 6, and -5 gives pitch 3: a factor of 0.6, with the sign
    // turned over for pitch.
    EXPECT_EQ(m_log.Starting("camera.Rotate"),
              (std::vector<std::string>{"camera.RotateYaw(6)", "camera.RotatePitch(3)"}));
}

// Of two opposite keys the first wins: A over D, R over F, W over S. W adds 0.5 in 100 ms to the
// stored step of 1, giving 1.5, and S takes 0.5 away. Mode 0 becomes 1, while mode 3 stays: there
// D still turns the camera, but W does not zoom.
TEST_F(GameInputTest, KeysTurnAndZoomAndTheModeBecomesFollowUnlessItIsTheNpcView) {
    struct Case {
        std::set<int> keys;
        int mode;
        std::vector<std::string> camera;
        int modeAfter;
    };
    // 100 ms: 9 degrees; the frame's zoom step so far is 1.
    const Case cases[] = {
        {{KEY_A}, 1, {"camera.RotateYaw(-9)"}, 1},
        {{KEY_A, KEY_D}, 1, {"camera.RotateYaw(-9)"}, 1},
        {{KEY_D}, 1, {"camera.RotateYaw(9)"}, 1},
        {{KEY_R, KEY_F}, 1, {"camera.RotatePitch(9)"}, 1},
        {{KEY_F}, 1, {"camera.RotatePitch(-9)"}, 1},
        {{KEY_W}, 1, {"camera.Zoom(1.5)"}, 1},
        {{KEY_W, KEY_S}, 0, {"camera.Zoom(1.5)"}, 1},
        {{KEY_S}, 1, {"camera.Zoom(0.5)"}, 1},
        {{KEY_W, KEY_D}, 3, {"camera.RotateYaw(9)"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys) + " mode " + std::to_string(c.mode));
        m_input.m_setKeys = c.keys;
        CGameTestAccess::CameraMode(*Game()) = c.mode;
        // Set anew for each case because the keys' step starts from this value; the expected 1.5
        // and 0.5 hold only from 1.
        CGameTestAccess::ZoomStep(*Game()) = 1.0f;
        m_log.Clear();
        Game()->ProcessKeyboard(100);
        // All camera lines are taken, not just the expected kind, so an unwanted zoom or turn
        // fails too.
        std::vector<std::string> camera = m_log.Starting("camera.");
        EXPECT_EQ(camera, c.camera);
        EXPECT_EQ(Game()->GetCameraMode(), c.modeAfter);
    }
}

// Alt, the second button and a picked character are all needed; the middle three cases each take
// one of them away.
TEST_F(GameInputTest, LeftAltWithTheSecondButtonWhispersToThePickedCharacter) {
    TestCreature other("other.", 7, Vector3(101.0f, 201.0f, 0.0f));
    struct Case {
        bool alt, right, picked;
        const char* name;
        int whispers;
        int assertions;
    };
    const Case cases[] = {
        {true, true, true, "Bram", 1, 0},
        {false, true, true, "Bram", 0, 0},
        {true, false, true, "Bram", 0, 0},
        {true, true, false, "Bram", 0, 0},
        {true, true, true, nullptr, 0, 1},  // a nameless character: the assertion only
    };
    // A running total, because the assertion count is compared over the whole test while m_log is
    // cleared for each case. It stays 0 until the nameless character raises it to 1.
    int nAssertions = 0;
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, hence the word for the nameless
        // case.
        SCOPED_TRACE(std::string(c.name ? c.name : "null") + (c.alt ? " alt" : "") + (c.right ? " right" : ""));
        m_input.m_setKeys = c.alt ? std::set<int>{KEY_LEFT_ALT} : std::set<int>{};
        m_input.Returns("IsRightButtonDown", c.right ? 1 : 0);
        other.Returns("GetName", c.name);
        // Stored directly, without running a pick: the keyboard step uses the character found
        // earlier by the mouse step.
        g_pPickCharacter = c.picked ? &other : nullptr;
        m_log.Clear();
        Game()->ProcessKeyboard(16);
        EXPECT_EQ(m_log.Starting("SetWhisperTarget(").size(), static_cast<size_t>(c.whispers));
        if (c.whispers) {
            EXPECT_TRUE(m_log.Has("SetWhisperTarget(Bram)"));
        }
        nAssertions += c.assertions;
        EXPECT_EQ(Count("pName", GAME_SOURCE), nAssertions);
    }
}

TEST_F(GameInputTest, HoldingTheScreenshotKeyTakesOneScreenshotAndPressingAgainASecond) {
    m_services->scene.Returns("SaveScreenshot", 1);
    // Counts from the log on each call. The log is not cleared in this test, so the expected
    // numbers are totals: 1 while held, still 1 after release, 2 after the second press.
    const auto screenshots = [&] { return m_log.Starting("scene.SaveScreenshot(").size(); };
    m_input.m_setKeys = {KEY_GRAVE};
    for (int i = 0; i < 10; ++i) Game()->ProcessKeyboard(16);
    EXPECT_EQ(screenshots(), 1u);
    m_input.m_setKeys = {};
    // A frame with the key up is needed between the presses; the step can tell a new press from a
    // held key only by seeing the release.
    Game()->ProcessKeyboard(16);
    EXPECT_EQ(screenshots(), 1u);
    m_input.m_setKeys = {KEY_GRAVE};
    Game()->ProcessKeyboard(16);
    Game()->ProcessKeyboard(16);
    EXPECT_EQ(screenshots(), 2u);
}

TEST_F(GameInputTest, TheMouseStepRestsWithoutALivingPlayerAndInTheNpcView) {
    struct Case {
        const char* name;
        bool player;
        int state;
        int mode;
    };
    const Case cases[] = {
        {"no player", false, CREATURE_STAND, 1},
        {"dead", true, CREATURE_DEAD, 1},
        {"NPC view", true, CREATURE_STAND, 3},
    };
    // Both clicks are on offer in all cases, so their absence from the result comes from the step
    // resting and not from an idle mouse.
    m_input.Returns("IsLeftClicked", 1);
    m_input.Returns("IsRightClicked", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_pPlayer = c.player ? &m_player : nullptr;
        m_player.Returns("GetState", c.state);
        CGameTestAccess::CameraMode(*Game()) = c.mode;
        m_log.Clear();
        MouseFrame();
        // The step must leave before it even reads the mouse, so not one input line is allowed.
        EXPECT_EQ(m_log.Starting("input.").size(), 0u);
        EXPECT_EQ(m_log.Starting("SetCursor(").size(), 0u);
        EXPECT_EQ(m_log.Starting("world.").size(), 0u);
        EXPECT_FALSE(m_log.Has("player.ApplyLayer()"));  // no click taken
        // The scene takes over the current player even when the step rests, including null in the
        // first case.
        EXPECT_EQ(Game()->GetPlayer(), g_pPlayer);
    }
}

TEST_F(GameInputTest, TheNpcViewTakesNoPickNoCursorNoClickAndTheKeysDoNotLeaveIt) {
    RecordingICreature monster(support::Calls(), "monster.");
    g_pPickWorld->Returns<ICreature*>("PickMonster", &monster);
    m_input.Returns("IsLeftClicked", 1);
    m_input.Returns("IsRightClicked", 1);
    CGameTestAccess::CameraMode(*Game()) = 3;
    // Four frames are a whole picking cycle, long enough for the monster to be asked for in the
    // follow mode.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(Game()->GetCameraMode(), 3);
    EXPECT_EQ(m_log.Starting("world.Pick").size(), 0u);
    EXPECT_EQ(m_log.Starting("SetCursor(").size(), 0u);
    EXPECT_FALSE(m_log.Has("player.ApplyLayer()"));  // no click taken
    EXPECT_EQ(g_btTargetType, 0);
}

TEST_F(GameInputTest, TheMouseStepPutsCameraTerrainAndAreaSoundOnThePlayerAndPicksAlongTheMousesRay) {
    RecordingTerrain terrain(support::Calls(), "terrain.");
    RayScene scene;
    // The global now points to a local object. It is set back right after the frame, so that
    // nothing reaches the scene once this test has returned.
    g_pScene = &scene;
    g_pPickWorld->Returns<Terrain*>("GetTerrain", &terrain);
    m_input.Returns("GetMouseX", 320);
    m_input.Returns("GetMouseY", 240);
    MouseFrame();
    g_pScene = &m_services->scene;
    EXPECT_TRUE(m_log.Has("camera.SetTarget({100.5,200.5,0})"));
    EXPECT_TRUE(m_log.Has("terrain.SetViewPosition({100.5,200.5,0})"));
    EXPECT_TRUE(m_log.Has(m_strAreaSound));
    // The first frame of a cycle asks for the ground kind, so one mouse step is enough to see the
    // arguments: the player's position, then the ray's origin and direction.
    EXPECT_TRUE(m_log.Has("world.PickGroundItem({100.5,200.5,0},{320,240,50},{0,0,-1})"));
    EXPECT_EQ(Game()->GetPlayer(), &m_player);
}

TEST_F(GameInputTest, WhileTheCursorRestsOnAWindowTheViewStillFollowsThePlayerAndNothingIsPicked) {
    RecordingTerrain terrain(support::Calls(), "terrain.");
    g_pPickWorld->Returns<Terrain*>("GetTerrain", &terrain);
    // The GUI reports the mouse as taken. Picking and clicks then stop, but the following of the
    // player must go on, or the view would stand still while the cursor rests on a window.
    m_services->gui.Returns("Update", 1);
    m_input.ReturnsOnce("IsLeftClicked", 1);
    m_log.Clear();
    Game()->ProcessInput(16);
    EXPECT_TRUE(m_log.Has("camera.SetTarget({100.5,200.5,0})"));
    EXPECT_TRUE(m_log.Has("terrain.SetViewPosition({100.5,200.5,0})"));
    EXPECT_TRUE(m_log.Has(m_strAreaSound));
    EXPECT_TRUE(m_log.Starting("world.Pick").empty());
    EXPECT_FALSE(m_log.Has("player.ApplyLayer()"));  // no click taken
}

// Frames 0 to 3 ask for ground, NPC, monster and character. The monster is found in frame 2, and
// from then on its look must be renewed in each frame, also in frames 4 and 5, where other kinds
// are asked and find nothing.
TEST_F(GameInputTest, AMonsterUnderTheMouseGetsTheAttackCursorWithinFourFramesAndKeepsIt) {
    TestCreature monster("monster.", 77, Vector3(102.0f, 200.0f, 0.0f));
    g_pPickWorld->Returns<ICreature*>("PickMonster", &monster);
    int nFirstCursor = -1;
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        const size_t mark = m_log.Size();
        MouseFrame();
        // One kind asked of the world per frame, in the order ground, NPC, monster, character.
        static const char* const order[] = {"ground", "npc", "monster", "character"};
        const std::set<std::string> asked = KindsAsked(mark);
        if (frame % 4 == 3) {
            EXPECT_TRUE(asked.empty());  // the monster was found in this cycle: no character is asked
        } else {
            EXPECT_EQ(asked, std::set<std::string>{order[frame % 4]});
        }
        const int attack = CountSince(mark, "SetCursor(CURSOR_ATTACK)");
        // Keeps the first frame with the attack cursor; -1 means not yet seen.
        if (attack && nFirstCursor < 0) nFirstCursor = frame;
        if (nFirstCursor >= 0) {
            EXPECT_EQ(attack, 1);
            EXPECT_EQ(CountSince(mark, "monster.SetDrawMode(0)"), 1);
        }
        // Checked from frame 0 on: neither the frames before the find nor the start of a new cycle
        // may flash the normal cursor.
        EXPECT_EQ(CountSince(mark, "SetCursor(CURSOR_NORMAL)"), 0);
    }
    EXPECT_GE(nFirstCursor, 0);
    EXPECT_LT(nFirstCursor, 4);
    EXPECT_EQ(g_pPickMonster, &monster);
}

// Item 0 is no weapon: the catalogue holds no such item, and a hover that asked for it would log a line
// every picking cycle.
TEST_F(GameInputTest, ACharacterUnderTheMouseWithNoWeaponHeldWritesNothingToTheLog) {
    TestCreature character("character.", 7, Vector3(102.0f, 200.0f, 0.0f));
    g_pPickWorld->Returns<ICreature*>("PickCharacter", &character);
    m_services->items.Returns<const ItemData*>("GetItemData", nullptr);
    // With PK mode 0 the character would be refused whatever is held; mode 1 brings the held
    // weapon into the decision.
    g_btPKMode = 1;
    ASSERT_EQ(CGameTestAccess::WeaponItem(*Game()), 0u);
    // The text so far is kept and compared at the end, so lines written while the scene started do
    // not count against the hover.
    const std::string log = m_folder->ErrLog();  // the scene's start
    // 60 frames are 15 picking cycles, enough to show a line that repeats with each cycle.
    for (int frame = 0; frame < 60; ++frame) MouseFrame();
    EXPECT_EQ(g_pPickCharacter, &character);
    EXPECT_GE(m_log.Count("SetCursor(CURSOR_NORMAL)"), 1);
    EXPECT_EQ(m_log.Count("SetCursor(CURSOR_ATTACK)"), 0);
    EXPECT_EQ(m_folder->ErrLog(), log);  // the catalogue, answering none, was not asked
    g_btPKMode = 0;
}

// Only the fourth frame can tell that all four kinds found nothing, so the normal cursor falls in
// frames 3, 7 and 11, and the others leave the cursor alone.
TEST_F(GameInputTest, NothingUnderTheMouseSetsTheNormalCursorOncePerFourFrames) {
    std::vector<int> frames;
    for (int frame = 0; frame < 12; ++frame) {
        const size_t mark = m_log.Size();
        MouseFrame();
        if (CountSince(mark, "SetCursor(CURSOR_NORMAL)")) frames.push_back(frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{3, 7, 11}));
    EXPECT_EQ(m_log.Starting("SetCursor(").size(), 3u);
}

// The limit is 3 units, itself excluded: from x 100.5 an item at 103.5 is too far and one at
// 103.4, 2.9 away, is picked. Item and player share y 200.5, so the distance lies in x alone.
// Item, entity and door are tried in that order.
TEST_F(GameInputTest, AFarGroundItemIsNeverPickedAndHidesTheEntityAndDoorBehindIt) {
    RecordingGroundItem item(support::Calls(), "item.");
    RecordingFuncEntity entity(support::Calls(), "entity.");
    RecordingDoor door(support::Calls(), "door.");
    struct Case {
        const char* name;
        bool item, entity, door;
        float itemX;  // the player stands at x 100.5
        GroundItem* picked;
        FuncEntity* pickedEntity;
        Door* pickedDoor;
        std::vector<std::string> look;
    };
    const Case cases[] = {
        {"item at 3", true, true, true, 103.5f, nullptr, nullptr, nullptr, {}},
        {"item at 2.9", true, true, true, 103.4f, &item, nullptr, nullptr,
         {"item.ShowLabel(0)", "SetCursor(CURSOR_HAND)"}},
        {"entity", false, true, true, 0.0f, nullptr, &entity, nullptr,
         {"entity.ShowLabel(0)", "SetCursor(CURSOR_SELECT)"}},
        {"door", false, false, true, 0.0f, nullptr, nullptr, &door,
         {"ShowNameTag(Door,4278190274)", "SetCursor(CURSOR_DOOR1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_pPickWorld->Returns<GroundItem*>("PickGroundItem", c.item ? &item : nullptr);
        g_pPickWorld->Returns<FuncEntity*>("PickFuncEntity", c.entity ? &entity : nullptr);
        g_pPickWorld->Returns<Door*>("PickDoor", c.door ? &door : nullptr);
        item.Returns("GetPosition", Vector3(c.itemX, 200.5f, 0.0f));
        // Each case starts its cycle at the ground step; otherwise the find could come in a later
        // frame and the counts of 4 below would not hold.
        CGameTestAccess::PickPhase(*Game()) = 0;
        m_log.Clear();
        for (int i = 0; i < 4; ++i) MouseFrame();
        EXPECT_EQ(g_pPickItem, c.picked);
        EXPECT_EQ(g_pFuncEntity, c.pickedEntity);
        EXPECT_EQ(Game()->GetPickDoor(), c.pickedDoor);
        // The item that is too far still ends the ground step: the entity and door behind it are
        // not even asked for.
        if (c.item && !c.picked) {
            EXPECT_TRUE(m_log.Starting("world.PickFuncEntity(").empty());
            EXPECT_TRUE(m_log.Starting("world.PickDoor(").empty());
        }
        // Found in the first frame, shown again in each of the four.
        for (const std::string& line : c.look) EXPECT_EQ(m_log.Count(line), 4) << line;
        // A far item counts as nothing found, so the cycle ends with one normal cursor; a find
        // prevents it.
        EXPECT_EQ(m_log.Count("SetCursor(CURSOR_NORMAL)"), c.look.empty() ? 1 : 0);
    }
}

// The limit is 10 units, itself excluded. The NPC is moved along y only, so the case's distance is
// the true one.
TEST_F(GameInputTest, AnNpcTenUnitsAwayIsNotPickedAndOneAt9Point9Is) {
    TestCreature npc("npc.", 66, Vector3());
    g_pPickWorld->Returns<ICreature*>("PickNpc", &npc);
    const Vector3 player(100.5f, 200.5f, 0.0f);
    struct Case {
        float distance;
        int picked;
    };
    for (const Case& c : {Case{10.0f, 0}, Case{9.9f, 1}, Case{12.0f, 0}}) {
        SCOPED_TRACE(c.distance);
        npc.Place(Vector3(player.x, player.y + c.distance, 0.0f));
        g_pPickNPC = nullptr;
        // A flag left set by the case before would turn the full pick into one that only shows its
        // stored result, and the world would not be asked.
        CGameTestAccess::Picked(*Game()) = 0;
        m_log.Clear();
        EXPECT_EQ(Game()->PickNpc(player, Vector3(), Vector3(), 0), c.picked);
        // The world is asked in the far cases too: the range is judged on the NPC it answers with.
        EXPECT_EQ(m_log.Count("world.PickNpc({100.5,200.5,0},{0,0,0},{0,0,0})"), 1);
        EXPECT_EQ(g_pPickNPC, c.picked ? &npc : nullptr);
        EXPECT_EQ(m_log.Count("SetCursor(CURSOR_TALK)"), c.picked);
        EXPECT_EQ(m_log.Count("npc.SetDrawMode(0)"), c.picked);
    }
}

TEST_F(GameInputTest, AFullPickThatFindsSomethingClearsTheOtherKindsAndAKeepPickAsksNothing) {
    TestCreature character("character.", 7, Vector3(101.0f, 200.0f, 0.0f));
    TestCreature monster("monster.", 77, Vector3(102.0f, 200.0f, 0.0f));
    RecordingGroundItem item(support::Calls(), "item.");
    const Vector3 player(100.5f, 200.5f, 0.0f);
    // A monster and an item are stored as if found earlier; the full pick of a character further
    // down must remove both.
    g_pPickMonster = &monster;
    g_pPickItem = &item;
    g_pPickWorld->Returns<ICreature*>("PickCharacter", &character);

    // A keep pick only shows what is stored.
    m_log.Clear();
    // The last argument 1 makes a keep pick. It returns whether its kind is stored: 0 for the
    // character, although the world would answer one, and 1 for the monster.
    EXPECT_EQ(Game()->PickCharacter(player, Vector3(), Vector3(), 1), 0);
    EXPECT_EQ(Game()->PickMonster(player, Vector3(), Vector3(), 1), 1);
    EXPECT_EQ(m_log.Starting("world.").size(), 0u);

    m_log.Clear();
    EXPECT_EQ(Game()->PickCharacter(player, Vector3(), Vector3(), 0), 1);
    EXPECT_EQ(g_pPickCharacter, &character);
    EXPECT_EQ(g_pPickMonster, nullptr);
    EXPECT_EQ(g_pPickItem, nullptr);
    // A character the permission refuses (PK mode 0) gets the normal cursor.
    EXPECT_EQ(m_log.Starting("SetCursor("), std::vector<std::string>{"SetCursor(CURSOR_NORMAL)"});
    // The character's look is set before the cursor is chosen.
    EXPECT_LT(m_log.Index("character.SetDrawMode(0)"), m_log.Index("SetCursor(CURSOR_NORMAL)"));
    g_btPKMode = 1;
    CGameTestAccess::WeaponItem(*Game()) = 4321;  // a weapon held, whose record the catalogue gives
    m_log.Clear();
    // The keep pick judges the permission again, so the same stored character now gets the attack
    // cursor without a new question to the world.
    EXPECT_EQ(Game()->PickCharacter(player, Vector3(), Vector3(), 1), 1);
    EXPECT_EQ(m_log.Starting("SetCursor("), std::vector<std::string>{"SetCursor(CURSOR_ATTACK)"});

    // Found this cycle: another full pick of the cycle only shows its stored result.
    m_log.Clear();
    // Returns 0 because the character's find cleared the stored monster, and the cycle's find
    // keeps the world from being asked for another.
    EXPECT_EQ(Game()->PickMonster(player, Vector3(), Vector3(), 0), 0);
    EXPECT_EQ(m_log.Starting("world.").size(), 0u);
}

// Both buttons report a click in both halves, so the lock alone decides which one acts: locked,
// the second button attacks; unlocked, the first button is taken and the second is passed over.
TEST_F(GameInputTest, WithTheClickLockFirstButtonClicksDoNothingWhileSecondButtonClicksStillAct) {
    TestCreature monster("monster.", 77, Vector3(102.0f, 200.0f, 0.0f));
    g_pPickMonster = &monster;
    CGameTestAccess::PickPhase(*Game()) = 3;  // a keep pick for the monster this frame
    g_bClickLock = 1;
    m_input.Returns("IsLeftClicked", 1);
    m_input.Returns("IsRightClicked", 1);
    MouseFrame();
    EXPECT_FALSE(m_log.Has("player.ApplyLayer()"));
    EXPECT_FALSE(m_log.Has("player.SetTarget(null)"));
    // The second button attacks the monster.
    EXPECT_EQ(g_btTargetType, 2);
    // 77 is the id the monster was made with above.
    EXPECT_EQ(g_dwTargetID, 77u);

    // Unlocked, the first button takes the floor under the cursor seen from the player's layer and height,
    // and the second is not looked at.
    g_bClickLock = 0;
    // Cleared so that the 2 left by the attack cannot hide or imitate a second-button action in
    // the next frame.
    g_btTargetType = 0;
    // Layer 3, height 1.5 and mouse (10, 20) are set both on the asking side and in the world
    // double's floor fields, so that floor 2 is the answer to a question put with the player's own
    // values.
    m_player.Returns("GetLayer", 3);
    m_player.Place(Vector3(100.5f, 200.5f, 1.5f));
    g_pPickWorld->m_nFloor = 2;
    g_pPickWorld->m_btFloorLayer = 3;
    g_pPickWorld->m_fFloorZ = 1.5f;
    g_pPickWorld->m_nFloorMouseX = 10;
    g_pPickWorld->m_nFloorMouseY = 20;
    m_input.Returns("GetMouseX", 10);
    m_input.Returns("GetMouseY", 20);
    m_log.Clear();
    MouseFrame();
    EXPECT_TRUE(m_log.Has("player.ApplyLayer()"));
    // The floor found by the click is stored in the scene.
    EXPECT_EQ(CGameTestAccess::Floor(*Game()), 2);
    EXPECT_EQ(g_btTargetType, 0);  // a first-button click on a monster selects it; a second-button one attacks
}
