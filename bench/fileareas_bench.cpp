// Area listing and description search over 10,000 files with a 10,000-entry description
// list, against the baseline of reading that list and listing the directory once; and
// CopyFile of a 200 MB file against cp. Compare the times of each pair as a ratio.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fileareas/file_ops.h"
#include "fileareas/listings.h"
#include "platform/dir.h"
#include "platform/file.h"

// Passed to posix_spawnp so that cp runs with this process's environment, including PATH for the
// lookup.
extern char** environ;

namespace {

constexpr int kFiles = 10000;
constexpr size_t kBigFile = 200u * 1024 * 1024;

// Keeps a running byte total so the listing work cannot be optimized away; every line it is given
// returns false.
class DiscardLines : public ktb::LineSink {
 public:
  bool Line(std::string_view text) override {
    bytes_ += text.size();
    return false;
  }
  size_t bytes_ = 0;
};

// One scratch area for the whole run, removed at exit.
struct BenchArea {
  std::string root;
  std::string area;
  std::string big;
  ktb::FileAreaSettings settings;

  BenchArea() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ktbbench-XXXXXX").string();
    root = ::mkdtemp(tmpl.data());
    area = root + "/area";
    std::filesystem::create_directory(area);
    // The '>' and 31 match the continuation lines written below: 31 spaces, then '>'.
    settings.style = ktb::DeriveDescriptionStyle('Y', "[  0]", '>', 31);
    std::string list = "  Benchmark area\r\n @=>\r\n";
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      // Names run from F0000000.ZIP to F0009999.ZIP, and each file holds its own index as text.
      std::snprintf(name, sizeof name, "F%07d.ZIP", i);
      std::ofstream(area + "/" + name) << i;
      list += std::string(name) + "  [ 12] Archive number " + std::to_string(i) +
              " with a description long enough to be wrapped at forty-five columns\r\n" +
              std::string(31, ' ') + ">second line of file " + std::to_string(i) + "\r\n";
    }
    // Written in binary so that the "\r\n" line ends reach the file exactly as built.
    std::ofstream(area + "/FILES.BBS", std::ios::binary) << list;
  }
  ~BenchArea() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  // Made only on first call, so only the copy benchmarks pay for it: 200 blocks of 1 MiB, which
  // exactly fill kBigFile.
  void MakeBigFile() {
    if (!big.empty()) return;
    big = root + "/big.bin";
    std::ofstream out(big, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
    for (size_t done = 0; done < kBigFile; done += block.size()) out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
};

// One area shared by all benchmarks, built on the first call before any timed loop and removed at
// exit.
BenchArea& Area() {
  static BenchArea area;
  return area;
}

// The least I/O the listing and search must do: one read of FILES.BBS and one directory scan.
void BM_BaselineReadListAndDirectory(benchmark::State& state) {
  BenchArea& a = Area();
  for (auto _ : state) {
    auto bytes = ktb::ReadWholeFile(a.area + "/FILES.BBS");
    auto entries = ktb::ListDirectory(a.area, "*.*", ktb::kListFilesAndDirs);
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(BM_BaselineReadListAndDirectory)->Unit(benchmark::kMillisecond);

void BM_ListDescriptions(benchmark::State& state) {
  BenchArea& a = Area();
  for (auto _ : state) {
    DiscardLines sink;
    int n = ktb::ListDescriptions(a.area, "", a.settings, &sink);
    // Every one of the 10,000 files has a list entry, so any other count means the listing went
    // wrong.
    if (n != kFiles) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sink.bytes_);
  }
}
BENCHMARK(BM_ListDescriptions)->Unit(benchmark::kMillisecond);

void BM_SearchDescriptions(benchmark::State& state) {
  BenchArea& a = Area();
  for (auto _ : state) {
    DiscardLines sink;
    // Only entry 9999's second line contains "file 9999", since no higher index exists; the check
    // expects exactly that one hit.
    int n = ktb::SearchDescriptions(a.area + "/*.*", "FILE 9999", a.settings, &sink);
    if (n != 1) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(sink.bytes_);
  }
}
BENCHMARK(BM_SearchDescriptions)->Unit(benchmark::kMillisecond);

void BM_CopyFile200MB(benchmark::State& state) {
  BenchArea& a = Area();
  a.MakeBigFile();
  const std::string target = a.root + "/copy.bin";
  for (auto _ : state) {
    if (ktb::CopyFile(a.big, target) != 0) state.SkipWithError("copy failed");
    // The copy is deleted with the clock stopped, so each timed copy starts with no target file.
    state.PauseTiming();
    std::filesystem::remove(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBigFile));
}
// Only five iterations, because each one writes 200 MB.
BENCHMARK(BM_CopyFile200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Cp200MB(benchmark::State& state) {
  BenchArea& a = Area();
  a.MakeBigFile();
  const std::string target = a.root + "/cp.bin";
  for (auto _ : state) {
    // cp --preserve=timestamps: the same work as CopyFile (contents and date).
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>("--preserve=timestamps"), a.big.data(),
                    const_cast<char*>(target.c_str()), nullptr};
    pid_t pid;
    int status = 0;
    // A failed spawn, a failed wait or a nonzero exit status from cp all skip the run.
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) < 0 ||
        status != 0) {
      state.SkipWithError("cp failed");
    }
    state.PauseTiming();
    std::filesystem::remove(target);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBigFile));
}
BENCHMARK(BM_Cp200MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
