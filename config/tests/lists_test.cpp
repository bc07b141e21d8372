/*
 * Checks the address lists. AddressListAdd keeps entries in ascending order and returns 1 for a
 * new entry or 2 when an equal one exists, with zone 0 matching any zone. AddressListAddRelative
 * reads words as written on a node line, filling a missing zone, net or node from the previous
 * word kept in shared state, which the RelativeList fixture resets around each test. AttachList
 * pairs an address with an upper-cased file name and sums kilobytes per address.
 */
#include "config/address_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/addresses.h"

namespace ktb {
namespace {

using testing::Parsed;

// Formats each entry so whole lists compare as text; zone 0 prints without a zone.
std::vector<std::string> Texts(const AddressList& list) {
  std::vector<std::string> out;
  for (const address& a : list.items) out.push_back(FormatAddress(a));
  return out;
}

// Ordering is by zone, net, node, then point, all numeric. So 2:332/5 precedes 2:332/5.1, which
// precedes 2:332/100 even though "100" sorts first as text.
TEST(AddressListAdd, KeepsAscendingOrderAndRejectsEqual) {
  AddressList list;
  EXPECT_EQ(AddressListAdd(list, Parsed("2:332/100")), 1);
  EXPECT_EQ(AddressListAdd(list, Parsed("2:201/1")), 1);
  EXPECT_EQ(AddressListAdd(list, Parsed("2:332/5.1")), 1);
  EXPECT_EQ(AddressListAdd(list, Parsed("2:332/5")), 1);
  EXPECT_EQ(AddressListAdd(list, Parsed("1:999/1")), 1);
  EXPECT_EQ(AddressListAdd(list, Parsed("2:332/100")), 2);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"1:999/1", "2:201/1", "2:332/5", "2:332/5.1",
                                                   "2:332/100"}));
}

TEST(AddressListAdd, ZoneWildcardCountsAsPresent) {
  AddressList list;
  ASSERT_EQ(AddressListAdd(list, Parsed("2:332/100")), 1);
  // Zone 0 matches the existing 2:332/100, so this counts as a duplicate. A different explicit
  // zone, 1, is not contained and is added.
  EXPECT_EQ(AddressListAdd(list, Parsed("332/100")), 2);
  EXPECT_TRUE(AddressListContains(list, Parsed("332/100")));
  EXPECT_FALSE(AddressListContains(list, Parsed("1:332/100")));
  EXPECT_EQ(AddressListAdd(list, Parsed("1:332/100")), 1);
}

TEST(AddressListAdd, LinearInsertionWithZoneWildcard) {
  // The order is not transitive with zone 0; the result depends on arrival order and is
  // fixed by the "before the first greater entry" rule.
  AddressList list;
  // Each new entry is placed before the first existing entry that compares greater, scanning from
  // the front.
  AddressListAdd(list, Parsed("2:1/1"));
  AddressListAdd(list, Parsed("1:9/1"));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"1:9/1", "2:1/1"}));
  // 0:5/1 is greater than 1:9/1? No (net 5 < 9), so it goes first.
  AddressListAdd(list, Parsed("0:5/1"));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"5/1", "1:9/1", "2:1/1"}));
  // 0:3/1 stops before 5/1 already.
  AddressListAdd(list, Parsed("3/1"));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"3/1", "5/1", "1:9/1", "2:1/1"}));
  // 2:4/1: 3/1 is not greater, 5/1 is (net 5 > 4).
  AddressListAdd(list, Parsed("2:4/1"));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"3/1", "2:4/1", "5/1", "1:9/1", "2:1/1"}));
}

class RelativeList : public ::testing::Test {
 protected:
  // The previous address lives outside the list, so it is cleared both before and after each test
  // to keep words from leaking between tests.
  void SetUp() override { AddressListResetRelative(); }
  void TearDown() override { AddressListResetRelative(); }
};

