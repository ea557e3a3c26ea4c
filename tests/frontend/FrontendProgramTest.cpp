// The real client program from log-in to character selection and game entry, against the test servers:
// the player types and clicks through a GUI script, and the GUI's trace shows what the window shows.
#include "FrontendTest.h"
#include "support/ClientRun.h"
#include "net/Protocol.h"
#include "ServerScript.h"

namespace frontend {
namespace {

using testserver::GAME;
using testserver::LOGIN;

// How often the piece occurs in the text.
size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

using support::kTypeLogin;
const std::string kLogin = kTypeLogin + "key ENTER\n";
const std::string kSelection = support::kLogInToSelection;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_address = support::StartOnClientPorts(m_server);
        ASSERT_FALSE(m_address.empty());
    }
    void Run(const std::string& guiScript) { ASSERT_TRUE(m_client.Start(m_address, guiScript)); }
    void Script(const std::string& serverScript) {
        std::string error;
        ASSERT_TRUE(testserver::LoadScript(m_server, serverScript, &error)) << error;
    }
    // The next request of that type on the server (others, such as keep-alives, are skipped).
    // The wait is long enough for a machine whose cores are all busy; it ends as soon as the request is in.
    bool NextOfType(testserver::ServerKind kind, WORD type, testserver::Request* request, int waitMs = 90000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end)
            if (m_server.WaitRequest(kind, request, 100) && request->type == type) return true;
        return false;
    }
    // Sanitizer reports of the program (in a sanitizer build) fail the test.
    void ExpectNoSanitizerReport() {
        const std::string out = m_client.Output();
        EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
        EXPECT_EQ(out.find("runtime error:"), std::string::npos) << out;
    }
    // The program ended by itself, through the whole shutdown. Its exit code is the parameter of the
    // last window message it took (a key's character, say), so only a normal exit is asked for.
    void ExpectEndedByItself() {
        ASSERT_TRUE(m_client.WaitExit()) << m_client.Trace();
        EXPECT_GE(m_client.ExitCode(), 0);
        EXPECT_NE(m_client.Log().find("== Exit Game =="), std::string::npos) << m_client.Log();
        ExpectNoSanitizerReport();
    }
    // Closes the window and expects the whole shutdown.
    void ExpectClosesCleanly() {
        ASSERT_TRUE(m_client.Terminate());
        EXPECT_EQ(m_client.ExitCode(), 0);
        EXPECT_NE(m_client.Log().find("== Exit Game =="), std::string::npos) << m_client.Log();
        ExpectNoSanitizerReport();
    }

    std::string m_address;
    testserver::TestServer m_server;
    support::ClientRun m_client;
};

struct Confirmation {
    const char* what;
    const char* script;  // after the account and password were typed
};
void PrintTo(const Confirmation& c, std::ostream* os) { *os << c.what; }

class LoginDialogTest : public ProgramTest, public ::testing::WithParamInterface<Confirmation> {};

