// The test servers' conversation: the default replies and the script lines that change them.
#include "net/Client.h"
#include "FrontendTest.h"
#include "net/PacketReceive.h"
#include "net/Protocol.h"
#include "ServerScript.h"

namespace frontend {
namespace {

using testserver::GAME;
using testserver::LOGIN;

// The message's first field, read from a copy.
BYTE FirstByte(Packet packet) {
    BYTE value = 0;
    packet.ReadByte(value);
    return value;
}

// Each test gets its own running server and one client. The usual order is Load to change the
// replies, Connect to one of the two servers, Send, then Receive; replies come back in the order
// of the requests, so the tests pick them by position.
class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Start()); }
    void TearDown() override { m_server.Stop(); }
    void Load(const std::string& script) {
        std::string error;
        // An ASSERT in a helper leaves only the helper: after a script that fails to load, the
        // test counts as failed but still runs its next line.
        ASSERT_TRUE(testserver::LoadScript(m_server, script, &error)) << error;
    }
    void Connect(testserver::ServerKind kind) { ASSERT_TRUE(m_client.Connect("127.0.0.1", m_server.Port(kind))); }
    void Send(WORD type, const std::function<void(Packet&)>& fields = nullptr) {
        Packet p;
        // The type goes in first and the callback appends the body behind it; without a callback
        // the message has no fields.
        p.Begin(type);
        if (fields) fields(p);
        m_client.Send(p);
    }
    // The next messages until count have come (or the wait ran out).
    std::vector<Packet> Receive(size_t count) {
        std::vector<Packet> seen;
        // Each poll takes in whatever has arrived, so the result can hold more than count
        // messages. If five seconds pass first it holds fewer, which is why the tests assert the
        // size before they index it.
        WaitFor([&] {
            m_client.Receive();
            ReceiveFrames(m_client, m_packet, HANDLE_THEN_CONSUME, [&](Packet& p) {
                // Stores a copy, because m_packet is the one buffer that every call of Receive
                // passes in again.
                seen.push_back(p);
                return false;
            });
            return seen.size() >= count;
        }, 5s);
        return seen;
    }

    // Declared first, so it is destroyed last, after the client and the server.
    support::WorkFolder m_folder{"vd-conversation"};
    testserver::TestServer m_server;
    CClient m_client;
    Packet m_packet;
};

TEST_F(ConversationTest, AnyAccountLogsInWithTheTwoStrings) {
    Connect(LOGIN);
    Send(CS_LOGIN, [](Packet& p) { p.WriteString("anyone").WriteString("anything"); });
    auto seen = Receive(1);
    ASSERT_EQ(seen.size(), 1u);
    BYTE result = 0;
    std::string a, b;
    seen[0].ReadByte(result).ReadString(a).ReadString(b);
    EXPECT_EQ(seen[0].GetOpcode(), SC_LOGIN_RESULT);
    EXPECT_EQ(result, LOGIN_SUCCESS);
    EXPECT_EQ(a, "session-one");
    EXPECT_EQ(b, "session-two");
}

TEST_F(ConversationTest, ScriptedLoginResultsAndStrings) {
    // The quotes keep the space inside the first string, so the line still reads as a result and
    // two strings: 3, "s 1" and "s2".
    Load("login 3 \"s 1\" s2\n");
    Connect(LOGIN);
    Send(CS_LOGIN, [](Packet& p) { p.WriteString("a").WriteString("b"); });
    auto seen = Receive(1);
    ASSERT_EQ(seen.size(), 1u);
    BYTE result = 0;
    std::string a, b;
    seen[0].ReadByte(result).ReadString(a).ReadString(b);
    EXPECT_EQ(a, "s 1");
    EXPECT_EQ(b, "s2");
    // Loading into the running server replaces the earlier result without a restart; the same
    // client then connects anew to meet it.
    Load("login 0\n");
    Connect(LOGIN);
    Send(CS_LOGIN, [](Packet& p) { p.WriteString("a").WriteString("b"); });
    seen = Receive(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(FirstByte(seen[0]), 0);
    EXPECT_EQ(seen[0].GetSize(), 18) << "no strings after a failed result";
}

TEST_F(ConversationTest, TheGameServerListsAndEntersTheScriptedCharacters) {
    // The doubled backslashes leave the escapes for the script parser, which turns them into the
    // bytes C7 D1. After slot and name come kind 1, job 4 and the four levels 5 to 8. The second
    // line empties slot 1, and the third adds a message of type 9 after the game entry.
    Load("character 0 \"\\xc7\\xd1\" 1 4 5 6 7 8\nnocharacter 1\nafterenter 9 D:5\n");
    Connect(GAME);
    Send(CS_GAME_LOGIN, [](Packet& p) { p.WriteString("x").WriteString("y"); });
    Send(CS_CHARACTER_LIST_REQUEST);
    auto seen = Receive(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].GetOpcode(), SC_GAME_LOGIN_RESULT);
    EXPECT_EQ(FirstByte(seen[0]), GAME_LOGIN_ACCEPTED);
    Packet& list = seen[1];
    EXPECT_EQ(list.GetOpcode(), SC_CHARACTER_LIST);
    std::string name;
    DWORD levels[4];
    BYTE kind = 0, job = 0, slot = 0;
    WORD looks[7];
    // The fields must be read in exactly this order and number, because the next entry starts
    // right behind the slot byte: one field too few here and the name of the second entry would be
    // read from the wrong place.
    list.ReadString(name);
    for (DWORD& l : levels) list.ReadDword(l);
    list.ReadByte(kind);
    for (WORD& w : looks) list.ReadWord(w);
    list.ReadByte(job).ReadByte(slot);
    EXPECT_EQ(name, "\xc7\xd1");
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(job, 4);
    EXPECT_EQ(levels[0], 5u);
    EXPECT_EQ(levels[3], 8u);
    EXPECT_EQ(slot, 0);
    list.ReadString(name);
    EXPECT_EQ(name, "UNUSE");

    Send(CS_SELECT_CHARACTER, [](Packet& p) { p.WriteDword(1); });  // an empty slot: nothing
    Send(CS_SELECT_CHARACTER, [](Packet& p) { p.WriteDword(0); });
    // One accepted selection brings three messages: the character's info, the entry itself and
    // then the scripted type 9.
    seen = Receive(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].GetOpcode(), SC_CHARACTER_INFO);
    EXPECT_EQ(seen[1].GetOpcode(), SC_ENTER_GAME);
    EXPECT_EQ(seen[2].GetOpcode(), 9);
}

