#include "fileareas/descriptions.h"

#include <algorithm>
#include <array>
#include <new>

#include "config/files.h"
#include "config/text.h"
#include "fileareas/results.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {

namespace {

constexpr char kCtrlZ = 26;

enum LineState { kNoLine = 0, kEntryLine = 1, kContinuationLine = 2, kCommentLine = 3 };

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 || u == 127;
}

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

// The line starting at pos, without its line end.
std::string_view LineAt(std::string_view text, size_t pos) {
  const size_t nl = text.find('\n', pos);
  std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// DOS text: lines end at LF (one CR before it is dropped) and a Ctrl-Z ends the text.
// Lines are taken whole, whatever their length.
class DosLines {
 public:
  explicit DosLines(std::string_view text) : text_(text.substr(0, text.find(kCtrlZ))) {}
  const std::string_view& text() const { return text_; }
  size_t pos() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos; }
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    line = LineAt(text_, pos_);
    const size_t nl = text_.find('\n', pos_);
    pos_ = nl == std::string_view::npos ? text_.size() : nl + 1;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A download counter at the start of the text: the form's opening character, blanks and
// at least one digit, blanks, the closing character, at any width (counters outgrow their
// field, and short forms must be recognised or every save would add another one). The
// counter is taken out; leading blanks go in every case.
long TakeCounter(std::string& text, const CounterForm& form) {
  long counter = 0;
  if (form.on && !text.empty() && text[0] == form.open) {
    size_t i = SkipBlanks(text, 1);
    const size_t digitsStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const size_t digitsEnd = i;
    i = SkipBlanks(text, i);
    if (digitsEnd > digitsStart && i < text.size() && text[i] == form.close) {
      counter = ParseLong(std::string_view(text).substr(digitsStart, digitsEnd - digitsStart));
      text.erase(0, i + 1);
    }
  }
  text.erase(0, SkipBlanks(text, 0));
  return counter;
}

bool IsEntryLine(std::string_view line) { return !line.empty() && !IsSpace(line[0]); }

// The file name of an entry line: up to the first blank.
std::string_view EntryLineName(std::string_view line) {
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(0, end);
}

LineState Classify(std::string_view line, LineState previous, char continuation, std::string_view& text) {
  text = line;
  if (IsEntryLine(line)) return kEntryLine;
  if (previous != kEntryLine && previous != kContinuationLine) return kCommentLine;
  if (continuation != 0) {
    const size_t i = SkipBlanks(line, 0);
    if (i < line.size() && line[i] == continuation) {
      text = line.substr(i + 1);
      return kContinuationLine;
    }
    return kCommentLine;
  }
  return line.empty() ? kCommentLine : kContinuationLine;
}

DescriptionEntry EntryFromLine(std::string_view line, const CounterForm& form) {
  DescriptionEntry e;
  e.kind = kFileEntry;
  const std::string_view name = EntryLineName(line);
  e.name = ToUpperAscii(name);
  std::string rest(line.substr(SkipBlanks(line, name.size())));
  if (form.on) e.counter = TakeCounter(rest, form);
  e.lines.push_back(std::move(rest));
  return e;
}

// Continuation texts of a finished block lose one leading '>' or ']' they still carry
// (lines written with the character twice).
void FinishBlock(DescriptionEntry& e) {
  for (size_t i = 1; i < e.lines.size(); ++i) {
    std::string& l = e.lines[i];
    if (!l.empty() && (l[0] == '>' || l[0] == ']')) l.erase(0, 1);
  }
}

void AppendEntry(std::string& out, const DescriptionEntry& e, const DescriptionStyle& style) {
  if (e.kind == kCommentBlock) {
    for (const std::string& l : e.lines) {
      out += l;
      out += "\r\n";
    }
    return;
  }
  out += e.name;
  if (e.name.size() < kListNameWidth) out.append(kListNameWidth - e.name.size(), ' ');
  out += ' ';
  out += style.counter.Format(e.counter);
  out += ' ';
  if (!e.lines.empty()) out += e.lines[0];
  out += "\r\n";
  for (size_t i = 1; i < e.lines.size(); ++i) {
    const std::string& l = e.lines[i];
    if (style.continuation != 0) {
      out.append(static_cast<size_t>(style.indent), ' ');
      out += style.continuation;
      // Loading drops one leading '>' or ']' of a continuation text: written twice, the
      // text reads back as it was instead of losing a character at every save.
      if (!l.empty() && (l[0] == '>' || l[0] == ']')) out += l[0];
    } else if (l.empty() || !IsBlank(l[0])) {
      out.append(static_cast<size_t>(style.indent), ' ');
    }
    out += l;
    out += "\r\n";
  }
}

// A name a list line can carry: the name ends at the first blank, and control
// characters would break the line or cut the file short for other readers.
bool IsListableName(std::string_view name) {
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [](char c) { return IsBlank(c) || IsControl(c); });
}

