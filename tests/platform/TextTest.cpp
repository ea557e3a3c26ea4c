/*
 * Pins down the conversion between CP949 and UTF-8 with fixed byte strings: round trips, a single
 * '?' for what cannot be converted, and the edges of the lead byte range.
 */
#include <gtest/gtest.h>

#include "Platform/Text.h"

using namespace Platform;

TEST(Text, HangulRoundTrip) {
    const std::string cp949 = "\xbd\xba\xc5\xa9\xb8\xb3\xc6\xae abc";  // "스크립트 abc"
    const std::string utf8 = "\xec\x8a\xa4\xed\x81\xac\xeb\xa6\xbd\xed\x8a\xb8 abc";
    EXPECT_EQ(Cp949ToUtf8(cp949), utf8);
    EXPECT_EQ(Utf8ToCp949(utf8), cp949);
    EXPECT_EQ(Utf8ToCp949(Cp949ToUtf8("\xb0\xa1")), "\xb0\xa1");  // 가
    EXPECT_EQ(Cp949ToUtf8(""), "");
}

TEST(Text, InvalidBytesBecomeQuestionMarks) {
    // The literal is split because a b right after \xff would be read as part of the hex escape.
    EXPECT_EQ(Cp949ToUtf8("a\xff" "b"), "a?b");
    EXPECT_EQ(Cp949ToUtf8("ab\xb0"), "ab?");  // a lead byte cut off at the end
    EXPECT_EQ(Utf8ToCp949("a\xf0\x9f\x98\x80" "b"), "a?b");  // an emoji CP949 lacks: one '?'
    EXPECT_EQ(Utf8ToCp949("a\xc3" "b"), "a?b");  // broken UTF-8
}

TEST(Text, LeadBytes) {
    EXPECT_FALSE(IsCp949LeadByte(0x41));
    // 0x80 and 0xFF lie just outside the range, 0x81 and 0xFE just inside.
    EXPECT_FALSE(IsCp949LeadByte(0x80));
    EXPECT_TRUE(IsCp949LeadByte(0x81));
    EXPECT_TRUE(IsCp949LeadByte(0xB0));
    EXPECT_TRUE(IsCp949LeadByte(0xFE));
    EXPECT_FALSE(IsCp949LeadByte(0xFF));
}
