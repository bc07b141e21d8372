// Fault injection for the tests, in the one seam to the operating system: before every
// write, fsync and rename it makes, the platform layer asks the check set here whether
// that step is to fail. The shipped programs never set one (nothing outside the tests
// calls SetIoStepCheck; no environment variable or file turns it on), so every step runs
// there; a test sets a check that counts the steps and fails the Nth
// (tests/support/io_faults.h) to prove that a failed or interrupted write leaves every
// file either as it was or as it is meant to be.
#pragma once

#include <string_view>

namespace ktb {

enum class IoStep {
  kWrite,   // a write, or a truncation, of an open file
  kSync,    // fsync of a file
  kRename,  // a file given its name: a rename, or the link that names a new file
};

enum class IoFault {
  kNone,  // the step runs
  kFail,  // the step fails with EIO and changes nothing
  kTear,  // a write stores its first half, then fails with EIO (other steps: kFail)
};

// What to do with one step of the file (its path as the platform layer knows it).
using IoStepCheck = IoFault (*)(IoStep step, std::string_view path);

// nullptr (the default) lets every step run.
void SetIoStepCheck(IoStepCheck check);

// For the platform layer: the fault for this step (kNone without a check).
IoFault IoStepFault(IoStep step, std::string_view path);

}  // namespace ktb
