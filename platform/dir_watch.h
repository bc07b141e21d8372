// The names other programs add to a directory while we work in it, from the moment the
// watch starts: created files, directories and links, and entries moved in. One read
// per question, so a writer that must not take a name already in use need not probe for
// every spelling of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ktb {

class DirectoryWatch {
 public:
  DirectoryWatch() = default;
  // Starts watching the directory (an exact path). Start it before listing the directory:
  // what comes after the listing is then never missed.
  explicit DirectoryWatch(const std::string& dir);
  ~DirectoryWatch();
  DirectoryWatch(DirectoryWatch&& other) noexcept;
  DirectoryWatch& operator=(DirectoryWatch&& other) noexcept;
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // The names added since the watch started or the last call. std::nullopt when the watch
  // cannot tell (none could be set up, or too much happened and events were lost): the
  // caller must look for itself then.
  std::optional<std::vector<std::string>> AddedNames();

 private:
  void Stop();

  int fd_ = -1;
  bool lost_ = false;
};

}  // namespace ktb
