// The Hudson base: the layout's encoders and decoders, the file set of one directory
// (shared by every board open on it in this process), and one board seen as a message
// base.
//
// The file set is opened once per directory and kept while a board of it is open: the
// netmail board and an InfoNet area in the same directory share its files, its lock and
// its counters, so one process never locks the base against itself. Every change is made
// under the one-byte lock of MSGINFO.BBS; the counters are read again each time the lock
// is taken, and the index whenever MSGIDX.BBS changed on disk. New text and headers only
// ever go past the end of their files: an append that would not fit the 16-bit fields
// (start block, message number, header record number) is refused and logged.
#include "msgbase/hudson.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "config/record_fields.h"
#include "log/log.h"
#include "msgbase/attributes.h"
#include "msgbase/base_format.h"
#include "msgbase/base_lock.h"
#include "msgbase/text_reader.h"
#include "msgbase/undo_log.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {

void EncodeHudsonInfo(const HudsonInfo& info, uint8_t* out) {
  PutU16(out + kInfoLowOffset, info.low);
  PutU16(out + kInfoHighOffset, info.high);
  PutU16(out + kInfoActiveOffset, info.active);
  for (int b = 1; b <= kHudsonBoards; ++b) PutU16(out + InfoBoardCountOffset(b), info.boardCount[b - 1]);
}

HudsonInfo DecodeHudsonInfo(const uint8_t* in) {
  HudsonInfo info;
  info.low = GetU16(in + kInfoLowOffset);
  info.high = GetU16(in + kInfoHighOffset);
  info.active = GetU16(in + kInfoActiveOffset);
  for (int b = 1; b <= kHudsonBoards; ++b) info.boardCount[b - 1] = GetU16(in + InfoBoardCountOffset(b));
  return info;
}

void EncodeHudsonIndexEntry(const HudsonIndexEntry& e, uint8_t* out) {
  PutU16(out + kIndexNumberOffset, e.number);
  PutU8(out + kIndexBoardOffset, e.board);
}

HudsonIndexEntry DecodeHudsonIndexEntry(const uint8_t* in) {
  return {GetU16(in + kIndexNumberOffset), GetU8(in + kIndexBoardOffset)};
}

bool IndexEntryLists(const HudsonIndexEntry& e, int board) {
  return e.board == board && e.number != 0 && e.number != kIndexDeletedNumber;
}

std::string GetPascalText(const uint8_t* p, size_t maxChars) {
  const size_t n = std::min<size_t>(p[0], maxChars);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

void PutPascalText(uint8_t* p, size_t maxChars, std::string_view text) {
  const size_t n = std::min(text.size(), maxChars);
  p[0] = static_cast<uint8_t>(n);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), p + 1);
  std::fill(p + 1 + n, p + 1 + maxChars, uint8_t{0});
}

void EncodeHudsonHeader(const HudsonHeader& h, uint8_t* out) {
  std::fill(out, out + kHdrSize, uint8_t{0});
  PutU16(out + kHdrNumberOffset, h.number);
  PutU16(out + kHdrPrevReplyOffset, h.prevReply);
  PutU16(out + kHdrNextReplyOffset, h.nextReply);
  PutU16(out + kHdrTimesReadOffset, h.timesRead);
  PutU16(out + kHdrStartBlockOffset, h.startBlock);
  PutU16(out + kHdrBlockCountOffset, h.blockCount);
  PutU16(out + kHdrDestNetOffset, h.destNet);
  PutU16(out + kHdrDestNodeOffset, h.destNode);
  PutU16(out + kHdrOrigNetOffset, h.origNet);
  PutU16(out + kHdrOrigNodeOffset, h.origNode);
  PutU8(out + kHdrDestZoneOffset, h.destZone);
  PutU8(out + kHdrOrigZoneOffset, h.origZone);
  PutU16(out + kHdrCostOffset, h.cost);
  PutU8(out + kHdrMsgAttrOffset, static_cast<uint8_t>(h.attributes & 0xFF));
  PutU8(out + kHdrNetAttrOffset, static_cast<uint8_t>(h.attributes >> 8));
  PutU8(out + kHdrBoardOffset, h.board);
  PutPascalText(out + kHdrTimeOffset, kHdrTimeChars, h.time);
  PutPascalText(out + kHdrDateOffset, kHdrDateChars, h.date);
  PutPascalText(out + kHdrToOffset, kHdrToChars, h.to);
  PutPascalText(out + kHdrFromOffset, kHdrFromChars, h.from);
  PutPascalText(out + kHdrSubjectOffset, kHdrSubjectChars, h.subject);
}

