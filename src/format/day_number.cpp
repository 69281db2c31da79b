#include "format/day_number.h"

namespace format {
namespace {

constexpr int kFirstYear = 1600;
constexpr int kLastYear = 3999;
constexpr int kTwoDigitPivot = 1900;
// 31 December 3999.
constexpr int32_t kLastDayNumber = 876581;

int WidenYear(int year) {
  if (year < 0 || year >= 100) return year;
  return 1900 + year >= kTwoDigitPivot ? 1900 + year : 2000 + year;
}

}  // namespace

bool IsValidDate(int day, int month, int year) {
  if (month < 1 || month > 12) return false;
  if (year < kFirstYear || year > kLastYear) return false;
  return day >= 1 && day <= MonthLength(month, year);
}

int32_t DayNumberOf(int day, int month, int year) {
  year = WidenYear(year);
  if (!IsValidDate(day, month, year)) return NoDate;
  if (year == kFirstYear && month < 3) return month == 1 ? day - 1 : day + 30;
  int32_t k = year - kFirstYear - (month < 3 ? 1 : 0);
  int32_t centuries = k / 100;
  int32_t years = k % 100;
  int32_t monthOffset = month >= 3 ? (153 * month - 457) / 5 : (153 * month + 1379) / 5;
  return day + (centuries * 146097) / 4 + (years * 1461) / 4 + monthOffset + 59;
}

CalendarDate SplitDayNumber(int32_t n) {
  if (n < 0 || n > kLastDayNumber) return {};
  if (n <= 30) return {n + 1, 1, kFirstYear};
  if (n <= 59) return {n - 30, 2, kFirstYear};
  int32_t t = 4 * n - 237;
  int32_t centuries = t / 146097;
  int32_t u = ((t % 146097) / 4) * 4 + 3;
  int32_t year = centuries * 100 + u / 1461;
  int32_t v = ((u % 1461) + 4) / 4 * 5 - 3;
  int32_t month = v / 153;
  int32_t day = (v % 153 + 5) / 5;
  if (month > 9) {
    month -= 9;
    year += 1;
  } else {
    month += 3;
  }
  return {day, month, year + kFirstYear};
}

int WeekdayOf(int32_t dayNumber) {
  if (dayNumber < 0) return 7;
  return (dayNumber + 6) % 7;
}

int32_t TodayNumber(const pc::Clock& clock) {
  pc::DosDate date = clock.Date();
  return DayNumberOf(date.day, date.month, date.year);
}

}  // namespace format
