// The *.MSG format: listing, numbering, lastread, and header and text read and write.
// Message files are written with the text's CRs as CR LF and no NUL after the text.
// Updates need no exclusive open on Linux: other tossers do not hold message files open.
#include "msgbase/msg_fido.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <unordered_set>

#include "msgbase/base_format.h"
#include "msgbase/kludges.h"
#include "msgbase/text_reader.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/dir.h"
#include "platform/dir_watch.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/new_file.h"
#include "platform/path.h"

namespace ktb {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Weekday form: the day starts after "Www ".
constexpr size_t kWeekdayPrefix = 4;
// How many numbers past a taken one a new message may move on to.
constexpr uint32_t kMaxNumberTries = 65536;
// How many taken numbers in a row an append tries one by one before it lists the directory.
constexpr uint32_t kDirectNumberTries = 4;
constexpr size_t kReadChunk = 65536;

char CharAt(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// A digit's value; a blank, anything else, or a position past the text counts as 0.
int DigitAt(std::string_view s, size_t i) {
  const char c = CharAt(s, i);
  return IsDigit(c) ? c - '0' : 0;
}

int TwoDigits(std::string_view s, size_t i) { return DigitAt(s, i) * 10 + DigitAt(s, i + 1); }

int MonthOf(std::string_view name) {
  for (size_t i = 0; i < kMonthNames.size(); ++i) {
    if (kMonthNames[i] == name) return static_cast<int>(i) + 1;
  }
  return 1;
}

}  // namespace

void EncodeMsgHeader(const MsgHeader& h, uint8_t* out) {
  std::fill(out, out + kMsgHeaderSize, uint8_t{0});
  PutFixedText(out + kMsgFromOffset, kMsgFromWidth, h.from);
  PutFixedText(out + kMsgToOffset, kMsgToWidth, h.to);
  PutFixedText(out + kMsgSubjectOffset, kMsgSubjectWidth, h.subject);
  PutFixedText(out + kMsgDateOffset, kMsgDateWidth, h.dateText);
  PutU16(out + kMsgTimesReadOffset, h.timesRead);
  PutU16(out + kMsgDestNodeOffset, h.destNode);
  PutU16(out + kMsgOrigNodeOffset, h.origNode);
  PutU16(out + kMsgCostOffset, h.cost);
  PutU16(out + kMsgOrigNetOffset, h.origNet);
  PutU16(out + kMsgDestNetOffset, h.destNet);
  PutU16(out + kMsgReplyToOffset, h.replyTo);
  PutU16(out + kMsgAttributeOffset, h.attribute);
  PutU16(out + kMsgNextReplyOffset, h.nextReply);
}

MsgHeader DecodeMsgHeader(const uint8_t* in) {
  MsgHeader h;
  h.from = GetFixedText(in + kMsgFromOffset, kMsgFromWidth);
  h.to = GetFixedText(in + kMsgToOffset, kMsgToWidth);
  h.subject = GetFixedText(in + kMsgSubjectOffset, kMsgSubjectWidth);
  h.dateText = GetFixedText(in + kMsgDateOffset, kMsgDateWidth);
  h.timesRead = GetU16(in + kMsgTimesReadOffset);
  h.destNode = GetU16(in + kMsgDestNodeOffset);
  h.origNode = GetU16(in + kMsgOrigNodeOffset);
  h.cost = GetU16(in + kMsgCostOffset);
  h.origNet = GetU16(in + kMsgOrigNetOffset);
  h.destNet = GetU16(in + kMsgDestNetOffset);
  h.replyTo = GetU16(in + kMsgReplyToOffset);
  h.attribute = GetU16(in + kMsgAttributeOffset);
  h.nextReply = GetU16(in + kMsgNextReplyOffset);
  return h;
}

std::string FormatMsgDate(const DateStamp& d) {
  const int month = d.month >= 1 && d.month <= 12 ? d.month : 1;
  const int year = ((d.year % 100) + 100) % 100;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d %-3s %02d  %02d:%02d:%02d", d.day,
                kMonthNames[month - 1].data(), year, d.hour, d.minute, d.second);
  return buf;
}

