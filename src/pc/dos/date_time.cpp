#include "pc/dos/date_time.h"

namespace pc {

bool IsLeapYear(int year) {
  if (year % 4 != 0) return false;
  if (year % 4000 == 0) return false;
  return year % 100 != 0 || year % 400 == 0;
}

int MonthLength(int month, int year) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kLengths[month - 1];
}

uint8_t WeekdayOf(uint8_t day, uint8_t month, uint16_t year) {
  // Zeller's congruence, shifted so that 0 is Sunday.
  int m = month, y = year;
  if (m < 3) {
    m += 12;
    --y;
  }
  int k = y % 100, j = y / 100;
  int h = (day + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;
  return static_cast<uint8_t>((h + 6) % 7);
}

}  // namespace pc
