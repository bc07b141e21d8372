// The Squish format: one area in a data file "<base>.SQD" (a 256-byte base header, then
// messages in frames chained both ways, free frames in a second chain), an index
// "<base>.SQI" of 12-byte records in UMSGID order, and a lastread file "<base>.SQL" whose
// first 32-bit value is the lastread UMSGID. Every frame is a 28-byte frame header and,
// for a message, the 238-byte XMSG header, the control information (the kludges, each
// opened by ^A, ended by a NUL) and the text (CR lines, ended by a NUL). All numbers are
// little-endian. The layout is declared here once; the reader and the writer both use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ktb {

class BaseFormat;
struct BaseState;

// Base header.
constexpr size_t kSqBaseSize = 256;
constexpr size_t kSqBaseLengthOffset = 0;           // u16, always 256
constexpr size_t kSqBaseMessagesOffset = 4;         // u32 number of messages
constexpr size_t kSqBaseHighMessageOffset = 8;      // u32 highest message number
constexpr size_t kSqBaseSkipOffset = 12;            // u32 messages kept from trimming (not used)
constexpr size_t kSqBaseHighWaterOffset = 16;       // u32 echomail high-water mark (not used)
constexpr size_t kSqBaseNextUidOffset = 20;         // u32 UMSGID of the next message
constexpr size_t kSqBaseNameOffset = 24;
constexpr size_t kSqBaseNameWidth = 80;
constexpr size_t kSqBaseFirstFrameOffset = 104;     // u32, 0 when there are no messages
constexpr size_t kSqBaseLastFrameOffset = 108;
constexpr size_t kSqBaseFirstFreeOffset = 112;      // u32, 0 when there are no free frames
constexpr size_t kSqBaseLastFreeOffset = 116;
constexpr size_t kSqBaseEndOffset = 120;            // u32 end of the data
constexpr size_t kSqBaseMaxMessagesOffset = 124;    // u32, 0 no limit
constexpr size_t kSqBaseKeepDaysOffset = 128;       // u16 (not used)
constexpr size_t kSqBaseFrameHeaderSizeOffset = 130;  // u16, always 28
static_assert(kSqBaseFrameHeaderSizeOffset + 2 < kSqBaseSize);

// Frame header.
constexpr size_t kSqFrameHeaderSize = 28;
constexpr size_t kSqFrameIdOffset = 0;          // u32 kSqFrameId
constexpr size_t kSqFrameNextOffset = 4;        // u32 next frame of the same chain, 0 none
constexpr size_t kSqFramePrevOffset = 8;        // u32 previous frame, 0 none
constexpr size_t kSqFrameLengthOffset = 12;     // u32 room after the frame header
constexpr size_t kSqFrameMessageLengthOffset = 16;  // u32 XMSG + control + text in use
constexpr size_t kSqFrameControlLengthOffset = 20;  // u32 control information with its NUL
constexpr size_t kSqFrameTypeOffset = 24;       // u16
constexpr size_t kSqFrameReservedOffset = 26;   // u16, written as 0
static_assert(kSqFrameReservedOffset + 2 == kSqFrameHeaderSize);
constexpr uint32_t kSqFrameId = 0xAFAE4453;
constexpr uint16_t kSqFrameNormal = 0;
constexpr uint16_t kSqFrameFree = 1;

// Index record.
constexpr size_t kSqIndexRecordSize = 12;
constexpr size_t kSqIndexOffsetOffset = 0;  // u32 frame offset, 0 for an unused record
constexpr size_t kSqIndexUidOffset = 4;     // u32 UMSGID
constexpr size_t kSqIndexHashOffset = 8;    // u32 SquishHash of the addressee
// The index hash's top bit: the message has been received.
constexpr uint32_t kSqHashReceived = 0x80000000u;

