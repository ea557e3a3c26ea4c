/*
 * Checks the client's Rijndael cipher against published answers and against OpenSSL, then the
 * packet functions built on it. The parameterised tests run once for each code path: table,
 * hardware and wide. A path the processor lacks is skipped, so a pass on one machine may not have
 * covered all three. The remaining tests cover path choice, key sizes and the shared packet key,
 * and compare DecryptPacket and EncryptPacket with OpenSSL at whole and partial block lengths.
 */
#include <random>

#include "NetworkTest.h"
#include "OpenSslAes.h"
#include "net/Rijndael.h"
#include "TestServer.h"

namespace {

using Buffer = std::vector<uint8_t>;

// Takes two digits at a time; an odd last digit is dropped and an empty string gives an empty
// buffer.
Buffer Hex(const std::string& hex) {
    Buffer out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

class RijndaelPathTest : public ::testing::TestWithParam<CRijndael::Path> {
protected:
    // GTEST_SKIP leaves SetUp and the test body does not run, so SelectPath is only required to
    // succeed where the instructions exist.
    void SetUp() override {
        if (GetParam() == CRijndael::PATH_HARDWARE && !CRijndael::HasAesInstructions())
            GTEST_SKIP() << "no AES instructions on this processor";
        if (GetParam() == CRijndael::PATH_WIDE && !CRijndael::HasWideAesInstructions())
            GTEST_SKIP() << "no wide AES instructions on this processor";
        ASSERT_TRUE(m_cipher.SelectPath(GetParam()));
    }
    CRijndael m_cipher;
};

// FIPS-197 appendix C.1 to C.3.
TEST_P(RijndaelPathTest, KnownAnswers) {
    struct Vector {
        int bits;
        const char* key;
        const char* cipher;
    };
    const Vector vectors[] = {
        {128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    const Buffer plain = Hex("00112233445566778899aabbccddeeff");
    for (const Vector& v : vectors) {
        ASSERT_TRUE(m_cipher.SetKey(Hex(v.key).data(), v.bits));
        BYTE out[16], back[16];
        m_cipher.EncryptBlock(plain.data(), out);
        EXPECT_EQ(Buffer(out, out + 16), Hex(v.cipher)) << v.bits;
        m_cipher.DecryptBlock(out, back);
        EXPECT_EQ(Buffer(back, back + 16), plain) << v.bits;
    }
}

// Random keys of every size and runs of 1 to 21 blocks (the hardware path takes eight at a time, the
// wide path sixteen, and each has its own code for every run left over).
TEST_P(RijndaelPathTest, AgreesWithOpenSsl) {
    // The fixed seed gives the same keys and blocks on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int bits : {128, 192, 256}) {
        // 21 blocks are two batches of eight with five over, or one batch of sixteen with five
        // over. Starting at 1 also reaches every leftover of 1 to 7 and of 1 to 15.
        for (size_t blocks = 1; blocks <= 21; ++blocks) {
            Buffer key(bits / 8), plain(16 * blocks), ours(plain.size()), theirs(plain.size());
            for (auto& b : key) b = static_cast<uint8_t>(random());
            for (auto& b : plain) b = static_cast<uint8_t>(random());
            ASSERT_TRUE(m_cipher.SetKey(key.data(), bits));
            m_cipher.EncryptBlocks(plain.data(), ours.data(), blocks);
            ASSERT_TRUE(testserver::OpenSslEcb(true, key.data(), bits, plain.data(), theirs.data(), plain.size()));
            EXPECT_EQ(ours, theirs) << bits << " bits, " << blocks << " blocks";
            // The random plain bytes now serve as ciphertext. That works because each block is
            // deciphered on its own and no padding is checked. theirs is overwritten here and
            // stays the reference for the in-place run too.
            ASSERT_TRUE(testserver::OpenSslEcb(false, key.data(), bits, plain.data(), theirs.data(), plain.size()));
            m_cipher.DecryptBlocks(plain.data(), ours.data(), blocks);
            EXPECT_EQ(ours, theirs) << bits << " bits, " << blocks << " blocks";
            // In place, as a frame could be.
            Buffer inPlace = plain;
            // Source and target are the same memory, so a path that wrote a block before reading
            // all the input it still needed would give a different result.
            m_cipher.DecryptBlocks(inPlace.data(), inPlace.data(), blocks);
            EXPECT_EQ(inPlace, theirs) << bits << " bits, " << blocks << " blocks in place";
        }
    }
}

// The frame bodies the client meets, from one block to the largest (10224 bytes): the runs of two to
// seven blocks and what is left after each batch of eight take their own interleaved code.
TEST_P(RijndaelPathTest, FrameSizesAgreeWithOpenSsl) {
    std::mt19937 random(77);
    ASSERT_TRUE(m_cipher.SetKey(g_btPacketKey, 128));
    // The larger sizes sit around the batch limits: 240 bytes are 15 blocks, one short of a wide
    // batch, 1040 are 65, one over a multiple of both eight and sixteen, and 10224 are 639, which
    // leaves 7 after batches of eight and 15 after batches of sixteen.
    for (size_t bytes : {16u, 32u, 48u, 64u, 80u, 96u, 112u, 128u, 144u, 240u, 256u, 1024u, 1040u, 10224u}) {
        Buffer cipher(bytes), ours(bytes), theirs(bytes);
        for (auto& b : cipher) b = static_cast<uint8_t>(random());
        ASSERT_TRUE(testserver::OpenSslEcb(false, g_btPacketKey, 128, cipher.data(), theirs.data(), bytes));
        m_cipher.DecryptBlocks(cipher.data(), ours.data(), bytes / 16);
        EXPECT_EQ(ours, theirs) << bytes << " bytes";
        Buffer encrypted(bytes);
        // Enciphering OpenSSL's plaintext must give back the random input, so both directions are
        // checked without a second reference call.
        m_cipher.EncryptBlocks(theirs.data(), encrypted.data(), bytes / 16);
        EXPECT_EQ(encrypted, cipher) << bytes << " bytes enciphered again";
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RijndaelPathTest,
                         ::testing::Values(CRijndael::PATH_TABLE, CRijndael::PATH_HARDWARE, CRijndael::PATH_WIDE),
                         [](const auto& info) {
                             // The names become part of the test names, so they must be unique and
                             // hold only letters, digits or underscores.
                             return info.param == CRijndael::PATH_TABLE ? "Table" : info.param == CRijndael::PATH_HARDWARE ? "Hardware" : "Wide";
                         });

using RijndaelTest = NetworkTest;

// The client's cipher takes the widest instructions the processor has; a path without its
// instructions is refused and leaves the path as it was.
TEST_F(RijndaelTest, TheWidestPathIsTakenAndAMissingOneRefused) {
    CRijndael cipher;
    const CRijndael::Path widest = CRijndael::HasWideAesInstructions() ? CRijndael::PATH_WIDE
                                   : CRijndael::HasAesInstructions()   ? CRijndael::PATH_HARDWARE
                                                                       : CRijndael::PATH_TABLE;
    // No path has been selected yet, so this is the constructor's own choice.
    EXPECT_EQ(cipher.GetPath(), widest);
    EXPECT_EQ(g_Rijndael.GetPath(), widest);
    // Going to the table path first gives a known state: if the wide path is then refused, GetPath
    // must still report the table.
    ASSERT_TRUE(cipher.SelectPath(CRijndael::PATH_TABLE));
    EXPECT_EQ(cipher.SelectPath(CRijndael::PATH_WIDE) != 0, CRijndael::HasWideAesInstructions());
    if (!CRijndael::HasWideAesInstructions()) EXPECT_EQ(cipher.GetPath(), CRijndael::PATH_TABLE);
    ASSERT_TRUE(cipher.SelectPath(CRijndael::PATH_AUTO));
    // After PATH_AUTO the cipher reports the path it settled on, not PATH_AUTO itself.
    EXPECT_EQ(cipher.GetPath(), widest);
}

TEST_F(RijndaelTest, OtherKeySizesAreRefused) {
    CRijndael cipher;
    const BYTE key[32] = {};
    EXPECT_FALSE(cipher.SetKey(key, 100));
    EXPECT_FALSE(cipher.SetKey(nullptr, 128));
    // The two refusals before this must not keep the same object from taking a valid key.
    EXPECT_TRUE(cipher.SetKey(key, 128));
    EXPECT_STREQ(cipher.GetName(), "rijndael");
}

// The client and the test server each hold the packet key. If they differed, frames from one would
// decipher to noise in the other.
TEST_F(RijndaelTest, PacketKeyIsTheInstallationSetting) {
    const testserver::Key key = testserver::PacketKey();
    EXPECT_EQ(Buffer(g_btPacketKey, g_btPacketKey + 16), Buffer(key.begin(), key.end()));
}

// The glue the receive loops call, at the frame sizes, into a packet behind its size word.
TEST_F(RijndaelTest, GlueAgreesWithOpenSslAtEveryFrameSize) {
    std::mt19937 random(78);
    for (unsigned bytes : {16u, 32u, 48u, 64u, 96u, 128u, 256u, 1024u, 10224u}) {
        // The packet has two more bytes than the body and is filled with 0xEE, so a write in front
        // of the target would change the bytes kept for the size word.
        Buffer cipher(bytes), theirs(bytes), packet(bytes + 2, 0xEE);
        for (auto& b : cipher) b = static_cast<uint8_t>(random());
        ASSERT_TRUE(testserver::OpenSslEcb(false, g_btPacketKey, 128, cipher.data(), theirs.data(), bytes));
        EXPECT_EQ(DecryptPacket(cipher.data(), packet.data() + 2, bytes), bytes);
        EXPECT_EQ(Buffer(packet.begin() + 2, packet.end()), theirs) << bytes << " bytes";
        EXPECT_EQ(packet[0], 0xEE);
        EXPECT_EQ(packet[1], 0xEE);
    }
}

TEST_F(RijndaelTest, GlueRoundsUpToWholeBlocks) {
    Buffer plain(48);
    // The factor 7 makes all 48 bytes different, so swapped or repeated blocks can't go unnoticed.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7);
    Buffer theirs(48), ours(48, 0xEE);
    ASSERT_TRUE(testserver::OpenSslEcb(true, g_btPacketKey, 128, plain.data(), theirs.data(), 48));
    EXPECT_EQ(DecryptPacket(theirs.data(), ours.data(), 0), 0u);
    EXPECT_EQ(ours, Buffer(48, 0xEE));
    // 17 bytes round up to two blocks, so 32 are read and written and both buffers need that room.
    // Length 0 writes nothing, and byte 32 must still be 0xEE.
    EXPECT_EQ(DecryptPacket(theirs.data(), ours.data(), 17), 32u);
    EXPECT_EQ(Buffer(ours.begin(), ours.begin() + 32), Buffer(plain.begin(), plain.begin() + 32));
    EXPECT_EQ(ours[32], 0xEE);
    EXPECT_EQ(EncryptPacket(plain.data(), ours.data(), 48), 48u);
    EXPECT_EQ(ours, theirs);
}

}  // namespace
