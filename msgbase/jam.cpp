// The JAM base: opening and creating a base, the index and the list, lastread, header and
// subfields read and written, the text, and each operation of the base interface.
//
// Every change runs under the lock of byte 0 of the .jhr and is made so that a base cut
// short at any point stays readable: the text first, then the header with its subfields,
// then the index record that makes the new header the message, and the base header (whose
// modification counter tells other programs to look again) last. Texts are stored as they
// are (no escaping); only a text marked escaped by another program is decoded.
#include "msgbase/jam.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "config/crc32.h"
#include "config/datestamp.h"
#include "log/log.h"
#include "msgbase/attributes.h"
#include "msgbase/base_format.h"
#include "msgbase/base_lock.h"
#include "msgbase/kludges.h"
#include "msgbase/text_reader.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/dostime.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {

void EncodeJamBaseInfo(const JamBaseInfo& info, uint8_t* out) {
  std::fill(out, out + kJamInfoSize, uint8_t{0});
  std::copy(kJamSignature.begin(), kJamSignature.end(), out + kJamInfoSignatureOffset);
  PutU32(out + kJamInfoCreatedOffset, info.created);
  PutU32(out + kJamInfoModCounterOffset, info.modCounter);
  PutU32(out + kJamInfoActiveOffset, info.active);
  PutU32(out + kJamInfoPasswordCrcOffset, info.passwordCrc);
  PutU32(out + kJamInfoBaseNumberOffset, info.baseNumber);
}

namespace {

bool HasSignature(const uint8_t* p) {
  return std::equal(kJamSignature.begin(), kJamSignature.end(), p);
}

}  // namespace

bool DecodeJamBaseInfo(const uint8_t* in, JamBaseInfo& info) {
  if (!HasSignature(in + kJamInfoSignatureOffset)) return false;
  info.created = GetU32(in + kJamInfoCreatedOffset);
  info.modCounter = GetU32(in + kJamInfoModCounterOffset);
  info.active = GetU32(in + kJamInfoActiveOffset);
  info.passwordCrc = GetU32(in + kJamInfoPasswordCrcOffset);
  info.baseNumber = GetU32(in + kJamInfoBaseNumberOffset);
  return true;
}

void EncodeJamHeader(const JamHeader& h, uint8_t* out) {
  std::copy(kJamSignature.begin(), kJamSignature.end(), out + kJamHdrSignatureOffset);
  PutU16(out + kJamHdrRevisionOffset, h.revision);
  PutU16(out + kJamHdrReservedOffset, 0);
  PutU32(out + kJamHdrSubfieldLengthOffset, h.subfieldLength);
  PutU32(out + kJamHdrTimesReadOffset, h.timesRead);
  PutU32(out + kJamHdrMsgIdCrcOffset, h.msgIdCrc);
  PutU32(out + kJamHdrReplyCrcOffset, h.replyCrc);
  PutU32(out + kJamHdrReplyToOffset, h.replyTo);
  PutU32(out + kJamHdrFirstReplyOffset, h.firstReply);
  PutU32(out + kJamHdrNextReplyOffset, h.nextReply);
  PutU32(out + kJamHdrDateWrittenOffset, h.dateWritten);
  PutU32(out + kJamHdrDateReceivedOffset, h.dateReceived);
  PutU32(out + kJamHdrDateProcessedOffset, h.dateProcessed);
  PutU32(out + kJamHdrNumberOffset, h.number);
  PutU32(out + kJamHdrAttributeOffset, h.attribute);
  PutU32(out + kJamHdrAttribute2Offset, h.attribute2);
  PutU32(out + kJamHdrTextOffsetOffset, h.textOffset);
  PutU32(out + kJamHdrTextLengthOffset, h.textLength);
  PutU32(out + kJamHdrPasswordCrcOffset, h.passwordCrc);
  PutU32(out + kJamHdrCostOffset, h.cost);
}

bool DecodeJamHeader(const uint8_t* in, JamHeader& h) {
  if (!HasSignature(in + kJamHdrSignatureOffset)) return false;
  h.revision = GetU16(in + kJamHdrRevisionOffset);
  h.subfieldLength = GetU32(in + kJamHdrSubfieldLengthOffset);
  h.timesRead = GetU32(in + kJamHdrTimesReadOffset);
  h.msgIdCrc = GetU32(in + kJamHdrMsgIdCrcOffset);
  h.replyCrc = GetU32(in + kJamHdrReplyCrcOffset);
  h.replyTo = GetU32(in + kJamHdrReplyToOffset);
  h.firstReply = GetU32(in + kJamHdrFirstReplyOffset);
  h.nextReply = GetU32(in + kJamHdrNextReplyOffset);
  h.dateWritten = GetU32(in + kJamHdrDateWrittenOffset);
  h.dateReceived = GetU32(in + kJamHdrDateReceivedOffset);
  h.dateProcessed = GetU32(in + kJamHdrDateProcessedOffset);
  h.number = GetU32(in + kJamHdrNumberOffset);
  h.attribute = GetU32(in + kJamHdrAttributeOffset);
  h.attribute2 = GetU32(in + kJamHdrAttribute2Offset);
  h.textOffset = GetU32(in + kJamHdrTextOffsetOffset);
  h.textLength = GetU32(in + kJamHdrTextLengthOffset);
  h.passwordCrc = GetU32(in + kJamHdrPasswordCrcOffset);
  h.cost = GetU32(in + kJamHdrCostOffset);
  return true;
}

