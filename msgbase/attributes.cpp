/*
 * Converts the Fido attribute word and the extended flags to and from the FLAGS kludge text, reads
 * MsgFlags letters, and maps both words onto the Hudson and JAM attribute words. The kFlagNames,
 * kHudsonPairs and kJamRows tables drive both directions of their mappings, so a row added to a
 * table is read and written alike.
 */
#include "msgbase/attributes.h"

#include <algorithm>

#include "msgbase/message.h"
#include "platform/ascii.h"

namespace ktb {

// Index i names attribute bit i below 16 and extended bit i - 16 from 16 on; for example "IMM" at
// 17 is extended bit 1, kExtImmediate.
const std::array<std::string_view, kFlagNameCount> kFlagNames = {
    "PVT", "CRA", "RCV", "SNT", "FIL", "",    "",    "K/S", "",    "HLD", "",    "FRQ", "RRQ",
    "",    "",    "",    "XMA", "IMM", "KFS", "TFS", "LOK", "DIR", "ZON", "HUB", "A/S", "CFM"};

namespace {

constexpr size_t kFlagNameLength = 3;
// Attribute bits 0 to 14 are written; bit 15 has no name.
constexpr size_t kLastWrittenAttributeBit = 14;

void SetFlag(size_t position, uint16_t& attributes, uint16_t& extFlags) {
  if (position < kFirstExtendedFlag) {
    attributes = static_cast<uint16_t>(attributes | (1u << position));
  } else {
    extFlags = static_cast<uint16_t>(extFlags | (1u << (position - kFirstExtendedFlag)));
  }
}

// The match is case-sensitive and exact: "pvt" or an unknown name sets nothing.
void MatchFlag(std::string_view word, uint16_t& attributes, uint16_t& extFlags) {
  for (size_t i = 0; i < kFlagNameCount; ++i) {
    if (!kFlagNames[i].empty() && kFlagNames[i] == word) {
      SetFlag(i, attributes, extFlags);
      return;
    }
  }
}

}  // namespace

void ParseMsgFlagLetters(std::string_view letters, uint16_t& attributes, uint16_t& extFlags) {
  for (char c : letters) {
    switch (AsciiUpper(c)) {
      case 'C': attributes |= kMsgCrash; break;
      case 'H': attributes |= kMsgHold; break;
      case 'D': extFlags |= kExtDirect; break;
      case 'I': extFlags |= kExtImmediate; break;
      default: break;
    }
  }
}

// Names are three characters and need no separator: "PVT,K/S" and "PVTK/S" both set bits 0 and 7.
// Commas are skipped, and a blank after the leading ones ends the scan, so "PVT HLD" sets only
// PVT.
void ParseFlags(std::string_view value, uint16_t& attributes, uint16_t& extFlags) {
  size_t pos = 0;
  while (pos < value.size() && value[pos] == ' ') ++pos;
  while (true) {
    while (pos < value.size() && value[pos] == ',') ++pos;
    if (pos >= value.size() || value[pos] == ' ') break;
    MatchFlag(value.substr(pos, kFlagNameLength), attributes, extFlags);
    // Three characters are skipped whether or not they were a name, but never past the end.
    pos += std::min(kFlagNameLength, value.size() - pos);
  }
}

std::string FormatFlags(uint16_t attributes, uint16_t extFlags) {
  std::string out;
  auto add = [&out](std::string_view name) {
    if (!out.empty()) out += ',';
    out += name;
  };
  // Unnamed attribute bits (in transit, orphan, local, bit 10, receipt, audit) are not written;
  // kMsgPrivate|kMsgKillSent with kExtDirect gives "PVT,K/S,DIR".
  for (size_t bit = 0; bit <= kLastWrittenAttributeBit; ++bit) {
    if ((attributes & (1u << bit)) != 0 && !kFlagNames[bit].empty()) add(kFlagNames[bit]);
  }
  for (size_t bit = 0; bit < kFlagNameCount - kFirstExtendedFlag; ++bit) {
    if ((extFlags & (1u << bit)) != 0) add(kFlagNames[kFirstExtendedFlag + bit]);
  }
  return out;
}

namespace {

// Hudson bits that carry one Fido bit each, in both directions.
struct BitPair {
  uint16_t fido;
  uint16_t other;
};
// The receipt request, is-receipt and audit request bits have the same value in both words.
constexpr BitPair kHudsonPairs[] = {
    {kMsgPrivate, kHudsonPrivate},   {kMsgReceived, kHudsonReceived},
    {kMsgLocal, kHudsonLocal},       {kMsgKillSent, kHudsonKillSent},
    {kMsgSent, kHudsonSent},         {kMsgFileAttached, kHudsonFile},
    {kMsgCrash, kHudsonCrash},       {kMsgReceiptRequest, kMsgReceiptRequest},
    {kMsgIsReceipt, kMsgIsReceipt},  {kMsgAuditRequest, kMsgAuditRequest},
};

}  // namespace

uint16_t HudsonFromAttributes(uint16_t attributes, uint8_t kind) {
  uint16_t h = 0;
  for (const BitPair& p : kHudsonPairs) {
    if ((attributes & p.fido) != 0) h = static_cast<uint16_t>(h | p.other);
  }
  // Netmail, privately and unsent, becomes 0x0008 | 0x0004 | 0x0002 = 0x000E; any other kind that
  // is unsent gets the echo-unsent bit instead.
  const bool unsent = (attributes & kMsgSent) == 0;
  if (kind == kKindNet) {
    h |= kHudsonNetmail;
    if (unsent) h |= kHudsonNetUnsent;
  } else if (unsent) {
    h |= kHudsonEchoUnsent;
  }
  return h;
}

uint16_t AttributesFromHudson(uint16_t hudson, uint8_t kind) {
  uint16_t a = 0;
  for (const BitPair& p : kHudsonPairs) {
    if ((hudson & p.other) != 0) a = static_cast<uint16_t>(a | p.fido);
  }
  // Either unsent bit clears Sent, even when kHudsonSent was also set.
  if ((hudson & (kHudsonNetUnsent | kHudsonEchoUnsent)) != 0) a &= static_cast<uint16_t>(~kMsgSent);
  // A local message that is no longer waiting for export has been sent.
  if ((a & kMsgLocal) != 0) {
    // The local kind matches neither branch, so its messages get Sent only from kHudsonSent.
    if ((kind == kKindNet && (hudson & kHudsonNetUnsent) == 0) ||
        (kind == kKindEcho && (hudson & kHudsonEchoUnsent) == 0))
      a |= kMsgSent;
  }
  return a;
}

namespace {

struct JamRow {
  bool extended;  // mask is an extended flag, not an attribute bit
  uint16_t mask;
  uint32_t jam;
};
// Each row ties one attribute or extended bit to one JAM bit; both conversions walk these rows.
constexpr JamRow kJamRows[] = {
    {false, kMsgLocal, 1u << 0},         {false, kMsgInTransit, 1u << 1},
    {false, kMsgPrivate, 1u << 2},       {false, kMsgReceived, 1u << 3},
    {false, kMsgSent, 1u << 4},          {false, kMsgKillSent, 1u << 5},
    {true, kExtArchiveSent, 1u << 6},    {false, kMsgHold, 1u << 7},
    {false, kMsgCrash, 1u << 8},         {true, kExtImmediate, 1u << 9},
    {true, kExtDirect, 1u << 10},        {true, kExtGate, 1u << 11},
    {false, kMsgFileRequest, 1u << 12},  {false, kMsgFileAttached, 1u << 13},
    {true, kExtTruncFile, 1u << 14},     {true, kExtKillFile, 1u << 15},
    {false, kMsgReceiptRequest, 1u << 16}, {false, kMsgIsReceipt, 1u << 17},
    {false, kMsgOrphan, 1u << 18},       {true, kExtLocked, 1u << 30},
};

}  // namespace

uint32_t JamFromAttributes(uint16_t attributes, uint16_t extFlags, uint8_t kind) {
  uint32_t jam = 0;
  for (const JamRow& r : kJamRows) {
    const uint16_t word = r.extended ? extFlags : attributes;
    if ((word & r.mask) != 0) jam |= r.jam;
  }
  // A kind other than these three adds no type bit. Echo kind with kMsgLocal|kMsgCrash gives bits
  // 0, 8 and 24, 0x01000101.
  if (kind == kKindEcho) jam |= kJamTypeEcho;
  if (kind == kKindLocal) jam |= kJamTypeLocal;
  if (kind == kKindNet) jam |= kJamTypeNet;
  return jam;
}

void AttributesFromJam(uint32_t jam, uint16_t& attributes, uint16_t& extFlags) {
  // Both outputs are reset, so bits without a row (audit request, the type bits, kJamDeleted) come
  // back clear.
  attributes = 0;
  extFlags = 0;
  for (const JamRow& r : kJamRows) {
    if ((jam & r.jam) == 0) continue;
    uint16_t& word = r.extended ? extFlags : attributes;
    word = static_cast<uint16_t>(word | r.mask);
  }
}

}  // namespace ktb
