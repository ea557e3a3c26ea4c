/*
 * Checks Packet byte by byte: how it lays out a message, how its readers follow the fields, and
 * what both do at the end of the message and of the buffer. Received data enters in two ways:
 * Receive() hands over the opcode and fields as they are, while TakeFrame deciphers a frame whose
 * last block is filled up with zeros. A read past the end logs, gives zeros for what is missing
 * and still advances; a write that does not fit is logged and dropped.
 */
#include <algorithm>
#include <cstring>

#include "NetworkTest.h"
#include "TestServer.h"
#include "net/Packet.h"
#include "net/Protocol.h"

namespace {

using PacketTest = NetworkTest;
using Buffer = std::vector<uint8_t>;

// A received message: size word, then type and fields, read position 4.
void Receive(Packet& packet, const Buffer& body) { packet.TakeMessage(body.data(), static_cast<int>(body.size())); }

TEST_F(PacketTest, KeepAliveIsFourBytes) {
    Packet packet;
    packet.Begin(CS_KEEP_ALIVE);
    EXPECT_EQ(Bytes(packet), (Buffer{0x04, 0x00, 0x00, 0x00}));
}

TEST_F(PacketTest, WritersAppendLittleEndianFields) {
    Packet packet;
    packet.Begin(1).WriteString("ab");
    // 8 = 4 for the header + 2 for the string's count + 2 for its text; no terminating zero is
    // written.
    EXPECT_EQ(Bytes(packet), (Buffer{0x08, 0x00, 0x01, 0x00, 0x02, 0x00, 0x61, 0x62}));

    // Begin starts the same packet over. The 4-byte string ends at its inner zero and goes out as
    // count 1 and 'x', so the size is 4 + 1 + 2 + 4 + 2 + 1 = 14.
    packet.Begin(0x1234).WriteByte(0xAB).WriteWord(0xBEEF).WriteDword(0x01020304).WriteString(std::string("x\0yz", 4));
    EXPECT_EQ(Bytes(packet), (Buffer{0x0E, 0x00, 0x34, 0x12, 0xAB, 0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01, 0x01, 0x00,
                                     'x'}));
    EXPECT_EQ(ErrLog(), "");
}

TEST_F(PacketTest, ReadersFollowTheFields) {
    Packet packet;
    Receive(packet, {0x07, 0x00, 0xAB, 0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 'h', 'i'});
    BYTE b = 0;
    WORD w = 0;
    DWORD d = 0;
    std::string s;
    EXPECT_EQ(packet.GetOpcode(), 7);
    packet.ReadByte(b).ReadWord(w).ReadDword(d).ReadString(s);
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(d, 0x01020304u);
    EXPECT_EQ(s, "hi");
    EXPECT_EQ(packet.GetReadPos(), packet.GetSize());
    EXPECT_EQ(ErrLog(), "");
}

TEST_F(PacketTest, TheMessageSaysWhereItEnds) {
    struct Case {
        Buffer body;
        std::vector<int> remaining;  // before each byte read, then after the last
    };
    const Case cases[] = {
        {{0x07, 0x00}, {0, 0}},
        {{0x07, 0x00, 0xAA}, {1, 0, 0}},
        {{0x07, 0x00, 0xAA, 0xBB, 0xCC}, {3, 2, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        Packet packet;
        Receive(packet, c.body);
        for (size_t i = 0; i < c.remaining.size(); ++i) {
            // In the second case the message ends at 5. The read at the end moves the position to
            // 6, and Remaining() must still say 0, not -1.
            EXPECT_EQ(packet.Remaining(), c.remaining[i]) << c.body.size() << " at " << i;
            EXPECT_EQ(packet.AtEnd(), c.remaining[i] == 0) << c.body.size() << " at " << i;
            BYTE b = 0;
            packet.ReadByte(b);  // the last read is past the end
        }
    }
}

TEST_F(PacketTest, AFrameIsDecipheredIntoThePacket) {
    // The opcode, the DWORD and the string make 2 + 4 + 4 = 10 bytes, filled up to one 16-byte
    // block; with the size word in front, the frame has 18.
    const Buffer frame = support::ServerFrame(0x0102, support::Fields().Dword(0xCAFEBABE).String("ok"));
    ASSERT_EQ(frame.size(), 18u);
    Packet packet;
    packet.Begin(9).WriteDword(1);
    packet.TakeFrame(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(packet.GetSize(), 18);
    EXPECT_EQ(packet.GetReadPos(), 4);
    EXPECT_EQ(packet.GetOpcode(), 0x0102);
    DWORD d = 0;
    std::string s;
    packet.ReadDword(d).ReadString(s);
    EXPECT_EQ(d, 0xCAFEBABEu);
    EXPECT_EQ(s, "ok");
    EXPECT_EQ(packet.Remaining(), 18 - 12);  // the zeros of the last block
    EXPECT_EQ(ErrLog(), "");
}

TEST_F(PacketTest, WipeOverwritesTheWholeBuffer) {
    Packet packet;
    packet.Begin(CS_LOGIN).WriteString("account").WriteString("pa55word");
    BYTE b = 0;
    packet.ReadByte(b);
    packet.Wipe();
    EXPECT_EQ(packet.GetReadPos(), 4);
    EXPECT_TRUE(std::all_of(packet.GetBuffer(), packet.GetBuffer() + BUFFER_SIZE, [](BYTE x) { return x == 0; }));
}

TEST_F(PacketTest, EmptyStringAdvancesByItsCount) {
    Packet packet;
    Receive(packet, {0x07, 0x00, 0x00, 0x00});
    std::string s = "old";
    packet.ReadString(s);
    EXPECT_EQ(s, "");
    EXPECT_EQ(packet.GetReadPos(), 6);
}

TEST_F(PacketTest, ReadPastTheMessageLogsAndAdvances) {
    Packet packet;
    Receive(packet, {0x07, 0x00, 0x11, 0x22, 0x33, 0x44});
    packet.SetSize(6);  // the last two bytes are those of an earlier message behind this one
    DWORD d = 0;
    packet.ReadDword(d);
    // Only 0x11 and 0x22 lie inside the message; the missing upper bytes are zero, not the 0x33
    // and 0x44 behind it. The position still moves by all 4 bytes, from 4 to 8.
    EXPECT_EQ(d, 0x2211u);
    EXPECT_EQ(packet.GetReadPos(), 8);
    EXPECT_NE(ErrLog().find("m_nReadPos + sizeof( DWORD ) <= *m_pwSize"), std::string::npos);
    EXPECT_NE(ErrLog().find("GameClient\\Src\\net\\Packet"), std::string::npos);
}

TEST_F(PacketTest, NothingOfAnEarlierMessageIsReadBehindAFrame) {
    // A long chat line, then a short frame: its string's count passes the frame's end.
    const Buffer earlier = support::ServerFrame(0x0B, support::Fields().String(std::string(200, 'E')));
    // The WORD 100 is read as a string count with no text behind it: the padding's first zero
    // gives an empty string, and the position goes from 7 to 107. The earlier frame had its 'E's
    // there, so stale bytes would make the DWORD 0x45454545.
    const Buffer frame = support::ServerFrame(0x9F, support::Fields().Byte(1).Word(100));
    Packet packet;
    packet.TakeFrame(earlier.data(), static_cast<int>(earlier.size()));
    packet.TakeFrame(frame.data(), static_cast<int>(frame.size()));
    BYTE b = 0;
    std::string s = "old";
    DWORD d = 0xFFFFFFFF;
    packet.ReadByte(b).ReadString(s).ReadDword(d);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(s, "");
    EXPECT_EQ(d, 0u);
    EXPECT_NE(ErrLog().find("m_nReadPos + iLen <= *m_pwSize"), std::string::npos);
}

// A list of WORD entries read by the one list reader; the entries it took.
std::vector<WORD> ReadWords(Packet& packet, long long count) {
    std::vector<WORD> taken;
    packet.ReadList<WORD>(count, "Word list", [](Packet& p, WORD& w) { p.ReadWord(w); },
                          [&taken](WORD w) { taken.push_back(w); });
    return taken;
}

TEST_F(PacketTest, AListStopsWhereItsFrameEnds) {
    struct Case {
        const char* what;
        support::Fields fields;  // behind the count, which is the test's
        long long count;
        std::vector<WORD> taken;
        bool logged;
    };
    // The opcode and up to seven WORDs share one 16-byte block. With two entries sent, ten zero
    // bytes follow, which read as five more entries, so a count of 255 takes seven and then stops.
    // Padding cannot be told from real zero entries; only the end of the frame bounds the list.
    const Case cases[] = {
        {"count as sent", support::Fields().Word(7).Word(8), 2, {7, 8}, false},
        {"fewer than sent", support::Fields().Word(7).Word(8), 1, {7}, false},
        {"count 0", support::Fields().Word(7), 0, {}, false},
        // The frame's last block ends in its padding: a count past the entries takes its zeros, no more.
        {"a count past the entries", support::Fields().Word(7).Word(8), 255, {7, 8, 0, 0, 0, 0, 0}, true},
        {"a block of entries, then nothing", support::Fields().Word(1).Word(2).Word(3).Word(4).Word(5).Word(6).Word(7),
         9, {1, 2, 3, 4, 5, 6, 7}, true},
        {"zero entries last", support::Fields().Word(9).Word(0).Word(0), 3, {9, 0, 0}, false},
        {"zero entries last, a whole block", support::Fields().Word(9).Word(0).Word(0).Word(0).Word(0).Word(0).Word(0),
         7, {9, 0, 0, 0, 0, 0, 0}, false},
        {"a zero entry, then a count past it", support::Fields().Word(9).Word(0), 255, {9, 0, 0, 0, 0, 0, 0}, true},
        {"bytes that are not zero are entries", support::Fields().Word(9).Byte(0).Byte(1), 255,
         {9, 0x100, 0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        const Buffer frame = support::ServerFrame(0x71, c.fields);
        Packet packet;
        packet.TakeFrame(frame.data(), static_cast<int>(frame.size()));
        const int before = ErrLogLines();
        EXPECT_EQ(ReadWords(packet, c.count), c.taken) << c.what;
        EXPECT_EQ(ErrLogLines() - before, c.logged ? 1 : 0) << c.what;
        if (c.logged) {
            const std::string line = "Word list ends after " + std::to_string(c.taken.size()) + " of " +
                                     std::to_string(c.count) + " entries";
            EXPECT_NE(ErrLog().find(line), std::string::npos) << c.what;
        }
    }
}

TEST_F(PacketTest, AListEntryCutByTheMessagesEndIsNotTaken) {
    // The second name's count passes the end: one line, and the first name alone.
    Packet packet;
    // The second name claims 9 bytes and has one. Its partly read text is thrown away with the
    // entry, and the string reader's own failed check stays out of the log, which gets the list's
    // line alone.
    Receive(packet, {0x9F, 0x00, 0x02, 0x00, 'a', 'b', 0x09, 0x00, 'c'});
    std::vector<std::string> names;
    struct Name {
        std::string text;
    };
    const long long taken = packet.ReadList<Name>(
        5, "Name list", [](Packet& p, Name& n) { p.ReadString(n.text); }, [&names](const Name& n) { names.push_back(n.text); });
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(names, (std::vector<std::string>{"ab"}));
    EXPECT_EQ(ErrLogLines(), 1);
    EXPECT_NE(ErrLog().find("Name list ends after 1 of 5 entries"), std::string::npos);
    // Reads after the list are the message's again: logged.
    BYTE b = 0xEE;
    packet.ReadByte(b);
    EXPECT_EQ(b, 0);
    EXPECT_NE(ErrLog().find("m_nReadPos + sizeof( BYTE ) <= *m_pwSize"), std::string::npos);
}

TEST_F(PacketTest, StringWithZeroInsideIsCutButSkippedWhole) {
    Packet packet;
    // The count of 4 covers 'a', the zero, 'b' and 'c'. The text stops at the zero, but the
    // position passes all four, or the next field would be read from the middle of this one.
    Receive(packet, {0x07, 0x00, 0x04, 0x00, 'a', 0x00, 'b', 'c', 0x09});
    std::string s;
    BYTE after = 0;
    packet.ReadString(s).ReadByte(after);
    EXPECT_EQ(s, "a");
    EXPECT_EQ(after, 0x09);
    EXPECT_EQ(ErrLog(), "");
}

TEST_F(PacketTest, CharacterReaderTakesTheRoom) {
    struct Case {
        size_t room;
        std::string text;
        std::string expected;
        bool logged;
    };
    // The room includes the closing zero: 4 holds "abc" but cuts "abcd", which is logged. The
    // 7-byte string is longer than its room of 4 and still not logged, since its text ends at the
    // inner zero after 2 characters.
    const Case cases[] = {
        {8, "abc", "abc", false},
        {4, "abc", "abc", false},
        {4, "abcd", "abc", true},
        {4, std::string("ab\0defg", 7), "ab", false},
        {1, "abc", "", true},
    };
    for (const Case& c : cases) {
        Packet packet;
        Buffer body{0x07, 0x00, uint8_t(c.text.size()), 0x00};
        body.insert(body.end(), c.text.begin(), c.text.end());
        body.push_back(0x5A);
        Receive(packet, body);
        char destination[16];
        // The largest room is 8 of the 16 bytes, so destination[c.room] is inside the array and
        // keeps its 'Z' unless the reader writes too far.
        std::memset(destination, 'Z', sizeof destination);
        const int linesBefore = ErrLogLines();
        BYTE after = 0;
        packet.ReadString(destination, c.room).ReadByte(after);
        EXPECT_EQ(std::string(destination), c.expected) << c.room << " " << c.text;
        EXPECT_EQ(destination[c.room], 'Z') << "wrote past the room";
        EXPECT_EQ(after, 0x5A) << "the whole string is skipped";
        EXPECT_EQ(ErrLogLines() > linesBefore, c.logged) << c.room << " " << c.text;
    }
}

TEST_F(PacketTest, ArrayReaderKnowsItsRoom) {
    Packet packet;
    Receive(packet, {0x07, 0x00, 0x06, 0x00, 'a', 'b', 'c', 'd', 'e', 'f'});
    char name[4];
    packet.ReadString(name);
    EXPECT_STREQ(name, "abc");
}

TEST_F(PacketTest, StdStringReaderKeepsAtMost255Bytes) {
    Packet packet;
    Buffer body{0x07, 0x00, 0x2C, 0x01};  // 300 bytes
    body.insert(body.end(), 300, 'q');
    Receive(packet, body);
    std::string s;
    packet.ReadString(s);
    EXPECT_EQ(s, std::string(255, 'q'));
    // The position passes all 300 bytes though 255 are kept, so a field behind would still be read
    // from its right place.
    EXPECT_EQ(packet.GetReadPos(), 4 + 2 + 300);
}

// A message that fills the whole buffer, its size word then set beyond it as a bad header could give;
// its first string skips to the offset skipTo, where the bytes given lie.
void ReceiveFullBuffer(Packet& packet, int skipTo, const Buffer& at) {
    Buffer body(BUFFER_SIZE - 2, 0);
    // The text of the first string starts at offset 6, behind the header and its own count, so a
    // count of skipTo - 6 ends exactly at skipTo. For 40958 it is 40952 = 0x9FF8, stored as F8 9F.
    const int count = skipTo - 6;
    body[2] = uint8_t(count);
    body[3] = uint8_t(count >> 8);
    std::copy(at.begin(), at.end(), body.begin() + (skipTo - 2));
    Receive(packet, body);
    // With a size this large the end of the message no longer stops a read, and only the check
    // against BUFFER_SIZE is left.
    packet.SetSize(0xFFFF);
    std::string skipped;
    packet.ReadString(skipped);
}

TEST_F(PacketTest, NothingIsReadPastTheBuffer) {
    Packet packet;
    ReceiveFullBuffer(packet, BUFFER_SIZE - 2, {0x11, 0x22});
    ASSERT_EQ(packet.GetReadPos(), BUFFER_SIZE - 2);
    DWORD d = 0xFFFFFFFF;
    packet.ReadDword(d);
    EXPECT_EQ(d, 0x2211u);
    EXPECT_NE(ErrLog().find("m_nReadPos + sizeof( DWORD ) <= BUFFER_SIZE"), std::string::npos);

    // A string whose count runs past the end: the bytes inside are taken, the rest ends the text.
    Packet other;
    ReceiveFullBuffer(other, BUFFER_SIZE - 4, {0xFF, 0xFF, 0x11, 0x22});
    ASSERT_EQ(other.GetReadPos(), BUFFER_SIZE - 4);
    std::string s;
    other.ReadString(s);
    EXPECT_EQ(s, "\x11\x22");
    // The position moves by the whole claimed count, to 40958 + 65535 = 106493, far outside the
    // buffer; the next read must notice that and give 0.
    EXPECT_EQ(other.GetReadPos(), BUFFER_SIZE - 2 + 0xFFFF);
    BYTE b = 0xEE;
    other.ReadByte(b);
    EXPECT_EQ(b, 0);
}

TEST_F(PacketTest, WritesThatWouldPassTheBufferAreDropped) {
    Packet packet;
    packet.Begin(9);
    const std::string chunk(9998, 'w');
    for (int i = 0; i < 4; ++i) packet.WriteString(chunk);  // 4 + 4 x 10000 = 40004
    ASSERT_EQ(packet.GetSize(), 40004);
    packet.WriteString(std::string(955, 'x'));  // 40004 + 957 = 40961: one byte too many
    // Dropped whole: the count word alone would have fitted, yet it is not written either.
    EXPECT_EQ(packet.GetSize(), 40004);
    EXPECT_NE(ErrLog().find("*m_pwSize + sizeof( WORD ) + nLen <= BUFFER_SIZE"), std::string::npos);
    packet.WriteString(std::string(954, 'x'));  // exactly fills the buffer
    EXPECT_EQ(packet.GetSize(), BUFFER_SIZE);
    packet.WriteByte(1).WriteWord(2).WriteDword(3);
    EXPECT_EQ(packet.GetSize(), BUFFER_SIZE);
    EXPECT_NE(ErrLog().find("*m_pwSize + sizeof( BYTE ) <= BUFFER_SIZE"), std::string::npos);
    EXPECT_NE(ErrLog().find("*m_pwSize + sizeof( DWORD ) <= BUFFER_SIZE"), std::string::npos);
}

TEST_F(PacketTest, SizeChecksLogTheirLines) {
    Packet packet;
    packet.SetSize(3);
    EXPECT_NE(ErrLog().find("nSize >= 4"), std::string::npos);
    packet.SetSize(BUFFER_SIZE + 1);
    EXPECT_NE(ErrLog().find("nSize <= BUFFER_SIZE"), std::string::npos);
}

TEST_F(PacketTest, CopyKeepsItsOwnSizeWord) {
    Packet a;
    a.Begin(3).WriteByte(1);
    Packet b(a);
    a.Begin(4);
    // The packet reaches its size through a pointer into its buffer. A copy that kept the pointer
    // of the first packet would follow that one's new Begin and report 4 here instead of 5.
    EXPECT_EQ(b.GetSize(), 5);
    EXPECT_EQ(b.GetOpcode(), 3);
    // The copy's size word is its own: reading the copy sees its own bytes.
    BYTE value = 0;
    b.ReadByte(value);
    EXPECT_EQ(value, 1);
}

}  // namespace