// Description text from outside may not carry line breaks or end-of-file marks of its
// own; the lines are cut at the carriage returns only.
std::vector<std::string> SplitDescriptionText(std::string_view text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r') {
      lines.emplace_back();
    } else {
      lines.back() += IsControl(c) ? ' ' : c;
    }
  }
  return lines;
}

// A ready entry's lines (copied from another list, or built from outside text) may not
// carry what ends a line or the list for other readers: it would forge entries or cut the
// list short. Other bytes (tabs, colour codes) stay, as in the list they came from.
void BlankLineBreaks(std::vector<std::string>& lines) {
  for (std::string& l : lines) {
    for (char& c : l) {
      if (c == '\r' || c == '\n' || c == kCtrlZ || c == '\0') c = ' ';
    }
  }
}

// The entry lines a named load keeps: those of the wanted names (upper-case, sorted in
// the order CompareNoCase gives). Most other lines fail on their first byte alone.
class EntryNameFilter {
 public:
  explicit EntryNameFilter(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
      if (n.empty()) continue;
      upper_.push_back(ToUpperAscii(n));
      first_[static_cast<unsigned char>(AsciiUpper(n[0]))] = true;
      first_[static_cast<unsigned char>(AsciiLower(n[0]))] = true;
    }
    std::sort(upper_.begin(), upper_.end());
  }
  const std::vector<std::string>& names() const { return upper_; }
  bool Wants(std::string_view line) const {
    if (line.empty() || !first_[static_cast<unsigned char>(line[0])] || !IsEntryLine(line)) return false;
    const auto less = [](std::string_view a, std::string_view b) { return CompareNoCase(a, b) < 0; };
    return std::binary_search(upper_.begin(), upper_.end(), EntryLineName(line), less);
  }

 private:
  std::vector<std::string> upper_;
  std::array<bool, 256> first_{};
};

// Where the text holds the name, in any case: Horspool's search with a case-folded
// shift table, so that most of a long list is skipped without being looked at.
std::vector<size_t> FindNoCase(std::string_view text, std::string_view upperName) {
  std::vector<size_t> found;
  const size_t m = upperName.size();
  if (m == 0 || m > text.size()) return found;
  std::array<size_t, 256> shift;
  shift.fill(m);
  for (size_t i = 0; i + 1 < m; ++i) {
    shift[static_cast<unsigned char>(upperName[i])] = m - 1 - i;
    shift[static_cast<unsigned char>(AsciiLower(upperName[i]))] = m - 1 - i;
  }
  for (size_t pos = 0; pos + m <= text.size();) {
    const char last = text[pos + m - 1];
    if (AsciiUpper(last) == upperName[m - 1] && EqualsNoCase(text.substr(pos, m), upperName)) found.push_back(pos);
    pos += shift[static_cast<unsigned char>(last)];
  }
  return found;
}

