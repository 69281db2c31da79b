/*
 * Fills a copy of the picture in place, one kind of field after another, from the date that the
 * day number stands for.
 */
#include "format/date_picture.h"

#include <algorithm>

#include "format/calendar_names.h"
#include "format/day_number.h"
#include "format/picture_field.h"

namespace format {
namespace {

constexpr size_t kMaxDatePicture = 40;
constexpr char kDateSeparator = '/';

}  // namespace

std::string FormatDate(std::string_view picture, int32_t dayNumber) {
  std::string text(picture.substr(0, kMaxDatePicture));
  CalendarDate date = SplitDayNumber(dayNumber);
  // SplitDayNumber gives year 0 for a number outside the calendar, and no valid date has that
  // year.
  if (date.year == 0) {
    for (char letter : {'m', 'd', 'y', 'n', 'w'}) BlankField(text, letter);
  } else {
    FillNumberField(text, 'm', date.month);
    FillNumberField(text, 'd', date.day);
    FillNumberField(text, 'y', date.year);
    // Names come after the numbers, as "Monday" holds the letters m, d and y. The month goes
    // before the weekday: "Sunday" has an n, but no month name has a w.
    FillNameField(text, 'n', MonthName(date.month));
    FillNameField(text, 'w', DayName(WeekdayOf(dayNumber)));
  }
  std::replace(text.begin(), text.end(), '/', kDateSeparator);
  return text;
}

}  // namespace format
