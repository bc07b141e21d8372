// *.TIC files read and written: keywords in any case, values joined or kept per line,
// numbers, relative seen-bys, unknown lines kept, and the written bytes against fixtures
// written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileecho/tic_file.h"
#include "platform/clock.h"
#include "tests/support/addresses.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::Addr;
using testing::Dos;
using testing::ScratchDir;
using Lines = std::vector<std::string>;

TicFile Parsed(const Lines& lines) {
  TicFile tic(2, "GMT+1");
  ParseTicLines(tic, lines);
  return tic;
}

std::vector<std::string> SeenBys(const TicFile& tic) {
  std::vector<std::string> out;
  for (const address& a : tic.seenBy.items) out.push_back(FormatAddress(a, 5));
  return out;
}

TEST(ReadTic, KeywordsInAnyCaseWithABlankOrColon) {
  struct Case {
    std::string line;
    std::string area;
  };
  const std::vector<Case> cases = {
      {"area  nodelist", "NODELIST"},
      {"AREA:Nodelist", "NODELIST"},
      {"Area:   nodelist", "NODELIST"},
      {"aReA\tnodelist", "NODELIST"},  // a tab is a blank
      {"Area", ""},                    // only the keyword: an empty value
      {"Area " + std::string(40, 'x'), std::string(31, 'X')},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed({"Area OLD", c.line}).area, c.area) << c.line;
}

TEST(ReadTic, ValuesNumbersAndLists) {
  const TicFile tic = Parsed({
      "File nodelist.a24",
      "Replaces nodelist.*",
      "Desc A",
      "Desc B  b",
      "DESC C",
      "LDesc First line",
      "LDesc   Second  line",
      "Crc 0000ABCD",
      "Release -5",
      "Size 12345",
      "Date 788227200",
      "Origin 332/100",
      "From 2:332/200.1@fidonet",
      "Created by Hand",
      "Pw  secret ",
      "Author Ann",
      "To Bob",
      "App KTB one",
      "Path 2:332/300 788227200 Mon Dec 12 02:30:00 1994",
      "Log imported",
      "App KTB two",
  });
  EXPECT_EQ(tic.file, "NODELIST.A24");
  EXPECT_EQ(tic.replaces, "NODELIST.*");
  EXPECT_EQ(tic.description, "A B b C");
  EXPECT_EQ(tic.longDescription, (Lines{"First line", "Second  line"}));
  EXPECT_EQ(tic.crc, 0xABCDu);
  EXPECT_EQ(tic.release, -5);
  EXPECT_EQ(tic.size, 12345);
  EXPECT_EQ(tic.date, 788227200);
  EXPECT_EQ(FormatAddress(tic.origin, 5), "2:332/100");
  EXPECT_EQ(FormatAddress(tic.from, 5), "2:332/200.1@fidonet");
  EXPECT_EQ(tic.created, "by Hand");
  EXPECT_EQ(tic.password, "secret ");
  EXPECT_EQ(tic.author, "Ann");
  EXPECT_EQ(tic.to, "Bob");
  EXPECT_EQ(tic.apps, (Lines{"KTB one", "KTB two"}));
  EXPECT_EQ(tic.paths, (Lines{"2:332/300 788227200 Mon Dec 12 02:30:00 1994"}));
  EXPECT_EQ(tic.logs, (Lines{"imported"}));
  // An unparsable address is left empty; a malformed number reads as far as its digits go.
  const TicFile bad = Parsed({"Origin nowhere", "Date 12ab", "Crc 0x1f", "Size 3000000000"});
  EXPECT_TRUE(bad.origin.empty());
  EXPECT_EQ(bad.date, 12);
  EXPECT_EQ(bad.crc, 0x1Fu);
  EXPECT_EQ(bad.size, 3000000000);  // a file beyond 2 GB keeps its size
}

TEST(ReadTic, SeenBysAreRelativeAcrossLinesAndKeptInAddressOrder) {
  const TicFile tic = Parsed({"SeenBy 2:332/100 200 .1", "SEENBY 334/5", "Seenby 1:105/42 x/y 99999 7"});
  EXPECT_EQ(SeenBys(tic), (Lines{"1:105/7", "1:105/42", "2:332/100", "2:332/200", "2:332/200.1",
                                 "2:334/5"}));
  // Without a zone, an address takes the default zone.
  EXPECT_EQ(SeenBys(Parsed({"Seenby 332/100"})), (Lines{"2:332/100"}));
  // A word that is no address before the first full one adds nothing (it once added an
  // address without a net, written back as an empty "Seenby" line).
  EXPECT_EQ(SeenBys(Parsed({"Seenby - x 7 .1 -:332/200 2:332/201"})), (Lines{"2:332/201"}));
}

