#include "config/misc.h"

#include <chrono>
#include <random>

#include "platform/ascii.h"

namespace ktb {

void ParseMsgFlagLetters(std::string_view letters, uint16_t& attributes, uint16_t& extra) {
  for (char c : letters) {
    switch (AsciiUpper(c)) {
      case 'C': attributes |= kAttrCrash; break;
      case 'H': attributes |= kAttrHold; break;
      case 'D': extra |= kExtraDirect; break;
      case 'I': extra |= kExtraImmediate; break;
      default: break;
    }
  }
}

int RandomBelow(int n) {
  static std::minstd_rand generator(
      static_cast<std::minstd_rand::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> draw(0, 32767);
  return static_cast<int>(static_cast<int64_t>(n) * draw(generator) / 32768);
}

}  // namespace ktb
