// Hudson (QuickBBS) base files built and read byte by byte from the published layout, for
// the message-base tests and the end-to-end tests of a Hudson netmail board:
//   MSGINFO.BBS   low 0, high 2, active 4, then the active count of boards 1..200 from 6
//                 (16-bit words, 406 bytes).
//   MSGIDX.BBS    3 bytes per header record: number (16 bits), board (byte).
//   MSGHDR.BBS    187 bytes per message: number 0, previous reply 2, next reply 4, times
//                 read 6, start block 8, block count 10, destination net 12 and node 14,
//                 origin net 16 and node 18, destination zone 20 and origin zone 21
//                 (bytes), cost 22, message attributes 24 and net attributes 25 (bytes),
//                 board 26 (byte); Pascal strings (length byte first): time 27 (5), date
//                 33 (8), to 42 (35), from 78 (35), subject 114 (72).
//   MSGTXT.BBS    256-byte blocks: a length byte and up to 255 characters.
//   MSGTOIDX.BBS  the addressee of each record as a 36-byte Pascal string.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/record_bytes.h"
#include "tests/support/scratch.h"

namespace ktb::testing {

constexpr size_t kHudsonHeaderSize = 187;
constexpr size_t kHudsonInfoSize = 406;
constexpr size_t kHudsonBlockSize = 256;

// Hudson attribute bits: message-attribute byte, then net-attribute byte.
constexpr uint8_t kHudsonMsgDeleted = 0x01;
constexpr uint8_t kHudsonMsgNetUnsent = 0x02;
constexpr uint8_t kHudsonMsgNetmail = 0x04;
constexpr uint8_t kHudsonMsgPrivate = 0x08;
constexpr uint8_t kHudsonMsgReceived = 0x10;
constexpr uint8_t kHudsonMsgEchoUnsent = 0x20;
constexpr uint8_t kHudsonMsgLocal = 0x40;
constexpr uint8_t kHudsonNetKillSent = 0x01;
constexpr uint8_t kHudsonNetSent = 0x02;

// A Pascal string field of width bytes: the length byte as given (the text's length
// unless stated), the characters, zero bytes after them.
inline std::string PascalField(std::string_view text, size_t width, int lengthByte = -1) {
  std::string f(width, '\0');
  f[0] = static_cast<char>(lengthByte < 0 ? text.size() : static_cast<size_t>(lengthByte));
  f.replace(1, std::min(text.size(), width - 1), text.substr(0, width - 1));
  return f;
}

inline std::string PascalAt(std::string_view bytes, size_t at, size_t chars) {
  const size_t n = std::min<size_t>(static_cast<unsigned char>(bytes[at]), chars);
  return std::string(bytes.substr(at + 1, n));
}

struct HudsonHdr {
  uint16_t number = 0, prevReply = 0, nextReply = 0, timesRead = 0, startBlock = 0, blockCount = 0;
  uint16_t destNet = 0, destNode = 0, origNet = 0, origNode = 0;
  uint8_t destZone = 0, origZone = 0;
  uint16_t cost = 0;
  uint8_t msgAttr = 0, netAttr = 0, board = 0;
  std::string time = "12:00", date = "12-13-26", to, from, subject;

  std::string Bytes() const {
    RecordBytes b(kHudsonHeaderSize);
    b.U16(0, number).U16(2, prevReply).U16(4, nextReply).U16(6, timesRead).U16(8, startBlock);
    b.U16(10, blockCount).U16(12, destNet).U16(14, destNode).U16(16, origNet).U16(18, origNode);
    b.U8(20, destZone).U8(21, origZone).U16(22, cost).U8(24, msgAttr).U8(25, netAttr).U8(26, board);
    b.Text(27, PascalField(time, 6)).Text(33, PascalField(date, 9)).Text(42, PascalField(to, 36));
    b.Text(78, PascalField(from, 36)).Text(114, PascalField(subject, 73));
    return b.str();
  }