void AppendJamSubfield(std::string& out, uint16_t id, std::string_view data) {
  uint8_t head[kJamSubHeaderSize];
  PutU16(head + kJamSubIdOffset, id);
  PutU16(head + kJamSubHighIdOffset, 0);
  PutU32(head + kJamSubLengthOffset, static_cast<uint32_t>(data.size()));
  out.append(reinterpret_cast<const char*>(head), sizeof head);
  out.append(data);
}

std::vector<JamSubfieldView> SplitJamSubfields(std::string_view block, bool& intact) {
  std::vector<JamSubfieldView> out;
  intact = true;
  size_t pos = 0;
  while (pos < block.size()) {
    if (block.size() - pos < kJamSubHeaderSize) {
      intact = false;
      break;
    }
    const auto* head = reinterpret_cast<const uint8_t*>(block.data() + pos);
    const uint32_t length = GetU32(head + kJamSubLengthOffset);
    pos += kJamSubHeaderSize;
    if (length > block.size() - pos) {
      intact = false;
      break;
    }
    out.push_back({GetU16(head + kJamSubIdOffset), block.substr(pos, length)});
    pos += length;
  }
  return out;
}

void EncodeJamIndexRecord(const JamIndexRecord& r, uint8_t* out) {
  PutU32(out + kJamIdxToCrcOffset, r.toCrc);
  PutU32(out + kJamIdxHeaderOffsetOffset, r.headerOffset);
}

JamIndexRecord DecodeJamIndexRecord(const uint8_t* in) {
  JamIndexRecord r;
  r.toCrc = GetU32(in + kJamIdxToCrcOffset);
  r.headerOffset = GetU32(in + kJamIdxHeaderOffsetOffset);
  return r;
}

void EncodeJamLastread(const JamLastread& r, uint8_t* out) {
  PutU32(out + kJamLrNameCrcOffset, r.nameCrc);
  PutU32(out + kJamLrUserOffset, r.user);
  PutU32(out + kJamLrLastreadOffset, r.lastread);
  PutU32(out + kJamLrHighReadOffset, r.highRead);
}

JamLastread DecodeJamLastread(const uint8_t* in) {
  JamLastread r;
  r.nameCrc = GetU32(in + kJamLrNameCrcOffset);
  r.user = GetU32(in + kJamLrUserOffset);
  r.lastread = GetU32(in + kJamLrLastreadOffset);
  r.highRead = GetU32(in + kJamLrHighReadOffset);
  return r;
}

uint32_t JamCrc(std::string_view text) { return Crc32Raw(ToLowerAscii(text)); }

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char u = AsciiUpper(c);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

void JamUnescaper::Feed(std::string_view piece, std::string& out) {
  for (char c : piece) {
    if (pending_.empty()) {
      if (c == '\\') {
        pending_.push_back(c);
      } else {
        out.push_back(c);
      }
      continue;
    }
    if (pending_.size() == 1) {
      if (c == '\\') {
        out.push_back('\\');
        pending_.clear();
      } else if (HexValue(c) >= 0) {
        pending_.push_back(c);
      } else {
        // Not an escape: the backslash and the character stand as they are.
        out.push_back('\\');
        out.push_back(c);
        pending_.clear();
      }
      continue;
    }
    if (HexValue(c) >= 0) {
      out.push_back(static_cast<char>(HexValue(pending_[1]) * 16 + HexValue(c)));
    } else {
      out.append(pending_);
      out.push_back(c);
    }
    pending_.clear();
  }
}

void JamUnescaper::Finish(std::string& out) {
  out.append(pending_);
  pending_.clear();
}

