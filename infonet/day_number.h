// The 16-bit day numbers of the announcement interval. A day number is day + 30 * month
// + 365 * year (year with its century), kept modulo 65536: not a true day count (the end
// of one month and the start of the next can share a number), but it is what INFONET.KTB
// stores, so it is computed exactly this way.
#pragma once

#include <cstdint>

#include "config/datestamp.h"

namespace ktb {

uint16_t DayNumber(const DateStamp& date);

// Whether an area announcing every `days` days is due: days above 0 and
// (today - last) modulo 65536 at least days.
bool AnnouncementDue(uint16_t today, uint16_t lastAnnounceDay, int days);

}  // namespace ktb
