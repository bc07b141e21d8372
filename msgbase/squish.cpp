// The Squish base: listing by the index, reading and writing frames, the free-frame
// chain, trimming to the base's maximum, lock, refresh and commit.
//
// The base is shared with tossers, editors and packers, so everything read from its files
// is checked before it is used: frame offsets lie inside the data file and past the base
// header, frames carry the frame id, lengths fit their frame, chain neighbours point back,
// and every chain walk is bounded by the number of frames the file can hold. A damaged
// base fails the operation before anything is written (a damaged free chain only stops
// the reuse of free frames). Numbers and counts come from the files, never from the
// list, which holds at most capacity messages: UMSGIDs are never given twice and an
// append never overwrites an index record the list does not show.
#include "msgbase/squish.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/base_format.h"
#include "msgbase/base_lock.h"
#include "msgbase/kludges.h"
#include "msgbase/msg_fido.h"
#include "msgbase/text_reader.h"
#include "msgbase/undo_log.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {

void EncodeSquishBaseHeader(const SquishBaseHeader& h, uint8_t* out) {
  PutU16(out + kSqBaseLengthOffset, h.length);
  PutU32(out + kSqBaseMessagesOffset, h.messages);
  PutU32(out + kSqBaseHighMessageOffset, h.highMessage);
  PutU32(out + kSqBaseNextUidOffset, h.nextUid);
  PutFixedText(out + kSqBaseNameOffset, kSqBaseNameWidth, h.name);
  PutU32(out + kSqBaseFirstFrameOffset, h.firstFrame);
  PutU32(out + kSqBaseLastFrameOffset, h.lastFrame);
  PutU32(out + kSqBaseFirstFreeOffset, h.firstFree);
  PutU32(out + kSqBaseLastFreeOffset, h.lastFree);
  PutU32(out + kSqBaseEndOffset, h.end);
  PutU32(out + kSqBaseMaxMessagesOffset, h.maxMessages);
  PutU16(out + kSqBaseFrameHeaderSizeOffset, h.frameHeaderSize);
}

SquishBaseHeader DecodeSquishBaseHeader(const uint8_t* in) {
  SquishBaseHeader h;
  h.length = GetU16(in + kSqBaseLengthOffset);
  h.messages = GetU32(in + kSqBaseMessagesOffset);
  h.highMessage = GetU32(in + kSqBaseHighMessageOffset);
  h.nextUid = GetU32(in + kSqBaseNextUidOffset);
  h.name = GetFixedText(in + kSqBaseNameOffset, kSqBaseNameWidth);
  h.firstFrame = GetU32(in + kSqBaseFirstFrameOffset);
  h.lastFrame = GetU32(in + kSqBaseLastFrameOffset);
  h.firstFree = GetU32(in + kSqBaseFirstFreeOffset);
  h.lastFree = GetU32(in + kSqBaseLastFreeOffset);
  h.end = GetU32(in + kSqBaseEndOffset);
  h.maxMessages = GetU32(in + kSqBaseMaxMessagesOffset);
  h.frameHeaderSize = GetU16(in + kSqBaseFrameHeaderSizeOffset);
  return h;
}

void EncodeSquishFrameHeader(const SquishFrameHeader& f, uint8_t* out) {
  PutU32(out + kSqFrameIdOffset, f.id);
  PutU32(out + kSqFrameNextOffset, f.next);
  PutU32(out + kSqFramePrevOffset, f.prev);
  PutU32(out + kSqFrameLengthOffset, f.frameLength);
  PutU32(out + kSqFrameMessageLengthOffset, f.messageLength);
  PutU32(out + kSqFrameControlLengthOffset, f.controlLength);
  PutU16(out + kSqFrameTypeOffset, f.type);
  PutU16(out + kSqFrameReservedOffset, 0);
}

SquishFrameHeader DecodeSquishFrameHeader(const uint8_t* in) {
  SquishFrameHeader f;
  f.id = GetU32(in + kSqFrameIdOffset);
  f.next = GetU32(in + kSqFrameNextOffset);
  f.prev = GetU32(in + kSqFramePrevOffset);
  f.frameLength = GetU32(in + kSqFrameLengthOffset);
  f.messageLength = GetU32(in + kSqFrameMessageLengthOffset);
  f.controlLength = GetU32(in + kSqFrameControlLengthOffset);
  f.type = GetU16(in + kSqFrameTypeOffset);
  return f;
}

void EncodeSquishIndexRecord(const SquishIndexRecord& r, uint8_t* out) {
  PutU32(out + kSqIndexOffsetOffset, r.offset);
  PutU32(out + kSqIndexUidOffset, r.uid);
  PutU32(out + kSqIndexHashOffset, r.hash);
}

SquishIndexRecord DecodeSquishIndexRecord(const uint8_t* in) {
  SquishIndexRecord r;
  r.offset = GetU32(in + kSqIndexOffsetOffset);
  r.uid = GetU32(in + kSqIndexUidOffset);
  r.hash = GetU32(in + kSqIndexHashOffset);
  return r;
}

namespace {

void PutSquishAddress(uint8_t* out, const SquishAddress& a) {
  PutI16(out, a.zone);
  PutI16(out + 2, a.net);
  PutI16(out + 4, a.node);
  PutI16(out + 6, a.point);
}

SquishAddress GetSquishAddress(const uint8_t* in) {
  return {GetI16(in), GetI16(in + 2), GetI16(in + 4), GetI16(in + 6)};
}

}  // namespace