namespace {

// What a reading buffer holds of one subfield's data.
constexpr size_t kSubfieldReadLimit = 109;
constexpr size_t kReadChunk = 8192;
// How many index records are read at a time while the list is built.
constexpr size_t kIndexChunkRecords = 4096;
// The extended flag a FLAGS subfield naming "XMA" sets.
constexpr std::string_view kXmaFlag = "XMA";
constexpr std::string_view kFlagsKludge = "FLAGS ";
// Text offsets and header offsets are 32 bits wide: a file may not grow past this.
constexpr uint64_t kMaxJamFileSize = 0xFFFFFFFFu;

// The attribute bits that the Fido attributes and extended flags map to; the others (type,
// escaped, deleted and the bits this system has no name for) are kept as stored.
uint32_t MappedJamBits() { return JamFromAttributes(0xFFFF, 0xFFFF, kKindLocal) & ~kJamTypeLocal; }

std::string TrimTrailingBlanks(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return std::string(s.substr(0, end));
}

// A subfield's text: cut at its first NUL and to what the reading buffer holds.
std::string_view SubfieldText(std::string_view data) {
  return data.substr(0, std::min(data.find('\0'), kSubfieldReadLimit));
}

// A name or subject field takes at most size - 1 characters, without trailing blanks.
void SetTrimmedField(std::string& field, std::string_view value, size_t size) {
  field = TrimTrailingBlanks(value.substr(0, std::min(value.size(), size - 1)));
}

uint32_t JamTimeOf(const DateStamp& d) {
  const std::time_t t = DateStampToTime(d);
  if (t < 0) return 0;
  return static_cast<uint32_t>(std::min<std::time_t>(t, 0xFFFFFFFF));
}

// Now in seconds since 1970 counted in local time.
uint32_t JamNow() { return JamTimeOf(DateStampFromTm(LocalTime(Now()))); }

uint16_t SubjectSubfieldOf(uint16_t attributes) {
  if ((attributes & kMsgFileAttached) != 0) return kJamSubEnclosedFile;
  if ((attributes & kMsgFileRequest) != 0) return kJamSubEnclosedRequest;
  return kJamSubSubject;
}

// Whether a subfield of this identifier holds the subject of a message with these
// attributes: the files of a file attach, the request of a file request, else the subject.
bool IsSubjectSubfield(uint16_t id, uint16_t attributes) {
  const bool attach = (attributes & kMsgFileAttached) != 0;
  const bool request = (attributes & kMsgFileRequest) != 0;
  switch (id) {
    case kJamSubSubject: return !attach && !request;
    case kJamSubEnclosedFile:
    case kJamSubEnclosedFileAlias:
    case kJamSubEnclosedFileWildcard: return attach;
    case kJamSubEnclosedRequest: return request;
    default: return false;
  }
}

// A file attach stores each file in a subfield of its own: the subject lists them all.
void TakeSubject(Message& m, std::string_view text, bool& haveSubject) {
  std::string subject = haveSubject ? m.subject + " " : std::string();
  subject.append(text);
  SetTrimmedField(m.subject, subject, kSubjectSize);
  haveSubject = true;
}

// A kludge kept as an FTS kludge subfield (the text after ^A).
void ApplyFtsKludge(Message& m, std::string_view text) {
  if (StartsWithNoCase(text, "CHARSET") || StartsWithNoCase(text, "CHRS")) {
    ParseCharset(m, text);
  } else if (StartsWithNoCase(text, "FDN") && text.size() > 4) {
    SetField(m.fdn, text.substr(5), kFdnSize);
  } else if (StartsWithNoCase(text, kFlagsKludge)) {
    // Tossers keep a FLAGS kludge here: its flags count as they do in a *.MSG text.
    ParseFlags(text.substr(kFlagsKludge.size()), m.attributes, m.extFlags);
  }
}

// The header fields that the stored subfields give, for a message of the given kind.
void ApplySubfields(Message& m, std::string_view block, uint8_t kind) {
  bool intact = true;
  bool haveSubject = false;
  for (const JamSubfieldView& f : SplitJamSubfields(block, intact)) {
    const std::string_view text = SubfieldText(f.data);
    switch (f.id) {
      case kJamSubOrigAddress:
        if (kind == kKindNet) ParseAddress(m.orig, text);
        break;
      case kJamSubDestAddress:
        if (kind == kKindNet) ParseAddress(m.dest, text);
        break;
      case kJamSubSenderName: SetTrimmedField(m.from, text, kFromSize); break;
      case kJamSubReceiverName: SetTrimmedField(m.to, text, kToSize); break;
      case kJamSubMsgId:
        MessageIdParse(m.msgId, text);
        if (m.orig.net == 0 && m.msgId.addr.net != 0) m.orig = m.msgId.addr;
        break;
      case kJamSubReplyId: MessageIdParse(m.replyId, text); break;
      case kJamSubPid: SetField(m.pid, TrimTrailingBlanks(text), kPidSize); break;
      case kJamSubFtsKludge: ApplyFtsKludge(m, text); break;
      case kJamSubFlags:
        if (text.find(kXmaFlag) != std::string_view::npos) m.extFlags |= kExtXma;
        break;
      default:
        if (IsSubjectSubfield(f.id, m.attributes)) TakeSubject(m, text, haveSubject);
        break;
    }
  }
}

// The subfields of a message, in the order other JAM software expects them.
std::string SubfieldsOf(const Message& m, uint8_t kind) {
  std::string out;
  if (kind == kKindNet) {
    AppendJamSubfield(out, kJamSubOrigAddress, FormatAddress(m.orig, 5));
    AppendJamSubfield(out, kJamSubDestAddress, FormatAddress(m.dest, 5));
  }
  AppendJamSubfield(out, kJamSubSenderName, m.from);
  AppendJamSubfield(out, kJamSubReceiverName, m.to);
  if (m.msgId.seq != 0) AppendJamSubfield(out, kJamSubMsgId, MessageIdFormat(m.msgId));
  if (m.replyId.seq != 0) AppendJamSubfield(out, kJamSubReplyId, MessageIdFormat(m.replyId));
  AppendJamSubfield(out, SubjectSubfieldOf(m.attributes), m.subject);
  if (!m.pid.empty()) AppendJamSubfield(out, kJamSubPid, m.pid);
  if (m.charsetLevel != kCharsetNone) AppendJamSubfield(out, kJamSubFtsKludge, FormatCharset(m));
  if (!m.fdn.empty()) AppendJamSubfield(out, kJamSubFtsKludge, "FDN: " + m.fdn);
  if ((m.extFlags & kExtXma) != 0) AppendJamSubfield(out, kJamSubFlags, kXmaFlag);
  return out;
}

// The file of the base with this extension, found in any letter case.
std::optional<std::string> FindBaseFile(const std::string& stem, std::string_view extension) {
  return ResolveExisting(stem + "." + std::string(extension));
}

class JamFormat final : public BaseFormat {
 public:
  using BaseFormat::BaseFormat;
  ~JamFormat() override { Close(); }