// Up to this many names each is searched for on its own; more are matched line by line.
constexpr size_t kSearchedNames = 8;

// Where the wanted entry lines start, in list order.
std::vector<size_t> WantedEntryStarts(std::string_view text, const EntryNameFilter& filter) {
  std::vector<size_t> starts;
  if (filter.names().size() <= kSearchedNames) {
    for (const std::string& name : filter.names()) {
      for (size_t pos : FindNoCase(text, name)) {
        if ((pos == 0 || text[pos - 1] == '\n') && filter.Wants(LineAt(text, pos))) starts.push_back(pos);
      }
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
  }
  DosLines lines(text);
  std::string_view line;
  for (size_t pos = 0; lines.Next(line); pos = lines.pos()) {
    if (filter.Wants(line)) starts.push_back(pos);
  }
  return starts;
}

bool AllLowerExtension(std::string_view ext) {
  bool lower = false;
  for (char c : ext) {
    if (c >= 'A' && c <= 'Z') return false;
    if (c >= 'a' && c <= 'z') lower = true;
  }
  return lower;
}

}  // namespace

std::string BackupPathOf(std::string_view path) {
  const size_t nameStart = path.find_last_of("/\\:") == std::string_view::npos ? 0 : path.find_last_of("/\\:") + 1;
  const std::string_view name = path.substr(nameStart);
  const size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? name : name.substr(dot + 1);
  std::string out(path.substr(0, nameStart));
  out += stem;
  out += AllLowerExtension(ext) ? ".bak" : ".BAK";
  return out;
}

void DescriptionList::Reset(const DescriptionStyle& style) {
  style_ = style;
  entries_.clear();
  backupWritten_ = false;
  loadFailed_ = false;
  readOnly_ = false;
  holdSaves_ = false;
  unsaved_ = false;
  hasInsertion_ = false;
  insertPos_ = 0;
}

int DescriptionList::LoadFrom(std::string path, const std::vector<std::string>* names) {
  path_ = std::move(path);
  backupPath_ = BackupPathOf(path_);
  std::optional<std::string> bytes = ReadWholeFile(path_);
  if (!bytes) {
    loadFailed_ = true;
    return -1;
  }
  if (names == nullptr) {
    Load(*bytes);
  } else {
    LoadNamed(*bytes, *names);
  }
  return 1;
}

int DescriptionList::OpenDescriptions(std::string_view path, const DescriptionStyle& style) {
  Reset(style);
  std::optional<std::string> existing = ResolveExisting(path);
  if (!existing) {
    File created = File::Open(path, OpenMode::kCreate);
    existing = created.ok() ? created.path() : ToSlashes(path);
  }
  return LoadFrom(*existing);
}

int DescriptionList::ReadDescriptions(std::string_view path, const DescriptionStyle& style,
                                      const std::vector<std::string>* names) {
  Reset(style);
  readOnly_ = true;
  std::optional<std::string> existing = ResolveExisting(path);
  if (!existing) {
    path_ = ToSlashes(path);
    return 1;  // no list yet: nothing is described
  }
  return LoadFrom(*existing, names);
}

void DescriptionList::Load(std::string_view text) {
  bool markerPending = false;
  bool open = false;  // a block is being collected in `current`
  DescriptionEntry current;
  LineState previous = kNoLine;
  auto complete = [&]() {
    if (!open) return;
    FinishBlock(current);
    entries_.push_back(std::move(current));
    current = DescriptionEntry();
    open = false;
    if (markerPending) {
      hasInsertion_ = true;
      insertPos_ = entries_.size();
      markerPending = false;
    }
  };
  DosLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    if (line == kInsertMarker) markerPending = true;
    std::string_view body;
    const LineState state = Classify(line, previous, style_.continuation, body);
    if (state == kEntryLine) {
      complete();
      current = EntryFromLine(line, style_.counter);
      open = true;
    } else if (state == kContinuationLine) {
      current.lines.emplace_back(body);
    } else {
      if (!open || current.kind != kCommentBlock) {
        complete();
        current.kind = kCommentBlock;
        open = true;
      }
      current.lines.emplace_back(line);
    }
    previous = state;
  }
  complete();
}

