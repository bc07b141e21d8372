/*
 * Tests the attribute conversions: ParseFlags and FormatFlags for FLAGS kludge text,
 * ParseMsgFlagLetters for one-letter flags, and the mappings between the program's attribute and
 * extended-flag words and the Hudson and JAM attribute words. Tables of single bits fix each
 * mapping in each direction. Round-trip tests sweep stepped 16-bit ranges, so formatting then
 * parsing, or writing then reading, is checked over many bit mixes. The parsers are shown to OR
 * into their outputs, while AttributesFromJam is shown to replace them.
 */
#include "msgbase/attributes.h"

#include <gtest/gtest.h>

#include "msgbase/message.h"

namespace ktb {
namespace {

// A FLAGS value and the two words ParseFlags should give when both outputs start at zero.
struct FlagsCase {
  const char* value;
  uint16_t attributes;
  uint16_t extFlags;
};

// The rows show that names need no separator ("RCVSNTFIL" gives three bits), that commas and
// leading blanks are skipped, and that a blank after a name ends parsing, so "DIR KFS" sets only
// DIR.
TEST(FlagsKludge, ParsesNamesUpToTheFirstBlank) {
  const FlagsCase cases[] = {
      {"DIR,KFS", 0, kExtDirect | kExtKillFile},
      {"DIR KFS", 0, kExtDirect},
      {"   PVT,CRA", kMsgPrivate | kMsgCrash, 0},
      {"PVT,,,K/S", kMsgPrivate | kMsgKillSent, 0},
      {"RCVSNTFIL", kMsgReceived | kMsgSent | kMsgFileAttached, 0},
      {"HLD,FRQ,RRQ", kMsgHold | kMsgFileRequest | kMsgReceiptRequest, 0},
      {"XMA,IMM,TFS,LOK,ZON,HUB,A/S,CFM", 0,
       kExtXma | kExtImmediate | kExtTruncFile | kExtLocked | kExtGate | kExtHub |
           kExtArchiveSent | kExtConfirm},
      {"pvt,dir", 0, 0},           // names are case-sensitive
      {"ABC,PVT", kMsgPrivate, 0},  // an unknown name is skipped
      {"PV", 0, 0},                // a short last word is read only to the end
      {"DI", 0, 0},
      {"...", 0, 0},               // unnamed positions never match
      {"", 0, 0},
  };
  for (const FlagsCase& c : cases) {
    // Both outputs start at zero for each row so bits cannot carry over between rows; the streamed
    // value names the failing input.
    uint16_t a = 0, x = 0;
    ParseFlags(c.value, a, x);
    EXPECT_EQ(a, c.attributes) << c.value;
    EXPECT_EQ(x, c.extFlags) << c.value;
  }
}

// kMsgLocal and kExtHub set beforehand survive, and only the PVT bit is added.
TEST(FlagsKludge, KeepsBitsAlreadySet) {
  uint16_t a = kMsgLocal, x = kExtHub;
  ParseFlags("PVT", a, x);
  EXPECT_EQ(a, kMsgLocal | kMsgPrivate);
  EXPECT_EQ(x, kExtHub);
}

// The all-ones case fixes the output order: attribute names come before extended names,
// comma-separated with no trailing comma. Bits without a FLAGS name produce nothing.
TEST(FlagsKludge, FormatsNamedBitsInTableOrder) {
  EXPECT_EQ(FormatFlags(0, 0), "");
  EXPECT_EQ(FormatFlags(0xFFFF, 0xFFFF),
            "PVT,CRA,RCV,SNT,FIL,K/S,HLD,FRQ,RRQ,XMA,IMM,KFS,TFS,LOK,DIR,ZON,HUB,A/S,CFM");
  EXPECT_EQ(FormatFlags(kMsgLocal | kMsgInTransit | kMsgOrphan | kMsgIsReceipt, 0), "");
  EXPECT_EQ(FormatFlags(kMsgCrash, kExtDirect), "CRA,DIR");
}

TEST(FlagsKludge, FormatThenParseGivesTheNamedBits) {
  const uint16_t named = 0x1A9F;  // PVT CRA RCV SNT FIL K/S HLD FRQ RRQ
  // Stepping by 0x0101 visits 256 values from 0x0000 up to 0xFFFF rather than all 65536. Every
  // extended bit in 0x03FF must come back in each of them.
  for (uint32_t a = 0; a <= 0xFFFF; a += 0x0101) {
    uint16_t pa = 0, px = 0;
    ParseFlags(FormatFlags(static_cast<uint16_t>(a), 0x03FF), pa, px);
    EXPECT_EQ(pa, a & named);
    EXPECT_EQ(px, 0x03FF);
  }
}

// Program attributes, base kind and Hudson word. The write test maps the first two to the third;
// the read test maps the third and the kind back to the first.
struct HudsonWriteCase {
  uint16_t attributes;
  uint8_t kind;
  uint16_t hudson;
};

TEST(ParseMsgFlagLetters, Table) {
  struct Case {
    const char* letters;
    uint16_t attributes, extra;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"C", kMsgCrash, 0},
      {"h", kMsgHold, 0},
      {"d", 0, kExtDirect},
      {"I", 0, kExtImmediate},
      {"N", 0, 0},
      {"cHdI", kMsgCrash | kMsgHold, kExtDirect | kExtImmediate},
      {"XYZ", 0, 0},
  };
  for (const Case& c : cases) {
    uint16_t attributes = 0, extra = 0;
    ParseMsgFlagLetters(c.letters, attributes, extra);
    EXPECT_EQ(attributes, c.attributes) << c.letters;
    EXPECT_EQ(extra, c.extra) << c.letters;
  }
}

// Bits already set in either word are kept, and only the crash bit is added.
TEST(ParseMsgFlagLetters, AddsToBitsAlreadySet) {
  uint16_t attributes = 0x0100, extra = 0x8000;
  ParseMsgFlagLetters("C", attributes, extra);
  EXPECT_EQ(attributes, 0x0100 | kMsgCrash);
  EXPECT_EQ(extra, 0x8000);
}

// Without kMsgSent every kind gets an unsent mark: the netmail mark for netmail, the echo mark for
// echo and local. With kMsgSent, kHudsonSent replaces the mark. Netmail always carries
// kHudsonNetmail, and the 0x7000 row shows those bits pass through unchanged.
TEST(HudsonAttributes, WriteMapsEachBitAndTheExportMarks) {
  const HudsonWriteCase cases[] = {
      {0, kKindNet, kHudsonNetmail | kHudsonNetUnsent},
      {kMsgSent, kKindNet, kHudsonNetmail | kHudsonSent},
      {0, kKindEcho, kHudsonEchoUnsent},
      {0, kKindLocal, kHudsonEchoUnsent},
      {kMsgSent, kKindEcho, kHudsonSent},
      {kMsgPrivate | kMsgSent, kKindEcho, kHudsonPrivate | kHudsonSent},
      {kMsgReceived | kMsgSent, kKindEcho, kHudsonReceived | kHudsonSent},
      {kMsgLocal | kMsgSent, kKindEcho, kHudsonLocal | kHudsonSent},
      {kMsgKillSent | kMsgSent, kKindEcho, kHudsonKillSent | kHudsonSent},
      {kMsgFileAttached | kMsgSent, kKindEcho, kHudsonFile | kHudsonSent},
      {kMsgCrash | kMsgSent, kKindEcho, kHudsonCrash | kHudsonSent},
      {0x7000 | kMsgSent, kKindEcho, 0x7000 | kHudsonSent},
      // Bits without a Hudson place are dropped; "deleted" is never written.
      {kMsgHold | kMsgOrphan | kMsgInTransit | kMsgFileRequest | kMsgSent, kKindEcho, kHudsonSent},
  };
  for (const HudsonWriteCase& c : cases) {
    EXPECT_EQ(HudsonFromAttributes(c.attributes, c.kind), c.hudson)
        << std::hex << c.attributes << " kind " << int(c.kind);
    EXPECT_EQ(HudsonFromAttributes(c.attributes, c.kind) & kHudsonDeleted, 0);
  }
}

// kMsgSent is derived from the marks. An unsent mark for the kind clears it even beside
// kHudsonSent. For echo and net, a local message without a mark reads as sent. A local message of
// the local kind, or a non-local one without kHudsonSent, reads as unsent.
TEST(HudsonAttributes, ReadMapsEachBitAndSentFromTheExportMarks) {
  const HudsonWriteCase cases[] = {
      {kMsgPrivate, kKindEcho, kHudsonPrivate | kHudsonEchoUnsent},
      {kMsgReceived, kKindEcho, kHudsonReceived},
      {kMsgKillSent | kMsgFileAttached | kMsgCrash, kKindEcho,
       kHudsonKillSent | kHudsonFile | kHudsonCrash},
      {0x7000, kKindEcho, 0x7000},
      {kMsgSent, kKindEcho, kHudsonSent},
      {0, kKindEcho, kHudsonSent | kHudsonEchoUnsent},  // unsent mark wins
      {0, kKindNet, kHudsonSent | kHudsonNetUnsent},
      // A local message no longer marked for export has been sent.
      {kMsgLocal | kMsgSent, kKindNet, kHudsonLocal | kHudsonNetmail},
      {kMsgLocal, kKindNet, kHudsonLocal | kHudsonNetmail | kHudsonNetUnsent},
      {kMsgLocal | kMsgSent, kKindEcho, kHudsonLocal},
      {kMsgLocal, kKindEcho, kHudsonLocal | kHudsonEchoUnsent},
      {kMsgLocal, kKindLocal, kHudsonLocal},
  };
  for (const HudsonWriteCase& c : cases) {
    EXPECT_EQ(AttributesFromHudson(c.hudson, c.kind), c.attributes)
        << std::hex << c.hudson << " kind " << int(c.kind);
  }
}

TEST(HudsonAttributes, LocalMessagesSurviveAWriteAndRead) {
  const uint16_t carried = kMsgPrivate | kMsgReceived | kMsgLocal | kMsgKillSent | kMsgSent |
                           kMsgFileAttached | kMsgCrash | 0x7000;
  for (uint8_t kind : {kKindEcho, kKindNet}) {
    for (uint32_t a = 0; a <= 0xFFFF; a += 0x0111) {
      // Step 0x0111 gives 241 values up to 0xFFF0. Each is masked to the carried bits and forced
      // local.
      const uint16_t local = static_cast<uint16_t>((a & carried) | kMsgLocal);
      EXPECT_EQ(AttributesFromHudson(HudsonFromAttributes(local, kind), kind), local)
          << std::hex << local;
    }
  }
}

struct JamCase {
  uint16_t attributes;
  uint16_t extFlags;
  uint32_t jam;
};

// Each row checks one bit both ways, which fixes the JAM position of each flag; writing with
// kKindNet also adds kJamTypeNet.
TEST(JamAttributes, EachRowMapsBothWays) {
  const JamCase rows[] = {
      {kMsgLocal, 0, 1u << 0},        {kMsgInTransit, 0, 1u << 1},
      {kMsgPrivate, 0, 1u << 2},      {kMsgReceived, 0, 1u << 3},
      {kMsgSent, 0, 1u << 4},         {kMsgKillSent, 0, 1u << 5},
      {0, kExtArchiveSent, 1u << 6},  {kMsgHold, 0, 1u << 7},
      {kMsgCrash, 0, 1u << 8},        {0, kExtImmediate, 1u << 9},
      {0, kExtDirect, 1u << 10},      {0, kExtGate, 1u << 11},
      {kMsgFileRequest, 0, 1u << 12}, {kMsgFileAttached, 0, 1u << 13},
      {0, kExtTruncFile, 1u << 14},   {0, kExtKillFile, 1u << 15},
      {kMsgReceiptRequest, 0, 1u << 16}, {kMsgIsReceipt, 0, 1u << 17},
      {kMsgOrphan, 0, 1u << 18},      {0, kExtLocked, 1u << 30},
  };
  for (const JamCase& r : rows) {
    EXPECT_EQ(JamFromAttributes(r.attributes, r.extFlags, kKindNet), r.jam | kJamTypeNet)
        << std::hex << r.jam;
    // Outputs start as all ones, so the expected single bits only match if AttributesFromJam
    // replaces the words rather than ORing into them.
    uint16_t a = 0xFFFF, x = 0xFFFF;
    AttributesFromJam(r.jam, a, x);
    EXPECT_EQ(a, r.attributes) << std::hex << r.jam;
    EXPECT_EQ(x, r.extFlags) << std::hex << r.jam;
  }
}

TEST(JamAttributes, TypeBitsAreWrittenByKindAndNeverRead) {
  EXPECT_EQ(JamFromAttributes(0, 0, kKindEcho), kJamTypeEcho);
  EXPECT_EQ(JamFromAttributes(0, 0, kKindLocal), kJamTypeLocal);
  EXPECT_EQ(JamFromAttributes(0, 0, kKindNet), kJamTypeNet);
  // The type and deleted bits read as nothing, and the preset 1s in both words are cleared.
  uint16_t a = 1, x = 1;
  AttributesFromJam(kJamTypeEcho | kJamTypeLocal | kJamTypeNet | kJamDeleted, a, x);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(x, 0);
  // Bits without a JAM place (audit request, XMA, HUB, CFM) are not carried.
  EXPECT_EQ(JamFromAttributes(kMsgAuditRequest, kExtXma | kExtHub | kExtConfirm, kKindEcho),
            kJamTypeEcho);
}

}  // namespace
}  // namespace ktb
