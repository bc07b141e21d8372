// Squish bases: the base header, the message and free frame chains, XMSG headers, control
// information and text, the index and the lastread file; read, then written through every
// operation (frames reused from the free chain, the maximum message count). Input: .sqd,
// .sqi, .sql.
#include <cstddef>
#include <cstdint>

#include "fuzz/base_exercise.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ktb::fuzz::QuietLog();
  const std::vector<std::string> parts = ktb::fuzz::SplitParts(data, size, 3);
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  for (uint8_t kind : {ktb::kKindNet, ktb::kKindEcho}) {
    dir.Fresh();
    dir.Put("base.sqd", parts[0]);
    dir.Put("base.sqi", parts[1]);
    if (!parts[2].empty()) dir.Put("base.sql", parts[2]);
    ktb::BaseLocation where;
    where.letter = 'S';
    where.path = dir / "base";
    ktb::fuzz::ExerciseBase(where, kind);
  }
  return 0;
}