HudsonHeader DecodeHudsonHeader(const uint8_t* in) {
  HudsonHeader h;
  h.number = GetU16(in + kHdrNumberOffset);
  h.prevReply = GetU16(in + kHdrPrevReplyOffset);
  h.nextReply = GetU16(in + kHdrNextReplyOffset);
  h.timesRead = GetU16(in + kHdrTimesReadOffset);
  h.startBlock = GetU16(in + kHdrStartBlockOffset);
  h.blockCount = GetU16(in + kHdrBlockCountOffset);
  h.destNet = GetU16(in + kHdrDestNetOffset);
  h.destNode = GetU16(in + kHdrDestNodeOffset);
  h.origNet = GetU16(in + kHdrOrigNetOffset);
  h.origNode = GetU16(in + kHdrOrigNodeOffset);
  h.destZone = GetU8(in + kHdrDestZoneOffset);
  h.origZone = GetU8(in + kHdrOrigZoneOffset);
  h.cost = GetU16(in + kHdrCostOffset);
  h.attributes = static_cast<uint16_t>(GetU8(in + kHdrMsgAttrOffset) | (GetU8(in + kHdrNetAttrOffset) << 8));
  h.board = GetU8(in + kHdrBoardOffset);
  h.time = GetPascalText(in + kHdrTimeOffset, kHdrTimeChars);
  h.date = GetPascalText(in + kHdrDateOffset, kHdrDateChars);
  h.to = GetPascalText(in + kHdrToOffset, kHdrToChars);
  h.from = GetPascalText(in + kHdrFromOffset, kHdrFromChars);
  h.subject = GetPascalText(in + kHdrSubjectOffset, kHdrSubjectChars);
  return h;
}

namespace {

// A digit's value; a blank, anything else, or a position past the text counts as 0.
int DigitAt(std::string_view s, size_t i) { return i < s.size() && IsDigit(s[i]) ? s[i] - '0' : 0; }
int TwoDigits(std::string_view s, size_t i) { return DigitAt(s, i) * 10 + DigitAt(s, i + 1); }

}  // namespace

std::string FormatHudsonDate(const DateStamp& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", d.month % 100, d.day % 100, ((d.year % 100) + 100) % 100);
  return buf;
}

std::string FormatHudsonTime(const DateStamp& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", d.hour % 100, d.minute % 100);
  return buf;
}

DateStamp ParseHudsonDate(std::string_view date, std::string_view time) {
  DateStamp d;
  d.month = static_cast<uint8_t>(TwoDigits(date, 0));
  d.day = static_cast<uint8_t>(TwoDigits(date, 3));
  d.year = static_cast<int16_t>(CenturyYear(TwoDigits(date, 6)));
  d.hour = static_cast<uint8_t>(TwoDigits(time, 0));
  d.minute = static_cast<uint8_t>(TwoDigits(time, 3));
  return d;
}

std::string EncodeHudsonText(std::string_view text) {
  std::string out;
  out.reserve(HudsonBlockCount(text.size()) * kTextBlockSize);
  for (size_t at = 0; at < text.size(); at += kTextBlockChars) {
    const size_t n = std::min(kTextBlockChars, text.size() - at);
    out.push_back(static_cast<char>(n));
    out.append(text.substr(at, n));
    out.append(kTextBlockChars - n, '\0');
  }
  return out;
}

std::string_view DecodeHudsonBlock(const uint8_t* in, size_t available) {
  if (available == 0) return {};
  const size_t n = std::min({static_cast<size_t>(in[0]), kTextBlockChars, available - 1});
  return std::string_view(reinterpret_cast<const char*>(in + 1), n);
}

namespace {

constexpr uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// What a file looked like: a change by another program moves its time or its size (or
// replaces it).
struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const File& f) {
  struct stat st {};
  FileStamp s;
  if (!f.ok() || ::fstat(f.fd(), &st) != 0) return s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.seconds = st.st_mtim.tv_sec;
  s.nanoseconds = st.st_mtim.tv_nsec;
  return s;
}

// The files of one Hudson directory. Opened by Acquire, which hands every board of the
// same directory the same set; closed (after a last sync) when the last board lets go.
class HudsonFileSet {
 public:
  enum FileId { kInfo, kIndex, kHeader, kText, kToIndex, kFileCount };

  // The set of the directory, opened (and a new base created) when no board of this
  // process has it open yet; nullptr when the base cannot be opened.
  static std::shared_ptr<HudsonFileSet> Acquire(std::string_view typedDir);
  ~HudsonFileSet();
  HudsonFileSet(const HudsonFileSet&) = delete;
  HudsonFileSet& operator=(const HudsonFileSet&) = delete;

  const std::string& dir() const { return dir_; }

  // The base lock, counted: a board locking while another board of this process holds it
  // goes on at once. Taking it reads the counters again, and the index when it changed.
  bool Lock();
  void Unlock();
  bool Held() const { return depth_ > 0; }
  // What Lock reads, for a read that goes on without the lock.
  void Reload();

