// JAM bases: the base header, message headers with their subfields (addresses, names,
// MSGID, REPLY, subjects, FTS kludges, FLAGS), escaped text, the index and the lastread
// file; read, then written through every operation. Input: .jhr, .jdt, .jdx, .jlr.
#include <cstddef>
#include <cstdint>

#include "fuzz/base_exercise.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ktb::fuzz::QuietLog();
  const std::vector<std::string> parts = ktb::fuzz::SplitParts(data, size, 4);
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  for (uint8_t kind : {ktb::kKindNet, ktb::kKindEcho}) {
    dir.Fresh();
    dir.Put("base.jhr", parts[0]);
    dir.Put("base.jdt", parts[1]);
    dir.Put("base.jdx", parts[2]);
    dir.Put("base.jlr", parts[3]);
    ktb::BaseLocation where;
    where.letter = 'J';
    where.path = dir / "base";
    where.lastreadName = "KTB";
    ktb::fuzz::ExerciseBase(where, kind);
  }
  return 0;
}
