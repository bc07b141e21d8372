#include "config/record_list.h"

#include <algorithm>
#include <functional>
#include <new>
#include <optional>

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/path.h"

namespace ktb {
namespace {

// Header fields of a record file.
constexpr size_t kIdOffset = 0;
constexpr size_t kRecordSizeOffset = 30;
constexpr size_t kCountOffset = 32;
// Index entry: hash of lookup field 1, hash of lookup field 2.
constexpr size_t kIndexEntrySize = 4;
constexpr size_t kEntryHash1Offset = 0;
constexpr size_t kEntryHash2Offset = 2;
// The count is an unsigned 16-bit field.
constexpr int kMaxRecords = 65535;
constexpr std::string_view kTempName = "TEMPREC.$$$";

uint64_t RecordOffset(int position, size_t recordSize) {
  return kRecordHeaderSize + static_cast<uint64_t>(position) * recordSize;
}

void EncodeHeader(uint8_t* p, std::string_view id, size_t recordSize, int count) {
  PutFixedText(p + kIdOffset, kRecordIdSize, id);
  PutU16(p + kRecordSizeOffset, static_cast<uint16_t>(recordSize));
  PutU16(p + kCountOffset, static_cast<uint16_t>(count));
}

void PutEntry(uint8_t* p, uint16_t h1, uint16_t h2) {
  PutU16(p + kEntryHash1Offset, h1);
  PutU16(p + kEntryHash2Offset, h2);
}

// The data path with its last character replaced by 'X' ('x' after a lower-case name).
std::string IndexPathFor(const std::string& dataPath) {
  std::string p = dataPath;
  if (!p.empty()) p.back() = (p.back() >= 'a' && p.back() <= 'z') ? 'x' : 'X';
  return p;
}

// A header id as it may be shown in the log: bytes outside printable ASCII become '?'.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) c = '?';
  }
  return out;
}

}  // namespace

std::string ListFilePath(std::string_view dir, std::string_view name) {
  return dir.empty() ? std::string(name) : JoinPath(dir, name);
}

uint16_t RecordList::LookupHash(std::string& text) {
  UpperInPlace(text);
  uint32_t h = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Characters are signed bytes widened to 16 bits: 128..255 become 0xFF80..0xFFFF.
    const uint32_t c = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(text[i])));
    const uint32_t shift = static_cast<uint32_t>(i % 32);
    const uint32_t shifted = shift >= 16 ? 0 : ((c << shift) & 0xFFFFu);
    const uint32_t factor = static_cast<uint32_t>((i + 1) & 0xFFFFu);
    h ^= (shifted * factor) & 0xFFFFu;
    h = (h + static_cast<uint32_t>(c % (i + 1))) & 0xFFFFu;
  }
  return static_cast<uint16_t>(h);
}

RecordList::RecordList(std::string_view fileName, size_t recordSize, unsigned fileMode)
    : recordSize_(recordSize), fileMode_(fileMode) {
  const std::string name = ToSlashes(fileName);
  expectedId_ = ToUpperAscii(BaseName(name));
  const std::string path = IsAbsolutePath(name) ? name : JoinPath(CurrentDirectory(), name);
  if (std::optional<std::string> found = ResolveExisting(path)) {
    dataPath_ = *found;
  } else {
    dataPath_ = ResolveForCreate(path);
  }
  indexPath_ = IndexPathFor(dataPath_);
  headerId_ = expectedId_;
  headerRecordSize_ = recordSize_;
  bytes_.assign(recordSize_, 0);
}

RecordList::~RecordList() {
  if (usable()) WriteHeader();
}

void RecordList::Open() {
  // A missing file, or an empty one (a create that was cut short), starts as an empty list.
  const std::optional<uint64_t> size = FileSize(dataPath_);
  if ((size && *size > 0) || CreateEmpty() == 0) TakeFile();
  SetDefaults();
  AfterOpen();
}

void RecordList::Reopen() {
  data_.Close();
  index_.Close();
  state_ = State::kCannotOpen;
  count_ = 0;
  current_ = -1;
  headerId_ = expectedId_;
  headerRecordSize_ = recordSize_;
  headerCount_ = 0;
  Open();
}

