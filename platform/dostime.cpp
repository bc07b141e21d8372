/*
 * Converts between time_t, local broken-down time and the packed 16-bit DOS date and time words.
 * Packing clamps the year to 1980..2107 and masks each field to its bit width. Unpacking reverses
 * that layout and leaves daylight saving for mktime to settle.
 */
#include "platform/dostime.h"

#include "platform/clock.h"

namespace ktb {

namespace {

constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = 1980 + 127;  // seven bits of year

}  // namespace

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  // When localtime_r fails, as for a time_t outside its range, the local time of the epoch is used
  // instead, so callers always get a filled tm.
  if (::localtime_r(&t, &tm) == nullptr) {
    std::time_t zero = 0;
    ::localtime_r(&zero, &tm);
  }
  return tm;
}

std::tm LocalNow() { return LocalTime(Now()); }

uint16_t PackDosDate(const std::tm& tm) {
  int year = tm.tm_year + 1900;
  if (year < kDosFirstYear) year = kDosFirstYear;
  if (year > kDosLastYear) year = kDosLastYear;
  const unsigned day = static_cast<unsigned>(tm.tm_mday) & 0x1F;
  const unsigned month = static_cast<unsigned>(tm.tm_mon + 1) & 0x0F;
  // For example, 15 March 2024 packs as 15 + (3 << 5) + (44 << 9) = 15 + 96 + 22528 = 22639.
  return static_cast<uint16_t>(day | (month << 5) | (static_cast<unsigned>(year - kDosFirstYear) << 9));
}

uint16_t PackDosTime(const std::tm& tm) {
  // Seconds are stored halved, so 59 becomes 29 and unpacks as 58.
  const unsigned twoSeconds = (static_cast<unsigned>(tm.tm_sec) / 2) & 0x1F;
  const unsigned minute = static_cast<unsigned>(tm.tm_min) & 0x3F;
  const unsigned hour = static_cast<unsigned>(tm.tm_hour) & 0x1F;
  return static_cast<uint16_t>(twoSeconds | (minute << 5) | (hour << 11));
}

uint32_t PackDosDateTime(const std::tm& tm) {
  return (static_cast<uint32_t>(PackDosDate(tm)) << 16) | PackDosTime(tm);
}

uint32_t DosDateTimeOf(std::time_t t) { return PackDosDateTime(LocalTime(t)); }

std::tm UnpackDosDateTime(uint32_t packed) {
  const unsigned date = packed >> 16;
  const unsigned time = packed & 0xFFFF;
  std::tm tm{};
  tm.tm_mday = static_cast<int>(date & 0x1F);
  tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  tm.tm_year = static_cast<int>(date >> 9) + kDosFirstYear - 1900;
  tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
  tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
  tm.tm_hour = static_cast<int>(time >> 11);
  // tm_isdst -1 lets mktime decide whether daylight saving applied on that local date.
  tm.tm_isdst = -1;
  return tm;
}

std::time_t TimeFromDosDateTime(uint32_t packed) {
  std::tm tm = UnpackDosDateTime(packed);
  return std::mktime(&tm);
}

}  // namespace ktb
