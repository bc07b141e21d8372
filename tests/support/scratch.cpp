/*
 * Implements the scratch directory, the guards for the working directory, environment and time
 * zone, and the raw file helpers that tests use instead of the code under test. ScratchDir makes a
 * unique directory with mkdtemp and removes it with everything in it on destruction. ScratchCwd
 * enters that directory once its base has made it, and its destructor runs before the base's, so
 * the process leaves the directory before the directory is removed. ScopedTimeZone holds a
 * ScopedEnv for TZ in an optional so it can restore TZ before calling tzset again. The byte
 * readers go through one little-endian reader that throws std::out_of_range instead of reading
 * past the end.
 */
#include "tests/support/scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace ktb::testing {

namespace fs = std::filesystem;

namespace {

std::string CurrentPath() { return fs::current_path().string(); }

void EnterOrThrow(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
}

// Gives the owner full rights on every directory below root again, so that a test that
// left a read-only directory behind does not leave its scratch tree behind.
void MakeRemovable(const std::string& root) {
  // Each call takes this error_code, so a failure never throws from the destructor; remove_all
  // then removes what it still can.
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  // The loop ends at the first error, because the same ec is checked before each step.
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Links are not followed, so permissions are only changed inside the tree and never on a
    // link's target.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
}

void MakeParentOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  // A failure is ignored here; WriteRaw then throws when the open fails, and MakeSparse returns
  // false.
  if (!parent.empty()) fs::create_directories(parent, ec);
}

}  // namespace

ScratchDir::ScratchDir() : ScratchDir(Where::kTemporary) {}

ScratchDir::ScratchDir(Where where) {
  fs::path parent = fs::temp_directory_path();
  std::error_code ec;
  // /dev/shm is used only when it is a writable directory; otherwise the temporary directory is
  // kept.
  if (where == Where::kMemory && fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0)
    parent = "/dev/shm";
  std::string tmpl = (parent / "ktb-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, which is why it is given the string's own
  // writable buffer.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + tmpl);
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  // Rights come back first, because remove_all cannot delete entries of a directory that lacks
  // write permission.
  MakeRemovable(path_);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ScratchDir::operator/(std::string_view rel) const { return path_ + "/" + std::string(rel); }

std::string ScratchDir::MakeDir(std::string_view rel) const {
  const std::string p = *this / rel;
  fs::create_directories(p);
  return p;
}

std::string ScratchDir::Put(std::string_view rel, std::string_view bytes) const {
  const std::string p = *this / rel;
  WriteRaw(p, bytes);
  return p;
}

std::string ScratchDir::Get(std::string_view rel) const { return ReadRaw(*this / rel); }

bool ScratchDir::Exists(std::string_view rel) const { return ExistsRaw(*this / rel); }

// previous_ is taken before the chdir, and the ScratchDir base already exists, so path() names a
// real directory.
ScratchCwd::ScratchCwd() : previous_(CurrentPath()) { EnterOrThrow(path()); }

ScratchCwd::~ScratchCwd() {
  if (::chdir(previous_.c_str()) != 0) std::abort();  // later tests would run in a removed directory
}

ScopedChdir::ScopedChdir(const std::string& dir) : previous_(CurrentPath()) { EnterOrThrow(dir); }

ScopedChdir::~ScopedChdir() {
  if (::chdir(previous_.c_str()) != 0) std::abort();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    // The value is copied because the pointer from getenv may no longer be valid after setenv or
    // unsetenv.
    old_ = old;
  }
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    ::setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
  tz_.emplace("TZ", tz);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  // TZ is restored before tzset runs, so the restored zone is the one that gets loaded.
  tz_.reset();
  ::tzset();
}

void WriteRaw(const std::string& path, std::string_view bytes) {
  MakeParentOf(path);
  // trunc replaces earlier contents; when the open fails, the write does nothing and the check
  // below throws.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file leaves the stream failed, so the iterators are equal at once and the result is
  // "".
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakeDirRaw(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("mkdir failed: " + path);
}

bool ExistsRaw(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  // 07777 keeps the permission bits and setuid, setgid and sticky, and drops the file type bits.
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    const std::string rel = fs::relative(e.path(), dir).string();
    // For a file dir/a/b this yields "a/" -> "" and "a/b" -> its bytes; the map keeps keys sorted,
    // so comparisons do not depend on iteration order.
    if (e.is_directory()) {
      out[rel + "/"] = "";
    } else {
      out[rel] = ReadRaw(e.path().string());
    }
  }
  return out;
}

bool MakeSparse(const std::string& path, off_t size) {
  MakeParentOf(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // ftruncate extends the file without writing data, so on a file system with holes no blocks are
  // allocated.
  const bool ok = ::ftruncate(fd, size) == 0;
  ::close(fd);
  return ok;
}

namespace {

template <typename Lines>
std::string JoinDos(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

uint32_t LittleEndianAt(std::string_view bytes, size_t at, size_t width) {
  // Written as size - at < width so that at + width cannot overflow; with 10 bytes, at 8 and width
  // 4, it throws.
  if (at > bytes.size() || bytes.size() - at < width) {
    throw std::out_of_range("no number at offset " + std::to_string(at));
  }
  uint32_t v = 0;
  // The bytes are read from the highest one down, so 01 02 03 04 gives 0x04030201.
  for (size_t i = width; i-- > 0;) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

}  // namespace

std::string Dos(std::initializer_list<std::string> lines) { return JoinDos(lines); }
std::string Dos(const std::vector<std::string>& lines) { return JoinDos(lines); }

uint16_t U16At(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(LittleEndianAt(bytes, at, 2));
}

uint32_t U32At(std::string_view bytes, size_t at) { return LittleEndianAt(bytes, at, 4); }

std::time_t MTimeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtime;
}

void SetMTime(const std::string& path, std::time_t t) {
  struct timespec times[2];
  times[0].tv_sec = t;
  times[0].tv_nsec = 0;
  // Access and modification times both become t; flags 0 follows a symbolic link to its target.
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::tm LocalTm(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return tm;
}

std::time_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm = LocalTm(year, month, day, hour, minute, second);
  return std::mktime(&tm);
}

}  // namespace ktb::testing
