#include "calendar/civil_calendar.h"

#include <gtest/gtest.h>

namespace calendar {
namespace {

// The edge days: the day-count epochs of each user (1970 for the host clock,
// 1600 for the door's day numbers), the first and last DOS dates, the
// leap days and century turns between them, and the last day number.
TEST(CivilCalendar, EdgeDaysCountAndNameTheirWeekday) {
  struct Case {
    CivilDate date;
    int64_t days;
    int weekday;
  } cases[] = {
      {{1970, 1, 1}, 0, 4},     {{1969, 12, 31}, -1, 3},    {{1600, 1, 1}, -135140, 6},
      {{1980, 1, 1}, 3652, 2},  {{2000, 2, 29}, 11016, 2},  {{2099, 12, 31}, 47481, 4},
      {{2100, 1, 1}, 47482, 5}, {{2107, 12, 31}, 50402, 6}, {{3999, 12, 31}, 741441, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.date.year << "-" << c.date.month << "-" << c.date.day);
    EXPECT_EQ(DaysSince1970(c.date.year, c.date.month, c.date.day), c.days);
    EXPECT_EQ(DateOfDay(c.days), c.date);
    EXPECT_EQ(WeekdayOfDay(c.days), c.weekday);
  }
}

// Walking every day the door can count, month by month as MonthLength gives
// them, proves the leap rule and the day count agree on all of them.
TEST(CivilCalendar, EveryDayFrom1600To3999FollowsTheDayBefore) {
  int64_t expected = DaysSince1970(1600, 1, 1);
  int weekday = WeekdayOfDay(expected);
  for (int year = 1600; year <= 3999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= MonthLength(month, year); ++day) {
        ASSERT_EQ(DaysSince1970(year, month, day), expected) << year << "-" << month << "-" << day;
        ASSERT_EQ(DateOfDay(expected), (CivilDate{year, month, day})) << expected;
        ASSERT_EQ(WeekdayOfDay(expected), weekday) << expected;
        ++expected;
        weekday = (weekday + 1) % 7;
      }
    }
  }
}

TEST(CivilCalendar, MonthsAndDaysOutsideTheirRangeCountOn) {
  EXPECT_EQ(DaysSince1970(1980, 13, 1), DaysSince1970(1981, 1, 1));
  EXPECT_EQ(DaysSince1970(1980, 0, 1), DaysSince1970(1979, 12, 1));
  EXPECT_EQ(DaysSince1970(1980, -11, 1), DaysSince1970(1979, 1, 1));
  EXPECT_EQ(DaysSince1970(2000, 3, 0), DaysSince1970(2000, 2, 29));
  EXPECT_EQ(DaysSince1970(2000, 2, 31), DaysSince1970(2000, 3, 2));
}

TEST(CivilCalendar, LeapYearsAndMonthLengths) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{1600, true},  {1900, false}, {1980, true},  {2000, true},
               {2100, false}, {2107, false}, {4000, false}, {8000, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(MonthLength(2, c.year), c.leap ? 29 : 28) << c.year;
  }
  EXPECT_EQ(MonthLength(0, 2000), 0);
  EXPECT_EQ(MonthLength(13, 2000), 0);
  EXPECT_EQ(MonthLength(4, 2000), 30);
  EXPECT_EQ(MonthLength(12, 2000), 31);
}

}  // namespace
}  // namespace calendar
