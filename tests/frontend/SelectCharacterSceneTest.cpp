// The character-selection scene against the game test server: entry, list, highlight and enter,
// delete, create, keep-alive, boxes and the hand-over to the game scene.
#include <functional>
#include <sstream>

#include "net/PacketReceive.h"
#include "net/Protocol.h"
#include "Platform/Text.h"
#include "SceneTest.h"
#include "base/ErrLog.h"
#include "support/ErrLog.h"
#include "scenes/SelectCharProduce.h"

namespace frontend {
namespace {

using support::Fields;
using testserver::GAME;

// Plays the character selection against the game test server, from the first connection to the
// hand-over or the end of the program. Most tests go through Start(), which makes the scene and
// runs frames until the list has set a GUI mode, then push clicks or keys and watch the requests,
// the GUI's log and the scene's own state. Conversation data and the scripted GUI slot have to be
// set before Start(), because the list is asked for and handled there. The keep-alive total and
// the flag for the loss box are globals that outlive a scene object, so a test that depends on
// them sets them or counts on SetUp.
class SelectTest : public SceneTest {
protected:
    // The scene made and initialised; with list set, until the character list has been handled.
    void Start(bool list = true) {
        // A mode left by an earlier scene of the same test would satisfy the wait below before the
        // new list had arrived.
        m_gui.mode.clear();
        // A failing ASSERT leaves this helper but not the test that called it; the test runs on
        // and reports further failures.
        ASSERT_NE(MakeScene("SelectCharacter"), nullptr);
        ASSERT_EQ(m_nInit, 1);
        if (!list) return;
        // Two modes can follow the list: the selection if a character exists, or no screen at all
        // while the camera walks to the creation for an empty list.
        ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[CHARSELECT_MODE]" || m_gui.mode == "[NONE_MODE]"; }));
    }
    CSelectCharacter& Select() { return static_cast<CSelectCharacter&>(*m_pScene); }
    // Reads 0 when the scene has no such object at the moment.
    BYTE ProduceMode() { return Select().GetProduce() ? Select().GetProduce()->GetMode() : 0; }
    // Runs frames until the game server has a request of that type (others, such as keep-alives, are
    // skipped).
    bool NextOfType(WORD type, testserver::Request* request) {
        return RunUntil([&] {
            // The wait time is zero so that frames keep running between the looks. Requests of
            // other types are taken out of the queue and lost, and on success the caller's request
            // holds the match.
            while (m_testServer.WaitRequest(GAME, request, 0))
                if (request->type == type) return true;
            return false;
        });
    }
    void Answer(WORD type, const Fields& fields = Fields()) { m_testServer.Queue(GAME, type, fields); }
    // The scene made and initialised, then its connection moved to the fixture's server end, so that
    // Handle() sends it frames; its first frame has run, and the per-frame calls are not written.
    void StartOnServerEnd() {
        Start(false);
        ASSERT_TRUE(m_server->Reconnect());
        Frame();
        // With the per-frame calls left out, the list that Handle() returns can be compared
        // directly with the calls a message causes.
        m_log.Ignore({"input.Update", "PollEvent", "Update", "Render", "scene.BeginScene", "scene.EndScene"});
    }
    // The walk to the creation stage for an empty slot 2: the list, then the create button.
    void StartWalk() {
        m_testServer.GetConversation().ClearCharacter(2);
        // The GUI double answers -1 unless told otherwise, so the slot to create in has to be
        // scripted before the create button is used.
        m_gui.Returns("GetSelectedSlot", 2);
        Start();
        m_gui.Click("BTN_CHARSEL_CREATE");
        Frames(2);
        ASSERT_EQ(ProduceMode(), Produce::MODE_WALK);
    }
    // The creation screen: the walk, skipped with Esc.
    void StartCreation() {
        StartWalk();
        m_gui.Key(SelectCharacter::KEY_ESC);
        Frames(2);
        ASSERT_EQ(ProduceMode(), Produce::MODE_MAKE);
    }
    // The stage's "Object" folder without one of its files.
    void StageObjectsWithout(const std::string& file) {
        const fs::path objects = fs::path(m_folder->Path()) / "Object";
        // "Object" is a link into the stage data. Removing it takes away the link and not the
        // files behind it; a real folder with one link per file, less the named one, takes its
        // place.
        fs::remove(objects);
        fs::create_directory(objects);
        for (const fs::directory_entry& entry : fs::directory_iterator(support::StageFolder() + "/Object"))
            if (entry.path().filename() != file) fs::create_symlink(entry.path(), objects / entry.path().filename());
    }
    void StageObjectsWhole() {
        // remove_all deletes links without following them, so the stage data itself stays.
        fs::remove_all(fs::path(m_folder->Path()) / "Object");
        ASSERT_TRUE(support::LinkStageData(m_folder->Path(), {"Object"}));
    }
    // The sources ("[GameClient\\Src\\...\\File/") of the log's lines that hold the text.
    std::vector<std::string> LogLinesWith(const std::string& text) const {
        std::vector<std::string> sources;
        std::istringstream in(ErrLog());
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos) sources.push_back(line.substr(0, line.find('/') + 1));
        return sources;
    }
};

TEST_F(SelectTest, NoSceneIsMadeWhenItsMemoryIsRefused) {
    GlobalMemory.SetFailAfter(0);
    CSceneBase* scene = CSelectCharacter::Create();
    CSceneBase* login = CLogin::Create();
    // Lifted before the checks, so that nothing but the two Create() calls runs while memory is
    // refused.
    GlobalMemory.SetFailAfter(-1);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(login, nullptr);
}

TEST_F(SelectTest, InitConnectsToTheChosenServerAndHandsOverTheLoginStrings) {
    // Entry 0 gets a name that cannot be resolved. A connection can come about only if the scene
    // takes the entry that g_btServerIndex names.
    g_strGameServer[0] = "no-such-host.invalid";
    g_strGameServer[3] = m_address;
    g_btServerIndex = 3;
    Start();
    testserver::Request request;
    ASSERT_TRUE(NextRequest(GAME, &request));
    EXPECT_EQ(request.type, CS_GAME_LOGIN);
    EXPECT_EQ(RequestBytes(request), WireString("first-string") + WireString("second-string"));
    // The order matters here: the strings go first and the list request follows. Its size of 4 is
    // that of a message without fields.
    ASSERT_TRUE(NextRequest(GAME, &request));
    EXPECT_EQ(request.type, CS_CHARACTER_LIST_REQUEST);
    EXPECT_EQ(request.size, 4);
    EXPECT_NE(ErrLog().find("== Character Select Start =="), std::string::npos);
    EXPECT_EQ(ErrLog().find("first-string"), std::string::npos);
    EXPECT_TRUE(m_log.Has("Reset()"));
}

TEST_F(SelectTest, EachNewSelectionConnectsAgainWithTheSameStrings) {
    for (int run = 1; run <= 2; ++run) {
        Start();
        testserver::Request request;
        ASSERT_TRUE(NextOfType(CS_GAME_LOGIN, &request));
        // Connections are numbered from 1, so the number equals the run and proves that the second
        // scene did not reuse the first one's connection.
        EXPECT_EQ(request.connection, run);
        EXPECT_EQ(RequestBytes(request), WireString("first-string") + WireString("second-string"));
        // The game scene that follows closes the connection when it ends.
        UseScene(nullptr);
        g_pClient->Close();
    }
}

TEST_F(SelectTest, TheListReachesTheGuiInItsOrderAndShowsTheSelection) {
    m_testServer.GetConversation().SetCharacter(2, Cara());
    Start();
    // total, B, A, C, D, value 1, looks 1, 2, 4, 5, 7, 6 (look 3 never), value 2, slot
    EXPECT_TRUE(m_log.Has("SetCharacterSlot(Cara,10,2,1,3,4,1,11,12,14,15,17,16,5,2)"));
    EXPECT_TRUE(m_log.Has("ClearCharacterList()"));
    EXPECT_EQ(m_gui.mode, "[CHARSELECT_MODE]");
    EXPECT_EQ(ProduceMode(), Produce::MODE_SELECT);
    for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(Select().GetSlot(slot)->IsOccupied()) << slot;
    // The GUI double names the parts from hair to feet, and the slot keeps them from feet to hair:
    // model 0 is part 5, model 2 is part 3 and model 5 is part 0. For slot 2 of kind 1 the double
    // makes "fe_", a hair with the digit 2 and the second lower body.
    EXPECT_EQ(Select().GetSlot(2)->m_astrModel[0], "High/fe_ft_a000_1.mod");
    EXPECT_EQ(Select().GetSlot(2)->m_astrModel[2], "High/fe_lo_b001_1.mod");
    EXPECT_EQ(Select().GetSlot(2)->m_astrModel[5], "High/fe_hr_a201_1.mod");
}

TEST_F(SelectTest, AnEmptyListStartsCreationAndAnyOtherNameCounts) {
    for (int slot = 0; slot < 3; ++slot) m_testServer.GetConversation().ClearCharacter(slot);
    // The GUI names slot 0 as the one to fill, and the scene highlights it by itself, without a
    // click.
    m_gui.Returns("GetSelectedSlot", 0);
    Start();
    EXPECT_EQ(m_gui.mode, "[NONE_MODE]");
    EXPECT_EQ(ProduceMode(), Produce::MODE_WALK);
    EXPECT_EQ(Select().GetSelectedSlot(), 0);
    // The walk ends in the creation screen.
    ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[CHARCREATE_MODE]"; }, 100));
    EXPECT_EQ(ProduceMode(), Produce::MODE_MAKE);
}

TEST_F(SelectTest, ANameThatDiffersFromUnuseInCaseIsACharacter) {
    // With the first two slots cleared, the lower-case name alone decides between the selection
    // and the walk to the creation.
    m_testServer.GetConversation().ClearCharacter(0);
    m_testServer.GetConversation().ClearCharacter(1);
    testserver::Character c;
    c.name = "unuse";
    m_testServer.GetConversation().SetCharacter(2, c);
    Start();
    EXPECT_EQ(m_gui.mode, "[CHARSELECT_MODE]");
    EXPECT_TRUE(m_gui.slots[2].used);
}

TEST_F(SelectTest, ListEntriesBeyondTheThirdSlotAreIgnored) {
    Fields list;
    // The odd slot number comes first on purpose: slot 1 is filled correctly afterwards only if
    // the ignored entry is still read to its end.
    for (uint8_t slot : {7, 1, 2}) {
        list.String(slot == 2 ? "UNUSE" : "Dan");
        for (int i = 0; i < 4; ++i) list.Dword(1);
        list.Byte(0);
        for (int i = 0; i < 7; ++i) list.Word(1);
        list.Byte(0).Byte(slot);
    }
    // The list is captured by reference and has to live until the request that Start() causes has
    // been answered.
    m_testServer.SetReply(GAME, CS_CHARACTER_LIST_REQUEST,
                      [&](testserver::Session& s, const testserver::Request&) { s.Send(SC_CHARACTER_LIST, list); });
    Start();
    EXPECT_TRUE(m_gui.slots[1].used);
    EXPECT_FALSE(m_gui.slots[0].used);
    EXPECT_NE(ErrLog().find("slot 7 ignored"), std::string::npos);
}

TEST_F(SelectTest, EachAnswerActsOnTheGuiAndTheScene) {
    struct Row {
        const char* name;
        support::HandlerCase message;
        bool fatal;
    };
    const Row rows[] = {
        {"locked", {SC_GAME_LOGIN_RESULT, Fields().Byte(GAME_LOGIN_LOCKED), {"MessageBox(Locked account,ACCOUNTBLOCK,1)"}},
         false},
        {"refused", {SC_GAME_LOGIN_RESULT, Fields().Byte(1), {}}, true},
        {"create mode", {SC_CHARACTER_CREATE_MODE, Fields(), {"SetMode([CHARCREATE_MODE])"}}, false},
        {"name taken",
         {SC_CREATE_CHARACTER_RESULT, Fields().Byte(CREATE_NAME_TAKEN),
          {"SetMode([CHARCREATE_MODE])", "MessageBox(The name has exist,null,1)"}},
         false},
        {"delete failed",
         {SC_DELETE_CHARACTER_RESULT, Fields().Byte(DELETE_FAILED), {"MessageBox(Fail when delete the character,null,1)"}},
         false},
        {"delete result 7", {SC_DELETE_CHARACTER_RESULT, Fields().Byte(7), {}}, false},
        {"already connected", {SC_ALREADY_CONNECTED, Fields(), {"MessageBox(Already connected,ERROR,1)"}}, false},
        {"its text",
         {SC_ALREADY_CONNECTED_TEXT, Fields().String("%s%n other place"), {"MessageBox(%s%n other place,AlreadyConnected,1)"}},
         false},
        {"guild master",
         {SC_DELETE_GUILD_MASTER_REFUSED, Fields().String("x"), {"MessageBox(You can't del a guild master char.,Message,1)"}},
         false},
        {"unknown type", {999, Fields().Byte(2), {}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh scene for each row, because a fatal answer or a changed mode would carry over
        // into the next one.
        StartOnServerEnd();
        // The text with percent signs must come out as it went in; a box that used it as a format
        // would change it.
        EXPECT_EQ(Handle(row.message.type, row.message.fields), row.message.calls);
        EXPECT_EQ(Select().IsFatal() != 0, row.fatal);
        UseScene(nullptr);
        // Undoes the Ignore() of StartOnServerEnd(), so that the next scene's start is recorded in
        // full again.
        m_log.RecordDefault();
    }
}

TEST_F(SelectTest, UpdateChecksItsNextSceneNameAsPsName) {
    Start(false);
    Frame();
    EXPECT_TRUE(LogLinesWith("psName").empty());
    // The call is made by hand because the frame loop passes a real pointer, as the empty result
    // above shows. The scene logs the null and names its own source.
    m_pScene->Update(10, nullptr);
    EXPECT_EQ(LogLinesWith("] psName"), std::vector<std::string>{"[GameClient\\Src\\scenes\\SelectCharacter/"});
}

TEST_F(SelectTest, AMessageWithASizeWordBelowFourIsLoggedByThePacketAndStillDispatched) {
    Start(false);
    const size_t mark = m_log.Size();
    const BYTE type[2] = {SC_CHARACTER_CREATE_MODE, 0};
    Select().GetPacket().TakeMessage(type, 2);
    // The message is taken whole first and its size spoiled afterwards, so ProcessPacket() meets
    // the bad size with the type still readable.
    Select().GetPacket().SetSize(3);
    Select().ProcessPacket();
    EXPECT_EQ(LogLinesWith("] *m_pwSize >= 4"), std::vector<std::string>{"[GameClient\\Src\\net\\Packet/"});
    // Just the calls since the mark are compared, which leaves out what the scene did while
    // starting.
    EXPECT_EQ(m_log.Since(mark), std::vector<std::string>{"SetMode([CHARCREATE_MODE])"});
}

TEST_F(SelectTest, GameLoginResultsOtherThanTwo) {
    const struct {
        BYTE result;
        std::vector<std::string> boxes;
        bool fatalAtOnce;
    } cases[] = {
        {GAME_LOGIN_LOCKED, {"MessageBox(Locked account,ACCOUNTBLOCK,1)"}, false},
        {0, {}, true},
        {1, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        m_log.Clear();
        g_vecSleeps.clear();
        // The row before ended with 0, and that value would satisfy the wait below before a frame
        // had run.
        m_nLastResult = 1;
        m_testServer.GetConversation().SetGameLoginResult(c.result);
        Start(false);
        ASSERT_TRUE(RunUntil([&] { return m_nLastResult == 0 || !Boxes().empty(); }));
        EXPECT_EQ(Boxes(), c.boxes);
        // A locked account leaves the program running until its box is confirmed; the other
        // results end it without a click.
        if (!c.fatalAtOnce) {
            m_gui.Click("BTN_MSG_ACCOUNTBLOCK_OK");
            Frame();
        }
        // The program ends 4 seconds later.
        EXPECT_EQ(m_nLastResult, 0);
        EXPECT_EQ(g_vecSleeps, std::vector<DWORD>{4000});
    }
}

TEST_F(SelectTest, ASlotIsHighlightedByItsButtonAndEnteredByASecondClick) {
    Start();
    // The buttons count from 1 and the slots from 0, so button 2 is slot 1.
    m_gui.Click("BTN_CHARACTER2");
    Frames(3);
    EXPECT_EQ(Select().GetSelectedSlot(), 1);
    EXPECT_EQ(Select().GetProduce()->GetState(), 4);  // the camera on slot 1
    const CharacterSlot* slot = Select().GetSlot(1);
    EXPECT_EQ(slot->m_Animation.dwStartFrame, 81u);  // the greeting of a female kind
    EXPECT_EQ(slot->m_Animation.dwEndFrame, 231u);
    EXPECT_EQ(slot->m_bLoop, 1);
    m_gui.Click("BTN_CHARACTER1");  // the highlight moves
    Frames(3);
    EXPECT_EQ(Select().GetSelectedSlot(), 0);
    // Slot 1 played frames 81 to 231 while highlighted. An end frame of 81 shows that it is back
    // on the stretch before the greeting.
    EXPECT_EQ(Select().GetSlot(1)->m_Animation.dwEndFrame, 81u);  // back to the intro
    // Takes out what has gathered so far, so that the checks below look at requests made after
    // this point.
    m_testServer.TakeRequests(GAME);
    m_gui.Click("btn_character1");  // names are exact
    Frames(3);
    // Tested by type and not by number, because a keep-alive may come at any time and would be
    // correct.
    for (const testserver::Request& r : m_testServer.TakeRequests(GAME)) EXPECT_NE(r.type, CS_SELECT_CHARACTER);
    testserver::Request request;
    m_gui.Click("BTN_CHARACTER1");
    ASSERT_TRUE(NextOfType(CS_SELECT_CHARACTER, &request));
    EXPECT_EQ(RequestBytes(request), WireDword(0));
    EXPECT_EQ(m_gui.mode, "[NONE_MODE]");
}

TEST_F(SelectTest, TheSelectButtonsEnterTheHighlightedSlotOnly) {
    Start();
    m_testServer.TakeRequests(GAME);
    // With no slot highlighted both select buttons are ignored, and the GUI mode and the server
    // stay untouched.
    m_gui.Click("BTN_CHARSEL_SELECT");
    m_gui.Click("BTN_CHARSELECT");
    Frames(5);
    EXPECT_TRUE(m_testServer.TakeRequests(GAME).empty());
    m_gui.Click("BTN_CHARACTER2");
    m_gui.Click("BTN_CHARSELECT");
    testserver::Request request;
    // Both clicks were pushed together. The first has to highlight slot 1 before the second can
    // enter it, so this also shows that events are handled in their order.
    ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[NONE_MODE]"; }));
    ASSERT_TRUE(NextOfType(CS_SELECT_CHARACTER, &request));
    EXPECT_EQ(RequestBytes(request), WireDword(1));
}

TEST_F(SelectTest, KeysOneToThreeOnlyMoveTheCamera) {
    Start();
    // Key 2 gives slot 1 the view state 5, not the 4 that a highlight gives it; the keys and the
    // highlight are separate paths.
    const std::pair<DWORD, WORD> keys[] = {{SelectCharacter::KEY_1, 6}, {SelectCharacter::KEY_2, 5}, {SelectCharacter::KEY_3, 2}};
    for (const auto& [key, state] : keys) {
        m_gui.Key(key);
        Frames(2);
        EXPECT_EQ(Select().GetProduce()->GetState(), state) << key;
    }
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Select().GetSlot(i)->m_bLoop, 0);
}

TEST_F(SelectTest, EnteringFillsTheOwnCharacterAndLeavesLaterFramesForTheGame) {
    // Both frames are sent directly after the entry message, so they can reach the client in the
    // same read as that message. The scene must stop reading at the hand-over and leave them for
    // the next one.
    m_testServer.GetConversation().AddAfterEnter(5, Fields().Dword(77));
    m_testServer.GetConversation().AddAfterEnter(6, Fields().String(std::string(40, 'x')));
    Start();
    // The first click highlights, the second enters.
    m_gui.Click("BTN_CHARACTER2");
    m_gui.Click("BTN_CHARACTER2");
    ASSERT_TRUE(RunUntil([&] { return !m_strNext.empty(); }));
    EXPECT_EQ(m_strNext, "Game");
    EXPECT_EQ(m_nLastResult, 1);
    EXPECT_EQ(g_strMyName, "Brenna");
    EXPECT_EQ(g_dwMyID, 1001u);
    ASSERT_NE(g_pdwMyHP, nullptr);
    EXPECT_EQ(g_pdwMyHP[0], 100u);
    EXPECT_EQ(g_pdwMyHP[1], 100u);
    EXPECT_EQ(g_dwMyMaxMP, 50u);
    EXPECT_EQ(g_awMyClassLevel[2], 3);
    EXPECT_EQ(g_aMyClassExp[3].dwExpMax, 100u);
    EXPECT_EQ(g_btMyJob, 2);
    EXPECT_EQ(g_btMyKind, 1);  // from the GUI's list entry
    EXPECT_EQ(g_awMyLook[0], 10011);  // the catalogue's hair and face A of the list entry
    EXPECT_EQ(g_awMyLook[1], 10001);
    EXPECT_TRUE(m_log.Has("SetJob(2)"));
    EXPECT_EQ(m_log.Starting("items.SetKind(").back(), "items.SetKind(1)");

    // The connection stays open and the two frames behind SC_ENTER_GAME stay in the receive buffer.
    EXPECT_TRUE(g_pClient->IsConnected());
    const size_t behind = support::ServerFrame(5, Fields().Dword(77)).size() +
                          support::ServerFrame(6, Fields().String(std::string(40, 'x'))).size();
    // The bytes may not have arrived when the scene ends, so receiving goes on until there are
    // enough. The exact size is tested afterwards, which would show any byte too many.
    ASSERT_TRUE(WaitFor([&] {
        g_pClient->Receive();
        return g_pClient->GetRecvSize() >= static_cast<int>(behind);
    }));
    EXPECT_EQ(g_pClient->GetRecvSize(), static_cast<int>(behind));
    Packet packet;
    std::vector<WORD> types;
    // The answer false lets the reading go on, so both frames are taken in one call and their
    // types are noted in order.
    ReceiveFrames(*g_pClient, packet, HANDLE_THEN_CONSUME, [&](Packet& p) {
        types.push_back(p.GetOpcode());
        return false;
    });
    EXPECT_EQ(types, (std::vector<WORD>{5, 6}));
    EXPECT_TRUE(m_testServer.HasConnection(GAME));
    // The scene itself never closes it.
    UseScene(nullptr);
    EXPECT_TRUE(g_pClient->IsConnected());
}

TEST_F(SelectTest, DeletingAsksFirstAndRemovesTheSlot) {
    m_gui.texts["TXT_CHARSELINFO_NAME"] = "Brenna";
    Start();
    m_gui.Click("BTN_CHARACTER2");
    m_gui.Click("BTN_CHARSEL_DELETE");
    Frames(3);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"MessageBox(Are you sure to delect?Brenna ?,DELETE,2)"});
    // The log is emptied so that the wait for the removed slot looks at the calls after the
    // confirmation.
    m_log.Clear();
    m_gui.Click("BTN_MSG_DELETE_YES");
    testserver::Request request;
    ASSERT_TRUE(NextOfType(CS_DELETE_CHARACTER, &request));
    EXPECT_EQ(RequestBytes(request), WireDword(1));
    ASSERT_TRUE(RunUntil([&] { return m_log.Has("RemoveCharacterSlot(1)"); }));
    EXPECT_EQ(m_gui.mode, "[CHARSELECT_MODE]");
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    // The delete must take effect in four places: the GUI's list, the highlight, the stage's slot
    // and, in the next line, the server's own record.
    EXPECT_FALSE(Select().GetSlot(1)->IsOccupied());
    EXPECT_FALSE(m_testServer.GetConversation().GetCharacter(1).Used());
}

TEST_F(SelectTest, AFailedDeleteIsReportedAndChangesNoSlot) {
    m_testServer.GetConversation().SetDeleteResult(DELETE_FAILED);
    Start();
    m_gui.Click("BTN_CHARACTER1");
    // The answer is pushed without asking first. The highlighted slot is enough for the request to
    // go out.
    m_gui.Click("BTN_MSG_DELETE_YES");
    ASSERT_TRUE(RunUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"MessageBox(Fail when delete the character,null,1)"});
    EXPECT_EQ(Select().GetSelectedSlot(), 0);
    EXPECT_TRUE(Select().GetSlot(0)->IsOccupied());
}

