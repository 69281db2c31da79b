/*
 * Finds a date's weekday from its day number since 1970.
 */
#include "pc/dos/date_time.h"

namespace pc {

uint8_t WeekdayOf(uint8_t day, uint8_t month, uint16_t year) {
  return static_cast<uint8_t>(calendar::WeekdayOfDay(calendar::DaysSince1970(year, month, day)));
}

}  // namespace pc
