// Test support shared by every test program: scratch directories and raw file helpers.
// Fixtures are made and checked with plain POSIX and std::filesystem calls, never with
// the code under test, so a test compares that code against the file system itself.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ktb::testing {

// A fresh directory under the system's temporary directory (mkdtemp), removed with
// everything in it at the end, read-only sub-directories included.
class ScratchDir {
 public:
  // kMemory: in /dev/shm when the system has it, for tests that write and sync files by the
  // thousand (the fault sweeps); the temporary directory otherwise.
  enum class Where { kTemporary, kMemory };
  ScratchDir();  // throws std::runtime_error when no directory can be made
  explicit ScratchDir(Where where);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + rel
  std::string operator/(std::string_view rel) const;

  // Relative to the directory; each returns or takes the full path.
  std::string MakeDir(std::string_view rel) const;                      // with its parents
  std::string Put(std::string_view rel, std::string_view bytes) const;  // WriteRaw
  std::string Get(std::string_view rel) const;                          // ReadRaw
  bool Exists(std::string_view rel) const;                              // ExistsRaw

 private:
  std::string path_;
};

// A scratch directory that is the current directory while it lives (the configuration
// lists open their files in the current directory).
class ScratchCwd : public ScratchDir {
 public:
  ScratchCwd();
  ~ScratchCwd();

 private:
  std::string previous_;
};

// Changes the current directory for the lifetime of the object.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir);  // throws when the directory cannot be entered
  ~ScopedChdir();
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::string previous_;
};

// Sets (or, with nullptr, unsets) an environment variable for the lifetime of the object,
// restoring the old value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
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
  std::optional<ScopedEnv> tz_;
};

// Creates or replaces the file (making missing parent directories); throws on failure.
void WriteRaw(const std::string& path, std::string_view bytes);
// The file's bytes; "" when it is missing.
std::string ReadRaw(const std::string& path);
// One new directory (mode 0755); throws when it cannot be made or exists already.
void MakeDirRaw(const std::string& path);
// A directory entry of that name exists (lstat: a dangling link counts).
bool ExistsRaw(const std::string& path);
// The permission bits (07777) of a file; 0 when it is missing.
unsigned ModeOf(const std::string& path);
// The names of a directory's entries, sorted; empty when it is missing.
std::vector<std::string> Entries(const std::string& dir);
// Every entry below dir (relative path -> content); directories show as "<path>/" with
// an empty content, so made and missing directories are checked too.
std::map<std::string, std::string> Tree(const std::string& dir);
// A file of that size that takes no disk space (parents made).
bool MakeSparse(const std::string& path, off_t size);

// DOS text: each line followed by CR LF.
std::string Dos(std::initializer_list<std::string> lines);
std::string Dos(const std::vector<std::string>& lines);

// Little-endian numbers in raw bytes; throw std::out_of_range past the end.
uint16_t U16At(std::string_view bytes, size_t at);
uint32_t U32At(std::string_view bytes, size_t at);

// A file's modification time, and setting its access and modification times.
std::time_t MTimeOf(const std::string& path);
void SetMTime(const std::string& path, std::time_t t);
// Local broken-down time from its parts (tm_isdst -1: the zone decides), and as time_t.
std::tm LocalTm(int year, int month, int day, int hour, int minute, int second);
std::time_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second);

}  // namespace ktb::testing