  bool Open(int64_t& lastread) override;
  void Close() override;
  ReadResult ReadCurrent(Message& m) override;
  bool ReadSummary(uint32_t index, MessageSummary& summary) override;
  bool Append(Message& m) override;
  bool Rewrite(Message& m) override;
  bool Delete() override;
  bool SetAttributes(uint32_t index, uint16_t attributes, uint16_t extFlags) override;
  bool Lock() override;
  void Unlock() override;
  bool Refresh() override;
  bool Commit() override;
  bool KludgesInSubfields() const override { return true; }

 protected:
  void EntryErased(uint32_t index) override { offsets_.erase(offsets_.begin() + (index - 1)); }

 private:
  bool OpenFiles();
  bool OpenHeaderFile(const std::string& path);
  bool CreateBase(const std::string& headerPath);
  std::string NewFileName(std::string_view extension) const;

  bool ReadInfo(JamBaseInfo& info) const;
  bool BuildList();
  int64_t ReadLastread() const;

  bool ReadHeaderAt(uint32_t offset, JamHeader& h) const;
  std::string ReadSubfieldBlock(uint32_t offset, const JamHeader& h) const;
  void ReadLinks(Message& m, const JamHeader& h) const;
  bool ReadText(const JamHeader& h, Message& m) const;
  void ReadSummaryFields(uint32_t offset, const JamHeader& h, Message& m) const;

  uint32_t NextNumber() const;
  bool WriteMessage(const Message& m, uint32_t number, uint32_t& headerOffset);
  bool WriteIndex(uint32_t number, const Message& m, uint32_t headerOffset);
  bool WriteHeaderWord(uint32_t headerOffset, size_t field, uint32_t value);
  // The base header after a change: the counter grows by one (and becomes the stamp),
  // the active count by activeChange (never below 0). False, with the base header as it
  // was, when it cannot be written: the caller undoes its change (other programs would
  // not see it, or count it wrong).
  bool NoteChange(int activeChange);