  // Header record r of MSGHDR.BBS's bytes.
  static HudsonHdr At(const std::string& file, size_t r) {
    HudsonHdr h;
    const std::string b = file.substr(r * kHudsonHeaderSize, kHudsonHeaderSize);
    h.number = U16At(b, 0);
    h.prevReply = U16At(b, 2);
    h.nextReply = U16At(b, 4);
    h.timesRead = U16At(b, 6);
    h.startBlock = U16At(b, 8);
    h.blockCount = U16At(b, 10);
    h.destNet = U16At(b, 12);
    h.destNode = U16At(b, 14);
    h.origNet = U16At(b, 16);
    h.origNode = U16At(b, 18);
    h.destZone = static_cast<uint8_t>(b.at(20));
    h.origZone = static_cast<uint8_t>(b.at(21));
    h.cost = U16At(b, 22);
    h.msgAttr = static_cast<uint8_t>(b.at(24));
    h.netAttr = static_cast<uint8_t>(b.at(25));
    h.board = static_cast<uint8_t>(b.at(26));
    h.time = PascalAt(b, 27, 5);
    h.date = PascalAt(b, 33, 8);
    h.to = PascalAt(b, 42, 35);
    h.from = PascalAt(b, 78, 35);
    h.subject = PascalAt(b, 114, 72);
    return h;
  }
};

// The characters of the blocks a header names, joined.
inline std::string HudsonTextOf(const std::string& textFile, const HudsonHdr& h) {
  std::string out;
  for (size_t i = 0; i < h.blockCount; ++i) {
    const size_t at = (h.startBlock + i) * kHudsonBlockSize;
    if (at >= textFile.size()) break;
    out += textFile.substr(at + 1, static_cast<unsigned char>(textFile[at]));
  }
  return out;
}

// A whole base made by hand: messages added in record order, then written out with the
// counters they imply (or the ones set afterwards).
class HudsonFixture {
 public:
  // Adds the message: its text goes into whole blocks after the ones before it (255
  // characters each, the last padded), and the header gets its start block and count.
  // Returns the header record number.
  size_t Add(HudsonHdr h, std::string_view text) {
    h.startBlock = static_cast<uint16_t>(text_.size() / kHudsonBlockSize);
    h.blockCount = 0;
    for (size_t at = 0; at < text.size(); at += 255) {
      const std::string_view part = text.substr(at, 255);
      std::string block(kHudsonBlockSize, '\0');
      block[0] = static_cast<char>(part.size());
      block.replace(1, part.size(), part);
      text_ += block;
      ++h.blockCount;
    }
    const bool live = (h.msgAttr & kHudsonMsgDeleted) == 0;
    if (live) {
      if (low == 0) low = h.number;
      ++active;
      ++boardCount[h.board];
    }
    high = std::max(high, h.number);
    headers_ += h.Bytes();
    RecordBytes idx(3);
    idx.U16(0, h.number).U8(2, live ? h.board : 0xFF);
    index_ += idx.str();
    toIndex_ += PascalField(h.to, 36);
    return headers_.size() / kHudsonHeaderSize - 1;
  }

  std::string Info() const {
    RecordBytes b(kHudsonInfoSize);
    b.U16(0, low).U16(2, high).U16(4, active);
    for (int board = 1; board <= 200; ++board) b.U16(6 + (board - 1) * 2, boardCount[board]);
    return b.str();
  }

  void WriteTo(const std::string& dir) const {
    WriteRaw(dir + "/MSGINFO.BBS", Info());
    WriteRaw(dir + "/MSGIDX.BBS", index_);
    WriteRaw(dir + "/MSGHDR.BBS", headers_);
    WriteRaw(dir + "/MSGTXT.BBS", text_);
    WriteRaw(dir + "/MSGTOIDX.BBS", toIndex_);
  }

  uint16_t low = 0, high = 0, active = 0;
  uint16_t boardCount[201] = {};  // by board number

 private:
  std::string headers_, index_, text_, toIndex_;
};

// MSGIDX.BBS entries as (number, board) pairs.
inline std::vector<std::pair<uint16_t, uint8_t>> HudsonIndexOf(const std::string& file) {
  std::vector<std::pair<uint16_t, uint8_t>> out;
  for (size_t at = 0; at + 3 <= file.size(); at += 3)
    out.emplace_back(U16At(file, at), static_cast<uint8_t>(file[at + 2]));
  return out;
}

// The 16-bit record numbers of an export list (NETMAIL.BBS, ECHOMAIL.BBS).
inline std::vector<uint16_t> HudsonExportListOf(const std::string& file) {
  std::vector<uint16_t> out;
  for (size_t at = 0; at + 2 <= file.size(); at += 2) out.push_back(U16At(file, at));
  return out;
}

}  // namespace ktb::testing
