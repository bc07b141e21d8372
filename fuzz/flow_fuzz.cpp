// Flow files read back: BinkleyTerm flow and request files (plain, "^" and "#" lines,
// lines without their end, a trailing end-of-file mark) and D'Bridge queue files, as the
// duplicate test, the queued-size count and the append of a new line read them. Input: the
// node's .flo, .clo and .req files and its D'Bridge queue file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/address.h"
#include "fuzz/fuzz_support.h"
#include "outbound/outbound.h"

namespace {

constexpr uint16_t kAttach = 0x0010;
constexpr uint16_t kRequest = 0x0800;
constexpr uint16_t kCrash = 0x0002;
constexpr uint16_t kKillFile = 0x0004;

void Exercise(ktb::Outbound& out, const ktb::address& dest, const std::string& file) {
  for (uint16_t flavour : {uint16_t{0}, kCrash}) {
    out.IsQueued(dest, file, kAttach | flavour, 0);
    out.IsQueued(dest, "README.TXT", kRequest | flavour, 0);
  }
  out.QueuedKilobytes(dest);
  out.Queue(dest, file, kAttach, kKillFile);
  out.Queue(dest, "README.TXT", kRequest | kCrash, 0);
  out.IsQueued(dest, file, kAttach, kKillFile);
  out.QueuedKilobytes(dest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ktb::fuzz::QuietLog();
  const std::vector<std::string> parts = ktb::fuzz::SplitParts(data, size, 4);
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  dir.Fresh();
  ktb::address own, dest;
  ktb::ParseAddress(own, "2:332/100");
  ktb::ParseAddress(dest, "2:332/200");
  // 2:332/200 is 014c00c8 in the outbound and Q-002098.05K in the queue.
  dir.Put("outbound/014c00c8.flo", parts[0]);
  dir.Put("outbound/014c00c8.clo", parts[1]);
  dir.Put("outbound/014c00c8.req", parts[2]);
  dir.Put("queue/Q-002098.05K", parts[3]);
  dir.Put("files/A.ZIP", "a file to attach");
  const std::string file = dir / "files/A.ZIP";

  ktb::BusyWait once;
  once.attempts = 1;
  once.pause = [](std::chrono::milliseconds) {};
  ktb::BinkleyOutbound binkley(dir / "outbound", own, once);
  Exercise(binkley, dest, file);
  ktb::DBridgeOutbound dbridge(dir / "queue", own);
  Exercise(dbridge, dest, file);
  return 0;
}
