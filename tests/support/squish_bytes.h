// Squish bases built and read byte by byte from the published layout, for the message-base
// and end-to-end tests. The offsets are written out here on their own, apart from the code
// under test:
//   base header (256 bytes, .SQD offset 0): length u16 0, messages u32 4, highest u32 8,
//     skip u32 12, high water u32 16, next UMSGID u32 20, name 80 bytes 24, first frame
//     104, last frame 108, first free 112, last free 116, end 120, maximum 124, keep days
//     u16 128, frame-header size u16 130.
//   frame header (28 bytes): id 0xAFAE4453 u32 0, next 4, previous 8, frame length 12,
//     message length 16, control length 20, type u16 24 (0 message, 1 free).
//   XMSG (238 bytes, after the frame header): attribute u32 0, from 36 at 4, to 36 at 40,
//     subject 72 at 76, origin zone/net/node/point i16 148, destination 156, written 164
//     (DOS date low word, time high word), arrived 168, UTC offset 172, reply-to 174,
//     replies 9 x u32 178, own UMSGID 214, FTS-0001 date text 20 at 218.
//   then the control information (clen bytes) and the text (NUL-ended).
//   index record (.SQI, 12 bytes): frame offset 0, UMSGID 4, hash 8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/stored_msg.h"

namespace ktb::testing {

constexpr uint32_t kSqId = 0xAFAE4453;
constexpr size_t kSqBase = 256;
constexpr size_t kSqFrame = 28;
constexpr size_t kSqXmsg = 238;
constexpr size_t kSqRecord = 12;

// One message as stored.
struct SqMsg {
  uint32_t attr = 0;
  std::string from = "Sender";
  std::string to = "Receiver";
  std::string subject = "Subject";
  std::array<int16_t, 4> orig{};  // zone, net, node, point
  std::array<int16_t, 4> dest{};
  uint32_t written = 0;
  uint32_t arrived = 0;
  uint32_t replyTo = 0;
  std::array<uint32_t, 9> replies{};
  uint32_t ownUid = 0;
  std::string ftsDate;
  std::string control;  // the control information as stored (with its NUL when it has one)
  std::string text;     // the text as stored (with its NUL when it has one)
  // Building only: the UMSGID (0: the message's position + 1), frame room beyond the
  // message, and the index hash.
  uint32_t uid = 0;
  uint32_t slack = 0;
  uint32_t hash = 0;
};

struct SqHeader {
  uint16_t length = 256;
  uint32_t messages = 0, highest = 0, skip = 0, highWater = 0, nextUid = 1;
  std::string name;
  uint32_t firstFrame = 0, lastFrame = 0, firstFree = 0, lastFree = 0, end = 256, maximum = 0;
  uint16_t keepDays = 0, frameHeaderSize = 28;
};

struct SqFrameHeader {
  uint32_t id = kSqId, next = 0, prev = 0, frameLength = 0, messageLength = 0, controlLength = 0;
  uint16_t type = 0;
};

struct SqRecord {
  uint32_t offset = 0, uid = 0, hash = 0;
};

std::string SqHeaderBytes(const SqHeader& h);
std::string SqFrameHeaderBytes(const SqFrameHeader& f);
std::string SqXmsgBytes(const SqMsg& m);
std::string SqRecordBytes(const SqRecord& r);

SqHeader SqHeaderOf(std::string_view sqd);
SqFrameHeader SqFrameAt(std::string_view sqd, size_t offset);
std::vector<SqRecord> SqRecordsOf(std::string_view sqi);
// The XMSG, control information and text of the message framed at the offset.
SqMsg SqMessageAt(std::string_view sqd, size_t offset);

// A consistent base: the messages framed one after another from offset 256 and chained in
// that order, one index record each, no free frames. nextUid 0: one past the last UMSGID.
struct SqFiles {
  std::string sqd;
  std::string sqi;
  std::vector<uint32_t> offsets;  // each message's frame
};
SqFiles BuildSquishBase(const std::vector<SqMsg>& messages, uint32_t maximum = 0, uint32_t nextUid = 0,
                        std::string_view name = "");
// Writes <stem><dataExtension> and <stem><indexExtension>.
void WriteSquishBase(const std::string& stem, const SqFiles& files, std::string_view dataExtension = ".sqd",
                     std::string_view indexExtension = ".sqi");

// The messages a reader following the index sees (records with an offset and a UMSGID).
std::vector<SqMsg> SqMessagesOf(std::string_view sqd, std::string_view sqi);

// A Squish message as a *.MSG-style record (kludges of the control information as CR
// lines in front of the text), so the report helpers of stored_msg.h apply.
StoredMsg AsStoredMsg(const SqMsg& m);

// Sets a u32 in a byte string at an offset (for damaging fixtures).
void PokeU32(std::string& bytes, size_t offset, uint32_t value);

}  // namespace ktb::testing
