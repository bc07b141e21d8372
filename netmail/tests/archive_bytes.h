// ZIP and tar archives written byte by byte, for packets that no packer would make:
// absolute and "../" names, links, names with control characters.
//
// ZIP (stored members, made on Unix).
// Local header, 30 bytes + name + data: signature 0x04034b50, version needed 10 at 4,
// flags 6, method 8 (0 stored), time 10, date 12, CRC-32 14, sizes 18 and 22, name length
// 26, extra length 28. Central header, 46 bytes + name: signature 0x02014b50, made by 4
// (0x031E: Unix, 3.0), needed 6, flags 8, method 10, time 12, date 14, CRC-32 16, sizes 20
// and 24, name length 28, extra 30, comment 32, disk 34, internal attributes 36, external
// attributes 38 (the Unix mode in the high 16 bits), local header offset 42. End record,
// 22 bytes: signature 0x06054b50, disk numbers 4 and 6, entries 8 and 10, central size 12,
// central offset 16, comment length 20.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "config/crc32.h"
#include "tests/support/record_bytes.h"

namespace ktb::testing {

struct ZipMember {
  std::string name;
  std::string data;            // a link's data is its target
  uint32_t mode = 0100644;     // 0120777 for a link, 040755 for a directory
};

inline std::string ZipBytes(const std::vector<ZipMember>& members) {
  constexpr uint16_t kDosTime = (12 << 11) | (30 << 5);             // 12:30:00
  constexpr uint16_t kDosDate = ((2024 - 1980) << 9) | (3 << 5) | 4;  // 2024-03-04
  std::string local, central;
  for (const ZipMember& m : members) {
    const uint32_t crc = Crc32Bytes(m.data.data(), m.data.size());
    const auto size = static_cast<uint32_t>(m.data.size());
    const auto nameLength = static_cast<uint16_t>(m.name.size());
    RecordBytes l(30);
    l.U32(0, 0x04034b50).U16(4, 10).U16(10, kDosTime).U16(12, kDosDate).U32(14, crc).U32(18, size);
    l.U32(22, size).U16(26, nameLength);
    RecordBytes c(46);
    c.U32(0, 0x02014b50).U16(4, 0x031E).U16(6, 10).U16(12, kDosTime).U16(14, kDosDate).U32(16, crc);
    c.U32(20, size).U32(24, size).U16(28, nameLength).U32(38, m.mode << 16);
    c.U32(42, static_cast<uint32_t>(local.size()));
    local += l.str() + m.name + m.data;
    central += c.str() + m.name;
  }
  const auto count = static_cast<uint16_t>(members.size());
  RecordBytes end(22);
  end.U32(0, 0x06054b50).U16(8, count).U16(10, count).U32(12, static_cast<uint32_t>(central.size()));
  end.U32(16, static_cast<uint32_t>(local.size()));
  return local + central + end.str();
}

// ustar, 512-byte blocks: name 0 (100), mode 100 (8, octal), uid 108, gid 116, size 124
// (12, octal), mtime 136 (12), checksum 148 (8: the byte sum with this field as blanks,
// "%06o" NUL blank), type 156 ('0' file, '2' link, '5' directory), link name 157 (100),
// "ustar" NUL at 257, "00" at 263. The data follows, padded to a block; two zero blocks
// end the archive.
inline std::string TarBytes(const std::vector<ZipMember>& members) {
  auto octal = [](std::string& block, size_t at, size_t width, uint64_t value) {
    std::snprintf(block.data() + at, width, "%0*llo", static_cast<int>(width - 1),
                  static_cast<unsigned long long>(value));
  };
  std::string out;
  for (const ZipMember& m : members) {
    const bool link = (m.mode & 0170000) == 0120000;
    const bool dir = (m.mode & 0170000) == 040000;
    std::string block(512, '\0');
    block.replace(0, m.name.size(), m.name);
    octal(block, 100, 8, m.mode & 07777);
    octal(block, 108, 8, 0);
    octal(block, 116, 8, 0);
    octal(block, 124, 12, link || dir ? 0 : m.data.size());
    octal(block, 136, 12, 1700000000);
    block[156] = link ? '2' : dir ? '5' : '0';
    if (link) block.replace(157, m.data.size(), m.data);
    block.replace(257, 6, std::string("ustar\0", 6));
    block.replace(263, 2, "00");
    block.replace(148, 8, 8, ' ');
    unsigned sum = 0;
    for (char c : block) sum += static_cast<unsigned char>(c);
    std::snprintf(block.data() + 148, 8, "%06o", sum);
    block[155] = ' ';
    out += block;
    if (!link && !dir) {
      out += m.data;
      out.append((512 - m.data.size() % 512) % 512, '\0');
    }
  }
  out.append(1024, '\0');
  return out;
}

}  // namespace ktb::testing
