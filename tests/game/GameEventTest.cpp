// The game scene's event table: which codes it acts on, the requests of the fixed rows byte for byte
// (each parameter cut into its fields), the rows blocked by the action lock, the events the scene acts
// on itself (names over heads, ground objects, id states, sound and music, the death option and the
// ghost timer, the camera and the NPC view, the own position, skill casts, attacks) and those it hands
// back to the GUI; without an own player only the log says so.
#include "GameEventFixture.h"

#include "creatures/Character.h"

using namespace game_test;

namespace {

// Parameters whose every byte differs, so that each field shows which bytes it took.
constexpr DWORD P1 = 0xA1B2C3D4;
constexpr DWORD P2 = 0x11223344;
// The log writes numbers in decimal, so these hold 2712847316 and 287454020, ready to be set into
// the expected lines.
const std::string SP1 = std::to_string(P1), SP2 = std::to_string(P2);

// 없당., 내가 없다, 플레이어가 없다
const std::string NO_ONE = "\xbe\xf8\xb4\xe7.";
// In C++ a hex escape runs on through every hex digit behind it. Here a space or the next
// backslash ends each one; a digit or a letter from a to f put straight behind an escape would
// change its byte.
const std::string NO_ME = "\xb3\xbb\xb0\xa1 \xbe\xf8\xb4\xd9";
const std::string NO_PLAYER = "\xc7\xc3\xb7\xb9\xc0\xcc\xbe\xee\xb0\xa1 \xbe\xf8\xb4\xd9";

// Adds to the fixture what this suite needs around it: the globals its tests write are put back
// after each test, and a test can swap the scene for one without an own creature.
class GameEventTest : public EventFixture {
protected:
    // Both globals outlive the scene. A castle war flag or an id state left by one test would
    // change which music or which state the next one sees.
    void TearDown() override {
        g_bWarCastle = 0;
        g_mapIDState.clear();
        EventFixture::TearDown();
    }
    // A scene like the fixture's whose zone is loaded but which has no own creature.
    void WithoutPlayer() {
        // Both pointers are cleared before the new scene is made, so that it never sees the
        // fixture's creature.
        g_pOwnCreature = nullptr;
        g_pPlayer = nullptr;
        // A gtest ASSERT returns from the function it stands in, which is why this helper has to
        // be void.
        ASSERT_NE(MakeGame(), nullptr);
        CGameTestAccess::SetMapLoaded(*Game(), 1);
        // Events are pushed into m_gui, so the new scene has to read from that same GUI.
        g_pGUI = &m_gui;
    }
};

}  // namespace

TEST(GameEventTableTest, TheSceneActsOnExactlyTheCodesOfItsTableAndDropsEveryOther) {
    // A code belongs here also when its row has no visible effect: 204 and 803 are in the table,
    // yet another test shows them doing nothing.
    const std::set<int> codes = {
        201, 204, 207, 208, 210, 211, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314,
        315, 316, 317, 318, 319, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 416, 500, 501, 502, 503, 504,
        505, 506, 507, 508, 509, 510, 550, 551, 552, 553, 555, 556, 600, 601, 602, 603, 605, 608, 611, 700, 701,
        702, 703, 704, 705, 706, 750, 800, 802, 803, 810, 811, 812, 821, 900, 901, 950, 951, 952, 956, 958, 959,
        962, 963, 964, 965, 970, 971, 980, 981, 982, 983, 984, 985, 986, 987, 988, 989, 990, 991};
    // A set drops duplicates, so a code typed twice above would leave fewer than 102 and be
    // noticed here.
    ASSERT_EQ(codes.size(), 102u);
    // The sweep checks both directions: a listed code that is not handled fails, and so does a
    // handled code that is not listed. It starts below zero and runs well past 991, the highest
    // code listed.
    for (int code = -1; code <= 1200; ++code) EXPECT_EQ(CGame::HandlesEvent(code), codes.count(code) == 1) << code;
    EXPECT_FALSE(CGame::HandlesEvent(GUIEVENT_CREATE_CHARACTER));
}

