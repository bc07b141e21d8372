// Character-set tables of message texts: the 7-bit national sets (level 1) with their
// import and export tables, the 8-bit sets (level 2) with the MAC and LATIN-1 import
// tables, and the 7-bit replacement string of messages without a charset (level 0).
// Texts live in memory in the IBM PC set (code page 437).
#pragma once

#include <cstdint>
#include <string_view>

namespace ktb {

constexpr int kLevel1SetCount = 12;
constexpr int kLevel2SetCount = 4;
constexpr int kLevel2Ascii = 0;
constexpr int kLevel2IbmPc = 1;
constexpr int kLevel2Mac = 2;
constexpr int kLevel2Latin1 = 3;

// Set names by index; "" for an index outside the level.
std::string_view Level1SetName(int index);
std::string_view Level2SetName(int index);
// Index of a name (compared case-sensitive), -1 when there is none.
int FindLevel1Set(std::string_view name);
int FindLevel2Set(std::string_view name);

// Level 1: a 7-bit character to its IBM PC code (unlisted characters stay), and an IBM
// PC code from 0x80 to its 7-bit character ('.' when the set has none). Codes outside
// the table's range, and set indexes outside the level, come back unchanged.
uint8_t Level1Import(int set, uint8_t c);
uint8_t Level1Export(int set, uint8_t c);

// Level 2: the one or two IBM PC characters of a MAC or LATIN-1 code from 0x80. Other
// sets and codes below 0x80 give an empty view (the character stays).
std::string_view Level2Import(int set, uint8_t c);

// Level 0: the 7-bit character that replaces an IBM PC code from 0x80; codes below
// 0x80 stay.
uint8_t Level0Char(uint8_t c);
// The 128-character replacement string, for the codes 0x80 to 0xFF in order.
extern const std::string_view kLevel0Replacements;

}  // namespace ktb