TEST_F(SelectTest, AKeepAliveLeavesOnceMoreThan11000MsHaveGathered) {
    Start();
    m_testServer.TakeRequests(GAME);
    // The frames run inside Start() have already added to the total; without this reset the count
    // below would be off.
    g_dwSelectKeepAliveTime = 0;
    // The test comes before the addition: 55 frames of 200 ms gather 11000, the 56th adds 200 more.
    Frames(56, 200);
    // After 55 frames the total is 11000, which is not more than the limit, so frame 56 adds again
    // and makes it 11200. Frame 57 is the first to find it exceeded.
    EXPECT_TRUE(m_testServer.TakeRequests(GAME).empty());
    Frame(200);
    testserver::Request request;
    ASSERT_TRUE(NextRequest(GAME, &request));
    EXPECT_EQ(request.type, CS_KEEP_ALIVE);
    EXPECT_EQ(request.size, 4);
    // The sending frame sets the total to zero and does not add its own 200 ms; the next frame
    // does.
    EXPECT_EQ(g_dwSelectKeepAliveTime, 0u);
    Frame(200);
    EXPECT_EQ(g_dwSelectKeepAliveTime, 200u);
}

TEST_F(SelectTest, TheKeepAliveTotalIsKeptAcrossSceneObjects) {
    // Set before the scene exists. A total kept in the scene object would begin at zero and send
    // nothing after one frame of 5 ms.
    g_dwSelectKeepAliveTime = 11001;
    Start(false);
    Frame(5);
    testserver::Request request;
    ASSERT_TRUE(NextOfType(CS_KEEP_ALIVE, &request));
}

