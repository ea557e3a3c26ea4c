// The login scene against the login test server: the request, the results, the reply wait and the
// lost connection.
#include "Platform/Text.h"
#include "base/ErrLog.h"
#include "net/Protocol.h"
#include "SceneTest.h"

namespace frontend {
namespace {

using testserver::LOGIN;

// Runs the login scene one frame at a time against a live test server and judges it by its traces.
// Typed text goes into the GUI double, a pushed event is taken by a later frame, the scene
// connects and sends, and the reply comes back through further frames. Results are read from the
// shared call log, from globals such as the session strings, and from the frame result, where 0
// means the program ends. The picture and the sprite component must be in place before the scene
// is made, because its Init loads the background.
class LoginTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The sprite double's Load succeeds just for names in this set, so without this entry Init
        // would fail and the scene would end on its first frame.
        g_setPictures = {"Interface/loginback0800.bmp"};
        AddComponent(g_aBackgroundSprite);
        ASSERT_NE(MakeScene("Login"), nullptr);
    }
    void TearDown() override {
        // The base part goes first because it has to end the scene. Counted earlier, the scene's
        // own background would still be alive and the check below would fail.
        SceneTest::TearDown();
        RemoveComponent(g_aBackgroundSprite);
        EXPECT_EQ(g_nLiveSprites, 0) << "the scene's end gives its background back";
    }
    // The cast is unchecked, so m_pScene must hold a login scene whenever this is called.
    CLogin& Login() { return static_cast<CLogin&>(*m_pScene); }
    void Type(const std::string& account, const std::string& password) {
        m_gui.texts["EDT_LOGIN_ID"] = account;
        m_gui.texts["EDT_LOGIN_PW"] = password;
    }
    // Confirms and waits until the server has the request.
    testserver::Request Confirm(const char* control = "BTN_LOGIN_YES", int code = GUIEVENT_BUTTON_CLICK) {
        m_gui.Push(control, code);
        testserver::Request request;
        // The count grows over the whole test and is compared with zero, so this waits for a
        // test's first connection; a later call would pass at once. EXPECT is used because ASSERT
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(RunUntil([&] { return m_testServer.AcceptedConnections(LOGIN) > 0; }));
        EXPECT_TRUE(NextRequest(LOGIN, &request));
        return request;
    }
    std::vector<std::string> SpriteCalls() const { return m_log.Starting("sprite."); }
};

TEST_F(LoginTest, InitShowsTheLoginScreenAndItsMusic) {
    EXPECT_EQ(m_nInit, 1);
    EXPECT_EQ(m_gui.mode, "[LOGIN_MODE]");
    EXPECT_EQ(m_log.Starting("music."), (std::vector<std::string>{"music.Stop()", "music.Play(0,2)"}));
    EXPECT_EQ(LoginBackgroundName(800), "Interface/loginback0800.bmp");
    EXPECT_EQ(LoginBackgroundName(1024), "Interface/loginback1024.bmp");
    // Init has already loaded the picture; drawing takes a frame, so both calls are in the log
    // just after this one.
    Frame();
    EXPECT_EQ(SpriteCalls(), (std::vector<std::string>{"sprite.Load(Interface/loginback0800.bmp,800,600,0)",
                                                       "sprite.Draw(0,0)"}));
}