// A bare node takes the previous word's net, and a point joins the previous node: "789" after
// 123/456 becomes 123/789, and ".1" then gives 123/789.1.
TEST_F(RelativeList, SeenByWordsAcrossLines) {
  AddressList list;
  // First line "123/456 789 .1", second line "790 124/1 .2".
  for (const char* word : {"123/456", "789", ".1", "790", "124/1", ".2"})
    EXPECT_EQ(AddressListAddRelative(list, word), 1) << word;
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"123/456", "123/789", "123/789.1", "123/790",
                                                   "124/1", "124/1.2"}));
  EXPECT_EQ(AddressListAddRelative(list, "124/1"), 2);
}

TEST_F(RelativeList, DuplicateStillBecomesThePrevious) {
  AddressList list;
  AddressListAddRelative(list, "100/1");
  AddressListAddRelative(list, "200/1");
  // The duplicate returns 2 yet still becomes the previous word, which is why "7" lands in net 100
  // rather than net 200.
  EXPECT_EQ(AddressListAddRelative(list, "100/1"), 2);
  // The next node alone belongs to net 100, the word before it.
  EXPECT_EQ(AddressListAddRelative(list, "7"), 1);
  EXPECT_TRUE(AddressListContains(list, Parsed("100/7")));
}

TEST_F(RelativeList, FullAddressTakesZoneOfPrevious) {
  AddressList list;
  AddressListAddRelative(list, "3:100/1");
  AddressListAddRelative(list, "200/1");
  ASSERT_EQ(list.items.size(), 2u);
  // A net/node word without a zone takes zone 3 from the previous full address.
  EXPECT_EQ(list.items[1].zone, 3);
  EXPECT_EQ(FormatAddress(list.items[1]), "3:200/1");
}

// Malformed words ("200/", "99999") return 2, are not added and leave the previous word at 100/1,
// so "2" becomes 100/2.
TEST_F(RelativeList, MalformedWordIsNotAddedAndKeepsPrevious) {
  AddressList list;
  AddressListAddRelative(list, "100/1");
  EXPECT_EQ(AddressListAddRelative(list, "200/"), 2);
  EXPECT_EQ(AddressListAddRelative(list, "99999"), 2);
  EXPECT_EQ(AddressListAddRelative(list, "2"), 1);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"100/1", "100/2"}));
}

// Names are upper-cased on entry and compared without regard to case. A zone-0 address with the
// same name counts as a duplicate, so its 99 KB is never added. The 332/100 total is 10 + 20 = 30.
TEST(AttachList, AddContainsAndKilobytes) {
  AttachList list;
  EXPECT_EQ(AttachListAdd(list, Parsed("2:332/100"), "files.zip", 10), 1);
  EXPECT_EQ(list.items[0].name, "FILES.ZIP");
  EXPECT_EQ(AttachListAdd(list, Parsed("332/100"), "FILES.ZIP", 99), 2);
  EXPECT_EQ(AttachListAdd(list, Parsed("2:332/100"), "other.zip", 20), 1);
  EXPECT_EQ(AttachListAdd(list, Parsed("2:332/101"), "files.zip", 40), 1);
  EXPECT_TRUE(AttachListContains(list, Parsed("2:332/100"), "Files.Zip"));
  EXPECT_FALSE(AttachListContains(list, Parsed("2:332/102"), "files.zip"));
  EXPECT_EQ(AttachListKilobytes(list, Parsed("332/100")), 30);
  EXPECT_EQ(AttachListKilobytes(list, Parsed("2:332/101")), 40);
  EXPECT_EQ(AttachListKilobytes(list, Parsed("2:332/102")), 0);
}

// Three entries of INT32_MAX kilobytes need more than 32 bits, and the sum comes back whole.
TEST(AttachList, SumsBeyondSixteenAndThirtyTwoBits) {
  AttachList list;
  address a = Parsed("2:332/100");
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(AttachListAdd(list, a, "F" + std::to_string(i), INT32_MAX), 1);
  EXPECT_EQ(AttachListKilobytes(list, a), 3LL * INT32_MAX);
}

}  // namespace
}  // namespace ktb