void EncodeSquishXmsg(const SquishXmsg& x, uint8_t* out) {
  std::fill(out, out + kSqXmsgSize, uint8_t{0});
  PutU32(out + kSqXmsgAttributeOffset, x.attribute);
  PutFixedText(out + kSqXmsgFromOffset, kSqXmsgFromWidth, x.from);
  PutFixedText(out + kSqXmsgToOffset, kSqXmsgToWidth, x.to);
  PutFixedText(out + kSqXmsgSubjectOffset, kSqXmsgSubjectWidth, x.subject);
  PutSquishAddress(out + kSqXmsgOrigOffset, x.orig);
  PutSquishAddress(out + kSqXmsgDestOffset, x.dest);
  PutU32(out + kSqXmsgWrittenOffset, x.written);
  PutU32(out + kSqXmsgArrivedOffset, x.arrived);
  PutI16(out + kSqXmsgUtcOffset, x.utcOffset);
  PutU32(out + kSqXmsgReplyToOffset, x.replyTo);
  for (size_t i = 0; i < kSqXmsgReplyCount; ++i) PutU32(out + kSqXmsgRepliesOffset + 4 * i, x.replies[i]);
  PutU32(out + kSqXmsgOwnUidOffset, x.ownUid);
  PutFixedText(out + kSqXmsgFtsDateOffset, kSqXmsgFtsDateWidth, x.ftsDate);
}

SquishXmsg DecodeSquishXmsg(const uint8_t* in) {
  SquishXmsg x;
  x.attribute = GetU32(in + kSqXmsgAttributeOffset);
  x.from = GetFixedText(in + kSqXmsgFromOffset, kSqXmsgFromWidth);
  x.to = GetFixedText(in + kSqXmsgToOffset, kSqXmsgToWidth);
  x.subject = GetFixedText(in + kSqXmsgSubjectOffset, kSqXmsgSubjectWidth);
  x.orig = GetSquishAddress(in + kSqXmsgOrigOffset);
  x.dest = GetSquishAddress(in + kSqXmsgDestOffset);
  x.written = GetU32(in + kSqXmsgWrittenOffset);
  x.arrived = GetU32(in + kSqXmsgArrivedOffset);
  x.utcOffset = GetI16(in + kSqXmsgUtcOffset);
  x.replyTo = GetU32(in + kSqXmsgReplyToOffset);
  for (size_t i = 0; i < kSqXmsgReplyCount; ++i) x.replies[i] = GetU32(in + kSqXmsgRepliesOffset + 4 * i);
  x.ownUid = GetU32(in + kSqXmsgOwnUidOffset);
  x.ftsDate = GetFixedText(in + kSqXmsgFtsDateOffset, kSqXmsgFtsDateWidth);
  return x;
}

uint32_t SquishHash(std::string_view name) {
  uint32_t h = 0;
  for (char c : name) {
    h = (h << 4) + static_cast<uint8_t>(AsciiLower(c));
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) {
      h |= g >> 24;
      h |= g;
    }
  }
  return h & 0x7FFFFFFFu;
}

namespace {

// A kludge of the control information is cut to this many characters (its ^A included).
constexpr size_t kMaxKludgeLength = 99;
// Control information beyond this is not read: no kludge this system knows needs more.
constexpr uint32_t kMaxControlRead = 1u << 16;
constexpr size_t kTextChunk = 8192;
constexpr size_t kIndexChunkRecords = 1024;
// An index larger than this (about 5.6 million messages) is not loaded whole.
constexpr uint64_t kMaxIndexBytes = 64ull << 20;
constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;

// What one of the base's files looked like: a change of any part means another program
// wrote to the base (or replaced the file) since.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t mtimeNs = 0;
  int64_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const File& f) {
  struct stat st;
  if (!f.ok() || ::fstat(f.fd(), &st) != 0) return std::nullopt;
  FileStamp s;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.size = static_cast<int64_t>(st.st_size);
  return s;
}

// The open file has no name any more: a packer removed it or renamed new files over it.
bool Unlinked(const File& f) {
  struct stat st;
  return !f.ok() || ::fstat(f.fd(), &st) != 0 || st.st_nlink == 0;
}

// Both files, and the base header: every change of the base's structure changes the
// header (counts, next UMSGID, chain ends), also one made within the file system's clock
// tick that leaves both sizes as they were.
struct BaseStamp {
  FileStamp data;
  FileStamp index;
  std::array<uint8_t, kSqBaseSize> header{};
  bool operator==(const BaseStamp&) const = default;
};

// The base header as read under the lock, with the data file's size; what an operation
// changes goes back through WriteHeader.
struct BaseImage {
  std::array<uint8_t, kSqBaseSize> raw{};
  SquishBaseHeader h;
  uint64_t size = 0;
};

// Which chain a link change is made in: messages or free frames.
enum class Chain { kMessages, kFree };

// The message's body as stored after the XMSG: the control information (the leading ^A
// lines without their line ends, then a NUL) and the rest of the text with a NUL.
struct Body {
  std::string bytes;
  uint32_t controlLength = 0;
};

Body BuildBody(std::string_view text) {
  Body b;
  size_t i = 0;
  while (i < text.size() && text[i] == kKludgeMark) {
    const size_t end = std::min(text.find(kLineEnd, i), text.size());
    b.bytes += kKludgeMark;
    // Other control characters inside a kludge line would end or split it for readers.
    for (size_t k = i + 1; k < end; ++k)
      if (static_cast<uint8_t>(text[k]) >= 32) b.bytes += text[k];
    i = end;
    while (i < text.size() && (text[i] == kLineEnd || text[i] == '\n')) ++i;
  }
  b.bytes += '\0';
  b.controlLength = static_cast<uint32_t>(b.bytes.size());
  b.bytes.append(text.substr(i));
  b.bytes += '\0';
  return b;
}

// The XMSG date word: DOS date low, DOS time high.
uint32_t WrittenOf(DateStamp d) {
  const uint32_t packed = DateStampPackDos(d);
  return (packed >> 16) | (packed << 16);
}

DateStamp DateOfWritten(uint32_t written, const std::string& ftsDate) {
  // Some writers leave the binary date empty and give only the text.
  if (written == 0 && !ftsDate.empty()) return ParseMsgDate(ftsDate);
  return DateStampUnpackDos((written << 16) | (written >> 16));
}

SquishAddress SquishAddressOf(const address& a) { return {a.zone, a.net, a.node, a.point}; }

void SetAddress(address& a, const SquishAddress& s) {
  a.zone = s.zone;
  a.net = s.net;
  a.node = s.node;
  a.point = s.point;
}

