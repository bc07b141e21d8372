/*
 * Tests the character-set tables: level 0 replacements for high codes, name lookups for level 1
 * and level 2 sets, level 1 import and export, and level 2 import of Mac and Latin-1 high codes
 * into one or two characters. Export is checked as the inverse of import for each printable
 * character that a level 1 set imports to a code of 0x80 or above.
 */
#include "msgbase/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace ktb {
namespace {

// The table holds one entry per code from 0x80 to 0xFF, and Level0Char(c) is entry c - 0x80. For
// example, 0x84 gives entry 4, 'a', and 0xFF gives the last entry, a blank. Codes below 128 pass
// through unchanged.
TEST(Level0, ReplacementStringIsTheDocumentedOne) {
  const std::string expected =
      "CueaaaaceeeiiiAAEeEooouuYOUcLYPFaiounNao?++//!<>###|++++++|+++++++++-++++++++-+++++++++++++"
      "#####abGpSsmgXtOdiiEU=+><||/=o..|n2# ";
  ASSERT_EQ(expected.size(), 128u);
  EXPECT_EQ(std::string(kLevel0Replacements), expected);
  for (int c = 0; c < 128; ++c) EXPECT_EQ(Level0Char(static_cast<uint8_t>(c)), c);
  EXPECT_EQ(Level0Char(0x84), 'a');
  EXPECT_EQ(Level0Char(0x80), 'C');
  EXPECT_EQ(Level0Char(0xE1), 'b');
  EXPECT_EQ(Level0Char(0xFF), ' ');
}

// The names array follows set index order. Lookups are exact, so lower-case or unknown names give
// -1, and index 12, one past the twelve names, has an empty name.
TEST(Level1, NamesAreLookedUpCaseSensitive) {
  const char* names[] = {"CANADIAN", "DUTCH", "FINNISH", "FRENCH", "GERMAN", "ITALIAN",
                         "NORWEG",   "PORTU", "SPANISH", "SWEDISH", "SWISS", "UK"};
  for (int i = 0; i < kLevel1SetCount; ++i) {
    EXPECT_EQ(FindLevel1Set(names[i]), i);
    EXPECT_EQ(Level1SetName(i), names[i]);
  }
  EXPECT_EQ(FindLevel1Set("german"), -1);
  EXPECT_EQ(FindLevel1Set("IBMPC"), -1);
  EXPECT_EQ(Level1SetName(12), "");
  EXPECT_EQ(FindLevel2Set("LATIN-1"), kLevel2Latin1);
  EXPECT_EQ(FindLevel2Set("MAC"), kLevel2Mac);
  EXPECT_EQ(FindLevel2Set("CP437"), -1);
}

struct ImportCase {
  const char* set;
  char from;
  uint8_t to;
};

// Each row pairs a character in a set with the code it imports to. The last three rows show that
// characters a set does not list come through unchanged.
TEST(Level1, ImportTablesMapTheListedCharacters) {
  const ImportCase cases[] = {
      {"GERMAN", '[', 0x8E},   {"GERMAN", '\\', 0x99},  {"GERMAN", ']', 0x9A},
      {"GERMAN", '{', 0x84},   {"GERMAN", '~', 0xE1},   {"GERMAN", '@', 0x15},
      {"CANADIAN", '`', 0x93}, {"DUTCH", '@', 0x3F},    {"DUTCH", '~', 0x60},
      {"FINNISH", '`', 0x82},  {"FRENCH", ']', 0x15},   {"FRENCH", '~', 0x23},
      {"ITALIAN", '~', 0x8D},  {"NORWEG", '\\', 0x9D},  {"PORTU", '[', 0x41},
      {"SPANISH", '[', 0xAD},  {"SWEDISH", '@', 0x90},  {"SWISS", '#', 0x97},
      {"SWISS", '_', 0x8A},    {"UK", '#', 0x9C},
      {"GERMAN", 'A', 'A'},    {"UK", '[', '['},        {"GERMAN", '#', '#'},
  };
  for (const ImportCase& c : cases) {
    EXPECT_EQ(Level1Import(FindLevel1Set(c.set), static_cast<uint8_t>(c.from)), c.to)
        << c.set << " " << c.from;
  }
}

// Export maps each high code back to its imported character, leaves codes below 0x80 alone, and
// gives '.' where the set has no character. Two codes may export to one character, as the French
// 0x82 and 0x8A rows show.
TEST(Level1, ExportInvertsTheImportAndMarksTheRest) {
  for (int set = 0; set < kLevel1SetCount; ++set) {
    for (int c = 32; c < 127; ++c) {
      const uint8_t code = Level1Import(set, static_cast<uint8_t>(c));
      if (code >= 0x80) {
        EXPECT_EQ(Level1Export(set, code), c) << Level1SetName(set) << " " << c;
      }
    }
    // Codes below 0x80 are never changed by an export.
    for (int c = 0; c < 128; ++c) EXPECT_EQ(Level1Export(set, static_cast<uint8_t>(c)), c);
  }
  const int german = FindLevel1Set("GERMAN");
  EXPECT_EQ(Level1Export(german, 0x8E), '[');
  EXPECT_EQ(Level1Export(german, 0x82), '.');
  EXPECT_EQ(Level1Export(german, 0xFF), '.');
  const int french = FindLevel1Set("FRENCH");
  EXPECT_EQ(Level1Export(french, 0x82), '{');
  EXPECT_EQ(Level1Export(french, 0x8A), '{');
}

// Every high code yields one or two characters in both sets. A code below 0x80 yields nothing, and
// so do the IBM PC and ASCII sets.
TEST(Level2, MacAndLatin1GiveOneOrTwoCharactersForEveryHighCode) {
  for (int set : {kLevel2Mac, kLevel2Latin1}) {
    for (int c = 0x80; c <= 0xFF; ++c) {
      const std::string_view out = Level2Import(set, static_cast<uint8_t>(c));
      EXPECT_TRUE(out.size() == 1 || out.size() == 2) << set << " " << c;
      for (char o : out) {
        const auto u = static_cast<uint8_t>(o);
        // Control codes only where the IBM PC set keeps the sign there (paragraph, section).
        EXPECT_TRUE(u >= 32 || u == 0x14 || u == 0x15) << set << " " << c;
      }
    }
    EXPECT_TRUE(Level2Import(set, 'A').empty());
  }
  EXPECT_EQ(Level2Import(kLevel2Latin1, 0xE4), "\x84");  // a umlaut
  EXPECT_EQ(Level2Import(kLevel2Latin1, 0xDF), "\xE1");  // sharp s
  EXPECT_EQ(Level2Import(kLevel2Latin1, 0xC0), "A`");
  EXPECT_EQ(Level2Import(kLevel2Latin1, 0xE3), "a~");
  EXPECT_EQ(Level2Import(kLevel2Mac, 0x8A), "\x84");
  EXPECT_EQ(Level2Import(kLevel2Mac, 0x80), "\x8E");
  EXPECT_EQ(Level2Import(kLevel2Mac, 0xCB), "A`");
  EXPECT_TRUE(Level2Import(kLevel2IbmPc, 0xE4).empty());
  EXPECT_TRUE(Level2Import(kLevel2Ascii, 0xE4).empty());
}

}  // namespace
}  // namespace ktb
