// Character creation end to end: the real client program from a temporary installation walks to the
// creation stage, designs a character, sends the create request and is back on the list with the new
// character, against the test server; the installation's stage loads without a missing piece.
#include <gtest/gtest.h>

#include "Conversation.h"
#include "support/ClientRun.h"
#include "support/Servers.h"
#include "net/Protocol.h"
#include "ServerScript.h"

namespace {

using namespace std::chrono_literals;
using support::RequestBytes;
using support::WireString;

using testserver::GAME;

const std::string kSelection = support::kLogInToSelection;
// "로드실패", "모델 로드 실패"
const char kLoadFailed[] = "\xb7\xce\xb5\xe5\xbd\xc7\xc6\xd0";
const char kModelLoadFailed[] = "\xb8\xf0\xb5\xa8 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";

class CreationProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_address = support::StartOnClientPorts(m_server);
        ASSERT_FALSE(m_address.empty());
    }
    void Script(const std::string& serverScript) {
        std::string error;
        ASSERT_TRUE(testserver::LoadScript(m_server, serverScript, &error)) << error;
    }
    bool NextOfType(WORD type, testserver::Request* request) {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end)
            if (m_server.WaitRequest(GAME, request, 100) && request->type == type) return true;
        return false;
    }
    void ExpectStageComplete() {
        const std::string log = m_client.Log();
        EXPECT_EQ(log.find(kLoadFailed), std::string::npos) << log;
        EXPECT_EQ(log.find(kModelLoadFailed), std::string::npos) << log;
        // No assertion of the stage's code and no state beyond a field-of-view table.
        for (const char* source : {"SelectCharProduce.cpp", "CharacterSlot.cpp", "SelectCharacterStage.cpp",
                                   "No field of view"})
            EXPECT_EQ(log.find(source), std::string::npos) << log;
        const std::string out = m_client.Output();
        EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
        EXPECT_EQ(out.find("runtime error:"), std::string::npos) << out;
    }

    std::string m_address;
    testserver::TestServer m_server;
    support::ClientRun m_client;
};

TEST_F(CreationProgramTest, ACharacterDesignedInTheEmptySlotIsCreatedAndListed) {
    Script("create auto\n");
    ASSERT_TRUE(m_client.Start(m_address, kSelection +
                                              "click BTN_CHARACTER3\n"
                                              "click BTN_CHARSEL_CREATE\n"
                                              "wait mode [NONE_MODE]\n"
                                              "wait mode [CHARCREATE_MODE]\n"
                                              "click BTN_CHARNEW_SEX_R\n"
                                              "click BTN_CHARNEW_FACE_R\n"
                                              "click EDT_CHARNEW_NAME\n"
                                              "type Dara\n"
                                              "click BTN_CHARNEW_OK\n"
                                              "wait mode [CHARSELECT_MODE]\n"
                                              "wait text BTN_CHARACTER3 Dara\n"));
    testserver::Request request;
    ASSERT_TRUE(NextOfType(CS_CREATE_CHARACTER, &request)) << m_client.Trace();
    // The name, the kind (female after one step of the sex button), the six looks as catalogue items
    // (hair 10011, face 10002 one step on, the bare upper and lower body, hands and feet 10092, 10093,
    // 10091, 10094) and the four values as the form holds them.
    const std::string looks("\x1b\x27\x12\x27\x6c\x27\x6d\x27\x6b\x27\x6e\x27", 12);
    EXPECT_EQ(RequestBytes(request), WireString("Dara") + "\x01" + looks + std::string(4, '\0'));
    ASSERT_TRUE(m_client.WaitTrace("text BTN_CHARACTER3 Dara")) << m_client.Trace();
    EXPECT_EQ(m_server.GetConversation().GetCharacter(2).name, "Dara");
    ASSERT_TRUE(m_client.Terminate());
    EXPECT_EQ(m_client.ExitCode(), 0);
    ExpectStageComplete();
}

TEST_F(CreationProgramTest, EscSkipsTheWalkAndATakenNameKeepsTheCreationScreen) {
    Script("create 1\n");
    ASSERT_TRUE(m_client.Start(m_address, kSelection +
                                              "click BTN_CHARACTER3\n"
                                              "click BTN_CHARSEL_CREATE\n"
                                              "wait mode [NONE_MODE]\n"
                                              "key ESC\n"
                                              "wait mode [CHARCREATE_MODE]\n"
                                              "click EDT_CHARNEW_NAME\n"
                                              "type Aldric\n"
                                              "click BTN_CHARNEW_OK\n"
                                              "wait box -\n"));
    testserver::Request request;
    ASSERT_TRUE(NextOfType(CS_CREATE_CHARACTER, &request)) << m_client.Trace();
    ASSERT_TRUE(m_client.WaitTrace("mode [CHARCREATE_MODE]")) << m_client.Trace();
    EXPECT_FALSE(m_server.GetConversation().GetCharacter(2).Used());
    ASSERT_TRUE(m_client.Terminate());
    ExpectStageComplete();
}

}  // namespace