TEST_F(SelectTest, ALostConnectionIsAnnouncedOncePerRunAndItsOkEnds) {
    Start();
    m_testServer.CloseConnection(GAME);
    ASSERT_TRUE(RunUntil([&] { return !g_pClient->IsConnected(); }));
    // The extra frames show that the box comes once and is not repeated as long as the connection
    // stays down.
    Frames(10);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"MessageBox(Server disconnected,ERROR,1)"});
    // A new selection scene in the same run connects again but does not announce a loss again.
    UseScene(nullptr);
    m_log.Clear();
    Start();
    m_testServer.CloseConnection(GAME);
    ASSERT_TRUE(RunUntil([&] { return !g_pClient->IsConnected(); }));
    Frames(10);
    // The first loss used up the global flag that SetUp had set, and the new scene object does not
    // set it again.
    EXPECT_TRUE(Boxes().empty());
    // The OK event ends the program although no box was shown this time: the scene acts on the
    // name of the control.
    m_gui.Click("BTN_MSG_ERROR_OK");
    Frame();
    EXPECT_EQ(m_nLastResult, 0);
    EXPECT_EQ(g_vecSleeps, std::vector<DWORD>{4000});
}

TEST_F(SelectTest, AnUnreachableGameServerShowsItsBox) {
    m_testServer.Stop();
    Start(false);
    Frames(3);
    // Later frames may add boxes of their own, so just the first one is fixed.
    ASSERT_GE(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "MessageBox(Can not connect to the game server,ERROR,1)");
}

