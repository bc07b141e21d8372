/*
 * Table-driven checks of the text helpers used by config parsing: white-space normalization, field
 * and word splitting, trimming, small line routines, and atol-like number reading with saturation
 * and a strict variant. Each loop names its failing input through a streamed message or
 * SCOPED_TRACE.
 */
#include "config/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace ktb {
namespace {

TEST(NormalizeSpaces, Table) {
  // Each inner run keeps only its first character, so "a\t \tb" keeps the tab, and leading and
  // trailing runs vanish.
  const std::pair<const char*, const char*> cases[] = {
      {"  a   b  ", "a b"},
      {"a\t \tb", "a\tb"},
      {"\r\n x \f", "x"},
      {"   ", ""},
      {"", ""},
      {"abc", "abc"},
      {" a b c ", "a b c"},
      {"a\v\vb\n", "a\vb"},
  };
  for (auto [in, out] : cases) {
    std::string s = in;
    NormalizeSpaces(s);
    EXPECT_EQ(s, out) << '"' << in << '"';
  }
}

TEST(SplitFields, Table) {
  struct Case {
    const char* text;
    char sep;
    std::vector<std::string> fields;
  };
  // Normalization runs before splitting, so blanks around a separator shrink to one space, and a
  // trailing separator adds an empty last field.
  const Case cases[] = {
      {"a,,b", ',', {"a", "", "b"}},
      {"", ',', {}},
      {"   ", ',', {}},
      {"one", ',', {"one"}},
      {"  a ,  b  ", ',', {"a ", " b"}},
      {"a,b,", ',', {"a", "b", ""}},
      {",", ',', {"", ""}},
      {"x;y z", ';', {"x", "y z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting with a stale entry shows that SplitFields clears the vector first.
    std::vector<std::string> fields{"stale"};
    EXPECT_EQ(SplitFields(c.text, c.sep, fields), static_cast<int>(c.fields.size()));
    EXPECT_EQ(fields, c.fields);
  }
}

TEST(BlankSeparatedWords, RunsOfBlanksAndTabsSeparateAndNoWordIsEmpty) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(BlankSeparatedWords(""), Words{});
  EXPECT_EQ(BlankSeparatedWords(" \t "), Words{});
  EXPECT_EQ(BlankSeparatedWords("Ann"), Words{"Ann"});
  EXPECT_EQ(BlankSeparatedWords("  Ann \t Example  x"), (Words{"Ann", "Example", "x"}));
}

TEST(TrimTrailingSpaces, KeepsFirstCharacterAndOnlyTrimsSpaces) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc  ", "abc"}, {" ", " "}, {"   ", " "}, {"", ""}, {"a\t ", "a\t"}, {" a", " a"}};
  for (auto [in, out] : cases) {
    std::string s = in;
    EXPECT_EQ(TrimTrailingSpaces(s), std::string(out).size()) << '"' << in << '"';
    EXPECT_EQ(s, out);
  }
}

TEST(SmallTextRoutines, StripDollarCopyLineFirstNonSpace) {
  std::string tag = "$AREA$X$";
  StripDollar(tag);
  EXPECT_EQ(tag, "AREAX");
  EXPECT_EQ(CopyLine("first\r\nsecond"), "first");
  EXPECT_EQ(CopyLine("no end"), "no end");
  // CopyLine stops at the first carriage return, even when it comes first.
  EXPECT_EQ(CopyLine("\rx"), "");
  EXPECT_EQ(FirstNonSpace(" \t\r\nX y"), 'X');
  EXPECT_EQ(FirstNonSpace("  "), '\0');
  EXPECT_EQ(FirstNonSpace(""), '\0');
}

TEST(ParseLong, ReadsLikeAtolAndSaturates) {
  const std::pair<const char*, long> cases[] = {
      {"42", 42},
      {"  -17xyz", -17},
      {"+8", 8},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"9223372036854775807", LONG_MAX},
      {"9223372036854775808", LONG_MAX},
      {"99999999999999999999999999", LONG_MAX},
      {"-9223372036854775808", LONG_MIN},
      {"-99999999999999999999999999", LONG_MIN},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ParseLong(in), out) << in;
}

TEST(ParseLongStrict, RequiresDigits) {
  long v = 7;
  EXPECT_FALSE(ParseLongStrict("x1", v));
  EXPECT_FALSE(ParseLongStrict("-", v));
  // v is left untouched by both failed calls.
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(ParseLongStrict(" 0", v));
  EXPECT_EQ(v, 0);
  // Text after the digits is allowed.
  EXPECT_TRUE(ParseLongStrict("-12 kb", v));
  EXPECT_EQ(v, -12);
}

}  // namespace
}  // namespace ktb
