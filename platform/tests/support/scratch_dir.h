// Test fixtures built with plain POSIX calls, so the platform layer is checked against the
// file system itself rather than against its own routines.
#pragma once

#include <string>
#include <string_view>

namespace ktb::testing {

// A fresh directory under $TMPDIR (or /tmp), removed with its content at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + rel
  std::string operator/(std::string_view rel) const;

 private:
  std::string path_;
};

// Changes the current directory for the lifetime of the object.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir);
  ~ScopedChdir();
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::string old_;
};

// Sets TZ for the lifetime of the object (and calls tzset), restoring the old value.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

void WriteRaw(const std::string& path, std::string_view bytes);  // creates or replaces
std::string ReadRaw(const std::string& path);                    // "" when missing
void MakeDirRaw(const std::string& path);
bool ExistsRaw(const std::string& path);                         // lstat succeeds

}  // namespace ktb::testing
