// The readers of the login and selection messages, on bytes the test server's own writers give.
#include <cstring>
#include <iterator>

#include "FrontendTest.h"
#include "support/Frames.h"
#include "net/Messages.h"
#include "net/MessagesCharacter.h"
#include "net/MessagesMonster.h"
#include "net/MessagesSpeech.h"
#include "net/MessagesWorld.h"
#include "net/Packet.h"
#include "net/Protocol.h"

namespace frontend {
namespace {

// Checks the message readers without a scene or a connection. The test server's writers, or fields
// put together by hand, are made into a server frame; the packet takes that frame and the reader
// fills a plain struct from it. The tests share one packet and one conversation object, so a frame
// has to be read out before the next one is taken.
class MessagesTest : public ::testing::Test {
protected:
    // The message as a receive loop leaves it: deciphered, read position 4.
    Packet& Received(WORD type, const testserver::Fields& fields) {
        // The returned reference is the fixture's single packet; the next call replaces its
        // contents.
        const std::vector<uint8_t> frame = support::ServerFrame(type, fields);
        m_packet.TakeFrame(frame.data(), static_cast<int>(frame.size()));
        return m_packet;
    }
    // The cut strings are logged: into a folder of the test's own.
    support::WorkFolder m_folder{"vd-messages"};
    testserver::Conversation m_conversation;
    Packet m_packet;
};

TEST_F(MessagesTest, LoginResultsCarryTheStringsOnlyOnSuccess) {
    struct Case {
        BYTE result;
        std::string first, second;
        const char *expectedFirst, *expectedSecond;
    };
    const Case cases[] = {
        {LOGIN_SUCCESS, "abc", "xyz", "abc", "xyz"},
        {LOGIN_SUCCESS, std::string(300, 'a'), "", nullptr, ""},
        {LOGIN_WRONG_PASSWORD, "abc", "xyz", "", ""},
        {LOGIN_NO_ACCOUNT, "abc", "xyz", "", ""},
    };
    for (const Case& c : cases) {
        m_conversation.SetLoginResult(c.result);
        m_conversation.SetSession(c.first, c.second);
        // Zeroed for each row, so a string kept from the success before cannot pass for one of
        // this row.
        LoginResultMsg m{};
        ReadLoginResult(Received(SC_LOGIN_RESULT, m_conversation.LoginResult()), m);
        EXPECT_EQ(m.btResult, c.result);
        // A null expectation stands for the 300-byte row: what is left of it is 255 characters,
        // while the empty second string after it is still read correctly.
        EXPECT_EQ(std::string(m.szSession1), c.expectedFirst ? c.expectedFirst : std::string(255, 'a'));
        EXPECT_EQ(std::string(m.szSession2), c.expectedSecond);
    }
}

TEST_F(MessagesTest, TheListEntriesFollowTheirFields) {
    m_conversation.SetCharacter(2, Cara());
    m_conversation.ClearCharacter(1);
    Packet& packet = Received(SC_CHARACTER_LIST, m_conversation.CharacterList());
    CharacterListEntry entries[3] = {};
    // The three entries lie one behind the other in a single packet, and each read moves its
    // position on, so they must be read in list order.
    for (CharacterListEntry& entry : entries) ReadCharacterListEntry(packet, entry);
    EXPECT_TRUE(packet.Remaining() < 16) << "only the last block's zeros are left";
    EXPECT_STREQ(entries[0].szName, "Aldric");
    EXPECT_EQ(entries[0].dwA, 12u);
    EXPECT_EQ(entries[0].dwB, 3u);
    EXPECT_EQ(entries[0].btValue2, 1);
    EXPECT_STREQ(entries[1].szName, CHARACTER_SLOT_UNUSED);
    EXPECT_EQ(entries[1].btSlot, 1);
    const CharacterListEntry& e = entries[2];
    EXPECT_STREQ(e.szName, "Cara");
    // The four levels are 1, 2, 3 and 4. With B at 2 and D at 4, the other two share the remaining
    // 4.
    EXPECT_EQ(e.dwA + e.dwB + e.dwC + e.dwD, 10u);
    EXPECT_EQ(e.dwB, 2u);
    EXPECT_EQ(e.dwD, 4u);
    EXPECT_EQ(e.btValue1, 1);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(e.awLook[i], 11 + i) << i;
    EXPECT_EQ(e.btValue2, 5);
    EXPECT_EQ(e.btSlot, 2);
}

TEST_F(MessagesTest, TheOwnCharacterFollowsItsFields) {
    CharacterInfoMsg m{};
    ReadCharacterInfo(Received(SC_CHARACTER_INFO, m_conversation.CharacterInfo(1)), m);
    EXPECT_STREQ(m.szName, "Brenna");
    EXPECT_EQ(m.btKind, 1);
    EXPECT_EQ(m.dwID, 1001u);
    EXPECT_EQ(m.dwHP, 100u);
    EXPECT_EQ(m.dwMaxMP, 50u);
    EXPECT_EQ(m.awClassLevel[0], 2);
    EXPECT_EQ(m.awClassLevel[2], 3);
    EXPECT_EQ(m.awClassLevel[3], 2);
    EXPECT_EQ(m.adwExpMax[3], 100u);
    EXPECT_EQ(m.btSpeed, 1);
    EXPECT_EQ(m.btJob, 2);

    // Every field a value of its own, so that no two can change places unseen.
    testserver::Fields f;
    // The numbers run on from 2 in the order of the message: the byte is 2, the five double words
    // 3 to 7, the seven words 8 to 14, the nine double words 15 to 23, and the tail 24 to 29.
    f.String("Own").Byte(2).Dword(3).Dword(4).Dword(5).Dword(6).Dword(7);
    for (uint16_t w = 8; w <= 14; ++w) f.Word(w);
    for (uint32_t d = 15; d <= 23; ++d) f.Dword(d);
    f.Word(24).Byte(25).Dword(26).Byte(27).Dword(28).Dword(29);
    ReadCharacterInfo(Received(SC_CHARACTER_INFO, f), m);
    EXPECT_STREQ(m.szName, "Own");
    // Listed in the order the fields are read, not the order of the struct, so entry i must hold i
    // + 2. A swap of two fields shows as two wrong entries that name their numbers.
    const DWORD got[] = {m.btKind, m.dwID, m.dwHP, m.dwMaxHP, m.dwMP, m.dwMaxMP,
                         m.awTypeValue[0], m.awTypeValue[1], m.awTypeValue[2],
                         m.awClassLevel[0], m.awClassLevel[1], m.awClassLevel[2], m.awClassLevel[3],
                         m.adwExp[0], m.adwExp[1], m.adwExp[2], m.adwExp[3],
                         m.adwExpMax[0], m.adwExpMax[1], m.adwExpMax[2], m.adwExpMax[3],
                         m.dwInfo1, m.wVehicle, m.btSpeed, m.dwCha, m.btJob, m.dwGuildID, m.dwInfo2};
    for (size_t i = 0; i < std::size(got); ++i) EXPECT_EQ(got[i], i + 2) << "field " << i + 2;
}

TEST_F(MessagesTest, ResultsAndTextsTakeTheirOneField) {
    ResultMsg result{};
    // The one-field readers need no conversation; the fields are written on the spot. The 300-byte
    // text below comes back as 255, the same cut as for the session strings.
    ReadResult(Received(SC_DELETE_CHARACTER_RESULT, testserver::Fields().Byte(DELETE_DONE)), result);
    EXPECT_EQ(result.btResult, DELETE_DONE);
    TextMsg text{};
    ReadText(Received(SC_ALREADY_CONNECTED_TEXT, testserver::Fields().String(std::string(300, 't'))), text);
    EXPECT_EQ(std::string(text.szText), std::string(255, 't'));
}

}  // namespace
}  // namespace frontend