// No login dialog over a black window: Init ends with the error box before the login screen and its
// music, and the first frame ends the program without drawing.
TEST_F(LoginTest, WithoutItsBackgroundInitEndsWithTheBoxAndTheFirstFrameEndsTheProgram) {
    // The scene's box text is converted to UTF-8 before the comparison, as that is the form in
    // which the captured error output shows it.
    const std::string box = "[Error message] " + Platform::Cp949ToUtf8(ErrLog::ErrorBoxText(Login::INIT_FAILED));
    struct Case {
        const char* name;
        bool spriteKind;
        bool picture;
        std::vector<std::string> spriteCalls;  // Init, then one frame
    };
    const Case cases[] = {
        {"no picture", true, false, {"sprite.Load(Interface/loginback0800.bmp,800,600,0)"}},
        {"no sprite", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already made a working scene. It is dropped, and the mode and log are emptied,
        // so that the checks below see what this row's Init did and nothing older.
        UseScene(nullptr);
        m_gui.mode.clear();
        m_log.Clear();
        // The two rows fail at different steps. Without the component no sprite exists and Load is
        // not called; without the picture the sprite is made, Load is logged and returns 0.
        if (!c.spriteKind) RemoveComponent(g_aBackgroundSprite);
        if (!c.picture) g_setPictures.clear();
        const std::string logBefore = ErrLog();
        testing::internal::CaptureStderr();
        ASSERT_NE(MakeScene("Login"), nullptr);
        const std::string boxes = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_nInit, 0);
        EXPECT_NE(boxes.find(box), std::string::npos) << boxes;
        EXPECT_EQ(m_gui.mode, "");
        EXPECT_TRUE(m_log.Starting("music.").empty());
        EXPECT_EQ(Frame(), 0);
        EXPECT_EQ(SpriteCalls(), c.spriteCalls);
        EXPECT_FALSE(m_log.Has("Render()"));
        EXPECT_EQ(ErrLog(), logBefore) << "no line of the scene's own";
        // Put back for the next row, and so that TearDown finds the component it removes.
        if (!c.spriteKind) AddComponent(g_aBackgroundSprite);
        g_setPictures = {"Interface/loginback0800.bmp"};
    }
}

TEST_F(LoginTest, TheTypedAccountAndPasswordGoOutAndASuccessHandsOverToTheSelection) {
    m_testServer.GetConversation().SetSession("abc", "xyz");
    Type("tester", "pa55word");
    const testserver::Request request = Confirm();
    EXPECT_EQ(request.type, CS_LOGIN);
    EXPECT_EQ(RequestBytes(request), WireString("tester") + WireString("pa55word"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"MessageBox(Now logging\xa1\xad,null,0)"}));

    ASSERT_TRUE(RunUntil([&] { return !m_strNext.empty(); }));
    EXPECT_EQ(m_strNext, "SelectCharacter");
    EXPECT_EQ(m_nLastResult, 1);
    EXPECT_EQ(g_strSession1, "abc");
    EXPECT_EQ(g_strSession2, "xyz");
    EXPECT_FALSE(g_pClient->IsConnected());
    // The client's own flag is not enough: the server must see the connection go as well, within
    // five seconds.
    EXPECT_TRUE(m_testServer.WaitNoConnection(LOGIN, 5000));
    EXPECT_EQ(ErrLog().find("pa55word"), std::string::npos);
    // The reply stays in the scene's packet as it came; only the request was overwritten.
    EXPECT_EQ(Login().GetPacket().GetOpcode(), SC_LOGIN_RESULT);
    EXPECT_EQ(Login().GetPacket().GetSize(), 18);
}

TEST_F(LoginTest, EnterInEitherBoxLogsInLikeTheButton) {
    for (const char* box : {"EDT_LOGIN_PW", "EDT_LOGIN_ID"}) {
        SCOPED_TRACE(box);
        // A refused login leaves the scene idle, so the second box can be tried in the same scene.
        // A success would hand over to the selection instead.
        m_testServer.GetConversation().SetLoginResult(LOGIN_WRONG_PASSWORD);
        Type("a", "b");
        const int before = m_testServer.AcceptedConnections(LOGIN);
        m_gui.Push(box, GUIEVENT_EDIT_ENTER);
        ASSERT_TRUE(RunUntil([&] { return m_testServer.AcceptedConnections(LOGIN) == before + 1; }));
        // The scene must be idle before the next round, since a confirmation during a wait is
        // ignored and the second connection would not come.
        ASSERT_TRUE(RunUntil([&] { return !Login().IsWaiting(); }));
    }
    // Enter in a box that is not part of the login does nothing, so the total stays at the two
    // attempts made above.
    m_gui.Push("EDT_CHAT", GUIEVENT_EDIT_ENTER);
    Frames(20);
    EXPECT_EQ(m_testServer.AcceptedConnections(LOGIN), 2);
}