  File header_, text_, index_;
  std::string stem_;          // the base path as found, without extension
  bool upperExtensions_ = false;
  std::vector<uint32_t> offsets_;  // the header offset of each listed message
  uint32_t baseNumber_ = 1;
  bool lockHeld_ = false;
  bool unlockedNoted_ = false;
  bool headerChanged_ = false, textChanged_ = false, indexChanged_ = false;
};

std::string JamFormat::NewFileName(std::string_view extension) const {
  return stem_ + "." + (upperExtensions_ ? ToUpperAscii(extension) : std::string(extension));
}

bool JamFormat::OpenHeaderFile(const std::string& path) {
  header_ = File::Open(path, OpenMode::kReadWrite);
  return header_.ok();
}

bool JamFormat::CreateBase(const std::string& headerPath) {
  // The other files first, and the header last under its final name in one rename, so
  // that a program looking at the same time finds either no base or a whole new one.
  for (std::string_view ext : {kJamTextExtension, kJamIndexExtension, kJamLastreadExtension}) {
    if (FindBaseFile(stem_, ext)) continue;
    if (!File::Open(NewFileName(ext), OpenMode::kCreate).ok()) return false;
  }
  JamBaseInfo info;
  info.created = JamNow();
  uint8_t raw[kJamInfoSize];
  EncodeJamBaseInfo(info, raw);
  const std::string temp =
      std::string(DirPart(headerPath)) + "." + std::string(BaseName(headerPath)) + "." +
      std::to_string(::getpid()) + ".new";
  File f = File::Open(temp, OpenMode::kCreateTruncate);
  const bool written = f.ok() && f.WriteAt(0, raw, sizeof raw) && f.Sync();
  f.Close();
  if (!written || !RenameNoReplace(temp, headerPath)) {
    const int error = errno;
    RemoveFile(temp);
    // Another program made the base in the meantime: that one is opened.
    if (!written || error != EEXIST) return false;
  }
  return OpenHeaderFile(headerPath);
}

bool JamFormat::OpenFiles() {
  const std::string typed = StripTrailingSeparators(ToSlashes(s_.path));
  if (typed.empty()) return false;
  if (std::optional<std::string> found = FindBaseFile(typed, kJamHeaderExtension)) {
    stem_ = found->substr(0, found->size() - kJamHeaderExtension.size() - 1);
    // The other files follow the case of the header's extension.
    const std::string extension = found->substr(found->size() - kJamHeaderExtension.size());
    upperExtensions_ = extension == ToUpperAscii(extension);
    if (!OpenHeaderFile(*found)) return false;
  } else {
    const std::string created =
        ResolveForCreate(typed + "." + std::string(kJamHeaderExtension));
    if (created.empty()) return false;
    stem_ = created.substr(0, created.size() - kJamHeaderExtension.size() - 1);
    upperExtensions_ = false;
    if (!CreateBase(created)) return false;
  }
  JamBaseInfo info;
  if (!ReadInfo(info)) return false;  // not a JAM base: nothing is touched
  auto openOrCreate = [this](std::string_view ext) {
    std::optional<std::string> path = FindBaseFile(stem_, ext);
    return File::Open(path ? *path : NewFileName(ext), OpenMode::kCreate);
  };
  text_ = openOrCreate(kJamTextExtension);
  index_ = openOrCreate(kJamIndexExtension);
  // Other JAM software opens a base only with all four files: an empty lastread file
  // holds no record and changes nothing for anyone.
  if (!FindBaseFile(stem_, kJamLastreadExtension))
    File::Open(NewFileName(kJamLastreadExtension), OpenMode::kCreate);
  s_.path = stem_;
  return text_.ok() && index_.ok();
}

bool JamFormat::Open(int64_t& lastread) {
  if (!OpenFiles()) return false;
  offsets_.reserve(s_.capacity);
  // The list is read under the lock when it can be had, so that no half-written message
  // of another program is listed; a base that stays locked is read as it is.
  const bool locked = LockBaseByte(header_.fd()) == LockResult::kLocked;
  const bool built = BuildList();
  if (locked) UnlockBaseByte(header_.fd());
  if (!built) return false;
  lastread = ReadLastread();
  return true;
}

void JamFormat::Close() {
  if (lockHeld_) Unlock();
  Commit();
  header_.Close();
  text_.Close();
  index_.Close();
  offsets_.clear();
}

bool JamFormat::ReadInfo(JamBaseInfo& info) const {
  uint8_t raw[kJamInfoSize];
  return header_.ReadAt(0, raw, sizeof raw) && DecodeJamBaseInfo(raw, info);
}

bool JamFormat::BuildList() {
  JamBaseInfo info;
  if (!ReadInfo(info)) return false;
  const std::optional<uint64_t> headerSize = header_.Size();
  const std::optional<uint64_t> indexSize = index_.Size();
  if (!headerSize || !indexSize) return false;
  s_.numbers.clear();
  offsets_.clear();
  baseNumber_ = info.baseNumber;
  s_.changeStamp = info.modCounter;

  const uint64_t records = *indexSize / kJamIndexRecordSize;
  std::vector<uint8_t> chunk(kIndexChunkRecords * kJamIndexRecordSize);
  bool capped = false;
  for (uint64_t first = 0; first < records && !capped; first += kIndexChunkRecords) {
    const uint64_t n = std::min<uint64_t>(kIndexChunkRecords, records - first);
    if (!index_.ReadAt(first * kJamIndexRecordSize, chunk.data(), n * kJamIndexRecordSize))
      return false;
    for (uint64_t i = 0; i < n; ++i) {
      const uint64_t number = uint64_t{baseNumber_} + first + i;
      if (number > 0xFFFFFFFFu) break;  // numbers past 32 bits cannot be listed
      const JamIndexRecord r = DecodeJamIndexRecord(chunk.data() + i * kJamIndexRecordSize);
      // An unused record, or one that points outside the header file, names no message.
      if (r.unused() || r.headerOffset < kJamInfoSize ||
          uint64_t{r.headerOffset} + kJamHeaderSize > *headerSize)
        continue;
      JamHeader h;
      if (!ReadHeaderAt(r.headerOffset, h) || (h.attribute & kJamDeleted) != 0) continue;
      if (s_.numbers.size() >= s_.capacity) {
        capped = true;
        break;
      }
      AddEntry(static_cast<uint32_t>(number));
      offsets_.push_back(r.headerOffset);
    }
  }
  if (capped)
    LogLine(SanitizeLogText("JAM base " + stem_ + " holds more than " +
                            std::to_string(s_.capacity) + " messages: only the first " +
                            std::to_string(s_.capacity) + " are seen"));
  return true;
}

int64_t JamFormat::ReadLastread() const {
  if (s_.lastreadName.empty()) return 0;
  std::optional<std::string> path = FindBaseFile(stem_, kJamLastreadExtension);
  if (!path) return 0;
  File f = File::Open(*path, OpenMode::kRead);
  if (!f.ok()) return 0;
  const uint32_t crc = JamCrc(s_.lastreadName);
  uint8_t raw[kJamLastreadRecordSize * 256];
  for (uint64_t offset = 0;;) {
    const ssize_t got = f.ReadAtMost(offset, raw, sizeof raw);
    if (got < static_cast<ssize_t>(kJamLastreadRecordSize)) return 0;
    const size_t whole = static_cast<size_t>(got) / kJamLastreadRecordSize;
    for (size_t i = 0; i < whole; ++i) {
      const JamLastread r = DecodeJamLastread(raw + i * kJamLastreadRecordSize);
      if (r.nameCrc != crc) continue;
      return r.lastread;
    }
    offset += whole * kJamLastreadRecordSize;
  }
}

bool JamFormat::ReadHeaderAt(uint32_t offset, JamHeader& h) const {
  if (offset < kJamInfoSize) return false;
  uint8_t raw[kJamHeaderSize];
  return header_.ReadAt(offset, raw, sizeof raw) && DecodeJamHeader(raw, h);
}

std::string JamFormat::ReadSubfieldBlock(uint32_t offset, const JamHeader& h) const {
  // The stated length is trusted only as far as the file goes.
  const std::optional<uint64_t> size = header_.Size();
  const uint64_t start = uint64_t{offset} + kJamHeaderSize;
  if (!size || *size <= start) return {};
  const uint64_t length = std::min<uint64_t>(h.subfieldLength, *size - start);
  std::string block(static_cast<size_t>(length), '\0');
  const ssize_t got = header_.ReadAtMost(start, block.data(), block.size());
  block.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return block;
}

void JamFormat::ReadLinks(Message& m, const JamHeader& h) const {
  m.replyTo = IndexOfNumber(h.replyTo);
  uint16_t next = IndexOfNumber(h.firstReply);
  // Reply chains of other programs may run in circles: the walk stops at a message it has
  // seen and after the last place in the list.
  while (next != 0 && m.replyCount < kMaxReplies) {
    if (std::find(m.replies.begin(), m.replies.begin() + m.replyCount, next) !=
        m.replies.begin() + m.replyCount)
      break;
    m.replies[m.replyCount++] = next;
    JamHeader reply;
    if (!ReadHeaderAt(offsets_[next - 1], reply)) break;
    next = IndexOfNumber(reply.nextReply);
  }
  m.firstReply = m.replies[0];
}

bool JamFormat::ReadText(const JamHeader& h, Message& m) const {
  const std::optional<uint64_t> size = text_.Size();
  if (!size) return false;
  uint64_t offset = h.textOffset;
  const uint64_t end = std::min<uint64_t>(*size, offset + h.textLength);
  MessageTextReader reader(m);
  JamUnescaper unescaper;
  const bool escaped = (h.attribute & kJamEscaped) != 0;
  std::string chunk(kReadChunk, '\0');
  std::string decoded;
  // Nothing past what the text can hold is read: a hostile length costs no more.
  while (offset < end && m.TextRoom() > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), end - offset));
    const ssize_t got = text_.ReadAtMost(offset, chunk.data(), want);
    if (got <= 0) break;
    const std::string_view piece(chunk.data(), static_cast<size_t>(got));
    if (escaped) {
      decoded.clear();
      unescaper.Feed(piece, decoded);
      reader.Feed(decoded);
    } else {
      reader.Feed(piece);
    }
    offset += static_cast<uint64_t>(got);
  }
  if (escaped) {
    decoded.clear();
    unescaper.Finish(decoded);
    reader.Feed(decoded);
  }
  reader.Finish();
  return true;
}