// Construction step 5: open the data file and take it when its header is ours and whole.
void RecordList::TakeFile() {
  if (std::optional<std::string> index = ResolveExisting(IndexPathFor(dataPath_))) {
    indexPath_ = *index;
    indexMissing_ = false;
  } else {
    indexPath_ = IndexPathFor(dataPath_);
    indexMissing_ = true;
  }
  if (!data_) data_ = File::Open(dataPath_, OpenMode::kReadWrite, fileMode_);
  if (!data_) {
    state_ = State::kCannotOpen;
    return;
  }
  if (!CheckHeader()) {
    data_.Close();
    return;
  }
  state_ = State::kOk;
  count_ = headerCount_;
  current_ = -1;
  if (headerRecordSize_ != recordSize_ && !ConvertRecordSize(headerRecordSize_)) {
    state_ = State::kConvertFailed;
    data_.Close();
    return;
  }
  // A missing or short index is rebuilt: it is only a cache of the records.
  const std::optional<uint64_t> indexSize = FileSize(indexPath_);
  const uint64_t needed = static_cast<uint64_t>(count_) * kIndexEntrySize;
  if (indexMissing_ || !indexSize || *indexSize < needed) RebuildIndex();
}

// Reads the header and decides whether the file is ours and whole; sets the state when not.
bool RecordList::CheckHeader() {
  if (!ReadHeader()) {
    state_ = State::kBadHeader;
    return false;
  }
  if (headerId_ != expectedId_) {
    state_ = State::kWrongId;
    return false;
  }
  const std::optional<uint64_t> size = data_.Size();
  if (headerRecordSize_ == 0 || !size ||
      *size < RecordOffset(headerCount_, headerRecordSize_)) {
    state_ = State::kBadHeader;
    return false;
  }
  return true;
}

std::string RecordList::StateMessage() const {
  switch (state_) {
    case State::kOk:
      return "";
    case State::kCannotOpen:
      return "Cannot open " + dataPath_ + ": the file is not used";
    case State::kWrongId:
      return dataPath_ + " is not a " + expectedId_ + " file (its id is \"" +
             Printable(headerId_) + "\"): the file is not used";
    case State::kBadHeader:
      return dataPath_ + " has a damaged header (record size " +
             std::to_string(headerRecordSize_) + ", " + std::to_string(headerCount_) +
             " records): the file is not used";
    case State::kConvertFailed:
      return "Cannot convert " + dataPath_ + " from record size " +
             std::to_string(headerRecordSize_) + " to " + std::to_string(recordSize_) + " (" +
             std::string(kTempName) + " not written): the file is not used";
  }
  return "";
}

void RecordList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1.clear();
  lookup2.clear();
}

void RecordList::ComputeEntry() {
  MakeLookups(lookup1_, lookup2_);
  if (lookup1_.size() > kLookupTextMax) lookup1_.resize(kLookupTextMax);
  if (lookup2_.size() > kLookupTextMax) lookup2_.resize(kLookupTextMax);
  const uint16_t h1 = LookupHash(lookup1_);
  const uint16_t h2 = LookupHash(lookup2_);
  const bool deleted = IsDeleted();
  entry1_ = deleted ? 0 : h1;
  entry2_ = deleted ? 0 : h2;
}

int RecordList::ReadRecord(int position) {
  if (!usable()) return -1;
  if (position < 0) position = current_;
  if (position < 0 || position > count_) return -1;
  if (position == count_) {
    // The append position: never the stale bytes a compaction may have left there.
    SetDefaults();
  } else {
    if (!data_.ReadAt(RecordOffset(position, recordSize_), bytes_.data(), recordSize_)) {
      return -1;
    }
    Decode(bytes_.data());
  }
  current_ = position;
  ComputeEntry();
  return 0;
}

int RecordList::WriteRecord(int position) {
  if (!usable()) return -1;
  if (position < 0) position = current_;
  if (position < 0 || position > count_) return -1;
  const bool append = position == count_;
  if (append && count_ >= kMaxRecords) return -1;
  const uint64_t offset = RecordOffset(position, recordSize_);
  // A change in place keeps what the slot and its index entry hold, to put them back when
  // the change cannot be completed: a record and an index entry that disagree would hide
  // the record from every lookup.
  std::vector<uint8_t> oldRecord;
  uint8_t oldEntry[kIndexEntrySize] = {};
  bool haveOld = false;
  if (!append) {
    oldRecord.resize(recordSize_);
    haveOld = data_.ReadAt(offset, oldRecord.data(), recordSize_) && ReadIndexEntry(position, oldEntry);
  }
  std::fill(bytes_.begin(), bytes_.end(), 0);
  Encode(bytes_.data());
  current_ = position;
  ComputeEntry();
  auto undo = [&]() {
    if (haveOld && !(data_.WriteAt(offset, oldRecord.data(), recordSize_) && OpenIndex() &&
                     index_.WriteAt(static_cast<uint64_t>(position) * kIndexEntrySize, oldEntry, kIndexEntrySize)))
      DropIndex();
    return -1;
  };
  if (!data_.WriteAt(offset, bytes_.data(), recordSize_)) return undo();
  if (!WriteIndexEntry(position, entry1_, entry2_)) return undo();
  // An appended record counts from the header write on; until then it lies past the end.
  if (append || headerCount_ != count_ || headerRecordSize_ != recordSize_) {
    const int keep = count_;
    if (append) ++count_;
    if (!WriteHeader()) {
      count_ = keep;
      return undo();
    }
  }
  return 0;
}