DateStamp ParseMsgDate(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const char first = CharAt(text, 0);
  const std::string_view s = first > '9' ? text.substr(std::min(kWeekdayPrefix, text.size())) : text;
  DateStamp d;
  d.day = static_cast<uint8_t>(TwoDigits(s, 0));
  d.month = static_cast<uint8_t>(MonthOf(s.substr(std::min<size_t>(3, s.size()), 3)));
  d.year = static_cast<int16_t>(CenturyYear(TwoDigits(s, 7)));
  const size_t o = CharAt(s, 13) == ':' ? 1 : 0;
  d.hour = static_cast<uint8_t>(TwoDigits(s, 10 + o));
  d.minute = static_cast<uint8_t>(TwoDigits(s, 13 + o));
  if (s.size() > 17 + o) d.second = static_cast<uint8_t>(TwoDigits(s, 16 + o));
  return d;
}

bool MsgNumberFromName(std::string_view name, uint32_t& number) {
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || !EqualsNoCase(name.substr(dot), ".MSG"))
    return false;
  uint64_t n = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (!IsDigit(name[i])) return false;
    n = n * 10 + static_cast<uint64_t>(name[i] - '0');
    if (n > 0xFFFFFFFFu) return false;
  }
  number = static_cast<uint32_t>(n);
  return true;
}

namespace {

struct ListedFile {
  uint32_t number;
  std::string name;
};

void FillMessageFromHeader(Message& m, const MsgHeader& h, uint8_t kind) {
  SetField(m.from, h.from, kFromSize);
  SetField(m.to, h.to, kToSize);
  SetField(m.subject, h.subject, kSubjectSize);
  m.date = ParseMsgDate(h.dateText);
  m.timesRead = h.timesRead;
  m.cost = h.cost;
  if (kind == kKindNet) {
    m.orig.net = static_cast<int16_t>(h.origNet);
    m.orig.node = static_cast<int16_t>(h.origNode);
    m.dest.net = static_cast<int16_t>(h.destNet);
    m.dest.node = static_cast<int16_t>(h.destNode);
  }
  m.attributes = h.attribute;
  m.extFlags = 0;
}

MsgHeader HeaderFromMessage(const Message& m, uint16_t replyToNumber, uint16_t nextReplyNumber) {
  MsgHeader h;
  h.from = m.from;
  h.to = m.to;
  h.subject = m.subject;
  h.dateText = FormatMsgDate(m.date);
  h.timesRead = m.timesRead;
  h.cost = m.cost;
  h.origNet = static_cast<uint16_t>(m.orig.net);
  h.origNode = static_cast<uint16_t>(m.orig.node);
  h.destNet = static_cast<uint16_t>(m.dest.net);
  h.destNode = static_cast<uint16_t>(m.dest.node);
  h.replyTo = replyToNumber;
  h.nextReply = nextReplyNumber;
  h.attribute = m.attributes;
  return h;
}

// How long a message file that does not end with its NUL must have rested before it is
// taken as complete: a tosser or editor writing it in pieces is done long before that.
constexpr std::time_t kSettleSeconds = 10;
// A temporary file older than this was left by a program that was killed while writing.
constexpr std::time_t kLeftoverSeconds = 60;

bool ReadHeader(const File& f, MsgHeader& h) {
  uint8_t raw[kMsgHeaderSize];
  if (!f.ReadAt(0, raw, sizeof raw)) return false;
  h = DecodeMsgHeader(raw);
  return true;
}

// The message file as another program may be writing it: no NUL at its end yet, and
// changed a moment ago.
bool LooksUnfinished(const File& f, const FileStatus& st) {
  if (Now() - st.mtime >= kSettleSeconds) return false;
  if (st.size <= kMsgHeaderSize) return true;
  uint8_t last = 0;
  return !f.ReadAt(st.size - 1, &last, 1) || last != 0;
}

// The *.MSG directory as a base format: one file per message, no lock file, nothing kept
// open between operations.
class MsgFidoFormat final : public BaseFormat {
 public:
  using BaseFormat::BaseFormat;