TEST_F(SelectTest, AFrameOfAnImpossibleSizeClosesTheConnection) {
    Start();
    // Sent as raw bytes, because a frame built from fields would get a correct size.
    m_testServer.QueueRaw(GAME, {0x05, 0x00, 1, 2, 3});
    ASSERT_TRUE(RunUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"MessageBox(Server disconnected,ERROR,1)"});
    EXPECT_FALSE(g_pClient->IsConnected());
}

TEST_F(SelectTest, CancelEndsTheProgramOnlyWithNothingHighlighted) {
    Start();
    m_gui.Click("BTN_CHARACTER1");
    Frames(2);
    // Emptied so that the SetMode found below is the cancel's and not the one from the list.
    m_log.Clear();
    m_gui.Click("BTN_CHARSEL_CANCEL");
    Frames(2);
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    EXPECT_TRUE(m_log.Has("SetMode([CHARSELECT_MODE])"));
    EXPECT_EQ(m_nLastResult, 1);
    // The first cancel gave up the highlight. With nothing highlighted, the same button now ends
    // the program.
    m_gui.Click("BTN_CHARSEL_CANCEL");
    Frame();
    EXPECT_EQ(m_nLastResult, 0);
    EXPECT_FALSE(g_pClient->IsConnected());
    EXPECT_EQ(g_vecSleeps, std::vector<DWORD>{4000});
}