void JamFormat::ReadSummaryFields(uint32_t offset, const JamHeader& h, Message& m) const {
  AttributesFromJam(h.attribute, m.attributes, m.extFlags);
  m.date = DateStampFromTime(static_cast<std::time_t>(h.dateWritten));
  ApplySubfields(m, ReadSubfieldBlock(offset, h), s_.kind);
}

ReadResult JamFormat::ReadCurrent(Message& m) {
  const uint32_t offset = offsets_[s_.current - 1];
  JamHeader h;
  if (!ReadHeaderAt(offset, h)) return ReadResult::kFailed;
  ReadSummaryFields(offset, h, m);
  ReadLinks(m, h);
  if (!ReadText(h, m)) return ReadResult::kFailed;
  return ReadResult::kRead;
}

bool JamFormat::ReadSummary(uint32_t index, MessageSummary& summary) {
  const uint32_t offset = offsets_[index - 1];
  JamHeader h;
  if (!ReadHeaderAt(offset, h)) return false;
  Message m(1);
  ReadSummaryFields(offset, h, m);
  summary.from = m.from;
  summary.to = m.to;
  summary.subject = m.subject;
  summary.attributes = m.attributes;
  summary.extFlags = m.extFlags;
  return true;
}

uint32_t JamFormat::NextNumber() const {
  const std::optional<uint64_t> size = index_.Size();
  if (!size) return 0;
  const uint64_t number = uint64_t{baseNumber_} + *size / kJamIndexRecordSize;
  return number > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(number);
}