  // A change of the files: every write until EndChange is kept, and a change that fails
  // (ok false) is taken back whole, the set reading its counters and index again.
  void BeginChange();
  bool EndChange(bool ok);

  // Counters after an append or a delete of a message of the board (written at once).
  bool CountAppended(uint16_t number, int board);
  bool CountDeleted(int board);

  const std::vector<HudsonIndexEntry>& index() const { return index_; }
  // Changes whenever the index changed (on disk or through this set).
  uint64_t generation() const { return generation_; }
  // The highest message number in use (MSGINFO's or any index entry's).
  uint16_t HighestNumber() const { return std::max(info_.high, maxIndexNumber_); }
  bool WriteIndexEntry(uint32_t record, HudsonIndexEntry e);
  bool MarkIndexDeleted(uint32_t record);

  bool ReadHeader(uint32_t record, HudsonHeader& h) const;
  bool WriteHeader(uint32_t record, const HudsonHeader& h);
  bool WriteAttributes(uint32_t record, uint16_t attributes);
  bool WriteToIndex(uint32_t record, std::string_view to);
  bool WriteText(uint64_t startBlock, std::string_view blocks);
  void ReadText(uint32_t startBlock, uint32_t blockCount, MessageTextReader& reader) const;
  // Puts the record on the export list of the kind (netmail or echomail): without it the
  // tosser never sends the message.
  bool ListForExport(uint8_t kind, uint32_t record);

  std::optional<uint64_t> Size(FileId id) const { return files_[id].Size(); }

  // Makes every change since the last sync durable; false when a file could not be synced.
  bool Sync();

  int64_t ReadLastread(int board) const;

 private:
  explicit HudsonFileSet(std::string dir) : dir_(std::move(dir)) {}
  bool Open();
  bool CreateBase();
  void PrepareLastread();
  std::string PathOf(std::string_view name) const { return dir_ + std::string(name); }
  void LoadCounters();
  void LoadIndex();
  void NoteIndexWrite();
  bool WriteCounters(int board);
  bool WriteAt(FileId id, uint64_t offset, const void* bytes, size_t n);

  std::string dir_;  // ends in '/'
  std::array<File, kFileCount> files_;
  std::array<bool, kFileCount> changed_{};
  // The export list (netmail, echomail) written since the last sync, still to be synced.
  std::array<File, 2> exportLists_;
  int depth_ = 0;
  bool byteLocked_ = false;
  HudsonInfo info_;
  std::vector<HudsonIndexEntry> index_;
  uint16_t maxIndexNumber_ = 0;
  FileStamp indexStamp_;
  bool indexLoaded_ = false;
  uint64_t generation_ = 0;
  std::optional<UndoLog> undo_;  // the change being made
};

// The sets open in this process, by directory.
std::vector<std::weak_ptr<HudsonFileSet>>& OpenSets() {
  static std::vector<std::weak_ptr<HudsonFileSet>> sets;
  return sets;
}

std::shared_ptr<HudsonFileSet> HudsonFileSet::Acquire(std::string_view typedDir) {
  if (typedDir.empty()) return nullptr;
  const std::optional<std::string> found = ResolveExisting(StripTrailingSeparators(ToSlashes(typedDir)));
  if (!found || !IsDirectory(*found)) return nullptr;
  const std::string dir = WithTrailingSeparator(*found);
  auto& sets = OpenSets();
  std::erase_if(sets, [](const std::weak_ptr<HudsonFileSet>& w) { return w.expired(); });
  for (const std::weak_ptr<HudsonFileSet>& w : sets) {
    std::shared_ptr<HudsonFileSet> set = w.lock();
    // Two spellings of one directory are one base.
    if (set && (set->dir_ == dir || SameFile(set->dir_, dir))) return set;
  }
  std::shared_ptr<HudsonFileSet> set(new HudsonFileSet(dir));
  if (!set->Open()) return nullptr;
  sets.push_back(set);
  return set;
}

HudsonFileSet::~HudsonFileSet() {
  if (byteLocked_) UnlockBaseByte(files_[kInfo].fd());
  Sync();
}

bool HudsonFileSet::Open() {
  if (!FileExists(PathOf(kHudsonInfoName)) && !CreateBase()) return false;
  const std::pair<FileId, std::string_view> shared[] = {
      {kInfo, kHudsonInfoName}, {kIndex, kHudsonIndexName}, {kHeader, kHudsonHeaderName}, {kText, kHudsonTextName}};
  for (const auto& [id, name] : shared) {
    files_[id] = File::Open(PathOf(name), OpenMode::kReadWrite);
    if (!files_[id].ok()) return false;
  }
  // The to-index only helps other programs find mail by name: the base works without it.
  files_[kToIndex] = File::Open(PathOf(kHudsonToIndexName), OpenMode::kCreate);
  PrepareLastread();
  return true;
}

