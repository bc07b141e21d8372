/*
 * Pseudo-random integers scaled from a 15-bit draw of one clock-seeded generator.
 */
#include "config/misc.h"

#include <chrono>
#include <random>


namespace ktb {

int RandomBelow(int n) {
  static std::minstd_rand generator(
      static_cast<std::minstd_rand::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> draw(0, 32767);
  // The 64-bit product cannot overflow int; n = 10 with r = 32767 gives 9.
  return static_cast<int>(static_cast<int64_t>(n) * draw(generator) / 32768);
}

}  // namespace ktb