TEST_F(ConversationTest, CreateAndDeleteChangeTheList) {
    Connect(GAME);
    auto create = [&](const std::string& name) {
        Send(CS_CREATE_CHARACTER, [&](Packet& p) {
            p.WriteString(name).WriteByte(1);
            // The wire order is looks 1, 2, 4, 5, 7, 6, so the fifth value, 5, ends at index 6 and
            // the sixth, 6, at index 5. Look 3 is not sent and stays 0 at index 2.
            for (WORD look = 1; look <= 6; ++look) p.WriteWord(look);
            p.WriteByte(0).WriteByte(0).WriteByte(0).WriteByte(0);
        });
    };
    create("Aldric");  // taken
    create("Cara");
    // Two requests give three messages: the refusal is a single result, while the success is
    // followed by a fresh list.
    auto seen = Receive(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(FirstByte(seen[0]), CREATE_NAME_TAKEN);
    EXPECT_EQ(FirstByte(seen[1]), CREATE_DONE);
    EXPECT_EQ(seen[2].GetOpcode(), SC_CHARACTER_LIST);
    // Slots 0 and 1 are taken by default, so the new character lands in slot 2.
    const testserver::Character cara = m_server.GetConversation().GetCharacter(2);
    EXPECT_EQ(cara.name, "Cara");
    EXPECT_EQ(cara.kind, 1);
    // Looks 1, 2, 4, 5, 7, 6 of the list, as the GUI keeps them.
    EXPECT_EQ(std::vector<uint16_t>(cara.looks, cara.looks + 7), (std::vector<uint16_t>{1, 2, 0, 3, 4, 6, 5}));

    Send(CS_DELETE_CHARACTER, [](Packet& p) { p.WriteDword(2); });
    // The same request again: the first one has emptied slot 2, so this one finds nothing to
    // delete and fails.
    Send(CS_DELETE_CHARACTER, [](Packet& p) { p.WriteDword(2); });
    seen = Receive(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(FirstByte(seen[0]), DELETE_DONE);
    EXPECT_EQ(FirstByte(seen[1]), DELETE_FAILED);

    // Scripted results override the server's own judgement, also on the open connection: a free
    // name is refused, and deleting a slot that does not exist is reported as done. The refusal
    // brings no list, hence two messages below.
    Load("create 0\ndelete 1\n");
    create("Dara");
    Send(CS_DELETE_CHARACTER, [](Packet& p) { p.WriteDword(0xFFFFFFFF); });
    seen = Receive(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(FirstByte(seen[0]), CREATE_REFUSED);
    EXPECT_EQ(FirstByte(seen[1]), DELETE_DONE);
}

TEST_F(ConversationTest, CloseKeepsTheReplyAndDropAnswersNothing) {
    Load("close game 33\ndrop login 1\nenter off\n");
    Connect(GAME);
    // The list is asked for without a game login before it; the server answers all the same, then
    // closes.
    Send(CS_CHARACTER_LIST_REQUEST);
    auto seen = Receive(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].GetOpcode(), SC_CHARACTER_LIST);
    EXPECT_TRUE(m_server.WaitNoConnection(GAME, 5000));

    Connect(LOGIN);
    Send(CS_LOGIN, [](Packet& p) { p.WriteString("a").WriteString("b"); });
    EXPECT_TRUE(m_server.WaitNoConnection(LOGIN, 5000));
    // With nothing to receive, a passing run spends the whole five seconds of Receive here.
    EXPECT_TRUE(Receive(1).empty());
}

TEST_F(ConversationTest, ConversationLinesThatDoNotParseNameTheLine) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"login x\n", "line 1: expected a login result"},
        {"login 3 a\n", "line 1: expected two hand-over strings or none"},
        {"\ncharacter 3 A\n", "line 2: expected a slot 0 to 2"},
        {"character 0\n", "line 1: expected a character name"},
        {"character 0 A 1 2 3\n", "line 1: expected <slot> <name> [<kind> [<job> [<A> <B> <C> <D>]]]"},
        {"create maybe\n", "line 1: expected a result or auto"},
        {"enter yes\n", "line 1: expected on or off"},
        {"afterenter 9 Q:1\n", "line 1: bad field 'Q:1'"},
        {"drop moon 1\n", "line 1: expected a server (login or game)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(testserver::LoadScript(m_server, c.script, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
    // Nothing of a failed script is applied.
    std::string error;
    // The first line is valid and would empty slot 0 if lines took effect as they are read; the
    // slot is still used, so the bad second line holds back the whole script.
    EXPECT_FALSE(testserver::LoadScript(m_server, "nocharacter 0\nlogin x\n", &error));
    EXPECT_TRUE(m_server.GetConversation().GetCharacter(0).Used());
}

}  // namespace
}  // namespace frontend