// A new base: never over a header or text file that holds anything (MSGINFO.BBS alone
// may have been lost); empty ones are taken over.
bool HudsonFileSet::CreateBase() {
  for (std::string_view name : {kHudsonHeaderName, kHudsonTextName}) {
    const std::optional<uint64_t> size = FileSize(PathOf(name));
    if (size && *size > 0) return false;
  }
  for (std::string_view name : {kHudsonHeaderName, kHudsonTextName, kHudsonIndexName, kHudsonToIndexName}) {
    if (!File::Open(PathOf(name), OpenMode::kCreate).ok()) return false;
  }
  File info = File::Open(PathOf(kHudsonInfoName), OpenMode::kCreateNew);
  if (!info.ok()) return info.error() == EEXIST;  // another program has just made it
  const uint8_t zeros[kInfoSize] = {};
  if (info.WriteAt(0, zeros, sizeof zeros) && info.Sync()) return true;
  const std::string made = info.path();
  info.Close();
  RemoveFile(made);
  return false;
}

// LASTREAD.BBS holds at least the first user's record.
void HudsonFileSet::PrepareLastread() {
  File f = File::Open(PathOf(kHudsonLastreadName), OpenMode::kCreate);
  const std::optional<uint64_t> size = f.Size();
  if (!size || *size >= kLastreadRecordSize) return;
  const uint8_t zeros[kLastreadRecordSize] = {};
  f.WriteAt(*size, zeros, kLastreadRecordSize - *size);
}

bool HudsonFileSet::Lock() {
  if (depth_ == 0) {
    const LockResult r = LockBaseByte(files_[kInfo].fd());
    if (!BaseLockAllows(r)) return false;
    byteLocked_ = r == LockResult::kLocked;
    Reload();
  }
  ++depth_;
  return true;
}

void HudsonFileSet::Unlock() {
  if (depth_ == 0 || --depth_ > 0) return;
  if (byteLocked_) UnlockBaseByte(files_[kInfo].fd());
  byteLocked_ = false;
}

void HudsonFileSet::Reload() {
  LoadCounters();
  if (!indexLoaded_ || StampOf(files_[kIndex]) != indexStamp_) LoadIndex();
}

// A MSGINFO.BBS cut short reads as zero counts past its end.
void HudsonFileSet::LoadCounters() {
  uint8_t raw[kInfoSize] = {};
  files_[kInfo].ReadAtMost(0, raw, sizeof raw);
  info_ = DecodeHudsonInfo(raw);
}

void HudsonFileSet::LoadIndex() {
  indexStamp_ = StampOf(files_[kIndex]);
  const uint64_t size = indexStamp_.size > 0 ? static_cast<uint64_t>(indexStamp_.size) : 0;
  std::vector<uint8_t> raw(size);
  const ssize_t got = size > 0 ? files_[kIndex].ReadAtMost(0, raw.data(), raw.size()) : 0;
  const size_t entries = got > 0 ? static_cast<size_t>(got) / kIndexEntrySize : 0;  // a torn last entry is none
  index_.clear();
  index_.reserve(entries);
  maxIndexNumber_ = 0;
  for (size_t i = 0; i < entries; ++i) {
    const HudsonIndexEntry e = DecodeHudsonIndexEntry(raw.data() + i * kIndexEntrySize);
    index_.push_back(e);
    if (e.number != kIndexDeletedNumber) maxIndexNumber_ = std::max(maxIndexNumber_, e.number);
  }
  indexLoaded_ = true;
  ++generation_;
}

// After this set wrote the index under the lock, the file on disk is what index_ holds.
void HudsonFileSet::NoteIndexWrite() {
  indexStamp_ = StampOf(files_[kIndex]);
  ++generation_;
}

bool HudsonFileSet::WriteAt(FileId id, uint64_t offset, const void* bytes, size_t n) {
  if (!files_[id].ok()) return false;
  if (undo_ && !undo_->Keep(files_[id], offset, n)) return false;
  changed_[id] = true;
  return files_[id].WriteAt(offset, bytes, n);
}

void HudsonFileSet::BeginChange() { undo_.emplace(); }

bool HudsonFileSet::EndChange(bool ok) {
  if (!undo_) return ok;
  if (!ok) {
    undo_->Rollback();
    indexLoaded_ = false;
    Reload();
  }
  undo_.reset();
  return ok;
}

bool HudsonFileSet::WriteCounters(int board) {
  uint8_t raw[kInfoSize];
  EncodeHudsonInfo(info_, raw);
  // The counts of the other boards stay as other programs wrote them.
  const size_t at = InfoBoardCountOffset(board);
  return WriteAt(kInfo, 0, raw, kInfoBoardCountOffset) && WriteAt(kInfo, at, raw + at, 2);
}

