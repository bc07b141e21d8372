#include "platform/dir_names.h"

#include <sys/stat.h>

#include "platform/ascii.h"
#include "platform/dir.h"
#include "platform/path.h"

namespace ktb {
namespace {

bool SameStamp(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The first name in byte order wins among case variants.
void Note(std::unordered_map<std::string, std::string>& names, std::string_view name) {
  auto [it, inserted] = names.try_emplace(ToUpperAscii(name), name);
  if (!inserted && std::string_view(name) < std::string_view(it->second)) it->second = std::string(name);
}

}  // namespace

DirectoryNames::Listing* DirectoryNames::Current(const std::string& dir) {
  struct stat st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) {
    listings_.erase(dir);
    return nullptr;
  }
  Listing& l = listings_[dir];
  if (l.device == st.st_dev && l.inode == st.st_ino && SameStamp(l.mtime, st.st_mtim)) return &l;
  l.byUpperName.clear();
  for (const NamedEntry& e : ListNames(dir, kListFilesAndDirs | kListHidden)) Note(l.byUpperName, e.name);
  l.device = st.st_dev;
  l.inode = st.st_ino;
  l.mtime = st.st_mtim;
  return &l;
}

std::string DirectoryNames::PathForCreate(const std::string& dir, std::string_view name) {
  const Listing* l = Current(dir);
  if (l != nullptr) {
    const auto it = l->byUpperName.find(ToUpperAscii(name));
    if (it != l->byUpperName.end()) return JoinPath(dir, it->second);
  }
  return JoinPath(dir, name);
}

void DirectoryNames::Added(const std::string& dir, std::string_view name) {
  const auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  Listing& l = it->second;
  struct stat st;
  // Our own create changed the time. PathForCreate checked the listing just before it,
  // so only a change made in that short gap could be missed (and is caught by the create).
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || st.st_dev != l.device || st.st_ino != l.inode) {
    listings_.erase(it);
    return;
  }
  Note(l.byUpperName, name);
  l.mtime = st.st_mtim;
}

}  // namespace ktb
