#include "platform/bytes.h"

#include <cstring>

namespace ktb {

std::string GetFixedText(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

namespace {

// Copies at most room bytes of text, then NULs up to width; false when the text was cut.
bool PutPadded(uint8_t* p, size_t width, size_t room, std::string_view text) {
  const size_t n = text.size() < room ? text.size() : room;
  if (n > 0) std::memcpy(p, text.data(), n);
  if (width > n) std::memset(p + n, 0, width - n);
  return n == text.size();
}

}  // namespace

bool PutFixedText(uint8_t* p, size_t width, std::string_view text) {
  return PutPadded(p, width, width > 0 ? width - 1 : 0, text);
}

bool PutFixedTextFull(uint8_t* p, size_t width, std::string_view text) {
  return PutPadded(p, width, width, text);
}

}  // namespace ktb
