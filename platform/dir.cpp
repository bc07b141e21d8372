#include "platform/dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/ascii.h"
#include "platform/dostime.h"
#include "platform/path.h"
#include "platform/wildcard.h"

namespace ktb {

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool HasControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
  });
}

// Read only: no write permission bit is set (what a sysop's chmod a-w says, even to root),
// or this process may not write the file.
bool ReadOnly(const struct stat& st, bool writable) {
  return !writable || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Fills the listing fields of an entry from its stat.
void FillEntry(DirEntry& e, std::string name, const struct stat& st, bool writable) {
  e.upperName = ToUpperAscii(name);
  e.name = std::move(name);
  e.isDir = S_ISDIR(st.st_mode);
  e.size = e.isDir ? 0 : static_cast<uint64_t>(st.st_size);
  e.attrib = e.isDir ? kAttrDirectory : kAttrArchive;
  if (ReadOnly(st, writable)) e.attrib |= kAttrReadOnly;
  if (!e.name.empty() && e.name[0] == '.') e.attrib |= kAttrHidden;
  e.mtime = st.st_mtime;
  const uint32_t packed = DosDateTimeOf(st.st_mtime);
  e.dosDate = static_cast<uint16_t>(packed >> 16);
  e.dosTime = static_cast<uint16_t>(packed & 0xFFFF);
}

bool Wanted(const struct stat& st, unsigned flags) {
  if (S_ISDIR(st.st_mode)) return (flags & kListDirs) != 0;
  if (S_ISREG(st.st_mode)) return (flags & kListFiles) != 0;
  return false;  // devices, pipes and sockets are no files of an area
}

// Whether a listing may read an entry's writability from its owner write bit alone. For a file
// owned by the effective user the kernel grants write from that bit (no ACL or capability
// applies to the owner), unless the mount is read-only, the file immutable, or the file system
// does its own permission checks; so entries qualify only on a writable, local file system
// with plain permissions, on the same mount as the directory, and not immutable. Everything
// else asks faccessat as before: listings of big areas then save one system call per file.
class WriteCheck {
 public:
  explicit WriteCheck(int dfd) : dfd_(dfd), euid_(::geteuid()) {
    struct statfs fs;
    if (::fstatfs(dfd, &fs) != 0 || (fs.f_flags & ST_RDONLY) != 0 || !PlainPermissions(fs)) return;
    struct statx sx;
    if (::statx(dfd, "", AT_EMPTY_PATH, STATX_MNT_ID, &sx) != 0 || (sx.stx_mask & STATX_MNT_ID) == 0) return;
    mountId_ = sx.stx_mnt_id;
    fast_ = true;
  }

  // The entry's stat (links followed); false when it vanished or is a dangling link.
  bool Stat(const char* name, struct stat& st, bool& ownerDecides) const {
    ownerDecides = false;
    if (!fast_) return ::fstatat(dfd_, name, &st, 0) == 0;
    struct statx sx;
    if (::statx(dfd_, name, 0, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0) return false;
    if ((sx.stx_mask & STATX_BASIC_STATS) != STATX_BASIC_STATS) return ::fstatat(dfd_, name, &st, 0) == 0;
    st = {};
    st.st_mode = sx.stx_mode;
    st.st_uid = sx.stx_uid;
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_mtime = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    ownerDecides = (sx.stx_mask & STATX_MNT_ID) != 0 && sx.stx_mnt_id == mountId_ &&
                   (sx.stx_attributes_mask & STATX_ATTR_IMMUTABLE) != 0 &&
                   (sx.stx_attributes & STATX_ATTR_IMMUTABLE) == 0 && sx.stx_uid == euid_;
    return true;
  }

  // Whether this process may write the entry.
  bool Writable(const char* name, const struct stat& st, bool ownerDecides) const {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;  // read only anyway
    if (ownerDecides) return (st.st_mode & S_IWUSR) != 0;
    return ::faccessat(dfd_, name, W_OK, AT_EACCESS) == 0;
  }

 private:
  // Local file systems whose permission check is the generic one on the mode bits.
  static bool PlainPermissions(const struct statfs& fs) {
    static constexpr unsigned long kPlain[] = {
        0xEF53,      // ext2, ext3, ext4
        0x58465342,  // xfs
        0x9123683E,  // btrfs
        0x01021994,  // tmpfs
    };
    const auto type = static_cast<unsigned long>(fs.f_type);
    return std::find(std::begin(kPlain), std::end(kPlain), type) != std::end(kPlain);
  }

  int dfd_;
  uid_t euid_;
  uint64_t mountId_ = 0;
  bool fast_ = false;
};

void SortByUpperName(std::vector<DirEntry>& list) {
  std::sort(list.begin(), list.end(), [](const DirEntry& a, const DirEntry& b) {
    if (a.upperName != b.upperName) return a.upperName < b.upperName;
    return a.name < b.name;
  });
}

}  // namespace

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
  const int dfd = ::dirfd(d.get());
  const WriteCheck check(dfd);
  while (const dirent* de = ::readdir(d.get())) {
    std::string_view name(de->d_name);
    if (name == "." || name == "..") continue;
    if (name[0] == '.' && (flags & kListHidden) == 0) continue;
    if (HasControlCharacter(name)) continue;
    if (!DosWildcardMatch(pattern, name)) continue;
    struct stat st;
    bool ownerDecides = false;
    if (!check.Stat(de->d_name, st, ownerDecides)) continue;  // vanished, or a dangling link
    if (!Wanted(st, flags)) continue;
    const bool writable = check.Writable(de->d_name, st, ownerDecides);
    DirEntry e;
    FillEntry(e, std::string(name), st, writable);
    out.push_back(std::move(e));
  }
  SortByUpperName(out);
  return out;
}

