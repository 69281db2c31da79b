/*
 * Looks up English month and day names in constant tables. The views point to string literals, so
 * callers may keep them for the whole run.
 */
#include "format/calendar_names.h"

namespace format {

std::string_view MonthName(int month) {
  static constexpr std::string_view kMonths[12] = {"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
  // Months count from 1 but the table from 0, so month 0 must be turned away before the
  // subtraction.
  if (month < 1 || month > 12) return {};
  return kMonths[month - 1];
}

std::string_view DayName(int weekday) {
  static constexpr std::string_view kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};
  if (weekday < 0 || weekday > 6) return {};
  return kDays[weekday];
}

}  // namespace format
