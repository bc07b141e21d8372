// DateStamp: a date and time of day with a full 16-bit year; on disk 7 bytes: second,
// minute, hour, day, month (one byte each), year (16-bit little-endian).
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace ktb {

struct DateStamp {
  uint8_t second = 0;
  uint8_t minute = 0;
  uint8_t hour = 0;
  uint8_t day = 0;
  uint8_t month = 0;
  int16_t year = 0;  // full year (1994)
};

constexpr size_t kDateStampSize = 7;
void EncodeDateStamp(uint8_t* p, const DateStamp& d);
DateStamp DecodeDateStamp(const uint8_t* p);

DateStamp DateStampNow();  // local time
void DateStampClear(DateStamp& d);
DateStamp DateStampFromTm(const std::tm& tm);
// To and from seconds since 1970-01-01 counted in local time (the local wall-clock fields
// read as if they were UTC), the convention of JAM dates.
DateStamp DateStampFromTime(std::time_t t);
std::time_t DateStampToTime(const DateStamp& d);

// Normalises in place, then packs: date in the high 16 bits, time in the low 16 bits.
// The year is kept within 1980..2107, what the packed form can hold.
uint32_t DateStampPackDos(DateStamp& d);
DateStamp DateStampUnpackDos(uint32_t packed);
void DateStampNormalize(DateStamp& d);
// "DD-MM-AA", also four-digit years and "01/01/92"; time 00:00:00; century rule: below 80
// adds 2000, 80 to 99 adds 1900.
DateStamp DateStampParse(std::string_view text);
// Year of a two-digit (or full) year number by the same century rule.
int CenturyYear(long year);
// Compare the packed DOS values (both normalised first).
bool DateStampBefore(DateStamp a, DateStamp b);
bool DateStampAfter(DateStamp a, DateStamp b);

}  // namespace ktb
