/*
 * Lists directories as DOS-style entries, and makes and removes directories. ListDirectory opens
 * the directory, resolving it through ResolveExisting when one is named. It filters each readdir
 * name by leading dot, control characters, the DOS pattern and file kind, fills a DirEntry from
 * fstatat, and sorts the result by upper-cased name. ListMatching splits a path into directory and
 * pattern and passes them on to it. ListNames is the lighter variant: it trusts d_type and keeps
 * the directory's own order. ListRawEntries reports kinds without following links, which
 * RemoveTree relies on to delete links rather than what they point to.
 */
#include "platform/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "platform/ascii.h"
#include "platform/dostime.h"
#include "platform/path.h"
#include "platform/wildcard.h"

namespace ktb {

namespace {

// Lets unique_ptr close the DIR stream on every return path, so the early exits of the listing
// loops leak no descriptor.
struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Bytes 0..31 and 127 count as control characters; bytes of 128 and above pass, so names in UTF-8
// stay listed.
bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
  });
}

// Read only: no write permission bit is set (what a sysop's chmod a-w says, even to root),
// or this process may not write the file.
bool ReadOnly(const struct stat& st, bool writable) {
  // Either condition alone sets read only: a 0644 file this process cannot write still gets the
  // bit, and a 0444 file gets it even for a process that could write it.
  return !writable || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Fills the listing fields of an entry from its stat.
void FillEntry(DirEntry& e, std::string name, const struct stat& st, bool writable) {
  // upperName must be taken before name is moved from; swapping these two lines would upper-case a
  // moved-from string.
  e.upperName = ToUpperAscii(name);
  e.name = std::move(name);
  e.isDir = S_ISDIR(st.st_mode);
  // Directories report size 0 whatever st_size holds.
  e.size = e.isDir ? 0 : static_cast<uint64_t>(st.st_size);
  // The attribute starts as exactly one of directory or archive; read-only and hidden are or-ed
  // onto it afterwards.
  e.attrib = e.isDir ? kAttrDirectory : kAttrArchive;
  if (ReadOnly(st, writable)) e.attrib |= kAttrReadOnly;
  if (!e.name.empty() && e.name[0] == '.') e.attrib |= kAttrHidden;
  e.mtime = st.st_mtime;
  // PackDosDateTime puts the date in the high 16 bits and the time in the low 16, so the shift and
  // the mask split them apart again.
  const uint32_t packed = DosDateTimeOf(st.st_mtime);
  e.dosDate = static_cast<uint16_t>(packed >> 16);
  e.dosTime = static_cast<uint16_t>(packed & 0xFFFF);
}

// Only directories and regular files can be wanted, each through its own flag.
bool Wanted(const struct stat& st, unsigned flags) {
  if (S_ISDIR(st.st_mode)) return (flags & kListDirs) != 0;
  if (S_ISREG(st.st_mode)) return (flags & kListFiles) != 0;
  return false;  // devices, pipes and sockets are no files of an area
}

// Ties on upperName, such as "Readme" and "README", fall back to the byte order of the real names,
// so the result never depends on readdir order.
void SortByUpperName(std::vector<DirEntry>& list) {
  std::sort(list.begin(), list.end(), [](const DirEntry& a, const DirEntry& b) {
    if (a.upperName != b.upperName) return a.upperName < b.upperName;
    return a.name < b.name;
  });
}

}  // namespace

// An empty dir lists "." without any look-up. A dir that does not resolve, or will not open, gives
// an empty list, the same as an empty directory.
std::vector<DirEntry> ListDirectory(std::string_view dir, std::string_view pattern, unsigned flags) {
  std::vector<DirEntry> out;
  std::string where = ".";
  if (!dir.empty()) {
    std::optional<std::string> resolved = ResolveExisting(dir);
    if (!resolved) return out;
    where = std::move(*resolved);
  }
  DirHandle d(::opendir(where.c_str()));
  if (!d) return out;
  // The descriptor of the open stream lets each fstatat and faccessat look a name up relative to
  // the directory, without building a path.
  const int dfd = ::dirfd(d.get());
  while (const dirent* de = ::readdir(d.get())) {
    std::string_view name(de->d_name);
    if (name == "." || name == "..") continue;
    // The cheap tests run first; the pattern match and the stat are paid only for names that
    // survive them.
    if (name[0] == '.' && (flags & kListHidden) == 0) continue;
    if (HasControlCharacter(name)) continue;
    if (!DosWildcardMatch(pattern, name)) continue;
    struct stat st;
    // Flags 0 follows links, so a link to a file lists as that file, and a link whose target is
    // gone fails here and is skipped.
    if (::fstatat(dfd, de->d_name, &st, 0) != 0) continue;  // vanished, or a dangling link
    if (!Wanted(st, flags)) continue;
    // AT_EACCESS checks with the effective ids, so this asks whether this process may write the
    // entry.
    const bool writable = ::faccessat(dfd, de->d_name, W_OK, AT_EACCESS) == 0;
    DirEntry e;
    FillEntry(e, std::string(name), st, writable);
    out.push_back(std::move(e));
  }
  SortByUpperName(out);
  return out;
}

