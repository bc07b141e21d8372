#include "config/files.h"

#include <algorithm>
#include <ctime>

#include "config/address.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {
namespace {

constexpr std::string_view kAutoFileLine = "    ; File automatically created by KTB\r\n";
constexpr uint8_t kCtrlZ = 26;

// Bytes read per step when walking back from the end of a text file.
constexpr size_t kTailBlock = 4096;

// Where AppendTextLine starts writing: just after the last byte that is not an
// end-of-file mark (Ctrl-Z) or a NUL. lineEndMissing tells whether that byte was text
// rather than CR or LF. False on a read error.
bool FindAppendPoint(const File& f, uint64_t size, uint64_t& writeAt, bool& lineEndMissing) {
  uint8_t buf[kTailBlock];
  uint64_t end = size;
  lineEndMissing = false;
  while (end > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(end, kTailBlock));
    uint64_t start = end - n;
    if (!f.ReadAt(start, buf, n)) return false;
    for (size_t i = n; i > 0; --i) {
      uint8_t c = buf[i - 1];
      if (c == kCtrlZ || c == 0) continue;
      writeAt = start + i;
      lineEndMissing = c != '\r' && c != '\n';
      return true;
    }
    end = start;
  }
  writeAt = 0;
  return true;
}

// Base-36 digits of a counter, as ltoa writes them (lower case).
std::string Base36(uint32_t v) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  do {
    s.insert(s.begin(), kDigits[v % 36]);
    v /= 36;
  } while (v != 0);
  return s;
}

std::string TicNameOf(uint32_t counter) {
  std::string digits = "00000000" + Base36(counter);
  return "KTB" + ToUpperAscii(digits.substr(digits.size() - 5)) + ".TIC";
}

// Names tried before giving up on a directory that is full of our names.
constexpr int kMaxTicNameTries = 100000;

}  // namespace

int PathKind(std::string_view path) {
  if (HasWildcard(path)) return 0;
  std::string stripped = StripTrailingBackslash(path);
  if (stripped.empty()) return 0;
  switch (TypeOfEntry(stripped)) {
    case EntryType::kDirectory: return 2;
    case EntryType::kFile: return 1;
    default: return 0;
  }
}

std::string PathDirectory(std::string_view path) {
  std::string slashed = ToSlashes(path);
  if (!HasWildcard(slashed) && IsDirectory(slashed)) return slashed;
  std::string dir(DirPart(slashed));
  // A bare name lives in the current directory.
  return dir.empty() ? std::string("./") : dir;
}

std::string StripTrailingBackslash(std::string_view path) {
  return StripTrailingSeparators(ToSlashes(path));
}

std::string WithTrailingBackslash(std::string_view path) {
  return WithTrailingSeparator(ToSlashes(path));
}

uint64_t FileSizeOf(std::string_view path) {
  // A directory is not a file: DOS find-first on a directory path finds no file either.
  if (!HasWildcard(path) && IsDirectory(StripTrailingBackslash(path))) return 0;
  std::vector<DirEntry> found = ListMatching(path, kListFiles);
  return found.empty() ? 0 : found.front().size;
}

int64_t FilesKilobytes(std::string_view pattern) {
  std::vector<DirEntry> found = ListMatching(pattern, kListFiles);
  if (found.empty()) return 0;
  uint64_t total = 0;
  for (const DirEntry& e : found) total += e.size;
  return std::max<int64_t>(1, static_cast<int64_t>(total / 1024));
}

bool CreateAutoFile(std::string_view path) {
  File f = File::Open(path, OpenMode::kCreateTruncate);
  return f && f.Write(kAutoFileLine);
}

bool AppendTextLine(std::string_view path, std::string_view text) {
  {
    File create = File::Open(path, OpenMode::kAppend);
    if (!create) return false;
  }
  if (text.empty()) return true;
  File f = File::Open(path, OpenMode::kReadWrite);
  if (!f) return false;
  std::optional<uint64_t> size = f.Size();
  if (!size) return false;
  uint64_t writeAt = 0;
  bool lineEndMissing = false;
  if (!FindAppendPoint(f, *size, writeAt, lineEndMissing)) return false;
  std::string out;
  out.reserve(text.size() + 4);
  if (lineEndMissing) out += "\r\n";
  out += text;
  out += "\r\n";
  // The end-of-file marks the line goes over, put back when the line cannot be written
  // whole: a mailer must never read half a line (a cut path names another file).
  std::string tail(static_cast<size_t>(*size - writeAt), '\0');
  if (!tail.empty() && !f.ReadAt(writeAt, tail.data(), tail.size())) return false;
  // The file ends right after the new line: nothing stale may follow it.
  if (f.WriteAt(writeAt, out.data(), out.size()) && f.Truncate(writeAt + out.size())) return true;
  f.WriteAt(writeAt, tail.data(), tail.size());
  f.Truncate(*size);
  return false;
}

std::string NewTicName(std::string_view addressText, int defaultZone, std::string_view directory) {
  static uint32_t counter = 0;
  static bool seeded = false;
  if (!seeded) {
    int zone = 0, net = 0, node = 0, point = 0;
    ScanAddressParts(addressText, defaultZone, zone, net, node, point);
    uint32_t x = static_cast<uint16_t>(zone ^ net ^ node ^ point);
    counter = static_cast<uint32_t>(Now()) ^ (x << 16);
    seeded = true;
  } else {
    ++counter;
  }
  std::string name = TicNameOf(counter);
  if (directory.empty()) return name;
  // Two runs within a few seconds start from nearly the same counter: never hand out the
  // name of a TIC that is still waiting to be sent (it would be overwritten).
  for (int tries = 0; tries < kMaxTicNameTries && ResolveExisting(JoinPath(ToSlashes(directory), name));
       ++tries) {
    ++counter;
    name = TicNameOf(counter);
  }
  return name;
}

}  // namespace ktb