TEST(ReadTic, UnknownKeywordsAreKeptWholeAndInOrder) {
  const TicFile tic = Parsed({"Magic  Value 1", "", "Area X", "  ", "Fullname Some File", "Magic:2"});
  EXPECT_EQ(tic.others, (Lines{"Magic  Value 1", "Fullname Some File", "Magic:2"}));
}

// A long line is one line: its tail never becomes a keyword of its own.
TEST(ReadTic, ALongDescriptionWhoseTailReadsLikeAKeywordChangesNoField) {
  std::string desc = "Desc " + std::string(250, 'd');
  desc += "Area EVIL";  // would start the second piece of a 255-character read
  const std::string tail = "File ..\\USERS.KTB Pw x";
  desc += std::string(400 - desc.size() - tail.size(), 'e') + tail;
  ASSERT_EQ(desc.size(), 400u);
  ScratchDir dir;
  const std::string path = dir.Put("A.TIC", Dos({"Area GOOD", "File GOOD.ZIP", desc, "Pw right"}));
  TicFile tic;
  ASSERT_TRUE(ReadTic(tic, path));
  EXPECT_EQ(tic.area, "GOOD");
  EXPECT_EQ(tic.file, "GOOD.ZIP");
  EXPECT_EQ(tic.password, "right");
  EXPECT_EQ(tic.description, desc.substr(5));
  EXPECT_TRUE(tic.others.empty());
}

TEST(ReadTic, DosTextControlCharactersAndMissingFiles) {
  ScratchDir dir;
  // LF-only lines read the same; a Ctrl-Z ends the text; control characters become blanks
  // (a CR inside a value cannot start a line anywhere it is copied to).
  const std::string path =
      dir.Put("B.TIC", std::string("Area\tFILES\r\nDesc one\rtwo\x07three\nFile A.ZIP\r\n\x1a" "Area GONE\r\n"));
  TicFile tic(2, "UTC");
  tic.area = "STALE";
  ASSERT_TRUE(ReadTic(tic, path));
  EXPECT_EQ(tic.area, "FILES");
  EXPECT_EQ(tic.description, "one two three");
  EXPECT_EQ(tic.file, "A.ZIP");
  tic.file = "X";
  EXPECT_FALSE(ReadTic(tic, dir / "MISSING.TIC"));
  EXPECT_TRUE(tic.file.empty());
  EXPECT_EQ(tic.defaultZone, 2);
  EXPECT_EQ(tic.timeZone, "UTC");
}

TicFile FullTic() {
  TicFile tic(2, "GMT+1");
  tic.area = "NODELIST";
  tic.file = "NODEDIFF.A24";
  tic.replaces = "NODEDIFF.*";
  tic.release = 1;
  tic.size = 4096;
  tic.date = 788227200;
  tic.crc = 0x0000ABCD;
  tic.author = "Ann";
  tic.password = "SECRET";
  tic.created = "by Hand";
  tic.origin = Addr(2, 332, 300);
  tic.from = Addr(2, 332, 200, 0, "fidonet");
  tic.description = "The weekly diff";
  tic.longDescription = {"The weekly", "diff"};
  tic.logs = {"one"};
  tic.apps = {"APP x"};
  tic.paths = {"2:332/300 1 Thu Jan  1 00:00:01 1970"};
  tic.to = "Never written";
  for (const char* a : {"2:332/100", "2:332/101", "2:332/101.1", "1:105/42"}) SeenByAdd(tic, testing::Parsed(a));
  tic.others = {"Magic Value"};
  return tic;
}

TEST(WriteTic, LinesInTheirOrderWithCrLf) {
  const std::string want =
      "Area NODELIST\r\n"
      "File NODEDIFF.A24\r\n"
      "Replaces NODEDIFF.*\r\n"
      "Release 1\r\n"
      "Size 4096\r\n"
      "Date 788227200\r\n"
      "Crc ABCD\r\n"
      "Author Ann\r\n"
      "Pw SECRET\r\n"
      "Created by Hand\r\n"
      "Origin 2:332/300\r\n"
      "From 2:332/200@fidonet\r\n"
      "Desc The weekly diff\r\n"
      "LDesc The weekly\r\n"
      "LDesc diff\r\n"
      "Log one\r\n"
      "App APP x\r\n"
      "Path 2:332/300 1 Thu Jan  1 00:00:01 1970\r\n"
      "Seenby 1:105/42\r\n"
      "Seenby 2:332/100\r\n"
      "Seenby 2:332/101\r\n"
      "Seenby 2:332/101.1\r\n"
      "Magic Value\r\n";
  ScratchDir dir;
  ASSERT_EQ(WriteTic(FullTic(), dir / "OUT.TIC", false), 0);
  EXPECT_EQ(dir.Get("OUT.TIC"), want);
  // Read back, it is the same TIC (To aside, which is never written).
  TicFile back(2, "GMT+1");
  ASSERT_TRUE(ReadTic(back, dir / "OUT.TIC"));
  EXPECT_EQ(RenderTic(back, false), want);
  EXPECT_EQ(WriteTic(FullTic(), dir / "NO/SUCH/DIR.TIC", false), -1);
}