TEST_F(SelectTest, EscReturnsTheCameraFromAHighlightedSlot) {
    Start();
    m_gui.Click("BTN_CHARACTER2");
    Frames(2);
    EXPECT_EQ(Select().GetProduce()->GetState(), 4);
    m_gui.Key(SelectCharacter::KEY_ESC);
    Frames(2);
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    EXPECT_EQ(Select().GetProduce()->GetState(), 5);  // the slot's other view state
    m_gui.Click("BTN_CHARACTER3");  // an empty slot cannot be highlighted
    Frames(2);
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    EXPECT_EQ(Select().GetProduce()->GetState(), 2);  // but the camera goes to its empty place
}

TEST_F(SelectTest, CreationSendsTheFormWithItsValuesReordered) {
    StartCreation();  // the walk skipped with Esc
    EXPECT_EQ(m_gui.mode, "[CHARCREATE_MODE]");
    m_gui.formName = "Dara";
    m_gui.formKind = 1;
    for (int i = 0; i < 6; ++i) m_gui.formLook[i] = static_cast<WORD>(i + 1);
    // Four different values show the order: the form's 11, 22, 33, 44 leave as 22, 33, 44, 11, the
    // first one moved to the end.
    const BYTE values[4] = {11, 22, 33, 44};
    std::copy(values, values + 4, m_gui.formValue);
    m_testServer.TakeRequests(GAME);
    // Emptied here so that the count of music stops below covers just the creation and its result.
    m_log.Clear();
    m_gui.Push("BTN_CHARNEW_OK", GUIEVENT_CREATE_CHARACTER);
    testserver::Request request;
    ASSERT_TRUE(NextOfType(CS_CREATE_CHARACTER, &request));
    std::string expected = WireString("Dara") + "\x01";
    // Each look is a word with its low byte first. The braces keep the zero byte, which a plain
    // string literal would lose at its end.
    for (int i = 1; i <= 6; ++i) expected += std::string{static_cast<char>(i), '\0'};
    expected += std::string{22, 33, 44, 11};
    EXPECT_EQ(RequestBytes(request), expected);
    // The server creates it in the free slot and lists it; the scene returns to the selection.
    ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[CHARSELECT_MODE]"; }));
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    EXPECT_EQ(Select().GetSlot(2)->m_vPosition, Vector3(-1.93f, 0.604f, 4.011f));
    // The result clears the music flag, so the music is stopped again.
    EXPECT_EQ(m_log.Count("music.Stop()"), 1);
    EXPECT_TRUE(m_gui.slots[2].used);
}