bool JamFormat::WriteMessage(const Message& m, uint32_t number, uint32_t& headerOffset) {
  const std::optional<uint64_t> textSize = text_.Size();
  const std::optional<uint64_t> headerSize = header_.Size();
  if (!textSize || !headerSize || *headerSize < kJamInfoSize) return false;
  const std::string subfields = SubfieldsOf(m, s_.kind);
  if (*textSize + m.text.size() > kMaxJamFileSize ||
      *headerSize + kJamHeaderSize + subfields.size() > kMaxJamFileSize)
    return false;

  JamHeader h;
  h.subfieldLength = static_cast<uint32_t>(subfields.size());
  if (m.msgId.seq != 0) h.msgIdCrc = JamCrc(MessageIdFormat(m.msgId));
  if (m.replyId.seq != 0) h.replyCrc = JamCrc(MessageIdFormat(m.replyId));
  h.replyTo = NumberOfIndex(m.replyTo);
  h.firstReply = NumberOfIndex(m.firstReply);
  h.dateWritten = JamTimeOf(m.date);
  h.number = number;
  h.attribute = JamFromAttributes(m.attributes, m.extFlags, s_.kind);
  h.textOffset = static_cast<uint32_t>(*textSize);
  h.textLength = static_cast<uint32_t>(m.text.size());
  std::string bytes(kJamHeaderSize, '\0');
  EncodeJamHeader(h, reinterpret_cast<uint8_t*>(bytes.data()));
  bytes += subfields;

  textChanged_ = true;
  headerChanged_ = true;
  if (text_.WriteAt(*textSize, m.text.data(), m.text.size()) &&
      header_.WriteAt(*headerSize, bytes.data(), bytes.size())) {
    headerOffset = static_cast<uint32_t>(*headerSize);
    return true;
  }
  // Nothing half-written stays behind for an index rebuilder to take as a message.
  header_.Truncate(*headerSize);
  text_.Truncate(*textSize);
  return false;
}

bool JamFormat::WriteIndex(uint32_t number, const Message& m, uint32_t headerOffset) {
  uint8_t raw[kJamIndexRecordSize];
  EncodeJamIndexRecord({JamCrc(m.to), headerOffset}, raw);
  indexChanged_ = true;
  return index_.WriteAt(uint64_t{number - baseNumber_} * kJamIndexRecordSize, raw, sizeof raw);
}

bool JamFormat::WriteHeaderWord(uint32_t headerOffset, size_t field, uint32_t value) {
  uint8_t raw[4];
  PutU32(raw, value);
  headerChanged_ = true;
  return header_.WriteAt(uint64_t{headerOffset} + field, raw, sizeof raw);
}

bool JamFormat::NoteChange(int activeChange) {
  uint8_t old[8];
  if (!header_.ReadAt(kJamInfoModCounterOffset, old, sizeof old)) return false;
  uint8_t raw[8];
  const uint32_t counter = GetU32(old) + 1;
  uint32_t active = GetU32(old + 4);
  if (activeChange > 0) ++active;
  if (activeChange < 0 && active > 0) --active;
  PutU32(raw, counter);
  PutU32(raw + 4, active);
  headerChanged_ = true;
  if (!header_.WriteAt(kJamInfoModCounterOffset, raw, sizeof raw)) {
    header_.WriteAt(kJamInfoModCounterOffset, old, sizeof old);  // a write cut short
    return false;
  }
  s_.changeStamp = counter;
  return true;
}

