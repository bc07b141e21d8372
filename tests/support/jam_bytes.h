// JAM message bases built and read byte by byte from the published layout, for the tests
// of the JAM base (unit and end-to-end). Written from the layout alone, never with the
// code under test:
//   <base>.jhr: base header of 1024 bytes ("JAM\0", created 4, modification counter 8,
//     active count 12, password CRC 16, base number 20, 1000 reserved bytes), then per
//     message a 76-byte header ("JAM\0", revision u16 4, reserved u16 6, subfield length 8,
//     times read 12, MSGID CRC 16, REPLY CRC 20, reply-to 24, first reply 28, next reply
//     32, written 36, received 40, processed 44, number 48, attribute 52, attribute 2 56,
//     text offset 60, text length 64, password CRC 68, cost 72) and its subfields
//     (id u16, high id u16, length u32, data);
//   <base>.jdt: the texts; <base>.jdx: 8-byte records (addressee CRC, header offset);
//   <base>.jlr: 16-byte records (name CRC, user number, lastread, highest read).
// All numbers little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/record_bytes.h"
#include "tests/support/scratch.h"

namespace ktb::testing {

constexpr size_t kJamInfoBytes = 1024;
constexpr size_t kJamHeaderBytes = 76;
constexpr uint32_t kJamAllOnes = 0xFFFFFFFFu;

// JAM attribute bits used by the fixtures.
constexpr uint32_t kJamAttrLocal = 0x00000001u;
constexpr uint32_t kJamAttrPrivate = 0x00000004u;
constexpr uint32_t kJamAttrRead = 0x00000008u;
constexpr uint32_t kJamAttrSent = 0x00000010u;
constexpr uint32_t kJamAttrCrash = 0x00000100u;
constexpr uint32_t kJamAttrDirect = 0x00000400u;
constexpr uint32_t kJamAttrFileAttach = 0x00002000u;
constexpr uint32_t kJamAttrEscaped = 0x00200000u;
constexpr uint32_t kJamAttrTypeLocal = 0x00800000u;
constexpr uint32_t kJamAttrTypeEcho = 0x01000000u;
constexpr uint32_t kJamAttrTypeNet = 0x02000000u;
constexpr uint32_t kJamAttrDeleted = 0x80000000u;

// CRC-32 with the reflected polynomial 0xEDB88320, started from all ones, without the
// final inversion, of the text with A-Z lowered: the CRC of JAM names and kludge texts.
inline uint32_t JamTextCrc(std::string_view text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

inline std::string JamSubfieldBytes(uint16_t id, std::string_view data) {
  RecordBytes b(8);
  b.U16(0, id).U16(2, 0).U32(4, static_cast<uint32_t>(data.size()));
  return b.str() + std::string(data);
}

// One message as a fixture writes it.
struct HandJamMessage {
  uint32_t attribute = kJamAttrTypeNet;
  uint32_t dateWritten = 0;
  uint32_t replyTo = 0, firstReply = 0, nextReply = 0;
  uint32_t msgIdCrc = kJamAllOnes, replyCrc = kJamAllOnes;
  uint32_t timesRead = 0;
  std::vector<std::pair<uint16_t, std::string>> subfields;
  std::string text;
  std::string to;  // for the index CRC; taken from subfield 3 when empty
  // When set, the header claims this subfield length instead of the real one.
  bool fakeSubfieldLength = false;
  uint32_t subfieldLength = 0;
  // When set, the header claims this text length instead of the real one.
  bool fakeTextLength = false;
  uint32_t textLength = 0;
};

// The four files of a base, built in memory.
class HandJamBase {
 public:
  explicit HandJamBase(uint32_t baseNumber = 1, uint32_t modCounter = 0, uint32_t created = 0)
      : baseNumber_(baseNumber) {
    RecordBytes info(kJamInfoBytes);
    info.Text(0, std::string("JAM\0", 4)).U32(4, created).U32(8, modCounter).U32(16, kJamAllOnes);
    info.U32(20, baseNumber);
    jhr = info.str();
  }

  // Appends the message with the next number and returns its header offset.
  uint32_t Add(const HandJamMessage& m) {
    std::string subs;
    std::string to = m.to;
    for (const auto& [id, data] : m.subfields) {
      subs += JamSubfieldBytes(id, data);
      if (id == 3 && to.empty()) to = data;
    }
    const uint32_t number = baseNumber_ + static_cast<uint32_t>(jdx.size() / 8);
    const uint32_t offset = static_cast<uint32_t>(jhr.size());
    RecordBytes h(kJamHeaderBytes);
    h.Text(0, std::string("JAM\0", 4)).U16(4, 1);
    h.U32(8, m.fakeSubfieldLength ? m.subfieldLength : static_cast<uint32_t>(subs.size()));
    h.U32(12, m.timesRead).U32(16, m.msgIdCrc).U32(20, m.replyCrc);
    h.U32(24, m.replyTo).U32(28, m.firstReply).U32(32, m.nextReply);
    h.U32(36, m.dateWritten).U32(48, number).U32(52, m.attribute);
    h.U32(60, static_cast<uint32_t>(jdt.size()));
    h.U32(64, m.fakeTextLength ? m.textLength : static_cast<uint32_t>(m.text.size()));
    h.U32(68, kJamAllOnes);
    jhr += h.str() + subs;
    jdt += m.text;
    AddIndex(JamTextCrc(to), offset);
    if ((m.attribute & kJamAttrDeleted) == 0) SetActive(Active() + 1);
    return offset;
  }
  void AddIndex(uint32_t toCrc, uint32_t headerOffset) {
    RecordBytes r(8);
    r.U32(0, toCrc).U32(4, headerOffset);
    jdx += r.str();
  }
  void AddUnusedIndex() { AddIndex(kJamAllOnes, kJamAllOnes); }
  void AddLastread(uint32_t nameCrc, uint32_t user, uint32_t lastread, uint32_t highRead) {
    RecordBytes r(16);
    r.U32(0, nameCrc).U32(4, user).U32(8, lastread).U32(12, highRead);
    jlr += r.str();
  }

  uint32_t Active() const { return U32At(jhr, 12); }
  void SetActive(uint32_t n) { Put32(jhr, 12, n); }
  static void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }

  // Writes <stem>.<ext> for the four files; extensions in upper case when asked.
  void WriteTo(const std::string& stem, bool upper = false) const {
    WriteRaw(stem + (upper ? ".JHR" : ".jhr"), jhr);
    WriteRaw(stem + (upper ? ".JDT" : ".jdt"), jdt);
    WriteRaw(stem + (upper ? ".JDX" : ".jdx"), jdx);
    WriteRaw(stem + (upper ? ".JLR" : ".jlr"), jlr);
  }

  std::string jhr, jdt, jdx, jlr;

 private:
  uint32_t baseNumber_;
};

// One stored message header with its subfields, read back from the bytes.
struct StoredJamHeader {
  uint32_t offset = 0;
  uint16_t revision = 0;
  uint32_t subfieldLength = 0, timesRead = 0, msgIdCrc = 0, replyCrc = 0, replyTo = 0;
  uint32_t firstReply = 0, nextReply = 0, dateWritten = 0, dateReceived = 0, dateProcessed = 0;
  uint32_t number = 0, attribute = 0, attribute2 = 0, textOffset = 0, textLength = 0;
  uint32_t passwordCrc = 0, cost = 0;
  std::vector<std::pair<uint16_t, std::string>> subfields;