TEST_F(SelectTest, CreateResultsOneAndZero) {
    m_testServer.GetConversation().ClearCharacter(2);
    m_gui.Returns("GetSelectedSlot", 2);
    Start();
    m_gui.Click("BTN_CHARSEL_CREATE");
    m_gui.Key(SelectCharacter::KEY_ESC);
    // "Aldric" is already in the server's list, so its own check refuses the name and no result
    // has to be scripted.
    m_gui.formName = "Aldric";  // taken
    m_gui.Push("BTN_CHARNEW_OK", GUIEVENT_CREATE_CHARACTER);
    ASSERT_TRUE(RunUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"MessageBox(The name has exist,null,1)"});
    EXPECT_EQ(m_gui.mode, "[CHARCREATE_MODE]");
    m_testServer.GetConversation().SetCreateResult(CREATE_REFUSED);
    // The form is still open after the first refusal, so a second attempt needs no new walk.
    m_gui.Push("BTN_CHARNEW_OK", GUIEVENT_CREATE_CHARACTER);
    ASSERT_TRUE(RunUntil([&] { return Boxes().size() == 2; }));
    EXPECT_EQ(Boxes()[1], "MessageBox(Server disconnected,ERROR,1)");
}

TEST_F(SelectTest, CancellingCreationReturnsToTheSelection) {
    m_testServer.GetConversation().ClearCharacter(2);
    m_gui.Returns("GetSelectedSlot", 2);
    Start();
    // A cancel outside a creation must change nothing; otherwise it could drop the view of the
    // selection.
    m_gui.Click("BTN_CHARNEW_CANCEL");  // nothing is being created
    Frames(2);
    EXPECT_EQ(ProduceMode(), Produce::MODE_SELECT);
    m_gui.Click("BTN_CHARSEL_CREATE");
    Frames(2);
    m_gui.Click("BTN_CHARNEW_CANCEL");
    Frames(2);
    EXPECT_EQ(ProduceMode(), Produce::MODE_SELECT);
    EXPECT_EQ(m_gui.mode, "[CHARSELECT_MODE]");
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    EXPECT_FALSE(Select().GetSlot(2)->IsOccupied());
}