bool JamFormat::Append(Message& m) {
  const uint32_t number = NextNumber();
  // Numbers only grow; a base whose index ran back behind the list is not written to.
  if (number == 0 || number < baseNumber_ || (!s_.numbers.empty() && number <= s_.numbers.back()))
    return false;
  const std::optional<uint64_t> indexSize = index_.Size();
  const std::optional<uint64_t> headerSize = header_.Size();
  const std::optional<uint64_t> textSize = text_.Size();
  if (!indexSize || !headerSize || !textSize) return false;
  uint32_t offset = 0;
  if (!WriteMessage(m, number, offset)) return false;
  if (!WriteIndex(number, m, offset) || !NoteChange(+1)) {
    // Nothing of the message stays: the three files end where they ended.
    index_.Truncate(*indexSize);
    header_.Truncate(*headerSize);
    text_.Truncate(*textSize);
    return false;
  }
  AddEntry(number);
  offsets_.push_back(offset);
  return true;
}

bool JamFormat::Rewrite(Message& m) {
  const uint32_t index = s_.current;
  const uint32_t number = s_.numbers[index - 1];
  const uint32_t oldOffset = offsets_[index - 1];
  JamHeader old;
  if (!ReadHeaderAt(oldOffset, old)) return false;
  uint32_t offset = 0;
  if (!WriteMessage(m, number, offset)) return false;
  if (!WriteIndex(number, m, offset)) {
    WriteHeaderWord(offset, kJamHdrAttributeOffset,
                    JamFromAttributes(m.attributes, m.extFlags, s_.kind) | kJamDeleted);
    return false;
  }
  offsets_[index - 1] = offset;
  // The old copy is no message any more: deleted, without text, so that no program that
  // rebuilds an index from the headers brings it back.
  WriteHeaderWord(oldOffset, kJamHdrAttributeOffset, old.attribute | kJamDeleted);
  WriteHeaderWord(oldOffset, kJamHdrTextLengthOffset, 0);
  // Without the counter other programs would not see the change: reported as a failure.
  return NoteChange(0);
}

bool JamFormat::Delete() {
  const uint32_t offset = offsets_[s_.current - 1];
  JamHeader h;
  if (!ReadHeaderAt(offset, h)) return false;
  if (!WriteHeaderWord(offset, kJamHdrAttributeOffset, h.attribute | kJamDeleted)) return false;
  if (!NoteChange(-1)) {
    // The active count would no longer match: the message stays.
    WriteHeaderWord(offset, kJamHdrAttributeOffset, h.attribute);
    return false;
  }
  return true;
}

bool JamFormat::SetAttributes(uint32_t index, uint16_t attributes, uint16_t extFlags) {
  const uint32_t offset = offsets_[index - 1];
  JamHeader h;
  if (!ReadHeaderAt(offset, h)) return false;
  const uint32_t mapped = MappedJamBits();
  const uint32_t attribute =
      (h.attribute & ~mapped) | (JamFromAttributes(attributes, extFlags, s_.kind) & mapped);
  if (!WriteHeaderWord(offset, kJamHdrAttributeOffset, attribute)) return false;
  if (!NoteChange(0)) {
    WriteHeaderWord(offset, kJamHdrAttributeOffset, h.attribute);
    return false;
  }
  return true;
}

bool JamFormat::Lock() {
  const LockResult r = LockBaseByte(header_.fd());
  if (!BaseLockAllows(r)) return false;
  lockHeld_ = r == LockResult::kLocked;
  if (!lockHeld_ && !unlockedNoted_) {
    unlockedNoted_ = true;
    LogLine(SanitizeLogText("JAM base " + stem_ + ": the file system has no byte locks, working unlocked"));
  }
  return true;
}

void JamFormat::Unlock() {
  if (lockHeld_) UnlockBaseByte(header_.fd());
  lockHeld_ = false;
}

bool JamFormat::Refresh() {
  JamBaseInfo info;
  if (!ReadInfo(info) || info.modCounter == s_.changeStamp) return false;
  return BuildList();
}

bool JamFormat::Commit() {
  bool ok = true;
  if (textChanged_) ok = text_.Sync() && ok;
  if (headerChanged_) ok = header_.Sync() && ok;
  if (indexChanged_) ok = index_.Sync() && ok;
  textChanged_ = headerChanged_ = indexChanged_ = false;
  return ok;
}

}  // namespace

std::unique_ptr<BaseFormat> MakeJamFormat(BaseState& state) {
  return std::make_unique<JamFormat>(state);
}

}  // namespace ktb
