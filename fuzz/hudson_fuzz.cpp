// Hudson bases: MSGINFO counters, the MSGIDX index, MSGHDR headers with their Pascal
// strings, dates and block ranges, MSGTXT blocks, MSGTOIDX and LASTREAD; one board read,
// then written through every operation. Input: byte 0 the board, then MSGINFO.BBS,
// MSGIDX.BBS, MSGHDR.BBS, MSGTXT.BBS, MSGTOIDX.BBS, LASTREAD.BBS.
#include <cstddef>
#include <cstdint>

#include "fuzz/base_exercise.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ktb::fuzz::QuietLog();
  const std::vector<std::string> parts = ktb::fuzz::SplitParts(data + 1, size - 1, 6);
  static const char* const kNames[] = {"MSGINFO.BBS", "MSGIDX.BBS",   "MSGHDR.BBS",
                                       "MSGTXT.BBS",  "MSGTOIDX.BBS", "LASTREAD.BBS"};
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  for (uint8_t kind : {ktb::kKindNet, ktb::kKindEcho}) {
    dir.Fresh();
    dir.MakeDir("hudson");
    for (size_t i = 0; i < 6; ++i)
      if (!parts[i].empty() || i < 4) dir.Put(std::string("hudson/") + kNames[i], parts[i]);
    ktb::BaseLocation where;
    where.letter = 'Q';
    where.path = dir / "hudson";
    where.board = 1 + data[0] % 200;
    ktb::fuzz::ExerciseBase(where, kind);
  }
  return 0;
}