// An entry is its entry line and the continuation lines right after it, whatever comes
// before; so the wanted entries can be cut out without following the comments and the
// other entries, and each is built as Load builds it.
void DescriptionList::LoadNamed(std::string_view text, const std::vector<std::string>& names) {
  const EntryNameFilter filter(names);
  DosLines lines(text);
  for (size_t start : WantedEntryStarts(lines.text(), filter)) {
    lines.Seek(start);
    std::string_view line;
    lines.Next(line);
    DescriptionEntry current = EntryFromLine(line, style_.counter);
    LineState previous = kEntryLine;
    while (lines.Next(line)) {
      std::string_view body;
      previous = Classify(line, previous, style_.continuation, body);
      if (previous != kContinuationLine) break;
      current.lines.emplace_back(body);
    }
    FinishBlock(current);
    entries_.push_back(std::move(current));
  }
}

std::string DescriptionList::Render() const {
  std::string out;
  for (const DescriptionEntry& e : entries_) AppendEntry(out, e, style_);
  return out;
}

bool DescriptionList::SaveDescriptions() {
  if (loadFailed_ || readOnly_) return false;
  return WriteFileAtomic(path_, Render());
}

bool DescriptionList::FlushDescriptions() {
  if (!unsaved_) return true;
  if (!SaveDescriptions()) return false;
  unsaved_ = false;
  return true;
}

int DescriptionList::FindDescription(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const DescriptionEntry& e = entries_[i];
    if (e.kind == kFileEntry && EqualsNoCase(e.name, name)) return static_cast<int>(i);
  }
  return -1;
}

const DescriptionEntry* DescriptionList::FindEntry(std::string_view name) const {
  const int i = FindDescription(name);
  return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
}

// Every change starts here: never on a list that was not read (it would replace the real
// file), and the list as loaded goes to the backup before the first change.
int DescriptionList::BeginChange() {
  if (loadFailed_ || readOnly_) return kUnreadable;
  if (!backupWritten_) {
    // The backup needs no sync of its own: the list's own write syncs after it, and a
    // crash before that leaves the list itself as it was.
    if (!WriteFileAtomic(backupPath_, Render(), 0644, AtomicSync::kNone)) return kWriteFailed;
    backupWritten_ = true;
  }
  return kOk;
}

int DescriptionList::FinishChange() {
  if (holdSaves_) {
    unsaved_ = true;
    return kOk;
  }
  return SaveDescriptions() ? kOk : kWriteFailed;
}

void DescriptionList::EraseAt(size_t index) {
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  if (hasInsertion_ && index < insertPos_) --insertPos_;
}

int DescriptionList::Store(DescriptionEntry entry) {
  const int begun = BeginChange();
  if (begun != kOk) return begun;
  const int found = FindDescription(entry.name);
  if (found >= 0) {
    entries_[static_cast<size_t>(found)] = std::move(entry);
  } else {
    const size_t at = insertionIndex();
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  }
  return FinishChange();
}

int DescriptionList::PutDescription(std::string_view name, std::string_view text) {
  if (!IsListableName(name)) return kBadInput;
  try {
    DescriptionEntry e;
    e.kind = kFileEntry;
    e.name = ToUpperAscii(name);
    e.lines = SplitDescriptionText(text);
    e.counter = TakeCounter(e.lines[0], style_.counter);
    return Store(std::move(e));
  } catch (const std::bad_alloc&) {
    return kBadInput;
  }
}