TEST_F(LoginTest, ASecondConfirmationWhileWaitingSendsNothing) {
    // A server that does not answer keeps the scene waiting for as long as the test needs.
    m_testServer.SetSilent(LOGIN, true);
    Type("tester", "pw");
    Confirm();
    m_gui.Click("BTN_LOGIN_YES");
    m_gui.Push("EDT_LOGIN_PW", GUIEVENT_EDIT_ENTER);
    Frames(20);
    testserver::Request more;
    EXPECT_FALSE(m_testServer.WaitRequest(LOGIN, &more, 100));
    EXPECT_EQ(m_testServer.AcceptedConnections(LOGIN), 1);
}

TEST_F(LoginTest, FailedResultsShowTheirBoxAndLeaveTheSceneIdle) {
    const struct {
        BYTE result;
        const char* box;
    } cases[] = {
        {LOGIN_WRONG_PASSWORD, "MessageBox(Password error,null,0)"},
        {LOGIN_NOT_AGREED, "MessageBox(Do not agree with the agreement,null,0)"},
        {LOGIN_NO_ACCOUNT, "MessageBox(The ID does not exist,null,0)"},
        {7, ""},
    };
    Type("tester", "pw");
    int connections = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        m_log.Clear();
        m_testServer.GetConversation().SetLoginResult(c.result);
        m_gui.Click("BTN_LOGIN_YES");
        // Each attempt opens a connection of its own, and the reply closes it.
        ASSERT_TRUE(RunUntil([&] { return m_testServer.AcceptedConnections(LOGIN) == connections + 1; }));
        ++connections;
        ASSERT_TRUE(RunUntil([&] { return !Login().IsWaiting(); }));
        EXPECT_FALSE(Login().IsConnected());
        EXPECT_TRUE(m_testServer.WaitNoConnection(LOGIN, 5000));
        std::vector<std::string> expected{"MessageBox(Now logging\xa1\xad,null,0)"};
        // Result 7 has an empty text here: the scene shows no box for it, and the log holds just
        // the one about logging in.
        if (*c.box) expected.push_back(c.box);
        EXPECT_EQ(Boxes(), expected);
        Frames(5);
        EXPECT_TRUE(m_strNext.empty());
        EXPECT_EQ(m_nLastResult, 1);
    }
}

TEST_F(LoginTest, EmptyFieldsAreAskedForWithoutConnecting) {
    const struct {
        const char* account;
        const char* password;
        const char* box;
    } cases[] = {
        {"", "pw", "MessageBox(Please enter your ID,ID,1)"},
        {"", "", "MessageBox(Please enter your ID,ID,1)"},
        {"tester", "", "MessageBox(PLease enter your password,PASSWORD,1)"},
    };
    // The account is checked before the password. With both empty, the second row, the one box is
    // about the ID.
    for (const auto& c : cases) {
        m_log.Clear();
        
        Type(c.account, c.password);
        m_gui.Click("BTN_LOGIN_YES");
        Frames(3);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        EXPECT_TRUE(m_log.Has("ShowDialog(DLG_LOGIN,1,0)"));
    }
    EXPECT_EQ(m_testServer.AcceptedConnections(LOGIN), 0);
}

TEST_F(LoginTest, AnUnreachableServerIsReportedAndTheSceneStaysIdle) {
    // With the server stopped the connection attempt fails, and the box about logging in is not
    // shown: the single box expected below is the failure's.
    m_testServer.Stop();
    Type("tester", "pw");
    m_gui.Click("BTN_LOGIN_YES");
    Frames(3);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"MessageBox(Can not connect to the game server,CANNOT_CONNECT,1)"});
    EXPECT_TRUE(m_log.Has("ShowDialog(DLG_MESSAGEBOX,0,0)"));
    EXPECT_FALSE(Login().IsWaiting());
    EXPECT_EQ(m_nLastResult, 1);
}

