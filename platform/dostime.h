// The packed DOS date and time words: date = day + month*32 + (year-1980)*512,
// time = second/2 + minute*32 + hour*2048, in local time.
#pragma once

#include <cstdint>
#include <ctime>

namespace ktb {

// Local broken-down time of a time_t (localtime_r).
std::tm LocalTime(std::time_t t);
// The current time (the run's clock, clock.h) as local broken-down time.
std::tm LocalNow();

// Packs local broken-down time; the year is kept within 1980..2107.
uint32_t PackDosDateTime(const std::tm& tm);  // high 16 bits date, low 16 bits time
uint16_t PackDosDate(const std::tm& tm);
uint16_t PackDosTime(const std::tm& tm);
uint32_t DosDateTimeOf(std::time_t t);

// Unpacks to local broken-down time (tm_isdst = -1) and to time_t through mktime.
std::tm UnpackDosDateTime(uint32_t packed);
std::time_t TimeFromDosDateTime(uint32_t packed);

}  // namespace ktb