// The index hash with its received mark following the attributes.
uint32_t WithReceivedMark(uint32_t hash, uint16_t attributes) {
  return (hash & ~kSqHashReceived) | ((attributes & kMsgReceived) != 0 ? kSqHashReceived : 0);
}

// The control information's kludges (each from its ^A to the next ^A or the NUL) through
// AddLine.
void AddControlKludges(Message& m, std::string_view control) {
  const size_t nul = control.find('\0');
  if (nul != std::string_view::npos) control = control.substr(0, nul);
  size_t i = control.find(kKludgeMark);
  while (i != std::string_view::npos) {
    const size_t next = control.find(kKludgeMark, i + 1);
    const std::string_view piece = control.substr(i, next == std::string_view::npos ? next : next - i);
    std::string line;
    for (char c : piece)
      if (c != '\n' && c != kSoftReturn && line.size() < kMaxKludgeLength) line += c;
    if (line.size() > 1) AddLine(m, line);
    i = next;
  }
}

class SquishFormat final : public BaseFormat {
 public:
  using BaseFormat::BaseFormat;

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

 protected:
  void EntryErased(uint32_t index) override { positions_.erase(positions_.begin() + (index - 1)); }

 private:
  struct Placement {
    uint32_t offset = 0;
    uint32_t frameLength = 0;
  };
  struct FreeChoice {
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t prev = 0;
    uint32_t next = 0;
  };
  struct IndexTail {
    uint32_t position = 0;  // the record after the last one in use
    uint32_t lastUid = 0;   // the UMSGID of the last one in use
  };

  // Files.
  bool FindOrCreateDataFile();
  bool OpenIndexFile();
  bool ReopenFiles();
  bool FilesReplaced() const;
  std::string CompanionName(std::string_view extension) const;
  bool InitialiseIfEmpty();
  int64_t ReadLastread() const;
  std::optional<BaseStamp> CurrentStamp() const;
  void NoteStamp(bool listMatchesFiles);
  bool Changed(bool succeeded);

  // The base header and frames.
  bool ReadBase(BaseImage& b) const;
  bool ReadSize(BaseImage& b) const;
  bool WriteHeader(BaseImage& b);
  std::optional<SquishFrameHeader> FrameAt(const BaseImage& b, uint32_t offset) const;
  std::optional<SquishFrameHeader> MessageFrameAt(const BaseImage& b, uint32_t offset) const;
  bool WriteLink(uint32_t frame, size_t field, uint32_t value);
  void SetNextOf(BaseImage& b, Chain chain, uint32_t frame, uint32_t value, bool& ok);
  void SetPrevOf(BaseImage& b, Chain chain, uint32_t frame, uint32_t value, bool& ok);
  bool ChainNeighboursSound(const BaseImage& b, uint32_t offset, const SquishFrameHeader& f) const;
  bool FreeTailSound(const BaseImage& b) const;
  bool AddToFreeChain(BaseImage& b, uint32_t offset, SquishFrameHeader f);
  std::optional<FreeChoice> ChooseFreeFrame(const BaseImage& b, uint64_t textLength,
                                            uint32_t messageLength) const;
  std::optional<Placement> Place(BaseImage& b, uint64_t textLength, uint32_t messageLength);
  std::optional<uint32_t> StoreFrame(BaseImage& b, const Message& m, uint32_t prev, uint32_t next,
                                     uint32_t keptAttributeBits);
  SquishXmsg XmsgOf(const Message& m, uint32_t keptAttributeBits) const;

  // The index.
  bool BuildList();
  std::optional<SquishIndexRecord> RecordAt(uint32_t position) const;
  bool WriteRecord(uint32_t position, const SquishIndexRecord& r);
  std::optional<SquishIndexRecord> ListedRecord(uint32_t index) const;
  std::optional<IndexTail> FindIndexTail() const;
  std::optional<uint32_t> CountIndexMessages() const;
  bool ReadWholeIndex(std::string& out) const;
  bool RemoveIndexRecord(uint32_t position);

  // Writes (and truncations) of the operations: kept in the undo log while one is open.
  bool Put(File& f, uint64_t offset, const void* bytes, size_t n);
  bool Cut(File& f, uint64_t size);
  // Runs an operation's work; when it fails, whatever it wrote is taken back.
  template <typename Work>
  bool Undoable(Work work);

  // The operations' work.
  bool AppendFrame(Message& m);
  bool RewriteFrame(Message& m);
  bool WriteAttributes(uint32_t index, uint16_t attributes);
  bool RemoveMessage(BaseImage& b, uint32_t index);
  bool TrimToMaximum(BaseImage& b, Message& m);
  void FillFromXmsg(Message& m, const SquishXmsg& x) const;
  void ReadBody(Message& m, uint32_t offset, const SquishFrameHeader& f) const;

  File data_;
  File index_;
  std::string dataPath_;
  bool upperExtensions_ = false;  // the data file on disk spells its extension in capitals
  std::vector<uint32_t> positions_;  // index record position of each listed message
  std::optional<BaseStamp> stamp_;
  bool lockHeld_ = false;
  UndoLog* undo_ = nullptr;  // the open operation's log
};

// ---------------------------------------------------------------------------- files

std::string SquishFormat::CompanionName(std::string_view extension) const {
  return s_.path + (upperExtensions_ ? ToUpperAscii(extension) : std::string(extension));
}

bool SquishFormat::FindOrCreateDataFile() {
  const std::string typed = StripTrailingSeparators(ToSlashes(s_.path));
  const std::string name = typed + std::string(kSqDataExtension);
  std::optional<std::string> found = ResolveExisting(name);
  if (!found) {
    // Created empty; the header is written under the lock. An existing file of any case
    // (also one another program made just now) is opened instead, never replaced.
    File created = File::Open(name, OpenMode::kCreateNew);
    if (!created.ok() && created.error() != EEXIST) return false;
    found = ResolveExisting(name);
    if (!found) return false;
  }
  data_ = File::Open(*found, OpenMode::kReadWrite);
  if (!data_.ok()) return false;
  dataPath_ = *found;
  const std::string_view extension = std::string_view(dataPath_).substr(dataPath_.size() - kSqDataExtension.size());
  upperExtensions_ = extension == ToUpperAscii(kSqDataExtension);
  s_.path = dataPath_.substr(0, dataPath_.size() - kSqDataExtension.size());
  return true;
}

