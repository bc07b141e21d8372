/*
 * Tests turning a message id (an address plus a 32-bit sequence number) into text and back, and
 * giving a number to an id that has none.
 */
#include "config/message_id.h"

#include <gtest/gtest.h>

#include "tests/support/addresses.h"

namespace ktb {
namespace {

using testing::Parsed;

TEST(MessageIdFormat, AddressSpaceAndEightHexDigits) {
  MessageId id;
  id.addr = Parsed("2:332/100");
  id.seq = 0x1A2B;
  // The number follows one space as eight upper-case hex digits, padded with zeros.
  EXPECT_EQ(MessageIdFormat(id), "2:332/100 00001A2B");
  id.seq = 0xDEADBEEF;
  EXPECT_EQ(MessageIdFormat(id), "2:332/100 DEADBEEF");
  id.addr = Parsed("2:332/100.7@fidonet");
  EXPECT_EQ(MessageIdFormat(id), "2:332/100.7@fidonet DEADBEEF");
  id.seq = 0;
  // A zero number gives an empty text, whatever the address.
  EXPECT_EQ(MessageIdFormat(id), "");
}

TEST(MessageIdParse, Table) {
  struct Case {
    const char* text;
    const char* address;
    uint32_t seq;
  };
  // The sequence number starts as 5: without a second word it stays.
  const Case cases[] = {
      {"2:332/100 00001a2b", "2:332/100", 0x1A2B},
      {"   2:332/100.1@fidonet    DEADBEEF trailing", "2:332/100.1@fidonet", 0xDEADBEEF},
      {"332/100 0x10", "332/100", 0x10},
      {"2:332/100", "2:332/100", 5},
      {"2:332/100 zz", "2:332/100", 5},
      {"2:332/100 123456789ABC", "2:332/100", 0xFFFFFFFF},
      {"", "", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageId id;
    id.seq = 5;
    // Leading spaces are skipped and a 0x prefix is accepted. Words after the second are ignored,
    // and a number too wide for 32 bits becomes 0xFFFFFFFF.
    MessageIdParse(id, c.text);
    EXPECT_EQ(FormatAddress(id.addr), c.address);
    EXPECT_EQ(id.seq, c.seq);
  }
}

TEST(MessageIdParse, AddressWordLongerThanTwentyIsCut) {
  MessageId id;
  // The word is cut after 20 characters, inside the domain.
  MessageIdParse(id, "2:332/100@fidonetworkdomain 1");
  // "2:332/100@" takes ten of the twenty characters kept, which leaves ten for the domain.
  EXPECT_EQ(id.addr.domain, "fidonetwor");
  EXPECT_EQ(id.seq, 1u);
}

TEST(MessageIdAssign, KeepsGivenNumberOtherwiseCountsUp) {
  MessageId given;
  given.seq = 77;
  MessageIdAssign(given, Parsed("2:332/100"));
  EXPECT_EQ(given.seq, 77u);
  EXPECT_EQ(FormatAddress(given.addr), "2:332/100");

  MessageId a, b;
  MessageIdAssign(a, Parsed("1:1/1"));
  MessageIdAssign(b, Parsed("1:1/2"));
  EXPECT_NE(a.seq, 0u);
  // Ids without a number get consecutive values from one counter.
  EXPECT_EQ(b.seq, a.seq + 1);
  EXPECT_EQ(FormatAddress(b.addr), "1:1/2");
}

}  // namespace
}  // namespace ktb
