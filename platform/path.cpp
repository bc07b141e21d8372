#include "platform/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/ascii.h"

namespace ktb {

namespace {

constexpr bool IsSep(char c) { return c == '/' || c == '\\'; }

bool HasNul(std::string_view p) { return p.find('\0') != std::string_view::npos; }

// True when a directory entry of that name exists (a dangling symbolic link counts: it
// is a name that can be removed or replaced).
bool EntryExists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsDirStat(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string AppendComponent(const std::string& base, std::string_view comp);

// A name with at most this many ASCII letters (2^4 = 16 spellings) is looked up by trying
// its spellings one by one; one with more is cheaper to find with one read of the
// directory. Trying beats reading a large directory: a message base creates each new
// "N.MSG" through this lookup.
constexpr size_t kMaxProbedLetters = 4;

enum class Probe { kFound, kAbsent, kUndecided };

// Tries the case variants of name in dir other than the spelling given (which the caller
// has tried), in byte order: for each letter the upper case sorts before the lower case,
// so the first variant that exists is the one a read of the directory would pick on a
// tie. kUndecided when the name has too many letters, or when a lookup fails for another
// reason than a missing name (no search right, ...): the directory read decides then.
Probe ProbeCaseVariants(const std::string& dir, std::string_view name, bool wantDir,
                        std::string& found) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < name.size(); ++i) {
    if (AsciiUpper(name[i]) != AsciiLower(name[i])) letters.push_back(i);
  }
  if (letters.size() > kMaxProbedLetters) return Probe::kUndecided;
  const std::string prefix = AppendComponent(dir, "");
  std::string variant(name);
  const size_t count = size_t{1} << letters.size();
  for (size_t bits = 0; bits < count; ++bits) {
    // The first letter is the highest bit; a clear bit is the upper case.
    for (size_t j = 0; j < letters.size(); ++j) {
      const size_t at = letters[j];
      const bool lower = (bits >> (letters.size() - 1 - j)) & 1;
      variant[at] = lower ? AsciiLower(name[at]) : AsciiUpper(name[at]);
    }
    if (variant == name) continue;
    const std::string path = prefix + variant;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return Probe::kUndecided;
    }
    if (wantDir && !IsDirStat(path)) continue;
    found = variant;
    return Probe::kFound;
  }
  return Probe::kAbsent;
}

// The entry of dir whose name equals name without regard to case (only directories when
// more components follow); on a tie the first in byte order, so the choice does not depend
// on the order readdir happens to return.
std::optional<std::string> FindNoCase(const std::string& dir, std::string_view name, bool wantDir) {
  if (ToUpperAscii(name) == ToLowerAscii(name)) return std::nullopt;  // no case variants
  std::string probed;
  switch (ProbeCaseVariants(dir, name, wantDir, probed)) {
    case Probe::kFound: return probed;
    case Probe::kAbsent: return std::nullopt;
    case Probe::kUndecided: break;
  }
  DirHandle d(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d.get())) {
    std::string_view entry(e->d_name);
    if (!EqualsNoCase(entry, name)) continue;
    if (best && !(entry < std::string_view(*best))) continue;
    if (wantDir && !IsDirStat(AppendComponent(dir, entry))) continue;
    best = std::string(entry);
  }
  return best;
}

std::string AppendComponent(const std::string& base, std::string_view comp) {
  if (base.empty()) return std::string(comp);
  std::string out = base;
  if (out.back() != '/') out += '/';
  out += comp;
  return out;
}

// The lookup itself: exact first, then component by component without regard to case.
std::optional<std::string> ResolveNoCase(std::string_view path) {
  std::string p = ToSlashes(path);
  if (p.empty() || HasNul(p)) return std::nullopt;
  if (EntryExists(p)) return p;

  const bool trailing = p.size() > 1 && p.back() == '/';
  std::string result = p[0] == '/' ? "/" : "";
  size_t i = 0;
  // A parent that exists as given is what the walk below would find (the exact name wins
  // at every step): only the last component needs looking for.
  const std::string stripped = StripTrailingSeparators(p);
  const std::string_view parent = DirPart(stripped);
  if (!parent.empty() && parent != "/" && IsDirStat(std::string(parent))) {
    result = StripTrailingSeparators(parent);
    i = parent.size();
  }
  while (i < p.size()) {
    while (i < p.size() && p[i] == '/') ++i;
    if (i >= p.size()) break;
    size_t end = p.find('/', i);
    if (end == std::string::npos) end = p.size();
    const std::string_view comp = std::string_view(p).substr(i, end - i);
    const bool last = p.find_first_not_of('/', end) == std::string::npos;
    i = end;
    std::string candidate = AppendComponent(result, comp);
    const bool needDir = !last || trailing;
    if (needDir ? IsDirStat(candidate) : EntryExists(candidate)) {
      result = std::move(candidate);
      continue;
    }
    std::optional<std::string> found = FindNoCase(result, comp, needDir);
    if (!found) return std::nullopt;
    result = AppendComponent(result, *found);
  }
  if (trailing) {
    if (!IsDirStat(result)) return std::nullopt;  // "/" itself
    if (result.back() != '/') result += '/';
  }
  return result;
}

}  // namespace