bool SquishFormat::OpenIndexFile() {
  // kCreate finds an existing index in any case and creates a missing one.
  index_ = File::Open(CompanionName(kSqIndexExtension), OpenMode::kCreate);
  return index_.ok();
}

bool SquishFormat::ReopenFiles() {
  data_.Close();
  index_.Close();
  stamp_.reset();
  data_ = File::Open(dataPath_, OpenMode::kReadWrite);
  return data_.ok() && OpenIndexFile();
}

bool SquishFormat::FilesReplaced() const { return Unlinked(data_) || Unlinked(index_); }

bool SquishFormat::InitialiseIfEmpty() {
  const std::optional<uint64_t> size = data_.Size();
  if (!size) return false;
  if (*size != 0) return true;
  BaseImage b;
  b.h.name = s_.path;
  EncodeSquishBaseHeader(b.h, b.raw.data());
  return data_.WriteAt(0, b.raw.data(), b.raw.size()) && data_.Sync();
}

int64_t SquishFormat::ReadLastread() const {
  const File f = File::Open(CompanionName(kSqLastreadExtension), OpenMode::kRead);
  uint8_t raw[4];
  if (!f.ok() || !f.ReadAt(kSqLastreadOffset, raw, sizeof raw)) return 0;
  return GetU32(raw);
}

std::optional<BaseStamp> SquishFormat::CurrentStamp() const {
  BaseStamp s;
  const std::optional<FileStamp> data = StampOf(data_);
  const std::optional<FileStamp> index = StampOf(index_);
  if (!data || !index || !data_.ReadAt(0, s.header.data(), s.header.size())) return std::nullopt;
  s.data = *data;
  s.index = *index;
  return s;
}

void SquishFormat::NoteStamp(bool listMatchesFiles) {
  stamp_ = listMatchesFiles ? CurrentStamp() : std::nullopt;
  if (stamp_) s_.changeStamp = static_cast<uint32_t>(stamp_->data.mtimeNs / 1000000000);
}

// After a change made under the lock the list matches the files. A failed change may
// have written part of its work: the next lock rebuilds the list from the files.
bool SquishFormat::Changed(bool succeeded) {
  NoteStamp(succeeded);
  return succeeded;
}

bool SquishFormat::Open(int64_t& lastread) {
  positions_.reserve(s_.capacity);
  if (!FindOrCreateDataFile()) return false;
  const LockResult r = LockBaseByte(data_.fd());
  if (!BaseLockAllows(r)) return false;
  lockHeld_ = r == LockResult::kLocked;
  BaseImage b;
  const bool ok = InitialiseIfEmpty() && ReadBase(b) && OpenIndexFile() && BuildList();
  NoteStamp(ok);
  Unlock();
  if (!ok) return false;
  lastread = ReadLastread();
  return true;
}

void SquishFormat::Close() {
  data_.Close();
  index_.Close();
  positions_.clear();
  stamp_.reset();
  lockHeld_ = false;
}

bool SquishFormat::Lock() {
  // A packer may have put new files in place of the open ones; then the lock is taken
  // again on the new data file.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!data_.ok() && !ReopenFiles()) return false;
    const LockResult r = LockBaseByte(data_.fd());
    if (!BaseLockAllows(r)) return false;
    lockHeld_ = r == LockResult::kLocked;
    if (!FilesReplaced()) return true;
    Unlock();
    if (!ReopenFiles()) return false;
  }
  return false;
}

void SquishFormat::Unlock() {
  if (lockHeld_) UnlockBaseByte(data_.fd());
  lockHeld_ = false;
}

bool SquishFormat::Refresh() {
  const std::optional<BaseStamp> now = CurrentStamp();
  if (now && stamp_ && *now == *stamp_) return false;
  NoteStamp(BuildList());
  return true;
}

bool SquishFormat::Commit() { return data_.Sync() && index_.Sync(); }

// ---------------------------------------------------------------------------- frames

bool SquishFormat::ReadBase(BaseImage& b) const {
  const std::optional<uint64_t> size = data_.Size();
  if (!size || *size < kSqBaseSize || !data_.ReadAt(0, b.raw.data(), b.raw.size())) return false;
  b.size = *size;
  b.h = DecodeSquishBaseHeader(b.raw.data());
  return b.h.length == kSqBaseSize && b.h.frameHeaderSize == kSqFrameHeaderSize;
}

// Reads only need the data file's size to check offsets against.
bool SquishFormat::ReadSize(BaseImage& b) const {
  const std::optional<uint64_t> size = data_.Size();
  b.size = size.value_or(0);
  return size && *size >= kSqBaseSize;
}

bool SquishFormat::WriteHeader(BaseImage& b) {
  EncodeSquishBaseHeader(b.h, b.raw.data());
  return Put(data_, 0, b.raw.data(), b.raw.size());
}

std::optional<SquishFrameHeader> SquishFormat::FrameAt(const BaseImage& b, uint32_t offset) const {
  if (offset < kSqBaseSize || uint64_t{offset} + kSqFrameHeaderSize > b.size) return std::nullopt;
  uint8_t raw[kSqFrameHeaderSize];
  if (!data_.ReadAt(offset, raw, sizeof raw)) return std::nullopt;
  const SquishFrameHeader f = DecodeSquishFrameHeader(raw);
  if (f.id != kSqFrameId || uint64_t{offset} + kSqFrameHeaderSize + f.frameLength > b.size) return std::nullopt;
  return f;
}

std::optional<SquishFrameHeader> SquishFormat::MessageFrameAt(const BaseImage& b, uint32_t offset) const {
  std::optional<SquishFrameHeader> f = FrameAt(b, offset);
  if (!f || f->type != kSqFrameNormal || f->messageLength < kSqXmsgSize ||
      f->messageLength > f->frameLength || f->controlLength > f->messageLength - kSqXmsgSize)
    return std::nullopt;
  return f;
}