int DescriptionList::PutDescriptionEntry(const DescriptionEntry& entry) {
  if (entry.kind != kFileEntry || !IsListableName(entry.name)) return kBadInput;
  try {
    DescriptionEntry e = entry;
    e.name = ToUpperAscii(e.name);
    if (e.lines.empty()) e.lines.emplace_back();
    BlankLineBreaks(e.lines);
    return Store(std::move(e));
  } catch (const std::bad_alloc&) {
    return kBadInput;
  }
}

int DescriptionList::RemoveDescription(std::string_view name) {
  if (loadFailed_) return kUnreadable;
  const int found = FindDescription(name);
  if (found < 0) return kNotFound;
  const int begun = BeginChange();
  if (begun != kOk) return begun;
  EraseAt(static_cast<size_t>(found));
  return FinishChange();
}

int DescriptionList::RenameDescription(std::string_view oldName, std::string_view newName) {
  if (loadFailed_) return kUnreadable;
  if (!IsListableName(newName)) return kBadInput;
  const int found = FindDescription(oldName);
  if (found < 0) return kNotFound;
  const int begun = BeginChange();
  if (begun != kOk) return begun;
  entries_[static_cast<size_t>(found)].name = std::string(newName);
  return FinishChange();
}

std::string GetDescriptionLine(const DescriptionEntry& entry, size_t n) {
  return n < entry.lines.size() ? entry.lines[n] : std::string();
}

void WrapDescription(DescriptionEntry& entry, int width) {
  if (width < 10 || width > 150) return;
  const size_t w = static_cast<size_t>(width);
  std::string text;
  for (size_t i = 0; i < entry.lines.size(); ++i) {
    if (i > 0) text += ' ';
    text += entry.lines[i];
  }
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::vector<std::string> lines;
  size_t start = 0;
  while (text.size() - start >= w) {
    size_t cut = std::string::npos;
    for (size_t q = std::min(start + w, text.size() - 1); q > start; --q) {
      if (text[q] == ' ') {
        cut = q;
        break;
      }
    }
    if (cut != std::string::npos) {
      lines.push_back(text.substr(start, cut - start));
      start = cut + 1;
    } else if (text.size() - start == w) {
      break;  // one word of exactly the width: it is the last line
    } else {
      lines.push_back(text.substr(start, w));
      start += w;
    }
  }
  lines.push_back(text.substr(start));
  entry.lines = std::move(lines);
}

void FlattenDescription(DescriptionEntry& entry) {
  std::string joined;
  for (size_t i = 0; i < entry.lines.size(); ++i) {
    std::string_view l = entry.lines[i];
    if (i > 0) {
      if (!l.empty() && (l[0] == '>' || l[0] == ']')) l.remove_prefix(1);
      joined += ' ';
    }
    joined += l;
  }
  std::string flat;
  for (char c : joined) {
    if (c == ' ' && (flat.empty() || flat.back() == ' ')) continue;
    flat += c;
  }
  entry.lines.assign(1, std::move(flat));
}

int DescribeFile(DescriptionList& list, std::string_view name, std::string_view text) {
  std::string lines(text);
  std::replace(lines.begin(), lines.end(), '|', '\r');
  return list.PutDescription(name, lines);
}

int SetDescription(std::string_view filePath, std::string_view text, unsigned flags,
                   const FileAreaSettings& settings, LineSink* report) {
  if (PathKind(filePath) != 1) return kFileOpNotFound;
  const std::string slashed = ToSlashes(filePath);
  const std::string name(BaseName(slashed));
  const std::string dir = WithTrailingSeparator(PathDirectory(slashed));
  DescriptionList list;
  if (list.OpenDescriptions(JoinPath(dir, settings.listName), settings.style) < 0) {
    return kFileOpNoDescriptionList;
  }
  if ((flags & kOpQuiet) == 0 && report != nullptr) {
    const char* what = list.FindDescription(name) >= 0 ? "Replacing description to '" : "Adding description to '";
    report->Line(what + ToUpperAscii(name) + "'...");
  }
  return DescribeFile(list, name, text);
}

}  // namespace ktb
