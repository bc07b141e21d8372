/*
 * These tests cover three steps of a hatch request. HatchRequestName builds a file name from a
 * 16-bit clock value and a CRC of the area and file texts. HatchRequestText renders a RouteRequest
 * as CRLF statements, or returns an empty string to refuse it. WriteHatchRequest stores that text
 * in a directory under the name, appending to an existing file when a reader would take it for the
 * same area and file. Otherwise it moves on to the next clock value, wrapping from FFFF to 0000.
 * Every case works in a ScratchDir and reads the files back.
 */
#include "fileecho/hatch_request.h"

#include <gtest/gtest.h>

#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::Entries;
using testing::ScratchDir;

// The low 16 bits of CRC-32("UTILS") ^ CRC-32("FOO.ZIP"), worked out with zlib apart.
constexpr const char* kUtilsFooCrc = "A794";

// Only area and file are set, the two fields every accepted request needs; the other fields stay
// empty and so add no statements.
RouteRequest Request(std::string area, std::string file) {
  RouteRequest r;
  r.area = std::move(area);
  r.file = std::move(file);
  return r;
}

TEST(HatchRequestName, ClockValueThenTheTwoCrcsInUpperCaseHex) {
  EXPECT_EQ(HatchRequestName(0x1234, "UTILS", "FOO.ZIP"),
            std::string("1234") + kUtilsFooCrc + ".KTR");
  // The clock value fills the first four hex digits with leading zeros, so 0xAB becomes 00AB; the
  // last four come from the texts.
  EXPECT_EQ(HatchRequestName(0x00AB, "NODEDIFF", "NODEDIFF.A23"), "00ABFCE4.KTR");
  // The texts as given: no case change before the CRC.
  EXPECT_NE(HatchRequestName(0, "utils", "FOO.ZIP"), HatchRequestName(0, "UTILS", "FOO.ZIP"));
}

TEST(HatchRequestText, AreaAndFileAlwaysTheOthersWhenSetInTheirOrder) {
  // Statements always come out as Area, File, Replaces, Release, Log, Desc, whatever order the
  // fields were set in, and an empty field writes no line.
  EXPECT_EQ(HatchRequestText(Request("UTILS", "foo.zip")), "Area UTILS\r\nFile foo.zip\r\n");

  RouteRequest full = Request("UTILS", "FOO.ZIP");
  full.description = "A new  tool, v2";  // values go out exactly as given
  full.log = "hatched by the sysop";
  full.release = "24-12-1994";
  full.replaces = "FOO*.ZIP";
  EXPECT_EQ(HatchRequestText(full),
            "Area UTILS\r\nFile FOO.ZIP\r\nReplaces FOO*.ZIP\r\nRelease 24-12-1994\r\n"
            "Log hatched by the sysop\r\nDesc A new  tool, v2\r\n");

  RouteRequest onlyDesc = Request("UTILS", "FOO.ZIP");
  onlyDesc.description = "x";
  EXPECT_EQ(HatchRequestText(onlyDesc), "Area UTILS\r\nFile FOO.ZIP\r\nDesc x\r\n");
}

TEST(HatchRequestText, RefusesWhatAReaderWouldTakeForOtherStatements) {
  struct Case {
    const char* name;
    RouteRequest request;
  };
  RouteRequest lineBreak = Request("UTILS", "FOO.ZIP");
  lineBreak.description = "nice\r\nReplaces *.*";
  RouteRequest endOfText = Request("UTILS", "FOO.ZIP");
  endOfText.log = std::string("a\x1A") + "b";
  RouteRequest tooLong = Request("UTILS", "FOO.ZIP");
  tooLong.log = std::string(kHatchRequestLineMax - 3, 'x');  // "Log " + 96 = 100
  RouteRequest longest = Request("UTILS", "FOO.ZIP");
  // This is four shorter than the limit, so "Log " plus this value is exactly kHatchRequestLineMax
  // characters, the longest line accepted.
  longest.log = std::string(kHatchRequestLineMax - 4, 'x');
  // Each refused case would otherwise let a reader see a different request: no area or file, a CR
  // LF starting a fake statement, a Ctrl-Z ending the text early, or a line past the limit.
  const Case refused[] = {{"no area", Request("", "FOO.ZIP")},
                          {"no file", Request("UTILS", "")},
                          {"line break", lineBreak},
                          {"end of text", endOfText},
                          {"line too long", tooLong}};
  for (const Case& c : refused) EXPECT_EQ(HatchRequestText(c.request), "") << c.name;
  EXPECT_NE(HatchRequestText(longest), "");
}

