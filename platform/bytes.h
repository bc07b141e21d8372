// Little-endian field access for on-disk records. Every record layout is encoded and
// decoded field by field through these helpers, never by casting structs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ktb {

inline uint8_t GetU8(const uint8_t* p) { return p[0]; }
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

inline void PutU8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutI16(uint8_t* p, int16_t v) { PutU16(p, static_cast<uint16_t>(v)); }
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }

// A fixed-width, NUL-terminated text field. Reading stops at the first NUL or at the
// field's end (real files hold full-width fields without a NUL); never reads past width.
std::string GetFixedText(const uint8_t* p, size_t width);

// Writes text into a fixed-width field: at most width - 1 bytes of text, then NULs up to
// the field's end. Returns false (and writes the cut text) when the text did not fit.
bool PutFixedText(uint8_t* p, size_t width, std::string_view text);

// Same, but the text may fill the whole field without a terminator (fields such as
// Squish and JAM names that are not NUL-terminated when full).
bool PutFixedTextFull(uint8_t* p, size_t width, std::string_view text);

}  // namespace ktb
