// Message attribute bits (the FTS-0001 attribute word), the extended flags, their FLAGS
// kludge names, and the mappings to the Hudson and JAM attribute words.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ktb {

// The Fido attribute word; every format maps its own bits onto these.
constexpr uint16_t kMsgPrivate = 0x0001;        // PVT
constexpr uint16_t kMsgCrash = 0x0002;          // CRA
constexpr uint16_t kMsgReceived = 0x0004;       // RCV
constexpr uint16_t kMsgSent = 0x0008;           // SNT
constexpr uint16_t kMsgFileAttached = 0x0010;   // FIL
constexpr uint16_t kMsgInTransit = 0x0020;
constexpr uint16_t kMsgOrphan = 0x0040;
constexpr uint16_t kMsgKillSent = 0x0080;       // K/S
constexpr uint16_t kMsgLocal = 0x0100;
constexpr uint16_t kMsgHold = 0x0200;           // HLD
constexpr uint16_t kMsgFileRequest = 0x0800;    // FRQ
constexpr uint16_t kMsgReceiptRequest = 0x1000; // RRQ
constexpr uint16_t kMsgIsReceipt = 0x2000;
constexpr uint16_t kMsgAuditRequest = 0x4000;

// Extended flags (set from FLAGS kludges and JAM attributes).
constexpr uint16_t kExtXma = 0x0001;
constexpr uint16_t kExtImmediate = 0x0002;    // IMM
constexpr uint16_t kExtKillFile = 0x0004;     // KFS
constexpr uint16_t kExtTruncFile = 0x0008;    // TFS
constexpr uint16_t kExtLocked = 0x0010;       // LOK
constexpr uint16_t kExtDirect = 0x0020;       // DIR
constexpr uint16_t kExtGate = 0x0040;         // ZON
constexpr uint16_t kExtHub = 0x0080;          // HUB
constexpr uint16_t kExtArchiveSent = 0x0100;  // A/S
constexpr uint16_t kExtConfirm = 0x0200;      // CFM

// The FLAGS names by position: 0..15 are attribute bits, 16..25 extended bits 0..9.
// Positions without a name are empty; they never match and are never written.
constexpr size_t kFlagNameCount = 26;
constexpr size_t kFirstExtendedFlag = 16;
extern const std::array<std::string_view, kFlagNameCount> kFlagNames;

// A user's MsgFlags letters: "C" crash, "H" hold (attributes); "D" direct, "I" immediate
// (extended flags), in either case; other letters set nothing. Bits are added to the
// values given.
void ParseMsgFlagLetters(std::string_view letters, uint16_t& attributes, uint16_t& extFlags);

// The value of a FLAGS kludge (the text after "FLAGS "): sets the bits it names and
// keeps the others.
void ParseFlags(std::string_view value, uint16_t& attributes, uint16_t& extFlags);
// The names of the set bits (attribute bits 0 to 14, then extended bits 0 to 9), joined
// by ',' without blanks.
std::string FormatFlags(uint16_t attributes, uint16_t extFlags);

// Hudson: the message-attribute byte (low) and the net-attribute byte (high).
constexpr uint16_t kHudsonDeleted = 0x0001;
constexpr uint16_t kHudsonNetUnsent = 0x0002;
constexpr uint16_t kHudsonNetmail = 0x0004;
constexpr uint16_t kHudsonPrivate = 0x0008;
constexpr uint16_t kHudsonReceived = 0x0010;
constexpr uint16_t kHudsonEchoUnsent = 0x0020;
constexpr uint16_t kHudsonLocal = 0x0040;
constexpr uint16_t kHudsonKillSent = 0x0100;
constexpr uint16_t kHudsonSent = 0x0200;
constexpr uint16_t kHudsonFile = 0x0400;
constexpr uint16_t kHudsonCrash = 0x0800;

// The stored Hudson word of a message of the given kind (0 echomail, 1 local, 2 netmail).
uint16_t HudsonFromAttributes(uint16_t attributes, uint8_t kind);
// The Fido attribute word of a stored Hudson word.
uint16_t AttributesFromHudson(uint16_t hudson, uint8_t kind);

// JAM: the 32-bit attribute.
constexpr uint32_t kJamTypeLocal = 1u << 23;
constexpr uint32_t kJamTypeEcho = 1u << 24;
constexpr uint32_t kJamTypeNet = 1u << 25;
constexpr uint32_t kJamDeleted = 1u << 31;

uint32_t JamFromAttributes(uint16_t attributes, uint16_t extFlags, uint8_t kind);
// The inverse of each row; the type bits are not read back.
void AttributesFromJam(uint32_t jam, uint16_t& attributes, uint16_t& extFlags);

}  // namespace ktb