// Sends the same two parameters through each row, so the bytes that come out show how that row
// cuts them. A row added to the table needs its own expected type, fields and size here.
TEST_F(GameEventTest, EveryFixedRowSendsItsRequestByteForByte) {
    struct Row {
        int code;
        uint16_t type;
        Fields fields;
        size_t size;  // the request's size, header included
    };
    // Row 300 takes the high half of P1 as a double word (0xA1B2), its low byte (0xD4), then the
    // third and the lowest byte of P2 (0x22, 0x44): 4 + 4 + 1 + 1 + 1 = 11 bytes. Row 500 has the
    // same halves of P1 the other way round, the low byte widened to a word, and P2 whole: 4 + 2 +
    // 4 + 4 = 14. Rows 302 and 306 share type 51 but differ in length.
    const Row rows[] = {
        {300, 57, Fields().Dword(0xA1B2).Byte(0xD4).Byte(0x22).Byte(0x44), 11},
        {301, 56, Fields().Dword(0xA1B2).Byte(0x44), 9},
        {302, 51, Fields().Dword(0xA1B2).Byte(0xD4).Byte(0x22).Byte(0x44), 11},
        {303, 45, Fields().Dword(P1).Byte(0x22).Byte(0x33).Byte(0x44), 11},
        {304, 46, Fields().Dword(P1).Byte(0x44), 9},
        {305, 50, Fields().Byte(0x44), 5},
        {306, 51, Fields().Byte(0x44), 5},
        {308, 63, Fields().Byte(0xD4).Byte(0x44), 6},
        {309, 73, Fields().Dword(P1), 8},
        {310, 111, Fields().Dword(P1).Byte(0x44), 9},
        {311, 114, Fields().Dword(P1), 8},
        {313, 145, Fields().Dword(P1).Dword(P2), 12},
        {314, 236, Fields().Dword(P1), 8},
        {315, 237, Fields().Dword(P1), 8},
        {318, 243, Fields().Dword(P1), 8},
        {319, 240, Fields(), 4},
        {400, 52, Fields().Byte(0x44), 5},
        {403, 258, Fields().Dword(P1), 8},
        {404, 255, Fields().Dword(P1).Dword(P2), 12},
        {405, 259, Fields().Dword(P1), 8},
        {408, 263, Fields().Dword(P1), 8},
        {500, 69, Fields().Word(0xD4).Dword(0xA1B2).Dword(P2), 14},
        {501, 68, Fields().Word(0xD4).Dword(0xA1B2).Byte(0x44), 11},
        {502, 66, Fields().Word(0x3344), 6},
        {504, 117, Fields().Word(0xC3D4).Word(0x3344), 8},
        {505, 120, Fields(), 4},
        {506, 124, Fields().Dword(P1), 8},
        {507, 125, Fields().Dword(P1), 8},
        {508, 224, Fields().Dword(P2), 8},
        {509, 225, Fields().Dword(P2), 8},
        {510, 176, Fields(), 4},
        {550, 78, Fields().Dword(P1).Byte(0x22).Byte(0x44), 10},
        {551, 79, Fields().Dword(P1), 8},
        {552, 82, Fields().Dword(P1), 8},
        {553, 84, Fields(), 4},
        {555, 77, Fields(), 4},
        {600, 87, Fields(), 4},
        {601, 89, Fields(), 4},
        {602, 91, Fields().Dword(P1), 8},
        {605, 94, Fields(), 4},
        {705, 24, Fields().Byte(0xD4), 5},
        {952, 168, Fields(), 4},
        {956, 195, Fields(), 4},
        {962, 166, Fields().Dword(P1).Word(0x1122).Byte(0x44), 11},
        {964, 156, Fields(), 4},
        {965, 226, Fields().Byte(0x44), 5},
        {970, 183, Fields(), 4},
        {980, 199, Fields(), 4},
        {982, 203, Fields().Dword(P1).Dword(P2), 12},
        {983, 205, Fields().Dword(P1), 8},
        {985, 209, Fields(), 4},
        {988, 230, Fields().Dword(P1), 8},
        {989, 228, Fields(), 4},
        {990, 232, Fields(), 4},
        {991, 234, Fields().Dword(P1), 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const std::vector<uint8_t> sent = Event(row.code, P1, P2);
        EXPECT_EQ(sent, Request(row.type, row.fields));
        // Request() derives its length from the row's own fields, so the size written by hand is a
        // second, independent count of them.
        EXPECT_EQ(sent.size(), row.size);
    }
    EXPECT_TRUE(Asserted(GAME_SOURCE).empty());
}

// The first ten codes are not in the scene's table; the last five, from 204 on, are in it but must
// have no effect either.
TEST_F(GameEventTest, DroppedCodesAndTheRowsThatOnlyWaitDoNothing) {
    for (int code : {0, 202, 205, 554, 604, 612, 707, 801, 999, 1000, 204, 803, 810, 811, 812}) {
        SCOPED_TRACE(code);
        // Both parameters and a control name are filled in, so a row that did act would have
        // something to act on.
        EXPECT_TRUE(Event(code, P1, P2, "EDT_CHAT_INPUT").empty());
        // The log cannot simply be required to be empty, since the input step writes lines of its
        // own, such as the GUI's Update(16). Only lines that would show an effect are ruled out.
        for (const std::string& line : m_log.Lines()) {
            // rfind with position 0 looks at the start of the line alone, so npos means that the
            // line does not begin with this text.
            EXPECT_EQ(line.rfind("world.Set", 0), std::string::npos) << line;
            EXPECT_EQ(line.rfind("Handle", 0), std::string::npos) << line;
            EXPECT_EQ(line.rfind("AddChatLine", 0), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(Asserted(GAME_SOURCE).empty());
    EXPECT_TRUE(Asserted(GAME_SOURCE).empty());
}

TEST_F(GameEventTest, TheActionLockHoldsBackTwoRowsUntilItIsCleared) {
    for (int code : {304, 310}) {
        SCOPED_TRACE(code);
        // The lock is set through a reference into the scene and set afresh for each code, because
        // the round before ended with it cleared.
        CGameTestAccess::ActionLock(*Game()) = 1;
        EXPECT_TRUE(Event(code, 5, 6).empty());
        CGameTestAccess::ActionLock(*Game()) = 0;
        // Both rows send the first parameter whole and the low byte of the second, so 5 and 6
        // become a double word and a byte under type 46 or 111.
        EXPECT_EQ(Event(code, 5, 6), Request(code == 304 ? 46 : 111, Fields().Dword(5).Byte(6)));
    }
    // The other rows do not look at the lock.
    CGameTestAccess::ActionLock(*Game()) = 1;
    EXPECT_EQ(Event(309, 5), Request(73, Fields().Dword(5)));
}

TEST_F(GameEventTest, TwoEventsRaisedTogetherAreTakenInTwoFramesInTheirOrder) {
    // Code 309 sends its first parameter back unchanged, so the 1 and the 2 tell the two requests
    // apart.
    m_gui.Push("", 309, 1, 0);
    m_gui.Push("", 309, 2, 0);
    Game()->ProcessInput(16);
    // Read between the two steps: had the first frame taken both events, two requests would stand
    // here and the comparison would fail.
    EXPECT_EQ(m_server->Received(), Request(73, Fields().Dword(1)));
    Game()->ProcessInput(16);
    EXPECT_EQ(m_server->Received(), Request(73, Fields().Dword(2)));
}

TEST_F(GameEventTest, TheSceneActsOnItsOwnEventsAndHandsTheRestBackToTheGui) {
    // 0x3344 is the low word of P2. Event 503 must find the 9 under it although it hands P2 on
    // whole, while 0x3345 (13125) has no entry and is answered with 0.
    g_mapIDState[0x3344] = 9;
    struct Row {
        int code;
        DWORD p1, p2;
        const char* name;
        std::vector<std::string> lines;  // each written in this order
    };
    // The rows run in one scene and build on each other. Row 703 reports the 700 and 250 that the
    // last two 704 rows set, so it has to stay behind them. Volumes come in thousandths: 700
    // becomes 0.7. Row 307 cuts both parameters into words: 0xA1B2 is 41394 and 0xC3D4 is 50132.
    const Row rows[] = {
        {207, 56, 0, "", {"world.SetShowNames(1)"}},
        {208, 56, 0, "", {"world.SetShowNames(0)"}},
        {307, P1, P2, "", {"world.AddGroundItem(41394,50132,4386,13124,0,0)"}},
        {401, P1, P2, "", {"HandleEvent401(" + SP1 + "," + SP2 + ")"}},
        {402, P1, P2, "", {"HandleEvent402(" + SP1 + "," + SP2 + ")"}},
        {406, P1, P2, "", {"HandleEvent406(" + SP1 + "," + SP2 + ")"}},
        {407, P1, P2, "", {"HandleEvent407(" + SP1 + "," + SP2 + ")"}},
        {409, P1, P2, "", {"HandleEvent409(" + SP1 + ")"}},
        {416, P1, P2, "", {"HandleEvent416(" + SP1 + "," + SP2 + ")"}},
        {503, P1, P2, "", {"AnswerIDState(" + SP1 + "," + SP2 + ",9)"}},
        {503, P1, 0x3345, "", {"AnswerIDState(" + SP1 + ",13125,0)"}},
        {504, P1, P2, "", {"SetIDState(" + SP2 + ",2)"}},
        {611, BRAM, 0, "", {"player.Attack(bram)"}},
        {701, 0, 0, "", {"sound.EnableSound(0)"}},
        {701, 0, 4, "", {"sound.EnableSound(1)"}},
        {702, 0, 0, "", {"sound.EnableSound2(0)"}},
        {704, 0, 1000, "", {"music.SetVolume(1)"}},
        {704, 1, 0, "", {"sound.SetVolume(0)"}},
        {704, 0, 700, "", {"music.SetVolume(0.7)"}},
        {704, 1, 250, "", {"sound.SetVolume(0.25)"}},
        {703, 0, 0, "", {"SetSoundSettings(1,700,1,250)"}},
        {705, 2, 0, "", {"StartTimer(TIMER_GHOST,10000)"}},
        {821, 0, 0, "", {ChatLine("X : 100, Y : 200", 0xff00ff00)}},
        {900, 10500, 0, "", {"player.CastSkill(10500)"}},
        {901, 0, 0, "", {"ShowDialog(DLG_ENCHANT,0,0)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + " " + std::to_string(row.p1) + " " + std::to_string(row.p2));
        const std::vector<uint8_t> sent = Event(row.code, row.p1, row.p2, row.name);
        // Codes 504 and 705 do both: they send their request and act in the client. The other rows
        // must send nothing.
        if (row.code == 504)
            EXPECT_EQ(sent, Request(117, Fields().Word(0xC3D4).Word(0x3344)));
        else if (row.code == 705)
            EXPECT_EQ(sent, Request(24, Fields().Byte(2)));
        else
            EXPECT_TRUE(sent.empty());
        // Starting at -1 makes a line that is absent from the log, with its negative index, fail
        // the same comparison that checks the order.
        int last = -1;
        for (const std::string& line : row.lines) {
            const int at = m_log.Index(line);
            EXPECT_GT(at, last) << line;
            last = at;
        }
    }
    // The id asked for stays unknown until the server answers.
    EXPECT_EQ(g_mapIDState.count(0xC3D4), 0u);
    // Other keys, other characters and other volumes than music and effects change nothing.
    for (const Row& row : {Row{207, 57, 0, "", {}}, Row{611, 8, 0, "", {}}, Row{704, 2, 500, "", {}},
                           Row{705, 1, 0, "", {}}}) {
        SCOPED_TRACE(row.code);
        // The sent bytes are not compared here, because 705 sends its request for other options
        // too; only the timer is tied to option 2.
        Event(row.code, row.p1, row.p2);
        for (const char* op : {"world.SetShowNames(", "player.Attack(", "music.SetVolume(", "sound.SetVolume(",
                               "StartTimer("})
            EXPECT_TRUE(m_log.Starting(op).empty()) << op;
    }
    EXPECT_TRUE(Asserted(GAME_SOURCE).empty());
}

TEST_F(GameEventTest, MusicComesBackOnlyForALivingPlayerAndAsWarMusicInACastleWarZone) {
    // The second parameter is the switch: 0 clears the flag and stops the music, 1 in the cases
    // below turns it on.
    EXPECT_TRUE(Event(700, 0, 0).empty());
    EXPECT_EQ(g_bMusicOn, 0);
    EXPECT_TRUE(m_log.Has("music.Stop()"));

    struct Case {
        const char* label;
        int state;
        BOOL war;
        std::vector<std::string> played;
        bool areaSound;
    };
    // 444 stands for the area's ambient sound, so that the PlayAmbient line below can be traced
    // back to this answer.
    m_services->music.Returns("GetAreaSound", 444);
    // A living player gets two tracks and the area's sound, a castle war replaces all of that with
    // one other call, and a dead player gets none.
    const Case cases[] = {
        {"alive", CREATURE_STAND, 0, {"music.Play(1,65535)", "music.Play(3,65535)"}, true},
        {"alive in a castle war", CREATURE_STAND, 1, {"music.Play(0,5)"}, false},
        {"dead", CREATURE_DEAD, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared each round, so the 1 expected below must come from this event. It is expected
        // for the dead player too: the setting is kept even when nothing plays.
        g_bMusicOn = 0;
        g_bWarCastle = c.war;
        m_player.Returns("GetState", c.state);
        Event(700, 0, 1);
        EXPECT_EQ(g_bMusicOn, 1);
        // Compares the whole list of Play calls, so an extra track or a changed order fails as
        // well.
        EXPECT_EQ(m_log.Starting("music.Play("), c.played);
        // The switch sets the sound of the area under the player at once, before the GUI's frame (and the
        // mouse step's own).
        const int area = m_log.Index("music.SetArea(" + std::to_string(PICK_AREA) + ",ptr)");
        // The mouse step sets the area too, but later in the frame. Only a line ahead of
        // Update(16) proves that the switch did it.
        EXPECT_EQ(area >= 0 && area < m_log.Index("Update(16)"), c.areaSound);
        EXPECT_EQ(m_log.Has("sound.PlayAmbient(444)"), c.areaSound);
    }
}

// Event 705 with option 2 starts this timer; here it runs out. The timer's name and the player's
// IsDead answer must both fit before the GUI is told.
TEST_F(GameEventTest, TheGhostTimerMarksADeadPlayerAndNothingElse) {
    struct Case {
        const char* timer;
        BOOL dead;
        bool marked;
    };
    for (const Case& c : {Case{"TIMER_GHOST", 1, true}, Case{"TIMER_GHOST", 0, false}, Case{"TIMER_OTHER", 1, false}}) {
        SCOPED_TRACE(std::string(c.timer) + (c.dead ? " dead" : " alive"));
        m_player.Returns("IsDead", c.dead);
        Event(GUIEVENT_TIMER, 0, 0, c.timer);
        EXPECT_EQ(m_log.Has("SetPlayerAlive(0)"), c.marked);
    }
}

TEST_F(GameEventTest, TheCameraResetsOutsideTheNpcViewAndLeavesItWhenAskedOrWhenItsDialogCloses) {
    m_player.Returns("GetDirection", Vector3(0.0f, 1.0f, 0.0f));
    // Both lines carry the player's position; the focus line adds the direction the player was
    // given above.
    const std::string reset = "camera.ResetView({100.5,200.5,0})";
    const std::string focus = "camera.FocusOn({100.5,200.5,0},{0,1,0},0)";
    struct Case {
        const char* label;
        int code;
        int mode;
        DWORD p1, p2;
        const char* name;
        std::string line;  // "" nothing
        int modeAfter;
    };
    // Mode 3 is the NPC view and 1 the mode it returns to. For 750 the first parameter chooses
    // between reset (0) and leaving (1); for 210 the second tells whether the named dialog was
    // hidden (0) or shown (1).
    const Case cases[] = {
        {"reset outside the NPC view", 750, 1, 0, 0, "", reset, 1},
        {"no reset in the NPC view", 750, 3, 0, 0, "", "", 3},
        {"leave the NPC view", 750, 3, 1, 0, "", focus, 1},
        {"nothing to leave", 750, 1, 1, 0, "", "", 1},
        {"the NPC dialog hidden", 210, 3, 0, 0, "DLG_YOUANDME", focus, 1},
        {"the NPC dialog shown", 210, 3, 0, 1, "DLG_YOUANDME", "", 3},
        {"another dialog hidden", 210, 3, 0, 0, "DLG_DEAL", "", 3},
        {"the NPC dialog hidden outside the view", 210, 1, 0, 0, "DLG_YOUANDME", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CGameTestAccess::CameraMode(*Game()) = c.mode;
        Event(c.code, c.p1, c.p2, c.name);
        // Each line is checked for absence as well as presence, so a case with an empty line
        // allows neither camera call.
        EXPECT_EQ(m_log.Has(reset), c.line == reset);
        EXPECT_EQ(m_log.Has(focus), c.line == focus);
        // The key step runs after the event and keeps the mode it finds.
        EXPECT_EQ(Game()->GetCameraMode(), c.modeAfter);
        // Leaving through 750 moves the camera in the same way but has no dialog to clean up
        // after, so only 210 counts as closed.
        const bool closed = c.code == 210 && c.line == focus;
        EXPECT_EQ(m_log.Has("ShowNpcList(0)") && m_log.Has("ShowStorage(0)"), closed);
        if (closed) {
            // The order matters as well: the storage is closed before the camera turns back to the
            // player.
            EXPECT_LT(m_log.Index("ShowStorage(0)"), m_log.Index(focus));
        }
    }
}

TEST_F(GameEventTest, WithoutAPlayerTheEventsThatNeedItOnlyLog) {
    WithoutPlayer();
    struct Row {
        int code;
        int mode;
        DWORD p1;
        const char* name;
        std::string logged;
    };
    // Most rows log a fixed message, which Message() wraps as the assertion text; the skill cast
    // logs the bare expression m_pPlayer instead.
    const Row rows[] = {
        {706, 1, 0, "TIMER_GHOST", Message(NO_ONE)},
        {750, 1, 0, "", Message(NO_ME)},
        {750, 3, 1, "", Message(NO_ME)},
        {210, 3, 0, "DLG_YOUANDME", Message(NO_ME)},
        {821, 1, 0, "", Message(NO_PLAYER)},
        {900, 1, 10500, "", "m_pPlayer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        CGameTestAccess::CameraMode(*Game()) = row.mode;
        // The error log grows from row to row, so each one is measured against the count before
        // it.
        const size_t before = Asserted(GAME_SOURCE).size();
        EXPECT_TRUE(Event(row.code, row.p1, 0, row.name).empty());
        const std::vector<std::string> logged = Asserted(GAME_SOURCE);
        // Has to be an ASSERT: it guarantees at least one entry, without which back() below would
        // be undefined.
        ASSERT_EQ(logged.size(), before + 1);
        EXPECT_EQ(logged.back(), row.logged);
        for (const char* op : {"camera.FocusOn(", "camera.ResetView(", "SetPlayerAlive(", "AddChatLine(", "ShowNpcList("})
            EXPECT_TRUE(m_log.Starting(op).empty()) << op;
        // Leaving the NPC view changes the mode before the player is missed.
        if (row.mode == 3) {
            EXPECT_EQ(Game()->GetCameraMode(), 1);
        }
    }
    // Music on without a player starts nothing; an attack without a player does nothing.
    Event(700, 0, 1);
    // Unlike the rows above, these two events are checked only for having no effect, not for a log
    // entry.
    EXPECT_TRUE(m_log.Starting("music.Play(").empty());
    Event(611, BRAM, 0);
    EXPECT_TRUE(m_log.Starting("bram.").empty());
}