  bool Open(int64_t& lastread) override;
  ReadResult ReadCurrent(Message& m) override;
  bool ReadSummary(uint32_t index, MessageSummary& summary) override;
  bool Append(Message& m) override;
  bool Rewrite(Message& m) override;
  bool Delete() override;
  bool SetAttributes(uint32_t index, uint16_t attributes, uint16_t extFlags) override;
  // Other programs work file by file: there is nothing to lock, nothing to refresh (the
  // list is only what this base wrote and deleted) and nothing buffered to commit.
  bool Lock() override { return true; }
  void Unlock() override {}
  bool Refresh() override { return false; }
  bool Commit() override { return true; }

 protected:
  void EntryErased(uint32_t index) override { names_.erase(names_.begin() + (index - 1)); }

 private:
  bool BuildList();
  void RemoveLeftovers(const std::vector<std::string>& temporaries) const;
  int64_t ReadLastread() const;
  std::string FilePath(uint32_t index) const { return s_.path + names_[index - 1]; }
  std::string FileBytes(const Message& m) const;
  std::string NewExtension() const;
  // Whether "<number>.<ext>" is taken in another spelling of the extension: a program
  // that writes names in another case must not get a second message of that number.
  bool TakenInAnotherSpelling(uint32_t number, const std::string& ext) const;
  // Adds the numbers of the names other programs added since the last look; false when
  // the watch cannot tell (the directory must then be probed).
  bool NoteAddedNames();
  void NoteName(std::string_view name);
  // Gives the written file its number: the next free one from `number` on (0 when none).
  uint32_t Publish(NewFile& file, uint32_t number, const std::string& ext);
  // The smallest number from `from` on that no *.MSG name in the directory uses (0 when
  // the numbers run out).
  uint32_t NextFreeNumber(uint32_t from);