bool RecordList::ReadIndexEntry(int position, uint8_t* entry) {
  std::fill(entry, entry + kIndexEntrySize, 0);
  if (!OpenIndex()) return false;
  const ssize_t got = index_.ReadAtMost(static_cast<uint64_t>(position) * kIndexEntrySize, entry, kIndexEntrySize);
  return got >= 0;  // an entry past the end of the index reads as 0, 0
}

void RecordList::DropIndex() {
  // The index is a cache of the records: without it the next open rebuilds it.
  index_.Close();
  RemoveFile(indexPath_);
  indexMissing_ = true;
}

bool RecordList::OpenIndex() {
  if (index_) return true;
  index_ = File::Open(indexPath_, OpenMode::kCreate, fileMode_);
  return index_.ok();
}

bool RecordList::WriteIndexEntry(int position, uint16_t h1, uint16_t h2) {
  // A dropped index gets all its entries at once when it is next read.
  if (indexMissing_) return true;
  if (!OpenIndex()) return false;
  uint8_t entry[kIndexEntrySize];
  PutEntry(entry, h1, h2);
  return index_.WriteAt(static_cast<uint64_t>(position) * kIndexEntrySize, entry,
                        kIndexEntrySize);
}

std::vector<uint8_t>& RecordList::LoadIndexEntries() {
  // An index dropped during this run is rebuilt from the records before it is read.
  if (indexMissing_ && count_ > 0) {
    const SavedBuffer saved(*this);
    RebuildIndex();
  }
  const size_t size = static_cast<size_t>(count_) * kIndexEntrySize;
  indexCache_.assign(size, 0);
  if (size > 0 && OpenIndex()) {
    const ssize_t got = index_.ReadAtMost(0, indexCache_.data(), size);
    if (got < 0) std::fill(indexCache_.begin(), indexCache_.end(), 0);
  }
  return indexCache_;
}

RecordList::SavedBuffer::SavedBuffer(RecordList& list)
    : list_(list), bytes_(list.recordSize_, 0), current_(list.current_), lookup1_(list.lookup1_),
      lookup2_(list.lookup2_), entry1_(list.entry1_), entry2_(list.entry2_) {
  list.Encode(bytes_.data());
}

RecordList::SavedBuffer::~SavedBuffer() {
  list_.Decode(bytes_.data());
  list_.current_ = current_;
  list_.lookup1_ = lookup1_;
  list_.lookup2_ = lookup2_;
  list_.entry1_ = entry1_;
  list_.entry2_ = entry2_;
}

bool RecordList::WriteIndexEntries(const std::vector<uint8_t>& entries) {
  // Replaced whole: an index cut short by a crash would look whole to the next open, and
  // its stale entries would hide records from every lookup.
  index_.Close();
  const std::string bytes(entries.begin(), entries.end());
  if (!WriteFileAtomic(indexPath_, bytes, fileMode_)) return false;
  if (std::optional<std::string> found = ResolveExisting(indexPath_)) indexPath_ = *found;
  return true;
}

int RecordList::FindFree() { return FindFreeFrom(0); }

int RecordList::FindFreeFrom(int start) {
  if (!usable()) return -1;
  std::optional<SavedBuffer> saved;
  try {
    saved.emplace(*this);
  } catch (const std::bad_alloc&) {
    return -3;
  }
  const std::vector<uint8_t>& entries = LoadIndexEntries();
  for (int pos = std::max(start, 0); pos < count_; ++pos) {
    const uint8_t* e = entries.data() + static_cast<size_t>(pos) * kIndexEntrySize;
    if (GetU16(e + kEntryHash1Offset) != 0 || GetU16(e + kEntryHash2Offset) != 0) continue;
    if (ReadRecord(pos) == 0 && IsDeleted()) return pos;
  }
  return -1;
}

