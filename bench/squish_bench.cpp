// A Squish base of 2,000 messages: append them all to an empty base, open it and read
// every message. Measured in the same run against the *.MSG base doing the same, and
// against plain loops that write and read the same bytes as the Squish base (frame, index
// record and base header per message; then the index and every frame), once without and
// once with the two fsync calls per message that make each append durable. Every figure
// is the time per message; the ratios between them are what to watch.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/message_base.h"

namespace {

constexpr int kMessages = 2000;
constexpr uint16_t kCapacity = 2100;  // room for all of them in either format's list

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ktbsqbench-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) path_ = made;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A typical report: netmail with kludges and ten 60-character lines.
ktb::Message SampleMessage() {
  ktb::Message m;
  m.from = "KTB";
  m.to = "John Doe";
  m.subject = "KTB report message. (1/1)";
  m.date = ktb::DateStampNow();
  m.orig = {2, 5020, 1042, 0, ""};
  m.dest = {2, 5020, 100, 0, ""};
  m.attributes = ktb::kMsgPrivate | ktb::kMsgLocal;
  m.msgId.addr = m.orig;
  m.msgId.seq = 0x12345678;
  m.tearLine = "KTB V3.10";
  for (int i = 0; i < 10; ++i) m.text += std::string(60, static_cast<char>('a' + i)) + "\r";
  return m;
}

ktb::BaseLocation Location(char letter, const std::string& path) {
  ktb::BaseLocation where;
  where.letter = letter;
  where.path = path;
  return where;
}

void AppendOpenRead(benchmark::State& state, char letter, std::string (*place)(const ScratchDir&)) {
  const ktb::Message sample = SampleMessage();
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    const ktb::BaseLocation where = Location(letter, place(dir));
    ktb::Message work;
    ktb::MessageBase base;
    state.ResumeTiming();
    if (!base.Open(where, work, ktb::kKindNet, kCapacity)) state.SkipWithError("open failed");
    for (int i = 0; i < kMessages; ++i) {
      ktb::Message m = sample;
      if (!base.AppendMessage(m)) state.SkipWithError("append failed");
    }
    base.Close();
    base.Open(where, work, ktb::kKindNet, kCapacity);
    for (uint32_t i = 1; i <= base.count(); ++i) {
      base.GoTo(i);
      if (!base.ReadCurrent()) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(work.text.data());
    }
    state.PauseTiming();
    base.Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

std::string SquishPlace(const ScratchDir& d) { return d.path() + "/netmail"; }
std::string MsgPlace(const ScratchDir& d) { return d.path(); }

void BM_SquishAppendOpenRead(benchmark::State& state) { AppendOpenRead(state, 'S', &SquishPlace); }
BENCHMARK(BM_SquishAppendOpenRead)->Unit(benchmark::kMillisecond);

void BM_MsgAppendOpenRead(benchmark::State& state) { AppendOpenRead(state, 'M', &MsgPlace); }
BENCHMARK(BM_MsgAppendOpenRead)->Unit(benchmark::kMillisecond);

// The bytes one append writes into a new base: its frame (at 256) and its index record.
struct SquishBytes {
  std::string header;
  std::string frame;
  std::string record;
};

SquishBytes OneAppend() {
  ScratchDir dir;
  ktb::Message work;
  ktb::MessageBase base;
  ktb::Message m = SampleMessage();
  base.Open(Location('S', SquishPlace(dir)), work, ktb::kKindNet);
  base.AppendMessage(m);
  base.Close();
  std::string sqd, sqi;
  for (auto [name, out] : {std::pair{"/netmail.sqd", &sqd}, std::pair{"/netmail.sqi", &sqi}}) {
    const int fd = open((dir.path() + name).c_str(), O_RDONLY);
    char buf[65536];
    ssize_t n;
    while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
    if (fd >= 0) close(fd);
  }
  return {sqd.substr(0, 256), sqd.substr(256), sqi};
}

void PlainWriteRead(benchmark::State& state, bool sync) {
  const SquishBytes bytes = OneAppend();
  std::vector<char> record(bytes.record.size()), frame(bytes.frame.size());
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    const std::string sqd = dir.path() + "/plain.sqd", sqi = dir.path() + "/plain.sqi";
    state.ResumeTiming();
    int d = open(sqd.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    int x = open(sqi.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    off_t end = 256;
    for (int i = 0; i < kMessages; ++i) {
      benchmark::DoNotOptimize(pwrite(d, bytes.frame.data(), bytes.frame.size(), end));
      benchmark::DoNotOptimize(pwrite(x, bytes.record.data(), bytes.record.size(),
                                      static_cast<off_t>(i * bytes.record.size())));
      benchmark::DoNotOptimize(pwrite(d, bytes.header.data(), bytes.header.size(), 0));
      end += static_cast<off_t>(bytes.frame.size());
      if (sync) {
        fsync(d);
        fsync(x);
      }
    }
    close(d);
    close(x);
    d = open(sqd.c_str(), O_RDONLY);
    x = open(sqi.c_str(), O_RDONLY);
    for (int i = 0; i < kMessages; ++i) {
      benchmark::DoNotOptimize(pread(x, record.data(), record.size(), static_cast<off_t>(i * record.size())));
      benchmark::DoNotOptimize(
          pread(d, frame.data(), frame.size(), 256 + static_cast<off_t>(i) * static_cast<off_t>(frame.size())));
    }
    close(d);
    close(x);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_PlainSquishBytes(benchmark::State& state) { PlainWriteRead(state, false); }
BENCHMARK(BM_PlainSquishBytes)->Unit(benchmark::kMillisecond);

void BM_PlainSquishBytesSynced(benchmark::State& state) { PlainWriteRead(state, true); }
BENCHMARK(BM_PlainSquishBytesSynced)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
