/*
 * Implements the test fixtures: a unique scratch directory made with mkdtemp and removed
 * recursively in the destructor, guards that restore the previous current directory and TZ when
 * destroyed, and small raw file helpers that throw std::runtime_error on failure.
 */
#include "platform/tests/support/scratch_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace ktb::testing {

ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the trailing six X characters in place, so it gets a mutable, NUL-terminated
  // copy; an empty TMPDIR falls back to /tmp.
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/ktb-platform-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

ScratchDir::~ScratchDir() {
  // Only error_code overloads are used, so the destructor never throws.
  std::error_code ec;
  // Make everything writable again, in case a test left a read-only directory behind.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Directories reached through links are skipped, so no permissions change outside the scratch
    // tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::operator/(std::string_view rel) const { return path_ + "/" + std::string(rel); }

ScopedChdir::ScopedChdir(const std::string& dir) {
  old_ = std::filesystem::current_path().string();
  if (::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir failed");
}

ScopedChdir::~ScopedChdir() {
  // A destructor cannot throw, and carrying on in the wrong directory would disturb every later
  // test, so it aborts.
  if (::chdir(old_.c_str()) != 0) std::abort();
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
  // had_ separates an unset TZ from a set one, so the destructor can unset it instead of leaving
  // it empty.
  if (const char* old = std::getenv("TZ")) {
    had_ = true;
    old_ = old;
  }
  ::setenv("TZ", tz, 1);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (had_) ::setenv("TZ", old_.c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

void WriteRaw(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked after writing, so a file that fails to open also throws here.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void MakeDirRaw(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("mkdir failed: " + path);
}

bool ExistsRaw(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling symbolic link still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace ktb::testing
