#include "config/misc.h"

#include <gtest/gtest.h>

#include <set>

namespace ktb {
namespace {

TEST(ParseMsgFlagLetters, Table) {
  struct Case {
    const char* letters;
    uint16_t attributes, extra;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"C", kAttrCrash, 0},
      {"h", kAttrHold, 0},
      {"d", 0, kExtraDirect},
      {"I", 0, kExtraImmediate},
      {"N", 0, 0},
      {"cHdI", kAttrCrash | kAttrHold, kExtraDirect | kExtraImmediate},
      {"XYZ", 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t attributes = 0, extra = 0;
    ParseMsgFlagLetters(c.letters, attributes, extra);
    EXPECT_EQ(attributes, c.attributes) << c.letters;
    EXPECT_EQ(extra, c.extra) << c.letters;
  }
}

TEST(ParseMsgFlagLetters, AddsToBitsAlreadySet) {
  uint16_t attributes = 0x0100, extra = 0x8000;
  ParseMsgFlagLetters("C", attributes, extra);
  EXPECT_EQ(attributes, 0x0100 | kAttrCrash);
  EXPECT_EQ(extra, 0x8000);
}

TEST(RandomBelow, StaysInRange) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int r = RandomBelow(10);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 10);
    seen.insert(r);
  }
  EXPECT_GT(seen.size(), 5u);
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(1), 0);
  int big = RandomBelow(2000000000);
  EXPECT_GE(big, 0);
  EXPECT_LT(big, 2000000000);
}

}  // namespace
}  // namespace ktb