bool SquishFormat::WriteLink(uint32_t frame, size_t field, uint32_t value) {
  uint8_t raw[4];
  PutU32(raw, value);
  return Put(data_, uint64_t{frame} + field, raw, sizeof raw);
}

// The next link of a frame, or the chain's first-frame field when frame is 0.
void SquishFormat::SetNextOf(BaseImage& b, Chain chain, uint32_t frame, uint32_t value, bool& ok) {
  if (frame != 0) {
    ok = WriteLink(frame, kSqFrameNextOffset, value) && ok;
    return;
  }
  (chain == Chain::kMessages ? b.h.firstFrame : b.h.firstFree) = value;
}

// The previous link of a frame, or the chain's last-frame field when frame is 0.
void SquishFormat::SetPrevOf(BaseImage& b, Chain chain, uint32_t frame, uint32_t value, bool& ok) {
  if (frame != 0) {
    ok = WriteLink(frame, kSqFramePrevOffset, value) && ok;
    return;
  }
  (chain == Chain::kMessages ? b.h.lastFrame : b.h.lastFree) = value;
}

// The frame's neighbours in the message chain exist and point back at it.
bool SquishFormat::ChainNeighboursSound(const BaseImage& b, uint32_t offset, const SquishFrameHeader& f) const {
  if (f.prev == offset || f.next == offset || (f.prev != 0 && f.prev == f.next)) return false;
  if (f.prev != 0) {
    const std::optional<SquishFrameHeader> p = FrameAt(b, f.prev);
    if (!p || p->type != kSqFrameNormal || p->next != offset) return false;
  } else if (b.h.firstFrame != offset) {
    return false;
  }
  if (f.next != 0) {
    const std::optional<SquishFrameHeader> n = FrameAt(b, f.next);
    if (!n || n->type != kSqFrameNormal || n->prev != offset) return false;
  } else if (b.h.lastFrame != offset) {
    return false;
  }
  return true;
}

bool SquishFormat::FreeTailSound(const BaseImage& b) const {
  if (b.h.lastFree == 0) return b.h.firstFree == 0;
  const std::optional<SquishFrameHeader> t = FrameAt(b, b.h.lastFree);
  return t && t->type == kSqFrameFree && t->next == 0;
}

bool SquishFormat::AddToFreeChain(BaseImage& b, uint32_t offset, SquishFrameHeader f) {
  f.type = kSqFrameFree;
  f.prev = b.h.lastFree;
  f.next = 0;
  f.messageLength = 0;
  f.controlLength = 0;
  uint8_t raw[kSqFrameHeaderSize];
  EncodeSquishFrameHeader(f, raw);
  bool ok = Put(data_, offset, raw, sizeof raw);
  SetNextOf(b, Chain::kFree, b.h.lastFree, offset, ok);
  b.h.lastFree = offset;
  return ok;
}

// The shortest free frame that exceeds the text length by more than the margin (the first
// of equal ones). A damaged free chain is not used at all: the message then goes to the
// end of the file.
std::optional<SquishFormat::FreeChoice> SquishFormat::ChooseFreeFrame(const BaseImage& b, uint64_t textLength,
                                                                      uint32_t messageLength) const {
  std::optional<FreeChoice> best;
  const uint64_t maxSteps = (b.size - kSqBaseSize) / kSqFrameHeaderSize + 1;
  uint32_t prev = 0;
  uint32_t at = b.h.firstFree;
  for (uint64_t steps = 0; at != 0; ++steps) {
    if (steps >= maxSteps) return std::nullopt;  // a cycle
    const std::optional<SquishFrameHeader> f = FrameAt(b, at);
    if (!f || f->type != kSqFrameFree || f->prev != prev) return std::nullopt;
    if (f->frameLength > textLength + kSqReuseMargin && f->frameLength >= messageLength &&
        (!best || f->frameLength < best->length))
      best = FreeChoice{at, f->frameLength, prev, f->next};
    prev = at;
    at = f->next;
  }
  if (prev != b.h.lastFree) return std::nullopt;
  return best;
}

std::optional<SquishFormat::Placement> SquishFormat::Place(BaseImage& b, uint64_t textLength,
                                                           uint32_t messageLength) {
  if (const std::optional<FreeChoice> c = ChooseFreeFrame(b, textLength, messageLength)) {
    bool ok = true;
    SetNextOf(b, Chain::kFree, c->prev, c->next, ok);
    SetPrevOf(b, Chain::kFree, c->next, c->prev, ok);
    // The header must not name the frame as free once a message is written into it.
    if (!ok || !WriteHeader(b)) return std::nullopt;
    return Placement{c->offset, c->length};
  }
  if (b.size + kSqFrameHeaderSize + messageLength > kMaxOffset) return std::nullopt;
  return Placement{static_cast<uint32_t>(b.size), messageLength};
}

// Writes m's frame (header, XMSG, body) into a free frame or at the end of the file, with
// the chain links given; the offset where it went.
std::optional<uint32_t> SquishFormat::StoreFrame(BaseImage& b, const Message& m, uint32_t prev, uint32_t next,
                                                 uint32_t keptAttributeBits) {
  const Body body = BuildBody(m.text);
  SquishFrameHeader f;
  f.prev = prev;
  f.next = next;
  f.messageLength = static_cast<uint32_t>(kSqXmsgSize + body.bytes.size());
  f.controlLength = body.controlLength;
  const std::optional<Placement> at = Place(b, m.text.size(), f.messageLength);
  if (!at) return std::nullopt;
  f.frameLength = at->frameLength;
  std::string bytes(kSqFrameHeaderSize + kSqXmsgSize, '\0');
  auto* raw = reinterpret_cast<uint8_t*>(bytes.data());
  EncodeSquishFrameHeader(f, raw);
  EncodeSquishXmsg(XmsgOf(m, keptAttributeBits), raw + kSqFrameHeaderSize);
  bytes += body.bytes;
  if (!Put(data_, at->offset, bytes.data(), bytes.size())) return std::nullopt;
  b.size = std::max<uint64_t>(b.size, uint64_t{at->offset} + kSqFrameHeaderSize + f.frameLength);
  b.h.end = static_cast<uint32_t>(b.size);
  return at->offset;
}

