// A Hudson board of 2,000 messages: append them all to an empty base, open the board and
// read every message, against the same work on a *.MSG directory (the baseline). Both
// report the time per message; the ratio of the two is the figure to watch. Every Hudson
// append ends with a commit (fsync of the files it changed) and the *.MSG base has none,
// so the directory's file system decides much of the ratio: run it with TMPDIR on a disk
// and on a tmpfs to see both parts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "msgbase/attributes.h"
#include "msgbase/message_base.h"

namespace {

constexpr int kMessages = 2000;
// Room for every message in both formats (*.MSG lists numbers below its capacity only,
// and starts at 2).
constexpr uint16_t kCapacity = kMessages + 2;

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ktbhudsonbench-XXXXXX").string();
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

// Appends kMessages to an empty base at where, closes it, opens it again and reads every
// message.
void AppendOpenRead(benchmark::State& state, char letter, int board) {
  const ktb::Message sample = SampleMessage();
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    ktb::BaseLocation where;
    where.letter = letter;
    where.path = dir.path();
    where.board = board;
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
    if (base.count() != kMessages) state.SkipWithError("not every message listed");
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

void BM_HudsonAppendOpenRead(benchmark::State& state) { AppendOpenRead(state, 'Q', 1); }
BENCHMARK(BM_HudsonAppendOpenRead)->Unit(benchmark::kMillisecond);

void BM_MsgAppendOpenRead(benchmark::State& state) { AppendOpenRead(state, 'M', 0); }
BENCHMARK(BM_MsgAppendOpenRead)->Unit(benchmark::kMillisecond);

// Opening and reading alone: a board of kMessages made once, then opened and read.
void OpenRead(benchmark::State& state, char letter, int board) {
  ScratchDir dir;
  ktb::BaseLocation where;
  where.letter = letter;
  where.path = dir.path();
  where.board = board;
  ktb::Message work;
  {
    ktb::MessageBase base;
    base.Open(where, work, ktb::kKindNet, kCapacity);
    const ktb::Message sample = SampleMessage();
    for (int i = 0; i < kMessages; ++i) {
      ktb::Message m = sample;
      if (!base.AppendMessage(m)) state.SkipWithError("append failed");
    }
  }
  for (auto _ : state) {
    ktb::MessageBase base;
    base.Open(where, work, ktb::kKindNet, kCapacity);
    for (uint32_t i = 1; i <= base.count(); ++i) {
      base.GoTo(i);
      if (!base.ReadCurrent()) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(work.text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_HudsonOpenRead(benchmark::State& state) { OpenRead(state, 'Q', 1); }
BENCHMARK(BM_HudsonOpenRead)->Unit(benchmark::kMillisecond);

void BM_MsgOpenRead(benchmark::State& state) { OpenRead(state, 'M', 0); }
BENCHMARK(BM_MsgOpenRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
