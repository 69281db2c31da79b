#pragma once

#include <cstdint>

#include "calendar/civil_calendar.h"
#include "pc/clock_interface.h"

namespace format {

// Days since 1 January 1600 (day 0); valid dates run to 31 December 3999.
inline constexpr int32_t NoDate = -1;

struct CalendarDate {
  int day = 0;
  int month = 0;
  int year = 0;
  bool operator==(const CalendarDate&) const = default;
};

// The calendar is the one DOS dates follow.
using calendar::IsLeapYear;
using calendar::MonthLength;
// Month 1 to 12, year 1600 to 3999, day 1 to MonthLength.
bool IsValidDate(int day, int month, int year);
// A year below 100 is widened to 19xx first; NoDate when the date is not valid.
int32_t DayNumberOf(int day, int month, int year);
// 0, 0, 0 for NoDate (and for any number outside the valid range).
CalendarDate SplitDayNumber(int32_t dayNumber);
// 0 (Sunday) to 6 (Saturday); 7 for NoDate.
int WeekdayOf(int32_t dayNumber);
// The day number of the DOS date.
int32_t TodayNumber(const pc::Clock& clock);

}  // namespace format