TEST_F(SelectTest, TheCreationViewTurnsATenthOfARadianAFrame) {
    StartCreation();
    const float before = Select().GetCreateAngle();
    EXPECT_FLOAT_EQ(before, SelectCharacter::PI * 1.1111111f);
    // Held for ten frames of any length: one radian to the left.
    m_gui.Push("BTN_CHARNEWVIEW_L", GUIEVENT_BUTTON_CLICK, 0, 1);
    // The lengths range from 0 to 200 ms and the result is still ten steps of 0.1. The turn begins
    // in the frame that takes the event, or it would be nine.
    for (DWORD elapsed : {1, 200, 7, 50, 3, 90, 10, 0, 33, 100}) Frame(elapsed);
    EXPECT_EQ(Select().GetViewTurn(), 1);
    EXPECT_NEAR(Select().GetCreateAngle(), before - 1.0f, 1e-4f);
    m_gui.Push("BTN_CHARNEWVIEW_L", GUIEVENT_BUTTON_CLICK, 0, 0);
    Frames(3);
    EXPECT_EQ(Select().GetViewTurn(), 0);
    // Three more frames leave the angle alone, so the frame that takes the release does not turn
    // either.
    EXPECT_NEAR(Select().GetCreateAngle(), before - 1.0f, 1e-4f);
    m_gui.Push("BTN_CHARNEWVIEW_R", GUIEVENT_BUTTON_CLICK, 0, 1);
    Frames(5);
    // Five frames to the right give back half of the radian turned to the left.
    EXPECT_NEAR(Select().GetCreateAngle(), before - 0.5f, 1e-4f);
}

// The creation camera zooms in by the held zoom check box or the key 1 (code 2) and out by the check
// box let go or the key 2 (code 3); key 3 (code 4) does nothing there.
TEST_F(SelectTest, TheCreationViewZoomsByItsCheckBoxAndByKeysOneAndTwo) {
    std::vector<DWORD> fov;
    ASSERT_TRUE(CSelectCharProduce::ReadFovTable(Produce::MAKE_FOV, &fov));
    // The entries are used as indexes below, so a shorter table has to stop the test here.
    ASSERT_GE(fov.size(), 3u);
    StartCreation();
    const CSelectCharProduce* make = Select().GetProduce();
    const auto expectView = [&](int entry, int state) {
        EXPECT_EQ(make->GetFovEntry(), entry);
        EXPECT_FLOAT_EQ(Select().GetCamera()->GetFov(), static_cast<float>(fov[entry]));
        ASSERT_NE(make->GetCameraModel().m_pAction, nullptr);
        // The action pointer leads into the camera's own map. Comparing addresses shows that the
        // state's entry is the one in use and not an equal copy; at() throws for a state the map
        // lacks.
        EXPECT_EQ(make->GetCameraModel().m_pAction, &make->GetCameraModel().m_mapAction.at(state));
        EXPECT_TRUE(make->IsActive());
    };
    expectView(Produce::MAKE_FOV_NORMAL, Produce::MAKE_STATE_NORMAL);
    // The steps build on one another. Key 3 is expected to stay zoomed because the check box
    // before it zoomed in, so their order cannot be changed freely.
    const struct {
        const char* what;
        std::function<void(ScreenGui&)> act;
        int entry, state;
    } steps[] = {
        {"key 1", [](ScreenGui& gui) { gui.Key(SelectCharacter::KEY_1); }, Produce::MAKE_FOV_ZOOMED,
         Produce::MAKE_STATE_ZOOMED},
        {"key 2", [](ScreenGui& gui) { gui.Key(SelectCharacter::KEY_2); }, Produce::MAKE_FOV_NORMAL,
         Produce::MAKE_STATE_NORMAL},
        {"check box held", [](ScreenGui& gui) { gui.Click("CHK_CHARNEWVIEW_ZOOM", 1); }, Produce::MAKE_FOV_ZOOMED,
         Produce::MAKE_STATE_ZOOMED},
        {"key 3", [](ScreenGui& gui) { gui.Key(SelectCharacter::KEY_3); }, Produce::MAKE_FOV_ZOOMED,
         Produce::MAKE_STATE_ZOOMED},
        {"check box let go", [](ScreenGui& gui) { gui.Click("CHK_CHARNEWVIEW_ZOOM", 0); }, Produce::MAKE_FOV_NORMAL,
         Produce::MAKE_STATE_NORMAL},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(m_gui);
        Frame(10);
        // The pointer was taken before the steps, and a zoom made by swapping the object would
        // leave it dangling.
        ASSERT_EQ(Select().GetProduce(), make) << "the creation camera stays";
        expectView(step.entry, step.state);
    }
    EXPECT_EQ(m_gui.mode, "[CHARCREATE_MODE]");
    EXPECT_EQ(Select().GetSelectedSlot(), 2);
}

