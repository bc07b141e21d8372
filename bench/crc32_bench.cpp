// Crc32File against zlib's crc32 over the same bytes already in memory (the baseline):
// the ratio shows what reading the file costs on top of the checksum itself.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <zlib.h>

#include "config/crc32.h"

namespace {

constexpr size_t kFileBytes = 16 * 1024 * 1024;

// One 16 MB file of pseudo-random bytes in a fresh temporary directory, removed at exit.
class TestFile {
 public:
  TestFile() : bytes_(kFileBytes, '\0') {
    // A xorshift32 generator (shifts 13, 17, 5) fills the buffer with the low byte of each state,
    // so every run writes the same bytes; a nonzero seed is needed because xorshift started at
    // zero stays at zero.
    uint32_t x = 2463534242u;
    for (char& c : bytes_) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    // mkdtemp replaces the six X's in place, which is why it is given the string's own mutable
    // buffer.
    std::string tmpl = (std::filesystem::temp_directory_path() / "ktbbench-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) dir_ = made;
    path_ = dir_ + "/DATA.ZIP";
    std::ofstream(path_, std::ios::binary).write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  }
  ~TestFile() {
    std::error_code ec;
    // The directory is removed only when mkdtemp made one, and errors are ignored because this
    // runs in a destructor.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::string& path() const { return path_; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::string dir_;
  std::string path_;
};

// A function-local static: whichever benchmark runs first builds the file, and both then share it
// until exit, so the 16 MB setup is never inside a timed loop.
const TestFile& File16M() {
  static TestFile file;
  return file;
}

void BM_Crc32File(benchmark::State& state) {
  const TestFile& f = File16M();
  // The expected checksum comes from the bytes in memory, once before the loop; each timed call is
  // checked against it, so a wrong result skips the run instead of reporting a misleading speed.
  uint32_t expected = static_cast<uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(f.bytes().data()), f.bytes().size()));
  for (auto _ : state) {
    uint32_t crc = ktb::Crc32File(f.path());
    if (crc != expected) state.SkipWithError("Crc32File differs from zlib");
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}

void BM_ZlibCrc32InMemory(benchmark::State& state) {
  const TestFile& f = File16M();
  for (auto _ : state) {
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(f.bytes().data()), f.bytes().size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}

// Real time is used because Crc32File waits on file reads, which CPU time would not count.
BENCHMARK(BM_ZlibCrc32InMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crc32File)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