TEST(WriteHatchRequest, ANewRequestAppearsWholeUnderItsName) {
  ScratchDir dir;
  RouteRequest r = Request("UTILS", "FOO.ZIP");
  r.description = "A tool";
  // Clock value 0x0100 gives the name its 0100 prefix, and the file holds exactly the rendered
  // statements.
  const std::string name = WriteHatchRequest(dir.path(), r, 0x0100);
  EXPECT_EQ(name, std::string("0100") + kUtilsFooCrc + ".KTR");
  EXPECT_EQ(dir.Get(name), "Area UTILS\r\nFile FOO.ZIP\r\nDesc A tool\r\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{name});  // no temporary left
}

TEST(WriteHatchRequest, TheSameRequestAgainIsAddedAtTheEndOfTheExistingFile) {
  ScratchDir dir;
  const std::string name = std::string("0100") + kUtilsFooCrc + ".KTR";
  // An earlier request of that name (spelt in lower case), without a final line end.
  dir.Put(name, "area utils\r\nfile foo.zip\r\nDesc old");
  RouteRequest r = Request("UTILS", "FOO.ZIP");
  r.release = "01-01-2030";
  EXPECT_EQ(WriteHatchRequest(dir.path(), r, 0x0100), name);
  // A CRLF goes after "Desc old" so the new statements start on their own line; the old text is
  // kept as it was.
  EXPECT_EQ(dir.Get(name),
            "area utils\r\nfile foo.zip\r\nDesc old\r\nArea UTILS\r\nFile FOO.ZIP\r\n"
            "Release 01-01-2030\r\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{name});
}

TEST(WriteHatchRequest, ANameHeldByAnotherRequestMovesOnToTheNextClockValue) {
  ScratchDir dir;
  const std::string taken = std::string("0100") + kUtilsFooCrc + ".KTR";
  dir.Put(taken, "Area OTHER\r\nFile FOO.ZIP\r\n");
  const std::string name = WriteHatchRequest(dir.path(), Request("UTILS", "FOO.ZIP"), 0x0100);
  EXPECT_EQ(name, std::string("0101") + kUtilsFooCrc + ".KTR");
  // The other request's file is left untouched, and the new one goes under the next clock value,
  // 0101.
  EXPECT_EQ(dir.Get(taken), "Area OTHER\r\nFile FOO.ZIP\r\n");
  EXPECT_EQ(dir.Get(name), "Area UTILS\r\nFile FOO.ZIP\r\n");
  // The clock value wraps.
  dir.Put(std::string("FFFF") + kUtilsFooCrc + ".ktr", "Area OTHER\r\nFile FOO.ZIP\r\n");
  // The lower-case .ktr file still holds the FFFF name, so the search ignores case and 0xFFFF + 1
  // wraps round to 0000.
  EXPECT_EQ(WriteHatchRequest(dir.path(), Request("UTILS", "FOO.ZIP"), 0xFFFF),
            std::string("0000") + kUtilsFooCrc + ".KTR");
}

TEST(WriteHatchRequest, AnExistingRequestCountsAsTheSameWhenAReaderWouldReadItSo) {
  struct Case {
    const char* name;
    std::string existing;
    bool same;  // appended to; otherwise the next clock value is taken
  };
  // Sameness follows what a reader would parse. Case, blanks, ';' comment lines and bare LF line
  // ends do not matter. A later Area overrides the first, and text after Ctrl-Z is never read.
  const Case cases[] = {
      {"other case, blanks, a comment", "; by hand\r\narea   utils \r\nfile foo.zip\n", true},
      {"a later Area wins", "Area UTILS\r\nFile FOO.ZIP\r\nArea OTHER\r\n", false},
      {"Ctrl-Z ends the text", std::string("Area UTILS\r\nFile FOO.ZIP\r\n\x1A") + "Area X\r\n", true},
      {"no File statement", "Area UTILS\r\n", false},
  };
  const std::string name = std::string("0100") + kUtilsFooCrc + ".KTR";
  const std::string next = std::string("0101") + kUtilsFooCrc + ".KTR";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Put(name, c.existing);
    EXPECT_EQ(WriteHatchRequest(dir.path(), Request("UTILS", "FOO.ZIP"), 0x0100),
              c.same ? name : next);
  }
}

TEST(WriteHatchRequest, NothingIsWrittenWhereItCannotBe) {
  ScratchDir dir;
  // A missing directory and a request without a file both return an empty name, and neither leaves
  // any file behind.
  EXPECT_EQ(WriteHatchRequest(dir / "missing", Request("UTILS", "FOO.ZIP"), 1), "");
  EXPECT_EQ(WriteHatchRequest(dir.path(), Request("UTILS", ""), 1), "");
  EXPECT_TRUE(Entries(dir.path()).empty());
}

}  // namespace
}  // namespace ktb
