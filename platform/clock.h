// The clock of the whole run: every "now" of the system (log stamps, message dates, today,
// file ages, counters seeded from the time) is read here, so tests can fix it in one place.
#pragma once

#include <ctime>

namespace ktb {

using ClockSource = std::time_t (*)();

// The current time; the system clock unless a source is set.
std::time_t Now();
// nullptr restores the system clock.
void SetClock(ClockSource source);

}  // namespace ktb
