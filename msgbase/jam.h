// The JAM message base: four files named after the base path. "<base>.jhr" holds a
// 1024-byte base header, then one 76-byte message header per stored copy of a message,
// each followed by its subfields; "<base>.jdt" the message texts; "<base>.jdx" one 8-byte
// index record per message number (number = base number + record position); "<base>.jlr"
// 16-byte lastread records. Every number is 32-bit little-endian unless marked 16-bit.
// The layout is declared here once and used by both the reader and the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// "JAM" and a NUL: the first four bytes of the base header and of every message header.
constexpr std::string_view kJamSignature{"JAM\0", 4};
constexpr size_t kJamSignatureWidth = 4;

// Base header.
constexpr size_t kJamInfoSignatureOffset = 0;
constexpr size_t kJamInfoCreatedOffset = 4;      // seconds since 1970, local time
constexpr size_t kJamInfoModCounterOffset = 8;   // grows with every change
constexpr size_t kJamInfoActiveOffset = 12;      // messages not deleted
constexpr size_t kJamInfoPasswordCrcOffset = 16;
constexpr size_t kJamInfoBaseNumberOffset = 20;  // number of the first index record
constexpr size_t kJamInfoReservedOffset = 24;    // kept as found, zeros in a new base
constexpr size_t kJamInfoReservedWidth = 1000;
constexpr size_t kJamInfoSize = 1024;
static_assert(kJamInfoReservedOffset + kJamInfoReservedWidth == kJamInfoSize);
static_assert(kJamInfoActiveOffset == kJamInfoModCounterOffset + 4);  // one write for both

// Message header.
constexpr size_t kJamHdrSignatureOffset = 0;
constexpr size_t kJamHdrRevisionOffset = 4;  // 16-bit
constexpr size_t kJamHdrReservedOffset = 6;  // 16-bit, 0
constexpr size_t kJamHdrSubfieldLengthOffset = 8;
constexpr size_t kJamHdrTimesReadOffset = 12;
constexpr size_t kJamHdrMsgIdCrcOffset = 16;
constexpr size_t kJamHdrReplyCrcOffset = 20;
constexpr size_t kJamHdrReplyToOffset = 24;
constexpr size_t kJamHdrFirstReplyOffset = 28;
constexpr size_t kJamHdrNextReplyOffset = 32;
constexpr size_t kJamHdrDateWrittenOffset = 36;  // seconds since 1970, local time
constexpr size_t kJamHdrDateReceivedOffset = 40;
constexpr size_t kJamHdrDateProcessedOffset = 44;
constexpr size_t kJamHdrNumberOffset = 48;
constexpr size_t kJamHdrAttributeOffset = 52;
constexpr size_t kJamHdrAttribute2Offset = 56;
constexpr size_t kJamHdrTextOffsetOffset = 60;
constexpr size_t kJamHdrTextLengthOffset = 64;
constexpr size_t kJamHdrPasswordCrcOffset = 68;
constexpr size_t kJamHdrCostOffset = 72;
constexpr size_t kJamHeaderSize = 76;
static_assert(kJamHdrCostOffset + 4 == kJamHeaderSize);

// Subfield: 16-bit identifier, 16-bit high identifier (0), data length, then the data.
constexpr size_t kJamSubIdOffset = 0;
constexpr size_t kJamSubHighIdOffset = 2;
constexpr size_t kJamSubLengthOffset = 4;
constexpr size_t kJamSubHeaderSize = 8;

// Index record; both words all ones: no message has this number.
constexpr size_t kJamIdxToCrcOffset = 0;
constexpr size_t kJamIdxHeaderOffsetOffset = 4;
constexpr size_t kJamIndexRecordSize = 8;
constexpr uint32_t kJamIndexUnused = 0xFFFFFFFFu;

// Lastread record.
constexpr size_t kJamLrNameCrcOffset = 0;
constexpr size_t kJamLrUserOffset = 4;
constexpr size_t kJamLrLastreadOffset = 8;
constexpr size_t kJamLrHighReadOffset = 12;
constexpr size_t kJamLastreadRecordSize = 16;

constexpr uint16_t kJamRevision = 1;
// A CRC field that holds no CRC (the password CRCs of a base without password, and the
// MSGID and REPLY CRCs of a message without them).
constexpr uint32_t kJamNoCrc = 0xFFFFFFFFu;
// The text holds "\\" for a backslash and "\xx" (two hex digits) for other bytes.
constexpr uint32_t kJamEscaped = 0x00200000u;

