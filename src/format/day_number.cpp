/*
 * Converts between calendar dates and day numbers by shifting the calendar's count from 1970 to
 * one from 1600. Dates are checked on the way in and numbers on the way out, so bad input ends as
 * NoDate or an all-zero date.
 */
#include "format/day_number.h"

namespace format {
namespace {

constexpr int kFirstYear = 1600;
constexpr int kLastYear = 3999;
constexpr int kTwoDigitPivot = 1900;
// 31 December 3999.
constexpr int32_t kLastDayNumber = 876581;
// Day 0, 1 January 1600, on the calendar's own count. A constant, not a
// call: day numbers are taken while other files' statics are initialised.
constexpr int64_t kDayZero = -135140;

// 94 becomes 1994 and 0 becomes 1900. Other years pass unchanged, and IsValidDate then refuses
// those outside its range.
int WidenYear(int year) {
  if (year < 0 || year >= 100) return year;
  return 1900 + year >= kTwoDigitPivot ? 1900 + year : 2000 + year;
}

}  // namespace

bool IsValidDate(int day, int month, int year) {
  // Month and year are checked first, so MonthLength is asked only about a month that exists.
  if (month < 1 || month > 12) return false;
  if (year < kFirstYear || year > kLastYear) return false;
  return day >= 1 && day <= MonthLength(month, year);
}

int32_t DayNumberOf(int day, int month, int year) {
  year = WidenYear(year);
  if (!IsValidDate(day, month, year)) return NoDate;
  // 1 January 1970 is 0 in the calendar's count and so day 135140 here.
  return static_cast<int32_t>(calendar::DaysSince1970(year, month, day) - kDayZero);
}

CalendarDate SplitDayNumber(int32_t n) {
  if (n < 0 || n > kLastDayNumber) return {};
  calendar::CivilDate date = calendar::DateOfDay(n + kDayZero);
  return {date.day, date.month, date.year};
}

int WeekdayOf(int32_t dayNumber) {
  // Any negative number gives 7, not just NoDate.
  if (dayNumber < 0) return 7;
  return calendar::WeekdayOfDay(dayNumber + kDayZero);
}

int32_t TodayNumber(const pc::Clock& clock) {
  pc::DosDate date = clock.Date();
  return DayNumberOf(date.day, date.month, date.year);
}

}  // namespace format
