// The launcher's CRC-32 (zlib's, behind the format's interface) against zlib called directly and the
// format's check value: every length up to a few blocks, every alignment, and chained in pieces.
#include <gtest/gtest.h>
#include "LauncherTestSupport.h"
#include "launcher/UdtFormat.h"

using namespace LauncherTest;

namespace {

TEST(Crc32Test, AgreesWithZlib) {
    const std::string data = RandomData(21, 1 << 20);
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 0; length <= 100; ++length) {
            std::string part = data.substr(offset, length);
            ASSERT_EQ(ZlibCrc32(part), Udt::Crc32(part.data(), part.size())) << offset << "+" << length;
        }
    }
    for (const std::string& bytes : {data, TextData(22, 300001), std::string(70000, '\0'), std::string(9999, '\xff')})
        EXPECT_EQ(ZlibCrc32(bytes), Udt::Crc32(bytes.data(), bytes.size())) << bytes.size();
    EXPECT_EQ(0xCBF43926u, Udt::Crc32("123456789", 9));  // the format's check value
}

TEST(Crc32Test, ChainedInPiecesAgreesWithZlib) {
    const std::string data = BinaryData(23, 200000);
    uint32_t crc = 0;
    size_t at = 0;
    for (size_t piece = 1; at < data.size(); piece = piece * 3 % 4099 + 1) {
        size_t n = std::min(piece, data.size() - at);
        crc = Udt::Crc32(data.data() + at, n, crc);
        at += n;
    }
    EXPECT_EQ(ZlibCrc32(data), crc);
}

}  // namespace
