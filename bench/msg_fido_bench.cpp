// A *.MSG base of 1,999 messages: append them all to an empty directory, open the base and
// read every message, against a plain C-library loop that writes and reads the same file
// bytes (the baseline). Both report the time per message; the ratio of the two is the
// figure to watch.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/message_base.h"

namespace {

constexpr int kMessages = 1999;

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ktbmsgbench-XXXXXX").string();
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
  m.orig.zone = 2;
  m.orig.net = 5020;
  m.orig.node = 1042;
  m.dest.zone = 2;
  m.dest.net = 5020;
  m.dest.node = 100;
  m.attributes = ktb::kMsgPrivate | ktb::kMsgLocal;
  m.msgId.addr = m.orig;
  m.msgId.seq = 0x12345678;
  m.tearLine = "KTB V3.10";
  for (int i = 0; i < 10; ++i) m.text += std::string(60, static_cast<char>('a' + i)) + "\r";
  return m;
}

void BM_MsgBaseAppendOpenRead(benchmark::State& state) {
  const ktb::Message sample = SampleMessage();
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    ktb::Message work;
    ktb::MessageBase base;
    state.ResumeTiming();
    base.OpenMsg(dir.path(), work, ktb::kKindNet);
    for (int i = 0; i < kMessages; ++i) {
      ktb::Message m = sample;
      if (!base.AppendMessage(m)) state.SkipWithError("append failed");
    }
    base.Close();
    base.OpenMsg(dir.path(), work, ktb::kKindNet);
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
BENCHMARK(BM_MsgBaseAppendOpenRead)->Unit(benchmark::kMillisecond);

// The same file bytes, written and read back with fopen, fwrite and fread.
void BM_CLibraryWriteRead(benchmark::State& state) {
  std::string bytes;
  {
    ScratchDir dir;
    ktb::Message work;
    ktb::MessageBase base;
    ktb::Message m = SampleMessage();
    base.OpenMsg(dir.path(), work, ktb::kKindNet);
    base.AppendMessage(m);
    std::FILE* f = std::fopen((dir.path() + "/2.msg").c_str(), "rb");
    char buf[4096];
    size_t n = 0;
    while (f != nullptr && (n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    if (f != nullptr) std::fclose(f);
  }
  std::vector<char> in(bytes.size() + 1);
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir;
    state.ResumeTiming();
    for (int i = 0; i < kMessages; ++i) {
      const std::string name = dir.path() + "/" + std::to_string(i + 2) + ".msg";
      std::FILE* f = std::fopen(name.c_str(), "wb");
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    for (int i = 0; i < kMessages; ++i) {
      const std::string name = dir.path() + "/" + std::to_string(i + 2) + ".msg";
      std::FILE* f = std::fopen(name.c_str(), "rb");
      benchmark::DoNotOptimize(std::fread(in.data(), 1, in.size(), f));
      std::fclose(f);
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_CLibraryWriteRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