std::vector<DirEntry> ListMatching(std::string_view pathWithPattern, unsigned flags) {
  const std::string p = ToSlashes(pathWithPattern);
  if (p.empty()) return ListDirectory(".", "*.*", flags);
  if (!HasWildcard(p) && IsDirectory(p)) return ListDirectory(p, "*.*", flags);
  const std::string_view dir = DirPart(p);
  std::string_view pattern = BaseName(p);
  if (pattern.empty()) pattern = "*.*";
  return ListDirectory(dir.empty() ? std::string_view(".") : dir, pattern, flags);
}

bool StatEntry(std::string_view path, DirEntry& out) {
  std::optional<std::string> p = ResolveExisting(path);
  if (!p) return false;
  struct stat st;
  if (::stat(p->c_str(), &st) != 0) return false;
  const std::string stripped = StripTrailingSeparators(*p);
  DirEntry e;
  FillEntry(e, std::string(BaseName(stripped)), st, ::access(p->c_str(), W_OK) == 0);
  out = std::move(e);
  return true;
}

bool MakeDirectory(std::string_view path) {
  if (IsDirectory(path)) return true;
  const std::string target = StripTrailingSeparators(ResolveForCreate(StripTrailingSeparators(path)));
  if (::mkdir(target.c_str(), 0755) == 0) return true;
  return errno == EEXIST && IsDirectory(target);
}

bool MakeDirectories(std::string_view path) {
  const std::string p = StripTrailingSeparators(ToSlashes(path));
  if (p.empty()) return false;
  if (IsDirectory(p)) return true;
  const std::string parent = StripTrailingSeparators(DirPart(p));
  if (!parent.empty() && parent != p && !MakeDirectories(parent)) return false;
  return MakeDirectory(p);
}

bool RemoveDirectory(std::string_view path) {
  std::optional<std::string> p = ResolveExisting(path);
  if (!p) return false;
  return ::rmdir(p->c_str()) == 0;
}

}  // namespace ktb
