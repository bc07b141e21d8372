/*
 * Checks the CRC-32 helpers. Crc32Text gives the finished checksum and Crc32Raw the register
 * before the final inversion. Crc32Bytes gives the same result as Crc32Text for a pointer and a
 * length. Crc32File gives the checksum of a file's bytes, finds the file by name regardless of
 * case, and gives 0 when the path is missing or is a directory.
 */
#include "config/crc32.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch.h"

namespace ktb {
namespace {

// Bitwise CRC-32 over the reflected polynomial, independent of zlib.
uint32_t ReferenceCrc(std::string_view bytes, bool finalInversion) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only on a set bit, with no branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return finalInversion ? ~crc : crc;
}

std::string PatternBytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    // A linear congruential step; each byte takes the top byte of the state because the low bits
    // of this generator repeat quickly.
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

TEST(Crc32, KnownVectors) {
  EXPECT_EQ(Crc32Text("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32Text(""), 0u);
  EXPECT_EQ(Crc32Text("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // Raw is the bitwise complement of Text, so an empty input leaves the all-ones starting
  // register.
  EXPECT_EQ(Crc32Raw("123456789"), ~0xCBF43926u);
  EXPECT_EQ(Crc32Raw(""), 0xFFFFFFFFu);
}

TEST(Crc32, AgreesWithBitwiseReference) {
  for (size_t n : {1u, 7u, 255u, 1024u, 1025u, 4099u}) {
    std::string bytes = PatternBytes(n);
    EXPECT_EQ(Crc32Text(bytes), ReferenceCrc(bytes, true)) << n;
    EXPECT_EQ(Crc32Raw(bytes), ReferenceCrc(bytes, false)) << n;
    EXPECT_EQ(Crc32Bytes(bytes.data(), bytes.size()), Crc32Text(bytes)) << n;
  }
}

TEST(Crc32File, EqualsTheCrcOfTheBytes) {
  testing::ScratchDir dir;
  // Sizes around the read block and a 3 MB file that takes many blocks.
  for (size_t n : {size_t{0}, size_t{1}, size_t{256 * 1024 - 1}, size_t{256 * 1024},
                   size_t{256 * 1024 + 1}, size_t{3 * 1024 * 1024 + 17}}) {
    std::string bytes = PatternBytes(n);
    std::string path = dir.Put("DATA.BIN", bytes);
    EXPECT_EQ(Crc32File(path), ReferenceCrc(bytes, true)) << n;
  }
}

TEST(Crc32File, FoundWithoutRegardToCase) {
  testing::ScratchDir dir;
  dir.Put("Archive.ZIP", "123456789");
  EXPECT_EQ(Crc32File(dir / "ARCHIVE.zip"), 0xCBF43926u);
}

TEST(Crc32File, MissingFileOrDirectoryGivesZero) {
  testing::ScratchDir dir;
  EXPECT_EQ(Crc32File(dir / "NOPE.ZIP"), 0u);
  EXPECT_EQ(Crc32File(dir.path()), 0u);
}

}  // namespace
}  // namespace ktb
