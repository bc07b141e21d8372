/*
 * Checks the DOS text reader and writer against raw bytes. Tables of line ends, Ctrl-Z and byte
 * values go through ReadTextLines, and long lines are placed across the 64 KiB read block.
 * TextReader is read line by line past the end, and WriteTextLines must replace an existing file
 * whose name differs only in case.
 */
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ExistsRaw;
using testing::ReadRaw;
using testing::ScratchDir;
using testing::WriteRaw;
using Lines = std::vector<std::string>;

TEST(TextReader, LineEndsTable) {
  struct {
    const char* name;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"crlf", "one\r\ntwo\r\n", {"one", "two"}},
      {"bare lf", "one\ntwo\n", {"one", "two"}},
      {"mixed", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
      {"no final line end", "one\r\ntwo", {"one", "two"}},
      {"final cr only", "one\r\ntwo\r", {"one", "two"}},
      {"one cr dropped", "a\r\r\nb\n", {"a\r", "b"}},
      {"cr inside a line stays", "a\rb\r\n", {"a\rb"}},
      {"empty lines", "\r\n\n\r\nx\r\n", {"", "", "", "x"}},
      {"empty file", "", {}},
      {"ctrl-z ends the text", "one\r\ntwo\r\n\x1a" "three\r\n", {"one", "two"}},
      {"ctrl-z inside a line", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
      {"ctrl-z at the start", "\x1a" "one\r\n", {}},
      {"trailing ctrl-z", "one\r\n\x1a", {"one"}},
      {"code page bytes pass", "\xE9t\xE9\r\n\xC4\xCD\r\n", {"\xE9t\xE9", "\xC4\xCD"}},
      {"nul bytes pass", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    WriteRaw(dir / "t.txt", c.bytes);
    // The file is written as t.txt and read as T.TXT, so each case also expects the lookup to
    // ignore case.
    EXPECT_EQ(ReadTextLines(dir / "T.TXT"), c.lines) << c.name;
  }
}

TEST(TextReader, LongLinesAndBlockEdges) {
  ScratchDir dir;
  const std::string longLine(100 * 1024, 'L');
  WriteRaw(dir / "long.txt", "first\r\n" + longLine + "\r\nlast");
  EXPECT_EQ(ReadTextLines(dir / "long.txt"), (Lines{"first", longLine, "last"}));

  // CR and LF on both sides of the 64 KiB read block, and a Ctrl-Z in a later block.
  for (size_t lead : {65534u, 65535u, 65536u}) {
    // With lead 65535 the CR is the first block's last byte and its LF the next block's first.
    // With 65536 the first block holds no LF, so ReadLine must fill again. b then runs into the
    // third block, where "c" and the Ctrl-Z lie.
    const std::string a(lead, 'a');
    const std::string b(70000, 'b');
    WriteRaw(dir / "edge.txt", a + "\r\n" + b + "\r\nc\x1a" "dropped\r\n");
    EXPECT_EQ(ReadTextLines(dir / "edge.txt"), (Lines{a, b, "c"})) << lead;
  }
}

TEST(TextReader, ReadsLineByLine) {
  ScratchDir dir;
  WriteRaw(dir / "Script.CFG", "a\r\nb\r\n");
  TextReader reader(dir / "script.cfg");
  ASSERT_TRUE(reader.ok());
  // A stale value shows that ReadLine replaces the line instead of appending to it.
  std::string line = "stale";
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "a");
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "b");
  EXPECT_FALSE(reader.ReadLine(line));
  // Once the text has ended, further calls keep returning false.
  EXPECT_FALSE(reader.ReadLine(line));

  TextReader missing(dir / "none.cfg");
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.ReadLine(line));
  EXPECT_EQ(ReadTextLines(dir / "none.cfg"), std::nullopt);
}

TEST(TextWriter, WritesCrLfAtomically) {
  ScratchDir dir;
  EXPECT_EQ(JoinDosLines({}), "");
  EXPECT_EQ(JoinDosLines({"a", "", "\xE9"}), "a\r\n\r\n\xE9\r\n");
  WriteRaw(dir / "Files.BBS", "old\r\n");
  // The existing Files.BBS is replaced under its own spelling, and no second file FILES.BBS
  // appears.
  ASSERT_TRUE(WriteTextLines(dir / "FILES.BBS", {"A.ZIP  Archive", "B.ZIP  Other"}));
  EXPECT_EQ(ReadRaw(dir / "Files.BBS"), "A.ZIP  Archive\r\nB.ZIP  Other\r\n");
  EXPECT_FALSE(ExistsRaw(dir / "FILES.BBS"));
  // A missing parent directory makes the write fail.
  EXPECT_FALSE(WriteTextLines(dir / "none/x.txt", {"x"}));
}

}  // namespace
}  // namespace ktb