  // The file name of each listed number, as found on disk.
  std::vector<std::string> names_;
  // Every number a *.MSG name of the directory holds (listed or not, in any spelling, a
  // directory too), kept up to date by the watch: a new message never takes one of them.
  std::unordered_set<uint32_t> taken_;
  DirectoryWatch watch_;
  std::string buffer_;  // reused by the reads
};

bool MsgFidoFormat::Open(int64_t& lastread) {
  names_.reserve(s_.capacity);
  if (!BuildList()) return false;
  lastread = ReadLastread();
  return true;
}

void MsgFidoFormat::RemoveLeftovers(const std::vector<std::string>& temporaries) const {
  for (const std::string& name : temporaries) {
    File f = File::OpenExact(s_.path + name, OpenMode::kRead);
    const std::optional<FileStatus> st = f.Status();
    if (st && st->isRegular && Now() - st->mtime >= kLeftoverSeconds) RemoveFile(s_.path + name);
  }
}

bool MsgFidoFormat::BuildList() {
  const std::string typed = StripTrailingSeparators(ToSlashes(s_.path));
  std::optional<std::string> dir = ResolveExisting(typed);
  if (!dir || !IsDirectory(*dir)) return false;
  s_.path = WithTrailingSeparator(*dir);

  // Watching from before the listing: no name added after it is missed.
  watch_ = DirectoryWatch(s_.path);
  std::vector<ListedFile> found;
  std::vector<std::string> temporaries;
  for (NamedEntry& e : ListNames(s_.path, kListFilesAndDirs | kListHidden)) {
    std::string& name = e.name;
    if (IsTemporaryName(name)) {
      if (!e.isDir) temporaries.push_back(std::move(name));
      continue;
    }
    uint32_t n = 0;
    if (!MsgNumberFromName(name, n)) continue;
    taken_.insert(n);
    if (e.isDir) continue;  // a directory only holds its number
    // Numbers from 1 to capacity - 1 only; other names are no messages of this base.
    if (n < 1 || n >= s_.capacity) continue;
    found.push_back({n, std::move(name)});
  }
  RemoveLeftovers(temporaries);
  std::sort(found.begin(), found.end(), [](const ListedFile& a, const ListedFile& b) {
    return a.number != b.number ? a.number < b.number : a.name < b.name;
  });
  for (ListedFile& f : found) {
    // Two spellings of one number ("5.MSG" and "05.msg"): the first one in byte order stands.
    if (!s_.numbers.empty() && s_.numbers.back() == f.number) continue;
    AddEntry(f.number);
    names_.push_back(std::move(f.name));
  }
  return true;
}

int64_t MsgFidoFormat::ReadLastread() const {
  File f = File::Open(s_.path + std::string(kMsgLastreadName), OpenMode::kRead);
  uint8_t word[2];
  if (!f.ok() || !f.ReadAt(0, word, sizeof word)) return 0;
  return GetI16(word);
}

std::string MsgFidoFormat::NewExtension() const {
  if (names_.empty()) return std::string(kMsgDefaultExtension);
  const std::string& last = names_.back();
  return last.substr(last.find('.') + 1);
}

std::string MsgFidoFormat::FileBytes(const Message& m) const {
  uint8_t raw[kMsgHeaderSize];
  const uint16_t nextReply = static_cast<uint16_t>(NumberOfIndex(m.firstReply));
  EncodeMsgHeader(HeaderFromMessage(m, static_cast<uint16_t>(NumberOfIndex(m.replyTo)), nextReply),
                  raw);
  std::string bytes(reinterpret_cast<const char*>(raw), sizeof raw);
  bytes.reserve(sizeof raw + m.text.size() * 2);
  for (char c : m.text) {
    bytes.push_back(c);
    if (c == kLineEnd) bytes.push_back('\n');
  }
  return bytes;
}

ReadResult MsgFidoFormat::ReadCurrent(Message& m) {
  File f = File::OpenExact(FilePath(s_.current), OpenMode::kRead);
  const std::optional<FileStatus> st = f.Status();
  // A file gone, cut short or replaced since the listing: the base moves on to another
  // message.
  if (!st || !st->isRegular || st->size < kMsgHeaderSize) return ReadResult::kUnreadable;
  buffer_.resize(static_cast<size_t>(std::min<uint64_t>(st->size, kReadChunk)));
  const ssize_t first = f.ReadAtMost(0, buffer_.data(), buffer_.size());
  if (first < static_cast<ssize_t>(kMsgHeaderSize)) return ReadResult::kUnreadable;
  const MsgHeader h = DecodeMsgHeader(reinterpret_cast<const uint8_t*>(buffer_.data()));
  FillMessageFromHeader(m, h, s_.kind);
  m.replyTo = IndexOfNumber(h.replyTo);
  const uint16_t next = IndexOfNumber(h.nextReply);
  if (next != 0) {
    m.replies[0] = next;
    m.replyCount = 1;
  }
  m.firstReply = m.replies[0];
  MessageTextReader reader(m);
  reader.Feed(std::string_view(buffer_.data() + kMsgHeaderSize,
                               static_cast<size_t>(first) - kMsgHeaderSize));
  // The rest of a long message, up to the size the file had when it was opened.
  for (uint64_t offset = static_cast<uint64_t>(first); offset < st->size;) {
    const ssize_t n = f.ReadAtMost(offset, buffer_.data(), buffer_.size());
    if (n <= 0) break;
    reader.Feed(std::string_view(buffer_.data(), static_cast<size_t>(n)));
    offset += static_cast<uint64_t>(n);
  }
  reader.Finish();
  return ReadResult::kRead;
}

bool MsgFidoFormat::ReadSummary(uint32_t index, MessageSummary& summary) {
  File f = File::OpenExact(FilePath(index), OpenMode::kRead);
  const std::optional<FileStatus> st = f.Status();
  MsgHeader h;
  if (!st || !st->isRegular || !ReadHeader(f, h)) return false;
  SetField(summary.from, h.from, kFromSize);
  SetField(summary.to, h.to, kToSize);
  SetField(summary.subject, h.subject, kSubjectSize);
  summary.attributes = h.attribute;
  summary.extFlags = 0;
  summary.stillWritten = LooksUnfinished(f, *st);
  return true;
}

uint32_t MsgFidoFormat::NextFreeNumber(uint32_t from) {
  if (from == 0) return 0;  // past the last 32-bit number
  std::vector<uint32_t> taken;
  // Directories and files alike: either makes the no-replace rename fail.
  for (const NamedEntry& e : ListNames(s_.path, kListFilesAndDirs)) {
    uint32_t n = 0;
    if (!MsgNumberFromName(e.name, n)) continue;
    taken_.insert(n);
    if (n >= from) taken.push_back(n);
  }
  std::sort(taken.begin(), taken.end());
  for (uint32_t n : taken) {
    if (n > from) break;
    if (n == from) ++from;
  }
  return from;
}

bool MsgFidoFormat::TakenInAnotherSpelling(uint32_t number, const std::string& ext) const {
  std::string path = s_.path + std::to_string(number) + ".";
  const size_t at = path.size();
  path += ext;
  for (unsigned bits = 0; bits < (1u << ext.size()); ++bits) {
    for (size_t i = 0; i < ext.size(); ++i)
      path[at + i] = (bits >> i) & 1 ? AsciiLower(ext[i]) : AsciiUpper(ext[i]);
    if (path.compare(at, ext.size(), ext) != 0 && ExactEntryExists(path)) return true;
  }
  return false;
}

void MsgFidoFormat::NoteName(std::string_view name) {
  uint32_t n = 0;
  if (MsgNumberFromName(name, n)) taken_.insert(n);
}

bool MsgFidoFormat::NoteAddedNames() {
  const std::optional<std::vector<std::string>> added = watch_.AddedNames();
  if (!added) return false;
  for (const std::string& name : *added) NoteName(name);
  return true;
}

uint32_t MsgFidoFormat::Publish(NewFile& file, uint32_t number, const std::string& ext) {
  const bool watched = NoteAddedNames();
  for (uint32_t tries = 0; tries < kMaxNumberTries && number != 0; ++tries) {
    // Never a number another program holds, in any spelling: the watch knows every name
    // added since the listing; without it, each spelling is looked for.
    if (taken_.count(number) == 0 && (watched || !TakenInAnotherSpelling(number, ext))) {
      if (file.Publish(std::to_string(number) + "." + ext)) return number;
      if (errno != EEXIST) return 0;
    }
    taken_.insert(number);
    // Without the watch, a few numbers are tried directly; past those, one listing shows
    // every number on disk, so a long run of numbers another program wrote costs one read
    // of the directory instead of one attempt each.
    number = watched || tries + 1 < kDirectNumberTries ? number + 1 : NextFreeNumber(number + 1);
  }
  return 0;
}

bool MsgFidoFormat::Append(Message& m) {
  const std::string bytes = FileBytes(m);
  const std::string extension = NewExtension();
  // Written whole before it gets its number: other programs never see a message without
  // its end, and a kill leaves at most a temporary that a later open removes.
  NewFile f = NewFile::Create(s_.path);
  if (!f.ok() || !f.Write(bytes)) return false;
  // Number 1 is never given to a new message.
  const uint32_t number = Publish(f, s_.numbers.empty() ? 2 : s_.numbers.back() + 1, extension);
  if (number == 0) return false;
  AddEntry(number);
  names_.push_back(std::to_string(number) + "." + extension);
  return true;
}

bool MsgFidoFormat::Rewrite(Message& m) {
  // The new copy replaces the old one whole (written aside, then renamed into place), so
  // a failed write leaves the old message as it was.
  return WriteFileAtomic(FilePath(s_.current), FileBytes(m));
}

bool MsgFidoFormat::Delete() {
  if (!RemoveFile(FilePath(s_.current))) return false;
  taken_.erase(s_.numbers[s_.current - 1]);  // free again for the next new message
  return true;
}

// The *.MSG header has no room for extended flags.
bool MsgFidoFormat::SetAttributes(uint32_t index, uint16_t attributes, uint16_t /*extFlags*/) {
  File f = File::OpenExact(FilePath(index), OpenMode::kReadWrite);
  const std::optional<FileStatus> st = f.Status();
  MsgHeader h;
  if (!st || !st->isRegular || !ReadHeader(f, h)) return false;
  uint8_t word[2];
  PutU16(word, attributes);
  return f.WriteAt(kMsgAttributeOffset, word, sizeof word);
}

}  // namespace

std::unique_ptr<BaseFormat> MakeMsgFidoFormat(BaseState& state) {
  return std::make_unique<MsgFidoFormat>(state);
}

}  // namespace ktb
