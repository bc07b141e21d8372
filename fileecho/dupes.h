// The duplicate database of the file echoes: one DOS text file per area in the node
// directory, named "%s%04X.KTD" (the first four characters of the upper-case area tag, then
// the low 16 bits of the tag's CRC-32 as four upper-case hex digits; areas that share both
// share the file). One line per imported file, only ever appended:
//   "%-15s %08lX"  the file name upper-case, left-aligned in 15 columns; its CRC-32.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ktb {

// IsDupe results.
constexpr int kNotSeen = 0;
constexpr int kNameSeen = 1;         // the name, with another CRC
constexpr int kNameAndCrcSeen = 2;

// The database's file name for an area tag; "" for a tag that cannot name a file there.
std::string DupeFileName(std::string_view areaTag);

// Looks the file up in the area's database in the node directory (lines read whole).
int IsDupe(std::string_view nodeDir, std::string_view areaTag, std::string_view fileName,
           uint32_t crc);
// Appends the file's line: 0, or -1 when the database cannot be opened for appending.
int AddDupe(std::string_view nodeDir, std::string_view areaTag, std::string_view fileName,
            uint32_t crc);

}  // namespace ktb
