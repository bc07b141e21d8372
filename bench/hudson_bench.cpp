// A Hudson board of 2,000 messages: append them all to an empty base, open the board and
// read every message, against the same work on a *.MSG directory (the baseline). Both
// report the time per message; the ratio of the two is the figure to watch. Every Hudson
// append ends with a commit (fsync of the files it changed) and the *.MSG base has none,
// so the directory's file system decides much of the ratio: run it with TMPDIR on a disk
// and on a tmpfs to see both parts.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "msgbase/message_base.h"

namespace {

using ktb::bench::SampleReport;
using ktb::bench::ScratchDir;

constexpr int kMessages = 2000;
// Room for every message in both formats (*.MSG lists numbers below its capacity only,
// and starts at 2).
constexpr uint16_t kCapacity = kMessages + 2;

ktb::BaseLocation Location(const ScratchDir& dir, char letter) {
  ktb::BaseLocation where;
  where.letter = letter;
  where.path = dir.path();
  where.board = 1;  // Hudson only
  return where;
}

void AppendAll(benchmark::State& state, const ktb::BaseLocation& where) {
  const ktb::Message sample = SampleReport();
  ktb::Message work;
  ktb::MessageBase base;
  if (!base.Open(where, work, ktb::kKindNet, kCapacity)) state.SkipWithError("open failed");
  for (int i = 0; i < kMessages; ++i) {
    ktb::Message m = sample;
    if (!base.AppendMessage(m)) state.SkipWithError("append failed");
  }
}

void OpenAndReadAll(benchmark::State& state, const ktb::BaseLocation& where) {
  ktb::Message work;
  ktb::MessageBase base;
  base.Open(where, work, ktb::kKindNet, kCapacity);
  if (base.count() != kMessages) state.SkipWithError("not every message listed");
  for (uint32_t i = 1; i <= base.count(); ++i) {
    base.GoTo(i);
    if (!base.ReadCurrent()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(work.text.data());
  }
}

void AppendOpenRead(benchmark::State& state, char letter) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      ScratchDir dir("ktbhudsonbench");
      const ktb::BaseLocation where = Location(dir, letter);
      state.ResumeTiming();
      AppendAll(state, where);
      OpenAndReadAll(state, where);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_HudsonAppendOpenRead(benchmark::State& state) { AppendOpenRead(state, 'Q'); }
BENCHMARK(BM_HudsonAppendOpenRead)->Unit(benchmark::kMillisecond);

void BM_MsgAppendOpenRead(benchmark::State& state) { AppendOpenRead(state, 'M'); }
BENCHMARK(BM_MsgAppendOpenRead)->Unit(benchmark::kMillisecond);

// Opening and reading alone, on a base made once.
void OpenRead(benchmark::State& state, char letter) {
  ScratchDir dir("ktbhudsonbench");
  const ktb::BaseLocation where = Location(dir, letter);
  AppendAll(state, where);
  for (auto _ : state) OpenAndReadAll(state, where);
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_HudsonOpenRead(benchmark::State& state) { OpenRead(state, 'Q'); }
BENCHMARK(BM_HudsonOpenRead)->Unit(benchmark::kMillisecond);

void BM_MsgOpenRead(benchmark::State& state) { OpenRead(state, 'M'); }
BENCHMARK(BM_MsgOpenRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