TEST_F(LoginTest, NoReplyWithinTenSecondsClosesAndOnlyTheBoxRemains) {
    m_testServer.SetSilent(LOGIN, true);
    // The wait is measured from the tick at which the request leaves, so the clock is set before
    // Confirm().
    g_dwFakeTick = 50000;
    Type("tester", "pw");
    Confirm();
    g_dwFakeTick = 60000;  // exactly 10000 ms: still waiting
    Frames(3);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Login().IsConnected());
    // 60001 - 50000 = 10001, the first value over the limit. The jump to 90000 that follows shows
    // that the box is not repeated while the scene goes on waiting.
    g_dwFakeTick = 60001;
    Frames(3);
    g_dwFakeTick = 90000;
    Frames(3);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"MessageBox(Now logging\xa1\xad,null,0)", "MessageBox(Reply slowly,finish the connect,DISCONNECT,1)"}));
    EXPECT_FALSE(g_pClient->IsConnected());
    EXPECT_TRUE(m_testServer.WaitNoConnection(LOGIN, 5000));
    // Still waiting: a new attempt is ignored; the box's OK ends the program.
    m_gui.Click("BTN_LOGIN_YES");
    Frames(3);
    EXPECT_EQ(m_testServer.AcceptedConnections(LOGIN), 1);
    m_gui.Click("BTN_MSG_DISCONNECT_OK");
    Frame();
    EXPECT_EQ(m_nLastResult, 0);
}

TEST_F(LoginTest, AReplyAfterNineSecondsIsHandled) {
    m_testServer.SetSilent(LOGIN, true);
    g_dwFakeTick = 0xFFFFF000;  // the wait is a tick difference, so a wrapping tick count does not matter
    Type("tester", "pw");
    Confirm();
    // The sum wraps round to 4904, yet 4904 - 0xFFFFF000 in unsigned 32-bit arithmetic is still
    // 9000, which is under the ten-second limit.
    g_dwFakeTick += 9000;
    Frames(3);
    m_testServer.SetSilent(LOGIN, false);
    // The silenced server gave the request no answer, so the success reply is queued by hand.
    m_testServer.Queue(LOGIN, SC_LOGIN_RESULT, m_testServer.GetConversation().LoginResult());
    ASSERT_TRUE(RunUntil([&] { return !m_strNext.empty(); }));
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(LoginTest, ALostConnectionIsAnnouncedAndItsOkEndsTheProgram) {
    // The server takes the request and hangs up instead of answering, so the loss falls into the
    // reply wait.
    m_testServer.SetReply(LOGIN, CS_LOGIN, [](testserver::Session& s, const testserver::Request&) { s.Close(); });
    Type("tester", "pw");
    Confirm();
    ASSERT_TRUE(RunUntil([&] { return !Login().IsConnected(); }));
    Frames(5);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"MessageBox(Now logging\xa1\xad,null,0)", "MessageBox(Server disconnected,DISCONNECT,1)"}));
    m_gui.Click("BTN_MSG_DISCONNECT_OK");
    Frame();
    EXPECT_EQ(m_nLastResult, 0);
}

TEST_F(LoginTest, TheExitButtonEndsTheProgram) {
    m_gui.Click("btn_login_no");  // names are exact
    Frames(3);
    EXPECT_EQ(m_nLastResult, 1);
    m_gui.Click("BTN_LOGIN_NO");
    const auto start = std::chrono::steady_clock::now();
    Frame();
    EXPECT_EQ(m_nLastResult, 0);
    // The pause happens inside the ending frame itself, which is why the clock is read just before
    // it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
}

TEST_F(LoginTest, LongHandOverStringsAreCutTo255Bytes) {
    m_testServer.GetConversation().SetSession(std::string(300, 'a'), "b");
    Type("tester", "pw");
    Confirm();
    ASSERT_TRUE(RunUntil([&] { return !m_strNext.empty(); }));
    EXPECT_EQ(g_strSession1, std::string(255, 'a'));
    // The second string arrives whole, so the reader steps over the 45 bytes cut from the first
    // one instead of taking them for the next field.
    EXPECT_EQ(g_strSession2, "b");
}

}  // namespace
}  // namespace frontend
