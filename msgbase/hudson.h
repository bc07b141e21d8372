// The Hudson message base (the QuickBBS file set): boards 1 to 200 of one directory kept
// in shared files.
//   MSGINFO.BBS   406 bytes: lowest, highest and active message counts, then the active
//                 count of each board 1..200 (16-bit words).
//   MSGIDX.BBS    one 3-byte entry per header record: message number (16 bits), board.
//   MSGHDR.BBS    one 187-byte header per message (below; texts are Pascal strings: a
//                 length byte, then the characters, the rest of the field unused).
//   MSGTXT.BBS    256-byte blocks, each a length byte and up to 255 characters.
//   MSGTOIDX.BBS  the addressee of each header record as a 36-byte Pascal string.
//   LASTREAD.BBS  200 words (the lastread number of each board) per user.
//   NETMAIL.BBS, ECHOMAIL.BBS  16-bit header record numbers of messages for the tosser
//                 to export.
// Header record r, index entry r and to-index entry r belong to one message. The layout
// is declared here once; the reader and the writer both use it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/datestamp.h"

namespace ktb {

// File names as a new base gets them (existing files are found in any letter case).
constexpr std::string_view kHudsonInfoName = "MSGINFO.BBS";
constexpr std::string_view kHudsonIndexName = "MSGIDX.BBS";
constexpr std::string_view kHudsonHeaderName = "MSGHDR.BBS";
constexpr std::string_view kHudsonTextName = "MSGTXT.BBS";
constexpr std::string_view kHudsonToIndexName = "MSGTOIDX.BBS";
constexpr std::string_view kHudsonLastreadName = "LASTREAD.BBS";
constexpr std::string_view kHudsonNetmailListName = "NETMAIL.BBS";
constexpr std::string_view kHudsonEchomailListName = "ECHOMAIL.BBS";

constexpr int kHudsonBoards = 200;

// MSGINFO.BBS: 16-bit words.
constexpr size_t kInfoLowOffset = 0;
constexpr size_t kInfoHighOffset = 2;
constexpr size_t kInfoActiveOffset = 4;
constexpr size_t kInfoBoardCountOffset = 6;  // board b at 6 + (b - 1) * 2
constexpr size_t kInfoSize = kInfoBoardCountOffset + kHudsonBoards * 2;
static_assert(kInfoSize == 406);

struct HudsonInfo {
  uint16_t low = 0;
  uint16_t high = 0;
  uint16_t active = 0;
  std::array<uint16_t, kHudsonBoards> boardCount{};  // index board - 1
};

// in and out hold kInfoSize bytes.
void EncodeHudsonInfo(const HudsonInfo& info, uint8_t* out);
HudsonInfo DecodeHudsonInfo(const uint8_t* in);
constexpr size_t InfoBoardCountOffset(int board) {
  return kInfoBoardCountOffset + static_cast<size_t>(board - 1) * 2;
}

// MSGIDX.BBS entries.
constexpr size_t kIndexNumberOffset = 0;
constexpr size_t kIndexBoardOffset = 2;
constexpr size_t kIndexEntrySize = 3;
// An entry whose message was deleted: its board byte (what this program writes) or its
// number (what other programs write) carries the mark. Number 0 is no message either.
constexpr uint8_t kIndexDeletedBoard = 0xFF;
constexpr uint16_t kIndexDeletedNumber = 0xFFFF;
// The highest number a new message may get (the one above it is the deletion mark).
constexpr uint16_t kHudsonMaxNumber = 0xFFFE;

struct HudsonIndexEntry {
  uint16_t number = 0;
  uint8_t board = 0;
};

void EncodeHudsonIndexEntry(const HudsonIndexEntry& e, uint8_t* out);
HudsonIndexEntry DecodeHudsonIndexEntry(const uint8_t* in);
// A message of that board (not deleted, number not 0).
bool IndexEntryLists(const HudsonIndexEntry& e, int board);

// MSGHDR.BBS records: 16-bit words unless said otherwise.
constexpr size_t kHdrNumberOffset = 0;
constexpr size_t kHdrPrevReplyOffset = 2;
constexpr size_t kHdrNextReplyOffset = 4;
constexpr size_t kHdrTimesReadOffset = 6;
constexpr size_t kHdrStartBlockOffset = 8;
constexpr size_t kHdrBlockCountOffset = 10;
constexpr size_t kHdrDestNetOffset = 12;
constexpr size_t kHdrDestNodeOffset = 14;
constexpr size_t kHdrOrigNetOffset = 16;
constexpr size_t kHdrOrigNodeOffset = 18;
constexpr size_t kHdrDestZoneOffset = 20;  // byte
constexpr size_t kHdrOrigZoneOffset = 21;  // byte
constexpr size_t kHdrCostOffset = 22;
constexpr size_t kHdrMsgAttrOffset = 24;  // byte: the low half of the Hudson attribute word
constexpr size_t kHdrNetAttrOffset = 25;  // byte: the high half
constexpr size_t kHdrBoardOffset = 26;    // byte
// Pascal strings: offset of the length byte and the most characters the field holds.
constexpr size_t kHdrTimeOffset = 27;  // "hh:mm"
constexpr size_t kHdrTimeChars = 5;
constexpr size_t kHdrDateOffset = 33;  // "mm-dd-yy"
constexpr size_t kHdrDateChars = 8;
constexpr size_t kHdrToOffset = 42;
constexpr size_t kHdrToChars = 35;
constexpr size_t kHdrFromOffset = 78;
constexpr size_t kHdrFromChars = 35;
constexpr size_t kHdrSubjectOffset = 114;
constexpr size_t kHdrSubjectChars = 72;
constexpr size_t kHdrSize = 187;
static_assert(kHdrTimeOffset + 1 + kHdrTimeChars == kHdrDateOffset);
static_assert(kHdrDateOffset + 1 + kHdrDateChars == kHdrToOffset);
static_assert(kHdrToOffset + 1 + kHdrToChars == kHdrFromOffset);
static_assert(kHdrFromOffset + 1 + kHdrFromChars == kHdrSubjectOffset);
static_assert(kHdrSubjectOffset + 1 + kHdrSubjectChars == kHdrSize);

// The Hudson attribute word: message-attribute byte low, net-attribute byte high (the
// bits are named in attributes.h).
struct HudsonHeader {
  uint16_t number = 0;
  uint16_t prevReply = 0;
  uint16_t nextReply = 0;
  uint16_t timesRead = 0;
  uint16_t startBlock = 0;
  uint16_t blockCount = 0;
  uint16_t destNet = 0;
  uint16_t destNode = 0;
  uint16_t origNet = 0;
  uint16_t origNode = 0;
  uint8_t destZone = 0;
  uint8_t origZone = 0;
  uint16_t cost = 0;
  uint16_t attributes = 0;
  uint8_t board = 0;
  std::string time;  // "hh:mm"
  std::string date;  // "mm-dd-yy"
  std::string to;
  std::string from;
  std::string subject;
};

// out and in hold kHdrSize bytes. Texts are cut to their fields; a length byte read from
// the file is cut to its field as well, so a damaged header never reads past its field.
void EncodeHudsonHeader(const HudsonHeader& h, uint8_t* out);
HudsonHeader DecodeHudsonHeader(const uint8_t* in);

// A Pascal string of at most maxChars characters at p (length byte first). Reading cuts
// the length byte to maxChars; writing cuts the text and zeroes the unused rest.
std::string GetPascalText(const uint8_t* p, size_t maxChars);
void PutPascalText(uint8_t* p, size_t maxChars, std::string_view text);

// "mm-dd-yy" and "hh:mm" of a date; and a date from them (years by the century rule, a
// blank counts as 0, seconds 0). Never reads past the texts.
std::string FormatHudsonDate(const DateStamp& d);
std::string FormatHudsonTime(const DateStamp& d);
DateStamp ParseHudsonDate(std::string_view date, std::string_view time);

// MSGTXT.BBS blocks.
constexpr size_t kTextBlockSize = 256;
constexpr size_t kTextBlockChars = 255;
// The highest start block the 16-bit header field can name: MSGTXT.BBS ends at 16 MiB.
constexpr uint32_t kMaxStartBlock = 0xFFFF;

// Blocks a text of that length takes.
constexpr uint32_t HudsonBlockCount(size_t textLength) {
  return static_cast<uint32_t>((textLength + kTextBlockChars - 1) / kTextBlockChars);
}
// The blocks of a text: each a length byte and the next min(255, left) characters, the
// last padded with zero bytes to a whole block.
std::string EncodeHudsonText(std::string_view text);
// The characters of one block (in holds at most kTextBlockSize bytes; the length byte is
// cut to what is there).
std::string_view DecodeHudsonBlock(const uint8_t* in, size_t available);

// MSGTOIDX.BBS entries: the addressee as a Pascal string.
constexpr size_t kToIndexEntrySize = 36;
constexpr size_t kToIndexChars = 35;

// LASTREAD.BBS: one record of a word per board for each user; this program reads the
// first record's word of its board.
constexpr size_t kLastreadRecordSize = kHudsonBoards * 2;
constexpr size_t LastreadOffset(int board) { return static_cast<size_t>(board - 1) * 2; }

// NETMAIL.BBS and ECHOMAIL.BBS entries: 16-bit header record numbers.
constexpr size_t kExportEntrySize = 2;
// The highest header record number an entry can hold.
constexpr uint32_t kMaxHeaderRecord = 0xFFFF;

}  // namespace ktb