// XMSG header.
constexpr size_t kSqXmsgSize = 238;
constexpr size_t kSqXmsgAttributeOffset = 0;  // u32: the Fido word in the low 16 bits
constexpr size_t kSqXmsgFromOffset = 4;
constexpr size_t kSqXmsgFromWidth = 36;
constexpr size_t kSqXmsgToOffset = 40;
constexpr size_t kSqXmsgToWidth = 36;
constexpr size_t kSqXmsgSubjectOffset = 76;
constexpr size_t kSqXmsgSubjectWidth = 72;
constexpr size_t kSqXmsgOrigOffset = 148;  // i16 zone, net, node, point
constexpr size_t kSqXmsgDestOffset = 156;
constexpr size_t kSqXmsgWrittenOffset = 164;  // DOS date in the low word, DOS time in the high
constexpr size_t kSqXmsgArrivedOffset = 168;
constexpr size_t kSqXmsgUtcOffset = 172;      // i16
constexpr size_t kSqXmsgReplyToOffset = 174;  // u32 UMSGID
constexpr size_t kSqXmsgRepliesOffset = 178;  // u32 UMSGIDs
constexpr size_t kSqXmsgReplyCount = 9;
constexpr size_t kSqXmsgOwnUidOffset = 214;   // u32, written as 0
constexpr size_t kSqXmsgFtsDateOffset = 218;
constexpr size_t kSqXmsgFtsDateWidth = 20;
static_assert(kSqXmsgRepliesOffset + 4 * kSqXmsgReplyCount == kSqXmsgOwnUidOffset);
static_assert(kSqXmsgFtsDateOffset + kSqXmsgFtsDateWidth == kSqXmsgSize);

// Lastread: the first u32 of the .SQL file.
constexpr size_t kSqLastreadOffset = 0;

// A new message may take a free frame only when the frame exceeds its text length by more
// than this.
constexpr uint32_t kSqReuseMargin = 338;

// File name extensions. New files get them in lower case (the Linux tossers' convention)
// unless the data file found on disk spells its extension in upper case.
constexpr std::string_view kSqDataExtension = ".sqd";
constexpr std::string_view kSqIndexExtension = ".sqi";
constexpr std::string_view kSqLastreadExtension = ".sql";

struct SquishBaseHeader {
  uint16_t length = kSqBaseSize;
  uint32_t messages = 0;
  uint32_t highMessage = 0;
  uint32_t nextUid = 1;
  std::string name;
  uint32_t firstFrame = 0;
  uint32_t lastFrame = 0;
  uint32_t firstFree = 0;
  uint32_t lastFree = 0;
  uint32_t end = kSqBaseSize;
  uint32_t maxMessages = 0;
  uint16_t frameHeaderSize = kSqFrameHeaderSize;
};

struct SquishFrameHeader {
  uint32_t id = kSqFrameId;
  uint32_t next = 0;
  uint32_t prev = 0;
  uint32_t frameLength = 0;
  uint32_t messageLength = 0;
  uint32_t controlLength = 0;
  uint16_t type = kSqFrameNormal;
};

struct SquishIndexRecord {
  uint32_t offset = 0;
  uint32_t uid = 0;
  uint32_t hash = 0;
};

struct SquishAddress {
  int16_t zone = 0, net = 0, node = 0, point = 0;
};

struct SquishXmsg {
  uint32_t attribute = 0;
  std::string from;
  std::string to;
  std::string subject;
  SquishAddress orig;
  SquishAddress dest;
  uint32_t written = 0;  // DOS date low, DOS time high
  uint32_t arrived = 0;
  int16_t utcOffset = 0;
  uint32_t replyTo = 0;
  std::array<uint32_t, kSqXmsgReplyCount> replies{};
  uint32_t ownUid = 0;
  std::string ftsDate;
};

// The base header's known fields are written over out (kSqBaseSize bytes); the bytes of
// the fields this system does not use stay as they are.
void EncodeSquishBaseHeader(const SquishBaseHeader& h, uint8_t* out);
SquishBaseHeader DecodeSquishBaseHeader(const uint8_t* in);
void EncodeSquishFrameHeader(const SquishFrameHeader& f, uint8_t* out);
SquishFrameHeader DecodeSquishFrameHeader(const uint8_t* in);
void EncodeSquishIndexRecord(const SquishIndexRecord& r, uint8_t* out);
SquishIndexRecord DecodeSquishIndexRecord(const uint8_t* in);
void EncodeSquishXmsg(const SquishXmsg& x, uint8_t* out);
SquishXmsg DecodeSquishXmsg(const uint8_t* in);

// The index hash of an addressee: each byte taken unsigned, ASCII letters folded to lower
// case.
uint32_t SquishHash(std::string_view name);

// The Squish format class (the factory's maker).
std::unique_ptr<BaseFormat> MakeSquishFormat(BaseState& state);

}  // namespace ktb
