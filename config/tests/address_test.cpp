/*
 * Table tests for the address functions: parsing "zone:net/node.point@domain" text, formatting it
 * back, equality, ordering, parsing words relative to a reference address, and scanning which
 * parts a text holds. Each field is stored as a signed 16-bit number, so 65535 reads back as -1
 * and 40000 as 40000 - 65536 = -25536, and formatting turns them back. A zone of 0 means no zone
 * was given, and comparisons treat it as a wildcard.
 */
#include "config/address.h"

#include <gtest/gtest.h>

#include "tests/support/addresses.h"

namespace ktb {
namespace {

using testing::Addr;

// One row: the text, whether it parses, and the fields expected only when it does.
struct ParseCase {
  const char* text;
  bool ok;
  int zone, net, node, point;
  const char* domain;
};

// Parsing stops at the first character that cannot continue an address, so trailing "xyz", "
// trailing" or ")" is ignored and a space ends the domain. A missing net or node, or any number
// above 65535, fails the whole parse.
TEST(ParseAddress, Table) {
  const ParseCase cases[] = {
      {"2:332/100.5@fidonet", true, 2, 332, 100, 5, "fidonet"},
      {"332/100", true, 0, 332, 100, 0, ""},
      {"2:332/100", true, 2, 332, 100, 0, ""},
      {"2:332/100.", true, 2, 332, 100, 0, ""},
      {"332/100xyz", true, 0, 332, 100, 0, ""},
      {"2:332/100@fido net", true, 2, 332, 100, 0, "fido"},
      {"2:332/100@fidonet)", true, 2, 332, 100, 0, "fidonet"},
      {"2:332/100.7 trailing", true, 2, 332, 100, 7, ""},
      {"/100", true, 0, 0, 100, 0, ""},
      {":332/100", true, 0, 332, 100, 0, ""},
      {"65535:65535/65535.65535", true, -1, -1, -1, -1, ""},
      {"2:40000/1", true, 2, -25536, 1, 0, ""},
      {"00000002:00000332/00000100", true, 2, 332, 100, 0, ""},
      {"2:332", false, 0, 0, 0, 0, ""},
      {"2:332/", false, 0, 0, 0, 0, ""},
      {"2:332/.1", false, 0, 0, 0, 0, ""},
      {"332", false, 0, 0, 0, 0, ""},
      {"", false, 0, 0, 0, 0, ""},
      {"fidonet", false, 0, 0, 0, 0, ""},
      {"2 :332/100", false, 0, 0, 0, 0, ""},
      {"65536:1/1", false, 0, 0, 0, 0, ""},
      {"2:65536/1", false, 0, 0, 0, 0, ""},
      {"2:1/65536", false, 0, 0, 0, 0, ""},
      {"2:1/1.65536", false, 0, 0, 0, 0, ""},
      // Eight digits end a number; the ninth is not the separator.
      {"123456789/1", false, 0, 0, 0, 0, ""},
      {"2:123456789/1", false, 0, 0, 0, 0, ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Every field starts at 9 and the domain at "junk", so an expected 0 or "" proves the parser
    // cleared that field.
    address a = Addr(9, 9, 9, 9, "junk");
    EXPECT_EQ(ParseAddress(a, c.text), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(a.zone, c.zone);
    EXPECT_EQ(a.net, c.net);
    EXPECT_EQ(a.node, c.node);
    EXPECT_EQ(a.point, c.point);
    EXPECT_EQ(a.domain, c.domain);
  }
}

// An over-long domain is truncated to kDomainMax characters, not rejected.
TEST(ParseAddress, DomainIsCutAtThirtyCharacters) {
  address a;
  ASSERT_TRUE(ParseAddress(a, "1:2/3@" + std::string(40, 'd')));
  EXPECT_EQ(a.domain, std::string(kDomainMax, 'd'));
}

TEST(ParseAddress, ClearsTheAddressFirst) {
  address a = Addr(5, 6, 7, 8, "old");
  ASSERT_TRUE(ParseAddress(a, "332/100"));
  EXPECT_EQ(a.zone, 0);
  EXPECT_EQ(a.point, 0);
  EXPECT_EQ(a.domain, "");
}

// The default zone fills in only a missing zone; an incomplete address still fails.
TEST(ParseAddressWithZone, DefaultZoneOnlyWhenMissing) {
  address a;
  ASSERT_TRUE(ParseAddressWithZone(a, "332/100", 2));
  EXPECT_EQ(a.zone, 2);
  ASSERT_TRUE(ParseAddressWithZone(a, "1:332/100", 2));
  EXPECT_EQ(a.zone, 1);
  EXPECT_FALSE(ParseAddressWithZone(a, "2:332", 2));
}

struct FormatCase {
  address a;
  int detail;
  const char* text;
};

// Detail 5 adds the domain and 4 leaves it out. A zone of 0 is omitted, a net of 0 yields "", and
// the -25536 net prints as 65536 - 25536 = 40000.
TEST(FormatAddress, Table) {
  const FormatCase cases[] = {
      {Addr(2, 332, 100, 0), 5, "2:332/100"},
      {Addr(0, 332, 100, 1), 5, "332/100.1"},
      {Addr(2, 0, 100, 1), 5, ""},
      {Addr(2, 332, 100, 5, "fidonet"), 5, "2:332/100.5@fidonet"},
      {Addr(2, 332, 100, 5, "fidonet"), 4, "2:332/100.5"},
      {Addr(-1, -1, -1, -1), 5, "65535:65535/65535.65535"},
      {Addr(2, -25536, 1, 0), 5, "2:40000/1"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatAddress(c.a, c.detail), c.text);
  }
}

// Each text is already in the form the one-argument FormatAddress writes, domain included.
TEST(FormatAddress, RoundTripsWhatItParses) {
  for (const char* text : {"2:332/100.5@fidonet", "1:1/1", "65535:1/0.65535", "332/100"}) {
    address a;
    ASSERT_TRUE(ParseAddress(a, text)) << text;
    EXPECT_EQ(FormatAddress(a), text);
  }
}

// A zone of 0 on either side matches any zone, and the domain is never compared; net, node and
// point must all match.
TEST(AddressEqual, ZoneWildcardAndNoDomain) {
  EXPECT_TRUE(AddressEqual(Addr(1, 2, 3, 0), Addr(0, 2, 3, 0)));
  EXPECT_TRUE(AddressEqual(Addr(0, 2, 3, 0), Addr(2, 2, 3, 0)));
  EXPECT_FALSE(AddressEqual(Addr(1, 2, 3, 0), Addr(2, 2, 3, 0)));
  EXPECT_TRUE(AddressEqual(Addr(1, 2, 3, 0, "a"), Addr(1, 2, 3, 0, "b")));
  EXPECT_FALSE(AddressEqual(Addr(1, 2, 3, 0), Addr(1, 2, 3, 1)));
  EXPECT_FALSE(AddressEqual(Addr(1, 2, 3, 0), Addr(1, 2, 4, 0)));
  EXPECT_FALSE(AddressEqual(Addr(1, 2, 3, 0), Addr(1, 5, 3, 0)));
}

struct OrderCase {
  address a, b;
  bool less, lessOrEqual;
};

// With one zone 0 the zones are skipped, so 3:4/1 sorts before 0:5/1 because net 4 < 5. Equal keys
// give less false and lessOrEqual true, and AddressGreater must be the exact negation of
// lessOrEqual.
TEST(AddressOrder, Table) {
  const OrderCase cases[] = {
      {Addr(1, 9, 9, 9), Addr(2, 1, 1, 0), true, true},
      {Addr(2, 1, 1, 0), Addr(1, 9, 9, 9), false, false},
      // One zone missing: the zones are not compared, net decides.
      {Addr(3, 4, 1, 0), Addr(0, 5, 1, 0), true, true},
      {Addr(0, 5, 1, 0), Addr(3, 4, 1, 0), false, false},
      {Addr(2, 5, 1, 0), Addr(2, 5, 2, 0), true, true},
      {Addr(2, 5, 2, 0), Addr(2, 5, 2, 1), true, true},
      {Addr(2, 5, 2, 1), Addr(2, 5, 2, 1), false, true},
      {Addr(0, 5, 2, 1), Addr(2, 5, 2, 1), false, true},
      // Fields compare as signed 16-bit numbers: 40000 sorts before 1.
      {Addr(2, -25536, 1, 0), Addr(2, 1, 1, 0), true, true},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(FormatAddress(c.a) + " vs " + FormatAddress(c.b));
    EXPECT_EQ(AddressLess(c.a, c.b), c.less);
    EXPECT_EQ(AddressLessOrEqual(c.a, c.b), c.lessOrEqual);
    EXPECT_EQ(AddressGreater(c.a, c.b), !c.lessOrEqual);
  }
}

// Each step compares different fields: nets 1 < 5, then nets 5 < 9 past the missing zone, then
// zones 1 < 2, which closes the cycle.
TEST(AddressOrder, ZoneWildcardBreaksTransitivity) {
  // 2:1/1 < 0:5/1 < 1:9/1 < 2:1/1: why lists never use a sorted container.
  EXPECT_TRUE(AddressLess(Addr(2, 1, 1, 0), Addr(0, 5, 1, 0)));
  EXPECT_TRUE(AddressLess(Addr(0, 5, 1, 0), Addr(1, 9, 1, 0)));
  EXPECT_TRUE(AddressLess(Addr(1, 9, 1, 0), Addr(2, 1, 1, 0)));
}

// A bare number replaces the node and clears the point, and ".n" replaces only the point. A word
// with no number succeeds and leaves the reference as it is.
TEST(ParseRelativeAddress, Table) {
  struct Case {
    const char* text;
    bool ok;
    int zone, net, node, point;
  };
  // Reference 2:332/100.3 for every word.
  const Case cases[] = {
      {"789", true, 2, 332, 789, 0},
      {".1", true, 2, 332, 100, 1},
      {"789.4", true, 2, 332, 789, 4},
      {"789.", true, 2, 332, 789, 0},
      {"123/456", true, 2, 123, 456, 0},
      {"1:123/456.7", true, 1, 123, 456, 7},
      {"xyz", true, 2, 332, 100, 3},
      {"", true, 2, 332, 100, 3},
      // Ten digits are kept, the rest of the run is skipped.
      {"000000000012", true, 2, 332, 0, 0},
      {"65536", false, 2, 332, 100, 3},
      {".70000", false, 2, 332, 100, 3},
      {"123/", false, 2, 332, 100, 3},
  };
  // Fields are checked after failures too: a failed word such as "65536" or ".70000" must leave
  // the reference untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    address a = Addr(2, 332, 100, 3, "fidonet");
    EXPECT_EQ(ParseRelativeAddress(a, c.text), c.ok);
    EXPECT_EQ(a.zone, c.zone);
    EXPECT_EQ(a.net, c.net);
    EXPECT_EQ(a.node, c.node);
    EXPECT_EQ(a.point, c.point);
  }
}

TEST(ParseRelativeAddress, KeepsDomainOfReferenceForRelativeWords) {
  address a = Addr(2, 332, 100, 0, "fidonet");
  ASSERT_TRUE(ParseRelativeAddress(a, "5"));
  EXPECT_EQ(a.domain, "fidonet");
}

// The mask has bit 1 for a zone, 2 for net/node and 4 for a point, so "1:332/100.5" gives 7. The
// dot in "@fido.net" also sets 4 while the point stays 0. An out-of-range node such as 70000 makes
// the scan return 0.
TEST(ScanAddressParts, Table) {
  struct Case {
    const char* text;
    int mask, zone, net, node, point;
  };
  // Default zone 2 presets the zone.
  const Case cases[] = {
      {"332/100", 2, 2, 332, 100, 0},
      {"1:332/100", 3, 1, 332, 100, 0},
      {".5", 4, 2, 0, 0, 5},
      {"332/100.5", 6, 2, 332, 100, 5},
      {"1:332/100.5", 7, 1, 332, 100, 5},
      {"1:332/100@fidonet", 3, 1, 332, 100, 0},
      {"332/x", 2, 2, 332, 0, 0},
      {"1:332/100@fido.net", 7, 1, 332, 100, 0},
      {"100", 0, 2, 0, 0, 0},
      {"1:332", 0, 2, 0, 0, 0},
      {"1:332.5", 0, 2, 0, 0, 0},
      {"332/70000", 0, 2, 332, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at -1 shows which outputs the scan wrote; a text with no zone gets the default zone
    // 2.
    int zone = -1, net = -1, node = -1, point = -1;
    EXPECT_EQ(ScanAddressParts(c.text, 2, zone, net, node, point), c.mask);
    // A zero mask means no address was found, so its outputs are not checked.
    if (c.mask == 0) continue;
    EXPECT_EQ(zone, c.zone);
    EXPECT_EQ(net, c.net);
    EXPECT_EQ(node, c.node);
    EXPECT_EQ(point, c.point);
  }
}

}  // namespace
}  // namespace ktb
