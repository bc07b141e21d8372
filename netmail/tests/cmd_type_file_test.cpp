// TypeFile: DOS text reading from an offset, the 198-character pieces and the cleaning of
// each line.
#include "netmail/type_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch.h"

namespace ktb {
namespace {

using Lines = std::vector<std::string>;

// Tab becomes a blank. NUL, 0x01, BEL, LF and FF are removed. CR and printable text are kept. The
// other control bytes, DEL and every byte from 0x80 up become blanks.
TEST(CleanTypeLine, KeepsPrintableTextAndCrOnly) {
  const struct {
    std::string in;
    std::string want;
  } cases[] = {
      {"plain text", "plain text"},
      {"a\tb", "a b"},
      {std::string("x\x00\x01\x07\x0A\x0Cy", 7), "xy"},
      {"a\rb", "a\rb"},
      {"\x0E\x1A\x1B\x1F", "    "},
      {"~\x7F\x80\xE4\xFF", "~    "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanTypeLine(c.in), c.want) << c.in;
}

class TypeFileTest : public ::testing::Test {
 protected:
  // Writes the content to T.TXT, types it from the offset, checks the result code, and returns the
  // lines collected.
  Lines Type(std::string_view content, int64_t offset = 0, TypeResult want = TypeResult::kDone) {
    const std::string path = dir_.Put("T.TXT", content);
    CollectingLineSink sink;
    EXPECT_EQ(TypeFile(path, offset, sink), want);
    return sink.lines();
  }
  testing::ScratchDir dir_;
};

// CR LF and a bare LF both end a line, and a final unterminated line is still shown. A lone CR
// stays inside the line, even at the very end. Ctrl-Z ends the text, hiding anything after it. An
// empty file gives no lines.
TEST_F(TypeFileTest, ReadsDosTextUpToCtrlZ) {
  const struct {
    std::string content;
    Lines want;
  } cases[] = {
      {"one\r\ntwo\nthree", {"one", "two", "three"}},
      {"\r\n\r\nx\r\n", {"", "", "x"}},
      {"lone\rcr\r\n", {"lone\rcr"}},
      {"end\r", {"end\r"}},
      {"x\r\n\x1Ahidden\r\n", {"x"}},
      {"half\x1A", {"half"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Type(c.content), c.want) << c.content;
}

// Exactly 198 characters stay one line. 450 splits into 198 + 198 + 54. A line of 396 followed by
// CR LF gives two pieces with no empty third one.
TEST_F(TypeFileTest, LongLinesAreShownInPiecesOf198) {
  const std::string a(198, 'a');
  EXPECT_EQ(Type(a + "\r\nnext\r\n"), (Lines{a, "next"}));
  EXPECT_EQ(Type(std::string(450, 'b')), (Lines{std::string(198, 'b'), std::string(198, 'b'), std::string(54, 'b')}));
  EXPECT_EQ(Type(std::string(396, 'c') + "\r\n"), (Lines{std::string(198, 'c'), std::string(198, 'c')}));
}

// The reader works in chunks: a CR LF split between two of them is still one line end.
TEST_F(TypeFileTest, LineEndAcrossReadChunks) {
  const Lines lines = Type(std::string(16383, 'a') + "\r\nb\r\n");
  ASSERT_EQ(lines.size(), 84u);
  EXPECT_EQ(lines[82], std::string(16383 - 82 * 198, 'a'));
  EXPECT_EQ(lines[83], "b");
}

// Positive offsets count from the start and may land mid-line. Negative ones count back from the
// end: -5 is byte 19. Anything before the start clamps to 0, including INT32_MIN. Offset 23 is the
// final LF alone, giving one empty line. The end and beyond give nothing.
TEST_F(TypeFileTest, OffsetsFromTheStartAndFromTheEnd) {
  const std::string text = "line 0\r\nline 1\r\nline 2\r\n";  // 24 bytes
  const struct {
    int64_t offset;
    Lines want;
  } cases[] = {
      {0, {"line 0", "line 1", "line 2"}},
      {8, {"line 1", "line 2"}},
      {11, {"e 1", "line 2"}},
      {-5, {"e 2"}},
      {-24, {"line 0", "line 1", "line 2"}},
      {-25, {"line 0", "line 1", "line 2"}},
      {INT32_MIN, {"line 0", "line 1", "line 2"}},
      {23, {""}},
      {24, {}},
      {1000, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Type(text, c.offset), c.want) << c.offset;
}

TEST_F(TypeFileTest, StopsWhenTheSinkIsFull) {
  const std::string path = dir_.Put("T.TXT", "1\r\n2\r\n3\r\n4\r\n");
  // The sink accepts two lines, so typing stops with kStopped after "2".
  CollectingLineSink sink(2);
  EXPECT_EQ(TypeFile(path, 0, sink), TypeResult::kStopped);
  EXPECT_EQ(sink.lines(), (Lines{"1", "2"}));
}

TEST_F(TypeFileTest, MissingFileCannotBeOpened) {
  CollectingLineSink sink;
  // A missing file gives kCannotOpen and sends nothing to the sink.
  EXPECT_EQ(TypeFile(dir_ / "NONE.TXT", 0, sink), TypeResult::kCannotOpen);
  EXPECT_TRUE(sink.lines().empty());
}

}  // namespace
}  // namespace ktb
