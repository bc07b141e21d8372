/*
 * Writes and reads Squish base structures at the fixed offsets given in the header. The writers
 * fill a zeroed RecordBytes image, so fields they skip and the padding stay zero, while the
 * readers use U16At and U32At, which throw past the end. BuildSquishBase lays the frames one after
 * another from offset 256, links them in list order, adds one index record each and then fills the
 * base header. SqMessagesOf goes from the index records back to the frames, and AsStoredMsg turns
 * a message into the StoredMsg form used by the report helpers.
 */
#include "tests/support/squish_bytes.h"

#include "tests/support/record_bytes.h"

namespace ktb::testing {

namespace {

std::string TextAt(std::string_view b, size_t at, size_t width) {
  // The field is clipped at the end of the bytes; the text stops at the first NUL, or takes the
  // whole width when there is none.
  std::string s(b.substr(at, width));
  return s.substr(0, s.find('\0'));
}

// Address parts are signed, so the stored word 0xFFFF reads as -1.
int16_t I16At(std::string_view b, size_t at) { return static_cast<int16_t>(U16At(b, at)); }

void PutAddress(RecordBytes& r, size_t at, const std::array<int16_t, 4>& a) {
  for (size_t i = 0; i < 4; ++i) r.U16(at + 2 * i, static_cast<uint16_t>(a[i]));
}

std::array<int16_t, 4> AddressAt(std::string_view b, size_t at) {
  return {I16At(b, at), I16At(b, at + 2), I16At(b, at + 4), I16At(b, at + 6)};
}

}  // namespace

std::string SqHeaderBytes(const SqHeader& h) {
  RecordBytes r(kSqBase);
  r.U16(0, h.length).U32(4, h.messages).U32(8, h.highest).U32(12, h.skip).U32(16, h.highWater);
  // The name is cut to 79 bytes, so the 80-byte field always keeps at least one NUL.
  r.U32(20, h.nextUid).Text(24, h.name.substr(0, 79)).U32(104, h.firstFrame).U32(108, h.lastFrame);
  r.U32(112, h.firstFree).U32(116, h.lastFree).U32(120, h.end).U32(124, h.maximum);
  r.U16(128, h.keepDays).U16(130, h.frameHeaderSize);
  return r.str();
}

std::string SqFrameHeaderBytes(const SqFrameHeader& f) {
  RecordBytes r(kSqFrame);
  r.U32(0, f.id).U32(4, f.next).U32(8, f.prev).U32(12, f.frameLength).U32(16, f.messageLength);
  r.U32(20, f.controlLength).U16(24, f.type);
  return r.str();
}

std::string SqXmsgBytes(const SqMsg& m) {
  RecordBytes r(kSqXmsg);
  r.U32(0, m.attr).Text(4, m.from).Text(40, m.to).Text(76, m.subject);
  PutAddress(r, 148, m.orig);
  PutAddress(r, 156, m.dest);
  // The UTC offset at 172 is left zero, and reply-to follows at 174.
  r.U32(164, m.written).U32(168, m.arrived).U32(174, m.replyTo);
  for (size_t i = 0; i < 9; ++i) r.U32(178 + 4 * i, m.replies[i]);
  // 19 bytes at most, so the 20-byte date field keeps its NUL.
  r.U32(214, m.ownUid).Text(218, m.ftsDate.substr(0, 19));
  return r.str();
}

std::string SqRecordBytes(const SqRecord& r) {
  RecordBytes b(kSqRecord);
  b.U32(0, r.offset).U32(4, r.uid).U32(8, r.hash);
  return b.str();
}

SqHeader SqHeaderOf(std::string_view b) {
  SqHeader h;
  h.length = U16At(b, 0);
  h.messages = U32At(b, 4);
  h.highest = U32At(b, 8);
  h.skip = U32At(b, 12);
  h.highWater = U32At(b, 16);
  h.nextUid = U32At(b, 20);
  h.name = TextAt(b, 24, 80);
  h.firstFrame = U32At(b, 104);
  h.lastFrame = U32At(b, 108);
  h.firstFree = U32At(b, 112);
  h.lastFree = U32At(b, 116);
  h.end = U32At(b, 120);
  h.maximum = U32At(b, 124);
  h.keepDays = U16At(b, 128);
  h.frameHeaderSize = U16At(b, 130);
  return h;
}

SqFrameHeader SqFrameAt(std::string_view b, size_t at) {
  SqFrameHeader f;
  f.id = U32At(b, at);
  f.next = U32At(b, at + 4);
  f.prev = U32At(b, at + 8);
  f.frameLength = U32At(b, at + 12);
  f.messageLength = U32At(b, at + 16);
  f.controlLength = U32At(b, at + 20);
  f.type = U16At(b, at + 24);
  return f;
}

std::vector<SqRecord> SqRecordsOf(std::string_view b) {
  std::vector<SqRecord> out;
  // A trailing partial record is ignored; 30 bytes give two records.
  for (size_t at = 0; at + kSqRecord <= b.size(); at += kSqRecord)
    out.push_back({U32At(b, at), U32At(b, at + 4), U32At(b, at + 8)});
  return out;
}

SqMsg SqMessageAt(std::string_view b, size_t offset) {
  const SqFrameHeader f = SqFrameAt(b, offset);
  const size_t x = offset + kSqFrame;
  SqMsg m;
  m.attr = U32At(b, x);
  m.from = TextAt(b, x + 4, 36);
  m.to = TextAt(b, x + 40, 36);
  m.subject = TextAt(b, x + 76, 72);
  m.orig = AddressAt(b, x + 148);
  m.dest = AddressAt(b, x + 156);
  m.written = U32At(b, x + 164);
  m.arrived = U32At(b, x + 168);
  m.replyTo = U32At(b, x + 174);
  for (size_t i = 0; i < 9; ++i) m.replies[i] = U32At(b, x + 178 + 4 * i);
  m.ownUid = U32At(b, x + 214);
  m.ftsDate = TextAt(b, x + 218, 20);
  m.control = std::string(b.substr(x + kSqXmsg, f.controlLength));
  // The text is the message length without the XMSG and the control; with message length 238 + 5 +
  // 10 and control length 5, it is the 10 bytes after the control.
  m.text = std::string(b.substr(x + kSqXmsg + f.controlLength, f.messageLength - kSqXmsg - f.controlLength));
  return m;
}

SqFiles BuildSquishBase(const std::vector<SqMsg>& messages, uint32_t maximum, uint32_t nextUid,
                        std::string_view name) {
  SqFiles files;
  // Offsets are worked out in a first pass so that each frame can name the next one; two messages
  // with 10-byte texts and no control or slack sit at 256 and 256 + 28 + 238 + 10 = 532.
  uint32_t offset = kSqBase;
  for (const SqMsg& m : messages) {
    files.offsets.push_back(offset);
    offset += static_cast<uint32_t>(kSqFrame + kSqXmsg + m.control.size() + m.text.size() + m.slack);
  }
  std::string frames;
  uint32_t lastUid = 0;
  for (size_t i = 0; i < messages.size(); ++i) {
    const SqMsg& m = messages[i];
    SqFrameHeader f;
    f.prev = i == 0 ? 0 : files.offsets[i - 1];
    f.next = i + 1 < messages.size() ? files.offsets[i + 1] : 0;
    f.messageLength = static_cast<uint32_t>(kSqXmsg + m.control.size() + m.text.size());
    // The slack counts in the frame length only and is written as zero bytes after the text.
    f.frameLength = f.messageLength + m.slack;
    f.controlLength = static_cast<uint32_t>(m.control.size());
    frames += SqFrameHeaderBytes(f) + SqXmsgBytes(m) + m.control + m.text + std::string(m.slack, '\0');
    // A uid of 0 gives the message's position + 1.
    lastUid = m.uid != 0 ? m.uid : static_cast<uint32_t>(i + 1);
    files.sqi += SqRecordBytes({files.offsets[i], lastUid, m.hash});
  }
  SqHeader h;
  h.messages = h.highest = static_cast<uint32_t>(messages.size());
  // With no messages, lastUid stays 0, so the default next UMSGID is 1.
  h.nextUid = nextUid != 0 ? nextUid : lastUid + 1;
  h.name = std::string(name);
  if (!messages.empty()) {
    h.firstFrame = files.offsets.front();
    h.lastFrame = files.offsets.back();
  }
  // end is the offset just past the last frame, or 256 when there are no messages.
  h.end = offset;
  h.maximum = maximum;
  files.sqd = SqHeaderBytes(h) + frames;
  return files;
}

void WriteSquishBase(const std::string& stem, const SqFiles& files, std::string_view dataExtension,
                     std::string_view indexExtension) {
  WriteRaw(stem + std::string(dataExtension), files.sqd);
  WriteRaw(stem + std::string(indexExtension), files.sqi);
}

std::vector<SqMsg> SqMessagesOf(std::string_view sqd, std::string_view sqi) {
  std::vector<SqMsg> out;
  for (const SqRecord& r : SqRecordsOf(sqi)) {
    // Records with no offset or no UMSGID are skipped, the way a reader following the index skips
    // them.
    if (r.offset == 0 || r.uid == 0) continue;
    SqMsg m = SqMessageAt(sqd, r.offset);
    m.uid = r.uid;
    m.hash = r.hash;
    out.push_back(std::move(m));
  }
  return out;
}

StoredMsg AsStoredMsg(const SqMsg& m) {
  StoredMsg s;
  s.from = m.from;
  s.to = m.to;
  s.subject = m.subject;
  s.date = m.ftsDate;
  // Indexes 1 and 2 are net and node in the zone, net, node, point order.
  s.origNet = static_cast<uint16_t>(m.orig[1]);
  s.origNode = static_cast<uint16_t>(m.orig[2]);
  s.destNet = static_cast<uint16_t>(m.dest[1]);
  s.destNode = static_cast<uint16_t>(m.dest[2]);
  s.attributes = static_cast<uint16_t>(m.attr & 0xFFFF);
  // The control stops at its first NUL; each part starting at \x01 becomes a line ending in CR,
  // and bytes before the first \x01 are dropped, so "\x01MSGID: 1\x01PID: x\0" gives "\x01MSGID:
  // 1\r\x01PID: x\r".
  const std::string control = m.control.substr(0, m.control.find('\0'));
  for (size_t i = control.find('\x01'); i != std::string::npos;) {
    const size_t next = control.find('\x01', i + 1);
    s.text += control.substr(i, next == std::string::npos ? std::string::npos : next - i) + "\r";
    i = next;
  }
  // The stored text is cut at its first NUL and follows the kludge lines.
  s.text += m.text.substr(0, m.text.find('\0'));
  return s;
}

void PokeU32(std::string& bytes, size_t offset, uint32_t value) {
  // Little-endian, in the same byte order that RecordBytes::U32 writes.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace ktb::testing