// The keys zoom only with the creation camera: during the walk they leave it as it is.
TEST_F(SelectTest, KeysOneAndTwoDoNotZoomTheWalk) {
    StartWalk();
    const CSelectCharProduce* walk = Select().GetProduce();
    const WORD state = walk->GetState();
    const int entry = walk->GetFovEntry();
    for (DWORD key : {SelectCharacter::KEY_1, SelectCharacter::KEY_2}) {
        m_gui.Key(key);
        // Frames of 1 ms keep the walk from reaching its end, which would replace the object under
        // test.
        Frame(1);
        ASSERT_EQ(Select().GetProduce(), walk) << key;
        EXPECT_EQ(walk->GetState(), state) << key;
        EXPECT_EQ(walk->GetFovEntry(), entry) << key;
    }
    EXPECT_EQ(m_gui.mode, "[NONE_MODE]");
}

// A maker that gives nothing: the component is registered under its name, yet making one fails.
IComponent* MakeNothing() { return nullptr; }

// Without its light, its camera, its models or a stage model file the scene cannot run: Init ends with
// the error box before the GUI is reset or the game server called, and the first frame ends the
// program. Only a stage model that does not load writes a line ("로드실패").
TEST_F(SelectTest, WithoutItsLightCameraOrAStageModelInitEndsWithTheBox) {
    const ComponentInfo noLight[] = {{"Light", MakeNothing}, {nullptr, nullptr}};
    const ComponentInfo noCamera[] = {{"Camera", MakeNothing}, {nullptr, nullptr}};
    const ComponentInfo noModel[] = {{"Model", MakeNothing}, {nullptr, nullptr}};
    const std::string loadFailed = "!\"\xb7\xce\xb5\xe5\xbd\xc7\xc6\xd0\"";
    const struct {
        const char* name;
        const ComponentInfo* unmade;
        const char* missingFile;
        std::vector<std::string> stageLines;
    } cases[] = {
        {"no light", noLight, nullptr, {}},
        {"no camera", noCamera, nullptr, {}},
        {"no model", noModel, nullptr, {}},
        {"no stage model", nullptr, "stage_always_01.mod", {loadFailed}},
        {"no lit stage model", nullptr, "stage_lighton_always_01.mod", {loadFailed}},
    };
    const std::string box =
        "[Error message] " + Platform::Cp949ToUtf8(ErrLog::ErrorBoxText("Can not prepare the character selection."));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The added table has to win over the staged package's entry of the same name. It is
        // removed by the same address, so it must live until then.
        if (c.unmade) AddComponent(c.unmade);
        if (c.missingFile) StageObjectsWithout(c.missingFile);
        // The log grows from row to row; its size is kept so that just the new part is compared.
        const size_t logBefore = ErrLog().size();
        m_log.Clear();
        testing::internal::CaptureStderr();
        ASSERT_NE(MakeScene("SelectCharacter"), nullptr);
        const std::string boxes = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_nInit, 0);
        EXPECT_NE(boxes.find(box), std::string::npos) << boxes;
        const std::string log = ErrLog().substr(logBefore);
        std::vector<std::string> lines{"== Character Select Start =="};
        // The start line comes before the stage is prepared, so every row has it. The stage's own
        // line follows in the two rows with a missing file.
        lines.insert(lines.end(), c.stageLines.begin(), c.stageLines.end());
        EXPECT_EQ(support::LogTexts(log), lines);
        EXPECT_EQ(support::LogTexts(log, "GameClient\\Src\\scenes\\SelectCharacterStage"), c.stageLines);
        EXPECT_FALSE(m_log.Has("Reset()"));
        EXPECT_EQ(Frame(), 0);
        // The other ends of this scene pause for 4000 ms; a failed Init does not.
        EXPECT_TRUE(g_vecSleeps.empty()) << "it ends at once";
        EXPECT_EQ(m_testServer.AcceptedConnections(GAME), 0);
        // The scene goes before its components and files are put back, so that the next row starts
        // from a whole stage.
        UseScene(nullptr);
        if (c.unmade) RemoveComponent(c.unmade);
        if (c.missingFile) StageObjectsWhole();
    }
    // With everything in place the same scene starts.
    Start(false);
    EXPECT_TRUE(m_log.Has("Reset()"));
}

TEST_F(SelectTest, TheServersOtherBoxes) {
    const struct {
        WORD type;
        Fields fields;
        const char* box;
    } cases[] = {
        {SC_ALREADY_CONNECTED, Fields(), "MessageBox(Already connected,ERROR,1)"},
        {SC_ALREADY_CONNECTED_TEXT, Fields().String("%s%n other place"), "MessageBox(%s%n other place,AlreadyConnected,1)"},
        {SC_DELETE_GUILD_MASTER_REFUSED, Fields().String("x"), "MessageBox(You can't del a guild master char.,Message,1)"},
    };
    // One scene serves all the rows over its real connection, which also shows that none of these
    // answers closes it or ends the scene.
    Start();
    for (const auto& c : cases) {
        m_log.Clear();
        Answer(c.type, c.fields);
        ASSERT_TRUE(RunUntil([&] { return !Boxes().empty(); }));
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
    }
    // The last box is cleared away; the creation mode then comes from the server's message alone,
    // with no button pressed.
    m_log.Clear();
    Answer(SC_CHARACTER_CREATE_MODE);
    ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[CHARCREATE_MODE]"; }));
}

}  // namespace
}  // namespace frontend