bool HudsonFileSet::CountAppended(uint16_t number, int board) {
  info_.high = std::max(info_.high, number);
  if (info_.low == 0) info_.low = number;
  if (info_.active < 0xFFFF) ++info_.active;
  uint16_t& count = info_.boardCount[board - 1];
  if (count < 0xFFFF) ++count;
  if (WriteCounters(board)) return true;
  LogLine("  !!! Error writing " + PathOf(kHudsonInfoName));
  return false;
}

bool HudsonFileSet::CountDeleted(int board) {
  if (info_.active > 0) --info_.active;
  uint16_t& count = info_.boardCount[board - 1];
  if (count > 0) --count;
  if (WriteCounters(board)) return true;
  LogLine("  !!! Error writing " + PathOf(kHudsonInfoName));
  return false;
}

bool HudsonFileSet::WriteIndexEntry(uint32_t record, HudsonIndexEntry e) {
  uint8_t raw[kIndexEntrySize];
  EncodeHudsonIndexEntry(e, raw);
  if (!WriteAt(kIndex, uint64_t{record} * kIndexEntrySize, raw, sizeof raw)) return false;
  if (index_.size() <= record) index_.resize(record + 1);
  index_[record] = e;
  if (e.number != kIndexDeletedNumber) maxIndexNumber_ = std::max(maxIndexNumber_, e.number);
  NoteIndexWrite();
  return true;
}

bool HudsonFileSet::MarkIndexDeleted(uint32_t record) {
  const uint8_t mark = kIndexDeletedBoard;
  if (!WriteAt(kIndex, uint64_t{record} * kIndexEntrySize + kIndexBoardOffset, &mark, 1)) return false;
  if (record < index_.size()) index_[record].board = kIndexDeletedBoard;
  NoteIndexWrite();
  return true;
}

bool HudsonFileSet::ReadHeader(uint32_t record, HudsonHeader& h) const {
  uint8_t raw[kHdrSize];
  if (!files_[kHeader].ReadAt(uint64_t{record} * kHdrSize, raw, sizeof raw)) return false;
  h = DecodeHudsonHeader(raw);
  return true;
}

bool HudsonFileSet::WriteHeader(uint32_t record, const HudsonHeader& h) {
  uint8_t raw[kHdrSize];
  EncodeHudsonHeader(h, raw);
  return WriteAt(kHeader, uint64_t{record} * kHdrSize, raw, sizeof raw);
}

bool HudsonFileSet::WriteAttributes(uint32_t record, uint16_t attributes) {
  uint8_t raw[2];
  PutU8(raw, static_cast<uint8_t>(attributes & 0xFF));
  PutU8(raw + 1, static_cast<uint8_t>(attributes >> 8));
  static_assert(kHdrNetAttrOffset == kHdrMsgAttrOffset + 1);
  return WriteAt(kHeader, uint64_t{record} * kHdrSize + kHdrMsgAttrOffset, raw, sizeof raw);
}

bool HudsonFileSet::WriteToIndex(uint32_t record, std::string_view to) {
  if (!files_[kToIndex].ok()) return true;  // the base works without it
  uint8_t raw[kToIndexEntrySize];
  PutPascalText(raw, kToIndexChars, to);
  return WriteAt(kToIndex, uint64_t{record} * kToIndexEntrySize, raw, sizeof raw);
}

bool HudsonFileSet::WriteText(uint64_t startBlock, std::string_view blocks) {
  return blocks.empty() || WriteAt(kText, startBlock * kTextBlockSize, blocks.data(), blocks.size());
}

void HudsonFileSet::ReadText(uint32_t startBlock, uint32_t blockCount, MessageTextReader& reader) const {
  // Read in runs of blocks: a damaged block count costs no more memory than this.
  constexpr uint32_t kRunBlocks = 32;
  std::vector<uint8_t> raw(kRunBlocks * kTextBlockSize);
  for (uint32_t done = 0; done < blockCount;) {
    const uint32_t n = std::min(kRunBlocks, blockCount - done);
    const uint64_t offset = (uint64_t{startBlock} + done) * kTextBlockSize;
    const ssize_t got = files_[kText].ReadAtMost(offset, raw.data(), size_t{n} * kTextBlockSize);
    if (got <= 0) return;  // past the end of the file: the text ends here
    const auto have = static_cast<size_t>(got);
    for (size_t at = 0; at < have; at += kTextBlockSize) reader.Feed(DecodeHudsonBlock(raw.data() + at, have - at));
    if (have < size_t{n} * kTextBlockSize) return;
    done += n;
  }
}

