// TIC files: every keyword line of a TIC read into the record, written back and read again.
// What was read once is what a TIC of this system carries on, so the second reading must
// write the same bytes as the first (a value that changes on each pass would change on each
// hop of the echo). Input: the TIC file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fileecho/tic_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ktb::fuzz::QuietLog();
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  dir.Fresh();
  dir.Put("IN.TIC", std::string(reinterpret_cast<const char*>(data), size));
  ktb::TicFile tic(2, "GMT+1");
  if (!ktb::ReadTic(tic, dir / "IN.TIC")) return 0;
  ktb::IsPlainFileName(tic.file);
  ktb::IsPlainFilePattern(tic.replaces);
  ktb::SeenByAdd(tic, ktb::address{2, 332, 100, 0, ""});
  ktb::SeenByContains(tic, ktb::address{2, 332, 200, 0, ""});
  ktb::PathContains(tic, ktb::address{0, 332, 100, 0, ""});
  for (bool tiny : {false, true}) {
    const std::string first = ktb::RenderTic(tic, tiny);
    if (ktb::WriteTic(tic, dir / "OUT.TIC", tiny) != 0) ktb::fuzz::Fail("WriteTic failed");
    if (dir.Get("OUT.TIC") != first) ktb::fuzz::Fail("WriteTic and RenderTic differ");
    ktb::TicFile again(2, "GMT+1");
    if (!ktb::ReadTic(again, dir / "OUT.TIC")) ktb::fuzz::Fail("a written TIC cannot be read");
    const std::string second = ktb::RenderTic(again, tiny);
    if (second != first) {
      std::fprintf(stderr, "written:\n%s\nread back and written:\n%s\n", first.c_str(), second.c_str());
      ktb::fuzz::Fail("a written TIC reads back otherwise");
    }
  }
  return 0;
}
