// The answers of configuration changes by netmail, shared by Config and the link commands.
#pragma once

#include <string>

namespace ktb {

// Results of a configuration change besides the record parsers' own codes.
constexpr int kConfigUnknownItem = -10;
constexpr int kConfigNotWritten = -100;  // accepted, but the record file refused the write

// "OK" for 0; " Too few args !", " Too many args !", " Unknown cfg item !",
// " Can't write cfg file !"; otherwise " Error in arg n. %d !" with the result.
std::string ConfigAnswer(int result);

}  // namespace ktb