bool HudsonFileSet::ListForExport(uint8_t kind, uint32_t record) {
  if (kind != kKindNet && kind != kKindEcho) return true;
  File& pending = exportLists_[kind == kKindNet ? 0 : 1];
  // Opened for each entry (the tosser empties or removes the list after its export), so
  // an entry written before and not synced yet is synced now.
  if (pending.ok()) pending.Sync();
  pending = File::Open(PathOf(kind == kKindNet ? kHudsonNetmailListName : kHudsonEchomailListName),
                       OpenMode::kAppend);
  uint8_t raw[kExportEntrySize];
  PutU16(raw, static_cast<uint16_t>(record));
  // A failed entry is taken back by the change's undo log (the list stays open for it).
  return pending.ok() && (!undo_ || undo_->Keep(pending, 0, 0)) && pending.Write(raw, sizeof raw);
}

bool HudsonFileSet::Sync() {
  bool ok = true;
  for (size_t id = 0; id < kFileCount; ++id) {
    if (!changed_[id]) continue;
    ok = files_[id].Sync() && ok;
    changed_[id] = false;
  }
  for (File& f : exportLists_) {
    if (!f.ok()) continue;
    ok = f.Sync() && ok;
    f.Close();
  }
  return ok;
}

int64_t HudsonFileSet::ReadLastread(int board) const {
  File f = File::Open(PathOf(kHudsonLastreadName), OpenMode::kRead);
  uint8_t word[2];
  if (!f.ok() || !f.ReadAt(LastreadOffset(board), word, sizeof word)) return 0;
  return GetU16(word);
}

// Hudson bits that no Fido attribute carries: a rewrite or an attribute change keeps them
// as stored (the deleted mark, the netmail mark, the export marks and the unused bits).
// Only a message now marked sent loses its export marks.
constexpr uint16_t kHudsonStoredOnly = kHudsonDeleted | kHudsonNetUnsent | kHudsonNetmail |
                                       kHudsonEchoUnsent | 0x0080 | 0x8000;

uint16_t KeepStoredBits(uint16_t stored, uint16_t attributes, uint8_t kind) {
  uint16_t word = static_cast<uint16_t>((stored & kHudsonStoredOnly) |
                                        (HudsonFromAttributes(attributes, kind) & ~kHudsonStoredOnly));
  if ((attributes & kMsgSent) != 0) word &= static_cast<uint16_t>(~(kHudsonNetUnsent | kHudsonEchoUnsent));
  return word;
}

// One board of a Hudson directory as a message base: the list holds the board's message
// numbers, records_ the header record of each.
class HudsonFormat final : public BaseFormat {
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
  bool Lock() override { return set_ && set_->Lock(); }
  void Unlock() override {
    if (set_) set_->Unlock();
  }
  bool Refresh() override;
  bool Commit() override { return set_ && set_->Sync(); }

 protected:
  void EntryErased(uint32_t index) override { records_.erase(records_.begin() + (index - 1)); }

 private:
  void BuildList(bool logCut);
  uint32_t RecordOf(uint32_t index) const { return records_[index - 1]; }
  void FillMessage(Message& m, const HudsonHeader& h) const;
  HudsonHeader HeaderFor(const Message& m, uint32_t number, uint64_t startBlock, uint32_t blockCount,
                         uint16_t attributes) const;
  // Whether a text of blockCount blocks from startBlock ends within the 16-bit block range.
  static bool TextFits(uint64_t startBlock, uint32_t blockCount) {
    return startBlock + std::max<uint64_t>(blockCount, 1) <= uint64_t{kMaxStartBlock} + 1;
  }
  bool Refuse(const char* what) const;

  std::shared_ptr<HudsonFileSet> set_;
  std::vector<uint32_t> records_;
  uint64_t generation_ = 0;  // the set's index generation the list was built from
};

bool HudsonFormat::Open(int64_t& lastread) {
  if (s_.board < 1 || s_.board > kHudsonBoards) return false;
  set_ = HudsonFileSet::Acquire(s_.path);
  if (!set_) return false;
  s_.path = set_->dir();
  records_.reserve(s_.capacity);
  // Listing only reads: when another program keeps the lock, the list is read without it.
  const bool locked = set_->Lock();
  if (!locked) set_->Reload();
  BuildList(true);
  lastread = set_->ReadLastread(s_.board);
  if (locked) set_->Unlock();
  return true;
}

void HudsonFormat::Close() {
  records_.clear();
  set_.reset();
}