int RecordList::AddRecord() {
  int position = FindFree();
  if (position < 0) position = count_;
  return WriteRecord(position) == 0 ? position : -1;
}

int RecordList::AppendRecord() {
  const int position = count_;
  return WriteRecord(position) == 0 ? position : -1;
}

int RecordList::FindBy(Lookup which, std::string& text1, std::string* text2) {
  const uint16_t h1 = LookupHash(text1);
  const uint16_t h2 = text2 ? LookupHash(*text2) : 0;
  current_ = -1;
  if (!usable()) return -1;
  // Taken out of the scratch buffer so that nothing called below can change it.
  std::vector<uint8_t> entries;
  entries.swap(LoadIndexEntries());
  int found = -1;
  for (int pos = 0; pos < count_; ++pos) {
    const uint8_t* e = entries.data() + static_cast<size_t>(pos) * kIndexEntrySize;
    const uint16_t e1 = GetU16(e + kEntryHash1Offset);
    const uint16_t e2 = GetU16(e + kEntryHash2Offset);
    const bool hashHit = which == Lookup::kFirst    ? e1 == h1
                         : which == Lookup::kSecond ? e2 == h1
                                                    : (e1 == h1 && e2 == h2);
    if (!hashHit || ReadRecord(pos) != 0 || IsDeleted()) continue;
    const bool textHit = which == Lookup::kFirst    ? lookup1_ == text1
                         : which == Lookup::kSecond ? lookup2_ == text1
                                                    : (lookup1_ == text1 && lookup2_ == *text2);
    if (textHit) {
      found = pos;
      break;
    }
  }
  entries.swap(indexCache_);
  if (found < 0) current_ = -1;
  return found;
}

int RecordList::FindByLookup1(std::string& text) { return FindBy(Lookup::kFirst, text, nullptr); }
int RecordList::FindByLookup2(std::string& text) { return FindBy(Lookup::kSecond, text, nullptr); }
int RecordList::FindByLookups(std::string& text1, std::string& text2) {
  return FindBy(Lookup::kBoth, text1, &text2);
}

bool RecordList::RebuildIndex() {
  if (!usable()) return false;
  std::vector<uint8_t> entries(static_cast<size_t>(count_) * kIndexEntrySize, 0);
  for (int pos = 0; pos < count_; ++pos) {
    if (ReadRecord(pos) != 0) continue;
    PutEntry(entries.data() + static_cast<size_t>(pos) * kIndexEntrySize, entry1_, entry2_);
  }
  // The buffer holds the last record read; no position is current any more.
  current_ = -1;
  if (!WriteIndexEntries(entries)) return false;
  indexMissing_ = false;
  return true;
}

bool RecordList::TrimIndex() {
  if (!usable()) return false;
  std::vector<uint8_t> entries(static_cast<size_t>(count_) * kIndexEntrySize, 0);
  int lastLive = -1;
  for (int pos = 0; pos < count_; ++pos) {
    if (ReadRecord(pos) != 0) {
      lastLive = pos;  // unreadable: never dropped on a guess
      continue;
    }
    PutEntry(entries.data() + static_cast<size_t>(pos) * kIndexEntrySize, entry1_, entry2_);
    if (!IsDeleted()) lastLive = pos;
  }
  bool ok = WriteIndexEntries(entries);
  if (ok) indexMissing_ = false;
  count_ = lastLive + 1;
  ok = WriteHeader() && ok;
  current_ = -1;
  return ok;
}

int RecordList::Compact() {
  if (!usable()) return 1;
  RebuildIndex();
  if (FindFree() < 0) {
    TrimIndex();
    return 1;
  }
  // The live records move down in their order and the slots behind them keep deleted
  // copies (the file is not shortened). Moving them one by one in place would leave a
  // record twice, or lose one, after a crash halfway, so the compacted file is written
  // beside the old one and renamed over it.
  std::vector<int> live;
  for (int pos = 0; pos < count_; ++pos) {
    // An unreadable record is never dropped on a guess.
    if (ReadRecord(pos) != 0 || !IsDeleted()) live.push_back(pos);
  }
  const auto kept = static_cast<int>(live.size());
  ReplaceDataFile(kept, count_, [&](int i, uint8_t* out) {
    if (i < kept) return data_.ReadAt(RecordOffset(live[static_cast<size_t>(i)], recordSize_), out, recordSize_);
    if (ReadRecord(i) != 0) return false;
    if (IsDeleted()) {
      std::copy(bytes_.begin(), bytes_.end(), out);
    } else {
      MarkDeleted();  // a live record that moved down leaves a deleted copy
      std::fill(out, out + recordSize_, 0);
      Encode(out);
    }
    return true;
  });
  current_ = -1;
  return 1;
}

