/*
 * Checks that RandomBelow stays within [0, n), gives 0 when n is 0 or 1, and spreads 2000 draws
 * over more than five of ten values.
 */
#include "config/misc.h"

#include <gtest/gtest.h>

#include <set>

namespace ktb {
namespace {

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
