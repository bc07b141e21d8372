/*
 * Computes the 16-bit day number stored per area and decides whether an area's announcement
 * interval has passed.
 */
#include "infonet/day_number.h"

namespace ktb {

uint16_t DayNumber(const DateStamp& date) {
  const uint32_t n = static_cast<uint32_t>(date.day) + 30u * date.month +
                     365u * static_cast<uint16_t>(date.year);
  return static_cast<uint16_t>(n & 0xFFFFu);
}

bool AnnouncementDue(uint16_t today, uint16_t lastAnnounceDay, int days) {
  if (days <= 0) return false;
  // The subtraction wraps modulo 65536: today 3 and last 65534 give an elapsed count of 5.
  const uint16_t elapsed = static_cast<uint16_t>(today - lastAnnounceDay);
  return elapsed >= static_cast<unsigned>(days);
}

}  // namespace ktb