// keptAttributeBits: the stored attribute's upper 16 bits, which belong to other programs.
SquishXmsg SquishFormat::XmsgOf(const Message& m, uint32_t keptAttributeBits) const {
  SquishXmsg x;
  x.attribute = (keptAttributeBits & 0xFFFF0000u) | m.attributes;
  x.from = m.from;
  x.to = m.to;
  x.subject = m.subject;
  x.orig = SquishAddressOf(m.orig);
  x.dest = SquishAddressOf(m.dest);
  x.written = WrittenOf(m.date);
  x.replyTo = NumberOfIndex(m.replyTo);
  x.replies[0] = NumberOfIndex(m.firstReply);
  x.ftsDate = FormatMsgDate(m.date);
  return x;
}

// ---------------------------------------------------------------------------- index

bool SquishFormat::BuildList() {
  s_.numbers.clear();
  positions_.clear();
  const std::optional<uint64_t> size = index_.Size();
  if (!size) return false;
  const uint64_t records = *size / kSqIndexRecordSize;
  std::vector<uint8_t> chunk(kIndexChunkRecords * kSqIndexRecordSize);
  for (uint64_t first = 0; first < records && s_.numbers.size() < s_.capacity; first += kIndexChunkRecords) {
    const uint64_t n = std::min<uint64_t>(kIndexChunkRecords, records - first);
    if (!index_.ReadAt(first * kSqIndexRecordSize, chunk.data(), n * kSqIndexRecordSize)) return false;
    for (uint64_t i = 0; i < n && s_.numbers.size() < s_.capacity; ++i) {
      const SquishIndexRecord r = DecodeSquishIndexRecord(chunk.data() + i * kSqIndexRecordSize);
      // Out-of-order UMSGIDs (a damaged index) are passed over: the list stays ascending.
      if (r.uid == 0 || r.offset == 0 || (!s_.numbers.empty() && r.uid <= s_.numbers.back())) continue;
      AddEntry(r.uid);
      positions_.push_back(static_cast<uint32_t>(first + i));
    }
  }
  return true;
}

std::optional<SquishIndexRecord> SquishFormat::RecordAt(uint32_t position) const {
  uint8_t raw[kSqIndexRecordSize];
  if (!index_.ReadAt(uint64_t{position} * kSqIndexRecordSize, raw, sizeof raw)) return std::nullopt;
  return DecodeSquishIndexRecord(raw);
}

bool SquishFormat::WriteRecord(uint32_t position, const SquishIndexRecord& r) {
  uint8_t raw[kSqIndexRecordSize];
  EncodeSquishIndexRecord(r, raw);
  return Put(index_, uint64_t{position} * kSqIndexRecordSize, raw, sizeof raw);
}

// The index record of a listed message, when it still names that message.
std::optional<SquishIndexRecord> SquishFormat::ListedRecord(uint32_t index) const {
  if (index < 1 || index > positions_.size()) return std::nullopt;
  std::optional<SquishIndexRecord> r = RecordAt(positions_[index - 1]);
  if (!r || r->uid != NumberOfIndex(index) || r->offset == 0) return std::nullopt;
  return r;
}

// Where the next record goes: after the last record in use, whether the list shows it or
// not.
std::optional<SquishFormat::IndexTail> SquishFormat::FindIndexTail() const {
  const std::optional<uint64_t> size = index_.Size();
  if (!size) return std::nullopt;
  uint64_t end = *size / kSqIndexRecordSize;
  if (end >= kMaxOffset / kSqIndexRecordSize) return std::nullopt;
  std::vector<uint8_t> chunk(kIndexChunkRecords * kSqIndexRecordSize);
  while (end > 0) {
    const uint64_t n = std::min<uint64_t>(kIndexChunkRecords, end);
    const uint64_t first = end - n;
    if (!index_.ReadAt(first * kSqIndexRecordSize, chunk.data(), n * kSqIndexRecordSize)) return std::nullopt;
    for (uint64_t i = n; i-- > 0;) {
      const SquishIndexRecord r = DecodeSquishIndexRecord(chunk.data() + i * kSqIndexRecordSize);
      if (r.offset != 0 || r.uid != 0) return IndexTail{static_cast<uint32_t>(first + i + 1), r.uid};
    }
    end = first;
  }
  return IndexTail{};
}

bool SquishFormat::ReadWholeIndex(std::string& out) const {
  const std::optional<uint64_t> size = index_.Size();
  if (!size || *size > kMaxIndexBytes) return false;
  out.assign(*size, '\0');
  return index_.ReadAt(0, out.data(), out.size());
}

// The messages the index holds, counted in the file (the list may show fewer).
std::optional<uint32_t> SquishFormat::CountIndexMessages() const {
  std::string all;
  if (!ReadWholeIndex(all)) return std::nullopt;
  uint32_t count = 0;
  for (size_t at = 0; at + kSqIndexRecordSize <= all.size(); at += kSqIndexRecordSize) {
    const SquishIndexRecord r = DecodeSquishIndexRecord(reinterpret_cast<const uint8_t*>(all.data() + at));
    if (r.offset != 0 && r.uid != 0) ++count;
  }
  return count;
}