  std::string Subfield(uint16_t id) const {
    for (const auto& [i, d] : subfields)
      if (i == id) return d;
    return {};
  }
  std::vector<uint16_t> Ids() const {
    std::vector<uint16_t> out;
    for (const auto& s : subfields) out.push_back(s.first);
    return out;
  }
};

// The header at an offset of a .jhr's bytes; an empty result (offset 0) when there is
// no signature there.
inline StoredJamHeader JamHeaderAt(const std::string& jhr, uint32_t offset) {
  StoredJamHeader h;
  if (jhr.size() < offset + kJamHeaderBytes || jhr.compare(offset, 4, std::string("JAM\0", 4)) != 0)
    return h;
  h.offset = offset;
  h.revision = U16At(jhr, offset + 4);
  h.subfieldLength = U32At(jhr, offset + 8);
  h.timesRead = U32At(jhr, offset + 12);
  h.msgIdCrc = U32At(jhr, offset + 16);
  h.replyCrc = U32At(jhr, offset + 20);
  h.replyTo = U32At(jhr, offset + 24);
  h.firstReply = U32At(jhr, offset + 28);
  h.nextReply = U32At(jhr, offset + 32);
  h.dateWritten = U32At(jhr, offset + 36);
  h.dateReceived = U32At(jhr, offset + 40);
  h.dateProcessed = U32At(jhr, offset + 44);
  h.number = U32At(jhr, offset + 48);
  h.attribute = U32At(jhr, offset + 52);
  h.attribute2 = U32At(jhr, offset + 56);
  h.textOffset = U32At(jhr, offset + 60);
  h.textLength = U32At(jhr, offset + 64);
  h.passwordCrc = U32At(jhr, offset + 68);
  h.cost = U32At(jhr, offset + 72);
  size_t pos = offset + kJamHeaderBytes;
  const size_t end = pos + h.subfieldLength;
  while (pos + 8 <= end && end <= jhr.size()) {
    const uint16_t id = U16At(jhr, pos);
    const uint32_t len = U32At(jhr, pos + 4);
    if (pos + 8 + len > end) break;
    h.subfields.emplace_back(id, jhr.substr(pos + 8, len));
    pos += 8 + len;
  }
  return h;
}

// Every header of a .jhr in file order (deleted ones included), walked by their lengths.
inline std::vector<StoredJamHeader> JamHeaders(const std::string& jhr) {
  std::vector<StoredJamHeader> out;
  size_t pos = kJamInfoBytes;
  while (pos + kJamHeaderBytes <= jhr.size()) {
    StoredJamHeader h = JamHeaderAt(jhr, static_cast<uint32_t>(pos));
    if (h.offset == 0) break;
    pos += kJamHeaderBytes + h.subfieldLength;
    out.push_back(std::move(h));
  }
  return out;
}

// The message an index record of a base names: its header, its text (as stored).
struct StoredJamMessage {
  uint32_t number = 0;
  uint32_t toCrc = 0;
  StoredJamHeader header;
  std::string text;
};

// The messages of a base by index, skipping unused records; stem names the files as
// <stem>.jhr and so on (lower case).
inline std::vector<StoredJamMessage> JamMessages(const std::string& stem) {
  const std::string jhr = ReadRaw(stem + ".jhr");
  const std::string jdt = ReadRaw(stem + ".jdt");
  const std::string jdx = ReadRaw(stem + ".jdx");
  std::vector<StoredJamMessage> out;
  if (jhr.size() < kJamInfoBytes) return out;
  const uint32_t base = U32At(jhr, 20);
  for (size_t i = 0; i + 8 <= jdx.size(); i += 8) {
    const uint32_t crc = U32At(jdx, i);
    const uint32_t offset = U32At(jdx, i + 4);
    if (crc == kJamAllOnes && offset == kJamAllOnes) continue;
    StoredJamMessage m;
    m.number = base + static_cast<uint32_t>(i / 8);
    m.toCrc = crc;
    m.header = JamHeaderAt(jhr, offset);
    if (m.header.textOffset + m.header.textLength <= jdt.size())
      m.text = jdt.substr(m.header.textOffset, m.header.textLength);
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace ktb::testing
