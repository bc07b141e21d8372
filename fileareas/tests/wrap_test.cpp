#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileareas/descriptions.h"

namespace ktb {
namespace {

using Lines = std::vector<std::string>;

DescriptionEntry Entry(Lines lines) {
  DescriptionEntry e;
  e.name = "X.ZIP";
  e.lines = std::move(lines);
  return e;
}

struct WrapCase {
  Lines in;
  int width;
  Lines out;
};

TEST(WrapDescriptionTest, CutsAtTheLastBlankWithinTheWidth) {
  const WrapCase cases[] = {
      {{"The quick brown fox jumps over the lazy dog"}, 10,
       {"The quick", "brown fox", "jumps over", "the lazy", "dog"}},
      // A word longer than the width is cut hard; the rest continues on the next line.
      {{"abcdefghijklmnop qr"}, 10, {"abcdefghij", "klmnop qr"}},
      // One word of exactly the width stays whole.
      {{"abcdefghij"}, 10, {"abcdefghij"}},
      // Exactly the width but with a blank: still cut there.
      {{"abcd efghi"}, 10, {"abcd", "efghi"}},
      // A blank right at the width is the line end.
      {{"abcdefghij klm"}, 10, {"abcdefghij", "klm"}},
      // A blank at the start of a line does not count as a break.
      {{" abcdefghijk"}, 10, {" abcdefghi", "jk"}},
      // Lines are joined with blanks (and carriage returns are blanks) before cutting.
      {{"one", "two"}, 10, {"one two"}},
      {{"one\rtwo three four"}, 10, {"one two", "three", "four"}},
      {{""}, 45, {""}},
      {{}, 45, {""}},
      // Widths outside 10..150 change nothing.
      {{"The quick brown fox", "jumps"}, 9, {"The quick brown fox", "jumps"}},
      {{"The quick brown fox", "jumps"}, 151, {"The quick brown fox", "jumps"}},
  };
  for (const WrapCase& c : cases) {
    DescriptionEntry e = Entry(c.in);
    WrapDescription(e, c.width);
    EXPECT_EQ(e.lines, c.out) << (c.in.empty() ? "" : c.in[0]) << " / " << c.width;
  }
}

TEST(WrapDescriptionTest, LongTextAtListingWidth) {
  const std::string word = "word ";
  std::string text;
  for (int i = 0; i < 40; ++i) text += word;  // 200 characters
  DescriptionEntry e = Entry({text});
  WrapDescription(e, 45);
  ASSERT_GT(e.lines.size(), 4u);
  for (size_t i = 0; i + 1 < e.lines.size(); ++i) {
    EXPECT_LE(e.lines[i].size(), 45u);
    EXPECT_EQ(e.lines[i].substr(0, 4), "word");
  }
}

TEST(FlattenDescriptionTest, OneLineWithSingleBlanks) {
  DescriptionEntry e = Entry({"  Hello   world", ">second  line", "]third", "   > kept"});
  FlattenDescription(e);
  EXPECT_EQ(e.lines, Lines{"Hello world second line third > kept"});
  DescriptionEntry first = Entry({">x", ">y"});
  FlattenDescription(first);
  EXPECT_EQ(first.lines, Lines{">x y"});
}

TEST(GetDescriptionLineTest, EmptyOutsideTheLines) {
  const DescriptionEntry e = Entry({"a", "b"});
  EXPECT_EQ(GetDescriptionLine(e, 0), "a");
  EXPECT_EQ(GetDescriptionLine(e, 1), "b");
  EXPECT_EQ(GetDescriptionLine(e, 2), "");
}

}  // namespace
}  // namespace ktb