// Unlike ListDirectory, dir is opened exactly as given, no pattern is applied and the result is
// not sorted.
std::vector<NamedEntry> ListNames(const std::string& dir, unsigned flags) {
  std::vector<NamedEntry> out;
  DirHandle d(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return out;
  const int dfd = ::dirfd(d.get());
  while (const dirent* de = ::readdir(d.get())) {
    std::string_view name(de->d_name);
    if (name == "." || name == "..") continue;
    if (name[0] == '.' && (flags & kListHidden) == 0) continue;
    if (HasControlCharacter(name)) continue;
    // d_type spares a stat for regular files and directories. Only links, and entries on file
    // systems that report DT_UNKNOWN, are stat'ed, and the stat follows links.
    bool isDir = de->d_type == DT_DIR;
    bool wanted = false;
    if (de->d_type == DT_REG) {
      wanted = (flags & kListFiles) != 0;
    } else if (isDir) {
      wanted = (flags & kListDirs) != 0;
    } else if (de->d_type == DT_LNK || de->d_type == DT_UNKNOWN) {
      struct stat st;
      wanted = ::fstatat(dfd, de->d_name, &st, 0) == 0 && Wanted(st, flags);
      // The kind is taken from the link's target, so a link to a directory lists as a directory.
      // Devices, pipes and sockets reported by d_type stay unwanted.
      isDir = wanted && S_ISDIR(st.st_mode);
    }
    if (wanted) out.push_back({std::string(name), isDir});
  }
  return out;
}

// A name without a wildcard that is not a directory goes on as a pattern of its own, so a single
// file name gives a one-entry or empty list.
std::vector<DirEntry> ListMatching(std::string_view pathWithPattern, unsigned flags) {
  const std::string p = ToSlashes(pathWithPattern);
  if (p.empty()) return ListDirectory(".", "*.*", flags);
  if (!HasWildcard(p) && IsDirectory(p)) return ListDirectory(p, "*.*", flags);
  const std::string_view dir = DirPart(p);
  std::string_view pattern = BaseName(p);
  if (pattern.empty()) pattern = "*.*";
  return ListDirectory(dir.empty() ? std::string_view(".") : dir, pattern, flags);
}

// out is assigned only on success and keeps its old content on failure. Writability here comes
// from access, which checks with the real ids, while ListDirectory checks with the effective ids.
bool StatEntry(std::string_view path, DirEntry& out) {
  std::optional<std::string> p = ResolveExisting(path);
  if (!p) return false;
  struct stat st;
  if (::stat(p->c_str(), &st) != 0) return false;
  // Trailing separators are stripped so that a directory path ending in one still yields its last
  // component as the name.
  const std::string stripped = StripTrailingSeparators(*p);
  DirEntry e;
  FillEntry(e, std::string(BaseName(stripped)), st, ::access(p->c_str(), W_OK) == 0);
  out = std::move(e);
  return true;
}

// An existing directory counts as success at once. If mkdir loses a race to another creator,
// EEXIST still counts as success when a directory is now there; EEXIST for a plain file is
// failure.
bool MakeDirectory(std::string_view path) {
  if (IsDirectory(path)) return true;
  const std::string target = StripTrailingSeparators(ResolveForCreate(StripTrailingSeparators(path)));
  // 0755 is reduced by the process umask.
  if (::mkdir(target.c_str(), 0755) == 0) return true;
  return errno == EEXIST && IsDirectory(target);
}

// Recurses to the parent first, so "a/b/c" creates a, then a/b, then a/b/c. The recursion stops at
// an existing directory or an empty parent.
bool MakeDirectories(std::string_view path) {
  const std::string p = StripTrailingSeparators(ToSlashes(path));
  if (p.empty()) return false;
  if (IsDirectory(p)) return true;
  const std::string parent = StripTrailingSeparators(DirPart(p));
  // The parent != p test stops the recursion should DirPart return the path unchanged.
  if (!parent.empty() && parent != p && !MakeDirectories(parent)) return false;
  return MakeDirectory(p);
}

// With AT_SYMLINK_NOFOLLOW a link reports as kLink, not as its target. An entry whose stat fails
// is still listed, as kOther.
std::vector<RawEntry> ListRawEntries(const std::string& dir) {
  std::vector<RawEntry> out;
  DirHandle d(::opendir(dir.c_str()));
  if (!d) return out;
  const int dfd = ::dirfd(d.get());
  while (const dirent* de = ::readdir(d.get())) {
    const std::string_view name(de->d_name);
    if (name == "." || name == "..") continue;
    struct stat st;
    EntryKind kind = EntryKind::kOther;
    if (::fstatat(dfd, de->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISREG(st.st_mode)) kind = EntryKind::kRegular;
      else if (S_ISDIR(st.st_mode)) kind = EntryKind::kDirectory;
      else if (S_ISLNK(st.st_mode)) kind = EntryKind::kLink;
    }
    out.push_back({std::string(name), kind});
  }
  return out;
}

// Only kDirectory entries are descended into. Links, including links to directories, and every
// other kind are unlinked, so nothing outside dir is reached through a link. The final rmdir
// decides the result: it fails while anything is left, and ENOENT counts as already gone.
bool RemoveTree(const std::string& dir) {
  for (const RawEntry& e : ListRawEntries(dir)) {
    const std::string path = dir + "/" + e.name;
    if (e.kind == EntryKind::kDirectory) RemoveTree(path);
    else ::unlink(path.c_str());
  }
  return ::rmdir(dir.c_str()) == 0 || errno == ENOENT;
}

// rmdir removes only an empty directory, so one with entries fails.
bool RemoveDirectory(std::string_view path) {
  std::optional<std::string> p = ResolveExisting(path);
  if (!p) return false;
  return ::rmdir(p->c_str()) == 0;
}

}  // namespace ktb