std::string ToSlashes(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (!IsSep(out.back())) out += '/';
  size_t skip = 0;
  while (skip < name.size() && IsSep(name[skip])) ++skip;
  out.append(name.substr(skip));
  return out;
}

std::string_view BaseName(std::string_view path) {
  size_t i = path.size();
  while (i > 0 && !IsSep(path[i - 1])) --i;
  return path.substr(i);
}

std::string_view DirPart(std::string_view path) {
  return path.substr(0, path.size() - BaseName(path).size());
}

bool HasWildcard(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && IsSep(path[0]); }

std::string StripTrailingSeparators(std::string_view path) {
  size_t n = path.size();
  while (n > 1 && IsSep(path[n - 1])) --n;
  return std::string(path.substr(0, n));
}

std::string WithTrailingSeparator(std::string_view path) {
  std::string out = StripTrailingSeparators(path);
  if (out.empty()) return out;  // the current directory: never turn it into the root
  if (!IsSep(out.back())) out += '/';
  else out.back() = '/';
  return out;
}

std::optional<std::string> ResolveExisting(std::string_view path) {
  std::optional<std::string> found = ResolveNoCase(path);
  if (!found) errno = ENOENT;
  return found;
}

std::string ResolveForCreate(std::string_view path) {
  std::string p = ToSlashes(path);
  if (HasNul(p)) return std::string();  // the system calls would see only a prefix
  if (std::optional<std::string> existing = ResolveExisting(p)) return *existing;
  const std::string_view name = BaseName(p);
  const std::string_view dir = DirPart(p);
  if (dir.empty()) return p;
  std::optional<std::string> parent = ResolveExisting(StripTrailingSeparators(dir));
  if (!parent) return p;
  return JoinPath(*parent, name);
}

bool IsSafeComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 32 || u == 127) return false;
  }
  return true;
}

namespace {

std::optional<std::string> RealPathOf(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string out(real);
  std::free(real);
  return out;
}

}  // namespace

bool StaysInsideDirectory(std::string_view dir, std::string_view name) {
  if (name.empty()) return true;  // the directory itself
  const std::optional<std::string> entry = ResolveExisting(JoinPath(dir, name));
  if (!entry) return true;  // a new name is made inside the directory
  struct stat st;
  if (::lstat(entry->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  const std::optional<std::string> realDir = RealPathOf(std::string(DirPart(*entry)));
  const std::optional<std::string> target = RealPathOf(*entry);
  if (!realDir || !target) return false;  // a dangling link would create outside
  const std::string prefix = WithTrailingSeparator(*realDir);
  return target->size() > prefix.size() && target->compare(0, prefix.size(), prefix) == 0;
}

bool ExactEntryExists(const std::string& path) { return EntryExists(path); }

bool IsDirectory(std::string_view path) { return TypeOfEntry(path) == EntryType::kDirectory; }

bool IsRegularFile(std::string_view path) { return TypeOfEntry(path) == EntryType::kFile; }

EntryType TypeOfEntry(std::string_view path, std::string* found) {
  std::optional<std::string> p = ResolveExisting(path);
  struct stat st;
  if (!p || ::stat(p->c_str(), &st) != 0) return EntryType::kMissing;
  if (found != nullptr) *found = std::move(*p);
  if (S_ISREG(st.st_mode)) return EntryType::kFile;
  return S_ISDIR(st.st_mode) ? EntryType::kDirectory : EntryType::kOther;
}

bool IsExecutableFile(std::string_view path) {
  std::optional<std::string> p = ResolveExisting(path);
  struct stat st;
  return p && ::stat(p->c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::faccessat(AT_FDCWD, p->c_str(), X_OK, AT_EACCESS) == 0;
}

std::optional<std::string> FindOnPath(std::string_view name) {
  const char* value = std::getenv("PATH");
  const std::string_view path = value ? value : "";
  size_t from = 0;
  while (from <= path.size()) {
    size_t colon = path.find(':', from);
    if (colon == std::string_view::npos) colon = path.size();
    const std::string_view dir = path.substr(from, colon - from);
    if (IsAbsolutePath(dir)) {
      const std::string candidate = JoinPath(dir, name);
      if (IsExecutableFile(candidate)) return ResolveExisting(candidate);
    }
    from = colon + 1;
  }
  return std::nullopt;
}

bool ChangeDirectory(std::string_view path) {
  std::optional<std::string> p = ResolveExisting(path);
  return p && IsDirStat(*p) && ::chdir(p->c_str()) == 0;
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
}

}  // namespace ktb
