/*
 * Tests the DateStamp helpers: packing into and out of the 32-bit DOS date/time word, normalising
 * out-of-range fields, comparing at two-second resolution, parsing day-month-year text with a
 * century rule, converting to and from time_t as local wall-clock seconds, and the seven-byte
 * encoding. Stamp builds a stamp from plain ints and ExpectStamp checks all six fields, so each
 * case states a whole date on one line. ScopedTz pins the time zone for the tests that read the
 * local clock.
 */
#include "config/datestamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace ktb {
namespace {

DateStamp Stamp(int year, int month, int day, int hour, int minute, int second) {
  DateStamp d;
  d.year = static_cast<int16_t>(year);
  d.month = static_cast<uint8_t>(month);
  d.day = static_cast<uint8_t>(day);
  d.hour = static_cast<uint8_t>(hour);
  d.minute = static_cast<uint8_t>(minute);
  d.second = static_cast<uint8_t>(second);
  return d;
}

void ExpectStamp(const DateStamp& d, int year, int month, int day, int hour, int minute,
                 int second) {
  EXPECT_EQ(d.year, year);
  EXPECT_EQ(d.month, month);
  EXPECT_EQ(d.day, day);
  EXPECT_EQ(d.hour, hour);
  EXPECT_EQ(d.minute, minute);
  EXPECT_EQ(d.second, second);
}

// Sets TZ for one test and puts the old value back.
class ScopedTz {
 public:
  // The old value is copied into old_ before setenv, because the pointer getenv returns may not
  // stay valid once the environment changes; tzset makes localtime use the new zone.
  explicit ScopedTz(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
      had_ = true;
      old_ = old;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTz() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(DateStampPackDos, ExactBits) {
  DateStamp d = Stamp(1994, 11, 5, 12, 34, 56);
  // time: 56/2 + 34*32 + 12*2048 = 0x645C; date: 5 + 11*32 + 14*512 = 0x1D65.
  EXPECT_EQ(DateStampPackDos(d), 0x1D65645Cu);
  DateStamp first = Stamp(1980, 1, 1, 0, 0, 0);
  EXPECT_EQ(DateStampPackDos(first), 0x00210000u);
  DateStamp last = Stamp(2107, 12, 31, 23, 59, 59);
  // The largest packable stamp: time 29 + 59*32 + 23*2048 = 0xBF7D, date 31 + 12*32 + 127*512 =
  // 0xFF9F.
  EXPECT_EQ(DateStampPackDos(last), 0xFF9FBF7Du);
}

TEST(DateStampPackDos, NormalisesInPlace) {
  DateStamp d = Stamp(1994, 13, 0, 24, 60, 61);
  uint32_t packed = DateStampPackDos(d);
  ExpectStamp(d, 1994, 1, 1, 0, 0, 0);
  // Month 13, day 0, hour 24, minute 60 and second 61 all fall back to their lowest values, so
  // only the date half (day 1, month 1, year offset 14) is non-zero.
  EXPECT_EQ(packed, (1u + 1u * 32 + 14u * 512) << 16);
}

TEST(DateStampPackDos, YearKeptWithinThePackedRange) {
  struct Case {
    int year;
    uint32_t yearBits;
  };
  // Years before 1980 pack as offset 0 and years after 2107 as offset 127, the limits of the
  // seven-bit field; the day and month bits stay 15 + 6*32 either way.
  const Case cases[] = {{1979, 0}, {1900, 0}, {0, 0}, {-5, 0}, {1980, 0}, {2107, 127},
                        {2108, 127}, {9999, 127}};
  for (const Case& c : cases) {
    DateStamp d = Stamp(c.year, 6, 15, 0, 0, 0);
    uint32_t packed = DateStampPackDos(d);
    EXPECT_EQ(packed >> 25, c.yearBits) << c.year;
    EXPECT_EQ((packed >> 16) & 0x1FF, 15u + 6u * 32) << c.year;
  }
}

TEST(DateStampNormalize, OutOfRangeFields) {
  DateStamp d = Stamp(2000, 13, 0, 24, 0, 0);
  DateStampNormalize(d);
  ExpectStamp(d, 2000, 1, 1, 0, 0, 0);
  // Year -1 becomes 1980 rather than 0, month 0 and day 32 become 1, and the in-range hour 23 is
  // kept while only the overflowing minute and second are reset.
  d = Stamp(-1, 0, 32, 23, 60, 60);
  DateStampNormalize(d);
  ExpectStamp(d, 1980, 1, 1, 23, 0, 0);
  d = Stamp(1994, 12, 31, 23, 59, 59);
  DateStampNormalize(d);
  ExpectStamp(d, 1994, 12, 31, 23, 59, 59);
}

TEST(DateStampCompare, SameTwoSecondStepIsEqual) {
  DateStamp a = Stamp(1994, 11, 5, 12, 34, 56);
  DateStamp b = Stamp(1994, 11, 5, 12, 34, 57);
  DateStamp c = Stamp(1994, 11, 5, 12, 34, 58);
  // Seconds 56 and 57 both pack as step 28, so neither is before the other; 58 is step 29.
  EXPECT_FALSE(DateStampBefore(a, b));
  EXPECT_FALSE(DateStampAfter(a, b));
  EXPECT_TRUE(DateStampBefore(b, c));
  EXPECT_TRUE(DateStampAfter(c, a));
  EXPECT_TRUE(DateStampBefore(Stamp(1994, 12, 31, 23, 59, 59), Stamp(1995, 1, 1, 0, 0, 0)));
  // Compared after normalising: day 0 counts as day 1.
  EXPECT_FALSE(DateStampBefore(Stamp(1994, 5, 0, 0, 0, 0), Stamp(1994, 5, 1, 0, 0, 0)));
}

TEST(DateStampUnpackDos, InverseOfPack) {
  DateStamp d = DateStampUnpackDos(0x1D65645Cu);
  ExpectStamp(d, 1994, 11, 5, 12, 34, 56);
}

TEST(CenturyYear, Rule) {
  // Values 0-79 land in the 2000s, 80-99 in the 1900s, and 100 or more pass through unchanged.
  const std::pair<long, int> cases[] = {{0, 2000},   {5, 2005},   {79, 2079}, {80, 1980},
                                        {94, 1994},  {99, 1999},  {100, 100}, {1994, 1994},
                                        {2005, 2005}};
  for (auto [in, out] : cases) EXPECT_EQ(CenturyYear(in), out) << in;
}

TEST(DateStampParse, Table) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  const Case cases[] = {
      {"05-11-94", 1994, 11, 5},
      {"05-11-05", 2005, 11, 5},
      {"5/11/1994", 1994, 11, 5},
      {"01/01/92", 1992, 1, 1},
      {"31-12-79", 2079, 12, 31},
      {"31-12-80", 1980, 12, 31},
      {" on 5.11.2005!", 2005, 11, 5},
      {"05-11", 2000, 11, 5},
      {"", 2000, 0, 0},
      // Digits beyond four are skipped, they do not start the next number.
      {"05-11-199499", 1994, 11, 5},
      {"0005-0011-1994", 1994, 11, 5},
      // A number that does not fit the byte field reads as 0 (normalised later).
      {"1234-11-94", 1994, 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The stamp is prefilled with non-zero fields to show that parsing sets every field, with the
    // time always zero.
    DateStamp d = Stamp(1, 2, 3, 4, 5, 6);
    d = DateStampParse(c.text);
    ExpectStamp(d, c.year, c.month, c.day, 0, 0, 0);
  }
}

TEST(DateStampTime, LocalTimeCountedAsEpoch) {
  // Seconds since 1970 in local time: the wall-clock fields read as if they were UTC, so
  // the result does not depend on the time zone.
  ScopedTz tz("CET-1");
  // Under a zone one hour ahead of UTC, 0 still maps to midnight rather than 01:00.
  ExpectStamp(DateStampFromTime(0), 1970, 1, 1, 0, 0, 0);
  ExpectStamp(DateStampFromTime(784038896), 1994, 11, 5, 12, 34, 56);
  EXPECT_EQ(DateStampToTime(Stamp(1994, 11, 5, 12, 34, 56)), 784038896);
  EXPECT_EQ(DateStampToTime(Stamp(1970, 1, 1, 0, 0, 0)), 0);
}

TEST(DateStampNow, IsLocalTime) {
  ScopedTz tz("UTC-14");  // far from UTC, so a UTC clock would show another hour
  std::time_t before = std::time(nullptr);
  DateStamp now = DateStampNow();
  std::time_t after = std::time(nullptr);
  std::tm lb{}, la{};
  localtime_r(&before, &lb);
  localtime_r(&after, &la);
  // A match with either reading taken around the call is accepted, in case the clock crosses an
  // hour, day or year between them.
  EXPECT_TRUE(now.hour == lb.tm_hour || now.hour == la.tm_hour);
  EXPECT_TRUE(now.day == lb.tm_mday || now.day == la.tm_mday);
  EXPECT_TRUE(now.year == lb.tm_year + 1900 || now.year == la.tm_year + 1900);
}

TEST(DateStampEncoding, SevenBytesFieldByField) {
  // Second, minute, hour, day and month come first, then the year as a little-endian 16-bit value:
  // 0x07CA is 1994.
  const uint8_t bytes[kDateStampSize] = {56, 34, 12, 5, 11, 0xCA, 0x07};
  ExpectStamp(DecodeDateStamp(bytes), 1994, 11, 5, 12, 34, 56);
  uint8_t out[kDateStampSize + 1];
  // A marker byte past the end checks that EncodeDateStamp writes exactly kDateStampSize bytes.
  out[kDateStampSize] = 0xEE;
  EncodeDateStamp(out, Stamp(1994, 11, 5, 12, 34, 56));
  EXPECT_EQ(0, std::memcmp(out, bytes, kDateStampSize));
  EXPECT_EQ(out[kDateStampSize], 0xEE);
}

TEST(DateStampClear, ZeroesEveryField) {
  DateStamp d = Stamp(1994, 11, 5, 12, 34, 56);
  DateStampClear(d);
  ExpectStamp(d, 0, 0, 0, 0, 0, 0);
}

}  // namespace
}  // namespace ktb
