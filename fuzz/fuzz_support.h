// What the harnesses share: a scratch directory that lives for the whole fuzzing process
// (emptied before every input), and the split of one input into the files of a format that
// keeps several (a base's files, a record file and its index).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktb::fuzz {

// Between two files of one input. Seeds are files joined with it (make_seeds writes them).
inline constexpr std::string_view kPartSeparator = "\n@@KTB-FILE@@\n";

// The input cut at every separator; always at least `minimum` parts (missing ones empty).
std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t minimum);
// Files joined into one input.
std::string JoinParts(const std::vector<std::string>& parts);

// One directory under $TMPDIR (/dev/shm when it exists: the harnesses write many small
// files), made once per process and emptied by Fresh() before each input.
class FuzzDir {
 public:
  static FuzzDir& Get();
  // Empties the directory and makes it the current one; returns its path (no trailing /).
  const std::string& Fresh();
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view rel) const { return path_ + "/" + std::string(rel); }
  // Writes a file (parents made).
  void Put(std::string_view rel, std::string_view bytes) const;
  std::string Get(std::string_view rel) const;
  std::string MakeDir(std::string_view rel) const;

 private:
  FuzzDir();
  std::string path_;
};

// A harness's own check failed: the input shows a fault (libFuzzer reports it as a crash).
[[noreturn]] void Fail(const char* what);

// The log of the code under test goes to a file in the scratch directory (the console is
// closed): set once per process.
void QuietLog();

}  // namespace ktb::fuzz