bool RecordList::WriteHeader() {
  if (!usable() || !data_) return false;
  uint8_t header[kRecordHeaderSize];
  EncodeHeader(header, expectedId_, recordSize_, count_);
  if (!data_.WriteAt(0, header, kRecordHeaderSize)) return false;
  headerId_ = expectedId_;
  headerRecordSize_ = recordSize_;
  headerCount_ = count_;
  return true;
}

bool RecordList::ReadHeader() {
  if (!data_) return false;
  uint8_t header[kRecordHeaderSize];
  if (!data_.ReadAt(0, header, kRecordHeaderSize)) return false;
  headerId_ = GetFixedText(header + kIdOffset, kRecordIdSize);
  headerRecordSize_ = GetU16(header + kRecordSizeOffset);
  headerCount_ = GetU16(header + kCountOffset);
  return true;
}

int RecordList::CreateEmpty() {
  // A file that was not taken is never overwritten.
  if (state_ == State::kWrongId || state_ == State::kBadHeader ||
      state_ == State::kConvertFailed) {
    return -2;
  }
  data_.Close();
  File file = File::Open(dataPath_, OpenMode::kCreateTruncate, fileMode_);
  if (!file) return -2;
  uint8_t header[kRecordHeaderSize];
  EncodeHeader(header, expectedId_, recordSize_, 0);
  if (!file.WriteAt(0, header, kRecordHeaderSize)) return -2;
  headerId_ = expectedId_;
  headerRecordSize_ = recordSize_;
  headerCount_ = 0;
  count_ = 0;
  current_ = -1;
  data_ = std::move(file);
  return 0;
}

// Converts every record to this class's record size: the old bytes first, the record
// type's defaults in what a record gains.
bool RecordList::ConvertRecordSize(size_t oldSize) {
  SetDefaults();
  std::vector<uint8_t> defaults(recordSize_, 0);
  Encode(defaults.data());
  std::vector<uint8_t> oldRecord(oldSize);
  const size_t kept = std::min(oldSize, recordSize_);
  return ReplaceDataFile(count_, count_, [&](int i, uint8_t* out) {
    if (!data_.ReadAt(RecordOffset(i, oldSize), oldRecord.data(), oldSize)) return false;
    std::copy(defaults.begin(), defaults.end(), out);
    std::copy_n(oldRecord.begin(), kept, out);
    return true;
  });
}

// Writes the new data file (`slots` records, the header counting `records` of them) as
// TEMPREC.$$$ beside the data file, syncs it, drops the index and renames the new file
// over the data file, so a kill at any point leaves either the old file or the new one,
// and an index that is rebuilt when missing.
bool RecordList::ReplaceDataFile(int records, int slots, const std::function<bool(int, uint8_t*)>& record) {
  const std::string tempPath = JoinPath(DirPart(dataPath_), kTempName);
  // A file left by a run that was killed is replaced; a new one gets the list's mode.
  if (FileExists(tempPath)) RemoveFile(tempPath);
  File temp = File::Open(tempPath, OpenMode::kCreateNew, fileMode_);
  if (!temp) return false;
  const std::string writtenPath = temp.path();
  auto fail = [&]() {
    temp.Close();
    RemoveFile(writtenPath);
    return false;
  };
  uint8_t header[kRecordHeaderSize];
  EncodeHeader(header, expectedId_, recordSize_, records);
  if (!temp.WriteAt(0, header, kRecordHeaderSize)) return fail();
  std::vector<uint8_t> bytes(recordSize_);
  for (int i = 0; i < slots; ++i) {
    if (!record(i, bytes.data()) || !temp.WriteAt(RecordOffset(i, recordSize_), bytes.data(), recordSize_))
      return fail();
  }
  if (!temp.Sync()) return fail();
  temp.Close();
  DropIndex();
  if (!RenameReplace(writtenPath, dataPath_)) return fail();

  data_ = File::Open(dataPath_, OpenMode::kReadWrite, fileMode_);
  if (!data_) {
    state_ = State::kCannotOpen;
    return false;
  }
  headerId_ = expectedId_;
  headerRecordSize_ = recordSize_;
  headerCount_ = records;
  // The index covers every slot; trailing deleted ones then drop out of the count.
  count_ = slots;
  TrimIndex();
  return true;
}

}  // namespace ktb