TEST_P(LoginDialogTest, TheTypedAccountAndPasswordReachTheServerAndTheListIsShown) {
    Run(kTypeLogin + GetParam().script + "wait mode [CHARSELECT_MODE]\n");
    testserver::Request request;
    ASSERT_TRUE(NextOfType(LOGIN, CS_LOGIN, &request)) << m_client.Trace();
    EXPECT_EQ(RequestBytes(request), WireString("tester") + WireString("pa55word"));
    ASSERT_TRUE(NextOfType(GAME, CS_GAME_LOGIN, &request));
    EXPECT_EQ(RequestBytes(request), WireString("session-one") + WireString("session-two"));
    ASSERT_TRUE(m_client.WaitTrace("text BTN_CHARACTER2 Brenna")) << m_client.Trace();

    const std::string trace = m_client.Trace();
    // The ID box has the focus when the screen opens; the password shows as stars only.
    const size_t focus = trace.find("focus EDT_LOGIN_ID\n");
    EXPECT_NE(focus, std::string::npos);
    EXPECT_LT(focus, trace.find("text EDT_LOGIN_ID t\n"));
    EXPECT_LT(trace.find("focus EDT_LOGIN_PW\n"), trace.find("text EDT_LOGIN_PW *\n"));
    EXPECT_NE(trace.find("text EDT_LOGIN_PW ********\n"), std::string::npos);
    EXPECT_NE(trace.find("box - 0 Now logging\xe2\x88\xbc\n"), std::string::npos);
    EXPECT_NE(trace.find("mode [CHARSELECT_MODE]\n"), std::string::npos);
    EXPECT_NE(trace.find("text BTN_CHARACTER1 Aldric\n"), std::string::npos);
    EXPECT_TRUE(m_server.WaitNoConnection(LOGIN, 5000)) << "the login connection ends with the reply";
    ExpectClosesCleanly();
    for (const std::string& text : {m_client.Trace(), m_client.Log(), m_client.Output()})
        EXPECT_EQ(text.find("pa55word"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Confirmations, LoginDialogTest,
                         ::testing::Values(Confirmation{"EnterInThePasswordBox", "key ENTER\n"},
                                           Confirmation{"EnterInTheIdBox", "key TAB\nwait focus EDT_LOGIN_ID\nkey ENTER\n"},
                                           Confirmation{"TheLoginButton", "click BTN_LOGIN_YES\n"}),
                         [](const auto& info) { return std::string(info.param.what); });

struct Result {
    BYTE result;
    const char* box;
};
void PrintTo(const Result& r, std::ostream* os) { *os << int(r.result); }

class LoginResultTest : public ProgramTest, public ::testing::WithParamInterface<Result> {};

TEST_P(LoginResultTest, AFailedLoginShowsItsBoxAndTheDialogStays) {
    m_server.GetConversation().SetLoginResult(GetParam().result);
    Run(kLogin);
    ASSERT_TRUE(m_client.WaitTrace(std::string("box - 0 ") + GetParam().box)) << m_client.Trace();
    EXPECT_TRUE(m_server.WaitNoConnection(LOGIN, 5000));
    EXPECT_EQ(m_client.Trace().find("hide DLG_LOGIN"), std::string::npos);
    EXPECT_EQ(m_server.AcceptedConnections(GAME), 0);
    ExpectClosesCleanly();
}

INSTANTIATE_TEST_SUITE_P(Results, LoginResultTest,
                         ::testing::Values(Result{LOGIN_WRONG_PASSWORD, "Password error"},
                                           Result{LOGIN_NOT_AGREED, "Do not agree with the agreement"},
                                           Result{LOGIN_NO_ACCOUNT, "The ID does not exist"}),
                         [](const auto& info) { return "Result" + std::to_string(info.param.result); });

TEST_F(ProgramTest, NoLoginReplyWithinTenSecondsEndsTheProgramAtTheBoxsOk) {
    Script("silent login\n");
    Run(kLogin + "answer DISCONNECT OK\n");
    testserver::Request request;
    ASSERT_TRUE(NextOfType(LOGIN, CS_LOGIN, &request));
    const auto sent = std::chrono::steady_clock::now();
    const std::string box = "box DISCONNECT 1 Reply slowly,finish the connect";
    ASSERT_TRUE(m_client.WaitTrace(box, 90s)) << m_client.Trace();
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 9500ms);
    EXPECT_TRUE(m_server.WaitNoConnection(LOGIN, 5000));
    ExpectEndedByItself();
    EXPECT_EQ(Count(m_client.Trace(), box), 1u);
}

struct Loss {
    const char* what;
    const char* serverScript;
    const char* id;      // of the box
    const char* answer;  // the player's answer to it
};
void PrintTo(const Loss& l, std::ostream* os) { *os << l.what; }

class LostConnectionTest : public ProgramTest, public ::testing::WithParamInterface<Loss> {};

TEST_P(LostConnectionTest, ALostConnectionIsAnnouncedOnceAndItsOkEndsTheProgram) {
    Script(GetParam().serverScript);
    Run(kLogin + GetParam().answer);
    const std::string box = std::string("box ") + GetParam().id + " 1 Server disconnected";
    ASSERT_TRUE(m_client.WaitTrace(box)) << m_client.Trace();
    ExpectEndedByItself();
    EXPECT_EQ(Count(m_client.Trace(), box), 1u) << m_client.Trace();
}

INSTANTIATE_TEST_SUITE_P(Losses, LostConnectionTest,
                         ::testing::Values(Loss{"WhileLoggingIn", "drop login 1\n", "DISCONNECT", "answer DISCONNECT OK\n"},
                                           // A box is answered by Enter as by its button.
                                           Loss{"InTheSelection", "close game 33\n", "ERROR", "wait box ERROR\nkey ENTER\n"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ProgramTest, ACharacterIsHighlightedByClickAndDeletedAfterTheQuestion) {
    Run(kSelection +
        "click BTN_CHARACTER2\n"
        "wait text TXT_CHARSELINFO_NAME Brenna\n"
        "click BTN_CHARSEL_DELETE\n"
        "answer DELETE YES\n"
        "wait text BTN_CHARACTER2 Empty\n");
    ASSERT_TRUE(m_client.WaitTrace("box DELETE 2 Are you sure to delect?Brenna ?")) << m_client.Trace();
    testserver::Request request;
    ASSERT_TRUE(NextOfType(GAME, CS_DELETE_CHARACTER, &request));
    EXPECT_EQ(RequestBytes(request), WireDword(1));
    ASSERT_TRUE(m_client.WaitTrace("text BTN_CHARACTER2 Empty")) << m_client.Trace();
    EXPECT_FALSE(m_server.GetConversation().GetCharacter(1).Used());
    EXPECT_TRUE(m_server.GetConversation().GetCharacter(0).Used());
    ExpectClosesCleanly();
}

TEST_F(ProgramTest, EnteringAHighlightedCharacterHandsTheConnectionToTheGame) {
    m_server.GetConversation().AddAfterEnter(5, testserver::Fields().Dword(1));
    Run(kSelection +
        "click BTN_CHARACTER1\n"
        "wait text TXT_CHARSELINFO_NAME Aldric\n"
        "click BTN_CHARSELECT\n");
    testserver::Request request;
    ASSERT_TRUE(NextOfType(GAME, CS_SELECT_CHARACTER, &request)) << m_client.Trace();
    EXPECT_EQ(RequestBytes(request), WireDword(0));
    ASSERT_TRUE(m_client.WaitTrace("mode [NONE_MODE]")) << m_client.Trace();
    // Without a game scene the switch ends the program through the missing-scene path; with one the
    // game goes on over the same connection.
    if (m_client.WaitExit(3s)) {
        EXPECT_GE(m_client.ExitCode(), 0);
        EXPECT_NE(m_client.Log().find("NULL != pScene"), std::string::npos) << m_client.Log();
        EXPECT_NE(m_client.Log().find("== Exit Game =="), std::string::npos);
        ExpectNoSanitizerReport();
    } else {
        EXPECT_TRUE(m_server.HasConnection(GAME));
        EXPECT_EQ(m_server.AcceptedConnections(GAME), 1);
        ExpectClosesCleanly();
    }
}

TEST_F(ProgramTest, TheSelectionSendsAKeepAliveAfterItsQuietTime) {
    Run(kSelection);
    testserver::Request request;
    ASSERT_TRUE(NextOfType(GAME, CS_CHARACTER_LIST_REQUEST, &request)) << m_client.Trace();
    const auto listed = std::chrono::steady_clock::now();
    ASSERT_TRUE(NextOfType(GAME, CS_KEEP_ALIVE, &request));
    EXPECT_EQ(request.size, 4);
    EXPECT_EQ(request.connection, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - listed, 10500ms);
    ExpectClosesCleanly();
}

}  // namespace
}  // namespace frontend
