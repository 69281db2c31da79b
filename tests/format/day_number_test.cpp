/*
 * Checks the conversion between calendar dates and day numbers, which count from 0 on 1 January
 * 1600 to 876581 on 31 December 3999. Tables cover the limits and the leap rules, and one loop
 * walks through the entire range. Weekdays, times of day and the readings from a DOS clock are
 * tested alongside.
 */
#include "format/day_number.h"

#include <gtest/gtest.h>

#include "format/time_of_day.h"
#include "pc/clock.h"

namespace format {
namespace {

TEST(DayNumberTest, KnownDates) {
  struct Case {
    int day, month, year;
    int32_t expected;
  };
  // 1 January 1601 is 366 because 1600 was a leap year, while 29 February 1900 does not exist.
  // Year 94 is taken as 1994 and year 0 as 1900, but a negative year gives no date.
  const Case cases[] = {
      {1, 1, 1600, 0},
      {31, 1, 1600, 30},
      {1, 2, 1600, 31},
      {29, 2, 1600, 59},
      {1, 3, 1600, 60},
      {1, 1, 1601, 366},
      {29, 2, 1900, NoDate},
      {29, 2, 2000, 146156},
      {31, 12, 3999, 876581},
      {1, 1, 1599, NoDate},
      {1, 1, 4000, NoDate},
      {0, 1, 2000, NoDate},
      {32, 1, 2000, NoDate},
      {1, 0, 2000, NoDate},
      {1, 13, 2000, NoDate},
      {31, 4, 2000, NoDate},
      {7, 3, 94, DayNumberOf(7, 3, 1994)},
      {1, 1, 0, DayNumberOf(1, 1, 1900)},
      {1, 1, -5, NoDate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumberOf(c.day, c.month, c.year), c.expected)
        << c.day << "." << c.month << "." << c.year;
  }
}

TEST(DayNumberTest, EveryValidDateRoundTripsAndFollowsTheDayBefore) {
  // A plain count, kept apart from the formula under test. After the loop it is one past the last
  // valid number, which must split into an empty date.
  int32_t expected = 0;
  for (int year = 1600; year <= 3999; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= MonthLength(month, year); ++day) {
        int32_t n = DayNumberOf(day, month, year);
        ASSERT_EQ(n, expected) << day << "." << month << "." << year;
        ASSERT_EQ(SplitDayNumber(n), (CalendarDate{day, month, year})) << n;
        ++expected;
      }
    }
  }
  EXPECT_EQ(SplitDayNumber(expected), CalendarDate{});
}

TEST(DayNumberTest, LeapRules) {
  struct Case {
    int year;
    bool leap;
  };
  // 4000 and 8000 are divisible by 400 and yet count as common years here, which departs from the
  // Gregorian rule.
  const Case cases[] = {{1600, true},  {1900, false}, {1996, true},  {2000, true},
                        {2100, false}, {2023, false}, {4000, false}, {8000, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(MonthLength(2, c.year), c.leap ? 29 : 28) << c.year;
  }
  EXPECT_EQ(MonthLength(0, 2000), 0);
  EXPECT_EQ(MonthLength(13, 2000), 0);
  EXPECT_EQ(MonthLength(4, 2000), 30);
  EXPECT_EQ(MonthLength(12, 2000), 31);
}

TEST(DayNumberTest, NoDateAndOutOfRangeNumbers) {
  EXPECT_EQ(SplitDayNumber(NoDate), CalendarDate{});
  EXPECT_EQ(SplitDayNumber(-1000), CalendarDate{});
  // 7 lies outside the weekdays, which run from 0 for Sunday to 6 for Saturday.
  EXPECT_EQ(WeekdayOf(NoDate), 7);
}

TEST(DayNumberTest, Weekdays) {
  EXPECT_EQ(WeekdayOf(0), 6);                          // Saturday, 1 January 1600
  EXPECT_EQ(WeekdayOf(DayNumberOf(7, 3, 1994)), 1);    // Monday
  EXPECT_EQ(WeekdayOf(DayNumberOf(1, 1, 2000)), 6);    // Saturday
  EXPECT_EQ(WeekdayOf(DayNumberOf(20, 12, 2026)), 0);  // Sunday
}

TEST(DayNumberTest, TodayAndNowFromTheDosClock) {
  pc::VirtualClock clock({7, 3, 1994, 1}, {13, 45, 30, 50});
  EXPECT_EQ(TodayNumber(clock), DayNumberOf(7, 3, 1994));
  // The 50 hundredths are dropped, not rounded up.
  EXPECT_EQ(NowSeconds(clock), 13 * 3600 + 45 * 60 + 30);
}

// Building a time wraps at midnight: 24:00:05 is 86405 seconds and becomes 5. Splitting does not
// wrap, so 86400 gives the same empty value as NoTime.
TEST(TimeOfDayTest, SecondsOfDayWrapsAndSplitsBack) {
  EXPECT_EQ(SecondsOfDay(0, 0, 0), 0);
  EXPECT_EQ(SecondsOfDay(13, 45, 30), 49530);
  EXPECT_EQ(SecondsOfDay(24, 0, 5), 5);
  EXPECT_EQ(SecondsOfDay(23, 59, 60), 0);
  EXPECT_EQ(SplitSeconds(49530), (ClockTime{13, 45, 30}));
  EXPECT_EQ(SplitSeconds(86399), (ClockTime{23, 59, 59}));
  EXPECT_EQ(SplitSeconds(NoTime), ClockTime{});
  EXPECT_EQ(SplitSeconds(86400), ClockTime{});
}

}  // namespace
}  // namespace format
