#pragma once

// The calendar every date of the door and of its emulated PC is counted in:
// DOS dates, the door's day numbers and the date a fatal signal reports.
// It stands below the PC and below format so that all of them share one
// count, and it is only arithmetic (no allocation, no lock, no locale), so
// the fatal signal handler may call it.

#include <cstdint>

namespace calendar {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  bool operator==(const CivilDate&) const = default;
};

// A year divisible by 4 is a leap year, except a century not divisible by
// 400, and a year divisible by 4000 is not. The last rule is the door's own;
// no date the door counts comes near one, so the day count below, which is
// plain Gregorian, agrees with it on every date it is given.
bool IsLeapYear(int year) noexcept;
// 28 to 31; 0 for a month outside 1 to 12.
int MonthLength(int month, int year) noexcept;

// Days since 1 January 1970 (day 0, a Thursday). A month outside 1 to 12
// counts on into the years around it and a day outside the month counts on
// from its first day, so 0 March is the last day of February.
int64_t DaysSince1970(int year, int month, int day) noexcept;
// The date of a day count; the inverse of DaysSince1970 on valid dates.
CivilDate DateOfDay(int64_t daysSince1970) noexcept;
// 0 (Sunday) to 6 (Saturday).
int WeekdayOfDay(int64_t daysSince1970) noexcept;

}  // namespace calendar