void HudsonFormat::BuildList(bool logCut) {
  s_.numbers.clear();
  records_.clear();
  struct Found {
    uint16_t number;
    uint32_t record;
  };
  std::vector<Found> found;
  const std::vector<HudsonIndexEntry>& index = set_->index();
  for (uint32_t r = 0; r < index.size(); ++r)
    if (IndexEntryLists(index[r], s_.board)) found.push_back({index[r].number, r});
  // Other programs append in number order; a renumbered base may not be.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.number < b.number; });
  size_t distinct = 0;
  for (const Found& f : found) {
    if (!s_.numbers.empty() && s_.numbers.back() == f.number) continue;  // the first record stands
    ++distinct;
    if (s_.numbers.size() >= s_.capacity) continue;
    AddEntry(f.number);
    records_.push_back(f.record);
  }
  if (logCut && distinct > s_.numbers.size()) {
    LogLine(FormatText("  !!! Hudson board %d of %s holds %zu messages: only the first %zu are seen",
                       s_.board, s_.path.c_str(), distinct, s_.numbers.size()));
  }
  generation_ = set_->generation();
  s_.changeStamp = static_cast<uint32_t>(generation_);
}

bool HudsonFormat::Refresh() {
  if (!set_ || generation_ == set_->generation()) return false;
  BuildList(false);
  return true;
}

bool HudsonFormat::Refuse(const char* what) const {
  LogLine(FormatText("  !!! Hudson base %s: %s, message not written", s_.path.c_str(), what));
  return false;
}

void HudsonFormat::FillMessage(Message& m, const HudsonHeader& h) const {
  SetField(m.from, h.from, kFromSize);
  SetField(m.to, h.to, kToSize);
  SetField(m.subject, h.subject, kSubjectSize);
  m.date = ParseHudsonDate(h.date, h.time);
  m.timesRead = h.timesRead;
  m.cost = h.cost;
  m.dest.zone = h.destZone;
  m.dest.net = static_cast<int16_t>(h.destNet);
  m.dest.node = static_cast<int16_t>(h.destNode);
  if (s_.kind == kKindNet) {
    m.orig.zone = h.origZone;
    m.orig.net = static_cast<int16_t>(h.origNet);
    m.orig.node = static_cast<int16_t>(h.origNode);
  }
  m.attributes = AttributesFromHudson(h.attributes, s_.kind);
  m.extFlags = 0;
  m.replyTo = IndexOfNumber(h.prevReply);
  const uint16_t next = IndexOfNumber(h.nextReply);
  if (next != 0) {
    m.replies[0] = next;
    m.replyCount = 1;
  }
  m.firstReply = m.replies[0];
}

ReadResult HudsonFormat::ReadCurrent(Message& m) {
  while (s_.current >= 1 && s_.current <= s_.numbers.size()) {
    const uint32_t record = RecordOf(s_.current);
    HudsonHeader h;
    if (!set_->ReadHeader(record, h)) return ReadResult::kFailed;
    if ((h.attributes & kHudsonDeleted) == 0) {
      FillMessage(m, h);
      MessageTextReader reader(m);
      set_->ReadText(h.startBlock, h.blockCount, reader);
      reader.Finish();
      return ReadResult::kRead;
    }
    // Deleted by another program: the index learns it (under the lock only), the list
    // drops it, and the message now at this index is read instead.
    if (set_->Held() && set_->MarkIndexDeleted(record)) generation_ = set_->generation();
    EraseEntry(s_.current);
  }
  return ReadResult::kFailed;
}

bool HudsonFormat::ReadSummary(uint32_t index, MessageSummary& summary) {
  HudsonHeader h;
  if (!set_->ReadHeader(RecordOf(index), h) || (h.attributes & kHudsonDeleted) != 0) return false;
  SetField(summary.from, h.from, kFromSize);
  SetField(summary.to, h.to, kToSize);
  SetField(summary.subject, h.subject, kSubjectSize);
  summary.attributes = AttributesFromHudson(h.attributes, s_.kind);
  summary.extFlags = 0;
  return true;
}

HudsonHeader HudsonFormat::HeaderFor(const Message& m, uint32_t number, uint64_t startBlock,
                                     uint32_t blockCount, uint16_t attributes) const {
  HudsonHeader h;
  h.number = static_cast<uint16_t>(number);
  h.prevReply = static_cast<uint16_t>(NumberOfIndex(m.replyTo));
  h.nextReply = static_cast<uint16_t>(NumberOfIndex(m.firstReply));
  h.timesRead = m.timesRead;
  h.startBlock = static_cast<uint16_t>(startBlock);
  h.blockCount = static_cast<uint16_t>(blockCount);
  h.destNet = static_cast<uint16_t>(m.dest.net);
  h.destNode = static_cast<uint16_t>(m.dest.node);
  h.origNet = static_cast<uint16_t>(m.orig.net);
  h.origNode = static_cast<uint16_t>(m.orig.node);
  h.destZone = static_cast<uint8_t>(m.dest.zone);
  h.origZone = static_cast<uint8_t>(m.orig.zone);
  h.cost = m.cost;
  h.attributes = attributes;
  h.board = static_cast<uint8_t>(s_.board);
  h.time = FormatHudsonTime(m.date);
  h.date = FormatHudsonDate(m.date);
  h.to = m.to;
  h.from = m.from;
  h.subject = m.subject;
  return h;
}

