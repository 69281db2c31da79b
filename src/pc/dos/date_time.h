#pragma once

#include <cstdint>

#include "calendar/civil_calendar.h"

namespace pc {

struct DosDate {
  uint8_t day = 1;    // 1..31
  uint8_t month = 1;  // 1..12
  uint16_t year = 1980;
  uint8_t weekday = 2;  // 0 = Sunday
};

struct DosTime {
  uint8_t hours = 0;
  uint8_t minutes = 0;
  uint8_t seconds = 0;
  uint8_t hundredths = 0;
};

// DOS dates follow the door's one calendar.
using calendar::IsLeapYear;
using calendar::MonthLength;
// 0 (Sunday) to 6.
uint8_t WeekdayOf(uint8_t day, uint8_t month, uint16_t year);

}  // namespace pc
