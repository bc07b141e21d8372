/*
 * Checks the directory listing helpers. Packed DOS date and time words become day-month-year and
 * hour:minute.second text. A listing line finds an entry by name, ignoring case, and gives its
 * index or -1. DirListOf scans a scratch directory and keeps the wildcard matches as upper-cased
 * entries in sorted order. DosDate and DosTime build the packed words, so each expected text can
 * be traced back to its arguments.
 */
#include "fileareas/dir_list.h"

#include <gtest/gtest.h>

#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScratchDir;

// The day sits in the low five bits, the month above it and the years since 1980 from bit 9 up: 7
// March 2024 gives 7 + 3*32 + 44*512 = 22631.
constexpr uint16_t DosDate(int year, int month, int day) {
  return static_cast<uint16_t>(day + month * 32 + (year - 1980) * 512);
}
constexpr uint16_t DosTime(int hour, int minute, int second) {
  // Seconds are stored halved, so 58 s becomes 29 and an odd second would lose one; the expected
  // text 13:45.58 shows them doubled back.
  return static_cast<uint16_t>(second / 2 + minute * 32 + hour * 2048);
}

DirListEntry Entry(const char* name, int64_t size) {
  DirListEntry e;
  e.name = name;
  e.realName = name;
  e.size = size;
  e.date = DosDate(2024, 3, 7);
  e.time = DosTime(13, 45, 58);
  return e;
}

TEST(DirListTest, DateAndTimeTexts) {
  const DirListEntry e = Entry("A.ZIP", 1);
  EXPECT_EQ(FileDateText(e), "07-03-2024");
  EXPECT_EQ(FileTimeText(e), "13:45.58");
  DirListEntry early = e;
  early.date = DosDate(1980, 1, 1);
  early.time = DosTime(0, 0, 0);
  EXPECT_EQ(FileDateText(early), "01-01-1980");
  EXPECT_EQ(FileTimeText(early), "00:00.00");
}

TEST(DirListTest, ListingLinesCharacterByCharacter) {
  DirList list;
  list.entries = {Entry("A_VERY_LONG_NAME.ZIP", 7), Entry("SUB", -1), Entry("TOOL.ZIP", 12345)};
  // The lookup ignores case, but the line shows the stored upper-case name. For short names the
  // size column ends in the same place, while the 20-character name further down pushes it to the
  // right.
  auto [line, pos] = ListingLine(list, "tool.zip");
  EXPECT_EQ(line, "TOOL.ZIP        12345 07-03-2024 13:45.58 ");
  EXPECT_EQ(pos, 2);
  std::tie(line, pos) = ListingLine(list, "SUB");
  EXPECT_EQ(line, "SUB             <Dir> 07-03-2024 13:45.58 ");
  EXPECT_EQ(pos, 1);
  std::tie(line, pos) = ListingLine(list, "A_VERY_LONG_NAME.ZIP");
  EXPECT_EQ(line, "A_VERY_LONG_NAME.ZIP       7 07-03-2024 13:45.58 ");
  EXPECT_EQ(pos, 0);
  std::tie(line, pos) = ListingLine(list, "nope.zip");
  EXPECT_EQ(line, "NOPE.ZIP                  <File not found> ");
  EXPECT_EQ(pos, -1);
}

TEST(DirListTest, ListsMatchingEntriesSortedUpperCase) {
  ScratchDir area;
  area.Put("b.zip", "12");
  area.Put("A.ZIP", "1");
  area.Put("c.txt", "");
  area.Put(".hidden.zip", "");
  // A directory that matches the pattern is listed with size -1, and the hidden file never
  // appears.
  area.MakeDir("Sub.zip");
  const DirList zips = DirListOf(area / "*.zip");
  ASSERT_EQ(zips.entries.size(), 3u);
  EXPECT_EQ(zips.directory, area.path() + "/");
  EXPECT_EQ(zips.entries[0].name, "A.ZIP");
  EXPECT_EQ(zips.entries[1].name, "B.ZIP");
  EXPECT_EQ(zips.entries[1].realName, "b.zip");
  EXPECT_EQ(zips.entries[1].size, 2);
  EXPECT_EQ(zips.entries[2].name, "SUB.ZIP");
  EXPECT_EQ(zips.entries[2].size, -1);
  EXPECT_EQ(zips.Find("b.ZIP"), 1);
  EXPECT_EQ(zips.Find("C.TXT"), -1);

  // A directory without a pattern lists everything; either separator works.
  std::string backslashed = area.path();
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  const DirList all = DirListOf(backslashed);
  // Four entries, because the hidden file is left out even when no pattern is given.
  EXPECT_EQ(all.entries.size(), 4u);
  EXPECT_TRUE(NamesDirectory(area.path()));
  EXPECT_FALSE(NamesDirectory(area / "*.*"));
  EXPECT_TRUE(DirListOf(area / "nothing/*.*").empty());
}

}  // namespace
}  // namespace ktb
