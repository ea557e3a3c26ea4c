// The character-selection scene against the game test server: entry, list, highlight and enter,
// delete, create, keep-alive, boxes and the hand-over to the game scene.
#include <sstream>

#include "net/PacketReceive.h"
#include "net/Protocol.h"
#include "SceneTest.h"
#include "scenes/SelectCharProduce.h"

namespace frontend {
namespace {

using testserver::GAME;

class SelectTest : public SceneTest {
protected:
    // The scene made and initialised; with list set, until the character list has been handled.
    void Start(bool list = true) {
        m_gui.mode.clear();
        m_scene.reset(CSelectCharacter::Create());
        ASSERT_TRUE(m_scene);
        ASSERT_EQ(m_scene->Init(), 1);
        if (!list) return;
        ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[CHARSELECT_MODE]" || m_gui.mode == "[NONE_MODE]"; }));
    }
    CSelectCharacter& Select() { return static_cast<CSelectCharacter&>(*m_scene); }
    BYTE ProduceMode() { return Select().GetProduce() ? Select().GetProduce()->GetMode() : 0; }
    // Runs frames until the game server has a request of that type (others, such as keep-alives, are
    // skipped).
    bool NextOfType(WORD type, testserver::Request* request) {
        return RunUntil([&] {
            while (m_server.WaitRequest(GAME, request, 0))
                if (request->type == type) return true;
            return false;
        });
    }
    void Answer(WORD type, const testserver::Fields& fields = testserver::Fields()) { m_server.Queue(GAME, type, fields); }
    // The message as the network step leaves it in the scene's packet, then dispatched.
    void Handle(WORD type, const testserver::Fields& fields = testserver::Fields()) {
        const std::vector<uint8_t> frame = testserver::EncodeFrame(type, fields, testserver::PacketKey());
        Select().GetPacket().TakeFrame(frame.data(), static_cast<int>(frame.size()));
        Select().ProcessPacket();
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
    GlobalMemory.SetFailAfter(-1);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(login, nullptr);
}

TEST_F(SelectTest, InitConnectsToTheChosenServerAndHandsOverTheLoginStrings) {
    g_strGameServer[0] = "no-such-host.invalid";
    g_strGameServer[3] = m_address;
    g_btServerIndex = 3;
    Start();
    testserver::Request request;
    ASSERT_TRUE(NextRequest(GAME, &request));
    EXPECT_EQ(request.type, CS_GAME_LOGIN);
    EXPECT_EQ(Bytes(request), WireString("first-string") + WireString("second-string"));
    ASSERT_TRUE(NextRequest(GAME, &request));
    EXPECT_EQ(request.type, CS_CHARACTER_LIST_REQUEST);
    EXPECT_EQ(request.size, 4);
    EXPECT_NE(ErrLog().find("== Character Select Start =="), std::string::npos);
    EXPECT_EQ(ErrLog().find("first-string"), std::string::npos);
    EXPECT_TRUE(m_gui.Called("Reset"));
}

TEST_F(SelectTest, EachNewSelectionConnectsAgainWithTheSameStrings) {
    for (int run = 1; run <= 2; ++run) {
        Start();
        testserver::Request request;
        ASSERT_TRUE(NextOfType(CS_GAME_LOGIN, &request));
        EXPECT_EQ(request.connection, run);
        EXPECT_EQ(Bytes(request), WireString("first-string") + WireString("second-string"));
        // The game scene that follows closes the connection when it ends.
        m_scene.reset();
        g_pClient->Close();
    }
}

TEST_F(SelectTest, TheListReachesTheGuiInItsOrderAndShowsTheSelection) {
    m_server.GetConversation().SetCharacter(2, Cara());
    Start();
    // total, B, A, C, D, value 1, looks 1, 2, 4, 5, 7, 6 (look 3 never), value 2, slot
    EXPECT_TRUE(m_gui.Called("SetCharacterSlot Cara 10 2 1 3 4 1 11 12 14 15 17 16 5 2"));
    EXPECT_TRUE(m_gui.Called("ClearCharacterList"));
    EXPECT_EQ(m_gui.mode, "[CHARSELECT_MODE]");
    EXPECT_EQ(ProduceMode(), Produce::MODE_SELECT);
    for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(Select().GetSlot(slot)->IsOccupied()) << slot;
    EXPECT_EQ(Select().GetSlot(2)->m_astrModel[0], "High/w_boots_4.mod");
    EXPECT_EQ(Select().GetSlot(2)->m_astrModel[5], "High/w_body_3.mod");
}

TEST_F(SelectTest, AnEmptyListStartsCreationAndAnyOtherNameCounts) {
    for (int slot = 0; slot < 3; ++slot) m_server.GetConversation().ClearCharacter(slot);
    m_gui.selectedSlot = 0;
    Start();
    EXPECT_EQ(m_gui.mode, "[NONE_MODE]");
    EXPECT_EQ(ProduceMode(), Produce::MODE_WALK);
    EXPECT_EQ(Select().GetSelectedSlot(), 0);
    // The walk ends in the creation screen.
    ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[CHARCREATE_MODE]"; }, 100));
    EXPECT_EQ(ProduceMode(), Produce::MODE_MAKE);
}

TEST_F(SelectTest, ANameThatDiffersFromUnuseInCaseIsACharacter) {
    m_server.GetConversation().ClearCharacter(0);
    m_server.GetConversation().ClearCharacter(1);
    testserver::Character c;
    c.name = "unuse";
    m_server.GetConversation().SetCharacter(2, c);
    Start();
    EXPECT_EQ(m_gui.mode, "[CHARSELECT_MODE]");
    EXPECT_TRUE(m_gui.slots[2].used);
}

TEST_F(SelectTest, ListEntriesBeyondTheThirdSlotAreIgnored) {
    testserver::Fields list;
    for (uint8_t slot : {7, 1, 2}) {
        list.String(slot == 2 ? "UNUSE" : "Dan");
        for (int i = 0; i < 4; ++i) list.Dword(1);
        list.Byte(0);
        for (int i = 0; i < 7; ++i) list.Word(1);
        list.Byte(0).Byte(slot);
    }
    m_server.SetReply(GAME, CS_CHARACTER_LIST_REQUEST,
                      [&](testserver::Session& s, const testserver::Request&) { s.Send(SC_CHARACTER_LIST, list); });
    Start();
    EXPECT_TRUE(m_gui.slots[1].used);
    EXPECT_FALSE(m_gui.slots[0].used);
    EXPECT_NE(ErrLog().find("slot 7 ignored"), std::string::npos);
}

TEST_F(SelectTest, EachAnswerActsOnTheGuiAndTheScene) {
    struct Case {
        const char* name;
        WORD type;
        testserver::Fields fields;
        std::vector<std::string> calls;
        std::vector<std::string> boxes;
        bool fatal;
    };
    const Case cases[] = {
        {"locked", SC_GAME_LOGIN_RESULT, testserver::Fields().Byte(GAME_LOGIN_LOCKED), {},
         {"Locked account|ACCOUNTBLOCK|1"}, false},
        {"refused", SC_GAME_LOGIN_RESULT, testserver::Fields().Byte(1), {}, {}, true},
        {"create mode", SC_CHARACTER_CREATE_MODE, testserver::Fields(), {"SetMode [CHARCREATE_MODE]"}, {}, false},
        {"name taken", SC_CREATE_CHARACTER_RESULT, testserver::Fields().Byte(CREATE_NAME_TAKEN),
         {"SetMode [CHARCREATE_MODE]"}, {"The name has exist|-|1"}, false},
        {"delete failed", SC_DELETE_CHARACTER_RESULT, testserver::Fields().Byte(DELETE_FAILED), {},
         {"Fail when delete the character|-|1"}, false},
        {"delete result 7", SC_DELETE_CHARACTER_RESULT, testserver::Fields().Byte(7), {}, {}, false},
        {"already connected", SC_ALREADY_CONNECTED, testserver::Fields(), {}, {"Already connected|ERROR|1"}, false},
        {"its text", SC_ALREADY_CONNECTED_TEXT, testserver::Fields().String("%s%n other place"), {},
         {"%s%n other place|AlreadyConnected|1"}, false},
        {"guild master", SC_DELETE_GUILD_MASTER_REFUSED, testserver::Fields().String("x"), {},
         {"You can't del a guild master char.|Message|1"}, false},
        {"unknown type", 999, testserver::Fields().Byte(2), {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(false);
        m_gui.calls.clear();
        m_gui.boxes.clear();
        Handle(c.type, c.fields);
        EXPECT_EQ(m_gui.calls, c.calls);
        EXPECT_EQ(m_gui.boxes, c.boxes);
        EXPECT_EQ(Select().IsFatal() != 0, c.fatal);
        m_scene.reset();
        g_pClient->Close();
    }
}

TEST_F(SelectTest, UpdateChecksItsNextSceneNameAsPsName) {
    Start(false);
    Frame();
    EXPECT_TRUE(LogLinesWith("psName").empty());
    m_scene->Update(10, nullptr);
    EXPECT_EQ(LogLinesWith("] psName"), std::vector<std::string>{"[GameClient\\Src\\scenes\\SelectCharacter/"});
}

TEST_F(SelectTest, AMessageWithASizeWordBelowFourIsLoggedByThePacketAndStillDispatched) {
    Start(false);
    m_gui.calls.clear();
    const BYTE type[2] = {SC_CHARACTER_CREATE_MODE, 0};
    Select().GetPacket().TakeMessage(type, 2);
    Select().GetPacket().SetSize(3);
    Select().ProcessPacket();
    EXPECT_EQ(LogLinesWith("] *m_pwSize >= 4"), std::vector<std::string>{"[GameClient\\Src\\net\\Packet/"});
    EXPECT_EQ(m_gui.calls, std::vector<std::string>{"SetMode [CHARCREATE_MODE]"});
}

TEST_F(SelectTest, GameLoginResultsOtherThanTwo) {
    const struct {
        BYTE result;
        std::vector<std::string> boxes;
        bool fatalAtOnce;
    } cases[] = {
        {GAME_LOGIN_LOCKED, {"Locked account|ACCOUNTBLOCK|1"}, false},
        {0, {}, true},
        {1, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        m_gui.boxes.clear();
        g_vecSleeps.clear();
        m_nLastResult = 1;
        m_server.GetConversation().SetGameLoginResult(c.result);
        Start(false);
        ASSERT_TRUE(RunUntil([&] { return m_nLastResult == 0 || !m_gui.boxes.empty(); }));
        EXPECT_EQ(m_gui.boxes, c.boxes);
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
    EXPECT_EQ(Select().GetSlot(1)->m_Animation.dwEndFrame, 81u);  // back to the intro
    m_server.TakeRequests(GAME);
    m_gui.Click("btn_character1");  // names are exact
    Frames(3);
    for (const testserver::Request& r : m_server.TakeRequests(GAME)) EXPECT_NE(r.type, CS_SELECT_CHARACTER);
    testserver::Request request;
    m_gui.Click("BTN_CHARACTER1");
    ASSERT_TRUE(NextOfType(CS_SELECT_CHARACTER, &request));
    EXPECT_EQ(Bytes(request), WireDword(0));
    EXPECT_EQ(m_gui.mode, "[NONE_MODE]");
}

TEST_F(SelectTest, TheSelectButtonsEnterTheHighlightedSlotOnly) {
    Start();
    m_server.TakeRequests(GAME);
    m_gui.Click("BTN_CHARSEL_SELECT");
    m_gui.Click("BTN_CHARSELECT");
    Frames(5);
    EXPECT_TRUE(m_server.TakeRequests(GAME).empty());
    m_gui.Click("BTN_CHARACTER2");
    m_gui.Click("BTN_CHARSELECT");
    testserver::Request request;
    ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[NONE_MODE]"; }));
    ASSERT_TRUE(NextOfType(CS_SELECT_CHARACTER, &request));
    EXPECT_EQ(Bytes(request), WireDword(1));
}

TEST_F(SelectTest, KeysOneToThreeOnlyMoveTheCamera) {
    Start();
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
    m_server.GetConversation().AddAfterEnter(5, testserver::Fields().Dword(77));
    m_server.GetConversation().AddAfterEnter(6, testserver::Fields().String(std::string(40, 'x')));
    Start();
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
    EXPECT_EQ(g_awMyClassLevel[2], 7);
    EXPECT_EQ(g_aMyClassExp[3].dwExpMax, 100u);
    EXPECT_EQ(g_btMyJob, 2);
    EXPECT_EQ(g_btMyKind, 1);  // from the GUI's list entry
    EXPECT_EQ(g_awMyLook[1], 3);
    EXPECT_TRUE(m_gui.Called("SetJob 2"));
    EXPECT_EQ(m_items.kind, 1);

    // The connection stays open and the two frames behind SC_ENTER_GAME stay in the receive buffer.
    EXPECT_TRUE(g_pClient->IsConnected());
    const size_t behind = testserver::EncodeFrame(5, testserver::Fields().Dword(77), testserver::PacketKey()).size() +
                          testserver::EncodeFrame(6, testserver::Fields().String(std::string(40, 'x')),
                                                  testserver::PacketKey()).size();
    ASSERT_TRUE(WaitFor([&] {
        g_pClient->Receive();
        return g_pClient->GetRecvSize() >= static_cast<int>(behind);
    }));
    EXPECT_EQ(g_pClient->GetRecvSize(), static_cast<int>(behind));
    Packet packet;
    std::vector<WORD> types;
    ReceiveFrames(*g_pClient, packet, HANDLE_THEN_CONSUME, [&](Packet& p) {
        types.push_back(p.GetOpcode());
        return false;
    });
    EXPECT_EQ(types, (std::vector<WORD>{5, 6}));
    EXPECT_TRUE(m_server.HasConnection(GAME));
    // The scene itself never closes it.
    m_scene.reset();
    EXPECT_TRUE(g_pClient->IsConnected());
}

TEST_F(SelectTest, DeletingAsksFirstAndRemovesTheSlot) {
    m_gui.texts["TXT_CHARSELINFO_NAME"] = "Brenna";
    Start();
    m_gui.Click("BTN_CHARACTER2");
    m_gui.Click("BTN_CHARSEL_DELETE");
    Frames(3);
    EXPECT_EQ(m_gui.boxes, std::vector<std::string>{"Are you sure to delect?Brenna ?|DELETE|2"});
    m_gui.calls.clear();
    m_gui.Click("BTN_MSG_DELETE_YES");
    testserver::Request request;
    ASSERT_TRUE(NextOfType(CS_DELETE_CHARACTER, &request));
    EXPECT_EQ(Bytes(request), WireDword(1));
    ASSERT_TRUE(RunUntil([&] { return m_gui.Called("RemoveCharacterSlot 1"); }));
    EXPECT_EQ(m_gui.mode, "[CHARSELECT_MODE]");
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    EXPECT_FALSE(Select().GetSlot(1)->IsOccupied());
    EXPECT_FALSE(m_server.GetConversation().GetCharacter(1).Used());
}

TEST_F(SelectTest, AFailedDeleteIsReportedAndChangesNoSlot) {
    m_server.GetConversation().SetDeleteResult(DELETE_FAILED);
    Start();
    m_gui.Click("BTN_CHARACTER1");
    m_gui.Click("BTN_MSG_DELETE_YES");
    ASSERT_TRUE(RunUntil([&] { return !m_gui.boxes.empty(); }));
    EXPECT_EQ(m_gui.boxes, std::vector<std::string>{"Fail when delete the character|-|1"});
    EXPECT_EQ(Select().GetSelectedSlot(), 0);
    EXPECT_TRUE(Select().GetSlot(0)->IsOccupied());
}

TEST_F(SelectTest, AKeepAliveLeavesOnceMoreThan11000MsHaveGathered) {
    Start();
    m_server.TakeRequests(GAME);
    g_dwSelectKeepAliveTime = 0;
    // The test comes before the addition: 55 frames of 200 ms gather 11000, the 56th adds 200 more.
    Frames(56, 200);
    EXPECT_TRUE(m_server.TakeRequests(GAME).empty());
    Frame(200);
    testserver::Request request;
    ASSERT_TRUE(NextRequest(GAME, &request));
    EXPECT_EQ(request.type, CS_KEEP_ALIVE);
    EXPECT_EQ(request.size, 4);
    EXPECT_EQ(g_dwSelectKeepAliveTime, 0u);
    Frame(200);
    EXPECT_EQ(g_dwSelectKeepAliveTime, 200u);
}

TEST_F(SelectTest, TheKeepAliveTotalIsKeptAcrossSceneObjects) {
    g_dwSelectKeepAliveTime = 11001;
    Start(false);
    Frame(5);
    testserver::Request request;
    ASSERT_TRUE(NextOfType(CS_KEEP_ALIVE, &request));
}

TEST_F(SelectTest, ALostConnectionIsAnnouncedOncePerRunAndItsOkEnds) {
    Start();
    m_server.CloseConnection(GAME);
    ASSERT_TRUE(RunUntil([&] { return !g_pClient->IsConnected(); }));
    Frames(10);
    EXPECT_EQ(m_gui.boxes, std::vector<std::string>{"Server disconnected|ERROR|1"});
    // A new selection scene in the same run connects again but does not announce a loss again.
    m_scene.reset();
    m_gui.boxes.clear();
    Start();
    m_server.CloseConnection(GAME);
    ASSERT_TRUE(RunUntil([&] { return !g_pClient->IsConnected(); }));
    Frames(10);
    EXPECT_TRUE(m_gui.boxes.empty());
    m_gui.Click("BTN_MSG_ERROR_OK");
    Frame();
    EXPECT_EQ(m_nLastResult, 0);
    EXPECT_EQ(g_vecSleeps, std::vector<DWORD>{4000});
}

TEST_F(SelectTest, AnUnreachableGameServerShowsItsBox) {
    m_server.Stop();
    Start(false);
    Frames(3);
    ASSERT_GE(m_gui.boxes.size(), 1u);
    EXPECT_EQ(m_gui.boxes[0], "Can not connect to the game server|ERROR|1");
}

TEST_F(SelectTest, AFrameOfAnImpossibleSizeClosesTheConnection) {
    Start();
    m_server.QueueRaw(GAME, {0x05, 0x00, 1, 2, 3});
    ASSERT_TRUE(RunUntil([&] { return !m_gui.boxes.empty(); }));
    EXPECT_EQ(m_gui.boxes, std::vector<std::string>{"Server disconnected|ERROR|1"});
    EXPECT_FALSE(g_pClient->IsConnected());
}

TEST_F(SelectTest, CancelEndsTheProgramOnlyWithNothingHighlighted) {
    Start();
    m_gui.Click("BTN_CHARACTER1");
    Frames(2);
    m_gui.calls.clear();
    m_gui.Click("BTN_CHARSEL_CANCEL");
    Frames(2);
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    EXPECT_TRUE(m_gui.Called("SetMode [CHARSELECT_MODE]"));
    EXPECT_EQ(m_nLastResult, 1);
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
}

TEST_F(SelectTest, CreationSendsTheFormWithItsValuesReordered) {
    m_server.GetConversation().ClearCharacter(2);
    m_gui.selectedSlot = 2;
    Start();
    m_gui.Click("BTN_CHARSEL_CREATE");
    Frames(2);
    EXPECT_EQ(ProduceMode(), Produce::MODE_WALK);
    m_gui.Key(SelectCharacter::KEY_ESC);  // skips the walk
    Frames(2);
    EXPECT_EQ(ProduceMode(), Produce::MODE_MAKE);
    EXPECT_EQ(m_gui.mode, "[CHARCREATE_MODE]");
    m_gui.formName = "Dara";
    m_gui.formKind = 1;
    for (int i = 0; i < 6; ++i) m_gui.formLook[i] = static_cast<WORD>(i + 1);
    const BYTE values[4] = {11, 22, 33, 44};
    std::copy(values, values + 4, m_gui.formValue);
    m_server.TakeRequests(GAME);
    m_music.calls.clear();
    m_gui.Push("BTN_CHARNEW_OK", GUIEVENT_CREATE_CHARACTER);
    testserver::Request request;
    ASSERT_TRUE(NextOfType(CS_CREATE_CHARACTER, &request));
    std::string expected = WireString("Dara") + "\x01";
    for (int i = 1; i <= 6; ++i) expected += std::string{static_cast<char>(i), '\0'};
    expected += std::string{22, 33, 44, 11};
    EXPECT_EQ(Bytes(request), expected);
    // The server creates it in the free slot and lists it; the scene returns to the selection.
    ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[CHARSELECT_MODE]"; }));
    EXPECT_EQ(Select().GetSelectedSlot(), -1);
    EXPECT_EQ(Select().GetSlot(2)->m_vPosition, Vector3(-1.93f, 0.604f, 4.011f));
    // The result clears the music flag, so the music is stopped again.
    EXPECT_EQ(std::count(m_music.calls.begin(), m_music.calls.end(), "Stop"), 1);
    EXPECT_TRUE(m_gui.slots[2].used);
}

TEST_F(SelectTest, CreateResultsOneAndZero) {
    m_server.GetConversation().ClearCharacter(2);
    m_gui.selectedSlot = 2;
    Start();
    m_gui.Click("BTN_CHARSEL_CREATE");
    m_gui.Key(SelectCharacter::KEY_ESC);
    m_gui.formName = "Aldric";  // taken
    m_gui.Push("BTN_CHARNEW_OK", GUIEVENT_CREATE_CHARACTER);
    ASSERT_TRUE(RunUntil([&] { return !m_gui.boxes.empty(); }));
    EXPECT_EQ(m_gui.boxes, std::vector<std::string>{"The name has exist|-|1"});
    EXPECT_EQ(m_gui.mode, "[CHARCREATE_MODE]");
    m_server.GetConversation().SetCreateResult(CREATE_REFUSED);
    m_gui.Push("BTN_CHARNEW_OK", GUIEVENT_CREATE_CHARACTER);
    ASSERT_TRUE(RunUntil([&] { return m_gui.boxes.size() == 2; }));
    EXPECT_EQ(m_gui.boxes[1], "Server disconnected|ERROR|1");
}

TEST_F(SelectTest, CancellingCreationReturnsToTheSelection) {
    m_server.GetConversation().ClearCharacter(2);
    m_gui.selectedSlot = 2;
    Start();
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
    m_server.GetConversation().ClearCharacter(2);
    m_gui.selectedSlot = 2;
    Start();
    m_gui.Click("BTN_CHARSEL_CREATE");
    m_gui.Key(SelectCharacter::KEY_ESC);
    Frames(2);
    ASSERT_EQ(ProduceMode(), Produce::MODE_MAKE);
    const float before = Select().GetCreateAngle();
    EXPECT_FLOAT_EQ(before, SelectCharacter::PI * 1.1111111f);
    // Held for ten frames of any length: one radian to the left.
    m_gui.Push("BTN_CHARNEWVIEW_L", GUIEVENT_BUTTON_CLICK, 0, 1);
    for (DWORD elapsed : {1, 200, 7, 50, 3, 90, 10, 0, 33, 100}) Frame(elapsed);
    EXPECT_EQ(Select().GetViewTurn(), 1);
    EXPECT_NEAR(Select().GetCreateAngle(), before - 1.0f, 1e-4f);
    m_gui.Push("BTN_CHARNEWVIEW_L", GUIEVENT_BUTTON_CLICK, 0, 0);
    Frames(3);
    EXPECT_EQ(Select().GetViewTurn(), 0);
    EXPECT_NEAR(Select().GetCreateAngle(), before - 1.0f, 1e-4f);
    m_gui.Push("BTN_CHARNEWVIEW_R", GUIEVENT_BUTTON_CLICK, 0, 1);
    Frames(5);
    EXPECT_NEAR(Select().GetCreateAngle(), before - 0.5f, 1e-4f);
}

TEST_F(SelectTest, TheServersOtherBoxes) {
    const struct {
        WORD type;
        testserver::Fields fields;
        const char* box;
    } cases[] = {
        {SC_ALREADY_CONNECTED, testserver::Fields(), "Already connected|ERROR|1"},
        {SC_ALREADY_CONNECTED_TEXT, testserver::Fields().String("%s%n other place"), "%s%n other place|AlreadyConnected|1"},
        {SC_DELETE_GUILD_MASTER_REFUSED, testserver::Fields().String("x"), "You can't del a guild master char.|Message|1"},
    };
    Start();
    for (const auto& c : cases) {
        m_gui.boxes.clear();
        Answer(c.type, c.fields);
        ASSERT_TRUE(RunUntil([&] { return !m_gui.boxes.empty(); }));
        EXPECT_EQ(m_gui.boxes, std::vector<std::string>{c.box});
    }
    m_gui.calls.clear();
    Answer(SC_CHARACTER_CREATE_MODE);
    ASSERT_TRUE(RunUntil([&] { return m_gui.mode == "[CHARCREATE_MODE]"; }));
}

}  // namespace
}  // namespace frontend
