// The request functions: each CS_ type with its fields, as the game test server receives them.
#include <cstring>
#include <functional>

#include "NetworkTest.h"
#include "net/GameProtocol.h"
#include "net/KeepAliveClock.h"
#include "net/Protocol.h"
#include "net/Requests.h"
#include "TestServer.h"

namespace {

using testserver::GAME;
using Buffer = std::vector<uint8_t>;

// Builds a string as it is expected on the wire: a two-byte length, low byte first, then the
// characters without a terminator. "Dara" gives 4, 0 and four letters.
Buffer String(const std::string& text) {
    Buffer out{uint8_t(text.size()), uint8_t(text.size() >> 8)};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}
Buffer Dword(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Buffer Join(std::initializer_list<Buffer> parts) {
    Buffer all;
    for (const Buffer& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

CreateCharacterForm Form() {
    CreateCharacterForm form{};
    std::strcpy(form.szName, "Dara");
    form.btKind = 1;
    // Both bytes of a look are equal, 0x0101 to 0x0606, so the expected fields show the order of
    // the looks but not the byte order within one.
    for (int i = 0; i < 6; ++i) form.awLook[i] = static_cast<WORD>(0x0101 * (i + 1));
    const BYTE values[4] = {11, 22, 33, 44};
    std::memcpy(form.abtValue, values, sizeof values);
    // A value used nowhere else in the form, so a job that slipped into the request would show up
    // as an extra 9.
    form.btJob = 9;
    return form;
}

class RequestsTest : public NetworkTest {
protected:
    // The server must be running before its port can be asked for. The request functions take no
    // client argument and send through g_pClient, so it is set once the connection stands.
    void SetUp() override {
        NetworkTest::SetUp();
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_client.Connect("127.0.0.1", m_server.Port(GAME)));
        g_pClient = &m_client;
    }
    void TearDown() override {
        // Cleared first, since m_client ends with the fixture and the global would be left
        // pointing at it.
        g_pClient = nullptr;
        m_server.Stop();
        NetworkTest::TearDown();
    }
    testserver::TestServer m_server;
    CClient m_client;
};

TEST_F(RequestsTest, EachRequestCarriesItsTypeAndFields) {
    struct Case {
        const char* name;
        std::function<void()> send;
        WORD type;
        Buffer fields;
    };
    // The second game login string is built with an explicit length of 7 to keep its inner zero
    // byte; the request is expected to end there, at "se". Deleting index -1 goes out as four 0xFF
    // bytes.
    const Case cases[] = {
        {"keep-alive", [] { SendKeepAlive(); }, CS_KEEP_ALIVE, {}},
        {"login", [] { SendLogin("tester", "pa55word"); }, CS_LOGIN, Join({String("tester"), String("pa55word")})},
        {"game login", [] { SendGameLogin("first", std::string("se\0cond", 7)); }, CS_GAME_LOGIN,
         Join({String("first"), String("se")})},
        {"list", [] { SendCharacterListRequest(); }, CS_CHARACTER_LIST_REQUEST, {}},
        {"select", [] { SendSelectCharacter(2); }, CS_SELECT_CHARACTER, Dword(2)},
        // Name, kind, six looks, then the values second, third, fourth, first; the job stays home.
        {"create", [] { SendCreateCharacter(Form()); }, CS_CREATE_CHARACTER,
         Join({String("Dara"), {1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, {22, 33, 44, 11}})},
        {"delete", [] { SendDeleteCharacter(-1); }, CS_DELETE_CHARACTER, Dword(0xFFFFFFFF)},
        {"map loaded", [] { SendMapLoaded(); }, CS_MAP_LOADED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        EXPECT_EQ(m_client.GetSendSize(), 0);
        testserver::Request r;
        ASSERT_TRUE(m_server.WaitRequest(GAME, &r, 5000));
        EXPECT_EQ(r.type, c.type);
        // The 4 is the size word and the type, and requests carry no padding: the login is 4 + (2
        // + 6) + (2 + 8) = 22 bytes.
        EXPECT_EQ(r.size, 4 + c.fields.size());
        EXPECT_EQ(r.fields, c.fields);
    }
    EXPECT_EQ(ErrLog(), "");
}

TEST_F(RequestsTest, WithoutAClientNothingIsSent) {
    g_pClient = nullptr;
    SendLogin("tester", "pw");
    SendKeepAlive();
    testserver::Request r;
    // Here the wait has to run out, so it is short.
    EXPECT_FALSE(m_server.WaitRequest(GAME, &r, 100));
}

TEST(KeepAliveClockTest, TheTotalIsTestedBeforeTheFrameIsAdded) {
    struct Case {
        DWORD start;
        std::vector<DWORD> frames;
        size_t dueFrame;  // 1-based; 0: none
        DWORD totalAfter;
    };
    // A send needs a total above 11000, not equal to it. In the first row the total goes 0, 11000,
    // 11001; the third tick finds it above the limit, resets it to 0 and drops its own 16. In the
    // last row the first tick sends at once and the second adds 5.
    const Case cases[] = {
        {0, {11000, 1, 16}, 3, 0},
        {0, {11001, 7}, 2, 0},
        {0, {11000, 0, 0}, 0, 11000},
        {11001, {5, 5}, 1, 5},  // a total from an earlier scene object goes on
    };
    for (const Case& c : cases) {
        DWORD total = c.start;
        // The clock works on the caller's variable, which is why total can be checked directly
        // after each tick.
        KeepAliveClock clock(total, 11000);
        size_t due = 0;
        for (size_t i = 0; i < c.frames.size(); ++i)
            if (clock.Tick(c.frames[i])) {
                EXPECT_EQ(due, 0u) << "once";
                due = i + 1;
                EXPECT_EQ(total, 0u) << "the frame that sends adds nothing";
            }
        EXPECT_EQ(due, c.dueFrame) << c.start;
        EXPECT_EQ(total, c.totalAfter) << c.start;
    }
}

}  // namespace