// Drops the record at the position and every unused record; the file ends after the last
// record kept. The listed positions follow their records.
bool SquishFormat::RemoveIndexRecord(uint32_t position) {
  std::string all;
  if (!ReadWholeIndex(all)) return false;
  const size_t records = all.size() / kSqIndexRecordSize;
  constexpr uint32_t kDropped = 0xFFFFFFFFu;
  std::vector<uint32_t> moved(records, kDropped);
  std::string kept;
  kept.reserve(all.size());
  size_t firstChange = records;
  for (size_t i = 0; i < records; ++i) {
    const char* at = all.data() + i * kSqIndexRecordSize;
    const SquishIndexRecord r = DecodeSquishIndexRecord(reinterpret_cast<const uint8_t*>(at));
    if (i == position || r.offset == 0) {
      firstChange = std::min(firstChange, i);
      continue;
    }
    moved[i] = static_cast<uint32_t>(kept.size() / kSqIndexRecordSize);
    kept.append(at, kSqIndexRecordSize);
  }
  const size_t from = firstChange * kSqIndexRecordSize;
  if (from < kept.size() && !Put(index_, from, kept.data() + from, kept.size() - from)) return false;
  if (!Cut(index_, kept.size())) return false;
  for (uint32_t& p : positions_) p = p < records && moved[p] != kDropped ? moved[p] : 0;
  return true;
}

// ---------------------------------------------------------------------------- operations

// Removes a listed message from the index and the message chain and puts its frame at the
// end of the free chain. The caller erases its list entry.
bool SquishFormat::RemoveMessage(BaseImage& b, uint32_t index) {
  const std::optional<SquishIndexRecord> r = ListedRecord(index);
  if (!r) return false;
  const std::optional<SquishFrameHeader> f = FrameAt(b, r->offset);
  if (!f || f->type != kSqFrameNormal || !ChainNeighboursSound(b, r->offset, *f) || !FreeTailSound(b))
    return false;
  // Out of the index first: readers stop seeing the message before its frame changes.
  if (!RemoveIndexRecord(positions_[index - 1])) return false;
  bool ok = true;
  SetNextOf(b, Chain::kMessages, f->prev, f->next, ok);
  SetPrevOf(b, Chain::kMessages, f->next, f->prev, ok);
  ok = AddToFreeChain(b, r->offset, *f) && ok;
  if (b.h.messages > 0) --b.h.messages;
  b.h.highMessage = b.h.messages;
  return WriteHeader(b) && ok;
}

// With a maximum set, the oldest messages go until the base holds fewer than that; the
// new message's reply links and current follow the list.
bool SquishFormat::TrimToMaximum(BaseImage& b, Message& m) {
  if (b.h.maxMessages == 0) return true;
  std::optional<uint32_t> holds = CountIndexMessages();
  if (!holds) return false;
  while (*holds >= b.h.maxMessages && !s_.numbers.empty()) {
    if (!RemoveMessage(b, 1)) return false;
    if (m.replyTo != 0) --m.replyTo;
    if (m.firstReply != 0) --m.firstReply;
    if (s_.current != 0) --s_.current;
    EraseEntry(1);
    --*holds;
  }
  return true;
}

bool SquishFormat::AppendFrame(Message& m) {
  BaseImage b;
  if (!ReadBase(b) || !TrimToMaximum(b, m)) return false;
  const std::optional<IndexTail> tail = FindIndexTail();
  if (!tail) return false;
  if (b.h.lastFrame != 0) {
    const std::optional<SquishFrameHeader> last = FrameAt(b, b.h.lastFrame);
    if (!last || last->type != kSqFrameNormal || last->next != 0) return false;
  } else if (b.h.firstFrame != 0) {
    return false;
  }
  // Never a UMSGID given before: the header's next one, past every one in the index.
  uint64_t uid = std::max<uint64_t>({b.h.nextUid, uint64_t{tail->lastUid} + 1, 1});
  if (!s_.numbers.empty()) uid = std::max<uint64_t>(uid, uint64_t{s_.numbers.back()} + 1);
  if (uid >= kMaxOffset) return false;

  const std::optional<uint32_t> at = StoreFrame(b, m, b.h.lastFrame, 0, 0);
  if (!at) return false;
  bool ok = true;
  SetNextOf(b, Chain::kMessages, b.h.lastFrame, *at, ok);
  b.h.lastFrame = *at;
  const SquishIndexRecord record{*at, static_cast<uint32_t>(uid), WithReceivedMark(SquishHash(m.to), m.attributes)};
  if (!ok || !WriteRecord(tail->position, record)) return false;
  ++b.h.messages;
  b.h.highMessage = b.h.messages;
  b.h.nextUid = static_cast<uint32_t>(uid + 1);
  if (!WriteHeader(b)) return false;
  if (s_.numbers.size() < s_.capacity) {
    AddEntry(record.uid);
    positions_.push_back(tail->position);
  }
  return true;
}

// The new copy goes into a free frame or at the end of the file and takes the old frame's
// place in the chain; only then is the old frame freed, so a crash leaves one whole copy.
bool SquishFormat::RewriteFrame(Message& m) {
  BaseImage b;
  if (!ReadBase(b)) return false;
  std::optional<SquishIndexRecord> r = ListedRecord(s_.current);
  if (!r) return false;
  const uint32_t oldOffset = r->offset;
  const std::optional<SquishFrameHeader> old = MessageFrameAt(b, oldOffset);
  uint8_t attribute[4];
  if (!old || !ChainNeighboursSound(b, oldOffset, *old) || !FreeTailSound(b) ||
      !data_.ReadAt(uint64_t{oldOffset} + kSqFrameHeaderSize + kSqXmsgAttributeOffset, attribute, sizeof attribute))
    return false;

  const std::optional<uint32_t> at = StoreFrame(b, m, old->prev, old->next, GetU32(attribute));
  if (!at) return false;
  bool ok = true;
  SetNextOf(b, Chain::kMessages, old->prev, *at, ok);
  SetPrevOf(b, Chain::kMessages, old->next, *at, ok);
  r->offset = *at;
  r->hash = WithReceivedMark(SquishHash(m.to), m.attributes);
  ok = ok && WriteRecord(positions_[s_.current - 1], *r);
  ok = ok && AddToFreeChain(b, oldOffset, *old);
  return WriteHeader(b) && ok && Commit();
}

bool SquishFormat::Put(File& f, uint64_t offset, const void* bytes, size_t n) {
  if (undo_ != nullptr && !undo_->Keep(f, offset, n)) return false;
  return f.WriteAt(offset, bytes, n);
}

