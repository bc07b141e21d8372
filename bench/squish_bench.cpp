// A Squish base of 2,000 messages: append them all to an empty base, open it and read
// every message. Measured in the same run against the *.MSG base doing the same, and
// against plain loops that write and read the same bytes as the Squish base (frame, index
// record and base header per message; then each index record and frame), once without and
// once with the two fsync calls per message that make each append durable. The reading
// alone is measured the same three ways. Every figure is the time per message; the ratios
// between them are what to watch.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "msgbase/message_base.h"
#include "platform/bytes.h"

namespace {

constexpr int kMessages = 2000;
constexpr uint16_t kCapacity = 2100;  // room for all of them in either format's list

using ktb::bench::SampleReport;
using ktb::bench::ScratchDir;

ktb::BaseLocation Location(char letter, const std::string& path) {
  ktb::BaseLocation where;
  where.letter = letter;
  where.path = path;
  return where;
}

void AppendOpenRead(benchmark::State& state, char letter, std::string (*place)(const ScratchDir&)) {
  const ktb::Message sample = SampleReport();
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
  ktb::Message m = SampleReport();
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

void PutU32At(std::string& bytes, size_t at, uint32_t v) {
  ktb::PutU32(reinterpret_cast<uint8_t*>(bytes.data() + at), v);
}

// The base of kMessages copies of the one message, chained and indexed as appends leave it.
void WriteAssembledBase(const std::string& stem, const SquishBytes& one) {
  const uint32_t length = static_cast<uint32_t>(one.frame.size());
  std::string sqd = one.header, sqi;
  for (uint32_t i = 0; i < kMessages; ++i) {
    const uint32_t at = 256 + i * length;
    std::string frame = one.frame;
    PutU32At(frame, 4, i + 1 < kMessages ? at + length : 0);  // next
    PutU32At(frame, 8, i > 0 ? at - length : 0);              // previous
    sqd += frame;
    std::string record = one.record;
    PutU32At(record, 0, at);
    PutU32At(record, 4, i + 1);
    sqi += record;
  }
  PutU32At(sqd, 4, kMessages);
  PutU32At(sqd, 8, kMessages);
  PutU32At(sqd, 20, kMessages + 1);
  PutU32At(sqd, 104, 256);
  PutU32At(sqd, 108, 256 + (kMessages - 1) * length);
  PutU32At(sqd, 120, static_cast<uint32_t>(sqd.size()));
  for (auto [name, bytes] : {std::pair{".sqd", &sqd}, std::pair{".sqi", &sqi}}) {
    const int fd = open((stem + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(write(fd, bytes->data(), bytes->size()));
    close(fd);
  }
}

// What the base does per message, without the base: write the frame, the index record
// and the base header; afterwards read each index record and frame.
void PlainWrite(const std::string& stem, const SquishBytes& bytes, bool sync) {
  const int d = open((stem + ".sqd").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  const int x = open((stem + ".sqi").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  off_t end = 256;
  for (int i = 0; i < kMessages; ++i) {
    benchmark::DoNotOptimize(pwrite(d, bytes.frame.data(), bytes.frame.size(), end));
    benchmark::DoNotOptimize(
        pwrite(x, bytes.record.data(), bytes.record.size(), static_cast<off_t>(i * bytes.record.size())));
    benchmark::DoNotOptimize(pwrite(d, bytes.header.data(), bytes.header.size(), 0));
    end += static_cast<off_t>(bytes.frame.size());
    if (sync) {
      fsync(d);
      fsync(x);
    }
  }
  close(d);
  close(x);
}

void PlainRead(const std::string& stem, const SquishBytes& bytes) {
  std::vector<char> record(bytes.record.size()), frame(bytes.frame.size());
  const int d = open((stem + ".sqd").c_str(), O_RDONLY);
  const int x = open((stem + ".sqi").c_str(), O_RDONLY);
  for (int i = 0; i < kMessages; ++i) {
    benchmark::DoNotOptimize(pread(x, record.data(), record.size(), static_cast<off_t>(i * record.size())));
    benchmark::DoNotOptimize(
        pread(d, frame.data(), frame.size(), 256 + static_cast<off_t>(i) * static_cast<off_t>(frame.size())));
  }
  close(d);
  close(x);
}

void PlainWriteRead(benchmark::State& state, bool sync) {
  const SquishBytes bytes = OneAppend();
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    const std::string stem = dir.path() + "/plain";
    state.ResumeTiming();
    PlainWrite(stem, bytes, sync);
    PlainRead(stem, bytes);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_PlainSquishBytes(benchmark::State& state) { PlainWriteRead(state, false); }
BENCHMARK(BM_PlainSquishBytes)->Unit(benchmark::kMillisecond);

void BM_PlainSquishBytesSynced(benchmark::State& state) { PlainWriteRead(state, true); }
BENCHMARK(BM_PlainSquishBytesSynced)->Unit(benchmark::kMillisecond);

// Reading alone (the appends above are bound by their fsync calls): open a base of
// kMessages and read every message.
void OpenReadAll(benchmark::State& state, const ktb::BaseLocation& where) {
  ktb::Message work;
  ktb::MessageBase base;
  for (auto _ : state) {
    if (!base.Open(where, work, ktb::kKindNet, kCapacity) || base.count() != kMessages)
      state.SkipWithError("open failed");
    for (uint32_t i = 1; i <= base.count(); ++i) {
      base.GoTo(i);
      if (!base.ReadCurrent()) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(work.text.data());
    }
    base.Close();
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_SquishOpenRead(benchmark::State& state) {
  ScratchDir dir;
  WriteAssembledBase(SquishPlace(dir), OneAppend());
  OpenReadAll(state, Location('S', SquishPlace(dir)));
}
BENCHMARK(BM_SquishOpenRead)->Unit(benchmark::kMillisecond);

void BM_MsgOpenRead(benchmark::State& state) {
  ScratchDir dir;
  {
    ktb::Message work;
    ktb::MessageBase base;
    base.Open(Location('M', MsgPlace(dir)), work, ktb::kKindNet, kCapacity);
    for (int i = 0; i < kMessages; ++i) {
      ktb::Message m = SampleReport();
      base.AppendMessage(m);
    }
  }
  OpenReadAll(state, Location('M', MsgPlace(dir)));
}
BENCHMARK(BM_MsgOpenRead)->Unit(benchmark::kMillisecond);

void BM_PlainSquishRead(benchmark::State& state) {
  ScratchDir dir;
  const SquishBytes bytes = OneAppend();
  WriteAssembledBase(SquishPlace(dir), bytes);
  for (auto _ : state) PlainRead(SquishPlace(dir), bytes);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainSquishRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