TEST(WriteTic, ZeroNumbersAndEmptyTextsAreLeftOutExceptOriginAndFrom) {
  TicFile tic;
  tic.area = "FILES";
  tic.file = "A.ZIP";
  tic.release = -1;
  EXPECT_EQ(RenderTic(tic, false), "Area FILES\r\nFile A.ZIP\r\nOrigin \r\nFrom \r\n");
}

TEST(WriteTic, TinySeenBysArePackedRelativeAndBrokenPastSeventyCharacters) {
  EXPECT_EQ(RenderTic(FullTic(), true).substr(RenderTic(FullTic(), true).find("Seenby")),
            "Seenby 1:105/42 2:332/100 101 .1\r\nMagic Value\r\n");
  struct Case {
    Lines addresses;
    std::string seenBys;
  };
  const std::vector<Case> cases = {
      // Zone, net, node and point forms; after a point the node is the reference.
      {{"2:332/100.5", "2:332/101", "2:334/1.2", "3:1/1"}, "Seenby 2:332/100.5 101 334/1.2 3:1/1\r\n"},
      // Fourteen nodes of one net: the line passes 70 characters after the twelfth and a
      // new one starts, whose first address is written in full again.
      {{"2:332/1000", "2:332/1001", "2:332/1002", "2:332/1003", "2:332/1004", "2:332/1005",
        "2:332/1006", "2:332/1007", "2:332/1008", "2:332/1009", "2:332/1010", "2:332/1011",
        "2:332/1012", "2:332/1013"},
       "Seenby 2:332/1000 1001 1002 1003 1004 1005 1006 1007 1008 1009 1010 1011\r\n"
       "Seenby 2:332/1012 1013\r\n"},
  };
  for (const Case& c : cases) {
    TicFile tic;
    for (const std::string& a : c.addresses) SeenByAdd(tic, testing::Parsed(a.c_str()));
    const std::string out = RenderTic(tic, true);
    EXPECT_EQ(out.substr(out.find("Seenby")), c.seenBys);
  }
}

std::time_t FixedNow() { return 788927400; }  // 1995-01-01 02:30:00 UTC

TEST(AddPath, AddressSecondsTimeTextAndZone) {
  testing::ScopedTimeZone utc("UTC0");
  SetClock(FixedNow);
  TicFile tic(2, "GMT+1");
  AddPath(tic, Addr(2, 332, 100, 0, "fidonet"));
  tic.timeZone.clear();
  AddPath(tic, Addr(2, 332, 100, 7));
  SetClock(nullptr);
  EXPECT_EQ(tic.paths, (Lines{"2:332/100@fidonet 788927400 Sun Jan  1 02:30:00 1995 GMT+1",
                              "2:332/100.7 788927400 Sun Jan  1 02:30:00 1995"}));
}

TEST(PathContains, AddressAtTheStartOfAPathLineWithTheZoneWildcard) {
  TicFile tic = Parsed({"Path 332/300 1 x", "Path 2:332/400.1@fidonet 2 y", "Path garbage 2:332/500"});
  EXPECT_TRUE(PathContains(tic, Addr(2, 332, 300)));
  EXPECT_TRUE(PathContains(tic, Addr(0, 332, 300)));
  EXPECT_TRUE(PathContains(tic, Addr(2, 332, 400, 1)));
  EXPECT_FALSE(PathContains(tic, Addr(2, 332, 400)));
  EXPECT_FALSE(PathContains(tic, Addr(3, 332, 300)));
  EXPECT_FALSE(PathContains(tic, Addr(2, 332, 500)));
}

TEST(PlainFileName, OneNameInsideItsDirectory) {
  struct Case {
    std::string name;
    bool file, pattern;
  };
  const std::vector<Case> cases = {
      {"NODELIST.ZIP", true, true}, {"my file.zip", true, true}, {"NODEDIFF.*", false, true},
      {"A?.ZIP", false, true},      {"", false, false},          {".", false, false},
      {"..", false, false},         {"../USERS.KTB", false, false}, {"..\\USERS.KTB", false, false},
      {"/etc/passwd", false, false}, {"C:AUTOEXEC.BAT", false, false}, {"A\x01.ZIP", false, false},
      {"..\\*.*", false, false},    {"*.*", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlainFileName(c.name), c.file) << c.name;
    EXPECT_EQ(IsPlainFilePattern(c.name), c.pattern) << c.name;
  }
}

}  // namespace
}  // namespace ktb
