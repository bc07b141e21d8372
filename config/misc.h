#pragma once

#include <cstdint>
#include <string_view>

namespace ktb {

// n * r / 32768 with r pseudo-random in 0..32767, seeded once from the clock.
int RandomBelow(int n);

}  // namespace ktb
