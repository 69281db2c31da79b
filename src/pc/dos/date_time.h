#pragma once

#include <cstdint>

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

// The calendar that DOS dates and the door's day numbers share. A year
// divisible by 4 is a leap year, except a century not divisible by 400, and
// a year divisible by 4000 is not (no DOS date comes near one).
bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1 to 12.
int MonthLength(int month, int year);
// 0 (Sunday) to 6.
uint8_t WeekdayOf(uint8_t day, uint8_t month, uint16_t year);

}  // namespace pc
