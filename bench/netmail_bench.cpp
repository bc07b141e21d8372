// The netmail robot over a *.MSG base of 1,000 command messages from listed users, each
// "Files $FILES" over an area of 2,000 files: the scan, the sender checks, the
// interpreter, the listing and the report parts written back into the base. Reported per
// message, against the baseline of listing the same FILES.BBS once with ListDescriptions
// into a sink that discards the lines (counter "ratio"), with the peak resident memory
// of the process (counter "peak_rss_MB").
//
// Each report is about 16 parts long, more than the 2,000-entry list of a *.MSG base
// holds for 1,000 messages, so the bench opens the base with a larger list; everything
// else runs as in a normal run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "config/address.h"
#include "config/areas.h"
#include "config/config_files.h"
#include "config/general_config.h"
#include "config/users.h"
#include "fileareas/line_sink.h"
#include "fileareas/listings.h"
#include "fileareas/settings.h"
#include "msgbase/message.h"
#include "netmail/netmail_run.h"
#include "netmail/netmail_scan.h"
#include "log/log.h"

namespace {

namespace fs = std::filesystem;
using ktb::bench::Seconds;
using ktb::bench::WriteFile;

constexpr int kMessages = 1000;
constexpr int kFiles = 2000;
constexpr int kUsers = 100;
constexpr uint16_t kBenchCapacity = 60000;
constexpr int kBaselineRounds = 20;

class DiscardSink : public ktb::LineSink {
 public:
  bool Line(std::string_view) override { return false; }
};

// One stored *.MSG message: the 190-byte header, then the text and a NUL.
std::string CommandMessage(int user) {
  std::string m(190, '\0');
  auto text = [&m](size_t at, const std::string& s) { m.replace(at, s.size(), s); };
  auto u16 = [&m](size_t at, unsigned v) {
    m[at] = static_cast<char>(v & 0xFF);
    m[at + 1] = static_cast<char>(v >> 8);
  };
  text(0, "User " + std::to_string(user));
  text(36, "KTB");
  text(72, "PW" + std::to_string(user));
  text(144, "13 Dec 26  12:00:00");
  u16(166, 100);
  u16(168, static_cast<unsigned>(1000 + user));
  u16(172, 332);
  u16(174, 332);
  m += "\x01INTL 2:332/100 2:332/" + std::to_string(1000 + user) + "\r";
  m += "Files $FILES\r";
  m += '\0';
  return m;
}

// The node: record files, the area with its FILES.BBS, and the log, in a temporary
// directory that is the current directory while the bench runs.
class BenchNode {
 public:
  BenchNode() {
    std::string tmpl = (fs::temp_directory_path() / "ktbnetbench-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) dir_ = made;
    old_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directories(dir_ / "files");
    std::string bbs;
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%07d.ZIP", i);
      WriteFile(dir_ / "files" / name, std::string(static_cast<size_t>(100 + i % 900), 'z'));
      bbs += std::string(name) + " Description of file " + std::to_string(i) + "\r\n";
    }
    WriteFile(dir_ / "files" / "FILES.BBS", bbs);
    config_ = std::make_unique<ktb::ConfigFiles>();
    ktb::GeneralConfig& g = config_->general().record();
    g.Address = "2:332/100";
    g.Sysop = "Bench Sysop";
    g.Owner = "BenchNode";
    g.DelMsg = 'N';
    g.LogLevel = 'N';
    config_->general().WriteRecord(0);
    ktb::AreaList& areas = config_->areas();
    areas.SetDefaults();
    areas.ParseAreaLine("$FILES," + (dir_ / "files").string() + ",Bench files,0,N");
    areas.AddRecord();
    ktb::UserList& users = config_->users();
    for (int u = 0; u < kUsers; ++u) {
      users.SetDefaults();
      users.ParseUserLine("2:332/" + std::to_string(1000 + u) + ",User " + std::to_string(u) + ",PW" +
                          std::to_string(u) + ",100,100,N,100,0,N");
      users.AddRecord();
    }
    ktb::SetLogPath((dir_ / "KTB.LOG").string());
    ktb::SetLogLevel('N');
  }
  ~BenchNode() {
    config_.reset();
    ktb::SetLogPath("");
    std::error_code ec;
    fs::current_path(old_, ec);
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  // A fresh netmail directory holding the command messages, and no scan marker, so every
  // repetition executes all of them again.
  fs::path FreshNetmail() {
    ktb::GeneralConfig& g = config_->general().record();
    g.LastScanNumber = 0;
    g.LastScanMark.clear();
    config_->general().WriteRecord(0);
    const fs::path netmail = dir_ / "netmail";
    std::error_code ec;
    fs::remove_all(netmail, ec);
    fs::create_directories(netmail);
    for (int i = 0; i < kMessages; ++i)
      WriteFile(netmail / (std::to_string(i + 1) + ".MSG"), CommandMessage(i % kUsers));
    return netmail;
  }

  ktb::ConfigFiles& config() { return *config_; }
  fs::path area() const { return dir_ / "files"; }

 private:
  fs::path dir_;
  fs::path old_;
  std::unique_ptr<ktb::ConfigFiles> config_;
};

BenchNode& Node() {
  static BenchNode node;
  return node;
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Seconds for one listing of the area into a discarded sink.
double BaselineSeconds() {
  const std::string area = Node().area().string();
  const ktb::FileAreaSettings settings;
  DiscardSink sink;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kBaselineRounds; ++i) benchmark::DoNotOptimize(ktb::ListDescriptions(area, "", settings, &sink));
  return Seconds(std::chrono::steady_clock::now() - start) / kBaselineRounds;
}

void BM_ListDescriptionsBaseline(benchmark::State& state) {
  const std::string area = Node().area().string();
  const ktb::FileAreaSettings settings;
  DiscardSink sink;
  int listed = 0;
  for (auto _ : state) {
    listed = ktb::ListDescriptions(area, "", settings, &sink);
    benchmark::DoNotOptimize(listed);
  }
  if (listed != kFiles) state.SkipWithError("the area did not list every file");
}

// Manual time: the time per command message.
void BM_NetmailFilesMessages(benchmark::State& state) {
  BenchNode& node = Node();
  const double baseline = BaselineSeconds();
  size_t written = 0;
  for (auto _ : state) {
    const fs::path netmail = node.FreshNetmail();
    std::vector<uint16_t> messageList;
    ktb::RunSettings settings;
    settings.defaultZone = 2;
    auto mail = std::make_unique<ktb::RunMail>();
    ktb::ParseAddress(mail->mainAddress, "2:332/100");
    auto run = std::make_unique<ktb::NetmailRun>(node.config(), settings, *mail, messageList);
    if (!mail->netmail.OpenMsg(netmail.string(), mail->work, ktb::kKindNet, kBenchCapacity)) {
      state.SkipWithError("cannot open the netmail base");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    ktb::NetmailScan(*run);
    ktb::MessageLoop(*run);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(seconds / kMessages);
    written = run->mail.netmail.count() - static_cast<size_t>(kMessages);
    if (messageList.size() != static_cast<size_t>(kMessages)) state.SkipWithError("not every message listed");
    state.counters["ratio"] = seconds / kMessages / baseline;
  }
  state.counters["baseline_ms"] = baseline * 1e3;
  state.counters["parts_per_msg"] = static_cast<double>(written) / kMessages;
  state.counters["peak_rss_MB"] = PeakRssMb();
}

BENCHMARK(BM_ListDescriptionsBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetmailFilesMessages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
