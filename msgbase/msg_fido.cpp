// The *.MSG format: listing, numbering, lastread, and header and text read and write.
// Message files are written with the text's CRs as CR LF and no NUL after the text.
// Updates need no exclusive open on Linux: other tossers do not hold message files open.
#include "msgbase/msg_fido.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#include "msgbase/kludges.h"
#include "msgbase/base_format.h"
#include "msgbase/text_reader.h"
#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/dir.h"
#include "platform/file.h"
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
constexpr size_t kReadChunk = 8192;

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

bool ReadHeader(const File& f, MsgHeader& h) {
  uint8_t raw[kMsgHeaderSize];
  if (!f.ReadAt(0, raw, sizeof raw)) return false;
  h = DecodeMsgHeader(raw);
  return true;
}

void ReadText(const File& f, Message& m) {
  MessageTextReader reader(m);
  std::string buf(kReadChunk, '\0');
  uint64_t offset = kMsgHeaderSize;
  while (true) {
    const ssize_t n = f.ReadAtMost(offset, buf.data(), buf.size());
    if (n <= 0) break;
    reader.Feed(std::string_view(buf.data(), static_cast<size_t>(n)));
    offset += static_cast<uint64_t>(n);
  }
  reader.Finish();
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
  int64_t ReadLastread() const;
  std::string FilePath(uint32_t index) const { return s_.path + names_[index - 1]; }
  std::string FileBytes(const Message& m) const;
  std::string NewExtension() const;
  // The smallest number from `from` on that no *.MSG name in the directory uses (0 when
  // the numbers run out).
  uint32_t NextFreeNumber(uint32_t from) const;

  // The file name of each listed number, as found on disk.
  std::vector<std::string> names_;
};

bool MsgFidoFormat::Open(int64_t& lastread) {
  names_.reserve(s_.capacity);
  if (!BuildList()) return false;
  lastread = ReadLastread();
  return true;
}

bool MsgFidoFormat::BuildList() {
  const std::string typed = StripTrailingSeparators(ToSlashes(s_.path));
  std::optional<std::string> dir = ResolveExisting(typed);
  if (!dir || !IsDirectory(*dir)) return false;
  s_.path = WithTrailingSeparator(*dir);

  std::vector<ListedFile> found;
  for (DirEntry& e : ListDirectory(s_.path, "*.MSG", kListFiles)) {
    uint32_t n = 0;
    // Numbers from 1 to capacity - 1 only; other names are no messages of this base.
    if (!MsgNumberFromName(e.name, n) || n < 1 || n >= s_.capacity) continue;
    found.push_back({n, std::move(e.name)});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const ListedFile& a, const ListedFile& b) { return a.number < b.number; });
  for (ListedFile& f : found) {
    // Two spellings of one number ("5.MSG" and "05.msg"): the first one listed stands.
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
  File f = File::Open(FilePath(s_.current), OpenMode::kRead);
  MsgHeader h;
  // A file gone or cut short since the listing: the base moves on to another message.
  if (!f.ok() || !ReadHeader(f, h)) return ReadResult::kUnreadable;
  FillMessageFromHeader(m, h, s_.kind);
  m.replyTo = IndexOfNumber(h.replyTo);
  const uint16_t next = IndexOfNumber(h.nextReply);
  if (next != 0) {
    m.replies[0] = next;
    m.replyCount = 1;
  }
  m.firstReply = m.replies[0];
  ReadText(f, m);
  return ReadResult::kRead;
}

bool MsgFidoFormat::ReadSummary(uint32_t index, MessageSummary& summary) {
  File f = File::Open(FilePath(index), OpenMode::kRead);
  MsgHeader h;
  if (!f.ok() || !ReadHeader(f, h)) return false;
  SetField(summary.from, h.from, kFromSize);
  SetField(summary.to, h.to, kToSize);
  SetField(summary.subject, h.subject, kSubjectSize);
  summary.attributes = h.attribute;
  summary.extFlags = 0;
  return true;
}

uint32_t MsgFidoFormat::NextFreeNumber(uint32_t from) const {
  if (from == 0) return 0;  // past the last 32-bit number
  std::vector<uint32_t> taken;
  // Directories and files alike: either makes the exclusive create fail.
  for (const DirEntry& e : ListDirectory(s_.path, "*.MSG", kListFilesAndDirs)) {
    uint32_t n = 0;
    if (MsgNumberFromName(e.name, n) && n >= from) taken.push_back(n);
  }
  std::sort(taken.begin(), taken.end());
  for (uint32_t n : taken) {
    if (n > from) break;
    if (n == from) ++from;
  }
  return from;
}

bool MsgFidoFormat::Append(Message& m) {
  const std::string bytes = FileBytes(m);
  const std::string extension = NewExtension();
  // Number 1 is never given to a new message.
  uint32_t number = s_.numbers.empty() ? 2 : s_.numbers.back() + 1;
  File f;
  for (uint32_t tries = 0; tries < kMaxNumberTries && number != 0; ++tries) {
    // Create-new only: a number another program has just taken is passed over, never
    // overwritten (the lookup also finds it in another letter case).
    f = File::Open(s_.path + std::to_string(number) + "." + extension, OpenMode::kCreateNew);
    if (f.ok() || f.error() != EEXIST) break;
    // Taken: the next few numbers are tried directly (a create costs a few name lookups);
    // past those, one listing shows every number on disk, so a long run of numbers another
    // program wrote costs one read of the directory instead of one attempt each.
    number = tries + 1 < kDirectNumberTries ? number + 1 : NextFreeNumber(number + 1);
  }
  if (!f.ok()) return false;
  const std::string written = f.path();
  const bool ok = f.WriteAt(0, bytes.data(), bytes.size());
  f.Close();
  if (!ok) {
    // No half message may stay behind for other programs to read.
    RemoveFile(written);
    return false;
  }
  AddEntry(number);
  names_.emplace_back(BaseName(written));
  return true;
}

bool MsgFidoFormat::Rewrite(Message& m) {
  // The new copy replaces the old one whole (written aside, then renamed into place), so
  // a failed write leaves the old message as it was.
  return WriteFileAtomic(FilePath(s_.current), FileBytes(m));
}

bool MsgFidoFormat::Delete() { return RemoveFile(FilePath(s_.current)); }

// The *.MSG header has no room for extended flags.
bool MsgFidoFormat::SetAttributes(uint32_t index, uint16_t attributes, uint16_t /*extFlags*/) {
  File f = File::Open(FilePath(index), OpenMode::kReadWrite);
  MsgHeader h;
  if (!f.ok() || !ReadHeader(f, h)) return false;
  uint8_t word[2];
  PutU16(word, attributes);
  return f.WriteAt(kMsgAttributeOffset, word, sizeof word);
}

}  // namespace

std::unique_ptr<BaseFormat> MakeMsgFidoFormat(BaseState& state) {
  return std::make_unique<MsgFidoFormat>(state);
}

}  // namespace ktb
