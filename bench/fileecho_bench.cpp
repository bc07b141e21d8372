// The FileRouter against the work it cannot avoid, measured in the same run:
//  - 1,000 TICs with 2 KB files into one area with two links (one sends, one receives),
//    against copying the same files and computing their CRC-32 with zlib, and against the
//    same followed by one sync of the file system (the router's copies are durable before
//    the inbound files go);
//  - one big file through the router against cp of the same file plus its CRC-32, and
//    against the same made durable with a sync (the router syncs its copies before the
//    inbound files go). The size is KTB_BENCH_BIG_MB (default 256; 1024 for the full
//    gigabyte).
// Compare the times of each pair as a ratio; the router's CPU time per TIC is reported as
// the counter cpu_per_tic_us. The big-file pair counts wall time (cp runs as a child
// process, whose CPU time the benchmark does not see).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "fileecho/file_router.h"
#include "log/log.h"
#include "outbound/run_mail.h"
#include "runshare/run_settings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kTics = 1000;
constexpr size_t kSmallFile = 2048;

size_t BigFileBytes() {
  const char* mb = std::getenv("KTB_BENCH_BIG_MB");
  const long n = mb ? std::atol(mb) : 256;
  return static_cast<size_t>(n > 0 ? n : 256) << 20;
}

uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

uint32_t CrcOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buf(256 * 1024);
  uLong crc = 0;
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buf.data()), static_cast<size_t>(in.gcount()));
  return static_cast<uint32_t>(crc);
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A node directory with one area FILES linked to 2:332/200 (sends) and 2:332/300
// (receives, crash), a BinkleyTerm outbound, and the log in the node directory. It is the
// current directory while it lives, as for a run.
class BenchNode {
 public:
  BenchNode() {
    std::string tmpl = (fs::temp_directory_path() / "ktbbench-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    previous_ = fs::current_path();
    fs::current_path(root_);
    for (const char* d : {"in", "out", "bad", "rel", "bink", "files", "copies"}) fs::create_directory(d);
    config_ = std::make_unique<ktb::ConfigFiles>();
    ktb::GeneralConfig& g = config_->general().record();
    ktb::SetGeneralDefaults(g);
    g.Address = "2:332/100";
    g.FilesIn = "in";
    g.FilesOut = "out";
    g.FilesBad = "bad";
    g.FilesRel = "rel";
    g.CheckCRC = 'Y';
    g.TimeZone = "UTC";
    ktb::AreaList& areas = config_->areas();
    areas.SetDefaults();
    areas.ParseAreaLine("$FILES,files,Bench files,0,N,N,0");
    areas.SetRouteLink("@2:332/200,SECRET,*", 2);
    areas.SetRouteLink("@2:332/300,P3,C", 2);
    areas.AppendRecord();
    settings.programDir = root_ + "/";
    settings.defaultZone = 2;
    settings.today = ktb::DateStampNow();
    ktb::ParseAddress(mail.mainAddress, "2:332/100");
    mail.outboundKind = ktb::kOutboundBinkley;
    mail.outboundPath = root_ + "/bink";
    ktb::SetLogPath(root_ + "/KTB.LOG");
  }
  ~BenchNode() {
    ktb::SetLogPath("");
    config_.reset();
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Everything a router pass leaves behind, so that the next pass starts from the same
  // state: the area, the outbound, the outgoing TICs, the dupe database and the log.
  void Reset() {
    for (const char* d : {"files", "bink", "out", "copies"}) {
      fs::remove_all(d);
      fs::create_directory(d);
    }
    for (const auto& e : fs::directory_iterator(".")) {
      const std::string name = e.path().filename().string();
      if (name.size() > 4 && name.substr(name.size() - 4) == ".KTD") fs::remove(e.path());
    }
    fs::remove("KTB.LOG");
  }

  void PutTic(const std::string& name, const std::string& file, uint32_t crc) const {
    char crcText[16];
    std::snprintf(crcText, sizeof crcText, "%X", crc);
    Write("in/" + name,
          "Area FILES\r\nFile " + file + "\r\nDesc Benchmark file " + file + "\r\nCrc " + crcText +
              "\r\nOrigin 2:332/200\r\nFrom 2:332/200\r\nPw SECRET\r\nPath 2:332/200 1 x\r\n"
              "Seenby 2:332/200\r\nSeenby 2:332/100\r\n");
  }

  void Route() { ktb::RunFileRouter(*config_, settings, mail); }

  const std::string& root() const { return root_; }
  ktb::RunSettings settings;
  ktb::RunMail mail;

 private:
  std::string root_;
  fs::path previous_;
  std::unique_ptr<ktb::ConfigFiles> config_;
};

std::string SmallName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%07d.ZIP", i);
  return name;
}

std::string SmallContent(int i) {
  std::string bytes(kSmallFile, '\0');
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 131 + static_cast<size_t>(i)) & 0xFF);
  return bytes;
}

// syncfs of the file system the path is on.
bool SyncFileSystemOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::syncfs(fd) == 0;
  if (fd >= 0) ::close(fd);
  return synced;
}