// Subfield identifiers.
constexpr uint16_t kJamSubOrigAddress = 0;
constexpr uint16_t kJamSubDestAddress = 1;
constexpr uint16_t kJamSubSenderName = 2;
constexpr uint16_t kJamSubReceiverName = 3;
constexpr uint16_t kJamSubMsgId = 4;
constexpr uint16_t kJamSubReplyId = 5;
constexpr uint16_t kJamSubSubject = 6;
constexpr uint16_t kJamSubPid = 7;
constexpr uint16_t kJamSubEnclosedFile = 9;
constexpr uint16_t kJamSubEnclosedFileAlias = 10;
constexpr uint16_t kJamSubEnclosedRequest = 11;
constexpr uint16_t kJamSubEnclosedFileWildcard = 12;
constexpr uint16_t kJamSubFtsKludge = 2000;
constexpr uint16_t kJamSubFlags = 2003;

// File name extensions; a new base gets them in lower case (the Linux tossers' names).
constexpr std::string_view kJamHeaderExtension = "jhr";
constexpr std::string_view kJamTextExtension = "jdt";
constexpr std::string_view kJamIndexExtension = "jdx";
constexpr std::string_view kJamLastreadExtension = "jlr";

struct JamBaseInfo {
  uint32_t created = 0;
  uint32_t modCounter = 0;
  uint32_t active = 0;
  uint32_t passwordCrc = kJamNoCrc;
  uint32_t baseNumber = 1;
};

// out holds kJamInfoSize bytes; the reserved bytes are written as zeros.
void EncodeJamBaseInfo(const JamBaseInfo& info, uint8_t* out);
// False when the signature is not there.
bool DecodeJamBaseInfo(const uint8_t* in, JamBaseInfo& info);

struct JamHeader {
  uint16_t revision = kJamRevision;
  uint32_t subfieldLength = 0;
  uint32_t timesRead = 0;
  uint32_t msgIdCrc = kJamNoCrc;
  uint32_t replyCrc = kJamNoCrc;
  uint32_t replyTo = 0;
  uint32_t firstReply = 0;
  uint32_t nextReply = 0;
  uint32_t dateWritten = 0;
  uint32_t dateReceived = 0;
  uint32_t dateProcessed = 0;
  uint32_t number = 0;
  uint32_t attribute = 0;
  uint32_t attribute2 = 0;
  uint32_t textOffset = 0;
  uint32_t textLength = 0;
  uint32_t passwordCrc = kJamNoCrc;
  uint32_t cost = 0;
};

// out holds kJamHeaderSize bytes.
void EncodeJamHeader(const JamHeader& h, uint8_t* out);
// False when the signature is not there.
bool DecodeJamHeader(const uint8_t* in, JamHeader& h);

// Appends one subfield (identifier, high identifier 0, length, data) to out.
void AppendJamSubfield(std::string& out, uint16_t id, std::string_view data);

struct JamSubfieldView {
  uint16_t id = 0;
  std::string_view data;  // points into the block given to SplitJamSubfields
};
// The subfields of a block, in their order. A subfield whose length runs past the end of
// the block ends the walk (intact is then false): its data and everything after it are
// not trusted.
std::vector<JamSubfieldView> SplitJamSubfields(std::string_view block, bool& intact);

struct JamIndexRecord {
  uint32_t toCrc = kJamIndexUnused;
  uint32_t headerOffset = kJamIndexUnused;
  bool unused() const { return toCrc == kJamIndexUnused && headerOffset == kJamIndexUnused; }
};
void EncodeJamIndexRecord(const JamIndexRecord& r, uint8_t* out);
JamIndexRecord DecodeJamIndexRecord(const uint8_t* in);

struct JamLastread {
  uint32_t nameCrc = 0;
  uint32_t user = 0;
  uint32_t lastread = 0;
  uint32_t highRead = 0;
};
void EncodeJamLastread(const JamLastread& r, uint8_t* out);
JamLastread DecodeJamLastread(const uint8_t* in);

// The CRC of names and kludge texts: the CRC-32 without final inversion of the text with
// the letters A-Z lowered (other bytes unchanged).
uint32_t JamCrc(std::string_view text);

// Decodes the text of a message stored with kJamEscaped, piece by piece: "\\" is one
// backslash and "\xx" the byte of two hex digits; a backslash followed by anything else
// stays as it is.
class JamUnescaper {
 public:
  // Appends the decoded form of the piece to out; a sequence cut by the end of the piece
  // is completed by the next one.
  void Feed(std::string_view piece, std::string& out);
  // The end of the text: an incomplete sequence is kept as it stands.
  void Finish(std::string& out);

 private:
  std::string pending_;  // "\" or "\x" waiting for the rest of its sequence
};

}  // namespace ktb
