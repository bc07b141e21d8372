#pragma once

#include <cstdint>
#include <string_view>

namespace ktb {

// FidoNet header attribute bits and the extra flags word of the message model.
constexpr uint16_t kAttrCrash = 0x0002;
constexpr uint16_t kAttrHold = 0x0200;
constexpr uint16_t kExtraImmediate = 0x0002;
constexpr uint16_t kExtraDirect = 0x0020;

// "C" crash, "H" hold (attributes); "D" direct, "I" immediate (extra flags), in either
// case; other letters set nothing. Bits are added to the values given.
void ParseMsgFlagLetters(std::string_view letters, uint16_t& attributes, uint16_t& extra);

// n * r / 32768 with r pseudo-random in 0..32767, seeded once from the clock.
int RandomBelow(int n);

}  // namespace ktb