bool SquishFormat::Cut(File& f, uint64_t size) {
  if (undo_ != nullptr && !undo_->KeepTail(f, size)) return false;
  return f.Truncate(size);
}

// A change is several writes (frame, links, index record, header): one that fails halfway
// would leave a chain and an index that disagree, which other programs and this one
// then refuse to append to.
template <typename Work>
bool SquishFormat::Undoable(Work work) {
  UndoLog log;
  undo_ = &log;
  const bool ok = work();
  undo_ = nullptr;
  if (!ok) log.Rollback();
  return Changed(ok);
}

bool SquishFormat::Append(Message& m) {
  return Undoable([&] { return AppendFrame(m); });
}
bool SquishFormat::Rewrite(Message& m) {
  return Undoable([&] { return RewriteFrame(m); });
}
// Extended flags have no place in the Squish header.
bool SquishFormat::SetAttributes(uint32_t index, uint16_t attributes, uint16_t /*extFlags*/) {
  return Undoable([&] { return WriteAttributes(index, attributes); });
}

bool SquishFormat::Delete() {
  return Undoable([&] {
    BaseImage b;
    return ReadBase(b) && RemoveMessage(b, s_.current);
  });
}

bool SquishFormat::WriteAttributes(uint32_t index, uint16_t attributes) {
  BaseImage b;
  if (!ReadBase(b)) return false;
  std::optional<SquishIndexRecord> r = ListedRecord(index);
  if (!r || !MessageFrameAt(b, r->offset)) return false;
  const uint64_t at = uint64_t{r->offset} + kSqFrameHeaderSize + kSqXmsgAttributeOffset;
  uint8_t raw[4];
  if (!data_.ReadAt(at, raw, sizeof raw)) return false;
  // The upper 16 bits belong to other programs (scanned, seen, locked ...) and stay.
  PutU32(raw, (GetU32(raw) & 0xFFFF0000u) | attributes);
  bool ok = Put(data_, at, raw, sizeof raw);
  const uint32_t hash = WithReceivedMark(r->hash, attributes);
  if (ok && hash != r->hash) {
    r->hash = hash;
    ok = WriteRecord(positions_[index - 1], *r);
  }
  return ok && Commit();
}

void SquishFormat::FillFromXmsg(Message& m, const SquishXmsg& x) const {
  SetField(m.from, x.from, kFromSize);
  SetField(m.to, x.to, kToSize);
  SetField(m.subject, x.subject, kSubjectSize);
  if (s_.kind == kKindNet) SetAddress(m.orig, x.orig);
  SetAddress(m.dest, x.dest);
  m.date = DateOfWritten(x.written, x.ftsDate);
  m.replyTo = IndexOfNumber(x.replyTo);
  for (uint32_t uid : x.replies) {
    const uint16_t index = IndexOfNumber(uid);
    if (index != 0 && m.replyCount < m.replies.size()) m.replies[m.replyCount++] = index;
  }
  m.firstReply = m.replies[0];
  m.attributes = static_cast<uint16_t>(x.attribute & 0xFFFF);
  m.extFlags = 0;
}

// The control information's kludges, then the text up to its NUL, the end of the message
// or a full text buffer.
void SquishFormat::ReadBody(Message& m, uint32_t offset, const SquishFrameHeader& f) const {
  const uint64_t controlAt = uint64_t{offset} + kSqFrameHeaderSize + kSqXmsgSize;
  std::string control(std::min(f.controlLength, kMaxControlRead), '\0');
  if (!control.empty() && data_.ReadAt(controlAt, control.data(), control.size()))
    AddControlKludges(m, control);

  MessageTextReader reader(m);
  uint64_t at = controlAt + f.controlLength;
  uint64_t left = f.messageLength - kSqXmsgSize - f.controlLength;
  std::string chunk(kTextChunk, '\0');
  while (left > 0 && m.TextRoom() > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
    const ssize_t got = data_.ReadAtMost(at, chunk.data(), n);
    if (got <= 0) break;
    std::string_view piece(chunk.data(), static_cast<size_t>(got));
    const size_t nul = piece.find('\0');
    reader.Feed(piece.substr(0, nul));
    if (nul != std::string_view::npos) break;
    at += static_cast<uint64_t>(got);
    left -= static_cast<uint64_t>(got);
  }
  reader.Finish();
}

ReadResult SquishFormat::ReadCurrent(Message& m) {
  BaseImage b;
  if (!ReadSize(b)) return ReadResult::kFailed;
  const std::optional<SquishIndexRecord> r = ListedRecord(s_.current);
  if (!r) return ReadResult::kFailed;
  const std::optional<SquishFrameHeader> f = MessageFrameAt(b, r->offset);
  uint8_t raw[kSqXmsgSize];
  if (!f || !data_.ReadAt(uint64_t{r->offset} + kSqFrameHeaderSize, raw, sizeof raw)) return ReadResult::kFailed;
  FillFromXmsg(m, DecodeSquishXmsg(raw));
  ReadBody(m, r->offset, *f);
  return ReadResult::kRead;
}

bool SquishFormat::ReadSummary(uint32_t index, MessageSummary& summary) {
  BaseImage b;
  if (!ReadSize(b)) return false;
  const std::optional<SquishIndexRecord> r = ListedRecord(index);
  uint8_t raw[kSqXmsgSize];
  if (!r || !MessageFrameAt(b, r->offset) ||
      !data_.ReadAt(uint64_t{r->offset} + kSqFrameHeaderSize, raw, sizeof raw))
    return false;
  const SquishXmsg x = DecodeSquishXmsg(raw);
  SetField(summary.from, x.from, kFromSize);
  SetField(summary.to, x.to, kToSize);
  SetField(summary.subject, x.subject, kSubjectSize);
  summary.attributes = static_cast<uint16_t>(x.attribute & 0xFFFF);
  summary.extFlags = 0;
  return true;
}

}  // namespace

std::unique_ptr<BaseFormat> MakeSquishFormat(BaseState& state) { return std::make_unique<SquishFormat>(state); }

}  // namespace ktb
