/*
 * Converts DateStamp values between the 7-byte record form, std::tm and time_t, the packed 32-bit
 * DOS form and typed day-month-year text. Comparisons go through DateStampPackDos, so stamps are
 * ordered after normalisation and year clamping, at the DOS resolution of two seconds.
 * DateStampFromTime and DateStampToTime use gmtime_r and timegm, so neither direction applies a
 * time-zone shift.
 */
#include "config/datestamp.h"

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/dostime.h"

namespace ktb {
namespace {

// On-disk layout of a DateStamp (7 bytes).
constexpr size_t kOffSecond = 0;
constexpr size_t kOffMinute = 1;
constexpr size_t kOffHour = 2;
constexpr size_t kOffDay = 3;
constexpr size_t kOffMonth = 4;
constexpr size_t kOffYear = 5;  // 16-bit little-endian
static_assert(kOffYear + 2 == kDateStampSize);

// The packed DOS date counts years from 1980 in 7 bits.
constexpr int kDosYearFirst = 1980;
constexpr int kDosYearLast = 2107;

// Digits kept per number of a typed date; further digits of the run are skipped.
constexpr size_t kMaxDateDigits = 4;

// Out-of-range tm fields, negative or above 255, become 0 rather than wrapping into a byte.
uint8_t ByteOrZero(long v) { return (v >= 0 && v <= 255) ? static_cast<uint8_t>(v) : 0; }

// Next number of a typed date: skip non-digits, take the run of digits. 0 when none.
long NextDateNumber(std::string_view text, size_t& pos) {
  while (pos < text.size() && !IsDigit(text[pos])) ++pos;
  long value = 0;
  size_t kept = 0;
  // Example: "12345" keeps 1234, and pos ends after the 5, so the next number starts past the
  // whole run.
  while (pos < text.size() && IsDigit(text[pos])) {
    if (kept < kMaxDateDigits) {
      value = value * 10 + (text[pos] - '0');
      ++kept;
    }
    ++pos;
  }
  return value;
}

}  // namespace

void EncodeDateStamp(uint8_t* p, const DateStamp& d) {
  PutU8(p + kOffSecond, d.second);
  PutU8(p + kOffMinute, d.minute);
  PutU8(p + kOffHour, d.hour);
  PutU8(p + kOffDay, d.day);
  PutU8(p + kOffMonth, d.month);
  PutI16(p + kOffYear, d.year);
}

DateStamp DecodeDateStamp(const uint8_t* p) {
  DateStamp d;
  d.second = GetU8(p + kOffSecond);
  d.minute = GetU8(p + kOffMinute);
  d.hour = GetU8(p + kOffHour);
  d.day = GetU8(p + kOffDay);
  d.month = GetU8(p + kOffMonth);
  d.year = GetI16(p + kOffYear);
  return d;
}

DateStamp DateStampNow() { return DateStampFromTm(LocalNow()); }

void DateStampClear(DateStamp& d) { d = DateStamp{}; }

DateStamp DateStampFromTm(const std::tm& tm) {
  DateStamp d;
  d.second = ByteOrZero(tm.tm_sec);
  d.minute = ByteOrZero(tm.tm_min);
  d.hour = ByteOrZero(tm.tm_hour);
  d.day = ByteOrZero(tm.tm_mday);
  // tm_mon counts 0..11 while the stamp counts 1..12; tm_year counts from 1900.
  d.month = ByteOrZero(tm.tm_mon + 1);
  d.year = static_cast<int16_t>(tm.tm_year + 1900);
  return d;
}

DateStamp DateStampFromTime(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  return DateStampFromTm(tm);
}

std::time_t DateStampToTime(const DateStamp& d) {
  std::tm tm{};
  tm.tm_sec = d.second;
  tm.tm_min = d.minute;
  tm.tm_hour = d.hour;
  tm.tm_mday = d.day;
  tm.tm_mon = d.month - 1;
  tm.tm_year = d.year - 1900;
  return timegm(&tm);
}

void DateStampNormalize(DateStamp& d) {
  if (d.second > 59) d.second = 0;
  if (d.minute > 59) d.minute = 0;
  if (d.hour > 23) d.hour = 0;
  if (d.day < 1 || d.day > 31) d.day = 1;
  if (d.month < 1 || d.month > 12) d.month = 1;
  // Only negative years are replaced; years outside 1980..2107 are left for DateStampPackDos to
  // clamp.
  if (d.year < 0) d.year = kDosYearFirst;
}

// Takes d by reference and normalises it, so the caller's stamp changes; DateStampBefore and
// DateStampAfter pass copies.
uint32_t DateStampPackDos(DateStamp& d) {
  DateStampNormalize(d);
  int year = d.year < kDosYearFirst ? kDosYearFirst : (d.year > kDosYearLast ? kDosYearLast : d.year);
  // Seconds are stored halved in 5 bits, so 59 packs as 29 and unpacks as 58. Example: 13:45:30
  // gives 15 + 45*32 + 13*2048 = 28079.
  uint32_t time = static_cast<uint32_t>(d.second / 2 + d.minute * 32 + d.hour * 2048);
  // Example: 15-03-1994 gives 15 + 3*32 + 14*512 = 7279.
  uint32_t date = static_cast<uint32_t>(d.day + d.month * 32 + (year - kDosYearFirst) * 512);
  return (date << 16) | time;
}

DateStamp DateStampUnpackDos(uint32_t packed) {
  DateStamp d;
  uint32_t time = packed & 0xFFFF;
  uint32_t date = packed >> 16;
  d.second = static_cast<uint8_t>((time & 0x1F) * 2);
  d.minute = static_cast<uint8_t>((time >> 5) & 0x3F);
  d.hour = static_cast<uint8_t>(time >> 11);
  d.day = static_cast<uint8_t>(date & 0x1F);
  d.month = static_cast<uint8_t>((date >> 5) & 0x0F);
  // A date half of 0 unpacks as day 0, month 0, year 1980, which is not a calendar date.
  d.year = static_cast<int16_t>((date >> 9) + kDosYearFirst);
  return d;
}

int CenturyYear(long year) {
  // Example: 92 gives 1992, 5 gives 2005, and 1994 stays 1994.
  if (year < 80) return static_cast<int>(2000 + year);
  if (year < 100) return static_cast<int>(1900 + year);
  return static_cast<int>(year);
}

DateStamp DateStampParse(std::string_view text) {
  DateStamp d;
  size_t pos = 0;
  // Missing numbers read as 0: "15" alone yields day 15, month 0 and, by the century rule, year
  // 2000.
  d.day = ByteOrZero(NextDateNumber(text, pos));
  d.month = ByteOrZero(NextDateNumber(text, pos));
  d.year = static_cast<int16_t>(CenturyYear(NextDateNumber(text, pos)));
  return d;
}

bool DateStampBefore(DateStamp a, DateStamp b) { return DateStampPackDos(a) < DateStampPackDos(b); }

bool DateStampAfter(DateStamp a, DateStamp b) { return DateStampPackDos(a) > DateStampPackDos(b); }

}  // namespace ktb