bool HudsonFormat::Append(Message& m) {
  using Id = HudsonFileSet::FileId;
  const std::optional<uint64_t> textSize = set_->Size(Id::kText);
  const std::optional<uint64_t> headerSize = set_->Size(Id::kHeader);
  const std::optional<uint64_t> indexSize = set_->Size(Id::kIndex);
  if (!textSize || !headerSize || !indexSize) return false;
  // Past the end of every file, whatever another program left half-written there.
  const uint64_t startBlock = CeilDiv(*textSize, kTextBlockSize);
  const uint64_t record = std::max(CeilDiv(*headerSize, kHdrSize), CeilDiv(*indexSize, kIndexEntrySize));
  const uint32_t number = uint32_t{set_->HighestNumber()} + 1;
  const uint32_t blockCount = HudsonBlockCount(m.text.size());
  if (number > kHudsonMaxNumber) return Refuse("message numbers used up");
  if (!TextFits(startBlock, blockCount)) return Refuse("MSGTXT.BBS full (16 MiB)");
  if (record > kMaxHeaderRecord) return Refuse("MSGHDR.BBS full (65536 headers)");

  const auto r = static_cast<uint32_t>(record);
  const HudsonHeader h = HeaderFor(m, number, startBlock, blockCount, HudsonFromAttributes(m.attributes, s_.kind));
  // Text and header first, the index entry that makes the message visible next, then what
  // other programs keep about it; a step that fails takes every one back.
  set_->BeginChange();
  const bool written =
      set_->WriteText(startBlock, EncodeHudsonText(m.text)) && set_->WriteHeader(r, h) &&
      set_->WriteIndexEntry(r, {static_cast<uint16_t>(number), static_cast<uint8_t>(s_.board)}) &&
      set_->WriteToIndex(r, h.to) && set_->CountAppended(static_cast<uint16_t>(number), s_.board) &&
      set_->ListForExport(s_.kind, r);
  if (!set_->EndChange(written)) return false;
  AddEntry(number);
  records_.push_back(r);
  generation_ = set_->generation();
  return true;
}

bool HudsonFormat::Rewrite(Message& m) {
  const uint32_t record = RecordOf(s_.current);
  HudsonHeader stored;
  if (!set_->ReadHeader(record, stored) || (stored.attributes & kHudsonDeleted) != 0) return false;
  const uint32_t blockCount = HudsonBlockCount(m.text.size());
  uint64_t startBlock = stored.startBlock;
  if (blockCount > stored.blockCount) {
    // More blocks than it had: the new text goes to the end, the old blocks stay unused.
    const std::optional<uint64_t> textSize = set_->Size(HudsonFileSet::kText);
    if (!textSize) return false;
    startBlock = CeilDiv(*textSize, kTextBlockSize);
    if (!TextFits(startBlock, blockCount)) return Refuse("MSGTXT.BBS full (16 MiB)");
  }
  const HudsonHeader h = HeaderFor(m, s_.numbers[s_.current - 1], startBlock, blockCount,
                                   KeepStoredBits(stored.attributes, m.attributes, s_.kind));
  set_->BeginChange();
  return set_->EndChange(set_->WriteText(startBlock, EncodeHudsonText(m.text)) && set_->WriteHeader(record, h) &&
                         set_->WriteToIndex(record, h.to) && set_->ListForExport(s_.kind, record));
}

bool HudsonFormat::Delete() {
  const uint32_t record = RecordOf(s_.current);
  HudsonHeader stored;
  if (!set_->ReadHeader(record, stored)) return false;
  // Deleted by another program meanwhile: it has counted the deletion already.
  const bool live = (stored.attributes & kHudsonDeleted) == 0;
  set_->BeginChange();
  const bool done = (!live || set_->WriteAttributes(record, stored.attributes | kHudsonDeleted)) &&
                    set_->MarkIndexDeleted(record) && (!live || set_->CountDeleted(s_.board));
  if (!set_->EndChange(done)) return false;
  generation_ = set_->generation();
  return true;
}

// The Hudson word has no room for extended flags.
bool HudsonFormat::SetAttributes(uint32_t index, uint16_t attributes, uint16_t /*extFlags*/) {
  const uint32_t record = RecordOf(index);
  HudsonHeader stored;
  if (!set_->ReadHeader(record, stored)) return false;
  set_->BeginChange();
  return set_->EndChange(set_->WriteAttributes(record, KeepStoredBits(stored.attributes, attributes, s_.kind)));
}

}  // namespace

std::unique_ptr<BaseFormat> MakeHudsonFormat(BaseState& state) {
  return std::make_unique<HudsonFormat>(state);
}

}  // namespace ktb