// Inbound files (and TICs) for one pass.
void PutSmallFiles(BenchNode& node, bool withTics) {
  for (int i = 0; i < kTics; ++i) {
    const std::string content = SmallContent(i);
    Write("in/" + SmallName(i), content);
    if (withTics) node.PutTic("T" + std::to_string(i) + ".TIC", SmallName(i), Crc(content));
  }
}

// Copies of the inbound files and their CRC-32, and when durable one sync of the file
// system, as the router makes its copies durable before the inbound files and TICs go.
void CopyAndCrc1000Files(benchmark::State& state, bool durable) {
  BenchNode node;
  for (auto _ : state) {
    state.PauseTiming();
    node.Reset();
    PutSmallFiles(node, false);
    ::sync();  // the setup's writes are not the copy's to wait for
    state.ResumeTiming();
    uint32_t sum = 0;
    for (int i = 0; i < kTics; ++i) {
      const std::string from = "in/" + SmallName(i);
      sum ^= CrcOfFile(from);
      fs::copy_file(from, "copies/" + SmallName(i));
    }
    if (durable && !SyncFileSystemOf("copies")) state.SkipWithError("sync failed");
    benchmark::DoNotOptimize(sum);
  }
}

void BM_Baseline_CopyAndCrc1000Files(benchmark::State& state) { CopyAndCrc1000Files(state, false); }
BENCHMARK(BM_Baseline_CopyAndCrc1000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Baseline_CopyCrcAndSync1000Files(benchmark::State& state) { CopyAndCrc1000Files(state, true); }
BENCHMARK(BM_Baseline_CopyCrcAndSync1000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FileRouter1000Tics(benchmark::State& state) {
  BenchNode node;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    node.Reset();
    PutSmallFiles(node, true);
    ::sync();  // as for the baselines
    const double before = CpuSeconds();
    state.ResumeTiming();
    node.Route();
    state.PauseTiming();
    cpu += CpuSeconds() - before;
    if (!fs::exists("files/" + SmallName(kTics - 1)) || !fs::is_empty("in")) state.SkipWithError("not all imported");
    state.ResumeTiming();
  }
  state.counters["cpu_per_tic_us"] = cpu * 1e6 / (static_cast<double>(state.iterations()) * kTics);
}
BENCHMARK(BM_FileRouter1000Tics)->Unit(benchmark::kMillisecond)->Iterations(5);

// One big file, made once per benchmark.
std::string MakeBigFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  std::string block(1 << 20, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
  uLong crc = 0;
  for (size_t done = 0; done < BigFileBytes(); done += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(block.data()), block.size());
  }
  char text[16];
  std::snprintf(text, sizeof text, "%lX", crc);
  return text;
}

// cp of a file that has just arrived, its CRC-32, and when durable a sync of the file
// system, as the router makes its copies durable (one sync at the end of its pass) before
// the inbound files go.
void CpAndCrcBigFile(benchmark::State& state, bool durable) {
  BenchNode node;
  const std::string big = node.root() + "/big.bin";
  MakeBigFile(big);
  const std::string source = node.root() + "/in/BIG.BIN";
  const std::string target = node.root() + "/copies/BIG.BIN";
  for (auto _ : state) {
    state.PauseTiming();
    node.Reset();
    fs::remove(source);
    fs::copy_file(big, source);
    ::sync();  // the setup's own writes are not the copy's to wait for
    state.ResumeTiming();
    char* argv[] = {const_cast<char*>("cp"), const_cast<char*>("--preserve=timestamps"),
                    const_cast<char*>(source.c_str()), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid;
    int status = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) < 0 ||
        status != 0)
      state.SkipWithError("cp failed");
    benchmark::DoNotOptimize(CrcOfFile(source));
    if (durable && !SyncFileSystemOf(target)) state.SkipWithError("sync failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BigFileBytes()));
}

void BM_Baseline_CpAndCrcBigFile(benchmark::State& state) { CpAndCrcBigFile(state, false); }
BENCHMARK(BM_Baseline_CpAndCrcBigFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Baseline_CpSyncAndCrcBigFile(benchmark::State& state) { CpAndCrcBigFile(state, true); }
BENCHMARK(BM_Baseline_CpSyncAndCrcBigFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FileRouterBigFile(benchmark::State& state) {
  BenchNode node;
  const std::string big = node.root() + "/big.bin";
  const std::string crc = MakeBigFile(big);
  for (auto _ : state) {
    state.PauseTiming();
    node.Reset();
    fs::copy_file(big, "in/BIG.BIN");
    ::sync();  // as for the baselines: the setup's writes are not the router's to wait for
    Write("in/BIG.TIC", "Area FILES\r\nFile BIG.BIN\r\nCrc " + crc +
                            "\r\nFrom 2:332/200\r\nPw SECRET\r\nPath 2:332/200 1 x\r\n");
    state.ResumeTiming();
    node.Route();
    state.PauseTiming();
    if (!fs::exists("files/BIG.BIN") || fs::exists("in/BIG.BIN")) state.SkipWithError("not imported");
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BigFileBytes()));
}
BENCHMARK(BM_FileRouterBigFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
