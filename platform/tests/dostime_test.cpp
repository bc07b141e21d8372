/*
 * Checks conversion between broken-down local time and the 16-bit DOS date and time fields, and
 * their 32-bit combination with the date in the high half. Seconds are stored halved, so odd
 * seconds round down, and the year is an offset from 1980 clamped into seven bits. Local-time
 * conversions run under fixed time zones so results do not depend on the machine's zone.
 */
#include "platform/dostime.h"

#include <gtest/gtest.h>

#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::LocalTm;
using testing::ScopedTimeZone;

TEST(DosTime, PacksExactBits) {
  struct {
    std::tm tm;
    uint16_t date;
    uint16_t time;
  } cases[] = {
      // 15 + 7*32 + 43*512 = 0x56EF; 58/2 + 45*32 + 13*2048 = 0x6DBD
      {LocalTm(2023, 7, 15, 13, 45, 58), 0x56EF, 0x6DBD},
      {LocalTm(2023, 7, 15, 13, 45, 59), 0x56EF, 0x6DBD},  // two-second steps, rounded down
      {LocalTm(1980, 1, 1, 0, 0, 0), 0x0021, 0x0000},
      {LocalTm(2107, 12, 31, 23, 59, 58), 0xFF9F, 0xBF7D},
      // The year is kept within what seven bits hold.
      {LocalTm(1975, 6, 1, 12, 0, 0), 0x00C1, 0x6000},
      {LocalTm(1900, 1, 1, 0, 0, 0), 0x0021, 0x0000},
      {LocalTm(2200, 3, 9, 1, 2, 4), 0xFE69, 0x0842},
  };
  for (const auto& c : cases) {
    // Years below the base clamp to field 0 and years past the top clamp to 127: 0xFE69 is 127*512
    // + 3*32 + 9.
    EXPECT_EQ(PackDosDate(c.tm), c.date) << c.tm.tm_year + 1900;
    EXPECT_EQ(PackDosTime(c.tm), c.time) << c.tm.tm_year + 1900;
    EXPECT_EQ(PackDosDateTime(c.tm), (uint32_t{c.date} << 16) | c.time);
  }
}

TEST(DosTime, Unpacks) {
  // 0x56EF6DBD splits into date 0x56EF and time 0x6DBD; tm_isdst comes back as -1, so later
  // conversions let the library decide on summer time.
  const std::tm tm = UnpackDosDateTime(0x56EF6DBDu);
  EXPECT_EQ(tm.tm_year + 1900, 2023);
  EXPECT_EQ(tm.tm_mon + 1, 7);
  EXPECT_EQ(tm.tm_mday, 15);
  EXPECT_EQ(tm.tm_hour, 13);
  EXPECT_EQ(tm.tm_min, 45);
  EXPECT_EQ(tm.tm_sec, 58);
  EXPECT_EQ(tm.tm_isdst, -1);
  EXPECT_EQ(PackDosDateTime(tm), 0x56EF6DBDu);
}

TEST(DosTime, UsesLocalTime) {
  const std::time_t t = 1689428758;  // 2023-07-15 13:45:58 UTC
  {
    ScopedTimeZone tz("UTC0");
    EXPECT_EQ(DosDateTimeOf(t), 0x56EF6DBDu);
    EXPECT_EQ(TimeFromDosDateTime(0x56EF6DBDu), t);
    EXPECT_EQ(LocalTime(t).tm_hour, 13);
  }
  {
    ScopedTimeZone tz("CET-1");  // an hour east of UTC, no summer time
    // 0x75BD is 14*2048 + 45*32 + 29: only the hour moves.
    EXPECT_EQ(DosDateTimeOf(t), 0x56EF75BDu);  // 14:45:58
    EXPECT_EQ(TimeFromDosDateTime(0x56EF75BDu), t);
  }
  {
    ScopedTimeZone tz("EST5EDT,M3.2.0,M11.1.0");  // summer time in July: UTC-4
    EXPECT_EQ(LocalTime(t).tm_hour, 9);
    // The round trip lands on the same instant even while summer time applies.
    EXPECT_EQ(TimeFromDosDateTime(DosDateTimeOf(t)), t);
  }
}

TEST(DosTime, LocalNowIsPlausible) {
  const std::tm now = LocalNow();
  EXPECT_GE(now.tm_year + 1900, 2020);
  EXPECT_GE(now.tm_mday, 1);
}

}  // namespace
}  // namespace ktb
