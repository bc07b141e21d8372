/*
 * Keeps one process-wide check in a function-local static; IoStepFault asks it, or answers kNone
 * while none is set.
 */
#include "platform/io_faults.h"

namespace ktb {
namespace {

IoStepCheck& Check() {
  static IoStepCheck check = nullptr;
  return check;
}

}  // namespace

void SetIoStepCheck(IoStepCheck check) { Check() = check; }

IoFault IoStepFault(IoStep step, std::string_view path) {
  const IoStepCheck check = Check();
  return check ? check(step, path) : IoFault::kNone;
}

}  // namespace ktb
