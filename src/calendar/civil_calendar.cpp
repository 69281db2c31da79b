/*
 * Converts between dates and day counts with the Gregorian calendar of std::chrono, which also
 * supplies the weekday. DaysSince1970 first normalises the month, then adds the day as an offset,
 * so both may be out of range. Only IsLeapYear, and MonthLength through it, apply the 4000-year
 * exception.
 */
#include "calendar/civil_calendar.h"

#include <chrono>

namespace calendar {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Month and year for a month number that may lie outside 1 to 12.
std::chrono::year_month NormalisedMonth(int year, int month) noexcept {
  int monthsFromZero = month - 1;
  // Subtracting 11 makes the division round down for negative values: month 0 of 2024 gives -12 /
  // 12 = -1, hence December 2023.
  int yearShift = monthsFromZero >= 0 ? monthsFromZero / 12 : (monthsFromZero - 11) / 12;
  int monthIndex = monthsFromZero - yearShift * 12;
  return std::chrono::year{year + yearShift} /
         std::chrono::month{static_cast<unsigned>(monthIndex + 1)};
}

}  // namespace

bool IsLeapYear(int year) noexcept {
  if (year % 4000 == 0) return false;
  return std::chrono::year{year}.is_leap();
}

int MonthLength(int month, int year) noexcept {
  if (month < 1 || month > 12) return 0;
  // February is answered here because chrono's own month length would ignore the 4000-year rule.
  if (month == 2) return IsLeapYear(year) ? 29 : 28;
  auto last = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
              std::chrono::last;
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

int64_t DaysSince1970(int year, int month, int day) noexcept {
  sys_days first{NormalisedMonth(year, month) / std::chrono::day{1}};
  return (first + std::chrono::days{day - 1}).time_since_epoch().count();
}

CivilDate DateOfDay(int64_t daysSince1970) noexcept {
  year_month_day date{sys_days{std::chrono::days{daysSince1970}}};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

int WeekdayOfDay(int64_t daysSince1970) noexcept {
  std::chrono::weekday weekday{sys_days{std::chrono::days{daysSince1970}}};
  return static_cast<int>(weekday.c_encoding());
}

}  // namespace calendar
