/*
 * Checks the byte-level helpers: little-endian integer reads and writes, fixed-width text fields
 * with and without a NUL terminator, and ASCII-only case folding, comparison and character
 * classes. Each test builds its input bytes by hand and compares results exactly, so a change in
 * byte order, padding or folding shows up as a mismatch.
 */
#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ascii.h"

namespace ktb {
namespace {

TEST(Bytes, LittleEndianFields) {
  // Four fields back to back: 34 12 reads as 0x1234 because the low byte comes first; FE FF is
  // 0xFFFE, which is -2 as a signed 16-bit value; the last four bytes read as 0x80FFFFFF, whose
  // top bit makes it negative as int32.
  const uint8_t raw[] = {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x80};
  EXPECT_EQ(GetU16(raw), 0x1234);
  EXPECT_EQ(GetI16(raw + 2), -2);
  EXPECT_EQ(GetU32(raw + 4), 0x12345678u);
  EXPECT_EQ(GetI32(raw + 8), static_cast<int32_t>(0x80FFFFFFu));

  uint8_t out[12] = {};
  PutU16(out, 0x1234);
  PutI16(out + 2, -2);
  PutU32(out + 4, 0x12345678u);
  PutI32(out + 8, static_cast<int32_t>(0x80FFFFFFu));
  // Writing the same values must reproduce the input byte for byte, so reads and writes agree on
  // order and sign.
  EXPECT_EQ(0, std::memcmp(out, raw, sizeof raw));
}

TEST(Bytes, FixedTextStopsAtNulOrWidth) {
  const uint8_t withNul[6] = {'A', 'B', 0, 'X', 'Y', 'Z'};
  EXPECT_EQ(GetFixedText(withNul, 6), "AB");
  const uint8_t full[4] = {'W', 'X', 'Y', 'Z'};
  EXPECT_EQ(GetFixedText(full, 4), "WXYZ");  // a full field has no terminator
  EXPECT_EQ(GetFixedText(full, 0), "");
}

TEST(Bytes, PutFixedTextPadsAndCuts) {
  std::vector<uint8_t> buf(7, 0xAA);  // one guard byte after a 6-byte field
  EXPECT_TRUE(PutFixedText(buf.data(), 6, "abc"));
  // Shorter text is zero-padded across the whole width, not given just one terminator.
  EXPECT_EQ(buf, (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0, 0xAA}));

  // Five characters plus the terminator fill the six bytes exactly; the guard byte stays 0xAA, so
  // nothing is written past the width.
  EXPECT_TRUE(PutFixedText(buf.data(), 6, "abcde"));
  EXPECT_EQ(buf, (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 0, 0xAA}));

  EXPECT_FALSE(PutFixedText(buf.data(), 6, "abcdef"));  // needs its terminator
  // A refused write leaves the field as it was.
  EXPECT_EQ(buf, (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 0, 0xAA}));

  // The Full variant lets text use the whole width with no terminator, yet still rejects a seventh
  // character.
  EXPECT_TRUE(PutFixedTextFull(buf.data(), 6, "abcdef"));
  EXPECT_EQ(buf, (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0xAA}));

  EXPECT_FALSE(PutFixedTextFull(buf.data(), 6, "abcdefg"));
  EXPECT_EQ(buf, (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 0xAA}));

  // Empty text clears all six bytes.
  EXPECT_TRUE(PutFixedTextFull(buf.data(), 6, ""));
  EXPECT_EQ(buf, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0xAA}));

  // With zero width only empty text fits; the failed call writes nothing, so buf[0] keeps the 0
  // left by the step before.
  EXPECT_TRUE(PutFixedText(buf.data(), 0, ""));
  EXPECT_FALSE(PutFixedText(buf.data(), 0, "x"));
  EXPECT_EQ(buf[0], 0);
}

TEST(Ascii, FoldsOnlyAsciiLetters) {
  // Only a-z and A-Z change: the neighbours '@', '`', '[', ']', '{' and '}' and bytes above 0x7F
  // pass through.
  EXPECT_EQ(ToUpperAscii("abz{}@`AZ\xE9"), "ABZ{}@`AZ\xE9");
  EXPECT_EQ(ToLowerAscii("ABZ[]@`az\xC9"), "abz[]@`az\xC9");
  EXPECT_TRUE(EqualsNoCase("Files.BBS", "FILES.bbs"));
  // Bytes above 0x7F are never folded, so these two differ.
  EXPECT_FALSE(EqualsNoCase("\xE9", "\xC9"));
  EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
  EXPECT_TRUE(StartsWithNoCase("NodeList.123", "nodelist."));
  EXPECT_FALSE(StartsWithNoCase("Node", "nodelist"));
}

TEST(Ascii, CompareNoCaseIsUnsigned) {
  EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
  EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(CompareNoCase("b", "A"), 0);
  // A text that is a prefix of the other sorts first.
  EXPECT_LT(CompareNoCase("AB", "abc"), 0);
  EXPECT_GT(CompareNoCase("\xE9", "z"), 0);  // 0xE9 sorts after ASCII
  // '_' (95) lies between the upper- and lower-case letters: comparing upper-cased texts
  // puts it after 'z'.
  EXPECT_GT(CompareNoCase("_", "z"), 0);
}

TEST(Ascii, SpaceAndDigit) {
  // The six ASCII whitespace characters count; NUL and the byte 0xA0 do not.
  for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(IsSpace(c)) << int(c);
  EXPECT_FALSE(IsSpace('\0'));
  EXPECT_FALSE(IsSpace('\xA0'));
  EXPECT_TRUE(IsDigit('0'));
  EXPECT_TRUE(IsDigit('9'));
  EXPECT_FALSE(IsDigit('a'));
}

}  // namespace
}  // namespace ktb
