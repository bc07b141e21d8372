// The names of a few directories, kept for a run that creates many files in them: whether
// a new name already exists in another letter case is answered from memory instead of by
// reading the whole directory for every file. A directory is read again whenever its
// identity or modification time is not what this cache last saw, so names that another
// program adds or removes are noticed; the files this process creates are noted with
// Added. As with any look-up before a create, a name another program makes in between
// is caught only by the create itself (exclusive create, no-replace rename).
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/types.h>

namespace ktb {

class DirectoryNames {
 public:
  // The path for a new file of that name in the directory (an exact path, as a look-up
  // gave it): the existing entry of that name in any letter case when there is one (on a
  // tie the first in byte order, as the path look-up picks), else dir/name.
  std::string PathForCreate(const std::string& dir, std::string_view name);
  // This process has just made the name in the directory.
  void Added(const std::string& dir, std::string_view name);

 private:
  struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec mtime{};
    std::unordered_map<std::string, std::string> byUpperName;  // upper-cased -> real name
  };
  // The directory's listing, read again when it changed; nullptr when it cannot be read.
  Listing* Current(const std::string& dir);

  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace ktb
