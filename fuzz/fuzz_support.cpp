/*
 * Implements the harness helpers: cutting one input into files on kPartSeparator and joining them
 * back, and a process-wide scratch directory that is made on the first Get, emptied and entered by
 * Fresh before each input, and removed at normal exit. Put, Get and MakeDir work relative to it
 * and swallow filesystem errors, so a harness sees failures only as missing or empty files.
 */
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "log/log.h"

namespace ktb::fuzz {

std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t minimum) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    // Example: "A" + separator + "B" + separator gives "A", "B" and a last empty part; empty input
    // gives one empty part.
    const size_t cut = all.find(kPartSeparator, start);
    parts.emplace_back(all.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) break;
    start = cut + kPartSeparator.size();
  }
  // Only grows: extra parts beyond minimum are kept.
  if (parts.size() < minimum) parts.resize(minimum);
  return parts;
}

// The inverse of SplitParts as long as no part contains the separator.
std::string JoinParts(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kPartSeparator;
    out += parts[i];
  }
  return out;
}

FuzzDir& FuzzDir::Get() {
  static FuzzDir dir;
  return dir;
}

FuzzDir::FuzzDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "";
  struct stat st;
  // An empty TMPDIR counts as unset.
  if (base.empty()) base = ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
  std::string templ = base + "/ktbfuzz.XXXXXX";
  // mkdtemp fills in the XXXXXX inside templ's own buffer, so templ then holds the real name.
  if (::mkdtemp(templ.data()) == nullptr) Fail("cannot make the scratch directory");
  path_ = templ;
  // Removed at exit; a crash leaves it for the sysadmin of the fuzzing box, with the input.
  // A copy of its own: the handler runs after this object is destroyed.
  static const std::string* removeAtExit = new std::string(path_);
  // The lambda captures nothing, so it converts to the plain function pointer atexit takes; the
  // path comes from the leaked static string.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(*removeAtExit, ec);
  });
}

const std::string& FuzzDir::Fresh() {
  std::error_code ec;
  // Out of the directory first: a harness may have left the current directory inside it.
  std::filesystem::current_path("/", ec);
  // With ec set the iterator starts at end, so a missing directory empties nothing.
  for (const auto& e : std::filesystem::directory_iterator(path_, ec)) {
    // Owner rights are added first so entries a harness made read-only can still be removed.
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(e.path(), ec);
  }
  // Relative paths used by the code under test then land in the scratch directory.
  std::filesystem::current_path(path_, ec);
  return path_;
}

void FuzzDir::Put(std::string_view rel, std::string_view bytes) const {
  const std::filesystem::path p = *this / rel;
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next line; write errors are not reported.
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FuzzDir::Get(std::string_view rel) const {
  std::ifstream in(*this / rel, std::ios::binary);
  // A missing file reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FuzzDir::MakeDir(std::string_view rel) const {
  const std::string p = *this / rel;
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p;
}

void Fail(const char* what) {
  std::fprintf(stderr, "ktb fuzz check failed: %s\n", what);
  std::abort();
}

void QuietLog() {
  // Later calls return at once, so the log settings are made once per process.
  static bool done = false;
  if (done) return;
  done = true;
  SetLogPath("");
  SetLogLevel('V');  // the verbose lines are code too
}

}  // namespace ktb::fuzz
