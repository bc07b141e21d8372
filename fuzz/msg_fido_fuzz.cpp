// Fido *.MSG files: the 190-byte header (dates, numbers, links) and the text with its
// kludges, read as netmail and as echomail, then written back through every operation.
// Input: the message file, optionally followed by a LASTREAD file (fuzz_support.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/base_exercise.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ktb::fuzz::QuietLog();
  const std::vector<std::string> parts = ktb::fuzz::SplitParts(data, size, 2);
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  for (uint8_t kind : {ktb::kKindNet, ktb::kKindEcho}) {
    dir.Fresh();
    ktb::BaseLocation where;
    where.letter = 'M';
    where.path = dir.MakeDir("mail");
    dir.Put("mail/2.MSG", parts[0]);
    if (!parts[1].empty()) dir.Put("mail/LASTREAD", parts[1]);
    ktb::fuzz::ExerciseBase(where, kind);
  }
  return 0;
}
