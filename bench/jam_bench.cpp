// A JAM base of 2,000 messages: append them all to an empty base, open it and read every
// message. In the same run, the same workload on a *.MSG directory, and a plain C-library
// loop that writes and reads the same JAM bytes (header with subfields, text, index
// record) without any of the base's work (the baseline). Each reports the time per
// message; the ratios to the baseline are the figures to watch. The *OpenRead and
// CLibraryRead rows time the reading half alone.
//
// Every JAM append ends with a commit that syncs the three files it changed to the disk;
// the *.MSG base syncs nothing, and neither does the baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "msgbase/message_base.h"

namespace {

constexpr int kJamMessages = 2000;
// A *.MSG base lists the numbers 1 to 1,999 and never gives number 1 to a new message.
constexpr int kMsgMessages = 1998;

using ktb::bench::SampleReport;
using ktb::bench::ScratchDir;

bool OpenJam(ktb::MessageBase& base, ktb::Message& work, const std::string& dir) {
  ktb::BaseLocation where;
  where.letter = 'J';
  where.path = dir + "/netmail";
  where.lastreadName = "KTB";
  return base.Open(where, work, ktb::kKindNet);
}

// timeAppends false times only the open and the reads (the appends, with their syncs, are
// made with the clock stopped).
void AppendOpenRead(benchmark::State& state, bool jam, int messages, bool timeAppends = true) {
  const ktb::Message sample = SampleReport();
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    ktb::Message work;
    ktb::MessageBase base;
    if (timeAppends) state.ResumeTiming();
    const bool opened = jam ? OpenJam(base, work, dir.path()) : base.OpenMsg(dir.path(), work, ktb::kKindNet);
    if (!opened) state.SkipWithError("open failed");
    for (int i = 0; i < messages; ++i) {
      ktb::Message m = sample;
      if (!base.AppendMessage(m)) state.SkipWithError("append failed");
    }
    base.Close();
    if (!timeAppends) state.ResumeTiming();
    if (!(jam ? OpenJam(base, work, dir.path()) : base.OpenMsg(dir.path(), work, ktb::kKindNet)))
      state.SkipWithError("reopen failed");
    if (base.count() != messages) state.SkipWithError("not every message listed");
    for (uint32_t i = 1; i <= base.count(); ++i) {
      base.GoTo(i);
      if (!base.ReadCurrent()) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(work.text.data());
    }
    state.PauseTiming();
    base.Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * messages);
}

void BM_JamAppendOpenRead(benchmark::State& state) { AppendOpenRead(state, true, kJamMessages); }
BENCHMARK(BM_JamAppendOpenRead)->Unit(benchmark::kMillisecond);

void BM_MsgAppendOpenRead(benchmark::State& state) { AppendOpenRead(state, false, kMsgMessages); }
BENCHMARK(BM_MsgAppendOpenRead)->Unit(benchmark::kMillisecond);

void BM_JamOpenRead(benchmark::State& state) { AppendOpenRead(state, true, kJamMessages, false); }
BENCHMARK(BM_JamOpenRead)->Unit(benchmark::kMillisecond);

void BM_MsgOpenRead(benchmark::State& state) { AppendOpenRead(state, false, kMsgMessages, false); }
BENCHMARK(BM_MsgOpenRead)->Unit(benchmark::kMillisecond);

std::string ReadAll(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  char buf[4096];
  size_t n = 0;
  while (f != nullptr && (n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  if (f != nullptr) std::fclose(f);
  return bytes;
}

// The bytes one message takes in each file of a JAM base, as our base writes them.
struct JamMessageBytes {
  std::string header;  // header and subfields
  std::string text;
  std::string index;
};

JamMessageBytes OneMessageBytes() {
  ScratchDir dir;
  ktb::Message work;
  ktb::MessageBase base;
  ktb::Message m = SampleReport();
  OpenJam(base, work, dir.path());
  base.AppendMessage(m);
  base.Close();
  JamMessageBytes b;
  b.header = ReadAll(dir.path() + "/netmail.jhr").substr(1024);
  b.text = ReadAll(dir.path() + "/netmail.jdt");
  b.index = ReadAll(dir.path() + "/netmail.jdx");
  return b;
}

// The same bytes appended to three files and read back message by message with fopen,
// fwrite, fseek and fread, files kept open (timeWrites false: only the reads are timed).
void CLibraryWriteRead(benchmark::State& state, bool timeWrites) {
  const JamMessageBytes bytes = OneMessageBytes();
  std::vector<char> header(bytes.header.size()), text(bytes.text.size());
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    if (timeWrites) state.ResumeTiming();
    const std::string stem = dir.path() + "/netmail";
    std::FILE* jhr = std::fopen((stem + ".jhr").c_str(), "w+b");
    std::FILE* jdt = std::fopen((stem + ".jdt").c_str(), "w+b");
    std::FILE* jdx = std::fopen((stem + ".jdx").c_str(), "w+b");
    const std::string info(1024, '\0');
    std::fwrite(info.data(), 1, info.size(), jhr);
    for (int i = 0; i < kJamMessages; ++i) {
      std::fwrite(bytes.text.data(), 1, bytes.text.size(), jdt);
      std::fwrite(bytes.header.data(), 1, bytes.header.size(), jhr);
      std::fwrite(bytes.index.data(), 1, bytes.index.size(), jdx);
    }
    for (std::FILE* f : {jhr, jdt, jdx}) std::fflush(f);
    if (!timeWrites) state.ResumeTiming();
    for (int i = 0; i < kJamMessages; ++i) {
      std::fseek(jhr, static_cast<long>(1024 + i * bytes.header.size()), SEEK_SET);
      benchmark::DoNotOptimize(std::fread(header.data(), 1, header.size(), jhr));
      std::fseek(jdt, static_cast<long>(i * bytes.text.size()), SEEK_SET);
      benchmark::DoNotOptimize(std::fread(text.data(), 1, text.size(), jdt));
    }
    std::fclose(jhr);
    std::fclose(jdt);
    std::fclose(jdx);
  }
  state.SetItemsProcessed(state.iterations() * kJamMessages);
}

void BM_CLibraryWriteRead(benchmark::State& state) { CLibraryWriteRead(state, true); }
BENCHMARK(BM_CLibraryWriteRead)->Unit(benchmark::kMillisecond);

void BM_CLibraryRead(benchmark::State& state) { CLibraryWriteRead(state, false); }
BENCHMARK(BM_CLibraryRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
