/*
 * Now calls the source last given to SetClock, or std::time while none is set.
 */
#include "platform/clock.h"

namespace ktb {
namespace {

ClockSource& Source() {
  static ClockSource source = nullptr;
  return source;
}

}  // namespace

std::time_t Now() {
  const ClockSource source = Source();
  return source ? source() : std::time(nullptr);
}

void SetClock(ClockSource source) { Source() = source; }

}  // namespace ktb
