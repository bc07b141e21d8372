// InfoNet answering one SEARCH request with a file-name search over 100 areas of 10,000
// description entries each, against `grep -ci` over the same FILES.BBS files in the same
// run (counter "ratio": InfoNet's time over grep's). One file per area matches, so the
// answer is a report of 100 hits, in several parts. The request is written afresh (without RCV) before
// every repetition; the netmail directory is emptied.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "config/areas.h"
#include "config/config_files.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "infonet/infonet_scan.h"
#include "log/log.h"
#include "netmail/netmail_run.h"
#include "netmail/netmail_scan.h"

namespace {

namespace fs = std::filesystem;
using ktb::bench::Seconds;
using ktb::bench::WriteFile;

constexpr int kAreas = 100;
constexpr int kEntries = 10000;
constexpr int kWanted = 4321;  // the entry that matches, in every area

std::string EntryName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%07d.ZIP", i);
  return name;
}

// The request as a tosser stores it in the *.MSG echo area.
std::string RequestMessage() {
  std::string m(190, '\0');
  auto text = [&m](size_t at, const std::string& s) { m.replace(at, s.size(), s); };
  text(0, "Bob Poster");
  text(36, "All");
  text(72, "SEARCH");
  text(144, "13 Dec 26  12:00:00");
  m[168] = 7;
  m[172] = static_cast<char>(5020 & 0xFF);
  m[173] = static_cast<char>(5020 >> 8);
  m += "\x01MSGID: 2:5020/7 00c0ffee\r" + EntryName(kWanted) + "\r--- X\r * Origin: A BBS (2:5020/7)\r";
  m += '\0';
  return m;
}

class BenchNode {
 public:
  BenchNode() : scratch_("ktbinfobench") {
    dir_ = scratch_.path();
    old_ = fs::current_path();
    fs::current_path(dir_);
    config_ = std::make_unique<ktb::ConfigFiles>();
    ktb::GeneralConfig& g = config_->general().record();
    g.Address = "2:332/100";
    g.Sysop = "Bench Sysop";
    g.Owner = "BenchNode";
    g.PleaseAlvl = 10;
    g.PleaseClvl = 50;
    g.PleaseMsgNum = 10;
    g.PleaseKb = 100;
    config_->general().WriteRecord(0);
    ktb::AreaList& areas = config_->areas();
    for (int a = 0; a < kAreas; ++a) {
      const fs::path area = dir_ / ("area" + std::to_string(a));
      fs::create_directories(area);
      std::string bbs;
      for (int i = 0; i < kEntries; ++i) bbs += EntryName(i) + "  Description of file " + std::to_string(i) + "\r\n";
      WriteFile(area / "FILES.BBS", bbs);
      WriteFile(area / EntryName(kWanted), "wanted");
      lists_.push_back((area / "FILES.BBS").string());
      areas.SetDefaults();
      areas.ParseAreaLine("$A" + std::to_string(a) + "," + area.string() + ",Area " + std::to_string(a) + ",0,N");
      areas.AddRecord();
    }
    ktb::InfoNetList& infoNet = config_->infoNet();
    infoNet.SetDefaults();
    infoNet.ParseInfoNetLine("?ECHO,M," + (dir_ / "echo").string() + ",0");
    infoNet.AddRecord();
    ktb::SetLogPath((dir_ / "KTB.LOG").string());
    ktb::SetLogLevel('N');
  }
  ~BenchNode() {
    config_.reset();
    ktb::SetLogPath("");
    std::error_code ec;
    fs::current_path(old_, ec);
  }

  // A fresh echo area with the request and an empty netmail directory.
  void Fresh() {
    for (const char* d : {"echo", "netmail"}) {
      fs::remove_all(dir_ / d);
      fs::create_directories(dir_ / d);
    }
    WriteFile(dir_ / "echo" / "1.MSG", RequestMessage());
  }

  ktb::ConfigFiles& config() { return *config_; }
  const fs::path& dir() const { return dir_; }
  const std::vector<std::string>& lists() const { return lists_; }

 private:
  ktb::bench::ScratchDir scratch_;
  fs::path dir_;
  fs::path old_;
  std::unique_ptr<ktb::ConfigFiles> config_;
  std::vector<std::string> lists_;
};

BenchNode& Node() {
  static BenchNode node;
  return node;
}

// One grep over every list; the seconds it took.
double GrepSeconds() {
  std::string command = "grep -ci " + EntryName(kWanted);
  for (const std::string& list : Node().lists()) command += " '" + list + "'";
  command += " >/dev/null";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return Seconds(std::chrono::steady_clock::now() - start);
}

void BM_GrepBaseline(benchmark::State& state) {
  Node();
  for (auto _ : state) {
    const double seconds = GrepSeconds();
    if (seconds < 0) state.SkipWithError("grep failed");
    state.SetIterationTime(seconds);
  }
}

// Manual time: one request answered.
void BM_InfoNetSearchRequest(benchmark::State& state) {
  BenchNode& node = Node();
  double infoNet = 0;
  double grep = 0;
  int rounds = 0;
  size_t parts = 0;
  for (auto _ : state) {
    node.Fresh();
    std::vector<uint16_t> messageList;
    ktb::RunSettings settings;
    settings.defaultZone = 2;
    settings.programDir = node.dir().string() + "/";
    settings.netmailPath = (node.dir() / "netmail").string();
    auto mail = std::make_unique<ktb::RunMail>();
    ktb::ParseAddress(mail->mainAddress, "2:332/100");
    auto run = std::make_unique<ktb::NetmailRun>(node.config(), settings, *mail, messageList);
    if (!mail->netmail.OpenMsg(settings.netmailPath, mail->work, ktb::kKindNet)) {
      state.SkipWithError("cannot open the netmail base");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    ktb::ScanInfoNetArea(*run, 0);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(seconds);
    if (mail->netmail.count() == 0) state.SkipWithError("the request was not answered");
    parts = mail->netmail.count();
    infoNet += seconds;
    grep += GrepSeconds();
    ++rounds;
  }
  state.counters["ratio"] = infoNet / grep;
  state.counters["grep_ms"] = grep / rounds * 1e3;
  state.counters["report_parts"] = static_cast<double>(parts);
}

BENCHMARK(BM_GrepBaseline)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InfoNetSearchRequest)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
