/*
 * Converts single characters between the in-memory IBM PC set and three other kinds of set: the
 * national 7-bit sets (level 1), the MAC and LATIN-1 8-bit sets (level 2), and a plain 7-bit
 * fallback (level 0). BuildLevel1 turns the NationalSet pairs and ExtraExports into lookup arrays
 * at compile time, so each import or export is one array read. Every lookup checks its set index
 * and code range first, and gives back the input unchanged, or an empty view, when either is out
 * of range.
 */
#include "msgbase/charset.h"

#include <array>

namespace ktb {
namespace {

using namespace std::string_view_literals;

// Index order here is also the order of kNationalSets and the set field of kExtraExports, so
// inserting a name shifts every later set.
constexpr std::array<std::string_view, kLevel1SetCount> kLevel1Names = {
    "CANADIAN", "DUTCH", "FINNISH", "FRENCH", "GERMAN", "ITALIAN",
    "NORWEG",   "PORTU", "SPANISH", "SWEDISH", "SWISS", "UK"};
// Positions must match kLevel2Ascii through kLevel2Latin1 in the header, because Level2Import
// compares set against those constants.
constexpr std::array<std::string_view, kLevel2SetCount> kLevel2Names = {"ASCII", "IBMPC", "MAC",
                                                                       "LATIN-1"};

// Each national set: the 7-bit characters it redefines and the IBM PC code of each, as
// two strings of equal length.
struct NationalSet {
  std::string_view from;
  // Must be at least as long as from: BuildLevel1 reads to[i] for each position i of from.
  std::string_view to;
};
constexpr std::array<NationalSet, kLevel1SetCount> kNationalSets = {{
    {"@[\\]^`{|}~"sv, "\x85\x83\x87\x88\x8C\x93\x82\x97\x8A\x96"sv},  // CANADIAN
    {"#@[\\]{|}~"sv, "\x9C\x3F\x98\xAB\x7C\xAC\x9F\x7E\x60"sv},       // DUTCH
    {"[\\]^`{|}~"sv, "\x8E\x99\x8F\x9A\x82\x84\x94\x86\x81"sv},       // FINNISH
    {"#@[\\]{|~"sv, "\x9C\x85\xF8\x87\x15\x8A\x97\x23"sv},            // FRENCH
    {"@[\\]{|}~"sv, "\x15\x8E\x99\x9A\x84\x94\x81\xE1"sv},            // GERMAN
    {"#@[\\]`{|}~"sv, "\x9C\x15\xF8\x87\x82\x97\x85\x95\x8A\x8D"sv},  // ITALIAN
    {"[\\]{|}"sv, "\x92\x9D\x8F\x91\x9B\x86"sv},                       // NORWEG
    {"[\\]{|}"sv, "\x41\x80\x4F\x61\x87\x6F"sv},                       // PORTU
    {"#@[\\]{}~"sv, "\x9C\x15\xAD\xA5\xA8\xF8\x87\xA4"sv},            // SPANISH
    {"@[\\]^`{|}~"sv, "\x90\x8E\x99\x8F\x9A\x82\x84\x94\x86\x81"sv},  // SWEDISH
    {"#@[\\]^_`{|}~"sv, "\x97\x85\x82\x87\x88\x8C\x8A\x93\x84\x94\x81\x96"sv},  // SWISS
    {"#"sv, "\x9C"sv},                                                  // UK
}};

// One extra export per set beyond the inverse of its import table.
struct ExtraExport {
  int set;
  uint8_t code;
  char to;
};
// Applied after every national pair, so it overrides whatever exportHigh held for that code; code
// must be 0x80 or above, or the index e.code - 0x80 wraps.
constexpr ExtraExport kExtraExports[] = {{3 /* FRENCH */, 0x82, '{'}};

struct Level1Tables {
  std::array<std::array<uint8_t, 128>, kLevel1SetCount> import{};      // index c
  std::array<std::array<uint8_t, 128>, kLevel1SetCount> exportHigh{};  // index c - 0x80
};

// Each set starts with an identity import and '.' for every high export, then takes its pairs in
// order. For UK, import['#'] becomes 0x9C and exportHigh[0x1C] becomes '#'. When two pairs share a
// to code, the later pair wins in export.
constexpr Level1Tables BuildLevel1() {
  Level1Tables t{};
  for (int s = 0; s < kLevel1SetCount; ++s) {
    for (int c = 0; c < 128; ++c) t.import[s][c] = static_cast<uint8_t>(c);
    for (int c = 0; c < 128; ++c) t.exportHigh[s][c] = '.';
    const NationalSet& n = kNationalSets[s];
    for (size_t i = 0; i < n.from.size(); ++i) {
      const auto from = static_cast<uint8_t>(n.from[i]);
      const auto to = static_cast<uint8_t>(n.to[i]);
      t.import[s][from] = to;
      // A to code below 0x80, as in DUTCH and PORTU, changes only the import: the export table
      // covers only the high half.
      if (to >= 0x80) t.exportHigh[s][to - 0x80] = from;
    }
  }
  for (const ExtraExport& e : kExtraExports) t.exportHigh[e.set][e.code - 0x80] = e.to;
  return t;
}
// Built during compilation, so no call can see the tables half filled.
constexpr Level1Tables kLevel1 = BuildLevel1();

// Mac OS Roman, 0x80 to 0xFF.
constexpr std::array<std::string_view, 128> kMacTable = {
    "\x8E", "\x8F", "\x80", "\x90", "\xA5", "\x99", "\x9A", "\xA0",  // 80
    "\x85", "\x83", "\x84", "a~",   "\x86", "\x87", "\x82", "\x8A",  // 88
    "\x88", "\x89", "\xA1", "\x8D", "\x8C", "\x8B", "\xA4", "\xA2",  // 90
    "\x95", "\x93", "\x94", "o~",   "\xA3", "\x97", "\x96", "\x81",  // 98
    "+",    "\xF8", "\x9B", "\x9C", "\x15", "\xF9", "\x14", "\xE1",  // A0
    "R",    "c",    "TM",   "'",    "\"",   "!=",   "\x92", "O",     // A8
    "\xEC", "\xF1", "\xF3", "\xF2", "\x9D", "\xE6", "\xEB", "\xE4",  // B0
    "\xE3", "\xE3", "S",    "\xA6", "\xA7", "\xEA", "\x91", "o",     // B8
    "\xA8", "\xAD", "\xAA", "\xFB", "\x9F", "\xF7", "D",    "\xAE",  // C0
    "\xAF", "..",   "\xFF", "A`",   "A~",   "O~",   "OE",   "oe",    // C8
    "-",    "-",    "\"",   "\"",   "'",    "'",    "\xF6", "o",     // D0
    "\x98", "Y",    "/",    "*",    "<",    ">",    "fi",   "fl",    // D8
    "+",    "\xFA", ",",    "\"",   "%",    "A^",   "E^",   "A'",    // E0
    "E",    "E`",   "I'",   "I^",   "I",    "I`",   "O'",   "O^",    // E8
    "?",    "O`",   "U'",   "U^",   "U`",   "i",    "^",    "~",     // F0
    "-",    "'",    "\xFA", "\xF8", ",",    "\"",   ",",    "^",     // F8
};

// ISO 8859-1, 0x80 to 0xFF. The C1 range reads as Windows-1252, which is what most
// senders that say LATIN-1 actually write there.
constexpr std::array<std::string_view, 128> kLatin1Table = {
    "E",    "?",    ",",    "\x9F", "\"",   "..",   "+",    "+",     // 80
    "^",    "%",    "S",    "<",    "OE",   "?",    "Z",    "?",     // 88
    "?",    "'",    "'",    "\"",   "\"",   "\xF9", "-",    "-",     // 90
    "~",    "TM",   "s",    ">",    "oe",   "?",    "z",    "Y",     // 98
    "\xFF", "\xAD", "\x9B", "\x9C", "*",    "\x9D", "|",    "\x15",  // A0
    "\"",   "c",    "\xA6", "\xAE", "\xAA", "-",    "R",    "-",     // A8
    "\xF8", "\xF1", "\xFD", "3",    "'",    "\xE6", "\x14", "\xFA",  // B0
    ",",    "1",    "\xA7", "\xAF", "\xAC", "\xAB", "?",    "\xA8",  // B8
    "A`",   "A'",   "A^",   "A~",   "\x8E", "\x8F", "\x92", "\x80",  // C0
    "E`",   "\x90", "E^",   "E",    "I`",   "I'",   "I^",   "I",     // C8
    "D",    "\xA5", "O`",   "O'",   "O^",   "O~",   "\x99", "x",     // D0
    "O",    "U`",   "U'",   "U^",   "\x9A", "Y'",   "P",    "\xE1",  // D8
    "\x85", "\xA0", "\x83", "a~",   "\x84", "\x86", "\x91", "\x87",  // E0
    "\x8A", "\x82", "\x88", "\x89", "\x8D", "\xA1", "\x8C", "\x8B",  // E8
    "d",    "\xA4", "\x95", "\xA2", "\x93", "o~",   "\x94", "\xF6",  // F0
    "o",    "\x97", "\xA3", "\x96", "\x81", "y'",   "p",    "\x98",  // F8
};

bool ValidLevel1(int set) { return set >= 0 && set < kLevel1SetCount; }

// Exact byte comparison with no case folding. The first match wins, and a name that is absent
// gives -1.
template <size_t N>
int FindName(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Level0Char indexes this string with c - 0x80, so it holds one character per code from 0x80 to
// 0xFF, in order.
const std::string_view kLevel0Replacements =
    "CueaaaaceeeiiiAAEeEooouuYOUcLYPFaiounNao?++//!<>###|++++++|+++++++++-++++++++-+++++++++++++"
    "#####abGpSsmgXtOdiiEU=+><||/=o..|n2# ";

std::string_view Level1SetName(int index) { return ValidLevel1(index) ? kLevel1Names[index] : ""; }

std::string_view Level2SetName(int index) {
  return index >= 0 && index < kLevel2SetCount ? kLevel2Names[index] : "";
}

int FindLevel1Set(std::string_view name) { return FindName(kLevel1Names, name); }
int FindLevel2Set(std::string_view name) { return FindName(kLevel2Names, name); }

uint8_t Level1Import(int set, uint8_t c) {
  // Only 7-bit codes are redefined on import, so a high code passes through unchanged.
  if (!ValidLevel1(set) || c >= 0x80) return c;
  return kLevel1.import[set][c];
}

uint8_t Level1Export(int set, uint8_t c) {
  // For UK (set 11), 0x9C reads exportHigh[11][0x1C] and gives '#'. Every other high code gives
  // '.'.
  if (!ValidLevel1(set) || c < 0x80) return c;
  return kLevel1.exportHigh[set][c - 0x80];
}

std::string_view Level2Import(int set, uint8_t c) {
  // An empty view tells the caller to keep the byte. The ASCII and IBMPC sets always give one, as
  // do codes below 0x80.
  if (c < 0x80) return {};
  if (set == kLevel2Mac) return kMacTable[c - 0x80];
  if (set == kLevel2Latin1) return kLatin1Table[c - 0x80];
  return {};
}

uint8_t Level0Char(uint8_t c) {
  if (c < 0x80) return c;
  // Code 0x80 takes the string's first character and 0xFF its last.
  return static_cast<uint8_t>(kLevel0Replacements[c - 0x80]);
}

}  // namespace ktb
