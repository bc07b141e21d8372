// Scratch directories for file-area tests: a fresh temporary directory per test, removed
// with everything in it afterwards, and raw byte helpers to build fixtures by hand.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace ktb::testing {

class ScratchArea {
 public:
  ScratchArea() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ktbfa-XXXXXX").string();
    if (char* made = ::mkdtemp(tmpl.data())) path_ = made;
  }
  ~ScratchArea() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchArea(const ScratchArea&) = delete;
  ScratchArea& operator=(const ScratchArea&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  std::string MakeDir(std::string_view name) const {
    std::filesystem::create_directories(*this / name);
    return *this / name;
  }
  // Writes raw bytes to a file (relative to the scratch directory) and returns its path.
  std::string Put(std::string_view name, std::string_view bytes) const {
    std::string p = *this / name;
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  std::string Get(std::string_view name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(std::string_view name) const { return std::filesystem::exists(*this / name); }

 private:
  std::string path_;
};

// DOS text: each line followed by CR LF.
inline std::string Dos(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Local time of a file's modification, and setting it (whole seconds).
inline std::time_t MTimeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtime;
}
inline void SetMTime(const std::string& path, std::time_t t) {
  struct timespec times[2];
  times[0].tv_sec = t;
  times[0].tv_nsec = 0;
  times[1].tv_sec = t;
  times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}
// A local time from its parts (mktime).
inline std::time_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace ktb::testing
